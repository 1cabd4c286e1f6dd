// The discovery plug-ins' records and the process-wide registry of the
// enabled participants by domain.
#ifndef QOLVCORE_DISC_DISC_PRIVATE_H
#define QOLVCORE_DISC_DISC_PRIVATE_H

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "qolvcore/disc.h"
#include "qolvcore/disc_plugin_support.h"
#include "disc/discovery_data.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/base_status.h"
#include "qolvcore/base_types.h"

namespace zuv::disc {

// A discovered entity (its GUID) and the changes of it announced so far.
using EntityKey = std::array<uint32_t, 4>;
using DiscoveredEntities = std::vector<std::pair<EntityKey, uint64_t>>;

// What one of a participant's built-in discovery readers received, as the
// in-process discovery shows it: each discovered entity is an alive
// instance holding one sample, and each entity that appears, each change
// of it announced and each entity that goes is one sample received.  The
// counts catch up with the entities known now whenever they are read.
class AnnouncementTally {
public:
    void cacheStatus(const DiscoveredEntities &now, PRESDataReaderCacheStatus *status);
    void protocolStatus(const DiscoveredEntities &now, PRESDataReaderProtocolStatus *status, bool clearChange);

private:
    void catchUp(const DiscoveredEntities &now);  // under mutex_

    std::mutex mutex_;
    std::map<EntityKey, uint64_t> seen_;
    int64_t received_ = 0;
    int64_t receivedChange_ = 0;
    int64_t peak_ = 0;
};

enum class DiscoveredKind { kParticipants, kPublications, kSubscriptions };
// What a discovery plug-in of the application asserted.
enum class AssertedKind { kParticipant, kWriter, kReader };
// What the participant's discovery knows now: its remote participants, or
// the writers or readers of those it discovered fully.
DiscoveredEntities discoveredEntities(PRESParticipant *participant, DiscoveredKind kind);

}  // namespace zuv::disc

struct DISCPluginHandle {
    DISCPluginManager *manager = nullptr;
    const void *listener = nullptr;
    void *pluginData = nullptr;
    void *userData = nullptr;
    bool endpoint = false;
    // What the plug-in asserted, under the manager's mutex.
    std::map<uint64_t, DISCCookie> cookies;
    uint64_t lastCookie = 0;
    using Asserted = zuv::disc::AssertedKind;
    struct AssertedEntity {
        PRESGuid guid{};
        Asserted kind = Asserted::kParticipant;
        uint64_t cookie = 0;  // 0: none
        DISCDiscoveryInformation information{};
        bool informed = false;  // the latest assertion passed information
    };
    std::vector<AssertedEntity> asserted;
};

struct DISCSimpleParticipantDiscoveryBasePlugin {
    DISCPluginManager *manager = nullptr;  // of the plug-in that made it
    std::mutex mutex;
    std::vector<PRESLocator> destinations;
    ZUVNtpTime dnsTrackerPeriod = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    const void *announcementReaderListener = nullptr;
    zuv::disc::AnnouncementTally participantAnnouncements;
    char enabledTransports[DISC_ALIAS_LIST_SIZE] = "";
    bool shutDown = false;
    int owners = 0;  // the participant plug-ins that share it
};

struct DISCSimpleParticipantDiscoveryPlugin {
    DISCPluginManager *manager = nullptr;
    DISCSimpleParticipantDiscoveryBasePlugin *base = nullptr;
    DISCSimpleParticipantDiscoveryPluginProperty property{};
};

struct DISCSimpleParticipantDiscoveryPlugin2 {
    DISCPluginManager *manager = nullptr;
    DISCSimpleParticipantDiscoveryBasePlugin *base = nullptr;
    DISCSimpleParticipantDiscoveryPlugin2Property property{};
    std::mutex mutex;
    std::vector<PRESLocator> rtpsPeers;
    const void *configReaderListener = nullptr;
};

struct DISCSimpleEndpointDiscoveryPlugin {
    DISCPluginManager *manager = nullptr;
    DISCSimpleEndpointDiscoveryPluginProperty property{};
    std::atomic<bool> enabled{false};
    std::atomic<bool> shutDown{false};
    zuv::disc::AnnouncementTally publications;
    zuv::disc::AnnouncementTally subscriptions;
};

