// The service layer: the core service from the QoS, its shutdown
// precondition and status listener, and the dispatchers of the built-in
// channels handing samples to the core participant's handlers.
#include <gtest/gtest.h>

#include <vector>

#include "infrastructure/entity_impl.h"
#include "layers_fixture.h"
#include "monitoring/monitoring_globals.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace {

using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// A channel sample as the test hands it to a dispatcher.
struct Sample {
    DDS_Long id;          // service id of a request
    const char *classId;  // class of a generic message
    bool valid;           // carries data
    bool keyAvailable;    // a request without data can be rebuilt from its key
    // When false, the view's info callback yields null, which is how a test presents a sample that
    // arrived without its metadata.
    bool hasInfo = true;
    DDS_SampleInfo info{};
};

// The view borrows the vector: it keeps its address and the count taken here, so the vector must
// outlive the view and must not change size while the view is in use. The callbacks are lambdas
// without captures, since only those convert to plain function pointers. They get the vector back
// through their first argument.
DDS_DomainParticipantChannelSamples viewOf(const std::vector<Sample> &samples) {
    DDS_DomainParticipantChannelSamples view{};
    view.samples = &samples;
    view.count = static_cast<DDS_Long>(samples.size());
    // The pointer handed out is the Sample itself, which is why the service id and class id
    // callbacks below can cast it straight back.
    view.sample = [](const void *s, DDS_Long i) -> const void * {
        return &(*static_cast<const std::vector<Sample> *>(s))[static_cast<size_t>(i)];
    };
    view.info = [](const void *s, DDS_Long i) -> const DDS_SampleInfo * {
        const Sample &sample = (*static_cast<const std::vector<Sample> *>(s))[static_cast<size_t>(i)];
        // Points into the vector's own element, so nothing is allocated and the pointer lives as
        // long as the vector.
        return sample.hasInfo ? &sample.info : nullptr;
    };
    view.valid_data = [](const void *s, DDS_Long i) -> DDS_Boolean {
        return (*static_cast<const std::vector<Sample> *>(s))[static_cast<size_t>(i)].valid;
    };
    // The request comes either from the sample callback or from key_value. Both yield a Sample, so
    // one cast serves both.
    view.service_id = [](const void *request) { return static_cast<const Sample *>(request)->id; };
    // The request pointer is written even when the result is false, so only the return value tells
    // whether the key could be turned into a request.
    view.key_value = [](void *, const void *s, DDS_Long i, const void **request) -> DDS_Boolean {
        const Sample &sample = (*static_cast<const std::vector<Sample> *>(s))[static_cast<size_t>(i)];
        *request = &sample;
        return sample.keyAvailable;
    };
    view.message_class_id = [](const void *message) { return static_cast<const Sample *>(message)->classId; };
    return view;
}

// Records what reaches a channel handler; fails with the reason it is given.
struct Handler {
    // Ids in order of arrival. The call is recorded before the handler decides to fail, so a
    // failing handler still shows that it was reached.
    std::vector<int32_t> ids;
    int failWith = ZUV_RESULT_OK;
    // Static, so that it fits the C callback type. The Handler registered as the callback's data
    // comes back as the first argument and must therefore live as long as dispatches can reach it.
    static int handle(void *data, int *reason, int32_t id, const void *sample, const void *info, REDAWorker *) {
        Handler *self = static_cast<Handler *>(data);
        EXPECT_NE(sample, nullptr);
        EXPECT_NE(info, nullptr);
        self->ids.push_back(id);
        // The reason is written only on failure. A successful call leaves the caller's variable as
        // it was.
        if (self->failWith != ZUV_RESULT_OK) {
            *reason = self->failWith;
            return 0;
        }
        return 1;
    }
};

// Gives each test its own participant with the presentation layer and the service built, in that
// order. A test that needs a different QoS from the start makes its own Layers instead.
class ServiceLayer : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the core
    // participant and the service without checking them again.
    void SetUp() override {
        ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
        ASSERT_EQ(layers.buildService(), DDS_RETCODE_OK);
    }
    // Declared before the layers because members are initialised in declaration order and the
    // layers are constructed from this value.
    Qos qos;
    Layers layers{qos.value, 70};
};

