// Thread settings over the C record: the C library initializes, copies,
// compares and finalizes it; the CPU list is handled as a core vector.
#include "zuv/core/thread_settings.hpp"

#include <algorithm>
#include <new>

namespace zuv::core {

namespace {

// The record's CPU list seen as the vector it is laid out as.
vector<int32_t> &cpuListOf(DDS_ThreadSettings_t &native) {
    // The cast copies nothing: a change through the returned reference changes the record itself,
    // which remains the owner of the list.
    return reinterpret_cast<vector<int32_t> &>(native.cpu_list);
}

void copyThreadSettings(DDS_ThreadSettings_t &to, const DDS_ThreadSettings_t &from) {
    // A null result is the copy's sign of failure and is reported as exhausted memory.
    if (DDS_ThreadSettings_t_copy(&to, &from) == nullptr) throw std::bad_alloc();
}

}  // namespace

// The cast in cpuListOf relies on both types having the same layout; this stops the build if at
// least their sizes come to differ.
static_assert(sizeof(vector<int32_t>) == sizeof(DDS_LongSeq));

ThreadSettings::ThreadSettings() { DDS_ThreadSettings_t_initialize(&native_); }

ThreadSettings::ThreadSettings(const ThreadSettingsKindMask &mask, int32_t priority, int32_t stack_size,
                               vector<int32_t> cpus, ThreadSettingsCpuRotationKind rotation) {
    // The record must be initialized before the CPU list is resized inside it.
    DDS_ThreadSettings_t_initialize(&native_);
    try {
        native_.mask = static_cast<DDS_ThreadSettingsKindMask>(mask.to_ulong());
        native_.priority = priority;
        native_.stack_size = stack_size;
        cpu_list(cpus);
        native_.cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(rotation.underlying());
        native_.num_uses = 0;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the record is
        // finalized here.
        DDS_ThreadSettings_t_finalize(&native_);
        throw;
    }
}

ThreadSettings::ThreadSettings(const ThreadSettings &other) {
    // The copy writes into an existing record, so the target is initialized first.
    DDS_ThreadSettings_t_initialize(&native_);
    try {
        copyThreadSettings(native_, other.native_);
    } catch (...) {
        DDS_ThreadSettings_t_finalize(&native_);
        throw;
    }
}

ThreadSettings &ThreadSettings::operator=(const ThreadSettings &other) {
    // Assigning an object to itself skips the C copy, which would otherwise get the same record as
    // source and target.
    if (this != &other) copyThreadSettings(native_, other.native_);
    return *this;
}

ThreadSettings::~ThreadSettings() { DDS_ThreadSettings_t_finalize(&native_); }

bool ThreadSettings::operator==(const ThreadSettings &other) const {
    return DDS_ThreadSettings_is_equal(&native_, &other.native_) != 0;
}

ThreadSettings &ThreadSettings::mask(const ThreadSettingsKindMask &mask) {
    // The bit set becomes an integer mask through to_ulong, which throws std::overflow_error if a
    // set bit does not fit an unsigned long.
    native_.mask = static_cast<DDS_ThreadSettingsKindMask>(mask.to_ulong());
    return *this;
}

ThreadSettings &ThreadSettings::priority(int32_t priority) {
    native_.priority = priority;
    return *this;
}

ThreadSettings &ThreadSettings::stack_size(int32_t stack_size) {
    native_.stack_size = stack_size;
    return *this;
}

vector<int32_t> ThreadSettings::cpu_list() const {
    // The const_cast only serves to reach the shared view function; the list is read and returned
    // as a separate vector.
    return vector<int32_t>(cpuListOf(const_cast<DDS_ThreadSettings_t &>(native_)));
}

ThreadSettings &ThreadSettings::cpu_list(const vector<int32_t> &cpus) {
    vector<int32_t> &list = cpuListOf(native_);
    // The list gets its final length first, because std::copy only overwrites existing elements. A
    // shorter input therefore shortens the list, and an empty one empties it.
    list.resize(cpus.size(), 0);
    std::copy(cpus.begin(), cpus.end(), list.begin());
    return *this;
}

ThreadSettingsCpuRotationKind ThreadSettings::cpu_rotation() const {
    return static_cast<ThreadSettingsCpuRotationKind::type>(native_.cpu_rotation);
}

ThreadSettings &ThreadSettings::cpu_rotation(ThreadSettingsCpuRotationKind rotation) {
    native_.cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(rotation.underlying());
    return *this;
}

ThreadSettings &ThreadSettings::num_uses(int32_t uses) {
    native_.num_uses = uses;
    return *this;
}

}  // namespace zuv::core
