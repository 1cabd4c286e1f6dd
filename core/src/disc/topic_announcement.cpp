// Encoding and decoding topic announcements.
#include "disc/topic_announcement.h"

#include "disc/described_parameters.h"
#include "disc/wire_values.h"
#include "mig/parameter_list.h"
#include "mig/rtps_wire.h"

namespace zuv::disc {

namespace {

using mig::Parameter;
using mig::ParameterListWriter;
using mig::ValueReader;

// Turns a TopicAnnouncement into a parameter list and back. encodeTopic writes the header,
// identity, names and policies, then the optional topic data and representations, and closes with
// the sentinel. decodeTopic fills a local announcement parameter by parameter and moves it to the
// caller at the end, so a refused payload leaves the output untouched. Vendor parameters are set
// aside until the whole list has been read, because they count only under this system's vendor id.
bool readKind(ValueReader &r, int32_t most, int32_t *out) {
    uint32_t kind = 0;
    // The comparison is unsigned, so a negative value is refused too: -1 arrives as 0xffffffff,
    // which is above a limit of 3. The output is not written on failure.
    if (!r.u32(&kind) || kind > uint32_t(most)) return false;
    *out = int32_t(kind);
    return true;
}

// Writes the QoS in the layout the two policy readers expect; a change of field order here needs
// the same change there.
void putPolicies(ParameterListWriter &w, const TopicAnnouncement &t) {
    w.word(mig::kPidDurability, uint32_t(t.durability));
    putDurabilityService(w, t.durabilityService);
    putWireDurationParameter(w, mig::kPidDeadline, t.deadline);
    putWireDurationParameter(w, mig::kPidLatencyBudget, t.latencyBudget);
    w.open(mig::kPidLiveliness);
    w.i32(t.livelinessKind);
    putWireDuration(w, t.livelinessLease);
    w.close();
    w.open(mig::kPidReliability);
    w.i32(t.reliability);
    putWireDuration(w, t.maxBlockingTime);
    w.close();
    // Left out when zero, since the reader's default is zero as well. The liveliness assertions
    // below follow the same rule.
    if (t.transportPriority != 0) w.word(kPidTransportPriority, uint32_t(t.transportPriority));
    putWireDurationParameter(w, kPidLifespan, t.lifespan);
    w.word(mig::kPidDestinationOrder, uint32_t(t.destinationOrder));
    w.open(mig::kPidHistory);
    w.i32(t.historyKind);
    w.i32(t.historyDepth);
    w.close();
    w.open(mig::kPidResourceLimits);
    w.i32(t.maxSamples);
    w.i32(t.maxInstances);
    w.i32(t.maxSamplesPerInstance);
    w.close();
    w.word(mig::kPidOwnership, uint32_t(t.ownership));
    if (t.livelinessAssertions != 0) w.word(kPidLivelinessAssertions, uint32_t(t.livelinessAssertions));
    w.open(kPidDestinationOrderScope);
    w.i32(t.destinationOrderScope);
    putWireDuration(w, t.sourceTimestampTolerance);
    w.close();
}

// This system's own parameters, read once the list said who wrote it.
bool readTopicVendorPolicy(const Parameter &q, bool little, TopicAnnouncement *t) {
    ValueReader r(q.value, q.length, little);
    switch (q.id) {
        case kPidLivelinessAssertions: return r.i32(&t->livelinessAssertions);
        case kPidDestinationOrderScope: {
            int32_t scope = 0;
            ZUVNtpTime tolerance{0, 0};
            // Both values are read into locals first, so a value cut short changes neither field.
            if (!r.i32(&scope) || !readWireDuration(r, &tolerance)) return false;
            t->destinationOrderScope = scope;
            t->sourceTimestampTolerance = tolerance;
            return true;
        }
        default: return true;
    }
}

bool readTopicPolicy(const Parameter &q, bool little, TopicAnnouncement *t) {
    ValueReader r(q.value, q.length, little);
    switch (q.id) {
        case mig::kPidEndpointGuid: return mig::readGuid(q, &t->guid);
        case mig::kPidTopicName: return r.string(&t->topicName);
        case mig::kPidTypeName: return r.string(&t->typeName);
        case mig::kPidDurability: return readKind(r, 3, &t->durability);
        case kPidDurabilityService: return readAnnouncedDurabilityService(r, &t->durabilityService);
        case mig::kPidDeadline: return readWireDuration(r, &t->deadline);
        case mig::kPidLatencyBudget: return readWireDuration(r, &t->latencyBudget);
        case mig::kPidLiveliness:
            // Four octets of kind and eight of duration make 12. A shorter value gives the kind
            // alone and keeps the default lease; reliability treats its blocking time the same
            // way.
            return readKind(r, 2, &t->livelinessKind) && (q.length < 12 || readWireDuration(r, &t->livelinessLease));
        case mig::kPidReliability:
            if (!r.i32(&t->reliability) || (t->reliability != 1 && t->reliability != 2)) return false;
            return q.length < 12 || readWireDuration(r, &t->maxBlockingTime);
        case kPidTransportPriority: return r.i32(&t->transportPriority);
        case kPidLifespan: return readWireDuration(r, &t->lifespan);
        case mig::kPidDestinationOrder: return readKind(r, 1, &t->destinationOrder);
        case mig::kPidHistory: return r.i32(&t->historyKind) && r.i32(&t->historyDepth);
        case mig::kPidResourceLimits:
            return r.i32(&t->maxSamples) && r.i32(&t->maxInstances) && r.i32(&t->maxSamplesPerInstance);
        case mig::kPidOwnership: return readKind(r, 1, &t->ownership);
        case kPidTopicData: return readWireOctets(r, &t->topicData);
        case mig::kPidDataRepresentation: return readWireRepresentations(r, &t->representations);
        // An unknown parameter is skipped unless it carries the must-understand flag without the
        // vendor flag; then the whole announcement is refused.
        default: return (q.id & mig::kPidMustUnderstand) == 0 || (q.id & mig::kPidVendorSpecific) != 0;
    }
}

}  // namespace

std::vector<uint8_t> encodeTopic(const TopicAnnouncement &t) {
    // The encapsulation header: 0x0003 names a little-endian parameter list, followed by two
    // option octets.
    std::vector<uint8_t> out = {0x00, 0x03, 0x00, 0x00};
    ParameterListWriter w(&out);
    w.guid(mig::kPidEndpointGuid, t.guid);
    w.open(mig::kPidProtocolVersion);
    w.u8(mig::kProtocolMajor);
    w.u8(mig::kProtocolMinor);
    w.close();
    w.open(mig::kPidVendorId);
    w.u8(mig::kVendorId[0]);
    w.u8(mig::kVendorId[1]);
    w.close();
    w.stringParameter(mig::kPidTopicName, t.topicName);
    w.stringParameter(mig::kPidTypeName, t.typeName);
    putPolicies(w, t);
    // A parameter's length field has 16 bits, so larger topic data is left out and the rest of the
    // topic is still announced.
    if (!t.topicData.empty() && t.topicData.size() < 0xff00) {
        w.open(kPidTopicData);
        w.u32(uint32_t(t.topicData.size()));
        w.octets(t.topicData.data(), t.topicData.size());
        w.close();
    }
    if (!t.representations.empty()) {
        w.open(mig::kPidDataRepresentation);
        w.u32(uint32_t(t.representations.size()));
        for (int16_t r : t.representations) w.u16(uint16_t(r));
        w.close();
    }
    w.sentinel();
    return out;
}

bool decodeTopic(const uint8_t *payload, size_t size, TopicAnnouncement *out) {
    // Eight octets are the least that can hold the header and a sentinel. 0x0002 is the big-endian
    // form of the list, 0x0003 the little-endian one.
    if (payload == nullptr || size < 8 || payload[0] != 0x00 || (payload[1] != 0x02 && payload[1] != 0x03)) {
        return false;
    }
    const bool little = payload[1] == 0x03;
    TopicAnnouncement t;
    mig::ParameterListReader list(payload + 4, size - 4, little);
    Parameter q;
    std::vector<Parameter> vendorSpecific;
    bool ours = false;
    while (list.next(&q)) {
        if (q.id == mig::kPidVendorId && q.length >= 2) {
            ours = q.value[0] == mig::kVendorId[0] && q.value[1] == mig::kVendorId[1];
        }
        if ((q.id & mig::kPidVendorSpecific) != 0) {
            // Kept for later because the vendor id may follow it in the list.
            vendorSpecific.push_back(q);
        } else if (!readTopicPolicy(q, little, &t)) {
            return false;
        }
    }
    // Another vendor's ids are not read; a value of ours that does not
    // hold together leaves its default.
    for (const Parameter &v : vendorSpecific) {
        if (ours && !readTopicVendorPolicy(v, little, &t)) countSkippedDescribedParameter();
    }
    // The low six bits of the object id must mark a topic: 0xca & 0x3f gives 0x0a and passes, 0xc2
    // gives 0x02 and is refused. An empty topic or type name is refused as well.
    if (list.malformed() || t.topicName.empty() || t.typeName.empty() || (t.guid.objectId & 0x3fu) != 0x0a) {
        return false;
    }
    *out = std::move(t);
    return true;
}

}  // namespace zuv::disc
