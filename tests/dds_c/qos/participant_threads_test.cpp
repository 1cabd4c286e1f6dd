// The event, receiver-pool and database policies.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "dds_c/dds_c.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

TEST(ParticipantThreads, InitializeAndDefaultDifferInTheThreadMask) {
    DDS_EventQosPolicy init, def;
    DDS_EventQosPolicy_initialize(&init);
    DDS_EventQosPolicy_initialize(&def);
    DDS_EventQosPolicy_get_default(&def);
    EXPECT_EQ(init.thread.mask, 0u);
    EXPECT_EQ(def.thread.mask, 3u);
    EXPECT_EQ(def.initial_count, 256);
    EXPECT_FALSE(DDS_EventQosPolicy_equals(&init, &def));
    DDS_DatabaseQosPolicy db;
    DDS_DatabaseQosPolicy_initialize(&db);
    DDS_DatabaseQosPolicy_get_default(&db);
    EXPECT_EQ(db.thread.mask, DDS_THREAD_SETTINGS_STDIO);
    EXPECT_EQ(db.shutdown_cleanup_period.nanosec, 10000000u);
    EXPECT_TRUE(DDS_DatabaseQosPolicy_is_consistentI(&db));
    DDS_EventQosPolicy_finalize(&init);
    DDS_EventQosPolicy_finalize(&def);
    DDS_DatabaseQosPolicy_finalize(&db);
}

TEST(ParticipantThreads, CopyIsDeep) {
    qolvtest::HeapCheck heap;
    DDS_ReceiverPoolQosPolicy a, b;
    DDS_ReceiverPoolQosPolicy_initialize(&a);
    DDS_ReceiverPoolQosPolicy_initialize(&b);
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&a.thread.cpu_list, 2, 2));
    *DDS_LongSeq_get_reference(&a.thread.cpu_list, 0) = 4;
    *DDS_LongSeq_get_reference(&a.thread.cpu_list, 1) = 5;
    a.buffer_alignment = 64;
    ASSERT_EQ(DDS_ReceiverPoolQosPolicy_copy(&b, &a), &b);
    EXPECT_TRUE(DDS_ReceiverPoolQosPolicy_equals(&a, &b));
    EXPECT_NE(DDS_LongSeq_get_reference(&a.thread.cpu_list, 0), DDS_LongSeq_get_reference(&b.thread.cpu_list, 0));
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_ReceiverPoolQosPolicy_copy(&b, nullptr), nullptr);
        EXPECT_TRUE(log.contains("src"));
    }
    DDS_ReceiverPoolQosPolicy_finalize(&a);
    DDS_ReceiverPoolQosPolicy_finalize(&b);
}

TEST(ParticipantThreads, ConsistencyRules) {
    qolvtest::LogCapture log;
    DDS_EventQosPolicy e;
    DDS_EventQosPolicy_initialize(&e);
    e.max_count = 100;
    EXPECT_FALSE(DDS_EventQosPolicy_is_consistentI(&e));
    EXPECT_TRUE(log.contains("initial_count"));
    e.max_count = -1;
    EXPECT_TRUE(DDS_EventQosPolicy_is_consistentI(&e));

    DDS_ReceiverPoolQosPolicy r;
    DDS_ReceiverPoolQosPolicy_initialize(&r);
    for (const auto &[alignment, size, ok] : {std::tuple{48, -2, false}, std::tuple{1024, -2, true},
                                              std::tuple{2048, -2, false}, std::tuple{16, 0, false}}) {
        r.buffer_alignment = alignment;
        r.buffer_size = size;
        EXPECT_EQ(DDS_ReceiverPoolQosPolicy_is_consistentI(&r) != 0, ok) << alignment << " " << size;
    }

    DDS_DatabaseQosPolicy d;
    DDS_DatabaseQosPolicy_initialize(&d);
    d.max_skiplist_level = 32;
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
    d.max_skiplist_level = 31;
    d.max_weak_references = 100;
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
    EXPECT_TRUE(log.contains("max_weak_references"));
    d.max_weak_references = -1;
    d.cleanup_period = {-1, 0};
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
}

TEST(ParticipantThreads, Save) {
    DDS_ReceiverPoolQosPolicy r, base;
    DDS_ReceiverPoolQosPolicy_initialize(&r);
    DDS_ReceiverPoolQosPolicy_initialize(&base);
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, &base, DDS_BOOLEAN_FALSE, c); }), "");
    std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<buffer_size>-2</buffer_size>"));
    EXPECT_FALSE(has(out, "is_timestamp_enabled"));
    EXPECT_FALSE(has(out, "initial_receive_threads"));
    r.is_timestamp_enabled = DDS_BOOLEAN_FALSE;
    out = saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_NE(out.rfind("<!--", out.find("is_timestamp_enabled")), std::string::npos);

    DDS_DatabaseQosPolicy d;
    DDS_DatabaseQosPolicy_initialize(&d);
    out = saved([&](ZUVXMLSaveContext *c) { DDS_DatabaseQosPolicy_save(&d, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<database>"));
    EXPECT_FALSE(has(out, "table_allocation_block_size"));
    EXPECT_TRUE(has(out, "<max_weak_references>LENGTH_UNLIMITED</max_weak_references>"));
    out = saved([&](ZUVXMLSaveContext *c) { DDS_DatabaseQosPolicy_save(&d, nullptr, DDS_BOOLEAN_TRUE, c); });
    EXPECT_TRUE(has(out, "table_allocation_block_size"));

    DDS_EventQosPolicy e;
    DDS_EventQosPolicy_initialize(&e);
    out = saved([&](ZUVXMLSaveContext *c) { DDS_EventQosPolicy_save(&e, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<event>"));
    EXPECT_TRUE(has(out, "<initial_count>256</initial_count>"));
}

}  // namespace
