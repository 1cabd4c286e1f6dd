// Handlers of the transport policies of participants, writers and
// readers: transport selection, unicast (also the participant's
// default_unicast), multicast, multicast mapping, encapsulation, and the
// channels of a multi-channel writer.
//
// Except for the transport selection each policy is a list of items,
// read with the item-list engine (xml_qos_item_list.h).  Levels count the
// policy element as 1; a handler runs with depth = level - 1.  The whole
// list is recorded as one entry when its container closes, so a list
// given in a document replaces the inherited one.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_multi_channel.h"
#include "dds_c/dds_c_policy_participant.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_item_list.h"
#include "xml/xml_qos_private.h"
#include "xml/xml_qos_spelling.h"

// Turns the closing tags of XML elements into field values of one policy held by DDS_XMLQos.
// Children close before their parents, so a leaf arrives before the item and the container around
// it. As a rule a handler therefore empties the inherited list once, fetches or appends the item
// being filled, and stores the leaf chosen by tag and depth. list_state, item_state,
// inner_list_state and aux_state carry the position from one call to the next. The end of an item
// resets its mark so that the next leaf starts a new one.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Element code of "encapsulations" (xml_qos_dispatch.cpp).
constexpr DDS_Long kEncapsulationsCode = 1;

// Each table ties a sequence type to its item type for the list engine. The templates below deduce
// Seq from both the table and the sequence, so a list passed with the wrong table does not
// compile.
const auto kStrings = QOLV_XML_ITEM_LIST_OPS(DDS_StringSeq, char *);
const auto kUnicastItems = QOLV_XML_ITEM_LIST_OPS(DDS_TransportUnicastSettingsSeq, DDS_TransportUnicastSettings_t);
const auto kMulticastItems =
    QOLV_XML_ITEM_LIST_OPS(DDS_TransportMulticastSettingsSeq, DDS_TransportMulticastSettings_t);
const auto kMappingItems = QOLV_XML_ITEM_LIST_OPS(DDS_TransportMulticastMappingSeq, DDS_TransportMulticastMapping_t);
const auto kEncapsulationItems =
    QOLV_XML_ITEM_LIST_OPS(DDS_TransportEncapsulationSettingsSeq, DDS_TransportEncapsulationSettings_t);
const auto kEncapsulationIds = QOLV_XML_ITEM_LIST_OPS(DDS_EncapsulationIdSeq, DDS_EncapsulationId_t);
const auto kChannels = QOLV_XML_ITEM_LIST_OPS(DDS_ChannelSettingsSeq, DDS_ChannelSettings_t);

// The first element of a policy that belongs to its list throws the
// inherited items away.
template <class Seq, class Item>
bool beginItemList(DDS_XMLQos *self, const ItemListOps<Seq, Item> &ops, Seq *seq, ZUVXMLContext *context,
                   const char *method) {
    // list_state stays 1 once the inherited items are gone, so later tags keep what the document
    // has added. With two items, the first leaf of item one empties the list and the leaves of
    // item two pass straight through.
    if (self->list_state != 0) return true;
    if (!emptyItemList(ops, seq, context, method)) return false;
    // The marks change only after the emptying has worked. Clearing item_state makes the next
    // lookup append an item instead of looking for one that was just removed.
    self->list_state = 1;
    self->item_state = 0;
    return true;
}

// The item being filled: a new one when the previous ended (its inner
// list mark then cleared).  Null after a logged failure.
template <class Seq, class Item>
Item *itemBeingFilled(DDS_XMLQos *self, const ItemListOps<Seq, Item> &ops, Seq *seq, const char *missing,
                      ZUVXMLContext *context, const char *method) {
    bool appended = false;
    Item *item = currentItem(self->item_state, ops, seq, appended, context, method);
    // A fresh item has inner lists of its own. With the previous item's mark left set, they would
    // be taken for already started and not be emptied.
    if (appended) self->inner_list_state = 0;
    if (item == nullptr && context->error == 0) internalFailure(context, method, missing);
    return item;
}

