// The participant factory singleton: build, teardown, accessors, workers
// and exclusive areas.
#include "domain/domain_participant_factory_impl.h"

#include <cstring>

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_version.h"
#include "infrastructure/domain_participant_globals.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/cdr_compliance.h"
#include "domain/qos_provider.h"
#include "domain/registry.h"
#include "domain/thread_factory_adapter.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "publication/flow_controller_impl.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "subscription/topic_query_impl.h"
#include "subscription/subscriber_impl.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_impl.h"

// Builds, hands out and tears down the participant factory of the process.
// DDS_DomainParticipantFactory_get_instance makes it on first use under the process-wide lock and
// publishes it through g_instance and g_initialized;
// DDS_DomainParticipantFactory_finalize_instance takes it down through deleteFactory once no
// application participant is left. DDS_DomainParticipantFactory_newI builds the record step by
// step and calls undoBuild when a later step fails, so its caller gets a complete factory or null.
// The other functions mostly read and set hook records in the factory, or reach the process-wide
// globals for workers and exclusive areas, which workerFactoryOf sets up on demand.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

// The asynchronous-wait-set globals, which the factory builds and tears
// down with itself.
extern "C" {
// These functions are declared by hand with C linkage, so the linker does not compare argument
// types. A change to a definition's signature has to be repeated here.
struct DDS_AsyncWaitSetGlobals;
struct DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_create_instance(DDS_DomainParticipantFactory *factory);
DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_finalize_instance(void);
struct DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_get_instance(void);
DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_unregisterThread(struct DDS_AsyncWaitSetGlobals *globals);
}

// The record of the thread listener: callbacks run on every thread the
// core starts and stops for a participant.
static_assert(sizeof(DDS_DomainParticipantFactoryEntityListener) == 62 * sizeof(void (*)(void)) + sizeof(void *),
              "the entity listener has 62 hook slots and its data word");

