// What the common layers ask of the participant factory: its lock, its
// workers and exclusive areas.  The factory implements these; the layers
// below it reach them through this header alone.
#ifndef DDS_C_INFRASTRUCTURE_FACTORY_ACCESS_H
#define DDS_C_INFRASTRUCTURE_FACTORY_ACCESS_H

#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain_factory.h"

struct REDAExclusiveArea;
struct REDAWorker;
struct REDAWorkerFactory;
struct ZUVOsapiThreadTssFactory;

extern "C" {

// The factory's lock: DDS_DomainParticipantFactory_lockI and _unlockI,
// dds_c_cxx_support.h (DDS_RETCODE_OK, 0, on success).
struct ZUVOsapiThreadTssFactory *DDS_DomainParticipantFactory_get_tss_factoryI(void);

// Worker factory, workers and exclusive areas (each marks the factory's
// resource limits as fixed).
DDS_DLLEXPORT struct REDAWorkerFactory *DDS_DomainParticipantFactory_get_worker_factoryI(
    DDS_DomainParticipantFactory *self, int *existed_out);
DDS_DLLEXPORT struct REDAWorker *DDS_DomainParticipantFactory_get_workerI(DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT struct REDAWorker *DDS_DomainParticipantFactory_create_worker_per_threadI(
    DDS_DomainParticipantFactory *self, const char *name);
DDS_DLLEXPORT struct REDAExclusiveArea *DDS_DomainParticipantFactory_create_EA(DDS_DomainParticipantFactory *self,
                                                                               DDS_Long level, const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_destroy_EA(DDS_DomainParticipantFactory *self,
                                                                       struct REDAExclusiveArea *area);

}  // extern "C"

#endif
