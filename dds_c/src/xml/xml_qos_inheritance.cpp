// Modification entries and inheritance of QoS elements: every field a
// handler stores is recorded with its place, size and copy kind; when an
// element ends, the entries of its ancestors and its own are applied in
// order over its value, so a field keeps its starting value unless a base
// or the element itself set it, the last one applied winning.
#include <cstring>
#include <string>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "dds_c/dds_c_multi_channel.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_qos_private.h"

// Turns the bases of a QoS element into one resolved value. While an element is parsed, fields are
// noted as entries on it and its listed bases gather in base_nodes; when it ends, endQosElement
// walks those bases depth first into a flat ancestor list and replays each ancestor's entries
// through a table of copy functions indexed by copy kind. The replay goes into a heap copy that is
// written back only when every step succeeded. Places are byte offsets from the start of the qos
// member, so an entry from one element can be applied to another of the same kind, while topic
// entries reach writers and readers through offset maps.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Every place in this code counts bytes from the start of qos, not from the start of the open
// policy; createModificationEntry adds policy_offset to get there.
char *placeIn(DDS_XMLQos *self, DDS_UnsignedShort place) { return reinterpret_cast<char *>(&self->qos) + place; }

// Nothing checks that a T lives at the place: the copy kind recorded with the entry is what
// vouches for the type, so a wrong kind would read the bytes as another type.
template <class T>
T *at(DDS_XMLQos *self, DDS_UnsignedShort place) {
    return reinterpret_cast<T *>(placeIn(self, place));
}

// Whole-sequence copies.
template <class Seq>
DDS_Boolean copySequence(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace, DDS_UnsignedShort dstPlace,
                         Seq *(*copy)(Seq *, const Seq *), const char *name, const char *method) {
    // The copy signals failure by returning null. This only logs and reports it; setting the parse
    // error is left to the code that started the replay.
    if (copy(at<Seq>(dst, dstPlace), at<Seq>(src, srcPlace)) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, name);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The constant names a QoS string field may point at without owning them.
bool isConstantName(const char *text) {
    // Compares addresses, not text: a heap string that merely spells the same name is owned by the
    // field and must still be freed in the usual way.
    return text != nullptr &&
           (text == DDS_DEFAULT_FLOW_CONTROLLER_NAME || text == DDS_FIXED_RATE_FLOW_CONTROLLER_NAME ||
            text == DDS_ON_DEMAND_FLOW_CONTROLLER_NAME || text == DDS_SQLFILTER_NAME ||
            text == DDS_STRINGMATCHFILTER_NAME || text == DDS_PRIFILTER_NAME);
}

// The fully qualified name of an object of the tree; "" for a temporary
// record, which is no object of any tree.
const char *nameOrEmpty(DDS_XMLObject *object) {
    // The uninitialized object is caught before its name is asked for, so log calls can pass the
    // object of a bare cache record.
    if (!ZUVXMLObject_isInitialized(object)) return "";
    const char *name = ZUVXMLObject_getFullyQualifiedName(object);
    return name != nullptr ? name : "";
}

// Writers and readers are the two kinds that may take values from a topic QoS. The base check and
// the replay both ask here, so a topic base accepted while parsing is also one the replay can map.
bool isTopicMapped(DDS_XMLQosKind kind) {
    return kind == DDS_XML_DATAWRITER_QOS_KIND || kind == DDS_XML_DATAREADER_QOS_KIND;
}

const char *kindName(DDS_XMLQosKind kind) {
    // The range test keeps a bad kind from indexing past the name table while an error is being
    // logged.
    return kind >= 0 && kind < DDS_XML_QOS_KIND_COUNT ? DDS_XML_QOS_KIND_NAMES[kind] : "?";
}

// The valid-base and loop tests of a base given at line; false (logged,
// error set) when the base is refused.
bool acceptBase(DDS_XMLQos *self, DDS_XMLObject *base, const char *shownName, ZUVXMLContext *context,
                const char *method) {
    if (!DDS_XMLQos_checkValidBaseTag(self, base)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_INVALID_BASE_NAME_TYPE_FAILURE_ds, lineOf(context), shownName);
        context->error = 1;
        return false;
    }
    if (DDS_XMLQos_is_inheritance_loop(self, base)) {
        reportLoop(lineOf(context), &self->object, base, method);
        context->error = 1;
        return false;
    }
    return true;
}

