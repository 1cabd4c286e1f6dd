// The QoS element object: creation with its starting value, accessors,
// the QoS-only operations of inheritance, and saving.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "qos/entity_qos.h"
#include "xml/xml_helper.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos_private.h"

// Turns a QoS element of an XML document into a live QoS value and back. The value is a union; the
// element's tag gives a kind, and the kind selects a row of function pointers for defaults,
// copying, finalizing and saving. Creation searches the element's base through profiles and copies
// its value as a starting point, and saving repeats that search to get the value to save against.
// While an element is read it borrows a text block from the parser, which must be released before
// another element can borrow the same block. Records without an XML object have their own
// initialize, copy and finalize functions.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// What every kind's record needs: defaults, copy, finalize, save.
struct KindOps {
    // A false result means that nothing is left to finalize, and callers free or abandon the value
    // on that basis.
    bool (*initialize)(DDS_XMLQosValue *value);  // initialized and defaulted
    // Overwrites a value that must already be initialized. The last argument matters to the
    // participant factory alone; the other kinds ignore it.
    bool (*copy)(DDS_XMLQosValue *out, const DDS_XMLQosValue *in, bool fullCopy);
    void (*finalize)(DDS_XMLQosValue *value);
    void (*save)(const DDS_XMLQosValue *value, const DDS_XMLQosValue *base, const char *name, ZUVXMLSaveContext *ctx);
};

// Initialized, then defaulted; a failed default is finalized again.
template <class Q, class D>
bool initializeWithDefaults(Q *q, DDS_ReturnCode_t (*initialize)(Q *), D (*getDefault)(Q *),
                            DDS_ReturnCode_t (*finalize)(Q *)) {
    // If the first step fails there is nothing to undo. If the defaults fail, the initialized
    // value is finalized here, so a false result leaves no work for the caller.
    if (initialize(q) != DDS_RETCODE_OK) return false;
    // D is deduced from the default function. Some of these functions may return nothing, and
    // comparing such a call with a return code would not compile, so the two forms are separated
    // at compile time.
    if constexpr (std::is_void_v<D>) {
        getDefault(q);
    } else if (getDefault(q) != DDS_RETCODE_OK) {
        finalize(q);
        return false;
    }
    return true;
}

// Shared by the save functions of all kinds, which take a print format by address.
const DDS_QosPrintFormat kNoFraming = DDS_QosPrintFormat_INITIALIZER;

