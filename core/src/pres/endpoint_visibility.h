// Which writers and readers of other participants a participant learns
// of.  Its discovery lists, built-in readers and endpoint queries show an
// endpoint only as far as the two participants' authentication lets it be
// seen: a peer refused by a secure participant sees nothing of it (nor it
// of the peer), an unauthenticated one that is allowed sees only what is
// not discovery-protected.
#ifndef QOLVCORE_SRC_PRES_ENDPOINT_VISIBILITY_H
#define QOLVCORE_SRC_PRES_ENDPOINT_VISIBILITY_H

#include <array>
#include <cstdint>
#include <map>

#include "pres/participant_trust.h"
#include "qolvcore/base_types.h"

namespace zuv::pres {

// Whether an endpoint with the security attribute word shows under the
// view its participant's pair gives.
bool shownUnder(TrustDiscoveryView view, uint32_t securityAttributes);

// What one participant may see, asking the trust registry once per other
// participant (a listing asks for many endpoints of a few participants).
// Short-lived: a view taken now may change with the next handshake.  The
// first participant's view is kept in place, so that asking about one
// endpoint (as each discovered change does) allocates nothing.
class EndpointVisibility {
public:
    explicit EndpointVisibility(const PRESGuid &viewer) : viewer_(viewer) {}
    // Whether the viewer may see the endpoint of the owner participant.
    bool shows(const PRESGuid &owner, uint32_t securityAttributes);

private:
    using Prefix = std::array<uint32_t, 3>;
    TrustDiscoveryView viewOf(const PRESGuid &owner);

    PRESGuid viewer_;
    bool hasFirst_ = false;
    Prefix firstPrefix_{};
    TrustDiscoveryView firstView_ = TrustDiscoveryView::kNone;
    std::map<Prefix, TrustDiscoveryView> others_;
};

}  // namespace zuv::pres

#endif
