// The participant's small accessors: the values construction copied from
// the QoS, its layers, the worker and callback bookkeeping of the process
// globals, the QoS read back from the layers, and the default QoS origins.
// None takes a lock; none checks its arguments unless it says so.
#include <atomic>

#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"

// Functions that take a DDS_Entity serve the entity base and mostly go straight to the
// process-wide globals, while those that take a DDS_DomainParticipant read a field, hand out the
// address of an embedded layer or forward to that layer. Where a layer needs a worker, it is
// looked up first, and a missing worker ends the call before the layer is touched. Reading the QoS
// back runs through the layers in turn, and the participant's own fields are written over the
// result last. Many results are pointers into the participant, so they are good only as long as it
// exists. SUBMODULE tags the log messages with the domain module.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Goes back from the entity base to the participant without adjusting the address, so it holds
// only while entity is the first member of DDS_DomainParticipant and the entity really belongs to
// a participant. DDS_DomainParticipant_as_entity is the way in the other direction.
DDS_DomainParticipant *participantOf(DDS_Entity *entity) { return reinterpret_cast<DDS_DomainParticipant *>(entity); }

// The participant's globals; the process's own once teardown has let go of
// them (they are one per process).
DDS_DomainParticipantGlobals *globalsOf(DDS_DomainParticipant *p) {
    // A null participant takes the same fallback, so the functions that go through here also work
    // without a participant.
    return p != nullptr && p->globals != nullptr ? p->globals : DDS_DomainParticipantGlobals_get_instanceI();
}

// The caller passes its own __func__ so that the log names the entry point rather than this
// helper. A null result is already logged; the caller only has to turn it into its own failure
// value.
REDAWorker *workerOf(DDS_DomainParticipant *p, const char *method) {
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globalsOf(p));
    if (worker == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
    return worker;
}

