// Text print of the policies the built-in topic samples show the way the
// core's discovery records hold them, and the names of the discovery
// plug-ins' own topics.
#include <cstring>

#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"

extern "C" void DISCBuiltin_printOwnershipQosPolicy(const void *ownership, const char *name, uint32_t indent) {
    if (!ZUVCdrType_printPreamble(ownership, name, indent)) return;
    int32_t kind = 0;
    std::memcpy(&kind, ownership, sizeof kind);
    ZUVCdrType_printLong(&kind, "kind", indent + 1);
}

extern "C" int DISCBuiltin_isBuiltinTopicName(const char *name) {
    static const char *const kNames[] = {
        "DISCParticipant",          "DISCPublication",        "DISCSubscription",           "DISCParticipantSecure",
        "DISCPublicationsSecure",   "DISCSubscriptionSecure", "DISCParticipantProxy",       "DISCParticipantState",
        "DISCParticipantBootstrap", "DISCParticipantConfig",  "DISCParticipantConfigSecure"};
    if (name == nullptr) return 0;
    for (const char *known : kNames) {
        if (std::strcmp(name, known) == 0) return 1;
    }
    return 0;
}