// Asserts the built-in transport properties of self into the policy;
// the property that could not be asserted, or null.
const DDS_Property_t *mergeTransportProperties(DDS_XMLQos *self, DDS_PropertyQosPolicy *into) {
    // The source is the separate builtin_transport_properties list, which lies outside qos and
    // therefore has no place an entry could name.
    const DDS_PropertySeq *seq = &self->builtin_transport_properties.value;
    for (DDS_Long i = 0, n = DDS_PropertySeq_get_length(seq); i < n; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(seq, i);
        // Stops at the first failure and hands back that property so the caller can name it in the
        // log; the properties asserted before it stay in the policy.
        if (DDS_PropertyQosPolicyHelper_assert_property(into, p->name, p->value, p->propagate) != DDS_RETCODE_OK) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

namespace qolv::xml {

// Appends bases before the element itself, so later entries override earlier ones on replay. If A
// lists B and C, and B has base D, the list becomes D, B, C, A: C wins over B, and A wins over all
// of them. On failure the nodes already appended stay in the list, and the caller has to clean it
// up.
bool populateQosAncestors(DDS_XMLQos *self, REDAInlineList *ancestors, const char *tag, const char *topic,
                          bool useTopicQos, DDS_Long inherit, Chain &chain) {
    static const char *const METHOD = "DDS_XMLQos_populateAncestors";
    if (!enterChain(chain, &self->object, &self->object)) return false;
    // Bases get inheritance only if both this element and the request allow it, while the
    // element's own node keeps the flag it was given. With self->inherit 0 and inherit 1, this
    // element is listed with 1 and its bases with 0, so their property entries are left out but
    // its own are kept. Once 0, the flag stays 0 for everything further up.
    const DDS_Long handedOn = self->inherit != 0 && inherit != 0 ? 1 : 0;
    bool ok = true;
    for (REDAInlineListNode *n = REDAInlineList_getFirst(&self->base_nodes); ok && n != nullptr; n = n->next) {
        // The cast from list node to DDS_XMLObjectNode relies on the list node being at the start
        // of that struct.
        DDS_XMLObject *base = reinterpret_cast<DDS_XMLObjectNode *>(n)->object;
        // A profile contributes through its own walk, which picks by tag and topic; a base that is
        // neither a profile nor a QoS element adds nothing and is no error.
        if (isProfileObject(base)) {
            ok = populateProfileAncestors(profileOf(base), ancestors, tag, topic, useTopicQos, handedOn, chain);
        } else if (isQosObject(base)) {
            ok = populateQosAncestors(qosOf(base), ancestors, tag, topic, useTopicQos, handedOn, chain);
        }
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s, tag);
    }
    // Undoes the enterChain above before the result is tested, so the chain is also unwound on
    // failure. Without it, a base shared by two branches would still look like part of the current
    // path.
    chain.pop_back();
    if (!ok) return false;
    if (!appendNode(ancestors, &self->object, inherit)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create an ancestor entry for tag=", tag);
        return false;
    }
    return true;
}

// Handles one name from the element's list of bases. The base is resolved here, at parse time, so
// it must already be findable in the tree when the name is read.
void addListedBase(DDS_XMLQos *self, const char *name, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_on_end_tag";
    DDS_XMLObject *base = ZUVXMLObject_lookUp(&self->object, name);
    // The name is tried relative to the element first and then relative to its parent, so a nearer
    // match wins over one seen from the enclosing object.
    if (base == nullptr && self->object.parent != nullptr) base = ZUVXMLObject_lookUp(self->object.parent, name);
    if (base == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_BASE_NAME_NOT_FOUND_FAILURE_ds, lineOf(context), name);
        context->error = 1;
        return;
    }
    if (!acceptBase(self, base, name, context, METHOD)) return;
    if (!appendNode(&self->base_nodes, base, 1)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create entry for profile with name=", name);
        context->error = 1;
        return;
    }
    // Counted only after the node is in the list, which keeps base_node_count in step with
    // base_nodes.
    ++self->base_node_count;
}

// Runs once the element's own content has been read. The order matters: transport properties are
// merged and recorded first, then the base is added, and only then are the ancestors gathered and
// replayed, since the replay includes this element's own entries. Any failure that stops it before
// the write-back leaves the value without its bases.
void endQosElement(DDS_XMLQos *self, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_on_end_tag";
    const char *tag = ZUVXMLObject_getTagName(&self->object);
    if (self->kind == DDS_XML_PARTICIPANT_QOS_KIND &&
        DDS_PropertySeq_get_length(&self->builtin_transport_properties.value) > 0) {
        if (const DDS_Property_t *failed = mergeTransportProperties(self, &self->qos.participant.property)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_ASSERT_PROPERTY_FAILURE_s,
                             failed->name != nullptr ? failed->name : "");
            context->error = 1;
            return;
        }
        // createModificationEntry adds policy_offset to the place, so a leftover offset from the
        // last policy is cleared first. The copy function for this kind ignores place and size and
        // reads the separate property list, hence the zeros.
        self->policy_offset = 0;
        DDS_XMLQos_createModificationEntry(self, 0, 0, DDS_XML_QOS_COPY_STRONGLY_TYPED_PROPERTY_SEQ);
    }
    if (DDS_XMLObject *base = ZUVXMLObject_getBase(&self->object)) {
        const char *fqn = nameOrEmpty(base);
        // Checked again here because this base comes from the object itself and has not passed
        // through addListedBase.
        if (!acceptBase(self, base, fqn, context, METHOD)) return;
        if (!appendNode(&self->base_nodes, base, 1, true)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create entry for profile with name=", fqn);
            context->error = 1;
            return;
        }
        ++self->base_node_count;
    }
    // Without bases the parsed value is already the final one, and the cost of a cache is avoided.
    if (REDAInlineList_getSize(&self->base_nodes) == 0) return;
    const InheritanceReach bases = reachOver(&self->base_nodes);
    // Records how far inheritance reaches through this element, which is its bases' reach plus one
    // for itself: bases with depth 2 and weight 5 give 3 and 6. It is done before the walk, so a
    // refusal here stops the element before any ancestor is visited.
    if (!recordReach(&self->object, {bases.depth + 1, bases.weight + 1}, context, METHOD)) return;

    REDAInlineList ancestors = REDA_INLINE_LIST_INITIALIZER;
    Chain chain;
    if (!populateQosAncestors(self, &ancestors, tag, self->topic_filter, true, self->inherit, chain)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s, tag);
        context->error = 1;
        DDS_XMLObjectNode_cleanup_list(&ancestors);
        return;
    }
    // The element always appends itself, so a list of one means its bases brought nothing of this
    // kind and the value stands as parsed.
    if (REDAInlineList_getSize(&ancestors) >= 2) {
        // The replay needs a separate target because the element is also the last source. If a
        // base sets a field to 5 and the element sets it to 10, replaying straight into the
        // element would overwrite the 10 with 5, and its own entry would then copy 5 onto itself.
        // With the cache, the 10 is still there to be read last.
        DDS_XMLQos *cache = nullptr;
        if (!ZUVOsapiHeap_allocateStructure(&cache, struct DDS_XMLQos) ||
            !DDS_XMLQos_initializeQosOnly(cache, tag, self->inherit)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create cache of type=", tag);
            context->error = 1;
            // A non-null cache means the allocation worked and the initialization failed, so the
            // memory is released without finalizing the record.
            if (cache != nullptr) ZUVOsapiHeap_freeStructure(cache);
            DDS_XMLObjectNode_cleanup_list(&ancestors);
            return;
        }
        // A copy that fails must fail the parse: the value would miss
        // what the failed member held.
        bool ok = DDS_XMLQos_copyQosOnly(cache, self, DDS_BOOLEAN_FALSE) != 0;
        // Oldest ancestor first and this element last; the first failure ends the loop.
        for (REDAInlineListNode *n = REDAInlineList_getFirst(&ancestors); ok && n != nullptr; n = n->next) {
            auto *node = reinterpret_cast<DDS_XMLObjectNode *>(n);
            ok = DDS_XMLQos_applyModificationChanges(cache, qosOf(node->object), node->inherit) != 0;
        }
        // Written back only after every entry was applied, so a failed replay does not reach the
        // element's value.
        if (ok) ok = DDS_XMLQos_copyQosOnly(self, cache, DDS_BOOLEAN_TRUE) != 0;
        if (!ok) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "failure in resolving multiple inheritance");
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_RESOLVE_MULTIPLE_INHERITANCE_FAILURE_s, tag);
            context->error = 1;
        }
        // Reached on success and on failure alike: the cache owns its own strings and sequences,
        // and these go before the structure itself.
        DDS_XMLQos_finalizeQosOnly(cache);
        ZUVOsapiHeap_freeStructure(cache);
    }
    DDS_XMLObjectNode_cleanup_list(&ancestors);
}

}  // namespace qolv::xml

