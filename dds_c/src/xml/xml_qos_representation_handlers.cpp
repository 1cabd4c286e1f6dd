// Handlers of the availability policy (of writers and readers) and of the
// data representation policy (of topics, writers and readers).
#include <bit>

#include "dds_c/dds_c_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Stores the leaves of two policies that hold lists besides plain fields. A list is emptied once,
// when its first item or its closing tag arrives, then grows item by item, and its entry is
// recorded when the container closes. The state lives in the DDS_XMLQos: list_state tells whether
// the list was already emptied, item_state whether an endpoint group is open. Items therefore have
// to arrive before the closing of their container, as they do when an XML document is read in
// order.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

using Availability = DDS_AvailabilityQosPolicy;

// The durations by the element code of their element (xml_qos_dispatch.cpp).
constexpr DurationPlace kWaitingTimes[] = {
    {98, "max_data_availability_waiting_time", offsetof(Availability, max_data_availability_waiting_time), true},
    {99, "max_endpoint_availability_waiting_time", offsetof(Availability, max_endpoint_availability_waiting_time),
     true},
};

// Kept as one constant because the leaves, the reset and the recorded entry must all name the same
// list.
constexpr size_t kGroupsPlace = offsetof(Availability, required_matched_endpoint_groups);

// The list-reset rule of the endpoint groups; a reset also ends the item.
bool resetGroupsOnce(DDS_XMLQos *self, DDS_EndpointGroupSeq *groups, ZUVXMLContext *context, const char *method) {
    // Once the list has been emptied for this container, later calls must not touch it, or the
    // groups already read would be lost.
    if (self->list_state != 0) return true;
    if (!resetListOnce(self, groups, DDS_EndpointGroupSeq_set_maximum, DDS_EndpointGroupSeq_set_length, context,
                       method)) {
        return false;
    }
    // Without this, a state left at 1 would make the first leaf look for an open group in a list
    // that is now empty.
    self->item_state = 0;
    return true;
}

// The group the leaves of the open element fill: a new one at the first.
DDS_EndpointGroup_t *currentGroup(DDS_XMLQos *self, DDS_EndpointGroupSeq *groups, ZUVXMLContext *context,
                                  const char *method) {
    // The length is taken before growing, so it is also the index of the new group. With two
    // groups present, a new one is made at index 2 and the length becomes 3.
    const DDS_Long length = DDS_EndpointGroupSeq_get_length(groups);
    if (self->item_state == 0) {
        if (!DDS_EndpointGroupSeq_ensure_length(groups, length + 1, length + 1)) {
            internalFailure(context, method, "failed to ensure sequence length");
            return nullptr;
        }
        // Set only after the list has grown, so a failed growth leaves no group marked as open.
        // From here on the sibling leaves fill the same last group.
        self->item_state = 1;
        return DDS_EndpointGroupSeq_get_reference(groups, length);
    }
    // An open group is the last one in the list; the length test keeps the index from becoming -1
    // when the list is empty.
    return length > 0 ? DDS_EndpointGroupSeq_get_reference(groups, length - 1) : nullptr;
}

// Leaves may come in either order. For role_name, quorum_count, then the end of element, the first
// leaf creates the group, the second finds it open, and the end closes it so that the next leaf
// starts another. An element without leaves adds no group.
void endpointGroupLeaf(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context,
                       const char *method) {
    auto *groups = policyField<DDS_EndpointGroupSeq>(self, kGroupsPlace);
    if (!resetGroupsOnce(self, groups, context, method)) return;
    if (tagIs(tag, "element")) {
        self->item_state = 0;
        return;
    }
    if (tagIs(tag, "quorum_count")) {
        DDS_Long quorum = 0;
        // The number is read before currentGroup is called, so a refused quorum_count does not
        // create a group by itself.
        if (!DDS_XMLHelper_parse_int(&quorum, text, context, method)) return;
        if (DDS_EndpointGroup_t *group = currentGroup(self, groups, context, method)) group->quorum_count = quorum;
        return;
    }
    DDS_EndpointGroup_t *group = currentGroup(self, groups, context, method);
    if (group == nullptr) return;
    // The group owns its role name, and the old string is replaced rather than just overwritten.
    // Null text is stored as an empty name.
    if (DDS_String_replace(&group->role_name, text != nullptr ? text : "") == nullptr) {
        internalFailure(context, method, "duplicate string");
    }
}