// A signed leaf of an item: no entry of its own (the list's covers it).
void readSigned(DDS_Long *field, const char *text, ZUVXMLContext *context, const char *method) {
    // Parsed into a local first, so a refused text leaves the field with the value it had.
    DDS_Long value = 0;
    if (DDS_XMLHelper_parse_int(&value, text, context, method)) *field = value;
}

constexpr EnumName kMulticastKinds[] = {
    {DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, "AUTOMATIC_TRANSPORT_MULTICAST_QOS", nullptr},
    {DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS, "UNICAST_ONLY_TRANSPORT_MULTICAST_QOS", nullptr},
};

// The CDR names are accepted with and without the DDS_ prefix, the ZAVK names in one spelling. A
// name and its number are interchangeable: ZAVK_ENCAPSULATION_ID_SHMEM_LE, 0x81 and 129 give the
// same id.
constexpr Spelling kEncapsulationNames[] = {
    {"DDS_ENCAPSULATION_ID_CDR_BE", DDS_ENCAPSULATION_ID_CDR_BE},
    {"ENCAPSULATION_ID_CDR_BE", DDS_ENCAPSULATION_ID_CDR_BE},
    {"DDS_ENCAPSULATION_ID_CDR_LE", DDS_ENCAPSULATION_ID_CDR_LE},
    {"ENCAPSULATION_ID_CDR_LE", DDS_ENCAPSULATION_ID_CDR_LE},
    {"DDS_ENCAPSULATION_ID_CDR_NATIVE", DDS_ENCAPSULATION_ID_CDR_NATIVE},
    {"ENCAPSULATION_ID_CDR_NATIVE", DDS_ENCAPSULATION_ID_CDR_NATIVE},
    {"ZAVK_ENCAPSULATION_ID_SHMEM_LE", 0x81},
    {"ZAVK_ENCAPSULATION_ID_SHMEM_BE", 0x80},
    {"ZAVK_ENCAPSULATION_ID_SHMEM", 0x82},
    {"ZAVK_ENCAPSULATION_ID_IB_RDMA_READ_BE", 0x83},
    {"ZAVK_ENCAPSULATION_ID_IB_RDMA_READ_LE", 0x84},
    {"ZAVK_ENCAPSULATION_ID_IB_RDMA_READ", 0x85},
};

// An encapsulation id: a name above, or a number below 65536 (base 16
// after "0x", else 10; characters after the number are ignored).
bool readEncapsulationId(const char *text, DDS_EncapsulationId_t &id, ZUVXMLContext *context, const char *method) {
    DDS_Long named = 0;
    if (findSpelling(kEncapsulationNames, text, named)) {
        id = static_cast<DDS_EncapsulationId_t>(named);
        return true;
    }
    // Base 0 in strtoul would take a leading zero for octal; here 010 is ten and 0x10 is sixteen.
    // text[1] is read only after a '0', so an empty text is not read past its terminator.
    const int base = text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
    char *end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, base);
    // end stays at text when no digits were found, which covers an empty text. 65535 is the
    // largest id taken and 65536 is refused; -1 is refused too, since strtoul wraps it to a huge
    // unsigned value.
    if (end == text || errno == ERANGE || value >= 65536UL) {
        parseFailure(context, method, "unsigned short expected");
        return false;
    }
    id = static_cast<DDS_EncapsulationId_t>(value);
    return true;
}

// A library name a document may name: no directory part, so that a
// document cannot make the process load a library from a path of its
// choosing.
bool isBareLibraryName(const char *name) {
    // Both separators are looked for on every platform, and two dots are refused anywhere in the
    // name, so a..b fails as well as ../b. An empty name passes.
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strstr(name, "..") == nullptr;
}

// Names of the built-in content filters, by the filter they stand for.
enum BuiltinFilter : DDS_Long { kSqlFilter, kStringMatchFilter, kPriorityFilter };

