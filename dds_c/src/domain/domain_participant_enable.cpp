// The participant's enable: transports, participant index and entry ports,
// discovery, the core participant and its service, liveliness and locator
// ping in this order, then every entity created while it was disabled, and
// network capture when it runs for all participants.
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

#include "dds_c/dds_c_utility.h"
#include "domain/domain_participant_network.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/mig.h"
#include "qolvcore/netio.h"
#include "qolvcore/netio_capture.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_channel.h"

// Takes a disabled participant to enabled through a chain of steps that share one working record:
// the participant, the calling thread's worker, a copy of the QoS, the extracted properties and
// whether the lock is held. The first step that fails ends the chain, after the record has undone
// what it can and set the status back to disabled. A few steps give up the participant's lock
// while they call code that takes other locks or calls back into the participant. The enabling
// status, set at the start, makes a second enable that arrives in such a gap return at once. The
// record's destructor frees the QoS and releases the lock at the end, on success as well.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The helpers log under this one name too, so a failure deep in a step is reported as the
// enable's.
constexpr const char *kEnableMethod = "DDS_DomainParticipant_enableI";
constexpr const char *kAutoThrottleProperty = "dds.domain_participant.auto_throttle.enable";
// Read by the built-in entities' enable step once those entities exist.
constexpr const char *kAutoEnableBuiltinProperty = "dds.domain_participant.auto_enable_builtin_entities";
constexpr const char *kAutoEnableLivelinessProperty = "dds.domain_participant.auto_enable_liveliness";
constexpr const char *kInternalClockProperty = "dds.clock.internal_clock";
// A bit of the built-in discovery plug-in mask. When it is set, the discovery properties are
// asserted before the configurator receives them.
constexpr DDS_DiscoveryConfigBuiltinPluginKindMask kLbedPlugin = 0x8;

// Null when the property is absent. The text belongs to the QoS and must not be used after that
// QoS is finalized.
const char *propertyValue(const DDS_DomainParticipantQos &qos, const char *name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, name);
    return p != nullptr ? p->value : nullptr;
}

