// The participant QoS into and out of the core's participant, service,
// discovery, liveliness, locator-ping and plug-in manager records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "fake_participant.h"
#include "participant_qos_fixture.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "test_support.h"

using pqostest::FakeParticipant;
using pqostest::invalidPropertyMessage;
using pqostest::marked;
using pqostest::ParticipantQos;
using pqostest::setStrings;

namespace {

using Qos = DDS_DomainParticipantQos;

// The resource-binding test both sets this property and builds the expected error text from it
// through invalidPropertyMessage, so the name has to match what the translation reads.
const char *const kBinding = "dds.participant.receiver_pool.enable_resource_binding";
const char *const kOptimization = "dds.participant.discovery_config.enable_rtps_discovery_optimization";

// A core participant record as the presentation layer hands it over: its
// partition has a buffer, its variable parts are empty.
struct CoreParticipantRecord {
    // Zeroed before use, so the destructor's release of the property part works on defined values
    // even if a test fails before or during its translation.
    PRESParticipantProperty p;
    char partition[256] = {};
    CoreParticipantRecord() {
        std::memset(static_cast<void *>(&p), 0, sizeof p);
        // The joined partition names have to fit this 256-byte buffer, which is why one partition
        // name of 300 characters makes the translation fail further down.
        p.partition = {partition, sizeof partition, 0};
    }
    // Releases what a translation into the record allocated.
    ~CoreParticipantRecord() { DDS_PropertyQosPolicy_finalize_presentation_policyI(&p.property); }
    // A copy would still point at the partition buffer of the original, and both destructors would
    // release the same property part.
    CoreParticipantRecord(const CoreParticipantRecord &) = delete;
    CoreParticipantRecord &operator=(const CoreParticipantRecord &) = delete;
};

// An absent property means bound, "false" unbinds, "TRUE" shows that upper case is accepted, and
// "abc" fails the whole translation and logs the property's name.
TEST(ParticipantQosToCore, ResourceBindingFollowsItsProperty) {
    struct BindingCase {
        const char *value;  // null: absent
        bool translated;
        bool bound;
    };
    const BindingCase table[] = {
        {nullptr, true, true}, {"false", true, false}, {"TRUE", true, true}, {"abc", false, false}};
    for (const BindingCase &c : table) {
        ParticipantQos q;
        q.q.receiver_pool.is_timestamp_enabled = DDS_BOOLEAN_FALSE;
        if (c.value != nullptr) q.addProperty(kBinding, c.value);
        CoreParticipantRecord core;
        // The binding bit starts as the opposite of what is expected, so a translation that leaves
        // the flags alone cannot pass. For "false" the bit is set beforehand and has to be
        // cleared; for "TRUE" it starts clear and has to be set.
        core.p.facade.receiverPool.flags = c.bound ? 0 : PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p) != 0, c.translated)
            << (c.value ? c.value : "absent");
        // After a refused value the flags have no expected content, so just the message is
        // checked.
        if (!c.translated) {
            EXPECT_TRUE(log.contains(invalidPropertyMessage(kBinding)));
            continue;
        }
        EXPECT_EQ((core.p.facade.receiverPool.flags & PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING) != 0, c.bound);
        // Switching timestamps off sets a second bit in the same word, which shows that handling
        // one flag does not wipe out the other.
        EXPECT_NE(core.p.facade.receiverPool.flags & PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP, 0u);
    }
}

TEST(ParticipantQosToCore, ReservedPortMaskSetsTheUserUnicastFlag) {
    // The bit of value 4 decides: 7 (binary 111) and 0xf (1111) contain it and give 0, while 3
    // (011) lacks it and gives 1. The extra bit in 0xf makes no difference.
    for (const auto &[mask, unreserved] : {std::pair{7u, 0}, std::pair{3u, 1}, std::pair{0xfu, 0}}) {
        ParticipantQos q;
        q.q.wire_protocol.rtps_reserved_port_mask = mask;
        CoreParticipantRecord core;
        ASSERT_TRUE(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p));
        EXPECT_EQ(core.p.userUnicastPortUnreserved, unreserved) << mask;
    }
}