constexpr Spelling kFilterNames[] = {
    {"DDS_SQLFILTER_NAME", kSqlFilter},
    {"SQLFILTER_NAME", kSqlFilter},
    {"DDS_SQL_FILTER_NAME", kSqlFilter},
    {"SQL_FILTER_NAME", kSqlFilter},
    {"DDS_STRINGMATCHFILTER_NAME", kStringMatchFilter},
    {"STRINGMATCHFILTER_NAME", kStringMatchFilter},
    {"DDS_STRINGMATCH_FILTER_NAME", kStringMatchFilter},
    {"STRINGMATCH_FILTER_NAME", kStringMatchFilter},
    {"DDS_PRIFILTER_NAME", kPriorityFilter},
    {"PRIFILTER_NAME", kPriorityFilter},
    {"DDS_PRI_FILTER_NAME", kPriorityFilter},
    {"PRI_FILTER_NAME", kPriorityFilter},
    {"DDS_PRIORITYFILTER_NAME", kPriorityFilter},
    {"PRIORITYFILTER_NAME", kPriorityFilter},
    {"DDS_PRIORITY_FILTER_NAME", kPriorityFilter},
    {"PRIORITY_FILTER_NAME", kPriorityFilter},
};

// The name a document's filter name stands for: a built-in filter's, or
// the text itself.
const char *filterNameOf(const char *text) {
    // The result is borrowed: it is either a library constant or text itself, so a caller that
    // keeps it has to copy it, as filterName does. SQL_FILTER_NAME gives kSqlFilter and from that
    // DDS_SQLFILTER_NAME; a name not in the table comes back unchanged.
    DDS_Long which = 0;
    if (!findSpelling(kFilterNames, text, which)) return text;
    switch (which) {
        case kSqlFilter: return DDS_SQLFILTER_NAME;
        case kStringMatchFilter: return DDS_STRINGMATCHFILTER_NAME;
        // Stands for kPriorityFilter. A filter code added to the table without its own case would
        // end up here too.
        default: return DDS_PRIFILTER_NAME;
    }
}

// The channel handler looks here first and reads a text it does not find as a number, so both
// AUTOMATIC and 10 are accepted as a priority.
constexpr Spelling kPriorityNames[] = {
    {"DDS_PUBLICATION_PRIORITY_UNDEFINED", DDS_PUBLICATION_PRIORITY_UNDEFINED},
    {"PUBLICATION_PRIORITY_UNDEFINED", DDS_PUBLICATION_PRIORITY_UNDEFINED},
    {"PRIORITY_UNDEFINED", DDS_PUBLICATION_PRIORITY_UNDEFINED},
    {"UNDEFINED", DDS_PUBLICATION_PRIORITY_UNDEFINED},
    {"DDS_PUBLICATION_PRIORITY_AUTOMATIC", DDS_PUBLICATION_PRIORITY_AUTOMATIC},
    {"PUBLICATION_PRIORITY_AUTOMATIC", DDS_PUBLICATION_PRIORITY_AUTOMATIC},
    {"PRIORITY_AUTOMATIC", DDS_PUBLICATION_PRIORITY_AUTOMATIC},
    {"AUTOMATIC", DDS_PUBLICATION_PRIORITY_AUTOMATIC},
};

// ---- Multi-channel ------------------------------------------------------------------

void filterName(DDS_XMLQos *self, DDS_MultiChannelQosPolicy *policy, const char *text, ZUVXMLContext *context,
                const char *method) {
    DDS_ContentFilter_free_filter_name(&policy->filter_name);
    if ((policy->filter_name = DDS_String_dup(filterNameOf(text))) == nullptr) {
        internalFailure(context, method, "duplicate string");
        return;
    }
    recordEntry(self, offsetof(DDS_MultiChannelQosPolicy, filter_name), sizeof(char *), DDS_XML_QOS_COPY_STRING);
}

// An element inside a multicast setting of the current channel (level 6
// or 7).
void multicastSettingLeaf(DDS_XMLQos *self, DDS_ChannelSettings_t *channel, const char *tag, const char *text,
                          ZUVXMLContext *context, const char *method) {
    // aux_state does for the settings of a channel what item_state does for the channels: the
    // first leaf appends a setting, and later leaves find that one until the handler clears the
    // mark at the setting's end.
    bool appended = false;
    DDS_TransportMulticastSettings_t *setting =
        currentItem(self->aux_state, kMulticastItems, &channel->multicast_settings, appended, context, method);
    if (setting == nullptr) {
        if (context->error == 0) internalFailure(context, method, "failed to get channelSettings");
        return;
    }
    if (tagIs(tag, "receive_address")) {
        replaceText(&setting->receive_address, text, context, method);
    } else if (tagIs(tag, "receive_port")) {
        readSigned(&setting->receive_port, text, context, method);
    } else if (tagIs(tag, "element") && self->depth == 6) {
        appendText(&setting->transports, text, context, method);
    }
}

}  // namespace

