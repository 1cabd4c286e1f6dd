// The participant's resource limits as the core's service, participant,
// discovery and liveliness properties.  Derived counts are computed in 64
// bits: an initial count or bucket count that does not fit saturates, a
// maximum that does not fit becomes unlimited (-1).
#include <algorithm>
#include <cstdint>

#include "dds_c/dds_c_policy_participant.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

using R = DDS_DomainParticipantResourceLimitsQosPolicy;
using Growth = REDAFastBufferPoolGrowthProperty;

// Floors that raised() puts under property list and string lengths. The service property and the
// endpoint discovery property both go through raised(), so a change here moves both together.
constexpr DDS_Long kMinPropertyListLength = 19;
// Also the floor of the two getAdjusted...MaxPropertyStringLength helpers at the end, so a caller
// that asks them gets the same string length that the conversions put in the properties.
constexpr DDS_Long kMinPropertyStringLength = 1070;

// Clamps to the int32 range instead of wrapping: 3000000000 becomes 2147483647. It suits initial
// and bucket counts, where the largest number is still a usable count; maxima go through
// maximumOf(), which turns the same input into -1.
int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A maximum: -1 when unlimited (negative) or too large to hold.
int32_t maximumOf(int64_t v) { return v < 0 || v > INT32_MAX ? -1 : static_cast<int32_t>(v); }

// The max is widened before the multiplication, so doubling cannot overflow. 100 gives 200, 0
// stays 0, and 1073741824 would give 2147483648, one more than fits, so it comes back as -1. A
// negative max is returned as -1 without being doubled.
int32_t twice(DDS_Long max) { return max < 0 ? -1 : maximumOf(int64_t{max} * 2); }

// Division rounded up: 10 over 4 is (10 + 3) / 4 = 3. It needs a non-negative and b at least 1; b
// is not checked here, so the callers rule out zero and negative divisors first. With 64-bit
// parameters the sum a + b - 1 cannot overflow for 32-bit inputs.
int32_t ceilDiv(int64_t a, int64_t b) { return saturate((a + b - 1) / b); }

// The braces fill Growth by position, as initial, maximal, increment. Reordering the fields of
// that struct would swap counts without a compile error. setAllocation() is the inverse and goes
// by name.
Growth growthOf(const DDS_AllocationSettings &a) { return {a.initial_count, a.max_count, a.incremental_count}; }

// Undoes growthOf(): all three counts are overwritten, so nothing of the old allocation survives.
void setAllocation(DDS_AllocationSettings *a, const Growth &g) {
    a->initial_count = g.initial;
    a->max_count = g.maximal;
    a->incremental_count = g.increment;
}

// Pairs an allocation with its bucket count, both unchanged and unchecked. What tableOf() writes,
// setTable() reads back exactly, which is why the plain tables survive a conversion to a property
// and back.
PRESTableProperty tableOf(const DDS_AllocationSettings &a, DDS_Long hashBuckets) { return {growthOf(a), hashBuckets}; }

// Writes four values of the policy through two pointers; both must belong to the same table, since
// nothing here ties an allocation to its bucket count.
void setTable(DDS_AllocationSettings *a, DDS_Long *hashBuckets, const PRESTableProperty &t) {
    setAllocation(a, t.pool);
    *hashBuckets = t.hashBuckets;
}

// Takes the larger of the configured length and the floor, each on its own: (32, 500) becomes (32,
// 1070). A zero or negative length is below the floor and is raised as well. The change is
// one-way, so a policy read back from a property shows the raised lengths and not the ones first
// configured.
PRESPropertyLimits raised(DDS_Long listLength, DDS_Long stringLength) {
    return {std::max(listLength, kMinPropertyListLength), std::max(stringLength, kMinPropertyStringLength)};
}

// The participant pools of a built-in endpoint: the participants, and two
// samples for each.
PRESRemoteParticipantPools remoteParticipantPools(const DDS_AllocationSettings &a) {
    // The first pool follows the allocation but grows by 1, whatever its incremental_count says.
    // The second starts at one sample and is capped at twice the participants: a max_count of 8
    // gives 16, and an unlimited one stays -1.
    return {{a.initial_count, a.max_count, 1}, {1, twice(a.max_count), 1}};
}

// A threshold never exceeds a limited maximum.
int32_t threshold(DDS_Long max, DDS_Long value) { return max != -1 && max < value ? max : value; }

// Each threshold is paired with its own maximum, serialized with serialized and deserialized with
// deserialized. With a maximum of 1000 a threshold of 5000 is cut to 1000; with a maximum of -1 it
// passes unchanged. The maxima themselves are copied as they are.
PRESTypeRepresentationLimits typeRepresentationOf(const R &s) {
    return {s.type_object_max_serialized_length,
            threshold(s.type_object_max_serialized_length, s.serialized_type_object_dynamic_allocation_threshold),
            s.type_object_max_deserialized_length,
            threshold(s.type_object_max_deserialized_length, s.deserialized_type_object_dynamic_allocation_threshold)};
}

