// Writing and reading the described members of discovery announcements.
#include "disc/described_parameters.h"
#include "disc/wire_values.h"

#include <atomic>
#include <cstring>

#include "mig/rtps_wire.h"

namespace zuv::disc {

namespace {

using mig::Parameter;
using mig::ParameterListWriter;
using mig::ValueReader;

// A function-local static is initialised on first use, so counting works even from another file's
// static initialisers, and the atomic lets threads count without a lock.
std::atomic<uint64_t> &skipped() {
    static std::atomic<uint64_t> count{0};
    return count;
}

// The most an octet sequence or a list may hold in one parameter (its
// length is 16 bits).
constexpr size_t kMostOctets = 0xffff - 8;

// An empty sequence writes no parameter at all, and the receiving record then keeps its own empty
// default. One that is too long is left out whole, never cut short.
void putOctets(ParameterListWriter &w, uint16_t id, const std::vector<uint8_t> &octets) {
    if (octets.empty() || octets.size() > kMostOctets) return;
    w.open(id);
    w.u32(uint32_t(octets.size()));
    w.octets(octets.data(), octets.size());
    w.close();
}

// An upper bound, not the exact size: 4 octets for the count, then for each pair two length words,
// two terminators and up to 3 octets of padding per string. The single pair ("a", "bc") gives 4 +
// 8 + 2 + 3 + 6 = 23.
size_t namedValuesSize(const NamedValues &values) {
    size_t size = 4;
    for (const auto &[name, value] : values) size += 8 + name.size() + 1 + value.size() + 1 + 6;
    return size;
}

// A list of (name, value) strings; left out whole when it would not fit
// one parameter.
void putNamedValues(ParameterListWriter &w, uint16_t id, const NamedValues &values) {
    if (values.empty() || namedValuesSize(values) > kMostOctets) return;
    w.open(id);
    w.u32(uint32_t(values.size()));
    for (const auto &[name, value] : values) {
        // readNamedValues aligns at the same two places, so the two must change together or every
        // later string is read from the wrong offset.
        w.align(4);
        w.string(name);
        w.align(4);
        w.string(value);
    }
    w.close();
}

// A name that is set but empty is still written, so the receiver can tell it from one that was
// never set.
void putName(ParameterListWriter &w, uint16_t id, const std::optional<std::string> &name) {
    if (name.has_value() && name->size() < kMostOctets) w.stringParameter(id, *name);
}

// Pairs gather in a local list that replaces *out only once all were read, so a failure halfway
// leaves the old value. The count is checked against the octets left before the loop: with 25
// left, a count of 3 is refused.
bool readNamedValues(ValueReader &r, NamedValues *out) {
    uint32_t count = 0;
    // Each pair takes at least two string lengths and two terminators.
    if (!r.u32(&count) || count > r.remaining() / 10) return false;
    NamedValues values;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::string value;
        if (!r.align(4) || !r.string(&name) || !r.align(4) || !r.string(&value)) return false;
        values.emplace_back(std::move(name), std::move(value));
    }
    *out = std::move(values);
    return true;
}

bool readName(ValueReader &r, std::optional<std::string> *out) {
    std::string name;
    if (!r.string(&name)) return false;
    *out = std::move(name);
    return true;
}

bool readBool(ValueReader &r, bool *out) {
    uint8_t v = 0;
    if (!r.u8(&v) || v > 1) return false;
    *out = v != 0;
    return true;
}

// Works on a copy of *out, so a short value or a history kind other than 0 or 1 leaves the record
// untouched.
bool readDurabilityService(ValueReader &r, AnnouncedDurabilityService *out) {
    AnnouncedDurabilityService s = *out;
    if (!readWireDuration(r, &s.cleanupDelay) || !r.i32(&s.historyKind) || !r.i32(&s.historyDepth) ||
        !r.i32(&s.maxSamples) || !r.i32(&s.maxInstances) || !r.i32(&s.maxSamplesPerInstance)) {
        return false;
    }
    if (s.historyKind < 0 || s.historyKind > 1) return false;
    *out = s;
    return true;
}

// Starts from the current record, so flags the value does not reach keep what they had. Any kind
// but 0 or 1 is refused here; kind 2 comes by the vendor-specific parameter.
bool readTypeConsistency(ValueReader &r, uint16_t length, AnnouncedTypeConsistency *out) {
    AnnouncedTypeConsistency t = *out;
    uint16_t kind = 0;
    if (!r.u16(&kind) || kind > 1) return false;
    t.kind = kind;
    // The flags that follow are optional (older writers send the kind alone).
    uint8_t *flags[] = {&t.ignoreSequenceBounds, &t.ignoreStringBounds,  &t.ignoreMemberNames,
                        &t.preventTypeWidening,  &t.forceTypeValidation, &t.ignoreEnumLiteralNames};
    // The two octets of the kind come first, so flag i sits at offset 2 + i: a length of 2 reads
    // no flag, a length of 8 all six. The array order is the wire order and must match
    // putEndpointDetails.
    for (size_t i = 0; i < 6 && size_t(2 + i) < length; ++i) {
        if (!r.u8(flags[i]) || *flags[i] > 1) return false;
    }
    *out = t;
    return true;
}

bool readGuidValue(const Parameter &q, PRESGuid *out) { return mig::readGuid(q, out); }

// The described parameters of writers and readers alike (and of
// participants for names and properties): true when q was one of them,
// *ok telling whether its value held together.
bool readEndpointStandard(const Parameter &q, bool little, EndpointDetails *d, bool *ok) {
    ValueReader r(q.value, q.length, little);
    // A known id returns true even when its value is bad, with *ok false, so that take() counts it
    // as skipped instead of reporting it as not described.
    switch (q.id) {
        case kPidEndpointUserData: *ok = readWireOctets(r, &d->userData); return true;
        case kPidTopicData: *ok = readWireOctets(r, &d->topicData); return true;
        case kPidGroupData: *ok = readWireOctets(r, &d->groupData); return true;
        case kPidName: *ok = readName(r, &d->name); return true;
        case kPidLifespan: *ok = readWireDuration(r, &d->lifespan); return true;
        case kPidTimeBasedFilter: *ok = readWireDuration(r, &d->timeBasedFilter); return true;
        case kPidDurabilityService: *ok = readDurabilityService(r, &d->durabilityService); return true;
        case kPidTransportPriority: *ok = r.i32(&d->transportPriority); return true;
        case kPidTypeMaxSizeSerialized: *ok = r.i32(&d->maxSampleSerializedSize); return true;
        case kPidTypeConsistency: *ok = readTypeConsistency(r, q.length, &d->typeConsistency); return true;
        case kPidPropertyList: *ok = readNamedValues(r, &d->properties); return true;
        case kPidGroupGuid: {
            PRESGuid group{};
            *ok = readGuidValue(q, &group);
            // Only the object id is kept; the writing side fills the rest of the guid from the
            // endpoint's own.
            if (*ok) d->groupObjectId = group.objectId;
            return true;
        }
        default: return false;
    }
}

// False means a bad value, which finish() counts. An id not listed here returns true and so is not
// counted.
bool readEndpointVendor(const Parameter &q, bool little, EndpointDetails *d) {
    ValueReader r(q.value, q.length, little);
    switch (q.id) {
        case kPidRoleName: return readName(r, &d->roleName);
        case kPidVirtualGuid: return readGuidValue(q, &d->virtualGuid);
        case kPidServiceKind: return r.i32(&d->serviceKind);
        case kPidDisablePositiveAcks: return readBool(r, &d->disablePositiveAcks);
        case kPidInstanceStateRecovery: return readBool(r, &d->recoversInstanceStates);
        case kPidDropIncompleteCoherentSet: return readBool(r, &d->dropIncompleteCoherentSet);
        case kPidDataTags: return readNamedValues(r, &d->dataTags);
        case kPidTypeConsistency | mig::kPidVendorSpecific: {
            // A kind the standard parameter cannot tell (automatic).
            int32_t kind = 0;
            if (!r.i32(&kind) || kind < 0 || kind > 2) return false;
            // Replaces the kind the standard parameter gave. That works because take() reads
            // standard parameters as they come, while this runs later from finish(): an automatic
            // reader arrives as 1 first and becomes 2 here.
            d->typeConsistency.kind = kind;
            return true;
        }
        default: return true;  // another of this system's: not described here
    }
}

bool readParticipantVendor(const Parameter &q, bool little, ParticipantDetails *d) {
    ValueReader r(q.value, q.length, little);
    switch (q.id) {
        case kPidRoleName: return readName(r, &d->roleName);
        case kPidProductVersion: return r.octets(d->productVersion, 4);
        case kPidParticipantPartition: return r.string(&d->partition);
        case kPidVendorBuiltinEndpoints: return r.u32(&d->vendorBuiltinEndpoints);
        case kPidTransportInfo: {
            uint32_t count = 0;
            // Each entry is two 4-octet integers, and the bound is checked before the vector is
            // sized, so a corrupt count cannot ask for a huge allocation. With 20 octets left, at
            // most 2 entries pass.
            if (!r.u32(&count) || count > r.remaining() / 8) return false;
            std::vector<PRESTransportInfo> info(count);
            for (PRESTransportInfo &i : info) {
                if (!r.i32(&i.classId) || !r.i32(&i.infoValue)) return false;
            }
            // Stored only after every entry was read; a failure above keeps the former list.
            d->transportInfo = std::move(info);
            return true;
        }
        default: return true;
    }
}

bool ours(const uint8_t vendor[2]) { return vendor[0] == mig::kVendorId[0] && vendor[1] == mig::kVendorId[1]; }

}  // namespace