// Names, user data and properties reach the record by reference; the
// domain tag refers into the record's own property sequence.
TEST(ParticipantQosToCore, VariablePartsAreReferencesIntoTheQos) {
    // Declared first and therefore destroyed last, after the QoS and the records have released
    // what they hold.
    qolvtest::HeapCheck heap;
    ParticipantQos q;
    q.q.participant_name.name = DDS_String_dup("sensor");
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.q.user_data.value, 4, 4));
    setStrings(&q.q.partition.name, {"A", "B"});
    q.addProperty("dds.domain_participant.domain_tag", "");
    {
        // This record lives in its own scope because it refers to strings the QoS owns; it is gone
        // before the properties are changed below.
        CoreParticipantRecord core;
        const char *previous = "previous";
        // A non-null starting value tells "left alone" apart from "set to null".
        core.p.domainTag = previous;
        ASSERT_TRUE(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p));
        EXPECT_EQ(core.p.domainTag, previous);  // an empty tag changes nothing
        // EXPECT_EQ on char pointers compares addresses, not text, so this holds just when the
        // record shares the QoS's string instead of copying it.
        EXPECT_EQ(core.p.entityName.name, q.q.participant_name.name);
        EXPECT_EQ(core.p.entityName.roleName, nullptr);
        EXPECT_EQ(core.p.userData.pointer, DDS_OctetSeq_get_contiguous_buffer(&q.q.user_data.value));
        EXPECT_EQ(core.p.userData.length, 4u);
        // The partition names are the exception to sharing: they are joined with commas into the
        // buffer the record brought along.
        EXPECT_STREQ(core.p.partition.name, "A,B");
        EXPECT_EQ(core.p.securityEnabled, 0);
    }
    q.addProperty("dds.domain_participant.domain_tag", "lab");
    // Naming a security plug-in to load turns securityEnabled from the 0 seen above to 1.
    q.addProperty("com.zuv.serv.load_plugin", "com.zuv.sec");
    CoreParticipantRecord core;
    ASSERT_TRUE(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p));
    ASSERT_NE(core.p.domainTag, nullptr);
    EXPECT_STREQ(core.p.domainTag, "lab");
    // The text "lab" alone would not show where the tag lives, so the loop looks for an element
    // whose value has the very same address. The tag is therefore valid just as long as the
    // record's property sequence is.
    bool inSequence = false;
    for (uint32_t i = 0; i < core.p.property.length; ++i)
        inSequence |= core.p.property.element[i].value == core.p.domainTag;
    EXPECT_TRUE(inSequence);
    EXPECT_EQ(core.p.securityEnabled, 1);
}

// Each case spoils one policy of a fresh QoS, so the logged message identifies the step that gave
// up. The three changes are a user object with -4 in it, a partition name of 300 characters for a
// 256-byte buffer, and a service kind outside the values used elsewhere.
TEST(ParticipantQosToCore, FailingPoliciesStopTheTranslation) {
    struct FailCase {
        const char *message;
        // Takes the bare QoS, not the fixture wrapper, so a case can alter whichever policy it
        // needs.
        std::function<void(Qos &)> change;
    };
    const FailCase table[] = {
        {"ERROR: Failed to set UserObject Qos could not be converted",
         [](Qos &q) {
             q.user_object.flow_controller_user_object = {-4, 8};
         }},
        {"ERROR: Failed to set partition cannot be converted",
         [](Qos &q) { setStrings(&q.partition.name, {std::string(300, 'p').c_str()}); }},
        {"ERROR: Failed to copy Service QoS Policy",
         [](Qos &q) { q.service.kind = static_cast<DDS_ServiceQosPolicyKind>(42); }},
    };
    for (const FailCase &c : table) {
        ParticipantQos q;
        c.change(q.q);
        CoreParticipantRecord core;
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p)) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