using Representation = DDS_DataRepresentationQosPolicy;
using Compression = DDS_CompressionSettings_t;

// The tag element is accepted as a representation id only directly under the element with this
// code.
constexpr DDS_Long kRepresentationValueCode = 100;
// The compression leaves add their own offset to this one, so their places count from the policy
// start and policy_offset stays where it is.
constexpr size_t kCompressionPlace = offsetof(Representation, compression_settings);

// Each id is accepted in three spellings: the full constant, the constant without DDS_, and the
// bare name.
constexpr DDS_XMLHelperMaskName kCompressionIds[] = {
    {DDS_COMPRESSION_ID_ZLIB, 3, {"DDS_COMPRESSION_ID_ZLIB", "COMPRESSION_ID_ZLIB", "ZLIB"}, DDS_BOOLEAN_FALSE},
    {DDS_COMPRESSION_ID_BZIP2, 3, {"DDS_COMPRESSION_ID_BZIP2", "COMPRESSION_ID_BZIP2", "BZIP2"}, DDS_BOOLEAN_FALSE},
    {DDS_COMPRESSION_ID_LZ4, 3, {"DDS_COMPRESSION_ID_LZ4", "COMPRESSION_ID_LZ4", "LZ4"}, DDS_BOOLEAN_FALSE},
    {DDS_COMPRESSION_ID_MASK_ALL,
     3,
     {"DDS_COMPRESSION_ID_MASK_ALL", "COMPRESSION_ID_MASK_ALL", "MASK_ALL"},
     DDS_BOOLEAN_FALSE},
    {DDS_COMPRESSION_ID_MASK_NONE,
     3,
     {"DDS_COMPRESSION_ID_MASK_NONE", "COMPRESSION_ID_MASK_NONE", "MASK_NONE"},
     DDS_BOOLEAN_FALSE},
};

// The id list is emptied once, before its first element or, for an empty
// container, when it closes.
bool resetIdsOnce(DDS_XMLQos *self, DDS_DataRepresentationIdSeq *ids, ZUVXMLContext *context, const char *method) {
    if (self->list_state != 0) return true;
    // A maximum of 0 leaves no room for items, which drops the inherited ids. list_state is set
    // only after this succeeds.
    if (!DDS_DataRepresentationIdSeq_set_maximum(ids, 0)) {
        internalFailure(context, method, "failed to set sequence maximum");
        return false;
    }
    self->list_state = 1;
    return true;
}

void appendId(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    if (enclosingCode(self) != kRepresentationValueCode) {
        parseFailure(context, method, "element is not under the value tag");
        return;
    }
    // Read first, so that a refused id adds no item.
    DDS_Short id = 0;
    // The conversion reports failure only through context->error, so the flag is cleared to see
    // the outcome of this one call. If an earlier element had failed with 1 and this id is good,
    // read is true, the id is still appended, and the 1 is put back so that the earlier failure is
    // not forgotten.
    const DDS_Long failedBefore = context->error;
    context->error = 0;
    DDS_XMLHelper_strToShort(&id, text != nullptr ? text : "", context);
    const bool read = context->error == 0;
    if (failedBefore != 0) context->error = failedBefore;
    if (!read) return;
    auto *ids = policyField<DDS_DataRepresentationIdSeq>(self, offsetof(Representation, value));
    if (!resetIdsOnce(self, ids, context, method)) return;
    // The old length is the index of the new slot: the third id finds length 2, grows the list to
    // 3 and is written at index 2.
    const DDS_Long length = DDS_DataRepresentationIdSeq_get_length(ids);
    if (!DDS_DataRepresentationIdSeq_ensure_length(ids, length + 1, length + 1)) {
        internalFailure(context, method, "failed to ensure sequence length");
        return;
    }
    DDS_DataRepresentationId_t *slot = DDS_DataRepresentationIdSeq_get_reference(ids, length);
    if (slot == nullptr) {
        internalFailure(context, method, "failed to get reference of dataRepresentation");
        return;
    }
    *slot = id;
}

