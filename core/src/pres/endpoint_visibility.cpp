// Which endpoints of other participants a participant may see: the view
// of the pair (from the trust registry) against each endpoint's own
// protection.
#include "pres/endpoint_visibility.h"

#include "qolvcore/pres_endpoint_property.h"

namespace zuv::pres {

namespace {

bool isDiscoveryProtected(uint32_t word) {
    return (word & PRES_ENDPOINT_SECURITY_VALID) != 0 && (word & PRES_ENDPOINT_SECURITY_DISCOVERY_PROTECTED) != 0;
}

}  // namespace

bool shownUnder(TrustDiscoveryView view, uint32_t securityAttributes) {
    switch (view) {
        case TrustDiscoveryView::kAll: return true;
        case TrustDiscoveryView::kUnprotected: return !isDiscoveryProtected(securityAttributes);
        case TrustDiscoveryView::kNone: break;
    }
    return false;
}

TrustDiscoveryView EndpointVisibility::viewOf(const PRESGuid &owner) {
    const Prefix prefix{owner.hostId, owner.appId, owner.instanceId};
    if (hasFirst_ && firstPrefix_ == prefix) return firstView_;
    if (!hasFirst_) {
        firstView_ = trustDiscoveryView(owner, viewer_);
        firstPrefix_ = prefix;
        hasFirst_ = true;
        return firstView_;
    }
    auto it = others_.find(prefix);
    if (it == others_.end()) it = others_.emplace(prefix, trustDiscoveryView(owner, viewer_)).first;
    return it->second;
}

bool EndpointVisibility::shows(const PRESGuid &owner, uint32_t securityAttributes) {
    // Without a secure participant every view shows what is not
    // protected: the registry is not asked.
    if (!isDiscoveryProtected(securityAttributes) && !anySecureParticipant()) return true;
    return shownUnder(viewOf(owner), securityAttributes);
}

}  // namespace zuv::pres
