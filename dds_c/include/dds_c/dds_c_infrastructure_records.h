/* Records that other subsystems embed: the content-filter property of a
 * subscription, product versions, endpoint groups and the parameters with
 * which a participant is created from XML configuration. */
#ifndef DDS_C_INFRASTRUCTURE_RECORDS_H
#define DDS_C_INFRASTRUCTURE_RECORDS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_version.h"

DDS_C_BEGIN_DECLS

struct PRESContentFilterProperty;
struct PRESProductVersion;
struct ZUVXMLSaveContext;

/* ---- Content-filter property ------------------------------------------------- */
typedef struct DDS_ContentFilterProperty_t {
    char *content_filter_topic_name;
    char *related_topic_name;
    char *filter_class_name;
    char *filter_expression;
    DDS_StringSeq expression_parameters;
} DDS_ContentFilterProperty_t;

#define DDS_CONTENT_FILTER_PROPERTY_DEFAULT \
    { NULL, NULL, NULL, NULL, DDS_SEQUENCE_INITIALIZER }

DDS_DLLEXPORT DDS_Boolean DDS_ContentFilterProperty_t_initialize(DDS_ContentFilterProperty_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_ContentFilterProperty_t_finalize(DDS_ContentFilterProperty_t *self);
DDS_DLLEXPORT DDS_ContentFilterProperty_t *DDS_ContentFilterProperty_t_copy(DDS_ContentFilterProperty_t *self,
                                                                            const DDS_ContentFilterProperty_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_ContentFilterProperty_equals(const DDS_ContentFilterProperty_t *left,
                                                           const DDS_ContentFilterProperty_t *right);
/* Copies the texts into the core's buffers, each bounded by the capacity
 * the core record gives for it; the parameter texts follow one pointer
 * slot per parameter.  DDS_RETCODE_ERROR for a missing buffer,
 * DDS_RETCODE_OUT_OF_RESOURCES when a text does not fit. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilterProperty_to_presentation_qos_policy(
    const DDS_ContentFilterProperty_t *self, struct PRESContentFilterProperty *core);
/* Copies the core's texts into the strings the property already points
 * to (each bounded by its heap block, or for memory the heap cannot size
 * by the text it holds) and the parameters into storage of size octets;
 * the parameter elements then point into storage, which the caller
 * keeps. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy(
    DDS_ContentFilterProperty_t *self, const struct PRESContentFilterProperty *core, char *storage,
    DDS_UnsignedLong size);
/* Heap copies of every text. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy_w_alloc(
    DDS_ContentFilterProperty_t *self, const struct PRESContentFilterProperty *core);
/* Everything into the one storage of size octets that
 * content_filter_topic_name points to; DDS_RETCODE_OUT_OF_RESOURCES
 * (nothing written past it) when it does not fit. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy_w_loansI(
    DDS_ContentFilterProperty_t *self, const struct PRESContentFilterProperty *core, DDS_UnsignedLong size);

/* ---- Product version ---------------------------------------------------------- */
/* DDS_ProductVersion_t (dds_c_version.h): major, minor, release and
 * revision, one octet each. */
#define DDS_PRODUCTVERSION_UNKNOWN \
    { 0, 0, 0, 0 }
#define DDS_PRODUCT_VERSION_STRING_MAX 20

DDS_DLLEXPORT DDS_ReturnCode_t DDS_ProductVersion_to_presentation_qos_policy(const DDS_ProductVersion_t *self,
                                                                             struct PRESProductVersion *core);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ProductVersion_from_presentation_qos_policy(DDS_ProductVersion_t *self,
                                                                               const struct PRESProductVersion *core);
DDS_DLLEXPORT void DDS_ProductVersion_copyI(DDS_ProductVersion_t *dst, const DDS_ProductVersion_t *src);
/* This system's own version, 7.3.1.0. */
DDS_DLLEXPORT void DDS_ProductVersion_get_zuvdds_version(DDS_ProductVersion_t *version);
/* Negative when left is the older, 0 when equal. */
DDS_DLLEXPORT int DDS_ProductVersion_compare(const DDS_ProductVersion_t *left, const DDS_ProductVersion_t *right);
/* "%d.%d.%d.%d" (signed octets) into a buffer of at least
 * DDS_PRODUCT_VERSION_STRING_MAX characters. */
DDS_DLLEXPORT DDS_Boolean DDS_ProductVersion_to_string(const DDS_ProductVersion_t *self, char *buffer);
DDS_DLLEXPORT DDS_Boolean DDS_ProductVersion_from_string(DDS_ProductVersion_t *self, const char *text);

/* ---- Endpoint groups ------------------------------------------------------------ */
typedef struct DDS_EndpointGroup_t {
    char *role_name;
    DDS_Long quorum_count;
} DDS_EndpointGroup_t;

#define DDS_ENDPOINT_GROUP_DEFAULT \
    { NULL, 1 }

DDS_DLLEXPORT DDS_Boolean DDS_EndpointGroup_t_initialize(DDS_EndpointGroup_t *self);
DDS_DLLEXPORT void DDS_EndpointGroup_t_finalize(DDS_EndpointGroup_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_EndpointGroup_t_copy(DDS_EndpointGroup_t *self, const DDS_EndpointGroup_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_EndpointGroup_t_equals(const DDS_EndpointGroup_t *left, const DDS_EndpointGroup_t *right);

DDS_SEQUENCE_DECLARE(DDS_EndpointGroupSeq, DDS_EndpointGroup_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_EndpointGroupSeq);

/* <tag><element><role_name/><quorum_count/></element>...</tag>, unless
 * base is given and equal. */
DDS_DLLEXPORT void DDS_EndpointGroupSeq_save(const char *tag, const DDS_EndpointGroupSeq *self,
                                             const DDS_EndpointGroupSeq *base, struct ZUVXMLSaveContext *context);

/* ---- Participant configuration parameters ---------------------------------------- */
/* Marker strings: given as a name, they mean "take the name written in
 * the XML configuration".  They are recognised by their text, so a copy
 * serves as well as the constant; the constants themselves are never
 * freed. */
extern DDS_DLLEXPORT const char *const DDS_ENTITY_NAME_USE_XML_CONFIG;
extern DDS_DLLEXPORT const char *const DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG;
/* As a domain id: take the domain id written in the XML configuration. */
extern DDS_DLLEXPORT const DDS_Long DDS_DOMAIN_ID_USE_XML_CONFIG;

typedef struct DDS_DomainParticipantConfigParams_t {
    DDS_Long domain_id;
    char *participant_name;
    char *participant_qos_library_name;
    char *participant_qos_profile_name;
    char *domain_entity_qos_library_name;
    char *domain_entity_qos_profile_name;
} DDS_DomainParticipantConfigParams_t;

/* Everything from the XML configuration: DDS_DOMAIN_ID_USE_XML_CONFIG
 * and the markers (the constants themselves). */
extern DDS_DLLEXPORT const DDS_DomainParticipantConfigParams_t DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT;

DDS_DLLEXPORT void DDS_DomainParticipantConfigParams_t_initialize(DDS_DomainParticipantConfigParams_t *self);
DDS_DLLEXPORT void DDS_DomainParticipantConfigParams_t_finalize(DDS_DomainParticipantConfigParams_t *self);
DDS_DLLEXPORT DDS_DomainParticipantConfigParams_t *DDS_DomainParticipantConfigParams_t_copy(
    DDS_DomainParticipantConfigParams_t *self, const DDS_DomainParticipantConfigParams_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantConfigParams_t_equals(const DDS_DomainParticipantConfigParams_t *left,
                                                                     const DDS_DomainParticipantConfigParams_t *right);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantConfigParams_t_copyStringMember(char **member, const char *text);
DDS_DLLEXPORT void DDS_DomainParticipantConfigParams_t_finalizeStringMember(char **member);

DDS_C_END_DECLS

#endif
