// A participant's life through the factory: creation and its checks, the
// entity-listener hooks, the list, lookup and count, enable, teardown and
// its preconditions, and what a failed construction leaves.
#include <cstring>
#include <string>

#include "participant_fixture.h"
#include "infrastructure/domain_participant_globals.h"
#include "qolvcore/mig.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace parttest {
namespace {

using HookFunction = DDS_DomainParticipantFactoryEntityListener_HookFunction;

// What the hooks saw.
struct HookLog {
    // Handed to the factory by beforeCreate. 1 makes the creation return null, 0 lets it go on.
    DDS_Long vetoCreate = 0;
    // Handed to the factory by beforeDelete. Anything but DDS_RETCODE_OK stops the deletion and
    // comes back as the result of the delete call.
    DDS_ReturnCode_t refuseDelete = DDS_RETCODE_OK;
    int afterCreateCalls = 0;
    // Starts as neither null nor a real participant, so that a null found here later can only have
    // been stored by afterCreate. It is compared, never dereferenced.
    DDS_DomainParticipant *afterCreateParticipant = reinterpret_cast<DDS_DomainParticipant *>(1);
    // Starts at a value the test never expects, so a hook that did not run shows up as a mismatch.
    DDS_ReturnCode_t afterDeleteResult = -1;
};

// Returns its own listener data as the token, which gives afterCreate something to check.
void *beforeCreate(DDS_DomainId_t, DDS_DomainParticipantQos *, DDS_DomainParticipantListener *, DDS_StatusMask *,
                   DDS_Long *veto, void *data) {
    *veto = static_cast<HookLog *>(data)->vetoCreate;
    return data;
}

// Runs after a vetoed creation too, and then receives a null participant.
void afterCreate(DDS_DomainParticipant *participant, DDS_Long, void *token, void *data) {
    auto *log = static_cast<HookLog *>(data);
    // beforeCreate returned data as its token, so equality shows that the factory carried the
    // token from one hook to the other.
    EXPECT_EQ(token, data);
    ++log->afterCreateCalls;
    log->afterCreateParticipant = participant;
}

// The refusal travels through rc, not through the return value. The returned token is null because
// afterDelete ignores it.
void *beforeDelete(DDS_DomainParticipant *, DDS_ReturnCode_t *rc, void *data) {
    *rc = static_cast<HookLog *>(data)->refuseDelete;
    return nullptr;
}

// Runs whether or not the deletion went through, and rc tells which.
void afterDelete(DDS_DomainParticipant *, DDS_ReturnCode_t rc, void *, void *data) {
    static_cast<HookLog *>(data)->afterDeleteResult = rc;
}

// Uses the plain create call, which returns an enabled participant, where the fixture's
// createDisabled leaves enabling to the test.
TEST_F(ParticipantTest, CreatedEnabledCountedListedAndDeleted) {
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                               nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(entity(p)));
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 1);
    // The instance handle is the GUID: its prefix and the participant's
    // entity id.
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(entity(p));
    EXPECT_TRUE(handle.isValid);
    // Bytes 0 to 11 of the handle are the GUID prefix and bytes 12 to 15 the entity id, which RTPS
    // fixes at 00 00 01 c1 for a participant.
    EXPECT_EQ(handle.value[12], 0x00);
    EXPECT_EQ(handle.value[14], 0x01);
    EXPECT_EQ(handle.value[15], 0xc1);
    DDS_BuiltinTopicKey_t key;
    for (int w = 0; w < 4; ++w) {
        // Packs the 16 handle bytes into four words, most significant byte first, so the last word
        // becomes 0x000001c1. Each byte is widened to unsigned before its shift, since a byte of
        // 0x80 or more shifted by 24 would not fit a signed int.
        key.value[w] = (DDS_UnsignedLong{handle.value[4 * w]} << 24) |
                       (DDS_UnsignedLong{handle.value[4 * w + 1]} << 16) |
                       (DDS_UnsignedLong{handle.value[4 * w + 2]} << 8) | handle.value[4 * w + 3];
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key(factory, &key), p);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 0), nullptr);
    // Deleting null counts as success and needs no participant in the factory.
    EXPECT_EQ(remove(nullptr), DDS_RETCODE_OK);
}

