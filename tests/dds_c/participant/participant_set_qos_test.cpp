// Changing a participant's QoS: what each step refuses, what stays
// changed after a refusal, the profile and single-property forms, and the
// monitoring listener.
#include <gtest/gtest.h>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_flow_controller.h"
#include "infrastructure/participant_access.h"
#include "participant_fixture.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

using parttest::ParticipantTest;
using parttest::Qos;

// Each test makes a disabled participant, edits a fresh copy of its QoS through Current, hands it
// to set_qos or a sibling call, and then compares the return code, the captured log and the state
// read back. The participant lives across several steps, so a step starts from whatever the one
// before left behind, even after a refusal. Log captures sit in blocks of their own, which keeps
// one step's messages out of the next step's checks. Process-wide state, such as the log masks and
// the callback counter, is saved or reset by the test that uses it.
class ParticipantSetQos : public ParticipantTest {
protected:
    // The participant's current QoS.
    struct Current : Qos {
        // Starting from the QoS in force means that only the fields edited afterwards can cause a
        // refusal. A constructor cannot hold a fatal ASSERT, so a failed read is reported and the
        // test goes on.
        Current(DDS_DomainParticipant *p) { EXPECT_EQ(DDS_DomainParticipant_get_qos(p, &value), DDS_RETCODE_OK); }
    };
    qolvtest::ProfileSandbox sandbox;
};