namespace {

// Written only under the process-wide lock, but read without it. The pointer is stored before
// g_initialized becomes 1, so a reader that sees the 1 also sees the finished factory.
std::atomic<DDS_DomainParticipantFactoryImpl *> g_instance{nullptr};
std::atomic<int> g_initialized{0};
// Goes from 0 to 1 at the first build and is not reset at teardown, so a factory built later keeps
// whatever QOLV_g_internalDefaults holds by then.
std::atomic<int> g_internalDefaultsInitialized{0};

// Stands in for the version in the start-up log entry when newI is called with a null version.
const char *const kDefaultVersionText = "QOLV 1.0.0";

DDS_DomainParticipantGlobals *globals() { return DDS_DomainParticipantGlobals_get_instanceI(); }

void freeRecord(DDS_DomainParticipantFactoryImpl *self) {
    // The record was made by placement new in heap memory, so its destructor is called by hand
    // before the memory goes back to the same heap.
    self->~DDS_DomainParticipantFactoryImpl();
    ZUVOsapiHeap_freeStructure(self);
}

// Undoes the build steps that succeeded, in reverse order.
void undoBuild(DDS_DomainParticipantFactoryImpl *self, bool inGlobals, bool inList) {
    // The flags cover the two steps that leave no pointer in the record to test. A failed
    // addFactoryToList passes true and false: the globals are finalized, but no list entry is
    // removed.
    if (inList) DDS_DomainParticipantGlobals_deleteFactoryFromList(globals(), self);
    if (inGlobals) DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
    // The members start out null, so a non-null pointer means that its step was reached and
    // succeeded. The same holds for the provider, the registry and the mutex below.
    if (self->default_thread_factory != nullptr) {
        DDS_ThreadFactoryAdapter_deleteDefaultFactory(self->default_thread_factory);
        self->default_thread_factory = nullptr;
    }
    if (self->qos_provider != nullptr) {
        DDS_QosProvider_delete(static_cast<DDS_QosProvider *>(self->qos_provider));
        self->qos_provider = nullptr;
    }
    DDS_FactoryXmlPlugin_delete(static_cast<DDS_FactoryXmlPlugin *>(self->factory_xml_plugin));
    self->factory_xml_plugin = nullptr;
    if (self->registry != nullptr) {
        DDS_Registry_delete(self->registry);
        self->registry = nullptr;
    }
    if (self->mutex != nullptr) {
        ZUVOsapiSemaphore_delete(self->mutex);
        self->mutex = nullptr;
    }
    // Both QoS records are finalized whichever step failed, so newI must have run both
    // initializers before its first call to undoBuild.
    DDS_DomainParticipantFactoryQos_finalize(&self->qos);
    DDS_DomainParticipantQos_finalize(&self->default_participant_qos);
    freeRecord(self);
}

// Marks the resource limits fixed and returns the worker factory.
REDAWorkerFactory *workerFactoryOf(DDS_DomainParticipantFactoryImpl *self, int *existed) {
    // The mark is set before the globals are asked for the worker factory, and it stays set even
    // if that request fails.
    self->worker_factory_requested.store(1, std::memory_order_release);
    // Runs on every request for a worker or an area, not just the first. The limits come from the
    // factory's own QoS, and existed may be null when the caller has no use for it.
    return DDS_DomainParticipantGlobals_initializeWorkerFactoryI(globals(), &self->qos.resource_limits, self, existed);
}

// Whether every participant left is one the system made for itself.
bool onlyVendorParticipants(DDS_DomainParticipantFactoryImpl *self) {
    // If the lock fails the answer is false, so deleteFactory leaves monitoring running and
    // refuses the teardown, as it would for an application's participant.
    if (DDS_DomainParticipantFactory_lockI(self) != 0) return false;
    bool only = true;
    for (auto *node = self->participant_list.head; node != nullptr; node = node->next) {
        // A node without a participant counts neither way. An empty list would give true, but
        // deleteFactory asks only when the participant count is not zero.
        if (node->participant != nullptr && !DDS_Entity_is_vendor_specific(DDS_DomainParticipant_as_entity(
                                                static_cast<DDS_DomainParticipant *>(node->participant)))) {
            only = false;
        }
    }
    DDS_DomainParticipantFactory_unlockI(self);
    return only;
}

// Tears the factory down; *freed tells whether the record is gone.
DDS_ReturnCode_t deleteFactory(DDS_DomainParticipantFactoryImpl *self, bool *freed) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_deleteI";
    *freed = false;
    // The mutex is deleted only near the end of a teardown, so a null one means there is no usable
    // factory here to tear down.
    if (self->mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "factory instance: mutex already deleted");
        return DDS_RETCODE_ERROR;
    }
    // Refuse before anything changes: a refused teardown leaves the factory
    // whole, monitoring included.  The monitoring library's own participant
    // is no application's: switching monitoring off takes it away.
    DDS_Long count = self->participant_count.load(std::memory_order_acquire);
    // With one participant, the monitoring library's own, it is switched off and the count is read
    // again; at 0 the teardown goes on. With that one and an application's, the count is 2, the
    // test is false and the call is refused with monitoring untouched.
    if (count != 0 && onlyVendorParticipants(self)) {
        ZUV_Monitoring_disableI(self);
        count = self->participant_count.load(std::memory_order_acquire);
    }
    if (count != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_DESTRUCTION_FAILURE_OUTSTANDING_PARTICIPANTS_d, count);
        // The list is walked under the lock so that it stays put while the names are logged. If
        // the lock fails, the count above is all that is reported, and the result is the same.
        if (DDS_DomainParticipantFactory_lockI(self) == 0) {
            DDS_Long index = 0;
            for (auto *node = self->participant_list.head; node != nullptr; node = node->next, ++index) {
                // The loop header advances the index even for a skipped node, so the logged number
                // is the position in the list and can have gaps.
                if (node->participant == nullptr) continue;
                const char *name = "";
                DDS_UnsignedLong guid[4] = {0, 0, 0, 0};
                // Name and guid are preset and the name is tested again below, so the log call
                // gets a string and four words even if the description leaves them unset or sets
                // the name to null.
                DDS_DomainParticipant_describeI(node->participant, &name, guid);
                DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_IDENTIFY_OUTSTANDING_PARTICIPANT_dsg, index,
                                 name != nullptr ? name : "", guid[0], guid[1], guid[2], guid[3]);
            }
            DDS_DomainParticipantFactory_unlockI(self);
        }
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Needed for a count that was 0 from the start, where the branch above did not run. In the
    // other case this is a second call.
    ZUV_Monitoring_disableI(self);
    // Tested before the factory is taken off the list, because both that step and the later
    // finalize work on the globals.
    if (!DDS_DomainParticipantGlobals_is_initializedI(globals())) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "DomainParticipantGlobals");
        return DDS_RETCODE_ERROR;
    }
    // The factory leaves the process-wide list before its contents are taken apart, so a walk of
    // that list no longer meets it.
    DDS_DomainParticipantGlobals_deleteFactoryFromList(globals(), self);
    DDS_DomainParticipantFactoryQos_finalize(&self->qos);
    DDS_DomainParticipantQos_finalize(&self->default_participant_qos);
    // Waits until a thread that still holds the factory's mutex has given it back, before the
    // objects below are deleted.
    if (ZUVOsapiSemaphore_take(self->mutex, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    // These globals were the last thing newI built and were handed the factory itself, so they go
    // first, while the factory's registry, provider and thread factory still exist.
    DDS_AsyncWaitSetGlobals_finalize_instance();
    DDS_Registry_delete(self->registry);
    self->registry = nullptr;
    DDS_QosProvider_delete(static_cast<DDS_QosProvider *>(self->qos_provider));
    self->qos_provider = nullptr;
    DDS_FactoryXmlPlugin_delete(static_cast<DDS_FactoryXmlPlugin *>(self->factory_xml_plugin));
    self->factory_xml_plugin = nullptr;
    DDS_ThreadFactoryAdapter_deleteDefaultFactory(self->default_thread_factory);
    self->default_thread_factory = nullptr;
    // The mutex is given back before it is deleted, so that it is not destroyed while held.
    if (ZUVOsapiSemaphore_give(self->mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    ZUVOsapiSemaphore_delete(self->mutex);
    self->mutex = nullptr;
    // The result is kept and judged only after the record is freed. By then the factory cannot be
    // restored, so a failure here changes the return code and not the cleanup.
    const int dropped = DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
    freeRecord(self);
    *freed = true;
    // ERROR can therefore come with *freed true. That is why the caller must look at freed, and
    // not at the return code, to decide whether its pointer still holds.
    if (dropped != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

const struct QOLV_InternalDefaults QOLV_INTERNAL_DEFAULTS_PROFILE_DEFAULT = {
    nullptr, nullptr, nullptr, &DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT};
// The first factory build copies the profile defaults over this record. Changes made before that
// build are lost, while changes made after it serve the next factory.
struct QOLV_InternalDefaults QOLV_g_internalDefaults = {nullptr, nullptr, nullptr, nullptr};

DDS_DomainParticipantFactory *DDS_DomainParticipantFactory_get_instance(void) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_get_instance";
    // The usual call ends here without a lock. The acquire load pairs with the release store made
    // after the build, so the factory's contents are visible to this thread.
    if (g_initialized.load(std::memory_order_acquire)) return g_instance.load(std::memory_order_acquire);
    if (ZUVOsapi_globalLock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        // Without the lock nothing may be built, so the caller gets whatever is stored, which is
        // null if no factory exists yet.
        return g_instance.load(std::memory_order_acquire);
    }
    // Tested again under the lock: of two threads that both found no factory, the second finds the
    // first one's and does not build another.
    if (!g_initialized.load(std::memory_order_acquire)) {
        const char *version = QOLV_Config_Version_to_string();
        DDS_DomainParticipantFactoryImpl *factory = DDS_DomainParticipantFactory_newI(version);
        g_instance.store(factory, std::memory_order_release);
        if (factory != nullptr) {
            // Set only for a finished factory. After a failed build it stays 0, so the next call
            // tries to build again instead of returning null for good.
            g_initialized.store(1, std::memory_order_release);
        } else {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant factory");
        }
    }
    // Read while the lock is still held, so a finalize that starts right after the unlock does not
    // change what this call returns. A failed unlock is logged and the factory is returned all the
    // same.
    DDS_DomainParticipantFactory *result = g_instance.load(std::memory_order_acquire);
    if (ZUVOsapi_globalUnlock() != 0) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_finalize_instance(void) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_finalize_instance";
    // With no factory there is nothing to do and the answer is OK, so finalizing twice, or before
    // first use, is no error.
    if (!g_initialized.load(std::memory_order_acquire)) return DDS_RETCODE_OK;
    if (ZUVOsapi_globalLock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DDS_DomainParticipantFactoryImpl *factory = g_instance.load(std::memory_order_acquire);
    // Tested again under the lock, since another thread may have finalized the factory while this
    // one waited. The result is then still OK.
    if (g_initialized.load(std::memory_order_acquire) && factory != nullptr) {
        bool freed = false;
        result = deleteFactory(factory, &freed);
        // Whatever the result, the singleton never points at a freed record.
        if (freed) {
            g_initialized.store(0, std::memory_order_release);
            g_instance.store(nullptr, std::memory_order_release);
        }
    }
    if (ZUVOsapi_globalUnlock() != 0) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
    return result;
}

DDS_DomainParticipantFactory *DDS_DomainParticipantFactory_newI(const char *version) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_newI";
    void *memory = nullptr;
    // Gives raw memory only. Until the placement new below, a failure has no object to destroy and
    // frees the memory directly; after it, undoBuild has to be used.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(DDS_DomainParticipantFactoryImpl), -1, 0, 0, METHOD_NAME,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "struct DDS_DomainParticipantFactoryImpl")) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant factory");
        return nullptr;
    }
    // exchange returns the old value, so the copy is made by the first build alone, even if two
    // builds were to race.
    if (!g_internalDefaultsInitialized.exchange(1)) QOLV_g_internalDefaults = QOLV_INTERNAL_DEFAULTS_PROFILE_DEFAULT;
    // A compliance mask that cannot be parsed fails the build, so the caller gets null instead of
    // a factory that runs with some other mask.
    if (!ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask()) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "invalid value for property '%s'.", "QOLV_XTYPES_COMPLIANCE_MASK");
        ZUVOsapiHeap_freeStructure(memory);
        return nullptr;
    }
    // The empty parentheses matter: undoBuild tests pointers for null, so members not yet built
    // must start out null.
    auto *self = new (memory) DDS_DomainParticipantFactoryImpl();  // zero-filled members
    // The finalize hooks of the records the core frees; their data words
    // follow the finalize listener (none until one is set).
    self->presentation_entity_finalize_listener[0].callback = reinterpret_cast<void *>(&DDS_Topic_finalizeI);
    // The accessors hand these arrays out whole, so a hook's index is part of the agreement with
    // whoever reads them, and reordering would call the wrong finalizer. Stored as void pointers,
    // the callbacks must be cast back to their exact signatures before use.
    self->service_entity_finalize_listener[0].callback = reinterpret_cast<void *>(&DDS_DataReader_finalizeI);
    self->service_entity_finalize_listener[1].callback = reinterpret_cast<void *>(&DDS_DataWriter_finalizeI);
    self->service_entity_finalize_listener[2].callback = reinterpret_cast<void *>(&DDS_Subscriber_finalizeI);
    self->service_entity_finalize_listener[3].callback = reinterpret_cast<void *>(&DDS_Publisher_finalizeI);
    self->service_entity_finalize_listener[4].callback = reinterpret_cast<void *>(&DDS_ReadCondition_finalizeI);
    self->service_entity_finalize_listener[5].callback = reinterpret_cast<void *>(&DDS_DataReader_finalize_topic_query);
    self->service_entity_enable_listener.callback = reinterpret_cast<void *>(&DDS_DataReader_enable_topic_queryI);
    self->presentation_entity_finalize_listener[1].callback =
        reinterpret_cast<void *>(&DDS_ContentFilteredTopic_finalizeI);
    self->presentation_entity_finalize_listener[2].callback = reinterpret_cast<void *>(&DDS_FlowController_finalizeI);
    // The core's threads report through these to the thread listener.
    self->presentation_thread_listener[0].callback =
        reinterpret_cast<void *>(&DDS_DomainParticipantFactory_thread_listener_on_startedI);
    self->presentation_thread_listener[1].callback =
        reinterpret_cast<void *>(&DDS_DomainParticipantFactory_thread_listener_on_stoppedI);
    DDS_DomainParticipantFactoryQos_initialize(&self->qos);
    // Initialized first and then filled with the defaults by the next step; both have to succeed.
    // No globals or list entry exist yet, so undoBuild gets false for each.
    if (DDS_DomainParticipantQos_initialize(&self->default_participant_qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DomainParticipantQos");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    if (DDS_DomainParticipantQos_get_defaultI(&self->default_participant_qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "Default Participant QoS");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }

    DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_STARTED_QOLV_VERSION_s,
                 version != nullptr ? version : kDefaultVersionText);

    // The list must be empty before the mutex and the process-wide list make the factory reachable
    // for anything that walks its participants.
    self->participant_list = DDS_DomainParticipantFactoryParticipantList{nullptr, 0};
    self->mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (self->mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DomainParticipantFactory Mutex");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    // The global record can be changed from outside and may hold a null configuration, so the
    // built-in one is the fallback.
    const DDS_RegistryConfiguration *registryConfiguration = QOLV_g_internalDefaults.registry_configuration != nullptr
                                                                 ? QOLV_g_internalDefaults.registry_configuration
                                                                 : &DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT;
    self->registry = DDS_Registry_new(nullptr, registryConfiguration);
    if (self->registry == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "dds registry");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    // Nothing is loaded until profiles are first needed.
    self->qos_provider = DDS_QosProvider_new(&self->qos.profile);
    if (self->qos_provider == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "QosProvider");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    self->factory_xml_plugin = DDS_FactoryXmlPlugin_new(self);
    if (self->factory_xml_plugin == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "FactoryXmlPlugin");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    self->default_thread_factory = DDS_ThreadFactoryAdapter_createDefaultFactory();
    if (self->default_thread_factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "default DDS_ThreadFactory");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant factory");
        undoBuild(self, false, false);
        return nullptr;
    }
    // A copy by value, so thread_factory holds the default's contents from here on, while
    // default_thread_factory keeps the pointer needed to delete it.
    self->thread_factory = *self->default_thread_factory;
    self->spin_per_usec = 0;
    // The measurement waits for the first call of get_spin_per_usec. A separate flag is needed
    // because 0 is also the stored result of a failed measurement.
    self->spin_per_usec_pending = 1;
    // The caller holds the process-wide lock.
    if (DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "participant globals");
        // The globals did not come up, so inGlobals is false and undoBuild must not finalize them;
        // from the next step on it is true.
        undoBuild(self, false, false);
        return nullptr;
    }
    if (DDS_DomainParticipantGlobals_addFactoryToList(globals(), self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ADD_FAILURE_s, "factory to the list of factories");
        undoBuild(self, true, false);
        return nullptr;
    }
    // The last step that can fail the build, which is why undoBuild has no flag for it. By now the
    // factory is in the globals and on the list, so both flags are true.
    if (DDS_AsyncWaitSetGlobals_create_instance(self) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "AsyncWaitSet globals");
        undoBuild(self, true, true);
        return nullptr;
    }
    // Printing the QoS is for information only, so a failure is logged and the finished factory is
    // still returned.
    if (DDS_DomainParticipantFactoryQos_log(&self->qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_DomainParticipantFactoryQos");
    }
    return self;
}

// Works on the record alone and leaves g_instance and g_initialized as they are. The shared
// factory must go through finalize_instance, or get_instance would keep returning a freed pointer.
DDS_ReturnCode_t DDS_DomainParticipantFactory_deleteI(DDS_DomainParticipantFactory *self) {
    if (self == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    bool freed = false;
    return deleteFactory(self, &freed);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_lockI(DDS_DomainParticipantFactory *self) {
    // The null test comes first so that the mutex is not read through a null self. Both failures
    // give the same log entry and ERROR, and callers compare the result with 0, the value of
    // DDS_RETCODE_OK.
    if (self == nullptr || ZUVOsapiSemaphore_take(self->mutex, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantFactory_lockI", ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                 "DomainParticipantFactory");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_unlockI(DDS_DomainParticipantFactory *self) {
    // Only for a caller whose lockI returned OK; the users in this code give the mutex back only
    // after a successful lock.
    if (self == nullptr || ZUVOsapiSemaphore_give(self->mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantFactory_unlockI", ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                                 "%s", "DomainParticipantFactory");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// ---- Accessors -----------------------------------------------------------------

DDS_Registry *DDS_DomainParticipantFactory_get_registry(DDS_DomainParticipantFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_registry", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The factory keeps ownership: the registry is deleted in deleteFactory, so the pointer must
    // not be used after the factory is gone.
    return self->registry;
}

struct DDS_QosProvider *DDS_DomainParticipantFactory_get_qos_providerI(DDS_DomainParticipantFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_qos_providerI", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return static_cast<struct DDS_QosProvider *>(self->qos_provider);
}

void *DDS_DomainParticipantFactory_get_factory_xml_pluginI(DDS_DomainParticipantFactory *self) {
    // self must not be null here. The internal accessors below that read or write a member
    // directly have the same precondition.
    return self->factory_xml_plugin;
}

DDS_DomainParticipantFactoryEntityListener *DDS_DomainParticipantFactory_get_entity_listener(
    DDS_DomainParticipantFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_entity_listener", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return nullptr;
    }
    // Points into the factory, not at a copy, so changes made through it take effect at once, and
    // it ends with the factory.
    return &self->entity_listener;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_entity_listener(
    DDS_DomainParticipantFactory *self, const DDS_DomainParticipantFactoryEntityListener *listener) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_set_entity_listener";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (listener == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The whole record is copied, its data word included, so the caller's own record may go out of
    // scope afterwards. What the data word points at is not copied and has to live on.
    self->entity_listener = *listener;
    return DDS_RETCODE_OK;
}

void *DDS_DomainParticipantFactory_get_finalize_listenerI(DDS_DomainParticipantFactory *self) {
    return self->finalize_listener_data;
}

void DDS_DomainParticipantFactory_set_finalize_listenerI(DDS_DomainParticipantFactory *self, void *data) {
    self->finalize_listener_data = data;
    // Each pair carries its own copy of the data word, so all of them are rewritten here. Writing
    // finalize_listener_data alone would leave the hooks with the old pointer.
    for (auto &pair : self->service_entity_finalize_listener) pair.data = data;
    for (auto &pair : self->presentation_entity_finalize_listener) pair.data = data;
}

void *DDS_DomainParticipantFactory_get_thread_listenerI(DDS_DomainParticipantFactory *self) {
    return self->thread_listener;
}

void DDS_DomainParticipantFactory_set_thread_listenerI(DDS_DomainParticipantFactory *self, void *listener) {
    self->thread_listener = listener;
    // Both the started and the stopped pair get the pointer, which comes back as the listener
    // argument of the two thread hooks below.
    for (auto &pair : self->presentation_thread_listener) pair.data = listener;
}

void *DDS_DomainParticipantFactory_get_sampleinfo_listenerI(DDS_DomainParticipantFactory *self) {
    return self->sampleinfo_listener;
}

void DDS_DomainParticipantFactory_set_sampleinfo_listenerI(DDS_DomainParticipantFactory *self, void *listener) {
    self->sampleinfo_listener = listener;
}

void **DDS_DomainParticipantFactory_get_remote_endpoint_config_listenerI(DDS_DomainParticipantFactory *self) {
    // Returns the factory's own array of three pointers, so a later set call shows through a
    // pointer obtained earlier.
    return self->remote_endpoint_config_listener;
}

void DDS_DomainParticipantFactory_set_remote_endpoint_config_listenerI(DDS_DomainParticipantFactory *self,
                                                                       void *const listener[3]) {
    // The caller must supply three entries, since a parameter written as an array is only a
    // pointer and its length is not checked. Null entries are copied like others.
    for (int i = 0; i < 3; ++i) self->remote_endpoint_config_listener[i] = listener[i];
}

DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_service_entity_enable_listenerI(
    DDS_DomainParticipantFactory *self) {
    return &self->service_entity_enable_listener;
}

DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_service_entity_finalize_listenerI(
    DDS_DomainParticipantFactory *self) {
    return self->service_entity_finalize_listener;
}

DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_presentation_entity_finalize_listenerI(
    DDS_DomainParticipantFactory *self) {
    return self->presentation_entity_finalize_listener;
}

DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_presentation_thread_listenerI(
    DDS_DomainParticipantFactory *self) {
    // With no thread listener set, the caller gets null instead of pairs whose hooks would have
    // nothing to report to.
    return self->thread_listener != nullptr ? self->presentation_thread_listener : nullptr;
}

void DDS_DomainParticipantFactory_simpleParticipantDiscoveryEnabledI(DDS_DomainParticipantFactory *self) {
    // A one-way mark: it goes to 1 when a caller reports simple participant discovery in use, and
    // repeated calls change nothing.
    self->spdp_in_use = 1;
}

void DDS_DomainParticipantFactory_simpleEndpointDiscoveryEnabledI(DDS_DomainParticipantFactory *self) {
    self->sedp_in_use = 1;
}

DDS_Boolean DDS_DomainParticipantFactory_is_globals_initializedI(void) {
    return DDS_DomainParticipantGlobals_is_initializedI(globals());
}

ZUVOsapiThreadTssFactory *DDS_DomainParticipantFactory_get_tss_factoryI(void) {
    return DDS_DomainParticipantGlobals_get_tss_factoryI();
}

void DDS_DomainParticipantFactory_thread_listener_on_startedI(ZUVOsapiThreadFactory *, void *listener,
                                                              const char *thread_name) {
    auto *l = static_cast<DDS_DomainParticipantFactoryThreadListener *>(listener);
    // The listener may be absent and each of its hooks is optional, so both are tested. Start and
    // stop have separate data words, and each hook gets its own.
    if (l != nullptr && l->on_started != nullptr) l->on_started(l->on_started_data, thread_name);
}

void DDS_DomainParticipantFactory_thread_listener_on_stoppedI(ZUVOsapiThreadFactory *, void *listener,
                                                              const char *thread_name) {
    auto *l = static_cast<DDS_DomainParticipantFactoryThreadListener *>(listener);
    if (l != nullptr && l->on_stopped != nullptr) l->on_stopped(l->on_stopped_data, thread_name);
}

// ---- Workers and exclusive areas -----------------------------------------------

REDAWorkerFactory *DDS_DomainParticipantFactory_get_worker_factoryI(DDS_DomainParticipantFactory *self,
                                                                    int *existed_out) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_worker_factoryI", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return nullptr;
    }
    // Only here does a caller's existed pointer reach the globals; the other users of
    // workerFactoryOf pass null.
    return workerFactoryOf(self, existed_out);
}

REDAWorker *DDS_DomainParticipantFactory_get_workerI(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_get_workerI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "factory instance");
        return nullptr;
    }
    // The worker factory must exist before a worker can be had from the globals, so it is set up
    // first, and a failure is told apart in the log from a null self.
    if (workerFactoryOf(self, nullptr) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "worker factory");
        return nullptr;
    }
    return DDS_DomainParticipantGlobals_get_worker_per_threadI(globals());
}

REDAWorker *DDS_DomainParticipantFactory_create_worker_per_threadI(DDS_DomainParticipantFactory *self,
                                                                   const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_create_worker_per_threadI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (workerFactoryOf(self, nullptr) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "worker factory");
        return nullptr;
    }
    // The worker is made for the calling thread, so this has to be called on the thread that will
    // use it.
    return DDS_DomainParticipantGlobals_create_worker_per_thread_with_nameI(globals(), name);
}

REDAExclusiveArea *DDS_DomainParticipantFactory_create_EA(DDS_DomainParticipantFactory *self, DDS_Long level,
                                                          const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_create_EA";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    REDAWorkerFactory *workerFactory = workerFactoryOf(self, nullptr);
    if (workerFactory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "worker factory");
        return nullptr;
    }
    // The area belongs to the caller, who returns it through
    // DDS_DomainParticipantFactory_destroy_EA. Level and name are passed on unchecked.
    REDAExclusiveArea *area = REDAWorkerFactory_createExclusiveAreaEx(workerFactory, level, name);
    if (area == nullptr) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "exclusive area");
    return area;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_destroy_EA(DDS_DomainParticipantFactory *, REDAExclusiveArea *area) {
    // A null area is accepted and gives OK. The worker factory is taken from the globals, so the
    // factory argument is not used and its value makes no difference.
    if (area != nullptr)
        REDAWorkerFactory_destroyExclusiveArea(DDS_DomainParticipantGlobals_get_worker_factoryI(), area);
    return DDS_RETCODE_OK;
}

