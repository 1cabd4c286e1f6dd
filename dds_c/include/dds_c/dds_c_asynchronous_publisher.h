/* The publisher's threads for asynchronous writing, batch flushing and
 * topic-query publication. */
#ifndef DDS_C_ASYNCHRONOUS_PUBLISHER_H
#define DDS_C_ASYNCHRONOUS_PUBLISHER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_thread_settings.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESAsynchronousPublisherQosPolicy;

typedef enum DDS_AsynchronousPublisherBlockingKind {
    DDS_SEMAPHORE_BLOCKING_KIND = 0,
    DDS_SPIN_BLOCKING_KIND = 1,
    DDS_AsynchronousPublisherBlockingKind_ENUM_MIN_ = (-0x7fffffff - 1),
    DDS_AsynchronousPublisherBlockingKind_ENUM_MAX_ = 0x7fffffff
} DDS_AsynchronousPublisherBlockingKind;

typedef struct DDS_AsynchronousPublisherQosPolicy {
    DDS_Boolean disable_asynchronous_write;
    DDS_ThreadSettings_t thread;
    DDS_Boolean disable_asynchronous_batch;
    DDS_ThreadSettings_t asynchronous_batch_thread;
    DDS_AsynchronousPublisherBlockingKind asynchronous_batch_blocking_kind;
    DDS_Boolean disable_topic_query_publication;
    DDS_ThreadSettings_t topic_query_publication_thread;
} DDS_AsynchronousPublisherQosPolicy;

/* initialize and get_default write the default record (all enabled, the
 * thread-settings defaults, semaphore blocking). */
DDS_DLLEXPORT void DDS_AsynchronousPublisherQosPolicy_initialize(DDS_AsynchronousPublisherQosPolicy *self);
DDS_DLLEXPORT void DDS_AsynchronousPublisherQosPolicy_get_default(DDS_AsynchronousPublisherQosPolicy *self);
DDS_DLLEXPORT void DDS_AsynchronousPublisherQosPolicy_finalize(DDS_AsynchronousPublisherQosPolicy *self);
/* Null on a null argument or a failed thread-settings copy. */
DDS_DLLEXPORT DDS_AsynchronousPublisherQosPolicy *DDS_AsynchronousPublisherQosPolicy_copy(
    DDS_AsynchronousPublisherQosPolicy *self, const DDS_AsynchronousPublisherQosPolicy *src);
/* FALSE when either record is null. */
DDS_DLLEXPORT DDS_Boolean DDS_AsynchronousPublisherQosPolicy_equals(const DDS_AsynchronousPublisherQosPolicy *left,
                                                                    const DDS_AsynchronousPublisherQosPolicy *right);
/* BAD_PARAMETER for an unknown blocking kind; the other members are still
 * converted.  The CPU rotation is not carried. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(
    const DDS_AsynchronousPublisherQosPolicy *self, struct PRESAsynchronousPublisherQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsynchronousPublisherQosPolicy_from_presentation_qos_policy(
    DDS_AsynchronousPublisherQosPolicy *self, const struct PRESAsynchronousPublisherQosPolicy *src);
DDS_DLLEXPORT void DDS_AsynchronousPublisherQosPolicy_save(const DDS_AsynchronousPublisherQosPolicy *self,
                                                           const DDS_AsynchronousPublisherQosPolicy *base,
                                                           DDS_Boolean print_private,
                                                           struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
