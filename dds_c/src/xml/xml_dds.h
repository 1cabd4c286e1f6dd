// The root object of a configuration document (tag "dds"): its default
// QoS profile and default participant factory profile.
#ifndef DDS_C_XML_XML_DDS_H
#define DDS_C_XML_XML_DDS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

struct DDS_XMLTypes;

struct DDS_XMLDds {
    DDS_XMLObject base;
    /* Types container outside the tree, owned: the lists of type
     * elements that are in no types or type_library element. */
    struct DDS_XMLTypes *typesObject;
    /* The qos_profile or QoS element marked is_default_qos; a node of the
     * tree, not owned. */
    DDS_XMLObject *defaultQosProfile;
    /* The profile marked is_default_participant_factory_profile. */
    DDS_XMLObject *defaultParticipantFactoryProfile;
};

/* Callbacks of the "dds" extension class. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDds_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                            const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLDds_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLDds_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                           struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLDds_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                         struct ZUVXMLContext *context);
/* The dds start tag, the children two levels deeper, the end tag. */
DDS_DLLEXPORT void DDS_XMLDds_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

DDS_DLLEXPORT DDS_Boolean DDS_XMLDds_initialize(struct DDS_XMLDds *self, DDS_XMLExtensionClass *extension_class,
                                                DDS_XMLObject *parent, const char *name);
DDS_DLLEXPORT void DDS_XMLDds_finalize(struct DDS_XMLDds *self);

DDS_DLLEXPORT struct DDS_XMLTypes *DDS_XMLDds_getTypesObject(struct DDS_XMLDds *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDds_get_default_qos_profile(struct DDS_XMLDds *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDds_get_default_participant_factory_profile(struct DDS_XMLDds *self);

/* The QoS of an entity kind that the default QoS profile gives (for the
 * topic name where one is taken), pointing into the tree; null without a
 * default profile, or when the default is a QoS element of another kind. */
DDS_DLLEXPORT DDS_DomainParticipantQos *DDS_XMLDds_getDefaultParticipantQos(struct DDS_XMLDds *self);
DDS_DLLEXPORT DDS_PublisherQos *DDS_XMLDds_getDefaultPublisherQos(struct DDS_XMLDds *self);
DDS_DLLEXPORT DDS_SubscriberQos *DDS_XMLDds_getDefaultSubscriberQos(struct DDS_XMLDds *self);
DDS_DLLEXPORT DDS_TopicQos *DDS_XMLDds_getDefaultTopicQos(struct DDS_XMLDds *self, const char *topic_name);
DDS_DLLEXPORT DDS_DataReaderQos *DDS_XMLDds_getDefaultDataReaderQos(struct DDS_XMLDds *self, const char *topic_name);
DDS_DLLEXPORT DDS_DataWriterQos *DDS_XMLDds_getDefaultDataWriterQos(struct DDS_XMLDds *self, const char *topic_name);
/* The root object of the tree that holds object when it is a "dds"
 * root, else null. */
DDS_DLLEXPORT struct DDS_XMLDds *DDS_XMLDds_get_document_root(const DDS_XMLObject *object);

DDS_C_END_DECLS

#endif
