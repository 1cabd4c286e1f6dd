// The discovery policy: default initial peers, peer descriptors and the
// discovery locators.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/netio.h"
#include "qos/policy_convention.h"
#include "qos/port_arithmetic.h"

// Handles the discovery policy as a record (defaults, copy, comparison, consistency, XML) and
// translates it for the core. DDS_DiscoveryQosPolicy_parsePeerDescriptorString resets a descriptor
// and hands the text to the RTPS or the participant index parser; the multicast search and the
// search for RTPS peers are both built on it. Defaults come in a fixed order: empty record,
// initial peers, then the multicast receive addresses derived from those peers. The conversions
// turn enabled transports into an alias list first and then fill discovery properties or locator
// lists that belong to the caller. No state is kept between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The longest index prefix in characters; the parser's buffer adds one more for the terminator.
constexpr size_t kPrefixMax = 63;

// Alias lists are written straight into core properties or copied whole by size, so differing
// sizes would overrun one side or cut the list.
static_assert(DISC_ALIAS_LIST_SIZE == DDS_TRANSPORT_ALIAS_LIST_SIZE, "the core takes alias lists as they are");

// The alias list of the enabled transports; a list that does not fit is
// logged and returned as the failure.
DDS_ReturnCode_t aliasListOf(const DDS_StringSeq &enabledTransports, char *list, const char *method) {
    // No size is passed along, so list has to point to at least DDS_TRANSPORT_ALIAS_LIST_SIZE
    // characters.
    const DDS_ReturnCode_t rc = DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(list, &enabledTransports);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
    }
    return rc;
}

// The initial peers, followed by the additional peers the save context
// carries (when it carries any).
void saveInitialPeers(const DDS_StringSeq &peers, ZUVXMLSaveContext *ctx) {
    // The context holds the additional peers as an untyped pointer, so whoever fills it has to
    // store a DDS_StringSeq there.
    const auto *additional = static_cast<const DDS_StringSeq *>(ctx->additionalPeers);
    const DDS_Long extra = additional != nullptr ? DDS_StringSeq_get_length(additional) : 0;
    if (extra == 0) {
        DDS_XMLHelper_save_string_seq("initial_peers", &peers, nullptr, DDS_BOOLEAN_FALSE, ctx);
        return;
    }
    const DDS_Long own = DDS_StringSeq_get_length(&peers);
    // The vector borrows the strings of both sequences and copies none, so neither sequence may
    // change before the save call below returns. Own peers come first, and a peer found in both
    // lists is written twice.
    std::vector<const char *> all;
    all.reserve(static_cast<size_t>(own) + static_cast<size_t>(extra));
    for (DDS_Long i = 0; i < own; ++i) {
        all.push_back(DDS_StringSeq_get(&peers, i));
    }
    for (DDS_Long i = 0; i < extra; ++i) {
        all.push_back(DDS_StringSeq_get(additional, i));
    }
    DDS_XMLHelper_save_string_array("initial_peers", all.data(), static_cast<DDS_UnsignedLong>(all.size()),
                                    DDS_BOOLEAN_FALSE, nullptr, 0, DDS_BOOLEAN_FALSE, ctx);
}

// The format has to take exactly two strings. The level is tested first, so nothing is printed or
// formatted while exceptions are switched off for this submodule.
void logError(const char *method, const char *fmt, const char *a, const char *b) {
    if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE)) {
        ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method,
                                          fmt, a, b);
    }
}

// The length is separate from the text because a caller may want only its first part, as the RTPS
// parser does to leave out the port. The text still needs a terminator, since the error message
// prints all of it.
bool copyLocator(DDS_DiscoveryPeerDescriptor *d, const char *text, size_t length, const char *method) {
    // A locator of exactly the maximum length fits, because the field has one more character for
    // the terminator. On failure the descriptor's locator is left as it was.
    if (length > DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH) {
        logError(method, "%s: locator string too long: %s\n", method, text);
        return false;
    }
    std::memcpy(d->locator, text, length);
    d->locator[length] = '\0';
    return true;
}

// Advances the caller's pointer and stops at the terminator, which is not white space. The cast is
// needed because isspace is undefined for negative character values.
void skipSpace(const char *&p) {
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
}

