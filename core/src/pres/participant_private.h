// The core participant's record, for the core's own families (discovery,
// topics, groups and endpoints keep their state beside it).
#ifndef QOLVCORE_PRES_PARTICIPANT_PRIVATE_H
#define QOLVCORE_PRES_PARTICIPANT_PRIVATE_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disc/participant_link.h"
#include "mig/generator.h"
#include "netio/capture_manager.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/reda_pool.h"

struct COMMENDFacade {
    PRESParticipant *participant = nullptr;
    // Present when the participant was made while capture was enabled.
    std::shared_ptr<ZUVNetioCapManager> capture;
    MIGGenerator generator;
    MIGInterpreter interpreter;
};

namespace zuv::pres {

struct FlowControllerTable;
struct PsEntities;
class ListenerEngine;

struct ChannelKey {
    std::string channel;
    int32_t id = 0;
    bool operator<(const ChannelKey &o) const { return channel != o.channel ? channel < o.channel : id < o.id; }
};

// What the participant keeps of its property's variable-length members
// (the record itself refers to the storage of whoever filled it).
struct PropertyStore {
    std::vector<uint8_t> userData;
    struct Entry {
        std::string name;
        std::string value;
        int32_t propagate = 0;
    };
    std::vector<Entry> properties;
    std::string name;
    bool hasName = false;
    std::string roleName;
    bool hasRoleName = false;
    std::string partition;
    std::string domainTag;
    bool hasDomainTag = false;
    std::string trackedPorts;
    bool hasTrackedPorts = false;

    std::vector<PRESProperty> propertyView;  // points into properties

    // Copies src's members; false when memory runs out.
    bool assign(const PRESParticipantProperty &src);
    // Points the variable-length members of record into this store, so
    // the participant's record never refers to its creator's memory.
    void bind(PRESParticipantProperty *record);
    // Writes the plain members of stored over dst and copies the
    // variable-length ones into the storage dst provides.
    void fill(const PRESParticipantProperty &stored, PRESParticipantProperty *dst) const;
};

struct ChannelHandler {
    PRESParticipant_ChannelHandler handler = nullptr;
    void *data = nullptr;
};

// The view of the participant its discovery is given.
class DiscoveryLink final : public zuv::disc::ParticipantLink {
public:
    explicit DiscoveryLink(PRESParticipant *participant) : participant_(participant) {}
    PRESGuid guid() const override;
    int32_t domainId() const override;
    const std::string &domainTag() const override;
    std::vector<uint8_t> userData() override;
    void describeSelf(zuv::disc::ParticipantAnnouncement *out) override;
    zuv::disc::RemoteParticipantTable &remotes() override;
    bool attachDiscovery(DISCPluginManager *manager) override;
    void detachDiscovery(DISCPluginManager *manager) override;
    DISCPluginManager *discovery() override;
    bool hasMetatrafficLocator(const PRESLocator &locator) override;
    std::vector<zuv::disc::ListedEndpoint> listedEndpoints(bool writers) override;
    ZUVNetioConfigurator *netio() override;
    std::shared_ptr<ZUVNetioCapManager> networkCapture() override;
    ZUVOsapiThreadFactory *eventThreads() override;
    ZUVOsapiThreadFactory *receiveThreads() override;
    PRESThreadProperty receiveThreadSettings() override;
    void locators(PRESLocatorQosPolicy *defaultUnicast, PRESLocatorQosPolicy *metatrafficUnicast,
                  PRESLocatorQosPolicy *metatrafficMulticast) override;
    bool remoteParticipantMet(const PRESGuid &participant) override;
    bool admitsUnauthenticated() override;
    void remoteEndpointFound(const zuv::disc::EndpointAnnouncement &endpoint) override;
    void remoteParticipantsChanged() override;
    void statelessMessage(const PRESGuid &from, const std::vector<uint8_t> &message) override;
    void secureSubmessage(const PRESGuid &from, const std::vector<uint8_t> &octets) override;
    std::shared_ptr<zuv::rtps::MessageGuard> messageGuard() override;
    bool sealBuiltinEndpoint(const PRESGuid &endpoint, bool writer, bool encrypted) override;
    void releaseBuiltinEndpoint(const PRESGuid &endpoint) override;
    void offerBuiltinTokens(const PRESGuid &local, const PRESGuid &remote, bool remoteWriter) override;
    void remoteChannelAnnounced(const zuv::disc::ParticipantAnnouncement &participant) override;
    void remoteEndpointLost(const PRESGuid &endpoint) override;
    void remoteParticipantLost(const PRESGuid &participant) override;
    void remoteLivelinessAsserted(const PRESGuid &participant, bool manual) override;
    void remoteTopicFound(const zuv::disc::TopicAnnouncement &topic) override;
    void remoteTopicLost(const PRESGuid &topic) override;
    bool feedBuiltinReader(void *reader, int32_t kind, DISCBuiltinTopicTransform transform) override;

private:
    PRESParticipant *participant_;
};

}  // namespace zuv::pres

