// Switching process monitoring on and off.  Enable finds the library's
// class (opening the monitoring library when the core is shared and no
// class function was registered), installs it under a new generation and
// registers every existing participant; disable waits for every push and
// post to leave the class before finalizing it.
#include <cstdint>

#include "dds_c/dds_c_domain.h"
#include "infrastructure/domain_participant_globals.h"
#include "monitoring/monitoring_collect.h"
#include "monitoring/monitoring_globals.h"
#include "qolvcore/osapi_library.h"
#include "qolvcore/pres_monitoring.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Installs and removes the one ZUV_MonitoringClass of the process, and a non-null class pointer in
// the shared globals is what counts as enabled. An enable runs enableLocked under the main mutex:
// load the library, build the event and logging mutexes, create the class, publish it, then
// register the entities that already exist. When that fails, the main mutex is given back first
// and ZUV_Monitoring_disableI undoes what was published. A disable takes the main mutex, then the
// event and the logging mutexes, so that finalizeClass has the class to itself.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

const char *const ENABLE = "ZUV_Monitoring_enable_with_property";
const char *const DISABLE = "ZUV_Monitoring_disableI";

// The flag lives in thread-specific storage as a pointer holding 1 or null, so other threads do
// not see that this one is enabling. A failed set is logged and the enable goes on.
void setInEnable(ZUV_MonitoringGlobals *g, bool value) {
    void *flag = reinterpret_cast<void *>(static_cast<uintptr_t>(value ? 1 : 0));
    if (!ZUVOsapiThread_setTss(g->inEnableTssKey, flag)) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", "inEnableTssKey TSS.");
    }
}

// The class function registered by an opened library is forgotten together with the library, since
// its code may be unmapped by the close. With no library opened here the early return keeps
// createClass, so a function registered by other means serves the next enable too.
void closeLibrary(ZUV_MonitoringGlobals *g) {
    if (g->library == nullptr) return;
    (void)ZUVOsapiLibrary_close(g->library);
    g->library = nullptr;
    g->createClass = nullptr;
}

// Returns false so that a caller can end with it directly. It clears createClass itself because
// closeLibrary returns early when the open failed and there is no library to close.
bool loadFailed(ZUV_MonitoringGlobals *g, const char *name) {
    closeLibrary(g);
    g->createClass = nullptr;
    DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_LOAD_TEMPLATE,
                             "Monitoring library: make sure lib%s is installed and on the library search path\n", name);
    return false;
}

// Opens the monitoring library when the core is shared and nothing
// registered a class function yet; its entry registers one.
bool loadMonitoringLibrary(ZUV_MonitoringGlobals *g) {
    // After a disable that closed the library createClass is null again, so the next enable of a
    // shared core opens the library anew.
    if (!ZUV_Monitoring_core_is_sharedI() || g->createClass != nullptr) return true;
    const char *name = ZUV_Monitoring_get_library_nameI();
    g->library = ZUVOsapiLibrary_open(name, 2);
    if (g->library == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_LOAD_TEMPLATE, "Monitoring library %s\n", name);
        return loadFailed(g, name);
    }
    auto entry =
        reinterpret_cast<void (*)(void)>(ZUVOsapiLibrary_getSymbolAddress(g->library, "ZUV_Monitoring_initialize"));
    if (entry == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s in %s\n",
                                 "ZUV_Monitoring_initialize", name);
        return loadFailed(g, name);
    }
    // The entry returns nothing, so success here does not prove that a class function was
    // registered; enableLocked tests createClass afterwards.
    entry();
    return true;
}

const char *kindName(bool shared) { return shared ? "Shared" : "Static"; }

