// The event, receiver-pool and database policies.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

#include "dds_c/dds_c.h"
#include "qolvcore/event_database.h"
#include "qolvcore/pres_qos_participant.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

// Initialize and get_default do not give the same event policy: the thread mask is 0 after the
// first and 3 after the second. A caller who wants the default has to ask for it after
// initializing.
TEST(ParticipantThreads, InitializeAndDefaultDifferInTheThreadMask) {
    DDS_EventQosPolicy init, def;
    DDS_EventQosPolicy_initialize(&init);
    // get_default writes into an existing policy, so def is initialized first.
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
    // 10 000 000 nanoseconds are 10 milliseconds.
    EXPECT_EQ(db.shutdown_cleanup_period.nanosec, 10000000u);
    EXPECT_TRUE(DDS_DatabaseQosPolicy_is_consistentI(&db));
    DDS_EventQosPolicy_finalize(&init);
    DDS_EventQosPolicy_finalize(&def);
    DDS_DatabaseQosPolicy_finalize(&db);
}

// Equal contents are not enough, since sharing the CPU list would also pass the equality check.
// The addresses are compared as well.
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
        // A null source gives a null result, and the log names the parameter.
        EXPECT_EQ(DDS_ReceiverPoolQosPolicy_copy(&b, nullptr), nullptr);
        EXPECT_TRUE(log.contains("src"));
    }
    DDS_ReceiverPoolQosPolicy_finalize(&a);
    DDS_ReceiverPoolQosPolicy_finalize(&b);
}

// Each policy starts valid and is broken one value at a time; a value is put right before the next
// is broken, so a refusal has a single cause.
TEST(ParticipantThreads, ConsistencyRules) {
    qolvtest::LogCapture log;
    DDS_EventQosPolicy e;
    DDS_EventQosPolicy_initialize(&e);
    // The initialized initial_count is 256, so a maximum of 100 lies below it. A maximum of -1
    // means no limit and passes.
    e.max_count = 100;
    EXPECT_FALSE(DDS_EventQosPolicy_is_consistentI(&e));
    EXPECT_TRUE(log.contains("initial_count"));
    e.max_count = -1;
    EXPECT_TRUE(DDS_EventQosPolicy_is_consistentI(&e));

    DDS_ReceiverPoolQosPolicy r;
    DDS_ReceiverPoolQosPolicy_initialize(&r);
    // 48 is not a power of two; 1024 is accepted and 2048, the next power up, is refused. The last
    // row breaks the buffer size instead: 0 is refused, while -2 passes as a special value.
    for (const auto &[alignment, size, ok] : {std::tuple{48, -2, false}, std::tuple{1024, -2, true},
                                              std::tuple{2048, -2, false}, std::tuple{16, 0, false}}) {
        r.buffer_alignment = alignment;
        r.buffer_size = size;
        EXPECT_EQ(DDS_ReceiverPoolQosPolicy_is_consistentI(&r) != 0, ok) << alignment << " " << size;
    }

    DDS_DatabaseQosPolicy d;
    DDS_DatabaseQosPolicy_initialize(&d);
    // 31 is the highest level accepted, so 32 is just outside.
    d.max_skiplist_level = 32;
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
    d.max_skiplist_level = 31;
    d.max_weak_references = 100;
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
    EXPECT_TRUE(log.contains("max_weak_references"));
    // Back to unlimited, which leaves the negative cleanup period as the only fault.
    d.max_weak_references = -1;
    d.cleanup_period = {-1, 0};
    EXPECT_FALSE(DDS_DatabaseQosPolicy_is_consistentI(&d));
}

