// The asynchronous publisher policy.
#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

// Keeps a policy initialized for as long as it is in scope and finalizes it afterwards, which
// releases the processor lists the tests add.
struct AsyncPublisherPolicy {
    DDS_AsynchronousPublisherQosPolicy p;
    AsyncPublisherPolicy() { DDS_AsynchronousPublisherQosPolicy_initialize(&p); }
    ~AsyncPublisherPolicy() { DDS_AsynchronousPublisherQosPolicy_finalize(&p); }
};

TEST(AsynchronousPublisher, DefaultCopyAndEquality) {
    // Declared outside the inner block, so that the policies and their sequences are gone before
    // the heap check itself ends.
    qolvtest::HeapCheck heap;
    {
        AsyncPublisherPolicy a, b;
        EXPECT_EQ(a.p.thread.priority, DDS_THREAD_SETTINGS_PRIORITY_DEFAULT);
        EXPECT_EQ(a.p.asynchronous_batch_blocking_kind, DDS_SEMAPHORE_BLOCKING_KIND);
        EXPECT_TRUE(DDS_AsynchronousPublisherQosPolicy_equals(&a.p, &b.p));
        // Two null policies do not count as equal; equality needs two real ones.
        EXPECT_FALSE(DDS_AsynchronousPublisherQosPolicy_equals(nullptr, nullptr));

        // Gives the policy a sequence with elements, so that the copy below has to carry over
        // allocated content and not just plain members.
        ASSERT_TRUE(DDS_LongSeq_ensure_length(&a.p.asynchronous_batch_thread.cpu_list, 2, 2));
        *DDS_LongSeq_get_reference(&a.p.asynchronous_batch_thread.cpu_list, 0) = 1;
        *DDS_LongSeq_get_reference(&a.p.asynchronous_batch_thread.cpu_list, 1) = 3;
        a.p.disable_topic_query_publication = DDS_BOOLEAN_TRUE;
        EXPECT_FALSE(DDS_AsynchronousPublisherQosPolicy_equals(&a.p, &b.p));
        EXPECT_EQ(DDS_AsynchronousPublisherQosPolicy_copy(&b.p, &a.p), &b.p);
        EXPECT_TRUE(DDS_AsynchronousPublisherQosPolicy_equals(&a.p, &b.p));

        qolvtest::LogCapture log;
        // A null source returns null instead of the destination, and the log names the offending
        // parameter.
        EXPECT_EQ(DDS_AsynchronousPublisherQosPolicy_copy(&b.p, nullptr), nullptr);
        EXPECT_TRUE(log.contains("src"));
    }
}

TEST(AsynchronousPublisher, CoreRoundTripAndUnknownBlockingKind) {
    // Converts a policy to the core form and back. "back" starts with the defaults while "a"
    // differs in several members, so the two can be equal at the end only if both directions carry
    // those changes.
    AsyncPublisherPolicy a, back;
    a.p.disable_asynchronous_write = DDS_BOOLEAN_TRUE;
    a.p.thread.priority = 12;
    a.p.thread.stack_size = 65536;
    a.p.asynchronous_batch_blocking_kind = DDS_SPIN_BLOCKING_KIND;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&a.p.thread.cpu_list, 1, 1));
    *DDS_LongSeq_get_reference(&a.p.thread.cpu_list, 0) = 2;
    PRESAsynchronousPublisherQosPolicy core{};
    ASSERT_EQ(DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(&a.p, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.disableAsynchronousWrite, 1);
    EXPECT_EQ(core.asynchronousBatchBlockingKind, PRES_SPIN_BLOCKING_KIND);
    EXPECT_EQ(core.thread.priority, 12);
    ASSERT_EQ(DDS_AsynchronousPublisherQosPolicy_from_presentation_qos_policy(&back.p, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_AsynchronousPublisherQosPolicy_equals(&a.p, &back.p));

    // A value outside the known kinds makes the conversion fail, yet the core structure is still
    // written to. A caller must not take it for untouched after an error.
    a.p.asynchronous_batch_blocking_kind = static_cast<DDS_AsynchronousPublisherBlockingKind>(2);
    a.p.disable_asynchronous_batch = DDS_BOOLEAN_TRUE;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(&a.p, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("blocking kind (unknown kind)"));
    EXPECT_EQ(core.disableAsynchronousBatch, 1);  // the other members are still converted
    // The reverse direction checks the kind as well, so the unknown value is put straight into the
    // core structure.
    core.asynchronousBatchBlockingKind = 7;
    EXPECT_EQ(DDS_AsynchronousPublisherQosPolicy_from_presentation_qos_policy(&back.p, &core),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST(AsynchronousPublisher, Save) {
    AsyncPublisherPolicy a, base;
    // Saved against an equal base, the policy produces no output at all.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_AsynchronousPublisherQosPolicy_save(&a.p, &base.p, DDS_BOOLEAN_FALSE, c);
              }),
              "");
    a.p.asynchronous_batch_blocking_kind = DDS_SPIN_BLOCKING_KIND;
    a.p.asynchronous_batch_thread.priority = 5;
    // Only members that differ from the base are written. The kind and the batch thread were
    // changed, so they appear, while the unchanged write flag and the other thread do not.
    const std::string diff = saved(
        [&](ZUVXMLSaveContext *c) { DDS_AsynchronousPublisherQosPolicy_save(&a.p, &base.p, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(
        has(diff, "<asynchronous_batch_blocking_kind>DDS_SPIN_BLOCKING_KIND</asynchronous_batch_blocking_kind>"));
    EXPECT_TRUE(has(diff, "<asynchronous_batch_thread>"));
    EXPECT_FALSE(has(diff, "disable_asynchronous_write"));
    EXPECT_FALSE(has(diff, "<thread>"));

    // An unknown kind has no name to write, so saving reports it through the error value of the
    // save context and in the log. The base is null here, so there is nothing to compare with.
    a.p.asynchronous_batch_blocking_kind = static_cast<DDS_AsynchronousPublisherBlockingKind>(3);
    int error = 0;
    qolvtest::LogCapture log;
    saved([&](ZUVXMLSaveContext *c) { DDS_AsynchronousPublisherQosPolicy_save(&a.p, nullptr, DDS_BOOLEAN_FALSE, c); },
          &error);
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(log.contains("asynchronous_batch_blocking_kind"));
}

}  // namespace
