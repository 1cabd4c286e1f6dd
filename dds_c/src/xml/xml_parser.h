// The XML configuration parser: a layer over the core's parser that
// registers the extension classes of the configuration tags, supplies the
// built-in document type definition, parses files, text and lists of
// sources into one tree, and keeps the default QoS of each entity kind
// that profiles hand out for the kinds they do not define.
#ifndef DDS_C_XML_XML_PARSER_H
#define DDS_C_XML_XML_PARSER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_xml_builtin.h"
#include "qolvcore/xml.h"
#include "xml/xml_file_info_list.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

#define DDS_XML_PATH_LENGTH_MAX 512

/* What the include element and the type elements need of the parser. */
struct DDS_XMLIncludeClassInfo {
    DDS_Long unboundedStringMaxLength;
    DDS_Long unboundedSequenceMaxLength;
    /* Null-terminated list of include directories. */
    char **includePaths;
    /* Directory of the file being parsed, with its separator; empty while
     * a string is parsed. */
    char currentFilePath[DDS_XML_PATH_LENGTH_MAX];
    /* The parser's type-tag class table. */
    DDS_XMLExtensionClass **extensionClasses;
    struct DDS_XMLFileInfoList *fileInfoList;
};

/* types, module, enum, bitset, struct, valuetype, sparse_valuetype,
 * union, typedef, const, include; then a null entry. */
#define DDS_XML_TYPE_TAG_CLASS_COUNT 11

struct DDS_XMLParser {
    /* First, so that the record is the core's parser. */
    struct ZUVXMLParser base;
    DDS_XMLExtensionClass *typeTagClasses[DDS_XML_TYPE_TAG_CLASS_COUNT + 1];
    /* [0]: directory of the last file parsed with its separator, owned,
     * or null; [1]: always null, ending the list of include paths. */
    char *includePathList[2];
    struct DDS_XMLFileInfoList *fileInfoList;
    struct DDS_XMLIncludeClassInfo includeInfo;
    /* Defaults handed out for the kinds a profile does not define; each
     * flag says its record was initialized. */
    DDS_DomainParticipantFactoryQos defaultParticipantFactoryQos;
    DDS_Long defaultParticipantFactoryQosInitialized;
    DDS_DomainParticipantQos defaultParticipantQos;
    DDS_Long defaultParticipantQosInitialized;
    DDS_TopicQos defaultTopicQos;
    DDS_Long defaultTopicQosInitialized;
    DDS_PublisherQos defaultPublisherQos;
    DDS_Long defaultPublisherQosInitialized;
    DDS_SubscriberQos defaultSubscriberQos;
    DDS_Long defaultSubscriberQosInitialized;
    DDS_DataWriterQos defaultDataWriterQos;
    DDS_Long defaultDataWriterQosInitialized;
    DDS_DataReaderQos defaultDataReaderQos;
    DDS_Long defaultDataReaderQosInitialized;
    /* Documents parsed by this parser never name default profiles. */
    DDS_Long ignoreIsDefaultQosAttribute;
    /* Context of the objects created outside a parse. */
    struct ZUVXMLContext context;
    /* Count of the QoS objects made for topic filters. */
    DDS_Long artificialQosCount;
    /* Counts the parses: objects tell by it whether they come from the
     * same document. */
    DDS_UnsignedLong parse_serial;
    /* The text buffers lent to the QoS element being read (one at a time;
     * DDS_XMLQos_ensure_text_buffers), or null; owned. */
    char *qos_text_buffers;
    DDS_Long qos_text_buffers_lent;
};

/* ---- Life cycle --------------------------------------------------------- */
DDS_DLLEXPORT struct DDS_XMLParser *DDS_XMLParser_new_w_params(DDS_Boolean ignore_is_default_qos);
DDS_DLLEXPORT struct DDS_XMLParser *DDS_XMLParser_new(void);
DDS_DLLEXPORT DDS_Boolean DDS_XMLParser_initialize_w_params(struct DDS_XMLParser *self,
                                                            DDS_Boolean ignore_is_default_qos);
DDS_DLLEXPORT DDS_Boolean DDS_XMLParser_initialize(struct DDS_XMLParser *self);
DDS_DLLEXPORT void DDS_XMLParser_finalize(struct DDS_XMLParser *self);
DDS_DLLEXPORT void DDS_XMLParser_delete(struct DDS_XMLParser *self);

