// The participant's teardown: the check that it has no children left, the
// layers taken down in the reverse order of construction, and the record
// freed with the core participant; also disabling for plug-ins.
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "domain/domain_participant_network.h"
#include "domain/domain_participant_durable_subscriptions.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"
#include "topic/content_filtered_topic_impl.h"
#include "security/trust_plugins_channel.h"

// Participant destruction runs as a one-way sequence of checks, shutdowns, prefinalize calls and
// finalize calls. The first steps can refuse and leave the participant whole. Once the deletion
// flag is stored, the layers are stopped one after another, each while the record and core it uses
// still exist. The layers that must outlive the core are then copied into a heap object, because
// finalizing the presentation layer also frees the record. After that point failures are logged
// and the rest is still finalized. Disabling reuses just the core's pre-shutdown and the discovery
// shutdown, and keeps the record.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The child check logs under this name too, so its messages read as part of the destroy call that
// runs it.
constexpr const char *kDestroyMethod = "DDS_DomainParticipant_destroyI";

void destructionFailure(const char *what) {
    DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_DESTRUCTION_FAILURE_s, what);
}

// The layers teardown still needs once the core participant, and with it
// the participant record, is gone.
struct Remains {
    // The members start value-initialized and are assigned from the record late in destroyI, just
    // before the presentation copy is finalized.
    DDS_DomainParticipantPresentation presentation{};
    DDS_DomainParticipantDiscovery discovery{};
    DDS_DomainParticipantLiveliness liveliness{};
    DDS_DomainParticipantLocatorPing locatorPing{};
    DDS_DomainParticipantMonitoring monitoring{};
    DDS_DomainParticipantDatabase database{};
    DDS_DomainParticipantConcurrency concurrency{};
    DDS_DomainParticipantTrustPlugins trustPlugins{};
    DDS_ThreadFactoryAdapter *adapter = nullptr;
};

// Resetting the struct after the two frees leaves no pointer to freed strings behind in the
// record.
void freeOrigin(DDS_DomainParticipantQosOrigin *origin) {
    DDS_String_free(origin->library);
    DDS_String_free(origin->profile);
    *origin = DDS_DomainParticipantQosOrigin{nullptr, nullptr, DDS_BOOLEAN_FALSE};
}

// What the record owns besides its layers.
void releaseOwnedMembers(DDS_DomainParticipant *p) {
    // Must run while the record still exists, so destroyI calls it before finalizing the
    // presentation layer.
    DDS_TopicQos_finalize(&p->default_topic_qos);
    DDS_PublisherQos_finalize(&p->default_publisher_qos);
    DDS_SubscriberQos_finalize(&p->default_subscriber_qos);
    DDS_DataWriterQos_finalize(&p->default_datawriter_qos);
    DDS_DataReaderQos_finalize(&p->default_datareader_qos);
    // The loop walks the addresses of the members, not their values, so that it can null each
    // pointer in the record after freeing its string.
    for (char **s : {&p->default_library, &p->default_profile, &p->default_profile_library, &p->name}) {
        DDS_String_free(*s);
        *s = nullptr;
    }
    freeOrigin(&p->default_topic_qos_origin);
    freeOrigin(&p->default_datawriter_qos_origin);
    freeOrigin(&p->default_datareader_qos_origin);
}

}  // namespace

extern "C" {

// Only asks for counts and changes nothing, so a refusal costs the caller nothing. Publishers and
// subscribers are counted by the service, topics by the core participant, and the first kind found
// ends the check.
DDS_ReturnCode_t DDS_DomainParticipant_check_no_user_entitiesI(DDS_DomainParticipant *self, REDAWorker *) {
    // The implicit, built-in and virtual-subscription entities are not the
    // application's: teardown deletes them itself.
    PRESPsService *service = self->service.service;
    // One remaining group of either kind is enough: one publisher and no subscriber already gives
    // PRECONDITION_NOT_MET.
    if (PRESPsService_getUserGroupCount(service, PRES_ENTITY_KIND_WRITER_GROUP) > 0 ||
        PRESPsService_getUserGroupCount(service, PRES_ENTITY_KIND_READER_GROUP) > 0) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_ANY_FAILURE_s,
                         "service has outstanding publisher/subscriber");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (PRESParticipant_getUserEntityCount(self->presentation.core, PRES_ENTITY_KIND_TOPIC) > 0) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_ANY_FAILURE_s, "participant has outstanding topics");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

