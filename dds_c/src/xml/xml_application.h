// The application objects of configuration documents: domain libraries
// with their domains, the types to register and the topics to create;
// participant libraries with their participants, publishers,
// subscribers, data writers and data readers.  Domains and participants
// inherit through base_name: a lookup goes on into the base chain, and an
// iteration yields an object's own elements first, then those of its
// bases that no nearer object of the chain redefines under the same name.
// The objects are read while the document is parsed and never written
// back.
#ifndef DDS_C_XML_XML_APPLICATION_H
#define DDS_C_XML_XML_APPLICATION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"
#include "xml/xml_object.h"

// Declares the records for application elements of a configuration document and the C functions
// that build and query them. Creation, tag handling and deletion work on generic DDS_XMLObject
// pointers, while lookups, iterations and getters work on the typed records. Parsing comes first:
// an element is created with its attributes, and the tag functions then take in its children and
// their text. Afterwards a reader of the configuration goes from participant to domain, and from
// data writer or reader to topic, register type and type code, mostly by name. Iterations take
// back the element they returned last.
DDS_C_BEGIN_DECLS

/* Filter kinds of a data reader. */
#define DDS_XML_FILTER_KIND_NONE         0
#define DDS_XML_FILTER_KIND_SQL          1
#define DDS_XML_FILTER_KIND_STRING_MATCH 2
#define DDS_XML_FILTER_KIND_UNKNOWN      4
/* Filter name of a filter element without a name attribute. */
#define DDS_XML_DEFAULT_FILTER_NAME "filtered"

struct DDS_XMLDomainLibrary {
    // First in the record, as in the other records here, so that a pointer to the record and a
    // pointer to its base have the same address. Moving it would break conversions between the
    // generic and the typed pointer.
    DDS_XMLObject base;
};

// The id is stored already resolved: with no domain_id attribute and a base whose id is 7, this
// holds 7; with neither, 0. A stored 0 therefore does not tell whether an id was given. Topics and
// register types are not fields but are reached through the lookups and iterations.
struct DDS_XMLDomain {
    DDS_XMLObject base;
    /* The domain_id attribute, else the base's, else 0. */
    DDS_Long domain_id;
};

// Mixes owned strings with one borrowed pointer: type_code belongs to the type element, so it must
// not be freed with this record and must not be used after that element is gone.
struct DDS_XMLRegisterType {
    DDS_XMLObject base;
    /* Name of the type definition (type_ref), owned, or null. */
    char *type_ref;
    /* From a built-in kind or a registered_name child, owned, or null. */
    char *registered_type_name;
    /* Text of a signature child, owned, or null. */
    char *signature;
    /* Type code of the type definition once asked for; owned by the type
     * element. */
    DDS_TypeCode *type_code;
};

// Refers to its type by name and not by pointer, so the register type still has to be looked up in
// a participant or domain. The topic name is registered_name if there is one, so it can differ
// from the element name used in lookups.
struct DDS_XMLTopic {
    DDS_XMLObject base;
    /* The register_type_ref attribute, owned. */
    char *register_type_ref;
    /* Text of a registered_name child, owned, or null. */
    char *registered_name;
};

/* The record of a publisher and of a subscriber. */
struct DDS_XMLPublisher {
    DDS_XMLObject base;
    // Held as a number, although initialize receives it as attribute text.
    DDS_Long multiplicity;
};
// Has the same layout as the publisher record but is a separate type, so the compiler rejects
// passing one for the other. Through a generic pointer that protection is gone, and the kind has
// to be tested.
struct DDS_XMLSubscriber {
    DDS_XMLObject base;
    DDS_Long multiplicity;
};

// One record serves the three library tags, domain_participant_library, participant_library and
// application; it adds no field of its own.
struct DDS_XMLParticipantLibrary {
    DDS_XMLObject base;
};

// Inherited settings are kept in the participant itself, next to its own. The domain is held by
// name and resolved through DDS_XMLParticipant_get_xml_domain.
struct DDS_XMLParticipant {
    DDS_XMLObject base;
    /* Name of the domain element, owned; the base's when inherited. */
    char *domain_ref;
    // Read it together with domain_id_set, since 0 is a valid id and cannot mean "not given".
    // Without an attribute here or in a base, and with a domain whose id is 3,
    // DDS_XMLParticipant_get_domain_id answers 3; with the attribute set to 5 it answers 5.
    DDS_Long domain_id;
    /* The domain id comes from a domain_id attribute (here or in a base). */
    DDS_Boolean domain_id_set;
    /* -1 when not set. */
    DDS_Long sample_buffer_min_size;
    // Has no "not set" value, unlike the minimum size above, which uses -1.
    DDS_Boolean sample_buffer_trim_to_size;
};

