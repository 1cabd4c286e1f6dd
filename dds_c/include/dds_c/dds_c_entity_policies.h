/* Policies of the entities that are not endpoints: user objects (extra
 * memory the core reserves next to each entity record), the exclusive
 * area and the "protocol" policies of publishers, subscribers, topics
 * and participants.  None of
 * these records owns memory. */
#ifndef DDS_C_ENTITY_POLICIES_H
#define DDS_C_ENTITY_POLICIES_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_qos_policy.h"

/* Turns an application's QoS settings into the sizes, levels and flags that entities are created
   with. User object settings pass through the size and alignment rule into the core's service and
   participant properties, and can be read back from them as totals. The exclusive area and
   protocol policies are small value records that are filled with defaults, compared and saved as
   XML. Since no record owns memory, plain assignment copies one completely. A policy is to be
   filled by its get_default before single members are changed, because the declarations give no
   initial values. */
DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
/* Forward declarations are enough because the core's properties are passed by pointer; code that
   reads their members needs the full definitions. */
struct PRESServiceProperty;
struct PRESParticipantProperty;

/* ---- Entity record sizes with a user object -------------------------------- */

/* The block the core reserves for an entity record of record_size bytes
 * with the settings' user object appended: -1 when the size or the
 * alignment is negative (or the alignment is 0 for a non-empty object);
 * record_size for an empty object; otherwise record_size rounded up to a
 * multiple of the alignment plus the object's size, or -1 when that
 * reaches 2^31. */
DDS_DLLEXPORT DDS_Long DDS_UserObjectSettings_calculate_total_sizeI(const DDS_UserObjectSettings *settings,
                                                                    DDS_Long record_size);
/* 8 for an empty object, otherwise the larger of its alignment and 8. */
DDS_DLLEXPORT DDS_Long DDS_UserObjectSettings_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);

/* The same rule with each entity kind's own record size. */
DDS_DLLEXPORT DDS_Long DDS_DomainParticipant_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
/* The record size plays no part in the alignment, so equal settings give the same result for every
   entity kind: alignment 4 gives 8, and alignment 16 gives 16. */
DDS_DLLEXPORT DDS_Long DDS_DomainParticipant_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
/* For example, a record of 100 bytes with a 24-byte object aligned to 16 is rounded up to 112, and
   the total is 136. The object then starts at offset 112. */
DDS_DLLEXPORT DDS_Long DDS_Topic_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_Topic_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
/* Uses the content-filtered topic's own record size, so the total can differ from that of
   DDS_Topic_calculate_total_sizeI for the same settings. */
DDS_DLLEXPORT DDS_Long DDS_ContentFilteredTopic_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_ContentFilteredTopic_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_Publisher_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_Publisher_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
/* An empty object skips the rounding: a 100-byte record stays 100 even with alignment 16. A
   negative alignment still gives -1, so the result must be tested before it is used as a size. */
DDS_DLLEXPORT DDS_Long DDS_DataWriter_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_DataWriter_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_FlowController_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_FlowController_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
/* The limit applies to the sum, not to the object alone. With a 100-byte record and alignment 8,
   the record takes 104 bytes, so an object of 2147483543 bytes just fits and one byte more gives
   -1. */
DDS_DLLEXPORT DDS_Long DDS_Subscriber_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_Subscriber_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_DataReader_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_DataReader_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
/* Read, query and index conditions are sized separately, each with settings of its own in
   DDS_UserObjectQosPolicy. */
DDS_DLLEXPORT DDS_Long DDS_ReadCondition_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_ReadCondition_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_QueryCondition_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_QueryCondition_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_IndexCondition_calculate_total_sizeI(const DDS_UserObjectSettings *settings);
DDS_DLLEXPORT DDS_Long DDS_IndexCondition_calculate_total_alignmentI(const DDS_UserObjectSettings *settings);

/* ---- User objects ("user_object") ------------------------------------------- */

