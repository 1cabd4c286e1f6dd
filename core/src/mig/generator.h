// The message generator record, which the participant's facade holds.
#ifndef QOLVCORE_MIG_GENERATOR_H
#define QOLVCORE_MIG_GENERATOR_H

#include <mutex>

#include "qolvcore/mig.h"

struct PRESParticipant;

// The interpreter's statistics: the samples the participant's readers
// received (those of readers since deleted are kept in retired).
struct MIGInterpreter {
    PRESParticipant *participant = nullptr;
    mutable std::mutex mutex;
    int64_t retired = 0;
    int64_t lastCount = 0;     // the count at the last read
    int64_t clearedCount = 0;  // the count when the change was last cleared
    ZUVNtpTime lastChange{};   // when a read last found the count grown
    bool changed = false;      // a change time is known
};

struct MIGGenerator {
    mutable std::mutex mutex;
    MIGGeneratorProperty property MIG_GENERATOR_PROPERTY_DEFAULT;
    MIGGeneratorListener listener{nullptr, nullptr};
};

#endif
