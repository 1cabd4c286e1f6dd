// What discovery reaches of its participant.  The participant lives above
// discovery: it hands discovery this narrow view of itself and keeps the
// table of the remote participants it was told of, which discovery fills.
#ifndef QOLVCORE_DISC_PARTICIPANT_LINK_H
#define QOLVCORE_DISC_PARTICIPANT_LINK_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "disc/discovery_data.h"
#include "disc/topic_announcement.h"
#include "qolvcore/base_types.h"
#include "qolvcore/disc.h"
#include "rtps/message_guard.h"

struct ZUVNetioCapManager;

struct PRESParticipant;
struct DISCPluginManager;
struct ZUVNetioConfigurator;
struct ZUVOsapiThreadFactory;

namespace zuv::disc {

struct RemoteParticipant {
    PRESGuid guid{};
    int32_t state = 0;  // 0 partially, 1 fully discovered
    int32_t domainId = 0;
    PRESParticipant *local = nullptr;  // the in-process participant it is (null: another process)
    uint64_t changes = 0;              // announced anew, differently, since it was learned
};

// The remote participants a participant knows and the prefixes it ignores,
// behind one lock so that an ignored participant is never learned again.
class RemoteParticipantTable {
public:
    using Prefix = std::vector<uint32_t>;
    static Prefix prefixOf(const PRESGuid &guid) { return {guid.hostId, guid.appId, guid.instanceId}; }

    // Adds the remote participant, or updates the one of the same local
    // participant or prefix; nothing when its prefix is ignored.
    void learn(const RemoteParticipant &remote);
    void forgetLocal(const PRESParticipant *local);
    void forgetPrefix(const PRESGuid &guid);
    void clear();
    // Ignores the prefix from now on and forgets the participant of it;
    // false when memory runs out.
    bool ignore(const PRESGuid &guid);
    bool isIgnored(const PRESGuid &guid);
    // Whether the participant of the GUID's prefix is fully discovered
    // (looked at in place: nothing is copied).
    bool knowsFully(const PRESGuid &guid);
    std::vector<RemoteParticipant> snapshot();
    size_t size();

private:
    std::mutex mutex_;
    std::vector<RemoteParticipant> remotes_;
    std::set<Prefix> ignored_;
};

// A local endpoint of the participant's domain as discovery lists it.
struct ListedEndpoint {
    PRESGuid guid;
    PRESGuid participantGuid;
    uint64_t announcedChanges;
};

class ParticipantLink {
public:
    virtual ~ParticipantLink() = default;
    virtual PRESGuid guid() const = 0;
    virtual int32_t domainId() const = 0;
    // Fixed when the participant is made.
    virtual const std::string &domainTag() const = 0;
    // The user data the participant announces (a copy: it may change).
    virtual std::vector<uint8_t> userData() = 0;
    // Its name, role name, partition and the properties it propagates, as
    // the participant describes itself to discovery plug-ins (copies).
    virtual void describeSelf(ParticipantAnnouncement *out) = 0;
    virtual RemoteParticipantTable &remotes() = 0;
    // The participant's plug-in manager (one at most).
    virtual bool attachDiscovery(DISCPluginManager *manager) = 0;
    virtual void detachDiscovery(DISCPluginManager *manager) = 0;
    virtual DISCPluginManager *discovery() = 0;
    // Whether one of the participant's metatraffic locators is this one.
    virtual bool hasMetatrafficLocator(const PRESLocator &locator) = 0;
    // The writers (or readers) of the participant's domain in this process,
    // less those its authentication with their participants hides from it.
    virtual std::vector<ListedEndpoint> listedEndpoints(bool writers) = 0;

