// The participant's trust-plugins forwarder, the table through which the
// forwarder tests drive the plug-ins as the core would.
#ifndef TESTS_DDS_C_SECURITY_PARTICIPANT_FORWARDER_H
#define TESTS_DDS_C_SECURITY_PARTICIPANT_FORWARDER_H

#include "security/trust_plugins_forwarder.h"

namespace sectest {

inline const PRESTrustPluginsForwarder &table() { return DDS_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER; }

}  // namespace sectest

#endif