// Covers three things about the output: nothing for a policy equal to its base, the members that
// are left out or commented out, and the extra member that appears when the flag is true.
TEST(ParticipantThreads, Save) {
    DDS_ReceiverPoolQosPolicy r, base;
    DDS_ReceiverPoolQosPolicy_initialize(&r);
    DDS_ReceiverPoolQosPolicy_initialize(&base);
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, &base, DDS_BOOLEAN_FALSE, c); }),
              "");
    std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<buffer_size>-2</buffer_size>"));
    // Even without a base, these two are not written while they have their initial values.
    EXPECT_FALSE(has(out, "is_timestamp_enabled"));
    EXPECT_FALSE(has(out, "initial_receive_threads"));
    r.is_timestamp_enabled = DDS_BOOLEAN_FALSE;
    out = saved([&](ZUVXMLSaveContext *c) { DDS_ReceiverPoolQosPolicy_save(&r, nullptr, DDS_BOOLEAN_FALSE, c); });
    // Searches backwards from the member's name for the opening of an XML comment: the changed
    // timestamp setting appears in the text only behind such a marker.
    EXPECT_NE(out.rfind("<!--", out.find("is_timestamp_enabled")), std::string::npos);

    DDS_DatabaseQosPolicy d;
    DDS_DatabaseQosPolicy_initialize(&d);
    out = saved([&](ZUVXMLSaveContext *c) { DDS_DatabaseQosPolicy_save(&d, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<database>"));
    EXPECT_FALSE(has(out, "table_allocation_block_size"));
    EXPECT_TRUE(has(out, "<max_weak_references>LENGTH_UNLIMITED</max_weak_references>"));
    // Same policy, only the flag differs: with true the save also writes
    // table_allocation_block_size, which the call above leaves out.
    out = saved([&](ZUVXMLSaveContext *c) { DDS_DatabaseQosPolicy_save(&d, nullptr, DDS_BOOLEAN_TRUE, c); });
    EXPECT_TRUE(has(out, "table_allocation_block_size"));

    DDS_EventQosPolicy e;
    DDS_EventQosPolicy_initialize(&e);
    out = saved([&](ZUVXMLSaveContext *c) { DDS_EventQosPolicy_save(&e, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<event>"));
    EXPECT_TRUE(has(out, "<initial_count>256</initial_count>"));
}

// ---- Conversions to and from the core -----------------------------------------

void setCpus(DDS_ThreadSettings_t *t, std::initializer_list<DDS_Long> cpus) {
    // Length and maximum are both set to the number of CPUs, so an earlier list is replaced and
    // not extended.
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&t->cpu_list, static_cast<DDS_Long>(cpus.size()),
                                          static_cast<DDS_Long>(cpus.size())));
    DDS_Long i = 0;
    for (DDS_Long cpu : cpus) {
        *DDS_LongSeq_get_reference(&t->cpu_list, i++) = cpu;
    }
}

// A thread unlike any default: every member the core carries is set.
void customThread(DDS_ThreadSettings_t *t) {
    // Two mask bits, so a conversion that carried only one of them would fail.
    t->mask = DDS_THREAD_SETTINGS_FLOATING_POINT | DDS_THREAD_SETTINGS_REALTIME_PRIORITY;
    t->priority = 20;
    t->stack_size = 65536;
    // Given out of order on purpose: the core keeps a bitmap, so the order cannot survive the way
    // there and back.
    setCpus(t, {9, 1});
    t->cpu_rotation = DDS_THREAD_SETTINGS_CPU_RR_ROTATION;
    t->num_uses = 3;
}

// The counterpart of customThread() on the core's side; the two must be changed together. CPUs 9
// and 1 become bits 9 and 1 of the first word, 0x200 | 0x002 = 0x202, with a count of 2.
void expectCoreThread(const PRESThreadProperty &core) {
    EXPECT_EQ(core.mask, DDS_THREAD_SETTINGS_FLOATING_POINT | DDS_THREAD_SETTINGS_REALTIME_PRIORITY);
    EXPECT_EQ(core.priority, 20);
    EXPECT_EQ(core.stackSize, 65536);
    EXPECT_EQ(core.cpuBitmap.bits[0], (1u << 1) | (1u << 9));
    EXPECT_EQ(core.cpuBitmap.count, 2);
    EXPECT_EQ(core.cpuBitmap.rotation, 1);
    EXPECT_EQ(core.cpuBitmap.numUses, 3);
}

// Converts an event policy to the facade and back, then repeats the first step with a rotation
// that the conversion does not know.
TEST(ParticipantThreadsCore, EventRoundTripsThroughTheFacade) {
    qolvtest::HeapCheck heap;
    DDS_EventQosPolicy in, out;
    DDS_EventQosPolicy_initialize(&in);
    // out begins with the default mask of 3 and its own counts, so equality at the end shows that
    // the conversion replaced them.
    DDS_EventQosPolicy_get_default(&out);
    customThread(&in.thread);
    in.initial_count = 10;
    in.max_count = 50;
    PRESFacadeProperty facade = {};
    ASSERT_EQ(DDS_EventQosPolicy_to_facade_property(&in, &facade), DDS_RETCODE_OK);
    expectCoreThread(facade.event.thread);
    EXPECT_EQ(facade.event.initialCount, 10);
    EXPECT_EQ(facade.event.maxCount, 50);
    // Not set above, so this is the initialized increment passing through.
    EXPECT_EQ(facade.event.countIncrement, -1);

    ASSERT_EQ(DDS_EventQosPolicy_from_facade_property(&out, &facade), DDS_RETCODE_OK);
    // Equal although the CPU lists now differ in order, {9, 1} against {1, 9}: the comparison does
    // not depend on the order.
    EXPECT_TRUE(DDS_EventQosPolicy_equals(&in, &out));
    EXPECT_EQ(out.thread.cpu_rotation, DDS_THREAD_SETTINGS_CPU_RR_ROTATION);
    ASSERT_EQ(DDS_LongSeq_get_length(&out.thread.cpu_list), 2);
    // The list is rebuilt from the bitmap from the lowest bit up, so CPU 1 comes first.
    EXPECT_EQ(DDS_LongSeq_get(&out.thread.cpu_list, 0), 1);

    // An unknown rotation is refused, the rest is still converted.
    qolvtest::LogCapture log;
    in.thread.cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(7);
    // Changed along with the bad rotation, so that the 60 found below proves the conversion went
    // on after the error. The error code therefore does not mean that the facade was left alone.
    in.max_count = 60;
    EXPECT_EQ(DDS_EventQosPolicy_to_facade_property(&in, &facade), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(facade.event.maxCount, 60);
    EXPECT_EQ(facade.event.thread.cpuBitmap.count, 2);
    EXPECT_TRUE(log.contains("rotation"));
    DDS_EventQosPolicy_finalize(&in);
    DDS_EventQosPolicy_finalize(&out);
}

// The receiver-pool flags are shared with another setting, so the conversion may change only its
// own bit.
TEST(ParticipantThreadsCore, ReceiverPoolTimestampFlagKeepsTheOtherBits) {
    qolvtest::HeapCheck heap;
    DDS_ReceiverPoolQosPolicy in, out;
    DDS_ReceiverPoolQosPolicy_initialize(&in);
    DDS_ReceiverPoolQosPolicy_get_default(&out);
    customThread(&in.thread);
    in.initial_receive_threads = 2;
    in.max_receive_threads = 8;
    in.is_timestamp_enabled = DDS_BOOLEAN_FALSE;
    PRESFacadeProperty facade = {};
    // Set beforehand as a bit that the policy knows nothing about; it must survive both
    // conversions.
    facade.receiverPool.flags = PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING;
    ASSERT_EQ(DDS_ReceiverPoolQosPolicy_to_facade_property(&in, &facade), DDS_RETCODE_OK);
    // The flag has the opposite sense to the policy's member: timestamps switched off set the bit,
    // timestamps switched on clear it.
    EXPECT_EQ(facade.receiverPool.flags,
              PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING | PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP);
    expectCoreThread(facade.receiverPool.thread);
    EXPECT_EQ(facade.receiverPool.initialThreads, 2);
    EXPECT_EQ(facade.receiverPool.maxThreads, 8);
    EXPECT_EQ(facade.receiverPool.threadIncrement, -1);

    // The buffer settings are not the facade's: they stay as they were.
    out.buffer_size = 4096;
    ASSERT_EQ(DDS_ReceiverPoolQosPolicy_from_facade_property(&out, &facade), DDS_RETCODE_OK);
    EXPECT_FALSE(out.is_timestamp_enabled);
    EXPECT_EQ(out.buffer_size, 4096);
    // The buffer size does not travel through the facade, so it is evened out by hand before the
    // whole policies are compared.
    out.buffer_size = in.buffer_size;
    EXPECT_TRUE(DDS_ReceiverPoolQosPolicy_equals(&in, &out));

    // The second pass reuses the facade with the bit already set, so it has to be cleared and not
    // merely left unset.
    in.is_timestamp_enabled = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_ReceiverPoolQosPolicy_to_facade_property(&in, &facade), DDS_RETCODE_OK);
    EXPECT_EQ(facade.receiverPool.flags, PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING);
    ASSERT_EQ(DDS_ReceiverPoolQosPolicy_from_facade_property(&out, &facade), DDS_RETCODE_OK);
    EXPECT_TRUE(out.is_timestamp_enabled);
    DDS_ReceiverPoolQosPolicy_finalize(&in);
    DDS_ReceiverPoolQosPolicy_finalize(&out);
}

TEST(ParticipantThreadsCore, DatabaseFacadeCarriesOnlyTheShutdownCleanupPeriod) {
    DDS_DatabaseQosPolicy in, out;
    DDS_DatabaseQosPolicy_initialize(&in);
    DDS_DatabaseQosPolicy_initialize(&out);
    // The core counts the fraction of a second in units of 2^-32, so half a second is 2^31 =
    // 0x80000000. The check allows a difference of 2 units for rounding.
    in.shutdown_cleanup_period = {2, 500000000};
    in.initial_records = 7;
    PRESFacadeProperty facade = {};
    ASSERT_EQ(DDS_DatabaseQosPolicy_to_facade_property(&in, &facade), DDS_RETCODE_OK);
    EXPECT_EQ(facade.shutdownCleanupPeriod.sec, 2);
    EXPECT_NEAR(facade.shutdownCleanupPeriod.frac, 0x80000000u, 2.0);
    ASSERT_EQ(DDS_DatabaseQosPolicy_from_facade_property(&out, &facade), DDS_RETCODE_OK);
    EXPECT_EQ(out.shutdown_cleanup_period.sec, 2);
    // The way back must give the exact number of nanoseconds despite that rounding.
    EXPECT_EQ(out.shutdown_cleanup_period.nanosec, 500000000u);
    // The 7 in the source is not carried, so out keeps its initialized 1024.
    EXPECT_EQ(out.initial_records, 1024);
}

// The active database's record takes the larger part of the policy. The test checks the single
// fields, the way back, and limits outside the core's range.
TEST(ParticipantThreadsCore, DatabaseRoundTripsThroughTheActiveDatabase) {
    qolvtest::HeapCheck heap;
    DDS_DatabaseQosPolicy in, out;
    DDS_DatabaseQosPolicy_initialize(&in);
    DDS_DatabaseQosPolicy_get_default(&out);
    customThread(&in.thread);
    in.cleanup_period = {5, 0};
    in.initial_records = 100;
    in.max_skiplist_level = 31;
    in.table_allocation_block_size = 12;
    in.initial_weak_references = 300;
    in.max_weak_references = 400;
    ZUVEventActiveDatabaseProperty core;
    // A pattern in every byte, so a member that the conversion does not set would show up as a
    // strange value.
    std::memset(&core, 0x5A, sizeof(core));
    ASSERT_EQ(DDS_DatabaseQosPolicy_to_active_database_property(&in, &core, "PRSTDB"), DDS_RETCODE_OK);
    EXPECT_STREQ(core.name, "PRSTDB");
    EXPECT_EQ(core.maxSkiplistLevel, 31);
    EXPECT_EQ(core.initialWeakReferences, 300);
    EXPECT_EQ(core.maxWeakReferences, 400);
    EXPECT_EQ(core.tableAllocationBlockSize, 12);
    EXPECT_EQ(core.initialRecords, 100);
    EXPECT_EQ(core.cleanupPeriod.sec, 5);
    EXPECT_EQ(core.maxTables, -1);  // the core's default, not the stale value
    // The thread settings lie directly in this record under their own names, not in a nested
    // thread as in the facade, so expectCoreThread() does not apply.
    EXPECT_EQ(core.threadPriority, 20);
    EXPECT_EQ(core.threadCpuBitmap.count, 2);

    ASSERT_EQ(DDS_DatabaseQosPolicy_from_active_database_property(&out, &core), DDS_RETCODE_OK);
    // The two shutdown times are not restored from this record, so they are copied by hand before
    // the comparison.
    out.shutdown_timeout = in.shutdown_timeout;
    out.shutdown_cleanup_period = in.shutdown_cleanup_period;
    EXPECT_TRUE(DDS_DatabaseQosPolicy_equals(&in, &out));

    // Limits the core cannot hold are brought into its range.
    in.max_skiplist_level = 40;
    in.max_weak_references = -5;
    // Succeeds although is_consistentI refuses a level above 31: the conversion brings 40 down to
    // 31 and turns -5 into -1.
    ASSERT_EQ(DDS_DatabaseQosPolicy_to_active_database_property(&in, &core, "DB"), DDS_RETCODE_OK);
    EXPECT_EQ(core.maxSkiplistLevel, 31);
    EXPECT_EQ(core.maxWeakReferences, -1);
    // The core has its own constant for no limit, which must come back as the DDS one.
    core.maxWeakReferences = ZUV_EVENT_ACTIVE_DATABASE_WEAK_REFERENCES_UNLIMITED;
    ASSERT_EQ(DDS_DatabaseQosPolicy_from_active_database_property(&out, &core), DDS_RETCODE_OK);
    EXPECT_EQ(out.max_weak_references, DDS_LENGTH_UNLIMITED);
    DDS_DatabaseQosPolicy_finalize(&in);
    DDS_DatabaseQosPolicy_finalize(&out);
}

// The core's name field has room for 6 characters and a terminator.
TEST(ParticipantThreadsCore, ActiveDatabaseNameMustFit) {
    qolvtest::LogCapture log;
    DDS_DatabaseQosPolicy in;
    DDS_DatabaseQosPolicy_initialize(&in);
    ZUVEventActiveDatabaseProperty core;
    // Seven characters are one too many. The call reports a bad parameter, yet still leaves a
    // terminated name of 6 characters in the record.
    EXPECT_EQ(DDS_DatabaseQosPolicy_to_active_database_property(&in, &core, "SEVENCH"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(std::strlen(core.name), 6u);
    EXPECT_TRUE(log.contains("Bad parameter: name"));
    // A null name is refused too, but the remaining members are converted all the same, as the
    // record count shows.
    EXPECT_EQ(DDS_DatabaseQosPolicy_to_active_database_property(&in, &core, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(core.initialRecords, 1024);
    DDS_DatabaseQosPolicy_finalize(&in);
}

// A thread that differs from its base only in its CPU rotation is not equal
// to it, so the policy save writes the rotation.
TEST(ParticipantThreads, RotationOnlyDifferenceIsSaved) {
    DDS_EventQosPolicy self, base;
    DDS_EventQosPolicy_initialize(&self);
    DDS_EventQosPolicy_initialize(&base);
    // Both threads get the same CPU, which leaves the rotation as the single difference.
    setCpus(&self.thread, {2});
    setCpus(&base.thread, {2});
    self.thread.cpu_rotation = DDS_THREAD_SETTINGS_CPU_RR_ROTATION;
    EXPECT_FALSE(DDS_EventQosPolicy_equals(&self, &base));
    const std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_EventQosPolicy_save(&self, &base, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<cpu_rotation>THREAD_SETTINGS_CPU_RR_ROTATION</cpu_rotation>")) << out;
    // The lists match, so only the rotation is written and not the CPUs that it applies to.
    EXPECT_FALSE(has(out, "cpu_list")) << out;
    DDS_EventQosPolicy_finalize(&self);
    DDS_EventQosPolicy_finalize(&base);
}

}  // namespace