uint64_t skippedDescribedParameters() { return skipped().load(); }
void countSkippedDescribedParameter() { skipped().fetch_add(1); }

namespace {

// Counts whole announcements, apart from skipped(), which counts single parameters.
std::atomic<uint64_t> &refused() {
    static std::atomic<uint64_t> count{0};
    return count;
}

}  // namespace

uint64_t refusedAnnouncements() { return refused().load(); }
void countRefusedAnnouncement() { refused().fetch_add(1); }

// The field order is the wire format and must stay the same as in readDurabilityService.
void putDurabilityService(ParameterListWriter &w, const AnnouncedDurabilityService &s) {
    w.open(kPidDurabilityService);
    putWireDuration(w, s.cleanupDelay);
    w.i32(s.historyKind);
    w.i32(s.historyDepth);
    w.i32(s.maxSamples);
    w.i32(s.maxInstances);
    w.i32(s.maxSamplesPerInstance);
    w.close();
}

// Gives other files the reader used for endpoint parameters, so the layout and the history kind
// check live in one place.
bool readAnnouncedDurabilityService(ValueReader &r, AnnouncedDurabilityService *out) {
    return readDurabilityService(r, out);
}

// Most members are written only when they differ from their default, and the receiver fills the
// gaps from its own EndpointDetails. Changing a default in that struct therefore changes what an
// absent parameter means between processes.
void putEndpointDetails(ParameterListWriter &w, const EndpointDetails &d, const PRESGuid &endpoint, bool writer) {
    putOctets(w, kPidEndpointUserData, d.userData);
    putOctets(w, kPidTopicData, d.topicData);
    putOctets(w, kPidGroupData, d.groupData);
    putName(w, kPidName, d.name);
    // Zero stands for not told. The group shares the endpoint's host, app and instance ids, so
    // only its object id needs storing.
    if (d.groupObjectId != 0) {
        w.guid(kPidGroupGuid, PRESGuid{endpoint.hostId, endpoint.appId, endpoint.instanceId, d.groupObjectId});
    }
    if (d.transportPriority != 0) w.word(kPidTransportPriority, uint32_t(d.transportPriority));
    if (d.maxSampleSerializedSize > 0) w.word(kPidTypeMaxSizeSerialized, uint32_t(d.maxSampleSerializedSize));
    putNamedValues(w, kPidPropertyList, d.properties);
    if (writer) {
        putWireDurationParameter(w, kPidLifespan, d.lifespan);
        putDurabilityService(w, d.durabilityService);
    } else {
        putWireDurationParameter(w, kPidTimeBasedFilter, d.timeBasedFilter);
        const AnnouncedTypeConsistency &t = d.typeConsistency;
        // Peers refuse a kind the standard does not name: the automatic
        // kind travels apart, for this system's readers.
        w.open(kPidTypeConsistency);
        // Kind 2 goes out as 1 here and again as 2 in the vendor-specific parameter below, so a
        // peer that ignores the latter still sees type coercion allowed.
        w.u16(uint16_t(t.kind == 0 ? 0 : 1));
        // Same order as the flags array in readTypeConsistency; with the kind this makes 8 octets.
        for (uint8_t flag : {t.ignoreSequenceBounds, t.ignoreStringBounds, t.ignoreMemberNames, t.preventTypeWidening,
                             t.forceTypeValidation, t.ignoreEnumLiteralNames}) {
            w.u8(flag != 0 ? 1 : 0);
        }
        w.close();
        if (t.kind != 0 && t.kind != 1) w.word(kPidTypeConsistency | mig::kPidVendorSpecific, uint32_t(t.kind));
    }
    putName(w, kPidRoleName, d.roleName);
    if (d.virtualGuid.hostId != 0 || d.virtualGuid.appId != 0 || d.virtualGuid.instanceId != 0 ||
        d.virtualGuid.objectId != 0) {
        w.guid(kPidVirtualGuid, d.virtualGuid);
    }
    if (d.serviceKind != 0) w.word(kPidServiceKind, uint32_t(d.serviceKind));
    if (d.disablePositiveAcks) w.word(kPidDisablePositiveAcks, 1);
    if (d.recoversInstanceStates) w.word(kPidInstanceStateRecovery, 1);
    // This member defaults to true, so here it is the false value that has to be sent.
    if (!d.dropIncompleteCoherentSet) w.word(kPidDropIncompleteCoherentSet, 0);
    putNamedValues(w, kPidDataTags, d.dataTags);
}

