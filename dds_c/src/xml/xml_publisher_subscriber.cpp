// Publishers and subscribers of a participant configuration: how many
// entities an element stands for, their QoS, and their data writers or
// data readers.  The two classes are twins, written once over a record of
// their differences.
#include <cstring>

#include "xml/xml_application.h"
#include "xml/xml_application_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_qos.h"

// Builds, checks and queries the elements that group data writers or data readers under a
// participant. A macro near the end expands into the C functions of both classes; these cast their
// record to the shared Group and mostly pass it, with a constant GroupKind, to a template that
// does the work. Creation runs from newGroup to initializeGroup, the end tag leads to endGroup
// once the children are in place, and the lookups then walk the object's child list without
// keeping a position of their own. The QoS stays in a child element and is reached through the
// road in the GroupKind, so a group record holds no QoS itself.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// What tells a publisher from a subscriber.
template <class Q>
struct GroupKind {
    // The constants below fill this record by position, so a field added or moved here has to be
    // added or moved in both of them. Neighbouring fields are mostly plain strings, and the
    // compiler would accept two of them swapped.
    const char *tag;
    const char *kind;         // "Publisher": narrow warnings
    const char *object_text;  // "XML Publisher object"
    const char *type_name;    // "struct DDS_XMLPublisher"
    const char *qos_tag;
    const char *endpoint_tag;    // "data_writer"
    const char *endpoint_kind;   // "DataWriter"
    const char *endpoint_param;  // "xml_datawriter"
    // Used directly as the format of a warning with the object's name as its one argument, so the
    // text must contain exactly one %s.
    const char *bad_parent;      // warning for a publisher without parent
    QosRoad<Q> qos_road;
};

// The QoS tag is read from an array defined in another source file while this constant is being
// initialized. That works because the array consists of string literals and is therefore
// initialized statically, before any dynamic initialization starts. The small lambda drops the
// second parameter, which the root's getter has no use for.
const GroupKind<DDS_PublisherQos> kPublisher = {
    "publisher",
    "Publisher",
    "XML Publisher object",
    "struct DDS_XMLPublisher",
    DDS_XML_QOS_KIND_NAMES[DDS_XML_PUBLISHER_QOS_KIND],
    "data_writer",
    "DataWriter",
    "xml_datawriter",
    "Bad \"%s\" XMLPublisher's parent",
    {"DDS_XMLPublisher_get_publisher_qos", "PublisherQos", DDS_XMLPublisherQos_get_dds_qos,
     [](DDS_XMLDds *root, const char *) { return DDS_XMLDds_getDefaultPublisherQos(root); }, DDS_PublisherQos_copy,
     DDS_PublisherQos_finalize, DDS_PublisherQos_initialize, DDS_PublisherQos_get_defaultI},
};

// Has to mirror the publisher's constant field by field. The endpoint tag also decides which
// narrow function endpointByName names in its messages, so it is more than display text.
const GroupKind<DDS_SubscriberQos> kSubscriber = {
    "subscriber",
    "Subscriber",
    "XML Subscriber object",
    "struct DDS_XMLSubscriber",
    DDS_XML_QOS_KIND_NAMES[DDS_XML_SUBSCRIBER_QOS_KIND],
    "data_reader",
    "DataReader",
    "xml_datareader",
    "Bad \"%s\" XMLSubscriber's parent is NULL",
    {"DDS_XMLSubscriber_get_subscriber_qos", "SubscriberQos", DDS_XMLSubscriberQos_get_dds_qos,
     [](DDS_XMLDds *root, const char *) { return DDS_XMLDds_getDefaultSubscriberQos(root); }, DDS_SubscriberQos_copy,
     DDS_SubscriberQos_finalize, DDS_SubscriberQos_initialize, DDS_SubscriberQos_get_defaultI},
};

// The record part both share after the object.
struct Group {
    // Must stay the first member: the delete function and the constructor's callback turn pointers
    // to the object or to the class record into a Group pointer without any adjustment.
    DDS_XMLObject base;
    // Is 1 when the element has no multiplicity attribute, otherwise the parsed number.
    DDS_Long multiplicity;
};

