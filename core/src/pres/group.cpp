// Writer and reader groups: creation and destruction in their participant,
// properties, enable, the iteration over their endpoints, suspension,
// coherent and access scopes and acknowledgment waits.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "pres/discovered_records.h"
#include "pres/endpoint_directory.h"
#include "pres/listener_engine.h"
#include "pres/ps_entities.h"

namespace zuv::pres {

namespace {

// The longest partition text read from a buffer that gives no size.
constexpr size_t kPartitionTextMax = 65536;

// Only the low six bits are compared, so a kind that also carries one of the top two bits, which
// createGroup reads as the built-in mark, still passes as a writer or reader kind.
bool isWriterKind(uint32_t entityKind) { return (entityKind & 0x3fu) == PRES_ENTITY_KIND_WRITER_GROUP; }
bool isReaderKind(uint32_t entityKind) { return (entityKind & 0x3fu) == PRES_ENTITY_KIND_READER_GROUP; }

// Keeps the variable-length members of a group property in the group.
template <typename Property>
void storeCommon(PRESGroup *g, Property *kept, const Property &p) {
    *kept = p;
    // The text ends at its terminator or at the end of its buffer.
    const char *name = p.partition.name;
    // A maximumLength above 0 bounds the search for the terminator; 0 means the size is unknown
    // and kPartitionTextMax bounds it instead. With maximumLength 4, a buffer filled with four
    // letters and no terminator gives all four, and "ab" with its terminator gives two. A null
    // name gives the empty partition text.
    g->partition = name != nullptr
                       ? std::string(name, strnlen(name, p.partition.maximumLength > 0 ? p.partition.maximumLength
                                                                                       : kPartitionTextMax))
                       : std::string();
    // The split names are derived from the text and must be rebuilt with it: getProperty copies
    // out the text, while repartition hands the names to the directory.
    g->partitionNames = splitPartitions(g->partition.c_str());
    // The octets are copied, so the caller may free its buffer afterwards. A null pointer or a
    // length of 0 clears what an earlier property left.
    if (p.groupData.pointer != nullptr && p.groupData.length > 0) {
        g->groupData.assign(p.groupData.pointer, p.groupData.pointer + p.groupData.length);
    } else {
        g->groupData.clear();
    }
    // The strings cannot tell a null name from an empty one; the pointers set below in the kept
    // property keep that difference.
    g->entityName = p.entityName.name != nullptr ? p.entityName.name : "";
    g->roleName = p.entityName.roleName != nullptr ? p.entityName.roleName : "";
    // The whole-struct copy above also took the caller's pointers. They are emptied here, since
    // the group holds its own copies and the caller's buffers may be gone by the next getProperty.
    kept->partition = PRESPartitionQosPolicy{};
    kept->groupData = PRESSequenceOctet{};
    // These point into the group's own strings, and have to be set again after each assignment
    // because that may move the text. getProperty passes the same pointers out, so a caller may
    // use them only until the next setProperty or the destruction of the group.
    kept->entityName.name = p.entityName.name != nullptr ? g->entityName.data() : nullptr;
    kept->entityName.roleName = p.entityName.roleName != nullptr ? g->roleName.data() : nullptr;
}

// Copies a kept property out. The out argument is also an input: its partition and groupData name
// the caller's buffers and their sizes, and have to be filled in by the caller before the call.
template <typename Property>
int fillCommon(const PRESGroup *g, const Property &kept, Property *out) {
    // Saved before the struct copy below overwrites them with the emptied members that storeCommon
    // left in the kept property.
    PRESPartitionQosPolicy partition = out->partition;
    PRESSequenceOctet data = out->groupData;
    *out = kept;
    int rc = ZUV_RESULT_OK;
    if (partition.name != nullptr) {
        // The terminator needs room too: the text "A,B" takes a maximumLength of 4. With 3 the
        // result is OUT_OF_RESOURCES, length 0 and an empty text, yet the other members are still
        // filled in.
        if (g->partition.size() + 1 > partition.maximumLength) {
            rc = ZUV_RESULT_OUT_OF_RESOURCES;
            partition.length = 0;
            if (partition.maximumLength > 0) partition.name[0] = '\0';
        } else {
            std::memcpy(partition.name, g->partition.c_str(), g->partition.size() + 1);
            // The length reported leaves out the terminator, so "A,B" gives 3.
            partition.length = uint32_t(g->partition.size());
        }
    }
    out->partition = partition;
    // Unlike the partition text, group data that does not fit is cut short without an error: 10
    // octets into a maximum of 4 give 4 octets and leave the result code as it was. A null pointer
    // gives length 0.
    data.length = 0;
    if (data.pointer != nullptr) {
        data.length = uint32_t(std::min<size_t>(g->groupData.size(), data.maximum));
        if (data.length > 0) std::memcpy(data.pointer, g->groupData.data(), data.length);
    }
    out->groupData = data;
    return rc;
}

// Copies the list under the group's mutex so that callers can destroy endpoints or wait on them
// without holding it. The copy holds plain pointers and keeps no endpoint alive. Callers must
// expect std::bad_alloc.
std::vector<PsEndpoint *> endpointsOf(PRESGroup *g) {
    std::lock_guard<std::mutex> lock(g->mutex);
    return g->endpoints;
}

// Samples written while publications are suspended wait in the group.
bool holdSample(void *context, SerializedSample *sample) {
    // The context is the writer that suspendWriter put in the sink; its group is reached from
    // there.
    auto *writer = static_cast<PRESPsWriter *>(context);
    PRESGroup *g = writer->group;
    std::lock_guard<std::mutex> lock(g->heldMutex);
    try {
        g->held.emplace_back(writer, sample);
    } catch (const std::bad_alloc &) {
        // Nothing was retained at this point, so a failed hold leaves the sample's reference count
        // as it was.
        return false;
    }
    // Retained only once the entry is stored, but still under heldMutex, so releaseHeld cannot
    // take the entry and release the sample before this reference exists.
    sample->retain();
    return true;
}

// Empties the held list, wholly when only is null, else of that one writer's samples. Each sample
// taken out loses the reference holdSample took, whether it is forwarded first or just dropped.
void releaseHeld(PRESGroup *g, PRESPsWriter *only, bool deliver) {
    std::vector<std::pair<PRESPsWriter *, SerializedSample *>> held;
    {
        // The entries are moved out under heldMutex and handled after it is let go, so no forward
        // runs with the lock that holdSample needs.
        std::lock_guard<std::mutex> lock(g->heldMutex);
        if (only == nullptr) {
            held.swap(g->held);
        } else {
            // A stable partition keeps the write order on both sides. With A1, B1, A2 held and
            // only naming the writer of B1, the list becomes A1, A2, B1; the tail from keep on is
            // copied out and then erased.
            auto keep = std::stable_partition(g->held.begin(), g->held.end(),
                                              [only](const auto &h) { return h.first != only; });
            held.assign(keep, g->held.end());
            g->held.erase(keep, g->held.end());
        }
    }
    for (auto &[writer, sample] : held) {
        // To the flow controller of an asynchronous writer, else out now.
        if (deliver) writer->local->forward(sample);
        // Gives back the reference taken in holdSample; a sample that was forwarded needs it up to
        // here.
        sample->release();
    }
}

}  // namespace

// From here on the writer's samples go to holdSample, with the writer itself as context, until its
// resume is called.
void suspendWriter(PRESPsWriter *writer) { writer->local->suspend(AsynchronousSink{&holdSample, writer}); }

// Drops the writer's held samples without sending them. The held entries store the plain writer
// pointer, so they must not outlive the writer.
void forgetHeldSamples(PRESPsWriter *writer) { releaseHeld(writer->group, writer, false); }

// Enabling twice is harmless: the second call finds the state ENABLED and succeeds. Otherwise the
// group must be just CREATED and its participant enabled already, so a destroyed group cannot come
// back.
int enableGroup(PRESGroup *group, REDAWorker *) {
    std::lock_guard<std::mutex> lock(group->mutex);
    if (group->head.state == PRES_ENTITY_STATE_ENABLED) return ZUV_RESULT_OK;
    if (group->head.state != PRES_ENTITY_STATE_CREATED || !PRESParticipant_isEnabled(group->participant)) {
        return ZUV_RESULT_PRECONDITION_NOT_MET;
    }
    group->head.state = PRES_ENTITY_STATE_ENABLED;
    return ZUV_RESULT_OK;
}

void destroyGroup(PRESGroup *group, REDAWorker *worker) {
    PRESParticipant *participant = group->participant;
    PsEntities *e = entitiesOf(participant);
    {
        // Lock order is the group table, then the entities' mutex, as in createGroup. The table
        // lock is recursive, so a thread that holds it through lockAllGroups can still destroy a
        // group.
        std::lock_guard<std::recursive_mutex> table(e->groupTable);
        std::lock_guard<std::mutex> lock(e->mutex);
        auto it = std::find(e->groups.begin(), e->groups.end(), group);
        // Finding and erasing happen under the same locks, so a group that is no longer listed is
        // not torn down again.
        if (it == e->groups.end()) return;
        e->groups.erase(it);
    }
    // The endpoints go before the group they point to. The loop runs over a copy, with the group's
    // mutex free while each one is destroyed.
    for (PsEndpoint *p : endpointsOf(group)) {
        destroyContainedEndpoint(participant, nullptr, group, p, worker);
    }
    // Whatever is still held from a suspension is released without being delivered.
    releaseHeld(group, nullptr, false);
    (void)PRESParticipant_removeEntity(participant, group->head.guid.objectId);
    // The kind is given here without the built-in bits; the last argument of removeGroup carries
    // that distinction, 0 for built-in and 1 for others, matching the addGroup call in
    // createGroup.
    const uint8_t kind = group->writers ? PRES_ENTITY_KIND_WRITER_GROUP : PRES_ENTITY_KIND_READER_GROUP;
    (void)PRESPsService_removeGroup(PRESParticipant_getService(participant), kind, group->builtin ? 0 : 1);
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        group->head.state = PRES_ENTITY_STATE_DESTROYED;
    }
    // The hook receives the user object, so it has to run before the entity is finalized and the
    // group that owns the object is deleted.
    callFinalizeHook(serviceFinalizeHook(participant, group->writers ? kHookPublisher : kHookSubscriber),
                     group->userObject.get(), worker);
    PRESLocalEntity_finalize(&group->head.entity);
    // The group was created as one of two derived types, and the writers flag tells which, so that
    // it is deleted as the type it was made with.
    if (group->writers) {
        delete static_cast<PRESPsWriterGroup *>(group);
    } else {
        delete static_cast<PRESPsReaderGroup *>(group);
    }
}

}  // namespace zuv::pres