// Publications or subscriptions of endpoint discovery, sized from the
// remote endpoint allocation and the remote participants' maximum.
DISCRemoteEndpointPools remoteEndpointPools(const DDS_AllocationSettings &participants,
                                            const DDS_AllocationSettings &endpoints) {
    // Value-initialised, so a field that is not assigned below reads as zero and not as leftover
    // stack content.
    DISCRemoteEndpointPools pools{};
    // Both pools grow by 1 here; the incremental_count of either allocation plays no part.
    pools.remoteParticipants = {participants.initial_count, participants.max_count, 1};
    // The default of 64 is more than a start needs: half of it is enough.
    pools.remoteEndpoints = {endpoints.initial_count == 64 ? 32 : endpoints.initial_count, twice(endpoints.max_count),
                             1};
    // Read after doubling, so a max_count too large to double is already -1 here and is treated as
    // unlimited below.
    const int32_t max = pools.remoteEndpoints.maximal;
    // With no positive endpoint maximum there is nothing to share out, so the share per
    // participant is unlimited too.
    if (max <= 0) {
        pools.endpointsPerRemoteParticipant = -1;
    } else if (participants.max_count <= 0) {
        // Without a participant limit the pool cannot be divided, so one participant may use all
        // of it. This branch also keeps zero and negative values from reaching ceilDiv() as the
        // divisor.
        pools.endpointsPerRemoteParticipant = max;
    } else {
        // Rounded up so that a small pool never gives a share of 0. An endpoint max_count of 100
        // is doubled to 200; shared by 30 participants that is (200 + 29) / 30 = 7 each.
        pools.endpointsPerRemoteParticipant = ceilDiv(max, participants.max_count);
    }
    return pools;
}

// The gate for both directions of the replacement kind conversion. A new kind has to be added
// here, or both conversions will leave their target unchanged when they meet it.
bool knownReplacement(DDS_Long kind) {
    return kind == DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT ||
           kind == DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT;
}

// Leaves max_count out on purpose of the comparison: two allocations that differ only in their
// maximum count as equal.
bool initialAndGrowthEq(const DDS_AllocationSettings &a, const DDS_AllocationSettings &b) {
    return a.initial_count == b.initial_count && a.incremental_count == b.incremental_count;
}

// Compares the fields that matter to the service in three degrees: exact for most, partial for the
// endpoint allocations, and for the property string lengths either exact or "right at least as
// large", depending on strict. A field added to the service conversion needs its comparison here
// as well, or a change to it goes unnoticed.
bool serviceEq(const R &l, const R &r, bool strict) {
    // Local and remote endpoint, publisher and subscriber allocations are compared without their
    // maxima. The two matching pair allocations are compared by growth alone, so their initial and
    // maximum counts may differ. The condition and topic query allocations are passed whole to
    // DDS_AllocationSettings_equalsI.
    const bool allocations =
        initialAndGrowthEq(l.local_writer_allocation, r.local_writer_allocation) &&
        initialAndGrowthEq(l.local_reader_allocation, r.local_reader_allocation) &&
        initialAndGrowthEq(l.remote_writer_allocation, r.remote_writer_allocation) &&
        initialAndGrowthEq(l.remote_reader_allocation, r.remote_reader_allocation) &&
        initialAndGrowthEq(l.local_publisher_allocation, r.local_publisher_allocation) &&
        initialAndGrowthEq(l.local_subscriber_allocation, r.local_subscriber_allocation) &&
        l.matching_writer_reader_pair_allocation.incremental_count ==
            r.matching_writer_reader_pair_allocation.incremental_count &&
        l.matching_reader_writer_pair_allocation.incremental_count ==
            r.matching_reader_writer_pair_allocation.incremental_count &&
        DDS_AllocationSettings_equalsI(&l.read_condition_allocation, &r.read_condition_allocation) &&
        DDS_AllocationSettings_equalsI(&l.query_condition_allocation, &r.query_condition_allocation) &&
        DDS_AllocationSettings_equalsI(&l.remote_topic_query_allocation, &r.remote_topic_query_allocation);
    // These lengths and bucket counts have to be the same in both modes; strict does not loosen
    // them.
    const bool counts = l.local_writer_hash_buckets == r.local_writer_hash_buckets &&
                        l.local_reader_hash_buckets == r.local_reader_hash_buckets &&
                        l.remote_writer_hash_buckets == r.remote_writer_hash_buckets &&
                        l.remote_reader_hash_buckets == r.remote_reader_hash_buckets &&
                        l.matching_writer_reader_pair_hash_buckets == r.matching_writer_reader_pair_hash_buckets &&
                        l.matching_reader_writer_pair_hash_buckets == r.matching_reader_writer_pair_hash_buckets &&
                        l.local_publisher_hash_buckets == r.local_publisher_hash_buckets &&
                        l.local_subscriber_hash_buckets == r.local_subscriber_hash_buckets &&
                        l.remote_topic_query_hash_buckets == r.remote_topic_query_hash_buckets &&
                        l.writer_user_data_max_length == r.writer_user_data_max_length &&
                        l.reader_user_data_max_length == r.reader_user_data_max_length &&
                        l.publisher_group_data_max_length == r.publisher_group_data_max_length &&
                        l.subscriber_group_data_max_length == r.subscriber_group_data_max_length &&
                        l.topic_data_max_length == r.topic_data_max_length &&
                        l.max_gather_destinations == r.max_gather_destinations &&
                        l.contentfilter_property_max_length == r.contentfilter_property_max_length &&
                        l.channel_seq_max_length == r.channel_seq_max_length &&
                        l.channel_filter_expression_max_length == r.channel_filter_expression_max_length &&
                        l.max_endpoint_groups == r.max_endpoint_groups &&
                        l.max_endpoint_group_cumulative_characters == r.max_endpoint_group_cumulative_characters &&
                        l.writer_data_tag_list_max_length == r.writer_data_tag_list_max_length &&
                        l.writer_data_tag_string_max_length == r.writer_data_tag_string_max_length &&
                        l.reader_data_tag_list_max_length == r.reader_data_tag_list_max_length &&
                        l.reader_data_tag_string_max_length == r.reader_data_tag_string_max_length;
    // The property list lengths are exact in both modes, unlike the string lengths that are left
    // for the end. They are compared as configured, before raised(), so 5 and 10 differ here
    // although both become 19 in the property.
    if (!allocations || !counts || l.writer_property_list_max_length != r.writer_property_list_max_length ||
        l.reader_property_list_max_length != r.reader_property_list_max_length) {
        return false;
    }
    // Strict mode makes the comparison symmetric, which the equality function relies on.
    if (strict) {
        return l.writer_property_string_max_length == r.writer_property_string_max_length &&
               l.reader_property_string_max_length == r.reader_property_string_max_length;
    }
    // Without strict the order of the arguments matters: left 1070 with right 2048 is consistent,
    // while left 2048 with right 1070 is not.
    return r.writer_property_string_max_length >= l.writer_property_string_max_length &&
           r.reader_property_string_max_length >= l.reader_property_string_max_length;
}

}  // namespace