// Prepares a record in place and can be repeated: an initialized record is left as it is and
// reported as success, even if the arguments differ. That test reads the record before it is
// cleared, so fresh memory must already read as not initialized. When it returns false after the
// object part was set up, that part has been finalized again and the caller has just the memory to
// free.
template <class Q>
bool initializeGroup(const GroupKind<Q> &k, Group *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                     const char *name, const char *multiplicity, ZUVXMLContext *context, const char *method) {
    if (badSelf(self, method)) return false;
    if (ZUVXMLObject_isInitialized(&self->base)) return true;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    // The last argument, the base name, is null because these elements take none from their
    // attributes.
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, k.object_text);
        return false;
    }
    // The default is stored first, so an absent attribute needs no further step. With
    // multiplicity="3" parseLong replaces the 1 by 3; without the attribute the 1 stays and
    // parseLong is not called.
    self->multiplicity = 1;
    if (multiplicity == nullptr || parseLong(&self->multiplicity, multiplicity, context, method)) return true;
    // The object was initialized a few lines above, so a multiplicity that cannot be parsed has to
    // undo that before failing.
    ZUVXMLObject_finalize(&self->base);
    return false;
}

template <class R, class Q>
DDS_XMLObject *newGroup(const GroupKind<Q> &k, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                        const char **attr, ZUVXMLContext *context, const char *method) {
    // The callback receives the class's own record type, while the shared initializer wants a
    // Group; the size check further down supports this cast. Name and multiplicity are looked up
    // in the attribute list here, so initializeGroup can also serve callers that have the two
    // strings directly.
    R *self = newRecord<R>(k.type_name, k.object_text, method, [&](R *r) {
        return initializeGroup(k, reinterpret_cast<Group *>(r), extension_class, parent, attribute(attr, "name"),
                               attribute(attr, "multiplicity"), context, method);
    });
    // The null test comes first because taking the address of a member through a null record would
    // be undefined.
    return self != nullptr ? &self->base : nullptr;
}

// Accepts null and records that never finished initialization, so the delete function can call it
// without tests of its own. The multiplicity is a plain number and needs no release.
void finalizeGroup(Group *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->base)) ZUVXMLObject_finalize(&self->base);
}

// At the element's own end: a second QoS element fails it.
template <class Q>
void endGroup(const GroupKind<Q> &k, DDS_XMLObject *self, const char *tag_name, ZUVXMLContext *context,
              const char *method) {
    // Compares exactly, including case, with the group's own tag and leaves for any other tag, so
    // the end of a nested element does not trigger the check.
    if (self == nullptr || tag_name == nullptr || std::strcmp(tag_name, k.tag) != 0) return;
    DDS_XMLObject *first = DDS_XMLObject_get_first_child_with_tag(self, k.qos_tag);
    // One QoS child gives a first match and no later sibling, so the function leaves quietly. With
    // two, the sibling search finds the second and the element fails. The check waits for the end
    // tag because the child list is complete by then.
    if (first == nullptr || DDS_XMLObject_get_next_sibling_with_tag(first, k.qos_tag) == nullptr) return;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_PARSER_DUPLICATE_TAG_PARSE_FAILURE_ds,
                     ZUVXMLContext_getCurrentLineNumber(context), k.qos_tag);
    // Logging alone would not mark the document as bad; the flag in the context does that. The
    // reported line is where the context stands at the end tag, not where the second element
    // began.
    if (context != nullptr) context->error = 1;
}

// Looks up an endpoint by name among this group's children. A null name takes the same path as an
// unknown one: a warning and a null result.
template <class Q>
DDS_XMLObject *endpointByName(const GroupKind<Q> &k, Group *self, const char *name, const char *method) {
    if (badSelf(self, method)) return nullptr;
    DDS_XMLObject *child = name != nullptr ? DDS_XMLHelper_get_child_by_name(&self->base, name) : nullptr;
    if (child != nullptr) {
        // The lookup goes by name alone and says nothing about the child's tag, so the result is
        // passed through narrow with the expected tag before it is handed out as a writer or
        // reader.
        return narrow(
            child, k.endpoint_tag, k.endpoint_kind,
            std::strcmp(k.endpoint_tag, "data_writer") == 0 ? "DDS_XMLDataWriter_narrow" : "DDS_XMLDataReader_narrow");
    }
    // A null name is printed as an empty string, since passing null for %s is undefined.
    warn(method, "XML %s \"%s\" not found in XML %s \"%s\"", k.endpoint_kind, name != nullptr ? name : "", k.kind,
         nameOf(&self->base));
    return nullptr;
}

