// The participant's exclusive areas, the areas it hands to its children,
// and its database layer's thread, shutdown and QoS.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "domain/domain_participant_concurrency.h"
#include "layered_participant.h"
#include "qolvcore/reda_worker.h"
#include "test_support.h"

namespace {

// Two fixtures build participant layers by hand: the first has only the concurrency layer, the
// second puts the database layer with its own thread on top and hangs both on a participant
// handle. The concurrency layer makes the exclusive areas and the database is given one of them,
// so the database has to be finalized before the areas, and the areas before the worker factory.
// The tests read the areas' names and levels, count the areas the database made for children, and
// check the codes of shutdown and of QoS changes.
class ConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { factory = REDAWorkerFactory_new("layers", nullptr); }
    void TearDown() override {
        DDS_DomainParticipantConcurrency_finalize(&concurrency, factory);
        REDAWorkerFactory_delete(factory);
    }
    // Called by each test and not by SetUp, since the policy differs from test to test. The ASSERT
    // leaves only this helper, so a failure here does not stop the calling test.
    void initialize(DDS_Boolean shared, DDS_Long level) {
        DDS_ExclusiveAreaQosPolicy policy{shared, level};
        ASSERT_EQ(DDS_DomainParticipantConcurrency_initialize(&concurrency, factory, &policy), DDS_RETCODE_OK);
    }
    REDAWorkerFactory *factory = nullptr;
    DDS_DomainParticipantConcurrency concurrency{};
};

TEST_F(ConcurrencyTest, AreasTakeTheirLevelsAndTheTableLevelFromThePolicy) {
    initialize(DDS_BOOLEAN_FALSE, DDS_EXCLUSIVE_AREA_AUTO_LEVEL);
    struct {
        REDAExclusiveArea *area;
        const char *name;
        int level;
    } expected[] = {{concurrency.table_ea, "DP_TABLE_EA", 10},          {concurrency.record_ea, "DP_RECORD_EA", 40},
                    {concurrency.remote_ea, "DP_REMOTE_EA", 40},        {concurrency.blocking_ea, "DP_BLOCKING_EA", 40},
                    {concurrency.receiver_ea, "NETIO_RECEIVER_EA", 45}, {concurrency.database_ea, "DP_DB_EA", 50}};
    // With the automatic level the table area gets 10, the lowest, and the database area 50, the
    // highest; record, remote and blocking areas are separate but share level 40.
    for (const auto &e : expected) {
        ASSERT_NE(e.area, nullptr) << e.name;
        EXPECT_STREQ(REDAExclusiveArea_getName(e.area), e.name);
        EXPECT_EQ(REDAExclusiveArea_getLevel(e.area), e.level) << e.name;
    }
    // The configurator has no area of its own: both slots point to the table area.
    EXPECT_EQ(concurrency.configurator_ea[0], concurrency.table_ea);
    EXPECT_EQ(concurrency.configurator_ea[1], concurrency.table_ea);

    DDS_ExclusiveAreaQosPolicy policy{};
    DDS_DomainParticipantConcurrency_get_qos(&concurrency, &policy);
    EXPECT_EQ(policy.level, -1) << "the configured level is kept as given";
    // Passing back what was read must be accepted, which works because get_qos reports -1 and not
    // the level 10 that was derived from it.
    EXPECT_EQ(DDS_DomainParticipantConcurrency_set_qos(&concurrency, &policy), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    // Both fields are changed in one call, and both are expected in the log, so the comparison
    // must not stop at the first difference.
    policy.level = 12;
    policy.use_shared_exclusive_area = DDS_BOOLEAN_TRUE;
    EXPECT_EQ(DDS_DomainParticipantConcurrency_set_qos(&concurrency, &policy), DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(log.contains("use_shared_exclusive_area"));
    EXPECT_TRUE(log.contains("immutable policy level"));
}

TEST_F(ConcurrencyTest, ExplicitTableLevelLeavesTheOthers) {
    initialize(DDS_BOOLEAN_FALSE, 5);
    // The given level goes to the table area alone; the record area stays at 40 as under the
    // automatic level.
    EXPECT_EQ(REDAExclusiveArea_getLevel(concurrency.table_ea), 5);
    EXPECT_EQ(REDAExclusiveArea_getLevel(concurrency.record_ea), 40);
}

// The database is shut down in two steps: prefinalize stops its thread and may time out, then
// finalize releases it. A test that runs prefinalize itself sets stopped, so that TearDown does
// not run it a second time.
class ParticipantAreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = REDAWorkerFactory_new("layers", nullptr);
        worker = REDAWorkerFactory_createWorker(factory, "main");
    }
    void TearDown() override {
        if (!stopped) {
            EXPECT_EQ(DDS_DomainParticipantDatabase_prefinalize(&database, worker), DDS_RETCODE_OK);
        }
        // Also reached after a test has already finalized the database, so a repeated finalize has
        // to return 0.
        EXPECT_EQ(DDS_DomainParticipantDatabase_finalize(&database, worker), 0);
        DDS_DomainParticipantConcurrency_finalize(&concurrency, factory);
        REDAWorkerFactory_delete(factory);
    }
    void build(DDS_Boolean shared) {
        DDS_ExclusiveAreaQosPolicy areas{shared, DDS_EXCLUSIVE_AREA_AUTO_LEVEL};
        ASSERT_EQ(DDS_DomainParticipantConcurrency_initialize(&concurrency, factory, &areas), DDS_RETCODE_OK);
        DDS_DatabaseQosPolicy policy;
        DDS_DatabaseQosPolicy_get_default(&policy);
        // Needs the concurrency layer initialized first, since database_ea comes from it; with a
        // shared policy that pointer is the table area.
        ASSERT_EQ(DDS_DomainParticipantDatabase_initialize(&database, "ab#12", &policy, concurrency.database_ea,
                                                           factory, &threadListener, nullptr, worker),
                  DDS_RETCODE_OK);
        DDS_DatabaseQosPolicy_finalize(&policy);
        // The participant only points to the two layers; the fixture owns them and tears them
        // down.
        participant.concurrency = &concurrency;
        participant.database = &database;
    }
    REDADatabase *db() { return ZUVEventActiveDatabase_getDatabase(database.active_database); }

    // The callbacks write plain strings without a lock, so a test should read them only once the
    // database has been finalized.
    static void onStarted(void *data, const char *name) { static_cast<Seen *>(data)->started = name; }
    static void onStopped(void *data, const char *name) { static_cast<Seen *>(data)->stopped = name; }
    struct Seen {
        std::string started;
        std::string stopped;
    } seen;
    // Holds the address of seen for both callbacks, so seen has to outlive the database thread.
    DDS_DomainParticipantFactoryThreadListener threadListener{onStarted, &seen, onStopped, &seen};
    REDAWorkerFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    bool stopped = false;
    DDS_DomainParticipantConcurrency concurrency{};
    DDS_DomainParticipantDatabase database{};
    layertest::LayeredParticipant participant;
};