extern "C" {

// Fills p field by field and checks the partition limit on the way, so p is only complete when
// DDS_RETCODE_OK comes back. The reverse conversion covers the same fields, apart from the
// partition limit, which this property does not receive.
DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(const R *self,
                                                                                  PRESServiceProperty *p) {
    // Has to stay ahead of the first use of either pointer; passing __func__ names the entry point
    // that was called.
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    p->localWriters.table = tableOf(self->local_writer_allocation, self->local_writer_hash_buckets);
    p->localWriters.userDataMaxLength = self->writer_user_data_max_length;
    p->localWriters.dataTagListMaxLength = self->writer_data_tag_list_max_length;
    p->localWriters.dataTagStringMaxLength = self->writer_data_tag_string_max_length;
    // Raised here and again in the endpoint discovery conversion, from the same two policy fields.
    // Both places must use raised(), or the service and discovery would work with different limits
    // for the same writer.
    p->localWriters.propertyLimits =
        raised(self->writer_property_list_max_length, self->writer_property_string_max_length);
    p->localReaders.table = tableOf(self->local_reader_allocation, self->local_reader_hash_buckets);
    p->localReaders.userDataMaxLength = self->reader_user_data_max_length;
    p->localReaders.dataTagListMaxLength = self->reader_data_tag_list_max_length;
    p->localReaders.dataTagStringMaxLength = self->reader_data_tag_string_max_length;
    p->localReaders.propertyLimits =
        raised(self->reader_property_list_max_length, self->reader_property_string_max_length);
    p->remoteWriters = tableOf(self->remote_writer_allocation, self->remote_writer_hash_buckets);
    p->remoteReaders = tableOf(self->remote_reader_allocation, self->remote_reader_hash_buckets);
    p->writerReaderMatches =
        tableOf(self->matching_writer_reader_pair_allocation, self->matching_writer_reader_pair_hash_buckets);
    p->readerWriterMatches =
        tableOf(self->matching_reader_writer_pair_allocation, self->matching_reader_writer_pair_hash_buckets);
    p->localPublishers = {tableOf(self->local_publisher_allocation, self->local_publisher_hash_buckets),
                          self->publisher_group_data_max_length};
    p->localSubscribers = {tableOf(self->local_subscriber_allocation, self->local_subscriber_hash_buckets),
                           self->subscriber_group_data_max_length};
    p->maxGatherDestinations = self->max_gather_destinations;
    p->topicDataMaxLength = self->topic_data_max_length;
    // Only a check: the value is not stored in this property. 256 passes, 257 fails, and a
    // negative value passes too. The fields above are already written when it fails, and those
    // below keep what the caller had in them, so a failed p must not be used.
    if (self->max_partition_cumulative_characters > 256) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "max_partition_cumulative_characters");
        return DDS_RETCODE_ERROR;
    }
    p->contentFilterPropertyMaxLength = self->contentfilter_property_max_length;
    p->channelSeqMaxLength = self->channel_seq_max_length;
    p->channelFilterExpressionMaxLength = self->channel_filter_expression_max_length;
    p->readConditions = growthOf(self->read_condition_allocation);
    p->queryConditions = growthOf(self->query_condition_allocation);
    p->maxEndpointGroupCumulativeCharacters = self->max_endpoint_group_cumulative_characters;
    p->maxEndpointGroups = self->max_endpoint_groups;
    p->remoteTopicQueries = tableOf(self->remote_topic_query_allocation, self->remote_topic_query_hash_buckets);
    return DDS_RETCODE_OK;
}