// Whether the WAN transport protects whole messages with a pre-shared
// key: a passphrase was configured, or the plug-ins offer the pre-shared
// transformation.
DDS_Boolean presharedKeyConfigured(const DDS_DomainParticipant *p) {
    // A participant without a plug-in suite can still qualify through its passphrase flag.
    const DDS_TrustPluginSuite *suite = p->trust_plugins.suite;
    const bool offered =
        suite != nullptr && suite->interceptor.transform_outgoing_rtps_message_with_preshared_secret != nullptr;
    return p->trust_plugins.rtps_psk_enabled || offered ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// True unless the property is present and false.
bool propertyNotFalse(const DDS_DomainParticipantQos &qos, const char *name) {
    // Text that cannot be converted to a boolean also counts as true, so a mistyped value leaves
    // the feature on.
    const char *v = propertyValue(qos, name);
    if (v == nullptr) return true;
    DDS_Boolean value = DDS_BOOLEAN_TRUE;
    return DDSPropertyQosPolicy_propertyValueToBoolean(v, &value) != DDS_RETCODE_OK || value;
}

// The working state of one enable.
struct Enable {
    DDS_DomainParticipant *p;
    REDAWorker *worker;
    // Allocated by the first step, so it is null when that step fails before the allocation.
    DDS_DomainParticipantQos *qos = nullptr;
    // Tells the destructor whether the QoS may be finalized. One that was allocated but failed to
    // initialize is only freed.
    bool qosInitialized = false;
    // Filled while the transports are configured; both lists stay empty when the configurator was
    // enabled already.
    DDS_PropertyQosPolicy transport;
    DDS_PropertyQosPolicy discovery;
    // True while this record holds the participant's lock. The undo path and the destructor decide
    // by it whether to lock or unlock, so take and release the lock through the methods below and
    // not directly.
    bool locked = false;

    Enable(DDS_DomainParticipant *participant, REDAWorker *w) : p(participant), worker(w) {
        DDS_PropertyQosPolicy_initialize(&transport);
        DDS_PropertyQosPolicy_initialize(&discovery);
    }
    // The lock goes last, after the properties and the QoS are freed. A successful enable has no
    // unlock of its own at the end and relies on this one.
    ~Enable() {
        DDS_PropertyQosPolicy_finalize(&transport);
        DDS_PropertyQosPolicy_finalize(&discovery);
        if (qosInitialized) DDS_DomainParticipantQos_finalize(qos);
        delete qos;
        if (locked) unlock();
    }
    Enable(const Enable &) = delete;
    Enable &operator=(const Enable &) = delete;

    DDS_ReturnCode_t lock() {
        const DDS_ReturnCode_t rc = DDS_Entity_lock(&p->entity);
        locked = rc == DDS_RETCODE_OK;
        return rc;
    }
    DDS_ReturnCode_t unlock() {
        // Cleared before the call, so after a failed unlock the destructor does not try again.
        locked = false;
        return DDS_Entity_unlock(&p->entity);
    }
    // The field is a plain integer, and concurrent access to it is defined only if every side goes
    // through an atomic reference, as the check at the start of the enable does.
    void setStatus(DDS_Long status) { std::atomic_ref<DDS_Long>(p->enabled_status).store(status); }

    // A failure before the core participant is enabled: the entry ports
    // are released and the transports unconfigured.
    DDS_ReturnCode_t failEarly(DDS_ReturnCode_t rc) {
        // The ports must be gone before the transports they use are disabled, hence the release,
        // the wait and only then the disable. If the wait fails, the transports are left
        // configured.
        DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(&p->presentation, worker);
        DDS_DomainParticipantPresentation_release_participant_index_user_entryports(&p->presentation, worker);
        if (DDS_DomainParticipantPresentation_wait_for_released_entryports(&p->presentation, nullptr, worker) ==
                DDS_RETCODE_OK &&
            DDS_DomainParticipantConfigurator_disable(&p->configurator, worker) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s, "disable transport configurator");
        }
        return reset(rc);
    }
    // A later failure: the transports stay configured and the user entry
    // ports reserved.
    DDS_ReturnCode_t failLate(DDS_ReturnCode_t rc) {
        // Because the transports are kept, a later enable finds the configurator enabled and goes
        // straight to installing the listener.
        DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(&p->presentation, worker);
        return reset(rc);
    }
    // Takes the lock back when the failing step had given it up, since the status is put back
    // under it. The code passed in is returned whatever happens here, so the caller sees the first
    // failure and not one from the cleanup.
    DDS_ReturnCode_t reset(DDS_ReturnCode_t rc) {
        if (!locked && lock() != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                     "DomainParticipant");
            return rc;
        }
        setStatus(DDS_DOMAIN_PARTICIPANT_DISABLED);
        unlock();
        return rc;
    }
};

// The internal clock the transports run on (as construction chose it).
ZUVClock *internalClock(const DDS_DomainParticipant *p, const DDS_DomainParticipantQos &qos) {
    // The first source that is set wins: the process-wide clock, the process-wide internal clock,
    // the property, then the system clock. A property is therefore ignored while either
    // process-wide clock is set. The result can be null, and the caller refuses that.
    if (QOLV_g_internalDefaults.clock != nullptr) return QOLV_g_internalDefaults.clock;
    if (QOLV_g_internalDefaults.internal_clock != nullptr) return QOLV_g_internalDefaults.internal_clock;
    if (const char *names = propertyValue(qos, kInternalClockProperty)) {
        return DDS_DomainParticipant_get_clock_from_stringI(p->globals, names);
    }
    return p->globals->system_clock;
}

