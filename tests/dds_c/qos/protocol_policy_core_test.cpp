// The writer and reader protocol policies into and out of the core's
// writer and reader properties: the stateless rule on the way in, the
// property's stateless flag on the way back, null arguments.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

namespace {

// Drives the real conversion functions in both directions and compares member by member or through
// the policies' own equals functions. Helpers build a policy with changed members and a property
// prefilled from the defaults, so a member that a conversion skips shows its default and one that
// it writes shows the changed value. Writer members fall into two groups: the first is converted
// for every endpoint, while push_on_write, the app-ack flag and the reliability settings are held
// back for stateless ones; readers hold back the reliability alone. Tests assign endpointFlags
// themselves, after any conversion that fills the property.
constexpr DDS_UnsignedLong kParticipantDiscoveryId = 0x100;
constexpr DDS_UnsignedLong kStatelessMessageId = 0x201;

// Bytes run from 1 to 16, so each one is distinct and a swapped or misplaced byte shows in the
// word form. Bytes 1 to 4 give hostId 0x01020304, bytes 5 to 8 give appId 0x05060708 and bytes 13
// to 16 give objectId 0x0d0e0f10.
DDS_GUID_t sampleGuid() {
    DDS_GUID_t g;
    for (int i = 0; i < 16; ++i) {
        g.value[i] = static_cast<DDS_Octet>(i + 1);
    }
    return g;
}

// Every converted member away from its default.
DDS_DataWriterProtocolQosPolicy changedWriter() {
    DDS_DataWriterProtocolQosPolicy p;
    // Members not assigned below, such as rtps_object_id and meta_entity, stay at their defaults.
    // The round trip test relies on this when it compares whole policies, because those members do
    // not travel through the property.
    DDS_DataWriterProtocolQosPolicy_get_default(&p);
    p.virtual_guid = sampleGuid();
    p.push_on_write = DDS_BOOLEAN_FALSE;
    p.disable_positive_acks = DDS_BOOLEAN_TRUE;
    p.disable_inline_keyhash = DDS_BOOLEAN_TRUE;
    p.serialize_key_with_dispose = DDS_BOOLEAN_TRUE;
    p.propagate_app_ack_with_no_response = DDS_BOOLEAN_FALSE;
    // The second field is 5 nanoseconds, so the round trip also checks that a tiny fraction of a
    // second comes back exactly.
    p.rtps_reliable_writer.heartbeat_period = {1, 5};
    p.rtps_reliable_writer.max_heartbeat_retries = 3;
    p.rtps_reliable_writer.disable_repair_piggyback_heartbeat = DDS_BOOLEAN_TRUE;
    // The low half lies above 0x7fffffff, so its top bit is set and any loss or sign change of
    // that bit on the way would show.
    p.initial_virtual_sequence_number = {5, 0x80000001u};
    return p;
}

// Reader counterpart of changedWriter. It too starts from the defaults and leaves the identity
// members alone, so a stateful round trip can be checked with a whole-policy comparison.
DDS_DataReaderProtocolQosPolicy changedReader() {
    DDS_DataReaderProtocolQosPolicy p;
    DDS_DataReaderProtocolQosPolicy_get_default(&p);
    p.virtual_guid = sampleGuid();
    p.expects_inline_qos = DDS_BOOLEAN_TRUE;
    p.disable_positive_acks = DDS_BOOLEAN_TRUE;
    p.propagate_dispose_of_unregistered_instances = DDS_BOOLEAN_TRUE;
    p.propagate_unregister_of_disposed_instances = DDS_BOOLEAN_TRUE;
    p.rtps_reliable_reader.nack_period = {2, 7};
    p.rtps_reliable_reader.receive_window_size = 64;
    return p;
}

// A property filled from the defaults, as the core's templates start.
PRESPsWriterProperty defaultWriterProperty(uint32_t flags) {
    DDS_DataWriterProtocolQosPolicy d;
    DDS_DataWriterProtocolQosPolicy_get_default(&d);
    // Value-initialised, so members that the conversion does not write are zero and not
    // indeterminate.
    PRESPsWriterProperty prop{};
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns a property.
    EXPECT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&d, &prop), DDS_RETCODE_OK);
    // Assigned after the conversion so that the caller's flags stand whatever the conversion did
    // to the word.
    prop.endpointFlags = flags;
    return prop;
}

