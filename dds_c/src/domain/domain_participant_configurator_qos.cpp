// The configurator layer's creation from the participant QoS and its part
// of that QoS.
#include <cstring>

#include "dds_c/dds_c_domain_participant_qos.h"
#include "domain/domain_participant_configurator.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Creates the configurator record from a participant's QoS, reports the QoS values it holds and
// checks a new QoS against them. Initialization copies the values first, then builds the shutdown
// listener, then the core configurator that uses this listener, and sets the transport property
// defaults last. The copies are what the get functions return and what set_qos compares with, so
// the three policies they cover cannot change through this layer.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantConfigurator_initialize(
    DDS_DomainParticipantConfigurator *self, const DDS_DomainParticipantQos *qos,
    ZUVEventActiveDatabase *activeDatabase, REDAExclusiveArea **areaSlots, ZUVOsapiSemaphore *databaseSemaphore,
    const DDS_Duration_t *shutdownTimeout, REDAWorker *worker) {
    const char *m = __func__;
    // Clearing first gives null plug-in pointers, state 0 and a zero timeout, which the early
    // returns and the optional arguments below depend on.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->builtin_mask = static_cast<DDS_Long>(qos->transport_builtin.mask);
    self->receiver_pool_buffer_size = qos->receiver_pool.buffer_size;
    self->remote_participant_increment = qos->resource_limits.remote_participant_allocation.incremental_count;
    self->wire_protocol = qos->wire_protocol;
    self->active_database = activeDatabase;
    if (!ZUVOsapiHeap_allocateStructure(&self->shutdown_listener, ZUVEventActiveObjectListener)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "pluggable transports configurator");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The listener must be complete before it is passed to the core configurator below.
    self->shutdown_listener->onShutdown = DDS_DomainParticipantConfigurator_onShutdown;
    self->shutdown_listener->listenerData = databaseSemaphore;
    if (shutdownTimeout != nullptr) {
        self->shutdown_timeout = *shutdownTimeout;
    }
    const ZUVNetioConfiguratorProperty property = ZUV_NETIO_CONFIGURATOR_PROPERTY_DEFAULT;
    self->netio_configurator = ZUVNetioConfigurator_newWithConcurrency(
        &property, ZUVEventActiveDatabase_getDatabase(activeDatabase), areaSlots, self->shutdown_listener, worker);
    if (self->netio_configurator == nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "pluggable transports configurator");
        // The record is already partly built, so finalize runs here with a null core configurator.
        // Its failure is logged but does not replace the result returned to the caller.
        if (DDS_DomainParticipantConfigurator_finalize(self, worker) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_DESTRUCTION_FAILURE_s, "transport configurator");
        }
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->intra_property = QOLV_TRANSPORT_INTRA_PROPERTY_DEFAULT;
    self->shmem_property = QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT;
    self->udpv4_property = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
    self->udpv4_wan_property = QOLV_TRANSPORT_UDPV4_WAN_PROPERTY_DEFAULT;
    self->udpv6_property = QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT;
    // Only slot 0 is kept; without slots the area stays null.
    self->table_ea = areaSlots != nullptr ? areaSlots[0] : nullptr;
    return DDS_RETCODE_OK;
}

void DDS_DomainParticipantConfigurator_get_qos(const DDS_DomainParticipantConfigurator *self,
                                               DDS_DomainParticipantQos *qos) {
    qos->transport_builtin.mask = static_cast<DDS_TransportBuiltinKindMask>(self->builtin_mask);
    qos->receiver_pool.buffer_size = self->receiver_pool_buffer_size;
    DDS_DomainParticipantConfigurator_get_qos_policy_resource_limits(self, &qos->resource_limits);
}

void DDS_DomainParticipantConfigurator_get_qos_policy_resource_limits(
    const DDS_DomainParticipantConfigurator *self, DDS_DomainParticipantResourceLimitsQosPolicy *policy) {
    policy->remote_participant_allocation.incremental_count = self->remote_participant_increment;
}

DDS_ReturnCode_t DDS_DomainParticipantConfigurator_set_qos(const DDS_DomainParticipantConfigurator *self,
                                                           const DDS_DomainParticipantQos *qos) {
    const DDS_Long increment = qos->resource_limits.remote_participant_allocation.incremental_count;
    // Any two negative increments are treated as the same setting: a stored -1 accepts a new -5,
    // while a stored 10 refuses -1 because just one side is negative.
    const bool bothNegative = increment < 0 && self->remote_participant_increment < 0;
    const char *changed = nullptr;
    // The chain stops at the first difference, so if both the increment and the mask changed, the
    // log names the increment alone.
    if (!bothNegative && increment != self->remote_participant_increment) {
        changed = "remote_participant_allocation.incremental_count";
    } else if (static_cast<DDS_Long>(qos->transport_builtin.mask) != self->builtin_mask) {
        changed = "transport_builtin";
    } else if (qos->receiver_pool.buffer_size != self->receiver_pool_buffer_size) {
        changed = "receiver pool buffer size";
    }
    if (changed != nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_IMMUTABLE_POLICY_s, changed);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
