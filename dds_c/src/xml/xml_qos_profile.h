// QoS libraries and profiles of configuration documents.  A qos_library
// holds qos_profile elements (and QoS elements); a profile holds QoS
// elements of any kinds, told apart by their topic filters, and inherits
// from the profiles and QoS elements its base_name attribute and its
// base_name/element children name.  The accessors answer the QoS of one
// entity kind, optionally for one topic name; a profile that only
// inherits a kind answers with a QoS element it makes for that topic
// name ("artificial"), kept as its child.
#ifndef DDS_C_XML_XML_QOS_PROFILE_H
#define DDS_C_XML_XML_QOS_PROFILE_H

#include "xml/xml_qos.h"

DDS_C_BEGIN_DECLS

/* How far the inheritance of a profile or QoS element may reach: the
 * levels of bases below it, and the ancestors that resolving it may draw
 * on (a base reached twice counts twice).  A document that goes beyond is
 * refused, so that resolving inheritance stays proportionate to the
 * document and within the stack. */
#define DDS_XML_INHERITANCE_MAX_DEPTH     64
#define DDS_XML_INHERITANCE_MAX_ANCESTORS 512

/* The names of the built-in libraries. */
#define DDS_XML_BUILTIN_QOS_LIBRARY         "BuiltinQosLib"
#define DDS_XML_BUILTIN_QOS_LIBRARY_EXP     "BuiltinQosLibExp"
#define DDS_XML_BUILTIN_QOS_SNIPPET_LIBRARY "BuiltinQosSnippetLib"

struct DDS_XMLQosLibrary {
    DDS_XMLObject object;
};

struct DDS_XMLQosProfile {
    DDS_XMLObject object;
    /* DDS_XMLObjectNode list: the base_name attribute's base first (added
     * when the profile ends), then the listed bases in document order. */
    struct REDAInlineList base_nodes;
    DDS_Long base_node_count;
    /* The parse that created the profile (DDS_XMLParser.parse_serial). */
    DDS_UnsignedLong parse_serial;
    /* Bounds of the inheritance walks from the profile, set when it ends
     * (see DDS_XML_INHERITANCE_MAX_DEPTH). */
    DDS_Long inheritance_depth;
    DDS_Long inheritance_weight;
};

/* ---- qos_library --------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLQosLibrary_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                   const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosLibrary_initialize(struct DDS_XMLQosLibrary *self,
                                                       DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                       const char *name);
DDS_DLLEXPORT void DDS_XMLQosLibrary_finalize(struct DDS_XMLQosLibrary *self);
DDS_DLLEXPORT void DDS_XMLQosLibrary_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLQosLibrary_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                  struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLQosLibrary_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                struct ZUVXMLContext *context);
/* Nothing for a built-in library. */
DDS_DLLEXPORT void DDS_XMLQosLibrary_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
/* TRUE for exactly the three built-in library names. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosLibrary_is_builtin_libraryI(const char *name);

/* ---- qos_profile --------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLQosProfile_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                   const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosProfile_initialize(struct DDS_XMLQosProfile *self,
                                                       DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                       const char *name, const char *base_name,
                                                       DDS_Boolean is_default_qos,
                                                       DDS_Boolean is_default_participant_factory_profile);
DDS_DLLEXPORT void DDS_XMLQosProfile_finalize(struct DDS_XMLQosProfile *self);
DDS_DLLEXPORT void DDS_XMLQosProfile_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLQosProfile_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                  struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLQosProfile_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLQosProfile_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

/* TRUE for an object made by DDS_XMLQosProfile_new. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosProfile_is_profile_object(const DDS_XMLObject *object);

/* Appends to the list (DDS_XMLObjectNode) the ancestors that give the
 * profile's QoS of the kind tag for the topic (a name or a filter, may
 * be null), most distant first. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosProfile_populate_ancestors(struct DDS_XMLQosProfile *self,
                                                               struct REDAInlineList *ancestors, const char *tag,
                                                               const char *topic, DDS_Boolean use_topic_qos,
                                                               DDS_Long inherit);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQosProfile_is_inheritance_loop(const DDS_XMLObject *a, const DDS_XMLObject *b);
/* The profile's QoS element of the kind for the topic name (null: the
 * unfiltered one), or null; *used_default (may be null) tells whether
 * the caller should take the parser's default. */
DDS_DLLEXPORT struct DDS_XMLQos *DDS_XMLQosProfile_get_generic_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                                DDS_XMLQosKind kind,
                                                                                DDS_Boolean *used_default,
                                                                                const char *topic_name);

/* The QoS of a kind: the record of the element found, or the parser's
 * default record of the kind.  Pointers into the tree or the parser. */
DDS_DLLEXPORT DDS_DomainParticipantQos *DDS_XMLQosProfile_get_participant_dds_qos(struct DDS_XMLQosProfile *self,
                                                                                  DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_DomainParticipantQos *DDS_XMLQosProfile_get_participant_dds_qos_filtered(
    struct DDS_XMLQosProfile *self, DDS_Boolean *used_default, const char *topic_name);
DDS_DLLEXPORT DDS_TopicQos *DDS_XMLQosProfile_get_topic_dds_qos(struct DDS_XMLQosProfile *self,
                                                                DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_TopicQos *DDS_XMLQosProfile_get_topic_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                         DDS_Boolean *used_default,
                                                                         const char *topic_name);
DDS_DLLEXPORT DDS_PublisherQos *DDS_XMLQosProfile_get_publisher_dds_qos(struct DDS_XMLQosProfile *self,
                                                                        DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_PublisherQos *DDS_XMLQosProfile_get_publisher_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                                 DDS_Boolean *used_default,
                                                                                 const char *topic_name);
DDS_DLLEXPORT DDS_SubscriberQos *DDS_XMLQosProfile_get_subscriber_dds_qos(struct DDS_XMLQosProfile *self,
                                                                          DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_SubscriberQos *DDS_XMLQosProfile_get_subscriber_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                                   DDS_Boolean *used_default,
                                                                                   const char *topic_name);
DDS_DLLEXPORT DDS_DataWriterQos *DDS_XMLQosProfile_get_datawriter_dds_qos(struct DDS_XMLQosProfile *self,
                                                                          DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_DataWriterQos *DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                                   DDS_Boolean *used_default,
                                                                                   const char *topic_name);
DDS_DLLEXPORT DDS_DataReaderQos *DDS_XMLQosProfile_get_datareader_dds_qos(struct DDS_XMLQosProfile *self,
                                                                          DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_DataReaderQos *DDS_XMLQosProfile_get_datareader_dds_qos_filtered(struct DDS_XMLQosProfile *self,
                                                                                   DDS_Boolean *used_default,
                                                                                   const char *topic_name);
/* flags (may be null) is left untouched when the default is returned. */
DDS_DLLEXPORT DDS_DomainParticipantFactoryQos *DDS_XMLQosProfile_get_participant_factory_dds_qos(
    struct DDS_XMLQosProfile *self, struct DDS_XMLParticipantFactoryQosSetFlags *flags, DDS_Boolean *used_default);
DDS_DLLEXPORT DDS_DomainParticipantFactoryQos *DDS_XMLQosProfile_get_participant_factory_dds_qos_filtered(
    struct DDS_XMLQosProfile *self, struct DDS_XMLParticipantFactoryQosSetFlags *flags, DDS_Boolean *used_default,
    const char *topic_name);

DDS_C_END_DECLS

#endif
