// What the participant's topic, type and default-QoS operations share with
// the topic records and the endpoints.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_TOPICS_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_TOPICS_H

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_topic_qos.h"

#include <mutex>

struct PRESGuid;
struct PRESTypePlugin;

namespace qolv {
// Held while topic records are made, looked up, listed or deleted; taken
// before the participant's own lock by whoever needs both.
std::recursive_mutex &topicRecordsMutex();
}  // namespace qolv

extern "C" {

// The participant's copy of the plug-in registered under the name, or
// null (the calling thread's worker is used).
const struct PRESTypePlugin *DDS_DomainParticipant_get_type_pluginI(DDS_DomainParticipant *self, const char *type_name);
DDS_Boolean DDS_DomainParticipant_is_type_registered(DDS_DomainParticipant *self, const char *type_name);

// Creation without enable: needs_enable (may be null) tells whether the
// caller must enable the new topic.
DDS_Topic *DDS_DomainParticipant_create_topic_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                        const char *topic_name, const char *type_name,
                                                        const DDS_TopicQos *qos,
                                                        const struct DDS_TopicListener *listener, DDS_StatusMask mask);
// The participant's topic of that name, or a new disabled one with the
// default QoS when there is none; created and needs_enable (may be null)
// tell whether it was made here and must be enabled.  A topic of that
// name with another type gives null.
DDS_Topic *DDS_DomainParticipant_check_and_create_topic_if_no_existI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                                     DDS_Boolean *needs_enable, const char *topic_name,
                                                                     const char *type_name);
// The same, enabling a topic made here; null on failure.
DDS_Topic *DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(DDS_DomainParticipant *self,
                                                                            const char *topic_name,
                                                                            const char *type_name);
// created and needs_enable (may be null) tell whether a built-in topic was
// made by the lookup and must be enabled.
DDS_TopicDescription *DDS_DomainParticipant_lookup_topicdescriptionI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                                     DDS_Boolean *needs_enable,
                                                                     DDS_Boolean create_builtin_if_missing,
                                                                     const char *name);

DDS_Entity *DDS_DomainParticipant_lookup_entityI(DDS_DomainParticipant *self, const DDS_BuiltinTopicKey_t *key);

// A topic whose type has no key keeps at most max_samples samples per
// instance, or is unlimited: the rule logs under method and answers FALSE
// otherwise.
DDS_Boolean DDS_TopicQos_fits_key_kindI(const DDS_TopicQos *qos, DDS_Long key_kind, const char *method);

// A built-in topic key from a core GUID (its four host-order words).
void DDS_BuiltinTopicKey_from_guidI(DDS_BuiltinTopicKey_t *key, const struct PRESGuid *guid);

}  // extern "C"

#endif