typedef struct DDS_UserObjectQosPolicy {
    /* A size here can mean two things: the object alone as the application sets it, or the whole
       block after DDS_UserObjectQosPolicy_from_service_property. Passing a total to the size
       functions counts the record twice: with a 100-byte record and alignment 16, a total of 136
       would become 112 + 136 = 248. */
    DDS_UserObjectSettings participant_user_object;
    DDS_UserObjectSettings topic_user_object;
    DDS_UserObjectSettings content_filtered_topic_user_object;
    DDS_UserObjectSettings publisher_user_object;
    DDS_UserObjectSettings data_writer_user_object;
    DDS_UserObjectSettings subscriber_user_object;
    DDS_UserObjectSettings data_reader_user_object;
    DDS_UserObjectSettings read_condition_user_object;
    DDS_UserObjectSettings query_condition_user_object;
    DDS_UserObjectSettings index_condition_user_object;
    DDS_UserObjectSettings flow_controller_user_object;
} DDS_UserObjectQosPolicy;

DDS_DLLEXPORT void DDS_UserObjectQosPolicy_get_default(DDS_UserObjectQosPolicy *self);
/* Meant for two policies in the same form; when one may have been read back from the core,
   DDS_UserObjectQosPolicy_is_service_qos_equal accounts for totals. */
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectQosPolicy_equals(const DDS_UserObjectQosPolicy *left,
                                                         const DDS_UserObjectQosPolicy *right);
/* Judges the policy by itself and needs no core property. The conversions report their own failure
   as well, so their result still has to be checked. */
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectQosPolicy_is_consistentI(const DDS_UserObjectQosPolicy *self);
/* The core receives the entity kinds' totals; FALSE (dst unchanged) when a
 * total cannot be represented. */
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectQosPolicy_to_service_property(const DDS_UserObjectQosPolicy *self,
                                                                      struct PRESServiceProperty *dst);
/* The settings receive the totals as the core holds them. */
DDS_DLLEXPORT void DDS_UserObjectQosPolicy_from_service_property(DDS_UserObjectQosPolicy *self,
                                                                 const struct PRESServiceProperty *src);
/* Equality of the service's settings where either side may hold totals. */
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectQosPolicy_is_service_qos_equal(const DDS_UserObjectQosPolicy *left,
                                                                       const DDS_UserObjectQosPolicy *right);
/* The result must be checked before dst is used, as with the service property. */
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectQosPolicy_to_participant_property(const DDS_UserObjectQosPolicy *self,
                                                                          struct PRESParticipantProperty *dst);
DDS_DLLEXPORT void DDS_UserObjectQosPolicy_from_participant_property(DDS_UserObjectQosPolicy *self,
                                                                     const struct PRESParticipantProperty *src);
DDS_DLLEXPORT void DDS_UserObjectQosPolicy_save(const DDS_UserObjectQosPolicy *self,
                                                const DDS_UserObjectQosPolicy *base, DDS_Boolean commented,
                                                struct ZUVXMLSaveContext *context);

/* ---- Exclusive area ("exclusive_area") -------------------------------------- */

/* The automatic level. */
#define DDS_EXCLUSIVE_AREA_AUTO_LEVEL (-1)

typedef struct DDS_ExclusiveAreaQosPolicy {
    /* Affects which lock guards the entity: entities under one shared area exclude each other,
       while separate areas must be entered in the order of their levels. */
    DDS_Boolean use_shared_exclusive_area;
    /* A thread can enter only an area above every level it holds. With subscribers at 20 and
       publishers at 30, code inside a subscriber's area can enter a publisher's, but not the other
       way round. DDS_EXCLUSIVE_AREA_AUTO_LEVEL is negative, so it cannot collide with the
       participant's levels, which run from 10 to 70. */
    DDS_Long level;
} DDS_ExclusiveAreaQosPolicy;

DDS_DLLEXPORT void DDS_ExclusiveAreaQosPolicy_get_default(DDS_ExclusiveAreaQosPolicy *self);
/* There is no owned memory to release. The user object and participant protocol policies declare
   no finalize, so code that handles all policies alike cannot count on one. */
