// Data writers and data readers of a participant configuration: how many
// entities an element stands for, the topic it refers to (resolved
// against its participant while the document is read) and its QoS.  The
// two classes are twins, written once over a record of their
// differences; the reader's filter is in its own file.
#include <cstddef>
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "xml/xml_application.h"
#include "xml/xml_application_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_qos.h"

// Builds data writer and data reader records from their tags and answers questions about their
// topic, multiplicity and QoS. Each public function casts its record to a shared leading layout
// and passes it, with a constant table of tags, texts and QoS functions, to one template that does
// the work. Initialization runs in a fixed order: object, attributes, then the topic, which is
// looked up through the enclosing participant. Resolving the topic also sets the current entity
// name in the context, and it stays set while the element's children are parsed, until the
// element's own end tag clears it. The reader does more, as it also owns filter data.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// The record part both share after the object.
struct Endpoint {
    // It must stay the first member: the code casts freely between DDS_XMLObject, Endpoint and the
    // two public records.
    DDS_XMLObject base;
    // How many entities the element stands for; 1 when the attribute is absent.
    DDS_Long multiplicity;
    // The reference as written in the document. This is the record's own copy, released by
    // finalizeEndpoint.
    char *topic_ref;
    // The name of the resolved topic. It is borrowed: finalizing only sets it to null, so the
    // string must outlive its use here.
    const char *topic_name;
};
// Both records are used through Endpoint, so their leading members must match it in order and
// type. topic_name comes last, so a member inserted before it in just one of the structures shifts
// the offset and stops the build.
static_assert(offsetof(DDS_XMLDataWriter, topic_name) == offsetof(Endpoint, topic_name) &&
              offsetof(DDS_XMLDataReader, topic_name) == offsetof(Endpoint, topic_name));

template <class Q>
struct EndpointKind {
    // The element's own tag, used both for type tests and for recognizing its end tag.
    const char *tag;
    // The tag of the optional group between the endpoint and its participant.
    const char *group_tag;    // "publisher"
    const char *kind;         // "DataWriter": narrow warnings
    const char *object_text;  // "XML Writer object"
    const char *type_name;
    // Logged when the topic reference cannot be copied.
    const char *duplicate_text;
    // The full and the short QoS tag are both accepted, so either spelling counts as the element's
    // QoS.
    const char *qos_tag;
    const char *short_qos_tag;
    // A format with one %s, which receives the endpoint's name.
    const char *bad_parent;
    // The functions that copyElementQos works with, plus the method name used in its messages.
    QosRoad<Q> qos_road;
};

// The initializer goes by position, so a new field in EndpointKind must be added at the same place
// in both tables.
const EndpointKind<DDS_DataWriterQos> kWriter = {
    "data_writer",
    "publisher",
    "DataWriter",
    "XML Writer object",
    "struct DDS_XMLDataWriter",
    "Duplicate XMLTopic name",
    "datawriter_qos",
    "writer_qos",
    "Bad \"%s\" XMLDataWriter's parent",
    {"DDS_XMLDataWriter_get_datawriter_qos", "DataWriterQos", DDS_XMLDataWriterQos_get_dds_qos,
     DDS_XMLDds_getDefaultDataWriterQos, DDS_DataWriterQos_copy, DDS_DataWriterQos_finalize,
     DDS_DataWriterQos_initialize, DDS_DataWriterQos_get_defaultI},
};

// Same order of fields as kWriter; only the tags, texts and functions change.
const EndpointKind<DDS_DataReaderQos> kReader = {
    "data_reader",
    "subscriber",
    "DataReader",
    "XML Reader object",
    "struct DDS_XMLDataReader",
    "Duplicate XMLTopic name string",
    "datareader_qos",
    "reader_qos",
    "Bad \"%s\" XML DataReader's parent",
    {"DDS_XMLDataReader_get_datareader_qos", "DataReaderQos", DDS_XMLDataReaderQos_get_dds_qos,
     DDS_XMLDds_getDefaultDataReaderQos, DDS_DataReaderQos_copy, DDS_DataReaderQos_finalize,
     DDS_DataReaderQos_initialize, DDS_DataReaderQos_get_defaultI},
};

template <class R>
Endpoint *endpointOf(R *self) {
    return reinterpret_cast<Endpoint *>(self);
}