// Builds a table row from a union member and the common prefix of its QoS functions. Base and
// value are read through the same member, so both must hold the same kind. The third copy argument
// stays unnamed because these copy functions have no such option.
#define QOLV_XML_KIND_OPS(MEMBER, QOS)                                                                         \
    KindOps {                                                                                                  \
        [](DDS_XMLQosValue *v) {                                                                               \
            return initializeWithDefaults(&v->MEMBER, QOS##_initialize, QOS##_get_defaultI, QOS##_finalize);   \
        },                                                                                                     \
            [](DDS_XMLQosValue *o, const DDS_XMLQosValue *i, bool) {                                           \
                return QOS##_copy(&o->MEMBER, &i->MEMBER) == DDS_RETCODE_OK;                                   \
            },                                                                                                 \
            [](DDS_XMLQosValue *v) { QOS##_finalize(&v->MEMBER); },                                            \
            [](const DDS_XMLQosValue *v, const DDS_XMLQosValue *b, const char *name, ZUVXMLSaveContext *ctx) { \
                QOS##_save(&v->MEMBER, &b->MEMBER, name, ctx, &kNoFraming);                                    \
            }                                                                                                  \
    }

// Indexed directly by DDS_XMLQosKind, so the rows must follow the order of that enumeration. A row
// in the wrong place would apply one type's functions to another type's memory. The size table and
// the table of kind names depend on the same order.
const KindOps kKindOps[DDS_XML_QOS_KIND_COUNT] = {
    QOLV_XML_KIND_OPS(participant, DDS_DomainParticipantQos),
    QOLV_XML_KIND_OPS(topic, DDS_TopicQos),
    QOLV_XML_KIND_OPS(publisher, DDS_PublisherQos),
    QOLV_XML_KIND_OPS(subscriber, DDS_SubscriberQos),
    QOLV_XML_KIND_OPS(writer, DDS_DataWriterQos),
    QOLV_XML_KIND_OPS(reader, DDS_DataReaderQos),
    KindOps{[](DDS_XMLQosValue *v) {
                // This row is written out by hand because the factory's copy function takes the
                // full copy flag as a third argument, which the macro has no place for.
                return initializeWithDefaults(&v->factory, DDS_DomainParticipantFactoryQos_initialize,
                                              DDS_DomainParticipantFactoryQos_get_defaultI,
                                              DDS_DomainParticipantFactoryQos_finalize);
            },
            [](DDS_XMLQosValue *o, const DDS_XMLQosValue *i, bool full) {
                return DDS_DomainParticipantFactoryQos_copyI(
                           &o->factory, &i->factory, full ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
            },
            [](DDS_XMLQosValue *v) { DDS_DomainParticipantFactoryQos_finalize(&v->factory); },
            [](const DDS_XMLQosValue *v, const DDS_XMLQosValue *b, const char *name, ZUVXMLSaveContext *ctx) {
                DDS_DomainParticipantFactoryQos_save(&v->factory, &b->factory, name, ctx, &kNoFraming);
            }},
};

#undef QOLV_XML_KIND_OPS

// Guards the table lookups where the kind comes from a record or a caller: an enumeration variable
// can hold a number outside its named values.
bool validKind(DDS_XMLQosKind kind) { return kind >= 0 && kind < DDS_XML_QOS_KIND_COUNT; }

// The bytes of an element of each kind: everything up to the value, and
// the value's record of that kind.
constexpr size_t kElementSizes[DDS_XML_QOS_KIND_COUNT] = {
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_DomainParticipantQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_TopicQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_PublisherQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_SubscriberQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_DataWriterQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_DataReaderQos),
    offsetof(DDS_XMLQos, qos) + sizeof(DDS_DomainParticipantFactoryQos),
};

// Tags in the order the kind is taken from a class's tag.
struct TagKind {
    const char *tag;
    DDS_XMLQosKind kind;
};
// Several spellings can lead to one kind, as writer_qos and datawriter_qos do. The long names in
// DDS_XML_QOS_KIND_NAMES all occur here, so a name taken from that array can be turned back into
// its kind.
constexpr TagKind kTagKinds[] = {
    {"participant_qos", DDS_XML_PARTICIPANT_QOS_KIND},
    {"domain_participant_qos", DDS_XML_PARTICIPANT_QOS_KIND},
    {"topic_qos", DDS_XML_TOPIC_QOS_KIND},
    {"publisher_qos", DDS_XML_PUBLISHER_QOS_KIND},
    {"subscriber_qos", DDS_XML_SUBSCRIBER_QOS_KIND},
    {"reader_qos", DDS_XML_DATAREADER_QOS_KIND},
    {"datareader_qos", DDS_XML_DATAREADER_QOS_KIND},
    {"writer_qos", DDS_XML_DATAWRITER_QOS_KIND},
    {"datawriter_qos", DDS_XML_DATAWRITER_QOS_KIND},
    {"participant_factory_qos", DDS_XML_PARTICIPANT_FACTORY_QOS_KIND},
};

// These two kinds are the ones that may start from a topic element instead of an element of their
// own kind.
bool isEndpointKind(DDS_XMLQosKind kind) {
    return kind == DDS_XML_DATAWRITER_QOS_KIND || kind == DDS_XML_DATAREADER_QOS_KIND;
}

// A boolean attribute: absent is false; a value that is no boolean word
// fails with "boolean expected for attribute '<name>'".
bool booleanAttribute(const char **attr, const char *name, DDS_Boolean &value, ZUVXMLContext *context,
                      const char *method) {
    // Set before anything else, so the caller has a defined value even when the attribute is
    // absent or the list is null.
    value = DDS_BOOLEAN_FALSE;
    const char *text = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, name) : nullptr;
    if (text == nullptr || DDS_XMLHelper_match_boolean(text, &value)) return true;
    std::string message = std::string("boolean expected for attribute '") + name + "'";
    // Besides logging, this sets the error flag of the context, so the document fails along with
    // the element.
    parseFailure(context, method, message.c_str());
    return false;
}

// The writer (reader) value that a topic element gives: defaults, then
// the topic's shared policies.
bool endpointFromTopic(DDS_XMLQosKind kind, DDS_XMLQosValue *out, const DDS_TopicQos *topic) {
    // The defaults must come first, because the topic supplies just the policies it shares with a
    // writer or reader. The kind has to be one of the two endpoint kinds: whatever is not a writer
    // is treated as a reader. After success the caller owns a value that must be finalized.
    if (!kKindOps[kind].initialize(out)) return false;
    if (kind == DDS_XML_DATAWRITER_QOS_KIND) {
        DDS_DataWriterQos_copy_from_topic_qosI(&out->writer, topic);
    } else {
        DDS_DataReaderQos_copy_from_topic_qosI(&out->reader, topic);
    }
    return true;
}

// Fills the starting value of a new element from its base element (or
// the defaults).
bool startingValue(DDS_XMLQos *self, DDS_XMLQos *base) {
    const DDS_XMLQosKind kind = self->kind;
    // Done before the steps that can fail, so the failure path of DDS_XMLQos_initialize can
    // finalize these properties for a participant whichever of them went wrong.
    if (kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        DDS_PropertyQosPolicy_initialize(&self->builtin_transport_properties);
    }
    // A writer_qos based on a topic_qos cannot be copied member for member, since the two occupy
    // the union as different types. It gets writer defaults with the topic's shared policies laid
    // over them.
    if (base != nullptr && isEndpointKind(kind) && base->kind == DDS_XML_TOPIC_QOS_KIND) {
        return endpointFromTopic(kind, &self->qos, &base->qos.topic);
    }
    if (!kKindOps[kind].initialize(&self->qos)) return false;
    // Without a base, or with one of another kind, the defaults just set are the starting value,
    // and that counts as success.
    if (base == nullptr || base->kind != kind) return true;
    // These markers lie outside the QoS value, so the copy below does not carry them. Without this
    // step an element would inherit its base's settings but not the record that they had been
    // given.
    if (kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        self->multicast_receive_addresses_seen = base->multicast_receive_addresses_seen;
        self->initial_peers_seen = base->initial_peers_seen;
    } else if (kind == DDS_XML_PARTICIPANT_FACTORY_QOS_KIND) {
        self->entity_factory_set = base->entity_factory_set;
        self->logging_set = base->logging_set;
        self->monitoring_set = base->monitoring_set;
    }
    // A full copy is asked for because the new element takes over the base's whole value. On
    // failure the value is finalized here, so the caller must not finalize it again.
    if (!kKindOps[kind].copy(&self->qos, &base->qos, true)) {
        kKindOps[kind].finalize(&self->qos);
        return false;
    }
    return true;
}

void freeEntries(DDS_XMLQos *self) {
    // Takes the entry off the list before freeing it, because the list link is part of the entry.
    // The cast relies on the link being the entry's first member. The remembered last entry is
    // cleared as well, or it would point to freed memory.
    while (REDAInlineListNode *node = REDAInlineList_getFirst(&self->entries)) {
        (void)REDAInlineList_removeNode(&self->entries, node);
        auto *entry = reinterpret_cast<DDS_XMLQosModificationEntry *>(node);
        ZUVOsapiHeap_freeStructure(entry);
    }
    self->entry_count = 0;
    self->last_entry = nullptr;
}

// The parser whose class made the element; null for a record made
// outside any class.
DDS_XMLParser *parserOf(DDS_XMLQos *self) {
    // The user data of the element's class is taken to be the parser without a check, so whoever
    // registers a QoS class has to store the parser there.
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(&self->object);
    return cls != nullptr ? static_cast<DDS_XMLParser *>(ZUVXMLExtensionClass_getUserData(cls)) : nullptr;
}

// The value text either points at the fixed buffer, which is part of a larger block, or at a
// separate heap string for a longer value. Just the second may be freed here. Afterwards the text
// points at the fixed buffer again, with a capacity of 0.
void freeValueText(DDS_XMLQos *self) {
    if (self->value_text != nullptr && self->value_text != self->value_buffer) {
        ZUVOsapiHeap_freeString(self->value_text);
    }
    self->value_text = self->value_buffer;
    self->value_capacity = 0;
}

// ---- The base element --------------------------------------------------------

// "topic_qos" counts for a writer or reader element.
bool compatible(const char *candidate, const char *own) {
    // Expects the short tag forms on both sides: "datawriter_qos" against "writer_qos" would not
    // match. The relation runs one way: a topic element can serve as base for a writer, a writer
    // element not for a topic.
    if (REDAString_iCompare(candidate, own) == 0) return true;
    return REDAString_iCompare(candidate, "topic_qos") == 0 &&
           (REDAString_iCompare(own, "reader_qos") == 0 || REDAString_iCompare(own, "writer_qos") == 0);
}

// The child of profile that an element of tag own and topic filter
// starts from, or null.
DDS_XMLQos *searchProfile(DDS_XMLObject *profile, const DDS_XMLQos *self, const char *own, const char *filter) {
    // Two candidates are kept because document order alone does not decide. With a filter, a child
    // of the same tag and a matching filter wins at once, then the first of the same tag without a
    // filter, then the first usable topic element. For a writer and "Square", the children
    // topic_qos, writer_qos and writer_qos with filter "Sq*" fill fallback, then preferred, and
    // the third is returned directly.
    DDS_XMLQos *preferred = nullptr;
    DDS_XMLQos *fallback = nullptr;
    for (DDS_XMLObject *c = profile->firstChild; c != nullptr; c = c->nextSibling) {
        // The element being created must not become its own base, and elements made artificially
        // for a lookup are not valid sources of inheritance.
        if (!isQosObject(c) || c == &self->object || DDS_XMLObject_isArtificiallyCreated(c)) continue;
        const char *tag = shortTag(ZUVXMLObject_getTagName(c));
        if (!compatible(tag, own)) continue;
        const bool same = REDAString_iCompare(tag, own) == 0;
        const char *childFilter = qosOf(c)->topic_filter;
        if (filter != nullptr) {
            if (childFilter != nullptr) {
                // The child's filter is the pattern and the searching element's filter is the
                // text. The plain comparison adds filters that do not match themselves: the
                // pattern "[ab]" matches "a" but not the text "[ab]".
                const bool match = REDAString_fnmatch(childFilter, filter, 0) == 0 ||
                                   std::strcmp(childFilter, filter) == 0 || std::strcmp(childFilter, "*") == 0;
                if (!match) continue;
                if (same) return qosOf(c);
                if (fallback == nullptr) fallback = qosOf(c);
            } else {
                if (same && preferred == nullptr) preferred = qosOf(c);
                if (!same && fallback == nullptr) fallback = qosOf(c);
            }
        } else if (childFilter == nullptr || std::strcmp(childFilter, "*") == 0) {
            if (same) return qosOf(c);
            if (fallback == nullptr) fallback = qosOf(c);
        }
    }
    return preferred != nullptr ? preferred : fallback;
}

// The base element; loop is set when the bases lead back to an object
// already searched.
DDS_XMLQos *findBaseQos(DDS_XMLQos *self, bool &loop) {
    loop = false;
    const char *own = shortTag(ZUVXMLObject_getTagName(&self->object));
    DDS_XMLObject *b = ZUVXMLObject_getBase(&self->object);
    // The element's own base comes first; otherwise it inherits through the base of its parent. A
    // writer_qos without a base name, inside a profile based on another profile, is thus looked up
    // in that other profile.
    if (b == nullptr && self->object.parent != nullptr) b = ZUVXMLObject_getBase(self->object.parent);
    if (b == nullptr || b == &self->object) return nullptr;  // a self-reference is reported at the end
    // A base that names a QoS element directly is used or rejected at once. Its own bases need no
    // walk, because that element took over their value when it was created.
    if (!isProfileObject(b)) {
        return isQosObject(b) && compatible(shortTag(ZUVXMLObject_getTagName(b)), own) ? qosOf(b) : nullptr;
    }
    Chain chain;
    // Searches one profile at a time, nearest first, and follows each one's base until something
    // fits. A base that is itself a compatible QoS element ends the walk with that element.
    for (DDS_XMLObject *searched = b; searched != nullptr;) {
        // This also fails when the walk grows too long, so loop then stands for a walk that had to
        // be broken off, and the caller fails the element instead of falling back to defaults.
        if (!enterChain(chain, &self->object, searched)) {
            loop = true;
            return nullptr;
        }
        if (DDS_XMLQos *found = searchProfile(searched, self, own, self->topic_filter)) return found;
        DDS_XMLObject *next = ZUVXMLObject_getBase(searched);
        // Arriving back at the element itself ends the search without a result and without setting
        // loop.
        if (next == nullptr || next == &self->object) return nullptr;
        if (isQosObject(next) && compatible(shortTag(ZUVXMLObject_getTagName(next)), own)) return qosOf(next);
        searched = next;
    }
    return nullptr;
}

// The gate in front of the union: a typed pointer into it is handed out once both the object's
// class and its kind have been confirmed.
DDS_XMLQos *checkedKind(DDS_XMLObject *self, DDS_XMLQosKind kind, const char *method) {
    if (self == nullptr || !isQosObject(self) || qosOf(self)->kind != kind) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return qosOf(self);
}

// "default..." and "_zuv_anonymous_..." names are not written.
const char *savedName(const char *name) {
    if (name == nullptr) return nullptr;
    // Prefix tests, with 7 and 15 as the lengths of the two literals. A name such as
    // "default_writer" is therefore left out too, not just the bare word. Null tells the save
    // function that there is no name to write.
    if (std::strncmp(name, "default", 7) == 0 || std::strncmp(name, "_zuv_anonymous_", 15) == 0) {
        return nullptr;
    }
    return name;
}

}  // namespace