// Holds the topic twice: topic_ref is the record's own copy of the attribute, topic_name is text
// inside the topic element. The second must not be freed here, and it is valid only as long as the
// topic element keeps it.
struct DDS_XMLDataWriter {
    DDS_XMLObject base;
    DDS_Long multiplicity;
    /* The topic_ref attribute, owned. */
    char *topic_ref;
    /* Topic name of the referred topic element, borrowed from it. */
    const char *topic_name;
};

// Repeats the data writer's fields and adds the filter. The filter kind, names, expression and
// parameters describe one filter together, so a change to one of them has to keep the others in
// step.
struct DDS_XMLDataReader {
    DDS_XMLObject base;
    DDS_Long multiplicity;
    // Also the first part of filtered_topic_name: topic_ref "Square" with a filter element that
    // has no name attribute gives "Square::filtered".
    char *topic_ref;
    // Borrowed from the topic element, as in the data writer; not to be freed with the reader.
    const char *topic_name;
    /* DDS_XML_FILTER_KIND_*. */
    DDS_Long filter_kind;
    /* topic_ref "::" filter name, owned, or null without a filter element. */
    char *filtered_topic_name;
    /* Owned, or null. */
    char *filter_expression;
    /* One entry per param (or element) in document order. */
    struct DDS_StringSeq filter_parameters;
};

/* ---- domain_library ------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDomainLibrary_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                      const char **attr, struct ZUVXMLContext *context);
// Works on a record that already exists and reports failure by its result, which has to be checked
// before the record is used. There is no base_name, so a library does not inherit.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDomainLibrary_initialize(struct DDS_XMLDomainLibrary *self,
                                                          DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                          const char *name);
// Pairs with initialize, as delete pairs with new. An object obtained from new goes to delete.
DDS_DLLEXPORT void DDS_XMLDomainLibrary_finalize(struct DDS_XMLDomainLibrary *self);
// Takes the generic pointer, so the delete functions of all the kinds here share one signature and
// can be called through the same function pointer type.
DDS_DLLEXPORT void DDS_XMLDomainLibrary_delete(DDS_XMLObject *self);
// Start-tag handling for the library while the document is being read. It sees the tag's
// attributes but not yet its text.
DDS_DLLEXPORT void DDS_XMLDomainLibrary_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                     struct ZUVXMLContext *context);
// The text of an element arrives here, after its start tag, so a value taken from element text is
// not available earlier.
DDS_DLLEXPORT void DDS_XMLDomainLibrary_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                   struct ZUVXMLContext *context);
// The name is that of a domain in this library. Inheritance plays no part in this step; it begins
// once a domain is found and its own elements are looked up.
DDS_DLLEXPORT struct DDS_XMLDomain *DDS_XMLDomainLibrary_getXmlDomain(struct DDS_XMLDomainLibrary *self,
                                                                      const char *name);

/* ---- domain --------------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDomain_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                               const char **attr, struct ZUVXMLContext *context);
// The base is given by name and has to be found before the id is settled, because a missing
// domain_id takes the base's value. Both base_name and domain_id are attribute texts; the parsed
// number ends up in the record.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDomain_initialize(struct DDS_XMLDomain *self, DDS_XMLExtensionClass *extension_class,
                                                   DDS_XMLObject *parent, const char *name, const char *base_name,
                                                   const char *domain_id, struct ZUVXMLContext *context);
// Ends this domain's record only as far as its own contents go; a base domain is a separate object
// of the document and may serve other domains too.
DDS_DLLEXPORT void DDS_XMLDomain_finalize(struct DDS_XMLDomain *self);
DDS_DLLEXPORT void DDS_XMLDomain_delete(DDS_XMLObject *self);
// The children that matter to the queries below are register types and topics.
DDS_DLLEXPORT void DDS_XMLDomain_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                              struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLDomain_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                            struct ZUVXMLContext *context);
// Tests the kind of a generic object. Generic pointers come from the iterations by tag and from
// the tree, and the typed functions have no other way to tell a domain from another element.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDomain_isXmlDomainObject(const DDS_XMLObject *self);
// Gives the typed view of a generic pointer; the object stays the same and no ownership moves to
// the caller.
DDS_DLLEXPORT struct DDS_XMLDomain *DDS_XMLDomain_narrow(DDS_XMLObject *self);
// One step along the chain. With C based on B and B based on A, calling it on C gives B, and
// calling it on B gives A. The inherited lookups and iterations follow this order, nearest first.
DDS_DLLEXPORT struct DDS_XMLDomain *DDS_XMLDomain_getBase(struct DDS_XMLDomain *self);
// The value was settled when the domain was initialized, so no walk along the bases is needed.
DDS_DLLEXPORT DDS_Long DDS_XMLDomain_get_domain_id(const struct DDS_XMLDomain *self);
/* Along the base chain; a child of that name of another kind ends the
 * search with null. */
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLDomain_getXmlRegisterType(struct DDS_XMLDomain *self,
                                                                           const char *name);
