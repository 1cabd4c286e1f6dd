// Encoding and decoding the payloads of participant and endpoint
// discovery.
#include "disc/discovery_data.h"

#include <algorithm>

#include "disc/wire_values.h"
#include "mig/parameter_list.h"
#include "mig/rtps_wire.h"

namespace zuv::disc {

namespace {

using mig::Parameter;
using mig::ParameterListReader;
using mig::ParameterListWriter;
using mig::ValueReader;

// The second octet carries the byte order that listOf reads back: 0x03 for little-endian as here,
// 0x02 for big-endian. The last two octets are the header's options, written as zero and not
// checked on decoding.
constexpr uint8_t kPlCdrLe[4] = {0x00, 0x03, 0x00, 0x00};

// Each encoder starts from this header and lets its ParameterListWriter append to the same vector,
// so the parameters begin at octet 4, where the decoders start reading.
std::vector<uint8_t> begin() { return std::vector<uint8_t>(kPlCdrLe, kPlCdrLe + 4); }

// The list of a payload: PL_CDR_LE or PL_CDR_BE only.
bool listOf(const uint8_t *payload, size_t size, bool *little) {
    // Eight octets are the header plus one bare parameter header, the least a list with its
    // sentinel can take. The decoders rely on this check when they pass payload + 4 and size - 4
    // on, since a smaller size could wrap around.
    if (payload == nullptr || size < 8 || payload[0] != 0x00 || (payload[1] != 0x02 && payload[1] != 0x03)) {
        return false;
    }
    *little = payload[1] == 0x03;
    return true;
}

// One parameter is written per locator, all under the same id, and the decoders append each one
// they meet, so the order is kept. An empty list writes nothing and is read back as empty.
void putLocators(ParameterListWriter &w, uint16_t id, const std::vector<PRESLocator> &locators) {
    for (const PRESLocator &l : locators) w.locator(id, l);
}

// Every announcement says which protocol version and vendor wrote it.
void putProtocolAndVendor(ParameterListWriter &w) {
    w.open(mig::kPidProtocolVersion);
    w.u8(mig::kProtocolMajor);
    w.u8(mig::kProtocolMinor);
    w.close();
    w.open(mig::kPidVendorId);
    w.u8(mig::kVendorId[0]);
    w.u8(mig::kVendorId[1]);
    w.close();
}

// A sequence of octets: its length, then the octets.
bool readOctetSequence(ValueReader &r, std::vector<uint8_t> *out) {
    uint32_t length = 0;
    // The length is compared with what is left of the parameter before anything is allocated. A
    // parameter of 12 octets that claims 4000000000 is thus refused here, because only 8 remain
    // after the length word.
    if (!r.u32(&length) || length > r.remaining()) return false;
    std::vector<uint8_t> octets(length);
    // A zero length is valid and gives an empty result; the read is skipped because data() of an
    // empty vector may be null.
    if (length > 0 && !r.octets(octets.data(), length)) return false;
    *out = std::move(octets);
    return true;
}

}  // namespace

// The most significant octet of each word goes first, whatever the byte order of the host. An
// objectId of 0x000001c1 puts 00 00 01 c1 into hash[12] to hash[15].
void keyHashOf(const PRESGuid &guid, uint8_t hash[16]) {
    const uint32_t words[4] = {guid.hostId, guid.appId, guid.instanceId, guid.objectId};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) hash[4 * w + b] = uint8_t(words[w] >> (24 - 8 * b));
    }
}

// ---- Participants ---------------------------------------------------------------------------

