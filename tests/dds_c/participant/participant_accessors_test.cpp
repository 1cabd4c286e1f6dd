// What construction derives from the QoS and the accessors that read it
// back: thread participant ids, clocks, copied limits and properties, the
// user area, the QoS read back from the layers, the tampering listener.
#include <cstdint>
#include <string>

#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/entity_impl.h"
#include "participant_fixture.h"
#include "qolvcore/mig.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace parttest {
namespace {

// Creates participants from chosen QoS values and checks what they keep, derive from them or pass
// down to the layers below. The tests work mostly on participants that stay disabled, read them
// through accessors or directly through the record, and remove them before going on. Where a test
// makes several participants, each is removed before the next is created. The liveliness test
// alone enables one, to see the layers follow.
TEST_F(ParticipantTest, ThreadParticipantIdComesFromNameOrDomainAndIndex) {
    // The id has at most five characters. A longer name gives its first three and last two, so
    // abcdefgh becomes abcgh, while abc and abcde stay whole. Without a name it is three digits of
    // domain and two of index: domain 7 with index 3 gives 007 and 03.
    struct Case {
        const char *name;
        DDS_DomainId_t domain;
        DDS_Long participantId;
        const char *id;
    } cases[] = {
        {"abcdefgh", 0, -1, "abcgh"}, {"abc", 0, -1, "abc"}, {"abcde", 3, 4, "abcde"},
        {nullptr, 7, 3, "00703"},     {"", 12, 34, "01234"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Qos qos;
        // A null name leaves the QoS as it is and an empty one is set explicitly; both end in the
        // unnamed case.
        if (c.name != nullptr) qos.name(c.name);
        qos.value.wire_protocol.participant_id = c.participantId;
        DDS_DomainParticipant *p = createDisabled(qos, c.domain);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(DDS_DomainParticipant_get_thread_participant_id(p), c.id);
        // The index reads back as given, so an automatic one is still -1 while the participant is
        // disabled.
        EXPECT_EQ(DDS_DomainParticipant_get_participant_indexI(p), c.participantId);
        EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    }
    // An unnamed participant with an automatic index: the last five digits
    // of its instance id.
    Qos qos;
    // Seven digits, so that the cut to 34567 shows.
    qos.value.wire_protocol.rtps_instance_id = 1234567;
    qos.value.wire_protocol.participant_id = -1;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(DDS_DomainParticipant_get_thread_participant_id(p), "34567");
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    // A null participant yields a five-character filler and not a null pointer, so the result can
    // still be used as a string.
    EXPECT_STREQ(DDS_DomainParticipant_get_thread_participant_id(nullptr), "#####");
}

TEST_F(ParticipantTest, ClockListsPickTheFirstClockThatExists) {
    DDS_DomainParticipantGlobals *globals = DDS_DomainParticipantGlobals_get_instanceI();
    // Both clocks must exist, or the entries that expect null could not be told from those that
    // expect a clock.
    ASSERT_NE(globals->monotonic_clock, nullptr);
    ASSERT_NE(globals->system_clock, nullptr);
    // Names are tried from left to right with the blanks around them dropped, and unknown ones are
    // skipped: sundial is passed over and realtime gives the system clock. Case matters, so
    // Monotonic finds nothing, and neither do empty entries or a null list.
    struct Case {
        const char *list;
        ZUVClock *clock;
    } cases[] = {
        {" monotonic , system", globals->monotonic_clock},
        {"system,monotonic", globals->system_clock},
        {"sundial, realtime", globals->system_clock},
        {"Monotonic", nullptr},
        {"", nullptr},
        {" , ,", nullptr},
        {nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list != nullptr ? c.list : "(null)");
        EXPECT_EQ(DDS_DomainParticipant_get_clock_from_stringI(globals, c.list), c.clock);
    }
    // A participant whose clocks name nothing that exists is not created.
    Qos qos;
    // The only name in the list is unknown, so no clock is found and creation fails; there is then
    // no participant to remove.
    qos.property("dds.clock.internal_clock", "sundial");
    qolvtest::LogCapture log;
    EXPECT_EQ(createDisabled(qos), nullptr);
    EXPECT_TRUE(log.contains("internal clock"));
}

TEST_F(ParticipantTest, ConstructionKeepsTheLimitsAndPropertiesItReads) {
    Qos qos;
    // The limits all differ from one another, so an accessor that returned a neighbouring field
    // would be noticed.
    qos.value.resource_limits.topic_data_max_length = 77;
    qos.value.resource_limits.participant_user_data_max_length = 78;
    qos.value.resource_limits.transport_info_list_max_length = 9;
    qos.value.resource_limits.participant_property_list_max_length = 40;
    qos.value.resource_limits.participant_property_string_max_length = 2000;
    qos.value.resource_limits.max_partitions = 12;
    qos.value.resource_limits.reader_data_tag_list_max_length = 5;
    qos.value.discovery_config.enabled_builtin_channels = DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE;
    // Property values are strings, which construction turns into a number, a delay and a flag.
    qos.property("dds.participant.protocol.rtps_overhead", "-5")
        .property("dds.domain_participant.network_interface_event_notification_delay", "60000")
        .property("dds.participant.discovery_config.force_endpoint_announcement_on_ip_mobility_event", "TRUE");
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_get_topic_data_max_lengthI(p), 77);
    EXPECT_EQ(DDS_DomainParticipant_get_participant_user_data_max_lengthI(p), 78);
    EXPECT_EQ(DDS_DomainParticipant_get_transport_info_list_max_lengthI(p), 9);
    EXPECT_EQ(DDS_DomainParticipant_get_participant_property_list_max_lengthI(p), 40);
    EXPECT_EQ(DDS_DomainParticipant_get_participant_property_string_max_lengthI(p), 2000);
    EXPECT_EQ(DDS_DomainParticipant_get_max_partitionsI(p), 12);
    EXPECT_EQ(DDS_DomainParticipant_get_reader_data_tag_list_max_lengthI(p), 5);
    // The negative overhead of -5 reads back as -1, whereas the 1200 set further down is kept as
    // it is.
    EXPECT_EQ(DDS_DomainParticipant_get_participant_max_rtps_overheadI(p), -1);
    EXPECT_EQ(DDS_DomainParticipant_get_network_interface_event_notification_delayI(p), 60000u);
    EXPECT_TRUE(DDS_DomainParticipant_get_force_endpoint_announcement_on_ip_mobility_eventI(p));
    // Follows from the empty channel mask set above; the second participant keeps the default mask
    // and has the channel enabled.
    EXPECT_FALSE(DDS_DomainParticipant_is_service_request_channel_enabledI(p));
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    Qos all;
    all.property("dds.participant.protocol.rtps_overhead", "1200");
    p = createDisabled(all);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_get_participant_max_rtps_overheadI(p), 1200);
    EXPECT_TRUE(DDS_DomainParticipant_is_service_request_channel_enabledI(p));
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantTest, TheUserAreaFollowsTheRecordAtItsAlignment) {
    Qos qos;
    // Ten bytes at an alignment of 16, so that size and alignment cannot be mistaken for each
    // other.
    qos.value.user_object.participant_user_object = {10, 16};
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    auto *area = static_cast<char *>(DDS_Entity_get_user_dataI(entity(p)));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(area) % 16, 0u);
    // The area starts at or after the end of the record and less than 16 bytes beyond it, so at
    // most 15 bytes are padding.
    EXPECT_GE(area, reinterpret_cast<char *>(p) + sizeof(DDS_DomainParticipantImpl));
    EXPECT_LT(area, reinterpret_cast<char *>(p) + sizeof(DDS_DomainParticipantImpl) + 16);
    for (int i = 0; i < 10; ++i) area[i] = static_cast<char>(i);  // all of it is the application's
    DDS_UserObjectQosPolicy kept;
    DDS_DomainParticipant_get_user_object_qosI(p, &kept);
    EXPECT_EQ(kept.participant_user_object.size, 10);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    Qos none;
    p = createDisabled(none);
    ASSERT_NE(p, nullptr);
    // The default QoS asks for no user object, and the accessor then returns null, which callers
    // have to expect.
    EXPECT_EQ(DDS_Entity_get_user_dataI(entity(p)), nullptr);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantTest, TheQosComesBackFromTheLayers) {
    Qos qos;
    qos.name("reader of its own QoS");
    qos.value.wire_protocol.participant_id = 4;
    qos.value.resource_limits.max_partitions = 9;
    qos.value.user_object.participant_user_object = {8, 8};
    qos.property("my.own", "1");
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // A separate QoS that never held the values set above, so they can only have come from the
    // participant.
    Qos out;
    ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &out.value), DDS_RETCODE_OK);
    EXPECT_STREQ(out.value.participant_name.name, "reader of its own QoS");
    EXPECT_EQ(out.value.wire_protocol.participant_id, 4);
    EXPECT_EQ(out.value.resource_limits.max_partitions, 9);
    EXPECT_EQ(out.value.user_object.participant_user_object.size, 8);
    EXPECT_FALSE(out.value.protocol.vendor_specific_entity);
    // Only the presence of the property is checked, not its value.
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&out.value.property, "my.own"), nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_get_qos(nullptr, &out.value), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(DDS_DomainParticipant_get_qos(p, nullptr), DDS_RETCODE_BAD_PARAMETER);
    }
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantTest, DefaultsOfTheChildrenStartAsTheLibrarys) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // The flag starts as true and both strings hold stale text, so the checks below prove that the
    // getter overwrites all three.
    DDS_Boolean set = DDS_BOOLEAN_TRUE;
    char *library = DDS_String_dup("stale library");
    char *profile = DDS_String_dup("stale profile");
    EXPECT_EQ(DDS_DomainParticipant_get_default_datawriter_qos_profile_infoI(p, &set, &library, &profile),
              DDS_RETCODE_OK);
    EXPECT_FALSE(set);
    // Both strings come back as null, which leaves the test nothing to free.
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(profile, nullptr);
    // The default flow-controller property starts as the library's.
    DDS_FlowControllerProperty_t property{};
    ASSERT_EQ(DDS_DomainParticipant_get_default_flowcontroller_property(p, &property), DDS_RETCODE_OK);
    EXPECT_EQ(property.scheduling_policy, DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY);
    // This and the period of 1 second differ from the zeroed property passed in, so the getter
    // must have written them.
    EXPECT_EQ(property.token_bucket.max_tokens, -1);
    EXPECT_EQ(property.token_bucket.tokens_leaked_per_period, 0);
    EXPECT_EQ(property.token_bucket.period.sec, 1);
    EXPECT_FALSE(property.is_vendor_specific);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