// Each row is one dispatch of a whole batch, checked by its result, its out-of-resources output
// and how many requests reached each of the two handlers.
TEST_F(ServiceLayer, ServiceRequestsGoToTheirHandlers) {
    Handler topicQuery;
    Handler reachability;
    // This handler fails on each call, which the fourth row uses to show that a failure does not
    // stop the batch: the topic query placed after it is still delivered, so both counts are 1.
    reachability.failWith = ZUV_RESULT_OUT_OF_RESOURCES;
    // Handlers are registered by channel name and service id. They stay registered for all rows,
    // so the loop clears what they recorded instead of registering them again.
    ASSERT_TRUE(PRESParticipant_setChannelHandler(layers.presentation.core, DDS_SERVICE_REQUEST_CHANNEL_NAME,
                                                  DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, Handler::handle, &topicQuery));
    ASSERT_TRUE(PRESParticipant_setChannelHandler(layers.presentation.core, DDS_SERVICE_REQUEST_CHANNEL_NAME,
                                                  DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID, Handler::handle,
                                                  &reachability));
    struct Case {
        std::vector<Sample> samples;
        bool result;
        DDS_Long outOfResources;
        size_t topicQueries;
        size_t reachabilities;
    } cases[] = {
        {{{DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, nullptr, true, false}}, true, 0, 1, 0},
        // A request disposed of: rebuilt from its key, or skipped when it cannot be.
        {{{DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, nullptr, false, true},
          {DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, nullptr, false, false}},
         true,
         0,
         1,
         0},
        // Replies of the monitoring library are not requests to this participant.
        {{{DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID, nullptr, true, false}}, true, 0, 0, 0},
        // A handler out of resources fails the dispatch and says so; the rest still go.
        {{{DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID, nullptr, true, false},
          {DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, nullptr, true, false}},
         false,
         1,
         1,
         1},
        // No handler for instance state requests in this participant.
        {{{DDS_INSTANCE_STATE_SERVICE_REQUEST_ID, nullptr, true, false}}, false, 0, 0, 0},
    };
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        const Case &c = cases[n];
        topicQuery.ids.clear();
        reachability.ids.clear();
        const DDS_DomainParticipantChannelSamples view = viewOf(c.samples);
        // Starts at -1, a value no row expects, so that an expected 0 proves the dispatcher wrote
        // the output.
        DDS_Long outOfResources = -1;
        // The comparison with 0 turns the DDS boolean into a bool, so it can be matched with the
        // row's result.
        EXPECT_EQ(DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(layers.participant(), &outOfResources,
                                                                                  nullptr, &view) != 0,
                  c.result)
            << n;
        EXPECT_EQ(outOfResources, c.outOfResources) << n;
        EXPECT_EQ(topicQuery.ids.size(), c.topicQueries) << n;
        EXPECT_EQ(reachability.ids.size(), c.reachabilities) << n;
    }
}

// Dispatches the same command twice, first with the participant untracked and then with a
// monitoring handle set. Both times the dispatch succeeds silently and the handler registered for
// that very id is not called.
TEST_F(ServiceLayer, MonitoringCommandsWithoutTheMonitoringLibrary) {
    Handler handler;
    ASSERT_TRUE(PRESParticipant_setChannelHandler(layers.presentation.core, DDS_SERVICE_REQUEST_CHANNEL_NAME,
                                                  DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID, Handler::handle,
                                                  &handler));
    // A named vector rather than a temporary, because the view keeps its address for both
    // dispatches.
    const std::vector<Sample> command{{DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID, nullptr, true, false}};
    const DDS_DomainParticipantChannelSamples view = viewOf(command);
    DDS_Long outOfResources = -1;
    {
        // With monitoring off there is no one to run it: taken, nothing logged.
        qolvtest::LogCapture log;
        EXPECT_TRUE(DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(layers.participant(),
                                                                                    &outOfResources, nullptr, &view));
        EXPECT_EQ(log.size(), 0u);
    }
    // A participant the monitoring library tracks leaves the command to it.
    DDS_Entity *entity = reinterpret_cast<DDS_Entity *>(layers.participant());
    // Any handle other than nil makes the participant count as tracked. It is written straight
    // into the entity, so no monitoring library has to be loaded.
    entity->monitoring_resource_handle = {reinterpret_cast<void *>(7), 1, 1};
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(layers.participant(), &outOfResources,
                                                                                nullptr, &view));
    EXPECT_EQ(log.size(), 0u);
    // Covers both dispatches, since the handler's record is not cleared between them.
    EXPECT_TRUE(handler.ids.empty()) << "commands never reach the core's handlers";
    // Put back to nil before the fixture takes the participant down, so the teardown does not meet
    // a handle that nobody issued.
    entity->monitoring_resource_handle = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
}