// Frees the strings passed in and, when the origin is set, hands out copies
// of its names.
DDS_ReturnCode_t profileInfoOf(const DDS_DomainParticipantQosOrigin &origin, DDS_Boolean *set, char **library,
                               char **profile) {
    *set = origin.set;
    // The incoming pointers are freed before anything is copied, so they must be initialised by
    // the caller and must not be the origin's own strings, which the copies below still read. In
    // return, the same two variables can be reused from call to call without leaking the previous
    // names.
    DDS_String_free(*library);
    // Both pointers are nulled right after this, so on every return below each one is either null
    // or a fresh copy, not a freed string.
    DDS_String_free(*profile);
    *library = nullptr;
    *profile = nullptr;
    // An unset origin is a success with both names null, so the caller must look at *set, not at
    // the return code, to tell the two cases apart.
    if (!origin.set) return DDS_RETCODE_OK;
    // A set origin may lack a name: a null library is skipped, leaves *library null and is not an
    // error. Only a copy that fails counts as one.
    if (origin.library != nullptr && (*library = DDS_String_dup(origin.library)) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_OUT_OF_RESOURCES_s, "library name");
        // At this point *set is already true although both names are still null, so the outputs
        // mean nothing unless the call returned OK.
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    if (origin.profile != nullptr && (*profile = DDS_String_dup(origin.profile)) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_OUT_OF_RESOURCES_s, "profile name");
        // The library copy made above is not released here. After this failure *library may be
        // non-null, and it still belongs to the caller, who frees it or passes it in again.
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// ---- Services of the entity base --------------------------------------------------

REDAWorker *DDS_DomainParticipant_get_workerI(DDS_Entity *participant) {
    // Asks the process globals first and falls back on the participant's factory only when they
    // have no worker to give.
    REDAWorker *worker =
        DDS_DomainParticipantGlobals_get_worker_per_threadI(DDS_DomainParticipantGlobals_get_instanceI());
    if (worker == nullptr) {
        // With a null participant this lookup logs a bad parameter and yields null, so the result
        // stays null. With a valid one it may fill in the entity's factory pointer as a side
        // effect.
        DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(participant);
        if (factory != nullptr) worker = DDS_DomainParticipantFactory_get_workerI(factory);
    }
    // Can still be null, and no message is logged here for that case, unlike in workerOf.
    return worker;
}

// The participant argument is unnamed because it plays no part: the worker is created in the
// process globals under the given name.
REDAWorker *DDS_DomainParticipant_create_worker_with_nameI(DDS_Entity *, const char *name) {
    return DDS_DomainParticipantGlobals_create_worker_per_thread_with_nameI(
        DDS_DomainParticipantGlobals_get_instanceI(), name);
}

// Stores through the participant's globals, whereas DDS_DomainParticipant_get_workerI looks in the
// process instance. The two meet because there is one set of globals per process.
DDS_ReturnCode_t DDS_DomainParticipant_set_workerI(DDS_DomainParticipant *self, REDAWorker *worker) {
    return DDS_DomainParticipantGlobals_set_worker_per_threadI(globalsOf(self), worker);
}

// Accepts a null participant, because globalsOf then answers with the process instance.
REDAObjectPerWorker *DDS_DomainParticipant_get_callbackInfoPerWorkerI(DDS_DomainParticipant *self) {
    return DDS_DomainParticipantGlobals_get_callbackInfoPerWorkerI(globalsOf(self));
}

DDS_DomainParticipantFactory *DDS_DomainParticipant_get_participant_factoryI(DDS_Entity *participant) {
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The factory is looked up on first use and kept in the entity, so this getter can write to
    // it. If the lookup gives null, nothing useful is cached and the next call tries again.
    if (participant->participant_factory == nullptr) {
        participant->participant_factory = DDS_DomainParticipantFactory_get_instance();
    }
    return participant->participant_factory;
}

// A null participant counts as not vendor specific and is not logged. Any nonzero field value
// becomes DDS_BOOLEAN_TRUE.
DDS_Boolean DDS_DomainParticipant_is_vendor_specificI(DDS_Entity *participant) {
    return participant != nullptr && participantOf(participant)->vendor_specific_entity != 0 ? DDS_BOOLEAN_TRUE
                                                                                             : DDS_BOOLEAN_FALSE;
}

// Replaces the caller's area when asked to, then leaves the verdict to the process globals, which
// also get the entity being deleted and the worker unchanged.
DDS_Boolean DDS_DomainParticipant_is_operation_legalI(DDS_Entity *participant, REDAExclusiveArea *area,
                                                      DDS_Boolean use_table_area, void *entity_being_deleted,
                                                      REDAWorker *worker) {
    // Creation, enable and QoS changes are judged against the participant's
    // table area, whatever area the caller has.
    if (use_table_area && participant != nullptr) {
        // The result is the address of an embedded member, so a non-null pointer does not show
        // that the table area has been created. That is why table_ea gets its own test.
        DDS_DomainParticipantConcurrency *concurrency =
            DDS_DomainParticipant_get_concurrencyI(participantOf(participant));
        // Without a table area the caller's own area stays in force, so the check is still made
        // rather than skipped.
        if (concurrency != nullptr && concurrency->table_ea != nullptr) area = concurrency->table_ea;
    }
    return DDS_DomainParticipantGlobals_is_operation_legalI(DDS_DomainParticipantGlobals_get_instanceI(), area,
                                                            entity_being_deleted, worker);
}

// Records the callback for the given worker. The first argument is ignored; the second is the
// entity that gets recorded.
int DDS_DomainParticipant_set_callback_infoI(DDS_Entity *, DDS_Entity *entity, REDAExclusiveArea *area,
                                             DDS_StatusMask status_kind, DDS_Boolean no_recursion, REDAWorker *worker) {
    // The globals take the status as a signed DDS_Long, hence the cast from the mask type.
    return DDS_DomainParticipantGlobals_set_callback_infoI(DDS_DomainParticipantGlobals_get_instanceI(), entity, area,
                                                           static_cast<DDS_Long>(status_kind), no_recursion, worker);
}

// Only the worker identifies what to clear, so it has to be the same one that was given to
// DDS_DomainParticipant_set_callback_infoI.
int DDS_DomainParticipant_clear_callback_infoI(DDS_Entity *, REDAWorker *worker) {
    return DDS_DomainParticipantGlobals_clear_callback_infoI(DDS_DomainParticipantGlobals_get_instanceI(), worker);
}

// ---- Layers and identity ----------------------------------------------------------

DDS_DomainParticipant *DDS_DomainParticipant_get_facadeI(PRESParticipant *core) {
    // Leads from the core participant back to the DDS one, the reverse of
    // DDS_DomainParticipant_get_presentation_participantI. The user object is untyped and the cast
    // unchecked, so it is right only if a DDS_DomainParticipant was stored there.
    return static_cast<DDS_DomainParticipant *>(PRESParticipant_getUserObject(core));
}

// The node is embedded in the participant, so the pointer must not be freed and must not outlive
// it.
DDS_DomainParticipantFactoryParticipantNode *DDS_DomainParticipant_get_participant_node(DDS_DomainParticipant *self) {
    return &self->node;
}

DDS_Entity *DDS_DomainParticipant_as_entity(DDS_DomainParticipant *self) {
    // The null test keeps null as null; taking a member's address through a null pointer would be
    // undefined.
    return self != nullptr ? &self->entity : nullptr;
}

// Returns -1 for a null participant, so callers should test for it before using the result as a
// domain.
DDS_DomainId_t DDS_DomainParticipant_get_domain_id(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return -1;
    }
    return self->domain_id;
}