    // ---- What discovery between processes needs ----
    virtual ZUVNetioConfigurator *netio() = 0;
    // The participant's network capture (null when it has none).
    virtual std::shared_ptr<ZUVNetioCapManager> networkCapture() = 0;
    // The factories of the participant's event and receive threads (null:
    // the core's default).
    virtual ZUVOsapiThreadFactory *eventThreads() = 0;
    virtual ZUVOsapiThreadFactory *receiveThreads() = 0;
    // The receiver pool's thread settings.
    virtual PRESThreadProperty receiveThreadSettings() = 0;
    virtual void locators(PRESLocatorQosPolicy *defaultUnicast, PRESLocatorQosPolicy *metatrafficUnicast,
                          PRESLocatorQosPolicy *metatrafficMulticast) = 0;
    // A participant of another process was learned: the participant's
    // authentication meets it.  False when the participant ignores it, as
    // a secure participant ignores one it has not authenticated where it
    // refuses unauthenticated participants: discovery then sends it
    // nothing but the participant's own announcements and reads nothing of
    // its endpoints.
    virtual bool remoteParticipantMet(const PRESGuid &participant) = 0;
    // Whether the participant is a secure one that admits participants it
    // has not authenticated.
    virtual bool admitsUnauthenticated() = 0;
    // A remote endpoint appeared (or changed), or went; a remote
    // participant went with all its endpoints (and what the participant's
    // authentication held for it).
    virtual void remoteEndpointFound(const EndpointAnnouncement &endpoint) = 0;
    virtual void remoteEndpointLost(const PRESGuid &endpoint) = 0;
    virtual void remoteParticipantLost(const PRESGuid &participant) = 0;
    // A remote participant of this system announced (again) the channel
    // endpoints its vendor bits name, reached at its metatraffic locators.
    virtual void remoteChannelAnnounced(const ParticipantAnnouncement &participant) = 0;
    // A remote participant asserted its liveliness, by hand or
    // automatically: the participant's readers renew its writers.
    virtual void remoteLivelinessAsserted(const PRESGuid & /*participant*/, bool /*manual*/) {}
    // A topic of a remote participant appeared (or changed), or went.
    virtual void remoteTopicFound(const TopicAnnouncement &topic) = 0;
    virtual void remoteTopicLost(const PRESGuid &topic) = 0;
    // A remote participant was learned or forgotten (the table says so
    // already); called holding no lock.
    virtual void remoteParticipantsChanged() = 0;
    // A participant stateless message (its CDR, encapsulation first) from
    // a participant discovery knows; called on discovery's thread.
    virtual void statelessMessage(const PRESGuid & /*from*/, const std::vector<uint8_t> & /*message*/) {}
    // A protected submessage (prefix through postfix) from a participant
    // discovery knows; called on discovery's thread.
    virtual void secureSubmessage(const PRESGuid & /*from*/, const std::vector<uint8_t> & /*octets*/) {}
    // Key material for one of the secure twins of endpoint discovery,
    // where the participant's discovery is protected (encrypted, or else
    // signed): its submessages are sealed from then on.  False when it
    // cannot have any (the twins then do not run).
    virtual bool sealBuiltinEndpoint(const PRESGuid & /*endpoint*/, bool /*writer*/, bool /*encrypted*/) {
        return false;
    }
    // Gives that key material back.
    virtual void releaseBuiltinEndpoint(const PRESGuid & /*endpoint*/) {}
    // A sealed twin met an authenticated peer's: its tokens go to it.
    // Called holding no lock.
    virtual void offerBuiltinTokens(const PRESGuid & /*local*/, const PRESGuid & /*remote*/, bool /*remoteWriter*/) {}
    // What protects the participant's whole messages between processes
    // (null: nothing).
    virtual std::shared_ptr<rtps::MessageGuard> messageGuard() { return nullptr; }
    // A built-in reader of the participant was registered for that kind of
    // discovery data: discovery fills it from now on.
    virtual bool feedBuiltinReader(void *reader, int32_t kind, DISCBuiltinTopicTransform transform) = 0;
};

// The participant's view of itself; defined by the participant.
ParticipantLink &linkOf(PRESParticipant *participant);

}  // namespace zuv::disc

#endif
