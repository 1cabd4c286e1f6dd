// The message generator record, which the participant's facade holds.
#ifndef QOLVCORE_MIG_GENERATOR_H
#define QOLVCORE_MIG_GENERATOR_H

#include <mutex>

#include "qolvcore/mig.h"

struct MIGGenerator {
    mutable std::mutex mutex;
    MIGGeneratorProperty property MIG_GENERATOR_PROPERTY_DEFAULT;
    MIGGeneratorListener listener{nullptr, nullptr};
};

#endif