// Hands out the participant's own string, not a copy: the caller must not free it or keep it past
// the participant.
const char *DDS_DomainParticipant_get_nameI(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->name;
}

// This is the same value that DDS_DomainParticipant_get_qosI reports as
// wire_protocol.participant_id.
DDS_Long DDS_DomainParticipant_get_participant_indexI(DDS_DomainParticipant *self) { return self->participant_index; }

const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        // A printable placeholder instead of null lets a caller put the result straight into a
        // message.
        return "#####";
    }
    return self->thread_participant_id;
}

// Returns the field as it stands, without the fallback in globalsOf, so it can be null once
// teardown has released the globals.
DDS_DomainParticipantGlobals *DDS_DomainParticipant_get_globalsI(DDS_DomainParticipant *self) { return self->globals; }

// The argument must be a DDS_DomainParticipant passed as void pointer. The name is lent, while the
// four GUID words are copied into the caller's array, which needs room for four.
void DDS_DomainParticipant_describeI(void *participant, const char **name, DDS_UnsignedLong guid[4]) {
    auto *p = static_cast<DDS_DomainParticipant *>(participant);
    *name = p->name;
    for (int i = 0; i < 4; ++i) guid[i] = p->guid[i];
}

// This getter and its neighbours answer null for a null participant without logging, so a caller
// can chain them and test once at the end.
PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *self) {
    return self != nullptr ? self->presentation.core : nullptr;
}

PRESPsService *DDS_DomainParticipant_get_publish_subscribe_serviceI(DDS_DomainParticipant *self) {
    return self != nullptr ? self->service.service : nullptr;
}

// Returns the configurator object held inside the configurator layer;
// DDS_DomainParticipant_get_configuratorI returns the layer itself.
ZUVNetioConfigurator *DDS_DomainParticipant_get_netio_configuratorI(DDS_DomainParticipant *self) {
    return self != nullptr ? self->configurator.netio_configurator : nullptr;
}

DDS_DomainParticipantConfigurator *DDS_DomainParticipant_get_configuratorI(DDS_DomainParticipant *self) {
    return self != nullptr ? &self->configurator : nullptr;
}

DISCPluginManager *DDS_DomainParticipant_get_discovery_plugin_managerI(DDS_DomainParticipant *self) {
    return self != nullptr ? self->discovery.manager : nullptr;
}

// Null only for a null participant. The layer is embedded, so a non-null result does not tell
// whether its contents are set up.
DDS_DomainParticipantConcurrency *DDS_DomainParticipant_get_concurrencyI(DDS_DomainParticipant *self) {
    return self != nullptr ? &self->concurrency : nullptr;
}