// Same order as the writer version: convert the defaults into a zeroed record first, then set the
// flags the caller asked for.
PRESPsReaderProperty defaultReaderProperty(uint32_t flags) {
    DDS_DataReaderProtocolQosPolicy d;
    DDS_DataReaderProtocolQosPolicy_get_default(&d);
    PRESPsReaderProperty prop{};
    EXPECT_EQ(DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(&d, &prop), DDS_RETCODE_OK);
    prop.endpointFlags = flags;
    return prop;
}

// Compared through the policies they convert back to (every converted
// member), never byte-wise: the records hold padding.
bool sameReliability(const PRESWriterReliabilityProtocol &a, const PRESWriterReliabilityProtocol &b) {
    DDS_RtpsReliableWriterProtocol_t x;
    DDS_RtpsReliableWriterProtocol_t y;
    DDS_RtpsReliableWriterProtocol_from_presentation_qosI(&x, &a);
    DDS_RtpsReliableWriterProtocol_from_presentation_qosI(&y, &b);
    return DDS_RtpsReliableWriterProtocol_equals(&x, &y);
}

// Reader overload, so the stateless tests for both endpoint kinds can compare reliability records
// under one name.
bool sameReliability(const PRESReaderReliabilityProtocol &a, const PRESReaderReliabilityProtocol &b) {
    DDS_RtpsReliableReaderProtocol_t x;
    DDS_RtpsReliableReaderProtocol_t y;
    DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(&x, &a);
    DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(&y, &b);
    return DDS_RtpsReliableReaderProtocol_equals(&x, &y);
}

// The two samePolicy overloads give the sameProperty template one name to call; the Policy type it
// was instantiated with selects the equals function.
bool samePolicy(const DDS_DataWriterProtocolQosPolicy &a, const DDS_DataWriterProtocolQosPolicy &b) {
    return DDS_DataWriterProtocolQosPolicy_equals(&a, &b);
}

bool samePolicy(const DDS_DataReaderProtocolQosPolicy &a, const DDS_DataReaderProtocolQosPolicy &b) {
    return DDS_DataReaderProtocolQosPolicy_equals(&a, &b);
}

// Compares two properties by converting both back to policies. Policy is deduced from the function
// pointer passed as from, so callers name no template arguments. The flag words are compared
// separately, because the conversion reads them but has no policy member to carry them.
template <class Policy, class Property>
bool sameProperty(const Property &a, const Property &b, DDS_ReturnCode_t (*from)(Policy *, const Property *)) {
    // Zeroed so that members the conversion leaves untouched, such as rtps_object_id, are equal in
    // both policies and cannot cause a false difference.
    Policy x{};
    Policy y{};
    Property a0 = a;
    Property b0 = b;
    // Cleared on copies, because a set stateless bit would make the conversion skip the second
    // group and hide a difference there. The originals keep their flags for the comparison at the
    // end.
    a0.endpointFlags = 0;
    b0.endpointFlags = 0;
    from(&x, &a0);
    from(&y, &b0);
    return a.endpointFlags == b.endpointFlags && samePolicy(x, y);
}