template <class Q>
DDS_XMLParticipant *parentParticipant(const EndpointKind<Q> &k, Endpoint *self, const char *method) {
    if (badSelf(self, method)) return nullptr;
    DDS_XMLObject *parent = ZUVXMLObject_getParent(&self->base);
    if (parent == nullptr) {
        warn(method, k.bad_parent, nameOf(&self->base));
        return nullptr;
    }
    if (!hasTag(parent, k.group_tag)) return DDS_XMLParticipant_narrow(parent);
    // Both branches are compiled for both kinds, so the choice is made at run time from the table.
    // Any group tag other than "publisher" takes the subscriber branch.
    return std::strcmp(k.group_tag, "publisher") == 0
               ? DDS_XMLPublisher_getParentXmlParticipant(reinterpret_cast<DDS_XMLPublisher *>(parent))
               : DDS_XMLSubscriber_getParentXmlParticipant(reinterpret_cast<DDS_XMLSubscriber *>(parent));
}

// Logs what failed and sets the context's error flag.
bool failParse(ZUVXMLContext *context, const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, what);
    if (context != nullptr) context->error = 1;
    return false;
}

// The topic the element refers to, found through its participant; its
// name becomes the current entity name.
template <class Q>
bool resolveTopic(const EndpointKind<Q> &k, Endpoint *self, ZUVXMLContext *context, const char *method) {
    DDS_XMLParticipant *participant = parentParticipant(k, self, method);
    if (participant == nullptr) return failParse(context, method, "parent XMLParticipant");
    DDS_XMLTopic *topic =
        self->topic_ref != nullptr ? DDS_XMLParticipant_get_xml_topic(participant, self->topic_ref) : nullptr;
    if (topic == nullptr) return failParse(context, method, "referred XMLTopic");
    // Only the pointer is stored, and the context gets the same one.
    self->topic_name = DDS_XMLTopic_get_topic_name(topic);
    if (context != nullptr) ZUVXMLContext_setCurrentEntityName(context, self->topic_name);
    return true;
}

// Steps 2 and 3 of the initialization: multiplicity and topic reference.
template <class Q>
bool readAttributes(const EndpointKind<Q> &k, Endpoint *self, const char *multiplicity, const char *topic_ref,
                    ZUVXMLContext *context, const char *method) {
    // Set before parsing so that a missing attribute means one entity; multiplicity="3" overwrites
    // it with 3.
    self->multiplicity = 1;
    if (multiplicity != nullptr && !parseLong(&self->multiplicity, multiplicity, context, method)) return false;
    if (copyText(&self->topic_ref, topic_ref)) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, k.duplicate_text);
    return false;
}

template <class Q>
bool initializeObject(const EndpointKind<Q> &k, Endpoint *self, DDS_XMLExtensionClass *extension_class,
                      DDS_XMLObject *parent, const char *name, const char *method) {
    // Here sizeof covers Endpoint only, not the members a public record has after it.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, k.object_text);
    return false;
}

// Requires an initialized object. The texts go first and the embedded object last, because
// finalizing the object ends the record's life as an element.
void finalizeEndpoint(Endpoint *self) {
    freeText(&self->topic_ref);
    self->topic_name = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

// At the element's own end tag the current entity name is cleared.
template <class Q>
void endEndpoint(const EndpointKind<Q> &k, const char *tag_name, ZUVXMLContext *context) {
    // End tags of child elements arrive here too. For a writer, </datawriter_qos> leaves the name
    // in place and </data_writer> clears it.
    if (tag_name != nullptr && context != nullptr && std::strcmp(tag_name, k.tag) == 0) {
        ZUVXMLContext_setCurrentEntityName(context, nullptr);
    }
}

template <class Q>
DDS_XMLObject *qosElement(const EndpointKind<Q> &k, const Endpoint *self) {
    // Returns null when the element has no child with either tag.
    return firstChildTagged(&self->base, k.qos_tag, k.short_qos_tag);
}

template <class Q>
DDS_Boolean endpointQos(const EndpointKind<Q> &k, Endpoint *self, Q *qos, const char *qos_param) {
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, k.qos_road.method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : qos_param);
        return DDS_BOOLEAN_FALSE;
    }
    // The QoS element may be null here. It is passed on together with the topic name, and
    // copyElementQos works out the result from them and the table's functions.
    return copyElementQos(k.qos_road, &self->base, qosElement(k, self), self->topic_name, qos);
}

}  // namespace

extern "C" {

// ---- data_writer ---------------------------------------------------------------------------

DDS_Boolean DDS_XMLDataWriter_initialize(DDS_XMLDataWriter *self, DDS_XMLExtensionClass *extension_class,
                                         DDS_XMLObject *parent, const char *name, const char *multiplicity,
                                         const char *topic_ref, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLDataWriter_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // An initialized record is left alone and reported as success, so its name, multiplicity and
    // topic stay those of the first call.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    Endpoint *e = endpointOf(self);
    if (!initializeObject(kWriter, e, extension_class, parent, name, METHOD)) return DDS_BOOLEAN_FALSE;
    // The order matters: resolveTopic reads the topic_ref that readAttributes has just copied.
    if (readAttributes(kWriter, e, multiplicity, topic_ref, context, METHOD) &&
        resolveTopic(kWriter, e, context, METHOD)) {
        return DDS_BOOLEAN_TRUE;
    }
    // Reached only once the object is set up, so everything gathered so far is released here and
    // the caller need only free the memory.
    finalizeEndpoint(e);
    return DDS_BOOLEAN_FALSE;
}

void DDS_XMLDataWriter_finalize(DDS_XMLDataWriter *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->base)) finalizeEndpoint(endpointOf(self));
}