// Every member the record carries both ways comes back as it went.
TEST(ParticipantQosToCore, RecordReadBackEqualsTheQos) {
    // Outlives both QoS objects and the record, whose destructors run before its own.
    qolvtest::HeapCheck heap;
    ParticipantQos a;
    // One octet in the middle of three gets a recognisable value, so content as well as length has
    // to survive the trip.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&a.q.user_data.value, 3, 3));
    DDS_OctetSeq_get_contiguous_buffer(&a.q.user_data.value)[1] = 0x7f;
    a.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    a.q.wire_protocol.rtps_host_id = 0x0a000001;
    a.q.wire_protocol.rtps_app_id = 0x22;
    a.q.wire_protocol.rtps_instance_id = 0x33;
    a.q.wire_protocol.rtps_auto_id_kind = DDS_RTPS_AUTO_ID_FROM_MAC;
    a.q.wire_protocol.compute_crc = DDS_BOOLEAN_TRUE;
    a.q.event.initial_count = 64;
    a.q.event.thread.priority = 5;
    a.q.receiver_pool.max_receive_threads = 12;
    a.q.receiver_pool.is_timestamp_enabled = DDS_BOOLEAN_FALSE;
    a.q.database.shutdown_cleanup_period = {0, 50000000};
    a.q.discovery_config.participant_liveliness_lease_duration = {40, 0};
    a.q.discovery_config.enabled_builtin_channels = 0x1;
    a.q.resource_limits.participant_user_data_max_length = 512;
    a.q.resource_limits.topic_data_max_length = 300;
    a.addProperty("my.switch", "on", true);
    a.q.participant_name.name = DDS_String_dup("sensor");
    a.q.participant_name.role_name = DDS_String_dup("edge");
    a.q.service.kind = DDS_MIRUNDA_SERVICE_QOS;
    // Just the address of this variable travels through the record; the test never reads its
    // value. Being static, it outlives each object that holds the pointer.
    static int pluginData;
    a.q.type_support = {&pluginData, DDS_ZERO_CDR_PADDING};
    setStrings(&a.q.partition.name, {"P1", "P*"});

    // Declared after the QoS it is filled from, and so destroyed before it: the record keeps
    // references to strings and octets that the QoS owns.
    CoreParticipantRecord core;
    // The growth of the remote-endpoint pool is the core's own (the
    // translation leaves it and reads it back into both remote allocations).
    core.p.remoteEndpoints.pool.increment = a.q.resource_limits.remote_writer_allocation.incremental_count;
    ASSERT_TRUE(DDS_DomainParticipantQos_to_participant_property(&a.q, &core.p));
    // The second QoS gets its values from the record alone, so the comparisons below cover both
    // directions of the translation at once.
    ParticipantQos b;
    qolvtest::LogCapture log;
    DDS_DomainParticipantQos_from_participant_property(&b.q, &core.p);
    // No return code is looked at for the read-back; an empty log is the sign that none of its
    // steps complained.
    EXPECT_EQ(log.size(), 0u);
    EXPECT_TRUE(DDS_UserDataQosPolicy_equals(&a.q.user_data, &b.q.user_data));
    EXPECT_TRUE(DDS_EntityFactoryQosPolicy_equals(&a.q.entity_factory, &b.q.entity_factory));
    EXPECT_TRUE(DDS_WireProtocolQosPolicy_equals(&a.q.wire_protocol, &b.q.wire_protocol));
    EXPECT_TRUE(DDS_DomainParticipantResourceLimitsQosPolicy_equals(&a.q.resource_limits, &b.q.resource_limits));
    EXPECT_TRUE(DDS_EventQosPolicy_equals(&a.q.event, &b.q.event));
    EXPECT_TRUE(DDS_ReceiverPoolQosPolicy_equals(&a.q.receiver_pool, &b.q.receiver_pool));
    EXPECT_TRUE(DDS_DatabaseQosPolicy_equals(&a.q.database, &b.q.database));
    EXPECT_TRUE(DDS_DiscoveryConfigQosPolicy_equals(&a.q.discovery_config, &b.q.discovery_config));
    EXPECT_TRUE(DDS_PropertyQosPolicy_equals(&a.q.property, &b.q.property, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(DDS_EntityNameQosPolicy_equals(&a.q.participant_name, &b.q.participant_name));
    EXPECT_TRUE(DDS_ServiceQosPolicy_equals(&a.q.service, &b.q.service));
    EXPECT_TRUE(DDS_TypeSupportQosPolicy_equals(&a.q.type_support, &b.q.type_support));
    EXPECT_TRUE(DDS_PartitionQosPolicy_equals(&a.q.partition, &b.q.partition));
    // User objects come back as the totals the core holds.
    EXPECT_EQ(b.q.user_object.participant_user_object.size, core.p.participantUserObjectSize);
    EXPECT_EQ(b.q.user_object.topic_user_object.alignment, core.p.topicUserObjectAlignment);
}

// Reading back from the core: the record's buffers are sized first and
// released afterwards, whatever the core wrote into them.
TEST(ParticipantQosFromCore, SetupSizesTheBuffersAndFinalizeReleasesThem) {
    qolvtest::HeapCheck heap;
    {
        ParticipantQos q;
        CoreParticipantRecord core;
        // The expectations below show where the sizes go: 64 is the room for user data and 4 the
        // number of property elements.
        ASSERT_EQ(DDS_DomainParticipantQos_setup_presentation_qosI(&q.q, &core.p, 64, 4, 100), DDS_RETCODE_OK);
        EXPECT_GE(core.p.userData.maximum, 64u);
        // The user data buffer belongs to the QoS's own sequence, so what the core writes through
        // the record lands directly in the QoS.
        EXPECT_EQ(core.p.userData.pointer, DDS_OctetSeq_get_contiguous_buffer(&q.q.user_data.value));
        EXPECT_EQ(core.p.property.maximum, 4u);
        ASSERT_NE(core.p.entityName.name, nullptr);
        ASSERT_NE(core.p.entityName.roleName, nullptr);
        // Stands in for the core filling the record: setup has allocated the name buffer, and the
        // nine characters plus terminator are written into it in place.
        std::strcpy(core.p.entityName.name, "from-core");
        core.p.userData.length = 2;
        core.p.userData.pointer[0] = 9;
        DDS_DomainParticipantQos_from_participant_property(&q.q, &core.p);
        EXPECT_STREQ(q.q.participant_name.name, "from-core");
        // The sequence takes the length the core reported, 2, and not the 64 octets it was sized
        // for.
        EXPECT_EQ(DDS_OctetSeq_get_length(&q.q.user_data.value), 2);
        EXPECT_EQ(DDS_DomainParticipantQos_finalize_presentation_qosI(&core.p), DDS_RETCODE_OK);
        EXPECT_EQ(core.p.entityName.name, nullptr);
        // The null pointer matters to the record's destructor, which finalizes the property part a
        // second time.
        EXPECT_EQ(core.p.property.element, nullptr);
    }
    // Out of memory at any step: the step's code, nothing leaked once
    // finalized.
    int refused = 0;
    // The run number selects the allocation that is made to fail. Once it exceeds the number of
    // allocations setup makes, the call succeeds, so success is not an error in the later runs.
    for (uint64_t n = 1; n < 20; ++n) {
        ParticipantQos q(false);
        CoreParticipantRecord core;
        DDS_ReturnCode_t rc;
        {
            qolvtest::LogCapture log;
            // Armed after the QoS and the record are built and disarmed at the end of this scope,
            // so the refusal hits setup alone and not the clean-up that follows.
            qolvtest::FailAllocation fail(n);
            rc = DDS_DomainParticipantQos_setup_presentation_qosI(&q.q, &core.p, 64, 4, 100);
        }
        refused += rc != DDS_RETCODE_OK;
        // Called after failed setups too: a record that was filled halfway has to be releasable.
        DDS_DomainParticipantQos_finalize_presentation_qosI(&core.p);
    }
    // Guards against a loop that passes without having refused anything: at least three of the
    // nineteen runs must have hit an allocation inside setup.
    EXPECT_GE(refused, 3);
}

// Writes the service part of one QoS into the core record, reads it into another, and uses that
// pair to check the comparison function and its log messages.
TEST(ParticipantQosToCore, ServiceRecordAndItsComparison) {
    qolvtest::HeapCheck heap;
    ParticipantQos a, b;
    a.q.resource_limits.local_writer_allocation = {5, 50, 5};
    a.q.user_object.data_writer_user_object = {32, 16};
    a.q.discovery_config.max_liveliness_loss_detection_period = {20, 0};
    PRESServiceProperty service = marked<PRESServiceProperty>();
    ASSERT_EQ(DDS_DomainParticipantQos_to_service_property(&a.q, &service), DDS_RETCODE_OK);
    DDS_DomainParticipantQos_from_service_property(&b.q, &service);
    EXPECT_TRUE(DDS_DomainParticipantQos_is_service_qos_equal(&a.q, &b.q));
    EXPECT_EQ(b.q.discovery_config.max_liveliness_loss_detection_period.sec, 20);

    const DDS_UnsignedLong mask = DDSLog_g_instrumentationMask;
    // The "!equal" messages checked below are looked for with the warning level switched on. The
    // mask is global, so the old value is put back afterwards; the checks in between are EXPECTs,
    // which do not leave the function early.
    DDSLog_g_instrumentationMask = mask | DDS_LOG_LEVEL_WARN;
    qolvtest::LogCapture log;
    b.q.resource_limits.local_writer_allocation.initial_count = 6;
    EXPECT_FALSE(DDS_DomainParticipantQos_is_service_qos_equal(&a.q, &b.q));
    EXPECT_TRUE(log.contains("!equal resource_limits"));
    // Makes the resource limits equal again, so the user object is the one difference left for the
    // next comparison to report.
    b.q.resource_limits.local_writer_allocation.initial_count = 5;
    // Differs from the other QoS's {32, 16} in the first member alone, which is enough to make the
    // two unequal.
    b.q.user_object.data_writer_user_object = {8, 16};
    EXPECT_FALSE(DDS_DomainParticipantQos_is_service_qos_equal(&a.q, &b.q));
    EXPECT_TRUE(log.contains("!equal user_object"));
    DDSLog_g_instrumentationMask = mask;

    // A limit of 300 is refused at the resource-limits step. Going back to 256 lets the next call
    // get past that step and fail on the user object instead.
    a.q.resource_limits.max_partition_cumulative_characters = 300;
    EXPECT_EQ(DDS_DomainParticipantQos_to_service_property(&a.q, &service), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("ERROR: Failed to set resource_limits"));
    a.q.resource_limits.max_partition_cumulative_characters = 256;
    a.q.user_object.data_reader_user_object = {-1, 8};
    EXPECT_EQ(DDS_DomainParticipantQos_to_service_property(&a.q, &service), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("ERROR: Failed to set UserObject QoS could not be converted"));
}

// Finalizes the participant factory after each discovery test and checks the result. TearDown runs
// once the test body has returned, so any FakeParticipant local to it is already destroyed.
class ParticipantQosDiscovery : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }
};