DDS_DomainParticipantDatabase *DDS_DomainParticipant_get_databaseI(DDS_DomainParticipant *self) {
    return self != nullptr ? &self->database : nullptr;
}

// Asks the presentation layer, unlike the length getters further down, which read the
// participant's own limits.
DDS_Long DDS_DomainParticipant_get_max_locator_list_size(DDS_DomainParticipant *self) {
    return DDS_DomainParticipantPresentation_get_max_locator_list_size(&self->presentation);
}

// This is the live sequence inside the policy that
// DDS_DomainParticipant_get_discovery_configurationI returns, so a change made through one is seen
// through the other.
DDS_StringSeq *DDS_DomainParticipant_get_initial_peersI(DDS_DomainParticipant *self) {
    return &self->presentation.discovery.initial_peers;
}

DDS_DiscoveryQosPolicy *DDS_DomainParticipant_get_discovery_configurationI(DDS_DomainParticipant *self) {
    return &self->presentation.discovery;
}

DDS_ReturnCode_t DDS_DomainParticipant_enableMonitoringI(DDS_DomainParticipant *self) {
    return DDS_DomainParticipantMonitoring_enableI(&self->monitoring, self);
}

// Given whether or not monitoring is in use, whereas DDS_DomainParticipant_get_monitoringI depends
// on the listener flag.
DDS_DomainParticipantMonitoringState *DDS_DomainParticipant_get_monitoring_state(DDS_DomainParticipant *self) {
    return &self->monitoring_state;
}

// Null means either no participant or no monitoring listener set; callers cannot tell which from
// the result.
DDS_DomainParticipantMonitoring *DDS_DomainParticipant_get_monitoringI(DDS_DomainParticipant *self) {
    return self != nullptr && self->monitoring_listener_set ? &self->monitoring : nullptr;
}

void *DDS_DomainParticipant_get_remote_endpoint_config_listener_user_dataI(DDS_DomainParticipant *self) {
    return self->remote_endpoint_config_listener_user_data;
}

// Only the pointer is stored. The previous value is overwritten without being freed, so its
// lifetime stays the caller's concern.
void DDS_DomainParticipant_set_remote_endpoint_config_listener_user_dataI(DDS_DomainParticipant *self, void *value) {
    self->remote_endpoint_config_listener_user_data = value;
}

// ---- Values copied at construction --------------------------------------------------

#define DDS_PARTICIPANT_LIMIT_GETTER(NAME, MEMBER) \
    DDS_Long NAME(DDS_DomainParticipant *self) { return self->limits.MEMBER; }

// Each use of the macro defines one function that returns a member of self->limits and needs a
// non-null participant. For example, the line with max_partitions becomes a function whose body is
// return self->limits.max_partitions. Function and member names do not always match: the endpoint
// group sequence length comes from max_endpoint_groups, and its string length from
// max_endpoint_group_cumulative_characters.
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_participant_user_data_max_lengthI,
                             participant_user_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_topic_data_max_lengthI, topic_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_publisher_group_data_max_lengthI,
                             publisher_group_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_subscriber_group_data_max_lengthI,
                             subscriber_group_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_writer_user_data_max_lengthI, writer_user_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_reader_user_data_max_lengthI, reader_user_data_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_endpoint_group_seq_max_lengthI, max_endpoint_groups)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_endpoint_group_seq_string_max_lengthI,
                             max_endpoint_group_cumulative_characters)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_max_partitionsI, max_partitions)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_max_partition_cumulative_charactersI,
                             max_partition_cumulative_characters)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_channel_seq_max_lengthI, channel_seq_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_channel_filter_expression_max_lengthI,
                             channel_filter_expression_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_participant_property_string_max_lengthI,
                             participant_property_string_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_participant_property_list_max_lengthI,
                             participant_property_list_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_transport_info_list_max_lengthI, transport_info_list_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_writer_property_string_max_lengthI,
                             writer_property_string_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_writer_property_list_max_lengthI,
                             writer_property_list_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_reader_property_string_max_lengthI,
                             reader_property_string_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_reader_property_list_max_lengthI,
                             reader_property_list_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_writer_data_tag_string_max_lengthI,
                             writer_data_tag_string_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_writer_data_tag_list_max_lengthI,
                             writer_data_tag_list_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_reader_data_tag_string_max_lengthI,
                             reader_data_tag_string_max_length)
