// The participant's resource limits: preallocations, hash tables and the
// lengths of the variable-length data discovery carries.
#include <cstddef>

#include "dds_c/dds_c_policy_participant.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

using R = DDS_DomainParticipantResourceLimitsQosPolicy;

// Says which C type lies at a member's offset and which save helper writes it. Long, Length,
// Replacement and Unsigned are compared alike and differ only in how they are saved.
enum class Kind { Allocation, Long, Length, Boolean, Replacement, Unsigned };

// One row of the table that equality, the consistency check and the save all walk, so a member
// missing from it is neither compared nor saved.
struct Member {
    // Doubles as the element name in the saved text and as the name in log messages, so renaming
    // it changes the saved format.
    const char *name;
    // Must agree with the real type of the member: the accessor below casts on its word and
    // nothing checks the pair.
    Kind kind;
    // Also serves as the member's identity, since no two members share an offset; the code below
    // compares offsets where it would otherwise compare names.
    size_t offset;
};

// Every member, in record order.
const Member kMembers[] = {
    {"local_writer_allocation", Kind::Allocation, offsetof(R, local_writer_allocation)},
    {"local_reader_allocation", Kind::Allocation, offsetof(R, local_reader_allocation)},
    {"local_publisher_allocation", Kind::Allocation, offsetof(R, local_publisher_allocation)},
    {"local_subscriber_allocation", Kind::Allocation, offsetof(R, local_subscriber_allocation)},
    {"local_topic_allocation", Kind::Allocation, offsetof(R, local_topic_allocation)},
    {"remote_writer_allocation", Kind::Allocation, offsetof(R, remote_writer_allocation)},
    {"remote_reader_allocation", Kind::Allocation, offsetof(R, remote_reader_allocation)},
    {"remote_participant_allocation", Kind::Allocation, offsetof(R, remote_participant_allocation)},
    {"matching_writer_reader_pair_allocation", Kind::Allocation, offsetof(R, matching_writer_reader_pair_allocation)},
    {"matching_reader_writer_pair_allocation", Kind::Allocation, offsetof(R, matching_reader_writer_pair_allocation)},
    {"ignored_entity_allocation", Kind::Allocation, offsetof(R, ignored_entity_allocation)},
    {"content_filtered_topic_allocation", Kind::Allocation, offsetof(R, content_filtered_topic_allocation)},
    {"content_filter_allocation", Kind::Allocation, offsetof(R, content_filter_allocation)},
    {"read_condition_allocation", Kind::Allocation, offsetof(R, read_condition_allocation)},
    {"query_condition_allocation", Kind::Allocation, offsetof(R, query_condition_allocation)},
    {"outstanding_asynchronous_sample_allocation", Kind::Allocation,
     offsetof(R, outstanding_asynchronous_sample_allocation)},
    {"flow_controller_allocation", Kind::Allocation, offsetof(R, flow_controller_allocation)},
    {"local_writer_hash_buckets", Kind::Long, offsetof(R, local_writer_hash_buckets)},
    {"local_reader_hash_buckets", Kind::Long, offsetof(R, local_reader_hash_buckets)},
    {"local_publisher_hash_buckets", Kind::Long, offsetof(R, local_publisher_hash_buckets)},
    {"local_subscriber_hash_buckets", Kind::Long, offsetof(R, local_subscriber_hash_buckets)},
    {"local_topic_hash_buckets", Kind::Long, offsetof(R, local_topic_hash_buckets)},
    {"remote_writer_hash_buckets", Kind::Long, offsetof(R, remote_writer_hash_buckets)},
    {"remote_reader_hash_buckets", Kind::Long, offsetof(R, remote_reader_hash_buckets)},
    {"remote_participant_hash_buckets", Kind::Long, offsetof(R, remote_participant_hash_buckets)},
    {"matching_writer_reader_pair_hash_buckets", Kind::Long, offsetof(R, matching_writer_reader_pair_hash_buckets)},
    {"matching_reader_writer_pair_hash_buckets", Kind::Long, offsetof(R, matching_reader_writer_pair_hash_buckets)},
    {"ignored_entity_hash_buckets", Kind::Long, offsetof(R, ignored_entity_hash_buckets)},
    {"content_filtered_topic_hash_buckets", Kind::Long, offsetof(R, content_filtered_topic_hash_buckets)},
    {"content_filter_hash_buckets", Kind::Long, offsetof(R, content_filter_hash_buckets)},
    {"flow_controller_hash_buckets", Kind::Long, offsetof(R, flow_controller_hash_buckets)},
    {"max_gather_destinations", Kind::Long, offsetof(R, max_gather_destinations)},
    {"participant_user_data_max_length", Kind::Long, offsetof(R, participant_user_data_max_length)},
    {"inter_participant_data_max_length", Kind::Long, offsetof(R, inter_participant_data_max_length)},
    {"topic_data_max_length", Kind::Long, offsetof(R, topic_data_max_length)},
    {"publisher_group_data_max_length", Kind::Long, offsetof(R, publisher_group_data_max_length)},
    {"subscriber_group_data_max_length", Kind::Long, offsetof(R, subscriber_group_data_max_length)},
    {"writer_user_data_max_length", Kind::Long, offsetof(R, writer_user_data_max_length)},
    {"reader_user_data_max_length", Kind::Long, offsetof(R, reader_user_data_max_length)},
    {"max_partitions", Kind::Long, offsetof(R, max_partitions)},
    {"max_partition_cumulative_characters", Kind::Long, offsetof(R, max_partition_cumulative_characters)},
    {"default_partition_matches_all", Kind::Boolean, offsetof(R, default_partition_matches_all)},
    {"allow_no_partitions", Kind::Boolean, offsetof(R, allow_no_partitions)},
    {"type_code_max_serialized_length", Kind::Long, offsetof(R, type_code_max_serialized_length)},
    {"type_object_max_serialized_length", Kind::Long, offsetof(R, type_object_max_serialized_length)},
    {"serialized_type_object_dynamic_allocation_threshold", Kind::Long,
     offsetof(R, serialized_type_object_dynamic_allocation_threshold)},
    {"type_object_max_deserialized_length", Kind::Length, offsetof(R, type_object_max_deserialized_length)},
    {"deserialized_type_object_dynamic_allocation_threshold", Kind::Long,
     offsetof(R, deserialized_type_object_dynamic_allocation_threshold)},
    {"contentfilter_property_max_length", Kind::Long, offsetof(R, contentfilter_property_max_length)},
    {"channel_seq_max_length", Kind::Long, offsetof(R, channel_seq_max_length)},
    {"channel_filter_expression_max_length", Kind::Long, offsetof(R, channel_filter_expression_max_length)},
    {"participant_property_list_max_length", Kind::Long, offsetof(R, participant_property_list_max_length)},
    {"participant_property_string_max_length", Kind::Long, offsetof(R, participant_property_string_max_length)},
    {"writer_property_list_max_length", Kind::Long, offsetof(R, writer_property_list_max_length)},
    {"writer_property_string_max_length", Kind::Long, offsetof(R, writer_property_string_max_length)},
    {"reader_property_list_max_length", Kind::Long, offsetof(R, reader_property_list_max_length)},
    {"reader_property_string_max_length", Kind::Long, offsetof(R, reader_property_string_max_length)},
    {"plugin_info_parameter_max_length", Kind::Long, offsetof(R, plugin_info_parameter_max_length)},
    {"max_endpoint_groups", Kind::Long, offsetof(R, max_endpoint_groups)},
    {"max_endpoint_group_cumulative_characters", Kind::Long, offsetof(R, max_endpoint_group_cumulative_characters)},
    {"transport_info_list_max_length", Kind::Long, offsetof(R, transport_info_list_max_length)},
    {"ignored_entity_replacement_kind", Kind::Replacement, offsetof(R, ignored_entity_replacement_kind)},
    {"remote_topic_query_allocation", Kind::Allocation, offsetof(R, remote_topic_query_allocation)},
    {"remote_topic_query_hash_buckets", Kind::Long, offsetof(R, remote_topic_query_hash_buckets)},
    {"writer_data_tag_list_max_length", Kind::Long, offsetof(R, writer_data_tag_list_max_length)},
    {"writer_data_tag_string_max_length", Kind::Long, offsetof(R, writer_data_tag_string_max_length)},
    {"reader_data_tag_list_max_length", Kind::Long, offsetof(R, reader_data_tag_list_max_length)},
    {"reader_data_tag_string_max_length", Kind::Long, offsetof(R, reader_data_tag_string_max_length)},
    {"shmem_ref_transfer_mode_max_segments", Kind::Unsigned, offsetof(R, shmem_ref_transfer_mode_max_segments)}};