TEST_F(ParticipantQosDiscovery, BaseRecordTakesTheSharedPartsAndTheOptimizationSwitch) {
    // The first pair spells out its type because the braced pairs after it cannot be deduced on
    // their own. "abc" gives 0 and the call still succeeds, unlike the resource-binding property,
    // where the same text fails the translation.
    for (const auto &[value, expected] : {std::pair<const char *, int>{nullptr, 0}, {"true", 1}, {"abc", 0}}) {
        ParticipantQos q;
        q.q.discovery.metatraffic_transport_priority = 7;
        q.q.type_support.cdr_padding_kind = DDS_NOT_SET_CDR_PADDING;
        if (value != nullptr) q.addProperty(kOptimization, value);
        auto base = marked<DISCSimpleParticipantDiscoveryBasePluginProperty>();
        ASSERT_EQ(DDS_DomainParticipantQos_to_spdp_base_property(&q.q, &base, nullptr), DDS_RETCODE_OK);
        EXPECT_EQ(base.rtpsDiscoveryOptimization, expected) << (value ? value : "absent");
        EXPECT_EQ(base.transportPriority, 7);
        // A padding kind left as not set reaches the record as 1.
        EXPECT_EQ(base.cdrPaddingKind, 1);
        EXPECT_EQ(base.builtinData.participantUserDataMaxLength, 256);
    }
    ParticipantQos tooMany;
    // A single transport name of 200 characters is enough to make the discovery step fail; the
    // number of names plays no part.
    setStrings(&tooMany.q.discovery.enabled_transports, {std::string(200, 'x').c_str()});
    auto base = marked<DISCSimpleParticipantDiscoveryBasePluginProperty>();
    qolvtest::LogCapture log;
    EXPECT_NE(DDS_DomainParticipantQos_to_spdp_base_property(&tooMany.q, &base, nullptr), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("ERROR: Failed to set discovery QoS"));
}