namespace {

// Copies the self-description out for putParticipantDetails. It must list the same fields as
// takeDetails below: one missing here is not announced, one missing there is lost on decoding.
ParticipantDetails detailsOf(const ParticipantAnnouncement &p) {
    ParticipantDetails d;
    d.name = p.name;
    d.roleName = p.roleName;
    d.properties = p.properties;
    d.partition = p.partition;
    std::copy(p.productVersion, p.productVersion + 4, d.productVersion);
    d.transportInfo = p.transportInfo;
    d.vendorBuiltinEndpoints = p.vendorBuiltinEndpoints;
    return d;
}

// The strings and vectors are moved, so the details passed in are spent afterwards. Each field is
// overwritten, also with an empty value.
void takeDetails(ParticipantDetails &&d, ParticipantAnnouncement *p) {
    p->name = std::move(d.name);
    p->roleName = std::move(d.roleName);
    p->properties = std::move(d.properties);
    p->partition = std::move(d.partition);
    std::copy(d.productVersion, d.productVersion + 4, p->productVersion);
    p->transportInfo = std::move(d.transportInfo);
    p->vendorBuiltinEndpoints = d.vendorBuiltinEndpoints;
}

// The tokens as they were announced (a list is written little-endian:
// tokens read from a big-endian one are not written again), then the
// security info.
void putParticipantSecurity(ParameterListWriter &w, const ParticipantAnnouncement &p) {
    const auto token = [&w](uint16_t id, const std::vector<uint8_t> &body) {
        // The parameter length has 16 bits and 0xfffc (65532) is the largest multiple of four it
        // can hold. A token that is empty or longer is left out whole, and the caller is not told.
        if (body.empty() || body.size() > 0xfffc) return;  // what one parameter holds
        w.open(id);
        w.octets(body.data(), body.size());
        w.close();
    };
    if (p.tokensLittleEndian) {
        token(mig::kPidIdentityToken, p.identityToken);
        token(mig::kPidPermissionsToken, p.permissionsToken);
    }
    // Either word being non-zero writes both, because decodeParticipant refuses a security info
    // parameter that lacks the second one.
    if (p.securityAttributes != 0 || p.securityPluginAttributes != 0) {
        w.open(mig::kPidParticipantSecurityInfo);
        w.u32(p.securityAttributes);
        w.u32(p.securityPluginAttributes);
        w.close();
    }
}

}  // namespace

// Values that are unset are left out, and the decoder's defaults then stand for them. The vendor
// and protocol version written are this implementation's constants; p.vendor and p.protocolVersion
// hold what was read from a remote participant and play no part here.
std::vector<uint8_t> encodeParticipant(const ParticipantAnnouncement &p) {
    std::vector<uint8_t> out = begin();
    ParameterListWriter w(&out);
    putProtocolAndVendor(w);
    w.guid(mig::kPidParticipantGuid, p.guid);
    w.word(mig::kPidBuiltinEndpointSet, p.builtinEndpoints);
    putWireDurationParameter(w, mig::kPidParticipantLeaseDuration, p.leaseDuration);
    // A negative id means "not told" and has no form on the wire. Without the parameter,
    // decodeParticipant keeps its default of -1.
    if (p.domainId >= 0) w.word(mig::kPidDomainId, uint32_t(p.domainId));
    if (!p.domainTag.empty()) w.stringParameter(mig::kPidDomainTag, p.domainTag);
    putLocators(w, mig::kPidDefaultUnicastLocator, p.defaultUnicast);
    putLocators(w, mig::kPidMetatrafficUnicastLocator, p.metatrafficUnicast);
    putLocators(w, mig::kPidMetatrafficMulticastLocator, p.metatrafficMulticast);
    // kMaxUserData is 65528, which with the 4-octet length word makes 65532 and still fits the
    // 16-bit parameter length. Longer user data is dropped whole rather than cut short.
    if (!p.userData.empty() && p.userData.size() <= kMaxUserData) {
        w.open(mig::kPidUserData);
        w.u32(uint32_t(p.userData.size()));
        w.octets(p.userData.data(), p.userData.size());
        w.close();
    }
    putParticipantDetails(w, detailsOf(p));
    putParticipantSecurity(w, p);
    w.sentinel();
    return out;
}

