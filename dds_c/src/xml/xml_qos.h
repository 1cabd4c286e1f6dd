// The object of a QoS element of a configuration document (the ten tags
// domain_participant_qos, participant_qos, topic_qos, publisher_qos,
// subscriber_qos, datawriter_qos, writer_qos, datareader_qos, reader_qos
// and participant_factory_qos): the QoS value of its kind, the state that
// the policy elements and their handlers share while the element is read,
// the modification entries that say which fields the document set, and
// the element's bases.
//
// A QoS element starts from the value of its base element (or from the
// kind's defaults), reads every policy element through the handler that
// the policy table names (xml_qos_policy_table.cpp), records one entry per
// field a handler stores, and, when it ends, rebuilds its value from the
// entries of all its ancestors (xml_qos_inheritance.cpp).
#ifndef DDS_C_XML_XML_QOS_H
#define DDS_C_XML_XML_QOS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "qolvcore/reda_inline_list.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

/* The kind of a QoS element, fixed by its tag. */
typedef enum DDS_XMLQosKind {
    DDS_XML_PARTICIPANT_QOS_KIND = 0,
    DDS_XML_TOPIC_QOS_KIND = 1,
    DDS_XML_PUBLISHER_QOS_KIND = 2,
    DDS_XML_SUBSCRIBER_QOS_KIND = 3,
    DDS_XML_DATAWRITER_QOS_KIND = 4,
    DDS_XML_DATAREADER_QOS_KIND = 5,
    DDS_XML_PARTICIPANT_FACTORY_QOS_KIND = 6
} DDS_XMLQosKind;

#define DDS_XML_QOS_KIND_COUNT 7

/* The canonical tag of each kind, indexed by the kind. */
extern DDS_DLLEXPORT const char *const DDS_XML_QOS_KIND_NAMES[DDS_XML_QOS_KIND_COUNT];

/* Nesting bound: levels of elements inside a QoS element. */
#define DDS_XML_QOS_MAX_DEPTH 10
/* Size of the name and value buffers (texts of at most 2047 characters). */
#define DDS_XML_QOS_BUFFER_SIZE 2048

/* Bits of nil_flags: the element carried xsi:nil="true". */
#define DDS_XML_QOS_NIL_NAME            0x1u
#define DDS_XML_QOS_NIL_ROLE_NAME       0x2u
#define DDS_XML_QOS_NIL_FILE_NAME       0x4u
#define DDS_XML_QOS_NIL_TRACE_FILE_NAME 0x8u

struct DDS_XMLQos;

/* The handler of a policy element: called for every element that closes
 * inside the policy element (and for the policy element's own end tag
 * when its name is not in the end-tag list), with the element's name and
 * text.  A handler reports a failure by logging and setting the
 * context's error flag. */
typedef void (*DDS_XMLQosElementHandler)(struct DDS_XMLQos *self, const char *tag_name, const char *element_text,
                                         struct ZUVXMLContext *context);

/* The policies of a factory element that the document (or an ancestor)
 * gave, so that the caller applies only those. */
struct DDS_XMLParticipantFactoryQosSetFlags {
    DDS_Long entity_factory_set;
    DDS_Long logging_set;
    DDS_Long monitoring_set;
};

/* How a modification entry copies its field from an ancestor. */
typedef enum DDS_XMLQosCopyKind {
    DDS_XML_QOS_COPY_FIELD = 0,
    DDS_XML_QOS_COPY_STRING = 1,
    DDS_XML_QOS_COPY_PROPERTY = 2,
    DDS_XML_QOS_COPY_STRING_SEQ = 3,
    DDS_XML_QOS_COPY_OCTET_SEQ = 4,
    DDS_XML_QOS_COPY_LONG_SEQ = 5,
    DDS_XML_QOS_COPY_ENDPOINT_GROUP_SEQ = 6,
    DDS_XML_QOS_COPY_TRANSPORT_UNICAST_SETTINGS_SEQ = 7,
    DDS_XML_QOS_COPY_TRANSPORT_MULTICAST_MAPPING_SEQ = 8,
    DDS_XML_QOS_COPY_TRANSPORT_MULTICAST_SETTINGS_SEQ = 9,
    DDS_XML_QOS_COPY_CHANNEL_SETTINGS_SEQ = 10,
    DDS_XML_QOS_COPY_TRANSPORT_ENCAPSULATION_SETTINGS_SEQ = 11,
    DDS_XML_QOS_COPY_TAG_SEQ = 12,
    DDS_XML_QOS_COPY_DATA_REPRESENTATION_ID_SEQ = 13,
    DDS_XML_QOS_COPY_STRONGLY_TYPED_PROPERTY_SEQ = 14,
    DDS_XML_QOS_COPY_METRIC_SELECTION_SEQ = 15
} DDS_XMLQosCopyKind;

