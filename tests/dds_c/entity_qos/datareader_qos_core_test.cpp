// The data reader QoS into and out of the core's reader property.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entity_qos_support.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Checks how a DDS_DataReaderQos becomes a PRESPsReaderProperty and what comes back from it. The
// conversion tests fill a ReaderQos, zero a property, pass both to convert() with a Multicast that
// receives the reader's multicast settings, and end with release(), even when the conversion was
// refused. The last test skips convert() and drives setup and finalize directly. HeapCheck is
// declared first in its scope, so it is destroyed after the QoS objects declared below it.
constexpr DDS_UnsignedLong kUserReaderId = 0x00001207;

// Holds the multicast policy that a conversion writes beside the property. It is separate because
// converting back from the property returns no multicast settings. The destructor finalizes the
// policy, so early exits from a test are covered too.
struct Multicast {
    DDS_TransportMulticastQosPolicy p;
    Multicast() { DDS_TransportMulticastQosPolicy_initialize(&p); }
    ~Multicast() { DDS_TransportMulticastQosPolicy_finalize(&p); }
};

// Finalizes first, then frees. Both checks are EXPECTs, so the free still runs if finalizing
// fails. It is also called after refused conversions, so both calls have to accept a partly filled
// property.
void release(PRESPsReaderProperty &p) {
    EXPECT_EQ(DDS_DataReaderQos_finalize_presentation_qosI(&p), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderQos_free_presentation_qosI(&p), DDS_RETCODE_OK);
}

// Reorders the arguments and keeps both optional pointers null, so no conversion here has a
// participant to consult. The defaults describe an ordinary user reader on topic Square; tests
// override the object id or topic only where the result depends on them.
DDS_ReturnCode_t convert(const DDS_DataReaderQos &q, PRESPsReaderProperty *p, Multicast *out,
                         DDS_UnsignedLong objectId = kUserReaderId, const char *topic = "Square") {
    return DDS_DataReaderQos_to_presentation_qos(&q, &out->p, p, topic, nullptr, objectId, nullptr);
}

// Sets many members before converting, so that one lost on the way there or back makes the final
// comparison fail.
TEST(DataReaderQosCore, RoundTripKeepsEveryConvertedMember) {
    qolvtest::HeapCheck heap;
    ReaderQos in;
    DDS_DataReaderQos &q = in.q;
    q.durability.kind = DDS_TRANSIENT_DURABILITY_QOS;
    q.deadline.period = {4, 0};
    q.latency_budget.duration = {0, 250000000};
    q.liveliness.lease_duration = {10, 0};
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    q.history = {DDS_KEEP_ALL_HISTORY_QOS, 1};
    q.resource_limits.max_instances = 50;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.user_data.value, 2, 2));
    q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    q.time_based_filter.minimum_separation = {1, 500000000};
    q.reader_data_lifecycle.autopurge_disposed_samples_delay = {5, 0};
    DDS_DataRepresentationQosPolicy_setOneElement(&q.representation, DDS_XCDR2_DATA_REPRESENTATION);
    q.type_consistency.kind = DDS_DISALLOW_TYPE_COERCION;
    q.type_consistency.prevent_type_widening = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&q.data_tags, "k", "v"), DDS_RETCODE_OK);
    q.reader_resource_limits.max_samples_per_remote_writer = 30;
    q.protocol.expects_inline_qos = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&q.property, "app.x", "1", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    q.service.kind = DDS_BRESCA_SERVICE_QOS;
    q.subscription_name.name = DDS_String_dup("reader");
    q.transport_priority.value = 2;
    q.type_support.cdr_padding_kind = DDS_NOT_SET_CDR_PADDING;
    // An explicit address needs no multicast mapping, so this converts without a participant.
    addMulticast(q.multicast, "239.255.3.4");

    Multicast kept;
    PRESPsReaderProperty property{};
    // Starts at 1 so that the check below can tell a kept flag from a cleared one.
    property.instanceStateRecovery = 1;
    ASSERT_EQ(convert(q, &property, &kept), DDS_RETCODE_OK);
    // The reader keeps its own multicast settings.
    EXPECT_TRUE(DDS_TransportMulticastQosPolicy_equals(&kept.p, &q.multicast));
    EXPECT_EQ(property.readerResourceLimits.maxSamplesPerRemoteWriter, 30);
    EXPECT_EQ(property.typeConsistency.kind, PRES_DISALLOW_TYPE_COERCION);
    EXPECT_EQ(property.instanceStateRecovery, 1);
    // The default id 0x00001207 ends in 0x07, where bit 0x80 is clear, so the reader is not built
    // in.
    EXPECT_EQ(property.builtinEndpoint, 0);

    ReaderQos out;
    ASSERT_EQ(DDS_DataReaderQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&out.q.multicast.value), 0);
    // The way back leaves multicast empty, so it is copied from the source by hand. Without this
    // the comparison would fail on multicast and say nothing about the other members.
    ASSERT_TRUE(DDS_TransportMulticastQosPolicy_copy(&out.q.multicast, &q.multicast));
    EXPECT_TRUE(DDS_DataReaderQos_equals(&out.q, &q));
    release(property);
}