DDS_DLLEXPORT void DDS_ExclusiveAreaQosPolicy_finalize(DDS_ExclusiveAreaQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_ExclusiveAreaQosPolicy_equals(const DDS_ExclusiveAreaQosPolicy *left,
                                                            const DDS_ExclusiveAreaQosPolicy *right);
/* Takes print_private in addition to commented, unlike the save functions of the user object and
   participant protocol policies. */
DDS_DLLEXPORT void DDS_ExclusiveAreaQosPolicy_save(const DDS_ExclusiveAreaQosPolicy *self,
                                                   const DDS_ExclusiveAreaQosPolicy *base, DDS_Boolean commented,
                                                   DDS_Boolean print_private, struct ZUVXMLSaveContext *context);

/* ---- Entity protocol policies ("protocol") ---------------------------------- */

typedef struct DDS_PublisherProtocolQosPolicy {
    /* Set per entity through its QoS; DDS_Entity_is_vendor_specific is the matching query on an
       entity. */
    DDS_Boolean vendor_specific_entity;
} DDS_PublisherProtocolQosPolicy;

typedef struct DDS_SubscriberProtocolQosPolicy {
    /* The four protocol records have the same single member but are distinct types, so a pointer
       to one cannot stand in for another without a cast. */
    DDS_Boolean vendor_specific_entity;
} DDS_SubscriberProtocolQosPolicy;

typedef struct DDS_TopicProtocolQosPolicy {
    DDS_Boolean vendor_specific_entity;
} DDS_TopicProtocolQosPolicy;

typedef struct DDS_DomainParticipantProtocolQosPolicy {
    DDS_Boolean vendor_specific_entity;
} DDS_DomainParticipantProtocolQosPolicy;

/* Publisher, subscriber and topic equality require both records. */
DDS_DLLEXPORT void DDS_PublisherProtocolQosPolicy_get_default(DDS_PublisherProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_PublisherProtocolQosPolicy_finalize(DDS_PublisherProtocolQosPolicy *self);
/* Neither argument may be null, so a caller with an optional policy has to handle its absence
   first. */
DDS_DLLEXPORT DDS_Boolean DDS_PublisherProtocolQosPolicy_equals(const DDS_PublisherProtocolQosPolicy *left,
                                                                const DDS_PublisherProtocolQosPolicy *right);
DDS_DLLEXPORT void DDS_PublisherProtocolQosPolicy_save(const DDS_PublisherProtocolQosPolicy *self,
                                                       const DDS_PublisherProtocolQosPolicy *base,
                                                       DDS_Boolean commented, DDS_Boolean print_private,
                                                       struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT void DDS_SubscriberProtocolQosPolicy_get_default(DDS_SubscriberProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_SubscriberProtocolQosPolicy_finalize(DDS_SubscriberProtocolQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriberProtocolQosPolicy_equals(const DDS_SubscriberProtocolQosPolicy *left,
                                                                 const DDS_SubscriberProtocolQosPolicy *right);
DDS_DLLEXPORT void DDS_SubscriberProtocolQosPolicy_save(const DDS_SubscriberProtocolQosPolicy *self,
                                                        const DDS_SubscriberProtocolQosPolicy *base,
                                                        DDS_Boolean commented, DDS_Boolean print_private,
                                                        struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT void DDS_TopicProtocolQosPolicy_get_default(DDS_TopicProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_TopicProtocolQosPolicy_finalize(DDS_TopicProtocolQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicProtocolQosPolicy_equals(const DDS_TopicProtocolQosPolicy *left,
                                                            const DDS_TopicProtocolQosPolicy *right);
DDS_DLLEXPORT void DDS_TopicProtocolQosPolicy_save(const DDS_TopicProtocolQosPolicy *self,
                                                   const DDS_TopicProtocolQosPolicy *base, DDS_Boolean commented,
                                                   DDS_Boolean print_private, struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT void DDS_DomainParticipantProtocolQosPolicy_get_default(DDS_DomainParticipantProtocolQosPolicy *self);
/* The requirement stated for the other three equality functions does not name this one, so null
   arguments should not be assumed to behave the same way here. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantProtocolQosPolicy_equals(
    const DDS_DomainParticipantProtocolQosPolicy *left, const DDS_DomainParticipantProtocolQosPolicy *right);
DDS_DLLEXPORT void DDS_DomainParticipantProtocolQosPolicy_save(const DDS_DomainParticipantProtocolQosPolicy *self,
                                                               const DDS_DomainParticipantProtocolQosPolicy *base,
                                                               DDS_Boolean commented,
                                                               struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