#define DDS_XML_QOS_COPY_KIND_COUNT 16

/* One field a document set: its place in the QoS value, its size (for
 * CopyProperty the property's index) and how to copy it. */
struct DDS_XMLQosModificationEntry {
    struct REDAInlineListNode node;
    DDS_UnsignedShort offset;
    DDS_UnsignedShort size;
    DDS_Octet copy_kind;
};

/* A copy operation: reads the source element's field at source_place and
 * writes the destination's at destination_place. */
typedef DDS_Boolean (*DDS_XMLQosCopyFunction)(struct DDS_XMLQos *destination, struct DDS_XMLQos *source,
                                              DDS_UnsignedShort source_place, DDS_UnsignedShort destination_place,
                                              DDS_UnsignedShort size);

extern DDS_DLLEXPORT const DDS_XMLQosCopyFunction
    DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_POINTERS[DDS_XML_QOS_COPY_KIND_COUNT];
extern DDS_DLLEXPORT const char *const DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_NAMES[DDS_XML_QOS_COPY_KIND_COUNT];

/* A policy a writer or reader shares with its topic: its place in each
 * record and its size. */
struct DDS_XMLQosTopicMapRow {
    DDS_UnsignedShort topic_place;
    DDS_UnsignedShort entity_place;
    DDS_UnsignedShort size;
};

#define DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP_SIZE 13
#define DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP_SIZE 11
extern DDS_DLLEXPORT const struct DDS_XMLQosTopicMapRow
    DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP[DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP_SIZE];
extern DDS_DLLEXPORT const struct DDS_XMLQosTopicMapRow
    DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP[DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP_SIZE];

/* The QoS value, of the element's kind. */
union DDS_XMLQosValue {
    DDS_DomainParticipantQos participant;
    DDS_TopicQos topic;
    DDS_PublisherQos publisher;
    DDS_SubscriberQos subscriber;
    DDS_DataWriterQos writer;
    DDS_DataReaderQos reader;
    DDS_DomainParticipantFactoryQos factory;
};

struct DDS_XMLQos {
    /* The object part every tag object begins with. */
    DDS_XMLObject object;
    /* Depth of the open element inside the QoS element: 1 for a policy
     * element, 2 for its children... */
    DDS_Long depth;
    /* Shell-style pattern over topic names, owned, or null. */
    char *topic_filter;
    /* [1]: policy id of the open policy element (0: none); [2..10]: codes
     * of the open nested elements (see the element codes). */
    DDS_Long element_stack[DDS_XML_QOS_MAX_DEPTH + 1];
    /* Which built-in writer's publish mode the discovery configuration
     * handler fills. */
    DDS_Long nested_policy_selector;
    /* Handler of the open policy element, or null. */
    DDS_XMLQosElementHandler element_handler;
    /* List-reset mark: clear until the list being read was emptied. */
    DDS_Long list_state;
    /* Handlers' own marks of item lists. */
    DDS_Long inner_list_state;
    DDS_Long item_state;
    DDS_Long aux_state;
    /* Name of the name/value pair being read, and the storage of
     * value_text for short values: DDS_XML_QOS_BUFFER_SIZE characters
     * each, from one heap block held only while the element is read (its
     * start and end tags, DDS_XMLQos_ensure_text_buffers); null otherwise. */
    char *name_buffer;
    char *value_buffer;
    /* Capacity of value_text when it is a heap text. */
    DDS_Long value_capacity;
    /* The value being collected: value_buffer, or an owned heap text. */
    char *value_text;
    /* Propagate flag of the property being read. */
    DDS_Long property_propagate;
    DDS_Boolean is_default_qos;
    /* 1 after a name of a pair was read, 0 after its value. */
    DDS_Long pair_state;
    /* A name was read in the pair being read. */
    DDS_Long pair_name_seen;
    /* Whether the property and data-tag lists keep inherited entries. */
    DDS_Long inherit;
    /* DDS_XML_QOS_NIL_* bits. */
    DDS_UnsignedLong nil_flags;
    /* Participant kind: properties of the built-in transport elements,
     * merged into the value's property policy when the element ends. */
    DDS_PropertyQosPolicy builtin_transport_properties;
    DDS_XMLQosKind kind;
    /* Policies given in this element, by DDS_QosPolicyId_to_index. */
    DDS_Boolean policy_defined[DDS_QOS_POLICY_COUNT];
    DDS_Long policy_line[DDS_QOS_POLICY_COUNT];
    /* Factory kind: the entity_factory, logging and monitoring policies
     * were given (here or in an ancestor). */
    DDS_Long entity_factory_set;
    DDS_Long logging_set;
    DDS_Long monitoring_set;
    /* Participant kind: state of the discovery handler. */
    DDS_Long multicast_receive_addresses_seen;
    DDS_Long initial_peers_seen;
    /* DDS_XMLQosModificationEntry list in recording order. */
    struct REDAInlineList entries;
    DDS_Long entry_count;
    struct DDS_XMLQosModificationEntry *last_entry;
    /* An entry could not be recorded: the parse fails. */
    DDS_Long entry_failed;
    /* Place of the open policy inside qos. */
    DDS_UnsignedShort policy_offset;
    /* DDS_XMLObjectNode list of the element's bases. */
    struct REDAInlineList base_nodes;
    DDS_Long base_node_count;
    /* Bounds of the inheritance walks from the element, set when it ends
     * (see DDS_XML_INHERITANCE_MAX_DEPTH). */
    DDS_Long inheritance_depth;
    DDS_Long inheritance_weight;
    /* A base_name child element is open. */
    DDS_Long in_base_name;
    /* The sec / nanosec child of the duration being read was given. */
    DDS_Long sec_set;
    DDS_Long nanosec_set;
    /* DDS_XML_QOS_COMM_PORTS_* bits of the communication-ports text being
     * built. */
    DDS_Long comm_ports_members;
    /* The value, last: an element of a tree is allocated with room for
     * the record of its own kind only (DDS_XMLQos_new). */
    union DDS_XMLQosValue qos;
};