// The message generator never assembles a message larger than the
// smallest one every transport takes.
bool limitMessageSize(DDS_DomainParticipant *p, REDAWorker *) {
    COMMENDFacade *facade = PRESParticipant_getFacade(p->presentation.core);
    // Without a facade there is no generator to limit, which counts as success.
    if (facade == nullptr) return true;
    MIGGenerator *generator = COMMENDFacade_getMessageGenerator(facade);
    MIGGeneratorProperty property MIG_GENERATOR_PROPERTY_DEFAULT;
    // Reads the current settings first, so that writing them back changes the size limit and
    // nothing else.
    if (!MIGGenerator_getProperty(generator, &property)) return false;
    // Only the smaller bound is asked for. With transports that take 9216 and 65507 bytes, 9216 is
    // stored.
    if (!ZUVNetioConfigurator_getMinMaxMessageSize(p->configurator.netio_configurator,
                                                   &property.minimumTransportMessageSize, nullptr)) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_GET_FAILURE_s, "minimum transport message size");
        return false;
    }
    return MIGGenerator_setProperty(generator, &property) != 0;
}

// The participant index and its entry ports: 0 reserved, 11 no usable
// locator, anything else a failure.
int reserveIndex(DDS_DomainParticipant *p, REDAWorker *worker) {
    // Tries once, and a second time without shared memory when that transport turns out to be the
    // obstacle. If shared memory is unusable but the other transports work, the first try gives 1
    // and the second 0.
    qolv::ActivityScope activity;
    activity.entity(p, "DP", p->name);
    activity.activity(DDS_ACTIVITY_AUTO_ID_COMPUTE);
    DDS_DomainParticipantPresentation &presentation = p->presentation;
    int r = DDS_DomainParticipantPresentation_reserve_participant_index_entryports(&presentation, &p->participant_index,
                                                                                   worker);
    // Other failures, and a 1 with a valid shared memory plug-in, go back to the caller without a
    // second try.
    if (r == 1 && !ZUVNetioConfiguratorUtil_isShmemPluginValid(p->configurator.netio_configurator)) {
        DDS_DomainParticipantPresentation_release_participant_index_entryports(&presentation, worker);
        // The first try may have reserved some ports, and the plug-in cannot be taken out while
        // ports still use it. If the wait fails, the plug-in stays and the first result stands.
        if (DDS_DomainParticipantPresentation_wait_for_released_entryports(&presentation, nullptr, worker) !=
            DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE, "%s", "Entryports");
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_EMPTY_TEMPLATE, "%s",
                                     "Unusable shared memory transport.");
            const DDS_Long shmem = ZUVNetioConfigurator_getShmemTransportClassId(p->configurator.netio_configurator);
            QOLV_Transport_Plugin *plugin =
                ZUVNetioConfigurator_getTransportPluginByClass(p->configurator.netio_configurator, shmem);
            DDS_DomainParticipantConfigurator_uninstall_transport_plugin(&p->configurator, plugin, worker);
            r = DDS_DomainParticipantPresentation_reserve_participant_index_entryports(&presentation,
                                                                                       &p->participant_index, worker);
        }
    }
    return r;
}

// Why no automatic index was found: every index of the range taken, or
// ports the participant could not reserve.
void logAutomaticIndexFailure(const DDS_DomainParticipantPresentation &presentation) {
    char reason[160];
    // A negative end means that no range was used up, so the cause lies with the ports. Zero is a
    // real end: a range holding only index 0.
    if (presentation.exhausted_index_range_end >= 0) {
        std::snprintf(reason, sizeof reason,
                      "every participant index from 0 to %d of domain %d is in use on this host; set wire "
                      "protocol's participant id or the well-known port gains to go beyond",
                      presentation.exhausted_index_range_end, presentation.domain_id);
    } else {
        std::snprintf(reason, sizeof reason, "the participant's ports could not be reserved");
    }
    DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_AUTOINDEX_FAIL_s, reason);
}

// Whether discovery announces the participant to the default domain.
bool announceToDefaultDomain(const DDS_DomainParticipantQos &qos, ZUVNetioConfigurator *netio) {
    // Any one of the marker values tested here turns the announcement off, as does a mask without
    // UDPv4 or a host without a multicast interface. A period of 30 seconds and 0 nanoseconds
    // passes the duration tests.
    const DDS_Duration_t &period = qos.discovery_config.default_domain_announcement_period;
    return (qos.transport_builtin.mask & DDS_TRANSPORTBUILTIN_UDPv4) != 0 && period.sec != 0x7fffffff &&
           period.nanosec != 0xffffffffu && period.nanosec != 0x7fffffffu &&
           ZUVNetioConfigurator_hasMulticastInterface(netio);
}