// Reads an unsigned decimal number at *p and the white space after it;
// false when there is none or it exceeds 32 bits.
bool readNumber(const char *&p, DDS_Long *out) {
    // A digit has to come first, so an empty text or a minus sign is refused here.
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        return false;
    }
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // 2147483647 is accepted and 2147483648 is refused.
        if (value > INT32_MAX) {
            return false;
        }
        ++p;
    }
    *out = static_cast<DDS_Long>(value);
    // Taking the trailing white space here lets callers test the very next character for the end,
    // a dash or a bracket.
    skipSpace(p);
    return true;
}

// "n" or "[a]" or "[a-b]", with optional white space and a leading '+'.
bool parseIndexPrefix(const char *p, DDS_Long *min, DDS_Long *max) {
    skipSpace(p);
    if (*p == '+') {
        ++p;
    }
    if (*p != '[') {
        // A bare number is the upper end of a range that starts at 0: "4" gives 0 to 4, while
        // "[4]" gives index 4 alone. Anything left after the number and its white space makes the
        // prefix malformed.
        DDS_Long n = 0;
        if (!readNumber(p, &n) || *p != '\0') {
            return false;
        }
        *min = 0;
        *max = n;
        return true;
    }
    ++p;
    skipSpace(p);
    DDS_Long a = 0;
    if (!readNumber(p, &a)) {
        return false;
    }
    // Without a dash the range is the single index a. "[ 2 - 5 ]" gives 2 to 5, as white space is
    // skipped around both numbers.
    DDS_Long b = a;
    if (*p == '-') {
        ++p;
        skipSpace(p);
        if (!readNumber(p, &b)) {
            return false;
        }
    }
    // A reversed range names no index at all: refused like any other
    // malformed prefix.
    if (*p != ']' || a > b) {
        return false;
    }
    *min = a;
    *max = b;
    return true;
}

// Takes a 16-byte address. A first byte of 0xff is IPv6 multicast; otherwise the first twelve
// bytes must be zero, which is where an IPv4 address sits in the last four.
bool isMulticast(const uint8_t a[16]) {
    if (a[0] == 0xff) {
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (a[i] != 0) {
            return false;
        }
    }
    // IPv4 multicast covers 224 to 239 in the first octet, which share the high bits 0xe0. 239 is
    // 0xef and matches; 127 is 0x7f, gives 0x70 and does not.
    return (a[12] & 0xf0) == 0xe0;
}

// The multicast peer's locator text, or null when it is not one.
bool multicastLocatorOf(const char *peer, DDS_DiscoveryPeerDescriptor *d) {
    char transport[DDS_TRANSPORT_ALIAS_LIST_SIZE];
    // One character longer than the longest locator, so the address part of any stored locator
    // fits with its terminator.
    char address[DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH + 1];
    uint8_t octets[16];
    // Each step needs the result of the one before, and a failure anywhere means the peer is not
    // multicast. The index limit of 0 switches the limit off, as the range is of no interest here.
    // The descriptor is overwritten even when the answer is false.
    return peer != nullptr && DDS_DiscoveryQosPolicy_parsePeerDescriptorString(d, peer, 0) == DDS_RETCODE_OK &&
           ZUVNetioConfigurator_splitLocatorString(d->locator, "://", transport, sizeof transport, address,
                                                   sizeof address) &&
           QOLV_Transport_Address_from_string(octets, address) && isMulticast(octets);
}