DDS_PARTICIPANT_LIMIT_GETTER(DDS_DomainParticipant_get_reader_data_tag_list_max_lengthI,
                             reader_data_tag_list_max_length)

#undef DDS_PARTICIPANT_LIMIT_GETTER

DDS_Long DDS_DomainParticipant_get_participant_max_rtps_overheadI(DDS_DomainParticipant *self) {
    return self->max_rtps_overhead;
}

// Returns the whole channel mask; the function below tests a single channel in it.
DDS_Long DDS_DomainParticipant_get_enabled_builtin_channelsI(DDS_DomainParticipant *self) {
    return self->enabled_builtin_channels;
}

DDS_Boolean DDS_DomainParticipant_is_service_request_channel_enabledI(DDS_DomainParticipant *self) {
    // Comparing with the constant, not with zero, means that every bit of the constant must be
    // present. If it had two bits and the mask only one of them, the answer would be false.
    return (self->enabled_builtin_channels & DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL) ==
                   DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Long DDS_DomainParticipant_get_property_validation_actionI(DDS_DomainParticipant *self) {
    return self->property_validation_action;
}

DDS_UnsignedLong DDS_DomainParticipant_get_network_interface_event_notification_delayI(DDS_DomainParticipant *self) {
    return self->network_interface_event_notification_delay;
}

DDS_Boolean DDS_DomainParticipant_get_force_endpoint_announcement_on_ip_mobility_eventI(DDS_DomainParticipant *self) {
    return self->force_endpoint_announcement_on_ip_mobility_event;
}

DDS_Boolean DDS_DomainParticipant_is_being_deletedI(DDS_DomainParticipant *self) {
    // The field is a plain DDS_Long read atomically through atomic_ref, so other threads must also
    // go through atomic_ref while such accesses can overlap. The answer is a snapshot and may be
    // out of date as soon as it is returned.
    return std::atomic_ref<DDS_Long>(self->being_deleted).load() != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// There is no return value, so a bad argument shows only in the log and leaves the caller's policy
// as it was.
void DDS_DomainParticipant_get_user_object_qosI(DDS_DomainParticipant *self, DDS_UserObjectQosPolicy *policy) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    if (policy == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "userObjectQos");
        return;
    }
    *policy = self->user_object;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos_profile_infoI(DDS_DomainParticipant *self,
                                                                                DDS_Boolean *set, char **library,
                                                                                char **profile) {
    // The names come back as copies the caller owns, and the pointers passed in are freed first,
    // so they must be initialised even on the first call.
    return profileInfoOf(self->default_datawriter_qos_origin, set, library, profile);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos_profile_infoI(DDS_DomainParticipant *self,
                                                                                DDS_Boolean *set, char **library,
                                                                                char **profile) {
    return profileInfoOf(self->default_datareader_qos_origin, set, library, profile);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(DDS_DomainParticipant *self,
                                                                           DDS_FlowControllerProperty_t *property) {
    if (self == nullptr || property == nullptr) {
        // One message covers both arguments, and self takes precedence: with both null, the log
        // names only "self".
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Opened after the null checks because it reads self->name. It labels the work below with the
    // participant and what is being fetched.
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_GET_DEFAULT_QOS_e, "FlowController");
    *property = self->default_flowcontroller_property;
    return DDS_RETCODE_OK;
}

// ---- Liveliness and locator ping --------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_shutdown_livelinessI(DDS_DomainParticipant *self) {
    REDAWorker *worker = workerOf(self, __func__);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // The liveliness layer reports success as 0, which is translated here into the DDS return
    // codes. A missing worker gives the same DDS_RETCODE_ERROR, with workerOf's message in the
    // log.
    return DDS_DomainParticipantLiveliness_shutdownI(&self->liveliness, worker) == 0 ? DDS_RETCODE_OK
                                                                                     : DDS_RETCODE_ERROR;
}

// Works like the full shutdown above but passes the selector on, so that the layer shuts down only
// the writer it names.
DDS_ReturnCode_t DDS_DomainParticipant_shutdown_liveliness_writerI(DDS_DomainParticipant *self,
                                                                   DDS_UnsignedLong writer_selector) {
    REDAWorker *worker = workerOf(self, __func__);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipantLiveliness_shutdownWriterI(&self->liveliness, writer_selector, worker) == 0
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

// Returns the locator ping layer's int as it is, not a DDS return code. A missing worker gives 1,
// and the layer is then not called.
int DDS_DomainParticipant_suspend_locator_pingI(DDS_DomainParticipant *self, const PRESGuid *remote_participant) {
    REDAWorker *worker = workerOf(self, __func__);
    if (worker == nullptr) return 1;
    return DDS_DomainParticipantLocatorPing_suspendI(&self->locator_ping, remote_participant, worker);
}

// Undoes DDS_DomainParticipant_suspend_locator_pingI for the same remote participant, with the
// same result convention.
int DDS_DomainParticipant_resume_locator_pingI(DDS_DomainParticipant *self, const PRESGuid *remote_participant) {
    REDAWorker *worker = workerOf(self, __func__);
    if (worker == nullptr) return 1;
    return DDS_DomainParticipantLocatorPing_resumeI(&self->locator_ping, remote_participant, worker);
}

// ---- The QoS, read back from the layers --------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_qosI(DDS_DomainParticipant *self, DDS_DomainParticipantQos *qos,
                                                DDS_Boolean with_variable_length) {
    // Uses the lookup that can fall back on the factory's worker, not workerOf.
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    DDS_DomainParticipantConcurrency_get_qos(&self->concurrency, &qos->exclusive_area);
    DDS_DomainParticipantDatabase_get_qos(&self->database, &qos->database, worker);
    DDS_DomainParticipantConfigurator_get_qos(&self->configurator, qos);
    // The one layer whose result is tested here, and the only one told whether to include the
    // variable-length parts. On failure the function stops at once, so qos already holds the
    // values of the three layers above and nothing from those below.
    if (DDS_DomainParticipantPresentation_get_qos(&self->presentation, self, qos, with_variable_length, worker) != 0) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "participant QoS");
        return DDS_RETCODE_ERROR;
    }
    DDS_DomainParticipantService_get_qos(&self->service, qos);
    DDS_DomainParticipantDiscovery_get_qosI(&self->discovery, qos);
    DDS_DomainParticipantLiveliness_get_qosI(&self->liveliness, qos);
    // The participant's own values go in after the layers, so they win over anything a layer wrote
    // to the same fields.
    qos->wire_protocol.participant_id = self->participant_index;
    qos->user_object = self->user_object;
    qos->resource_limits.max_partitions = self->limits.max_partitions;
    // Folds the stored number into a proper boolean: 0 becomes false, and any other value, such as
    // 2, becomes true.
    qos->protocol.vendor_specific_entity = self->vendor_specific_entity != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    qos->resource_limits.writer_property_string_max_length = self->limits.writer_property_string_max_length;
    qos->resource_limits.reader_property_string_max_length = self->limits.reader_property_string_max_length;
    return DDS_RETCODE_OK;
}

// The checked form of DDS_DomainParticipant_get_qosI, which dereferences both arguments without
// testing them.
DDS_ReturnCode_t DDS_DomainParticipant_get_qos(DDS_DomainParticipant *self, DDS_DomainParticipantQos *qos) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (qos == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_GET_QOS);
    // Asks for the variable-length parts as well. If this returns an error, qos may be partly
    // filled and should not be used.
    return DDS_DomainParticipant_get_qosI(self, qos, DDS_BOOLEAN_TRUE);
}

}  // extern "C"
