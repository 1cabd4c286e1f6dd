// The bounded message queue between log calls and the write thread.
// Elements come from a pool made at full size, and texts up to 127
// characters (categories up to 31) are copied into the element itself, so
// a short message costs no allocation; a full queue drops the newest
// message without waiting.  The mutex guards the list and the counter
// only; the counting semaphore counts arrivals not yet taken by front.
#include <atomic>
#include <cstring>
#include <new>

#include "common/diagnostics.h"
#include "dds_c/dds_c_string.h"
#include "distlog/distlog_queue.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_pool.h"

using zuv::dl::report;

namespace {

// Hands timed log messages from any number of pushing threads to one consumer, in order of
// arrival. A push copies the message into a pooled element under the mutex, links it at the tail
// and then gives the arrivals semaphore. The consumer calls front, which takes one arrival but
// leaves the element linked, and must follow each message it gets with either pop, which removes
// it, or keepFront, which gives the arrival back for another try. The atomic count lets the
// consumer look for work without the mutex.
constexpr size_t kInlineMessage = 128;
constexpr size_t kInlineCategory = 32;

// The text pointers in entry may point at this element's own arrays, so an element must not be
// copied or moved as a whole: the copy would still point into the old one.
struct QueueElement {
    ZUV_DL_MessageQueue *owner;
    QueueElement *next;
    QueueElement *prev;
    ZUV_DL_TimedLogMessage entry;
    char inlineMessage[kInlineMessage];
    char inlineCategory[kInlineCategory];
};

}  // namespace

// In an empty list first and last are both null; append and unlinkFirst keep them so together.
struct ZUV_DL_MessageQueue {
    DDS_Long capacity;
    ZUVOsapiSemaphore *mutex;
    ZUVOsapiSemaphore *arrivals;
    REDAFastBufferPool *pool;
    QueueElement *first;
    QueueElement *last;
    std::atomic<DDS_Long> count;  // changed under the mutex, read without it
    // Raised before use, so the first message gets 1.
    uint64_t counter;             // message identifiers handed out
};

