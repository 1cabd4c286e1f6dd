// Handler of the resource limits policy of a participant: the allocation
// settings of its internal tables, their hash bucket counts, and the
// length limits of what it stores and exchanges.
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

using namespace qolv::xml;

namespace {

using P = DDS_DomainParticipantResourceLimitsQosPolicy;

// Element code of local_type_allocation (xml_qos_dispatch.cpp), which
// has no member: its max_count is dropped, its other children refused.
constexpr DDS_Long kLocalTypeAllocationCode = 32;

// Pairs the code of an allocation element with the place of its settings inside the policy. The
// code is needed because the three counts carry the same tags in each allocation, so a closing
// max_count can be assigned only through the element open around it.
struct Allocation {
    DDS_Long code;  // element code (xml_qos_dispatch.cpp)
    // Offset of a DDS_AllocationSettings_t from the start of the policy, not from the start of the
    // participant record; policyField adds the policy's own offset.
    size_t place;
};

// Takes the code by hand, so a row is right only while its number agrees with the code that the
// dispatch gives to the element of that name.
#define QOLV_ALLOCATION(CODE, MEMBER) \
    { CODE, offsetof(P, MEMBER) }
// Searched by code in allocationChild. Code 32 is left out on purpose: local_type_allocation has
// no member to point at, so a row for it could not be written.
constexpr Allocation kAllocations[] = {
    QOLV_ALLOCATION(27, local_writer_allocation),
    QOLV_ALLOCATION(28, local_reader_allocation),
    QOLV_ALLOCATION(29, local_publisher_allocation),
    QOLV_ALLOCATION(30, local_subscriber_allocation),
    QOLV_ALLOCATION(31, local_topic_allocation),
    QOLV_ALLOCATION(33, remote_writer_allocation),
    QOLV_ALLOCATION(34, remote_reader_allocation),
    QOLV_ALLOCATION(35, remote_topic_query_allocation),
    QOLV_ALLOCATION(36, remote_participant_allocation),
    QOLV_ALLOCATION(37, matching_writer_reader_pair_allocation),
    QOLV_ALLOCATION(38, matching_reader_writer_pair_allocation),
    QOLV_ALLOCATION(39, ignored_entity_allocation),
    QOLV_ALLOCATION(40, content_filtered_topic_allocation),
    QOLV_ALLOCATION(41, content_filter_allocation),
    QOLV_ALLOCATION(42, read_condition_allocation),
    QOLV_ALLOCATION(43, query_condition_allocation),
    QOLV_ALLOCATION(44, outstanding_asynchronous_sample_allocation),
    QOLV_ALLOCATION(45, flow_controller_allocation),
};
#undef QOLV_ALLOCATION

// A leaf that maps straight to one field: its tag alone decides where the value goes, whatever
// element is open.
struct Leaf {
    const char *name;
    size_t place;
};

// Makes the tag text and the offset from the same member name, so the two cannot drift apart.
// Renaming a member in the record would therefore also rename the accepted tag.
#define QOLV_LEAF(MEMBER) \
    { #MEMBER, offsetof(P, MEMBER) }
// Signed leaves, each the field of its name.
constexpr Leaf kSignedLeaves[] = {
    QOLV_LEAF(local_writer_hash_buckets),
    QOLV_LEAF(local_reader_hash_buckets),
    QOLV_LEAF(local_publisher_hash_buckets),
    QOLV_LEAF(local_subscriber_hash_buckets),
    QOLV_LEAF(local_topic_hash_buckets),
    QOLV_LEAF(remote_writer_hash_buckets),
    QOLV_LEAF(remote_reader_hash_buckets),
    QOLV_LEAF(remote_topic_query_hash_buckets),
    QOLV_LEAF(remote_participant_hash_buckets),
    QOLV_LEAF(matching_writer_reader_pair_hash_buckets),
    QOLV_LEAF(matching_reader_writer_pair_hash_buckets),
    QOLV_LEAF(ignored_entity_hash_buckets),
    QOLV_LEAF(content_filtered_topic_hash_buckets),
    QOLV_LEAF(content_filter_hash_buckets),
    QOLV_LEAF(flow_controller_hash_buckets),
    QOLV_LEAF(max_gather_destinations),
    QOLV_LEAF(participant_user_data_max_length),
    QOLV_LEAF(topic_data_max_length),
    QOLV_LEAF(publisher_group_data_max_length),
    QOLV_LEAF(subscriber_group_data_max_length),
    QOLV_LEAF(writer_user_data_max_length),
    QOLV_LEAF(reader_user_data_max_length),
    QOLV_LEAF(max_partitions),
    QOLV_LEAF(max_partition_cumulative_characters),
    QOLV_LEAF(max_endpoint_groups),
    QOLV_LEAF(max_endpoint_group_cumulative_characters),
    QOLV_LEAF(type_code_max_serialized_length),
    QOLV_LEAF(type_object_max_serialized_length),
    QOLV_LEAF(serialized_type_object_dynamic_allocation_threshold),
    QOLV_LEAF(type_object_max_deserialized_length),
    QOLV_LEAF(deserialized_type_object_dynamic_allocation_threshold),
    QOLV_LEAF(contentfilter_property_max_length),
    QOLV_LEAF(channel_seq_max_length),
    QOLV_LEAF(channel_filter_expression_max_length),
    QOLV_LEAF(participant_property_list_max_length),
    QOLV_LEAF(participant_property_string_max_length),
    QOLV_LEAF(writer_property_list_max_length),
    QOLV_LEAF(writer_property_string_max_length),
    QOLV_LEAF(reader_property_list_max_length),
    QOLV_LEAF(reader_property_string_max_length),
    QOLV_LEAF(writer_data_tag_list_max_length),
    QOLV_LEAF(writer_data_tag_string_max_length),
    QOLV_LEAF(reader_data_tag_list_max_length),
    QOLV_LEAF(reader_data_tag_string_max_length),
    QOLV_LEAF(transport_info_list_max_length),
};
#undef QOLV_LEAF

// Accepted words for ignored_entity_replacement_kind, each with the value that storeEnum is to put
// into the field.
constexpr EnumName kReplacementKinds[] = {
    {DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT, "NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT", nullptr},
    {DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT, "NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT", nullptr},
};

// An allocation child: read first, then stored into the allocation
// element open around it.
void allocationChild(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context, const char *method) {
    // The number is parsed before the enclosing element is looked at, so a malformed count fails
    // here even under local_type_allocation, whose max_count is otherwise dropped. On failure
    // nothing is stored or recorded.
    DDS_Long value = 0;
    if (!DDS_XMLHelper_parse_int(&value, text, context, method)) return;
    // The top of the element stack names the allocation element around this count. With a depth
    // below 2 the code becomes 0, which no row has, so the count ends in missingField instead of
    // being written somewhere.
    const DDS_Long code = self->depth >= 2 ? self->element_stack[self->depth] : 0;
    // Only max_count is dropped quietly. An initial_count under code 32 goes on, finds no row in
    // the loop and is refused at the end.
    if (code == kLocalTypeAllocationCode && tagIs(tag, "max_count")) return;
    // The last branch takes incremental_count without testing for it, so the caller must pass no
    // tag but the three counts.
    size_t field = tagIs(tag, "initial_count") ? offsetof(DDS_AllocationSettings_t, initial_count)
                   : tagIs(tag, "max_count")   ? offsetof(DDS_AllocationSettings_t, max_count)
                                               : offsetof(DDS_AllocationSettings_t, incremental_count);
    // The target is the sum of two offsets. For code 28 and max_count it is the offset of
    // local_reader_allocation plus that of max_count within the settings.
    for (const Allocation &a : kAllocations) {
        if (a.code != code) continue;
        *policyField<DDS_Long>(self, a.place + field) = value;
        // The entry covers the one count just written, at the same offset as the write. Recording
        // the whole settings structure would also mark the two counts that the document may not
        // have given.
        recordEntry(self, a.place + field, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
        return;
    }
    missingField(context, method);
}

}  // namespace

extern "C" {

// Sorts a closed element by tag: counts first, then the signed leaves, then the few with their own
// treatment. A tag that matches nothing has no effect, as when local_writer_allocation itself
// closes after its counts were stored.
void DDS_XMLQos_onEndParticipantResourceLimitsElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                      ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndParticipantResourceLimitsElement";
    // These tags are not in the leaf table, since they name no field without the allocation
    // element around them.
    if (tagIs(tag, "initial_count") || tagIs(tag, "max_count") || tagIs(tag, "incremental_count")) {
        allocationChild(self, tag, text, context, METHOD);
        return;
    }
    // A linear search that ends at the first match. Tags are compared ignoring case.
    for (const Leaf &leaf : kSignedLeaves) {
        if (tagIs(tag, leaf.name)) {
            storeSigned(self, leaf.place, text, context, METHOD);
            return;
        }
    }
    // Kept out of kSignedLeaves because its value goes through storeUnsigned; a row in that table
    // would have it read as a signed number.
    if (tagIs(tag, "shmem_ref_transfer_mode_max_segments")) {
        storeUnsigned(self, offsetof(P, shmem_ref_transfer_mode_max_segments), text, context, METHOD);
    } else if (tagIs(tag, "ignored_entity_replacement_kind")) {
        storeEnum(self, offsetof(P, ignored_entity_replacement_kind), kReplacementKinds, tag, text, context, METHOD);
    } else if (tagIs(tag, "max_receive_ports") || tagIs(tag, "max_destination_ports")) {
        // Known tags without a field here: they give a warning and leave the error flag alone, so
        // a document that holds them still loads.
        unsupportedTag(context, METHOD, tag);
    }
}

}  // extern "C"
