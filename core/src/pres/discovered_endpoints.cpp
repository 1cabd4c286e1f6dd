// The announced parameters of discovered writers and readers, lent to the
// queries until they return them; whether a matched one is alive or
// active; and the text report of the endpoints on a local endpoint's topic,
// matched or not.
//
// An endpoint is described by the domain's directory (its descriptor, and
// for one of another process its locators), read straight into the record
// under the directory's lock; one of this process also gives what only its
// participant holds (names, user data, its group), once that lock is let
// go.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "disc/wire_discovery.h"
#include "mig/rtps_wire.h"
#include "pres/announced_policies.h"
#include "pres/discovered_records.h"
#include "pres/endpoint_directory.h"
#include "pres/endpoint_visibility.h"
#include "pres/ignore_lists.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/result.h"

using namespace zuv::pres;

// What a lent endpoint record points into.
struct zuv::pres::EndpointStorage {
    // Named values as a record points at them: the strings, then the record's
    // elements over them (made once the strings stay where they are).
    struct NamedList {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<DISCProperty> elements;
        void clear() {
            values.clear();
            elements.clear();
        }
        void bind(DISCProperty **element, int32_t *count) {
            elements.clear();
            for (auto &[name, value] : values) elements.push_back(DISCProperty{name.data(), value.data(), 1});
            *element = elements.empty() ? nullptr : elements.data();
            *count = int32_t(elements.size());
        }
    };
    DISCPublicationParameters publication{};
    DISCSubscriptionParameters subscription{};
    std::string topicName;
    std::string typeName;
    std::string name;
    bool hasName = false;
    std::string roleName;
    bool hasRoleName = false;
    std::vector<uint8_t> userData;
    std::vector<uint8_t> topicData;
    std::vector<uint8_t> groupData;
    NamedList properties;
    NamedList dataTags;
    std::vector<int16_t> representations;
    uint32_t groupObjectId = 0;
    std::string partition;  // the names joined, before they are cut to the record's room
    // What the description tells beside the record.
    PRESGuid participantGuid{};
    uint32_t securityAttributes = 0;
    bool local = false;
    bool listed = false;  // discovery views list it
    int32_t ownershipStrength = 0;
    uint64_t announcedChanges = 0;
    // A filtered reader's filter, and its parameters joined (each ended).
    std::optional<zuv::disc::ContentFilterProperty> contentFilter;
    std::string filterParameters;
};