// The property starts from the defaults, so every changed value found in it afterwards must have
// been written by the conversion. The values are first checked directly in the property, which
// catches an error that the way back would undo.
TEST(WriterProtocolPolicyCore, StatefulRoundTripKeepsEveryConvertedMember) {
    const DDS_DataWriterProtocolQosPolicy self = changedWriter();
    PRESPsWriterProperty prop = defaultWriterProperty(0);
    ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&self, &prop), DDS_RETCODE_OK);
    // The GUID in its word form, flags as 0 or 1.
    EXPECT_EQ(prop.virtualGuid.hostId, 0x01020304u);
    EXPECT_EQ(prop.virtualGuid.objectId, 0x0d0e0f10u);
    EXPECT_EQ(prop.pushOnWrite, 0);
    EXPECT_EQ(prop.disablePositiveAcks, 1);
    EXPECT_EQ(prop.disableInlineKeyhash, 1);
    EXPECT_EQ(prop.serializeKeyWithDispose, 1);
    EXPECT_EQ(prop.propagateAppAckWithNoResponse, 0);
    EXPECT_EQ(prop.reliableProtocol.maxHeartbeatRetries, 3);
    EXPECT_EQ(prop.reliableProtocol.disableRepairPiggybackHeartbeat, 1);
    EXPECT_EQ(prop.initialVirtualSequenceNumber.high, 5);
    EXPECT_EQ(prop.initialVirtualSequenceNumber.low, 0x80000001u);
    // The helper set the flags to 0 and the conversion in must leave them so; with the stateless
    // bit set, the way back below would skip the second group.
    EXPECT_EQ(prop.endpointFlags, 0u);

    DDS_DataWriterProtocolQosPolicy back;
    // The conversion back does not fill in the identity members, so they must already hold the
    // defaults that self has for the final comparison to succeed.
    DDS_DataWriterProtocolQosPolicy_get_default(&back);
    ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(&back, &prop), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataWriterProtocolQosPolicy_equals(&self, &back));
}

// The object identifier and the two entity flags are not the property's:
// they neither go in nor come back.
TEST(WriterProtocolPolicyCore, EntityIdentityIsNotConverted) {
    DDS_DataWriterProtocolQosPolicy self = changedWriter();
    self.rtps_object_id = 0x77;
    // meta_entity stays false, so this is still a stateful writer and both groups are converted
    // around the members under test.
    self.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    PRESPsWriterProperty prop = defaultWriterProperty(0);
    ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&self, &prop), DDS_RETCODE_OK);
    DDS_DataWriterProtocolQosPolicy back;
    DDS_DataWriterProtocolQosPolicy_get_default(&back);
    // 0x55 differs from the 0x77 in self, so finding it again shows that the id was neither
    // carried through the property nor reset by the conversion back.
    back.rtps_object_id = 0x55;
    ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(&back, &prop), DDS_RETCODE_OK);
    EXPECT_EQ(back.rtps_object_id, 0x55u);
    EXPECT_FALSE(back.vendor_specific_entity);
    EXPECT_FALSE(back.meta_entity);
}

// Runs the way in for both object ids that make a meta-entity writer stateless, then repeats one
// of them without the meta-entity flag as a control. Members of the second group must equal the
// snapshot taken before the call, not the changed values in the policy.
TEST(WriterProtocolPolicyCore, StatelessWriterLeavesThePropertysReliabilityAlone) {
    for (DDS_UnsignedLong id : {kParticipantDiscoveryId, kStatelessMessageId}) {
        SCOPED_TRACE(id);
        DDS_DataWriterProtocolQosPolicy self = changedWriter();
        self.meta_entity = DDS_BOOLEAN_TRUE;
        self.rtps_object_id = id;
        // Guards the setup: were this policy not stateless, the checks on the second group below
        // would be testing the wrong case.
        ASSERT_TRUE(DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&self));
        // Snapshot of the defaults with the stateless bit set to match the policy. The conversion
        // works on a copy, so the original remains to compare with.
        const PRESPsWriterProperty before = defaultWriterProperty(PRES_ENDPOINT_FLAG_STATELESS);
        PRESPsWriterProperty prop = before;
        ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&self, &prop), DDS_RETCODE_OK);
        // The first group always goes in ...
        EXPECT_EQ(prop.virtualGuid.hostId, 0x01020304u);
        EXPECT_EQ(prop.disablePositiveAcks, 1);
        EXPECT_EQ(prop.disableInlineKeyhash, 1);
        EXPECT_EQ(prop.serializeKeyWithDispose, 1);
        EXPECT_EQ(prop.initialVirtualSequenceNumber.high, 5);
        // ... the second does not.
        EXPECT_EQ(prop.pushOnWrite, before.pushOnWrite);
        EXPECT_EQ(prop.propagateAppAckWithNoResponse, before.propagateAppAckWithNoResponse);
        // changedWriter sets 3 heartbeat retries, a new heartbeat period and no repair piggyback,
        // so a reliability record that slipped through would differ from the snapshot here.
        EXPECT_TRUE(sameReliability(prop.reliableProtocol, before.reliableProtocol));
    }
    // Object id 0x100 without the meta-entity flag is an ordinary writer.
    DDS_DataWriterProtocolQosPolicy plain = changedWriter();
    // meta_entity is false by default, so the id alone does not hold anything back: pushOnWrite
    // becomes 0 and the retries become 3.
    plain.rtps_object_id = kParticipantDiscoveryId;
    PRESPsWriterProperty prop = defaultWriterProperty(0);
    ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&plain, &prop), DDS_RETCODE_OK);
    EXPECT_EQ(prop.pushOnWrite, 0);
    EXPECT_EQ(prop.reliableProtocol.maxHeartbeatRetries, 3);
}

