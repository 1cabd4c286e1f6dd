// Handlers of the policies that name an entity, attach opaque data to a
// topic or a group, mark vendor-specific entity ids, and set presentation,
// partitions and the exclusive area of publishers and subscribers.
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_policy_data.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Names the log module for the DDSLog_exception call in the partition handler.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

constexpr EnumName kAccessScopes[] = {
    {DDS_INSTANCE_PRESENTATION_QOS, "INSTANCE_PRESENTATION_QOS", nullptr},
    {DDS_TOPIC_PRESENTATION_QOS, "TOPIC_PRESENTATION_QOS", nullptr},
    {DDS_GROUP_PRESENTATION_QOS, "GROUP_PRESENTATION_QOS", nullptr},
    {DDS_HIGHEST_OFFERED_PRESENTATION_QOS, "HIGHEST_OFFERED_PRESENTATION_QOS", nullptr},
};

// Topic and group data: the octets of "value", recorded also when they
// were refused (the parse fails then anyway).
template <class P>
void opaqueData(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    // The policy's other closing tags must stop here, or their text would be parsed as octets and
    // replace the data.
    if (!tagIs(tag, "value")) return;
    // Offset 0 is the policy itself, not one of its fields.
    auto *policy = policyField<P>(self, 0);
    // The octets are written straight into the policy. The call receives null in place of self, so
    // it cannot record the change; the next statement has to do that.
    DDS_XMLQos_onEndOctetSequenceElement(nullptr, &policy->value, nullptr, text, context);
    recordEntry(self, offsetof(P, value), sizeof policy->value, DDS_XML_QOS_COPY_OCTET_SEQ);
}

// The four protocol policies share this leaf but may hold it at different offsets, so the policy
// type is a template argument and offsetof is resolved for each type separately.
template <class P>
void vendorSpecificEntity(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context,
                          const char *method) {
    if (tagIs(tag, "vendor_specific_entity"))
        storeBoolean(self, offsetof(P, vendor_specific_entity), text, context, method);
}

}  // namespace

extern "C" {

// Both names go through storeString with a flag of their own, NIL_NAME or NIL_ROLE_NAME, so that
// the two strings can be told apart when their state is noted.
void DDS_XMLQos_onEndEntityNameElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndEntityNameElement";
    if (tagIs(tag, "name")) {
        storeString(self, offsetof(DDS_EntityNameQosPolicy, name), text, DDS_XML_QOS_NIL_NAME, "duplicate string",
                    context, METHOD);
    } else if (tagIs(tag, "role_name")) {
        storeString(self, offsetof(DDS_EntityNameQosPolicy, role_name), text, DDS_XML_QOS_NIL_ROLE_NAME,
                    "duplicate string", context, METHOD);
    }
}

void DDS_XMLQos_onEndTopicDataElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    opaqueData<DDS_TopicDataQosPolicy>(self, tag, text, context);
}

void DDS_XMLQos_onEndGroupDataElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    opaqueData<DDS_GroupDataQosPolicy>(self, tag, text, context);
}

void DDS_XMLQos_onEndDomainParticipantProtocolElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                      ZUVXMLContext *context) {
    vendorSpecificEntity<DDS_DomainParticipantProtocolQosPolicy>(self, tag, text, context,
                                                                 "DDS_XMLQos_onEndDomainParticipantProtocolElement");
}

void DDS_XMLQos_onEndTopicProtocolElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    vendorSpecificEntity<DDS_TopicProtocolQosPolicy>(self, tag, text, context, "DDS_XMLQos_onEndTopicProtocolElement");
}

void DDS_XMLQos_onEndPublisherProtocolElement(DDS_XMLQos *self, const char *tag, const char *text,
                                              ZUVXMLContext *context) {
    vendorSpecificEntity<DDS_PublisherProtocolQosPolicy>(self, tag, text, context,
                                                         "DDS_XMLQos_onEndPublisherProtocolElement");
}

void DDS_XMLQos_onEndSubscriberProtocolElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    vendorSpecificEntity<DDS_SubscriberProtocolQosPolicy>(self, tag, text, context,
                                                          "DDS_XMLQos_onEndSubscriberProtocolElement");
}

// The access scope is an enumeration, the other three leaves are booleans. They are stored
// independently, so their order in the document is free and a leaf that is not given keeps its
// value.
void DDS_XMLQos_onEndPresentationElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndPresentationElement";
    using P = DDS_PresentationQosPolicy;
    if (tagIs(tag, "access_scope")) {
        storeEnum(self, offsetof(P, access_scope), kAccessScopes, "access_scope", text, context, METHOD);
    } else if (tagIs(tag, "coherent_access")) {
        storeBoolean(self, offsetof(P, coherent_access), text, context, METHOD);
    } else if (tagIs(tag, "ordered_access")) {
        storeBoolean(self, offsetof(P, ordered_access), text, context, METHOD);
    } else if (tagIs(tag, "drop_incomplete_coherent_set")) {
        storeBoolean(self, offsetof(P, drop_incomplete_coherent_set), text, context, METHOD);
    }
}

// Builds the list from the inside out: each element appends one string, and the closing name
// records the finished list. With an inherited list of A and a document giving B and C, B empties
// the list and is appended, C is appended behind it, and name then records B and C.
void DDS_XMLQos_onEndPartitionElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndPartitionElement";
    const bool name = tagIs(tag, "name");
    if (!name && !tagIs(tag, "element")) return;
    // Partition names belong in element children. Text placed directly in name is refused before
    // the list is touched, so the inherited partitions are still there when the parse fails.
    if (name && text[0] != '\0') {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_UNEXPECTED_TEXT_FAILURE_ds, lineOf(context), "name");
        context->error = 1;
        return;
    }
    DDS_StringSeq *names = &policyField<DDS_PartitionQosPolicy>(self, 0)->name;
    // Called for name as well as for element, so that a name without children also replaces the
    // inherited list, by an empty one. The reset has to happen once per list; repeated for each
    // element, it would leave just the last string.
    if (!resetListOnce(self, names, DDS_StringSeq_set_maximum, DDS_StringSeq_set_length, context, METHOD)) return;
    if (name) {
        // Recorded once, when the list is complete. The size is that of the sequence structure,
        // not of its strings, and the copy kind says that the strings need copying too.
        recordEntry(self, offsetof(DDS_PartitionQosPolicy, name), sizeof *names, DDS_XML_QOS_COPY_STRING_SEQ);
    } else {
        // No entry is recorded for a single string; the closing name covers them together.
        appendString(names, text, context, METHOD);
    }
}

void DDS_XMLQos_onEndExclusiveAreaElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    if (tagIs(tag, "use_shared_exclusive_area")) {
        storeBoolean(self, offsetof(DDS_ExclusiveAreaQosPolicy, use_shared_exclusive_area), text, context,
                     "DDS_XMLQos_onEndExclusiveAreaElement");
    }
}

}  // extern "C"