extern "C" {

// ---- Topic maps -------------------------------------------------------------------

#define QOLV_TOPIC_ROW(RECORD, MEMBER)                                                \
    {                                                                                 \
        static_cast<DDS_UnsignedShort>(offsetof(DDS_TopicQos, MEMBER)),               \
            static_cast<DDS_UnsignedShort>(offsetof(RECORD, MEMBER)),                 \
            static_cast<DDS_UnsignedShort>(sizeof(((DDS_TopicQos *)nullptr)->MEMBER)) \
    }

// Each row pairs a policy's offset in DDS_TopicQos with its offset in the writer record, plus the
// policy's size. Offsets inside a policy are carried over unchanged, so the member must have the
// same layout in both records. A topic policy without a row is not passed on to writers.
const DDS_XMLQosTopicMapRow DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP[DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP_SIZE] = {
    QOLV_TOPIC_ROW(DDS_DataWriterQos, durability),        QOLV_TOPIC_ROW(DDS_DataWriterQos, durability_service),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, deadline),          QOLV_TOPIC_ROW(DDS_DataWriterQos, latency_budget),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, liveliness),        QOLV_TOPIC_ROW(DDS_DataWriterQos, reliability),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, destination_order), QOLV_TOPIC_ROW(DDS_DataWriterQos, history),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, resource_limits),   QOLV_TOPIC_ROW(DDS_DataWriterQos, transport_priority),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, lifespan),          QOLV_TOPIC_ROW(DDS_DataWriterQos, ownership),
    QOLV_TOPIC_ROW(DDS_DataWriterQos, representation),
};

