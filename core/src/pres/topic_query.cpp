// Topic queries of core readers: each query's GUID, selection and the
// library's user object, kept by its reader in creation order; the
// service's hooks announce a query as it is enabled and withdraw it before
// it is freed, on every road that frees it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pres/ps_entities.h"
#include "qolvcore/pres_topic_query.h"
#include "qolvcore/result.h"

namespace zuv::pres {

// Holds one query record behind the opaque handle that the C functions below cast back and forth.
// A query is created disabled and appended to its reader's list. It is enabled either singly or
// together with the reader's other pending queries, and leaves the list before it is freed. The
// reader's topicQueriesMutex guards that list and the enabled flag, and is released before a
// service hook runs. The hooks work on the user object, so a query without one passes through
// enabling and deletion with no hook called.
struct TopicQuery {
    PRESPsReader *reader = nullptr;
    PRESOctetGuid guid{};
    PRESTopicQuerySelection selection{};
    void *userObject = nullptr;
    bool enabled = false;

    ~TopicQuery() { PRESTopicQuerySelection_finalize(&selection); }
};

namespace {

// Uses malloc because PRESTopicQuerySelection_finalize releases the strings with free. Null comes
// back both for null text and for a failed allocation, so the caller must look at its own input to
// tell them apart.
char *copyText(const char *text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

bool sameGuid(const PRESOctetGuid &a, const PRESOctetGuid &b) { return std::memcmp(a.value, b.value, 16) == 0; }

bool readerEnabled(const PRESPsReader *reader) {
    return __atomic_load_n(&reader->head.state, __ATOMIC_ACQUIRE) == PRES_ENTITY_STATE_ENABLED;
}

// The enable hook for the query; true when there is none.
bool callEnableHook(TopicQuery *q, REDAWorker *worker) {
    const PRESListenerPair hook = serviceEnableHook(q->reader->participant);
    // With no user object there is nothing to announce, and that counts as success.
    if (hook.callback == nullptr || q->userObject == nullptr) return true;
    return reinterpret_cast<PRESTopicQueryEnableCallback>(hook.callback)(hook.data, q->userObject, worker) != 0;
}

// The query must already be off its reader's list, otherwise a lookup could return it while it is
// being freed. The hook runs first because it is handed the user object and the reader, both read
// from the query.
void finalizeAndFree(TopicQuery *q, REDAWorker *worker) {
    const PRESListenerPair hook = serviceFinalizeHook(q->reader->participant, kHookTopicQuery);
    if (hook.callback != nullptr && q->userObject != nullptr) {
        reinterpret_cast<PRESTopicQueryFinalizeCallback>(hook.callback)(hook.data, q->userObject, q->reader, worker);
    }
    delete q;
}

// Takes the query out of its reader's list; false when it is not there.
bool unlist(PRESPsReader *reader, TopicQuery *q) {
    std::lock_guard<std::mutex> lock(reader->topicQueriesMutex);
    auto it = std::find(reader->topicQueries.begin(), reader->topicQueries.end(), q);
    if (it == reader->topicQueries.end()) return false;
    reader->topicQueries.erase(it);
    return true;
}

}  // namespace

void deleteTopicQueries(PRESPsReader *reader, REDAWorker *worker) {
    std::vector<TopicQuery *> queries;
    {
        std::lock_guard<std::mutex> lock(reader->topicQueriesMutex);
        // Swapping the list out empties it in one step under the lock. The hooks then run
        // unlocked, so one that calls back into this reader's query functions does not block on
        // the mutex, and a concurrent delete no longer finds these queries.
        queries.swap(reader->topicQueries);
    }
    for (TopicQuery *q : queries) finalizeAndFree(q, worker);
}

bool enablePendingTopicQueries(PRESPsReader *reader, REDAWorker *worker) {
    std::vector<TopicQuery *> pending;
    {
        std::lock_guard<std::mutex> lock(reader->topicQueriesMutex);
        for (TopicQuery *q : reader->topicQueries) {
            if (!q->enabled) {
                // Set under the lock, so a simultaneous PRESTopicQuery_enable sees the query as
                // taken and the hook is not called twice.
                q->enabled = true;
                pending.push_back(q);
            }
        }
    }
    bool ok = true;
    // The call stands left of && so that every pending query gets its hook even after one has
    // failed; the other order would stop at the first failure.
    for (TopicQuery *q : pending) ok = callEnableHook(q, worker) && ok;
    return ok;
}

}  // namespace zuv::pres

using zuv::pres::TopicQuery;

extern "C" {

void PRESTopicQuerySelection_initialize(PRESTopicQuerySelection *self) {
    if (self != nullptr) *self = PRESTopicQuerySelection{};
}

// Resetting the fields after the frees makes a second call harmless, which matters because the
// TopicQuery destructor finalizes the selection again after a failed assign.
void PRESTopicQuerySelection_finalize(PRESTopicQuerySelection *self) {
    if (self == nullptr) return;
    std::free(self->filterClassName);
    std::free(self->filterExpression);
    std::free(self->parameters.text);
    *self = PRESTopicQuerySelection{};
}

// Builds a full copy in a local before touching self, so the arguments may point into self's own
// strings. On failure self is left empty, not with its earlier content.
int PRESTopicQuerySelection_assign(PRESTopicQuerySelection *self, const char *filterClassName,
                                   const char *filterExpression, const char *parameterText, uint32_t parameterLength,
                                   int32_t kind) {
    if (self == nullptr) return 0;
    PRESTopicQuerySelection made{};
    made.kind = kind;
    made.filterClassName = zuv::pres::copyText(filterClassName);
    made.filterExpression = zuv::pres::copyText(filterExpression);
    // A null copy is an error only where the source was not null; a null class name or expression
    // is stored as null.
    bool ok = (filterClassName == nullptr || made.filterClassName != nullptr) &&
              (filterExpression == nullptr || made.filterExpression != nullptr);
    if (ok && parameterLength > 0) {
        made.parameters.text = static_cast<char *>(std::malloc(parameterLength));
        ok = made.parameters.text != nullptr && parameterText != nullptr;
        if (ok) {
            std::memcpy(made.parameters.text, parameterText, parameterLength);
            made.parameters.length = made.parameters.maximum = parameterLength;
        }
    }
    PRESTopicQuerySelection_finalize(self);
    if (!ok) {
        PRESTopicQuerySelection_finalize(&made);
        return 0;
    }
    *self = made;
    return 1;
}

// Hands each NUL-terminated parameter to take, in order. Zero length means no parameters and
// succeeds. A result of 0 can come after some parameters were already handed over, so the caller
// must then discard what it collected.
int PRESTopicQueryParameterText_split(const PRESTopicQueryParameterText *self,
                                      int (*take)(void *context, const char *parameter), void *context) {
    if (self == nullptr || take == nullptr) return 0;
    if (self->length == 0) return 1;
    // The parameters fill all but the closing NUL and the last octet.
    if (self->length < 2 || self->text == nullptr) return 0;
    const uint32_t end = self->length - 2;
    uint32_t at = 0;
    // For "a" and "bc" the text is a, NUL, b, c, NUL plus the two trailing octets: length 7, end
    // 5. The NUL at 1 moves at to 2, the NUL at 4 moves it to 5, and the loop ends. Two adjacent
    // NULs yield an empty parameter.
    while (at < end) {
        const void *nul = std::memchr(self->text + at, '\0', end - at);
        // The last parameter has no terminator before end, so it is not passed on.
        if (nul == nullptr) return 0;
        if (!take(context, self->text + at)) return 0;
        at = uint32_t(static_cast<const char *>(nul) - self->text) + 1;
    }
    return 1;
}

// Copies the GUID and the selection, so the caller keeps its own. Returns null for a null
// argument, a failed allocation or a GUID this reader already has.
PRESTopicQuery *PRESPsReader_createTopicQuery(PRESPsReader *self, const PRESOctetGuid *guid,
                                              const PRESTopicQuerySelection *selection, REDAWorker *) {
    if (self == nullptr || guid == nullptr || selection == nullptr) return nullptr;
    auto *q = new (std::nothrow) TopicQuery();
    if (q == nullptr) return nullptr;
    q->reader = self;
    q->guid = *guid;
    if (!PRESTopicQuerySelection_assign(&q->selection, selection->filterClassName, selection->filterExpression,
                                        selection->parameters.text, selection->parameters.length, selection->kind)) {
        delete q;
        return nullptr;
    }
    // One lock covers both the duplicate check and the insertion; otherwise two threads could each
    // add the same GUID.
    std::lock_guard<std::mutex> lock(self->topicQueriesMutex);
    for (const TopicQuery *other : self->topicQueries) {
        if (zuv::pres::sameGuid(other->guid, *guid)) {
            delete q;
            return nullptr;
        }
    }
    try {
        // Growing the vector may throw, and an exception must not leave through the C interface.
        self->topicQueries.push_back(q);
    } catch (...) {
        delete q;
        return nullptr;
    }
    return reinterpret_cast<PRESTopicQuery *>(q);
}

int PRESTopicQuery_enable(PRESTopicQuery *self, REDAWorker *worker) {
    auto *q = reinterpret_cast<TopicQuery *>(self);
    if (q == nullptr) return 0;
    {
        std::lock_guard<std::mutex> lock(q->reader->topicQueriesMutex);
        // A disabled reader enables its queries itself.
        if (q->enabled || !zuv::pres::readerEnabled(q->reader)) return 1;
        q->enabled = true;
    }
    return zuv::pres::callEnableHook(q, worker) ? 1 : 0;
}

void PRESTopicQuery_setUserObject(PRESTopicQuery *self, void *userObject) {
    if (self != nullptr) reinterpret_cast<TopicQuery *>(self)->userObject = userObject;
}

void *PRESTopicQuery_getUserObject(const PRESTopicQuery *self) {
    return self != nullptr ? reinterpret_cast<const TopicQuery *>(self)->userObject : nullptr;
}

void PRESTopicQuery_getGuid(const PRESTopicQuery *self, PRESOctetGuid *guid) {
    if (self != nullptr && guid != nullptr) *guid = reinterpret_cast<const TopicQuery *>(self)->guid;
}

// The pointer leads into the query itself and is valid only until the query is deleted.
const PRESTopicQuerySelection *PRESTopicQuery_getSelection(const PRESTopicQuery *self) {
    return self != nullptr ? &reinterpret_cast<const TopicQuery *>(self)->selection : nullptr;
}

PRESPsReader *PRESTopicQuery_getReader(const PRESTopicQuery *self) {
    return self != nullptr ? reinterpret_cast<const TopicQuery *>(self)->reader : nullptr;
}

int PRESPsReader_deleteTopicQuery(PRESPsReader *self, int *failReason, PRESTopicQuery *query, REDAWorker *worker) {
    auto *q = reinterpret_cast<TopicQuery *>(query);
    // The order matters: ownership is tested before unlist, so a query of another reader is
    // refused with both lists unchanged.
    if (self == nullptr || q == nullptr || q->reader != self || !zuv::pres::unlist(self, q)) {
        zuv::pres::setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    zuv::pres::finalizeAndFree(q, worker);
    return 1;
}

PRESTopicQuery *PRESPsReader_lookupTopicQueryByGuid(PRESPsReader *self, const PRESOctetGuid *guid, REDAWorker *) {
    if (self == nullptr || guid == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->topicQueriesMutex);
    for (TopicQuery *q : self->topicQueries) {
        if (zuv::pres::sameGuid(q->guid, *guid)) return reinterpret_cast<PRESTopicQuery *>(q);
    }
    return nullptr;
}

int32_t PRESPsReader_getTopicQueryCount(PRESPsReader *self, REDAWorker *) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->topicQueriesMutex);
    return int32_t(self->topicQueries.size());
}

PRESTopicQuery *PRESPsReader_getFirstTopicQuery(PRESPsReader *self, REDAWorker *worker) {
    return PRESPsReader_getNextTopicQuery(self, nullptr, worker);
}

// A null previous starts at the oldest query. The position is searched afresh on each call, so the
// list may change between calls, but if previous has been removed the walk ends with null. To
// delete while walking, fetch the next query first.
PRESTopicQuery *PRESPsReader_getNextTopicQuery(PRESPsReader *self, PRESTopicQuery *previous, REDAWorker *) {
    if (self == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->topicQueriesMutex);
    auto &list = self->topicQueries;
    auto it = list.begin();
    if (previous != nullptr) {
        it = std::find(list.begin(), list.end(), reinterpret_cast<TopicQuery *>(previous));
        if (it == list.end()) return nullptr;
        ++it;
    }
    return it != list.end() ? reinterpret_cast<PRESTopicQuery *>(*it) : nullptr;
}

}  // extern "C"