// ---- Other operations ------------------------------------------------------------

DDS_UnsignedLongLong DDS_DomainParticipantFactory_get_spin_per_usec(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_get_spin_per_usec";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    // Remembered so that the mutex is given back at the end only if it was really taken.
    const bool locked = DDS_DomainParticipantFactory_lockI(self) == 0;
    if (!locked) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock factory");
    // Measured once per factory. The lock keeps a second caller waiting until the first has stored
    // its result, after which the flag is 0 and the stored value is used.
    if (self->spin_per_usec_pending) {
        uint64_t spins = 0;
        self->spin_per_usec =
            ZUVOsapi_measureSpinPerMicrosecond(&spins, DDS_DomainParticipantGlobals_get_high_resolution_clock()) ? spins
                                                                                                                 : 0;
        // Cleared after a failure too, so the measurement is not repeated and this factory reports
        // 0 from then on.
        self->spin_per_usec_pending = 0;
    }
    const DDS_UnsignedLongLong result = self->spin_per_usec;
    if (locked && DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
    }
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_unregister_thread(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_unregister_thread";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // With automatic cleanup on, the thread's storage is released without this call, so there is
    // nothing to do and the answer is OK.
    if (ZUVOsapiThread_isAutomaticTssCleanupEnabled()) return DDS_RETCODE_OK;
    // Comes first, and a failure returns at once, which leaves the thread's worker and activity
    // storage in place for another attempt.
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSetGlobals_unregisterThread(DDS_AsyncWaitSetGlobals_get_instance());
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "DDS_AsyncWaitSetGlobals_unregister_thread");
        return rc;
    }
    // Gives up the calling thread's own worker, so the call must come from the thread that is
    // being unregistered, after its last use of that worker.
    DDS_DomainParticipantGlobals_release_worker_per_threadI(globals());
    ZUVOsapiActivityContext_releaseThreadStorage();
    return DDS_RETCODE_OK;
}

// A process-wide switch that needs no factory. While it is on,
// DDS_DomainParticipantFactory_unregister_thread returns without releasing anything.
void QOLV_Config_enable_automatic_tss_cleanup(DDS_Boolean enable) { ZUVOsapiThread_setAutomaticTssCleanup(enable); }

}  // extern "C"