// On the way back only bit 0x2 of the flag word decides, whatever the
// policy's own object identifier says.
TEST(WriterProtocolPolicyCore, StatelessFlagKeepsTheSecondGroupOnTheWayBack) {
    // One flag word and whether push_on_write, the app-ack flag and the reliability are expected
    // to be read from the property under it.
    struct Case {
        uint32_t flags;
        bool secondGroupRead;
    };
    // 0x1 and 0x4 show that neighbouring bits have no effect. 0x3 and 0xffffffff contain 0x2 among
    // other bits, so a test for equality with 0x2 would fail where a bit test passes.
    for (const Case &c : {Case{0x0, true}, Case{0x1, true}, Case{0x4, true}, Case{0x2, false}, Case{0x3, false},
                          Case{0xffffffffu, false}}) {
        SCOPED_TRACE(c.flags);
        const DDS_DataWriterProtocolQosPolicy src = changedWriter();
        PRESPsWriterProperty prop = defaultWriterProperty(0);
        ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&src, &prop), DDS_RETCODE_OK);
        // Set only after a full stateful conversion, so the property does hold the changed second
        // group. If back keeps its defaults, the way back must have skipped the group.
        prop.endpointFlags = c.flags;

        DDS_DataWriterProtocolQosPolicy back;
        DDS_DataWriterProtocolQosPolicy_get_default(&back);
        // Taken before the conversion, as this is what the second group must still hold when it is
        // skipped.
        const DDS_DataWriterProtocolQosPolicy defaults = back;
        ASSERT_EQ(DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(&back, &prop), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_GUID_equals(&back.virtual_guid, &src.virtual_guid));
        EXPECT_TRUE(back.disable_positive_acks);
        EXPECT_TRUE(back.disable_inline_keyhash);
        EXPECT_TRUE(back.serialize_key_with_dispose);
        EXPECT_EQ(back.initial_virtual_sequence_number.low, 0x80000001u);
        // With flags 0x1 the second group must match src, so push_on_write is false; with 0x3 it
        // must match the defaults.
        const DDS_DataWriterProtocolQosPolicy &expected = c.secondGroupRead ? src : defaults;
        EXPECT_EQ(back.push_on_write, expected.push_on_write);
        EXPECT_EQ(back.propagate_app_ack_with_no_response, expected.propagate_app_ack_with_no_response);
        EXPECT_TRUE(DDS_RtpsReliableWriterProtocol_equals(&back.rtps_reliable_writer, &expected.rtps_reliable_writer));
    }
}

// The GUID is checked here through its second word, bytes 5 to 8, where the writer test looks at
// the first and last words.
TEST(ReaderProtocolPolicyCore, StatefulRoundTripKeepsEveryConvertedMember) {
    const DDS_DataReaderProtocolQosPolicy self = changedReader();
    PRESPsReaderProperty prop = defaultReaderProperty(0);
    ASSERT_EQ(DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(&self, &prop), DDS_RETCODE_OK);
    EXPECT_EQ(prop.virtualGuid.appId, 0x05060708u);
    EXPECT_EQ(prop.expectsInlineQos, 1);
    EXPECT_EQ(prop.disablePositiveAcks, 1);
    EXPECT_EQ(prop.propagateDisposeOfUnregisteredInstances, 1);
    EXPECT_EQ(prop.propagateUnregisterOfDisposedInstances, 1);
    EXPECT_EQ(prop.reliableProtocol.receiveWindowSize, 64);

    DDS_DataReaderProtocolQosPolicy back;
    DDS_DataReaderProtocolQosPolicy_get_default(&back);
    ASSERT_EQ(DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(&back, &prop), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataReaderProtocolQosPolicy_equals(&self, &back));
}