struct PRESParticipant {
    PRESLocalEntity entity{};  // first: every core entity begins with it
    PRESGuid guid{};
    int32_t domainId = 0;
    std::string domainTag;
    PRESParticipantProperty property{};  // its references point into store
    zuv::pres::PropertyStore store;
    ZUVNetioConfigurator *netio = nullptr;
    REDAWorkerFactory *workerFactory = nullptr;
    ZUVEventActiveDatabase *database = nullptr;
    ZUVClock *internalClock = nullptr;
    ZUVClock *externalClock = nullptr;
    REDAExclusiveArea *tableArea = nullptr;
    REDAExclusiveArea *recordArea = nullptr;
    REDAExclusiveArea *remoteArea = nullptr;
    PRESListenerPair threadListener[2]{};
    PRESListenerPair entityFinalizeListener[3]{};
    const void *listener = nullptr;
    uint32_t listenerMask = 0;
    // The security state: the participant's own copy of its local
    // security block when secure, else the reference it was given.
    void *securityState = nullptr;
    alignas(8) uint8_t localSecurityBlock[PRES_LOCAL_SECURITY_BLOCK_SIZE]{};
    ZUVOsapiThreadFactory *threadFactories[3]{};
    COMMENDFacade facade;
    void *userObject = nullptr;

    std::mutex mutex;  // guards what follows
    bool enabled = false;
    bool postEnabled = false;
    bool allEntitiesEnabled = false;
    bool shutDown = false;
    PRESLocatorQosPolicy defaultUnicast{};
    PRESLocatorQosPolicy metatrafficUnicast{};
    PRESLocatorQosPolicy metatrafficMulticast{};
    std::vector<PRESTransportInfo> transportInfo;
    PRESRemoteEndpointConfigListener remoteEndpointConfigListener{};
    bool hasRtpsInitialPeer = false;
    uint32_t builtinEndpointMask = 0;
    uint32_t vendorBuiltinEndpointMask = 0;
    std::map<uint32_t, void *> entities;
    uint32_t nextObjectKey = 1;
    std::map<zuv::pres::ChannelKey, zuv::pres::ChannelHandler> channels;
    const PRESBuiltinChannelForwarder *forwarder = nullptr;  // the service's; null converts nothing
    REDAFastBufferPool *locatorNodePool = nullptr;           // received reports' nodes; made on first use
    zuv::disc::RemoteParticipantTable remotes;               // its own lock
    ZUVNtpTime livelinessAssertion{};                        // the last assert_liveliness
    int64_t livelinessAssertions = 0;
    std::atomic<int32_t> cleanups{0};
    PRESPsService *service = nullptr;
    DISCPluginManager *discovery = nullptr;
    zuv::pres::FlowControllerTable *flowControllers = nullptr;  // its own lock
    zuv::pres::PsEntities *psEntities = nullptr;                // types, topics, groups (pres/ps_entities.h)
    std::mutex listenerEngineMutex;                             // starting and stopping it
    std::atomic<zuv::pres::ListenerEngine *> listenerEngine{nullptr};
    zuv::pres::DiscoveryLink link{this};
};

namespace zuv::pres {

// Attaches the participant's discovery plug-in manager (one at most).
bool attachDiscovery(PRESParticipant *participant, DISCPluginManager *manager);
void detachDiscovery(PRESParticipant *participant, DISCPluginManager *manager);
bool attachService(PRESParticipant *participant, PRESPsService *service, const PRESBuiltinChannelForwarder *forwarder);
void detachService(PRESParticipant *participant, PRESPsService *service);

}  // namespace zuv::pres

#endif