// Same scheme as the writer map, but without durability_service and lifespan, so topic values for
// these two are not handed to readers.
const DDS_XMLQosTopicMapRow DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP[DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP_SIZE] = {
    QOLV_TOPIC_ROW(DDS_DataReaderQos, durability),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, deadline),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, latency_budget),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, liveliness),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, reliability),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, destination_order),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, history),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, resource_limits),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, transport_priority),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, ownership),
    QOLV_TOPIC_ROW(DDS_DataReaderQos, representation),
};

#undef QOLV_TOPIC_ROW

// ---- Copy operations -----------------------------------------------------------------

DDS_Boolean DDS_XMLQos_copyField(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace,
                                 DDS_UnsignedShort dstPlace, DDS_UnsignedShort size) {
    // A plain byte copy, so it suits only fields that own no memory: copying a string or sequence
    // this way would leave two records owning one buffer. memmove also allows source and
    // destination to overlap, as when both records are the same.
    std::memmove(placeIn(dst, dstPlace), placeIn(src, srcPlace), size);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLQos_copyString(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace,
                                  DDS_UnsignedShort dstPlace, DDS_UnsignedShort) {
    // The field holds a pointer, so the place is read as the address of a char pointer. The
    // destination gets its own duplicate even when the source points at a constant name.
    char **target = at<char *>(dst, dstPlace);
    const char *text = *at<char *>(src, srcPlace);
    if (isConstantName(*target)) *target = nullptr;  // not owned: dropped, not freed
    // A null result counts as failure only if there was text to copy; a null source string is a
    // valid value and clears the field.
    if (DDS_String_replace(target, text) == nullptr && text != nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_copyString", DDS_LOG_COPY_FAILURE_s, "string");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Copies one property rather than the list. The last argument, which is a byte size for plain
// fields, is the property's index in the source sequence here, and both places name the property
// policy itself. Properties therefore merge by name across bases instead of one base's list
// replacing another's.
DDS_Boolean DDS_XMLQos_copyProperty(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace,
                                    DDS_UnsignedShort dstPlace, DDS_UnsignedShort index) {
    static const char *const METHOD = "DDS_XMLQos_copyProperty";
    // A destination that does not inherit takes no properties from entries, and that is a success,
    // so the replay goes on.
    if (dst->inherit == 0) return DDS_BOOLEAN_TRUE;
    const DDS_Property_t *p = DDS_PropertySeq_get_reference(&at<DDS_PropertyQosPolicy>(src, srcPlace)->value, index);
    // The index was noted when the entry was made, so shortening or reordering the source list
    // afterwards would make it miss or hit the wrong property.
    if (p == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Property in %s at index %u.",
                                 nameOrEmpty(&src->object), static_cast<unsigned>(index));
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_PropertyQosPolicyHelper_assert_property(at<DDS_PropertyQosPolicy>(dst, dstPlace), p->name, p->value,
                                                    p->propagate) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                 "Property '%s' could not be asserted in %s.", p->name != nullptr ? p->name : "",
                                 nameOrEmpty(&dst->object));
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Generates one copy function per sequence type with the signature the function table needs. For
// example, copyTagSeq with DDS_TagSeq yields DDS_XMLQos_copyTagSeq, which calls DDS_TagSeq_copy.
// The size argument is unnamed because the whole sequence is copied.
#define QOLV_XML_SEQUENCE_COPY(NAME, SEQ)                                                              \
    DDS_Boolean DDS_XMLQos_##NAME(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace,        \
                                  DDS_UnsignedShort dstPlace, DDS_UnsignedShort) {                     \
        return copySequence<SEQ>(dst, src, srcPlace, dstPlace, SEQ##_copy, #SEQ, "DDS_XMLQos_" #NAME); \
    }

// These replace the destination's list and do not merge: a base holding [1, 2] followed by one
// holding [3] leaves [3].
QOLV_XML_SEQUENCE_COPY(copyStringSeq, DDS_StringSeq)
QOLV_XML_SEQUENCE_COPY(copyOctetSeq, DDS_OctetSeq)
QOLV_XML_SEQUENCE_COPY(copyLongSeq, DDS_LongSeq)
QOLV_XML_SEQUENCE_COPY(copyEndpointGroupSeq, DDS_EndpointGroupSeq)
QOLV_XML_SEQUENCE_COPY(copyTransportUnicastSettingsSeq, DDS_TransportUnicastSettingsSeq)
QOLV_XML_SEQUENCE_COPY(copyTransportMulticastMappingSeq, DDS_TransportMulticastMappingSeq)
QOLV_XML_SEQUENCE_COPY(copyTransportMulticastSettingsSeq, DDS_TransportMulticastSettingsSeq)
QOLV_XML_SEQUENCE_COPY(copyChannelSettingsSeq, DDS_ChannelSettingsSeq)
QOLV_XML_SEQUENCE_COPY(copyTransportEncapsulationSettingsSeq, DDS_TransportEncapsulationSettingsSeq)
QOLV_XML_SEQUENCE_COPY(copyTagSeq, DDS_TagSeq)
QOLV_XML_SEQUENCE_COPY(copyDataRepresentationIdSeq, DDS_DataRepresentationIdSeq)

#undef QOLV_XML_SEQUENCE_COPY

DDS_Boolean DDS_XMLQos_copyStronglyTypedPropertySeq(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort,
                                                    DDS_UnsignedShort, DDS_UnsignedShort) {
    // The property policy is reached through qos.participant, which is meaningful for participants
    // alone; for other kinds this does nothing and succeeds.
    if (dst->kind != DDS_XML_PARTICIPANT_QOS_KIND || src->kind != DDS_XML_PARTICIPANT_QOS_KIND) {
        return DDS_BOOLEAN_TRUE;
    }
    if (mergeTransportProperties(src, &dst->qos.participant.property) != nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_copyStronglyTypedPropertySeq", DDS_LOG_COPY_FAILURE_s,
                         "DDS_PropertySeq");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Merges instead of replacing: a destination of [A, B] and a source of [B, C] give [A, B, C], with
// the order of first appearance kept.
DDS_Boolean DDS_XMLQos_copyMetricSelectionSeq(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_UnsignedShort srcPlace,
                                              DDS_UnsignedShort dstPlace, DDS_UnsignedShort) {
    static const char *const METHOD = "DDS_XMLQos_copyMetricSelectionSeq";
    auto *to = at<DDS_MonitoringMetricSelectionSeq>(dst, dstPlace);
    const auto *from = at<DDS_MonitoringMetricSelectionSeq>(src, srcPlace);
    const DDS_Long added = DDS_MonitoringMetricSelectionSeq_get_length(from);
    for (DDS_Long i = 0; i < added; ++i) {
        // Every ancestor appends its resolved list: a selection an
        // ancestor already brought is not appended twice.
        const DDS_MonitoringMetricSelection *selection = DDS_MonitoringMetricSelectionSeq_get_reference(from, i);
        // Read anew for each selection because the destination grows in this loop; this also drops
        // repeats within the source list.
        const DDS_Long length = DDS_MonitoringMetricSelectionSeq_get_length(to);
        bool present = false;
        for (DDS_Long j = 0; j < length && !present; ++j) {
            present = DDS_MonitoringMetricSelection_equals(DDS_MonitoringMetricSelectionSeq_get_reference(to, j),
                                                           selection) != 0;
        }
        if (present) continue;
        if (!DDS_MonitoringMetricSelectionSeq_ensure_length(to, length + 1, length + 1)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                     "destination DDS_MonitoringMetricSelectionSeq length to %d", length + 1);
            return DDS_BOOLEAN_FALSE;
        }
        // The new last slot has index length, the old length, since the sequence was just extended
        // to length + 1.
        if (!DDS_MonitoringMetricSelection_copy(DDS_MonitoringMetricSelectionSeq_get_reference(to, length),
                                                selection)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s",
                                     "DDS_MonitoringMetricSelection");
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Indexed directly by an entry's copy_kind, so the order must follow DDS_XMLQosCopyKind. A new
// kind needs a function here and a name in the table below at the same position.
const DDS_XMLQosCopyFunction DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_POINTERS[DDS_XML_QOS_COPY_KIND_COUNT] = {
    DDS_XMLQos_copyField,
    DDS_XMLQos_copyString,
    DDS_XMLQos_copyProperty,
    DDS_XMLQos_copyStringSeq,
    DDS_XMLQos_copyOctetSeq,
    DDS_XMLQos_copyLongSeq,
    DDS_XMLQos_copyEndpointGroupSeq,
    DDS_XMLQos_copyTransportUnicastSettingsSeq,
    DDS_XMLQos_copyTransportMulticastMappingSeq,
    DDS_XMLQos_copyTransportMulticastSettingsSeq,
    DDS_XMLQos_copyChannelSettingsSeq,
    DDS_XMLQos_copyTransportEncapsulationSettingsSeq,
    DDS_XMLQos_copyTagSeq,
    DDS_XMLQos_copyDataRepresentationIdSeq,
    DDS_XMLQos_copyStronglyTypedPropertySeq,
    DDS_XMLQos_copyMetricSelectionSeq,
};

// Used for the log message when a copy fails; it has to stay parallel to the function table.
const char *const DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_NAMES[DDS_XML_QOS_COPY_KIND_COUNT] = {
    "CopyField",
    "CopyString",
    "CopyProperty",
    "CopyStringSeq",
    "CopyOctetSeq",
    "CopyLongSeq",
    "CopyEndpointGroupSeq",
    "CopyTransportUnicastSettingsSeq",
    "CopyTransportMulticastMappingSeq",
    "CopyTransportMulticastSettingsSeq",
    "CopyChannelSettingsSeq",
    "CopyTransportEncapsulationSettingsSeq",
    "CopyTagSeq",
    "CopyDataRepresentationIdSeq",
    "CopyStronglyTypedPropertySeq",
    "CopyMetricSelectionSeq",
};

// ---- Entries ----------------------------------------------------------------------------

DDS_XMLQosModificationEntry *DDS_XMLQos_createModificationEntry(DDS_XMLQos *self, DDS_UnsignedShort place,
                                                                DDS_UnsignedShort size, DDS_XMLQosCopyKind copy_kind) {
    // Appends to the element's entries, and that order is the order of replay: a field recorded
    // twice is copied twice, which is harmless as both copies read the element's current value.
    // The entry holds no value itself, only where to find it in the source.
    static const char *const METHOD = "DDS_XMLQosModificationEntry_new";
    if (self == nullptr) return nullptr;
    DDS_XMLQosModificationEntry *entry = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&entry, struct DDS_XMLQosModificationEntry)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLQosModificationEntry)));
        DDSLog_exception(SUBMODULE, "DDS_XMLQos_createModificationEntry", ZUV_LOG_ANY_FAILURE_s,
                         "failed to create an XML modification entry");
        // Inheritors would miss the field: the parse fails.
        self->entry_failed = 1;
        return nullptr;
    }
    std::memset(entry, 0, sizeof *entry);
    // Turns a place within the open policy into a place within qos: with policy_offset 100 and
    // place 8 the entry holds 108. policy_offset must therefore still be that of the policy or
    // nested record when this is called.
    entry->offset = static_cast<DDS_UnsignedShort>(self->policy_offset + place);
    // Kept as given, because its meaning depends on the kind: a byte count for plain fields, a
    // sequence index for single properties.
    entry->size = size;
    entry->copy_kind = static_cast<DDS_Octet>(copy_kind);
    (void)REDAInlineList_addNodeToBack(&self->entries, &entry->node);
    ++self->entry_count;
    self->last_entry = entry;
    return entry;
}

