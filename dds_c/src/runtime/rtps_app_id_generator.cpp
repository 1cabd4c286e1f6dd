// Host, application and instance identifiers of RTPS GUID prefixes.
#include "runtime/rtps_app_id_generator.h"

#include <atomic>
#include <cstring>

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Produces the 32-bit host, application and instance ids for RTPS GUID prefixes, and can also fill
// a 12-octet prefix from a UUID. The ids come in two families: one uses the host id, the process
// id and a counter, the other splits the hardware address into two words and packs process id and
// counter into a third. The generator's mutex guards the counter and the values filled on first
// use, while the process id is fixed at creation and read without it.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

DDS_Octet g_testHostHwAddr[8];
// Publishes g_testHostHwAddr: the address is written before a release store of 1 and read after an
// acquire load has seen the flag set.
std::atomic<int> g_useTestHostHwAddr{0};

bool lock(DDS_RtpsAppIdGenerator *self, const char *method) {
    if (ZUVOsapiSemaphore_take(self->mutex, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return false;
    }
    return true;
}

void unlock(DDS_RtpsAppIdGenerator *self, const char *method) {
    if (ZUVOsapiSemaphore_give(self->mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_MUTEX_GIVE_FAILURE);
    }
}

// Octets 0A 1B 2C 3D give 0x0A1B2C3D on a host of either byte order; the casts come before the
// shifts so that a high first octet does not land in the sign bit of an int.
DDS_UnsignedLong bigEndian(const DDS_Octet *p) {
    return (static_cast<DDS_UnsignedLong>(p[0]) << 24) | (static_cast<DDS_UnsignedLong>(p[1]) << 16) |
           (static_cast<DDS_UnsignedLong>(p[2]) << 8) | p[3];
}

// Fills the hardware address on first need; called under the mutex.
void assertHwAddress(DDS_RtpsAppIdGenerator *self) {
    static const DDS_Octet zero[8] = {0};
    // All zeros stands for "not filled yet", so a fill that leaves zeros is tried again on the
    // next call.
    if (std::memcmp(self->hw_address, zero, 8) != 0) return;
    if (g_useTestHostHwAddr.load(std::memory_order_acquire)) {
        std::memcpy(self->hw_address, g_testHostHwAddr, 8);
    } else {
        (void)ZUVOsapiHost_getHWAddress(self->hw_address);
    }
}

// Returns 0 when the mutex cannot be taken; the counter is raised before it is read, so the first
// id after a counter of 0 is 1.
DDS_UnsignedLong nextInstanceId(DDS_RtpsAppIdGenerator *self, const char *method) {
    if (!lock(self, method)) return 0;
    const DDS_UnsignedLong id = ++self->instance_counter;
    unlock(self, method);
    return id;
}

}  // namespace

extern "C" {

DDS_RtpsAppIdGenerator *DDS_RtpsAppIdGenerator_newI(void) {
    static const char *const METHOD_NAME = "DDS_RtpsAppIdGenerator_newI";
    DDS_RtpsAppIdGenerator *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_RtpsAppIdGenerator)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_RtpsAppIdGenerator)));
        return nullptr;
    }
    self->mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (self->mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "mutex");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // The address, host id and counter are not set here; the first-use checks count on the
    // allocation handing them over as zero.
    self->process_id = ZUVOsapiProcess_getId();
    return self;
}

void DDS_RtpsAppIdGenerator_deleteI(DDS_RtpsAppIdGenerator *self) {
    if (self == nullptr) return;
    ZUVOsapiSemaphore_delete(self->mutex);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_get_rtps_host_id(DDS_RtpsAppIdGenerator *self) {
    static const char *const METHOD_NAME = "DDS_RtpsAppIdGenerator_get_rtps_host_id";
    if (!lock(self, METHOD_NAME)) return 0;
    // Zero means the host id has not been fetched, so the host is asked once and a nonzero answer
    // is kept.
    if (self->host_id == 0) self->host_id = ZUVOsapiHost_getHostId();
    const DDS_UnsignedLong id = self->host_id;
    unlock(self, METHOD_NAME);
    return id;
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id(DDS_RtpsAppIdGenerator *self) {
    return self->process_id;
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_instance_id(DDS_RtpsAppIdGenerator *self) {
    return nextInstanceId(self, "DDS_RtpsAppIdGenerator_generate_rtps_instance_id");
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(DDS_RtpsAppIdGenerator *self) {
    static const char *const METHOD_NAME = "DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac";
    if (!lock(self, METHOD_NAME)) return 0;
    assertHwAddress(self);
    const DDS_UnsignedLong id = bigEndian(self->hw_address);
    unlock(self, METHOD_NAME);
    return id;
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id_from_mac(DDS_RtpsAppIdGenerator *self) {
    static const char *const METHOD_NAME = "DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id_from_mac";
    if (!lock(self, METHOD_NAME)) return 0;
    assertHwAddress(self);
    // Takes octets 4 to 7; octets 0 to 3 serve as the host id.
    const DDS_UnsignedLong id = bigEndian(self->hw_address + 4);
    unlock(self, METHOD_NAME);
    return id;
}

DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac(DDS_RtpsAppIdGenerator *self) {
    const DDS_UnsignedLong counter = nextInstanceId(self, "DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac");
    // Process id 0x1234 with counter 0x105 gives 0x123405: the low octet holds the counter modulo
    // 256, and the shift drops the top 8 bits of the process id.
    return (self->process_id << 8) | (counter & 0xffu);
}

DDS_Boolean DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix(DDS_RtpsAppIdGenerator *self, DDS_Octet *prefix) {
    static const char *const METHOD_NAME = "DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix";
    if (self == nullptr || prefix == nullptr) return DDS_BOOLEAN_FALSE;
    if (!lock(self, METHOD_NAME)) return DDS_BOOLEAN_FALSE;
    uint8_t uuid[16];
    ZUVOsapiHost_generate_uuid(uuid);
    std::memcpy(prefix, uuid, 12);
    prefix[2] = 0x01;
    prefix[3] = 0x01;
    unlock(self, METHOD_NAME);
    return DDS_BOOLEAN_TRUE;
}

// Affects generators whose address is still all zeros; one that has already filled it keeps what
// it has.
void DDSCDomainParticipantTester_startUsingTestHostHwAddr(const DDS_Octet address[8]) {
    std::memcpy(g_testHostHwAddr, address, 8);
    g_useTestHostHwAddr.store(1, std::memory_order_release);
}

void DDSCDomainParticipantTester_stopUsingTestHostHwAddr(void) {
    g_useTestHostHwAddr.store(0, std::memory_order_release);
}

}  // extern "C"
