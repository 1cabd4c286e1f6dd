// The logger singleton: its options before it exists, its creation on
// first use (under its own lock, with the middleware's logger silenced
// while its entities are made), disabling and finalization (destruction
// outside the lock while being-destroyed keeps new log calls out).
#include <atomic>
#include <cstring>
#include <new>

#include "common/diagnostics.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "logger/dist_logger_impl.h"
#include "logger/logger_globals.h"
#include "qolvcore/osapi.h"

using zuv::dl::report;

namespace zuv::dl {

// The record is built on the first call, and the language makes that safe against several threads
// calling at once. Callers in other source files therefore never meet it before it is constructed,
// whatever the order of static initialization.
Globals &globals() {
    static Globals g;
    return g;
}

}  // namespace zuv::dl

namespace {

using zuv::dl::globals;

constexpr const char *kGetInstance = "ZUV_DistLogger_getInstance";
constexpr const char *kCreate = "ZUV_DL_DistLogger_createInstance";
constexpr const char *kFinalize = "ZUV_DL_DistLogger_finalizeInstance";
// The saving and restoring loops both run over categories 0 to 7 and index g_savedVerbosity with
// the same number, so this one constant keeps the loops and the array in step.
constexpr int kSavedCategories = 8;

// The middleware logger's verbosities saved while the logger's own
// entities are made (the logger's lock guards them).
QOLV_Config_LogVerbosity g_savedVerbosity[kSavedCategories];

void maskSystemVerbosity(DDS_DomainParticipantFactory *factory) {
    static const char *const kSelf = "ZUV_DL_DistLogger_maskSystemVerbosity";
    // Profiles load first, so that their errors still show.
    if (factory != nullptr && DDS_DomainParticipantFactory_load_profiles(factory) != DDS_RETCODE_OK) {
        // Only a warning: creation goes on when the profiles fail to load.
        report(kSelf, "Unable to load profiles", ZUV_DL_WARNING_LEVEL);
    }
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    if (logger == nullptr) {
        report(kSelf, "Unable to get ZUV Logger");
        return;
    }
    // Each category is saved before the silencing below. The other way round, SILENT itself would
    // be saved, and unmaskSystemVerbosity would restore silence.
    for (int i = 0; i < kSavedCategories; ++i) {
        g_savedVerbosity[i] = QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_Config_LogCategory(i));
    }
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_SILENT);
}

// Puts back what maskSystemVerbosity saved, so it must come after it under the same hold of the
// logger's lock. getInstanceI calls it whether or not creation worked, so a failed creation does
// not leave the middleware silent.
void unmaskSystemVerbosity() {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    if (logger == nullptr) {
        report("ZUV_DL_DistLogger_unmaskSystemVerbosity", "Unable to get ZUV Logger");
        return;
    }
    for (int i = 0; i < kSavedCategories; ++i) {
        QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_Config_LogCategory(i), g_savedVerbosity[i]);
    }
}

// Both are attempted even if the first fails. On false the one that was made stays in the record,
// and destroyLogger deletes whichever is not null.
bool createMutexes(ZUV_DL_DistLogger *logger) {
    logger->stateMutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    logger->initialStateMutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    return logger->stateMutex != nullptr && logger->initialStateMutex != nullptr;
}

// Options stored by setOptions are borrowed, not copied: ownsOptions stays false and destroyLogger
// leaves them alone. The pointer holds because setOptions refuses to replace them once an instance
// is published, and creation runs under the lock setOptions needs. With none stored, the logger
// makes a default record and owns it.
bool takeOptions(ZUV_DL_DistLogger *logger) {
    if (globals().options != nullptr) {
        logger->options = globals().options;
        return true;
    }
    report(kCreate, "Creating Distributed Logger with default options", ZUV_DL_INFO_LEVEL);
    logger->options = ZUV_DL_Options_createDefault();
    logger->ownsOptions = logger->options != nullptr;
    // The comma expression reports and then yields false, so the message appears only when the
    // default record could not be made.
    return logger->ownsOptions || (report(kCreate, "Unable to create default options"), false);
}