// Runs over the peers twice: first to count the multicast ones so the sequence can be sized, then
// to fill it. Both passes must use the same test, or the length would not match the filled
// entries.
void copyMulticastAddresses(DDS_DiscoveryQosPolicy *self) {
    DDS_DiscoveryPeerDescriptor d;
    const DDS_Long peers = DDS_StringSeq_get_length(&self->initial_peers);
    DDS_Long count = 0;
    for (DDS_Long i = 0; i < peers; ++i) {
        count += multicastLocatorOf(DDS_StringSeq_get(&self->initial_peers, i), &d) ? 1 : 0;
    }
    // With no multicast peer the count is 0 and the list is emptied. A failure to resize is only a
    // warning, and the caller carries on.
    if (!DDS_StringSeq_set_maximum(&self->multicast_receive_addresses, count) ||
        !DDS_StringSeq_set_length(&self->multicast_receive_addresses, count)) {
        DDSLog_warn(SUBMODULE, "DDS_DiscoveryQosPolicy_copy_multicast_addresses",
                    DDS_LOG_SEQUENCE_SET_MAXIMUM_FAILED_sd, "multicast_receive_addresses", count);
        return;
    }
    DDS_Long next = 0;
    // The second bound keeps next inside the sequence and ends the loop once every counted slot is
    // filled.
    for (DDS_Long i = 0; i < peers && next < count; ++i) {
        if (multicastLocatorOf(DDS_StringSeq_get(&self->initial_peers, i), &d)) {
            char **slot = DDS_StringSeq_get_reference(&self->multicast_receive_addresses, next++);
            copyIntoOwned(slot, d.locator);
        }
    }
}

}  // namespace