namespace qolv::xml {

void parseFailure(ZUVXMLContext *context, const char *method, const char *text) {
    // The line number is reported only if the context has a parser to ask; otherwise the message
    // goes out without one.
    if (context != nullptr && context->parser != nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, lineOf(context), text);
    } else {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, text);
    }
    // This flag is what makes the failure visible to the rest of the parse. Without a context the
    // log entry is the sole trace, so callers still have to return their own failure.
    if (context != nullptr) context->error = 1;
}

void unsupportedTag(ZUVXMLContext *context, const char *method, const char *tag) {
    // Just a warning: the error flag stays untouched and parsing goes on past the unknown element.
    DDSLog_warn(SUBMODULE, method, DDS_LOG_XML_PARSER_UNSUPPORTED_TAG_OSTREL_ds, lineOf(context), tag);
}

bool isQosObject(const DDS_XMLObject *object) {
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(object);
    // Recognizes the element by the constructor of its class and not by its tag, so the different
    // spellings need no list here. A true result is what justifies casting the object with qosOf.
    return cls != nullptr && cls->newObject == DDS_XMLQos_new;
}

bool isProfileObject(const DDS_XMLObject *object) {
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(object);
    return cls != nullptr && cls->newObject == DDS_XMLQosProfile_new;
}

bool hasTag(const DDS_XMLObject *object, const char *tag) {
    return REDAString_iCompare(ZUVXMLObject_getTagName(object), tag) == 0;
}

