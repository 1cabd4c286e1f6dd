// What participant and endpoint discovery carry, and their parameter-list
// payloads (PL_CDR_LE, encapsulation header first).  Decoding checks every
// value against the payload and refuses what the matching rules could not
// read.
#ifndef QOLVCORE_DISC_DISCOVERY_DATA_H
#define QOLVCORE_DISC_DISCOVERY_DATA_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/content_filter_property.h"
#include "disc/described_parameters.h"
#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"
#include "qolvcore/ntp_time.h"

namespace zuv::disc {

struct ParticipantAnnouncement {
    PRESGuid guid{};        // the participant's (entity 0x1c1)
    int32_t domainId = -1;  // -1: not told
    std::string domainTag;
    ZUVNtpTime leaseDuration{100, 0};
    uint32_t builtinEndpoints = 0;
    uint8_t protocolVersion[2] = {};  // major, minor; 0.0: not told
    uint8_t vendor[2] = {};
    std::vector<PRESLocator> defaultUnicast;
    std::vector<PRESLocator> metatrafficUnicast;
    std::vector<PRESLocator> metatrafficMulticast;
    std::vector<uint8_t> userData;  // at most kMaxUserData octets are announced
    // How the participant describes itself (a discovery plug-in of the
    // application may assert the same of a participant).
    std::optional<std::string> name;
    std::optional<std::string> roleName;
    std::vector<std::pair<std::string, std::string>> properties;  // name, value; the propagated ones
    std::string partition;                                        // names joined by ','
    uint8_t productVersion[4] = {};
    std::vector<PRESTransportInfo> transportInfo;
    uint32_t vendorBuiltinEndpoints = 0;
    // A secure participant's identity and permissions tokens, each the
    // body of its parameter (a data holder in CDR of the list's byte
    // order, padded to 4), and its security info words (valid only with
    // the top bit set).  Empty and 0 for a participant without security.
    std::vector<uint8_t> identityToken;
    std::vector<uint8_t> permissionsToken;
    bool tokensLittleEndian = true;
    uint32_t securityAttributes = 0;
    uint32_t securityPluginAttributes = 0;
};

// The most user data one parameter carries (its length is 16 bits).
constexpr size_t kMaxUserData = 0xffff - 4 - 3;

// The last presentation access scope: a reader asks for the highest its
// writers offer.
constexpr int32_t kHighestOfferedAccessScope = 3;

// The policies of an endpoint that matching reads, in the core's numbers
// (which are the wire's).
struct EndpointAnnouncement {
    PRESGuid guid{};
    PRESGuid participant{};
    bool writer = true;
    std::string topicName;
    std::string typeName;
    std::vector<std::string> partitions;
    int32_t reliability = 1;  // 1 best effort, 2 reliable
    ZUVNtpTime maxBlockingTime{0, 429496730u};
    int32_t durability = 0;
    ZUVNtpTime deadline = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    ZUVNtpTime latencyBudget{0, 0};
    int32_t livelinessKind = 0;
    ZUVNtpTime livelinessLease = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    int32_t ownership = 0;
    int32_t ownershipStrength = 0;
    int32_t destinationOrder = 0;
    int32_t presentationScope = 0;  // instance, topic, group or (a reader's) kHighestOfferedAccessScope
    bool coherentAccess = false;
    bool orderedAccess = false;
    int32_t historyKind = 0;
    int32_t historyDepth = 1;
    std::vector<int16_t> representations;  // empty: XCDR alone
    std::vector<PRESLocator> unicast;      // empty: the participant's
    // Its participant's implementation reads the instance of a dispose or
    // unregister from the key hash alone (known from the vendor; never
    // announced).
    bool keyByHash = false;
    // A content-filtered reader's filter (none: it takes every sample).
    std::optional<ContentFilterProperty> contentFilter;
    // What the endpoint's topic asks of security (its access control's
    // word and the plug-in's own); both 0 without security.
    uint32_t securityAttributes = 0;
    uint32_t securityPluginAttributes = 0;
    // What the built-in topics show of it besides.
    EndpointDetails details;
};

std::vector<uint8_t> encodeParticipant(const ParticipantAnnouncement &participant);
bool decodeParticipant(const uint8_t *payload, size_t size, ParticipantAnnouncement *out);
std::vector<uint8_t> encodeEndpoint(const EndpointAnnouncement &endpoint);
// writer: the announcement came from the publications writer.
bool decodeEndpoint(const uint8_t *payload, size_t size, bool writer, EndpointAnnouncement *out);
// The payload of a disposed instance: its key (the GUID parameter alone).
std::vector<uint8_t> encodeKey(uint16_t parameterId, const PRESGuid &guid);
// The GUID a key payload (or a whole announcement) names.
bool decodeKey(const uint8_t *payload, size_t size, uint16_t parameterId, PRESGuid *out);
// A GUID's 16 octets, the key hash of discovery data.
void keyHashOf(const PRESGuid &guid, uint8_t hash[16]);

}  // namespace zuv::disc

#endif