// "dds.domain_participant.auto_throttle.enable": the service spins as
// many times per microsecond as the factory measured.
void applyAutoThrottle(DDS_DomainParticipant *p, const DDS_DomainParticipantQos &qos) {
    const char *v = propertyValue(qos, kAutoThrottleProperty);
    if (v == nullptr || !PRESProperty_isPropertyValueTrue(v)) return;
    const DDS_UnsignedLongLong spins =
        DDS_DomainParticipantFactory_get_spin_per_usec(DDS_DomainParticipant_get_participant_factoryI(&p->entity));
    // Zero means that the factory has no measurement to offer. That is logged, and the enable goes
    // on without the setting.
    if (spins != 0) {
        PRESPsService_setSpinPerMicrosecond(p->service.service, spins);
    } else {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_AUTO_THROTTLE_NOT_AVAILABLE);
    }
}

// Marks the participant enabling and reads its QoS into the enable record
// (the core's, the configurator's and discovery's parts); applies the
// auto-throttle property.
DDS_ReturnCode_t readQos(Enable &e) {
    DDS_DomainParticipant *p = e.p;
    DDS_Entity *entity = &p->entity;
    // The caller has already found the status disabled, so an entity that says it is enabled
    // contradicts it and the enable is refused.
    if (DDS_DomainParticipant_is_enabledI(entity)) {
        DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE, "%s",
                                 "DDS_Entity_is_enabledX is true but _enabledStatus is DISABLED");
        return e.failEarly(DDS_RETCODE_ERROR);
    }
    // From here until the end or a failure, another enable sees a status other than disabled and
    // returns without running these steps.
    e.setStatus(DDS_DOMAIN_PARTICIPANT_ENABLING);
    // The non-throwing form turns a lack of memory into an ordinary failure with the usual undo,
    // where an exception would leave through a C function.
    e.qos = new (std::nothrow) DDS_DomainParticipantQos();
    if (e.qos == nullptr) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_CREATION_FAILURE_s, "participant qos");
        return e.failEarly(DDS_RETCODE_ERROR);
    }
    if (DDS_DomainParticipantQos_initialize(e.qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_INIT_FAILURE_s, "participant qos");
        return e.failEarly(DDS_RETCODE_ERROR);
    }
    // Set only after the initialization succeeded, because the destructor finalizes the QoS when
    // this is true.
    e.qosInitialized = true;
    // Asks whether this thread's worker may work in the participant's exclusive area now; if not,
    // the caller gets "illegal operation" and not a general error.
    if (!DDS_DomainParticipantGlobals_is_operation_legalI(p->globals, entity->exclusive_area, nullptr, e.worker)) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_ILLEGAL_OPERATION);
        return e.failEarly(DDS_RETCODE_ILLEGAL_OPERATION);
    }
    DDS_DomainParticipantQos &qos = *e.qos;
    // Three parts of the participant each fill their share of the same record. The later steps
    // read this copy, so it must be complete before they run.
    if (DDS_DomainParticipantPresentation_get_qos(&p->presentation, p, &qos, DDS_BOOLEAN_TRUE, e.worker) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_GET_FAILURE_s, "participant QoS");
        return e.failEarly(DDS_RETCODE_OUT_OF_RESOURCES);
    }
    DDS_DomainParticipantConfigurator_get_qos(&p->configurator, &qos);
    DDS_DomainParticipantDiscovery_get_qosI(&p->discovery, &qos);
    applyAutoThrottle(p, qos);
    return DDS_RETCODE_OK;
}