// Overwrites just the policy fields that the service property carries; the others, such as the
// partition limits and the type object lengths, keep their values. With a null argument self is
// left as it was, and the caller gets no return code to tell.
void DDS_DomainParticipantResourceLimitsQosPolicy_from_service_property(R *self, const PRESServiceProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return;
    }
    setTable(&self->local_writer_allocation, &self->local_writer_hash_buckets, p->localWriters.table);
    self->writer_user_data_max_length = p->localWriters.userDataMaxLength;
    self->writer_data_tag_list_max_length = p->localWriters.dataTagListMaxLength;
    self->writer_data_tag_string_max_length = p->localWriters.dataTagStringMaxLength;
    // Already raised if the property came from the forward conversion: a configured list length of
    // 10 returns as 19. Converting forward again leaves it at 19.
    self->writer_property_list_max_length = p->localWriters.propertyLimits.listMaxLength;
    self->writer_property_string_max_length = p->localWriters.propertyLimits.stringMaxLength;
    setTable(&self->local_reader_allocation, &self->local_reader_hash_buckets, p->localReaders.table);
    self->reader_user_data_max_length = p->localReaders.userDataMaxLength;
    self->reader_data_tag_list_max_length = p->localReaders.dataTagListMaxLength;
    self->reader_data_tag_string_max_length = p->localReaders.dataTagStringMaxLength;
    self->reader_property_list_max_length = p->localReaders.propertyLimits.listMaxLength;
    self->reader_property_string_max_length = p->localReaders.propertyLimits.stringMaxLength;
    setTable(&self->remote_writer_allocation, &self->remote_writer_hash_buckets, p->remoteWriters);
    setTable(&self->remote_reader_allocation, &self->remote_reader_hash_buckets, p->remoteReaders);
    setTable(&self->matching_writer_reader_pair_allocation, &self->matching_writer_reader_pair_hash_buckets,
             p->writerReaderMatches);
    setTable(&self->matching_reader_writer_pair_allocation, &self->matching_reader_writer_pair_hash_buckets,
             p->readerWriterMatches);
    setTable(&self->local_publisher_allocation, &self->local_publisher_hash_buckets, p->localPublishers.table);
    self->publisher_group_data_max_length = p->localPublishers.groupDataMaxLength;
    setTable(&self->local_subscriber_allocation, &self->local_subscriber_hash_buckets, p->localSubscribers.table);
    self->subscriber_group_data_max_length = p->localSubscribers.groupDataMaxLength;
    self->max_gather_destinations = p->maxGatherDestinations;
    self->topic_data_max_length = p->topicDataMaxLength;
    self->contentfilter_property_max_length = p->contentFilterPropertyMaxLength;
    self->channel_seq_max_length = p->channelSeqMaxLength;
    self->channel_filter_expression_max_length = p->channelFilterExpressionMaxLength;
    setAllocation(&self->read_condition_allocation, p->readConditions);
    setAllocation(&self->query_condition_allocation, p->queryConditions);
    self->max_endpoint_group_cumulative_characters = p->maxEndpointGroupCumulativeCharacters;
    self->max_endpoint_groups = p->maxEndpointGroups;
    setTable(&self->remote_topic_query_allocation, &self->remote_topic_query_hash_buckets, p->remoteTopicQueries);
}

// Null policies are settled by nullSafeEquals, so the lambda can take references. Comparing strict
// with 0 lets any non-zero DDS_Boolean select the strict mode.
DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_consistent(const R *left, const R *right,
                                                                                   DDS_Boolean strict) {
    return nullSafeEquals(left, right, [strict](const R &l, const R &r) { return serviceEq(l, r, strict != 0); });
}

// Equal means equal for the service and not field by field: two policies whose
// local_writer_allocation differs only in max_count still compare as equal.
DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_equal(const R *left, const R *right) {
    return DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_consistent(left, right, DDS_BOOLEAN_TRUE);
}