TEST_F(ParticipantAreasTest, ChildrenGetAreasOfTheDatabaseAtTheirLevels) {
    build(DDS_BOOLEAN_FALSE);
    DDS_DomainParticipant *p = participant.handle();
    // A level of -1 asks for the default of the kind, here 30 for a publisher and 20 for a
    // subscriber; the third area gets exactly the 33 it asks for.
    REDAExclusiveArea *publisher = DDS_DomainParticipant_get_publisher_exclusive_areaI(p, DDS_BOOLEAN_FALSE, -1);
    REDAExclusiveArea *subscriber = DDS_DomainParticipant_get_subscriber_exclusive_areaI(p, DDS_BOOLEAN_FALSE, -1);
    REDAExclusiveArea *custom =
        DDS_DomainParticipant_get_ref_counting_exclusive_area(p, 33, nullptr, DDS_BOOLEAN_FALSE);
    ASSERT_NE(publisher, nullptr);
    EXPECT_STREQ(REDAExclusiveArea_getName(publisher), "PUBLISHER_EA");
    EXPECT_EQ(REDAExclusiveArea_getLevel(publisher), 30);
    EXPECT_EQ(REDAExclusiveArea_getLevel(subscriber), 20);
    EXPECT_EQ(REDAExclusiveArea_getLevel(custom), 33);
    EXPECT_EQ(REDADatabase_getExclusiveAreaCount(db()), 3);
    // The flag overrides the policy: the participant was built with separate areas, yet this
    // caller gets the table area.
    EXPECT_EQ(DDS_DomainParticipant_get_publisher_exclusive_areaI(p, DDS_BOOLEAN_TRUE, -1), concurrency.table_ea)
        << "forced to share";
    // Topics and remote endpoints get the participant's fixed areas, which the database does not
    // count: after the three returns below its count is 0.
    EXPECT_EQ(DDS_DomainParticipant_get_topic_exclusive_areaI(p), concurrency.record_ea);
    EXPECT_EQ(DDS_DomainParticipant_get_remote_endpoint_exclusive_areaI(p), concurrency.remote_ea);

    DDS_DomainParticipant_return_publisher_exclusive_areaI(p, publisher);
    DDS_DomainParticipant_return_subscriber_exclusive_areaI(p, subscriber);
    DDS_DomainParticipant_return_ref_counting_exclusive_area(p, custom);
    EXPECT_EQ(REDADatabase_getExclusiveAreaCount(db()), 0);

    ASSERT_EQ(DDS_DomainParticipantDatabase_prefinalize(&database, worker), DDS_RETCODE_OK);
    stopped = true;
    ASSERT_EQ(DDS_DomainParticipantDatabase_finalize(&database, worker), 0);  // the thread has ended
    // The thread's name is "zDb" followed by the "ab#12" given to initialize.
    EXPECT_EQ(seen.started, "zDbab#12") << "the factory's thread listener hears of the database thread";
    EXPECT_EQ(seen.stopped, "zDbab#12");
}

