/* Publication and subscription discovery data converted without buffer
 * pools, for discovery plug-ins installed by the application: every
 * buffer comes from the heap at its exact size.
 *
 * Forward: a sample (initialized, with its two name buffers) is filled
 * from the core's record of a local endpoint; after use the caller frees
 * what the transform attached with _free_allocated_buffers, then
 * finalizes the sample.
 *
 * Reverse: a core record (with its topic-name and type-name buffers) is
 * filled from a sample a plug-in asserts as a remote endpoint.  Its
 * property and tag arrays, type code and content filter are set by the
 * transform (what they held is dropped, not freed); name buffers already
 * present are reused.  After the
 * core has taken it, _free_allocated_buffers releases what the transform
 * attached (every pointer nulled).  A failed reverse transform releases
 * its buffers itself.  A sample that carries a type object is refused:
 * discovery plug-ins carry type codes only. */
#ifndef DDS_C_BUILTIN_NOPOOL_TRANSFORMS_H
#define DDS_C_BUILTIN_NOPOOL_TRANSFORMS_H

#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"

DDS_C_BEGIN_DECLS

struct DISCPublicationDiscoveryData;
struct DISCSubscriptionDiscoveryData;
struct REDAWorker;

DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicDataTransform_NoPool(
    DDS_PublicationBuiltinTopicData *sample, const struct DISCPublicationDiscoveryData *record,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(
    DDS_PublicationBuiltinTopicData *sample);
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicDataReverseTransform_NoPool(
    const DDS_PublicationBuiltinTopicData *sample, struct DISCPublicationDiscoveryData *record);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    struct DISCPublicationDiscoveryData *record);

DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransform_NoPool(
    DDS_SubscriptionBuiltinTopicData *sample, const struct DISCSubscriptionDiscoveryData *record,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(
    DDS_SubscriptionBuiltinTopicData *sample);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool(
    const DDS_SubscriptionBuiltinTopicData *sample, struct DISCSubscriptionDiscoveryData *record,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    struct DISCSubscriptionDiscoveryData *record);

DDS_C_END_DECLS

#endif