// For a reader only the reliability record is held back. The inline QoS and instance propagation
// flags still go through in both directions, so they are checked beside it as proof that the
// conversion ran.
TEST(ReaderProtocolPolicyCore, StatelessReaderAndFlagKeepTheReliability) {
    for (DDS_UnsignedLong id : {kParticipantDiscoveryId, kStatelessMessageId}) {
        SCOPED_TRACE(id);
        DDS_DataReaderProtocolQosPolicy self = changedReader();
        self.meta_entity = DDS_BOOLEAN_TRUE;
        self.rtps_object_id = id;
        const PRESPsReaderProperty before = defaultReaderProperty(PRES_ENDPOINT_FLAG_STATELESS);
        PRESPsReaderProperty prop = before;
        ASSERT_EQ(DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(&self, &prop), DDS_RETCODE_OK);
        EXPECT_EQ(prop.expectsInlineQos, 1);
        EXPECT_EQ(prop.propagateUnregisterOfDisposedInstances, 1);
        EXPECT_TRUE(sameReliability(prop.reliableProtocol, before.reliableProtocol));
    }

    // 0x1 is the control: without bit 0x2 the reliability must come back from the property.
    for (uint32_t flags : {0x2u, 0x3u, 0x1u}) {
        SCOPED_TRACE(flags);
        const DDS_DataReaderProtocolQosPolicy src = changedReader();
        PRESPsReaderProperty prop = defaultReaderProperty(0);
        ASSERT_EQ(DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(&src, &prop), DDS_RETCODE_OK);
        prop.endpointFlags = flags;
        DDS_DataReaderProtocolQosPolicy back;
        DDS_DataReaderProtocolQosPolicy_get_default(&back);
        // Only the reliability is saved, since it is the one part whose expected value depends on
        // the flags.
        const DDS_RtpsReliableReaderProtocol_t defaults = back.rtps_reliable_reader;
        ASSERT_EQ(DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(&back, &prop), DDS_RETCODE_OK);
        EXPECT_TRUE(back.expects_inline_qos);
        EXPECT_TRUE(back.propagate_dispose_of_unregistered_instances);
        EXPECT_TRUE(DDS_GUID_equals(&back.virtual_guid, &src.virtual_guid));
        // For 0x3 the mask leaves a nonzero value, so the defaults are expected; for 0x1 it leaves
        // 0, so the settings from src are.
        const bool stateless = (flags & PRES_ENDPOINT_FLAG_STATELESS) != 0;
        EXPECT_TRUE(DDS_RtpsReliableReaderProtocol_equals(&back.rtps_reliable_reader,
                                                          stateless ? &defaults : &src.rtps_reliable_reader));
    }
}