namespace {

std::mutex &loansMutex() {
    static auto *m = new std::mutex();  // lives for the process
    return *m;
}

std::map<const void *, std::unique_ptr<EndpointStorage>> &loans() {
    static auto *m = new std::map<const void *, std::unique_ptr<EndpointStorage>>();
    return *m;
}

void keepLoan(const void *record, std::unique_ptr<EndpointStorage> storage) {
    std::lock_guard<std::mutex> lock(loansMutex());
    loans()[record] = std::move(storage);
}

void releaseLoan(const void *record) {
    std::unique_ptr<EndpointStorage> gone;
    std::lock_guard<std::mutex> lock(loansMutex());
    auto it = loans().find(record);
    if (it == loans().end()) return;
    gone = std::move(it->second);
    loans().erase(it);
}

// Forgets the previous description, keeping the room of its strings and
// lists for the next.  Only the record the next description fills is
// cleared (each is a few hundred bytes of fixed lists): the other is
// never pointed at by it.
template <typename Params>
void clearStorage(EndpointStorage *s, Params EndpointStorage::*params) {
    static_assert(std::is_trivially_copyable_v<Params>, "a plain record: cleared in place");
    std::memset(&((*s).*params), 0, sizeof(Params));
    s->name.clear();
    s->hasName = false;
    s->roleName.clear();
    s->hasRoleName = false;
    s->userData.clear();
    s->topicData.clear();
    s->groupData.clear();
    s->properties.clear();
    s->dataTags.clear();
    s->groupObjectId = 0;
}

// A local endpoint held as a call under way (its deletion waits for it),
// released however the holder's scope ends.
class HeldEndpoint {
public:
    explicit HeldEndpoint(PsEndpoint *endpoint = nullptr) : endpoint_(endpoint) {}
    ~HeldEndpoint() {
        if (endpoint_ != nullptr) releaseLocalEndpoint(endpoint_);
    }
    HeldEndpoint(const HeldEndpoint &) = delete;
    HeldEndpoint &operator=(const HeldEndpoint &) = delete;
    void hold(PsEndpoint *endpoint) { endpoint_ = endpoint; }
    PsEndpoint *get() const { return endpoint_; }
    PsEndpoint *handOver() { return std::exchange(endpoint_, nullptr); }

private:
    PsEndpoint *endpoint_;
};

// What only the endpoint's own participant knows of it, from the endpoint
// held as a call under way (released here).
void describeAcquired(PsEndpoint *endpoint, EndpointStorage *s) {
    if (endpoint == nullptr) return;
    const HeldEndpoint held(endpoint);
    if (PRESGroup *group = endpoint->group) {
        std::lock_guard<zuv::osapi::SpinLock> names(endpoint->namesLock);
        s->name = endpoint->entityName;
        s->hasName = !endpoint->entityName.empty();
        s->roleName = endpoint->roleName;
        s->hasRoleName = !endpoint->roleName.empty();
        s->userData = endpoint->userData;
        s->groupObjectId = group->head.guid.objectId;
    }
}

void describeLocal(PRESParticipant *participant, const PRESGuid &guid, EndpointStorage *s) {
    describeAcquired(acquireLocalEndpoint(participant, guid), s);
}

// What the endpoint's announcement describes besides matching's policies
// (one of this process then gives its names and user data afresh).
template <typename Params>
void bindDetails(Params &p, const zuv::disc::EndpointDetails &d, EndpointStorage *s) {
    s->userData = d.userData;
    s->hasName = d.name.has_value();
    s->name = d.name.value_or(std::string());
    s->hasRoleName = d.roleName.has_value();
    s->roleName = d.roleName.value_or(std::string());
    s->groupObjectId = d.groupObjectId;
    s->topicData = d.topicData;
    s->groupData = d.groupData;
    s->properties.values = d.properties;
    s->dataTags.values = d.dataTags;
    p.virtualGuid = d.virtualGuid;
    p.serviceKind = d.serviceKind;
    p.disablePositiveAcks = d.disablePositiveAcks ? 1 : 0;
    if constexpr (std::is_same_v<Params, DISCPublicationParameters>) {
        p.lifespan = d.lifespan;
        p.durabilityService = durabilityServiceOf(d.durabilityService);
        p.maxSampleSerializedSize = d.maxSampleSerializedSize;
    } else {
        p.timeBasedFilter = d.timeBasedFilter;
        p.typeConsistency = typeConsistencyOf(d.typeConsistency);
    }
}

// The members writers and readers share that the descriptor and the
// locators give.  The topic name is kept whole (the ignore lists know a
// topic by it) until bindStrings cuts it.
template <typename Params>
void bindDescriptor(Params &p, const EndpointDescriptor &e, const std::vector<PRESLocator> &locatorList,
                    EndpointStorage *s) {
    s->topicName = e.topicName;
    s->typeName.assign(e.typeName, 0, DISC_ENTITY_NAME_MAX_LENGTH);
    s->representations = e.qos.representations;
    copyDescribedQos(p, e);
    joinInto(e.partitions, &s->partition);
    const size_t partitionLength = std::min(s->partition.size(), size_t(DISC_PARTITION_BUFFER_SIZE - 1));
    std::memcpy(p.partition, s->partition.data(), partitionLength);
    p.partition[partitionLength] = '\0';
    p.partitionLength = uint32_t(partitionLength);
    const size_t locators = std::min(locatorList.size(), size_t(DISC_ENDPOINT_UNICAST_LOCATOR_MAX));
    p.noOwnLocators = locators == 0 ? 1 : 0;
    p.unicastLocators.count = int32_t(locators);
    std::copy_n(locatorList.begin(), locators, p.unicastLocators.locator);
    p.protocolVersion = 0x0205;
    if (e.details != nullptr) bindDetails(p, *e.details, s);
}

// The record's strings and lists, cut to its room and pointed at.
template <typename Params>
void bindStrings(Params &p, EndpointStorage *s) {
    s->topicName.resize(std::min(s->topicName.size(), size_t(DISC_ENTITY_NAME_MAX_LENGTH)));
    p.topicName = s->topicName.data();
    p.typeName = s->typeName.data();
    p.userData = s->userData.empty() ? nullptr : s->userData.data();
    p.userDataLength = int32_t(s->userData.size());
    p.dataRepresentation = s->representations.empty() ? nullptr : s->representations.data();
    p.dataRepresentationCount = int32_t(s->representations.size());
    p.topicData = s->topicData.empty() ? nullptr : s->topicData.data();
    p.topicDataLength = int32_t(s->topicData.size());
    p.groupData = s->groupData.empty() ? nullptr : s->groupData.data();
    p.groupDataLength = int32_t(s->groupData.size());
    s->properties.bind(&p.property, &p.propertyCount);
    s->dataTags.bind(&p.dataTag, &p.dataTagCount);
    if (s->hasName) {
        s->name.resize(std::min(s->name.size(), size_t(DISC_ENTITY_NAME_MAX_LENGTH)));
        p.name = s->name.data();
    }
    if (s->hasRoleName) {
        s->roleName.resize(std::min(s->roleName.size(), size_t(DISC_ENTITY_NAME_MAX_LENGTH)));
        p.roleName = s->roleName.data();
    }
}

// Whether discovery views list the endpoint (as the directory's announced
// changes do).
bool isListed(const PRESGuid &guid, const EndpointDirectory::DescriptionView &v) {
    if (v.local != nullptr) return !isParticipantMessageEndpoint(guid) && !isPairUnreported(v.descriptor);
    return !isChannelEndpoint(v.descriptor);
}

// Under the directory's lock: the descriptor's part of the record and what
// the description tells beside it.
template <typename Params>
void bindView(Params &p, const PRESGuid &guid, const EndpointDirectory::DescriptionView &v, EndpointStorage *s) {
    bindDescriptor(p, v.descriptor, v.locators, s);
    s->participantGuid = v.descriptor.participantGuid;
    s->securityAttributes = v.descriptor.securityAttributes;
    s->local = v.local != nullptr;
    s->listed = isListed(guid, v);
    s->ownershipStrength = v.ownershipStrength;
    s->announcedChanges = v.announcedChanges;
    s->contentFilter.reset();
    if (v.contentFilter != nullptr) s->contentFilter = *v.contentFilter;
}

// Whether the local endpoint (a writer asking of a reader, or the other
// way) is matched with the endpoint of the GUID.
bool matchedWith(PsEndpoint *local, const PRESGuid &guid) {
    if (local->writer) return static_cast<PRESPsWriter *>(local)->local->isMatchedWith(guid);
    return static_cast<PRESPsReader *>(local)->local->isMatchedWith(guid);
}

// The local endpoint of the GUID held as a call under way, found through
// the process registry (an engine made without its entity).  Only found
// under the registry's lock; described once that is released (the group's
// lock is taken under the endpoint directory's, which the registry's must
// never be).
PsEndpoint *acquireInProcess(PRESParticipant *self, const PRESGuid &guid) {
    PsEndpoint *endpoint = nullptr;
    visitParticipantOf(self, guid, [&](PRESParticipant *owner) { endpoint = acquireLocalEndpoint(owner, guid); });
    return endpoint;
}

// Whether the participant may be told of the endpoint: it is not ignored
// and its participant's authentication lets it be seen.
bool showsTo(PRESParticipant *self, const PRESGuid &guid, const EndpointStorage &s) {
    return !isRemoteIgnored(self->guid, guid, s.topicName) &&
           EndpointVisibility(self->guid).shows(guid, s.securityAttributes);
}

// The endpoint described into its storage, or the failure reason; local
// (may be null) narrows the search to its matches.
template <typename Params>
int describeEndpoint(PRESPsService *service, PsEndpoint *local, const PRESGuid &guid, Params EndpointStorage::*params,
                     EndpointStorage *s) {
    constexpr bool writers = std::is_same_v<Params, DISCPublicationParameters>;
    PRESParticipant *self = serviceParticipant(service);
    if (self == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    if (local != nullptr) {
        if (!matchedWith(local, guid)) return ZUV_RESULT_NOT_FOUND;
    } else if (!knowsParticipant(self, guid)) {
        return ZUV_RESULT_NOT_FOUND;
    }
    // A local endpoint is held while the directory lists it (its deletion
    // leaves the directory before it waits for the calls under way).
    HeldEndpoint owned;
    const bool found = EndpointDirectory::ofDomain(self->domainId)
                           .readDescription(guid, writers, [&](const EndpointDirectory::DescriptionView &v) {
                               bindView((*s).*params, guid, v, s);
                               if (v.local != nullptr) owned.hold(acquireOwnedEndpoint(*v.local));
                           });
    if (!found) return ZUV_RESULT_NOT_FOUND;
    if (local == nullptr && !showsTo(self, guid, *s)) return ZUV_RESULT_NOT_FOUND;
    if (s->local) describeAcquired(owned.get() != nullptr ? owned.handOver() : acquireInProcess(self, guid), s);
    return ZUV_RESULT_OK;
}

template <typename Data>
void setIdentity(Data *data, const PRESGuid &participantGuid, const PRESGuid &guid) {
    data->guid = guid;
    data->participantGuid = participantGuid;
    data->participantGuid.objectId = PRES_OBJECT_ID_PARTICIPANT;
}

// ---- Snapshot ---------------------------------------------------------------------------

std::string guidText(const PRESGuid &g) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X,0x%08X,0x%08X:0x%08X", g.hostId, g.appId, g.instanceId, g.objectId);
    return text;
}

std::string timeText(const ZUVNtpTime &t) {
    int64_t sec = t.sec;
    uint32_t nanosec = ZUVNtpTime_nanosecFromFraction(t.frac);
    if (nanosec >= 1000000000u) {
        ++sec;
        nanosec -= 1000000000u;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09u", static_cast<long long>(sec), nanosec);
    return text;
}

// A plug-in's text inside a quoted attribute: quotes and control
// characters become blanks, so the line stays one attribute list.
std::string attributeText(const char *text) {
    std::string out(text);
    for (char &c : out) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return out;
}

// The policies matching compares, by their numbers.
std::string policyName(int32_t policyId) {
    static const std::pair<int32_t, const char *> names[] = {
        {2, "DURABILITY"}, {3, "PRESENTATION"}, {4, "DEADLINE"},           {5, "LATENCY_BUDGET"},      {6, "OWNERSHIP"},
        {8, "LIVELINESS"}, {11, "RELIABILITY"}, {12, "DESTINATION_ORDER"}, {23, "DATA_REPRESENTATION"}};
    for (const auto &[id, name] : names) {
        if (id == policyId) return name;
    }
    return "POLICY " + std::to_string(policyId);
}

// Why the two endpoints did not match, as the report names it.
std::string unmatchedReason(const EndpointDescriptor &writer, const EndpointDescriptor &reader) {
    const MatchResult r = matchEndpoints(writer, reader, TypeMatcher{});
    switch (r.outcome) {
        case MatchOutcome::kIncompatibleQos: return policyName(r.policyId);
        case MatchOutcome::kDifferentType: return "TYPE";
        case MatchOutcome::kDifferentPartition: return "PARTITION";
        case MatchOutcome::kDifferentTopic: return "TOPIC";
        case MatchOutcome::kUnauthenticatedPeer: return "SECURITY";
        case MatchOutcome::kMatch: break;
    }
    return "IGNORED";
}

}  // namespace

std::string zuv::pres::assertionAttributes(PRESParticipant *self, const PRESGuid &guid, disc::AssertedKind kind) {
    disc::Assertion assertion;
    if (self == nullptr || !disc::describeAssertion(self, guid, kind, &assertion)) return {};
    std::string text;
    if (assertion.informed) {
        text += "discovered_by=\"" + guidText(assertion.information.discoveredBy) + "\" ";
        text += "discovered_at=\"" + timeText(assertion.information.timestamp) + "\" ";
    }
    text += "discovery_plugin=\"" + attributeText(assertion.plugin.description) + "\" ";
    return text;
}

namespace {

std::string snapshotText(PsEndpoint *endpoint, bool matched) {
    const bool writers = !endpoint->writer;  // the other side
    LocalEndpoint *local = endpoint->engine();
    EndpointDirectory &directory = EndpointDirectory::ofDomain(endpoint->domainId);
    const EndpointDescriptor own = local->descriptor();
    std::string text;
    for (const EndpointDirectory::Listed &l : directory.listed(writers)) {
        EndpointDirectory::Described d;
        if (!directory.describe(l.guid, writers, &d) || d.descriptor.topicName != own.topicName) continue;
        if (matchedWith(endpoint, l.guid) != matched) continue;
        text += writers ? "Writer guid=\"" : "Reader guid=\"";
        text += guidText(l.guid) + "\" ";
        text += assertionAttributes(endpoint->participant, l.guid,
                                    writers ? zuv::disc::AssertedKind::kWriter : zuv::disc::AssertedKind::kReader);
        if (!matched) {
            const std::string reason =
                writers ? unmatchedReason(d.descriptor, own) : unmatchedReason(own, d.descriptor);
            text += "first_incompatible_policy=\"" + reason + "\" ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace

namespace zuv::pres {

bool describeWireParticipant(PRESParticipant *self, const PRESGuid &guid, ParticipantStorage *out) {
    std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(self->guid);
    disc::ParticipantAnnouncement a;
    // Announced by the participant itself, or asserted by a discovery
    // plug-in of the application.
    if ((wire == nullptr || !wire->remoteAnnouncement(guid, &a)) && !disc::assertedAnnouncement(self, guid, &a)) {
        return false;
    }
    out->userData = a.userData;
    out->domainTag = a.domainTag;
    out->hasName = a.name.has_value();
    out->name = a.name.value_or(std::string());
    out->hasRoleName = a.roleName.has_value();
    out->roleName = a.roleName.value_or(std::string());
    out->partition = a.partition;
    for (const auto &[name, value] : a.properties) {
        out->names.push_back(name);
        out->values.push_back(value);
    }
    DISCParticipantParameters &p = out->params;
    p.domainId = a.domainId;
    // Another implementation's participant as it announced itself; one of
    // this system as a participant of this process shows (and one a
    // plug-in asserted, which tells none).
    const bool ours = a.vendor[0] == mig::kVendorId[0] && a.vendor[1] == mig::kVendorId[1];
    p.protocolVersion = !ours && a.protocolVersion[0] != 0 ? uint16_t(a.protocolVersion[0] << 8 | a.protocolVersion[1])
                                                           : uint16_t(0x0205);
    p.leaseDuration = a.leaseDuration;
    p.builtinEndpoints = a.builtinEndpoints;
    p.vendorId = uint16_t((a.vendor[0] << 8) | a.vendor[1]);
    p.productVersion =
        DISCProductVersion{a.productVersion[0], a.productVersion[1], a.productVersion[2], a.productVersion[3]};
    // The channel's bits are the wire's business: a participant of this
    // process shows none either.
    p.vendorBuiltinEndpoints = a.vendorBuiltinEndpoints & ~zuv::disc::kVendorBuiltinServiceRequestChannel;
    p.trustProtectionInfo.bitmask = a.securityAttributes;
    p.trustProtectionInfo.pluginBitmask = a.securityPluginAttributes;
    out->transportInfo = a.transportInfo;
    const auto fill = [](PRESLocatorQosPolicy &list, const std::vector<PRESLocator> &from, size_t max) {
        const size_t n = std::min(from.size(), max);
        list.count = int32_t(n);
        std::copy_n(from.begin(), n, list.locator);
    };
    fill(p.defaultUnicastLocators, a.defaultUnicast, DISC_DEFAULT_UNICAST_LOCATOR_MAX);
    fill(p.metatrafficUnicastLocators, a.metatrafficUnicast, DISC_METATRAFFIC_UNICAST_LOCATOR_MAX);
    fill(p.metatrafficMulticastLocators, a.metatrafficMulticast, DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX);
    return true;
}

namespace {

bool isBuiltinObject(uint32_t objectId) { return (objectId & 0xc0u) == 0xc0u; }

}  // namespace

void reportLocalEndpoint(PsEndpoint *e, disc::LocalEndpointEvent event) {
    PRESParticipant *participant = e != nullptr ? e->participant : nullptr;
    if (participant == nullptr || isBuiltinObject(e->head.guid.objectId) || !disc::hasDiscoveryPlugins(participant)) {
        return;
    }
    const PRESGuid guid = e->head.guid;
    try {
        EndpointDirectory::Described d;
        if (!EndpointDirectory::ofDomain(e->domainId).describe(guid, e->writer, &d)) return;
        if (isPairUnreported(d.descriptor)) return;  // no discovery view shows it
        auto s = std::make_unique<EndpointStorage>();
        describeLocal(participant, guid, s.get());
        if (e->writer) {
            bindDescriptor(s->publication, d.descriptor, d.locators, s.get());
            bindStrings(s->publication, s.get());
            s->publication.ownershipStrength = d.ownershipStrength;
            s->publication.publisherObjectId = s->groupObjectId;
            DISCPublicationDiscoveryData data{};
            setIdentity(&data, d.descriptor.participantGuid, guid);
            data.parameters = &s->publication;
            disc::reportLocalWriter(participant, event, guid, &data);
        } else {
            bindDescriptor(s->subscription, d.descriptor, d.locators, s.get());
            bindStrings(s->subscription, s.get());
            s->subscription.subscriberObjectId = s->groupObjectId;
            s->subscription.receiveQueueSize = 1;
            DISCSubscriptionDiscoveryData data{};
            setIdentity(&data, d.descriptor.participantGuid, guid);
            data.parameters = &s->subscription;
            disc::reportLocalReader(participant, event, guid, &data);
        }
    } catch (const std::bad_alloc &) {
        // Without memory to describe it, the plug-ins are not told.
    }
}

int appendSnapshotText(const std::string &text, char *buffer, uint32_t *length) {
    if (buffer == nullptr) {
        *length += uint32_t(text.size());
        return ZUV_RESULT_OK;
    }
    const size_t used = strnlen(buffer, *length);
    if (used + text.size() + 1 > *length) return ZUV_RESULT_TOO_SMALL;
    std::memcpy(buffer + used, text.c_str(), text.size() + 1);
    return ZUV_RESULT_OK;
}

void reportLocalEndpointDeleted(PRESParticipant *participant, const PRESGuid &guid, bool writer) {
    if (participant == nullptr || isBuiltinObject(guid.objectId)) return;
    if (writer) {
        disc::reportLocalWriter(participant, disc::LocalEndpointEvent::kDeleted, guid, nullptr);
    } else {
        disc::reportLocalReader(participant, disc::LocalEndpointEvent::kDeleted, guid, nullptr);
    }
}

// Fills s with the description of a remote endpoint (a writer when local
// is a reader, a reader when it is a writer) and points data into it; a
// core result.
template <typename Data, typename Params, typename Local, typename Finish>
int fillDescription(PRESPsService *self, Data *data, Local *local, const PRESGuid &guid,
                    Params EndpointStorage::*params, Finish finish, EndpointStorage *s) {
    try {
        clearStorage(s, params);
        const int rc = describeEndpoint(self, local, guid, params, s);
        if (rc != ZUV_RESULT_OK) return rc;
        bindStrings((*s).*params, s);
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    finish(*s);
    setIdentity(data, s->participantGuid, guid);
    data->parameters = &((*s).*params);
    return ZUV_RESULT_OK;
}

// Lends the description through data until it is returned.
template <typename Data, typename Params, typename Local, typename Finish>
int lendDescription(PRESPsService *self, int *failReason, Data *data, Local *local, const PRESGuid *guid,
                    Params EndpointStorage::*params, Finish finish) {
    if (data == nullptr || guid == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::unique_ptr<EndpointStorage> s(new (std::nothrow) EndpointStorage());
    const int rc =
        s != nullptr ? fillDescription(self, data, local, *guid, params, finish, s.get()) : ZUV_RESULT_OUT_OF_RESOURCES;
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    try {
        keepLoan(data->parameters, std::move(s));
    } catch (const std::bad_alloc &) {
        data->parameters = nullptr;
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    setReason(failReason, ZUV_RESULT_OK);
    return 1;
}

void finishPublication(EndpointStorage &s) {
    s.publication.ownershipStrength = s.ownershipStrength;
    s.publication.publisherObjectId = s.groupObjectId;
}

// The record's content-filter property points into the storage's filter.
void bindContentFilter(EndpointStorage &s) {
    DISCContentFilterProperty &p = s.subscription.contentFilter;
    p = DISCContentFilterProperty{};
    if (!s.contentFilter.has_value()) return;
    zuv::disc::ContentFilterProperty &f = *s.contentFilter;
    s.filterParameters.clear();
    for (const std::string &parameter : f.parameters) s.filterParameters.append(parameter).push_back('\0');
    p.contentFilterTopicName = f.filteredTopicName.data();
    p.relatedTopicName = f.relatedTopicName.data();
    p.filterClassName = f.className.data();
    p.filterExpression = f.expression.data();
    p.expressionParameters = f.parameters.empty() ? nullptr : s.filterParameters.data();
    p.expressionParameterCount = int32_t(f.parameters.size());
    p.totalLength = uint32_t(f.filteredTopicName.size() + f.relatedTopicName.size() + f.className.size() +
                             f.expression.size() + 4 + s.filterParameters.size());
}

void finishSubscription(EndpointStorage &s) {
    s.subscription.subscriberObjectId = s.groupObjectId;
    s.subscription.receiveQueueSize = 1;
    bindContentFilter(s);
}

template <typename Data>
void returnDescription(Data *data) {
    if (data == nullptr || data->parameters == nullptr) return;
    releaseLoan(data->parameters);
    data->parameters = nullptr;
}

EndpointDescriber::EndpointDescriber() : storage_(std::make_unique<EndpointStorage>()) {}
EndpointDescriber::~EndpointDescriber() = default;

namespace {

// The described endpoint's announced changes, once it shows as listed.
int listedResult(int rc, const EndpointStorage &s, uint64_t *changes) {
    if (rc != ZUV_RESULT_OK) return rc;
    if (!s.listed) return ZUV_RESULT_NOT_FOUND;
    *changes = s.announcedChanges;
    return ZUV_RESULT_OK;
}

}  // namespace

int EndpointDescriber::describeWriter(PRESPsService *service, const PRESGuid &guid, DISCPublicationDiscoveryData *data,
                                      uint64_t *changes) {
    const int rc = fillDescription(service, data, static_cast<PRESPsReader *>(nullptr), guid,
                                   &EndpointStorage::publication, finishPublication, storage_.get());
    return listedResult(rc, *storage_, changes);
}

int EndpointDescriber::describeReader(PRESPsService *service, const PRESGuid &guid, DISCSubscriptionDiscoveryData *data,
                                      uint64_t *changes) {
    const int rc = fillDescription(service, data, static_cast<PRESPsWriter *>(nullptr), guid,
                                   &EndpointStorage::subscription, finishSubscription, storage_.get());
    return listedResult(rc, *storage_, changes);
}

}  // namespace zuv::pres

extern "C" {

int PRESPsService_getRemoteWriterProperty(PRESPsService *self, int *failReason, DISCPublicationDiscoveryData *data,
                                          PRESPsReader *localReader, const PRESGuid *guid, REDAWorker *) {
    return lendDescription(self, failReason, data, localReader, guid, &EndpointStorage::publication, finishPublication);
}

void PRESPsService_returnRemoteWriterProperty(PRESPsService *, DISCPublicationDiscoveryData *data, REDAWorker *) {
    returnDescription(data);
}

int PRESPsService_getRemoteReaderProperty(PRESPsService *self, int *failReason, DISCSubscriptionDiscoveryData *data,
                                          PRESPsWriter *localWriter, const PRESGuid *guid, REDAWorker *) {
    return lendDescription(self, failReason, data, localWriter, guid, &EndpointStorage::subscription,
                           finishSubscription);
}

void PRESPsService_returnRemoteReaderProperty(PRESPsService *, DISCSubscriptionDiscoveryData *data, REDAWorker *) {
    returnDescription(data);
}

int PRESPsService_remoteWriterIsAlive(PRESPsService *self, int *alive, int *failReason, const PRESGuid *localReader,
                                      const PRESGuid *remoteWriter, REDAWorker *) {
    PRESParticipant *participant = serviceParticipant(self);
    PsEndpoint *reader = participant != nullptr && localReader != nullptr && remoteWriter != nullptr
                             ? localEndpointOf(participant, *localReader)
                             : nullptr;
    if (reader == nullptr || reader->writer || alive == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    if (!matchedWith(reader, *remoteWriter)) {
        setReason(failReason, ZUV_RESULT_NOT_FOUND);
        return 0;
    }
    // A writer of another process is alive while it stays matched; one of
    // this process as its lease says.
    bool isAlive = true;
    visitParticipantOf(participant, *remoteWriter, [&](PRESParticipant *owner) {
        PsEndpoint *writer = localEndpointOf(owner, *remoteWriter);
        if (writer != nullptr) isAlive = static_cast<PRESPsWriter *>(writer)->local->isAlive();
    });
    *alive = isAlive ? 1 : 0;
    setReason(failReason, ZUV_RESULT_OK);
    return 1;
}

int PRESPsService_remoteReaderIsActive(PRESPsService *self, int *active, int *failReason, const PRESGuid *localWriter,
                                       const PRESGuid *remoteReader, int, REDAWorker *) {
    PRESParticipant *participant = serviceParticipant(self);
    PsEndpoint *writer = participant != nullptr && localWriter != nullptr && remoteReader != nullptr
                             ? localEndpointOf(participant, *localWriter)
                             : nullptr;
    if (writer == nullptr || !writer->writer || active == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    if (!matchedWith(writer, *remoteReader)) {
        setReason(failReason, ZUV_RESULT_NOT_FOUND);
        return 0;
    }
    // Matched readers answer (or take samples directly) while they match.
    *active = 1;
    setReason(failReason, ZUV_RESULT_OK);
    return 1;
}

int PRESPsReaderWriter_getRemoteEntityDiscoverySnapshotAsString(char *buffer, uint32_t *length, void *endpoint,
                                                                int matched, REDAWorker *) {
    auto *e = static_cast<PsEndpoint *>(endpoint);
    if (length == nullptr || e == nullptr || e->engine() == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::string text;
    try {
        text = snapshotText(e, matched != 0);
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return appendSnapshotText(text, buffer, length);
}

}  // extern "C"
