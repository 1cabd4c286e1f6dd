// Thread settings in the core's form: option mask, priority, stack size and
// the CPU list as a bitmap (with the rotation and num_uses it carries).
#ifndef DDS_C_QOS_THREAD_PROPERTY_H
#define DDS_C_QOS_THREAD_PROPERTY_H

#include <cstdint>

#include "dds_c/dds_c_thread_settings.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_qos_extension.h"

namespace qolv::qos {

// The core's thread members, wherever its record keeps them.
template <class U32, class I32, class Bitmap>
struct ThreadFields {
    U32 *mask;
    I32 *priority;
    I32 *stackSize;
    Bitmap *cpuBitmap;
};
using CoreThreadFields = ThreadFields<uint32_t, int32_t, ZUVOsapiCpuBitmap>;
using ConstCoreThreadFields = ThreadFields<const uint32_t, const int32_t, const ZUVOsapiCpuBitmap>;

inline CoreThreadFields coreThreadFields(PRESThreadProperty *p) {
    return {&p->mask, &p->priority, &p->stackSize, &p->cpuBitmap};
}
inline ConstCoreThreadFields coreThreadFields(const PRESThreadProperty *p) {
    return {&p->mask, &p->priority, &p->stackSize, &p->cpuBitmap};
}

// The result is that of the CPU list's conversion (a rotation other than
// 0 or 1 gives DDS_RETCODE_BAD_PARAMETER; the rest is still written).
inline DDS_ReturnCode_t threadToCore(const DDS_ThreadSettings_t &t, CoreThreadFields dst) {
    *dst.mask = t.mask;
    *dst.priority = t.priority;
    *dst.stackSize = t.stack_size;
    return DDS_ThreadSettings_cpuListToBitmap(dst.cpuBitmap, &t);
}

// The reverse; the result is that of the bitmap's conversion.
inline DDS_ReturnCode_t threadFromCore(ConstCoreThreadFields src, DDS_ThreadSettings_t *t) {
    t->mask = *src.mask;
    t->priority = *src.priority;
    t->stack_size = *src.stackSize;
    return DDS_ThreadSettings_CpuListFromBitmap(src.cpuBitmap, t);
}

}  // namespace qolv::qos

#endif
