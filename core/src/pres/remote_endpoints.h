// Writers and readers of other processes as the data engine sees them: a
// proxy per remote endpoint and local participant that discovered it,
// matched with that participant's endpoints by the same rules as local
// ones; and the conversions between the engine's descriptors and what
// discovery announces.
#ifndef QOLVCORE_PRES_REMOTE_ENDPOINTS_H
#define QOLVCORE_PRES_REMOTE_ENDPOINTS_H

#include <memory>
#include <optional>
#include <vector>

#include "disc/discovery_data.h"
#include "pres/matching.h"
#include "rtps/wire_types.h"

namespace zuv::rtps {
class Session;
}

namespace zuv::pres {

struct RemoteEndpointProxy {
    PRESGuid owner{};  // the local participant that discovered it
    PRESGuid guid{};
    bool writer = true;
    EndpointDescriptor descriptor;
    int32_t ownershipStrength = 0;
    std::vector<PRESLocator> locators;
    uint64_t announcedChanges = 0;  // announced again since it was first
    // A reader's content filter, as it announced it.
    std::optional<disc::ContentFilterProperty> contentFilter;
    bool keyByHash = false;  // see rtps::RemoteEndpoint

    rtps::RemoteEndpoint endpoint() const;
};

class LocalEndpoint;

RemoteEndpointProxy proxyOf(const PRESGuid &owner, const disc::EndpointAnnouncement &announcement);
disc::EndpointAnnouncement announcementOf(const LocalEndpoint &endpoint, int32_t ownershipStrength);

struct SerializedSample;

// The sample as the wire sends it (the sample held while the wire may).
rtps::OutgoingSample wireSampleOf(SerializedSample *sample, bool keyed);

// The wire session of the participant an endpoint belongs to (null: the
// participant does not speak RTPS).
std::shared_ptr<rtps::Session> sessionOf(const PRESGuid &participant);

}  // namespace zuv::pres

#endif
