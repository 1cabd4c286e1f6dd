// The bundled monitoring library end to end: a collector in the
// monitoring domain reads the periodic, event and logging topics while an
// application matches, logs and deletes a writer; switching monitoring off
// takes the library's participant away.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "zuvmonitoring2/zuv_monitoring2.h"

namespace {

using Clock = std::chrono::steady_clock;

// One sample as the tests see it, copied out of the reader's loan. A sample without valid data has
// an empty value, so a disposal is recognised by its key and the flag alone.
struct Received {
    std::string key;
    std::string value;
    bool disposed;
};

// Writes each octet as two lowercase digits, zero padded, so 0x0a gives "0a" and the 16 octets of
// a GUID give 32 characters. The fixed width is what lets a test cut off a prefix by counting
// characters.
std::string hexOf(const DDS_GUID_t &guid) {
    std::string out;
    for (DDS_Octet o : guid.value) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", o);
        out += two;
    }
    return out;
}

std::string guidOf(DDS_Entity *entity) {
    DDS_GUID_t guid;
    DDS_Entity_get_guid(entity, &guid);
    return hexOf(guid);
}

// A reader of one monitoring topic in the collector participant.
class Collected {
public:
    // The built-in keyed string type is registered under the name of the monitoring type, so the
    // samples can be read as a key and a text without generated code. The checks are EXPECT ones
    // because ASSERT returns from its function, which a constructor does not allow.
    Collected(DDS_DomainParticipant *collector, const char *topicName, const char *typeName) {
        EXPECT_EQ(DDS_KeyedStringTypeSupport_register_type(collector, typeName), DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(collector, topicName, typeName, &DDS_TOPIC_QOS_DEFAULT,
                                                              nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(topic, nullptr);
        reader_ = DDS_DomainParticipant_create_datareader(collector, DDS_Topic_as_topicdescription(topic),
                                                          &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(reader_, nullptr);
    }
    // Takes what arrived into all().
    void take() {
        // Both sequences start empty, which makes the take lend the reader's own samples instead
        // of copying them. The loan has to go back with the same two sequences.
        DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(reader_);
        // No data is the usual outcome here, as waitFor() polls. Nothing was lent in that case, so
        // there is no loan to return.
        if (DDS_KeyedStringDataReader_take(typed, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return;
        }
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
            const bool disposed = info->instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE;
            std::string key = s->key != nullptr ? s->key : "";
            // A disposal may come without data, and then the sample's own key field means nothing.
            // The key is looked up from the instance handle instead; the keys the tests look for
            // have at most 35 characters (32 digits, a slash, two digits), well within the buffer.
            if (!info->valid_data && disposed) {
                char buffer[256] = {};
                DDS_KeyedStringDataReader_get_key_value_w_key(typed, buffer, &info->instance_handle);
                key = buffer;
            }
            // Key and value become strings of their own here, because the lent samples may not be
            // touched once the loan is returned.
            all_.push_back({key, info->valid_data && s->value != nullptr ? s->value : "", disposed});
        }
        DDS_KeyedStringDataReader_return_loan(typed, &samples, &infos);
    }
    // Waits up to the time for a sample the test accepts.
    bool waitFor(const std::function<bool(const Received &)> &accept, std::chrono::milliseconds within) {
        // The body runs before the clock is checked, so even a wait of zero takes once. Each round
        // scans the whole history, so a sample taken by an earlier call also counts and the test
        // may be asked about the same sample repeatedly. It returns without another take after a
        // hit, so the accepted element stays where it is until the next call.
        const auto until = Clock::now() + within;
        do {
            take();
            for (const Received &r : all_) {
                if (accept(r)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < until);
        return false;
    }
    int matchedWriters() {
        DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
        DDS_DataReader_get_subscription_matched_status(reader_, &status);
        return status.current_count;
    }
    const std::vector<Received> &all() const { return all_; }

private:
    DDS_DataReader *reader_ = nullptr;
    std::vector<Received> all_;
};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Keeps the two sides apart by domain: the collector reads in domain 2 while the application works
// in domain 0. Tests that need no application leave its pointer null. A fatal failure in SetUp
// skips the test body but not TearDown, which therefore copes with participants that were never
// created.
class BundledMonitoring : public ::testing::Test {
protected:
    void SetUp() override {
        start([](ZUV_MonitoringProperty_t *) {});
    }
    // Starts monitoring with fast periods and what the test changes.
    void start(const std::function<void(ZUV_MonitoringProperty_t *)> &change) {
        ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
        ZUV_Monitoring_initialize();
        // The collector and its three readers are created before monitoring is enabled, so they
        // are waiting when the library's writers appear.
        collector_ = DDS_DomainParticipantFactory_create_participant(factory_, 2, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                     DDS_STATUS_MASK_NONE);
        ASSERT_NE(collector_, nullptr);
        periodic_ =
            std::make_unique<Collected>(collector_, "DCPSPeriodicStatusMonitoring", "dds::monitoring::Periodic");
        event_ = std::make_unique<Collected>(collector_, "DCPSEventStatusMonitoring", "dds::monitoring::Event");
        logging_ = std::make_unique<Collected>(collector_, "DCPSLoggingStatusMonitoring", "dds::monitoring::Logging");
        ZUV_MonitoringProperty_t property = ZUV_MonitoringProperty_t_DEFAULT;
        // 200,000,000 ns are 0.2 s, so the usual wait of 2000 ms in the tests spans about ten
        // periods.
        const DDS_Duration_t fast = {0, 200000000};
        property.periodic.polling_period = fast;
        property.event.publication_period = fast;
        property.logging.publication_period = fast;
        // Runs after the fast periods are set, so a test can override them too, and before the
        // enable call, which is what receives the property.
        change(&property);
        ASSERT_TRUE(ZUV_Monitoring_enable_with_property(factory_, &property, nullptr));
        // Comes after the enable call, since it gives up what the property holds, such as CPU
        // lists a change has added.
        ZUV_MonitoringProperty_t_finalize(&property);
    }
    // Monitoring goes first, while the entities it watches still exist, and takes its own
    // participant with it. The factory comes last because it can only be finalized once no
    // participant is left, so that check would also reveal a leftover one.
    void TearDown() override {
        ZUV_Monitoring_disable();
        for (DDS_DomainParticipant *p : {application_, collector_}) {
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory_, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        // The globals are one instance for the process and outlive the factory. Clearing this
        // member keeps one test from handing it on to the next.
        ZUV_MonitoringGlobals_get_instance()->createClass = nullptr;
    }
    // An application participant with a writer matching a reader.
    void matchWriterAndReader() {
        // Writer and reader share one participant and topic, so they match without a second
        // process. Nothing here waits for the match; callers poll the monitoring topics for its
        // effects.
        application_ = DDS_DomainParticipantFactory_create_participant(factory_, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                       nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(application_, nullptr);
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(application_, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(application_, "Watched", DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        writer_ = DDS_DomainParticipant_create_datawriter(application_, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                          DDS_STATUS_MASK_NONE);
        ASSERT_NE(writer_, nullptr);
        reader_ = DDS_DomainParticipant_create_datareader(application_, DDS_Topic_as_topicdescription(topic),
                                                          &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(reader_, nullptr);
    }

    DDS_DomainParticipantFactory *factory_ = nullptr;
    DDS_DomainParticipant *collector_ = nullptr;
    DDS_DomainParticipant *application_ = nullptr;
    DDS_DataWriter *writer_ = nullptr;
    DDS_DataReader *reader_ = nullptr;
    std::unique_ptr<Collected> periodic_, event_, logging_;
};

TEST_F(BundledMonitoring, AMatchedWriterIsPublishedPeriodicallyAndAsAnEventAndItsDeletionDisposesIt) {
    matchWriterAndReader();
    // A monitoring key is the entity's GUID in hex, a slash and a number that goes with the
    // metric. It is built while the writer exists, because the test still needs it after the
    // deletion.
    const std::string key = guidOf(DDS_DataWriter_as_entity(writer_)) + "/5";
    auto matchedOnce = [&](const Received &r) {
        return r.key == key && contains(r.value, "\"metric\":\"DDS_PublicationMatchedStatus\"") &&
               contains(r.value, "\"current_count\":1") && contains(r.value, "\"class\":\"DW\"");
    };
    EXPECT_TRUE(periodic_->waitFor(matchedOnce, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(event_->waitFor(matchedOnce, std::chrono::milliseconds(2000)));

    // The writer was created through the participant and so belongs to its implicit publisher.
    // Only the publisher that owns a writer may delete it, hence the lookup.
    ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(writer_), writer_), DDS_RETCODE_OK);
    EXPECT_TRUE(periodic_->waitFor([&](const Received &r) { return r.key == key && r.disposed; },
                                   std::chrono::milliseconds(2000)));

    // Only the application's and the collector's entities are published.
    const std::set<std::string> prefixes = {guidOf(DDS_DomainParticipant_as_entity(application_)).substr(0, 24),
                                            guidOf(DDS_DomainParticipant_as_entity(collector_)).substr(0, 24)};
    // The first 24 digits are the 12 octets of the GUID prefix, which all entities of a
    // participant share. A sample about the library's own participant would show a third prefix.
    for (const Received &r : periodic_->all()) EXPECT_EQ(prefixes.count(r.key.substr(0, 24)), 1u) << r.key;
}

TEST_F(BundledMonitoring, ErrorLogsAreForwardedAndInformationalOnesAreNot) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    ASSERT_NE(logger, nullptr);
    // The informational message is logged before the error, so that once the error has been found
    // it has had its chance to arrive as well.
    QOLV_Config_Logger_log(logger, factory_, "qolv monitored informational", QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL);
    // The quotes in the text test the escaping: the value is JSON, so they have to arrive with a
    // backslash before each.
    QOLV_Config_Logger_log(logger, factory_, "qolv monitored \"error\"", QOLV_CONFIG_SYSLOG_LEVEL_ERROR);
    EXPECT_TRUE(logging_->waitFor(
        [](const Received &r) {
            return contains(r.value, "\"level\":3") && contains(r.value, "qolv monitored \\\"error\\\"");
        },
        std::chrono::milliseconds(2000)));
    for (const Received &r : logging_->all()) EXPECT_FALSE(contains(r.value, "informational")) << r.value;
}

TEST_F(BundledMonitoring, SwitchingMonitoringOffTakesTheLibrarysParticipantAway) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    // Discovery runs in the background, so the match is polled for up to two seconds. The
    // switch-off below means something only if there was a writer to lose.
    while (periodic_->matchedWriters() == 0 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(periodic_->matchedWriters(), 1);
    ZUV_Monitoring_disable();
    const auto gone = Clock::now() + std::chrono::seconds(2);
    while (periodic_->matchedWriters() != 0 && Clock::now() < gone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(periodic_->matchedWriters(), 0);
    // Has no wait of its own: the event writer is expected to leave together with the periodic
    // one.
    EXPECT_EQ(event_->matchedWriters(), 0);

    // Enabling again registers every entity under a new generation.
    const DDS_UnsignedLongLong before = ZUV_MonitoringGlobals_get_instance()->generation;
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    // The earlier value was read after the switch-off, so the single step counted here belongs to
    // this enable alone.
    EXPECT_EQ(ZUV_MonitoringGlobals_get_instance()->generation, before + 1);
    // The collector is older than this enable, so a usable handle of the new generation shows that
    // existing entities are registered again, not just those created later.
    const ZUV_MonitoringResourceHandle h = DDS_DomainParticipant_as_entity(collector_)->monitoring_resource_handle;
    EXPECT_EQ(h.generation, before + 1);
    EXPECT_TRUE(ZUV_MonitoringResourceHandle_is_usable(&h));
}

// The cache, protocol and transport groups: the sample of each carries
// the status members by their C names, within the value bound.
TEST_F(BundledMonitoring, CacheProtocolAndTransportGroupsArePublishedWithTheirMembers) {
    matchWriterAndReader();
    DDS_KeyedStringDataWriter *typed = DDS_KeyedStringDataWriter_narrow(writer_);
    // One write with one key leaves one live instance in both caches, which is the count of 1 that
    // the two cache cases ask for.
    ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(typed, "k", "v", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    const std::string writer = guidOf(DDS_DataWriter_as_entity(writer_));
    const std::string reader = guidOf(DDS_DataReader_as_entity(reader_));
    const std::string participant = guidOf(DDS_DomainParticipant_as_entity(application_));
    struct Case {
        std::string key;
        const char *metric;
        std::vector<const char *> members;
    };
    // The first member of each case is also the condition waited for. A periodic sample from
    // before the write, with a count of 0, is thus passed over instead of failing the case.
    const Case cases[] = {
        {writer + "/11", "DDS_DataWriterCacheStatus", {"\"alive_instance_count\":1", "\"sample_count_peak\":"}},
        {writer + "/14",
         "DDS_DataWriterProtocolStatus",
         {"\"pushed_sample_count\":", "\"first_available_sample_sequence_number\":",
          "\"first_unacknowledged_sample_subscription_handle\":\"", "\"received_nack_fragment_bytes\":"}},
        {writer + "/16",
         "DDS_ReliableWriterCacheChangedStatus",
         {"\"cache_event_0\":{\"total_count\":", "\"queue_cumulative_count\":"}},
        {reader + "/12", "DDS_DataReaderCacheStatus", {"\"alive_instance_count\":1", "\"compressed_sample_count\":"}},
        {reader + "/15",
         "DDS_DataReaderProtocolStatus",
         {"\"received_sample_count\":", "\"last_committed_sample_sequence_number\":", "\"sent_nack_fragment_bytes\":"}},
        {participant + "/24", "UDPv4SentBytesUtilization", {"\"periodMs\":", "\"count\":", "\"rate\":["}},
    };
    for (const Case &c : cases) {
        const Received *found = nullptr;
        // The result can be ignored, because the pointer stays null on a timeout. It points into
        // the collector's history and holds only until the next take, which is not before the next
        // case.
        periodic_->waitFor(
            [&](const Received &r) {
                if (r.key != c.key || !contains(r.value, c.members.front())) return false;
                found = &r;
                return true;
            },
            std::chrono::milliseconds(3000));
        ASSERT_NE(found, nullptr) << c.key;
        EXPECT_TRUE(contains(found->value, std::string("\"metric\":\"") + c.metric + "\"")) << found->value;
        for (const char *member : c.members) EXPECT_TRUE(contains(found->value, member)) << found->value;
        EXPECT_LT(found->value.size(), 2048u);
    }
}

// The CPUs the thread of that name may run on; empty when there is none.
std::set<int> cpusOfThread(const std::string &name) {
    // Linux lists each thread of the process as a directory named by its thread id, with the
    // thread's name in comm. The kernel keeps 15 characters of a name, and the longest one asked
    // for, "zuvMonPeriodic", has 14.
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line != name) continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        // Given a thread id, the call reports that thread's mask and not the process's. It fails
        // if the thread has ended since the listing, and the empty set then matches no expected
        // one.
        if (sched_getaffinity(std::stoi(task.path().filename().string()), sizeof set, &set) != 0) return {};
        std::set<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) cpus.insert(cpu);
        }
        return cpus;
    }
    return {};
}

// An id of 0 stands for the calling thread. Threads inherit the mask of their creator, so this is
// also what a thread without a setting of its own should have.
std::set<int> processCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::set<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.insert(cpu);
    }
    return cpus;
}

class BundledMonitoringThreads : public BundledMonitoring {
protected:
    void SetUp() override {
        // The set is ordered, so this is the lowest CPU the process may use: with 2 and 3 allowed
        // it is 2. CPU 0 cannot be assumed, as a container may exclude it. It must be chosen
        // before start(), whose callback reads it.
        cpu_ = *processCpus().begin();
        start([this](ZUV_MonitoringProperty_t *p) {
            // The sequence starts without elements, so it is given its length before a reference
            // to an element is taken.
            DDS_LongSeq_ensure_length(&p->periodic.thread_setting.cpu_list, 1, 1);
            *DDS_LongSeq_get_reference(&p->periodic.thread_setting.cpu_list, 0) = cpu_;
            // Round robin over the list: a single thread takes its first CPU.
            DDS_LongSeq_ensure_length(&p->logging.thread_setting.cpu_list, 2, 2);
            *DDS_LongSeq_get_reference(&p->logging.thread_setting.cpu_list, 0) = cpu_;
            *DDS_LongSeq_get_reference(&p->logging.thread_setting.cpu_list, 1) = cpu_ + 1;
            p->logging.thread_setting.cpu_rotation = DDS_THREAD_SETTINGS_CPU_RR_ROTATION;
            // The event thread gets a stack size of 1 MiB but no CPU list, so it serves as the
            // counterexample whose CPUs must stay those of the process.
            p->event.thread_setting.stack_size = 1 << 20;
        });
    }
    int cpu_ = 0;
};

// The threads are looked up without waiting, so each must already carry its name and CPU mask when
// start() returns.
TEST_F(BundledMonitoringThreads, EachThreadRunsWhereItsSettingsSay) {
    EXPECT_EQ(cpusOfThread("zuvMonPeriodic"), std::set<int>{cpu_});
    EXPECT_EQ(cpusOfThread("zuvMonLogging"), std::set<int>{cpu_});
    EXPECT_EQ(cpusOfThread("zuvMonEvent"), processCpus());
    // The threads still publish.
    EXPECT_TRUE(periodic_->waitFor([](const Received &r) { return contains(r.value, "\"class\":\"DP\""); },
                                   std::chrono::milliseconds(2000)));
}

}  // namespace