TEST_F(ParticipantQosDiscovery, ParticipantDiscoveryNeedsTheCoreParticipant) {
    ParticipantQos q;
    // The last argument creates a handle without a core participant. It has to be rejected just
    // like the null handle it shares the loop with.
    FakeParticipant without(1, 2, 3, false);
    for (DDS_DomainParticipant *participant : {static_cast<DDS_DomainParticipant *>(nullptr), without.handle()}) {
        auto spdp = marked<DISCSimpleParticipantDiscoveryPluginProperty>();
        const auto before = spdp;
        auto spdp2 = marked<DISCSimpleParticipantDiscoveryPlugin2Property>();
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantQos_to_spdp_property(&q.q, &spdp, participant), DDS_RETCODE_ERROR);
        EXPECT_EQ(DDS_DomainParticipantQos_to_spdp2_property(&q.q, &spdp2, participant), DDS_RETCODE_ERROR);
        // Two, because each of the two translations logs the message once.
        EXPECT_EQ(log.count("ERROR: Failed to get pres participant"), 2u);
        // Compared byte by byte: the failed call must leave the caller's record exactly as it was.
        EXPECT_EQ(std::memcmp(&spdp, &before, sizeof spdp), 0);
    }

    FakeParticipant participant(0x0a0b0c0d, 0x11, 0x22);
    q.q.discovery.metatraffic_transport_priority = 3;
    auto spdp = marked<DISCSimpleParticipantDiscoveryPluginProperty>();
    ASSERT_EQ(DDS_DomainParticipantQos_to_spdp_property(&q.q, &spdp, participant.handle()), DDS_RETCODE_OK);
    EXPECT_EQ(spdp.hostId, 0x0a0b0c0du);
    EXPECT_EQ(spdp.appId, 0x11u);
    EXPECT_EQ(spdp.instanceId, 0x22u);
    EXPECT_EQ(spdp.simpleParticipantDiscovery, 1);
    EXPECT_EQ(spdp.base.transportPriority, 3);
    // The one metatraffic priority is written in two places, the shared base part and the writer
    // of participant state.
    EXPECT_EQ(spdp.participantStateWriter.transportPriority, 3);
    // With the publish mode left as constructed, no flow controller is attached.
    EXPECT_EQ(spdp.participantStateWriter.publishMode.flowController, nullptr);

    auto spdp2 = marked<DISCSimpleParticipantDiscoveryPlugin2Property>();
    ASSERT_EQ(DDS_DomainParticipantQos_to_spdp2_property(&q.q, &spdp2, participant.handle()), DDS_RETCODE_OK);
    EXPECT_EQ(spdp2.hostId, 0x0a0b0c0du);
    EXPECT_EQ(spdp2.instanceId, 0x22u);
    EXPECT_EQ(spdp2.base.transportPriority, 3);
}