// Left out of equality (a save still writes their differences).
bool outsideEquality(const Member &m) {
    // Two policies that differ only here, say channel_seq_max_length 32 against 64, are equal to
    // callers of the public equals, while the save sees them as different.
    return m.offset == offsetof(R, channel_seq_max_length) ||
           m.offset == offsetof(R, channel_filter_expression_max_length) ||
           m.offset == offsetof(R, plugin_info_parameter_max_length) ||
           m.offset == offsetof(R, remote_topic_query_allocation) ||
           m.offset == offsetof(R, remote_topic_query_hash_buckets);
}

// Turns a table row back into a typed reference: the record's address plus the offset, viewed as
// T. The caller picks T from m.kind; a wrong T would read the wrong bytes, since the cast silences
// the compiler.
template <class T>
const T &at(const R &r, const Member &m) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(&r) + m.offset);
}

// Compares one member by its kind, so the loops over the table need no code per field.
bool memberEq(const R &a, const R &b, const Member &m) {
    switch (m.kind) {
        case Kind::Allocation:
            // A settings struct is several numbers, so its own comparison is used instead of a
            // single ==.
            return DDS_AllocationSettings_equalsI(&at<DDS_AllocationSettings>(a, m),
                                                  &at<DDS_AllocationSettings>(b, m)) != 0;
        case Kind::Boolean: return at<DDS_Boolean>(a, m) == at<DDS_Boolean>(b, m);
        // Covers the four remaining kinds. The unsigned member can be read as signed because equal
        // bits mean equal values either way.
        default:
            // The enum is read through DDS_Long too, which only covers exactly its bytes if the
            // sizes match; this stops the build on a platform where they do not.
            static_assert(sizeof(DDS_IgnoredEntityReplacementKind) == sizeof(DDS_Long));
            return at<DDS_Long>(a, m) == at<DDS_Long>(b, m);
    }
}