// Makes the class and checks it was built as the core was.
ZUV_MonitoringClass *createClass(ZUV_MonitoringGlobals *g, void *factory, const ZUV_MonitoringProperty_t *property) {
    ZUV_MonitoringClass *created = g->createClass(factory, property);
    if (created == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                                 "Monitoring library class could not be created\n");
        return nullptr;
    }
    const bool core = ZUV_Monitoring_core_is_sharedI() != 0;
    // A class without an is_shared_library function counts as static. With a shared core that
    // gives "Core (Shared), Monitoring (Static)" in the log and the class is refused.
    const bool library = created->is_shared_library != nullptr && created->is_shared_library() != 0;
    if (core != library) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "Core (%s), Monitoring (%s)\n",
                                 kindName(core), kindName(library));
        // The refused class was not published yet, so no other thread can reach it through the
        // globals and it can be finalized without the event and logging mutexes.
        if (created->finalize != nullptr) created->finalize(created);
        return nullptr;
    }
    return created;
}

// Registers every participant of every factory; failures are logged only.
void collectDdsResources() {
    DDS_DomainParticipantGlobalsFactoryList *list = DDS_DomainParticipantGlobals_getParticipantFactoryList();
    // One sequence is refilled for each factory and finalized once after the loop. A factory whose
    // list cannot be read is skipped and the others are still collected.
    DDS_DomainParticipantSeq participants = DDS_SEQUENCE_INITIALIZER;
    for (DDS_DomainParticipantGlobalsFactoryNode *node = list != nullptr ? list->head : nullptr; node != nullptr;
         node = node->next) {
        if (node->factory == nullptr) continue;
        if (DDS_DomainParticipantFactory_get_participants(node->factory, &participants) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "List of participants\n");
            continue;
        }
        for (DDS_Long i = 0; i < DDS_DomainParticipantSeq_get_length(&participants); ++i) {
            if (!ZUV_Monitoring_collectParticipantEntities(DDS_DomainParticipantSeq_get(&participants, i), 1)) {
                DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                         "Monitoring DomainParticipant resource and all its contained entities");
            }
        }
    }
    if (!DDS_DomainParticipantSeq_finalize(&participants)) {
        DDSLog_warnTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Participant list\n");
    }
}

// Steps taken while the main mutex is held; false after logging.
bool enableLocked(ZUV_MonitoringGlobals *g, void *factory, const ZUV_MonitoringProperty_t *property,
                  ZUV_MonitoringUserResourcesFunction userResources) {
    if (!loadMonitoringLibrary(g)) return false;
    if (g->createClass == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                                 "Monitoring library: call ZUV_Monitoring_initialize before enabling monitoring\n");
        return false;
    }
    // The mutexes must exist before the class is published, because a push or post picks one by
    // index as soon as it sees a class. They outlive a disable, so a later enable finds them
    // already built.
    if (!ZUV_MonitoringGlobalsConcurrency_initialize(&g->eventConcurrency, property->event.concurrency_level)) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Monitoring event concurrency model.");
        return false;
    }
    if (!ZUV_MonitoringGlobalsConcurrency_initialize(&g->loggingConcurrency, property->logging.concurrency_level)) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Monitoring logging concurrency model.");
        return false;
    }
    ZUV_MonitoringClass *created = createClass(g, factory, property);
    if (created == nullptr) return false;
    // The owner decides which factory may switch monitoring off through ZUV_Monitoring_disableI. A
    // class that names its own owner keeps it.
    if (created->owner == nullptr) created->owner = factory;
    // The generation rises before the class is stored. A thread that reads the new class with
    // acquire order therefore also sees the new generation.
    __atomic_add_fetch(&g->generation, 1, __ATOMIC_RELEASE);
    __atomic_store_n(&g->monitoringClass, created, __ATOMIC_RELEASE);
    // The core's hook is set after the class is stored, so the first event it delivers already
    // finds a class to push to.
    PRESMonitoring_setPushEventMetricFunction(ZUV_Monitoring_pushEventMetricToDds);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, ENABLE, ZUV_LOG_ENABLE_TEMPLATE, "%s", "Monitoring\n");
    // From here on a failure leaves the class installed. The false result makes
    // ZUV_Monitoring_enable_with_property call ZUV_Monitoring_disableI, which finalizes it when
    // the factory is the owner.
    if (userResources != nullptr && !userResources(created)) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                 "Monitoring current user resources.");
        return false;
    }
    collectDdsResources();
    return true;
}

