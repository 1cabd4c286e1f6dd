// The logger's State as its readers see it: sent once a reader matches
// (whether it came before or after the logger), current at every send, and
// changed by the filter level and by disabling; a send that asks for the
// State and never gives it back holds no later change up, and changes on
// several threads are each sent whole.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "logger_fixture.h"

namespace dltest {
namespace {

using DistLoggerState = LoggerTest;

void expectOperational(const StateSample &s, DDS_DomainParticipant *application) {
    const auto [host, app] = guidIdentity(application);
    EXPECT_EQ(s.state, ZUV_DL_STATE_OPERATIONAL);
    EXPECT_EQ(s.filterLevel, 600);
    EXPECT_EQ(s.applicationKind, "app");
    EXPECT_EQ(s.domainId, 0);
    EXPECT_EQ(s.hostId, host);
    EXPECT_EQ(s.appId, app);
}

TEST_F(DistLoggerState, ReadersBeforeAndAfterTheLoggerGetItsOperationalState) {
    struct Case {
        bool before;
        bool after;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before ? "before " : "") + (c.after ? "after" : ""));
        DDS_DataReader *early = c.before ? stateReader() : nullptr;
        ZUV_DL_DistLogger *logger = start();
        ASSERT_NE(logger, nullptr);
        DDS_DataReader *late = c.after ? stateReader() : nullptr;
        for (DDS_DataReader *r : {early, late}) {
            if (r == nullptr) continue;
            const std::vector<StateSample> got = awaitStates(r, 1);
            ASSERT_FALSE(got.empty());
            expectOperational(got.back(), application);
        }
        EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Subscriber_delete_contained_entities(subscriber), DDS_RETCODE_OK);
    }
}

TEST_F(DistLoggerState, NoStateGoesOutBeforeAReaderMatches) {
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    EXPECT_FALSE(ZUV_DL_DDSEntities_hasInitialStateBeenSent());
    EXPECT_EQ(ZUV_DL_DistLogger_setFilterLevel(logger, 500), DDS_RETCODE_OK);
    EXPECT_TRUE(ZUV_DL_DistLogger_writeState(logger));
    DDS_DataReader *r = stateReader();
    const std::vector<StateSample> got = awaitStates(r, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].filterLevel, 500);
    // The logger notes the State as sent once its write returns, which may
    // be after the reader already has it.
    for (int i = 0; i < 500 && !ZUV_DL_DDSEntities_hasInitialStateBeenSent(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ZUV_DL_DDSEntities_hasInitialStateBeenSent());
}

TEST_F(DistLoggerState, ALateReaderGetsTheStateAsItIsWhenSent) {
    DDS_DataReader *early = stateReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ASSERT_FALSE(awaitStates(early, 1).empty());
    // The State follows the middleware logger without being written.
    QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance();
    const QOLV_Config_LogPrintFormat before = QOLV_Config_Logger_get_print_format(system);
    ASSERT_TRUE(QOLV_Config_Logger_set_print_format(system, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL));
    ZUV_DL_DistLogger_updateZUVLoggerPrintFormatState(logger);

    DDS_DataReader *late = stateReader();
    ZUV_DL_ADMIN_StateSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    auto *typed = ZUV_DL_ADMIN_StateDataReader_narrow(late);
    ASSERT_TRUE(eventually([&] {
        return ZUV_DL_ADMIN_StateDataReader_read(typed, &data, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
    }));
    EXPECT_EQ(ZUV_DL_ADMIN_StateSeq_get_reference(&data, 0)->zuvLoggerPrintFormat,
              ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    ZUV_DL_ADMIN_StateDataReader_return_loan(typed, &data, &infos);
    EXPECT_TRUE(takeStates(early).empty());
    QOLV_Config_Logger_set_print_format(system, before);
}

TEST_F(DistLoggerState, TheFilterLevelIsPublishedWhenItChanges) {
    DDS_DataReader *r = stateReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ASSERT_FALSE(awaitStates(r, 1).empty());

    struct Case {
        DDS_Long level;
        DDS_ReturnCode_t rc;
        bool published;
    };
    const Case cases[] = {{400, DDS_RETCODE_OK, true}, {400, DDS_RETCODE_OK, false}, {-1, DDS_RETCODE_ERROR, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZUV_DL_DistLogger_setFilterLevel(logger, c.level), c.rc) << c.level;
        if (c.published) {
            const std::vector<StateSample> got = awaitStates(r, 1);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].filterLevel, c.level);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(takeStates(r).empty()) << c.level;
        }
    }
}