// Fills the sample before any entity exists, so no callback can be reading it and the State lock
// is not needed yet. The nil handle matters: sendInitialState takes a valid one to mean that the
// instance is already registered.
bool makeState(ZUV_DL_DistLogger *logger) {
    logger->state = ZUV_DL_ADMIN_StateTypeSupport_create_data();
    if (logger->state == nullptr) {
        report(kCreate, "Unable to initialize ZUV_DL_ADMIN_State");
        return false;
    }
    logger->state->state = ZUV_DL_STATE_INITIALIZING;
    const char *kind = logger->options->application_kind;
    // A null application_kind keeps the value that create_data gave the field; only a failed copy
    // ends the creation.
    if (kind != nullptr && DDS_String_replace(&logger->state->applicationKind, kind) == nullptr) {
        report(kCreate, "Unable to copy applicationKind");
        return false;
    }
    logger->state->filterLevel = logger->options->filter_level;
    DDS_Cookie_t_initialize(&logger->cookie);
    logger->stateHandle = DDS_HANDLE_NIL;
    return true;
}

// The State once the entities exist: the logger's identity and domain, and
// the middleware logger's settings.
void describeState(ZUV_DL_DistLogger *logger) {
    {
        // lendStateCopy reads the sample under this same lock, so a send never copies a
        // half-written identity.
        zuv::dl::StateLock lock(logger);
        ZUV_DL_ADMIN_State &s = *logger->state;
        s.administrationDomainId =
            DDS_DomainParticipant_get_domain_id(ZUV_DL_DDSEntities_getDomainParticipant(logger->entities));
        s.hostAndAppId.rtps_host_id = ZUV_DL_DDSEntities_getRtpsHostId(logger->entities);
        s.hostAndAppId.rtps_app_id = ZUV_DL_DDSEntities_getRtpsAppId(logger->entities);
    }
    ZUV_DL_DistLogger_updateZUVLoggerPrintFormatState(logger);
    ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState(logger);
}

// Requests are taken by the command reader's listener from now on; those
// that arrive before the logger is operational wait in the reader.
bool listenToCommands(ZUV_DL_DistLogger *logger) {
    ZUV_DL_ADMIN_CommandRequestDataReader *reader = ZUV_DL_DDSEntities_getCommandRequestReader(logger->entities);
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    // The listener gets the raw logger pointer, so the reader must be gone before the record is
    // freed; destroyLogger destroys the entities first for that reason.
    listener.listener_data = logger;
    listener.on_data_available = ZUV_DL_DistLogger_CommandRequestListener_on_data_available;
    if (DDS_DataReader_set_listener(ZUV_DL_ADMIN_CommandRequestDataReader_as_datareader(reader), &listener,
                                    DDS_DATA_AVAILABLE_STATUS) != DDS_RETCODE_OK) {
        report(kCreate, "Unable to set listener for CommandRequests");
        return false;
    }
    return true;
}

// The requests that arrived while the logger was being made.  Applied
// once the middleware logger's verbosities are restored, so that none it
// sets is undone by the restoring.
void takeWaitingCommands(ZUV_DL_DistLogger *logger) {
    if (!logger->options->remote_administration_enabled) return;
    // Set before the call below, because requests are applied only once this flag is true. The
    // listener function is then called by hand: requests already waiting in the reader had their
    // notification earlier and might not bring another.
    logger->takesCommands.store(true, std::memory_order_release);
    ZUV_DL_ADMIN_CommandRequestDataReader *reader = ZUV_DL_DDSEntities_getCommandRequestReader(logger->entities);
    ZUV_DL_DistLogger_CommandRequestListener_on_data_available(
        logger, ZUV_DL_ADMIN_CommandRequestDataReader_as_datareader(reader));
}

// The sample and the atomic flag change under one hold of the State lock, so the two agree for
// whoever holds it. Once the flag is set, a reader's match may send the initial State, so
// describeState has to be finished by then.
void becomeOperational(ZUV_DL_DistLogger *logger) {
    zuv::dl::StateLock lock(logger);
    logger->state->state = ZUV_DL_STATE_OPERATIONAL;
    logger->operational.store(true, std::memory_order_release);
}

