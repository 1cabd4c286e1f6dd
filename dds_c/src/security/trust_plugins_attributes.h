// Endpoint security attributes and algorithm information between the
// plug-ins' form and the form the core keeps, and the participant's
// giving back of attributes the core held.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_ATTRIBUTES_H
#define DDS_C_SECURITY_TRUST_PLUGINS_ATTRIBUTES_H

#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "qolvcore/pres_trust_forwarder.h"

struct DDS_DomainParticipantImpl;
struct DISCParticipantTrustAlgorithmInfo;
struct REDAWorker;

extern "C" {

// The plug-ins' record from the core's: the protection bits count only
// with the valid bit; the property sequence is shared, not copied.
DDS_Boolean DDS_EndpointTrustAttributes_fromSecAttributes(DDS_EndpointTrustAttributes *out,
                                                          const struct PRESEndpointSecurityAttributes *in);
// The core's record from the plug-ins': the valid bit always set, the
// property sequence's record kept in an allocation of its own (shared
// elements); FALSE when that allocation fails.
DDS_Boolean DDS_EndpointTrustAttributes_toSecAttributes(struct PRESEndpointSecurityAttributes *out,
                                                        const DDS_EndpointTrustAttributes *in);
// Frees what toSecAttributes allocated and zeroes the record.
void DDS_EndpointTrustAttributes_finalize(struct PRESEndpointSecurityAttributes *self);
void DDS_EndpointTrustInterceptorAlgorithmInfo_toPres(struct PRESEndpointTrustAlgorithmInfo *out,
                                                      const DDS_EndpointTrustAlgorithmInfo *in);
// The symmetric-cipher part of the participant's algorithm masks.
DDS_Boolean DDS_ParticipantTrustInterceptorAlgorithmInfo_fromPresentation(
    DDS_ParticipantTrustInterceptorAlgorithmInfo *out, const struct DISCParticipantTrustAlgorithmInfo *in);
// Hands attributes the core kept back to access control (type 1 a
// reader's, else a writer's) and finalizes the core's record.
DDS_Boolean DDS_DomainParticipant_returnEndpointSecAttributes(struct DDS_DomainParticipantImpl *self,
                                                              struct PRESEndpointSecurityAttributes *attributes,
                                                              DDS_Long type, struct REDAWorker *worker);
}

#endif