/* Bits of comm_ports_members: the "default" and "mappings" members were
 * written, and which of them is open. */
#define DDS_XML_QOS_COMM_PORTS_DEFAULT_WRITTEN  0x1
#define DDS_XML_QOS_COMM_PORTS_MAPPINGS_WRITTEN 0x2
#define DDS_XML_QOS_COMM_PORTS_IN_DEFAULT       0x4
#define DDS_XML_QOS_COMM_PORTS_IN_MAPPINGS      0x8

/* ---- Extension-class operations ---------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLQos_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                            const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_initialize(struct DDS_XMLQos *self, DDS_XMLExtensionClass *extension_class,
                                                DDS_XMLObject *parent, const char *name, const char *base_name,
                                                const char *topic_filter, DDS_Boolean is_default_qos,
                                                DDS_Boolean is_default_participant_factory_qos);
DDS_DLLEXPORT void DDS_XMLQos_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                           struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLQos_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                         struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLQos_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
/* Gives the element its name and value buffers (for the handlers of its
 * policies); FALSE when memory is exhausted.  Released when the element
 * ends or is finalized, so that a tree holds none. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_ensure_text_buffers(struct DDS_XMLQos *self);
DDS_DLLEXPORT void DDS_XMLQos_release_text_buffers(struct DDS_XMLQos *self);
DDS_DLLEXPORT void DDS_XMLQos_finalize(struct DDS_XMLQos *self);
DDS_DLLEXPORT void DDS_XMLQos_delete(DDS_XMLObject *self);

/* TRUE for an object made by DDS_XMLQos_new. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_qos_object(const DDS_XMLObject *object);

/* ---- Tag tests (case ignored) -------------------------------------------- */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_participant_qos(const char *tag);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_writer_qos(const char *tag);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_reader_qos(const char *tag);
/* The kind's canonical tag or its alias; FALSE for an unknown kind. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_tag_of_kind(const char *tag, DDS_XMLQosKind kind);

/* ---- Accessors: null (after a bad-parameter log) for a missing object
 * or one of another kind ------------------------------------------------- */