// everyMember selects between two notions of equality: false for the public equals, which skips
// the members ruled out above, and true for the save. Returns at the first difference.
bool limitsEq(const R &a, const R &b, bool everyMember) {
    for (const Member &m : kMembers) {
        if ((everyMember || !outsideEquality(m)) && !memberEq(a, b, m)) {
            return false;
        }
    }
    return true;
}

// Both bounds are inclusive. Logs the name itself, so callers only have to pass the false result
// on, and one bad value yields one message.
bool inRange(const char *name, DDS_Long value, DDS_Long low, DDS_Long high) {
    if (value < low || value > high) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, name);
        return false;
    }
    return true;
}

// Finds the table row for an offset by linear search, to get from an offset to the name needed for
// logging.
const Member &member(size_t offset) {
    for (const Member &m : kMembers) {
        if (m.offset == offset) {
            return m;
        }
    }
    // An offset that is not in the table gives the first row, local_writer_allocation, and no
    // error. Pass only offsets of members listed above.
    return kMembers[0];
}

// Takes the name and the value from one token, so the logged name cannot drift from the field
// tested. It expects a variable called self in the enclosing function.
#define RL_RANGE(MEMBER, LOW, HIGH) inRange(#MEMBER, self.MEMBER, LOW, HIGH)

// Checks in groups: allocations, hash buckets, then single ranges, with the comparisons between
// members placed after the ranges they depend on. The first violation is logged and ends the
// check, so fixing one value may reveal the next. The two threshold comparisons only warn and do
// not change the result.
bool consistent(const R &self) {
    // Lists every member of kind Allocation. A new one must be added here as well as to the table,
    // since this list is not derived from it. The order decides only which bad member is named
    // first.
    const size_t allocations[] = {offsetof(R, local_writer_allocation),
                                  offsetof(R, local_reader_allocation),
                                  offsetof(R, local_publisher_allocation),
                                  offsetof(R, local_subscriber_allocation),
                                  offsetof(R, local_topic_allocation),
                                  offsetof(R, remote_writer_allocation),
                                  offsetof(R, remote_reader_allocation),
                                  offsetof(R, remote_participant_allocation),
                                  offsetof(R, remote_topic_query_allocation),
                                  offsetof(R, matching_writer_reader_pair_allocation),
                                  offsetof(R, matching_reader_writer_pair_allocation),
                                  offsetof(R, ignored_entity_allocation),
                                  offsetof(R, content_filtered_topic_allocation),
                                  offsetof(R, content_filter_allocation),
                                  offsetof(R, read_condition_allocation),
                                  offsetof(R, query_condition_allocation),
                                  offsetof(R, outstanding_asynchronous_sample_allocation),
                                  offsetof(R, flow_controller_allocation)};
    for (size_t offset : allocations) {
        // The row supplies both the offset to read and the name for the message.
        const Member &m = member(offset);
        if (!DDS_AllocationSettings_is_consistentI(&at<DDS_AllocationSettings>(self, m))) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, m.name);
            return false;
        }
    }
    for (const Member &m : kMembers) {
        // Picks the bucket counts by position: from local_writer_hash_buckets to
        // flow_controller_hash_buckets the record holds nothing but DDS_Long bucket counts. A
        // member of another type or range declared between those two would be read as a DDS_Long
        // and held to 1 to 10000.
        if (m.offset >= offsetof(R, local_writer_hash_buckets) &&
            m.offset <= offsetof(R, flow_controller_hash_buckets) &&
            !inRange(m.name, at<DDS_Long>(self, m), 1, 10000)) {
            return false;
        }
    }
    // The largest 32-bit signed value. As an upper bound it excludes nothing, so a range from 0 to
    // kMax only rejects negative numbers.
    constexpr DDS_Long kMax = 0x7fffffff;
    // The || chain stops at the first range that fails, so later members are neither tested nor
    // logged. The default of max_gather_destinations, 16, sits exactly on its lower bound, and the
    // default of max_partitions, 64, on its upper one.
    if (!RL_RANGE(max_gather_destinations, 16, 1000000) || !RL_RANGE(participant_user_data_max_length, 0, kMax) ||
        !RL_RANGE(topic_data_max_length, 0, kMax) || !RL_RANGE(publisher_group_data_max_length, 0, kMax) ||
        !RL_RANGE(subscriber_group_data_max_length, 0, kMax) || !RL_RANGE(writer_user_data_max_length, 0, kMax) ||
        !RL_RANGE(reader_user_data_max_length, 0, kMax) || !RL_RANGE(max_partitions, 0, 64) ||
        !RL_RANGE(max_partition_cumulative_characters, 0, 256) ||
        !RL_RANGE(contentfilter_property_max_length, 0, 65535) ||
        !RL_RANGE(channel_filter_expression_max_length, 0, 65535) ||
        !RL_RANGE(type_code_max_serialized_length, 0, 65535) || !RL_RANGE(type_object_max_serialized_length, 0, kMax) ||
        !RL_RANGE(serialized_type_object_dynamic_allocation_threshold, 0, kMax)) {
        return false;
    }
    // Worth a warning, not a refusal: the policy stays consistent and, being const here,
    // unchanged. The defaults are 8192 for both, and as 8192 is not greater than 8192 they pass
    // silently.
    if (self.serialized_type_object_dynamic_allocation_threshold > self.type_object_max_serialized_length) {
        QosLog_warn(DDS_LOG_INCONSISTENT_POLICIES_sss, "serialized_type_object_dynamic_allocation_threshold",
                    "type_object_max_serialized_length",
                    "serialized_type_object_dynamic_allocation_threshold will be adjusted with "
                    "type_object_max_serialized_length.");
    }
    // This maximum may be -1, unlike its serialized counterpart, whose lowest value is 0.
    if (!RL_RANGE(type_object_max_deserialized_length, -1, kMax) ||
        !RL_RANGE(deserialized_type_object_dynamic_allocation_threshold, 0, kMax)) {
        return false;
    }
    // The -1 has to be ruled out first. With the defaults, a threshold of 4096 and a maximum of
    // -1, the plain comparison 4096 > -1 would warn about an untouched policy.
    if (self.type_object_max_deserialized_length != -1 &&
        self.deserialized_type_object_dynamic_allocation_threshold > self.type_object_max_deserialized_length) {
        QosLog_warn(DDS_LOG_INCONSISTENT_POLICIES_sss, "deserialized_type_object_dynamic_allocation_threshold",
                    "type_object_max_deserialized_length",
                    "deserialized_type_object_dynamic_allocation_threshold will be adjusted with "
                    "type_object_max_deserialized_length.");
    }
    if (!RL_RANGE(participant_property_list_max_length, 0, 65535) ||
        !RL_RANGE(participant_property_string_max_length, 0, 65535) ||
        !RL_RANGE(writer_property_list_max_length, 0, 65535) ||
        !RL_RANGE(writer_property_string_max_length, 0, 65535) ||
        !RL_RANGE(reader_property_list_max_length, 0, 65535) ||
        !RL_RANGE(reader_property_string_max_length, 0, 65535) ||
        !RL_RANGE(writer_data_tag_list_max_length, 0, 65535) ||
        !RL_RANGE(writer_data_tag_string_max_length, 0, 65535) ||
        !RL_RANGE(reader_data_tag_list_max_length, 0, 65535) ||
        !RL_RANGE(reader_data_tag_string_max_length, 0, 65535) || !RL_RANGE(max_endpoint_groups, 0, 65535) ||
        !RL_RANGE(max_endpoint_group_cumulative_characters, 0, 65535)) {
        return false;
    }
    // Written out instead of using RL_RANGE because the message carries the permitted range as
    // well as the name.
    if (self.transport_info_list_max_length < 0 || self.transport_info_list_max_length > 100) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "transport_info_list_max_length: range [0, 100]");
        return false;
    }
    return true;
}