// Everything is gathered in a local announcement and moved to *out only after the last check, so a
// refused payload leaves *out as it was.
bool decodeParticipant(const uint8_t *payload, size_t size, ParticipantAnnouncement *out) {
    bool little = true;
    if (!listOf(payload, size, &little)) return false;
    ParticipantAnnouncement p;
    bool hasGuid = false;
    ParameterListReader list(payload + 4, size - 4, little);
    Parameter q;
    DetailReader described(little);
    ParticipantDetails details;
    bool toldVendor = false;
    while (list.next(&q)) {
        // The detail reader sees each parameter first, and what it takes does not reach the
        // switch. Its work is completed by finish() after the loop, since the vendor id may come
        // later in the list than the parameters that depend on it.
        if (described.take(q, &details)) continue;
        ValueReader r(q.value, q.length, little);
        PRESLocator l{};
        switch (q.id) {
            // A GUID that cannot be read does not end the loop, but it clears hasGuid, so the
            // check after the loop refuses the list unless a later GUID parameter is readable.
            case mig::kPidParticipantGuid: hasGuid = mig::readGuid(q, &p.guid); break;
            case mig::kPidBuiltinEndpointSet:
                if (!r.u32(&p.builtinEndpoints)) return false;
                break;
            case mig::kPidParticipantLeaseDuration:
                if (!readWireDuration(r, &p.leaseDuration)) return false;
                break;
            case mig::kPidDomainId: {
                uint32_t id = 0;
                if (!r.u32(&id)) return false;
                p.domainId = int32_t(id);
                break;
            }
            case mig::kPidDomainTag:
                if (!r.string(&p.domainTag)) return false;
                break;
            case mig::kPidVendorId:
                if (!r.octets(p.vendor, 2)) return false;
                toldVendor = true;
                break;
            case mig::kPidProtocolVersion:
                if (!r.octets(p.protocolVersion, 2)) return false;
                break;
            case mig::kPidDefaultUnicastLocator:
                // A locator that cannot be read is skipped and the rest of the announcement still
                // counts, unlike the single values above, where a failed read refuses the whole
                // payload.
                if (mig::readLocator(q, little, &l)) p.defaultUnicast.push_back(l);
                break;
            case mig::kPidMetatrafficUnicastLocator:
                if (mig::readLocator(q, little, &l)) p.metatrafficUnicast.push_back(l);
                break;
            case mig::kPidMetatrafficMulticastLocator:
                if (mig::readLocator(q, little, &l)) p.metatrafficMulticast.push_back(l);
                break;
            case mig::kPidUserData:
                if (!readOctetSequence(r, &p.userData)) return false;
                break;
            // The body is kept exactly as received, in the byte order of the list. That is why
            // tokensLittleEndian is recorded below: putParticipantSecurity writes tokens again
            // only when they are little-endian.
            case mig::kPidIdentityToken: p.identityToken.assign(q.value, q.value + q.length); break;
            case mig::kPidPermissionsToken: p.permissionsToken.assign(q.value, q.value + q.length); break;
            case mig::kPidParticipantSecurityInfo:
                if (!r.u32(&p.securityAttributes) || !r.u32(&p.securityPluginAttributes)) return false;
                break;
            default:
                // An unknown parameter is normally ignored. It refuses the list only when its id
                // has the must-understand bit without the vendor-specific bit, as the latter ids
                // mean something only to the vendor that defined them.
                if ((q.id & mig::kPidMustUnderstand) != 0 && (q.id & mig::kPidVendorSpecific) == 0) return false;
                break;
        }
    }
    // The loop also ends when the list is damaged, so malformed() has to be asked before the
    // values read so far may be used.
    if (list.malformed() || !hasGuid || p.guid.objectId != mig::kEntityParticipant) return false;
    p.tokensLittleEndian = little;
    // Vendor-specific parameters of a list that does not say who wrote it
    // are nobody's to read.
    const uint8_t unknown[2] = {0xff, 0xff};
    described.finish(toldVendor ? p.vendor : unknown, &details);
    takeDetails(std::move(details), &p);
    *out = std::move(p);
    return true;
}

// ---- Endpoints -----------------------------------------------------------------------------------