// A property that is present and readable overrides the value from the discovery configuration; an
// absent or unreadable one falls back without failing the call.
TEST_F(ParticipantQosDiscovery, EndpointDiscoveryReadsItsSerializationProperties) {
    struct SedpCase {
        const char *threshold;
        const char *algorithm;
        // A marker for the table alone; the check replaces it with the 1234 set in the discovery
        // configuration.
        int32_t expectedThreshold;  // -2: the discovery configuration's
        int32_t expectedAlgorithm;
    };
    // The second row yields 4096 and 2 from its properties. The first and third rows both end with
    // 1234 and -1, so "abc" is treated as if the property were absent.
    const SedpCase table[] = {{nullptr, nullptr, -2, -1}, {"4096", "2", 4096, 2}, {"abc", "abc", -2, -1}};
    for (const SedpCase &c : table) {
        ParticipantQos q;
        q.q.discovery_config.endpoint_type_object_lb_serialization_threshold = 1234;
        if (c.threshold != nullptr) {
            q.addProperty("dds.participant.discovery_config.endpoint_type_object_lb_serialization_threshold",
                          c.threshold);
        }
        if (c.algorithm != nullptr) {
            q.addProperty("dds.participant.discovery_config.endpoint_type_object_lb_serialization_algorithm",
                          c.algorithm);
        }
        // Here the switch is turned on with "1", where the base-record test uses "true"; both are
        // accepted.
        q.addProperty(kOptimization, "1");
        auto sedp = marked<DISCSimpleEndpointDiscoveryPluginProperty>();
        ASSERT_EQ(DDS_DomainParticipantQos_to_sedp_property(&q.q, &sedp, nullptr), DDS_RETCODE_OK);
        EXPECT_EQ(sedp.typeObjectLbSerializationThreshold, c.expectedThreshold == -2 ? 1234 : c.expectedThreshold);
        EXPECT_EQ(sedp.typeObjectLbSerializationAlgorithm, c.expectedAlgorithm);
        EXPECT_EQ(sedp.rtpsDiscoveryOptimization, 1);
        EXPECT_EQ(sedp.cdrPaddingKind, DDS_AUTO_CDR_PADDING);
        EXPECT_EQ(sedp.builtinData.maxPartitions, 64);
    }
    // A controller no participant has fails the endpoint-discovery record.
    ParticipantQos q;
    q.q.discovery_config.publication_writer_publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    // The QoS owns this string from here on, hence the duplicate instead of a literal.
    q.q.discovery_config.publication_writer_publish_mode.flow_controller_name = DDS_String_dup("nowhere");
    auto sedp = marked<DISCSimpleEndpointDiscoveryPluginProperty>();
    qolvtest::LogCapture log;
    // The flow controller's failure comes back with its own code, not the general
    // DDS_RETCODE_ERROR that the participant records return for a missing core participant.
    EXPECT_EQ(DDS_DomainParticipantQos_to_sedp_property(&q.q, &sedp, nullptr), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("ERROR: Failed to set discoveryConfig QoS"));
}