// First checks the mapping from class name to number, then that the dispatcher picks the handler
// registered under that number.
TEST_F(ServiceLayer, GenericMessagesGoByTheNumberOfTheirClass) {
    // Number 0 stands for a class that is not known. The whole name has to match: "dds.sec.auth"
    // gives 1, while "dds.sec.auth.extra" gives 0, as do the empty string and null.
    struct Number {
        const char *classId;
        DDS_Long number;
    } numbers[] = {{"dds.sec.auth", 1},
                   {"com.zuv.sec.auth.request", 2},
                   {"dds.sec.participant_crypto_tokens", 3},
                   {"dds.sec.datareader_crypto_tokens", 5},
                   {"dds.sec.key_revision_tokens", 7},
                   {"dds.sec.identity_credential_token", 9},
                   {"dds.sec.auth.extra", 0},
                   {"", 0},
                   {nullptr, 0}};
    for (const Number &n : numbers) {
        EXPECT_EQ(DDS_DomainParticipantGenericMessageDispatcher_classNumberI(n.classId), n.number)
            << (n.classId != nullptr ? n.classId : "(null)");
    }

    // These two are registered under numbers 1 and 0, so a message of an unknown class still has a
    // handler to go to.
    Handler auth;
    Handler unknown;
    ASSERT_TRUE(PRESParticipant_setChannelHandler(layers.presentation.core, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME,
                                                  1, Handler::handle, &auth));
    ASSERT_TRUE(PRESParticipant_setChannelHandler(layers.presentation.core, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME,
                                                  0, Handler::handle, &unknown));
    // The ids are all 0 and play no part here: the handler receives the class number instead,
    // which is why the first message is recorded as 1.
    const std::vector<Sample> messages{{0, "dds.sec.auth", true, false},
                                       {0, "dds.sec.auth", false, false},  // no data: nothing to hand over
                                       {0, "someone.else", true, false}};
    DDS_DomainParticipantChannelSamples view = viewOf(messages);
    // The message without data is passed over without failing the batch, so the result is still
    // true and each handler ends up with exactly one id.
    EXPECT_TRUE(DDS_DomainParticipantGenericMessageDispatcher_dispatchSampleI(layers.participant(), &view));
    EXPECT_EQ(auth.ids, std::vector<int32_t>{1});
    EXPECT_EQ(unknown.ids, std::vector<int32_t>{0});

    std::vector<Sample> withoutInfo{{0, "dds.sec.auth", true, false}};
    // Only the metadata is taken away; the message still has data and a known class, so the
    // failure can come from nothing else.
    withoutInfo[0].hasInfo = false;
    view = viewOf(withoutInfo);
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_DomainParticipantGenericMessageDispatcher_dispatchSampleI(layers.participant(), &view));
    EXPECT_TRUE(log.contains("info"));
    // Still the one message from the dispatch before, so the sample without metadata was not
    // handed over.
    EXPECT_EQ(auth.ids.size(), 1u);
}

// The precondition is worked out anew at each call: met without groups, not met while one exists,
// and met again once it is removed.
TEST_F(ServiceLayer, OutstandingGroupsBlockTheShutdown) {
    EXPECT_EQ(DDS_DomainParticipantService_checkShutdownPrecondition(&layers.service, layers.worker), DDS_RETCODE_OK);
    ASSERT_TRUE(PRESPsService_addGroup(layers.service.service, PRES_ENTITY_KIND_WRITER_GROUP, 1));
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantService_checkShutdownPrecondition(&layers.service, layers.worker),
                  DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("service has outstanding publisher/subscriber"));
    }
    // Takes the same kind and number as the call that added the group, which leaves the service
    // with none.
    ASSERT_TRUE(PRESPsService_removeGroup(layers.service.service, PRES_ENTITY_KIND_WRITER_GROUP, 1));
    EXPECT_EQ(DDS_DomainParticipantService_checkShutdownPrecondition(&layers.service, layers.worker), DDS_RETCODE_OK);
}

