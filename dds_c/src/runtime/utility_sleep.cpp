// Sleeping for a DDS duration, through the core's thread sleep.
#include "dds_c/dds_c_utility.h"
#include "qolvcore/osapi_thread.h"

extern "C" void QOLV_Utility_sleep(const DDS_Duration_t *duration) {
    if (duration == nullptr) return;
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(duration, &ntp);
    ZUVOsapiThread_sleep(&ntp);
}