// Takes the hooks through a vetoed creation, an allowed one, a refused deletion and an allowed
// one. After each step it checks what the after hook was told.
TEST_F(ParticipantTest, HooksVetoCreationAndRefuseDeletion) {
    HookLog hooks;
    DDS_DomainParticipantFactoryEntityListener listener{};
    // The four hooks have different parameter lists but are stored as one function type. The cast
    // silences the compiler, so each hook has to keep exactly the signature the factory calls it
    // with.
    listener.on_before_participant_create = reinterpret_cast<HookFunction>(beforeCreate);
    listener.on_after_participant_create = reinterpret_cast<HookFunction>(afterCreate);
    listener.on_before_participant_delete = reinterpret_cast<HookFunction>(beforeDelete);
    listener.on_after_participant_delete = reinterpret_cast<HookFunction>(afterDelete);
    // Points at a local of this test, so the hooks must be taken off the factory before the test
    // returns.
    listener.listener_data = &hooks;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &listener), DDS_RETCODE_OK);
    Qos qos;

    hooks.vetoCreate = 1;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(createDisabled(qos), nullptr);
    }
    // The after hook ran once although nothing was created, so a before hook can count on its
    // counterpart to release what its token holds.
    EXPECT_EQ(hooks.afterCreateCalls, 1);
    EXPECT_EQ(hooks.afterCreateParticipant, nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);

    hooks.vetoCreate = 0;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hooks.afterCreateParticipant, p);

    // An arbitrary code other than DDS_RETCODE_OK. The same 4 has to come out of the delete call
    // and reach afterDelete unchanged.
    hooks.refuseDelete = 4;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(remove(p), 4);
        EXPECT_TRUE(log.contains("on_before_delete"));
    }
    EXPECT_EQ(hooks.afterDeleteResult, 4);
    // A refused deletion leaves the participant in the factory's list, so it still counts and has
    // to be deleted again below.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 1);
    EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK) << "the participant stays usable";

    hooks.refuseDelete = DDS_RETCODE_OK;
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    EXPECT_EQ(hooks.afterDeleteResult, DDS_RETCODE_OK);
    // An empty listener replaces the hooks while the HookLog they write to still exists. The
    // factory outlives this function until TearDown finalizes it.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

// Covers the range of domain ids and the order the factory keeps: lookup and list both put the
// newest participant first.
TEST_F(ParticipantTest, DomainChecksAndNewestFirst) {
    Qos qos;
    // Kept aside because the block below changes the ports in the same QoS, and the later
    // participants need the default ones back.
    const DDS_RtpsWellKnownPorts_t defaultPorts = qos.value.wire_protocol.rtps_well_known_ports;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(createDisabled(qos, -1), nullptr);
        EXPECT_TRUE(log.contains("domainId must be between 0 and 2147483647."));
        // Domains whose ports would reach into the next domain's.
        qos.value.wire_protocol.rtps_well_known_ports.domain_id_gain = 10;
        // RTPS ports grow by domain gain times domain plus participant gain times index. With
        // gains of 10 and 100, domain 10 at index 0 lands 10 * 10 = 100 above the base, just where
        // domain 0 at index 1 lands. Domain 10 is therefore refused, while domain 9 below is the
        // last one accepted.
        qos.value.wire_protocol.rtps_well_known_ports.participant_id_gain = 100;
        EXPECT_EQ(createDisabled(qos, 10), nullptr);
        EXPECT_TRUE(log.contains("Bad parameter: domainId"));
    }
    // Created first, with the narrow ports still in force, which makes it the oldest entry in the
    // list checked below.
    DDS_DomainParticipant *nine = createDisabled(qos, 9);
    ASSERT_NE(nine, nullptr);
    qos.value.wire_protocol.rtps_well_known_ports = defaultPorts;
    DDS_DomainParticipant *a = createDisabled(qos);
    DDS_DomainParticipant *b = createDisabled(qos);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both a and b are in domain 0, and the lookup returns the one created last.
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 0), b);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 9), nine);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 1), nullptr);

    // This sequence owns its memory and starts empty, so the call can grow it to hold all three.
    // The order is b, a, nine.
    DDS_DomainParticipantSeq all = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_participants(factory, &all), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantSeq_get_length(&all), 3);
    EXPECT_EQ(*DDS_DomainParticipantSeq_get_reference(&all, 0), b);
    EXPECT_EQ(*DDS_DomainParticipantSeq_get_reference(&all, 2), nine);
    DDS_DomainParticipantSeq_finalize(&all);

    // A loaned buffer that is too short keeps the newest.
    DDS_DomainParticipant *buffer[2] = {nullptr, nullptr};
    DDS_DomainParticipantSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // Lends an array of two with length 0. A sequence cannot enlarge memory it does not own, so
    // the three participants do not fit.
    ASSERT_TRUE(DDS_DomainParticipantSeq_loan_contiguous(&loaned, buffer, 0, 2));
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participants(factory, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    }
    // The error does not mean an empty result: the two slots are filled from the newest on, and
    // nine, the oldest, is the one left out.
    EXPECT_EQ(DDS_DomainParticipantSeq_get_length(&loaned), 2);
    EXPECT_EQ(buffer[0], b);
    EXPECT_EQ(buffer[1], a);
    // The sequence points into the array on the stack, so the loan ends before the array does.
    DDS_DomainParticipantSeq_unloan(&loaned);

    EXPECT_EQ(remove(b), DDS_RETCODE_OK);
    // With b gone, a is the newest in domain 0 and the lookup falls back to it.
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 0), a);
    EXPECT_EQ(remove(a), DDS_RETCODE_OK);
    EXPECT_EQ(remove(nine), DDS_RETCODE_OK);
}

