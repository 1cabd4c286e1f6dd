// Locator-reachability reports through the built-in channel forwarder: a
// core report becomes a service request and back, a report about another
// participant than its sender is refused without keeping a node, and a
// report written by one participant reaches the core handler of another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "builtin/builtin_registry.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_locator_reachability.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace {

const PRESBuiltinChannelForwarder &forwarder() { return DDS_BUILTIN_CHANNEL_FORWARDER; }
const char *const kChannel = DDS_SERVICE_REQUEST_TOPIC_NAME;
// This id goes into each forwarder call and selects the kind of service request; the first test
// checks that the request made from a report carries the matching service id.
constexpr int32_t kId = 2;

// A core report, the pool its nodes come from and the channel data the
// forwarder is handed.
struct CoreReport {
    REDAFastBufferPool *pool;
    PRESLocatorReachabilitySample sample{};
    PRESLocatorReachabilityChannelData data{};

    // The middle growth value caps the pool at nodes buffers, so a test can choose when it runs
    // out. The info argument describes the sender of a received request; leaving it null stands
    // for an unknown sender.
    explicit CoreReport(int32_t nodes, const void *info = nullptr) {
        const REDAFastBufferPoolGrowthProperty growth = {0, nodes, 1};
        pool = PRESLocatorReachabilityNodePool_new(&growth);
        PRESLocatorReachabilitySample_initialize(&sample);
        // The channel data holds plain pointers to the pool, to this object's own sample and to
        // the caller's info, so info has to outlive the report.
        data = {pool, &sample, info};
    }
    ~CoreReport() {
        // The nodes go back before the pool is deleted, since they are buffers of that pool.
        DDS_LocatorReachabilityPlugin_return_pres_sample(&sample, pool);
        REDAFastBufferPool_delete(pool);
    }
    // A copy would share the pool pointer, and its channel data would still point at the first
    // object's sample.
    CoreReport(const CoreReport &) = delete;
    CoreReport &operator=(const CoreReport &) = delete;

    void add(uint32_t port) {
        auto *node = static_cast<PRESLocatorReachabilityNode *>(REDAFastBufferPool_getBuffer(pool));
        ASSERT_NE(node, nullptr);
        // A pool buffer may hold leftovers of an earlier use, so the link and the locator are both
        // reset before the node joins the list.
        node->node = REDA_INLINE_LIST_NODE_INITIALIZER;
        node->locator = PRESLocator{};
        node->locator.kind = 1;
        node->locator.port = port;
        node->locator.address[15] = 1;
        // Adding at the back keeps the order of the add calls, which the tests compare. From here
        // on the node is reached through the list and returned with the sample.
        ASSERT_TRUE(REDAInlineList_addNodeToBack(&sample.locatorList, &node->node));
    }
    int outstanding() const { return REDAFastBufferPool_getOutstandingBufferCount(pool); }
};

std::vector<uint32_t> portsOf(const PRESLocatorReachabilitySample &report) {
    std::vector<uint32_t> out;
    // The link is cast straight to its enclosing node, which works only while the link is the
    // first member of PRESLocatorReachabilityNode.
    for (const REDAInlineListNode *n = REDAInlineList_getFirst(&report.locatorList); n != nullptr; n = n->next)
        out.push_back(reinterpret_cast<const PRESLocatorReachabilityNode *>(n)->locator.port);
    return out;
}

// The request the forwarder makes of a core report, released at the end.
struct ForwardedRequest {
    DDS_ServiceRequest *value = nullptr;
    explicit ForwardedRequest(CoreReport &report) {
        // Two steps make the request: createSample allocates it, then transformSampleFromPres
        // fills it from the report. If the second fails, the failure is recorded but value stays
        // set, so the destructor still releases the request. A test's null check therefore covers
        // the allocation alone.
        value = static_cast<DDS_ServiceRequest *>(forwarder().createSample(kChannel, kId, &report.data, nullptr));
        if (value != nullptr && !forwarder().transformSampleFromPres(kChannel, kId, &report.sample.participantGuid,
                                                                     value, &report.sample)) {
            ADD_FAILURE() << "report into request";
        }
    }
    ~ForwardedRequest() {
        if (value != nullptr) {
            EXPECT_TRUE(forwarder().deleteSample(kChannel, kId, nullptr, value, nullptr));
        }
    }
    ForwardedRequest(const ForwardedRequest &) = delete;
    ForwardedRequest &operator=(const ForwardedRequest &) = delete;
};

