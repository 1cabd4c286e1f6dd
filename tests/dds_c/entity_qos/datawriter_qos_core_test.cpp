// The data writer QoS into and out of the core's writer property.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entity_qos_support.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// The id passed for an ordinary writer. It converts while protocol.meta_entity is left at its
// initial value; the same number is refused with "Bad parameter: object-id" once that flag is set,
// as the last row of StatelessWritersByObjectId shows.
constexpr DDS_UnsignedLong kUserWriterId = 0x00001102;

// Every member the conversion carries set away from its default.
void fillConverted(DDS_DataWriterQos &q) {
    q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    // The three depths in this record differ on purpose: 3 here, 5 in durability_service and 6 in
    // history. A conversion that crossed two of them would make the final equality fail.
    q.durability.writer_depth = 3;
    // String members are owned by the record, so they get heap copies; a literal would be handed
    // to the release code later.
    q.durability.storage_settings.file_name = DDS_String_dup("writer.db");
    q.durability_service.history_depth = 5;
    // This is 2.5 seconds. The non-zero nanosecond part makes a conversion that drops the fraction
    // visible.
    q.deadline.period = {2, 500000000};
    q.latency_budget.duration = {1, 0};
    q.liveliness.kind = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS;
    q.reliability.acknowledgment_kind = DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE;
    q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    q.history = {DDS_KEEP_LAST_HISTORY_QOS, 6};
    q.resource_limits.max_samples = 600;
    q.transport_priority.value = 11;
    q.lifespan.duration = {30, 0};
    // ASSERT_TRUE returns from this helper only, which is why the helper must be void; the calling
    // test goes on. The sequence needs its length before an element can be referenced.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.user_data.value, 3, 3));
    *DDS_OctetSeq_get_reference(&q.user_data.value, 1) = 0x7f;
    q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    q.ownership_strength.value = 40;
    q.writer_data_lifecycle = {DDS_BOOLEAN_TRUE, {10, 0}, {20, 0}};
    DDS_DataRepresentationQosPolicy_setOneElement(&q.representation, DDS_XCDR2_DATA_REPRESENTATION);
    ASSERT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&q.data_tags, "zone", "north"), DDS_RETCODE_OK);
    q.writer_resource_limits.max_batches = 20;
    // Explicit counts, so that they come back as given. Automatic ones are replaced by resolved
    // numbers in the core's property, which a later test checks.
    q.writer_resource_limits.writer_loaned_sample_allocation = {4, 8, 2};
    q.protocol.push_on_write = DDS_BOOLEAN_FALSE;
    q.protocol.rtps_reliable_writer.heartbeat_period = {1, 0};
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&q.property, "app.key", "value", DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    q.service.kind = DDS_TORMENA_SERVICE_QOS;
    q.batch.max_samples = 12;
    q.availability.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
    // The group has to exist before a reference to element 0 can be taken and its fields filled.
    ASSERT_TRUE(DDS_EndpointGroupSeq_ensure_length(&q.availability.required_matched_endpoint_groups, 1, 1));
    DDS_EndpointGroup_t *group =
        DDS_EndpointGroupSeq_get_reference(&q.availability.required_matched_endpoint_groups, 0);
    group->role_name = DDS_String_dup("archiver");
    group->quorum_count = 2;
    q.publication_name.name = DDS_String_dup("w");
    q.publication_name.role_name = DDS_String_dup("role");
    q.topic_query_dispatch.enable = DDS_BOOLEAN_TRUE;
    // The record keeps only the address. A static stays valid after this function returns, while a
    // local would leave a dangling pointer for the conversion and the comparison.
    static int pluginData;
    q.type_support.plugin_data = &pluginData;
    q.type_support.cdr_padding_kind = DDS_ZERO_CDR_PADDING;
}

// The members the conversion leaves alone, set away from their defaults.
void fillUntouched(DDS_DataWriterQos &q) {
    // This list is not restored on the way back, but it does reach the core as a string: the round
    // trip expects "udpv4" in enabledTransportAliases.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&q.transport_selection.enabled_transports, 1, 1));
    *DDS_StringSeq_get_reference(&q.transport_selection.enabled_transports, 0) = DDS_String_dup("udpv4");
    ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q.unicast.value, 1, 1));
    DDS_TransportUnicastSettingsSeq_get_reference(&q.unicast.value, 0)->receive_port = 7777;
    ASSERT_TRUE(DDS_TransportEncapsulationSettingsSeq_ensure_length(&q.encapsulation.value, 1, 1));
    ASSERT_TRUE(DDS_ChannelSettingsSeq_ensure_length(&q.multi_channel.channels, 1, 1));
    // The initial value is true, so false is the one setting that shows whether the conversion
    // back touched it.
    q.transfer_mode.shmem_ref_settings.enable_data_consistency_check = DDS_BOOLEAN_FALSE;
}

// Finalize comes before free, because it still needs the contents of the property. Both use
// EXPECT, so free runs even if finalize reports an error. It also takes a property left behind by
// a refused conversion.
void release(PRESPsWriterProperty &p) {
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&p), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&p), DDS_RETCODE_OK);
}