// The part shared by both discovery stages: the participant base conversion and the endpoint
// conversion call it on their own builtinData. Its two partition checks come in between the
// assignments, so an error leaves the later fields untouched.
DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_sdp_property(const R *self,
                                                                              DISCBuiltinDataProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    p->participantUserDataMaxLength = self->participant_user_data_max_length;
    p->readerUserDataMaxLength = self->reader_user_data_max_length;
    p->topicDataMaxLength = self->topic_data_max_length;
    p->publisherGroupDataMaxLength = self->publisher_group_data_max_length;
    p->subscriberGroupDataMaxLength = self->subscriber_group_data_max_length;
    p->writerUserDataMaxLength = self->writer_user_data_max_length;
    // Up to 64 is accepted, negative values included. It is tested before the store, so
    // maxPartitions never takes a value that was refused here.
    if (self->max_partitions > 64) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "max_partitions");
        return DDS_RETCODE_ERROR;
    }
    p->maxPartitions = self->max_partitions;
    // The same bound as in the service conversion; the two have to change together, or a policy
    // could pass one and fail the other. By now maxPartitions is already stored.
    if (self->max_partition_cumulative_characters > 256) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "max_partition_cumulative_characters");
        return DDS_RETCODE_ERROR;
    }
    p->maxPartitionCumulativeCharacters = self->max_partition_cumulative_characters;
    p->typeCodeMaxSerializedLength = self->type_code_max_serialized_length;
    // Passes on thresholds cut to their maxima, by the same helper as the participant property, so
    // both see the same limits.
    p->typeRepresentation = typeRepresentationOf(*self);
    p->contentFilterPropertyMaxLength = self->contentfilter_property_max_length;
    p->channelSeqMaxLength = self->channel_seq_max_length;
    p->channelFilterExpressionMaxLength = self->channel_filter_expression_max_length;
    return DDS_RETCODE_OK;
}

// Sets its own fields first and then lets the nested conversion fill builtinData. The nested
// result is returned unchanged, so on an error the pools and lengths here are set while
// builtinData is only partly filled.
DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_base_property(
    const R *self, DISCSimpleParticipantDiscoveryBasePluginProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    p->remoteParticipants = remoteParticipantPools(self->remote_participant_allocation);
    p->participantPropertyListMaxLength = self->participant_property_list_max_length;
    p->participantPropertyStringMaxLength = self->participant_property_string_max_length;
    p->transportInfoListMaxLength = self->transport_info_list_max_length;
    // Its two errors after the null check both concern partitions, hence the policy named in the
    // message below, which comes on top of the one logged there.
    const DDS_ReturnCode_t rc = DDS_DomainParticipantResourceLimitsQosPolicy_to_sdp_property(self, &p->builtinData);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "partition qos policy");
    }
    return rc;
}

DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_property(
    const R *self, DISCSimpleParticipantDiscoveryPluginProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    p->remoteParticipants = remoteParticipantPools(self->remote_participant_allocation);
    return DDS_RETCODE_OK;
}

// Order matters on failure: the pools are set first, then builtinData, and the property and data
// tag limits only once that has succeeded.
DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(
    const R *self, DISCSimpleEndpointDiscoveryPluginProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Both calls divide by the same participant maximum but size their pools from different
    // allocations: remote writers for publications, remote readers for subscriptions.
    p->publications = remoteEndpointPools(self->remote_participant_allocation, self->remote_writer_allocation);
    p->subscriptions = remoteEndpointPools(self->remote_participant_allocation, self->remote_reader_allocation);
    // Local pools keep the configured maximum, not doubled as the remote ones are, and grow by 1
    // and not by incremental_count.
    p->localWriters = {self->local_writer_allocation.initial_count, self->local_writer_allocation.max_count, 1};
    p->localReaders = {self->local_reader_allocation.initial_count, self->local_reader_allocation.max_count, 1};
    // Returns early on an error, so the limits below keep the values the caller had in p.
    const DDS_ReturnCode_t rc = DDS_DomainParticipantResourceLimitsQosPolicy_to_sdp_property(self, &p->builtinData);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "partition qos policy");
        return rc;
    }
    p->writerPropertyLimits = raised(self->writer_property_list_max_length, self->writer_property_string_max_length);
    p->readerPropertyLimits = raised(self->reader_property_list_max_length, self->reader_property_string_max_length);
    p->writerDataTagListMaxLength = self->writer_data_tag_list_max_length;
    p->writerDataTagStringMaxLength = self->writer_data_tag_string_max_length;
    p->readerDataTagListMaxLength = self->reader_data_tag_list_max_length;
    p->readerDataTagStringMaxLength = self->reader_data_tag_string_max_length;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_liveliness_property(const R *self,
                                                                                     PRESLivelinessProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The sample pool and the count per participant have to agree: a max_count of 10 gives a pool
    // of 20 and 2 for each, and an unlimited max_count gives -1 for both. Changing the factor in
    // remoteParticipantPools() means changing the 2 below.
    p->remoteParticipants = remoteParticipantPools(self->remote_participant_allocation);
    // Two samples per participant: the pool holds twice the participants.
    p->samplesPerRemoteParticipant = self->remote_participant_allocation.max_count > 0 ? 2 : -1;
    p->interParticipantDataMaxLength = self->inter_participant_data_max_length;
    return DDS_RETCODE_OK;
}

