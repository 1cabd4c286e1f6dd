// The common steps of the security forwarders: finding the suite,
// printing failures under the library's and the activity's masks, and
// marking the thread's activity with the security category.
#include "security/trust_plugins_forwarding.h"

#include <cstdarg>
#include <cstdio>

#include "domain/domain_participant_impl.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"

// Gives the forwarders their shared footing: a lookup from the core participant to the plug-in
// suite, failure printing, and a scoped change of the thread's category mask. The lookups build on
// one another, from the core's user object to the participant, its plug-in record and the suite,
// and a null at one step comes out as null at the end. Marking saves the calling thread's mask and
// puts it back when the scope closes, so report can see the security category while one is alive.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace qolv::trust {

namespace {
constexpr const char *kSource = "DomainParticipantTrustPluginsForwarder";
}

const ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_POPULATE_TEMPLATE[1] = {{0x02010000u + 128u, "Failed to populate %s"}};
const ZUVLogMessageTemplate ZUV_LOG_VALIDATE_TEMPLATE[1] = {{0x02010000u + 129u, "Validate %s"}};
const ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PREPROCESS_TEMPLATE[1] = {
    {0x02010000u + 130u, "Failed to preprocess %s"}};

DDS_DomainParticipantImpl *participantOf(PRESParticipant *core) {
    return core != nullptr ? static_cast<DDS_DomainParticipantImpl *>(PRESParticipant_getUserObject(core)) : nullptr;
}

DDS_DomainParticipantTrustPlugins *pluginsOf(PRESParticipant *core) {
    DDS_DomainParticipantImpl *p = participantOf(core);
    return p != nullptr && p->trust_plugins.suite != nullptr ? &p->trust_plugins : nullptr;
}

DDS_TrustPluginSuite *suiteOf(PRESParticipant *core) {
    DDS_DomainParticipantTrustPlugins *plugins = pluginsOf(core);
    return plugins != nullptr ? plugins->suite : nullptr;
}

// Needs only the participant, so it can return a channel even when no suite is loaded and
// pluginsOf gives null.
DDS_DomainParticipantTrustPluginsChannel *channelOf(PRESParticipant *core) {
    DDS_DomainParticipantImpl *p = participantOf(core);
    return p != nullptr ? &p->trust_plugins_channel : nullptr;
}

void report(unsigned int level, REDAWorker *worker, const char *method, const ZUVLogMessageTemplate *tmpl,
            const char *format, ...) {
    const bool printable =
        DDSLog_isEnabled(level, SUBMODULE) ||
        (worker != nullptr && (ZUVOsapiActivityContext_getCategoryMask() & ZUVLog_g_categoryMask) != 0);
    if (!printable) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off. It is then printed through "%s", so a percent sign
    // in a plug-in's message is not read as a format.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZUVLogMessageParamString_printWithParams(-1, level, ZUV_LOG_MODULE_DDS, kSource, __LINE__, method, tmpl, "%s",
                                             text);
}

Marking::Marking(PRESParticipant *core, const ZUVLogMessageTemplate *activity, const char *parameter)
    : saved_(ZUVOsapiActivityContext_getCategoryMask()) {
    // saved_ was filled before this line, so the destructor restores the mask as it was; nested
    // markings must therefore close in reverse order.
    ZUVOsapiActivityContext_setCategoryMask(saved_ | qolv::kLogCategorySecurity);
    if (activity == nullptr) return;
    scope_.entity(participantOf(core), "DP", nullptr);
    if (parameter != nullptr) {
        scope_.activity(activity, parameter);
    } else {
        scope_.activity(activity);
    }
}

Marking::~Marking() { ZUVOsapiActivityContext_setCategoryMask(saved_); }

DDS_GUID_t publicGuid(const PRESGuid &guid) {
    DDS_GUID_t out;
    DDS_GUID_copy_from_pres_guid(&out, &guid);
    return out;
}

// A null remote gives a zero prefix with the participant entity id.
PRESGuid participantGuid(const PRESGuid *remote) {
    PRESGuid guid = remote != nullptr ? *remote : PRESGuid{};
    guid.objectId = kParticipantEntity;
    return guid;
}

}  // namespace qolv::trust