// Receives what the listener reports: how often it was called and the last reason given.
struct Tampering {
    int calls = 0;
    int32_t reason = 0;
};

// The data pointer is the one stored in the listener; the source of the message is not looked at.
void onTampered(void *data, const PRESGuid *, int32_t reason) {
    auto *t = static_cast<Tampering *>(data);
    ++t->calls;
    t->reason = reason;
}

TEST_F(ParticipantTest, TheTamperingListenerReachesTheMessageGenerator) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    Tampering seen;
    const MIGGeneratorListener listener{&seen, onTampered};
    ASSERT_EQ(DDS_DomainParticipant_set_tampering_listener(p, &listener), DDS_RETCODE_OK);
    // The generator is reached from the presentation participant through its facade. It is fetched
    // once and used for both notifications, so changing the listener must take effect on this same
    // object.
    MIGGenerator *generator = COMMENDFacade_getMessageGenerator(
        PRESParticipant_getFacade(DDS_DomainParticipant_get_presentation_participantI(p)));
    const PRESGuid source{1, 2, 3, 0x1c1};
    // The result tells whether a listener was there to be called: true here, false once it has
    // been taken away.
    EXPECT_TRUE(MIGGenerator_notifyTamperedMessage(generator, &source, 7));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.reason, 7);
    ASSERT_EQ(DDS_DomainParticipant_set_tampering_listener(p, nullptr), DDS_RETCODE_OK);
    EXPECT_FALSE(MIGGenerator_notifyTamperedMessage(generator, &source, 7));
    // Still 1, which shows that the second notification did not reach the removed listener.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantTest, LivelinessAndLocatorPingLayersFollowTheParticipant) {
    Qos qos;
    // A period of 365 days in seconds; it is read back from the ping channel below.
    qos.value.discovery_config.locator_reachability_assert_period = {31536000, 0};
    qos.value.discovery_config.locator_reachability_lease_duration = {30, 0};
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // Both layers already exist on a disabled participant; enabling it later only switches them
    // on.
    ASSERT_NE(p->liveliness.inter_participant, nullptr);
    ASSERT_NE(p->locator_ping.channel, nullptr);
    EXPECT_FALSE(PRESInterParticipant_isEnabled(p->liveliness.inter_participant));
    // Zeroed before the query, so the nonzero values checked next must come from the channel.
    PRESLocatorPingProperty ping{};
    PRESLocatorPingChannel_getProperty(p->locator_ping.channel, &ping);
    EXPECT_EQ(ping.assertPeriod.sec, 31536000);
    EXPECT_EQ(ping.changeDetectionPeriod.sec, 60);
    EXPECT_EQ(ping.samplesPerRemoteParticipant, 1);
    ASSERT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    EXPECT_TRUE(PRESInterParticipant_isEnabled(p->liveliness.inter_participant));
    EXPECT_TRUE(PRESLocatorPingChannel_isEnabled(p->locator_ping.channel));

    const PRESGuid remote{9, 8, 7, 0x1c1};
    EXPECT_EQ(DDS_DomainParticipant_suspend_locator_pingI(p, &remote), 0);
    EXPECT_TRUE(PRESLocatorPingChannel_isPingSuspended(p->locator_ping.channel, &remote));
    // The first resume lifts the suspension and returns 0; the second finds nothing suspended and
    // returns 1.
    EXPECT_EQ(DDS_DomainParticipant_resume_locator_pingI(p, &remote), 0);
    EXPECT_EQ(DDS_DomainParticipant_resume_locator_pingI(p, &remote), 1);
    EXPECT_EQ(DDS_DomainParticipant_shutdown_liveliness_writerI(p, PRES_INTER_PARTICIPANT_WRITER_LIVELINESS),
              DDS_RETCODE_OK);
    // The kind that was shut down is recorded in the layer, where it can be read back.
    EXPECT_EQ(PRESInterParticipant_getShutdownWriters(p->liveliness.inter_participant),
              PRES_INTER_PARTICIPANT_WRITER_LIVELINESS);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    // Without a reachability lease there is no locator ping.
    Qos unleased;
    p = createDisabled(unleased);
    ASSERT_NE(p, nullptr);
    // The channel pointer is null in this case, so code that uses it has to check first.
    EXPECT_EQ(p->locator_ping.channel, nullptr);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    // Layers never created shut down and finalize quietly.
    DDS_DomainParticipantLiveliness liveliness{nullptr, 0};
    DDS_DomainParticipantLocatorPing locatorPing{nullptr};
    EXPECT_EQ(DDS_DomainParticipantLiveliness_shutdownI(&liveliness, nullptr), 0);
    EXPECT_EQ(DDS_DomainParticipantLocatorPing_shutdownI(&locatorPing, nullptr), 0);
    DDS_DomainParticipantLiveliness_finalizeI(&liveliness);
    DDS_DomainParticipantLocatorPing_finalizeI(&locatorPing, nullptr);
}

}  // namespace
}  // namespace parttest
