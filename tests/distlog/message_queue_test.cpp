// The message queue: identifiers, a full queue, texts kept in place or cut
// to their bounds, and no allocation for short texts.
#include <gtest/gtest.h>

#include <string>

#include "distlog/distlog.h"
#include "qolvcore/core_types.h"
#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

// No waiting: front returns null at once when there is nothing to hand out.
const ZUVNtpTime kNoWait = {0, 0};

// A running total, so a test takes the difference between two readings.
uint64_t allocations() {
    ZUVOsapiHeapStats stats;
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations;
}

// Owns the queue for the length of a test, so it is deleted even when an ASSERT leaves early.
struct Queue {
    ZUV_DL_MessageQueue *value;
    explicit Queue(DDS_Long capacity) {
        const ZUV_DL_MessageQueueProperty property = {capacity};
        value = ZUV_DL_MessageQueue_new(&property);
    }
    ~Queue() { ZUV_DL_MessageQueue_delete(value); }

    DDS_Boolean push(const std::string &message, const std::string &category = "") {
        ZUV_DL_TimedLogMessage m{};
        m.message.level = 600;
        // The texts are lent for the call only. In push("first") the string is a temporary that is
        // gone afterwards, so the queue needs its own copy.
        m.message.message = const_cast<char *>(message.c_str());
        m.message.category = const_cast<char *>(category.c_str());
        m.timestamp = {12, 34};
        return ZUV_DL_MessageQueue_push(value, &m);
    }
};

TEST(DistLoggerQueue, AFullQueueDropsTheNewestMessageAndItsIdentifier) {
    Queue q(1);
    ASSERT_NE(q.value, nullptr);
    EXPECT_TRUE(q.push("first"));
    EXPECT_FALSE(q.push("second"));
    ZUV_DL_TimedLogMessage *head = ZUV_DL_MessageQueue_front(q.value, &kNoWait);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(ZUV_DL_MessageQueue_getMessageId(head), 1);
    EXPECT_STREQ(head->message.message, "first");
    EXPECT_EQ(head->timestamp.sec, 12);
    // Gives the place back; with a capacity of 1 the next push would otherwise be refused.
    ZUV_DL_MessageQueue_pop(q.value);
    EXPECT_EQ(ZUV_DL_MessageQueue_front(q.value, &kNoWait), nullptr);

    EXPECT_TRUE(q.push("third"));
    head = ZUV_DL_MessageQueue_front(q.value, &kNoWait);
    ASSERT_NE(head, nullptr);
    // The refused "second" used up identifier 2, so "third" gets 3.
    EXPECT_EQ(ZUV_DL_MessageQueue_getMessageId(head), 3);
}

TEST(DistLoggerQueue, AHeadKeptForAnotherTryIsTheNextFront) {
    Queue q(2);
    EXPECT_TRUE(q.push("retried"));
    ZUV_DL_TimedLogMessage *head = ZUV_DL_MessageQueue_front(q.value, &kNoWait);
    ASSERT_NE(head, nullptr);
    // Hands the head back instead of removing it, so the next front returns the same entry.
    ZUV_DL_MessageQueue_keepFront(q.value);
    EXPECT_EQ(ZUV_DL_MessageQueue_front(q.value, &kNoWait), head);
    // A head that was handed out is not given again until keepFront or pop, so this second call
    // finds nothing.
    EXPECT_EQ(ZUV_DL_MessageQueue_front(q.value, &kNoWait), nullptr);
}

TEST(DistLoggerQueue, TextsStayInPlaceUpToTheirRoomAndAreCutToTheirBounds) {
    struct Case {
        size_t message;
        size_t category;
        uint64_t heapCopies;
        size_t keptMessage;
        size_t keptCategory;
    };
    // Up to 127 characters of message and 31 of category need no allocation. One more in either
    // costs a heap copy, and with 5000 and 600 both are copied, cut to 4096 and 512.
    const Case cases[] = {{127, 31, 0, 127, 31}, {128, 31, 1, 128, 31}, {10, 32, 1, 10, 32}, {5000, 600, 2, 4096, 512}};
    for (const Case &c : cases) {
        // Declared before the queue, so it is destroyed after the queue has released its memory.
        qolvtest::HeapCheck heap;
        Queue q(4);
        const std::string message(c.message, 'm');
        const std::string category(c.category, 'c');
        // Read once the queue is built, so the difference holds what push allocates and not the
        // queue itself.
        const uint64_t before = allocations();
        ASSERT_TRUE(q.push(message, category));
        EXPECT_EQ(allocations() - before, c.heapCopies) << c.message << "/" << c.category;
        ZUV_DL_TimedLogMessage *head = ZUV_DL_MessageQueue_front(q.value, &kNoWait);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(std::string(head->message.message), message.substr(0, c.keptMessage));
        EXPECT_EQ(std::string(head->message.category), category.substr(0, c.keptCategory));
    }
}

}  // namespace