TEST_F(DistLoggerState, ADisabledLoggerSaysSoAndPublishesNoMessage) {
    DDS_DataReader *states = stateReader();
    DDS_DataReader *log = logReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ASSERT_FALSE(awaitStates(states, 1).empty());

    ZUV_DL_DistLogger_disable();
    const std::vector<StateSample> got = awaitStates(states, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, ZUV_DL_STATE_NONOPERATIONAL);
    ZUV_DL_DistLogger_error(logger, "nobody hears this");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(takeLog(log).empty());
    EXPECT_NE(ZUV_DL_DistLogger_getMessageQueue(), nullptr);
}

TEST_F(DistLoggerState, AStateRequestWithoutItsReturnHoldsNoLaterChangeUp) {
    DDS_DataReader *r = stateReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ASSERT_FALSE(awaitStates(r, 1).empty());

    // A sending thread asks for the State by a cookie and by none, and
    // ends without giving either back.
    int other = 0;
    DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
    const DDS_Cookie_t none = DDS_COOKIE_DEFAULT;
    ASSERT_TRUE(DDS_Cookie_from_pointer(&cookie, &other));
    void *byCookie = nullptr;
    void *byNone = nullptr;
    std::thread([&] {
        byCookie = ZUV_DL_DDSEntities_stateWriterOnDataRequest(logger, nullptr, &cookie);
        byNone = ZUV_DL_DDSEntities_stateWriterOnDataRequest(logger, nullptr, &none);
    }).join();
    EXPECT_EQ(byCookie, &other);
    EXPECT_NE(byNone, nullptr);
    DDS_Cookie_finalize_ex(&cookie);

    // A change made on another thread must finish; a stuck one is left
    // behind rather than hanging the test.
    auto changed = std::make_shared<std::promise<DDS_ReturnCode_t>>();
    std::future<DDS_ReturnCode_t> done = changed->get_future();
    std::thread([changed, logger] { changed->set_value(ZUV_DL_DistLogger_setFilterLevel(logger, 400)); }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the State change is stuck";
    EXPECT_EQ(done.get(), DDS_RETCODE_OK);
    const std::vector<StateSample> got = awaitStates(r, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].filterLevel, 400);
}

// State changes made on two threads while each change is sent: a send
// reads the State as a change left it, never while another rewrites it
// (the thread sanitizer watches the reads), and the reader ends with the
// last change.
TEST_F(DistLoggerState, ChangesOnTwoThreadsAreEachSentWhole) {
    DDS_DataReader *r = stateReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ASSERT_FALSE(awaitStates(r, 1).empty());
    QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance();
    const QOLV_Config_LogPrintFormat before = QOLV_Config_Logger_get_print_format(system);
    // The first level is set before the other thread starts: a format
    // change sent earlier would carry the starting level.
    EXPECT_EQ(ZUV_DL_DistLogger_setFilterLevel(logger, 400), DDS_RETCODE_OK);
    (void)takeStates(r);
    std::thread formats([&] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(ZUV_DL_DistLogger_setZUVLoggerPrintFormat(
                logger, i % 2 == 0 ? QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL : QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT));
        }
    });
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ZUV_DL_DistLogger_setFilterLevel(logger, 400 + i % 2), DDS_RETCODE_OK);
    formats.join();
    EXPECT_EQ(ZUV_DL_DistLogger_setFilterLevel(logger, 555), DDS_RETCODE_OK);
    std::vector<StateSample> got;
    EXPECT_TRUE(eventually([&] {
        for (StateSample &s : takeStates(r)) got.push_back(std::move(s));
        return !got.empty() && got.back().filterLevel == 555;
    }));
    for (const StateSample &s : got) {
        EXPECT_TRUE(s.filterLevel == 400 || s.filterLevel == 401 || s.filterLevel == 555) << s.filterLevel;
    }
    QOLV_Config_Logger_set_print_format(system, before);
}

}  // namespace
}  // namespace dltest