// An automatic multicast address comes from the participant's multicast
// mapping: converted without a participant it cannot be resolved.
TEST(DataReaderQosCore, AutomaticMulticastAddressesNeedTheParticipantsMapping) {
    // A true mapped means that the address has to come from the mapping, so the conversion is
    // expected to fail.
    struct Case {
        const char *address;
        DDS_TransportMulticastQosPolicyKind kind;
        bool mapped;
    };
    const Case cases[] = {
        {"AUTOMATIC", DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, true},
        {"", DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, true},
        {nullptr, DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, true},
        {"", DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS, false},
        {"239.255.0.9", DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address != nullptr ? c.address : "(null)");
        qolvtest::HeapCheck heap;
        ReaderQos qos;
        addMulticast(qos.q.multicast, c.address);
        qos.q.multicast.kind = c.kind;
        Multicast kept;
        PRESPsReaderProperty property{};
        qolvtest::LogCapture log;
        const DDS_ReturnCode_t rc = convert(qos.q, &property, &kept);
        EXPECT_EQ(rc, c.mapped ? DDS_RETCODE_ERROR : DDS_RETCODE_OK);
        // The same flag drives both checks, so an error without its message fails, and so does the
        // message on a successful conversion.
        EXPECT_EQ(log.contains("!determine multicast transport locators"), c.mapped);
        release(property);
    }
    // Without multicast settings the mapping is never asked.
    ReaderQos plain;
    Multicast kept;
    PRESPsReaderProperty property{};
    EXPECT_EQ(convert(plain.q, &property, &kept), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&kept.p.value), 0);
    release(property);
}

TEST(DataReaderQosCore, IsolationAndInstanceStateResponses) {
    // The QoS asks for reliable in each row; coreReliability is what the property must hold
    // afterwards.
    struct Case {
        const char *isolated;  // null: no property
        const char *topic;
        bool recovery;
        DDS_Long coreReliability;
    };
    // TRUE, yes and 1 all switch isolation on, which clears recovery and lowers the core reader to
    // best effort. The two response topics clear recovery but stay reliable. A null topic is
    // accepted and changes nothing.
    const Case cases[] = {
        {nullptr, "Square", true, PRES_RELIABLE_RELIABILITY_QOS},
        {"TRUE", "Square", false, PRES_BEST_EFFORT_RELIABILITY_QOS},
        {"yes", "Square", false, PRES_BEST_EFFORT_RELIABILITY_QOS},
        {"1", "Square", false, PRES_BEST_EFFORT_RELIABILITY_QOS},
        {"false", "Square", true, PRES_RELIABLE_RELIABILITY_QOS},
        {nullptr, "PRESInstanceStateDataResponse", false, PRES_RELIABLE_RELIABILITY_QOS},
        {nullptr, "PRESInstanceStateDataResponseSecure", false, PRES_RELIABLE_RELIABILITY_QOS},
        {nullptr, nullptr, true, PRES_RELIABLE_RELIABILITY_QOS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.isolated != nullptr ? c.isolated : "-") + " " + (c.topic ? c.topic : "-"));
        qolvtest::HeapCheck heap;
        ReaderQos qos;
        qos.q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        if (c.isolated != nullptr) {
            DDS_PropertyQosPolicyHelper_add_property(&qos.q.property, "dds.data_reader.is_isolated", c.isolated,
                                                     DDS_BOOLEAN_FALSE);
        }
        Multicast kept;
        PRESPsReaderProperty property{};
        // Set to 1 beforehand, because the rows differ in whether the conversion clears it.
        property.instanceStateRecovery = 1;
        ASSERT_EQ(convert(qos.q, &property, &kept, kUserReaderId, c.topic), DDS_RETCODE_OK);
        EXPECT_EQ(property.instanceStateRecovery != 0, c.recovery);
        EXPECT_EQ(property.reliability.kind, c.coreReliability);
        release(property);
    }
}