// Each step relies on earlier ones: the State needs the options, the entities are handed the
// logger with its State and mutexes, and the write thread needs the entities' message writer. On
// false the record is left half-built for createInstance to pass to destroyLogger.
bool build(ZUV_DL_DistLogger *logger, DDS_DomainParticipantFactory *factory) {
    if (!createMutexes(logger) || !takeOptions(logger)) return false;
    if ((logger->clock = ZUVSystemClock_new()) == nullptr) {
        report(kCreate, "Unable to create clock");
        return false;
    }
    if (!makeState(logger)) return false;
    if ((logger->entities = ZUV_DL_DDSEntities_create(logger, factory)) == nullptr) {
        report(kCreate, "Unable to create DDSEntities");
        return false;
    }
    const ZUV_DL_Options *options = logger->options;
    if (options->remote_administration_enabled && !listenToCommands(logger)) return false;
    logger->writeThread = LogMessageWriteThread_create(ZUV_DL_DDSEntities_getLogMessageWriter(logger->entities),
                                                       options->queue_size, &options->thread_settings);
    if (logger->writeThread == nullptr) {
        report(kCreate, "Unable to create LogMessage Thread");
        return false;
    }
    // The queue comes from the write thread and is not deleted on its own; destroyLogger just
    // clears this pointer once the thread is deleted.
    logger->queue = LogMessageWriteThread_getQueue(logger->writeThread);
    logger->filterLevel.store(options->filter_level, std::memory_order_release);
    describeState(logger);
    becomeOperational(logger);
    // Comes after becomeOperational so that readers see an operational State. A match that came
    // earlier sent nothing and left the first State to this write.
    if (!ZUV_DL_DistLogger_writeState(logger)) {
        report(kCreate, "Unable to write State");
        return false;
    }
    if (options->log_infrastructure_messages) {
        QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance();
        if (system == nullptr || !QOLV_Config_Logger_set_output_device(system, &globals().device)) {
            report(kCreate, "Unable to hook up ZUV Logger");
            return false;
        }
        // Recorded only after the device is installed, so destroyLogger takes out the middleware's
        // output device only if this logger put it there.
        logger->device = &globals().device;
    }
    return true;
}

ZUV_DL_DistLogger *createInstance(DDS_DomainParticipantFactory *factory) {
    // A logger already published is handed back, so a second one is never made beside it.
    if (ZUV_DL_DistLogger *existing = globals().instance.load(std::memory_order_acquire)) return existing;
    ZUV_DL_DistLogger *logger = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&logger, ZUV_DL_DistLogger)) {
        report(kCreate, "Unable to allocate memory for DistLogger Instance");
        return nullptr;
    }
    // The heap gives raw storage, while the mutex, the vector and the atomics need their
    // constructors run. destroyLogger matches this with an explicit destructor call before it
    // frees the storage.
    new (logger) ZUV_DL_DistLogger{};
    ZUV_DL_DistLogger_initialize(logger);
    if (!build(logger, factory)) {
        zuv::dl::destroyLogger(logger);
        return nullptr;
    }
    return logger;
}

// Stops the write thread and publishes the logger non-operational (the
// logger's lock held).
void disableLogger(ZUV_DL_DistLogger *logger) {
    {
        // The lock covers only the two changes. It is released before writeState because the
        // writers' locks come before the State lock in the lock order.
        zuv::dl::StateLock lock(logger);
        logger->state->state = ZUV_DL_STATE_NONOPERATIONAL;
        logger->operational.store(false, std::memory_order_release);
    }
    LogMessageWriteThread_stop(logger->writeThread);
    if (!ZUV_DL_DistLogger_writeState(logger)) {
        report("ZUV_DL_DistLogger_disable", "Unable to Write State", ZUV_DL_WARNING_LEVEL);
    }
}

}  // namespace

namespace zuv::dl {

// Takes a complete logger or one that build gave up on, so members may still be null. The order
// runs from users to what they use: output device, write thread, entities, then the data and
// mutexes that callbacks touch.
void destroyLogger(ZUV_DL_DistLogger *logger) {
    if (logger == nullptr) return;
    if (logger->device != nullptr) {
        if (QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance()) {
            QOLV_Config_Logger_set_output_device(system, nullptr);
        }
        logger->device = nullptr;
    }
    LogMessageWriteThread_setRunning(logger->writeThread, DDS_BOOLEAN_FALSE);
    LogMessageWriteThread_delete(logger->writeThread);
    logger->writeThread = nullptr;
    logger->queue = nullptr;
    // Must precede the deletion of the lent copies, the State and the mutexes: the State writer's
    // callbacks use all of these through the logger pointer.
    ZUV_DL_DDSEntities_destroy(logger->entities);
    logger->entities = nullptr;
    if (logger->clock != nullptr) ZUVSystemClock_delete(logger->clock);
    // Borrowed options are left for finalizeInstance, which deletes the stored record after this
    // function returns.
    if (logger->ownsOptions) ZUV_DL_Options_delete(logger->options);
    zuv::dl::deleteLentStateCopies(logger);
    if (logger->state != nullptr) ZUV_DL_ADMIN_StateTypeSupport_delete_data(logger->state);
    DDS_Cookie_t_finalize(&logger->cookie);
    if (logger->stateMutex != nullptr) ZUVOsapiSemaphore_delete(logger->stateMutex);
    if (logger->initialStateMutex != nullptr) ZUVOsapiSemaphore_delete(logger->initialStateMutex);
    logger->~ZUV_DL_DistLogger();
    ZUVOsapiHeap_freeStructure(logger);
}

}  // namespace zuv::dl

