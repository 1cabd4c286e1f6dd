// Sleeping for a DDS duration, and busy-spinning with its calibration, for
// applications that pace themselves.
#include "dds_c/dds_c_utility.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// Gives C callers two ways to pace themselves: giving up the thread for a duration, or running a
// counted busy loop. The calibration call returns a spins-per-microsecond figure, in the unit of
// the loop's count. Nothing is kept between calls, so each calibration makes a new clock and
// measures again.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

extern "C" void QOLV_Utility_sleep(const DDS_Duration_t *duration) {
    // A null duration means no sleep at all, and nothing is logged.
    if (duration == nullptr) return;
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(duration, &ntp);
    ZUVOsapiThread_sleep(&ntp);
}

extern "C" void QOLV_Utility_spin(DDS_UnsignedLongLong count) {
    // Volatile accesses keep the compiler from removing the loop.
    volatile DDS_UnsignedLongLong dividend = 0, divisor = 0, product = 0;
    for (DDS_UnsignedLongLong i = 0; i < count; ++i) {
        dividend = 3;
        divisor = 1;
        product = dividend / divisor * i;
    }
    (void)product;
}

extern "C" DDS_UnsignedLongLong QOLV_Utility_get_spin_per_microsecond(void) {
    const char *method = "QOLV_Utility_get_spin_per_microsecond";
    ZUVClock *clock = ZUVHighResolutionClock_new();
    if (clock == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "clock");
        return 0;
    }
    uint64_t spins = 0;
    if (!ZUVOsapi_measureSpinPerMicrosecond(&spins, clock)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "calibrate spin per microsecond");
        // Falls through so that the clock is still deleted. As with a missing clock the caller
        // gets 0, which means no calibration.
        spins = 0;
    }
    ZUVHighResolutionClock_delete(clock);
    return spins;
}