// A status bit in the mask needs its callback in the listener. Creation and set_listener both
// enforce this.
TEST_F(ParticipantTest, ListenerMustCoverItsMask) {
    Qos qos;
    // The initializer sets no callback for the status asked for below, which is what causes the
    // mismatch.
    DDS_DomainParticipantListener listener = DDS_DomainParticipantListener_INITIALIZER;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_create_participant_disabled(
                      factory, 0, &qos.value, &listener, DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS),
                  nullptr);
        EXPECT_TRUE(log.contains("listener (mask mismatch)"));
    }
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    {
        qolvtest::LogCapture log;
        // The same listener is refused on a living participant too. Filling in the one callback
        // below is all it takes for this mask to be accepted.
        EXPECT_EQ(DDS_DomainParticipant_set_listener(p, &listener, 0x100000), DDS_RETCODE_BAD_PARAMETER);
    }
    listener.on_invalid_local_identity_status_advance_notice =
        DDS_DomainParticipantListener_on_invalid_local_identity_status_advance_notice_noop;
    EXPECT_EQ(DDS_DomainParticipant_set_listener(p, &listener, 0x100000), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_get_listener(p).on_invalid_local_identity_status_advance_notice,
              listener.on_invalid_local_identity_status_advance_notice);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

// Enables a participant with the default transports, then two without transports: one with an
// automatic index, which fails, and one with a fixed index, which succeeds but still reports the
// missing locators.
TEST_F(ParticipantTest, EnableRunsOnceAndNeedsUsableLocatorsForAnAutomaticIndex) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(entity(p)));
    EXPECT_FALSE(DDS_DomainParticipant_is_fully_enabledI(p));
    EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Entity_is_enabled(entity(p)));
    EXPECT_TRUE(DDS_DomainParticipant_is_fully_enabledI(p));
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(p);
    EXPECT_TRUE(PRESParticipant_isPostEnabled(core));
    EXPECT_TRUE(PRESParticipant_areAllEntitiesEnabled(core));
    // Enabling again is no error: the call returns OK.
    EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    // The message generator never assembles more than every transport takes.
    MIGGeneratorProperty generator MIG_GENERATOR_PROPERTY_DEFAULT;
    ASSERT_TRUE(
        MIGGenerator_getProperty(COMMENDFacade_getMessageGenerator(PRESParticipant_getFacade(core)), &generator));
    EXPECT_GT(generator.minimumTransportMessageSize, 0);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    // Without transports there is no usable locator.
    qos.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_MASK_NONE;
    // -1 asks for an automatic participant index, which is picked when the participant is enabled.
    // Creation therefore still succeeds, and the error comes from enable.
    qos.value.wire_protocol.participant_id = -1;
    p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    // The mask is global to the process, so it is saved here and put back below. The warning level
    // has to be on for the missing locators to be logged.
    const unsigned int levels = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("participant no valid locators"));
        EXPECT_TRUE(log.contains("manually set wire protocol's participant id"));
    }
    // A failed enable leaves the participant disabled, yet it can still be deleted in the normal
    // way.
    EXPECT_FALSE(DDS_Entity_is_enabled(entity(p)));
    EXPECT_FALSE(DDS_DomainParticipant_is_fully_enabledI(p));
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);

    // With the index given, no free one has to be found, so missing locators are only reported and
    // enabling goes on.
    qos.value.wire_protocol.participant_id = 2;
    p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
        EXPECT_TRUE(log.contains("participant no valid locators"));
    }
    DDSLog_g_instrumentationMask = levels;
    EXPECT_TRUE(DDS_Entity_is_enabled(entity(p)));
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