extern "C" {

void DDS_XMLQos_onEndTransportSelectionElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTransportSelectionElement";
    using P = DDS_TransportSelectionQosPolicy;
    const bool container = tagIs(tag, "enabled_transports");
    if (!container && !tagIs(tag, "element")) return;
    DDS_StringSeq *list = &policyField<P>(self, 0)->enabled_transports;
    // Runs for the container too, so an empty enabled_transports gives an empty list that is still
    // recorded. When elements came first the mark is already set and they survive the closing tag.
    if (!emptyItemListOnce(self->list_state, kStrings, list, context, METHOD)) return;
    if (container) {
        recordEntry(self, offsetof(P, enabled_transports), sizeof(DDS_StringSeq), DDS_XML_QOS_COPY_STRING_SEQ);
    } else {
        appendText(list, text, context, METHOD);
    }
}

void DDS_XMLQos_onEndTransportUnicastElement(DDS_XMLQos *self, const char *tag, const char *text,
                                             ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTransportUnicastElement";
    using P = DDS_TransportUnicastQosPolicy;
    const bool isElement = tagIs(tag, "element");
    const bool isTransports = tagIs(tag, "transports");
    const bool isPort = tagIs(tag, "receive_port");
    const bool isValue = tagIs(tag, "value");
    if (!isElement && !isTransports && !isPort && !isValue) return;
    DDS_TransportUnicastSettingsSeq *list = &policyField<P>(self, 0)->value;
    // Unknown tags have left by now and cannot throw inherited items away. An empty value element
    // does get here, and so replaces the inherited list with an empty one.
    if (!beginItemList(self, kUnicastItems, list, context, METHOD)) return;
    if (isValue) {
        recordEntry(self, offsetof(P, value), sizeof *list, DDS_XML_QOS_COPY_TRANSPORT_UNICAST_SETTINGS_SEQ);
        return;
    }
    // Fetched before the depth is looked at, so an item element without children still adds an
    // item.
    DDS_TransportUnicastSettings_t *item =
        itemBeingFilled(self, kUnicastItems, list, "failed to get transportUnicastSettings_t", context, METHOD);
    if (item == nullptr) return;
    // Depth 2 is the end of an item, depth 3 its members and depth 4 the elements of its
    // transports. For one item with one transport and a port the calls are element (4), transports
    // (3), receive_port (3), element (2), value (1): the first appends both item and text, the
    // last records the list.
    if (self->depth == 2) {
        self->item_state = 0;
    } else if ((isElement || isTransports) && (self->depth == 3 || self->depth == 4)) {
        // The first inner element or the closing transports tag empties the item's list, whichever
        // comes first, so an empty transports element gives an empty list.
        if (!emptyItemListOnce(self->inner_list_state, kStrings, &item->transports, context, METHOD)) return;
        if (isElement && self->depth == 4) appendText(&item->transports, text, context, METHOD);
    } else if (isPort) {
        readSigned(&item->receive_port, text, context, METHOD);
    }
}