bool giveMain() {
    // The unlock must not check whether monitoring is enabled: after finalizeClass the class is
    // null, and a checked unlock would return without giving the mutex back.
    if (ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE) == ZUV_MONITORING_LOCK_OK) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, DISABLE, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "Giving Monitoring mutex\n");
    return false;
}

// Gives indexes 0 to taken - 1. A failed give is logged and the remaining ones are still given;
// text needs one %u for the index.
void giveConcurrency(int kind, DDS_UnsignedLong taken, const char *text) {
    for (DDS_UnsignedLong i = 0; i < taken; ++i) {
        if (ZUV_Monitoring_unlockI(kind, static_cast<int>(i), DDS_BOOLEAN_FALSE) != ZUV_MONITORING_LOCK_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, DISABLE, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, text, i);
        }
    }
}

// Takes every mutex of one kind in index order; on failure gives back
// what it took.
bool takeConcurrency(int kind, DDS_UnsignedLong count, const char *text) {
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        if (ZUV_Monitoring_lockI(kind, static_cast<int>(i), DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr) !=
            ZUV_MONITORING_LOCK_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, DISABLE, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, text, i);
            // Index i itself was not taken, so i is also the number of mutexes to give back: a
            // failure at index 2 gives back 0 and 1.
            giveConcurrency(kind, i, "Giving Monitoring concurrency mutex with index %u\n");
            return false;
        }
    }
    return true;
}

// With the main mutex held: finalizes the class once no push or post is
// inside it.
void finalizeClass(ZUV_MonitoringGlobals *g) {
    ZUV_MonitoringClass *installed = g->monitoringClass;
    // Runs before the event and logging mutexes are taken, so pushes and posts can still get
    // through while the library prepares. A refusal leaves the class installed and monitoring on.
    if (installed->pre_finalize != nullptr && !installed->pre_finalize(installed)) {
        DDSLog_exceptionTemplate(SUBMODULE, DISABLE, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s",
                                 "Monitoring library pre-finalization aborts the disable\n");
        return;
    }
    // The counts are read once so that the same number of mutexes is given back as was taken.
    const DDS_UnsignedLong events = g->eventConcurrency.count;
    const DDS_UnsignedLong logs = g->loggingConcurrency.count;
    if (!takeConcurrency(ZUV_MONITORING_LOCK_KIND_EVENT, events,
                         "Taking Monitoring event concurrency mutex with index %u\n")) {
        return;
    }
    if (!takeConcurrency(ZUV_MONITORING_LOCK_KIND_LOGGING, logs,
                         "Taking Monitoring logging concurrency mutex with index %u\n")) {
        giveConcurrency(ZUV_MONITORING_LOCK_KIND_EVENT, events,
                        "Giving Monitoring event concurrency mutex with index %u\n");
        return;
    }
    // With every event and logging mutex held, no push or post is inside the class. The hook goes
    // first, so the core is no longer pointed at a class about to be finalized.
    PRESMonitoring_setPushEventMetricFunction(nullptr);
    if (installed->finalize != nullptr) installed->finalize(installed);
    // The pointer is cleared while the mutexes are still held. A thread waiting for one of them
    // checks again once it gets it, finds no class and leaves with ZUV_MONITORING_LOCK_DISABLED.
    __atomic_store_n(&g->monitoringClass, static_cast<ZUV_MonitoringClass *>(nullptr), __ATOMIC_RELEASE);
    // Must follow finalize, which may be code of this library.
    closeLibrary(g);
    giveConcurrency(ZUV_MONITORING_LOCK_KIND_LOGGING, logs,
                    "Giving Monitoring logging concurrency mutex with index %u\n");
    giveConcurrency(ZUV_MONITORING_LOCK_KIND_EVENT, events,
                    "Giving Monitoring event concurrency mutex with index %u\n");
}

}  // namespace