// Used by the save to turn the stored value into text; a kind without a row here makes the save
// fail.
const EnumName kReplacementKinds[] = {
    {DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT, "NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT", nullptr},
    {DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT, "NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT", nullptr},
};

// Written inside their own comment, and only with print_private or when
// away from their default.
bool privateMember(const Member &m, const R &self, DDS_Boolean printPrivate, bool *show) {
    // Both members have 256 as their default, which is repeated here as a literal. If either
    // default changes in the constant below, this number has to follow, or the default itself
    // would start to be written.
    if (m.offset == offsetof(R, inter_participant_data_max_length) ||
        m.offset == offsetof(R, plugin_info_parameter_max_length)) {
        *show = printPrivate || at<DDS_Long>(self, m) != 256;
        return true;
    }
    // Both flags default to false, so a true value is enough to show them without printPrivate.
    if (m.offset == offsetof(R, default_partition_matches_all) || m.offset == offsetof(R, allow_no_partitions)) {
        *show = printPrivate || at<DDS_Boolean>(self, m) != DDS_BOOLEAN_FALSE;
        return true;
    }
    // show is left unwritten for an ordinary member, so the caller must not rely on it unless true
    // is returned.
    return false;
}

// Carries a missing base through as a null pointer instead of forming an address from it, which
// lets the cases below treat both situations alike.
template <class T>
const T *baseAt(const R *base, const Member &m) {
    return base != nullptr ? &at<T>(*base, m) : nullptr;
}