extern "C" {

// Keeps a copy, so the caller's record stays the caller's. It works only before an instance
// exists; afterwards it warns and returns false. Passing null is valid: copy stays null, ok
// becomes true, the old record is deleted and g.options ends null, so the next creation uses
// defaults.
DDS_Boolean ZUV_DL_DistLogger_setOptions(const ZUV_DL_Options *options) {
    static const char *const kSelf = "ZUV_DL_DistLogger_setOptions";
    zuv::dl::Globals &g = globals();
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
        report(kSelf, "Unable to lock when setting options");
        return DDS_BOOLEAN_FALSE;
    }
    bool ok = false;
    if (g.instance.load(std::memory_order_acquire) != nullptr) {
        report(kSelf, "Distributed logger instance already created ", ZUV_DL_WARNING_LEVEL);
    } else {
        ZUV_DL_Options *copy = options != nullptr ? ZUV_DL_Options_dup(options) : nullptr;
        ok = options == nullptr || copy != nullptr;
        if (!ok) {
            report(kSelf, "Unable to duplicate options data");
        } else {
            // The old record goes only after the new copy was made, so a failed duplication leaves
            // the earlier options in force.
            if (g.options != nullptr) ZUV_DL_Options_delete(g.options);
            g.options = copy;
        }
    }
    if (ZUVOsapiGlobalLock_unlock(&g.lock) != 0) {
        report(kSelf, "Unable to unlock when setting options");
        return DDS_BOOLEAN_FALSE;
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Null when none were stored, even if a logger runs on its own default record. The pointer is good
// only until setOptions replaces the record or finalizeInstance deletes it.
const ZUV_DL_Options *ZUV_DL_DistLogger_getOptions(void) { return globals().options; }

ZUV_DL_DistLogger *ZUV_DL_DistLogger_getInstance(void) {
    return ZUV_DL_DistLogger_getInstanceI(DDS_DomainParticipantFactory_get_instance());
}

ZUV_DL_DistLogger *ZUV_DL_DistLogger_getInstanceI(DDS_DomainParticipantFactory *factory) {
    zuv::dl::Globals &g = globals();
    // Fast path without the lock. initialized is stored last during creation, so a thread that
    // reads it as true also sees the finished instance. The result can still be null if
    // finalization has just cleared the instance.
    if (g.initialized.load(std::memory_order_acquire) && !g.beingDestroyed.load(std::memory_order_acquire)) {
        return g.instance.load(std::memory_order_acquire);
    }
    static const char *const kFinalizing = "Unable to create DistLogger singleton while it is beingfinalized";
    if (g.beingDestroyed.load(std::memory_order_acquire)) {
        report(kGetInstance, kFinalizing);
        return nullptr;
    }
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
        report(kGetInstance, "Unable to lock when creating DistLogger singleton!");
        return g.instance.load(std::memory_order_acquire);
    }
    // Checked again because finalizeInstance gives up the lock while it destroys the logger, so a
    // thread that was waiting can get in during that time.
    if (g.beingDestroyed.load(std::memory_order_acquire)) {
        report(kGetInstance, kFinalizing);
        (void)ZUVOsapiGlobalLock_unlock(&g.lock);
        return nullptr;
    }
    // Another thread may have finished the creation while this one waited for the lock; the
    // instance it made is then returned below.
    if (!g.initialized.load(std::memory_order_acquire)) {
        maskSystemVerbosity(factory);
        ZUV_DL_DistLogger *logger = createInstance(factory);
        unmaskSystemVerbosity();
        if (logger != nullptr) {
            g.instance.store(logger, std::memory_order_release);
            takeWaitingCommands(logger);
            // describeState recorded the verbosities while they were masked, and waiting commands
            // may have changed them since. They are read again here and the corrected State is
            // written.
            ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState(logger);
            if (!ZUV_DL_DistLogger_writeState(logger)) {
                report(kGetInstance, "Unable to Write State", ZUV_DL_WARNING_LEVEL);
            }
            g.initialized.store(true, std::memory_order_release);
        } else {
            // initialized stays false after a failure, so the next call tries the creation again.
            report(kGetInstance, "Unable to create DistLogger singleton!");
        }
    }
    ZUV_DL_DistLogger *instance = g.instance.load(std::memory_order_acquire);
    if (ZUVOsapiGlobalLock_unlock(&g.lock) != 0) {
        report(kGetInstance, "Unable to unlock when creating DistLogger singleton!");
    }
    return instance;
}

DDS_Boolean ZUV_DL_DistLogger_isDistLoggerRunning(void) {
    const zuv::dl::Globals &g = globals();
    return g.initialized.load(std::memory_order_acquire) && !g.beingDestroyed.load(std::memory_order_acquire)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Works in two holds of the lock. The first disables and unpublishes the logger and raises
// beingDestroyed; the second drops the stored options and clears the flags, so a later getInstance
// can create a new logger. With no logger it returns OK and keeps any stored options.
DDS_ReturnCode_t ZUV_DL_DistLogger_finalizeInstance(void) {
    zuv::dl::Globals &g = globals();
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
        report(kFinalize, "Unable to lock when finalizing DistLogger singleton!");
        return DDS_RETCODE_ERROR;
    }
    ZUV_DL_DistLogger *logger = g.instance.load(std::memory_order_acquire);
    if (g.initialized.load(std::memory_order_acquire) && logger != nullptr) {
        if (logger->entities != nullptr) disableLogger(logger);
        g.instance.store(nullptr, std::memory_order_release);
        // Raised before the lock is released, so that no thread can start a new logger while the
        // old one is being destroyed.
        g.beingDestroyed.store(true, std::memory_order_release);
        if (ZUVOsapiGlobalLock_unlock(&g.lock) != 0) {
            report(kFinalize, "Unable to unlock when finalizing DistLogger singleton!");
            return DDS_RETCODE_ERROR;
        }
        zuv::dl::destroyLogger(logger);
        if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
            report(kFinalize, "Unable to lock when finalizing DistLogger singleton!");
            return DDS_RETCODE_ERROR;
        }
        // Waits until destroyLogger is done, because the logger may have been borrowing this
        // record.
        if (g.options != nullptr) ZUV_DL_Options_delete(g.options);
        g.options = nullptr;
        g.beingDestroyed.store(false, std::memory_order_release);
        g.initialized.store(false, std::memory_order_release);
    }
    if (ZUVOsapiGlobalLock_unlock(&g.lock) != 0) {
        report(kFinalize, "Unable to unlock when finalizing DistLogger singleton!");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The logger stays published: getInstance goes on returning it, now non-operational, until
// finalizeInstance destroys it.
void ZUV_DL_DistLogger_disable(void) {
    zuv::dl::Globals &g = globals();
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) return;
    ZUV_DL_DistLogger *logger = g.instance.load(std::memory_order_acquire);
    if (logger != nullptr && logger->entities != nullptr) disableLogger(logger);
    (void)ZUVOsapiGlobalLock_unlock(&g.lock);
}

// Null when there is no logger. The queue is lent and goes with the logger's write thread, so it
// must not be kept past finalization.
ZUV_DL_MessageQueue *ZUV_DL_DistLogger_getMessageQueue(void) {
    ZUV_DL_DistLogger *logger = globals().instance.load(std::memory_order_acquire);
    return logger != nullptr ? logger->queue : nullptr;
}

LogMessageWriteThread *ZUV_DL_DistLogger_getLogMessageWriteThread(void) {
    ZUV_DL_DistLogger *logger = globals().instance.load(std::memory_order_acquire);
    return logger != nullptr ? logger->writeThread : nullptr;
}

// Gives the plain members known values so that destroyLogger can tell what was made. The mutex and
// the vector are left to the constructor, which must have run already. Relaxed stores are enough
// because createInstance calls this before any other thread can see the record.
void ZUV_DL_DistLogger_initialize(ZUV_DL_DistLogger *self) {
    if (self == nullptr) {
        report("ZUV_DL_DistLogger_initialize", "ZUV_DL_DistLogger is NULL");
        return;
    }
    self->options = nullptr;
    self->ownsOptions = false;
    self->filterLevel.store(0, std::memory_order_relaxed);
    self->entities = nullptr;
    self->state = nullptr;
    // destroyLogger finalizes the cookie even when build stopped before makeState initialized it,
    // so it must not hold leftover bytes.
    std::memset(static_cast<void *>(&self->cookie), 0, sizeof self->cookie);
    self->stateHandle = DDS_HANDLE_NIL;
    self->writeThread = nullptr;
    self->queue = nullptr;
    self->device = nullptr;
    self->clock = nullptr;
    self->stateMutex = nullptr;
    self->initialStateMutex = nullptr;
    self->operational.store(false, std::memory_order_relaxed);
    self->takesCommands.store(false, std::memory_order_relaxed);
}

}  // extern "C"
