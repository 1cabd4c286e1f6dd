// The class operations the C library calls: resources are recorded,
// paused (waiting for a read under way), resumed and deleted (their
// instances disposed later); events, logs and notices are queued for the
// publication thread; remote commands are not run.
#include <cstdio>
#include <cstring>
#include <new>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "library/monitoring2_library.h"
#include "zuvmonitoring2/zuv_monitoring2.h"

namespace zuv::monitoring2 {

namespace {

// The C library hands resources back as untyped pointers. Each is either a pointer that
// assertResource returned or the address of the library's root.
Resource *resourceOf(void *resource) { return static_cast<Resource *>(resource); }

// Builds the record outside the mutex and locks only to store it. The library keeps ownership; the
// caller gets a plain pointer that it passes back to the other operations.
void *assertResource(ZUV_MonitoringClass *c, DDS_UnsignedLong *index, const DDS_GUID_t *guid,
                     DDS_UnsignedLong resourceClass, const char *name, void *entity, void *parent,
                     const ZUV_MonitoringResourceForwarder *forwarder) {
    Library *self = Library::of(c);
    auto resource = std::make_unique<Resource>();
    resource->guid = guidHex(guid->value);
    resource->entity = entity;
    // Without a forwarder the functions stay null, and publishGroup then skips the resource.
    if (forwarder != nullptr) resource->forwarder = *forwarder;
    // A resource directly under the root is stored with a null parent, so its samples carry an
    // empty parent text.
    resource->parent = parent != &self->root ? resourceOf(parent) : nullptr;
    resource->text = ResourceText{resourceClass, name != nullptr ? name : "",
                                  resource->parent != nullptr ? resource->parent->guid : std::string()};
    // Hands out indexes in rotation: with 3 levels, successive resources get 0, 1, 2, 0. Zero
    // levels would make the modulo divide by zero, hence the fixed 0. The counter is atomic
    // because the mutex is not held yet.
    const DDS_UnsignedLong levels = self->property.event.concurrency_level;
    *index = levels == 0 ? 0 : self->nextIndex++ % levels;
    std::lock_guard<std::mutex> lock(self->mutex);
    // The vector holds unique_ptrs, so a resource keeps its address when the vector grows; the
    // returned pointer and the parent links rely on that.
    self->resources.push_back(std::move(resource));
    return self->resources.back().get();
}

// Under the mutex: the resource and everything below it.
void collectTree(Library *self, Resource *top, std::vector<Resource *> *out, bool withTop) {
    if (withTop) out->push_back(top);
    for (const auto &r : self->resources) {
        // Recurses through the parent links, parents before children. For a participant with one
        // publisher that has one writer it yields all three, or only the last two without the top.
        if (r->parent == top && !r->deleted) collectTree(self, r.get(), out, true);
    }
}

void markDeleted(Library *self, Resource *top, bool withTop) {
    std::lock_guard<std::mutex> lock(self->mutex);
    std::vector<Resource *> gone;
    collectTree(self, top, &gone, withTop);
    for (Resource *r : gone) {
        // The top may have been deleted before, as collectTree adds it unchecked. The exchange
        // lets only the first deletion queue the GUID.
        if (r->deleted.exchange(true)) continue;
        self->disposals.push_back(r->guid);
    }
}

void deleteResource(ZUV_MonitoringClass *c, void *resource) { markDeleted(Library::of(c), resourceOf(resource), true); }

void deleteChildren(ZUV_MonitoringClass *c, void *resource) {
    markDeleted(Library::of(c), resourceOf(resource), false);
}

// Returns once no read of the resource runs.
void setPaused(Resource *r, bool paused) {
    // publishResource holds this lock while it reads and writes all groups of the resource, so
    // taking it waits for that pass to end. The next pass sees the flag and returns early.
    std::lock_guard<std::mutex> lock(r->reading);
    r->paused = paused;
}

DDS_Boolean pause(ZUV_MonitoringClass *, void *resource) {
    setPaused(resourceOf(resource), true);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean pauseChildren(ZUV_MonitoringClass *c, void *resource) {
    Library *self = Library::of(c);
    std::vector<Resource *> children;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        collectTree(self, resourceOf(resource), &children, false);
    }
    // The mutex must be released by now. The periodic thread holds a resource's reading lock while
    // write() takes the mutex, so waiting for reading with the mutex held could deadlock.
    for (Resource *r : children) setPaused(r, true);
    return DDS_BOOLEAN_TRUE;
}

// Pauses are not counted: one resume undoes any number of them, for this resource alone.
DDS_Boolean resume(ZUV_MonitoringClass *, void *resource) {
    setPaused(resourceOf(resource), false);
    return DDS_BOOLEAN_TRUE;
}

// The value is turned into text on the caller's thread, so nothing keeps the group pointer after
// the return.
DDS_Boolean pushEvent(ZUV_MonitoringClass *c, void *group, void *resource, DDS_UnsignedLong index) {
    Library *self = Library::of(c);
    Resource *r = resourceOf(resource);
    std::string value;
    if (!valueJson(r->text.resourceClass, index, group, &value)) return DDS_BOOLEAN_TRUE;  // not published
    // dispose() finds a resource's instances by the prefix GUID plus slash, so this format must
    // match the one publishGroup uses.
    const std::string key = r->guid + "/" + std::to_string(index);
    std::string sample = metricSample(r->text, index, value);
    std::lock_guard<std::mutex> lock(self->mutex);
    // A second push of the same group before the event thread runs replaces the first, and only
    // the later value is written.
    self->events[key] = std::move(sample);
    return DDS_BOOLEAN_TRUE;
}

// Messages of the levels the user forwarding level lets through (one bit
// per syslog level); the oldest go when the queue is full.
DDS_Boolean postLog(ZUV_MonitoringClass *c, const char *text, int level, unsigned int, const DDS_Duration_t *timestamp,
                    int, void *, int, DDS_UnsignedLong) {
    Library *self = Library::of(c);
    const DDS_Long mask = self->property.logging.verbosity.user_forwarding_level;
    // Level 3 tests bit 8, so a mask of 12 passes levels 2 and 3. The range check comes first
    // because shifting by a negative count or into the sign bit must not happen.
    if (level < 0 || level > 30 || (mask & (DDS_Long(1) << level)) == 0) return DDS_BOOLEAN_TRUE;
    LogEntry entry{level, timestamp != nullptr ? *timestamp : DDS_Duration_t{0, 0}, text != nullptr ? text : ""};
    std::lock_guard<std::mutex> lock(self->mutex);
    self->logs.push_back(std::move(entry));
    // A setting of zero or less still keeps one message; a negative number cast to size_t would
    // become a huge bound.
    const auto bound = static_cast<size_t>(std::max<DDS_Long>(self->property.logging.max_historical_logs, 1));
    while (self->logs.size() > bound) self->logs.pop_front();
    return DDS_BOOLEAN_TRUE;
}

// The logging thread wakes on its own period, so a notice has nothing to trigger.
DDS_Boolean noticeLogging(ZUV_MonitoringClass *) { return DDS_BOOLEAN_TRUE; }

// Any peer can send a command: none is run.
DDS_Boolean dispatchCommand(ZUV_MonitoringClass *, const void *, const DDS_SampleInfo *) {
    std::fprintf(stderr, "zuvmonitoring2: remote monitoring commands are not run\n");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean preFinalize(ZUV_MonitoringClass *) { return DDS_BOOLEAN_TRUE; }

DDS_Boolean isShared() { return DDS_BOOLEAN_TRUE; }

// The order matters: the threads publish their queues once more while stopping, which needs the
// writers and the property. The class is the first member of the library, so the pointer is
// invalid afterwards.
void finalize(ZUV_MonitoringClass *c) {
    Library *self = Library::of(c);
    stopThreads(self);
    destroyParticipant(self);
    ZUV_MonitoringProperty_t_finalize_ex(&self->property, DDS_BOOLEAN_FALSE);
    delete self;
}

ZUV_MonitoringClass *create(void *factory, const ZUV_MonitoringProperty_t *property) {
    auto *self = new (std::nothrow) Library();
    if (self == nullptr) return nullptr;
    self->base =
        ZUV_MonitoringClass{factory,        &self->root,    preFinalize, finalize,      isShared, assertResource,
                            deleteResource, deleteChildren, pushEvent,   noticeLogging, nullptr,  dispatchCommand,
                            pause,          pauseChildren,  resume,      postLog};
    self->factory = static_cast<DDS_DomainParticipantFactory *>(factory);
    // Initialized before the copy so that the failure path below can finalize the property even
    // when the copy fails.
    ZUV_MonitoringProperty_t_initialize(&self->property);
    if (ZUV_MonitoringProperty_t_copy_ex(&self->property, property, DDS_BOOLEAN_FALSE) == nullptr ||
        !createParticipant(self)) {
        destroyParticipant(self);
        ZUV_MonitoringProperty_t_finalize_ex(&self->property, DDS_BOOLEAN_FALSE);
        delete self;
        return nullptr;
    }
    // Some threads may already be running here, so this path goes through finalize, which waits
    // for those that started before anything is freed.
    if (!startThreads(self)) {
        std::fprintf(stderr, "zuvmonitoring2: could not start its threads\n");
        finalize(&self->base);
        return nullptr;
    }
    return &self->base;
}

}  // namespace

}  // namespace zuv::monitoring2

extern "C" {

// Only registers the factory function; no participant or thread exists until it is called.
void ZUV_Monitoring_initialize(void) {
    ZUV_MonitoringGlobals *globals = ZUV_MonitoringGlobals_get_instance();
    if (globals != nullptr) globals->createClass = zuv::monitoring2::create;
}

}  // extern "C"