// Enables the transport configurator (unless it is already) with the
// "dds.transport." and "dds.discovery." properties, then installs the
// transports' listener.
DDS_ReturnCode_t configureTransports(Enable &e) {
    DDS_DomainParticipant *p = e.p;
    const DDS_DomainParticipantQos &qos = *e.qos;
    // State 1 means enabled already, for instance after an earlier enable that failed late. The
    // properties, the clock and the message size are then left as that enable set them.
    if (p->configurator.state != 1) {
        DDS_ReturnCode_t rc =
            DDS_PropertyQosPolicyHelper_get_propertiesI(&qos.property, &e.transport, "dds.transport.", kEnableMethod,
                                                        DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_GET_FAILURE_s, "transport properties from property qos");
            return e.failEarly(rc);
        }
        rc = DDS_PropertyQosPolicyHelper_get_properties(&qos.property, &e.discovery, "dds.discovery.");
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_GET_FAILURE_s,
                             "discovery-plugin properties from property qos");
            return e.failEarly(rc);
        }
        ZUVClock *clock = internalClock(p, qos);
        if (clock == nullptr) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_GET_FAILURE_s, "internal clock");
            return e.failEarly(DDS_RETCODE_ERROR);
        }
        // Must come after the discovery properties are extracted and before the configurator takes
        // them, since it works on that extracted list.
        if ((qos.discovery_config.builtin_discovery_plugins & kLbedPlugin) != 0 &&
            !DDS_DomainParticipantQos_assertLBEDProperties(&e.discovery)) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ASSERT_FAILURE_s, "LBED properties");
            return e.failEarly(DDS_RETCODE_ERROR);
        }
        rc = DDS_DomainParticipantConfigurator_enable(&p->configurator, clock, p, &e.transport, &e.discovery,
                                                      presharedKeyConfigured(p), e.worker);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "transport configurator");
            return e.failEarly(rc);
        }
        // Runs after the configurator is enabled, because the smallest message size is asked of
        // its transports.
        if (!limitMessageSize(p, e.worker)) return e.failEarly(DDS_RETCODE_ERROR);
    }
    // Done on both paths, so the listener is installed even when the configuration above was
    // skipped.
    if (DDS_DomainParticipantConfigurator_setup_transports_listener(&p->configurator, &p->transport_listener) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s, "installing transport listener");
        return e.failEarly(DDS_RETCODE_ERROR);
    }
    return DDS_RETCODE_OK;
}

// The participant index and its entry ports, unless they are reserved
// already.
DDS_ReturnCode_t reserveEntryPorts(Enable &e) {
    DDS_DomainParticipant *p = e.p;
    if (DDS_DomainParticipantPresentation_are_entryports_reserved(&p->presentation)) return DDS_RETCODE_OK;
    const int r = reserveIndex(p, e.worker);
    // No usable locator is fatal only for an automatic index. With an index set by the user, the
    // warning is logged and the enable goes on.
    if (r == DDS_RETCODE_NO_DATA) {
        DDSLog_warn(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_NO_VALID_LOCATORS);
        if (!DDS_DomainParticipantPresentation_is_participant_index_specified(&p->presentation)) {
            DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_AUTOINDEX_FAIL_s,
                             "\n  [NOTE: If the participant is running on a machine where the network interfaces "
                             "can change, you should manually set wire protocol's participant id]");
            // Not "no data": a refused enable is a failure.
            return e.failEarly(DDS_RETCODE_ERROR);
        }
    } else if (r != 0) {
        // The two cases need different messages: a fixed index is reported by its number, an
        // automatic one by the reason the search ended.
        if (DDS_DomainParticipantPresentation_is_participant_index_specified(&p->presentation)) {
            DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_INDEX_IN_USE_d, p->participant_index);
        } else {
            logAutomaticIndexFailure(p->presentation);
        }
        return e.failEarly(r == 1 ? DDS_RETCODE_ERROR : static_cast<DDS_ReturnCode_t>(r));
    }
    return DDS_RETCODE_OK;
}

