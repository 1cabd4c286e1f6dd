// The buffers a secure participant lends when it checks the permissions of
// remote participants, writers and readers: one built-in topic data pool
// of each kind, sized from the participant's resource limits, made with
// the local security state and released with the plug-ins.
#include <cstring>

#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"

// Builds and releases all three pools through one shared pair of templates, with a constant table
// per kind supplying the parts that differ. An initialize entry point picks a table, and
// initializePool allocates the record, zeroes it, copies the limits in and then has the kind's
// plug-in function make the buffers. The result is kept in a pointer of the
// DDS_DomainParticipantTrustPlugins object, where null means no pool. finalizePools relies on
// that, so it can follow a full or partial start, provided the pointers were null before the first
// call.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

using Limits = DDS_DomainParticipantResourceLimitsQosPolicy;

// Only the first two numbers come from the participant's settings; the third is the same for each
// kind. Settings of 4 initial and 32 maximum become {4, 32, -1}.
REDAFastBufferPoolGrowthProperty growthOf(const DDS_AllocationSettings_t &allocation) {
    return {allocation.initial_count, allocation.max_count, -1};
}

// A dynamic-allocation threshold never above the maximum it applies to.
DDS_Long thresholdOf(DDS_Long threshold, DDS_Long maximum) {
    // The unlimited marker is tested first so that it is not compared as if it were a length. With
    // a maximum of 3000, a threshold of 5000 becomes 3000 and one of 2000 stays 2000; with an
    // unlimited maximum both stay as they are.
    return maximum != DDS_LENGTH_UNLIMITED && maximum < threshold ? maximum : threshold;
}

// One pool kind: its record, how its limits are filled, how its buffers
// are made and released, and its names in the log.
template <typename Pool>
struct PoolKind {
    // Runs on a zeroed record before initialize, so a limit it does not set is 0 when the buffers
    // are made.
    void (*fillLimits)(Pool *, const Limits &);
    DDS_Boolean (*initialize)(Pool *, const REDAFastBufferPoolGrowthProperty *, REDAWorker *);
    void (*finalize)(Pool *);
    // A pointer to member rather than a value, because the tables are constants while the limits
    // arrive with each call.
    const DDS_AllocationSettings_t Limits::*allocation;
    const char *allocationFailure;
    const char *initializationFailure;
    const char *abbreviation;
};

void participantLimits(DDS_ParticipantBuiltinTopicDataPool *pool, const Limits &l) {
    pool->propertyListMaximumLength = l.participant_property_list_max_length;
    pool->propertyStringMaximumLength = l.participant_property_string_max_length;
    pool->userDataMaximumLength = l.participant_user_data_max_length;
    pool->transportInfoListMaximumLength = l.transport_info_list_max_length;
    pool->maximumPartitions = l.max_partitions;
    pool->partitionMaximumLength = l.max_partition_cumulative_characters;
}

// The limits writers and readers share.
template <typename Pool>
void endpointLimits(Pool *pool, const Limits &l) {
    // Compiles for a pool type only if it has members with these names, so a limit added here must
    // exist in both the publication and the subscription pool.
    pool->topicDataMaximumLength = l.topic_data_max_length;
    pool->maximumPartitions = l.max_partitions;
    pool->partitionMaximumLength = l.max_partition_cumulative_characters;
    pool->typeCodeMaximumSerializedLength = l.type_code_max_serialized_length;
    pool->typeObjectMaximumSerializedLength = l.type_object_max_serialized_length;
    // Capped by the serialized maximum, while the deserialized threshold below is capped by the
    // deserialized one; the two pairs must not be mixed.
    pool->serializedTypeObjectDynamicAllocationThreshold =
        thresholdOf(l.serialized_type_object_dynamic_allocation_threshold, l.type_object_max_serialized_length);
    pool->typeObjectMaximumDeserializedLength = l.type_object_max_deserialized_length;
    pool->deserializedTypeObjectDynamicAllocationThreshold =
        thresholdOf(l.deserialized_type_object_dynamic_allocation_threshold, l.type_object_max_deserialized_length);
}

void publicationLimits(DDS_PublicationBuiltinTopicDataPool *pool, const Limits &l) {
    endpointLimits(pool, l);
    pool->groupDataMaximumLength = l.publisher_group_data_max_length;
    pool->userDataMaximumLength = l.writer_user_data_max_length;
    pool->propertyListMaximumLength = l.writer_property_list_max_length;
    pool->propertyStringMaximumLength = l.writer_property_string_max_length;
    pool->dataTagListMaximumLength = l.writer_data_tag_list_max_length;
    pool->dataTagStringMaximumLength = l.writer_data_tag_string_max_length;
    pool->locatorFilterSeqMaximumLength = l.channel_seq_max_length;
    pool->locatorFilterExpMaximumLength = l.channel_filter_expression_max_length;
}

void subscriptionLimits(DDS_SubscriptionBuiltinTopicDataPool *pool, const Limits &l) {
    endpointLimits(pool, l);
    pool->groupDataMaximumLength = l.subscriber_group_data_max_length;
    pool->userDataMaximumLength = l.reader_user_data_max_length;
    pool->propertyListMaximumLength = l.reader_property_list_max_length;
    pool->propertyStringMaximumLength = l.reader_property_string_max_length;
    pool->dataTagListMaximumLength = l.reader_data_tag_list_max_length;
    pool->dataTagStringMaximumLength = l.reader_data_tag_string_max_length;
    pool->contentFilterPropertyMaximumSerializedLength = l.contentfilter_property_max_length;
}