void putParticipantDetails(ParameterListWriter &w, const ParticipantDetails &d) {
    putName(w, kPidName, d.name);
    putNamedValues(w, kPidPropertyList, d.properties);
    putName(w, kPidRoleName, d.roleName);
    if (!d.partition.empty() && d.partition.size() < kMostOctets) {
        w.stringParameter(kPidParticipantPartition, d.partition);
    }
    // Four zero octets mean no version was set, and nothing is sent.
    if (d.productVersion[0] != 0 || d.productVersion[1] != 0 || d.productVersion[2] != 0 || d.productVersion[3] != 0) {
        w.open(kPidProductVersion);
        w.octets(d.productVersion, 4);
        w.close();
    }
    // Keeps the count word and the 8-octet entries within a 16-bit length: the limit is 65527 / 8
    // = 8190, so at most 8189 entries pass, taking 4 + 65512 = 65516 octets. A longer list is left
    // out whole.
    if (!d.transportInfo.empty() && d.transportInfo.size() < kMostOctets / 8) {
        w.open(kPidTransportInfo);
        w.u32(uint32_t(d.transportInfo.size()));
        for (const PRESTransportInfo &i : d.transportInfo) {
            w.i32(i.classId);
            w.i32(i.infoValue);
        }
        w.close();
    }
    if (d.vendorBuiltinEndpoints != 0) w.word(kPidVendorBuiltinEndpoints, d.vendorBuiltinEndpoints);
}

