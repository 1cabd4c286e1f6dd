// Subject names as the authentication plug-in reads them: a requested name
// becomes one subject-name handle, each authenticated peer's identity is
// compared with that handle by the plug-in (so that names differing only
// in spelling, such as spaces, the case of attribute types or the order of
// attributes, are the same name), and the handle goes back when done.
#include "security/trust_plugins.h"

namespace {

// The slot is stored untyped in the suite; this is its signature.
using MatchesSubjectFunction = DDS_Boolean (*)(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                                               DDS_TrustPluginException *);

DDS_TrustAuthenticationPlugin *authenticationOf(DDS_DomainParticipantTrustPlugins *self) {
    return self != nullptr && self->suite != nullptr ? &self->suite->authentication : nullptr;
}

}  // namespace

extern "C" {

DDS_TrustHandle DDS_DomainParticipantTrustPlugins_getSubjectNameHandle(DDS_DomainParticipantTrustPlugins *self,
                                                                       const char *name, DDS_TrustPluginException *ex) {
    DDS_TrustAuthenticationPlugin *auth = authenticationOf(self);
    if (auth == nullptr || auth->get_subject_name_handle_from_subject_name_string == nullptr || name == nullptr) {
        return nullptr;
    }
    return auth->get_subject_name_handle_from_subject_name_string(auth, name, ex);
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_identityMatchesSubjectName(DDS_DomainParticipantTrustPlugins *self,
                                                                         DDS_TrustHandle identity,
                                                                         DDS_TrustHandle subject) {
    DDS_TrustAuthenticationPlugin *auth = authenticationOf(self);
    if (auth == nullptr || auth->check_identity_matches_subject_name == nullptr || identity == nullptr ||
        subject == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    const auto matches = reinterpret_cast<MatchesSubjectFunction>(auth->check_identity_matches_subject_name);
    DDS_TrustPluginException ex{};
    return matches(auth, identity, subject, &ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_returnSubjectNameHandle(DDS_DomainParticipantTrustPlugins *self,
                                                                      DDS_TrustHandle subject,
                                                                      DDS_TrustPluginException *ex) {
    DDS_TrustAuthenticationPlugin *auth = authenticationOf(self);
    if (auth == nullptr || auth->return_subject_name_handle == nullptr) return DDS_BOOLEAN_FALSE;
    return auth->return_subject_name_handle(auth, subject, ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