DDS_XMLDds *ddsRootOf(const DDS_XMLObject *object) {
    DDS_XMLObject *root = ZUVXMLObject_getRoot(object);
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(root);
    // A tree whose top element was made by another class gives null, so callers need a path for an
    // element without a DDS root.
    return cls != nullptr && cls->newObject == DDS_XMLDds_new ? reinterpret_cast<DDS_XMLDds *>(root) : nullptr;
}

// Reduces the long spellings to short ones so that tags can be compared in one form. The result is
// either a literal or the argument itself, so it must not be freed or used after the argument is
// gone.
const char *shortTag(const char *tag) {
    if (REDAString_iCompare(tag, "datareader_qos") == 0) return "reader_qos";
    if (REDAString_iCompare(tag, "datawriter_qos") == 0) return "writer_qos";
    if (REDAString_iCompare(tag, "domain_participant_qos") == 0) return "participant_qos";
    return tag;
}

// Returns an int because -1, for an unknown tag, lies outside the enumeration. Callers must test
// for it before using the result as a table index.
int kindOfTag(const char *tag) {
    for (const TagKind &t : kTagKinds) {
        if (REDAString_iCompare(tag, t.tag) == 0) return t.kind;
    }
    return -1;
}

bool enterChain(Chain &chain, const DDS_XMLObject *owner, const DDS_XMLObject *object) {
    // A walk alternates at most between profiles and their elements at
    // each level of a document's inheritance.
    if (chain.size() >= 2 * static_cast<size_t>(DDS_XML_INHERITANCE_MAX_DEPTH) + 2) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_inheritance", ZUV_LOG_ANY_FAILURE_s, "inheritance walk too deep");
        return false;
    }
    for (const DDS_XMLObject *o : chain) {
        // Meeting an object a second time means that the bases form a circle. The object is added
        // after this test, so it is not found as its own duplicate.
        if (o == object) {
            reportLoop(object->lineNumber, owner, object, "DDS_XMLQos_inheritance");
            return false;
        }
    }
    chain.push_back(object);
    return true;
}

InheritanceReach reachOf(const DDS_XMLObject *object) {
    InheritanceReach reach{0, 0};
    if (isProfileObject(object)) {
        const DDS_XMLQosProfile *p = reinterpret_cast<const DDS_XMLQosProfile *>(object);
        reach = {p->inheritance_depth, p->inheritance_weight};
    } else if (isQosObject(object)) {
        const DDS_XMLQos *q = reinterpret_cast<const DDS_XMLQos *>(object);
        reach = {q->inheritance_depth, q->inheritance_weight};
    }
    // An object with no recorded bases holds 0 for both numbers but is itself one level and one
    // ancestor to whatever inherits from it, hence the minimum of 1. Objects of other classes
    // count the same way.
    return {std::max<DDS_Long>(reach.depth, 1), std::max<DDS_Long>(reach.weight, 1)};
}

InheritanceReach reachOver(const REDAInlineList *bases) {
    // Sums saturate just above the limit: beyond it the value is refused.
    const DDS_Long ceiling = DDS_XML_INHERITANCE_MAX_ANCESTORS + 1;
    InheritanceReach reach{0, 0};
    for (const REDAInlineListNode *n = REDAInlineList_getFirst(bases); n != nullptr; n = n->next) {
        const InheritanceReach base = reachOf(reinterpret_cast<const DDS_XMLObjectNode *>(n)->object);
        reach.depth = std::max(reach.depth, base.depth);
        // Stopping one above the limit keeps the sum from overflowing while recordReach can still
        // see that the limit was passed.
        reach.weight = std::min(ceiling, reach.weight + base.weight);
    }
    return reach;
}