// Liveliness (unless its property says no), the locator pings where the
// service-request channel runs, then the core's post-enable.
DDS_ReturnCode_t enableBuiltinSupport(Enable &e) {
    DDS_DomainParticipant *p = e.p;
    // When the property is false, the second operand is not evaluated, so liveliness is left alone
    // and the step still succeeds.
    if (propertyNotFalse(*e.qos, kAutoEnableLivelinessProperty) &&
        DDS_DomainParticipantLiveliness_enableI(&p->liveliness, e.worker) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "liveliness");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    // Comparing with the whole constant requires each of its bits to be set, not just one of them.
    if ((p->enabled_builtin_channels & DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL) ==
            DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL &&
        !DDS_DomainParticipantPresentation_is_locator_reachability_disabled(&p->presentation) &&
        DDS_DomainParticipantLocatorPing_enableI(&p->locator_ping, e.worker) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "locator ping");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_postEnable(p->presentation.core, &reason, e.worker)) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s, "PRESParticipant_postEnable");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    return DDS_RETCODE_OK;
}

// The built-in entities made before the enable, unless the participant
// leaves them to the application.  Outside the participant's lock: making
// a built-in entity takes the topic records' lock, which every creation
// takes before the participant's.  Takes the lock again.
DDS_ReturnCode_t enableBuiltinEntitiesOutsideLock(Enable &e) {
    // Called with the lock held, and returns OK with it held, whether or not it was given up in
    // between. A failure while it is given up needs no relock here, since the undo takes it back
    // itself.
    DDS_DomainParticipant *p = e.p;
    // Set from the participant's property just before this call.
    if (p->builtin_entities_manual) return DDS_RETCODE_OK;
    DDS_ReturnCode_t rc = e.unlock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_UNLOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    if (DDS_Builtin_enableI(&p->builtin, p, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "builtin entities");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    // The steps that follow expect the lock, so failing to get it back ends the enable.
    rc = e.lock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_LOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    return DDS_RETCODE_OK;
}

// The participant's layers in order: endpoint locators, discovery, the
// core participant, its service, liveliness, locator pings, and the
// core's post-enable.  From here on a failure leaves the transports
// configured.
DDS_ReturnCode_t enableLayers(Enable &e, int *autoEnable) {
    // Called with the participant's lock held. The order matters to a maintainer because each
    // failure from here on uses the late undo, which keeps the transports, while the steps before
    // this one use the early undo.
    DDS_DomainParticipant *p = e.p;
    REDAWorker *worker = e.worker;
    const DDS_DomainParticipantQos &qos = *e.qos;
    // Decided once from the QoS and the network interfaces, then handed to discovery as a flag.
    const DDS_Boolean announce =
        announceToDefaultDomain(qos, p->configurator.netio_configurator) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    DDS_ReturnCode_t rc = DDS_DomainParticipant_update_local_endpoint_locatorsI(p, DDS_BOOLEAN_TRUE, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s,
                         "update endpoint locators");
        return e.failLate(rc);
    }
    if (DDS_DomainParticipantDiscovery_enableI(&p->discovery, announce, &p->presentation.discovery.initial_peers,
                                               &p->presentation.well_known_ports, p->presentation.core,
                                               p->configurator.netio_configurator, worker) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "discovery");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    // Also fills in the auto-enable flag, which the steps after this function use to choose how
    // monitoring and the contained entities are handled.
    if (DDS_DomainParticipantPresentation_enable(&p->presentation, e.qos, autoEnable, worker) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "participant");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    rc = DDS_DomainParticipantService_enable(&p->service, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_FAILURE_s, "service");
        return e.failLate(rc);
    }
    // Must be stored before the next call, which reads this field to decide whether to do
    // anything.
    p->builtin_entities_manual =
        propertyNotFalse(qos, kAutoEnableBuiltinProperty) ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    // The helper has already undone its part, so its code is passed on without a second undo.
    if ((rc = enableBuiltinEntitiesOutsideLock(e)) != DDS_RETCODE_OK) return rc;
    return enableBuiltinSupport(e);
}