// The sample information of a request its writer (in the participant of
// prefix) sent.
DDS_SampleInfo sentBy(const PRESGuid &prefix, uint32_t writerObjectId) {
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    // The reported participant's GUID is reused with the object id swapped for the writer's, then
    // stored as the publication handle. This is how the forwarder learns who sent a request: by
    // the part of the GUID that a writer shares with its participant.
    PRESGuid writer = prefix;
    writer.objectId = writerObjectId;
    DDS_GUID_t guid;
    DDS_GUID_copy_from_pres_guid(&guid, &writer);
    DDS_GUID_to_instance_handle(&guid, &info.publication_handle);
    return info;
}

const PRESGuid kReporter = {0x01020304u, 5, 6, 0x1c1};

TEST(LocatorReachabilityForwarder, ACoreReportBecomesARequestOfServiceTwoAndBack) {
    // Four nodes allow for three locators with one to spare, so the pool limit plays no part in
    // this test.
    CoreReport sent(4);
    sent.sample.participantGuid = kReporter;
    // The ports are deliberately out of numeric order, so sorting or reversing them on the way
    // would be noticed.
    sent.add(7400);
    sent.add(7411);
    sent.add(7402);
    ForwardedRequest request(sent);
    ASSERT_NE(request.value, nullptr);
    EXPECT_EQ(request.value->service_id, DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID);
    // The instance id is the participant GUID with the high octet of each word first: 0x01020304
    // gives 1, 2, 3, 4, the word 5 gives 0, 0, 0, 5, and 0x1c1 ends as 0, 0, 0x01, 0xc1.
    const DDS_Octet prefix[] = {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0x01, 0xc1};
    EXPECT_EQ(std::vector<DDS_Octet>(request.value->instance_id.value, request.value->instance_id.value + 16),
              std::vector<DDS_Octet>(prefix, prefix + 16));

    // The writer's object id differs from the participant's 0x1c1, and the report is still
    // accepted, so the sender check cannot be comparing whole GUIDs.
    const DDS_SampleInfo info = sentBy(kReporter, 0x200c2);
    CoreReport received(4, &info);
    void *record = nullptr;
    ASSERT_TRUE(forwarder().transformSampleToPres(kChannel, kId, &received.data, &record, request.value));
    // The record handed back is the sample named in the channel data, not a new allocation, so
    // returning the loan concerns the nodes in its list.
    ASSERT_EQ(record, &received.sample);
    EXPECT_EQ(portsOf(received.sample), (std::vector<uint32_t>{7400, 7411, 7402}));
    EXPECT_EQ(received.sample.participantGuid.hostId, kReporter.hostId);
    EXPECT_EQ(received.sample.participantGuid.objectId, kReporter.objectId);
    // Three locators hold three pool nodes until the loan is returned, which must both empty the
    // list and bring the count to zero.
    EXPECT_EQ(received.outstanding(), 3);
    ASSERT_TRUE(forwarder().returnPresSampleLoan(kChannel, kId, &received.data, record));
    EXPECT_EQ(received.sample.locatorList.size, 0);
    EXPECT_EQ(received.outstanding(), 0);
}

TEST(LocatorReachabilityForwarder, AnEmptyReportIsAnEmptyListOnArrival) {
    CoreReport sent(1);
    sent.sample.participantGuid = kReporter;
    ForwardedRequest request(sent);
    ASSERT_NE(request.value, nullptr);
    // With no locators the request still has a body of 16 octets, so an empty report is told apart
    // from a request that has no body.
    EXPECT_EQ(DDS_OctetSeq_get_length(&request.value->request_body), 16);
    const DDS_SampleInfo info = sentBy(kReporter, 0x200c2);
    CoreReport received(1, &info);
    void *record = nullptr;
    ASSERT_TRUE(forwarder().transformSampleToPres(kChannel, kId, &received.data, &record, request.value));
    EXPECT_EQ(received.sample.locatorList.size, 0);
    EXPECT_TRUE(forwarder().returnPresSampleLoan(kChannel, kId, &received.data, record));
}