// Follows the rule of the register type lookup. If a domain and its base both have a topic "T",
// the domain's is returned; if the domain has a register type called "T", the answer is null even
// though the base has such a topic.
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLDomain_getXmlTopic(struct DDS_XMLDomain *self, const char *name);
/* Iteration in inheritance order. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDomain_getFirstXmlElement(struct DDS_XMLDomain *self, const char *tag);
// Pass the same self and tag as in the first call, and the element returned last as current. That
// element may belong to a base, but self stays the domain the iteration began with, since
// redefinitions are judged from there. With topics "a" and "b" in the domain and "b" and "c" in
// its base, the order is "a", the domain's "b", then "c".
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDomain_getNextXmlElement(struct DDS_XMLDomain *self, DDS_XMLObject *current,
                                                             const char *tag);
// Typed form of the iteration, limited to topics; inherited topics are included.
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLDomain_get_first_xml_topic(struct DDS_XMLDomain *self);
// Takes the topic returned last, together with the domain the iteration started from, even when
// that topic belongs to a base.
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLDomain_get_next_xml_topic(struct DDS_XMLDomain *self,
                                                                    struct DDS_XMLTopic *xml_topic);
// Same order and hiding rule as for topics, applied to register types.
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLDomain_get_first_xml_register_type(struct DDS_XMLDomain *self);
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLDomain_get_next_xml_register_type(
    struct DDS_XMLDomain *self, struct DDS_XMLRegisterType *xml_registeredtype);

/* ---- register_type -------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLRegisterType_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                     const char **attr, struct ZUVXMLContext *context);
// A type can be named in two ways: kind stands for a built-in type and leads to a registered type
// name, type_ref names a type definition in the document. The type code is not looked up here but
// when it is first asked for.
DDS_DLLEXPORT DDS_Boolean DDS_XMLRegisterType_initialize(struct DDS_XMLRegisterType *self,
                                                         DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                         const char *name, const char *kind, const char *type_ref);
// Releases the strings the record owns; the cached type code stays with its type element.
DDS_DLLEXPORT void DDS_XMLRegisterType_finalize(struct DDS_XMLRegisterType *self);
DDS_DLLEXPORT void DDS_XMLRegisterType_delete(DDS_XMLObject *self);
// Attributes of child elements are seen here, while the texts of registered_name and signature are
// complete only at their end tags.
DDS_DLLEXPORT void DDS_XMLRegisterType_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                    struct ZUVXMLContext *context);
// Where the texts of registered_name and signature become available. Before the end tag of
// registered_name, the registered type name getter can still answer with the element name.
DDS_DLLEXPORT void DDS_XMLRegisterType_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                  struct ZUVXMLContext *context);
// Fills registered_type_name, so the getter then returns the built-in type's name in place of the
// element name. The result has to be checked, as the name may not have been set.
DDS_DLLEXPORT DDS_Boolean DDS_XMLRegisterType_setRegisteredBuiltinTypeNameFromKind(struct DDS_XMLRegisterType *self,
                                                                                   const char *kind);
// To be asked before a generic child of a domain or participant is treated as a register type,
// since topics are found among the same children.
DDS_DLLEXPORT DDS_Boolean DDS_XMLRegisterType_isXmlRegisterTypeObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLRegisterType_narrow(DDS_XMLObject *self);
/* The registered type name when set, else the element name. */
DDS_DLLEXPORT const char *DDS_XMLRegisterType_get_registered_type_name(const struct DDS_XMLRegisterType *self);
DDS_DLLEXPORT const char *DDS_XMLRegisterType_get_xml_type_name(const struct DDS_XMLRegisterType *self);
// Returns the element that defines the type, not the type code; DDS_XMLRegisterType_get_type_code
// goes on to the code and keeps it in the record, which is why both take a self that is not const.
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLRegisterType_lookUpXmlTypeCode(struct DDS_XMLRegisterType *self);
/* Null, silently, without a type reference. */
DDS_DLLEXPORT DDS_TypeCode *DDS_XMLRegisterType_get_type_code(struct DDS_XMLRegisterType *self);