// A null participant counts as already destroyed and gives OK. Returns up to the being_deleted
// store come before any layer is shut down; later error returns stop the sequence where it stands,
// with the flag set.
DDS_ReturnCode_t DDS_DomainParticipant_destroyI(DDS_DomainParticipant *self, DDS_DomainParticipantFactory *factory) {
    if (self == nullptr) return DDS_RETCODE_OK;
    // Allocated before anything is touched, so running out of memory is reported while the
    // participant is still whole. The unique_ptr frees it on every return path.
    std::unique_ptr<Remains> remains(new (std::nothrow) Remains());
    if (remains == nullptr) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_CREATION_FAILURE_s, "participant state");
        return DDS_RETCODE_ERROR;
    }
    // Fetched once and kept in a local, because self->globals is cleared further down while the
    // later finalize calls still need the worker.
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(self->globals);
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_DELETE_e, "DP");

    // Nothing is taken apart while the application still has children:
    // the participant then stays whole, usable and in the factory's list.
    const DDS_ReturnCode_t children = DDS_DomainParticipant_check_no_user_entitiesI(self, worker);
    if (children != DDS_RETCODE_OK) {
        destructionFailure("DDS participant (checkShutdownPrecondition)");
        return children;
    }

    // The security log lets go of the participant while it is still whole:
    // a refusal leaves it usable.
    if (DDS_DomainParticipantTrustPlugins_releaseLogging(&self->trust_plugins, worker) != DDS_RETCODE_OK) {
        return DDS_RETCODE_ERROR;
    }

    // The durable-subscription entities go before the implicit ones.
    DDS_ReturnCode_t rc = DDS_DomainParticipant_delete_virtual_subscription_entitiesI(self);
    if (rc != DDS_RETCODE_OK) {
        destructionFailure("default");
        return rc;
    }

    DDS_Entity *entity = &self->entity;
    // The entity's lock is held just for the flag store. A failed lock ends the teardown before
    // the flag is set, while a failed unlock is only logged.
    rc = DDS_Entity_lock(entity);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, DDS_LOG_LOCK_ENTITY_FAILURE);
        return rc;
    }
    // atomic_ref makes the store atomic on a field that is itself a plain DDS_Long. No path in
    // this function sets the flag back.
    std::atomic_ref<DDS_Long>(self->being_deleted).store(1);
    if (DDS_Entity_unlock(entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    // No interface-change call reaches the participant after this.
    DDS_DomainParticipant_close_network_change_callbackI(self);

    DDS_DomainParticipantPresentation_release_participant_index_entryports(&self->presentation, worker);
    // Done after the refusals above, so a participant that refuses to be destroyed is still listed
    // by its factory.
    DDS_DomainParticipantFactory_remove_participant_node(factory, self);

    // Success is signalled differently from call to call in this sequence: zero here, nonzero for
    // preShutdown and destroyCustomFlowControllers, DDS_RETCODE_OK for others. Check each test
    // before moving or copying a step.
    if (DDS_DomainParticipantMonitoring_shutdownI(&self->monitoring, self) != 0) {
        destructionFailure("monitoring");
        return DDS_RETCODE_ERROR;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_preShutdown(self->presentation.core, &reason, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kDestroyMethod, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s",
                                 "PRES participant");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantDiscovery_shutdownI(&self->discovery, worker) != 0) {
        destructionFailure("discovery");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_Builtin_shutdownI(&self->builtin, self) != DDS_RETCODE_OK) {
        destructionFailure("builtin entities");
        return DDS_RETCODE_ERROR;
    }
    // Here zero means failure, the reverse of the built-in flow controller call that follows. The
    // reason filled in by the core is translated to a DDS code, so the caller sees more than a
    // plain error.
    if (PRESParticipant_destroyCustomFlowControllers(self->presentation.core, &reason, worker) == 0) {
        destructionFailure("user-defined flow controllers");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    if (DDS_DomainParticipant_deleteBuiltinFlowControllersI(self) != 0) {
        destructionFailure("builtin flow controllers");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantLocatorPing_shutdownI(&self->locator_ping, worker) != 0) {
        destructionFailure("locator ping");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantLiveliness_shutdownI(&self->liveliness, worker) != 0) {
        destructionFailure("liveliness");
        return DDS_RETCODE_ERROR;
    }

    // A second precondition check, made after the built-in entities and flow controllers are gone.
    // The presentation is asked only if the service agrees, so rc holds the first refusal, and
    // each refusal is logged in detail before the general message.
    rc = DDS_DomainParticipantService_checkShutdownPrecondition(&self->service, worker);
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_DomainParticipantPresentation_checkShutdownPrecondition(&self->presentation, worker);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_ANY_FAILURE_s,
                             "presentation participant checkShutdownPrecondition");
        }
    } else {
        DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_ANY_FAILURE_s, "service checkShutdownPrecondition");
    }
    if (rc != DDS_RETCODE_OK) {
        destructionFailure("DDS participant (checkShutdownPrecondition)");
        return rc;
    }
    // Only the shutdown half. The plug-ins are finalized from their copy in Remains, after the
    // presentation layer.
    rc = DDS_DomainParticipantTrustPlugins_shutdown(&self->trust_plugins, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kDestroyMethod, ZUV_LOG_FAILED_TO_SHUTDOWN_TEMPLATE, "%s",
                                 "Trust plugins.");
        return rc;
    }

    if (DDS_DomainParticipantPresentation_wakeup(&self->presentation, worker) != DDS_RETCODE_OK) {
        destructionFailure("presentation participant (wakeup)");
        return DDS_RETCODE_ERROR;
    }
    // Receives the core participant, so it has to come before the presentation layer that holds
    // that core is finalized.
    if (DDS_DomainParticipantService_prefinalize(&self->service, self->presentation.core, worker) != DDS_RETCODE_OK) {
        destructionFailure("service prefinalize");
        destructionFailure("DDS participant (prefinalize)");
        return DDS_RETCODE_ERROR;
    }
    rc = DDS_DomainParticipantPresentation_prefinalize(&self->presentation, worker);
    if (rc != DDS_RETCODE_OK) {
        destructionFailure("presentation participant (prefinalize)");
        return rc;
    }
    if (DDS_DomainParticipantConfigurator_finalize(&self->configurator, worker) != DDS_RETCODE_OK) {
        destructionFailure("transport configurator");
        return DDS_RETCODE_ERROR;
    }
    // The database is closed in two halves: this one on the record, the finalize on the copy once
    // the layers above it are finalized.
    rc = DDS_DomainParticipantDatabase_prefinalize(&self->database, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDestroyMethod, ZUV_LOG_ANY_FAILURE_s, "shut down database");
        return rc;
    }
    // Takes the participant itself, so it cannot move below the point where the record is freed.
    DDS_ContentFilter_unregister_allI(self);
    DDS_DomainParticipantTrustPluginsChannel_finalize(&self->trust_plugins_channel, worker);
    // The service is finalized in place, which is why Remains has no member for it.
    if (DDS_DomainParticipantService_finalize(&self->service, worker) != DDS_RETCODE_OK) {
        destructionFailure("service");
        destructionFailure("DDS participant");
        return DDS_RETCODE_ERROR;
    }
    // From here the worker must come from the local variable, not from the record.
    self->globals = nullptr;
    releaseOwnedMembers(self);

    // The record goes with the core participant: take out what is still
    // to be finalized.
    Remains &r = *remains;
    // These assignments have to be complete before the presentation finalize below. After that
    // call the code uses r and worker and no longer touches self.
    r.presentation = self->presentation;
    r.discovery = self->discovery;
    r.liveliness = self->liveliness;
    r.locatorPing = self->locator_ping;
    r.monitoring = self->monitoring;
    r.database = self->database;
    r.concurrency = self->concurrency;
    r.trustPlugins = self->trust_plugins;
    r.adapter = self->thread_factory_adapter;
    // Works on the copy because the call frees the record that held the original.
    rc = DDS_DomainParticipantPresentation_finalize(&r.presentation, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kDestroyMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s",
                                 "presentation participant");
        return rc;
    }
    DDS_DomainParticipantLocatorPing_finalizeI(&r.locatorPing, worker);
    // With the record gone there is no participant to hand back, so from here a failure is logged
    // and the remaining layers are still finalized.
    if (!DDS_DomainParticipantTrustPlugins_finalize(&r.trustPlugins, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kDestroyMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "trust plugins");
    }
    DDS_DomainParticipantLiveliness_finalizeI(&r.liveliness);
    DDS_DomainParticipantMonitoring_finalizeI(&r.monitoring);
    DDS_DomainParticipantDiscovery_finalizeI(&r.discovery, worker);
    if (DDS_DomainParticipantDatabase_finalize(&r.database, worker) != 0) destructionFailure("database");
    // Takes the worker factory instead of a worker and follows the finalize calls that use the
    // worker; no later call needs it.
    if (DDS_DomainParticipantConcurrency_finalize(&r.concurrency, DDS_DomainParticipantGlobals_get_worker_factoryI()) !=
        DDS_RETCODE_OK) {
        destructionFailure("concurrency");
    }
    DDS_ThreadFactoryAdapter_delete(r.adapter);
    return DDS_RETCODE_OK;
}

// A null participant or one whose core is not enabled gives OK without doing anything. Otherwise
// the core's pre-shutdown runs before discovery stops, the same order as in destroyI, and no
// record or layer is freed.
DDS_ReturnCode_t DDS_DomainParticipant_disableI(DDS_DomainParticipant *self) {
    if (self == nullptr || !PRESParticipant_isEnabled(self->presentation.core)) return DDS_RETCODE_OK;
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_preShutdown(self->presentation.core, &reason, worker)) return DDS_RETCODE_ERROR;
    if (DDS_DomainParticipantDiscovery_shutdownI(&self->discovery, worker) != 0) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "discovery");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Drops the pointers without deleting the entities, so whoever calls this must have dealt with the
// entities themselves.
void DDS_DomainParticipant_set_implicit_entities_nullI(DDS_DomainParticipant *self) {
    self->implicit_publisher = nullptr;
    self->implicit_subscriber = nullptr;
    DDS_DomainParticipant_forget_virtual_subscription_entitiesI(self);
}

}  // extern "C"
