// The topic of a name, created when the participant has none: how the
// library's own endpoints (and applications asserting a topic and its
// writer or reader at once) get their topic.
#include <cstring>
#include <mutex>

#include "dds_c/dds_c_topic.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

// Implements get-or-create as a double check. A first lookup runs without the locks taken here and
// serves the common case of a topic that already exists. Only when nothing is found are the topic
// records' mutex and then the participant's lock taken, the lookup repeated and a disabled topic
// created. The second exported function builds on the first and enables what was created, deleting
// it again if that fails. A topic of the same name but another type stops the whole process with
// null.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The participant's topic of that name, enabled or not, without waiting.
// A topic of another type is refused: the caller would make endpoints of
// the wrong type on it.
DDS_Topic *existingTopic(DDS_DomainParticipant *self, const char *topicName, const char *typeName, bool *mismatch,
                         const char *method) {
    // The null and false arguments ask for a plain lookup.
    DDS_TopicDescription *description =
        DDS_DomainParticipant_lookup_topicdescriptionI(self, nullptr, nullptr, DDS_BOOLEAN_FALSE, topicName);
    // A description that does not narrow to a topic is treated like an absent one: null is
    // returned and mismatch stays false.
    DDS_Topic *topic = description != nullptr ? DDS_Topic_narrow(description) : nullptr;
    if (topic == nullptr) return nullptr;
    const char *existingType = DDS_TopicDescription_get_type_name(description);
    // Types are compared by exact name, and an unknown existing type counts as different. If
    // "Square" exists with type "ShapeType", asking for "Square" with "Shape" logs an error and
    // sets mismatch.
    if (existingType != nullptr && std::strcmp(existingType, typeName) == 0) return topic;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                             "topic \"%s\" of type %s: it exists with type %s", topicName, typeName,
                             existingType != nullptr ? existingType : "");
    *mismatch = true;
    // Null has two meanings for the caller: with mismatch set, creation must not be tried; without
    // it, the name is free.
    return nullptr;
}

}  // namespace

extern "C" {

DDS_Topic *DDS_DomainParticipant_check_and_create_topic_if_no_existI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                                     DDS_Boolean *needs_enable, const char *topic_name,
                                                                     const char *type_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_check_and_create_topic_if_no_existI";
    // Picks the first null argument in parameter order, so one message names one culprit.
    const char *badParameter = self == nullptr         ? "self"
                               : topic_name == nullptr ? "topic_name"
                               : type_name == nullptr  ? "type_name"
                                                       : nullptr;
    if (badParameter != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, badParameter);
        return nullptr;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return nullptr;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(&self->entity, self->concurrency.table_ea, DDS_BOOLEAN_TRUE, nullptr,
                                                   worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // Both outputs are cleared before the first lookup, so finding an existing topic reports false
    // for each. The error returns above leave them unwritten.
    if (created != nullptr) *created = DDS_BOOLEAN_FALSE;
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    bool mismatch = false;
    DDS_Topic *topic = existingTopic(self, topic_name, type_name, &mismatch, METHOD_NAME);
    // A mismatch also ends here, with topic null, so no lock is taken for a request that cannot
    // succeed.
    if (topic != nullptr || mismatch) return topic;
    // Looked up again under the participant's lock, so that concurrent
    // callers make one topic; the topic records' lock comes first, as in
    // every creation.
    std::lock_guard<std::recursive_mutex> records(qolv::topicRecordsMutex());
    if (DDS_Entity_lock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return nullptr;
    }
    // Another thread may have created the topic between the first lookup and the lock, possibly
    // with another type, so mismatch has to be tested again as well.
    topic = existingTopic(self, topic_name, type_name, &mismatch, METHOD_NAME);
    if (topic == nullptr && !mismatch) {
        // Uses default QoS, no listener and an empty status mask. The caller's needs_enable
        // pointer, which may be null, is passed straight through.
        topic = DDS_DomainParticipant_create_topic_disabledI(self, needs_enable, topic_name, type_name,
                                                             &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        // Set only after a topic really came back, so a failed creation leaves created false.
        if (created != nullptr && topic != nullptr) *created = DDS_BOOLEAN_TRUE;
    }
    // Logged only: the topic found or created is still returned.
    if (DDS_Entity_unlock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return topic;
}

// Passes null for created because needsEnable alone decides what follows. A topic that already
// existed is returned as it is, without an enable call.
DDS_Topic *DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(DDS_DomainParticipant *self,
                                                                            const char *topic_name,
                                                                            const char *type_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI";
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_Topic *topic =
        DDS_DomainParticipant_check_and_create_topic_if_no_existI(self, nullptr, &needsEnable, topic_name, type_name);
    if (topic == nullptr || !needsEnable) return topic;
    // Enabling happens after the creating function has released its locks.
    const DDS_ReturnCode_t rc = DDS_Entity_enable(DDS_Topic_as_entity(topic));
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE,
                                 "Topic %s with error code %d", topic_name, static_cast<int>(rc));
        // Reached only for a topic created by this call, since needsEnable starts false and is
        // otherwise set only during creation. Deleting it keeps a topic that could not be enabled
        // from being found by later lookups.
        DDS_DomainParticipant_delete_topic(self, topic);
        return nullptr;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_ENABLE_TEMPLATE, "Topic %s",
                              topic_name);
    return topic;
}

}  // extern "C"