extern "C" {

// The starting state has empty lists, accepts unknown peers and enables endpoint discovery. It
// names no peers; those come from DDS_DiscoveryQosPolicy_get_default.
void DDS_DiscoveryQosPolicy_initialize(DDS_DiscoveryQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_StringSeq_initialize(&self->enabled_transports);
    DDS_StringSeq_initialize(&self->initial_peers);
    DDS_StringSeq_initialize(&self->multicast_receive_addresses);
    self->metatraffic_transport_priority = 0;
    self->accept_unknown_peers = DDS_BOOLEAN_TRUE;
    self->enable_endpoint_discovery = DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_get_default(DDS_DiscoveryQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The sequences must be valid before the peer list is read into them, so this comes first.
    DDS_DiscoveryQosPolicy_initialize(self);
    // Any result other than OK leads to the built-in peers, so an unset variable with no file
    // still yields a usable list. When peers are found, none of the built-in ones is added.
    if (DDS_StringSeq_from_environment_variable_or_file(&self->initial_peers, DDS_DISCOVERY_PEERS_VARIABLE,
                                                        DDS_DISCOVERY_PEERS_VARIABLE, ',', ';') != DDS_RETCODE_OK) {
        char peers[3][64];
        // This peer also supplies the default receive address: copyMulticastAddresses finds 239 in
        // the multicast range, while the loopback peer below starts with 127 and is passed over.
        std::snprintf(peers[0], sizeof peers[0], "%s", "builtin.udpv4://239.255.0.1");
        std::snprintf(peers[1], sizeof peers[1], "%s://%s", DDS_TRANSPORTBUILTIN_UDPv4_ALIAS, "127.0.0.1");
        std::snprintf(peers[2], sizeof peers[2], "%s://", DDS_TRANSPORTBUILTIN_SHMEM_ALIAS);
        if (!DDS_StringSeq_set_maximum(&self->initial_peers, 3) || !DDS_StringSeq_set_length(&self->initial_peers, 3)) {
            QosLog_warn(DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd, "initial_peers", 3);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        for (DDS_Long i = 0; i < 3; ++i) {
            if (!copyIntoOwned(DDS_StringSeq_get_reference(&self->initial_peers, i), peers[i])) {
                QosLog_exception(DDS_LOG_STRING_COPY_FAILED);
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
        }
    }
    // Has to follow the peer list, from whichever source it came, because the receive addresses
    // are picked out of it.
    copyMulticastAddresses(self);
    return DDS_RETCODE_OK;
}

void DDS_DiscoveryQosPolicy_finalize(DDS_DiscoveryQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // A sequence that cannot be finalized is logged and the loop goes on, so the remaining ones
    // are still released.
    for (DDS_StringSeq *seq : {&self->enabled_transports, &self->initial_peers, &self->multicast_receive_addresses}) {
        if (!DDS_StringSeq_finalize(seq)) {
            QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
        }
    }
}

DDS_DiscoveryQosPolicy *DDS_DiscoveryQosPolicy_copy(DDS_DiscoveryQosPolicy *self, const DDS_DiscoveryQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    // Pairing each member with its name lets one loop copy all three lists and still say in the
    // log which one failed.
    const struct {
        DDS_StringSeq DDS_DiscoveryQosPolicy::*member;
        const char *name;
    } kSeqs[] = {{&DDS_DiscoveryQosPolicy::enabled_transports, "enabled_transports"},
                 {&DDS_DiscoveryQosPolicy::initial_peers, "initial_peers"},
                 {&DDS_DiscoveryQosPolicy::multicast_receive_addresses, "multicast_receive_addresses"}};
    for (const auto &s : kSeqs) {
        // A failure returns at once without undoing anything: lists earlier in the table already
        // hold the new values, while later ones and the plain fields below keep the old.
        if (DDS_StringSeq_copy(&(self->*s.member), &(from->*s.member)) == nullptr) {
            QosLog_exception(DDS_LOG_COPY_FAILURE_s, s.name);
            return nullptr;
        }
    }
    self->metatraffic_transport_priority = from->metatraffic_transport_priority;
    self->accept_unknown_peers = from->accept_unknown_peers;
    self->enable_endpoint_discovery = from->enable_endpoint_discovery;
    return self;
}

// Both records are read without a null test, so callers must pass valid pointers. The comparison
// stops at the first difference, and a report names that one alone.
DDS_Boolean DDS_DiscoveryQosPolicy_is_equalI(const DDS_DiscoveryQosPolicy *left, const DDS_DiscoveryQosPolicy *right,
                                             DDS_Boolean report) {
    const char *difference = nullptr;
    if (!stringSeqEq(left->enabled_transports, right->enabled_transports)) {
        difference = "enabled_transports";
    } else if (!stringSeqEq(left->multicast_receive_addresses, right->multicast_receive_addresses)) {
        difference = "multicast_receive_addresses";
    } else if (!stringSeqEq(left->initial_peers, right->initial_peers)) {
        difference = "initial_peers";
    } else if (left->metatraffic_transport_priority != right->metatraffic_transport_priority) {
        difference = "transport_priority";
    } else if (left->accept_unknown_peers != right->accept_unknown_peers) {
        difference = "accept_unknown_peers";
    } else if (left->enable_endpoint_discovery != right->enable_endpoint_discovery) {
        difference = "enable_endpoint_discovery";
    }
    // The message speaks of an immutable policy, so report suits a caller checking a change to an
    // existing entity. DDS_DiscoveryQosPolicy_equals passes false to compare silently.
    if (difference != nullptr && report) {
        QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, difference);
    }
    return toBoolean(difference == nullptr);
}

DDS_Boolean DDS_DiscoveryQosPolicy_equals(const DDS_DiscoveryQosPolicy *left, const DDS_DiscoveryQosPolicy *right) {
    return DDS_DiscoveryQosPolicy_is_equalI(left, right, DDS_BOOLEAN_FALSE);
}

DDS_Boolean DDS_DiscoveryQosPolicy_is_consistentI(const DDS_DiscoveryQosPolicy *self) {
    // The tests form one chain, so the first problem found is the one logged. Four receive
    // addresses are accepted and a fifth is refused.
    const char *failure = nullptr;
    if (DDS_StringSeq_contains_null_strings(&self->enabled_transports)) {
        failure = "enabled_transports (null string)";
    } else if (DDS_StringSeq_contains_empty_strings(&self->enabled_transports)) {
        failure = "enabled_transports (empty string)";
    } else if (DDS_StringSeq_contains_null_strings(&self->multicast_receive_addresses)) {
        failure = "multicast_receive_addresses (null string)";
    } else if (DDS_StringSeq_contains_empty_strings(&self->multicast_receive_addresses)) {
        failure = "multicast_receive_addresses (empty string)";
    } else if (DDS_StringSeq_get_length(&self->multicast_receive_addresses) > 4) {
        failure = "multicast_receive_addresses length";
    }
    if (failure != nullptr) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, failure);
        return DDS_BOOLEAN_FALSE;
    }
    // Initial peers are tested for null strings alone. An empty peer passes here and is turned
    // down later by DDS_DiscoveryQosPolicy_parsePeerDescriptorString.
    if (DDS_StringSeq_contains_null_strings(&self->initial_peers)) {
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s",
                                 "The initial_peers sequence cannot contain a null string.");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_DiscoveryQosPolicy_save(const DDS_DiscoveryQosPolicy *self, const DDS_DiscoveryQosPolicy *base,
                                 ZUVXMLSaveContext *ctx) {
    // The lambda turns the DDS_Boolean of the equality function into a bool for the element. When
    // the element tests false, nothing is written for this policy.
    SaveElement elem("discovery", self, base, ctx,
                     [](const auto *a, const auto *b) { return DDS_DiscoveryQosPolicy_equals(a, b) != 0; });
    if (!elem) {
        return;
    }
    using D = DDS_DiscoveryQosPolicy;
    // Without a base the list is written in full; with one it is written only if it differs, which
    // keeps inherited values out of the output.
    if (base == nullptr || !stringSeqEq(self->enabled_transports, base->enabled_transports)) {
        DDS_XMLHelper_save_string_seq("enabled_transports", &self->enabled_transports, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
    // Written without a comparison with the base, unlike the two other lists, and extended by any
    // additional peers from the context.
    saveInitialPeers(self->initial_peers, ctx);
    if (base == nullptr || !stringSeqEq(self->multicast_receive_addresses, base->multicast_receive_addresses)) {
        DDS_XMLHelper_save_string_seq("multicast_receive_addresses", &self->multicast_receive_addresses, nullptr,
                                      DDS_BOOLEAN_FALSE, ctx);
    }
    DDS_XMLHelper_save_long("metatraffic_transport_priority", self->metatraffic_transport_priority,
                            baseOf(base, &D::metatraffic_transport_priority), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_bool("accept_unknown_peers", self->accept_unknown_peers, baseOf(base, &D::accept_unknown_peers),
                            DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_bool("enable_endpoint_discovery", self->enable_endpoint_discovery,
                            baseOf(base, &D::enable_endpoint_discovery), DDS_BOOLEAN_FALSE, ctx);
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_enabled_transport_plugin_aliases(const DDS_StringSeq *enabledTransports,
                                                                            char *aliasList) {
    // Returns the converter's result without the extra log entry that aliasListOf makes. The
    // caller supplies a buffer of alias list size.
    return DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(aliasList, enabledTransports);
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_from_enabled_transport_plugin_aliases(DDS_StringSeq *enabledTransports,
                                                                              const char *aliasList) {
    return DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(enabledTransports, aliasList);
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_spdp_base_property(
    const DDS_DiscoveryQosPolicy *self, DISCSimpleParticipantDiscoveryBasePluginProperty *property) {
    if (nullConversionArguments(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Set before the conversion that can fail, so after an error the property may be partly filled
    // and should not be used.
    property->transportPriority = self->metatraffic_transport_priority;
    // The list is written directly into the core property, which the size assertion at the top of
    // the code makes possible.
    const DDS_ReturnCode_t rc = aliasListOf(self->enabled_transports, property->aliasList, __func__);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    property->acceptUnknownPeers = self->accept_unknown_peers;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_spdp_property(const DDS_DiscoveryQosPolicy *self,
                                                         DISCSimpleParticipantDiscoveryPluginProperty *property) {
    if (nullConversionArguments(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    property->participantStateWriter.transportPriority = self->metatraffic_transport_priority;
    property->participantProxyReader.transportPriority = self->metatraffic_transport_priority;
    // Converted once into a local buffer and then copied, so writer and reader receive identical
    // lists. On failure their lists stay untouched, though both priorities are already set.
    char aliases[DISC_ALIAS_LIST_SIZE];
    const DDS_ReturnCode_t rc = aliasListOf(self->enabled_transports, aliases, __func__);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    std::memcpy(property->participantStateWriter.aliasList, aliases, sizeof aliases);
    std::memcpy(property->participantProxyReader.aliasList, aliases, sizeof aliases);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_sedp_property(const DDS_DiscoveryQosPolicy *self,
                                                         DISCSimpleEndpointDiscoveryPluginProperty *property) {
    if (nullConversionArguments(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    char aliases[DISC_ALIAS_LIST_SIZE];
    // The conversion comes before any write, so a failure leaves all four endpoints as they were.
    const DDS_ReturnCode_t rc = aliasListOf(self->enabled_transports, aliases, __func__);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // The generic parameter lets one body serve the publication and subscription endpoints
    // whatever their types, as long as they have these two fields.
    auto set = [&](auto &endpoint) {
        std::memcpy(endpoint.aliasList, aliases, sizeof aliases);
        endpoint.transportPriority = self->metatraffic_transport_priority;
    };
    set(property->publicationWriter);
    set(property->publicationReader);
    set(property->subscriptionWriter);
    set(property->subscriptionReader);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parseParticipantPeerDescriptor(DDS_DiscoveryPeerDescriptor *d, const char *text,
                                                                       DDS_Long indexLimit) {
    // Without a separator the whole text is the locator, and the index range stays as the caller
    // set it. DDS_DiscoveryQosPolicy_parsePeerDescriptorString sets 0 to 4 beforehand; a direct
    // caller has to do the same.
    const char *at = std::strchr(text, DDS_DISCOVERY_PEER_DESCRIPTOR_SEPARATOR);
    if (at == nullptr) {
        return copyLocator(d, text, std::strlen(text), __func__) ? DDS_RETCODE_OK : DDS_RETCODE_BAD_PARAMETER;
    }
    const size_t prefixLength = static_cast<size_t>(at - text);
    // A prefix of 63 characters fits and 64 is refused. This returns the general error code, while
    // a malformed prefix returns a bad parameter.
    if (prefixLength > kPrefixMax) {
        QosLog_exception(ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, static_cast<int>(kPrefixMax),
                         static_cast<int>(prefixLength));
        return DDS_RETCODE_ERROR;
    }
    if (prefixLength > 0) {
        char prefix[kPrefixMax + 1];
        // The prefix is copied because parseIndexPrefix needs a terminated string, and in the text
        // it ends at the separator.
        std::memcpy(prefix, text, prefixLength);
        prefix[prefixLength] = '\0';
        if (!parseIndexPrefix(prefix, &d->min_participant_index, &d->max_participant_index)) {
            logError("DDS_DiscoveryQosPolicy_parseParticipantIndexDescriptor",
                     "%s: unrecognized participant id descriptor format. Expected: %s\n",
                     "DDS_DiscoveryQosPolicy_parseParticipantIndexDescriptor", "[id_max-id_min] || id");
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "parse participant index descriptor");
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    // With the separator the limit applies whether or not a prefix gave the
    // range: an empty prefix keeps 0 to 4, which the limit may cut.
    if (indexLimit > 0 && d->max_participant_index > indexLimit) {
        QosLog_exception(DDS_LOG_LOCATOR_PARTICIPANT_INDEX_LIMIT_TOO_HIGH_sd, text, indexLimit);
        d->min_participant_index = 0;
        d->max_participant_index = indexLimit;
    }
    return copyLocator(d, at + 1, std::strlen(at + 1), __func__) ? DDS_RETCODE_OK : DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parseRtpsPeerDescriptor(DDS_DiscoveryPeerDescriptor *d, const char *text) {
    // Searched from the right, so that an earlier separator inside the locator stays part of it
    // and only the last one introduces the port.
    const char *colon = std::strrchr(text, DDS_DISCOVERY_PEER_DESCRIPTOR_RTPS_PORT_SEPARATOR);
    if (colon == nullptr) {
        logError(__func__, "%s: RTPS peer descriptor must specify a port. Found: %s\n", __func__, text);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const char *portText = colon + 1;
    char *end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an old value
    // would make a good port look bad.
    errno = 0;
    const long long value = std::strtoll(portText, &end, 10);
    // Refuses an empty port, trailing characters and a number too large for the type. The range
    // test below then deals with values that were read in full.
    if (portText[0] == '\0' || end == nullptr || *end != '\0' || errno != 0) {
        QosLog_exception(ZUV_LOG_BAD_STRING_FORMAT_ss, "port descriptor ", portText);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The accepted ports run from 0 to 65534; 65535 is already out of range.
    if (value < 0 || value >= 0xffff) {
        QosLog_exception(ZUV_LOG_BAD_STRING_FORMAT_ss, "port out of range: ", portText);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    d->port = static_cast<DDS_Long>(value);
    // The port is kept in its own field and left out of the locator.
    // DDS_DiscoveryQosPolicy_appendLocatorPortString can join the two again.
    return copyLocator(d, text, static_cast<size_t>(colon - text), __func__) ? DDS_RETCODE_OK
                                                                             : DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parsePeerDescriptorString(DDS_DiscoveryPeerDescriptor *d, const char *text,
                                                                  DDS_Long indexLimit) {
    // The defaults are written before the text is looked at, so even a failed parse leaves no old
    // port, range or locator behind. A port of -1 means that none was given, which holds for every
    // participant index peer.
    d->port = -1;
    d->min_participant_index = 0;
    d->max_participant_index = 4;
    d->locator[0] = '\0';
    if (text == nullptr || text[0] == '\0') {
        QosLog_exception(ZUV_LOG_INVALID_s, "empty peer descriptor");
        return DDS_RETCODE_ERROR;
    }
    const char *at = std::strchr(text, DDS_DISCOVERY_PEER_DESCRIPTOR_SEPARATOR);
    DDS_ReturnCode_t rc;
    // An RTPS peer needs both the separator and the matching first four characters. A text that
    // starts the same way but has no separator is read as an ordinary locator.
    if (at != nullptr && std::strncmp(text, DDS_DISCOVERY_PEER_DESCRIPTOR_RTPS_STRING, 4) == 0) {
        d->kind = DDS_DISCOVERY_PEER_KIND_RTPS;
        // Only the part after the separator is passed on, while the participant parser gets the
        // whole text because it has to find its own prefix.
        rc = DDS_DiscoveryQosPolicy_parseRtpsPeerDescriptor(d, at + 1);
    } else {
        d->kind = DDS_DISCOVERY_PEER_KIND_PARTICIPANT_INDEX;
        rc = DDS_DiscoveryQosPolicy_parseParticipantPeerDescriptor(d, text, indexLimit);
    }
    // The inner parsers log the detail; this adds the complete descriptor so that the faulty peer
    // can be found in the list.
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_BAD_STRING_FORMAT_ss, "peer descriptor ", text);
    }
    return rc;
}

// Adds the port as text, so port 7400 appends ":7400". The port has to be set beforehand, because
// the -1 default would be appended just the same.
void DDS_DiscoveryQosPolicy_appendLocatorPortString(DDS_DiscoveryPeerDescriptor *d) {
    char port[128];
    std::snprintf(port, sizeof port, ":%d", d->port);
    // The bounded length keeps the scan inside the field even if no terminator is found.
    const size_t used = strnlen(d->locator, sizeof d->locator);
    // The field holds DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH characters and
    // the terminator: a locator that cannot take the port is left as it is.
    if (used + std::strlen(port) > DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH) {
        logError(__func__, "%s: locator string too long: %s\n", __func__, d->locator);
        return;
    }
    ZUVOsapiUtility_strcat(d->locator, DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH, port);
}

// The first RTPS peer ends the search, so peers after it are not parsed. A peer that cannot be
// parsed before that point also ends it with false, which callers can tell from "none found" only
// by the log.
DDS_Boolean DDS_DiscoveryQosPolicy_initialPeersContainsRtpsPeer(const DDS_DiscoveryQosPolicy *self,
                                                                DDS_Long indexLimit) {
    DDS_DiscoveryPeerDescriptor d;
    const DDS_Long peers = DDS_StringSeq_get_length(&self->initial_peers);
    for (DDS_Long i = 0; i < peers; ++i) {
        const char *peer = DDS_StringSeq_get(&self->initial_peers, i);
        if (DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, peer, indexLimit) != DDS_RETCODE_OK) {
            // A null peer is logged as an empty string, because a null argument for %s is
            // undefined.
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "initial peer %s", peer != nullptr ? peer : "");
            return DDS_BOOLEAN_FALSE;
        }
        if (d.kind == DDS_DISCOVERY_PEER_KIND_RTPS) {
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_unicast_locators(const DDS_StringSeq *enabledTransports, PRESLocator *list,
                                                            DDS_Long *count, char *aliasList,
                                                            const DDS_RtpsWellKnownPorts_t *ports, DDS_Long max,
                                                            DDS_Long domainId, DDS_Long participantIndex,
                                                            const ZUVNetioConfigurator *configurator) {
    // The unicast port is computed from the participant index, so a negative index, one not yet
    // settled, cannot be used. The count is left unset on this path.
    if (participantIndex < 0) {
        QosLog_exception(DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_ERROR;
    }
    *count = 0;
    // The initializer zeroes the whole array, so the copy below has defined content even when the
    // conversion fails.
    char aliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    const DDS_ReturnCode_t rc = aliasListOf(*enabledTransports, aliases, __func__);
    // Copied before the result is tested, so a caller that asked for the list gets it on failure
    // as well. Its buffer must have the full alias list size, since all of it is written.
    if (aliasList != nullptr) {
        std::memcpy(aliasList, aliases, sizeof aliases);
    }
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    DDS_Long port = 0;
    if (!DDS_RtpsWellKnownPorts_get_builtin_unicast_port(ports, domainId, participantIndex, &port)) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "discovery unicast port");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    int excess = 0;
    char used[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    if (!ZUVNetioConfigurator_populateUnicastLocators(configurator, list, count, max, static_cast<uint32_t>(port), "",
                                                      aliases, &excess, used, sizeof used)) {
        QosLog_exception(DDS_LOG_UNICAST_TRANSPORT_LOCATORS_ss, aliases, used);
        return DDS_RETCODE_ERROR;
    }
    // Too many locators is a warning and the call still succeeds. Finding none is worth a warning
    // only when transports were enabled; an empty transport list passes quietly.
    if (excess) {
        QosLog_warn(DDS_LOG_EXCESS_UNICAST_TRANSPORT_LOCATORS_dss, max, aliases, used);
    } else if (*count == 0 && DDS_StringSeq_get_length(enabledTransports) > 0) {
        QosLog_warn(DDS_LOG_NO_UNICAST_TRANSPORT_LOCATORS_ss, aliases, used);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_multicast_locators(const DDS_DiscoveryQosPolicy *self, PRESLocator *list,
                                                              DDS_Long *count, char *aliasList,
                                                              const DDS_RtpsWellKnownPorts_t *ports, DDS_Long max,
                                                              DDS_Long domainId,
                                                              const ZUVNetioConfigurator *configurator) {
    *count = 0;
    char aliases[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    const DDS_ReturnCode_t rc = aliasListOf(self->enabled_transports, aliases, __func__);
    if (aliasList != nullptr) {
        std::memcpy(aliasList, aliases, sizeof aliases);
    }
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    DDS_Long port = 0;
    // The multicast port takes the domain but no participant index, so participants of one domain
    // that use the same port settings share it. It serves every address in the loop below.
    if (!DDS_RtpsWellKnownPorts_get_builtin_multicast_port(ports, domainId, &port)) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "discovery multicast port");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_Long addresses = DDS_StringSeq_get_length(&self->multicast_receive_addresses);
    for (DDS_Long i = 0; i < addresses; ++i) {
        const char *address = DDS_StringSeq_get(&self->multicast_receive_addresses, i);
        // The count runs on across all addresses, so the earlier value is needed to see whether
        // this address added anything. If it was 2 and is still 2 afterwards, no enabled transport
        // took the address.
        const DDS_Long before = *count;
        int excess = 0;
        if (!ZUVNetioConfigurator_populateLocatorsFromLocatorString(
                configurator, list, count, max, address, static_cast<uint32_t>(port), "", aliases, &excess)) {
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "Locators for multicast peer %s.", address);
            return DDS_RETCODE_ERROR;
        }
        // The list is full, so the loop ends with success and the remaining addresses are not
        // tried. Locators gathered so far stay in the list.
        if (excess) {
            QosLog_warnTemplate(ZUV_LOG_IGNORE_TEMPLATE,
                                "Too many multicast locators (>%d) for peer %s, some will be ignored.", max, address);
            return DDS_RETCODE_OK;
        }
        if (*count == before) {
            QosLog_warnTemplate(ZUV_LOG_IGNORE_TEMPLATE,
                                "None of the enabled transports can send to multicast peer %s.", address);
        }
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