// From after (or from the first child), the next endpoint child.
template <class Q>
DDS_XMLObject *endpointFrom(const GroupKind<Q> &k, DDS_XMLObject *o) {
    // The start object itself is tested first. For the children publisher_qos, writer A, writer B,
    // a start at the first child skips the QoS and gives A; to get B, the caller must start at the
    // sibling after A.
    for (; o != nullptr; o = ZUVXMLObject_getNextSibling(o)) {
        if (hasTag(o, k.endpoint_tag)) return o;
    }
    return nullptr;
}

// Advances an iteration. A null current is an error and is logged; it does not restart at the
// first endpoint. The end of the list also returns null but logs nothing, so callers should stop
// at the first null instead of passing it back in.
template <class Q>
DDS_XMLObject *nextEndpoint(const GroupKind<Q> &k, Group *self, DDS_XMLObject *current, const char *method) {
    if (badSelf(self, method)) return nullptr;
    if (current == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, k.endpoint_param);
        return nullptr;
    }
    return endpointFrom(k, ZUVXMLObject_getNextSibling(current));
}

template <class Q>
DDS_XMLParticipant *parentParticipant(const GroupKind<Q> &k, Group *self, const char *method) {
    if (badSelf(self, method)) return nullptr;
    DDS_XMLObject *parent = ZUVXMLObject_getParent(&self->base);
    // The parent's type is not assumed: it goes through the participant's own narrow function. The
    // warning below covers just the case of no parent at all.
    if (parent != nullptr) return DDS_XMLParticipant_narrow(parent);
    warn(method, k.bad_parent, nameOf(&self->base));
    return nullptr;
}

template <class Q>
DDS_Boolean groupQos(const GroupKind<Q> &k, Group *self, Q *qos, const char *qos_param) {
    // If both pointers are null, the message names self. The parameter name comes from the caller
    // because the two classes call it differently.
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, k.qos_road.method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : qos_param);
        return DDS_BOOLEAN_FALSE;
    }
    // The QoS child is handed on without testing whether there is one. The road carries the getter
    // of the root's default QoS and the library's default function next to the element getter, so
    // the choice between these sources is not made here.
    return copyElementQos(k.qos_road, &self->base, firstChildTagged(&self->base, k.qos_tag, nullptr), nullptr, qos);
}

template <class R>
Group *groupOf(R *self) {
    return reinterpret_cast<Group *>(self);
}

}  // namespace

// Both records are the shared one.
static_assert(sizeof(DDS_XMLPublisher) == sizeof(Group) && sizeof(DDS_XMLSubscriber) == sizeof(Group));