using namespace zuv::pres;

namespace {

// Turns a core result code into the C interface's convention: 1 for success, or 0 with the code
// stored as the reason. On success the reason is left untouched.
int finishOp(int *failReason, int rc) {
    if (rc == ZUV_RESULT_OK) return 1;
    setReason(failReason, rc);
    return 0;
}

// Fixes one absolute end time, so that several waits in a row can share a single timeout. A null
// or infinite timeout becomes time_point::max(), which remainingUntil recognises as having no end.
std::chrono::steady_clock::time_point deadlineOf(const ZUVNtpTime *timeout) {
    if (timeout == nullptr || isInfinite(*timeout)) return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::nanoseconds(toNanoseconds(*timeout));
}

// The inverse of deadlineOf. The maximum is tested first because it stands for infinity and is no
// real time to subtract from. Once the deadline has passed, the result is negative.
ZUVNtpTime remainingUntil(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max()) return kTimeInfinite;
    const auto left = deadline - std::chrono::steady_clock::now();
    return fromNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
}

// What the opaque iterator of beginGetPsWriters and beginGetPsReaders points to: the endpoints as
// they were at the start, and the index of the next to hand out. Endpoints added later do not show
// up in it.
struct Snapshot {
    std::vector<PsEndpoint *> endpoints;
    size_t next = 0;
};

