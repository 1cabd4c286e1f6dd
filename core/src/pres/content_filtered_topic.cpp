// A participant's content-filter types and content-filtered topics, and the
// filter its readers evaluate on each data sample before storing it.
//
// Locks: the participant's entity table guards the two lists; a filtered
// topic's filter mutex guards its expression, parameters and compiled
// data and is held while a reader evaluates them (taken after the
// reader's own lock, never before it); its change mutex lets one change
// of expression or parameters run at a time, and is held across the
// compile, which runs outside the filter mutex so that writers delivering
// to the readers wait only for the swap; its readers mutex guards the
// list of readers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "pres/endpoint_directory.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "pres/remote_reader_filters.h"
#include "pres/writer_filters.h"
#include "qolvcore/osapi.h"

namespace zuv::pres {
// Declared ahead because the topic owns its readers' filters while each ReaderFilter, defined
// further down, points back to its topic.
struct ReaderFilter;
}

// The names, the related topic and the participant are set before the topic joins the
// participant's table and do not change afterwards, so they are read without the filter mutex. The
// expression, parameters and compiled data can be replaced at any time by updateFilterExpression
// and need the locks noted beside them.
struct PRESContentFilteredTopic {
    PRESParticipant *participant = nullptr;
    PRESTopic *related = nullptr;
    // Null until joinTable finds the class, and set back to null when creation fails. While the
    // topic is in the table it counts as one of the entry's users.
    zuv::pres::FilterTypeEntry *type = nullptr;
    std::string name;
    std::string className;
    zuv::pres::UserObject userObject;
    bool vendorSpecific = false;

    std::mutex changeMutex;       // one expression or parameter change at a time
    std::mutex filterMutex;       // guards what follows, and evaluation
    std::string expression;       // written under both mutexes
    char **parameters = nullptr;  // the packed block the library made
    // Zero whenever parameters is null, whatever count the caller passed, so loops over the
    // parameters need no separate null check.
    int32_t parameterCount = 0;
    // Opaque here: the class's compile makes it, each evaluation gets it back and the class's
    // finalize ends it. It may be null after a successful compile, because success is judged by
    // the status word alone.
    void *compileData = nullptr;

    // Mutable so that readers of a const topic can be counted. publishWriterText takes this mutex
    // while holding filterMutex, so code that holds this one must not go on to take filterMutex.
    mutable std::mutex readersMutex;
    // Held through pointers so that a ReaderFilter keeps its address when the vector grows or is
    // swapped out: the reader's ContentFilter carries that raw address as its context.
    std::vector<std::unique_ptr<zuv::pres::ReaderFilter>> readers;
};

namespace zuv::pres {

// What one reader evaluates: its topic's filter and a sample of its own
// to deserialize into when the filter reads native samples.
struct ReaderFilter {
    PRESContentFilteredTopic *topic = nullptr;
    PRESPsReader *reader = nullptr;
    TypeSupport support;
    // Stays null until a sample has to be deserialized, then serves every later sample of this
    // reader. acceptSample touches it only under the topic's filterMutex.
    void *scratch = nullptr;