/* ---- topic ---------------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTopic_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                              const char **attr, struct ZUVXMLContext *context);
// Takes the register type as a name only. A registered_name child comes later, through the tag
// functions, so the topic name is not final when this returns.
DDS_DLLEXPORT DDS_Boolean DDS_XMLTopic_initialize(struct DDS_XMLTopic *self, DDS_XMLExtensionClass *extension_class,
                                                  DDS_XMLObject *parent, const char *name,
                                                  const char *register_type_ref, struct ZUVXMLContext *context);
// Data writers and readers may still borrow this topic's name, so they must not use their
// topic_name after this call.
DDS_DLLEXPORT void DDS_XMLTopic_finalize(struct DDS_XMLTopic *self);
DDS_DLLEXPORT void DDS_XMLTopic_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLTopic_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                             struct ZUVXMLContext *context);
// Receives the text of registered_name, which from then on replaces the element name as the topic
// name.
DDS_DLLEXPORT void DDS_XMLTopic_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                           struct ZUVXMLContext *context);
// Topics and register types are children of the same parents, so a generic child needs this test
// before it is used as a topic.
DDS_DLLEXPORT DDS_Boolean DDS_XMLTopic_isXmlTopicObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLTopic_narrow(DDS_XMLObject *self);
/* The registered name when set, else the element name. */
DDS_DLLEXPORT const char *DDS_XMLTopic_get_topic_name(const struct DDS_XMLTopic *self);
// A name to be looked up, not a resolved record. The lookup belongs to the participant or domain,
// where inheritance decides which register type is meant.
DDS_DLLEXPORT const char *DDS_XMLTopic_get_xml_register_type_name(const struct DDS_XMLTopic *self);
// The QoS element as a generic object, still part of the document tree and not the caller's to
// delete.
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTopic_getXmlTopicQos(const struct DDS_XMLTopic *self);
// Tells whether the topic element brings a QoS of its own. Success of DDS_XMLTopic_get_topic_qos
// does not tell this, because that function falls back to defaults.
DDS_DLLEXPORT DDS_Boolean DDS_XMLTopic_isQosPresent(const struct DDS_XMLTopic *self);
/* The element's QoS, else the document's default profile's for the topic
 * name, else the built-in default. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTopic_get_topic_qos(struct DDS_XMLTopic *self, DDS_TopicQos *topic_qos);

/* ---- publisher and subscriber --------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLPublisher_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                  const char **attr, struct ZUVXMLContext *context);
// The multiplicity arrives as text and is stored as a number. No base_name is taken: a publisher
// does not inherit by itself, but it can be reached through the base chain of its participant.
DDS_DLLEXPORT DDS_Boolean DDS_XMLPublisher_initialize(struct DDS_XMLPublisher *self,
                                                      DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                      const char *name, const char *multiplicity,
                                                      struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLPublisher_finalize(struct DDS_XMLPublisher *self);
DDS_DLLEXPORT void DDS_XMLPublisher_delete(DDS_XMLObject *self);
// Data writers are nested in a publisher, so their start tags occur inside it.
DDS_DLLEXPORT void DDS_XMLPublisher_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                 struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLPublisher_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                               struct ZUVXMLContext *context);
// Needed to tell a publisher from a subscriber behind a generic pointer, because their records
// look the same.
DDS_DLLEXPORT DDS_Boolean DDS_XMLPublisher_isXmlPublisherObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLPublisher *DDS_XMLPublisher_narrow(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_Long DDS_XMLPublisher_get_multiplicity(const struct DDS_XMLPublisher *self);
// Returns the element, whereas DDS_XMLPublisher_get_publisher_qos writes the values into a record
// the caller supplies.
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLPublisher_getXmlPublisherQos(const struct DDS_XMLPublisher *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLPublisher_isQosPresent(const struct DDS_XMLPublisher *self);
// Use the caller's record only when this returns TRUE.
DDS_DLLEXPORT DDS_Boolean DDS_XMLPublisher_get_publisher_qos(struct DDS_XMLPublisher *self,
                                                             DDS_PublisherQos *publisher_qos);
// Looks among the data writers of this publisher; there is no publisher base chain to go on into.
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLPublisher_getXmlDataWriter(struct DDS_XMLPublisher *self,
                                                                          const char *name);
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLPublisher_get_first_xml_datawriter(struct DDS_XMLPublisher *self);
// xml_datawriter is the element returned last by this publisher's iteration, not one taken from
// another publisher.
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLPublisher_get_next_xml_datawriter(
    struct DDS_XMLPublisher *self, struct DDS_XMLDataWriter *xml_datawriter);
// Leads back from a publisher to the participant that holds it. For a publisher reached through
// inheritance this need not be the participant the search began with, but may be one of its bases.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLPublisher_getParentXmlParticipant(struct DDS_XMLPublisher *self);

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLSubscriber_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                   const char **attr, struct ZUVXMLContext *context);
// Subscriber counterpart of DDS_XMLPublisher_initialize, with the same arguments and the same
// conversion of multiplicity from text.
DDS_DLLEXPORT DDS_Boolean DDS_XMLSubscriber_initialize(struct DDS_XMLSubscriber *self,
                                                       DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                       const char *name, const char *multiplicity,
                                                       struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLSubscriber_finalize(struct DDS_XMLSubscriber *self);
DDS_DLLEXPORT void DDS_XMLSubscriber_delete(DDS_XMLObject *self);
// Data readers are the nested elements here, where a publisher has data writers.
DDS_DLLEXPORT void DDS_XMLSubscriber_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                  struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLSubscriber_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                struct ZUVXMLContext *context);
// A publisher's record has the same fields, so a mix-up would not show in the data; this test is
// what tells them apart.
DDS_DLLEXPORT DDS_Boolean DDS_XMLSubscriber_isXmlSubscriberObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLSubscriber *DDS_XMLSubscriber_narrow(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_Long DDS_XMLSubscriber_get_multiplicity(const struct DDS_XMLSubscriber *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLSubscriber_getXmlSubscriberQos(const struct DDS_XMLSubscriber *self);
// Answers for the subscriber element itself, so that a QoS given in the document can be told from
// one obtained by other means.
DDS_DLLEXPORT DDS_Boolean DDS_XMLSubscriber_isQosPresent(const struct DDS_XMLSubscriber *self);
// Fills the record supplied by the caller, which is to be read only after a TRUE result.
DDS_DLLEXPORT DDS_Boolean DDS_XMLSubscriber_get_subscriber_qos(struct DDS_XMLSubscriber *self,
                                                               DDS_SubscriberQos *subscriber_qos);
// Searches this subscriber's data readers; the subscribers of a participant's bases are reached
// through DDS_XMLParticipant_getXmlSubscriber.
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLSubscriber_getXmlDataReader(struct DDS_XMLSubscriber *self,
                                                                           const char *name);
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLSubscriber_get_first_xml_datareader(struct DDS_XMLSubscriber *self);
// Continues after xml_datareader, which has to come from the iteration over the same subscriber.
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLSubscriber_get_next_xml_datareader(
    struct DDS_XMLSubscriber *self, struct DDS_XMLDataReader *xml_datareader);
// As with a publisher, an inherited subscriber belongs to the base participant that declares it.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLSubscriber_getParentXmlParticipant(struct DDS_XMLSubscriber *self);

/* ---- participant libraries (domain_participant_library, participant_library,
 * application) ----------------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParticipantLibrary_new(DDS_XMLExtensionClass *extension_class,
                                                           DDS_XMLObject *parent, const char **attr,
                                                           struct ZUVXMLContext *context);
// Used for all three library tags; like a domain library it takes neither a base name nor a parse
// context.
DDS_DLLEXPORT DDS_Boolean DDS_XMLParticipantLibrary_initialize(struct DDS_XMLParticipantLibrary *self,
                                                               DDS_XMLExtensionClass *extension_class,
                                                               DDS_XMLObject *parent, const char *name);
DDS_DLLEXPORT void DDS_XMLParticipantLibrary_finalize(struct DDS_XMLParticipantLibrary *self);
DDS_DLLEXPORT void DDS_XMLParticipantLibrary_delete(DDS_XMLObject *self);
// Participants are the elements of interest inside the library, whichever of the three tags opened
// it.
DDS_DLLEXPORT void DDS_XMLParticipantLibrary_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                          struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLParticipantLibrary_on_end_tag(DDS_XMLObject *self, const char *tag_name,
                                                        const char *element_text, struct ZUVXMLContext *context);
// Finds a participant by its name within this library. The participant's own inheritance is
// followed later, by the lookups called on it.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLParticipantLibrary_getXmlParticipant(
    struct DDS_XMLParticipantLibrary *self, const char *name);

/* ---- domain_participant ----------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParticipant_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                    const char **attr, struct ZUVXMLContext *context);
// domain_ref and domain_id are separate inputs: the first names the domain element that supplies
// topics and register types, the second sets the id. Giving domain_id thus overrides the number of
// the domain without changing where its elements are looked up. What is missing in either is taken
// from the base, so the base has to be found first.
DDS_DLLEXPORT DDS_Boolean DDS_XMLParticipant_initialize(struct DDS_XMLParticipant *self,
                                                        DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                        const char *name, const char *base_name, const char *domain_ref,
                                                        const char *domain_id, struct ZUVXMLContext *context);
// The domain and the base participant are separate objects of the document and are not released
// with this record; the domain_ref string is.
DDS_DLLEXPORT void DDS_XMLParticipant_finalize(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT void DDS_XMLParticipant_delete(DDS_XMLObject *self);
// Publishers, subscribers, data writers, data readers, topics and register types can all be asked
// for on a participant, so this level handles the widest range of children.
DDS_DLLEXPORT void DDS_XMLParticipant_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                   struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLParticipant_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                 struct ZUVXMLContext *context);
// To be asked of a generic object, for instance when going up from a nested element to the
// participant that holds it.
DDS_DLLEXPORT DDS_Boolean DDS_XMLParticipant_isXmlParticipantObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLParticipant_narrow(DDS_XMLObject *self);
// One step up the chain set by base_name; the lookups and iterations below repeat this step,
// nearest participant first.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLParticipant_getBase(struct DDS_XMLParticipant *self);
// The name of the domain, possibly inherited, as text that stays with the participant;
// DDS_XMLParticipant_get_xml_domain gives the element itself.
DDS_DLLEXPORT const char *DDS_XMLParticipant_get_xml_domain_name(const struct DDS_XMLParticipant *self);
// Gives access to what the participant iterations leave out, namely the topics and register types
// declared in the domain.
DDS_DLLEXPORT struct DDS_XMLDomain *DDS_XMLParticipant_get_xml_domain(struct DDS_XMLParticipant *self);
/* The domain_id attribute's (here or inherited), else the domain's,
 * else 0. */
