// What every forwarder of the core's security table does the same way:
// find the participant and its plug-in suite from the core participant,
// print a failure with the plug-in's own message under the library's
// masks (or the security category of the calling thread), and mark the
// thread's activity for the forwarder's scope.  Shared by the forwarder
// families so each stays in its own file.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_FORWARDING_H
#define DDS_C_SECURITY_TRUST_PLUGINS_FORWARDING_H

#include <cstdint>

#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/log.h"
#include "qolvcore/pres_types.h"
#include "security/trust_plugins.h"

struct DDS_DomainParticipantImpl;
struct PRESParticipant;
struct REDAWorker;

namespace qolv::trust {

// The message templates only the forwarders print with, numbered on
// from the core's own.
extern const ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_POPULATE_TEMPLATE[1];
extern const ZUVLogMessageTemplate ZUV_LOG_VALIDATE_TEMPLATE[1];
extern const ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PREPROCESS_TEMPLATE[1];

constexpr uint32_t kParticipantEntity = 0x000001c1u;
constexpr uint32_t kStatelessWriterEntity = 0x000201c3u;
constexpr uint32_t kVolatileSecureWriterEntity = 0xff0202c3u;

DDS_DomainParticipantImpl *participantOf(PRESParticipant *core);
// Null when the participant has no loaded suite.
DDS_DomainParticipantTrustPlugins *pluginsOf(PRESParticipant *core);
DDS_TrustPluginSuite *suiteOf(PRESParticipant *core);
DDS_DomainParticipantTrustPluginsChannel *channelOf(PRESParticipant *core);

inline const char *plugPrefix(const DDS_TrustPluginException &ex) {
    return ex.message != nullptr ? " Plugin message: " : "";
}
inline const char *plugMessage(const DDS_TrustPluginException &ex) { return ex.message != nullptr ? ex.message : ""; }

// One failure line: printed when the library's masks let the level
// through for the domain, or else when a worker was passed and the
// thread's activity carries a category the core's mask selects.
void report(unsigned int level, REDAWorker *worker, const char *method, const ZUVLogMessageTemplate *tmpl,
            const char *format, ...);

// The security category for a forwarder's scope; the marking ones also
// push the participant and an activity.
class Marking {
public:
    explicit Marking(PRESParticipant *core, const ZUVLogMessageTemplate *activity = nullptr,
                     const char *parameter = nullptr);
    ~Marking();
    Marking(const Marking &) = delete;
    Marking &operator=(const Marking &) = delete;

private:
    uint32_t saved_;
    qolv::ActivityScope scope_;
};

DDS_GUID_t publicGuid(const PRESGuid &guid);
// The participant GUID of the prefix of remote.
PRESGuid participantGuid(const PRESGuid *remote);

}  // namespace qolv::trust

#endif