// False when the save failed.
bool saveMember(const Member &m, const R &self, const R *base, ZUVXMLSaveContext *ctx) {
    // Picks the helper by kind, handing it the member's value and the base's. Every enumerator has
    // a case and there is no default, so a new Kind needs its own case here or its members would
    // silently not be written.
    switch (m.kind) {
        case Kind::Allocation:
            DDS_AllocationSettings_save(m.name, &at<DDS_AllocationSettings>(self, m),
                                        baseAt<DDS_AllocationSettings>(base, m), ctx);
            break;
        case Kind::Long:
            DDS_XMLHelper_save_long(m.name, at<DDS_Long>(self, m), baseAt<DDS_Long>(base, m), DDS_BOOLEAN_FALSE, ctx);
            break;
        case Kind::Length:
            DDS_XMLHelper_save_length(m.name, at<DDS_Long>(self, m), baseAt<DDS_Long>(base, m), DDS_BOOLEAN_FALSE, ctx);
            break;
        case Kind::Unsigned:
            DDS_XMLHelper_save_unsigned_long(m.name, at<DDS_UnsignedLong>(self, m), baseAt<DDS_UnsignedLong>(base, m),
                                             ctx);
            break;
        case Kind::Boolean:
            DDS_XMLHelper_save_bool(m.name, at<DDS_Boolean>(self, m), baseAt<DDS_Boolean>(base, m), DDS_BOOLEAN_FALSE,
                                    ctx);
            break;
        case Kind::Replacement: {
            const DDS_Long value = at<DDS_Long>(self, m);
            // This kind is compared with the base here, by number, before any text is looked up.
            // An unchanged value is therefore skipped even if it has no name.
            if (base != nullptr && at<DDS_Long>(*base, m) == value) {
                break;
            }
            const char *text = enumName(kReplacementKinds, value);
            if (text == nullptr) {
                // A value without a name cannot be written, so the failure is recorded in the
                // context as well as returned; whoever holds ctx can see it after the save, which
                // itself returns nothing.
                ctx->error = 1;
                return false;
            }
            // The base argument is nullptr because the comparison has already been made above.
            DDS_XMLHelper_save_string(m.name, text, nullptr, DDS_BOOLEAN_FALSE, ctx);
            break;
        }
    }
    // The helpers' results are not looked at one by one; an error is picked up from the shared
    // context. An error already set before the call also gives false.
    return ctx->error == 0;
}

}  // namespace