// Follows the listener through its whole life, comparing what the core service reports with the
// pointer kept in the service layer.
TEST_F(ServiceLayer, StatusListenerIsInstalledReplacedAndRemoved) {
    EXPECT_EQ(PRESPsService_getStatusListener(layers.service.service), nullptr);
    ASSERT_EQ(DDS_DomainParticipantService_set_status_listener(&layers.service, layers.participant(), layers.worker),
              DDS_RETCODE_OK);
    // Used only until the listener is set a second time. After that the test reads the current
    // pointer again rather than rely on this one.
    const PRESPsServiceStatusListener *first = PRESPsService_getStatusListener(layers.service.service);
    ASSERT_NE(first, nullptr);
    // The participant is the listener's data, so the hooks get it back as their first argument.
    EXPECT_EQ(first->listenerData, layers.participant());
    EXPECT_EQ(first->onNewMatchingPair, DDS_DomainParticipantMonitoring_onNewMatchingPair);
    EXPECT_EQ(first->onDeletedWriterLocatorPair, DDS_DomainParticipantMonitoring_onDeletedWriterLocatorPair);
    // Without the monitoring glue the hooks do nothing.
    first->onNewMatchingPair(first->listenerData, nullptr, nullptr);

    ASSERT_EQ(DDS_DomainParticipantService_set_status_listener(&layers.service, layers.participant(), layers.worker),
              DDS_RETCODE_OK);
    // After a replacement the core service must hold the same listener that the layer remembers,
    // or a later removal would act on a stale one.
    EXPECT_EQ(PRESPsService_getStatusListener(layers.service.service), layers.service.status_listener);
    ASSERT_EQ(DDS_DomainParticipantService_unset_status_listener(&layers.service, layers.worker), DDS_RETCODE_OK);
    EXPECT_EQ(PRESPsService_getStatusListener(layers.service.service), nullptr);
    EXPECT_EQ(layers.service.status_listener, nullptr);
    // Removing a listener that is not there succeeds, so a teardown may call this without checking
    // first.
    EXPECT_EQ(DDS_DomainParticipantService_unset_status_listener(&layers.service, layers.worker), DDS_RETCODE_OK);
}

// Does not use the fixture, because the bucket count must be in the QoS before the layers are
// constructed and built from it.
TEST(Service, QosRoundTripAndImmutableResourceLimits) {
    Qos qos;
    qos.value.resource_limits.local_writer_hash_buckets = 33;
    Layers layers(qos.value, 71);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.buildService(), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantService_enable(&layers.service, layers.worker), DDS_RETCODE_OK);
    EXPECT_TRUE(PRESPsService_isEnabled(layers.service.service));

    Qos read;
    DDS_DomainParticipantService_get_qos(&layers.service, &read.value);
    EXPECT_EQ(read.value.resource_limits.local_writer_hash_buckets, 33);
    // The two string limits are passed beside the QoS. Both calls below use the same values, so
    // the bucket count is what decides between them.
    const DDS_Long writerMax = qos.value.resource_limits.writer_property_string_max_length;
    const DDS_Long readerMax = qos.value.resource_limits.reader_property_string_max_length;
    // Setting the values already in force is accepted even on an enabled service. Only a
    // difference is refused, here 34 buckets against 33.
    EXPECT_EQ(DDS_DomainParticipantService_set_qos(&layers.service, &qos.value, writerMax, readerMax), DDS_RETCODE_OK);
    Qos changed;
    changed.value.resource_limits.local_writer_hash_buckets = 34;
    EXPECT_EQ(DDS_DomainParticipantService_set_qos(&layers.service, &changed.value, writerMax, readerMax),
              DDS_RETCODE_IMMUTABLE_POLICY);
}

}  // namespace