void storeCompressionIds(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    DDS_UnsignedLong mask = 0;
    // The mask is built in a local, so neither a refused name nor a refused combination changes
    // the policy.
    if (!DDS_XMLHelper_get_bitmask_values(&mask, "compression_ids", text != nullptr ? text : "", kCompressionIds,
                                          sizeof kCompressionIds / sizeof kCompressionIds[0], context)) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), "compression_ids");
        context->error = 1;
        return;
    }
    // A writer compresses with one algorithm; topics and readers may list several.
    if (self->kind == DDS_XML_DATAWRITER_QOS_KIND && std::popcount(mask) > 1) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_UNEXPECTED_ATTRIBUTE_VALUE_FAILURE_ds, lineOf(context),
                         "compression_ids");
        context->error = 1;
        return;
    }
    const size_t place = kCompressionPlace + offsetof(Compression, compression_ids);
    *policyField<DDS_CompressionIdMask>(self, place) = mask;
    recordEntry(self, place, sizeof(DDS_CompressionIdMask), DDS_XML_QOS_COPY_FIELD);
}

}  // namespace

extern "C" {

// Tags not named in the branches go to the duration table, which handles the closing of the two
// waiting times.
void DDS_XMLQos_onEndAvailabilityElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndAvailabilityElement";
    if (tagIs(tag, "enable_required_subscriptions")) {
        storeBoolean(self, offsetof(Availability, enable_required_subscriptions), text, context, METHOD);
    } else if (tagIs(tag, "sec") || tagIs(tag, "nanosec")) {
        storeNestedDurationHalf(self, tagIs(tag, "sec"), text, kWaitingTimes, context, METHOD);
    } else if (tagIs(tag, "required_matched_endpoint_groups")) {
        // An empty container empties the inherited list too.
        auto *groups = policyField<DDS_EndpointGroupSeq>(self, kGroupsPlace);
        if (!resetGroupsOnce(self, groups, context, METHOD)) return;
        // Recorded here and not by the leaves, so one entry covers the whole list however many
        // groups it has.
        recordEntry(self, kGroupsPlace, sizeof *groups, DDS_XML_QOS_COPY_ENDPOINT_GROUP_SEQ);
    } else if (tagIs(tag, "role_name") || tagIs(tag, "quorum_count") || tagIs(tag, "element")) {
        endpointGroupLeaf(self, tag, text, context, METHOD);
    } else {
        endNestedDuration(self, tag, kWaitingTimes, context, METHOD);
    }
}

// Unlike the availability handler, this one treats an unknown tag as a parse failure.
void DDS_XMLQos_onEndDataRepresentationElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataRepresentationElement";
    if (tagIs(tag, "element")) {
        appendId(self, text, context, METHOD);
    } else if (tagIs(tag, "value")) {
        // An empty container empties the inherited list too.
        auto *ids = policyField<DDS_DataRepresentationIdSeq>(self, offsetof(Representation, value));
        if (!resetIdsOnce(self, ids, context, METHOD)) return;
        recordEntry(self, offsetof(Representation, value), sizeof *ids, DDS_XML_QOS_COPY_DATA_REPRESENTATION_ID_SEQ);
    } else if (tagIs(tag, "compression_settings")) {
        // The closing container records the complete settings as one entry, in addition to those
        // its leaves record for themselves.
        recordEntry(self, kCompressionPlace, sizeof(Compression), DDS_XML_QOS_COPY_FIELD);
    } else if (tagIs(tag, "writer_compression_level")) {
        storeUnsigned(self, kCompressionPlace + offsetof(Compression, writer_compression_level), text, context, METHOD);
    } else if (tagIs(tag, "writer_compression_threshold")) {
        storeSigned(self, kCompressionPlace + offsetof(Compression, writer_compression_threshold), text, context,
                    METHOD);
    } else if (tagIs(tag, "compression_ids")) {
        storeCompressionIds(self, text, context, METHOD);
    } else {
        parseFailure(context, METHOD, "no field in the qos");
    }
}

}  // extern "C"