TEST(ParticipantQosToCore, LivelinessLocatorPingAndPluginManager) {
    ParticipantQos q;
    q.q.discovery.metatraffic_transport_priority = 9;
    setStrings(&q.q.discovery.enabled_transports, {"udpv4", "shmem"});
    q.q.discovery.enable_endpoint_discovery = DDS_BOOLEAN_FALSE;
    q.q.discovery_config.endpoint_plugin_redundancy_level = 2;
    q.q.type_support.cdr_padding_kind = DDS_ZERO_CDR_PADDING;

    auto liveliness = marked<PRESLivelinessProperty>();
    DDS_DomainParticipantQos_to_liveliness_property(&q.q, &liveliness);
    EXPECT_EQ(liveliness.transportPriority, 9);
    EXPECT_STREQ(liveliness.aliasList, "udpv4,shmem");
    EXPECT_EQ(liveliness.cdrPaddingKind, 0);
    // No property has been added yet, so this is the default: the optimization is on.
    EXPECT_EQ(liveliness.optimizeAutomaticLiveliness, 1);
    EXPECT_EQ(liveliness.interParticipantDataMaxLength, q.q.resource_limits.inter_participant_data_max_length);

    // Every step runs whatever the earlier ones did.
    qolvtest::LogCapture log;
    setStrings(&q.q.discovery.enabled_transports, {std::string(200, 'x').c_str()});
    q.addProperty("dds.domain_participant.liveliness.optimize_automatic_liveliness", "false");
    // Starts again from a marked record, so nothing written by the first call can satisfy the
    // checks below.
    liveliness = marked<PRESLivelinessProperty>();
    DDS_DomainParticipantQos_to_liveliness_property(&q.q, &liveliness);
    // The overlong transport name leaves an empty list, yet the padding and the liveliness
    // property, checked next, are still applied.
    EXPECT_STREQ(liveliness.aliasList, "");
    EXPECT_EQ(liveliness.cdrPaddingKind, 0);
    EXPECT_EQ(liveliness.optimizeAutomaticLiveliness, 0);

    auto ping = marked<PRESLocatorPingProperty>();
    // The QoS still holds the overlong transport name here, and the priority arrives all the same.
    DDS_DomainParticipantQos_to_locator_ping_property(&q.q, &ping);
    EXPECT_EQ(ping.transportPriority, 9);

    auto manager = marked<DISCPluginManagerProperty>();
    DDS_DomainParticipantQos_to_discovery_plugin_manager_property(&q.q, &manager);
    EXPECT_EQ(manager.endpointPluginRedundancyLevel, 2);
    EXPECT_EQ(manager.enableEndpointDiscovery, 0);
    EXPECT_EQ(manager.pluginInfoParameterMaxLength, q.q.resource_limits.plugin_info_parameter_max_length);
}

}  // namespace