void DDS_XMLQos_onEndTransportMulticastElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTransportMulticastElement";
    using P = DDS_TransportMulticastQosPolicy;
    P *policy = policyField<P>(self, 0);
    if (tagIs(tag, "kind")) {
        // Not part of the list: the inherited items stay.
        if (!parseEnumInto(kMulticastKinds, text, &policy->kind)) {
            internalFailure(context, METHOD, "kind not valid");
            return;
        }
        recordEntry(self, offsetof(P, kind), sizeof policy->kind, DDS_XML_QOS_COPY_FIELD);
        return;
    }
    const bool isElement = tagIs(tag, "element");
    const bool isTransports = tagIs(tag, "transports");
    const bool isAddress = tagIs(tag, "receive_address");
    const bool isPort = tagIs(tag, "receive_port");
    const bool isValue = tagIs(tag, "value");
    if (!isElement && !isTransports && !isAddress && !isPort && !isValue) return;
    if (!beginItemList(self, kMulticastItems, &policy->value, context, METHOD)) return;
    if (isValue) {
        recordEntry(self, offsetof(P, value), sizeof policy->value, DDS_XML_QOS_COPY_TRANSPORT_MULTICAST_SETTINGS_SEQ);
        return;
    }
    DDS_TransportMulticastSettings_t *item = itemBeingFilled(
        self, kMulticastItems, &policy->value, "failed to get transportMulticastSettings_t", context, METHOD);
    if (item == nullptr) return;
    if (self->depth == 2) {
        self->item_state = 0;
    } else if ((isElement || isTransports) && (self->depth == 3 || self->depth == 4)) {
        if (!emptyItemListOnce(self->inner_list_state, kStrings, &item->transports, context, METHOD)) return;
        if (isElement && self->depth == 4) appendText(&item->transports, text, context, METHOD);
    } else if (isAddress) {
        replaceText(&item->receive_address, text, context, METHOD);
    } else if (isPort) {
        readSigned(&item->receive_port, text, context, METHOD);
    }
}

void DDS_XMLQos_onEndTransportMulticastMappingElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                      ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTransportMulticastMappingElement";
    using P = DDS_TransportMulticastMappingQosPolicy;
    const bool isAddresses = tagIs(tag, "addresses");
    const bool isElement = tagIs(tag, "element");
    const bool isValue = tagIs(tag, "value");
    const bool isDll = tagIs(tag, "dll");
    const bool isFunction = tagIs(tag, "function_name");
    const bool isExpression = tagIs(tag, "topic_expression");
    if (!isAddresses && !isElement && !isValue && !isDll && !isFunction && !isExpression) return;
    DDS_TransportMulticastMappingSeq *list = &policyField<P>(self, 0)->value;
    if (!beginItemList(self, kMappingItems, list, context, METHOD)) return;
    if (isValue) {
        recordEntry(self, offsetof(P, value), sizeof *list, DDS_XML_QOS_COPY_TRANSPORT_MULTICAST_MAPPING_SEQ);
        return;
    }
    DDS_TransportMulticastMapping_t *item =
        itemBeingFilled(self, kMappingItems, list, "failed to get transportMulticastMapping_t", context, METHOD);
    if (item == nullptr) return;
    if (self->depth == 2) {
        self->item_state = 0;
    } else if ((isAddresses || isElement) && (self->depth == 3 || self->depth == 4)) {
        // The addresses of a mapping are one string and not a list, so text replaces what is there
        // and no inner list mark is needed.
        replaceText(&item->addresses, text, context, METHOD);
    } else if (isExpression) {
        replaceText(&item->topic_expression, text, context, METHOD);
    } else if (isFunction) {
        replaceText(&item->mapping_function.function_name, text, context, METHOD);
    } else if (isDll) {
        // Tested before it is stored, so a refused name leaves dll as it was. The mapping item
        // itself has already been appended by then.
        if (!isBareLibraryName(text)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), "dll");
            context->error = 1;
            return;
        }
        replaceText(&item->mapping_function.dll, text, context, METHOD);
    }
}