TEST(LocatorReachabilityForwarder, ARefusedReportKeepsNoNode) {
    CoreReport sent(4);
    sent.sample.participantGuid = kReporter;
    sent.add(7400);
    sent.add(7401);
    ForwardedRequest request(sent);
    ASSERT_NE(request.value, nullptr);

    PRESGuid stranger = kReporter;
    // Changing appId alone is enough to make the sender a different participant from the one in
    // the report.
    stranger.appId = 99;
    const DDS_SampleInfo fromStranger = sentBy(stranger, 0x200c2);
    const DDS_SampleInfo fromReporter = sentBy(kReporter, 0x200c2);
    struct Case {
        const char *name;
        const DDS_SampleInfo *info;
        int32_t nodes;
        const char *logged;
    } cases[] = {
        {"sent by another participant", &fromStranger, 4, "report about another participant than its sender"},
        {"sender unknown", nullptr, 4, "report about another participant than its sender"},
        {"pool runs out half-way", &fromReporter, 1, "locator node buffer"},
    };
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        // A new pool per case keeps the outstanding count from carrying over between refusals.
        CoreReport received(c.nodes, c.info);
        void *record = nullptr;
        EXPECT_FALSE(forwarder().transformSampleToPres(kChannel, kId, &received.data, &record, request.value))
            << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // The caller receives no record on refusal and so has nothing to return; the forwarder
        // must clean up the list and its nodes itself.
        EXPECT_EQ(record, nullptr) << c.name;
        EXPECT_EQ(received.sample.locatorList.size, 0) << c.name;
        EXPECT_EQ(received.outstanding(), 0) << c.name;
    }
}

TEST(LocatorReachabilityForwarder, EntriesWithoutChannelDataAreRefused) {
    qolvtest::LogCapture log;
    EXPECT_EQ(forwarder().createSample(kChannel, kId, nullptr, nullptr), nullptr);
    CoreReport report(1);
    DDS_ServiceRequest request = DDS_SERVICE_REQUEST_DEFAULT;
    void *record = nullptr;
    EXPECT_FALSE(forwarder().transformSampleToPres(kChannel, kId, nullptr, &record, &request));
    EXPECT_FALSE(forwarder().returnPresSampleLoan(kChannel, kId, nullptr, &report.sample));
    EXPECT_FALSE(forwarder().transformSampleFromPres(kChannel, kId, nullptr, nullptr, &report.sample));
    // Four calls are refused but three messages about channel data are expected: the transform out
    // of the core's form takes a participant GUID in the place where the other three take channel
    // data.
    EXPECT_EQ(log.count("channel data"), 3u);
    // The absence of this message shows that the id was recognized and that the refusal came from
    // the missing arguments.
    EXPECT_FALSE(log.contains("Unexpected service ID"));
}

// ---- between two participants ----

// What the core's locator-reachability handler was handed.
struct ReportHandler {
    // The core calls handle while the test thread polls, so both vectors are guarded. The mutex is
    // not recursive: count must not be called by a thread already holding it, which is why the
    // tests finish waiting before they lock.
    std::mutex mutex;
    std::vector<PRESGuid> participants;
    std::vector<std::vector<uint32_t>> ports;

    // The handler is static to fit the core's callback, and the object arrives through the data
    // pointer given at registration. It copies the GUID and the ports, so nothing kept here refers
    // to the report after the call returns.
    static int handle(void *data, int *, int32_t, const void *sample, const void *, REDAWorker *) {
        auto *self = static_cast<ReportHandler *>(data);
        const auto *report = static_cast<const PRESLocatorReachabilitySample *>(sample);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->participants.push_back(report->participantGuid);
        self->ports.push_back(portsOf(*report));
        return 1;
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return ports.size();
    }
};

