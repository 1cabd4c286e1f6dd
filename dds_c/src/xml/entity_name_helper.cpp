// Names and role names written into and read from QoS records, per entity
// kind, and the "entity_name" property.
#include "xml/entity_name_helper.h"

#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_string.h"
#include "runtime/log_private.h"

// Keeps entity names and role names as heap strings inside QoS records, either in an entity-name
// policy or in a property policy. Both routes replace a string through storeCopy, so a failed copy
// leaves the old text in place. The per-kind functions generated at the end pick the policy member
// of their QoS type and forward to the policy setters, while their getters read the field
// directly. Nothing is remembered between calls. The record owns the strings, so a pointer taken
// from a getter goes stale once that name is replaced.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

// Shared by lookup and add, so that the getter finds what the setter stored.
constexpr const char *kEntityNameProperty = "entity_name";

// The texts a failed store logs: replacing a value, or storing a first one.
struct StoreTexts {
    // Used when the member already held a string; set is used when it was null.
    const char *replace;
    const char *set;
};

// Stores a copy of value in *member, which keeps what it held on failure.
DDS_ReturnCode_t storeCopy(char **member, const char *value, const StoreTexts &texts, const char *method) {
    // The copy is made before the old string is freed. That keeps the old value on failure, and
    // also allows value to be the very string the member holds, as when a getter's result is
    // passed back in.
    if (*member != nullptr) {
        char *copy = DDS_String_dup(value);
        // A null copy is a failure only if there was something to copy; with a null value it is
        // stored, which clears the member.
        if (copy == nullptr && value != nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, texts.replace);
            return DDS_RETCODE_ERROR;
        }
        DDS_String_free(*member);
        *member = copy;
        return DDS_RETCODE_OK;
    }
    *member = DDS_String_dup(value);
    // The member was null before, so a failed copy leaves it as it was.
    if (*member == nullptr && value != nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, texts.set);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// The method name is handed on so that the log shows this function and not the shared helper.
DDS_ReturnCode_t DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(DDS_EntityNameQosPolicy *policy,
                                                                          const char *name) {
    return storeCopy(&policy->name, name, {"Replace entity name", "Set value to the entity name"},
                     "DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI");
}

DDS_ReturnCode_t DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(DDS_EntityNameQosPolicy *policy,
                                                                              const char *role_name) {
    return storeCopy(&policy->role_name, role_name, {"Replace entity role name", "Set value to the entity role name"},
                     "DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI");
}

// Borrowed from the policy; a later successful set of the name frees it.
const char *DDS_EntityNameHelper_getEntityNameInEntityNameQosPolicyI(const DDS_EntityNameQosPolicy *policy) {
    return policy->name;
}

const char *DDS_EntityNameHelper_getEntityRoleNameInEntityNameQosPolicyI(const DDS_EntityNameQosPolicy *policy) {
    return policy->role_name;
}

DDS_ReturnCode_t DDS_EntityNameHelper_setEntityNameInPropertyI(DDS_PropertyQosPolicy *policy, const char *name) {
    DDS_Property_t *property = DDS_PropertyQosPolicyHelper_lookup_property(policy, kEntityNameProperty);
    if (property == nullptr) {
        // The result of the add is returned as it is, without a message from here.
        return DDS_PropertyQosPolicyHelper_add_property(policy, kEntityNameProperty, name, DDS_BOOLEAN_TRUE);
    }
    // Only the value changes; an existing property keeps its own propagation setting.
    return storeCopy(&property->value, name, {"Replace entity name", "Set value to the entity name property"},
                     "DDS_EntityNameHelper_setEntityNameInPropertyI");
}

const char *DDS_EntityNameHelper_getEntityNameInPropertyI(const DDS_PropertyQosPolicy *policy) {
    const DDS_Property_t *property = DDS_PropertyQosPolicyHelper_lookup_property(policy, kEntityNameProperty);
    // Absence is logged as an exception, so this is a noisy way to probe for the property. A
    // property that is present with a null value returns null without a message.
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_EntityNameHelper_getEntityNameInPropertyI", ZUV_LOG_GET_FAILURE_s,
                         "Entity name PropertyQosPolicy");
        return nullptr;
    }
    return property->value;
}

// MEMBER is a parameter because the policy field is named differently per kind: DataWriter with
// publication_name yields DDS_EntityNameHelper_setDataWriterEntityName working on
// qos->publication_name. The qos pointer is dereferenced unchecked and must not be null.
#define DDS_ENTITY_NAME_HELPER_DEFINE(KIND, QOS, MEMBER)                                                \
    DDS_ReturnCode_t DDS_EntityNameHelper_set##KIND##EntityName(QOS *qos, const char *name) {           \
        return DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(&qos->MEMBER, name);            \
    }                                                                                                   \
    DDS_ReturnCode_t DDS_EntityNameHelper_set##KIND##EntityRoleName(QOS *qos, const char *role_name) {  \
        return DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(&qos->MEMBER, role_name);   \
    }                                                                                                   \
    const char *DDS_EntityNameHelper_get##KIND##EntityName(const QOS *qos) { return qos->MEMBER.name; } \
    const char *DDS_EntityNameHelper_get##KIND##EntityRoleName(const QOS *qos) { return qos->MEMBER.role_name; }

// The header declares the same five kinds through its own macro; a new kind needs a line in both
// lists.
DDS_ENTITY_NAME_HELPER_DEFINE(DataWriter, DDS_DataWriterQos, publication_name)
DDS_ENTITY_NAME_HELPER_DEFINE(DataReader, DDS_DataReaderQos, subscription_name)
DDS_ENTITY_NAME_HELPER_DEFINE(Publisher, DDS_PublisherQos, publisher_name)
DDS_ENTITY_NAME_HELPER_DEFINE(Subscriber, DDS_SubscriberQos, subscriber_name)
DDS_ENTITY_NAME_HELPER_DEFINE(Participant, DDS_DomainParticipantQos, participant_name)

#undef DDS_ENTITY_NAME_HELPER_DEFINE

}  // extern "C"
