// Deleting everything a participant contains: its publishers and
// subscribers with their endpoints, and its topics.
#include <vector>

#include "domain/domain_participant_durable_subscriptions.h"
#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "monitoring/monitoring_contained.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_participant_cleanup.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_topic_query.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "qolvcore/pres_group.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"
#include "topic/topic_impl.h"

// Empties a participant while leaving the participant itself alive. Once the operation is found
// legal and the factory's before hook agrees, monitoring is told, and then topic queries, internal
// built-in entities and finally the remaining core entities are removed in that order. One result
// code runs through the whole sequence: a deletion step starts only while it is still
// DDS_RETCODE_OK, and the after hook receives its final value. The built-in subscriber and
// built-in topics survive through a keep list handed to the core.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The core entities of the built-in subscriber and the built-in topics.
std::vector<void *> builtinEntitiesKept(DDS_DomainParticipant *self) {
    // Holds at most 13 pointers, one group and twelve topics. With the subscriber and four topics
    // present, it holds five.
    std::vector<void *> kept;
    const DDS_Builtin &b = self->builtin;
    if (b.subscriber != nullptr) {
        // The list is untyped, so what goes in must be the core's own objects, with the subscriber
        // converted to its group, and not the DDS handles.
        kept.push_back(PRESPsReaderGroup_asGroup(DDS_Subscriber_get_presentation_subscriberI(b.subscriber)));
    }
    for (DDS_Topic *t :
         {b.participant_topic, b.publication_topic, b.subscription_topic, b.topic_topic, b.service_request_topic,
          b.internal_service_request_topic, b.internal_secure_service_request_topic, b.stateless_message_topic,
          b.volatile_message_secure_topic, b.instance_state_response_topic, b.secure_instance_state_response_topic,
          b.user_instance_state_response_topic}) {
        if (t != nullptr) kept.push_back(DDS_Topic_get_presentation_topicI(t));
    }
    return kept;
}

// Withdraws the topic queries of the participant's readers while the
// service-request writer that announced them still exists: the internal
// entities go before the readers, and a query finalized after its writer
// is gone stays announced to the writers answering it.
bool withdrawTopicQueries(DDS_DomainParticipant *self, REDAWorker *worker) {
    PRESPsService *service = PRESParticipant_getService(DDS_DomainParticipant_get_presentation_participantI(self));
    PRESLocalEndpointIterator *readers = PRESPsService_getLocalReaderIterator(service, worker);
    // Without an iterator no reader was examined, so this counts as a failure and the caller
    // deletes nothing further.
    if (readers == nullptr) return false;
    bool withdrawn = true;
    while (void *next = PRESLocalEndpointIterator_next(readers)) {
        auto *reader = static_cast<PRESPsReader *>(next);
        int reason = ZUV_RESULT_OK;
        if (PRESPsReader_getTopicQueryCount(reader, worker) > 0 &&
            !PRESPsReader_destroyAllTopicQueries(reader, &reason, worker)) {
            // One failing reader does not end the loop; the remaining readers still get their
            // queries withdrawn, and the failure shows only in the final answer.
            withdrawn = false;
        }
    }
    // The iterator belongs to the service and has to be handed back, which is why the loop above
    // has no early return.
    PRESPsService_returnLocalEndpointIterator(service, readers);
    return withdrawn;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_delete_contained_entities";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_DELETE_CONTAINED);
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(&self->entity);
    // Without a factory or an entity listener this stays null, and both hook calls below are
    // skipped.
    DDS_DomainParticipantFactoryEntityListener *hooks =
        factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;

    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Carries whatever the before hook returns to the after hook; stays null when no before hook
    // ran.
    void *cookie = nullptr;
    if (!DDS_DomainParticipant_is_operation_legalI(&self->entity, nullptr, DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        // No return here: the after hook still runs and sees the illegal-operation code with a
        // null cookie.
        result = DDS_RETCODE_ILLEGAL_OPERATION;
    } else {
        auto before = hooks != nullptr ? reinterpret_cast<DDS_DomainParticipantOnBeforeDeleteContainedHook>(
                                             hooks->on_before_participant_delete_contained_entities)
                                       : nullptr;
        // The hook can refuse the deletion by writing another code to result. Nothing is then
        // deleted or announced to monitoring, but the after hook still runs.
        if (before != nullptr) cookie = before(self, &result, hooks->listener_data);
        if (result == DDS_RETCODE_OK) {
            if (self->monitoring_listener_set &&
                self->monitoring_listener.participant_delete_contained_entities_before != nullptr) {
                self->monitoring_listener.participant_delete_contained_entities_before(
                    self, self->monitoring_listener.listener_data);
            }
            DDS_DomainParticipantMonitoring_participantNotifyDeleteContainedEntities(
                DDS_DomainParticipant_get_monitoringI(self), self);
            if (!withdrawTopicQueries(self, worker)) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "topic queries");
                // This code also blocks both deletion steps below, so the readers are not
                // destroyed while their queries are still announced.
                result = DDS_RETCODE_ERROR;
            }
            // The internal groups go first; the built-in subscriber with its
            // readers and the built-in topics stay, so that the registry
            // keeps pointing at live entities.
            if (result == DDS_RETCODE_OK &&
                DDS_Builtin_delete_non_user_entities(&self->builtin, self) != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "non-user entities");
                result = DDS_RETCODE_ERROR;
            }
            // Collected after the internal entities are gone, so that it reflects the registry as
            // that step left it.
            const std::vector<void *> kept = builtinEntitiesKept(self);
            // The core destroys the endpoints, then the groups, then the
            // topics, finalizing each record once.
            if (result == DDS_RETCODE_OK)
                result = qolv::monitoring::deleteContainedWhilePaused(&self->entity, SUBMODULE, METHOD_NAME, [&] {
                    // The core explains a failure only through this variable, which is translated
                    // to a DDS code below; the earlier steps report a plain DDS_RETCODE_ERROR.
                    int reason = ZUV_RESULT_OK;
                    if (PRESParticipant_destroyAllEntitiesExcept(
                            DDS_DomainParticipant_get_presentation_participantI(self), &reason, kept.data(),
                            static_cast<int32_t>(kept.size()), worker)) {
                        return DDS_RETCODE_OK;
                    }
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "contained entities");
                    return DDS_ReturnCode_from_presentation_return_codeI(reason);
                });
            // The implicit publisher and subscriber are not on the keep list, so the core deletion
            // covers them too. Their pointers are dropped so that later calls do not reach
            // destroyed groups.
            DDS_DomainParticipant_set_implicit_publisher_nullI(self);
            DDS_DomainParticipant_set_implicit_subscriber_nullI(self);
            // The same holds for the publisher, writer and topic of the virtual subscription,
            // which the record also points at.
            DDS_DomainParticipant_forget_virtual_subscription_entitiesI(self);
        }
    }
    auto after = hooks != nullptr ? reinterpret_cast<DDS_DomainParticipantOnAfterDeleteContainedHook>(
                                        hooks->on_after_participant_delete_contained_entities)
                                  : nullptr;
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    return result;
}

}  // extern "C"