TEST_F(ParticipantSetQos, ImmutableMembersAndWhatStaysChanged) {
    Qos qos;
    qos.name("First");
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // Kept to build a value that is sure to differ from the index in use: index + 1 below.
    const DDS_Long index = DDS_DomainParticipant_get_participant_indexI(p);
    {
        // A new user object is ignored; an index of -1 passes.
        Current next(p);
        next.value.user_object.participant_user_object.size += 8;
        next.value.wire_protocol.participant_id = -1;
        next.name("Second");
        EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &next.value), DDS_RETCODE_OK);
        Current now(p);
        EXPECT_STREQ(now.value.participant_name.name, "Second");
        // The call returned OK although the size was not taken over, so the caller learns of it
        // only by reading the QoS back.
        EXPECT_EQ(now.value.user_object.participant_user_object.size,
                  qos.value.user_object.participant_user_object.size);
    }
    {
        qolvtest::LogCapture log;
        Current next(p);
        next.value.wire_protocol.participant_id = index + 1;
        EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &next.value), DDS_RETCODE_IMMUTABLE_POLICY);
        EXPECT_TRUE(log.contains("immutable policy: discovery QoS (participant_index)"));
    }
    {
        // The name is set before max_partitions is refused: nothing rolls back.
        qolvtest::LogCapture log;
        // Read anew, so it carries "Second"; the name and max_partitions are the only differences
        // from the participant's state.
        Current next(p);
        next.value.resource_limits.max_partitions -= 1;
        next.name("Third");
        EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &next.value), DDS_RETCODE_IMMUTABLE_POLICY);
        EXPECT_TRUE(log.contains("immutable policy: resource_limits QoS (max_partitions)"));
        EXPECT_STREQ(DDS_DomainParticipant_get_nameI(p), "Third");
    }
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantSetQos, DefaultProfileAndPropertyForms) {
    // Made with the factory's default, as set_qos will see it.
    Qos qos;
    // The immutable members must equal those of the default applied below, or that set_qos would
    // be refused before the name could be checked.
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos.value), DDS_RETCODE_OK);
    qos.name("Named");
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);

    // The exported default stands for the factory's default.
    Qos factoryDefault;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &factoryDefault.value), DDS_RETCODE_OK);
    factoryDefault.name("FromFactory");
    ASSERT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos(factory, &factoryDefault.value), DDS_RETCODE_OK);
    // The constant is passed by its address. The name "FromFactory" appears only in the factory's
    // stored default, so finding it on the participant shows where the values came from.
    ASSERT_EQ(DDS_DomainParticipant_set_qos(p, &DDS_PARTICIPANT_QOS_DEFAULT), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_DomainParticipant_get_nameI(p), "FromFactory");

    // A publisher element stands for the default participant QoS (no name).
    DDS_DomainParticipantFactoryQos factoryQos;
    DDS_DomainParticipantFactoryQos_initialize(&factoryQos);
    // Reads the factory's present QoS first, so that setting it again changes the profile string
    // alone.
    DDS_DomainParticipantFactory_get_qos(factory, &factoryQos);
    DDS_StringSeq_addElement(&factoryQos.profile.string_profile,
                             "<dds><qos_library name=\"L\"><publisher_qos name=\"pub\"/></qos_library></dds>");
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &factoryQos), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_finalize(&factoryQos);
    ASSERT_EQ(DDS_DomainParticipant_set_qos_with_profile(p, "L", "pub"), DDS_RETCODE_OK);
    // The name is cleared, not kept from the step before: the whole default is applied, and it has
    // no name.
    EXPECT_EQ(DDS_DomainParticipant_get_nameI(p), nullptr);
    {
        qolvtest::LogCapture log;
        // A name that matches no element is an error, while "pub", an element of another entity
        // kind, was accepted above.
        EXPECT_EQ(DDS_DomainParticipant_set_qos_with_profile(p, "L", "none"), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: Profile 'L::none' not found"));
    }

    // A token-bucket property makes its flow controller.
    ASSERT_EQ(DDS_DomainParticipant_set_property(p, "dds.flow_controller.token_bucket.fast.token_bucket.period.sec",
                                                 "1", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    // The controller's name is the property name up to and including "fast"; the rest,
    // "token_bucket.period.sec", picks one field in it.
    EXPECT_NE(DDS_DomainParticipant_lookup_flowcontroller(p, "dds.flow_controller.token_bucket.fast"), nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_set_builtin_transport_property(p, 0, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("builtin_transport_property_in must be non-NULL"));
    }
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantSetQos, TheLoggedRecordHidesSecretValues) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // Both masks are global to the process, so they are saved here and put back at the end;
    // otherwise later tests would log more than they expect.
    const DDS_UnsignedLong mask = DDSLog_g_instrumentationMask;
    const DDS_UnsignedLong submodules = DDSLog_g_submoduleMask;
    // The bits are added with OR, which leaves the levels already switched on as they were.
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL;
    DDSLog_g_submoduleMask |= DDS_SUBMODULE_MASK_DOMAIN;
    {
        qolvtest::LogCapture log;
        Current next(p);
        next.property("dds.sec.auth.password", "hunter2-secret");
        DDS_DomainParticipant_set_qos(p, &next.value);  // the record is logged whatever the outcome
        // Shows that the record was logged at all; without it, the check that the secret is absent
        // would also pass on an empty log.
        EXPECT_TRUE(log.contains("dds.sec.auth.password"));
        EXPECT_FALSE(log.contains("hunter2-secret"));
    }
    // Only non-fatal checks stand between raising the masks and this point, so a failed one still
    // reaches the restore.
    DDSLog_g_instrumentationMask = mask;
    DDSLog_g_submoduleMask = submodules;
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

int g_qosChanges = 0;
// Adds the int behind the listener data instead of a plain 1, so the count is right only if the
// callback was given the pointer that was registered.
void onQosChange(void *, void *data) { g_qosChanges += *static_cast<int *>(data); }

TEST_F(ParticipantSetQos, MonitoringListenerOnlyOnceAndBeforeEnable) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    int step = 1;
    DDS_MonitoringListener listener{};
    listener.participant_qos_change_after = onQosChange;
    // The listener holds the address of a local, so step has to live as long as the participant
    // may call back.
    listener.listener_data = &step;
    ASSERT_EQ(DDS_DomainParticipant_set_monitoring_listener(p, &listener), DDS_RETCODE_OK);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_set_monitoring_listener(p, &listener), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: Failed to set monitoring listener"));
    }
    g_qosChanges = 0;
    Current current(p);
    // The QoS is the one just read, with no edits; the callback is still called, once, for a
    // successful set_qos.
    ASSERT_EQ(DDS_DomainParticipant_set_qos(p, &current.value), DDS_RETCODE_OK);
    EXPECT_EQ(g_qosChanges, 1);
    // Unset first, so that the refusal after enable cannot be put down to a listener already in
    // place.
    EXPECT_EQ(DDS_DomainParticipant_unset_monitoring_listener(p), DDS_RETCODE_OK);

    ASSERT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_set_monitoring_listener(p, &listener), DDS_RETCODE_ERROR);
        // A different message from the one for a second listener, which is how the two refusals
        // with the same return code are told apart.
        EXPECT_TRUE(log.contains("ERROR: participant has already been enabled\n"));
    }
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

}  // namespace
