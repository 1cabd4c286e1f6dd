// What the discovery queries share: the storage a lent participant record
// points into, and the lookups of discovered participants and endpoints.
#ifndef QOLVCORE_PRES_DISCOVERED_RECORDS_H
#define QOLVCORE_PRES_DISCOVERED_RECORDS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disc/disc_private.h"
#include "pres/matching.h"
#include "qolvcore/disc_builtin.h"

struct PRESParticipant;
struct PRESPsService;

namespace zuv::pres {

struct PsEndpoint;
class LocalEndpoint;

struct ParticipantStorage {
    DISCParticipantParameters params{};
    std::vector<uint8_t> userData;
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<DISCProperty> properties;
    std::string name;
    bool hasName = false;
    std::string roleName;
    bool hasRoleName = false;
    std::string domainTag;
    std::string partition;
    std::vector<PRESTransportInfo> transportInfo;
};

// A participant of another process as its announcement tells it, or as
// a discovery plug-in asserted it; false when neither knows it.
bool describeWireParticipant(PRESParticipant *self, const PRESGuid &guid, ParticipantStorage *out);

// The partition names joined by ',' into out (its room kept).
inline void joinInto(const std::vector<std::string> &names, std::string *out) {
    out->clear();
    for (const std::string &n : names) {
        if (!out->empty()) *out += ',';
        *out += n;
    }
}

// The QoS kinds a writer's or reader's discovery record shares with its
// descriptor (publication and subscription records name them alike).
template <typename Params>
void copyDescribedQos(Params &p, const EndpointDescriptor &e) {
    p.durability.kind = e.qos.durability;
    p.deadline = e.qos.deadline;
    p.latencyBudget = e.qos.latencyBudget;
    p.liveliness.kind = e.qos.livelinessKind;
    p.liveliness.leaseDuration = e.qos.livelinessLeaseDuration;
    p.reliability.kind = e.qos.reliability;
    p.ownership.kind = e.qos.ownership;
    p.destinationOrder.kind = e.qos.destinationOrder;
    p.presentation = e.qos.presentation;
}
// Entity kinds of an object id.
bool isWriterObject(uint32_t objectId);
bool isReaderObject(uint32_t objectId);
// Whether the participant fully discovered the participant of the prefix.
bool knowsParticipant(PRESParticipant *self, const PRESGuid &guid);
// The writers (or readers) of the participants it fully discovered, less
// the ignored ones.
std::vector<PRESGuid> discoveredEndpoints(PRESParticipant *self, bool writers);
// Whether the writer (or reader) of the GUID is one of those, and the
// changes announced of it; looks at that one alone.
bool isDiscoveredEndpoint(PRESParticipant *self, const PRESGuid &guid, bool writers, uint64_t *changes);
// One of the participant's own writers or readers by GUID (null: none).
PsEndpoint *localEndpointOf(PRESParticipant *participant, const PRESGuid &guid);
// The same, held as a call under way (so its deletion waits for
// releaseLocalEndpoint) when it is found: another thread may be deleting it.
PsEndpoint *acquireLocalEndpoint(PRESParticipant *participant, const PRESGuid &guid);
void releaseLocalEndpoint(PsEndpoint *endpoint);
// The entity an engine works for, held the same way (null for an engine
// made on its own).  The caller makes sure it is not freed meanwhile: the
// directory still lists the engine.
PsEndpoint *acquireOwnedEndpoint(const LocalEndpoint &engine);
// Runs visit on the participant of the GUID's prefix when it is this one
// or another of the process; false otherwise.
bool visitParticipantOf(PRESParticipant *self, const PRESGuid &guid,
                        const std::function<void(PRESParticipant *)> &visit);

// What a described writer or reader record points into.
struct EndpointStorage;

// Describes discovered writers and readers one after the other into one
// storage its owner keeps: the strings and lists keep their room, so a
// description made again allocates nothing once warm (the lending queries
// make a storage per loan).
class EndpointDescriber {
public:
    EndpointDescriber();
    ~EndpointDescriber();
    EndpointDescriber(const EndpointDescriber &) = delete;
    EndpointDescriber &operator=(const EndpointDescriber &) = delete;
    // The writer (or reader) of the GUID as the service's queries lend it,
    // valid until the next call, with the changes announced of it; a core
    // result: NOT_FOUND when the service does not know it, it is ignored
    // or no discovery view lists it, OUT_OF_RESOURCES when memory ran out.
    int describeWriter(PRESPsService *service, const PRESGuid &guid, DISCPublicationDiscoveryData *data,
                       uint64_t *changes);
    int describeReader(PRESPsService *service, const PRESGuid &guid, DISCSubscriptionDiscoveryData *data,
                       uint64_t *changes);

private:
    std::unique_ptr<EndpointStorage> storage_;
};

// Tells the participant's discovery plug-ins that one of its writers or
// readers was enabled or changed (with its description), or deleted.
// Built-in endpoints are not told of.  The caller holds no lock.
void reportLocalEndpoint(PsEndpoint *endpoint, disc::LocalEndpointEvent event);
void reportLocalEndpointDeleted(PRESParticipant *participant, const PRESGuid &guid, bool writer);

// The snapshot attributes of a remote participant, writer or reader a
// discovery plug-in of the participant asserted: who discovered it and
// when (as the plug-in told), and what the plug-in tells of itself; ""
// for one no plug-in asserted.
std::string assertionAttributes(PRESParticipant *self, const PRESGuid &guid, disc::AssertedKind kind);

// Snapshot text for a caller's buffer: with no buffer, adds the text's
// length to *length (the caller sizes in passes); else appends it after
// what the buffer holds, TOO_SMALL when it does not fit with its NUL.
int appendSnapshotText(const std::string &text, char *buffer, uint32_t *length);

}  // namespace zuv::pres

#endif