// Generates the C functions of one class. Stringizing R gives each its own name for the log, such
// as "DDS_XMLPublisher_new". The start tag handler is empty because the attributes are read at
// creation and the duplicate check belongs to the end tag. The multiplicity getter returns 0 for a
// bad self, which differs from the default of 1. Delete finalizes before it frees, and
// isQosPresent reports a bad self under the name of the getter it calls.
#define QOLV_XML_GROUP_OPERATIONS(R, K, QOS, QOS_PARAM, ENDPOINT, FIRST, NEXT, BY_NAME, GET_QOS, QOS_ELEMENT,       \
                                  IS_OBJECT)                                                                        \
    DDS_Boolean R##_initialize(struct R *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,       \
                               const char *name, const char *multiplicity, ZUVXMLContext *context) {                \
        return initializeGroup(K, groupOf(self), extension_class, parent, name, multiplicity, context,              \
                               #R "_initialize")                                                                    \
                   ? DDS_BOOLEAN_TRUE                                                                               \
                   : DDS_BOOLEAN_FALSE;                                                                             \
    }                                                                                                               \
    void R##_finalize(struct R *self) { finalizeGroup(groupOf(self)); }                                             \
    DDS_XMLObject *R##_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,        \
                           ZUVXMLContext *context) {                                                                \
        return newGroup<struct R>(K, extension_class, parent, attr, context, #R "_new");                            \
    }                                                                                                               \
    void R##_delete(DDS_XMLObject *self) {                                                                          \
        if (self == nullptr) return;                                                                                \
        finalizeGroup(reinterpret_cast<Group *>(self));                                                             \
        ZUVOsapiHeap_freeStructure(reinterpret_cast<Group *>(self));                                                \
    }                                                                                                               \
    void R##_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}                         \
    void R##_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *, ZUVXMLContext *context) {          \
        endGroup(K, self, tag_name, context, #R "_on_end_tag");                                                     \
    }                                                                                                               \
    DDS_Boolean R##_##IS_OBJECT(const DDS_XMLObject *self) {                                                        \
        return hasTag(self, K.tag) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                                          \
    }                                                                                                               \
    struct R *R##_narrow(DDS_XMLObject *self) {                                                                     \
        return reinterpret_cast<struct R *>(narrow(self, K.tag, K.kind, #R "_narrow"));                             \
    }                                                                                                               \
    DDS_Long R##_get_multiplicity(const struct R *self) {                                                           \
        return badSelf(self, #R "_get_multiplicity") ? 0 : self->multiplicity;                                      \
    }                                                                                                               \
    DDS_XMLObject *R##_get##QOS_ELEMENT(const struct R *self) {                                                     \
        return badSelf(self, #R "_get" #QOS_ELEMENT) ? nullptr : firstChildTagged(&self->base, K.qos_tag, nullptr); \
    }                                                                                                               \
    DDS_Boolean R##_isQosPresent(const struct R *self) {                                                            \
        return R##_get##QOS_ELEMENT(self) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                        \
    }                                                                                                               \
    DDS_Boolean R##_##GET_QOS(struct R *self, QOS *qos) { return groupQos(K, groupOf(self), qos, QOS_PARAM); }      \
    struct ENDPOINT *R##_##BY_NAME(struct R *self, const char *name) {                                              \
        return reinterpret_cast<struct ENDPOINT *>(endpointByName(K, groupOf(self), name, #R "_" #BY_NAME));        \
    }                                                                                                               \
    struct ENDPOINT *R##_##FIRST(struct R *self) {                                                                  \
        if (badSelf(self, #R "_" #FIRST)) return nullptr;                                                           \
        return reinterpret_cast<struct ENDPOINT *>(endpointFrom(K, ZUVXMLObject_getFirstChild(&self->base)));       \
    }                                                                                                               \
    struct ENDPOINT *R##_##NEXT(struct R *self, struct ENDPOINT *current) {                                         \
        return reinterpret_cast<struct ENDPOINT *>(                                                                 \
            nextEndpoint(K, groupOf(self), current != nullptr ? &current->base : nullptr, #R "_" #NEXT));           \
    }                                                                                                               \
    DDS_XMLParticipant *R##_getParentXmlParticipant(struct R *self) {                                               \
        return parentParticipant(K, groupOf(self), #R "_getParentXmlParticipant");                                  \
    }

extern "C" {

// The arguments are positional and several are pasted into function names: XmlPublisherQos, for
// instance, yields DDS_XMLPublisher_getXmlPublisherQos. A changed argument therefore renames an
// exported function. The expansion sits inside extern "C" so that the names stay unmangled.
QOLV_XML_GROUP_OPERATIONS(DDS_XMLPublisher, kPublisher, DDS_PublisherQos, "publisher_qos", DDS_XMLDataWriter,
                          get_first_xml_datawriter, get_next_xml_datawriter, getXmlDataWriter, get_publisher_qos,
                          XmlPublisherQos, isXmlPublisherObject)
QOLV_XML_GROUP_OPERATIONS(DDS_XMLSubscriber, kSubscriber, DDS_SubscriberQos, "subscriber_qos", DDS_XMLDataReader,
                          get_first_xml_datareader, get_next_xml_datareader, getXmlDataReader, get_subscriber_qos,
                          XmlSubscriberQos, isXmlSubscriberObject)

}  // extern "C"

#undef QOLV_XML_GROUP_OPERATIONS