TEST_F(ParticipantAreasTest, SharedAreaIsGivenToEveryoneAndNeverDestroyed) {
    build(DDS_BOOLEAN_TRUE);
    // With sharing on, the other five slots are the same pointer as the table area, so there is
    // one area in all.
    for (REDAExclusiveArea *slot : {concurrency.record_ea, concurrency.remote_ea, concurrency.blocking_ea,
                                    concurrency.receiver_ea, concurrency.database_ea}) {
        EXPECT_EQ(slot, concurrency.table_ea);
    }
    DDS_DomainParticipant *p = participant.handle();
    REDAExclusiveArea *publisher = DDS_DomainParticipant_get_publisher_exclusive_areaI(p, DDS_BOOLEAN_FALSE, -1);
    EXPECT_EQ(publisher, concurrency.table_ea);
    // An explicit level of 25 has no effect when sharing; the caller gets the table area at its
    // level 10.
    EXPECT_EQ(DDS_DomainParticipant_get_subscriber_exclusive_areaI(p, DDS_BOOLEAN_FALSE, 25), concurrency.table_ea);
    DDS_DomainParticipant_return_publisher_exclusive_areaI(p, publisher);
    // Reads through the pointer after the return; had the return destroyed the area, every other
    // holder would be left with a dangling pointer.
    EXPECT_EQ(REDAExclusiveArea_getLevel(concurrency.table_ea), 10) << "returning the table area destroys nothing";
    EXPECT_EQ(REDADatabase_getExclusiveAreaCount(db()), 0);
}

TEST_F(ParticipantAreasTest, ShutdownThatDoesNotFinishInTimeIsATimeout) {
    build(DDS_BOOLEAN_FALSE);
    // 100000000 nanoseconds is 0.1 s, which keeps the test short. The field is written directly
    // because set_qos refuses a new shutdown timeout.
    database.shutdown_timeout = {0, 100000000};
    // The database thread cannot run its shutdown while the area is held.
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(worker, nullptr, concurrency.database_ea));
    EXPECT_EQ(DDS_DomainParticipantDatabase_prefinalize(&database, worker), DDS_RETCODE_TIMEOUT);
    (void)REDAWorker_leaveExclusiveArea(worker, nullptr, concurrency.database_ea);
    // TearDown calls prefinalize again, since stopped is still false, and expects OK; five seconds
    // give the thread time to finish once the area is free.
    database.shutdown_timeout = {5, 0};
    // The thread stops now; the semaphore it gave stays for the next wait.
}

TEST_F(ParticipantAreasTest, DatabaseQosChangesOnlyItsCleanupPeriod) {
    build(DDS_BOOLEAN_FALSE);
    DDS_DatabaseQosPolicy policy;
    DDS_DatabaseQosPolicy_get_default(&policy);
    DDS_DatabaseQosPolicy running;
    DDS_DatabaseQosPolicy_get_default(&running);
    // A value put in by hand for get_qos to overwrite.
    running.initial_records = 1;
    DDS_DomainParticipantDatabase_get_qos(&database, &running, worker);
    EXPECT_EQ(running.initial_records, policy.initial_records);
    EXPECT_EQ(running.shutdown_timeout.sec, policy.shutdown_timeout.sec);

    // The only difference from the running QoS, so OK here means that this field may change on a
    // live database.
    policy.shutdown_cleanup_period = {3, 0};
    EXPECT_EQ(DDS_DomainParticipantDatabase_set_qos(&database, &policy, worker), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    policy.shutdown_timeout.sec += 1;
    EXPECT_EQ(DDS_DomainParticipantDatabase_set_qos(&database, &policy, worker), DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(log.contains("database.shutdown_timeout"));
    // Undone so that the next refusal can come from initial_records alone; the cleanup period of 3
    // s was already accepted.
    policy.shutdown_timeout.sec -= 1;
    policy.initial_records += 1;
    EXPECT_EQ(DDS_DomainParticipantDatabase_set_qos(&database, &policy, worker), DDS_RETCODE_IMMUTABLE_POLICY);
    DDS_DatabaseQosPolicy_finalize(&policy);
    DDS_DatabaseQosPolicy_finalize(&running);
}

}  // namespace
