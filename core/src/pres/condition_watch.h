// How an endpoint keeps its status condition: a condition nobody looks at
// (no wait set attached yet, its trigger never read) is left alone by
// each status change, and the first look brings it up to date from the
// endpoint's own record of changes.
#ifndef QOLVCORE_PRES_CONDITION_WATCH_H
#define QOLVCORE_PRES_CONDITION_WATCH_H

#include <atomic>
#include <cstdint>

#include "qolvcore/pres_condition.h"

namespace zuv::pres {

// The status changes the condition's entity holds now.
using StatusChangesSource = uint32_t (*)(const void *context);

// Names where the condition reads its entity's changes when first looked
// at; returns the flag that says it has been (it stays set).  The source
// is called only while the condition lives.
const std::atomic<bool> *watchStatusCondition(PRESStatusCondition *condition, StatusChangesSource source,
                                              const void *context);

}  // namespace zuv::pres

#endif
