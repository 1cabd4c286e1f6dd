// The QoS provider: one tree of XML QoS documents read from the built-in
// texts, the installation, the environment, the working directory and the
// profile policy, with its default library and profile.  It has no lock:
// the participant factory calls its provider under the factory mutex, and
// other owners serialize their calls themselves.
#ifndef DDS_C_DOMAIN_QOS_PROVIDER_H
#define DDS_C_DOMAIN_QOS_PROVIDER_H

#include <cstring>

#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_profile_policy.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"
#include "xml/xml_object.h"
#include "xml/xml_qos.h"

struct DDS_XMLParser;

struct DDS_QosProvider {
    // The sources and switches; an owned copy.
    DDS_ProfileQosPolicy profile_qos;
    // Created once, with ignore_is_default_qos_attribute as it was then.
    struct DDS_XMLParser *parser;
    // The "dds" object every document is merged into; null while nothing
    // is loaded.  Read it through DDS_QosProvider_get_rootI, which parses
    // the built-in documents first when they are still pending.
    DDS_XMLObject *root;
    // Loaded, but the built-in documents are not parsed yet: no other
    // document was there to load, and nothing has looked into the tree
    // since.  A process that never names a profile never parses them.
    DDS_Boolean builtin_pending;
    char *default_library;
    char *default_profile_library;
    char *default_profile;
};

// Files and variables the provider reads.
#define DDS_QOS_PROVIDER_BUILTIN_SWITCH_VARIABLE "QOLV_LOAD_BUILTIN_QOS_PROFILES"
#define DDS_QOS_PROVIDER_HOME_VARIABLE           "QOLVHOME"
#define DDS_QOS_PROVIDER_URL_LIST_VARIABLE       "QOLV_QOS_PROFILES"
#define DDS_QOS_PROVIDER_PROFILES_FILE           "QOLV_QOS_PROFILES.xml"
#define DDS_QOS_PROVIDER_USER_PROFILES_FILE      "USER_QOS_PROFILES.xml"