extern "C" {

// Filled by position, with the names only in comments the compiler ignores. Most neighbours have
// the same type, so a value inserted or dropped in the wrong place would still compile and shift
// every later limit. Keep the order equal to the record's and to the table's.
const DDS_DomainParticipantResourceLimitsQosPolicy DDS_DOMAIN_PARTICIPANT_RESOURCE_LIMITS_QOS_POLICY_DEFAULT = {
    {16, -1, -1} /* local_writer_allocation */,
    {16, -1, -1} /* local_reader_allocation */,
    {4, -1, -1} /* local_publisher_allocation */,
    {4, -1, -1} /* local_subscriber_allocation */,
    {16, -1, -1} /* local_topic_allocation */,
    {64, -1, -1} /* remote_writer_allocation */,
    {64, -1, -1} /* remote_reader_allocation */,
    {16, -1, -1} /* remote_participant_allocation */,
    {32, -1, -1} /* matching_writer_reader_pair_allocation */,
    {32, -1, -1} /* matching_reader_writer_pair_allocation */,
    {8, -1, -1} /* ignored_entity_allocation */,
    {4, -1, -1} /* content_filtered_topic_allocation */,
    {4, -1, -1} /* content_filter_allocation */,
    {4, -1, -1} /* read_condition_allocation */,
    {4, -1, -1} /* query_condition_allocation */,
    {64, -1, -1} /* outstanding_asynchronous_sample_allocation */,
    {4, -1, -1} /* flow_controller_allocation */,
    4 /* local_writer_hash_buckets */,
    4 /* local_reader_hash_buckets */,
    1 /* local_publisher_hash_buckets */,
    1 /* local_subscriber_hash_buckets */,
    4 /* local_topic_hash_buckets */,
    16 /* remote_writer_hash_buckets */,
    16 /* remote_reader_hash_buckets */,
    4 /* remote_participant_hash_buckets */,
    32 /* matching_writer_reader_pair_hash_buckets */,
    32 /* matching_reader_writer_pair_hash_buckets */,
    1 /* ignored_entity_hash_buckets */,
    1 /* content_filtered_topic_hash_buckets */,
    1 /* content_filter_hash_buckets */,
    1 /* flow_controller_hash_buckets */,
    16 /* max_gather_destinations */,
    256 /* participant_user_data_max_length */,
    256 /* inter_participant_data_max_length */,
    256 /* topic_data_max_length */,
    256 /* publisher_group_data_max_length */,
    256 /* subscriber_group_data_max_length */,
    256 /* writer_user_data_max_length */,
    256 /* reader_user_data_max_length */,
    64 /* max_partitions */,
    256 /* max_partition_cumulative_characters */,
    DDS_BOOLEAN_FALSE /* default_partition_matches_all */,
    DDS_BOOLEAN_FALSE /* allow_no_partitions */,
    0 /* type_code_max_serialized_length */,
    8192 /* type_object_max_serialized_length */,
    8192 /* serialized_type_object_dynamic_allocation_threshold */,
    -1 /* type_object_max_deserialized_length */,
    4096 /* deserialized_type_object_dynamic_allocation_threshold */,
    256 /* contentfilter_property_max_length */,
    32 /* channel_seq_max_length */,
    256 /* channel_filter_expression_max_length */,
    32 /* participant_property_list_max_length */,
    4096 /* participant_property_string_max_length */,
    32 /* writer_property_list_max_length */,
    1024 /* writer_property_string_max_length */,
    32 /* reader_property_list_max_length */,
    1024 /* reader_property_string_max_length */,
    256 /* plugin_info_parameter_max_length */,
    32 /* max_endpoint_groups */,
    1024 /* max_endpoint_group_cumulative_characters */,
    12 /* transport_info_list_max_length */,
    DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT /* ignored_entity_replacement_kind */,
    {1, -1, -1} /* remote_topic_query_allocation */,
    1 /* remote_topic_query_hash_buckets */,
    0 /* writer_data_tag_list_max_length */,
    0 /* writer_data_tag_string_max_length */,
    0 /* reader_data_tag_list_max_length */,
    0 /* reader_data_tag_string_max_length */,
    500u /* shmem_ref_transfer_mode_max_segments */
};

// A plain struct assignment suffices because the members are numbers, flags, enums and allocation
// settings. A null self is logged and leaves nothing for the caller to test.
void DDS_DomainParticipantResourceLimitsQosPolicy_initialize(DDS_DomainParticipantResourceLimitsQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = DDS_DOMAIN_PARTICIPANT_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

// The record owns no memory, so there is nothing to release and its values stay as they are; the
// call only reports a null self.
void DDS_DomainParticipantResourceLimitsQosPolicy_finalize(DDS_DomainParticipantResourceLimitsQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
    }
}

// src is tested first, so when both pointers are null the message names src. Nothing is written in
// that case.
DDS_DomainParticipantResourceLimitsQosPolicy *DDS_DomainParticipantResourceLimitsQosPolicy_copy(
    DDS_DomainParticipantResourceLimitsQosPolicy *dst, const DDS_DomainParticipantResourceLimitsQosPolicy *src) {
    if (src == nullptr || dst == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, src == nullptr ? "src" : "dst");
        return nullptr;
    }
    *dst = *src;
    return dst;
}