extern "C" {

DDS_Boolean ZUV_Monitoring_enable(void *factory) {
    if (factory == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, "ZUV_Monitoring_enable", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "Factory is NULL\n");
        return DDS_BOOLEAN_FALSE;
    }
    ZUV_MonitoringProperty_t property = ZUV_MonitoringProperty_t_DEFAULT;
    const DDS_Boolean ok = ZUV_Monitoring_enable_with_property(factory, &property, nullptr);
    ZUV_MonitoringProperty_t_finalize(&property);
    return ok;
}

DDS_Boolean ZUV_Monitoring_enable_with_property(void *factory, const ZUV_MonitoringProperty_t *property,
                                                ZUV_MonitoringUserResourcesFunction userResources) {
    ZUV_MonitoringGlobals *g = qolv::monitoring::globals();
    if (g == nullptr || g->mainMutex == nullptr) return DDS_BOOLEAN_FALSE;
    // When monitoring is already on, the call succeeds without looking at the property or the
    // factory; the installed class and its owner stay as they are.
    if (ZUV_Monitoring_get_classI() != nullptr) return DDS_BOOLEAN_TRUE;
    if (property == nullptr || !ZUV_MonitoringProperty_t_is_consistent(property)) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", "ZUV_MonitoringProperty_t.");
        return DDS_BOOLEAN_FALSE;
    }
    // The enable collects every participant: no entity goes meanwhile.
    const qolv::monitoring::CollectScope collecting;
    // Taken without the enabled check, since there is normally no class yet and a checked lock
    // would report ZUV_MONITORING_LOCK_DISABLED.
    if (ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, nullptr) !=
        ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, ENABLE, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "Taking Monitoring mutex.");
        ZUV_Monitoring_disableI(factory);
        return DDS_BOOLEAN_FALSE;
    }
    bool ok = true;
    if (g->monitoringClass == nullptr) {  // another thread may have enabled meanwhile
        setInEnable(g, true);
        ok = enableLocked(g, factory, property, userResources);
        setInEnable(g, false);
    }
    if (!giveMain()) ok = false;
    // Must come after giveMain: ZUV_Monitoring_disableI takes the main mutex itself, and this
    // thread would otherwise wait for a mutex it holds.
    if (!ok) ZUV_Monitoring_disableI(factory);
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void ZUV_Monitoring_disable(void) {
    if (ZUV_Monitoring_get_classI() == nullptr) return;
    if (ZUVOsapi_globalLock() != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, "ZUV_Monitoring_disable", ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                 "Taking global lock\n");
        return;
    }
    // Asked again under the global lock, as another thread may have finished a disable in between.
    // The null factory switches monitoring off whoever owns the class.
    if (ZUV_Monitoring_get_classI() != nullptr) ZUV_Monitoring_disableI(nullptr);
    if (ZUVOsapi_globalUnlock() != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, "ZUV_Monitoring_disable", ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s",
                                 "Giving global lock\n");
    }
}

void ZUV_Monitoring_disableI(void *factory) {
    ZUV_MonitoringGlobals *g = qolv::monitoring::globals();
    // Also covers missing globals, for which ZUV_Monitoring_get_classI returns null, so g is not
    // used below when it is null.
    if (ZUV_Monitoring_get_classI() == nullptr) return;
    if (ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr) !=
        ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, DISABLE, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                 "Taking Monitoring mutex\n");
        return;
    }
    // The checked lock above guarantees a class here. A factory that is not the owner changes
    // nothing, so a failed enable by one factory cannot remove the class of another.
    if (factory == nullptr || factory == g->monitoringClass->owner) finalizeClass(g);
    giveMain();
}

}  // extern "C"
