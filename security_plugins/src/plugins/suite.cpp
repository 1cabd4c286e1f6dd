// The set's create function: a suite whose operations the later parts of
// secure communication will call refuse until they exist, the rest real.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "plugins.h"

namespace qolvsecurity {

namespace {

// The security log keeps nothing yet: lines are accepted and dropped.
DDS_Boolean log(DDS_TrustLoggingPlugin *, DDS_Long, const char *, const char *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean loggingParticipant(DDS_TrustLoggingPlugin *, DDS_DomainParticipantImpl *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean loggingDelete(DDS_TrustLoggingPlugin *) { return DDS_BOOLEAN_TRUE; }

// Whatever an operation not offered yet is asked, it answers false or a
// null handle.
std::intptr_t notAvailable() { return 0; }

DDS_Boolean suiteShutdown(DDS_TrustPluginSuite *, REDAWorker *) { return DDS_BOOLEAN_TRUE; }

DDS_Boolean suiteDelete(DDS_TrustPluginSuite *suite) {
    delete suite;
    return DDS_BOOLEAN_TRUE;
}

// Every slot refuses, then the optional ones the set does not offer are
// cleared: the participant computes protection overheads itself and no
// pre-shared secret is supported.
void fillRefusals(DDS_TrustPluginSuite *suite) {
    void *slots[sizeof *suite / sizeof(void *)];
    std::intptr_t (*refusal)() = notAvailable;
    for (void *&slot : slots) std::memcpy(&slot, &refusal, sizeof slot);
    std::memcpy(static_cast<void *>(suite), slots, sizeof *suite);
    suite->reserved0 = nullptr;
    DDS_TrustInterceptorPlugin &crypto = suite->interceptor;
    crypto.get_metadata_protection_overhead = nullptr;
    crypto.get_metadata_protection_overhead_2 = nullptr;
    crypto.get_rtps_protection_overhead = nullptr;
    crypto.get_transformed_rtps_message_with_preshared_secret_max_serialized_size = nullptr;
    crypto.transform_outgoing_rtps_message_with_preshared_secret = nullptr;
    crypto.transform_incoming_rtps_message_with_preshared_secret = nullptr;
}

}  // namespace

void fillLogging(DDS_TrustLoggingPlugin *t) {
    t->log = log;
    t->set_domain_participant = loggingParticipant;
    t->delete_function = loggingDelete;
}

}  // namespace qolvsecurity

// The handle records of every suite of the process that are alive now.
extern "C" DDS_DLLEXPORT long ZUV_Security_PluginSuite_liveHandleCount(void) {
    return qolvsecurity::LiveRecord::alive.load(std::memory_order_relaxed);
}

extern "C" DDS_DLLEXPORT DDS_Boolean ZUV_Security_PluginSuite_create(DDS_TrustPluginSuite **suite,
                                                                     const DDS_PropertyQosPolicy *) {
    using namespace qolvsecurity;
    *suite = nullptr;
    auto *made = new (std::nothrow) DDS_TrustPluginSuite;
    if (made == nullptr) return DDS_BOOLEAN_FALSE;
    fillRefusals(made);
    fillLogging(&made->logging);
    fillCryptography(&made->interceptor);
    fillAuthentication(&made->authentication);
    fillAccessControl(&made->access_control);
    made->shutdown = suiteShutdown;
    made->delete_function = suiteDelete;
    *suite = made;
    return DDS_BOOLEAN_TRUE;
}