DDS_XMLObject *DDS_XMLDataWriter_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                     ZUVXMLContext *context) {
    auto *self = newRecord<DDS_XMLDataWriter>(
        kWriter.type_name, kWriter.object_text, "DDS_XMLDataWriter_new", [&](DDS_XMLDataWriter *r) {
            // An attribute missing from the tag has to be handled by initialize: the multiplicity
            // falls back to 1, while a missing topic_ref makes the creation fail.
            return DDS_XMLDataWriter_initialize(r, extension_class, parent, attribute(attr, "name"),
                                                attribute(attr, "multiplicity"), attribute(attr, "topic_ref"),
                                                context) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLDataWriter_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // The initialized test inside finalize lets this also take a record whose object was never set
    // up.
    DDS_XMLDataWriter_finalize(reinterpret_cast<DDS_XMLDataWriter *>(self));
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLDataWriter *>(self));
}

void DDS_XMLDataWriter_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

// Nothing is left to read from the text, as a writer takes its data from its attributes at
// creation; only the entity name needs clearing.
void DDS_XMLDataWriter_on_end_tag(DDS_XMLObject *, const char *tag_name, const char *, ZUVXMLContext *context) {
    endEndpoint(kWriter, tag_name, context);
}

DDS_Boolean DDS_XMLDataWriter_isXmlDataWriterObject(const DDS_XMLObject *self) {
    return hasTag(self, kWriter.tag) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLDataWriter *DDS_XMLDataWriter_narrow(DDS_XMLObject *self) {
    return reinterpret_cast<DDS_XMLDataWriter *>(narrow(self, kWriter.tag, kWriter.kind, "DDS_XMLDataWriter_narrow"));
}

DDS_XMLParticipant *DDS_XMLDataWriter_get_parent_xml_participant(DDS_XMLDataWriter *self) {
    return parentParticipant(kWriter, endpointOf(self), "DDS_XMLDataWriter_get_parent_xml_participant");
}

// Returns the reference from the document, not the name of the topic it resolved to; that one is
// held in topic_name.
const char *DDS_XMLDataWriter_get_xml_topic_name(const DDS_XMLDataWriter *self) {
    return badSelf(self, "DDS_XMLDataWriter_get_xml_topic_name") ? nullptr : self->topic_ref;
}

// For a null self this gives 0, while a record without the attribute gives 1.
DDS_Long DDS_XMLDataWriter_get_multiplicity(const DDS_XMLDataWriter *self) {
    return badSelf(self, "DDS_XMLDataWriter_get_multiplicity") ? 0 : self->multiplicity;
}

DDS_XMLObject *DDS_XMLDataWriter_getXmlDataWriterQos(const DDS_XMLDataWriter *self) {
    if (badSelf(self, "DDS_XMLDataWriter_getXmlDataWriterQos")) return nullptr;
    return qosElement(kWriter, reinterpret_cast<const Endpoint *>(self));
}

// Tells whether the element itself has a QoS child; it says nothing about values that come from
// elsewhere. A null self is logged and counts as not present.
DDS_Boolean DDS_XMLDataWriter_isQosPresent(const DDS_XMLDataWriter *self) {
    return DDS_XMLDataWriter_getXmlDataWriterQos(self) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The caller supplies the structure, and a false result means it should not be relied on.
DDS_Boolean DDS_XMLDataWriter_get_datawriter_qos(DDS_XMLDataWriter *self, DDS_DataWriterQos *datawriter_qos) {
    return endpointQos(kWriter, endpointOf(self), datawriter_qos, "datawriter_qos");
}

// ---- data_reader ---------------------------------------------------------------------------

DDS_Boolean DDS_XMLDataReader_initialize(DDS_XMLDataReader *self, DDS_XMLExtensionClass *extension_class,
                                         DDS_XMLObject *parent, const char *name, const char *multiplicity,
                                         const char *topic_ref, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLDataReader_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    // Clears the whole reader, including the filter members. initializeObject clears only the part
    // shared with the writer, so without this line the filter texts could hold stray pointers when
    // they are freed.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    Endpoint *e = endpointOf(self);
    if (!initializeObject(kReader, e, extension_class, parent, name, METHOD)) return DDS_BOOLEAN_FALSE;
    // Has to come before the attributes are read, because every later failure goes through
    // DDS_XMLDataReader_finalize, which finalizes this sequence.
    if (!DDS_StringSeq_initialize(&self->filter_parameters)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "Initialize parameter sequence");
        // Only the shared part is released, since the sequence was not set up and the filter texts
        // are still null.
        finalizeEndpoint(e);
        return DDS_BOOLEAN_FALSE;
    }
    // A reader starts without a filter; the child tags handled in on_start_tag may change that.
    self->filter_kind = DDS_XML_FILTER_KIND_NONE;
    if (readAttributes(kReader, e, multiplicity, topic_ref, context, METHOD) &&
        resolveTopic(kReader, e, context, METHOD)) {
        return DDS_BOOLEAN_TRUE;
    }
    // From here on the full finalize is right, as the filter members are in a defined state.
    DDS_XMLDataReader_finalize(self);
    return DDS_BOOLEAN_FALSE;
}

void DDS_XMLDataReader_finalize(DDS_XMLDataReader *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    // The reader's own members are released before the shared part, because finalizeEndpoint also
    // finalizes the object.
    freeText(&self->filtered_topic_name);
    freeText(&self->filter_expression);
    DDS_StringSeq_finalize(&self->filter_parameters);
    finalizeEndpoint(endpointOf(self));
}

DDS_XMLObject *DDS_XMLDataReader_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                     ZUVXMLContext *context) {
    auto *self = newRecord<DDS_XMLDataReader>(
        kReader.type_name, kReader.object_text, "DDS_XMLDataReader_new", [&](DDS_XMLDataReader *r) {
            return DDS_XMLDataReader_initialize(r, extension_class, parent, attribute(attr, "name"),
                                                attribute(attr, "multiplicity"), attribute(attr, "topic_ref"),
                                                context) != 0;
        });
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLDataReader_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLDataReader_finalize(reinterpret_cast<DDS_XMLDataReader *>(self));
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLDataReader *>(self));
}