// Outside the participant's lock, so that monitoring may call back into
// the participant: the monitoring listener hears of the enable, and a
// participant whose entities are not enabled now asserts its own
// monitoring resource.  Takes the lock again.
DDS_ReturnCode_t notifyEnabledOutsideLock(Enable &e, int autoEnable) {
    DDS_DomainParticipant *p = e.p;
    DDS_ReturnCode_t rc = e.unlock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_UNLOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    // Both conditions are needed, since a listener may be set without this callback.
    if (p->monitoring_listener_set && p->monitoring_listener.participant_enable_after != nullptr) {
        p->monitoring_listener.participant_enable_after(p, p->monitoring_listener.listener_data);
    }
    // With auto-enable the participant's resource is collected later together with its entities,
    // so it is asserted here only without it. A failure is logged and does not stop the enable.
    if (!autoEnable && !DDS_Entity_assertMonitoringDdsResource(&p->entity, 0x5ea8ecbu, p->name, nullptr,
                                                               ZUV_MONITORING_RESOURCE_HANDLE_NIL)) {
        DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                 "Monitoring %s resource (GUID: 0x%08X,0x%08X,0x%08X:0x%08X%s%s)\n", "DP", p->guid[0],
                                 p->guid[1], p->guid[2], p->guid[3], p->name != nullptr ? ", NAME: " : "",
                                 p->name != nullptr ? p->name : "");
    }
    rc = e.lock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_LOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    return DDS_RETCODE_OK;
}

// A secure participant's message channel runs from now on.
DDS_ReturnCode_t enableSecureChannel(Enable &e) {
    // A participant without a plug-in suite has no such channel, which is not a failure.
    if (e.p->trust_plugins.suite == nullptr) return DDS_RETCODE_OK;
    if (DDS_DomainParticipantTrustPluginsChannel_enableI(&e.p->trust_plugins_channel, e.worker) != DDS_RETCODE_OK) {
        return e.failLate(DDS_RETCODE_ERROR);
    }
    return DDS_RETCODE_OK;
}

// With auto-enable, every entity created while the participant was
// disabled, and monitoring of them all.
DDS_ReturnCode_t enableContainedEntities(Enable &e, int autoEnable) {
    // Without auto-enable the contained entities stay disabled, and the participant's monitoring
    // was dealt with in the previous step.
    if (!autoEnable) return DDS_RETCODE_OK;
    DDS_DomainParticipant *p = e.p;
    int reason = ZUV_RESULT_OK;
    // Done while the lock is still held; only the monitoring walks below run without it.
    if (!PRESParticipant_enableAllEntities(p->presentation.core, &reason, nullptr, e.worker)) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_CREATION_FAILURE_s, "enable");
        return e.failLate(DDS_RETCODE_ERROR);
    }
    // The walks over the contained entities take their tables' locks,
    // which creating an entity takes before the participant's: without it.
    DDS_ReturnCode_t rc = e.unlock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_UNLOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    DDS_DomainParticipantMonitoring_participantNotifyEnableContainedEntities(&p->monitoring, p);
    // A monitoring failure is logged and ignored, so it cannot undo a participant whose entities
    // are already enabled.
    if (!ZUV_Monitoring_collectParticipantEntities(p, 0)) {
        DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                 "Monitoring DomainParticipant resource and all its contained entities");
    }
    rc = e.lock();
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_LOCK_ENTITY_FAILURE);
        return e.failLate(rc);
    }
    return DDS_RETCODE_OK;
}