// All cases share the same four objects, which are compared with their copies once at the end. A
// write made by any single rejected call would therefore still be noticed.
TEST(ProtocolPolicyCore, NullArgumentsAreRejectedAndChangeNothing) {
    DDS_DataWriterProtocolQosPolicy w = changedWriter();
    DDS_DataReaderProtocolQosPolicy r = changedReader();
    const DDS_DataWriterProtocolQosPolicy wBefore = w;
    const DDS_DataReaderProtocolQosPolicy rBefore = r;
    PRESPsWriterProperty wp = defaultWriterProperty(0);
    PRESPsReaderProperty rp = defaultReaderProperty(0);
    const PRESPsWriterProperty wpBefore = wp;
    const PRESPsReaderProperty rpBefore = rp;

    struct Case {
        const char *name;
        // One signature for all eight calls lets captureless lambdas convert to a plain function
        // pointer. Each lambda names only the parameter it uses and passes null for the other
        // argument.
        DDS_ReturnCode_t (*call)(DDS_DataWriterProtocolQosPolicy *, DDS_DataReaderProtocolQosPolicy *,
                                 PRESPsWriterProperty *, PRESPsReaderProperty *);
        const char *argument;
    };
    const Case cases[] = {
        {"writer to, null self",
         [](auto *, auto *, auto *p, auto *) {
             return DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(nullptr, p);
         },
         "self"},
        {"writer to, null property",
         [](auto *s, auto *, auto *, auto *) {
             return DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(s, nullptr);
         },
         "property"},
        {"writer from, null self",
         [](auto *, auto *, auto *p, auto *) {
             return DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(nullptr, p);
         },
         "self"},
        {"writer from, null property",
         [](auto *s, auto *, auto *, auto *) {
             return DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(s, nullptr);
         },
         "property"},
        {"reader to, null self",
         [](auto *, auto *, auto *, auto *p) {
             return DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(nullptr, p);
         },
         "self"},
        {"reader to, null property",
         [](auto *, auto *s, auto *, auto *) {
             return DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(s, nullptr);
         },
         "property"},
        {"reader from, null self",
         [](auto *, auto *, auto *, auto *p) {
             return DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(nullptr, p);
         },
         "self"},
        {"reader from, null property",
         [](auto *, auto *s, auto *, auto *) {
             return DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(s, nullptr);
         },
         "property"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case has a capture of its own and the message is
        // looked for per call.
        qolvtest::LogCapture log;
        EXPECT_EQ(c.call(&w, &r, &wp, &rp), DDS_RETCODE_BAD_PARAMETER);
        // The std::string on the left is needed because two character pointers cannot be added.
        // The first case looks for "Bad parameter: self".
        EXPECT_TRUE(log.contains(std::string("Bad parameter: ") + c.argument));
    }
    EXPECT_TRUE(DDS_DataWriterProtocolQosPolicy_equals(&w, &wBefore));
    EXPECT_TRUE(DDS_DataReaderProtocolQosPolicy_equals(&r, &rBefore));
    // Properties have no equals function in use here, so they are compared through the conversion
    // back; its function pointer also fixes the policy type.
    EXPECT_TRUE(sameProperty(wp, wpBefore, DDS_DataWriterProtocolQosPolicy_from_presentation_qosI));
    EXPECT_TRUE(sameProperty(rp, rpBefore, DDS_DataReaderProtocolQosPolicy_from_presentation_qosI));
}

// A successful copy returns its destination and a refused one returns null, so the result doubles
// as the success test.
TEST(ReliableProtocolSettings, CopyIsAssignmentAndRefusesNull) {
    DDS_RtpsReliableWriterProtocol_t w = DDS_RTPS_RELIABLE_WRITER_PROTOCOL_DEFAULT;
    DDS_RtpsReliableWriterProtocol_t src = changedWriter().rtps_reliable_writer;
    EXPECT_EQ(DDS_RtpsReliableWriterProtocol_copy(&w, &src), &w);
    EXPECT_TRUE(DDS_RtpsReliableWriterProtocol_equals(&w, &src));
    EXPECT_EQ(DDS_RtpsReliableWriterProtocol_copy(&w, nullptr), nullptr);
    EXPECT_EQ(DDS_RtpsReliableWriterProtocol_copy(nullptr, &src), nullptr);
    // Finalizing must leave the values as they are. The comparison that follows also shows that
    // the refused copies above did not disturb w.
    DDS_RtpsReliableWriterProtocol_finalize(&w);
    EXPECT_TRUE(DDS_RtpsReliableWriterProtocol_equals(&w, &src));

    DDS_RtpsReliableReaderProtocol_t r;
    DDS_RtpsReliableReaderProtocol_get_default(&r);
    const DDS_RtpsReliableReaderProtocol_t rsrc = changedReader().rtps_reliable_reader;
    EXPECT_EQ(DDS_RtpsReliableReaderProtocol_copy(&r, &rsrc), &r);
    EXPECT_TRUE(DDS_RtpsReliableReaderProtocol_equals(&r, &rsrc));
    EXPECT_EQ(DDS_RtpsReliableReaderProtocol_copy(nullptr, &rsrc), nullptr);
}

}  // namespace
