/* Settings of a thread the core creates for the system: option mask,
 * priority, stack size and the CPUs it may run on. */
#ifndef DDS_C_THREAD_SETTINGS_H
#define DDS_C_THREAD_SETTINGS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct ZUVOsapiCpuBitmap;
struct ZUVXMLSaveContext;

typedef DDS_UnsignedLong DDS_ThreadSettingsKindMask;
#define DDS_THREAD_SETTINGS_FLOATING_POINT    0x1u
#define DDS_THREAD_SETTINGS_STDIO             0x2u
#define DDS_THREAD_SETTINGS_REALTIME_PRIORITY 0x8u
#define DDS_THREAD_SETTINGS_PRIORITY_ENFORCE  0x10u
#define DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT 0u

typedef enum DDS_ThreadSettingsCpuRotationKind {
    DDS_THREAD_SETTINGS_CPU_NO_ROTATION = 0,
    DDS_THREAD_SETTINGS_CPU_RR_ROTATION = 1,
    /* Any 32-bit value may be stored; the operations refuse the others. */
    DDS_ThreadSettingsCpuRotationKind_ENUM_MIN_ = (-0x7fffffff - 1),
    DDS_ThreadSettingsCpuRotationKind_ENUM_MAX_ = 0x7fffffff
} DDS_ThreadSettingsCpuRotationKind;

typedef struct DDS_ThreadSettings_t {
    DDS_ThreadSettingsKindMask mask;
    DDS_Long priority;   /* default -9999999 */
    DDS_Long stack_size; /* default -1 */
    struct DDS_LongSeq cpu_list;
    DDS_ThreadSettingsCpuRotationKind cpu_rotation;
    DDS_Long num_uses;
} DDS_ThreadSettings_t;

#define DDS_THREAD_SETTINGS_PRIORITY_DEFAULT (-9999999)

/* Static form of the default settings. */
#define DDS_ThreadSettings_t_INITIALIZER                                                                           \
    {                                                                                                              \
        DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT, DDS_THREAD_SETTINGS_PRIORITY_DEFAULT, -1, DDS_SEQUENCE_INITIALIZER, \
            DDS_THREAD_SETTINGS_CPU_NO_ROTATION, 0                                                                 \
    }

DDS_DLLEXPORT void DDS_ThreadSettings_t_initialize(DDS_ThreadSettings_t *self);
DDS_DLLEXPORT void DDS_ThreadSettings_t_finalize(DDS_ThreadSettings_t *self);
DDS_DLLEXPORT DDS_ThreadSettings_t *DDS_ThreadSettings_t_copy(DDS_ThreadSettings_t *self,
                                                              const DDS_ThreadSettings_t *from);
/* Mask 0, priority -9999999, stack size -1, no CPUs (the list keeps its
 * record), no rotation, num_uses 0. */
DDS_DLLEXPORT void DDS_ThreadSettings_get_default(DDS_ThreadSettings_t *self);
/* Mask, priority, stack size, num_uses, list length, the set of CPUs
 * (their order does not matter) and the CPU rotation; both records must
 * exist. */
DDS_DLLEXPORT DDS_Boolean DDS_ThreadSettings_is_equal(const DDS_ThreadSettings_t *left,
                                                      const DDS_ThreadSettings_t *right);
DDS_DLLEXPORT DDS_Boolean DDS_ThreadSettings_is_consistentI(const DDS_ThreadSettings_t *self);
/* One element named name; nothing when base is given and equal. */
DDS_DLLEXPORT void DDS_ThreadSettings_save(const char *name, const DDS_ThreadSettings_t *self,
                                           const DDS_ThreadSettings_t *base, DDS_Boolean print_private,
                                           struct ZUVXMLSaveContext *context);
/* Ignores CPUs above 1023; a rotation other than 0 or 1 gives
 * DDS_RETCODE_BAD_PARAMETER (the bitmap is still filled). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ThreadSettings_cpuListToBitmap(struct ZUVOsapiCpuBitmap *bitmap,
                                                                  const DDS_ThreadSettings_t *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ThreadSettings_CpuListFromBitmap(const struct ZUVOsapiCpuBitmap *bitmap,
                                                                    DDS_ThreadSettings_t *self);

DDS_C_END_DECLS

#endif