TEST(DataWriterQosCore, RoundTripKeepsEveryConvertedMember) {
    // Declared first and therefore destroyed last, after both records have given back their
    // memory.
    qolvtest::HeapCheck heap;
    WriterQos in;
    fillConverted(in.q);
    fillUntouched(in.q);
    // The braces zero the whole property, so the conversion never starts from indeterminate
    // pointers or counts.
    PRESPsWriterProperty property{};
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&in.q, &property, nullptr, kUserWriterId, nullptr),
              DDS_RETCODE_OK);
    EXPECT_STREQ(property.enabledTransportAliases, "udpv4");
    EXPECT_EQ(property.ownershipStrength, 40);
    EXPECT_EQ(property.history.depth, 6);
    EXPECT_EQ(property.representation.length, 1);
    EXPECT_EQ(property.statelessDelivery, 0);

    // A fresh record at its initial values. Whatever the conversion leaves alone therefore shows
    // up below as an initial value and not as the value set in the source record.
    WriterQos out;
    ASSERT_EQ(DDS_DataWriterQos_from_presentation_qos(&out.q, &property, nullptr), DDS_RETCODE_OK);
    // transport_selection, unicast, encapsulation, multi_channel and
    // transfer_mode are not the core's: they stay as they were.
    EXPECT_EQ(DDS_StringSeq_get_length(&out.q.transport_selection.enabled_transports), 0);
    EXPECT_EQ(DDS_ChannelSettingsSeq_get_length(&out.q.multi_channel.channels), 0);
    EXPECT_TRUE(out.q.transfer_mode.shmem_ref_settings.enable_data_consistency_check);
    // The five policies that do not come back are copied over by hand. Without this the single
    // comparison at the end would fail on them and say nothing about the converted members.
    ASSERT_TRUE(DDS_TransportSelectionQosPolicy_copy(&out.q.transport_selection, &in.q.transport_selection));
    ASSERT_TRUE(DDS_TransportUnicastQosPolicy_copy(&out.q.unicast, &in.q.unicast));
    ASSERT_TRUE(DDS_TransportEncapsulationQosPolicy_copy(&out.q.encapsulation, &in.q.encapsulation));
    ASSERT_TRUE(DDS_MultiChannelQosPolicy_copy(&out.q.multi_channel, &in.q.multi_channel));
    out.q.transfer_mode = in.q.transfer_mode;
    // One comparison of the whole record stands in for a check per member, so a member newly added
    // to the conversion needs only a non-default value in fillConverted to be covered.
    EXPECT_TRUE(DDS_DataWriterQos_equals(&out.q, &in.q));
    release(property);
}

TEST(DataWriterQosCore, AutomaticLoanedSampleCountsComeBackResolved) {
    WriterQos in;
    in.q.resource_limits.initial_samples = 8;
    PRESPsWriterProperty property{};
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&in.q, &property, nullptr, kUserWriterId, nullptr),
              DDS_RETCODE_OK);
    // The initial count is derived from the resource limits: 8 initial samples give 8 + 1 = 9. The
    // maximum is -1, the value of DDS_LENGTH_UNLIMITED, as max_samples is left unlimited here.
    EXPECT_EQ(property.writerResourceLimits.writerLoanedSampleAllocation.initial, 9);
    EXPECT_EQ(property.writerResourceLimits.writerLoanedSampleAllocation.maximal, -1);
    release(property);
}

TEST(DataWriterQosCore, StatelessWritersByObjectId) {
    struct Case {
        DDS_UnsignedLong objectId;
        const char *refusal;  // null: accepted
    };
    const Case cases[] = {
        {0x000201c3, nullptr},
        {0x000100c2, "unsupported spdp participant writer"},
        {0x00010082, "unsupported SPDP2 participant bootstrap writer"},
        {0x00020182, "unsupported locator ping writer"},
        {0x00001102, "Bad parameter: object-id"},
    };
    // Each row gets its own heap check, record, property and log, so neither a leak nor a message
    // can carry over to the next row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectId);
        qolvtest::HeapCheck heap;
        WriterQos qos;
        qos.q.protocol.meta_entity = DDS_BOOLEAN_TRUE;
        // The record is the same in each row. Only the object id argument changes, so that
        // argument alone decides between acceptance and refusal.
        qos.q.protocol.rtps_object_id = 0x201;
        PRESPsWriterProperty property{};
        // The flags start non-zero, so the masked check below sees the kind being put into flags
        // that already hold something.
        property.endpointFlags = 0x1;
        qolvtest::LogCapture log;
        const DDS_ReturnCode_t rc =
            DDS_DataWriterQos_to_presentation_qosI(&qos.q, &property, nullptr, c.objectId, nullptr);
        // These two checks come before the branch because they hold for refused rows too: the
        // stateless kind and delivery are already in the property when the conversion returns its
        // error.
        EXPECT_EQ(property.endpointFlags & PRES_ENDPOINT_KIND_MASK, PRES_ENDPOINT_KIND_STATELESS);
        EXPECT_EQ(property.statelessDelivery, 1);
        if (c.refusal == nullptr) {
            ASSERT_EQ(rc, DDS_RETCODE_OK);
            EXPECT_NE(property.endpointFlags & PRES_ENDPOINT_FLAG_PARTICIPANT_STATELESS_MESSAGE, 0u);
            // The accepted writer 0x000201c3 is paired with the reader id one above it,
            // 0x000201c4, and gets exactly one remote reader state, both at the start and at most.
            EXPECT_EQ(property.peerObjectId, 0x000201c4u);
            EXPECT_EQ(property.initialRemoteReaderStates, 1);
            EXPECT_EQ(property.maxRemoteReaderStates, 1);
        } else {
            // The return code is the same general error for the four refused rows, so only the
            // logged text tells the reasons apart.
            EXPECT_EQ(rc, DDS_RETCODE_ERROR);
            EXPECT_TRUE(log.contains(c.refusal));
        }
        release(property);
    }
}