namespace {

// Keys, passwords and document paths of the security plug-ins stay in the
// process: no property of theirs is marked for discovery data.
TEST(ParticipantQosToCore, SecurityPropertiesNeverPropagate) {
    // The second name shows that the prefix is matched without regard to case. The fourth begins
    // with the same letters as "com.zuv.sec" but continues without a dot, so it does not count as
    // a plug-in property and keeps its mark.
    const struct {
        const char *name;
        bool propagated;
    } cases[] = {
        {"dds.sec.auth.password", false},
        {"DDS.SEC.crypto.rtps_psk_secret_passphrase", false},
        {"com.zuv.sec.anything", false},
        {"com.zuv.security.other", true},
        {"app.visible", true},
    };
    ParticipantQos q;
    q.addProperty("com.zuv.serv.load_plugin", "com.zuv.sec");
    for (const auto &c : cases) {
        // Each property is added with propagation requested, so a cleared mark in the record can
        // come just from the translation.
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&q.q.property, c.name, "x", DDS_BOOLEAN_TRUE),
                  DDS_RETCODE_OK);
    }
    CoreParticipantRecord core;
    ASSERT_TRUE(DDS_DomainParticipantQos_to_participant_property(&q.q, &core.p));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        // Elements are looked up by name because the record also holds the load_plugin property
        // and the test assumes no order.
        for (uint32_t i = 0; i < core.p.property.length; ++i) {
            const PRESProperty &p = core.p.property.element[i];
            if (std::strcmp(p.name, c.name) != 0) continue;
            found = true;
            EXPECT_EQ(p.propagate != 0, c.propagated);
        }
        // Without this check a property missing from the record would pass unnoticed. Security
        // properties must still reach the core; they just lose the propagation mark.
        EXPECT_TRUE(found);
    }
}

}  // namespace
