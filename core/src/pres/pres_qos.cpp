// The core's policy records: names of the persistent-storage kinds and the
// release of the strings the records own.
#include "qolvcore/pres_qos.h"

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"

namespace {

// Maps journal and synchronization kinds to names through tables indexed by the kind's value,
// frees the strings that durability and entity-name policies hold, and parses duration text. The
// three jobs share no state, and both finalizers work through freeOwned. The order of each table
// matters: moving a row gives a kind another name.
const char *const kJournalNames[] = {"DELETE_PERSISTENT_JOURNAL",  "TRUNCATE_PERSISTENT_JOURNAL",
                                     "PERSIST_PERSISTENT_JOURNAL", "MEMORY_PERSISTENT_JOURNAL",
                                     "WAL_PERSISTENT_JOURNAL",     "OFF_PERSISTENT_JOURNAL"};

const char *const kSynchronizationNames[] = {"NORMAL_PERSISTENT_SYNCHRONIZATION", "FULL_PERSISTENT_SYNCHRONIZATION",
                                             "OFF_PERSISTENT_SYNCHRONIZATION"};

template <size_t N>
const char *clampedName(const char *const (&names)[N], int32_t kind) {
    // The sign is tested before the cast, because a negative kind would turn into a huge size_t.
    // Kinds out of range take the last name, so journal kind 6 or -1 gives OFF_PERSISTENT_JOURNAL.
    if (kind < 0 || static_cast<size_t>(kind) >= N) {
        return names[N - 1];
    }
    return names[kind];
}

// Clearing the pointer after the release makes a second finalize do nothing instead of freeing
// twice.
void freeOwned(char **s) {
    if (*s != nullptr) {
        ZUVOsapiHeap_freeString(*s);
        *s = nullptr;
    }
}

}  // namespace

extern "C" {

const char *PRESPersistentJournalKind_toStr(int32_t kind) { return clampedName(kJournalNames, kind); }

const char *PRESPersistentSynchronizationKind_toStr(int32_t kind) { return clampedName(kSynchronizationNames, kind); }

void PRESDurabilityQosPolicy_finalize(struct PRESDurabilityQosPolicy *self) {
    if (self == nullptr) {
        return;
    }
    freeOwned(&self->storageSettings.fileName);
    freeOwned(&self->storageSettings.traceFileName);
}

void PRESEntityNameQosPolicy_finalize(struct PRESEntityNameQosPolicy *self) {
    if (self == nullptr) {
        return;
    }
    freeOwned(&self->name);
    freeOwned(&self->roleName);
}

// Accepts whole seconds with an optional fraction of one to nine digits. The outputs are written
// only on success; signs, spaces and a leading dot give 0.
int PRESSequenceProperty_parseDurationString(const char *text, int32_t *sec, uint32_t *nanosec) {
    if (text == nullptr || sec == nullptr || nanosec == nullptr || *text == '\0') {
        return 0;
    }
    if (REDAString_iCompare(text, "DURATION_INFINITE") == 0) {
        *sec = 0x7fffffff;
        *nanosec = 0x7fffffffU;
        return 1;
    }
    int64_t seconds = 0;
    const char *p = text;
    if (*p < '0' || *p > '9') {
        return 0;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        seconds = seconds * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow; 2147483647 passes and
        // 2147483648 is refused.
        if (seconds > 0x7fffffff) {
            return 0;
        }
    }
    uint32_t fraction = 0;
    if (*p == '.') {
        ++p;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
            if (digits == 9) {
                return 0;
            }
            fraction = fraction * 10 + static_cast<uint32_t>(*p - '0');
        }
        if (digits == 0) {
            return 0;
        }
        // Scales the fraction to nanoseconds: "1.5" reads 5 with one digit, and eight more tens
        // make 500000000.
        for (; digits < 9; ++digits) {
            fraction *= 10;
        }
    }
    if (*p != '\0') {
        return 0;
    }
    *sec = static_cast<int32_t>(seconds);
    *nanosec = fraction;
    return 1;
}

}  // extern "C"
