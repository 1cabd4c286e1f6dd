// The name table of a participant's flow controllers.
#include <cstring>

#include "qolvcore/pres_flow_controller.h"

struct PRESFlowController {
    const char *name;
};

namespace {

PRESFlowController g_builtin[PRES_FLOW_CONTROLLER_BUILTIN_COUNT] = {
    {"DDS_DEFAULT_FLOW_CONTROLLER_NAME"},
    {"DDS_FIXED_RATE_FLOW_CONTROLLER_NAME"},
    {"DDS_ON_DEMAND_FLOW_CONTROLLER_NAME"},
};

}  // namespace

extern "C" {

PRESFlowController *PRESParticipant_lookupFlowController(PRESParticipant *, const char *name, REDAWorker *) {
    if (name == nullptr) {
        return nullptr;
    }
    for (PRESFlowController &fc : g_builtin) {
        if (std::strcmp(fc.name, name) == 0) {
            return &fc;
        }
    }
    return nullptr;
}

const char *PRESFlowController_getName(const PRESFlowController *self, REDAWorker *) {
    return self != nullptr ? self->name : nullptr;
}

}  // extern "C"