// Much of this property is derived by adding, multiplying or taking the larger of policy values,
// so the reverse conversion can only recover part of it. No code is returned; with a null argument
// p stays as it was.
void DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(const R *self, PRESParticipantProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return;
    }
    const DDS_AllocationSettings &wr = self->matching_writer_reader_pair_allocation;
    const DDS_AllocationSettings &rw = self->matching_reader_writer_pair_allocation;
    // One unlimited side makes the whole unlimited: 32 and -1 give -1, while 32 and 16 give 48.
    // The sign test must come first, since adding -1 as a number would give a limit of 31. A sum
    // that does not fit in 32 bits also ends as -1.
    auto sumOrUnlimited = [](DDS_Long a, DDS_Long b) { return a >= 0 && b >= 0 ? maximumOf(int64_t{a} + b) : -1; };
    // Writer-reader and reader-writer matches share one table, so their counts are added. The
    // initial count saturates, while the maximum and the growth turn to -1 when their sum does not
    // fit.
    p->matchedEndpoints.pool.initial = saturate(int64_t{wr.initial_count} + rw.initial_count);
    p->matchedEndpoints.pool.maximal = sumOrUnlimited(wr.max_count, rw.max_count);
    p->matchedEndpoints.pool.increment = sumOrUnlimited(wr.incremental_count, rw.incremental_count);
    // The reverse conversion gives half to each side: 32 and 32 add up to 64 and return unchanged,
    // but 32 and 16 add up to 48 and return as 24 and 24.
    p->matchedEndpoints.hashBuckets = saturate(int64_t{self->matching_writer_reader_pair_hash_buckets} +
                                               self->matching_reader_writer_pair_hash_buckets);

    const DDS_AllocationSettings &rp = self->remote_participant_allocation;
    // Starting sizes per remote participant: an initial count of 16 gives 32 locators, 64
    // endpoints and 256 properties. At 200000000 the product with 16 is 3200000000, so that one
    // saturates at 2147483647 while the other two still fit.
    p->initialRemoteParticipantLocators = saturate(int64_t{rp.initial_count} * 2);
    p->initialRemoteParticipantEndpoints = saturate(int64_t{rp.initial_count} * 4);
    p->initialRemoteParticipantProperties = saturate(int64_t{rp.initial_count} * 16);

    // The reverse conversion passes the same 2 for this allocation, and the same 1 for the flow
    // controller; each pair of calls must keep the same last argument, or the counts would not
    // come back as they went in.
    DDS_AllocationSettings_to_reda_growth_property(&self->outstanding_asynchronous_sample_allocation,
                                                   &p->asynchronousSamples, 2);
    DDS_AllocationSettings_to_reda_growth_property(&self->local_writer_allocation, &p->localWriterState, 4);
    DDS_AllocationSettings_to_reda_growth_property(&self->local_publisher_allocation, &p->localPublisherState, 1);
    DDS_AllocationSettings_to_reda_growth_property(&self->flow_controller_allocation, &p->flowControllerState, 1);
    DDS_AllocationSettings_to_reda_growth_property(&wr, &p->matchState, 5);
    // The last argument depends on the policy: a match maximum of 10 gives 50, an unlimited one
    // gives -1, and a product beyond 32 bits saturates. The 5 is the same as in the matchState
    // call above.
    DDS_AllocationSettings_to_reda_growth_property(&self->outstanding_asynchronous_sample_allocation,
                                                   &p->asynchronousSampleMatches,
                                                   wr.max_count < 0 ? -1 : saturate(int64_t{wr.max_count} * 5));

    // Remote writers and readers share this table, which starts at the larger of the two counts,
    // not at their sum: 64 and 32 give 64. Its maximum is always unlimited, whatever the two
    // allocations say.
    p->remoteEndpoints.pool.initial =
        std::max(self->remote_writer_allocation.initial_count, self->remote_reader_allocation.initial_count);
    p->remoteEndpoints.pool.maximal = -1;
    p->remoteEndpoints.hashBuckets = std::max(self->remote_writer_hash_buckets, self->remote_reader_hash_buckets);

    p->flowControllers = tableOf(self->flow_controller_allocation, self->flow_controller_hash_buckets);
    p->localTopics = tableOf(self->local_topic_allocation, self->local_topic_hash_buckets);
    p->topicDataMaxLength = self->topic_data_max_length;
    p->remoteParticipants = tableOf(rp, self->remote_participant_hash_buckets);
    p->ignoredEntities = tableOf(self->ignored_entity_allocation, self->ignored_entity_hash_buckets);
    // Taken from the table just filled, so it has to follow it. The reverse conversion reads this
    // copy and not ignoredEntities, so a change to either table alone would not come back the
    // same.
    p->ignoredEntityReplacements = p->ignoredEntities;
    p->contentFilteredTopics =
        tableOf(self->content_filtered_topic_allocation, self->content_filtered_topic_hash_buckets);
    p->contentFilters = tableOf(self->content_filter_allocation, self->content_filter_hash_buckets);
    p->participantUserDataMaxLength = self->participant_user_data_max_length;
    p->typeCodeMaxSerializedLength = self->type_code_max_serialized_length;
    p->contentFilterPropertyMaxLength = self->contentfilter_property_max_length;
    p->channelSeqMaxLength = self->channel_seq_max_length;
    p->channelFilterExpressionMaxLength = self->channel_filter_expression_max_length;
    p->transportInfoListMaxLength = self->transport_info_list_max_length;
    p->shmemRefTransferModeMaxSegments = self->shmem_ref_transfer_mode_max_segments;
    // Copied without a check; the limit of 256 is tested in the service and discovery data
    // conversions, which can return an error.
    p->maxPartitionCumulativeCharacters = self->max_partition_cumulative_characters;
    p->defaultPartitionMatchesAll = self->default_partition_matches_all;
    p->allowNoPartitions = self->allow_no_partitions;
    // Stores a kind only if it is a known one; otherwise the value already in p stays, so the
    // caller should have set it beforehand.
    DDS_DomainParticipantResourceLimitsQosPolicy_to_presentation_ignored_entity_replacement_policy(
        self, &p->ignoredEntityReplacementKind);

    // Three entries per participant, as long as three times the count fits.
    constexpr DDS_Long kMaxTripled = INT32_MAX / 3;
    // The bound is tested before multiplying, so the 32-bit product cannot overflow. 715827882 is
    // the largest value that passes, giving 2147483646; one more gives -1, as does a negative
    // count. 100 gives 300.
    auto tripled = [](DDS_Long v) { return v >= 0 && v <= kMaxTripled ? v * 3 : -1; };
    p->remoteParticipantState = {tripled(rp.initial_count), tripled(rp.max_count), 2};
    p->typeRepresentation = typeRepresentationOf(*self);
}

