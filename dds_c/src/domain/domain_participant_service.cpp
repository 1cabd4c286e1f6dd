// The participant's service layer: its core publish-subscribe service, the
// monitoring status listener, and the service's part of the QoS.
#include <cstring>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/event.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Builds, runs and takes down the core publish-subscribe service of a participant. initialize
// turns the participant QoS into a service property, gathers listeners, areas and clock in a
// configuration and creates the service from both. Teardown has two stages: prefinalize removes
// the remote endpoint listener and shuts the service down, then finalize deletes it and frees the
// status listener. A null service pointer marks the layer as not set up, and the teardown calls
// and the shutdown check accept it as success. The service QoS cannot be changed afterwards, so
// set_qos merely compares.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantService_initialize(
    DDS_DomainParticipantService *self, DDS_DomainParticipantFactory *factory, const DDS_DomainParticipantQos *qos,
    PRESParticipant *core, ZUVNetioConfigurator *netio, const void *listener, DDS_StatusMask mask,
    const PRESRemoteEndpointConfigListener *remoteListener, void *builtinForwarder,
    ZUVEventActiveDatabase *activeDatabase, REDAExclusiveArea *tableEa, REDAExclusiveArea *remoteEa,
    REDAExclusiveArea *blockingEa, ZUVClock *clock, REDAWorkerFactory *workerFactory, REDAWorker *worker) {
    const char *m = __func__;
    // Cleared before anything can fail, because the teardown functions decide by this pointer
    // whether there is work to do.
    self->service = nullptr;
    self->status_listener = nullptr;
    PRESServiceProperty property{};
    // The defaults are loaded first and the QoS is laid over them, so a field that the translation
    // does not set keeps its default.
    PRESServiceProperty_getDefault(&property);
    const DDS_ReturnCode_t rc = DDS_DomainParticipantQos_to_service_property(qos, &property);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "QoS");
        // The service is still null here, so this returns at once; the error from the translation
        // is what the caller gets.
        DDS_DomainParticipantService_prefinalize(self, core, worker);
        return rc;
    }
    // Zero-initialized, so without a factory the three factory listeners below stay empty and the
    // service is created without them.
    PRESPsServiceConfiguration configuration{};
    configuration.database = ZUVEventActiveDatabase_getDatabase(activeDatabase);
    if (factory != nullptr) {
        const DDS_DomainParticipantFactoryListenerPair *enable =
            DDS_DomainParticipantFactory_get_service_entity_enable_listenerI(factory);
        // Callback and data are copied into the configuration, whereas the finalize listener below
        // is passed as a pointer to the factory's pair. That cast relies on both pair types having
        // the same layout.
        configuration.entityEnableListener = {enable->callback, enable->data};
        configuration.entityFinalizeListener = reinterpret_cast<const PRESListenerPair *>(
            DDS_DomainParticipantFactory_get_service_entity_finalize_listenerI(factory));
        configuration.sampleInfoListener = DDS_DomainParticipantFactory_get_sampleinfo_listenerI(factory);
    }
    configuration.netio = netio;
    configuration.listener = listener;
    // The DDS status mask is translated, as the core has its own mask representation.
    configuration.mask = DDS_StatusMask_get_presentation_maskI(mask);
    configuration.builtinForwarder = builtinForwarder;
    configuration.tableArea = tableEa;
    configuration.remoteArea = remoteEa;
    configuration.blockingArea = blockingEa;
    configuration.clock = clock;
    configuration.workerFactory = workerFactory;
    int reason = ZUV_RESULT_OK;
    self->service = PRESPsService_new(&reason, core, &property, &configuration, worker);
    // Whatever the core puts in reason, the caller gets OUT_OF_RESOURCES. Nothing needs undoing,
    // since no service exists yet.
    if (self->service == nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s,
                         "publish/subscribe service (participant_index collision?)");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The listener is installed only when both callbacks and the data pointer are set. One with,
    // say, a null onRemoteReaderConfig is skipped and initialize still returns OK. The install
    // call stands last in the condition, so it runs only after these tests pass.
    if (remoteListener != nullptr && remoteListener->onRemoteWriterConfig != nullptr &&
        remoteListener->onRemoteReaderConfig != nullptr && remoteListener->listenerData != nullptr &&
        !PRESParticipant_setRemoteEndpointConfigListener(core, &reason, remoteListener, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "RemoteEndpointConfigListener");
        // The service already exists here, so it is shut down before it is deleted.
        DDS_DomainParticipantService_prefinalize(self, core, worker);
        (void)PRESPsService_delete(self->service, &reason, worker);
        // Cleared so that a later prefinalize or finalize sees no service and does not delete it a
        // second time.
        self->service = nullptr;
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// First stage of teardown. The service object survives it, and self->service stays set for
// finalize.
DDS_ReturnCode_t DDS_DomainParticipantService_prefinalize(DDS_DomainParticipantService *self, PRESParticipant *core,
                                                          REDAWorker *worker) {
    if (self == nullptr || self->service == nullptr) {
        return DDS_RETCODE_OK;
    }
    int reason = ZUV_RESULT_OK;
    // A null listener uninstalls the current one. This comes before the shutdown, and if it fails
    // the function returns with the service not yet shut down.
    if (!PRESParticipant_setRemoteEndpointConfigListener(core, &reason, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "RemoteEndpointConfigListener");
        return DDS_RETCODE_ERROR;
    }
    if (!PRESPsService_shutdown(self->service, &reason, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "shut down publish/subscribe service");
        // Unlike the creation failure in initialize, the core's reason is translated here, so the
        // caller learns why the shutdown was refused.
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Second stage, to be called after prefinalize. A repeated call finds a null service and returns
// OK.
DDS_ReturnCode_t DDS_DomainParticipantService_finalize(DDS_DomainParticipantService *self, REDAWorker *worker) {
    if (self == nullptr || self->service == nullptr) {
        return DDS_RETCODE_OK;
    }
    int reason = ZUV_RESULT_OK;
    (void)PRESPsService_delete(self->service, &reason, worker);
    self->service = nullptr;
    // Freed after the service is deleted, because the service was given this pointer and must not
    // outlive it.
    ZUVOsapiHeap_freeStructure(self->status_listener);
    self->status_listener = nullptr;
    return DDS_RETCODE_OK;
}

// Has no null check, unlike the teardown functions: it may be called only after initialize
// succeeded.
DDS_ReturnCode_t DDS_DomainParticipantService_enable(DDS_DomainParticipantService *self, REDAWorker *worker) {
    int reason = ZUV_RESULT_OK;
    if (!PRESPsService_enable(self->service, &reason, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "enable publish/subscribe service");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantService_checkShutdownPrecondition(DDS_DomainParticipantService *self,
                                                                        REDAWorker *) {
    if (self == nullptr || self->service == nullptr) {
        return DDS_RETCODE_OK;
    }
    // Publishers and subscribers are the service's groups. While one is left the answer is
    // PRECONDITION_NOT_MET, and nothing is changed, so the caller can delete them and ask again.
    if (PRESPsService_hasGroups(self->service)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "service has outstanding publisher/subscriber");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

// Connects the service to the monitoring callbacks, with the participant as their listener data.
// The participant must therefore remain valid while the listener is installed.
DDS_ReturnCode_t DDS_DomainParticipantService_set_status_listener(DDS_DomainParticipantService *self,
                                                                  DDS_DomainParticipant *participant,
                                                                  REDAWorker *worker) {
    PRESPsServiceStatusListener *listener = nullptr;
    // On failure the function returns before it touches self, so a listener installed earlier
    // stays in use.
    if (!ZUVOsapiHeap_allocateStructure(&listener, PRESPsServiceStatusListener)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_CREATE_FAILURE_s, "listener");
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "Status Listener");
        return DDS_RETCODE_ERROR;
    }
    listener->listenerData = participant;
    listener->onNewWriterLocatorPair = DDS_DomainParticipantMonitoring_onNewWriterLocatorPair;
    listener->onDeletedWriterLocatorPair = DDS_DomainParticipantMonitoring_onDeletedWriterLocatorPair;
    listener->onNewMatchingPair = DDS_DomainParticipantMonitoring_onNewMatchingPair;
    listener->onDeletedMatchingPair = DDS_DomainParticipantMonitoring_onDeletedMatchingPair;
    // A listener installed before is replaced and released.
    PRESPsServiceStatusListener *previous = self->status_listener;
    self->status_listener = listener;
    (void)PRESPsService_setStatusListener(self->service, listener, worker);
    // The old listener is freed only after the service has been given the new one. The other order
    // would leave the service with a pointer to freed memory for a moment.
    ZUVOsapiHeap_freeStructure(previous);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantService_unset_status_listener(DDS_DomainParticipantService *self,
                                                                    REDAWorker *worker) {
    // Does nothing when no listener is installed, so it can be called twice. The service lets go
    // of the pointer before the memory is freed.
    if (self->status_listener != nullptr) {
        (void)PRESPsService_setStatusListener(self->service, nullptr, worker);
        ZUVOsapiHeap_freeStructure(self->status_listener);
        self->status_listener = nullptr;
    }
    return DDS_RETCODE_OK;
}

// Overwrites just what the service property covers and leaves the other policies in qos alone, so
// qos must already be initialized.
void DDS_DomainParticipantService_get_qos(const DDS_DomainParticipantService *self, DDS_DomainParticipantQos *qos) {
    PRESServiceProperty property{};
    (void)PRESPsService_getProperty(self->service, &property);
    DDS_DomainParticipantQos_from_service_property(qos, &property);
}

// Applies nothing. It rebuilds the QoS now in force and accepts the request only if its service
// part is equal; otherwise the result is IMMUTABLE_POLICY.
DDS_ReturnCode_t DDS_DomainParticipantService_set_qos(const DDS_DomainParticipantService *self,
                                                      const DDS_DomainParticipantQos *qos,
                                                      DDS_Long writerPropertyStringMax,
                                                      DDS_Long readerPropertyStringMax) {
    DDS_DomainParticipantQos running;
    DDS_DomainParticipantQos_initialize(&running);
    // Gives the policies that the service does not report a defined value before the service's own
    // values are laid over them.
    DDS_DomainParticipantQos_get_defaultI(&running);
    DDS_DomainParticipantService_get_qos(self, &running);
    // The two string limits come from the caller, not from the service, and are set after get_qos
    // so that it cannot overwrite them.
    running.resource_limits.writer_property_string_max_length = writerPropertyStringMax;
    running.resource_limits.reader_property_string_max_length = readerPropertyStringMax;
    // The result is saved first because running is finalized on the next line, before either
    // return, so both paths release it.
    const bool equal = DDS_DomainParticipantQos_is_service_qos_equal(&running, qos) != 0;
    DDS_DomainParticipantQos_finalize(&running);
    if (!equal) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "QoS");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