namespace {

constexpr const char *kPush = "ZUV_DL_MessageQueue_push";

bool lock(ZUV_DL_MessageQueue *q, const char *operation) {
    if (ZUVOsapiSemaphore_take(q->mutex, nullptr) == ZUV_OSAPI_SEMAPHORE_STATUS_OK) return true;
    report(operation, "Unable to take message queue mutex");
    return false;
}

void unlock(ZUV_DL_MessageQueue *q, const char *operation) {
    if (ZUVOsapiSemaphore_give(q->mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        report(operation, "Unable to give message queue mutex");
    }
}

// A text in the element's room when it fits, else a heap copy of at most
// limit characters.
char *copyText(const char *text, char *room, size_t roomSize, size_t limit) {
    // A null text is stored as an empty string, which leaves null free to mean that the allocation
    // failed.
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    // The test is strict to leave a byte for the terminator: with a room of 128, 127 characters
    // stay in the element and 128 go to the heap. Only the heap copy is cut at limit.
    if (length < roomSize) {
        std::memcpy(room, text, length + 1);
        return room;
    }
    const size_t kept = length < limit ? length : limit;
    char *copy = DDS_String_alloc(kept);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, kept);
    copy[kept] = '\0';
    return copy;
}

// Comparing each pointer with the element's own array tells whether the text came from the heap;
// memory inside the element must never reach DDS_String_free.
void releaseTexts(QueueElement *e) {
    if (e->entry.message.message != e->inlineMessage) DDS_String_free(e->entry.message.message);
    if (e->entry.message.category != e->inlineCategory) DDS_String_free(e->entry.message.category);
    e->entry.message.message = nullptr;
    e->entry.message.category = nullptr;
}

// Fills a pooled element with a copy of the message; false (texts
// released) when a copy fails.
bool fill(QueueElement *e, const ZUV_DL_TimedLogMessage *from, uint64_t id) {
    e->entry = *from;
    e->entry.message.messageId = DDS_LongLong(id);
    // The assignment above also copied the caller's text pointers. They are cleared before
    // anything can fail, so that releaseTexts cannot free strings the caller owns.
    e->entry.message.message = nullptr;
    e->entry.message.category = nullptr;
    e->entry.message.message =
        copyText(from->message.message, e->inlineMessage, kInlineMessage, ZUV_DL_MESSAGE_MAX_LENGTH);
    if (e->entry.message.message == nullptr) {
        report(kPush, "Unable to allocate message");
        return false;
    }
    e->entry.message.category =
        copyText(from->message.category, e->inlineCategory, kInlineCategory, ZUV_DL_CATEGORY_MAX_LENGTH);
    if (e->entry.message.category == nullptr) {
        report(kPush, "Unable to allocate category");
        releaseTexts(e);
        return false;
    }
    return true;
}

// The caller holds the mutex. The count is raised last, once the element is fully linked.
void append(ZUV_DL_MessageQueue *q, QueueElement *e) {
    e->owner = q;
    e->next = nullptr;
    e->prev = q->last;
    if (q->last != nullptr) {
        q->last->next = e;
    } else {
        q->first = e;
    }
    q->last = e;
    q->count.fetch_add(1, std::memory_order_release);
}

// The element comes back detached but with its texts intact; the caller has to release those and
// return the buffer to the pool.
QueueElement *unlinkFirst(ZUV_DL_MessageQueue *q) {
    QueueElement *e = q->first;
    if (e == nullptr) return nullptr;
    q->first = e->next;
    if (q->first != nullptr) {
        q->first->prev = nullptr;
    } else {
        q->last = nullptr;
    }
    q->count.fetch_sub(1, std::memory_order_release);
    e->owner = nullptr;
    return e;
}

// Under the mutex: a new element for the message, or null (full queue,
// silently; or a failure, reported).
QueueElement *admit(ZUV_DL_MessageQueue *q, const ZUV_DL_TimedLogMessage *message) {
    // Counted first: a message dropped still uses its identifier.
    const uint64_t id = ++q->counter;
    // The relaxed load is enough because the count changes only under the mutex held here. With
    // capacity 2 and nothing popped, the third push uses identifier 3 and is dropped; after a pop
    // the next one gets 4, so the gap in the numbers shows the loss.
    if (q->count.load(std::memory_order_relaxed) >= q->capacity) return nullptr;
    auto *e = static_cast<QueueElement *>(REDAFastBufferPool_getBuffer(q->pool));
    if (e == nullptr) {
        report(kPush, "Unable to get new queue element");
        return nullptr;
    }
    // When fill fails it leaves no texts behind, so only the buffer has to go back.
    if (!fill(e, message, id)) {
        REDAFastBufferPool_returnBuffer(q->pool, e);
        return nullptr;
    }
    append(q, e);
    return e;
}

}  // namespace

extern "C" {

ZUV_DL_MessageQueue *ZUV_DL_MessageQueue_new(const ZUV_DL_MessageQueueProperty *property) {
    static const char *const kSelf = "ZUV_DL_MessageQueue_new";
    ZUV_DL_MessageQueue *q = nullptr;
    if (property == nullptr || property->capacity <= 0 || !ZUVOsapiHeap_allocateStructure(&q, ZUV_DL_MessageQueue)) {
        report(kSelf, "Unable to allocate memory for Message Queue");
        return nullptr;
    }
    // The braces set the pointers to null and the counts to zero. ZUV_DL_MessageQueue_delete
    // depends on this when a later step fails and it is given a half-built queue.
    new (q) ZUV_DL_MessageQueue{};
    q->capacity = property->capacity;
    const REDAFastBufferPoolGrowthProperty growth = {q->capacity, q->capacity, 0};
    const char *failure = nullptr;
    if ((q->mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr)) == nullptr) {
        failure = "Unable to create mutex";
    } else if ((q->arrivals = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, nullptr)) == nullptr) {
        failure = "Unable to create counting semaphore";
    } else if ((q->pool = REDAFastBufferPool_new(sizeof(QueueElement), 8, &growth)) == nullptr) {
        failure = "Unable to create element pool";
    }
    if (failure != nullptr) {
        report(kSelf, failure);
        ZUV_DL_MessageQueue_delete(q);
        return nullptr;
    }
    return q;
}