// Ports chosen so that a domain holds three automatic indices: the fourth
// participant of the domain names the range it found full.
TEST_F(ParticipantTest, AnExhaustedAutomaticIndexRangeIsNamed) {
    Qos qos;
    qos.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_SHMEM;
    DDS_RtpsWellKnownPorts_t &ports = qos.value.wire_protocol.rtps_well_known_ports;
    // Domain 0 has multicast ports 43000 and 43001. Index i uses 43002 + 2i and 43003 + 2i, so
    // indices 0, 1 and 2 end at 43007. Index 3 would need 43008, which is where domain 1 starts
    // (43000 + 8), so three is the limit.
    ports.port_base = 43000;
    ports.domain_id_gain = 8;
    ports.participant_id_gain = 2;
    ports.builtin_multicast_port_offset = 0;
    ports.user_multicast_port_offset = 1;
    ports.builtin_unicast_port_offset = 2;
    ports.user_unicast_port_offset = 3;
    // The three have to stay alive and enabled together, since it is enabling that takes an index.
    DDS_DomainParticipant *held[3] = {};
    for (DDS_DomainParticipant *&p : held) {
        p = createDisabled(qos);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    }
    // Creation takes no index, so the fourth participant comes into being and only its enable
    // fails.
    DDS_DomainParticipant *fourth = createDisabled(qos);
    ASSERT_NE(fourth, nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Entity_enable(entity(fourth)), DDS_RETCODE_ERROR);
        EXPECT_TRUE(
            log.contains("participant autoindex fail: every participant index from 0 to 2 of domain 0 is in "
                         "use on this host"));
    }
    EXPECT_EQ(remove(fourth), DDS_RETCODE_OK);
    for (DDS_DomainParticipant *p : held) EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