/* ---- Parsing ------------------------------------------------------------
 * Each returns the root of the tree, or null on failure; parent is the
 * root of a tree to add the document to, or null for a new tree.  A DTD
 * chunk count of 0 selects the built-in definition. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parse_from_file(struct DDS_XMLParser *self, const char *const *dtd_str,
                                                           int dtd_size, const char *file_name, DDS_XMLObject *parent);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parse_from_string(struct DDS_XMLParser *self, const char *const *dtd_str,
                                                             int dtd_size, const char *const *xml_str, int xml_size,
                                                             DDS_XMLObject *parent);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parseFromStringProfileDtdAndFile(
    struct DDS_XMLParser *self, const struct DDS_StringSeq *string_profile_dtd, const char *file_name,
    DDS_XMLObject *parent);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parseFromStringProfileDtdAndString(
    struct DDS_XMLParser *self, const struct DDS_StringSeq *string_profile_dtd, const char *const *xml_str,
    int xml_size, DDS_XMLObject *parent);

/* Sources separated by ";"; "[a|b]" tries alternatives until a file is
 * found; "file://path", "str://\"<document>\"" or a plain path. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parse_from_url_list(struct DDS_XMLParser *self, const char *const *dtd_str,
                                                               int dtd_size, const char *url_list,
                                                               DDS_XMLObject *parent);
/* The most alternatives one URL group may list ("[a|b|...]"); a group
 * with more is refused before any is tried. */
#define DDS_XML_URL_GROUP_MAX_ALTERNATIVES 1024

/* Result codes of DDS_XMLParser_parse_from_url_group. */
#define DDS_XML_URL_GROUP_OK               0
#define DDS_XML_URL_GROUP_FAILURE          1
#define DDS_XML_URL_GROUP_OUT_OF_RESOURCES 5
DDS_DLLEXPORT int DDS_XMLParser_parse_from_url_group(struct DDS_XMLParser *self, DDS_XMLObject **result,
                                                     DDS_Long *loaded, const char *const *dtd_str, int dtd_size,
                                                     const char *url_group, DDS_XMLObject *parent,
                                                     DDS_Boolean must_exist);

DDS_DLLEXPORT const char *DDS_XMLParser_get_last_xml_version(struct DDS_XMLParser *self);
DDS_DLLEXPORT void DDS_XMLParser_free_dom(struct DDS_XMLParser *self, DDS_XMLObject *root);

/* ---- Extension classes -------------------------------------------------- */
DDS_DLLEXPORT DDS_Boolean DDS_XMLParser_register_extension_class(struct DDS_XMLParser *self,
                                                                 DDS_XMLExtensionClass *extension);
DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLParser_find_extension_class(struct DDS_XMLParser *self,
                                                                        const char *tagName);
DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLParser_unregister_extension_class(struct DDS_XMLParser *self,
                                                                              const char *tagName);
DDS_DLLEXPORT DDS_Boolean DDS_XMLParser_register_builtin_extensions(struct DDS_XMLParser *self);
DDS_DLLEXPORT void DDS_XMLParser_unregister_builtin_extensions(struct DDS_XMLParser *self);

DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLExtensionClass_new(
    const char *tag_name, void *user_data, DDS_Boolean flag1, DDS_Boolean flag2,
    ZUVXMLExtensionClass_OnStartTagFunction on_start_tag_fcn, ZUVXMLExtensionClass_OnEndTagFunction on_end_tag_fcn,
    ZUVXMLExtensionClass_NewObjectFunction new_object_fcn, ZUVXMLExtensionClass_DeleteObjectFunction delete_object_fcn,
    ZUVXMLExtensionClass_SaveFunction save_fcn);
DDS_DLLEXPORT DDS_Boolean DDS_XMLExtensionClass_initialize(DDS_XMLExtensionClass *self, const char *tag_name,
                                                           void *user_data, DDS_Boolean flag1, DDS_Boolean flag2,
                                                           ZUVXMLExtensionClass_OnStartTagFunction on_start_tag_fcn,
                                                           ZUVXMLExtensionClass_OnEndTagFunction on_end_tag_fcn,
                                                           ZUVXMLExtensionClass_NewObjectFunction new_object_fcn,
                                                           ZUVXMLExtensionClass_DeleteObjectFunction delete_object_fcn,
                                                           ZUVXMLExtensionClass_SaveFunction save_fcn);
DDS_DLLEXPORT void DDS_XMLExtensionClass_finalize(DDS_XMLExtensionClass *self);
DDS_DLLEXPORT void DDS_XMLExtensionClass_delete(DDS_XMLExtensionClass *self);
DDS_DLLEXPORT const char *DDS_XMLExtensionClass_get_tag_name(const DDS_XMLExtensionClass *self);
DDS_DLLEXPORT void *DDS_XMLExtensionClass_get_user_data(const DDS_XMLExtensionClass *self);

DDS_C_END_DECLS

#endif