extern "C" {

// The life cycle, loading, defaults, lookups and names the C++ interface
// calls are declared in dds_c_cxx_support.h; these are the library's own.

DDS_DLLEXPORT DDS_Boolean DDS_QosProvider_initialize(struct DDS_QosProvider *self,
                                                     const DDS_ProfileQosPolicy *profile_qos);
DDS_DLLEXPORT void DDS_QosProvider_finalize(struct DDS_QosProvider *self);

DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_get_xml_root(const struct DDS_QosProvider *self);
// The tree, the pending built-in documents parsed into it first; null when
// nothing is loaded (or the built-in documents fail to parse, after a
// message).
DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_get_rootI(const struct DDS_QosProvider *self);
DDS_DLLEXPORT struct DDS_XMLParser *DDS_QosProvider_get_xml_parser(const struct DDS_QosProvider *self);

// The steps of loading.
DDS_ReturnCode_t DDS_QosProvider_load_builtin_profilesI(struct DDS_XMLParser *parser, DDS_XMLObject **root);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_resource_dirI(struct DDS_QosProvider *self);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_env_varI(struct DDS_QosProvider *self);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_current_dirI(struct DDS_QosProvider *self);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_policyI(struct DDS_QosProvider *self);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_listI(struct DDS_QosProvider *self, const char *url_list);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_sequenceI(struct DDS_QosProvider *self,
                                                                  const struct DDS_StringSeq *urls);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_url_groupI(struct DDS_QosProvider *self, const char *url_group);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_urlI(struct DDS_QosProvider *self, DDS_Boolean *found,
                                                         const char *url);
DDS_ReturnCode_t DDS_QosProvider_load_profiles_from_string_sequenceI(struct DDS_QosProvider *self,
                                                                     const struct DDS_StringSeq *documents);
DDS_ReturnCode_t DDS_QosProvider_update_default_profileI(struct DDS_QosProvider *self);

// The object the documents mark is_default_qos; null when nothing is
// loaded or the mark is ignored.
DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_get_default_qos_profileI(const struct DDS_QosProvider *self);
// The root's child of that name when it is a qos_library.
DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_lookup_libraryI(const struct DDS_QosProvider *self, const char *name);
// A qos_library's profile or QoS element, or a type library's type;
// null without a message.
DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_lookup_objectI(const struct DDS_QosProvider *self,
                                                            const char *library_name, const char *profile_name);
// Loads when needed and resolves null names to the defaults; null after
// a message.
DDS_DLLEXPORT DDS_XMLObject *DDS_QosProvider_lookup_object_from_profileI(struct DDS_QosProvider *self,
                                                                         const char *library_name,
                                                                         const char *profile_name);
// Records of the tree (valid until it changes), or null.
DDS_DLLEXPORT const DDS_DomainParticipantQos *DDS_QosProvider_get_default_participant_qos(
    const struct DDS_QosProvider *self);
DDS_DLLEXPORT const DDS_DomainParticipantFactoryQos *DDS_QosProvider_get_default_participant_factory_qos(
    const struct DDS_QosProvider *self, struct DDS_XMLParticipantFactoryQosSetFlags *flags);

// ---- QoS from profiles: copies into the caller's initialized record ------------
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_participant_factory_qos_from_profile(
    struct DDS_QosProvider *self, DDS_DomainParticipantFactoryQos *qos, const char *library_name,
    const char *profile_name);
// The participant QoS an object gives by its tag: a profile's, a
// participant QoS element's, else null with *use_default set (any other
// accepted element stands for the default participant QoS).
const DDS_DomainParticipantQos *DDS_QosProvider_participant_qos_of_objectI(DDS_XMLObject *object,
                                                                           DDS_Boolean *use_default);

// The QoS of one kind an object gives by its tag, copied into the caller's
// initialized record: a profile's (for writers, readers and topics the
// element its topic filters select for topic_name, else its unfiltered
// one), an element's of the kind, or, for any other object, the kind's
// default.  Failures are logged under method.
DDS_ReturnCode_t DDS_QosProvider_topic_qos_of_objectI(DDS_XMLObject *object, DDS_TopicQos *qos, const char *topic_name,
                                                      const char *method);
DDS_ReturnCode_t DDS_QosProvider_publisher_qos_of_objectI(DDS_XMLObject *object, DDS_PublisherQos *qos,
                                                          const char *method);
DDS_ReturnCode_t DDS_QosProvider_subscriber_qos_of_objectI(DDS_XMLObject *object, DDS_SubscriberQos *qos,
                                                           const char *method);
DDS_ReturnCode_t DDS_QosProvider_datawriter_qos_of_objectI(DDS_XMLObject *object, DDS_DataWriterQos *qos,
                                                           const char *topic_name, const char *method);
DDS_ReturnCode_t DDS_QosProvider_datareader_qos_of_objectI(DDS_XMLObject *object, DDS_DataReaderQos *qos,
                                                           const char *topic_name, const char *method);

// ---- XML elements --------------------------------------------------------------
// *qualified_name receives a new string (DDS_String_free) naming the new
// element.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_load_xml_element(struct DDS_QosProvider *self, char **qualified_name,
                                                                const char *parent_name, const char *xml_element_str);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_unload_xml_element(struct DDS_QosProvider *self,
                                                                  const char *qualified_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_unload_xml_elementI(struct DDS_QosProvider *self, DDS_XMLObject *object);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_save_xml_element(struct DDS_QosProvider *self,
                                                                struct ZUVXMLSaveContext *context, const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_save_xml_element_children(struct DDS_QosProvider *self,
                                                                         struct ZUVXMLSaveContext *context,
                                                                         const char *name);

// The built-in documents, in the order they are parsed.
struct DDS_QosProviderBuiltinDocument {
    const char *const *chunks;
    int chunk_count;
};
struct DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_root_documentI(void);
struct DDS_QosProviderBuiltinDocument DDS_QosProvider_get_builtin_libraries_documentI(void);

}  // extern "C"

namespace qolv::qos_provider {

// Whether the object's tag is the given one (an object without a tag has
// none).
inline bool tagIs(const DDS_XMLObject *object, const char *tag) {
    const char *own = DDS_XMLObject_get_tag_name(object);
    return own != nullptr && std::strcmp(own, tag) == 0;
}

}  // namespace qolv::qos_provider

#endif
