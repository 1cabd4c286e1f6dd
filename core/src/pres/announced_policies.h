// The engine's policy records and the forms discovery announces them in
// (discovery sits below the engine and keeps records of its own).
#ifndef QOLVCORE_PRES_ANNOUNCED_POLICIES_H
#define QOLVCORE_PRES_ANNOUNCED_POLICIES_H

#include "disc/described_parameters.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_qos_extension.h"

namespace zuv::pres {

// Copies two policies, durability service and type consistency, field by field between the
// engine's records and discovery's. Each has a pair of functions: announcedOf, overloaded on the
// engine's record, goes out, and durabilityServiceOf or typeConsistencyOf comes back. Values pass
// through unchecked and unscaled, so a field added to a policy must be added in both directions or
// it is lost on the way.
inline disc::AnnouncedDurabilityService announcedOf(const PRESDurabilityServiceQosPolicy &p) {
    disc::AnnouncedDurabilityService a;
    a.cleanupDelay = p.serviceCleanupDelay;
    a.historyKind = p.history.kind;
    a.historyDepth = p.history.depth;
    a.maxSamples = p.resourceLimits.maxSamples;
    a.maxInstances = p.resourceLimits.maxInstances;
    a.maxSamplesPerInstance = p.resourceLimits.maxSamplesPerInstance;
    return a;
}

inline PRESDurabilityServiceQosPolicy durabilityServiceOf(const disc::AnnouncedDurabilityService &a) {
    // Zeroed first, so a field of the engine's record that is not assigned below reads as zero
    // rather than garbage.
    PRESDurabilityServiceQosPolicy p{};
    p.serviceCleanupDelay = a.cleanupDelay;
    p.history.kind = a.historyKind;
    p.history.depth = a.historyDepth;
    p.resourceLimits.maxSamples = a.maxSamples;
    p.resourceLimits.maxInstances = a.maxInstances;
    p.resourceLimits.maxSamplesPerInstance = a.maxSamplesPerInstance;
    return p;
}

inline disc::AnnouncedTypeConsistency announcedOf(const PRESTypeConsistencyEnforcementQosPolicy &p) {
    // Filled by position, not by name: the order here must follow the record's declaration, and
    // swapping two values of compatible types would still compile.
    return disc::AnnouncedTypeConsistency{p.kind,
                                          p.ignoreSequenceBounds,
                                          p.ignoreStringBounds,
                                          p.ignoreMemberNames,
                                          p.preventTypeWidening,
                                          p.forceTypeValidation,
                                          p.ignoreEnumLiteralNames};
}

inline PRESTypeConsistencyEnforcementQosPolicy typeConsistencyOf(const disc::AnnouncedTypeConsistency &a) {
    // Also by position, this time in the order of the engine's record; reordering the fields of
    // either record means revisiting both functions.
    return PRESTypeConsistencyEnforcementQosPolicy{a.kind,
                                                   a.ignoreSequenceBounds,
                                                   a.ignoreStringBounds,
                                                   a.ignoreMemberNames,
                                                   a.preventTypeWidening,
                                                   a.forceTypeValidation,
                                                   a.ignoreEnumLiteralNames};
}

}  // namespace zuv::pres

#endif
