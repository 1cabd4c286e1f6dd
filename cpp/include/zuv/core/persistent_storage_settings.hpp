// Where and how a durable writer or reader keeps its samples on disk: the
// storage settings nested in the durability policy, laid out as their C
// record.
#ifndef ZUV_CORE_PERSISTENT_STORAGE_SETTINGS_HPP
#define ZUV_CORE_PERSISTENT_STORAGE_SETTINGS_HPP

#include <cstdint>
#include <string>

#include "dds_c/dds_c.h"
#include "zuv/core/allocation_settings.hpp"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/policy/extension_policy_kind.hpp"

namespace zuv {
namespace core {

using PersistentStorageSettingsAdapter =
    RecordAdapter<DDS_PersistentStorageSettings, DDS_PersistentStorageSettings_initialize,
                  DDS_PersistentStorageSettings_finalize, DDS_PersistentStorageSettings_copy,
                  DDS_PersistentStorageSettings_equals>;

// Not enabled, no files, a write-ahead journal, normal synchronization.
class PersistentStorageSettings : public NativeValue<PersistentStorageSettingsAdapter> {
public:
    PersistentStorageSettings() = default;
    ZUV_NATIVE_BOOL(PersistentStorageSettings, enable)
    ZUV_NATIVE_OPTIONAL_STRING(PersistentStorageSettings, file_name)
    ZUV_NATIVE_OPTIONAL_STRING(PersistentStorageSettings, trace_file_name)
    ZUV_NATIVE_KIND(PersistentStorageSettings, journal_kind, policy::PersistentJournalKind, DDS_PersistentJournalKind)
    ZUV_NATIVE_KIND(PersistentStorageSettings, synchronization_kind, policy::PersistentSynchronizationKind,
                    DDS_PersistentSynchronizationKind)
    ZUV_NATIVE_BOOL(PersistentStorageSettings, vacuum)
    ZUV_NATIVE_BOOL(PersistentStorageSettings, restore)
    ZUV_NATIVE_RECORD_BY_VALUE(PersistentStorageSettings, writer_instance_cache_allocation, AllocationSettings)
    ZUV_NATIVE_RECORD_BY_VALUE(PersistentStorageSettings, writer_sample_cache_allocation, AllocationSettings)
    ZUV_NATIVE_BOOL(PersistentStorageSettings, writer_memory_state)
    ZUV_NATIVE_UINT(PersistentStorageSettings, reader_checkpoint_frequency)
};

}  // namespace core
}  // namespace zuv

#endif
