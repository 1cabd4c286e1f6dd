// Shared by the participant QoS sources: its logging, property names and
// what it reads of a participant.
#ifndef DDS_C_QOS_DOMAIN_PARTICIPANT_QOS_PRIVATE_H
#define DDS_C_QOS_DOMAIN_PARTICIPANT_QOS_PRIVATE_H

#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity.h"
#include "runtime/log_private.h"

struct PRESParticipant;

// The participant QoS logs under the domain bit.
#define ParticipantQosLog_exception(TEMPLATE, ...) \
    DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, __func__, TEMPLATE, ##__VA_ARGS__)
#define ParticipantQosLog_warn(TEMPLATE, ...) DDSLog_warn(DDS_SUBMODULE_MASK_DOMAIN, __func__, TEMPLATE, ##__VA_ARGS__)

#define DDS_SECURITY_LOAD_PLUGIN_PROPERTY        "com.zuv.serv.load_plugin"
#define DDS_DOMAIN_TAG_PROPERTY                  "dds.domain_participant.domain_tag"
#define DDS_LBED_LOAD_PLUGINS_PROPERTY           "dds.discovery.endpoint.load_plugins"
#define DDS_LBED_PLUGIN_NAME                     "dds.discovery.endpoint.lbediscovery"
#define DDS_RTPS_DISCOVERY_OPTIMIZATION_PROPERTY "dds.participant.discovery_config.enable_rtps_discovery_optimization"

// Logs "self" (or the name given) as a bad parameter when arg is null.
inline bool participantQosBadParameter(const void *arg, const char *name, const char *method) {
    if (arg == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, method, DDS_LOG_BAD_PARAMETER_s, name);
        return true;
    }
    return false;
}

// What the QoS operations read of a participant.
extern "C" {
struct PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_qos(DDS_DomainParticipant *self,
                                                             DDS_DomainParticipantQos *qos);
}

namespace qolv::domain {

// The property naming the CRC kind a participant that computes CRCs uses.
inline constexpr const char *kCrcKindProperty = "dds.participant.wire_protocol.computed_crc_kind";

// The participant's core participant, or null (also for a null participant).
inline PRESParticipant *coreParticipantOf(DDS_DomainParticipant *participant) {
    if (participant == nullptr) return nullptr;
    return DDS_DomainParticipant_get_presentation_participantI(participant);
}

// The participant seen as the entity its record begins with.
inline DDS_Entity *entityOf(DDS_DomainParticipant *participant) { return reinterpret_cast<DDS_Entity *>(participant); }

}  // namespace qolv::domain

#endif
