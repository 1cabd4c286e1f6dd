// Named indexes of a core reader and the index conditions over them: an
// index orders samples' information with the application's compare
// function; an index condition selects the samples that order equal to
// its key.  An index stays while conditions use it.
#include <algorithm>
#include <new>

#include "pres/read_condition.h"

namespace zuv::pres {

namespace {

// Under the conditions mutex.
ReaderIndex *findIndex(PRESPsReader *reader, const char *name) {
    // Names are compared by content, and createIndex refuses a duplicate, so the first match is
    // the only one. The pointer stays good after the mutex is released only if a use was counted
    // before that.
    for (auto &index : reader->indexes) {
        if (index->name == name) return index.get();
    }
    return nullptr;
}

// Both function pointers must be set, because an index without them could not order anything.
bool validOrder(const PRESIndexOrder *order) {
    return order != nullptr && order->call != nullptr && order->compare != nullptr;
}

// Takes the named index for a new condition (null: there is none).
ReaderIndex *useIndex(PRESPsReader *reader, const char *name) {
    std::lock_guard<std::mutex> lock(reader->conditionsMutex);
    ReaderIndex *index = findIndex(reader, name);
    // Counted under the same lock as the lookup: otherwise deleteIndex could erase the index
    // between finding it and marking it used.
    if (index != nullptr) ++index->users;
    return index;
}

// Gives back one use taken by useIndex. The index cannot have been erased meanwhile, since
// deleteIndex refuses while users is above zero.
void releaseIndex(PRESPsReader *reader, ReaderIndex *index) {
    std::lock_guard<std::mutex> lock(reader->conditionsMutex);
    --index->users;
}

}  // namespace

}  // namespace zuv::pres

using namespace zuv::pres;

extern "C" {

int PRESPsReader_createIndex(PRESPsReader *self, const char *name, const PRESIndexOrder *order, REDAWorker *) {
    if (self == nullptr || name == nullptr || !validOrder(order)) return 0;
    auto index = std::unique_ptr<ReaderIndex>(new (std::nothrow) ReaderIndex());
    if (index == nullptr) return 0;
    index->order = *order;
    try {
        // Copying the name may allocate, so it belongs inside the try, and it is done before the
        // lock to keep the locked part short.
        index->name = name;
        std::lock_guard<std::mutex> lock(self->conditionsMutex);
        // Check and insertion share one lock, so two threads creating the same name cannot both
        // succeed. The loser's index is freed by its unique_ptr.
        if (findIndex(self, name) != nullptr) return 0;
        self->indexes.push_back(std::move(index));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

int PRESPsReader_deleteIndex(PRESPsReader *self, const char *name, REDAWorker *) {
    if (self == nullptr || name == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    auto it = std::find_if(self->indexes.begin(), self->indexes.end(),
                           [name](const std::unique_ptr<ReaderIndex> &i) { return i->name == name; });
    // An unknown name and an index still in use both give 0. With two conditions on it, users is 2
    // and the index stays until both uses are given back.
    if (it == self->indexes.end() || (*it)->users > 0) return 0;
    self->indexes.erase(it);
    return 1;
}

PRESCondition *PRESPsReader_createIndexCondition(PRESPsReader *self, const char *name, const PRESSampleInfo *key,
                                                 uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates,
                                                 REDAWorker *) {
    if (self == nullptr || name == nullptr || key == nullptr) return nullptr;
    // From here on this call holds a use of the index, and each failure return below must give it
    // back, or the index could never be deleted.
    ReaderIndex *index = useIndex(self, name);
    if (index == nullptr) return nullptr;
    // Zeroed first because the result of the query is ignored: fields it leaves unset read as
    // zero.
    PRESServiceProperty service{};
    (void)PRESPsService_getProperty(PRESParticipant_getService(self->participant), &service);
    ConditionShape shape;
    shape.kind = PRES_CONDITION_KIND_INDEX;
    shape.sampleStates = sampleStates;
    shape.viewStates = viewStates;
    shape.instanceStates = instanceStates;
    shape.userObjectSize = service.indexConditionUserObjectSize;
    shape.userObjectAlignment = service.indexConditionUserObjectAlignment;
    shape.userObjectName = "PRESIndexConditionUserObject";
    ReadCondition *c = newCondition(self, shape);
    if (c == nullptr) {
        releaseIndex(self, index);
        return nullptr;
    }
    // The key is copied, so the caller's may go after this call. Key and index are both set before
    // joinReader, so the condition joins the reader complete.
    c->key = *key;
    c->index = index;
    if (!joinReader(c)) {
        releaseIndex(self, index);
        return nullptr;
    }
    return c->condition;
}

int PRESPsReader_deleteIndexCondition(PRESPsReader *self, PRESCondition *condition, REDAWorker *worker) {
    return leaveReader(self, condition, worker);
}

}  // extern "C"