bool recordReach(DDS_XMLObject *owner, InheritanceReach reach, ZUVXMLContext *context, const char *method) {
    const char *name = ZUVXMLObject_getName(owner);
    // The %.100s in both messages cuts long names, so the text with its number fits into 200
    // characters.
    char text[200];
    // Both limits are tested before anything is stored, so a refused value never reaches the
    // object and later sums start from numbers within the limits.
    if (reach.depth > DDS_XML_INHERITANCE_MAX_DEPTH) {
        std::snprintf(text, sizeof text, "the inheritance of '%.100s' is more than %d levels deep",
                      name != nullptr ? name : "", DDS_XML_INHERITANCE_MAX_DEPTH);
        parseFailure(context, method, text);
        return false;
    }
    if (reach.weight > DDS_XML_INHERITANCE_MAX_ANCESTORS) {
        std::snprintf(text, sizeof text, "the inheritance of '%.100s' draws on more than %d ancestors",
                      name != nullptr ? name : "", DDS_XML_INHERITANCE_MAX_ANCESTORS);
        parseFailure(context, method, text);
        return false;
    }
    // Profiles and QoS elements keep these numbers in different records. For an object of another
    // class nothing is stored and the result is still true.
    if (isProfileObject(owner)) {
        profileOf(owner)->inheritance_depth = reach.depth;
        profileOf(owner)->inheritance_weight = reach.weight;
    } else if (isQosObject(owner)) {
        qosOf(owner)->inheritance_depth = reach.depth;
        qosOf(owner)->inheritance_weight = reach.weight;
    }
    return true;
}

void reportLoop(int line, const DDS_XMLObject *owner, const DDS_XMLObject *base, const char *method) {
    const char *ownerName = ZUVXMLObject_getName(owner);
    const char *baseName = ZUVXMLObject_getName(base);
    // Names may be missing, and null must not reach the format. This function just logs; stopping
    // the walk or failing the element is left to its callers.
    DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_INHERITANCE_LOOP_DETECTED_FAILURE_dss, line,
                     ownerName != nullptr ? ownerName : "", baseName != nullptr ? baseName : "");
}

// Wraps the object in a new list node. The front flag decides the node's place in the order in
// which the list is later read. The counter that an element keeps beside its list is not updated
// here, so the caller must do that.
bool appendNode(REDAInlineList *list, DDS_XMLObject *object, DDS_Long inherit, bool front) {
    DDS_XMLObjectNode *node = DDS_XMLObjectNode_new(object);
    if (node == nullptr) return false;
    node->inherit = inherit;
    if (front) {
        (void)REDAInlineList_addNodeToFront(list, &node->node);
    } else {
        (void)REDAInlineList_addNodeToBack(list, &node->node);
    }
    return true;
}

}  // namespace qolv::xml