struct DISCPluginManager {
    PRESParticipant *participant = nullptr;  // null once the participant is deleted
    REDADatabase *database = nullptr;
    REDAExclusiveArea *tableArea = nullptr;
    REDAExclusiveArea *recordArea = nullptr;
    DISCPluginManagerProperty property{};
    std::mutex mutex;
    bool shutDown = false;
    struct BuiltinTopic {
        int32_t kind = 0;
        DISCBuiltinTopicTransform transform = nullptr;
        void *reader = nullptr;
    };
    std::vector<BuiltinTopic> builtinTopics;
    std::vector<std::unique_ptr<DISCPluginHandle>> plugins;
    // The remote participants the plug-ins asserted, by GUID prefix.
    std::map<std::array<uint32_t, 3>, zuv::disc::ParticipantAnnouncement> assertedParticipants;
    // The built-in plug-ins attached to the manager.
    DISCSimpleParticipantDiscoveryPlugin *spdp = nullptr;
    DISCSimpleParticipantDiscoveryPlugin2 *spdp2 = nullptr;
    DISCSimpleEndpointDiscoveryPlugin *sedp = nullptr;
};

namespace zuv::disc {

// Enabled participants join the registry of their domain and tag; each
// then discovers, and is discovered by, the other members.
void join(PRESParticipant *participant);
void leave(PRESParticipant *participant);
// Re-evaluates what the participant's peers know of it (after its
// discovery plug-ins changed); nothing for a null participant.
void refresh(PRESParticipant *participant);
// The manager's participant, null once that is deleted.
PRESParticipant *participantOf(DISCPluginManager *manager);
// Forgets the participant (it is being deleted).
void detachParticipant(DISCPluginManager *manager);
// Forgets the remote participants whose metatraffic locators include the
// locator.
void forgetReachedThrough(PRESParticipant *participant, const PRESLocator &locator);
// Whether a participant of this process has the GUID prefix.
bool isInProcess(const PRESGuid &participant);
// Runs visit on the enabled participant of this process with the GUID's
// prefix, under the registry's lock so that it stays while visit reads it;
// false when there is none.
bool visitInProcess(const PRESGuid &guid, const std::function<void(PRESParticipant *)> &visit);
// A registered built-in reader is going: the manager forgets it.
void forgetBuiltinReader(DISCPluginManager *manager, const void *reader);
// Whether the participant's participant discovery runs, and its endpoint
// discovery.  The caller holds no participant lock.
bool announces(PRESParticipant *participant);
bool discoversEndpoints(PRESParticipant *participant);

// ---- The application's discovery plug-ins ----
// Each reports an event to every plug-in of the participant whose table
// lists it; nothing when the participant has none.  The caller holds no
// lock of discovery or of the participant.
bool hasDiscoveryPlugins(PRESParticipant *participant);
void reportLocalParticipantEnabled(PRESParticipant *participant);
void reportLocalParticipantChanged(PRESParticipant *participant);
void reportLocalParticipantDeleted(PRESParticipant *participant);
// remote: the in-process participant it is, or null.
void reportRemoteParticipantEnabled(PRESParticipant *participant, const PRESGuid &guid, PRESParticipant *remote);
enum class RemoteParticipantEnd { kLeft, kLeaseExpired, kIgnored };
void reportRemoteParticipantGone(PRESParticipant *participant, const PRESGuid &guid, RemoteParticipantEnd end);
enum class LocalEndpointEvent { kEnabled, kChanged, kDeleted };
// record: the endpoint's description (null for a deleted one).
void reportLocalWriter(PRESParticipant *participant, LocalEndpointEvent event, const PRESGuid &guid,
                       const DISCPublicationDiscoveryData *record);
void reportLocalReader(PRESParticipant *participant, LocalEndpointEvent event, const PRESGuid &guid,
                       const DISCSubscriptionDiscoveryData *record);
// What a plug-in asserted of the remote participant of the GUID's prefix;
// false when none asserted it.
bool assertedAnnouncement(PRESParticipant *participant, const PRESGuid &guid, ParticipantAnnouncement *out);

// How a plug-in of the participant asserted the remote participant (of
// the GUID's prefix), writer or reader: the information it passed last
// (informed false when none) and what the plug-in tells of itself.  The
// plug-in is asked without any lock of discovery held.
struct Assertion {
    DISCDiscoveryInformation information{};
    bool informed = false;
    DISCPluginInformation plugin{};
};
// False when no plug-in of the participant asserted it.
bool describeAssertion(PRESParticipant *participant, const PRESGuid &guid, AssertedKind kind, Assertion *out);

}  // namespace zuv::disc

#endif