// Puts one child at a time straight into the presentation layer, without making a DDS entity, and
// checks that deletion is refused until the child is gone.
TEST_F(ParticipantTest, TeardownIsRefusedWhileTheApplicationHasChildren) {
    Qos qos;
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(p);
    PRESPsService *service = PRESParticipant_getService(core);
    // A child is a pair of calls that add and remove the same thing, with the message expected
    // while it exists. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    struct Child {
        const char *message;
        bool (*add)(PRESParticipant *, PRESPsService *);
        bool (*drop)(PRESParticipant *, PRESPsService *);
    } children[] = {
        {"service has outstanding publisher/subscriber",
         [](PRESParticipant *, PRESPsService *s) {
             return PRESPsService_addGroup(s, PRES_ENTITY_KIND_WRITER_GROUP, 1) != 0;
         },
         [](PRESParticipant *, PRESPsService *s) {
             return PRESPsService_removeGroup(s, PRES_ENTITY_KIND_WRITER_GROUP, 1) != 0;
         }},
        {"service has outstanding publisher/subscriber",
         [](PRESParticipant *, PRESPsService *s) {
             return PRESPsService_addGroup(s, PRES_ENTITY_KIND_READER_GROUP, 1) != 0;
         },
         [](PRESParticipant *, PRESPsService *s) {
             return PRESPsService_removeGroup(s, PRES_ENTITY_KIND_READER_GROUP, 1) != 0;
         }},
        {"participant has outstanding topics",
         [](PRESParticipant *c, PRESPsService *) {
             // Stands in for a topic by its address alone. It is static so that the address stays
             // valid after the lambda returns.
             static int topic;
             return PRESParticipant_addEntity(c, 0x100 | PRES_ENTITY_KIND_TOPIC, &topic) != 0;
         },
         [](PRESParticipant *c, PRESPsService *) {
             // Has to name the same id that add used, otherwise the entity would remain and block
             // the final deletion.
             return PRESParticipant_removeEntity(c, 0x100 | PRES_ENTITY_KIND_TOPIC) != 0;
         }},
    };
    for (const Child &child : children) {
        SCOPED_TRACE(child.message);
        ASSERT_TRUE(child.add(core, service));
        {
            qolvtest::LogCapture log;
            EXPECT_EQ(remove(p), DDS_RETCODE_PRECONDITION_NOT_MET);
            EXPECT_TRUE(log.contains(child.message));
        }
        // Nothing was taken apart: still listed, counted and usable.
        EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant(factory, 0), p);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 1);
        // The refusal comes before the participant is marked as being deleted, so other calls on
        // it go on working.
        EXPECT_FALSE(DDS_DomainParticipant_is_being_deletedI(p));
        // Removed before the next round, so that each refusal has a single cause and the final
        // deletion finds no child.
        ASSERT_TRUE(child.drop(core, service));
    }
    EXPECT_EQ(DDS_Entity_enable(entity(p)), DDS_RETCODE_OK);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(ParticipantTest, AGuidPrefixInUseIsRefused) {
    Qos qos;
    // Host, app and instance id together make up the GUID prefix. Fixing all three gives every
    // participant made from this QoS the same prefix.
    qos.value.wire_protocol.rtps_host_id = 0x0a0b0c0d;
    qos.value.wire_protocol.rtps_app_id = 0x11;
    qos.value.wire_protocol.rtps_instance_id = 0x22;
    DDS_DomainParticipant *first = createDisabled(qos);
    ASSERT_NE(first, nullptr);
    {
        qolvtest::LogCapture log;
        // Asks for another domain on purpose: the prefix has to be unique across domains, not just
        // within one.
        EXPECT_EQ(createDisabled(qos, 1), nullptr);
        EXPECT_TRUE(log.contains("presentation participant"));
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 1);
    EXPECT_EQ(remove(first), DDS_RETCODE_OK);
    // Once the first is gone its prefix is free again.
    DDS_DomainParticipant *again = createDisabled(qos, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(remove(again), DDS_RETCODE_OK);
}

// Makes construction fail at different depths and watches the heap around each attempt. Afterwards
// no participant may be counted.
TEST_F(ParticipantTest, FailedConstructionsLeaveNothingBehind) {
    // The first participant builds what the process keeps (workers, the
    // worker factory).
    Qos warm;
    // Has to come before the first HeapCheck, otherwise allocations that outlive a participant
    // would be counted against a failed construction.
    ASSERT_EQ(remove(createDisabled(warm)), DDS_RETCODE_OK);
    // 60001 and -1 lie just outside the two ends of the valid range, and the other two values are
    // words the properties do not accept.
    struct Case {
        const char *property;
        const char *value;
        const char *message;
    } cases[] = {
        {"dds.domain_participant.network_interface_event_notification_delay", "60001", "Valid range [0, 60000]"},
        {"dds.domain_participant.network_interface_event_notification_delay", "-1", "Valid range [0, 60000]"},
        {"dds.participant.protocol.rtps_overhead", "lots", "participantRtpsOverhead"},
        {"dds.participant.property_validation_action", "sometimes", "dds.participant.property_validation_action"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=" + c.value);
        Qos qos;
        qos.property(c.property, c.value);
        // Locals are destroyed in reverse order, so heap is created after qos and destroyed before
        // it, leaving the memory of the QoS out of the check. The log capture lives entirely
        // inside it.
        qolvtest::HeapCheck heap;
        qolvtest::LogCapture log;
        EXPECT_EQ(createDisabled(qos), nullptr);
        EXPECT_TRUE(log.contains(c.message));
    }
    {
        // Construction's own check, behind the factory's QoS check.
        Qos qos;
        qos.value.wire_protocol.rtps_auto_id_kind = static_cast<DDS_RtpsAutoIdKind>(5);
        qolvtest::HeapCheck heap;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_createI(factory, 0, &qos.value, nullptr, DDS_STATUS_MASK_NONE,
                                                DDS_DomainParticipantGlobals_get_instanceI(), nullptr, nullptr, nullptr,
                                                nullptr, nullptr),
                  nullptr);
        EXPECT_TRUE(log.contains("invalid rtps_auto_id_kind"));
    }
    {
        Qos qos;
        // One nanosecond more than 365 days (365 * 86400 = 31536000 seconds), which is refused.
        qos.value.discovery_config.locator_reachability_assert_period = {31536000, 1};
        qolvtest::HeapCheck heap;
        qolvtest::LogCapture log;
        EXPECT_EQ(createDisabled(qos), nullptr);
        EXPECT_TRUE(log.contains("locator_reachability_assert_period"));
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
}

// Repeats creation, enabling and deletion so that even a small leak per participant would add up.
TEST_F(ParticipantTest, TwoHundredParticipantsComeAndGoWithoutATrace) {
    Qos qos;
    // One round outside the check sets up what the process keeps, so only the 200 rounds below are
    // measured.
    ASSERT_EQ(remove(createDisabled(qos)), DDS_RETCODE_OK);
    qolvtest::HeapCheck heap;
    for (int i = 0; i < 200; ++i) {
        // Walks through domains 0, 1 and 2 in turn. Each participant is deleted before the next is
        // created, so no more than one exists at a time.
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, i % 3, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(p, nullptr) << i;
        ASSERT_EQ(remove(p), DDS_RETCODE_OK) << i;
    }
    // Asking for the list has to succeed with no participants and yield length 0. The sequence is
    // finalized before heap goes out of scope.
    DDS_DomainParticipantSeq all = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_participants(factory, &all), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantSeq_get_length(&all), 0);
    DDS_DomainParticipantSeq_finalize(&all);
}

}  // namespace
}  // namespace parttest