// Vendor-specific parameters wait here unread, because their meaning depends on who wrote the
// list, which finish() is told.
bool DetailReader::keepVendorSpecific(const Parameter &q) {
    if ((q.id & mig::kPidVendorSpecific) == 0) return false;
    vendorSpecific_.push_back(q);
    return true;
}

// False tells the caller that the parameter is not a described one and is still its to handle. Any
// id with the vendor-specific bit is claimed, even one that finish() will not recognise.
bool DetailReader::take(const Parameter &q, EndpointDetails *d) {
    if (keepVendorSpecific(q)) return true;
    bool ok = true;
    if (!readEndpointStandard(q, little_, d, &ok)) return false;
    // A bad value is counted but still claimed, so one broken parameter does not stop the rest of
    // the list.
    if (!ok) skipped().fetch_add(1);
    return true;
}

// Of the standard ids only the name and the property list describe a participant; the caller gets
// false for the others.
bool DetailReader::take(const Parameter &q, ParticipantDetails *d) {
    if (keepVendorSpecific(q)) return true;
    ValueReader r(q.value, q.length, little_);
    bool ok = true;
    switch (q.id) {
        case kPidName: ok = readName(r, &d->name); break;
        case kPidPropertyList: ok = readNamedValues(r, &d->properties); break;
        default: return false;
    }
    if (!ok) skipped().fetch_add(1);
    return true;
}

// Call it once, after the whole list went through take(). The kept parameters are not cleared, so
// a second call would read or count them again, and each list needs its own DetailReader.
void DetailReader::finish(const uint8_t vendor[2], EndpointDetails *d) {
    if (!ours(vendor)) {
        // Another vendor's ids mean what that vendor says: none is read.
        skipped().fetch_add(vendorSpecific_.size());
        return;
    }
    // Read in the order they arrived, so when an id is repeated, the later good value wins.
    for (const Parameter &q : vendorSpecific_) {
        if (!readEndpointVendor(q, little_, d)) skipped().fetch_add(1);
    }
}

void DetailReader::finish(const uint8_t vendor[2], ParticipantDetails *d) {
    if (!ours(vendor)) {
        // Every kept parameter counts as skipped, whether or not its id is one this system also
        // uses.
        skipped().fetch_add(vendorSpecific_.size());
        return;
    }
    for (const Parameter &q : vendorSpecific_) {
        if (!readParticipantVendor(q, little_, d)) skipped().fetch_add(1);
    }
}

}  // namespace zuv::disc