// Recovers what the combined values allow. Initial and maximum counts of the matching pairs are
// not touched, since a sum does not tell how it was split, and they keep what self held before.
void DDS_DomainParticipantResourceLimitsQosPolicy_from_participant_property(R *self, const PRESParticipantProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return;
    }
    // The sum is split evenly, rounding down: 5 gives 2 for each side. A negative growth is caught
    // first because -1 / 2 is 0 in integer division, which would turn the -1 into no growth at
    // all.
    const int32_t combinedGrowth = p->matchedEndpoints.pool.increment;
    const int32_t pairGrowth = combinedGrowth < 0 ? -1 : combinedGrowth / 2;
    self->matching_writer_reader_pair_allocation.incremental_count = pairGrowth;
    self->matching_reader_writer_pair_allocation.incremental_count = pairGrowth;
    self->matching_writer_reader_pair_hash_buckets = p->matchedEndpoints.hashBuckets / 2;
    self->matching_reader_writer_pair_hash_buckets = p->matchedEndpoints.hashBuckets / 2;

    DDS_AllocationSettings_from_reda_growth_property(&self->outstanding_asynchronous_sample_allocation,
                                                     &p->asynchronousSamples, 2);
    DDS_AllocationSettings_from_reda_growth_property(&self->flow_controller_allocation, &p->flowControllerState, 1);

    // One shared growth and one bucket count go to both remote allocations. With buckets of 32 and
    // 64 going in, the larger one was kept, so both sides return as 64. Their initial and maximum
    // counts are left alone.
    self->remote_writer_allocation.incremental_count = p->remoteEndpoints.pool.increment;
    self->remote_reader_allocation.incremental_count = p->remoteEndpoints.pool.increment;
    self->remote_writer_hash_buckets = p->remoteEndpoints.hashBuckets;
    self->remote_reader_hash_buckets = p->remoteEndpoints.hashBuckets;

    // Comes after the flowControllerState conversion, so the counts of this table are the ones
    // that remain in the allocation.
    setTable(&self->flow_controller_allocation, &self->flow_controller_hash_buckets, p->flowControllers);
    setTable(&self->local_topic_allocation, &self->local_topic_hash_buckets, p->localTopics);
    self->topic_data_max_length = p->topicDataMaxLength;
    setTable(&self->remote_participant_allocation, &self->remote_participant_hash_buckets, p->remoteParticipants);
    // The counterpart of the copy made in the forward conversion: the replacement table is the one
    // read back.
    setTable(&self->ignored_entity_allocation, &self->ignored_entity_hash_buckets, p->ignoredEntityReplacements);
    setTable(&self->content_filtered_topic_allocation, &self->content_filtered_topic_hash_buckets,
             p->contentFilteredTopics);
    setTable(&self->content_filter_allocation, &self->content_filter_hash_buckets, p->contentFilters);
    self->participant_user_data_max_length = p->participantUserDataMaxLength;
    self->type_code_max_serialized_length = p->typeCodeMaxSerializedLength;
    self->contentfilter_property_max_length = p->contentFilterPropertyMaxLength;
    self->channel_seq_max_length = p->channelSeqMaxLength;
    self->channel_filter_expression_max_length = p->channelFilterExpressionMaxLength;
    self->transport_info_list_max_length = p->transportInfoListMaxLength;
    self->shmem_ref_transfer_mode_max_segments = p->shmemRefTransferModeMaxSegments;
    self->max_partition_cumulative_characters = p->maxPartitionCumulativeCharacters;
    // Any non-zero value in the property becomes a proper DDS_Boolean.
    self->default_partition_matches_all = toBoolean(p->defaultPartitionMatchesAll != 0);
    self->allow_no_partitions = toBoolean(p->allowNoPartitions != 0);
    // An unknown kind in the property leaves the policy's own kind in place.
    DDS_DomainParticipantResourceLimitsQosPolicy_from_presentation_ignored_entity_replacement_policy(
        self, p->ignoredEntityReplacementKind);
    // May be smaller than first configured, because the forward conversion cuts it to the
    // deserialized maximum: 5000 with a maximum of 1000 returns as 1000.
    self->deserialized_type_object_dynamic_allocation_threshold =
        p->typeRepresentation.deserializedTypeObjectDynamicAllocationThreshold;
}