DDS_DLLEXPORT DDS_Long DDS_XMLParticipant_get_domain_id(struct DDS_XMLParticipant *self);
/* Along the base chain, then in the domain. */
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLParticipant_get_xml_topic(struct DDS_XMLParticipant *self,
                                                                    const char *xml_topic_name);
// Searches in the same order as for topics: for a participant P with base Q and a domain D, first
// P, then Q, then D. A register type in P therefore hides one of the same name in D.
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLParticipant_get_xml_register_type(struct DDS_XMLParticipant *self,
                                                                                   const char *xml_registeredtype_name);
// Returns the participant's QoS element from the document tree; it stays owned there.
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParticipant_getXmlParticipantQos(const struct DDS_XMLParticipant *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLParticipant_isQosPresent(const struct DDS_XMLParticipant *self);
// Writes into the caller's record, whose contents count only when the result is TRUE.
DDS_DLLEXPORT DDS_Boolean DDS_XMLParticipant_get_participant_qos(struct DDS_XMLParticipant *self,
                                                                 DDS_DomainParticipantQos *participant_qos);
/* Along the base chain only. */
DDS_DLLEXPORT struct DDS_XMLPublisher *DDS_XMLParticipant_getXmlPublisher(struct DDS_XMLParticipant *self,
                                                                          const char *name);
// A subscriber found here can be declared in a base, so DDS_XMLSubscriber_getParentXmlParticipant
// may give a different participant from self.
DDS_DLLEXPORT struct DDS_XMLSubscriber *DDS_XMLParticipant_getXmlSubscriber(struct DDS_XMLParticipant *self,
                                                                            const char *name);
// Asks the participant for a data writer. One nested in a known publisher has its own lookup,
// DDS_XMLPublisher_getXmlDataWriter.
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLParticipant_getXmlDataWriter(struct DDS_XMLParticipant *self,
                                                                            const char *name);
// Counterpart for data readers; a reader inside a known subscriber is looked up with
// DDS_XMLSubscriber_getXmlDataReader.
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLParticipant_getXmlDataReader(struct DDS_XMLParticipant *self,
                                                                            const char *name);
/* Iteration in inheritance order (the domain's elements are not part of
 * it). */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParticipant_getFirstXmlElement(struct DDS_XMLParticipant *self, const char *tag);
// Keep self and tag unchanged through the whole iteration. current may be an element of a base,
// but passing that base as self would lose track of the names redefined by nearer participants and
// could return elements that ought to stay hidden.
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParticipant_getNextXmlElement(struct DDS_XMLParticipant *self,
                                                                  DDS_XMLObject *current, const char *tag);
// Publishers of the participant and its bases; a base's publisher is skipped if a nearer
// participant redefines its name.
DDS_DLLEXPORT struct DDS_XMLPublisher *DDS_XMLParticipant_get_first_xml_publisher(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLPublisher *DDS_XMLParticipant_get_next_xml_publisher(
    struct DDS_XMLParticipant *self, struct DDS_XMLPublisher *xml_publisher);
// Same order for subscribers: the participant's own first, then those that remain from its bases.
DDS_DLLEXPORT struct DDS_XMLSubscriber *DDS_XMLParticipant_get_first_xml_subscriber(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLSubscriber *DDS_XMLParticipant_get_next_xml_subscriber(
    struct DDS_XMLParticipant *self, struct DDS_XMLSubscriber *xml_subscriber);
// Iterates over data writers asked of the participant; the writers of a given publisher are
// visited with DDS_XMLPublisher_get_first_xml_datawriter.
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLParticipant_get_first_xml_datawriter(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLParticipant_get_next_xml_datawriter(
    struct DDS_XMLParticipant *self, struct DDS_XMLDataWriter *xml_datawriter);
// The data reader counterpart; for one subscriber's readers use
// DDS_XMLSubscriber_get_first_xml_datareader.
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLParticipant_get_first_xml_datareader(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLParticipant_get_next_xml_datareader(
    struct DDS_XMLParticipant *self, struct DDS_XMLDataReader *xml_datareader);
// Narrower than the lookup by name: DDS_XMLParticipant_get_xml_topic also finds the domain's
// topics, while this leaves them out. To visit all topics a participant can refer to, iterate over
// its domain as well.
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLParticipant_getFirstXmlTopic(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLTopic *DDS_XMLParticipant_getNextXmlTopic(struct DDS_XMLParticipant *self,
                                                                      struct DDS_XMLTopic *xml_topic);
// The domain's register types are missing here too, although
// DDS_XMLParticipant_get_xml_register_type finds them by name.
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLParticipant_getFirstXmlRegisterType(struct DDS_XMLParticipant *self);
DDS_DLLEXPORT struct DDS_XMLRegisterType *DDS_XMLParticipant_getNextXmlRegisterType(
    struct DDS_XMLParticipant *self, struct DDS_XMLRegisterType *xml_registeredtype);

/* ---- data_writer and data_reader ------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDataWriter_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                   const char **attr, struct ZUVXMLContext *context);
// topic_ref is copied into the record, and the topic it names supplies the borrowed topic_name.
// The topic has to exist in the document by then, so it must be declared before the writer that
// refers to it.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataWriter_initialize(struct DDS_XMLDataWriter *self,
                                                       DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                       const char *name, const char *multiplicity,
                                                       const char *topic_ref, struct ZUVXMLContext *context);
// Frees the writer's own topic_ref but has to leave topic_name alone, since that text belongs to
// the topic element.
DDS_DLLEXPORT void DDS_XMLDataWriter_finalize(struct DDS_XMLDataWriter *self);
DDS_DLLEXPORT void DDS_XMLDataWriter_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLDataWriter_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                  struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLDataWriter_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                struct ZUVXMLContext *context);
// Separates writers from readers and other children behind a generic pointer; the two records
// begin with the same fields, so reading the wrong one could go unnoticed.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataWriter_isXmlDataWriterObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLDataWriter *DDS_XMLDataWriter_narrow(DDS_XMLObject *self);
// A writer can sit inside a publisher, so the participant is not necessarily its direct parent.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLDataWriter_get_parent_xml_participant(struct DDS_XMLDataWriter *self);
DDS_DLLEXPORT const char *DDS_XMLDataWriter_get_xml_topic_name(const struct DDS_XMLDataWriter *self);
DDS_DLLEXPORT DDS_Long DDS_XMLDataWriter_get_multiplicity(const struct DDS_XMLDataWriter *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDataWriter_getXmlDataWriterQos(const struct DDS_XMLDataWriter *self);
// Tells whether the writer element has its own QoS; ask this, and not the result of the QoS
// getter, when the difference matters.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataWriter_isQosPresent(const struct DDS_XMLDataWriter *self);
// The caller provides the record and should read it only after TRUE.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataWriter_get_datawriter_qos(struct DDS_XMLDataWriter *self,
                                                               DDS_DataWriterQos *datawriter_qos);

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDataReader_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                   const char **attr, struct ZUVXMLContext *context);
// Has the same arguments as the data writer's and none for the filter. The filter arrives later as
// child elements, so a reader is complete only after its own end tag.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataReader_initialize(struct DDS_XMLDataReader *self,
                                                       DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                       const char *name, const char *multiplicity,
                                                       const char *topic_ref, struct ZUVXMLContext *context);
// Has more to release than the writer's: besides topic_ref, the filtered topic name, the
// expression and the parameter sequence are owned here. topic_name is again borrowed.
DDS_DLLEXPORT void DDS_XMLDataReader_finalize(struct DDS_XMLDataReader *self);
DDS_DLLEXPORT void DDS_XMLDataReader_delete(DDS_XMLObject *self);
// Filter elements open here, and their attributes, such as the filter name, are available at this
// point.
DDS_DLLEXPORT void DDS_XMLDataReader_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                  struct ZUVXMLContext *context);
// Texts inside the filter are complete here. Parameters have to be added in the order in which
// their elements end, because the sequence keeps document order.
DDS_DLLEXPORT void DDS_XMLDataReader_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataReader_isXmlDataReaderObject(const DDS_XMLObject *self);
DDS_DLLEXPORT struct DDS_XMLDataReader *DDS_XMLDataReader_narrow(DDS_XMLObject *self);
// A reader can be nested in a subscriber, in which case the participant is further up than the
// direct parent.
DDS_DLLEXPORT struct DDS_XMLParticipant *DDS_XMLDataReader_get_parent_xml_participant(struct DDS_XMLDataReader *self);
DDS_DLLEXPORT const char *DDS_XMLDataReader_get_xml_topic_name(const struct DDS_XMLDataReader *self);
DDS_DLLEXPORT DDS_Long DDS_XMLDataReader_get_multiplicity(const struct DDS_XMLDataReader *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLDataReader_getXmlDataReaderQos(const struct DDS_XMLDataReader *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataReader_isQosPresent(const struct DDS_XMLDataReader *self);
// Concerns the reader's QoS only; the filter is not part of it and is read through the getters
// below.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataReader_get_datareader_qos(struct DDS_XMLDataReader *self,
                                                               DDS_DataReaderQos *datareader_qos);
// Check this first: without a filter element the filtered topic name is null, and the reader uses
// its plain topic.
DDS_DLLEXPORT DDS_Boolean DDS_XMLDataReader_has_filter(const struct DDS_XMLDataReader *self);
// Borrowed from the reader, and possibly null, so test it before use.
DDS_DLLEXPORT const char *DDS_XMLDataReader_get_filter_expression(const struct DDS_XMLDataReader *self);
DDS_DLLEXPORT const char *DDS_XMLDataReader_get_filtered_topic_name(const struct DDS_XMLDataReader *self);
// Points at the sequence inside the reader, so the caller must neither change nor finalize it.
// Order matters, because a DDS SQL expression refers to its parameters by position: %0 is the
// first entry, %1 the second.
DDS_DLLEXPORT const struct DDS_StringSeq *DDS_XMLDataReader_get_filter_parameters(const struct DDS_XMLDataReader *self);
/* "DDSSQL" or "DDSSTRINGMATCH", else null. */
DDS_DLLEXPORT const char *DDS_XMLDataReader_get_filter_name(const struct DDS_XMLDataReader *self);

DDS_C_END_DECLS

#endif