// Takes no lock and deletes the semaphores first, so all other threads must have finished with the
// queue. LogMessageWriteThread_delete calls it after its attempt to stop the thread. Messages
// still queued are discarded, not written.
void ZUV_DL_MessageQueue_delete(ZUV_DL_MessageQueue *q) {
    if (q == nullptr) return;
    if (q->mutex != nullptr) ZUVOsapiSemaphore_delete(q->mutex);
    if (q->arrivals != nullptr) ZUVOsapiSemaphore_delete(q->arrivals);
    while (QueueElement *e = unlinkFirst(q)) {
        releaseTexts(e);
        REDAFastBufferPool_returnBuffer(q->pool, e);
    }
    if (q->pool != nullptr) REDAFastBufferPool_delete(q->pool);
    q->~ZUV_DL_MessageQueue();
    ZUVOsapiHeap_freeStructure(q);
}

DDS_Boolean ZUV_DL_MessageQueue_push(ZUV_DL_MessageQueue *q, const ZUV_DL_TimedLogMessage *message) {
    if (q == nullptr || message == nullptr || !lock(q, kPush)) return DDS_BOOLEAN_FALSE;
    const bool appended = admit(q, message) != nullptr;
    unlock(q, kPush);
    // Given only for an appended message and after the mutex is released, so that a woken consumer
    // does not run straight into a held lock. If the give fails, the result is still true because
    // the message is in the list.
    if (appended && ZUVOsapiSemaphore_give(q->arrivals) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        report(kPush, "Unable to give message queue counting semaphore");
    }
    return appended ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The result points into the queue and stays usable until pop, which works only with a single
// consumer: a second one could be handed the same head. Null covers a timeout, a failed semaphore
// and an empty list alike.
ZUV_DL_TimedLogMessage *ZUV_DL_MessageQueue_front(ZUV_DL_MessageQueue *q, const ZUVNtpTime *timeout) {
    static const char *const kSelf = "ZUV_DL_MEssageQueue_front";
    if (q == nullptr) return nullptr;
    const int waited = ZUVOsapiSemaphore_take(q->arrivals, timeout);
    if (waited == ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT) return nullptr;
    if (waited != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        report(kSelf, "Unable to take message queue counting semaphore");
        return nullptr;
    }
    if (!lock(q, kSelf)) return nullptr;
    QueueElement *head = q->first;
    unlock(q, kSelf);
    return head != nullptr ? &head->entry : nullptr;
}

// Undoes the arrival that front took. Without it the retained message would have no arrival of its
// own, and front could time out while the message sits at the head.
void ZUV_DL_MessageQueue_keepFront(ZUV_DL_MessageQueue *q) {
    if (q != nullptr) (void)ZUVOsapiSemaphore_give(q->arrivals);
}

// Does not touch the arrivals, since front has already taken the one for this element; call it
// once for each message obtained from front. The texts are released after unlocking, so that
// freeing them does not hold up a push.
void ZUV_DL_MessageQueue_pop(ZUV_DL_MessageQueue *q) {
    static const char *const kSelf = "ZUV_DL_MessageQueue_pop";
    if (q == nullptr || !lock(q, kSelf)) return;
    QueueElement *e = unlinkFirst(q);
    unlock(q, kSelf);
    if (e == nullptr) return;
    releaseTexts(e);
    REDAFastBufferPool_returnBuffer(q->pool, e);
}

DDS_Long ZUV_DL_MessageQueue_getMessageQueueProperty(const ZUV_DL_MessageQueueProperty *property) {
    return property != nullptr ? property->capacity : -1;
}

DDS_LongLong ZUV_DL_MessageQueue_getMessageId(const ZUV_DL_TimedLogMessage *message) {
    return message != nullptr ? message->message.messageId : -1;
}

// A snapshot that may be out of date on return. It suits the polling in lingerForMessages, but
// does not promise that a following push finds room.
DDS_Long ZUV_DL_MessageQueue_getCount(ZUV_DL_MessageQueue *q) {
    return q != nullptr ? q->count.load(std::memory_order_acquire) : 0;
}

}  // extern "C"