DDS_Boolean DDS_XMLDataReader_isXmlDataReaderObject(const DDS_XMLObject *self) {
    return hasTag(self, kReader.tag) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLDataReader *DDS_XMLDataReader_narrow(DDS_XMLObject *self) {
    return reinterpret_cast<DDS_XMLDataReader *>(narrow(self, kReader.tag, kReader.kind, "DDS_XMLDataReader_narrow"));
}

DDS_XMLParticipant *DDS_XMLDataReader_get_parent_xml_participant(DDS_XMLDataReader *self) {
    return parentParticipant(kReader, endpointOf(self), "DDS_XMLDataReader_get_parent_xml_participant");
}

// As for the writer, this is the topic_ref text and not the resolved name.
const char *DDS_XMLDataReader_get_xml_topic_name(const DDS_XMLDataReader *self) {
    return badSelf(self, "DDS_XMLDataReader_get_xml_topic_name") ? nullptr : self->topic_ref;
}

DDS_Long DDS_XMLDataReader_get_multiplicity(const DDS_XMLDataReader *self) {
    return badSelf(self, "DDS_XMLDataReader_get_multiplicity") ? 0 : self->multiplicity;
}

DDS_XMLObject *DDS_XMLDataReader_getXmlDataReaderQos(const DDS_XMLDataReader *self) {
    if (badSelf(self, "DDS_XMLDataReader_getXmlDataReaderQos")) return nullptr;
    return qosElement(kReader, reinterpret_cast<const Endpoint *>(self));
}

DDS_Boolean DDS_XMLDataReader_isQosPresent(const DDS_XMLDataReader *self) {
    return DDS_XMLDataReader_getXmlDataReaderQos(self) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLDataReader_get_datareader_qos(DDS_XMLDataReader *self, DDS_DataReaderQos *datareader_qos) {
    return endpointQos(kReader, endpointOf(self), datareader_qos, "datareader_qos");
}

// Children of the reader arrive here, and the filter code decides from tag_name whether one
// concerns it. Without an object or a tag there is nothing to do.
void DDS_XMLDataReader_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                    ZUVXMLContext *context) {
    if (self != nullptr && tag_name != nullptr) {
        startReaderFilter(reinterpret_cast<DDS_XMLDataReader *>(self), tag_name, attr, context);
    }
}

void DDS_XMLDataReader_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                  ZUVXMLContext *context) {
    if (self == nullptr || tag_name == nullptr) return;
    // The filter code runs first, while the topic's name is still the current entity name;
    // endEndpoint then clears it if this is the reader's own end tag.
    endReaderFilterChild(reinterpret_cast<DDS_XMLDataReader *>(self), tag_name, element_text, context);
    endEndpoint(kReader, tag_name, context);
}

}  // extern "C"