// Replays the entries of src onto dst, reading the values src holds now. Both must be of the same
// kind, except that a topic QoS may be applied to a writer or reader. A failure leaves the entries
// applied so far in dst, which is why endQosElement works on a cache.
DDS_Boolean DDS_XMLQos_applyModificationChanges(DDS_XMLQos *dst, DDS_XMLQos *src, DDS_Long inherit) {
    static const char *const METHOD = "DDS_XMLQos_applyModificationChanges";
    if (dst == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, dst == nullptr ? "destination" : "source");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_XMLQosTopicMapRow *map = nullptr;
    size_t rows = 0;
    if (isTopicMapped(dst->kind) && src->kind == DDS_XML_TOPIC_QOS_KIND) {
        const bool writer = dst->kind == DDS_XML_DATAWRITER_QOS_KIND;
        map = writer ? DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP : DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP;
        rows = writer ? DDS_XML_QOS_TOPIC_TO_DATAWRITERQOS_MAP_SIZE : DDS_XML_QOS_TOPIC_TO_DATAREADERQOS_MAP_SIZE;
    } else if (dst->kind != src->kind) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_COPY_QOS_CHANGES_FAILURE_ss, kindName(src->kind),
                         kindName(dst->kind));
        return DDS_BOOLEAN_FALSE;
    }
    if (dst->kind == DDS_XML_PARTICIPANT_FACTORY_QOS_KIND) {
        // The flags are combined with OR, so a policy set by one ancestor still counts as set when
        // later ones do not mention it.
        dst->entity_factory_set |= src->entity_factory_set;
        dst->logging_set |= src->logging_set;
        dst->monitoring_set |= src->monitoring_set;
    }
    for (REDAInlineListNode *n = REDAInlineList_getFirst(&src->entries); n != nullptr; n = n->next) {
        // The cast needs the list node to be the first member of the entry struct.
        const auto *entry = reinterpret_cast<const DDS_XMLQosModificationEntry *>(n);
        DDS_UnsignedShort srcPlace = entry->offset;
        DDS_UnsignedShort dstPlace = entry->offset;
        if (map != nullptr) {
            const DDS_XMLQosTopicMapRow *row = nullptr;
            for (size_t i = 0; i < rows && row == nullptr; ++i) {
                // Finds the policy that contains the entry, with the end excluded: a row with
                // topic_place 40 and size 16 covers offsets 40 to 55.
                if (map[i].topic_place <= entry->offset && entry->offset < map[i].topic_place + map[i].size) {
                    row = &map[i];
                }
            }
            // The topic field has no counterpart in the writer or reader, so it is passed over
            // without an error.
            if (row == nullptr) continue;
            // Keeps the distance from the start of the policy: an entry at 48 in a policy at
            // topic_place 40 and entity_place 96 goes to 104. srcPlace keeps the topic offset,
            // since the value is read from the topic record.
            dstPlace = static_cast<DDS_UnsignedShort>(entry->offset - row->topic_place + row->entity_place);
        }
        // Guards the table index below; an entry with an unknown kind is skipped.
        if (entry->copy_kind >= DDS_XML_QOS_COPY_KIND_COUNT) continue;
        // Switching inheritance off holds back only single-property entries; all other fields of
        // the ancestor are still applied.
        if (inherit == 0 && entry->copy_kind == DDS_XML_QOS_COPY_PROPERTY) continue;
        if (!DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_POINTERS[entry->copy_kind](dst, src, srcPlace, dstPlace,
                                                                                 entry->size)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "failure in function ",
                             DDS_XML_QOS_MODIFIED_ENTRY_COPY_FUNCTION_NAMES[entry->copy_kind]);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Replays an already gathered ancestor list straight into dst, in list order. There is no cache
// here, so after a failure dst may hold part of the changes, and the caller keeps ownership of the
// list either way.
DDS_Boolean DDS_XMLQos_getResolvedQos(DDS_XMLQos *dst, REDAInlineList *ancestors) {
    if (dst == nullptr || ancestors == nullptr) return DDS_BOOLEAN_FALSE;
    for (REDAInlineListNode *n = REDAInlineList_getFirst(ancestors); n != nullptr; n = n->next) {
        auto *node = reinterpret_cast<DDS_XMLObjectNode *>(n);
        if (!isQosObject(node->object) ||
            !DDS_XMLQos_applyModificationChanges(dst, qosOf(node->object), node->inherit)) {
            DDSLog_exception(SUBMODULE, "DDS_XMLQos_getResolvedQos", ZUV_LOG_ANY_FAILURE_s,
                             "failure in resolving multiple inheritance");
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLQos_populateAncestors(DDS_XMLQos *self, REDAInlineList *ancestors, const char *tag,
                                         const char *topic_filter, DDS_Boolean use_topic_qos, DDS_Long inherit) {
    if (self == nullptr || ancestors == nullptr || tag == nullptr) return DDS_BOOLEAN_FALSE;
    // Each outside call starts with an empty chain, which the recursion then shares.
    Chain chain;
    return populateQosAncestors(self, ancestors, tag, topic_filter, use_topic_qos != 0, inherit, chain)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Accepts three sorts of base: a qos_profile, an element whose tag matches this one's, and a
// topic_qos under a writer or reader. The last agrees with the kinds applyModificationChanges can
// map.
DDS_Boolean DDS_XMLQos_checkValidBaseTag(DDS_XMLQos *self, DDS_XMLObject *base) {
    if (self == nullptr || base == nullptr) return DDS_BOOLEAN_FALSE;
    if (!DDS_XMLObject_check_valid_base_tag(base)) return DDS_BOOLEAN_FALSE;
    const char *baseTag = ZUVXMLObject_getTagName(base);
    const char *ownTag = ZUVXMLObject_getTagName(&self->object);
    if (REDAString_iCompare(baseTag, "qos_profile") == 0 || DDS_XMLObject_is_matching_tag(baseTag, ownTag)) {
        return DDS_BOOLEAN_TRUE;
    }
    return REDAString_iCompare(baseTag, "topic_qos") == 0 && isTopicMapped(self->kind) ? DDS_BOOLEAN_TRUE
                                                                                       : DDS_BOOLEAN_FALSE;
}

// Catches the two direct loops: the element as its own base, and the profile that encloses it,
// whose content includes this element. Longer loops through other elements are not looked for
// here.
DDS_Boolean DDS_XMLQos_is_inheritance_loop(DDS_XMLQos *self, DDS_XMLObject *base) {
    if (self == nullptr || base == nullptr) return DDS_BOOLEAN_FALSE;
    if (base == &self->object) return DDS_BOOLEAN_TRUE;
    return hasTag(base, "qos_profile") && base == self->object.parent ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