// The remote tables go over unscaled, unlike in the endpoint discovery property, where the
// endpoint maximum is doubled: a max_count of 100 is 100 here and 200 there.
void DDS_DomainParticipantResourceLimitsQosPolicy_to_discovery_plugin_manager_property(const R *self,
                                                                                       DISCPluginManagerProperty *p) {
    if (nullConversionArguments(self, p, __func__)) {
        return;
    }
    p->pluginInfoParameterMaxLength = self->plugin_info_parameter_max_length;
    // Growth x 1: the allocations as they are.
    p->remoteParticipants = tableOf(self->remote_participant_allocation, self->remote_participant_hash_buckets);
    p->remoteWriters = tableOf(self->remote_writer_allocation, self->remote_writer_hash_buckets);
    p->remoteReaders = tableOf(self->remote_reader_allocation, self->remote_reader_hash_buckets);
}

// An unknown kind is skipped without a log entry or return code, so *kind must hold a valid value
// before the call.
void DDS_DomainParticipantResourceLimitsQosPolicy_to_presentation_ignored_entity_replacement_policy(const R *self,
                                                                                                    DDS_Long *kind) {
    if (nullConversionArguments(self, kind, __func__)) {
        return;
    }
    if (knownReplacement(self->ignored_entity_replacement_kind)) {
        *kind = self->ignored_entity_replacement_kind;
    }
}

void DDS_DomainParticipantResourceLimitsQosPolicy_from_presentation_ignored_entity_replacement_policy(R *self,
                                                                                                      DDS_Long kind) {
    // kind is passed by value, so its address is never null and the test really concerns self.
    if (nullConversionArguments(self, &kind, __func__)) {
        return;
    }
    // Checked before the cast, so no number outside the known kinds ends up in the enum field.
    if (knownReplacement(kind)) {
        self->ignored_entity_replacement_kind = static_cast<DDS_IgnoredEntityReplacementKind>(kind);
    }
}

// Shares a sample limit among remote writers. Rounding up gives each writer at least one sample,
// but the shares can add up to more than the limit: 10 samples for 3 writers give 4 each, 12
// together.
DDS_Long DDS_DomainParticipantResourceLimitsQosPolicy_getMaxSamplesPerRemoteWriterI(DDS_Long maxSamples,
                                                                                    DDS_Long maxRemoteWriters) {
    // A sample limit of zero or less counts as unlimited, whatever the number of writers. It is
    // tested first, so the branches below work with at least one sample.
    if (maxSamples < 1) {
        return -1;
    }
    // With no limit on writers there is no divisor, so one writer may hold all the samples. This
    // also keeps zero away from ceilDiv().
    if (maxRemoteWriters < 1) {
        return maxSamples;
    }
    return ceilDiv(maxSamples, maxRemoteWriters);
}

// Must give the same result as the string part of raised(): 512 becomes 1070, 4096 stays, and a
// negative length becomes 1070 as well.
DDS_Long DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedWriterMaxPropertyStringLength(DDS_Long length) {
    return std::max(length, kMinPropertyStringLength);
}

// The reader's floor is the same as the writer's; giving the two different floors would also mean
// splitting raised(), which serves both.
DDS_Long DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedReaderMaxPropertyStringLength(DDS_Long length) {
    return std::max(length, kMinPropertyStringLength);
}

}  // extern "C"