// Entries match the members of PoolKind by position. The compiler catches a function of the wrong
// type, but the three strings share one type, so swapping them would compile and only spoil the
// log.
const PoolKind<DDS_ParticipantBuiltinTopicDataPool> kParticipantPool = {
    participantLimits,
    DDS_ParticipantBuiltinTopicDataPlugin_initializePool,
    DDS_ParticipantBuiltinTopicDataPlugin_finalizePool,
    &Limits::remote_participant_allocation,
    "Participant builtin topic data pool (need %lu bytes).",
    "Participant builtin topic data pool.\n",
    "DP"};
const PoolKind<DDS_PublicationBuiltinTopicDataPool> kPublicationPool = {
    publicationLimits,
    DDS_PublicationBuiltinTopicDataPlugin_initializePool,
    DDS_PublicationBuiltinTopicDataPlugin_finalizePool,
    &Limits::remote_writer_allocation,
    "Publication builtin topic data pool (need %lu bytes).",
    "Publication builtin topic data pool.\n",
    "DW"};
const PoolKind<DDS_SubscriptionBuiltinTopicDataPool> kSubscriptionPool = {
    subscriptionLimits,
    DDS_SubscriptionBuiltinTopicDataPlugin_initializePool,
    DDS_SubscriptionBuiltinTopicDataPlugin_finalizePool,
    &Limits::remote_reader_allocation,
    "Subscription builtin topic data pool (need %lu bytes).",
    "Subscription builtin topic data pool.\n",
    "DR"};

// Logged by the shared template, so a failure in a single-pool entry point also appears under this
// name.
constexpr const char *kInitializePoolsMethod = "DDS_DomainParticipantTrustPlugins_initializePools";

// Allocates the record into *slot and makes its buffers; on failure
// nothing is left and *slot is null.
template <typename Pool>
bool initializePool(Pool **slot, const PoolKind<Pool> &kind, const Limits &limits, REDAWorker *worker) {
    Pool *pool = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&pool, Pool)) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializePoolsMethod, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 kind.allocationFailure, static_cast<unsigned long>(sizeof(Pool)));
    } else {
        // Clears the members that fillLimits leaves alone, so neither initialize nor, after a
        // failure, finalize meets leftover heap contents in them.
        std::memset(static_cast<void *>(pool), 0, sizeof *pool);
        kind.fillLimits(pool, limits);
        // The member pointer in the table selects this kind's settings, for example
        // remote_writer_allocation for kPublicationPool. growth is a local, so the address passed
        // below is good only until this function returns.
        const REDAFastBufferPoolGrowthProperty growth = growthOf(limits.*kind.allocation);
        if (kind.initialize(pool, &growth, worker)) {
            *slot = pool;
            return true;
        }
        DDSLog_exceptionTemplate(SUBMODULE, kInitializePoolsMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 kind.initializationFailure);
        // Runs even though initialize failed, to release what it may have made by then. It must
        // come before the record is freed, since it works on the record.
        kind.finalize(pool);
        ZUVOsapiHeap_freeStructure(pool);
    }
    *slot = nullptr;
    // Reached after either failure, so the log holds the specific cause first and then this
    // summary, which names DW for the publication pool.
    DDSLog_exceptionTemplate(SUBMODULE, kInitializePoolsMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
                             "Remote %s permissions checking pool.\n", kind.abbreviation);
    return false;
}

template <typename Pool>
void finalizePool(Pool **slot, const PoolKind<Pool> &kind) {
    // Lets finalizePools run when a pool was not made or is already released; clearing the pointer
    // at the end makes a second call do nothing.
    if (*slot == nullptr) return;
    kind.finalize(*slot);
    ZUVOsapiHeap_freeStructure(*slot);
    *slot = nullptr;
}

}  // namespace

extern "C" {

// Both self and limits are dereferenced unchecked, so they must not be null. The slot is
// overwritten without being looked at, so call this only while it holds no pool.
DDS_Boolean DDS_DomainParticipantTrustPlugins_initializeParticipantPool(DDS_DomainParticipantTrustPlugins *self,
                                                                        const Limits *limits, REDAWorker *worker) {
    return initializePool(&self->participant_pool, kParticipantPool, *limits, worker) ? DDS_BOOLEAN_TRUE
                                                                                      : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_initializePublicationPool(DDS_DomainParticipantTrustPlugins *self,
                                                                        const Limits *limits, REDAWorker *worker) {
    return initializePool(&self->publication_pool, kPublicationPool, *limits, worker) ? DDS_BOOLEAN_TRUE
                                                                                      : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_initializeSubscriptionPool(DDS_DomainParticipantTrustPlugins *self,
                                                                         const Limits *limits, REDAWorker *worker) {
    return initializePool(&self->subscription_pool, kSubscriptionPool, *limits, worker) ? DDS_BOOLEAN_TRUE
                                                                                        : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_initializePools(DDS_DomainParticipantTrustPlugins *self,
                                                              const Limits *limits, REDAWorker *worker) {
    // Stops at the first failure and leaves earlier pools in place: if the publication pool fails,
    // the participant pool stays made, the publication pointer is null and the subscription
    // pointer is untouched. finalizePools then releases what was made.
    const bool made = DDS_DomainParticipantTrustPlugins_initializeParticipantPool(self, limits, worker) &&
                      DDS_DomainParticipantTrustPlugins_initializePublicationPool(self, limits, worker) &&
                      DDS_DomainParticipantTrustPlugins_initializeSubscriptionPool(self, limits, worker);
    return made ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_DomainParticipantTrustPlugins_finalizePools(DDS_DomainParticipantTrustPlugins *self) {
    // Releases in the reverse of the order in which initializePools makes the pools.
    finalizePool(&self->subscription_pool, kSubscriptionPool);
    finalizePool(&self->publication_pool, kPublicationPool);
    finalizePool(&self->participant_pool, kParticipantPool);
}

}  // extern "C"