DDS_DLLEXPORT DDS_DomainParticipantQos *DDS_XMLParticipantQos_get_dds_qos(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_TopicQos *DDS_XMLTopicQos_get_dds_qos(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_PublisherQos *DDS_XMLPublisherQos_get_dds_qos(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_SubscriberQos *DDS_XMLSubscriberQos_get_dds_qos(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_DataWriterQos *DDS_XMLDataWriterQos_get_dds_qos(DDS_XMLObject *self);
DDS_DLLEXPORT DDS_DataReaderQos *DDS_XMLDataReaderQos_get_dds_qos(DDS_XMLObject *self);
/* flags (may be null) receives which policies the document set. */
DDS_DLLEXPORT DDS_DomainParticipantFactoryQos *DDS_XMLParticipantFactoryQos_get_dds_qos(
    DDS_XMLObject *self, struct DDS_XMLParticipantFactoryQosSetFlags *flags);
DDS_DLLEXPORT const char *DDS_XMLQos_get_topic_filter(DDS_XMLObject *self);

/* ---- Inheritance --------------------------------------------------------- */
/* The QoS element whose value the element starts from, or null. */
DDS_DLLEXPORT struct DDS_XMLQos *DDS_XMLQos_getBaseQos(struct DDS_XMLQos *self);
/* A temporary record: zeroed, kind from the tag, the kind's defaults. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_initializeQosOnly(struct DDS_XMLQos *self, const char *tag, DDS_Long inherit);
/* Copies the QoS value (and a factory's set flags); without full_copy a
 * factory's metric selections are not copied.  FALSE (logged) when the
 * kinds differ or a member could not be copied. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_copyQosOnly(struct DDS_XMLQos *destination, const struct DDS_XMLQos *source,
                                                 DDS_Boolean full_copy);
DDS_DLLEXPORT void DDS_XMLQos_finalizeQosOnly(struct DDS_XMLQos *self);

/* Records an entry for the field at place inside the open policy; null
 * when memory is exhausted (entry_failed is then set, which fails the
 * parse). */
DDS_DLLEXPORT struct DDS_XMLQosModificationEntry *DDS_XMLQos_createModificationEntry(struct DDS_XMLQos *self,
                                                                                     DDS_UnsignedShort place,
                                                                                     DDS_UnsignedShort size,
                                                                                     DDS_XMLQosCopyKind copy_kind);
/* Applies the entries of source to destination; inherit FALSE skips
 * property entries. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_applyModificationChanges(struct DDS_XMLQos *destination, struct DDS_XMLQos *source,
                                                              DDS_Long inherit);
/* Applies every object of the ancestor list (DDS_XMLObjectNode) in order. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_getResolvedQos(struct DDS_XMLQos *destination, struct REDAInlineList *ancestors);
/* Appends the element's ancestors, then the element, to the list. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_populateAncestors(struct DDS_XMLQos *self, struct REDAInlineList *ancestors,
                                                       const char *tag, const char *topic_filter,
                                                       DDS_Boolean use_topic_qos, DDS_Long inherit);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_checkValidBaseTag(struct DDS_XMLQos *self, DDS_XMLObject *base);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_is_inheritance_loop(struct DDS_XMLQos *self, DDS_XMLObject *base);

/* The copy operations of the entries, in copy-kind order. */
#define DDS_XML_QOS_DECLARE_COPY(NAME)                                                                               \
    DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_##NAME(struct DDS_XMLQos *destination, struct DDS_XMLQos *source,           \
                                                DDS_UnsignedShort source_place, DDS_UnsignedShort destination_place, \
                                                DDS_UnsignedShort size)
DDS_XML_QOS_DECLARE_COPY(copyField);
DDS_XML_QOS_DECLARE_COPY(copyString);
DDS_XML_QOS_DECLARE_COPY(copyProperty);
DDS_XML_QOS_DECLARE_COPY(copyStringSeq);
DDS_XML_QOS_DECLARE_COPY(copyOctetSeq);
DDS_XML_QOS_DECLARE_COPY(copyLongSeq);
DDS_XML_QOS_DECLARE_COPY(copyEndpointGroupSeq);
DDS_XML_QOS_DECLARE_COPY(copyTransportUnicastSettingsSeq);
DDS_XML_QOS_DECLARE_COPY(copyTransportMulticastMappingSeq);
DDS_XML_QOS_DECLARE_COPY(copyTransportMulticastSettingsSeq);
DDS_XML_QOS_DECLARE_COPY(copyChannelSettingsSeq);
DDS_XML_QOS_DECLARE_COPY(copyTransportEncapsulationSettingsSeq);
DDS_XML_QOS_DECLARE_COPY(copyTagSeq);
DDS_XML_QOS_DECLARE_COPY(copyDataRepresentationIdSeq);
DDS_XML_QOS_DECLARE_COPY(copyStronglyTypedPropertySeq);
DDS_XML_QOS_DECLARE_COPY(copyMetricSelectionSeq);
#undef DDS_XML_QOS_DECLARE_COPY

DDS_C_END_DECLS

#endif