// On success the caller owns the snapshot and must pass it to the matching end call, which frees
// it. On failure neither iterator nor count is written.
int beginSnapshot(PRESGroup *g, void **iterator, int32_t *count) {
    if (g == nullptr || iterator == nullptr) return 0;
    auto *s = new (std::nothrow) Snapshot();
    if (s == nullptr) return 0;
    try {
        s->endpoints = endpointsOf(g);
    } catch (const std::bad_alloc &) {
        // The exception is stopped here because the callers are C functions; the half-built
        // snapshot would leak otherwise.
        delete s;
        return 0;
    }
    *iterator = s;
    if (count != nullptr) *count = int32_t(s->endpoints.size());
    return 1;
}

}  // namespace

extern "C" {

// Builds the group completely before listing it, so other threads can find it only once its
// property, user object and GUID are set. The group comes back in its initial state, not enabled;
// enableNow tells the caller whether to enable it next.
PRESGroup *PRESParticipant_createGroup(PRESParticipant *self, int *failReason, int *enableNow, uint32_t entityKind,
                                       const void *property, const void *listener, uint32_t mask,
                                       REDAExclusiveArea *area, REDAWorker *) {
    // Cleared first so that every failure return leaves it 0.
    if (enableNow != nullptr) *enableNow = 0;
    const bool writers = isWriterKind(entityKind);
    if (self == nullptr || property == nullptr || (!writers && !isReaderKind(entityKind))) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    PsEntities *e = entitiesOf(self);
    PRESGroup *g = writers ? static_cast<PRESGroup *>(new (std::nothrow) PRESPsWriterGroup())
                           : static_cast<PRESGroup *>(new (std::nothrow) PRESPsReaderGroup());
    if (e == nullptr || g == nullptr) {
        delete g;
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    // Undoes a group that could not be completed or listed. It picks the type to delete by the
    // writers flag, so that flag has to be set before the first use.
    auto discard = [g] {
        PRESLocalEntity_finalize(&g->head.entity);
        if (g->writers) {
            delete static_cast<PRESPsWriterGroup *>(g);
        } else {
            delete static_cast<PRESPsReaderGroup *>(g);
        }
    };
    g->writers = writers;
    // The two top bits, which isWriterKind and isReaderKind mask off, mark a built-in group.
    g->builtin = (entityKind & 0xc0u) != 0;
    g->participant = self;
    g->area = area;
    g->listener = listener;
    g->mask = mask;
    // Zeroed first because the result of getProperty is ignored: if it fills nothing in, the user
    // object sizes read below are 0.
    PRESServiceProperty service{};
    (void)PRESPsService_getProperty(PRESParticipant_getService(self), &service);
    bool ok = false;
    // Copying the strings and octets may throw, and no exception may leave a C function, so it is
    // turned into the same failure as a refused allocation.
    try {
        if (writers) {
            storeCommon(g, &g->writerProperty, *static_cast<const PRESPsWriterGroupProperty *>(property));
        } else {
            storeCommon(g, &g->readerProperty, *static_cast<const PRESPsReaderGroupProperty *>(property));
        }
        ok = g->userObject.allocate(
                 writers ? service.writerGroupUserObjectSize : service.readerGroupUserObjectSize,
                 writers ? service.writerGroupUserObjectAlignment : service.readerGroupUserObjectAlignment,
                 "PRESGroupUserObject") &&
             PRESLocalEntity_initialize(&g->head.entity, area) != 0;
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        discard();
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    // The status condition gets the group's own user object, not a separate one.
    if (g->head.entity.statusCondition != nullptr) {
        PRESStatusCondition_setUserObject(g->head.entity.statusCondition, g->userObject.get());
    }
    // The GUID is the participant's with the object id replaced; the new id is made from the low
    // octet of the kind, built-in bits included.
    g->head.guid = participantGuid(self);
    g->head.guid.objectId = PRESParticipant_nextObjectId(self, uint8_t(entityKind));
    {
        // Held across both registrations, so no other thread can list or remove the group while it
        // is in only one of the two.
        std::lock_guard<std::recursive_mutex> table(e->groupTable);
        std::lock_guard<std::mutex> lock(e->mutex);
        try {
            e->groups.push_back(g);
        } catch (const std::bad_alloc &) {
            ok = false;
        }
        if (ok && !PRESParticipant_addEntity(self, g->head.guid.objectId, g)) {
            // The locks have been held since push_back, so the last element is still this group,
            // and removing it restores the list.
            e->groups.pop_back();
            ok = false;
        }
    }
    if (!ok) {
        discard();
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    (void)PRESPsService_addGroup(PRESParticipant_getService(self), uint8_t(entityKind), g->builtin ? 0 : 1);
    // Reports only the participant's setting; enabling is left to the caller, through
    // PRESGroup_enable.
    if (enableNow != nullptr) *enableNow = participantAutoenable(self) != 0 ? 1 : 0;
    return g;
}

int PRESParticipant_destroyGroup(PRESParticipant *self, int *failReason, PRESGroup *group, REDAWorker *worker) {
    if (self == nullptr || group == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // A group can be destroyed only through the participant that created it.
    if (group->participant != self) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    destroyGroup(group, worker);
    return 1;
}

// Returns with the table locked; the same thread must call unlockAllGroups once for each
// successful lock. Meanwhile other threads block when they create or destroy a group, while the
// holder may still do both because the mutex is recursive. getGroups takes another mutex and is
// not held up.
int PRESParticipant_lockAllGroups(PRESParticipant *self, int *failReason, REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) {
        setReason(failReason, self == nullptr ? ZUV_RESULT_BAD_PARAMETER : ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    e->groupTable.lock();
    return 1;
}

int PRESParticipant_unlockAllGroups(PRESParticipant *self, int *failReason, REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) {
        setReason(failReason, self == nullptr ? ZUV_RESULT_BAD_PARAMETER : ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    e->groupTable.unlock();
    return 1;
}

// Returns how many groups of the kind exist, even when that exceeds capacity: with five writer
// groups and a capacity of 3, three are stored and 5 is returned. A null array just counts, so a
// caller can ask for the size first.
int32_t PRESParticipant_getGroups(PRESParticipant *self, uint8_t kind, PRESGroup **groups, int32_t capacity,
                                  REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return 0;
    const bool writers = isWriterKind(kind);
    if (!writers && !isReaderKind(kind)) return 0;
    std::lock_guard<std::mutex> lock(e->mutex);
    int32_t count = 0;
    for (PRESGroup *g : e->groups) {
        if (g->writers != writers) continue;
        if (groups != nullptr && count < capacity) groups[count] = g;
        ++count;
    }
    return count;
}

// A checked downcast: the writers flag, set at creation, decides, and a reader group gives null
// rather than a wrong pointer.
PRESPsWriterGroup *PRESGroup_asWriterGroup(PRESGroup *self) {
    return self != nullptr && self->writers ? static_cast<PRESPsWriterGroup *>(self) : nullptr;
}

PRESPsReaderGroup *PRESGroup_asReaderGroup(PRESGroup *self) {
    return self != nullptr && !self->writers ? static_cast<PRESPsReaderGroup *>(self) : nullptr;
}

PRESGroup *PRESPsWriterGroup_asGroup(PRESPsWriterGroup *self) { return self; }
PRESGroup *PRESPsReaderGroup_asGroup(PRESPsReaderGroup *self) { return self; }

int PRESGroup_enable(PRESGroup *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    return finishOp(failReason, enableGroup(self, worker));
}

int PRESGroup_isEnabled(const PRESGroup *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->head.state == PRES_ENTITY_STATE_ENABLED ? 1 : 0;
}

// This and the four accessors after it read members that are set before createGroup lists the
// group, so they take no lock.
int PRESGroup_isWriterGroup(const PRESGroup *self) { return self != nullptr && self->writers ? 1 : 0; }
void *PRESGroup_getUserObject(const PRESGroup *self) { return self != nullptr ? self->userObject.get() : nullptr; }
PRESParticipant *PRESGroup_getParticipant(const PRESGroup *self) {
    return self != nullptr ? self->participant : nullptr;
}
REDAExclusiveArea *PRESGroup_getExclusiveArea(const PRESGroup *self) { return self != nullptr ? self->area : nullptr; }

int PRESGroup_getGuid(const PRESGroup *self, PRESGuid *guid) {
    if (self == nullptr || guid == nullptr) return 0;
    *guid = self->head.guid;
    return 1;
}

int32_t PRESGroup_getEndpointCount(const PRESGroup *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return int32_t(self->endpoints.size());
}

// The property is untyped, so it must point to a writer group property for a writer group and to a
// reader group property for a reader group. A partition buffer that is too small gives 0 although
// the rest was copied.
int PRESGroup_getProperty(const PRESGroup *self, int *failReason, void *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    const int rc = self->writers
                       ? fillCommon(self, self->writerProperty, static_cast<PRESPsWriterGroupProperty *>(property))
                       : fillCommon(self, self->readerProperty, static_cast<PRESPsReaderGroupProperty *>(property));
    return finishOp(failReason, rc);
}

namespace {

// An endpoint of the group whose partitions changed: matched again in the
// new ones, and announced anew so that discovery shows them.
void repartition(PRESGroup *group, PsEndpoint *endpoint) {
    std::vector<std::string> partitions;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        // An endpoint that is not in the directory has no matches there to update and is skipped,
        // without an announcement.
        if (!endpoint->inDirectory) return;
        // The names are copied and the epoch raised under one lock; the directory is then called
        // with the group's mutex free.
        partitions = group->partitionNames;
        ++endpoint->propertyEpoch;
    }
    // Only the partitions change: the endpoint's own QoS, changing at the
    // same time, is the directory's to write.
    EndpointDirectory &d = EndpointDirectory::ofDomain(endpoint->domainId);
    if (endpoint->writer) {
        d.updatePartitions(static_cast<PRESPsWriter *>(endpoint)->local.get(), partitions);
    } else {
        d.updatePartitions(static_cast<PRESPsReader *>(endpoint)->local.get(), partitions);
    }
    // Announced only after the directory holds the new partitions.
    announceEndpointChange(endpoint->domainId, endpoint->head.guid, endpoint->writer);
    reportLocalEndpoint(endpoint, zuv::disc::LocalEndpointEvent::kChanged);
}

}  // namespace

// Stores the new property under the group's mutex, then matches the endpoints again after letting
// it go, because repartition locks the same mutex, which is not recursive.
int PRESGroup_setProperty(PRESGroup *self, int *failReason, const void *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::vector<PsEndpoint *> endpoints;
    bool partitionChanged = false;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        const bool enabled = self->head.state == PRES_ENTITY_STATE_ENABLED;
        // Copied because storeCommon overwrites the text that the comparison further down needs.
        const std::string before = self->partition;
        try {
            if (self->writers) {
                const auto &p = *static_cast<const PRESPsWriterGroupProperty *>(property);
                const auto &k = self->writerProperty;
                // Once the group is enabled, the presentation and the choice to disable
                // asynchronous writes are fixed. The test comes before storeCommon, so a refused
                // call changes nothing in the group.
                if (enabled && (std::memcmp(&p.presentation, &k.presentation, sizeof p.presentation) != 0 ||
                                p.asynchronousPublisher.disableAsynchronousWrite !=
                                    k.asynchronousPublisher.disableAsynchronousWrite)) {
                    return finishOp(failReason, ZUV_RESULT_IMMUTABLE_POLICY);
                }
                storeCommon(self, &self->writerProperty, p);
            } else {
                const auto &p = *static_cast<const PRESPsReaderGroupProperty *>(property);
                // For readers only the presentation is fixed by enabling; partitions, group data
                // and names may still change.
                if (enabled &&
                    std::memcmp(&p.presentation, &self->readerProperty.presentation, sizeof p.presentation) != 0) {
                    return finishOp(failReason, ZUV_RESULT_IMMUTABLE_POLICY);
                }
                storeCommon(self, &self->readerProperty, p);
            }
        } catch (const std::bad_alloc &) {
            return finishOp(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        }
        // The texts are compared, not the sets of names: going from "A,B" to "B,A" counts as a
        // change and matches the endpoints again.
        partitionChanged = before != self->partition;
        if (partitionChanged) endpoints = self->endpoints;
    }
    // Empty both when the partition is unchanged and when the group has no endpoints. The return
    // is needed for the second case too, since front() below requires an element.
    if (endpoints.empty()) return 1;
    // The pairs are told of once every endpoint is matched again: a
    // reader asking a writer at once finds its group's other readers (the
    // one the answer comes to among them) matched already.
    EndpointDirectory::ReportScope scope(&EndpointDirectory::ofDomain(endpoints.front()->domainId));
    for (PsEndpoint *p : endpoints) repartition(self, p);
    return 1;
}

int PRESGroup_setListener(PRESGroup *self, int *failReason, const void *listener, uint32_t mask, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    {
        // Listener and mask change together under the lock, and getListener reads them the same
        // way, so a caller never sees one without the other.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->listener = listener;
        self->mask = mask;
    }
    // Called after the lock is let go, when the new listener and mask are already in place.
    refreshGroupInterest(self);
    return 1;
}

const void *PRESGroup_getListener(const PRESGroup *self, uint32_t *mask) {
    if (self == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->mutex);
    if (mask != nullptr) *mask = self->mask;
    return self->listener;
}

// Destroys the endpoints present when the list is copied and leaves the group itself alive and
// usable.
int PRESGroup_deleteContainedEntities(PRESGroup *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    for (PsEndpoint *p : endpointsOf(self)) {
        destroyContainedEndpoint(self->participant, nullptr, self, p, worker);
    }
    return 1;
}

// Gives the first endpoint in list order whose topic has this name, though the group may have
// several. The untyped result was made from a PsEndpoint pointer and has to be cast back to that
// type first.
void *PRESGroup_lookupEndpointByTopicName(PRESGroup *self, const char *topicName, REDAWorker *) {
    if (self == nullptr || topicName == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->mutex);
    for (PsEndpoint *p : self->endpoints) {
        if (p->topic->name == topicName) return p;
    }
    return nullptr;
}

void *PRESGroup_lookupEndpointByGuid(PRESGroup *self, const PRESGuid *guid, REDAWorker *) {
    if (self == nullptr || guid == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->mutex);
    for (PsEndpoint *p : self->endpoints) {
        if (p->head.guid == *guid) return p;
    }
    return nullptr;
}

// ---- Writer groups -------------------------------------------------------------------

void PRESPsWriterGroup_getInstanceHandle(const PRESPsWriterGroup *self, PRESInstanceHandle *handle) {
    if (self != nullptr && handle != nullptr) *handle = endpointHandle(self->head.guid);
}

uint32_t PRESPsWriterGroup_getStatusChange(const PRESPsWriterGroup *self, REDAWorker *) {
    // A group without a status condition reports no changes, the same as a null group.
    return self != nullptr && self->head.entity.statusCondition != nullptr
               ? PRESStatusCondition_getStatusChanges(self->head.entity.statusCondition)
               : 0;
}

int PRESPsWriterGroup_beginGetPsWriters(PRESPsWriterGroup *self, void **iterator, int32_t *count, REDAWorker *) {
    return beginSnapshot(self, iterator, count);
}

PRESPsWriter *PRESPsWriterGroup_getNextPsWriter(PRESPsWriterGroup *self, int *failReason, void *iterator,
                                                REDAWorker *) {
    auto *s = static_cast<Snapshot *>(iterator);
    if (self == nullptr || s == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    // The end of the iteration gives null without touching failReason, whereas a bad argument sets
    // it. To tell them apart, the caller sets failReason to a known value beforehand.
    return s->next < s->endpoints.size() ? static_cast<PRESPsWriter *>(s->endpoints[s->next++]) : nullptr;
}

int PRESPsWriterGroup_endGetPsWriters(PRESPsWriterGroup *self, void *iterator, REDAWorker *) {
    // The snapshot is freed even when self is null, and a null iterator is harmless to delete.
    delete static_cast<Snapshot *>(iterator);
    return self != nullptr ? 1 : 0;
}

int PRESPsWriterGroup_suspendPublications(PRESPsWriterGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Suspensions nest: only the step from depth 0 to 1 redirects the writers, and further calls
    // just count.
    if (self->suspensionDepth++ == 0) {
        for (PsEndpoint *p : self->endpoints) suspendWriter(static_cast<PRESPsWriter *>(p));
    }
    return 1;
}

int PRESPsWriterGroup_resumePublications(PRESPsWriterGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->suspensionDepth == 0) return finishOp(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        // An inner resume only lowers the count. After two suspensions the first resume goes from
        // 2 to 1 and the samples stay held; the second reaches 0 and goes on.
        if (--self->suspensionDepth > 0) return 1;
        for (PsEndpoint *p : self->endpoints) static_cast<PRESPsWriter *>(p)->local->resume();
        // Held samples go out in write order, before the writers'
        // next writes reach any reader.
        releaseHeld(self, nullptr, true);
    }
    return 1;
}

int PRESPsWriterGroup_beginCoherentChanges(PRESPsWriterGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Only the outermost begin opens a set. The sequence number goes up once for it, and each
    // writer gets the same group GUID and number, which ties their samples into one set.
    if (self->coherentDepth++ == 0) {
        // A new set: every writer's samples carry it until the end.
        ++self->coherentSequence;
        for (PsEndpoint *p : self->endpoints) {
            static_cast<PRESPsWriter *>(p)->local->beginCoherentSet(self->head.guid, self->coherentSequence);
        }
    }
    return 1;
}

int PRESPsWriterGroup_endCoherentChanges(PRESPsWriterGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    if (self->coherentDepth == 0) return finishOp(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
    // Inner ends only count down, so the set stays open for the writers until the outermost end
    // brings the depth to 0.
    if (--self->coherentDepth == 0) {
        for (PsEndpoint *p : self->endpoints) static_cast<PRESPsWriter *>(p)->local->endCoherentSet();
    }
    return 1;
}

int32_t PRESPsWriterGroup_getCoherentDepth(const PRESPsWriterGroup *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->coherentDepth;
}

int32_t PRESPsWriterGroup_getSuspensionDepth(const PRESPsWriterGroup *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->suspensionDepth;
}

int PRESPsWriterGroup_waitForAcknowledgments(PRESPsWriterGroup *self, const ZUVNtpTime *timeout, REDAWorker *) {
    if (self == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    // One deadline covers all writers together. With a timeout of 100 ms, if the first writer
    // takes 30 ms, the second is given about 70 ms.
    const auto deadline = deadlineOf(timeout);
    for (PsEndpoint *p : endpointsOf(self)) {
        const int rc = static_cast<PRESPsWriter *>(p)->local->waitForAcknowledgments(remainingUntil(deadline));
        // The first writer that fails or times out ends the wait, and those after it are not
        // asked. A group without writers returns OK at once.
        if (rc != ZUV_RESULT_OK) return rc;
    }
    return ZUV_RESULT_OK;
}

int PRESPsWriterGroup_waitForAsynchPub(PRESPsWriterGroup *self, const ZUVNtpTime *timeout, REDAWorker *worker) {
    // A sample is acknowledged once delivered (by the publishing thread for
    // asynchronous writers; held ones wait for the resumption): sent means
    // acknowledged here.
    return PRESPsWriterGroup_waitForAcknowledgments(self, timeout, worker);
}

// ---- Reader groups -------------------------------------------------------------------

void PRESPsReaderGroup_getInstanceHandle(const PRESPsReaderGroup *self, PRESInstanceHandle *handle) {
    if (self != nullptr && handle != nullptr) *handle = endpointHandle(self->head.guid);
}

uint32_t PRESPsReaderGroup_getStatusChange(const PRESPsReaderGroup *self, REDAWorker *) {
    return self != nullptr && self->head.entity.statusCondition != nullptr
               ? PRESStatusCondition_getStatusChanges(self->head.entity.statusCondition)
               : 0;
}

int PRESPsReaderGroup_beginGetPsReaders(PRESPsReaderGroup *self, void **iterator, int32_t *count, REDAWorker *) {
    return beginSnapshot(self, iterator, count);
}

// Hands out the next reader of the snapshot. With filter 0 the three state masks are ignored;
// otherwise readers without a matching sample are skipped, and one call may pass over several.
// Null without a reason set means the end.
PRESPsReader *PRESPsReaderGroup_getNextPsReader(PRESPsReaderGroup *self, int *failReason, void *iterator, int filter,
                                                uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates,
                                                REDAWorker *) {
    auto *s = static_cast<Snapshot *>(iterator);
    if (self == nullptr || s == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    while (s->next < s->endpoints.size()) {
        auto *r = static_cast<PRESPsReader *>(s->endpoints[s->next++]);
        if (!filter) return r;
        // A read of one record, undone at once, tells whether any is there.
        ReadRequest request;
        request.lend = false;
        // One matching sample is enough to choose the reader, so no more are asked for.
        request.maxSamples = 1;
        request.sampleStates = sampleStates;
        request.viewStates = viewStates;
        request.instanceStates = instanceStates;
        Loan *loan = nullptr;
        catchUpFeed(r);
        // A reader whose read fails is passed over just like one with nothing to read; the error
        // is not reported.
        if (r->local->readOrTake(request, &loan) == ZUV_RESULT_OK && loan != nullptr) {
            // The loan must be given back before the reader is returned, as the caller never
            // learns of it.
            r->local->finish(loan, false);
            return r;
        }
    }
    return nullptr;
}

int PRESPsReaderGroup_endGetPsReaders(PRESPsReaderGroup *self, void *iterator, REDAWorker *) {
    delete static_cast<Snapshot *>(iterator);
    return self != nullptr ? 1 : 0;
}

int PRESPsReaderGroup_beginAccess(PRESPsReaderGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Access scopes nest as a plain count, and each begin needs its own endAccess.
    ++self->accessDepth;
    return 1;
}

int PRESPsReaderGroup_endAccess(PRESPsReaderGroup *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // An end without a begin is refused, so the depth never falls below 0.
    if (self->accessDepth == 0) return finishOp(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
    --self->accessDepth;
    return 1;
}

int32_t PRESPsReaderGroup_getAccessDepth(const PRESPsReaderGroup *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->accessDepth;
}

int PRESPsReaderGroup_notifyPsReaders(PRESPsReaderGroup *self, REDAWorker *) {
    if (self == nullptr || self->head.state != PRES_ENTITY_STATE_ENABLED) return 0;
    // A result of 0 covers a null group, one that is not enabled, and a false result from
    // notifyGroupReaders; no reason is given to tell them apart.
    return notifyGroupReaders(self) ? 1 : 0;
}

int PRESPsReaderGroup_callListener(PRESPsReaderGroup *self, int *failReason, uint32_t mask, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // The mask is the caller's argument, not the one stored by setListener. Success is returned
    // whatever the listener does.
    callGroupListener(self, mask, worker);
    return 1;
}

}  // extern "C"
