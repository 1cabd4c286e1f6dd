// Subject names compared as the authentication plug-in reads them: both
// texts go through its subject-name handles and back, so that names that
// differ only in spelling (spaces, case of attribute types, escapes) are
// the same name.
#include <cstring>
#include <string>

#include "security/trust_plugins.h"

namespace {

// The plug-in's own text of the name; the name itself when the plug-in
// cannot read it.
std::string canonicalText(DDS_TrustAuthenticationPlugin *auth, const char *name) {
    DDS_TrustPluginException ex{};
    DDS_TrustHandle handle = auth->get_subject_name_handle_from_subject_name_string(auth, name, &ex);
    if (handle == nullptr) return name;
    std::string text;
    DDS_UnsignedLong size = 256;
    for (int attempt = 0; attempt < 2; ++attempt) {
        text.assign(size, '\0');
        DDS_TrustPluginException textEx{};
        const DDS_Long result =
            auth->get_subject_name_string_from_subject_name_handle(auth, text.data(), &size, handle, &textEx);
        if (result == DDS_TRUST_SUBJECT_NAME_OK) {
            text.resize(std::strlen(text.c_str()));
            break;
        }
        text = name;
        if (result != DDS_TRUST_SUBJECT_NAME_TOO_SMALL) break;
    }
    DDS_TrustPluginException releaseEx{};
    (void)auth->return_subject_name_handle(auth, handle, &releaseEx);
    return text;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_DomainParticipantTrustPlugins_isSameSubjectName(DDS_DomainParticipantTrustPlugins *self,
                                                                const char *left, const char *right) {
    if (left == nullptr || right == nullptr) return DDS_BOOLEAN_FALSE;
    if (self == nullptr || self->suite == nullptr) return std::strcmp(left, right) == 0;
    DDS_TrustAuthenticationPlugin *auth = &self->suite->authentication;
    return canonicalText(auth, left) == canonicalText(auth, right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