class LocatorReachabilityChannel : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        reporter = channelParticipant();
        receiver = channelParticipant();
        ASSERT_NE(reporter, nullptr);
        ASSERT_NE(receiver, nullptr);
        // Only the receiver gets the handler, so a report counted there has crossed from one
        // participant to the other. The handler object is a fixture member and outlives both
        // participants, which TearDown deletes.
        ASSERT_TRUE(PRESParticipant_setChannelHandler(DDS_DomainParticipant_get_presentation_participantI(receiver),
                                                      kChannel, kId, ReportHandler::handle, &handler));
        PRESParticipant_getGuid(DDS_DomainParticipant_get_presentation_participantI(reporter), &reporterGuid);
        // The writer belongs to the reporter's built-in endpoints, made when it was enabled; the
        // test borrows it and does not delete it.
        channel = DDS_ServiceRequestDataWriter_narrow(reporter->builtin.service_request_writer);
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override {
        for (DDS_DomainParticipant *p : {reporter, receiver}) {
            // TearDown also runs after a fatal failure in SetUp, when one or both participants may
            // be null.
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        // The factory is finalized last, after both participants are gone, because it cannot be
        // finalized while it still has participants.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A participant that knows the request type before it is enabled, so
    // that enabling it makes the service-request channel's endpoints.
    DDS_DomainParticipant *channelParticipant() {
        DDS_DomainParticipantFactoryQos fq;
        DDS_DomainParticipantFactoryQos_initialize(&fq);
        DDS_DomainParticipantFactory_get_qos(factory, &fq);
        // The factory is a process-wide singleton, so its setting is saved, switched off for one
        // creation and put back, even when the creation fails.
        const DDS_Boolean autoenable = fq.entity_factory.autoenable_created_entities;
        fq.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
        EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &fq), DDS_RETCODE_OK);
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        fq.entity_factory.autoenable_created_entities = autoenable;
        EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &fq), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&fq);
        if (p == nullptr) return nullptr;
        // Registration has to fall between creation and enabling; with automatic enabling left on,
        // the participant would already be enabled before the type was known.
        EXPECT_EQ(DDS_ServiceRequestTypeSupport_register_type(p, DDS_ServiceRequestTYPENAME), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
        return p;
    }

    // Sends the report about participant with these locators on the
    // reporter's channel writer.
    void send(const PRESGuid &participant, const std::vector<uint32_t> &ports) {
        // One node more than needed keeps the pool's limit above zero even for an empty port list;
        // three ports give a limit of four.
        CoreReport report(int32_t(ports.size()) + 1);
        report.sample.participantGuid = participant;
        for (uint32_t port : ports) report.add(port);
        ForwardedRequest request(report);
        ASSERT_NE(request.value, nullptr);
        ASSERT_EQ(DDS_ServiceRequestDataWriter_write(channel, request.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }

    template <typename Done>
    static bool await(Done done) {
        // Polls for about five seconds at most: 500 pauses of 10 ms. The condition is evaluated
        // once more for the result, so it must give the same answer when asked again.
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    ReportHandler handler;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *reporter = nullptr;
    DDS_DomainParticipant *receiver = nullptr;
    PRESGuid reporterGuid{};
    DDS_ServiceRequestDataWriter *channel = nullptr;
};

TEST_F(LocatorReachabilityChannel, AReportReachesTheOtherParticipantsCoreInOrder) {
    send(reporterGuid, {7410, 7411, 7400});
    ASSERT_TRUE(await([&] { return handler.count() == 1; }));
    std::lock_guard<std::mutex> lock(handler.mutex);
    EXPECT_EQ(handler.ports[0], (std::vector<uint32_t>{7410, 7411, 7400}));
    EXPECT_EQ(handler.participants[0].hostId, reporterGuid.hostId);
    EXPECT_EQ(handler.participants[0].appId, reporterGuid.appId);
    EXPECT_EQ(handler.participants[0].instanceId, reporterGuid.instanceId);
}

TEST_F(LocatorReachabilityChannel, AReportAboutAnotherParticipantNeverReachesTheCore) {
    qolvtest::LogCapture log;
    PRESGuid other = reporterGuid;
    // Exclusive-or with a non-zero mask flips some bits whatever the id is, so the result is sure
    // to differ from the reporter's own.
    other.instanceId ^= 0x5a5a5a5au;
    // The refused report goes first and a valid one follows. Waiting for both the refusal message
    // and the valid arrival shows that the first was examined and not merely delayed.
    send(other, {7500});
    send(reporterGuid, {7410});
    ASSERT_TRUE(await(
        [&] { return handler.count() == 1 && log.contains("report about another participant than its sender"); }));
    std::lock_guard<std::mutex> lock(handler.mutex);
    // Comparing the whole list also proves that nothing from port 7500 was handed to the handler.
    EXPECT_EQ(handler.ports, (std::vector<std::vector<uint32_t>>{{7410}}));
}

}  // namespace