// While capture runs for all participants, a participant enabled now
// captures too, into the file its instance id names.  Never fails enable.
void startNetworkCaptureIfGlobal(Enable &e) {
    // Returns before the globals' lock is touched when capture is not enabled at all.
    if (!ZUVNetioCap_isNetworkCaptureEnabled()) return;
    // A failed lock is logged and the work goes on; the flag makes sure that the unlock below
    // matches a lock that was taken.
    const bool locked = DDS_DomainParticipantGlobals_lock(e.p->globals) == 0;
    if (!locked) DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s, "lock globals");
    if (QOLV_Utility_NetworkCapture_isGlobal()) {
        char name[512] = {};
        QOLV_Utility_NetworkCapture_logIsShmemInboundPidSupported(&e.qos->property);
        // Without a file name the capture is not started. Neither failure reaches the caller,
        // since this function returns nothing.
        if (!QOLV_Utility_NetworkCapture_getFilename(name, sizeof(name), e.p)) {
            DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_GET_FAILURE_s,
                             "capture filename during participant creation");
        } else if (!QOLV_Utility_start_network_capture_for_participant(e.p, name)) {
            DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s,
                             "network capture could not be started for theparticipant. Participant will still be "
                             "created");
        }
    }
    if (locked && DDS_DomainParticipantGlobals_unlock(e.p->globals) != 0) {
        DDSLog_exception(SUBMODULE, kEnableMethod, ZUV_LOG_ANY_FAILURE_s, "unlock globals");
    }
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_enableI(DDS_Entity *entity) {
    if (entity == nullptr) {
        DDSLog_exception(SUBMODULE, kEnableMethod, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Right only as long as the entity is the participant's first member. Moving it would break
    // this cast without a compile error.
    auto *p = reinterpret_cast<DDS_DomainParticipant *>(entity);
    // The worker belongs to the calling thread, so the record that holds it must not be handed to
    // another one.
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(p->globals);
    qolv::CategoryScope categories(qolv::kLogCategoryLifecycle);
    qolv::ActivityScope activity;
    activity.entity(p, "DP", p->name);
    activity.activity(DDS_ACTIVITY_ENABLE);

    // Lives until the function returns, so each return below frees the QoS and releases the lock
    // through its destructor.
    Enable e(p, worker);
    DDS_ReturnCode_t rc = e.lock();
    if (rc != DDS_RETCODE_OK) {
        // Nothing was done: an enabled participant keeps its ports,
        // transports and state.
        DDSLog_exceptionTemplate(SUBMODULE, kEnableMethod, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "DomainParticipant");
        return rc;
    }
    // Covers a participant that is enabled and one that another thread is still enabling. OK
    // therefore does not promise that the other enable has finished or will succeed.
    if (std::atomic_ref<DDS_Long>(p->enabled_status).load() != DDS_DOMAIN_PARTICIPANT_DISABLED) {
        DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(&p->presentation, worker);
        return DDS_RETCODE_OK;
    }
    // Each step undoes, through the enable record, what the earlier steps
    // did before it returns a failure.
    int autoEnable = 0;
    // The steps are joined by short-circuit, so the first failure skips the rest. Their order is
    // part of the contract: the QoS copy feeds the transports, the ports need the transports, and
    // the auto-enable flag is filled by the layers before the last two steps read it. A new step
    // must leave the lock held when it succeeds and call one of the record's undo methods when it
    // fails.
    if ((rc = readQos(e)) != DDS_RETCODE_OK || (rc = configureTransports(e)) != DDS_RETCODE_OK ||
        (rc = reserveEntryPorts(e)) != DDS_RETCODE_OK || (rc = enableLayers(e, &autoEnable)) != DDS_RETCODE_OK ||
        (rc = enableSecureChannel(e)) != DDS_RETCODE_OK ||
        (rc = notifyEnabledOutsideLock(e, autoEnable)) != DDS_RETCODE_OK ||
        (rc = enableContainedEntities(e, autoEnable)) != DDS_RETCODE_OK) {
        return rc;
    }
    // Nothing after the chain can fail the enable, so no undo is needed from here on.
    startNetworkCaptureIfGlobal(e);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, kEnableMethod, ZUV_LOG_ENABLE_TEMPLATE,
                              "Local participant (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", p->guid[0], p->guid[1],
                              p->guid[2], p->guid[3]);
    // Stored last and under the lock, once every step has succeeded.
    e.setStatus(DDS_DOMAIN_PARTICIPANT_ENABLED);
    // The meta entry ports are released on success too, as both undo methods do; the user entry
    // ports stay reserved.
    DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(&p->presentation, worker);
    return DDS_RETCODE_OK;
}

}  // extern "C"