std::vector<uint8_t> encodeEndpoint(const EndpointAnnouncement &e) {
    std::vector<uint8_t> out = begin();
    ParameterListWriter w(&out);
    w.guid(mig::kPidEndpointGuid, e.guid);
    // Written for other readers of the list; decodeEndpoint replaces the value it reads here with
    // one derived from the endpoint's own GUID.
    w.guid(mig::kPidParticipantGuid, e.participant);
    putProtocolAndVendor(w);
    w.stringParameter(mig::kPidTopicName, e.topicName);
    w.stringParameter(mig::kPidTypeName, e.typeName);
    // The kind takes 4 octets and the duration 8, which gives the 12 that readPolicy looks for
    // before it reads the duration. Liveliness below has the same layout.
    w.open(mig::kPidReliability);
    w.i32(e.reliability);
    putWireDuration(w, e.maxBlockingTime);
    w.close();
    w.word(mig::kPidDurability, uint32_t(e.durability));
    putWireDurationParameter(w, mig::kPidDeadline, e.deadline);
    putWireDurationParameter(w, mig::kPidLatencyBudget, e.latencyBudget);
    w.open(mig::kPidLiveliness);
    w.i32(e.livelinessKind);
    putWireDuration(w, e.livelinessLease);
    w.close();
    w.word(mig::kPidOwnership, uint32_t(e.ownership));
    // Strength belongs to writers alone, as the content filter further down belongs to readers
    // alone.
    if (e.writer) w.word(mig::kPidOwnershipStrength, uint32_t(e.ownershipStrength));
    w.word(mig::kPidDestinationOrder, uint32_t(e.destinationOrder));
    w.open(mig::kPidPresentation);
    w.i32(e.presentationScope);
    w.u8(e.coherentAccess ? 1 : 0);
    w.u8(e.orderedAccess ? 1 : 0);
    w.close();
    w.open(mig::kPidHistory);
    w.i32(e.historyKind);
    w.i32(e.historyDepth);
    w.close();
    if (!e.partitions.empty()) {
        w.open(mig::kPidPartition);
        w.u32(uint32_t(e.partitions.size()));
        for (const std::string &p : e.partitions) w.string(p);
        w.close();
    }
    // An absent parameter and an empty list mean the same to the receiver, XCDR alone, so an empty
    // list is not written.
    if (!e.representations.empty()) {
        w.open(mig::kPidDataRepresentation);
        w.u32(uint32_t(e.representations.size()));
        for (int16_t r : e.representations) w.u16(uint16_t(r));
        w.close();
    }
    putLocators(w, mig::kPidUnicastLocator, e.unicast);
    if (!e.writer && e.contentFilter.has_value()) putContentFilterProperty(w, *e.contentFilter);
    if (e.securityAttributes != 0) {
        w.open(mig::kPidEndpointSecurityInfo);
        w.u32(e.securityAttributes);
        w.u32(e.securityPluginAttributes);
        w.close();
    }
    putEndpointDetails(w, e.details, e.guid, e.writer);
    w.sentinel();
    return out;
}

namespace {

// Applies one parameter to the endpoint; false makes decodeEndpoint refuse the whole announcement.
// A repeated policy replaces the earlier value, while unicast locators add up. The writer flag of
// *e must be set before the first call, because the content filter case depends on it.
bool readPolicy(const Parameter &q, bool little, EndpointAnnouncement *e) {
    ValueReader r(q.value, q.length, little);
    uint32_t word = 0;
    switch (q.id) {
        case mig::kPidTopicName: return r.string(&e->topicName);
        case mig::kPidTypeName: return r.string(&e->typeName);
        case mig::kPidReliability:
            if (!r.i32(&e->reliability) || (e->reliability != 1 && e->reliability != 2)) return false;
            // A parameter with the kind alone is accepted and leaves the default blocking time,
            // whose fraction 429496730 of 2^32 is about 0.1 seconds.
            return q.length < 12 || readWireDuration(r, &e->maxBlockingTime);
        case mig::kPidDurability:
            // Reading the value as unsigned lets one comparison cover both ends of the range: -1
            // on the wire arrives as 4294967295 and is refused like 4.
            if (!r.u32(&word) || word > 3) return false;
            e->durability = int32_t(word);
            return true;
        case mig::kPidDeadline: return readWireDuration(r, &e->deadline);
        case mig::kPidLatencyBudget: return readWireDuration(r, &e->latencyBudget);
        case mig::kPidLiveliness:
            if (!r.i32(&e->livelinessKind) || e->livelinessKind < 0 || e->livelinessKind > 2) return false;
            return q.length < 12 || readWireDuration(r, &e->livelinessLease);
        case mig::kPidOwnership:
            if (!r.u32(&word) || word > 1) return false;
            e->ownership = int32_t(word);
            return true;
        case mig::kPidOwnershipStrength: return r.i32(&e->ownershipStrength);
        case mig::kPidDestinationOrder:
            if (!r.u32(&word) || word > 1) return false;
            e->destinationOrder = int32_t(word);
            return true;
        case mig::kPidPresentation: {
            uint8_t coherent = 0;
            uint8_t ordered = 0;
            if (!r.i32(&e->presentationScope) || !r.u8(&coherent) || !r.u8(&ordered)) return false;
            e->coherentAccess = coherent != 0;
            e->orderedAccess = ordered != 0;
            // Every scope a local endpoint may hold, a reader's "highest offered" included.
            return e->presentationScope >= 0 && e->presentationScope <= kHighestOfferedAccessScope;
        }
        case mig::kPidHistory: return r.i32(&e->historyKind) && r.i32(&e->historyDepth);
        case mig::kPidPartition: {
            uint32_t count = 0;
            // Each name needs at least 5 octets, a 4-octet length and the terminating zero, so 20
            // remaining octets allow at most 4 names. An impossible count is refused before the
            // loop starts.
            if (!r.u32(&count) || count > r.remaining() / 5) return false;
            e->partitions.clear();
            for (uint32_t i = 0; i < count; ++i) {
                std::string name;
                if (!r.string(&name)) return false;
                e->partitions.push_back(std::move(name));
            }
            return true;
        }
        case mig::kPidDataRepresentation: return readWireRepresentations(r, &e->representations);
        case mig::kPidUnicastLocator: {
            PRESLocator l{};
            if (mig::readLocator(q, little, &l)) e->unicast.push_back(l);
            return true;
        }
        case mig::kPidEndpointSecurityInfo: return r.u32(&e->securityAttributes) && r.u32(&e->securityPluginAttributes);
        case mig::kPidContentFilterProperty: {
            // One that does not hold together is skipped, never trusted.
            ContentFilterProperty filter;
            if (!e->writer && readContentFilterProperty(q, little, &filter)) e->contentFilter = std::move(filter);
            return true;
        }
        case mig::kPidEndpointGuid: return mig::readGuid(q, &e->guid);
        case mig::kPidParticipantGuid: return mig::readGuid(q, &e->participant);
        default:
            // A policy this system must understand and does not: refused.
            return (q.id & mig::kPidMustUnderstand) == 0 || (q.id & mig::kPidVendorSpecific) != 0;
    }
}

}  // namespace