TEST(DataReaderQosCore, StatelessAndBuiltinReadersByObjectId) {
    struct Case {
        DDS_UnsignedLong objectId;
        DDS_ReturnCode_t result;
        const char *message;
        DDS_UnsignedLong peer;
    };
    // Only the object id varies between rows. The first row succeeds although it logs an
    // unsupported message, so the log alone does not decide the result. The second pairs reader
    // 0x000201c4 with peer 0x000201c3.
    const Case cases[] = {
        {0x00010087, DDS_RETCODE_OK, "unsupported SPDP2 participant bootstrap reader", 0},
        {0x000201c4, DDS_RETCODE_OK, nullptr, 0x000201c3},
        {0x000100c7, DDS_RETCODE_ERROR, "unsupported spdp participant reader", 0},
        {0x00020187, DDS_RETCODE_ERROR, "unsupported locator ping reader", 0},
        {0x00001207, DDS_RETCODE_ERROR, "Bad parameter: object-id", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectId);
        qolvtest::HeapCheck heap;
        ReaderQos qos;
        qos.q.protocol.meta_entity = DDS_BOOLEAN_TRUE;
        qos.q.protocol.rtps_object_id = 0x100;
        Multicast kept;
        PRESPsReaderProperty property{};
        qolvtest::LogCapture log;
        EXPECT_EQ(convert(qos.q, &property, &kept, c.objectId), c.result);
        // These checks also run for refused rows, so the endpoint kind, built-in flag and peer
        // must be settled before the refusal.
        EXPECT_EQ(property.endpointFlags & PRES_ENDPOINT_KIND_MASK, PRES_ENDPOINT_KIND_STATELESS);
        // Bit 0x80 of the id marks a built-in reader: 0x000201c4 ends in 0xc4, which has it, and
        // 0x00001207 ends in 0x07, which does not.
        EXPECT_EQ(property.builtinEndpoint, (c.objectId & 0x80) != 0 ? 1 : 0);
        EXPECT_EQ(property.peerObjectId, c.peer);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // A refused reader is not converted any further.
        if (c.result != DDS_RETCODE_OK) {
            EXPECT_EQ(property.reliability.kind, 0);
        }
        release(property);
    }
}

TEST(DataReaderQosCore, SetupAndRelease) {
    qolvtest::HeapCheck heap;
    ReaderQos qos;
    PRESPsReaderProperty property{};
    // The numbers are capacities. The 8 comes back as property.maximum and the 2 as
    // availability.maximum below.
    ASSERT_EQ(DDS_DataReaderQos_setup_presentation_qosI(&qos.q, &property, 32, 8, 256, 4, 64, 2, 64), DDS_RETCODE_OK);
    // Compares addresses, not contents: the property is expected to share the buffer of the QoS,
    // so the QoS must outlive that use.
    EXPECT_EQ(property.userData.pointer, DDS_OctetSeq_get_contiguous_buffer(&qos.q.user_data.value));
    EXPECT_EQ(property.property.maximum, 8u);
    EXPECT_EQ(property.availability.maximum, 2);
    // Nothing was converted here, so the role name and the reliability kind are filled in by hand
    // before reading the property back.
    std::strcpy(property.entityName.roleName, "core role");
    property.reliability.kind = PRES_BEST_EFFORT_RELIABILITY_QOS;
    ReaderQos out;
    EXPECT_EQ(DDS_DataReaderQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_OK);
    EXPECT_STREQ(out.q.subscription_name.role_name, "core role");
    EXPECT_EQ(DDS_DataReaderQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);
    // Finalizing must also reset the pointers, so that none is left pointing at released memory.
    EXPECT_EQ(property.availability.endpointGroups, nullptr);
    EXPECT_EQ(property.durability.storageSettings.fileName, nullptr);
}

}  // namespace