    ~ReaderFilter() {
        if (scratch != nullptr) support.destroySample(support.context, scratch);
    }
};

namespace {

// Accepts null, so error paths can call it without knowing whether the caller passed any
// parameters.
void freeParameters(char **parameters) {
    if (parameters != nullptr) ZUVOsapiHeap_freeArray(parameters);
}

// Under the reader's lock: the sample passes the topic's current filter.
bool acceptSample(void *context, const SerializedSample &sample) {
    auto *f = static_cast<ReaderFilter *>(context);
    PRESContentFilteredTopic *t = f->topic;
    const PRESContentFilterType &type = t->type->record;
    const PRESFilterSampleInfo info = filterSampleInfoOf(sample);
    // Held through the whole evaluation. An update swaps compileData under the same mutex, so it
    // waits for a running evaluation and can then finalize the old data with nobody using it.
    std::lock_guard<std::mutex> lock(t->filterMutex);
    // A class that reads serialized bytes is preferred, since it spares both the scratch sample
    // and the deserialization. On either path a nonzero result means the sample passes.
    if (type.evaluateOnSerialized != nullptr) {
        const PRESSerializedSampleData data{sample.data(), sample.size};
        return type.evaluateOnSerialized(nullptr, type.filterData, t->compileData, &data, &info) != 0;
    }
    // A sample that cannot be evaluated is rejected, not let through. When createSample fails,
    // scratch stays null, so the next sample tries again.
    if (f->scratch == nullptr) {
        if (f->support.createSample == nullptr) return false;
        f->scratch = f->support.createSample(f->support.context);
        if (f->scratch == nullptr) return false;
    }
    if (!f->support.deserialize(f->support.context, f->scratch, sample.data(), sample.size)) return false;
    return type.evaluate(nullptr, type.filterData, t->compileData, f->scratch, &info) != 0;
}

// Under the topic's filter mutex: its filter as writers compile it for
// its readers and as discovery announces it; null only when memory runs
// out (the readers then evaluate every sample themselves).  Writers of
// this process take on only classes with writer operations.
std::shared_ptr<const ReaderFilterText> writerTextOf(const PRESContentFilteredTopic *t) {
    try {
        // Everything is copied out of the topic while the caller holds the filter mutex, so the
        // expression and parameters inside the text match each other even if an update follows at
        // once.
        auto text = std::make_shared<ReaderFilterText>();
        text->type = t->type->record;
        text->expression = t->expression;
        zuv::disc::ContentFilterProperty &property = text->property;
        property.filteredTopicName = t->name;
        property.relatedTopicName = t->related->name;
        property.className = t->className;
        property.expression = t->expression;
        // The parameters are packed end to end, each with its terminating zero. For example "5"
        // and "ab" become the five bytes 5, 0, a, b, 0 with a count of 2, and the count tells a
        // reader of the block where to stop. The property gets the same strings as separate
        // entries.
        for (int32_t i = 0; i < t->parameterCount; ++i) {
            const char *p = t->parameters[i];
            text->packedParameters.insert(text->packedParameters.end(), p, p + std::strlen(p) + 1);
            property.parameters.emplace_back(p);
        }
        text->parameterCount = t->parameterCount;
        text->typeCode = t->related->type != nullptr ? t->related->type->record.typeCode : nullptr;
        // Computed last, once the property holds its names, class, expression and all parameters;
        // a field set after this call could not be reflected in the signature.
        text->signature = property.signature();
        return text;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Under the topic's filter mutex: every reader's writers recompile; the
// readers to announce again (once the mutex is released) are added.
void publishWriterText(PRESContentFilteredTopic *t, std::vector<std::pair<int32_t, PRESGuid>> *announce) {
    // Built once and shared by every reader of the topic. A null text is passed on as well: it
    // replaces the previous one, so writers do not go on filtering by an expression that is no
    // longer in force.
    const std::shared_ptr<const ReaderFilterText> text = writerTextOf(t);
    std::lock_guard<std::mutex> lock(t->readersMutex);
    for (auto &r : t->readers) {
        r->reader->local->setFilterText(text);
        try {
            // The domain and GUID are copied instead of keeping the reader's pointer, because the
            // list is used after both mutexes are released.
            announce->emplace_back(r->reader->domainId, r->reader->local->guid());
        } catch (const std::bad_alloc &) {
            // Announced with its next change.
        }
    }
}

// Outside the topic's locks: readers of other processes learn the filter.
void announceReaders(const std::vector<std::pair<int32_t, PRESGuid>> &readers) {
    for (const auto &[domainId, guid] : readers) EndpointDirectory::ofDomain(domainId).reannounceReader(guid);
}

// Compiles for the topic's related type, as for the first time (the
// caller ends the data it replaces); the status word as out.
void *compileFilter(PRESContentFilteredTopic *t, const char *expression, char **parameters, int32_t count,
                    int *status) {
    // The status is preset to failed before the call, so a class whose compile never writes it is
    // treated as having refused the expression.
    const PRESContentFilterType &type = t->type->record;
    // A related topic without a type is allowed; the class's compile then receives a null type
    // code.
    const ZUVCdrTypeCode *typeCode = t->related->type != nullptr ? t->related->type->record.typeCode : nullptr;
    *status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    return type.compile(nullptr, type.filterData, expression, parameters, count, typeCode, nullptr, nullptr, status);
}

// Ends compiled data of the topic's class.
void finalizeCompiled(PRESContentFilteredTopic *t, void *compiled) {
    // The type is null for a topic that was refused by the table or failed to compile, and
    // finalize is an optional hook of the class, so both are checked.
    if (compiled != nullptr && t->type != nullptr && t->type->record.finalize != nullptr) {
        t->type->record.finalize(nullptr, t->type->record.filterData, compiled);
    }
}

// Only the bad-parameter status keeps its own meaning for the caller; every other failure becomes
// the general error.
int compileReason(int status) {
    return status == PRES_CONTENT_FILTER_COMPILE_BAD_PARAMETER ? ZUV_RESULT_BAD_PARAMETER : ZUV_RESULT_ERROR;
}

// The caller holds the table mutex. The entry is owned through a pointer, so its address survives
// growth of the list, but it is destroyed when the class is unregistered.
FilterTypeEntry *findType(PsEntities *e, const char *name) {
    for (auto &t : e->filterTypes) {
        if (t->name == name) return t.get();
    }
    return nullptr;
}

// Plain and filtered topics share one set of names, so a filtered topic cannot take the name of
// its own related topic. The caller holds the table mutex until the new topic is in the list,
// otherwise two creations could both find the same name free.
bool nameUsed(PsEntities *e, const char *name) {
    return std::any_of(e->topics.begin(), e->topics.end(), [&](const PRESTopic *t) { return t->name == name; }) ||
           std::any_of(e->filteredTopics.begin(), e->filteredTopics.end(),
                       [&](const PRESContentFilteredTopic *t) { return t->name == name; });
}

// The new topic's fields before it joins the table; false: out of memory.
bool prepareTopic(PRESContentFilteredTopic *t, PRESParticipant *p, const char *name, const char *expression,
                  const char *className) {
    // No lock is needed here, as no other thread can find the topic before joinTable. On failure
    // the caller still frees it with freeTopic.
    try {
        t->name = name;
        t->className = className;
        t->expression = expression;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return t->userObject.allocate(p->property.contentFilteredTopicUserObjectSize,
                                  p->property.contentFilteredTopicUserObjectAlignment,
                                  "PRESContentFilteredTopicUserObject");
}

// Joins the table and takes the class (reason out on refusal).
int joinTable(PsEntities *e, PRESContentFilteredTopic *t) {
    std::lock_guard<std::mutex> lock(e->mutex);
    // The name check, the class lookup and the insertion happen under one hold of the mutex, so
    // neither a second topic of this name nor an unregistration of the class can slip in between.
    if (nameUsed(e, t->name.c_str())) return ZUV_RESULT_NAME_NOT_UNIQUE;
    t->type = findType(e, t->className.c_str());
    if (t->type == nullptr) return ZUV_RESULT_NOT_FOUND;
    try {
        e->filteredTopics.push_back(t);
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    // Raised only after the insertion succeeded, so a refusal leaves the count as it was. A count
    // above zero makes unregisterContentFilterType refuse.
    ++t->type->users;
    return ZUV_RESULT_OK;
}

// Undoes joinTable, and only for a topic that joined: it lowers the class's user count through
// t->type, so a caller that clears the type must do so after this call.
void leaveTable(PsEntities *e, PRESContentFilteredTopic *t) {
    std::lock_guard<std::mutex> lock(e->mutex);
    e->filteredTopics.erase(std::remove(e->filteredTopics.begin(), e->filteredTopics.end(), t),
                            e->filteredTopics.end());
    --t->type->users;
}

// Frees the topic's filter state and the topic (the finalize hook runs
// when it had joined).
void freeTopic(PRESContentFilteredTopic *t, bool joined, REDAWorker *worker) {
    // The compiled data ends first, while the parameters it was compiled from still exist.
    finalizeCompiled(t, t->compileData);
    freeParameters(t->parameters);
    // A creation that fails to compile passes false even though the topic had been in the table,
    // because the use of the related topic is counted only at the very end of creation. The hook
    // runs before the delete, as it is handed the topic's user object.
    if (joined) {
        useTopic(t->related, -1);
        callFinalizeHook(participantFinalizeHook(t->participant, 1), t->userObject.get(), worker);
    }
    delete t;
}

// Writers filter for the reader no more, then the reader itself stops.
void stopFiltering(LocalReader *reader) {
    // Clearing the text and then the content filter leaves the reader with no reference to its
    // ReaderFilter. This has to come before that object is destroyed, since acceptSample works on
    // its raw address.
    reader->setFilterText(nullptr);
    reader->setContentFilter(ContentFilter{});
}

// Takes the whole list out under the mutex and stops the readers after releasing it. The local
// vector keeps the ReaderFilters alive until the last reader has stopped, and destroys them on
// return.
void stopReaders(PRESContentFilteredTopic *t) {
    std::vector<std::unique_ptr<ReaderFilter>> readers;
    {
        std::lock_guard<std::mutex> lock(t->readersMutex);
        readers.swap(t->readers);
    }
    for (auto &r : readers) stopFiltering(r->reader->local.get());
}

int32_t readerCount(const PRESContentFilteredTopic *t) {
    std::lock_guard<std::mutex> lock(t->readersMutex);
    return static_cast<int32_t>(t->readers.size());
}

// Takes the reader's filter out of whichever topic holds it.
std::unique_ptr<ReaderFilter> takeReaderFilter(PsEntities *e, PRESPsReader *reader) {
    // Works on a copy of the topic list so that the table mutex is not held while each topic's
    // readers mutex is taken.
    std::vector<PRESContentFilteredTopic *> topics;
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        topics = e->filteredTopics;
    }
    for (PRESContentFilteredTopic *t : topics) {
        std::lock_guard<std::mutex> lock(t->readersMutex);
        auto it =
            std::find_if(t->readers.begin(), t->readers.end(), [&](const auto &r) { return r->reader == reader; });
        if (it == t->readers.end()) continue;
        // Ownership moves to the caller, so the scratch sample is destroyed after the readers
        // mutex is released. The caller must have called stopFiltering first.
        std::unique_ptr<ReaderFilter> f = std::move(*it);
        t->readers.erase(it);
        return f;
    }
    return nullptr;
}

}  // namespace

void destroyFilteredTopics(PRESParticipant *participant, REDAWorker *worker) {
    PsEntities *e = entitiesOf(participant);
    if (e == nullptr) return;
    // Copied because leaveTable takes the same mutex and erases from the very list this loop would
    // otherwise be walking.
    std::vector<PRESContentFilteredTopic *> topics;
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        topics = e->filteredTopics;
    }
    for (PRESContentFilteredTopic *t : topics) {
        // Unlike PRESParticipant_destroyContentFilteredTopic, which refuses while readers are
        // attached, this detaches them itself. They must stop before freeTopic, because their
        // filters point to the topic.
        stopReaders(t);
        leaveTable(e, t);
        freeTopic(t, true, worker);
    }
}

// Does the work of disassociateReader for a reader whose topic is not known to the caller. A
// reader that has no filter passes through unchanged apart from having its already empty filter
// cleared; the ReaderFilter taken out is destroyed at once.
void forgetReaderFilter(PRESPsReader *reader) {
    PsEntities *e = entitiesOf(reader->participant);
    if (e == nullptr) return;
    if (reader->local == nullptr) return;
    stopFiltering(reader->local.get());
    takeReaderFilter(e, reader);
}

}  // namespace zuv::pres

using namespace zuv::pres;

namespace zuv::pres {

// Hands out the class's record and counts the caller as a user, so the class cannot be
// unregistered until the matching releaseFilterClass. On false nothing was counted and there is
// nothing to release.
bool acquireFilterClass(PRESParticipant *participant, const std::string &className, PRESContentFilterType *type) {
    PsEntities *e = participant != nullptr ? entitiesOf(participant) : nullptr;
    if (e == nullptr) return false;
    std::lock_guard<std::mutex> lock(e->mutex);
    FilterTypeEntry *entry = findType(e, className.c_str());
    if (entry == nullptr) return false;
    *type = entry->record;
    ++entry->users;
    return true;
}

// Call once for each successful acquireFilterClass. An unknown class or a missing participant is
// ignored.
void releaseFilterClass(PRESParticipant *participant, const std::string &className) {
    PsEntities *e = participant != nullptr ? entitiesOf(participant) : nullptr;
    if (e == nullptr) return;
    std::lock_guard<std::mutex> lock(e->mutex);
    if (FilterTypeEntry *entry = findType(e, className.c_str())) --entry->users;
}

}  // namespace zuv::pres

extern "C" {

// ---- Filter types ----------------------------------------------------------------

int PRESParticipant_registerContentFilterType(PRESParticipant *self, int *failReason, const char *className,
                                              const PRESContentFilterType *type, int builtin, REDAWorker *) {
    // compile and evaluate are required even from a class that also offers evaluateOnSerialized;
    // finalize may be null. A name of exactly PRES_NAME_MAX_LENGTH characters is still accepted.
    if (self == nullptr || className == nullptr || className[0] == '\0' ||
        std::strlen(className) > PRES_NAME_MAX_LENGTH || type == nullptr || type->compile == nullptr ||
        type->evaluate == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    PsEntities *e = entitiesOf(self);
    auto entry = std::unique_ptr<FilterTypeEntry>(new (std::nothrow) FilterTypeEntry());
    if (e == nullptr || entry == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    std::lock_guard<std::mutex> lock(e->mutex);
    // A second registration under the same name is refused, not treated as a replacement, since
    // topics may already hold the first entry.
    if (findType(e, className) != nullptr) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    try {
        entry->name = className;
        entry->record = *type;
        entry->record.builtin = builtin != 0 ? 1 : 0;
        e->filterTypes.push_back(std::move(entry));
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    return 1;
}

int PRESParticipant_unregisterContentFilterType(PRESParticipant *self, int *failReason, const char *className,
                                                void **filterData, REDAWorker *) {
    // Cleared first, so on every failure the caller sees null and not a leftover value.
    if (filterData != nullptr) *filterData = nullptr;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr || className == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(e->mutex);
    auto it =
        std::find_if(e->filterTypes.begin(), e->filterTypes.end(), [&](const auto &t) { return t->name == className; });
    if (it == e->filterTypes.end()) {
        setReason(failReason, ZUV_RESULT_NOT_FOUND);
        return 0;
    }
    // Users are the filtered topics in the table and the callers of acquireFilterClass. With two
    // topics and one such caller the count is 3, and all three must go before the class can.
    if ((*it)->users > 0) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    // Read before the erase, which destroys the entry; this gives the caller back the pointer it
    // registered.
    if (filterData != nullptr) *filterData = (*it)->record.filterData;
    e->filterTypes.erase(it);
    return 1;
}

int PRESParticipant_lookupContentFilterType(PRESParticipant *self, const char *className, PRESContentFilterType *type,
                                            REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr || className == nullptr) return 0;
    std::lock_guard<std::mutex> lock(e->mutex);
    const FilterTypeEntry *entry = findType(e, className);
    if (entry == nullptr) return 0;
    // The type may be null when the caller only asks whether the class exists. Unlike
    // acquireFilterClass, this does not count a user, so the class may be unregistered right after
    // the call.
    if (type != nullptr) *type = entry->record;
    return 1;
}

int PRESParticipant_getContentFilterTypes(PRESParticipant *self, char **names, int32_t *count, int ownsMemory,
                                          REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr || count == nullptr) return 0;
    std::lock_guard<std::mutex> lock(e->mutex);
    const auto n = static_cast<int32_t>(e->filterTypes.size());
    // A call with null names only reports how many there are. Classes may be registered before the
    // second call, which then fails on too small a count instead of returning a partial list.
    if (names == nullptr) {
        *count = n;
        return 1;
    }
    if (*count < n) return 0;
    for (int32_t i = 0; i < n; ++i) {
        const std::string &name = e->filterTypes[size_t(i)]->name;
        // With ownsMemory set, each old string is freed and a fresh one allocated, so the entries
        // must be null or heap strings. Otherwise each entry must be a buffer with room for the
        // name and its terminator: 7 bytes for a name of 6 characters. On a failure part way,
        // earlier entries are already filled and the count is unchanged.
        if (ownsMemory != 0) {
            if (names[i] != nullptr) ZUVOsapiHeap_freeString(names[i]);
            names[i] = nullptr;
            if (!ZUVOsapiHeap_allocateString(&names[i], name.size())) return 0;
        } else if (names[i] == nullptr) {
            return 0;
        }
        std::memcpy(names[i], name.c_str(), name.size() + 1);
    }
    *count = n;
    return 1;
}

// ---- Content-filtered topics ----------------------------------------------------------

PRESContentFilteredTopic *PRESParticipant_createContentFilteredTopic(PRESParticipant *self, int *failReason,
                                                                     const char *name, PRESTopic *relatedTopic,
                                                                     const char *expression, char **parameters,
                                                                     int32_t parameterCount, const char *className,
                                                                     const PRESContentFilteredTopicProperty *property,
                                                                     REDAWorker *worker) {
    // The parameter block belongs to this call from the start, whatever the outcome: each refusal
    // up to here frees it, and once it is stored in the topic freeTopic does.
    if (self == nullptr || name == nullptr || name[0] == '\0' || std::strlen(name) > PRES_NAME_MAX_LENGTH ||
        relatedTopic == nullptr || expression == nullptr || className == nullptr || parameterCount < 0) {
        freeParameters(parameters);
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    if (relatedTopic->participant != self) {
        freeParameters(parameters);
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return nullptr;
    }
    PsEntities *e = entitiesOf(self);
    auto *t = new (std::nothrow) PRESContentFilteredTopic();
    if (e == nullptr || t == nullptr) {
        delete t;
        freeParameters(parameters);
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    t->participant = self;
    t->related = relatedTopic;
    t->parameters = parameters;
    t->parameterCount = parameters != nullptr ? parameterCount : 0;
    t->vendorSpecific = property != nullptr && property->vendorSpecific != 0;
    if (!prepareTopic(t, self, name, expression, className)) {
        freeTopic(t, false, worker);
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    const int joined = joinTable(e, t);
    if (joined != ZUV_RESULT_OK) {
        // joinTable may have found the class before the insertion failed, but did not count this
        // topic as a user, so the pointer is dropped.
        t->type = nullptr;
        freeTopic(t, false, worker);
        setReason(failReason, joined);
        return nullptr;
    }
    int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    // Compiling has to follow joinTable, which finds the class whose compile is called. The name
    // is therefore already taken while the compile runs.
    t->compileData = compileFilter(t, t->expression.c_str(), t->parameters, t->parameterCount, &status);
    if (status != PRES_CONTENT_FILTER_COMPILE_OK) {
        leaveTable(e, t);
        t->type = nullptr;  // nothing compiled to finalize
        freeTopic(t, false, worker);
        setReason(failReason, compileReason(status));
        return nullptr;
    }
    // Counted last, so no failure path has to give the use back; freeTopic does that for a topic
    // that was fully created.
    useTopic(relatedTopic, 1);
    return t;
}

int PRESParticipant_destroyContentFilteredTopic(PRESParticipant *self, int *failReason, PRESContentFilteredTopic *topic,
                                                REDAWorker *worker) {
    if (self == nullptr || topic == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Readers have to be disassociated first, as their filters point to the topic.
    if (topic->participant != self || readerCount(topic) > 0) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    PsEntities *e = entitiesOf(self);
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        if (std::find(e->filteredTopics.begin(), e->filteredTopics.end(), topic) == e->filteredTopics.end()) {
            setReason(failReason, ZUV_RESULT_NOT_FOUND);
            return 0;
        }
    }
    leaveTable(e, topic);
    freeTopic(topic, true, worker);
    return 1;
}

PRESContentFilteredTopic *PRESParticipant_lookupContentFilteredTopic(PRESParticipant *self, const char *name,
                                                                     REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr || name == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(e->mutex);
    for (PRESContentFilteredTopic *t : e->filteredTopics) {
        if (t->name == name) return t;
    }
    return nullptr;
}

int32_t PRESParticipant_getContentFilteredTopics(PRESParticipant *self, PRESContentFilteredTopic **topics,
                                                 int32_t capacity, REDAWorker *) {
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return 0;
    std::lock_guard<std::mutex> lock(e->mutex);
    const auto n = static_cast<int32_t>(e->filteredTopics.size());
    // Fills no more than capacity entries but returns the full number: with 5 topics and room for
    // 3, three are written and 5 is returned. Null topics just asks for the number.
    for (int32_t i = 0; topics != nullptr && i < n && i < capacity; ++i) topics[i] = e->filteredTopics[size_t(i)];
    return n;
}

void *PRESContentFilteredTopic_getUserObject(const PRESContentFilteredTopic *self) {
    return self != nullptr ? self->userObject.get() : nullptr;
}

PRESParticipant *PRESContentFilteredTopic_getParticipant(const PRESContentFilteredTopic *self) {
    return self != nullptr ? self->participant : nullptr;
}

PRESTopic *PRESContentFilteredTopic_getRelatedTopic(const PRESContentFilteredTopic *self) {
    return self != nullptr ? self->related : nullptr;
}

const char *PRESContentFilteredTopic_getName(const PRESContentFilteredTopic *self) {
    return self != nullptr ? self->name.c_str() : nullptr;
}

const char *PRESContentFilteredTopic_getClassName(const PRESContentFilteredTopic *self) {
    return self != nullptr ? self->className.c_str() : nullptr;
}

const char *PRESContentFilteredTopic_getFilterExpression(const PRESContentFilteredTopic *self, REDAWorker *) {
    if (self == nullptr) return nullptr;
    auto *t = const_cast<PRESContentFilteredTopic *>(self);
    std::lock_guard<std::mutex> lock(t->filterMutex);
    return t->expression.c_str();
}

const char *const *PRESContentFilteredTopic_getFilterParameters(const PRESContentFilteredTopic *self, int32_t *count,
                                                                int *failReason, REDAWorker *) {
    // Set to zero first so that a failure never leaves an old count behind. A null result can also
    // mean a topic without parameters, in which case no reason is set.
    if (count != nullptr) *count = 0;
    if (self == nullptr || count == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    auto *t = const_cast<PRESContentFilteredTopic *>(self);
    std::lock_guard<std::mutex> lock(t->filterMutex);
    *count = t->parameterCount;
    return t->parameters;
}

int PRESContentFilteredTopic_updateFilterExpression(PRESContentFilteredTopic *self, int *failReason, char *expression,
                                                    char **parameters, int32_t parameterCount, REDAWorker *) {
    // Owns both arguments from here on, so every return frees them. After a successful swap its
    // parameters are the replaced ones, and the same destructor frees those instead of the new
    // block.
    struct Taken {
        char *expression;
        char **parameters;
        ~Taken() {
            if (expression != nullptr) ZUVOsapiHeap_freeString(expression);
            freeParameters(parameters);
        }
    } taken{expression, parameters};
    if (self == nullptr || parameterCount < 0) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    const int32_t count = parameters != nullptr ? parameterCount : 0;
    std::lock_guard<std::mutex> change(self->changeMutex);
    std::string text;
    try {
        // A null expression keeps the current one and changes only the parameters. Reading it
        // under changeMutex alone is enough, because writing it takes both mutexes.
        text = expression != nullptr ? std::string(expression) : self->expression;
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    // Compiled as if for the first time, while readers go on evaluating the
    // filter in force; a failure leaves that one in force.
    int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    void *compiled = compileFilter(self, text.c_str(), parameters, count, &status);
    if (status != PRES_CONTENT_FILTER_COMPILE_OK) {
        setReason(failReason, compileReason(status));
        return 0;
    }
    // The swap only exchanges pointers and strings, which keeps the time short during which
    // evaluating readers wait. The replaced data is finalized after the block, and text then holds
    // the old expression.
    void *replaced = nullptr;
    std::vector<std::pair<int32_t, PRESGuid>> announce;
    {
        std::lock_guard<std::mutex> lock(self->filterMutex);
        replaced = self->compileData;
        self->compileData = compiled;
        self->expression.swap(text);
        std::swap(self->parameters, taken.parameters);
        self->parameterCount = count;
        // Published under the same hold of filterMutex as the swap, so readers' writers receive
        // texts in the order in which the filters came into force.
        publishWriterText(self, &announce);
    }
    // No reader evaluates the replaced filter any more.
    finalizeCompiled(self, replaced);
    announceReaders(announce);
    return 1;
}

int PRESContentFilteredTopic_associateReader(PRESContentFilteredTopic *self, PRESPsReader *reader, void *,
                                             REDAWorker *) {
    // The reader must read the related topic itself. Its type is needed to deserialize samples for
    // a class that evaluates native ones.
    if (self == nullptr || reader == nullptr || reader->topic != self->related || reader->type == nullptr ||
        reader->local == nullptr) {
        return 0;
    }
    auto f = std::unique_ptr<ReaderFilter>(new (std::nothrow) ReaderFilter());
    if (f == nullptr) return 0;
    f->topic = self;
    f->reader = reader;
    f->support = reader->type->support();
    // Kept because the unique_ptr is moved into the list, while the reader needs the address as
    // the context of acceptSample.
    ReaderFilter *raw = f.get();
    {
        std::lock_guard<std::mutex> lock(self->readersMutex);
        try {
            self->readers.push_back(std::move(f));
        } catch (const std::bad_alloc &) {
            return 0;
        }
    }
    // Set only after the list owns the ReaderFilter, so a failed insertion returns with the reader
    // untouched.
    reader->local->setContentFilter(ContentFilter{&acceptSample, raw});
    {
        // The reader is already in the list, so an update that runs after this block publishes its
        // text to it, and one that ran before is what writerTextOf reads now. Either way the
        // newest text is set last.
        std::lock_guard<std::mutex> lock(self->filterMutex);
        reader->local->setFilterText(writerTextOf(self));
    }
    // Comes after the filter text is set, so that the announcement can carry it, and outside the
    // topic's mutexes.
    EndpointDirectory::ofDomain(reader->domainId).reannounceReader(reader->local->guid());
    return 1;
}

int PRESContentFilteredTopic_disassociateReader(PRESParticipant *participant, PRESPsReader *reader, void *,
                                                REDAWorker *) {
    if (participant == nullptr || reader == nullptr) return 0;
    PsEntities *e = entitiesOf(participant);
    if (e == nullptr) return 0;
    // The reader stops evaluating before its filter state goes.
    stopFiltering(reader->local.get());
    // Returns 1 only if a topic held a filter for this reader; the filter taken out is destroyed
    // at the end of this statement.
    return takeReaderFilter(e, reader) != nullptr ? 1 : 0;
}

int32_t PRESContentFilteredTopic_getReaderCount(const PRESContentFilteredTopic *self) {
    return self != nullptr ? readerCount(self) : 0;
}

}  // extern "C"