TEST(DataWriterQosCore, VolatileSecureMessageWriterSendsWithoutReaderState) {
    WriterQos qos;
    PRESPsWriterProperty property{};
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &property, nullptr, 0xff0202c3, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(property.statelessDelivery, 1);
    // Stateless delivery and the stateless kind are separate settings. This id turns on the
    // delivery while the kind bits stay zero, unlike the accepted row of the previous test, which
    // has both.
    EXPECT_EQ(property.endpointFlags & PRES_ENDPOINT_KIND_MASK, 0u);
    release(property);
}

TEST(DataWriterQosCore, FailuresStopAtTheirMember) {
    struct Case {
        const char *message;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(DDS_DataWriterQos &);
    };
    const Case cases[] = {
        {"Failed to set history",
         [](DDS_DataWriterQos &q) { q.history.kind = static_cast<DDS_HistoryQosPolicyKind>(9); }},
        {"Failed to set type_support",
         [](DDS_DataWriterQos &q) { q.type_support.cdr_padding_kind = static_cast<DDS_CdrPaddingKind>(9); }},
        {"!determine enabled transport plugins",
         [](DDS_DataWriterQos &q) {
             // The alias is 200 characters long, and the conversion fails on it, whereas the short
             // "udpv4" of the round trip goes through.
             DDS_StringSeq_ensure_length(&q.transport_selection.enabled_transports, 1, 1);
             *DDS_StringSeq_get_reference(&q.transport_selection.enabled_transports, 0) =
                 DDS_String_dup(std::string(200, 'a').c_str());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        qolvtest::HeapCheck heap;
        WriterQos qos;
        c.change(qos.q);
        PRESPsWriterProperty property{};
        qolvtest::LogCapture log;
        // The exact code is left open; the logged message is what identifies the member that
        // stopped the conversion.
        EXPECT_NE(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &property, nullptr, kUserWriterId, nullptr),
                  DDS_RETCODE_OK);
        EXPECT_TRUE(log.contains(c.message));
        // The conversion stopped part of the way, so the property may hold memory for earlier
        // members. Releasing it has to work from that state, and the heap check of the row watches
        // for remains.
        release(property);
    }
}

TEST(DataWriterQosCore, SetupReceivesAWriterQosFromTheCore) {
    qolvtest::HeapCheck heap;
    WriterQos qos;
    PRESPsWriterProperty property{};
    // Setup takes its sizes from the arguments, not from the record's contents: 64 bytes for user
    // data, 4 properties, and 2 each for data tags and endpoint groups show up in the checks
    // below.
    ASSERT_EQ(DDS_DataWriterQos_setup_presentation_qosI(&qos.q, &property, 64, 4, 128, 2, 64, 2, 64), DDS_RETCODE_OK);
    EXPECT_GE(property.userData.maximum, 64u);
    EXPECT_EQ(property.property.maximum, 4u);
    EXPECT_EQ(property.dataTags.maximum, 2u);
    EXPECT_EQ(property.availability.maximum, 2);
    // The name and file name buffers must exist already, because the core writes into them in
    // place; the strcpy below does the same.
    ASSERT_NE(property.entityName.name, nullptr);
    ASSERT_NE(property.durability.storageSettings.fileName, nullptr);
    // The core writes a writer's QoS into the prepared buffers.
    property.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    std::strcpy(property.entityName.name, "from the core");
    WriterQos out;
    // Reading back works on a property that was prepared by setup and filled directly, without a
    // conversion from a record first.
    EXPECT_EQ(DDS_DataWriterQos_from_presentation_qos(&out.q, &property, nullptr), DDS_RETCODE_OK);
    EXPECT_STREQ(out.q.publication_name.name, "from the core");
    // Finalize is called on its own here, so the checks after it can look at the property itself:
    // the pointers to the prepared buffers must be null again.
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);
    EXPECT_EQ(property.entityName.name, nullptr);
    EXPECT_EQ(property.property.element, nullptr);
}

}  // namespace