void DDS_XMLQos_onEndTransportEncapsulationElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                   ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTransportEncapsulationElement";
    using P = DDS_TransportEncapsulationQosPolicy;
    const bool isElement = tagIs(tag, "element");
    const bool isTransports = tagIs(tag, "transports");
    const bool isIds = tagIs(tag, "encapsulations");
    const bool isValue = tagIs(tag, "value");
    if (!isElement && !isTransports && !isIds && !isValue) return;
    DDS_TransportEncapsulationSettingsSeq *list = &policyField<P>(self, 0)->value;
    if (!beginItemList(self, kEncapsulationItems, list, context, METHOD)) return;
    if (isValue) {
        recordEntry(self, offsetof(P, value), sizeof *list, DDS_XML_QOS_COPY_TRANSPORT_ENCAPSULATION_SETTINGS_SEQ);
        return;
    }
    DDS_TransportEncapsulationSettings_t *item = itemBeingFilled(
        self, kEncapsulationItems, list, "failed to get transportEncapsulationSettings_t", context, METHOD);
    if (item == nullptr) return;
    if (self->depth == 2) {
        self->item_state = 0;
        return;
    }
    if (self->depth != 3 && self->depth != 4) return;
    // Items of both inner lists use the tag element, so the tag cannot tell an id from a
    // transport. The stack entry at this depth is read as the code of the enclosing element, which
    // settles it.
    const bool inIds = self->element_stack[self->depth] == kEncapsulationsCode;
    if (self->inner_list_state == 0) {
        // isIds is needed beside inIds because, when encapsulations itself closes, the stack entry
        // is that of its parent. An empty encapsulations element thus empties the ids and not the
        // transports.
        const bool ok = isIds || inIds ? emptyItemList(kEncapsulationIds, &item->encapsulations, context, METHOD)
                                       : emptyItemList(kStrings, &item->transports, context, METHOD);
        if (!ok) return;
        self->inner_list_state = 1;
    }
    if (!isElement || self->depth != 4) return;
    if (!inIds) {
        appendText(&item->transports, text, context, METHOD);
        return;
    }
    DDS_EncapsulationId_t *id = appendItem(kEncapsulationIds, &item->encapsulations, context, METHOD);
    if (id != nullptr) readEncapsulationId(text, *id, context, METHOD);
}

void DDS_XMLQos_onEndLocatorFilterElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndLocatorFilterElement";
    using P = DDS_MultiChannelQosPolicy;
    P *policy = policyField<P>(self, 0);
    if (tagIs(tag, "filter_name")) {
        filterName(self, policy, text, context, METHOD);
        return;
    }
    // Only channels given in the document replace the inherited ones: a
    // filter name alone, or an empty element, leaves them.
    const bool isChannels = tagIs(tag, "channels");
    // Depth 0 is the policy element and depth 1 its direct children, where channels closes. The
    // content of the list starts at depth 2.
    if (!isChannels && self->depth < 2) return;
    if (!beginItemList(self, kChannels, &policy->channels, context, METHOD)) return;
    if (isChannels) {
        recordEntry(self, offsetof(P, channels), sizeof policy->channels, DDS_XML_QOS_COPY_CHANNEL_SETTINGS_SEQ);
        return;
    }
    bool appended = false;
    DDS_ChannelSettings_t *channel =
        currentItem(self->item_state, kChannels, &policy->channels, appended, context, METHOD);
    if (channel == nullptr) {
        if (context->error == 0) internalFailure(context, METHOD, "failed to get channelSettings");
        return;
    }
    // A new channel has no current setting yet; a mark left from the channel before would make its
    // first leaf look for one.
    if (appended) self->aux_state = 0;
    // The depths are: channels 1, a channel 2, multicast_settings and the channel's own leaves 3,
    // a setting 4, its address, port and transports 5, and one transport 6. The tag element occurs
    // at 2, 4 and 6, so only the depth tells which of them has closed.
    const DDS_Long d = self->depth;
    const bool isElement = tagIs(tag, "element");
    if (isElement && d == 2) {
        self->item_state = 0;
    } else if (tagIs(tag, "multicast_settings")) {
        self->aux_state = 0;
    } else if (tagIs(tag, "transports") || tagIs(tag, "receive_port") || tagIs(tag, "receive_address") ||
               (isElement && d == 6)) {
        multicastSettingLeaf(self, channel, tag, text, context, METHOD);
    } else if (isElement && d == 4) {
        // Ends the setting, so that the next leaf appends another. A setting element without any
        // leaf adds nothing, because the append happens in multicastSettingLeaf.
        self->aux_state = 0;
    } else if (tagIs(tag, "filter_expression")) {
        replaceText(&channel->filter_expression, text, context, METHOD);
    } else if (tagIs(tag, "priority")) {
        DDS_Long named = 0;
        if (findSpelling(kPriorityNames, text, named)) {
            channel->priority = named;
        } else {
            readSigned(&channel->priority, text, context, METHOD);
        }
    }
}

}  // extern "C"