extern "C" {

// Indexed by kind and holding the long spellings, so a name from here has to go through shortTag
// before it is compared with a short tag. The publisher and subscriber code takes its QoS tags
// from this array.
const char *const DDS_XML_QOS_KIND_NAMES[DDS_XML_QOS_KIND_COUNT] = {
    "domain_participant_qos", "topic_qos",      "publisher_qos",           "subscriber_qos",
    "datawriter_qos",         "datareader_qos", "participant_factory_qos",
};

// The offsets of modification entries are 16 bits wide.
static_assert(sizeof(DDS_DomainParticipantQos) < 65536, "participant QoS places fit 16 bits");
// A 16-bit offset reaches 65535, so a record of at most that many bytes has no member out of
// reach. Each type is checked on its own.
static_assert(sizeof(DDS_TopicQos) < 65536, "topic QoS places fit 16 bits");
static_assert(sizeof(DDS_PublisherQos) < 65536, "publisher QoS places fit 16 bits");
static_assert(sizeof(DDS_SubscriberQos) < 65536, "subscriber QoS places fit 16 bits");
static_assert(sizeof(DDS_DataWriterQos) < 65536, "writer QoS places fit 16 bits");
static_assert(sizeof(DDS_DataReaderQos) < 65536, "reader QoS places fit 16 bits");
static_assert(sizeof(DDS_DomainParticipantFactoryQos) < 65536, "factory QoS places fit 16 bits");

// ---- Creation and life cycle ------------------------------------------------

DDS_XMLObject *DDS_XMLQos_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                              ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_new";
    const int kind = kindOfTag(ZUVXMLExtensionClass_getTagName(extension_class));
    // Allocates just the bytes that this kind of value needs, not the size of the whole union.
    // Nothing may therefore clear or copy such an element with sizeof(DDS_XMLQos), as that could
    // run past the end of the block. An unknown tag gets the full size and is turned down by
    // DDS_XMLQos_initialize.
    const size_t size = kind >= 0 ? kElementSizes[kind] : sizeof(DDS_XMLQos);
    DDS_XMLQos *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), size, -1, 0, 0, METHOD,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_XMLQos")) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, static_cast<int>(size));
        return nullptr;
    }
    // Needed before DDS_XMLQos_initialize, which first asks whether the object is already
    // initialized and would otherwise read random memory.
    std::memset(static_cast<void *>(self), 0, size);
    const char *name = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "name") : nullptr;
    const char *baseName = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "base_name") : nullptr;
    // The second spelling is consulted when base_name is absent; if both are given, base_name
    // wins.
    if (baseName == nullptr && attr != nullptr) baseName = ZUVXMLHelper_getAttribute(attr, "base_qos_name");
    DDS_Boolean isDefault = DDS_BOOLEAN_FALSE;
    DDS_Boolean isDefaultFactory = DDS_BOOLEAN_FALSE;
    // Read before the object is initialized, so a bad value can be answered by freeing the memory
    // alone.
    if (!booleanAttribute(attr, "is_default_qos", isDefault, context, METHOD) ||
        !booleanAttribute(attr, "is_default_participant_factory_profile", isDefaultFactory, context, METHOD)) {
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    const char *filter = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "topic_filter") : nullptr;
    // Without a filter of its own the element takes the name of the entity being parsed, which
    // narrows the search for its base to children that fit that name. The result may still be
    // null, meaning no filter.
    if (filter == nullptr) filter = ZUVXMLContext_getCurrentEntityName(context);
    if (!DDS_XMLQos_initialize(self, extension_class, parent, name, baseName, filter, isDefault, isDefaultFactory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML QoS object");
        // DDS_XMLQos_initialize releases what it had set up before it reports failure, so a
        // finalize call is not wanted here.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return &self->object;
}

DDS_Boolean DDS_XMLQos_initialize(DDS_XMLQos *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                  const char *name, const char *base_name, const char *topic_filter,
                                  DDS_Boolean is_default_qos, DDS_Boolean is_default_participant_factory_qos) {
    static const char *const METHOD = "DDS_XMLQos_initialize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // A repeated call changes nothing and succeeds, even if its arguments differ.
    if (ZUVXMLObject_isInitialized(&self->object)) return DDS_BOOLEAN_TRUE;
    const int kind = kindOfTag(ZUVXMLExtensionClass_getTagName(extension_class));
    if (kind < 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PRECONDITION_FAILURE_s, "unknown self->qosKind");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_XMLObject_initialize(&self->object, extension_class, parent, name, base_name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML object");
        return DDS_BOOLEAN_FALSE;
    }
    self->value_text = self->value_buffer;
    self->value_capacity = 0;
    std::memset(self->policy_defined, 0, sizeof self->policy_defined);
    self->element_stack[1] = 0;
    self->element_handler = nullptr;
    self->entity_factory_set = self->logging_set = self->monitoring_set = 0;
    self->multicast_receive_addresses_seen = self->initial_peers_seen = 0;
    self->inherit = 1;
    self->topic_filter = nullptr;
    // The element keeps its own copy, since the text passed in belongs to the caller. From here on
    // a failure also has to finalize the object part.
    if (topic_filter != nullptr && (self->topic_filter = REDAString_duplicate(topic_filter)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                         static_cast<int>(std::strlen(topic_filter)));
        ZUVXMLObject_finalize(&self->object);
        return DDS_BOOLEAN_FALSE;
    }
    self->depth = 0;
    self->kind = static_cast<DDS_XMLQosKind>(kind);
    self->policy_offset = 0;
    REDAInlineList_init(&self->entries);
    self->entry_count = 0;
    self->last_entry = nullptr;
    REDAInlineList_init(&self->base_nodes);
    self->base_node_count = 0;

    // The search reads the tag, the parent, the base and the topic filter, so it has to follow
    // their setup. A loop skips the starting value and fails the element.
    bool loop = false;
    DDS_XMLQos *base = findBaseQos(self, loop);
    if (loop || !startingValue(self, base)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "dds qos");
        if (kind == DDS_XML_PARTICIPANT_QOS_KIND) {
            DDS_PropertyQosPolicy_finalize(&self->builtin_transport_properties);
        }
        // The QoS value is missing from this cleanup because startingValue has already released it
        // when it fails.
        ZUVOsapiHeap_freeString(self->topic_filter);
        self->topic_filter = nullptr;
        ZUVXMLObject_finalize(&self->object);
        return DDS_BOOLEAN_FALSE;
    }
    self->is_default_qos = is_default_qos ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    self->nil_flags = 0;
    // The root just remembers these objects, so of several marked elements the last one created is
    // kept. This happens after the last step that can fail, so the root never points at an element
    // that was given up. Without a DDS root the marks have no effect there.
    if (is_default_qos || is_default_participant_factory_qos) {
        if (DDS_XMLDds *root = ddsRootOf(&self->object)) {
            if (is_default_qos) root->defaultQosProfile = &self->object;
            if (is_default_participant_factory_qos) root->defaultParticipantFactoryProfile = &self->object;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_finalize(DDS_XMLQos *self) {
    // A record that was never initialized, or whose initialization failed, has nothing to release
    // and is skipped.
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->object)) return;
    ZUVXMLObject_finalize(&self->object);
    // With an unknown kind there is no telling which type the union holds, so it is left alone.
    if (!validKind(self->kind)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_finalize", ZUV_LOG_PRECONDITION_FAILURE_s, "unknown self->qosKind");
        return;
    }
    kKindOps[self->kind].finalize(&self->qos);
    if (self->kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        DDS_PropertyQosPolicy_finalize(&self->builtin_transport_properties);
    }
    ZUVOsapiHeap_freeString(self->topic_filter);
    self->topic_filter = nullptr;
    DDS_XMLQos_release_text_buffers(self);
    freeEntries(self);
    DDS_XMLObjectNode_cleanup_list(&self->base_nodes);
    self->base_node_count = 0;
}

DDS_Boolean DDS_XMLQos_ensure_text_buffers(DDS_XMLQos *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // The name buffer doubles as the mark that the buffers are present, so this can be called
    // before each use.
    if (self->name_buffer != nullptr) return DDS_BOOLEAN_TRUE;
    // Elements are read one after the other: the parser lends one block
    // to each in turn instead of a block per element.
    DDS_XMLParser *parser = parserOf(self);
    char *block = nullptr;
    // There are three cases. A free block of the parser is reused; if the parser has none yet, the
    // new block becomes the parser's; and if the block is already lent, or there is no parser, the
    // element gets a private one. The second test of the lent flag, below, keeps a private block
    // from replacing the parser's.
    if (parser != nullptr && parser->qos_text_buffers_lent == 0 && parser->qos_text_buffers != nullptr) {
        block = parser->qos_text_buffers;
    } else if (!ZUVOsapiHeap_allocateString(&block, 2 * DDS_XML_QOS_BUFFER_SIZE - 1)) {
        return DDS_BOOLEAN_FALSE;
    }
    if (parser != nullptr && parser->qos_text_buffers_lent == 0) {
        parser->qos_text_buffers = block;
        parser->qos_text_buffers_lent = 1;
    }
    block[0] = '\0';
    block[DDS_XML_QOS_BUFFER_SIZE] = '\0';
    // Worked out before the buffer pointer changes. A value text in the fixed buffer has to move
    // to the new one, while a separate heap string must stay in place or its content would be
    // lost.
    const bool onInline = self->value_text == nullptr || self->value_text == self->value_buffer;
    self->name_buffer = block;
    // One block holds both buffers: the name starts at 0 and the value at DDS_XML_QOS_BUFFER_SIZE.
    // Freeing the name buffer therefore frees both, and the value buffer must never be freed by
    // itself.
    self->value_buffer = block + DDS_XML_QOS_BUFFER_SIZE;
    if (onInline) self->value_text = self->value_buffer;
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_release_text_buffers(DDS_XMLQos *self) {
    if (self == nullptr) return;
    // Has to come first, because it compares the value text with the value buffer to see whether
    // it was allocated separately.
    freeValueText(self);
    DDS_XMLParser *parser = parserOf(self);
    // Comparing addresses tells a borrowed block from a private one. The borrowed block is just
    // marked as free and stays with the parser for the next element; freeing it would leave the
    // parser with a dangling pointer.
    if (parser != nullptr && self->name_buffer != nullptr && self->name_buffer == parser->qos_text_buffers) {
        parser->qos_text_buffers_lent = 0;
    } else {
        ZUVOsapiHeap_freeString(self->name_buffer);
    }
    // With these pointers cleared, a later call of DDS_XMLQos_ensure_text_buffers starts afresh.
    self->name_buffer = nullptr;
    self->value_buffer = nullptr;
    self->value_text = nullptr;
}

void DDS_XMLQos_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // Finalizing comes first because it reads the kind and the buffers from the record that is
    // then freed.
    DDS_XMLQos_finalize(qosOf(self));
    ZUVOsapiHeap_freeStructure(qosOf(self));
}

DDS_Boolean DDS_XMLQos_is_qos_object(const DDS_XMLObject *object) {
    return isQosObject(object) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Tag tests ----------------------------------------------------------------

DDS_Boolean DDS_XMLQos_is_participant_qos(const char *tag) {
    // Both spellings count, and case does not matter. The writer and reader tests below follow the
    // same pattern.
    return REDAString_iCompare(tag, "participant_qos") == 0 || REDAString_iCompare(tag, "domain_participant_qos") == 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLQos_is_writer_qos(const char *tag) {
    return REDAString_iCompare(tag, "writer_qos") == 0 || REDAString_iCompare(tag, "datawriter_qos") == 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLQos_is_reader_qos(const char *tag) {
    return REDAString_iCompare(tag, "reader_qos") == 0 || REDAString_iCompare(tag, "datareader_qos") == 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLQos_is_tag_of_kind(const char *tag, DDS_XMLQosKind kind) {
    if (tag == nullptr || !validKind(kind)) return DDS_BOOLEAN_FALSE;
    // An unknown tag gives -1, which cannot equal a valid kind, so it needs no test of its own.
    return kindOfTag(tag) == kind ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Accessors ------------------------------------------------------------------

#define QOLV_XML_QOS_ACCESSOR(FN, TYPE, KIND, MEMBER)       \
    TYPE *FN(DDS_XMLObject *self) {                         \
        DDS_XMLQos *qos = checkedKind(self, KIND, #FN);     \
        return qos != nullptr ? &qos->qos.MEMBER : nullptr; \
    }

// The pointer returned leads into the element itself: it is not a copy, must not be freed and ends
// with the element. Asking with the wrong kind logs a bad parameter and returns null, which keeps
// the union from being read as another type.
QOLV_XML_QOS_ACCESSOR(DDS_XMLParticipantQos_get_dds_qos, DDS_DomainParticipantQos, DDS_XML_PARTICIPANT_QOS_KIND,
                      participant)
QOLV_XML_QOS_ACCESSOR(DDS_XMLTopicQos_get_dds_qos, DDS_TopicQos, DDS_XML_TOPIC_QOS_KIND, topic)
QOLV_XML_QOS_ACCESSOR(DDS_XMLPublisherQos_get_dds_qos, DDS_PublisherQos, DDS_XML_PUBLISHER_QOS_KIND, publisher)
QOLV_XML_QOS_ACCESSOR(DDS_XMLSubscriberQos_get_dds_qos, DDS_SubscriberQos, DDS_XML_SUBSCRIBER_QOS_KIND, subscriber)
QOLV_XML_QOS_ACCESSOR(DDS_XMLDataWriterQos_get_dds_qos, DDS_DataWriterQos, DDS_XML_DATAWRITER_QOS_KIND, writer)
QOLV_XML_QOS_ACCESSOR(DDS_XMLDataReaderQos_get_dds_qos, DDS_DataReaderQos, DDS_XML_DATAREADER_QOS_KIND, reader)

#undef QOLV_XML_QOS_ACCESSOR

DDS_DomainParticipantFactoryQos *DDS_XMLParticipantFactoryQos_get_dds_qos(DDS_XMLObject *self,
                                                                          DDS_XMLParticipantFactoryQosSetFlags *flags) {
    DDS_XMLQos *qos =
        checkedKind(self, DDS_XML_PARTICIPANT_FACTORY_QOS_KIND, "DDS_XMLParticipantFactoryQos_get_dds_qos");
    if (qos == nullptr) return nullptr;
    // The flags are optional and are written only after the kind check, so after a null result the
    // caller's structure is unchanged.
    if (flags != nullptr) {
        flags->entity_factory_set = qos->entity_factory_set;
        flags->logging_set = qos->logging_set;
        flags->monitoring_set = qos->monitoring_set;
    }
    return &qos->qos.factory;
}

const char *DDS_XMLQos_get_topic_filter(DDS_XMLObject *self) {
    if (self == nullptr || !isQosObject(self)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_get_topic_filter", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The string belongs to the element. Null is also the normal answer for an element without a
    // filter; just the error case logs something.
    return qosOf(self)->topic_filter;
}

// ---- Inheritance support ----------------------------------------------------------

DDS_XMLQos *DDS_XMLQos_getBaseQos(DDS_XMLQos *self) {
    if (self == nullptr) return nullptr;
    bool loop = false;
    // The loop flag is dropped, so a caller cannot tell a broken-off walk from an element without
    // a base; both give null.
    return findBaseQos(self, loop);
}

// Sets up a bare value with no XML object behind it. It must be released with
// DDS_XMLQos_finalizeQosOnly, because DDS_XMLQos_finalize skips records whose object is not
// initialized.
DDS_Boolean DDS_XMLQos_initializeQosOnly(DDS_XMLQos *self, const char *tag, DDS_Long inherit) {
    static const char *const METHOD = "DDS_XMLQos_initializeQosOnly";
    if (self == nullptr || tag == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "tag");
        return DDS_BOOLEAN_FALSE;
    }
    // Clears the full structure, so the caller must provide a complete DDS_XMLQos. An element from
    // DDS_XMLQos_new may be smaller than that.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->inherit = inherit;
    const int kind = kindOfTag(tag);
    if (kind < 0 || !kKindOps[kind].initialize(&self->qos)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "initialize cache object of type=", tag);
        return DDS_BOOLEAN_FALSE;
    }
    self->kind = static_cast<DDS_XMLQosKind>(kind);
    if (kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        DDS_PropertyQosPolicy_initialize(&self->builtin_transport_properties);
    }
    REDAInlineList_init(&self->entries);
    REDAInlineList_init(&self->base_nodes);
    self->value_text = self->value_buffer;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLQos_copyQosOnly(DDS_XMLQos *destination, const DDS_XMLQos *source, DDS_Boolean full_copy) {
    static const char *const METHOD = "DDS_XMLQos_copyQosOnly";
    if (destination == nullptr || source == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, destination == nullptr ? "destination" : "source");
        return DDS_BOOLEAN_FALSE;
    }
    // Source and destination must hold the same type in the union, so the destination has to be
    // initialized for that kind beforehand. The question marks stand in for kinds that have no
    // entry in the name table.
    if (destination->kind != source->kind || !validKind(source->kind)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_COPY_QOS_CHANGES_FAILURE_ss,
                         validKind(source->kind) ? DDS_XML_QOS_KIND_NAMES[source->kind] : "?",
                         validKind(destination->kind) ? DDS_XML_QOS_KIND_NAMES[destination->kind] : "?");
        return DDS_BOOLEAN_FALSE;
    }
    // The factory's markers live beside its value and have to be carried over separately.
    // Modification entries, text buffers and base lists are not part of this copy.
    if (source->kind == DDS_XML_PARTICIPANT_FACTORY_QOS_KIND) {
        destination->entity_factory_set = source->entity_factory_set;
        destination->logging_set = source->logging_set;
        destination->monitoring_set = source->monitoring_set;
    }
    if (!kKindOps[source->kind].copy(&destination->qos, &source->qos, full_copy != 0)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_COPY_FAILURE_s, "DDS_XMLQos");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_finalizeQosOnly(DDS_XMLQos *self) {
    if (self == nullptr) return;
    // The kind selects the finalizer, so a record with an invalid one is reported and left
    // untouched.
    if (!validKind(self->kind)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_finalizeQosOnly", ZUV_LOG_PRECONDITION_FAILURE_s,
                         "unknown self->qosKind");
        return;
    }
    kKindOps[self->kind].finalize(&self->qos);
    if (self->kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        DDS_PropertyQosPolicy_finalize(&self->builtin_transport_properties);
    }
    freeEntries(self);
    DDS_XMLQos_release_text_buffers(self);
}

// ---- Saving ------------------------------------------------------------------------

void DDS_XMLQos_save(DDS_XMLObject *object, ZUVXMLSaveContext *dst) {
    static const char *const METHOD = "DDS_XMLQos_save";
    // An error already recorded in the save context stops later elements quietly, so nothing more
    // is written after the first failure.
    if (object == nullptr || dst == nullptr || dst->error != 0 || object->doNotSave != 0) return;
    // Made for a topic name by a lookup: not part of the document.
    if (DDS_XMLObject_isArtificiallyCreated(object)) return;
    DDS_XMLQos *self = qosOf(object);
    if (!validKind(self->kind)) return;
    const DDS_XMLQosKind kind = self->kind;

    // Set only when this function allocates its own reference value, and so it also decides at the
    // end whether there is anything to release.
    DDS_XMLQosValue *defaults = nullptr;
    const DDS_XMLQosValue *base = nullptr;
    DDS_XMLQos *baseQos = DDS_XMLQos_getBaseQos(self);
    bool ok = true;
    // Picks the value that the element is saved against. A base of the same kind is used in place,
    // with no copy. For a writer or reader on a topic element, the starting value it had at
    // creation is rebuilt. Otherwise, the plain defaults serve.
    if (baseQos != nullptr && baseQos->kind == kind) {
        base = &baseQos->qos;
    } else if (!ZUVOsapiHeap_allocateStructure(&defaults, union DDS_XMLQosValue)) {
        ok = false;
    } else if (baseQos != nullptr && isEndpointKind(kind) && baseQos->kind == DDS_XML_TOPIC_QOS_KIND) {
        ok = endpointFromTopic(kind, defaults, &baseQos->qos.topic);
        base = defaults;
    } else {
        ok = kKindOps[kind].initialize(defaults);
        base = defaults;
    }
    if (!ok) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "default QoS");
        dst->error = 1;
        // The memory is freed but not finalized, because a failed initialization has already
        // cleaned up after itself.
        if (defaults != nullptr) ZUVOsapiHeap_freeStructure(defaults);
        return;
    }

    // The element reloads as saved: its own base and its topic filter.
    std::string attributes;
    // The name is escaped because it is placed between quotes, where a quote or an ampersand in it
    // would break the document.
    if (const char *baseName = DDS_XMLHelper_get_qualified_base_name(object)) {
        attributes += " base_name=\"" + qolv::qos::escapedAttribute(baseName) + "\"";
    }
    if (self->topic_filter != nullptr) {
        attributes += " topic_filter=\"" + qolv::qos::escapedAttribute(self->topic_filter) + "\"";
    }
    {
        // The save function has no parameter for these attributes, so they are held in this object
        // while it runs. The braces end its life right after that one call, before the cleanup.
        qolv::qos::QosElementAttributes pending(std::move(attributes));
        kKindOps[kind].save(&self->qos, base, savedName(ZUVXMLObject_getName(object)), dst);
    }
    // A reference taken from the base element still belongs to that element and must not be
    // finalized here; just the locally allocated one is.
    if (defaults != nullptr) {
        kKindOps[kind].finalize(defaults);
        ZUVOsapiHeap_freeStructure(defaults);
    }
}

}  // extern "C"
