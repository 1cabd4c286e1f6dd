// The core record behind a reader's read, query and index conditions, and
// what the query and index families share with the read conditions.
#ifndef QOLVCORE_PRES_READ_CONDITION_H
#define QOLVCORE_PRES_READ_CONDITION_H

#include <memory>

#include "pres/ps_entities.h"

namespace zuv::pres {

// A query condition's expression and compiled filter (query_condition.cpp).
struct QueryFilter;
struct QueryFilterDeleter {
    void operator()(QueryFilter *filter) const;
};

struct ReadCondition {
    PRESPsReader *reader = nullptr;
    PRESCondition *condition = nullptr;
    PRESConditionKind kind = PRES_CONDITION_KIND_READ;
    uint32_t sampleStates = PRES_ANY_STATE_MASK;
    uint32_t viewStates = PRES_ANY_STATE_MASK;
    uint32_t instanceStates = PRES_ANY_STATE_MASK;
    uint32_t streamKinds = PRES_ANY_STATE_MASK;
    bool triggered = false;
    UserObject userObject;
    std::unique_ptr<QueryFilter, QueryFilterDeleter> query;  // query conditions
    ReaderIndex *index = nullptr;                            // index conditions
    PRESSampleInfo key{};                                    // index conditions
};

// What a new condition is: its kind, masks and user object.
struct ConditionShape {
    PRESConditionKind kind = PRES_CONDITION_KIND_READ;
    uint32_t sampleStates = PRES_ANY_STATE_MASK;
    uint32_t viewStates = PRES_ANY_STATE_MASK;
    uint32_t instanceStates = PRES_ANY_STATE_MASK;
    uint32_t streamKinds = PRES_ANY_STATE_MASK;
    int32_t userObjectSize = 0;
    int32_t userObjectAlignment = 0;
    const char *userObjectName = "";
};

// A condition of the reader that is not yet one of its conditions (null
// when memory runs out).
ReadCondition *newCondition(PRESPsReader *reader, const ConditionShape &shape);
// Frees a condition that never joined its reader (no finalize hook).
void discardCondition(ReadCondition *c);
// Makes the condition one of its reader's, its trigger from the cache;
// false (the condition discarded) when memory runs out.
bool joinReader(ReadCondition *c);
// The reader's condition behind the core condition (null: none).
ReadCondition *findCondition(const PRESCondition *condition);
// Removes the condition from its reader and destroys it; a core result.
int leaveReader(PRESPsReader *reader, PRESCondition *condition, REDAWorker *worker);
// Sets the trigger from what the cache holds now.
void refreshTrigger(ReadCondition *c);

// Under the reader's lock: whether the sample passes the query condition
// given as context.
bool queryAccepts(void *context, const PRESSampleInfo &info, const SerializedSample &sample);

}  // namespace zuv::pres

#endif