// The caller's writer flag decides three things: the default reliability, whether a content filter
// is read, and which kind of entity the GUID must name. As in decodeParticipant, *out changes only
// on success.
bool decodeEndpoint(const uint8_t *payload, size_t size, bool writer, EndpointAnnouncement *out) {
    bool little = true;
    if (!listOf(payload, size, &little)) return false;
    EndpointAnnouncement e;
    e.writer = writer;
    // Absent reliability: writers are reliable, readers best effort.
    e.reliability = writer ? 2 : 1;
    ParameterListReader list(payload + 4, size - 4, little);
    Parameter q;
    DetailReader described(little);
    uint8_t vendor[2] = {0xff, 0xff};
    while (list.next(&q)) {
        // The vendor is only noted here and the parameter goes on through the calls below. If none
        // is found, ff ff remains and finish() gets the same unknown vendor that decodeParticipant
        // uses.
        if (q.id == mig::kPidVendorId && q.length >= 2) std::copy(q.value, q.value + 2, vendor);
        if (described.take(q, &e.details)) continue;
        if (!readPolicy(q, little, &e)) return false;
    }
    // Matching needs both names, and neither has a default, so an announcement without one of them
    // is refused.
    if (list.malformed() || e.topicName.empty() || e.typeName.empty()) return false;
    described.finish(vendor, &e.details);
    // The entity kind in the GUID has to agree with the announcement's source: a reader's GUID
    // among the publications is refused.
    const bool kindFits = writer ? mig::isWriterEntity(e.guid.objectId) : mig::isReaderEntity(e.guid.objectId);
    if (!kindFits) return false;
    // The endpoint belongs to the participant its GUID prefix names.
    e.participant = PRESGuid{e.guid.hostId, e.guid.appId, e.guid.instanceId, mig::kEntityParticipant};
    *out = std::move(e);
    return true;
}

// The list holds the GUID parameter alone, without version or vendor: 4 octets of header, 20 for
// the parameter and 4 for the sentinel, 28 in all.
std::vector<uint8_t> encodeKey(uint16_t parameterId, const PRESGuid &guid) {
    std::vector<uint8_t> out = begin();
    ParameterListWriter w(&out);
    w.guid(parameterId, guid);
    w.sentinel();
    return out;
}

// Parameters with other ids are passed over, even those marked must-understand, which lets a whole
// announcement serve as a key. The parameter id tells which GUID is wanted, the participant's or
// the endpoint's.
bool decodeKey(const uint8_t *payload, size_t size, uint16_t parameterId, PRESGuid *out) {
    bool little = true;
    if (!listOf(payload, size, &little)) return false;
    ParameterListReader list(payload + 4, size - 4, little);
    Parameter q;
    bool found = false;
    while (list.next(&q)) {
        // The GUID is read straight into *out, so *out may have changed even when the result is
        // false, for instance when the list proves malformed further on. If the id occurs twice,
        // the last one decides.
        if (q.id == parameterId) found = mig::readGuid(q, out);
    }
    return found && !list.malformed();
}

}  // namespace zuv::disc
