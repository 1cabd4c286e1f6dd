// Handler of the discovery policy of a participant element: the enabled
// transports, the initial peers (elements, or a comma-separated text),
// the multicast receive addresses and three leaves.
//
// When an element gives initial peers and no multicast receive addresses
// were given (in it or its base), the addresses become the one default
// discovery address; the flags that say so come along from the base.
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_item_list.h"
#include "xml/xml_qos_private.h"

using namespace qolv::xml;

namespace {

// Element codes (xml_qos_dispatch.cpp).
constexpr DDS_Long kEnabledTransportsCode = 54;
constexpr DDS_Long kInitialPeersCode = 55;
constexpr DDS_Long kMulticastReceiveAddressesCode = 56;

constexpr const char *kDefaultMulticastAddress = "builtin.udpv4://239.255.0.1";

const auto kStrings = QOLV_XML_ITEM_LIST_OPS(DDS_StringSeq, char *);

using P = DDS_DiscoveryQosPolicy;

// The first initial peers of the element's value bring the default
// multicast address, unless addresses were given.
bool applyDefaultMulticastAddress(DDS_XMLQos *self, P *policy, ZUVXMLContext *context, const char *method) {
    if (self->initial_peers_seen != 0) return true;
    self->initial_peers_seen = 1;
    if (self->multicast_receive_addresses_seen != 0) return true;
    if (!DDS_StringSeq_ensure_length(&policy->multicast_receive_addresses, 1, 1)) {
        internalFailure(context, method, "failed to ensure multicast_receive_addresses sequence length");
        return false;
    }
    char **place = DDS_StringSeq_get_reference(&policy->multicast_receive_addresses, 0);
    if (place == nullptr || DDS_String_replace(place, kDefaultMulticastAddress) == nullptr) {
        internalFailure(context, method, "failed to allocate memory for multicast_receive_addresses");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

void DDS_XMLQos_onEndDiscoveryElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDiscoveryElement";
    P *policy = policyField<P>(self, 0);
    const bool isElement = tagIs(tag, "element");
    if (tagIs(tag, "initial_peers")) {
        recordEntry(self, offsetof(P, initial_peers), sizeof(DDS_StringSeq), DDS_XML_QOS_COPY_STRING_SEQ);
    } else if (tagIs(tag, "enabled_transports")) {
        recordEntry(self, offsetof(P, enabled_transports), sizeof(DDS_StringSeq), DDS_XML_QOS_COPY_STRING_SEQ);
    } else if (tagIs(tag, "multicast_receive_addresses")) {
        recordEntry(self, offsetof(P, multicast_receive_addresses), sizeof(DDS_StringSeq), DDS_XML_QOS_COPY_STRING_SEQ);
    } else if (!isElement) {
        if (tagIs(tag, "metatraffic_transport_priority")) {
            storeSigned(self, offsetof(P, metatraffic_transport_priority), text, context, METHOD);
        } else if (tagIs(tag, "accept_unknown_peers")) {
            storeBoolean(self, offsetof(P, accept_unknown_peers), text, context, METHOD);
        } else if (tagIs(tag, "enable_endpoint_discovery")) {
            storeBoolean(self, offsetof(P, enable_endpoint_discovery), text, context, METHOD);
        }
        return;
    }
    // A list element or container: the list by its element code.
    const DDS_Long slot = isElement ? self->depth : self->depth + 1;
    const DDS_Long code = slot >= 2 && slot <= DDS_XML_QOS_MAX_DEPTH ? self->element_stack[slot] : 0;
    DDS_StringSeq *list = nullptr;
    switch (code) {
        case kEnabledTransportsCode:
            list = &policy->enabled_transports;
            if (!emptyItemListOnce(self->list_state, kStrings, list, context, METHOD)) return;
            break;
        case kInitialPeersCode:
            list = &policy->initial_peers;
            if (!applyDefaultMulticastAddress(self, policy, context, METHOD) ||
                !emptyItemListOnce(self->list_state, kStrings, list, context, METHOD)) {
                return;
            }
            // Peers given as the container's own text, when no element gave
            // any.
            if (!isElement && DDS_StringSeq_get_length(list) == 0 &&
                DDS_StringSeq_from_delimited_string(list, text, ',') != DDS_RETCODE_OK) {
                internalFailure(context, METHOD, "failed to parse initial peers");
                return;
            }
            break;
        case kMulticastReceiveAddressesCode:
            list = &policy->multicast_receive_addresses;
            if (self->list_state == 0) {
                self->multicast_receive_addresses_seen = 1;
                if (!emptyItemListOnce(self->list_state, kStrings, list, context, METHOD)) return;
            }
            break;
        default: missingField(context, METHOD); return;
    }
    if (isElement) appendText(list, text, context, METHOD);
}

}  // extern "C"
