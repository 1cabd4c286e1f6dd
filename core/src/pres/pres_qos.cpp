// The core's policy records: names of the persistent-storage kinds and the
// release of the strings the records own.
#include "qolvcore/pres_qos.h"

#include "qolvcore/osapi.h"

namespace {

const char *const kJournalNames[] = {
    "DELETE_PERSISTENT_JOURNAL", "TRUNCATE_PERSISTENT_JOURNAL", "PERSIST_PERSISTENT_JOURNAL",
    "MEMORY_PERSISTENT_JOURNAL", "WAL_PERSISTENT_JOURNAL",      "OFF_PERSISTENT_JOURNAL"};

const char *const kSynchronizationNames[] = {"NORMAL_PERSISTENT_SYNCHRONIZATION",
                                              "FULL_PERSISTENT_SYNCHRONIZATION",
                                              "OFF_PERSISTENT_SYNCHRONIZATION"};

template <size_t N>
const char *clampedName(const char *const (&names)[N], int32_t kind) {
    if (kind < 0 || static_cast<size_t>(kind) >= N) {
        return names[N - 1];
    }
    return names[kind];
}

void freeOwned(char **s) {
    if (*s != nullptr) {
        ZUVOsapiHeap_freeString(*s);
        *s = nullptr;
    }
}

}  // namespace

extern "C" {

const char *PRESPersistentJournalKind_toStr(int32_t kind) {
    return clampedName(kJournalNames, kind);
}

const char *PRESPersistentSynchronizationKind_toStr(int32_t kind) {
    return clampedName(kSynchronizationNames, kind);
}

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

}  // extern "C"