// Another name for initialize, so the two cannot give different defaults.
void DDS_DomainParticipantResourceLimitsQosPolicy_get_default(DDS_DomainParticipantResourceLimitsQosPolicy *self) {
    DDS_DomainParticipantResourceLimitsQosPolicy_initialize(self);
}

DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_equals(
    const DDS_DomainParticipantResourceLimitsQosPolicy *left,
    const DDS_DomainParticipantResourceLimitsQosPolicy *right) {
    // Passing false leaves out the five members ruled out of equality. The save must not reuse
    // this comparison, or a difference in just one of them would go unnoticed.
    return nullSafeEquals(left, right, [](const R &a, const R &b) { return limitsEq(a, b, false); });
}

// self is dereferenced at once and must not be null, unlike in initialize and copy, which check
// for it.
DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_is_consistent(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self) {
    return toBoolean(consistent(*self));
}

// Walks the table in record order, so the saved elements come out in a fixed order whatever the
// values. Failure is visible only through ctx, as nothing is returned.
void DDS_DomainParticipantResourceLimitsQosPolicy_save(const DDS_DomainParticipantResourceLimitsQosPolicy *self,
                                                       const DDS_DomainParticipantResourceLimitsQosPolicy *base,
                                                       DDS_Boolean printPrivate, ZUVXMLSaveContext *ctx) {
    // Compares every member, including those equality leaves out, so that a difference in, say,
    // remote_topic_query_hash_buckets alone still counts. Both pointers are dereferenced
    // unchecked, so the comparison may only be run with a base present.
    SaveElement elem("resource_limits", self, base, ctx, [](const R *a, const R *b) { return limitsEq(*a, *b, true); });
    if (!elem) {
        return;
    }
    for (const Member &m : kMembers) {
        bool show = true;
        // Four members take this branch; the others go straight to saveMember with the base.
        if (privateMember(m, *self, printPrivate, &show)) {
            // A difference from the base is written even at the member's
            // default, so that loading the text over the base gives self.
            const bool differs = base != nullptr && !memberEq(*self, *base, m);
            // With a base only the difference counts and printPrivate has no say: 300 against a
            // base of 300 is skipped, 256 against 512 is written. Without a base show decides, so
            // 256 is skipped unless printPrivate is set and 300 is written.
            if (base != nullptr ? !differs : !show) {
                continue;
            }
            DDS_XMLHelper_save_comment_open(ctx);
            // The base is withheld because the decision to write has already been made above. The
            // result is not tested here, so the comment opened before is closed even after a
            // failure.
            saveMember(m, *self, nullptr, ctx);
            DDS_XMLHelper_save_comment_close(ctx);
        } else if (!saveMember(m, *self, base, ctx)) {
            // Stops at the first ordinary member that fails; what was written before it stays in
            // the output.
            return;
        }
    }
}

}  // extern "C"
