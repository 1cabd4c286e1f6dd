// The logger configuration singleton: life cycle, verbosity by category,
// service and facility, print formats, output selection and the LOGGING
// policy.  The core's advanced logger formats and writes the messages.
#include <strings.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_logging_policy.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"
#include "runtime/logger_private.h"
#include "runtime/monitoring_seam.h"

#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_CONFIG

// The state behind the public calls, held in one static instance. At most one of the two file
// pointers is set at a time, because each file setter clears the other. The demux exists before
// installation: init hands its devices to the advanced logger and then drops it.
struct QOLV_Config_Logger {
    // Atomic because installed() and the print format calls read the flags without taking a lock.
    std::atomic<uint32_t> flags{0};
    FILE *outputFile = nullptr;       // the application's, not owned
    FILE *namedOutputFile = nullptr;  // opened by set_output_file_name, owned
    QOLV_Config_DemuxLoggerDevice *demux = nullptr;
    ZUVOsapiSemaphore *semaphore = nullptr;  // clock changes; created by init
};

namespace {

// Set by init as its last step, once the advanced logger has a device and is installed. From then
// on the output calls talk to the advanced logger instead of recording devices in the demux.
constexpr uint32_t kFlagInstalled = 0x1;
// Marks that a print format has been written, by the application or by init. It stops init from
// replacing the format with a default and tells the getters to read the masks of both loggers.
constexpr uint32_t kFlagPrintFormatSet = 0x2;
// Passed as the first mask of each setBitmaps call, with every bit set, so that a verbosity is
// applied without selecting single submodules.
constexpr unsigned int kAllSubmodules = 0xffffffffu;
constexpr unsigned int kDefaultFormat = QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT;
constexpr unsigned int kDebugFormat = QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG;
// The bits print formats are made of; the core's masks also carry flags
// above them (such as the one saying the application set the mask).
constexpr unsigned int kPrintFormatBits = 0x3FFFu;

// Keeps the low 14 bits, so that flags stored above them do not leak into the public enum: a mask
// of 0x40003 comes back as 0x3.
QOLV_Config_LogPrintFormat printFormatOf(unsigned int mask) {
    return static_cast<QOLV_Config_LogPrintFormat>(mask & kPrintFormatBits);
}

// Static storage: the pointer handed out by get_instance stays valid for the whole process, and
// finalize resets the fields rather than freeing the record.
QOLV_Config_Logger gLogger;
// The core's global lock on this record guards the singleton's creation
// and the pre-initialised flag.
ZUVOsapiGlobalLock gGlobalLock = ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER;
// Says whether the advanced logger's pre-initialisation has succeeded. It is read and written with
// gGlobalLock held, and clearing it makes the next get_instance run the pre-initialisation again.
bool gAdvPreinitialized = false;

// Takes the global lock; false (logged) when it fails.
bool takeGlobalLock(const char *method) {
    int error = ZUVOsapiGlobalLock_lock(&gGlobalLock);
    if (error == 0) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE,
                             "take global mutex with error %#X (%s)", static_cast<unsigned int>(error),
                             "global lock failure");
    return false;
}

// The failure is returned as well as logged. get_instance and is_adv_initialized then report
// failure themselves, even if the work done under the lock went well.
bool giveGlobalLock(const char *method) {
    int error = ZUVOsapiGlobalLock_unlock(&gGlobalLock);
    if (error == 0) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                             "give global mutex with error %#X (%s)", static_cast<unsigned int>(error),
                             "global lock failure");
    return false;
}

// ---- Module rows ---------------------------------------------------------

struct Module {
    // Takes a submodule mask first and the instrumentation mask second; setModule relies on that
    // order.
    void (*set)(unsigned int, unsigned int);
    // Writes the masks through its two pointers. moduleMask wants the second one and passes null
    // for the first.
    void (*get)(unsigned int *, unsigned int *);
};
// Builds the pair of function pointers by pasting suffixes to a module prefix: QOLV_MODULE(DDSLog)
// becomes Module { DDSLog_setBitmaps, DDSLog_getBitmaps }. A module fits in these tables when it
// has both functions under one prefix.
#define QOLV_MODULE(M) \
    Module { M##_setBitmaps, M##_getBitmaps }

// Each of the arrays from here to kApi lists the modules of one category. A module added to an
// array is picked up by both the setters and the getters, since row() takes the length from the
// array type.
const Module kPlatform[] = {QOLV_MODULE(ZUVOsapiLog), QOLV_MODULE(ZUVClockLog), QOLV_MODULE(ADVLOGLog)};
const Module kCommunication[] = {QOLV_MODULE(ZUVXCdrLog),         QOLV_MODULE(ZUVCdrLog),   QOLV_MODULE(MIGLog),
                                 QOLV_MODULE(QOLV_Transport_Log), QOLV_MODULE(ZUVNetioLog), QOLV_MODULE(COMMENDLog),
                                 QOLV_MODULE(ZUVNetioCapLog),     QOLV_MODULE(ZAVKLog)};
const Module kDatabase[] = {QOLV_MODULE(ZUVEventLog), QOLV_MODULE(REDALog), QOLV_MODULE(DLDRIVERLog)};
const Module kEntities[] = {QOLV_MODULE(QOLV_WriterHistory_Log), QOLV_MODULE(PRESLog), QOLV_MODULE(DISCLog)};
const Module kApi[] = {QOLV_MODULE(VERSLog), QOLV_MODULE(DDSLog), QOLV_MODULE(ZUVXMLLog), QOLV_MODULE(PROPERTYLog),
                       QOLV_MODULE(ZUVJSONLog)};
// Kept out of the category rows because security verbosity lives in more places than a module: a
// category bitmap and the security event mask go with it.
const Module kSecurity = QOLV_MODULE(ZUV_Security_Log);

// Modules used by several service kinds at once. Setting the verbosity of one such kind therefore
// changes what the getter reports for the others: a value set for kind 2 also shows up when kind 3
// is read.
const Module kShared[] = {QOLV_MODULE(ZUVAppSupportLog), QOLV_MODULE(ZUVAppConfigLog), QOLV_MODULE(ZUVAppUtilityLog)};
const Module kService1 = QOLV_MODULE(ZUVRoutingServiceLog);
const Module kService2 = QOLV_MODULE(ZUVPersistenceServiceLog);
const Module kService4 = QOLV_MODULE(ZUVRecordingServiceLog);
const Module kService7 = QOLV_MODULE(ZUVQueuingServiceLog);
const Module kService8 = QOLV_MODULE(ZUVCollectorServiceLog);
const Module kService9 = QOLV_MODULE(ZUVCloudDiscoveryServiceLog);

// A view of one module array. The arrays differ in length, so the table needs pointer and count
// rather than the arrays themselves.
struct Row {
    const Module *modules;
    size_t count;
};
// Deduces N from the array argument, so the count cannot drift from the array: row(kApi) gives
// {kApi, 5}.
template <size_t N>
constexpr Row row(const Module (&m)[N]) {
    return Row{m, N};
}
// Indexed directly with the category constant in setCategory and categoryMask. The order must
// therefore follow the values of the platform, communication, database, entities and API
// categories; swapping two entries would silently exchange their verbosities.
const Row kModuleRows[] = {row(kPlatform), row(kCommunication), row(kDatabase), row(kEntities), row(kApi)};

void setModule(const Module &m, unsigned int verbosity) { m.set(kAllSubmodules, verbosity); }

// Reads back the instrumentation mask alone; the local starts at 0, which is the result if the
// module's getter writes nothing.
unsigned int moduleMask(const Module &m) {
    unsigned int instrumentation = 0;
    m.get(nullptr, &instrumentation);
    return instrumentation;
}

void setRow(const Row &r, unsigned int verbosity) {
    for (size_t i = 0; i < r.count; ++i) setModule(r.modules[i], verbosity);
}

// Joins the masks with OR, so a bit enabled in one module counts for the whole row. The result can
// exceed each single mask: modules at 3 and 4 give 7.
unsigned int rowMask(const Row &r) {
    unsigned int mask = 0;
    for (size_t i = 0; i < r.count; ++i) mask |= moduleMask(r.modules[i]);
    return mask;
}

// Rounds a mask down to 0, 3, 7, 15, 31 or 63, comparing it as a number and not bit by bit. For
// example 2 gives 0, 6 gives 3, 40 gives 31, and anything above 62 gives 63. A lone bit such as 32
// thus reads as 31 although its lower bits are clear.
unsigned int roundVerbosity(unsigned int mask) {
    if (mask > 62) return 63;
    if (mask > 30) return 31;
    if (mask > 14) return 15;
    if (mask > 6) return 7;
    if (mask > 2) return 3;
    return 0;
}

// Sets one category; false when the category is unknown.
bool setCategory(int category, unsigned int verbosity) {
    switch (category) {
        case QOLV_CONFIG_LOG_CATEGORY_PLATFORM:
        case QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION:
        case QOLV_CONFIG_LOG_CATEGORY_DATABASE:
        case QOLV_CONFIG_LOG_CATEGORY_ENTITIES:
        // The category value doubles as the row index, which holds for these five cases.
        case QOLV_CONFIG_LOG_CATEGORY_API: setRow(kModuleRows[category], verbosity); return true;
        case QOLV_CONFIG_LOG_CATEGORY_DISCOVERY:
            ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, verbosity);
            return true;
        case QOLV_CONFIG_LOG_CATEGORY_SECURITY:
            // Goes through the public setter so that the module, the category bitmap and the
            // security event mask change together. That setter takes no monitoring lock, so it can
            // be called from inside underMonitoringLock.
            QOLV_Config_Logger_set_security_instrumentation_mask(verbosity);
            return true;
        case QOLV_CONFIG_LOG_CATEGORY_USER: QOLV_Config_Logger_set_user_instrumentation_mask(verbosity); return true;
        case QOLV_CONFIG_LOG_CATEGORY_ALL:
            // Visits each category below ALL. The recursion is one level deep, because c never
            // reaches ALL itself.
            for (int c = QOLV_CONFIG_LOG_CATEGORY_PLATFORM; c < QOLV_CONFIG_LOG_CATEGORY_ALL; ++c) {
                setCategory(c, verbosity);
            }
            return true;
        default: return false;
    }
}

// The unrounded mask of a category 0..7.
unsigned int categoryMask(int category) {
    // The default case indexes kModuleRows without a check, so the caller must have ruled out ALL
    // and out-of-range values. get_verbosity_by_category tests the range first, and get_verbosity
    // loops over valid categories.
    switch (category) {
        case QOLV_CONFIG_LOG_CATEGORY_DISCOVERY: return ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_DISCOVERY);
        case QOLV_CONFIG_LOG_CATEGORY_SECURITY: return QOLV_Config_Logger_get_security_instrumentation_mask();
        case QOLV_CONFIG_LOG_CATEGORY_USER: return ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_USER);
        default: return rowMask(kModuleRows[category]);
    }
}

// Service kinds: the modules set, and the modules read back.
struct Service {
    const Module *extra;  // the service's own module, or null
    bool shared;          // also the three shared modules
    // Separate from shared because of kind 4: setting it writes the shared modules too, but
    // reading it reports its own module alone.
    bool readSharedBack;
};

// Fills out and returns true for the known kinds. Other values, such as 5 and 6, leave out
// untouched and return false. The generic service has no entry here: both callers deal with it
// before the lookup.
bool lookUpService(int kind, Service *out) {
    switch (kind) {
        case 1: *out = {&kService1, false, false}; return true;
        case 2: *out = {&kService2, true, true}; return true;
        // Has no module of its own, so its verbosity is held entirely by the shared modules.
        case 3: *out = {nullptr, true, true}; return true;
        case 4: *out = {&kService4, true, false}; return true;
        case 7: *out = {&kService7, false, false}; return true;
        case 8: *out = {&kService8, true, true}; return true;
        case 9: *out = {&kService9, true, true}; return true;
        default: return false;
    }
}

// Runs a verbosity change under the monitoring event lock of concurrency
// index 0 and tells monitoring about it when the lock was taken.
template <typename Change>
void underMonitoringLock(const char *method, bool notify, Change change) {
    // There are three outcomes. With the lock taken, the change is made and reported. With
    // monitoring disabled, the change is made quietly. With any other result the failure is logged
    // and the change is still made, so a monitoring problem does not stop the application from
    // setting verbosity.
    int lock = ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_EVENT, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, nullptr);
    bool taken = lock == ZUV_MONITORING_LOCK_OK;
    if (!taken && lock != ZUV_MONITORING_LOCK_DISABLED) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE,
                                 "Taking Monitoring event metric lock with concurrency index %u", 0u);
    }
    // The callback returns false when it rejected its argument; monitoring is then not told, since
    // nothing changed.
    bool changed = change();
    // Without the lock there is nothing to give back, and monitoring is not notified either.
    if (!taken) return;
    // Notified before the lock is given back, so the notification belongs to the change just made
    // under it.
    if (changed && notify) ZUV_Monitoring_notify_logging_collection_change();
    if (ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_EVENT, 0, DDS_BOOLEAN_TRUE) != ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                                 "Giving Monitoring event metric lock with concurrency index %u", 0u);
    }
}

// Guards the public calls that take the logger: null is logged as a bad parameter and the caller
// returns its own failure value.
bool checkSelf(const QOLV_Config_Logger *self, const char *method) {
    if (self != nullptr) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return false;
}

// Takes no lock, so it is cheap enough for the fast path in get_instance. Both init and finalize
// decide by it which half of their work applies.
bool installed() { return (gLogger.flags & kFlagInstalled) != 0; }

// The message hook is needed while the logger is not installed and the
// application chose a file or a device.
void refreshHook() {
    (void)ADVLOGLogger_takeLockForReading();
    // The three pointers are read under the read lock because the setters change them under the
    // write lock. The installed state is not tested here: the file setters check it first, and
    // finalize calls this after clearing the flags.
    bool needed = gLogger.demux != nullptr || gLogger.outputFile != nullptr || gLogger.namedOutputFile != nullptr;
    // Registering null takes the hook out again, for example after the last device was removed and
    // no file is set.
    ZUVLog_registerOnMessageMethod(needed ? QOLV_Config_Logger_print : nullptr);
    (void)ADVLOGLogger_giveLockForReading();
}

// Makes file (or standard output for null) the installed logger's device.
// False when the advanced logger refuses it.  Failing to clear the other
// built-in device is logged: the new device is in place all the same.
bool installBuiltinDevice(FILE *file, const char *method) {
    // In both branches the new device is put in place before the other one is cleared. If the
    // first step fails the function returns with the previous output untouched.
    if (file != nullptr) {
        if (!ADVLOGLogger_setDeviceBuiltinFile(file, 0x7FFFFFFF, 0, 0)) return false;
        if (!ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_STDIO, nullptr)) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", "Stdio device to NULL\n");
        }
        return true;
    }
    if (!ADVLOGLogger_setDeviceBuiltinStdio()) return false;
    if (!ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_FILE, nullptr)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", "File device to NULL\n");
    }
    return true;
}

// Writes the same mask to the advanced logger and to the classic log, because the getters later
// combine bits from both. The flag tells init that a format is already in place.
void writePrintFormat(unsigned int format) {
    ADVLOGLogger_setPrintMask(format);
    ZUVLog_setPrintMask(format);
    gLogger.flags |= kFlagPrintFormatSet;
}

// Takes the advanced logger's write lock, which guards the demultiplexing
// device: its creation, its devices and its release.
bool takeWriteLock(const char *method) {
    // A failure is logged here, so callers just return or mark their own result.
    if (ADVLOGLogger_takeLockForWriting()) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "ADVLOGLogger write lock");
    return false;
}

// Closes and drops the demultiplexing device under the write lock (which
// the caller may already hold).
bool dropDemux(const char *method) {
    if (!takeWriteLock(method)) return false;
    // The pointer is cleared before the device is closed, so the record does not refer to a device
    // being torn down. Finding no device counts as success; false means the lock could not be
    // taken.
    QOLV_Config_DemuxLoggerDevice *demux = gLogger.demux;
    gLogger.demux = nullptr;
    if (demux != nullptr) QOLV_Config_DemuxLoggerDevice_close(&demux->parent);
    (void)ADVLOGLogger_giveLockForWriting();
    return true;
}

}  // namespace

extern "C" {

// ---- Life cycle ------------------------------------------------------------

QOLV_Config_Logger *QOLV_Config_Logger_get_instanceI(void) { return &gLogger; }

// Does not record its success: get_instance sets gAdvPreinitialized after calling it with the
// global lock held. A direct call therefore does not keep get_instance from running it again.
DDS_Boolean QOLV_Config_Logger_preinit(void) {
    if (!ADVLOGLogger_preinit()) {
        DDSLog_exception(SUBMODULE, "QOLV_Config_Logger_preinit", ZUV_LOG_INIT_FAILURE_s, "ADVLOGLogger pre");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Returns the singleton, pre-initialising the advanced logger on first use. After installation it
// returns without a lock; before that each call takes the global lock to look at the flag. Null
// means the lock or the pre-initialisation failed.
QOLV_Config_Logger *QOLV_Config_Logger_get_instance(void) {
    static const char *const METHOD = "QOLV_Config_Logger_get_instance";
    if (installed()) return &gLogger;
    if (!takeGlobalLock(METHOD)) return nullptr;
    QOLV_Config_Logger *result = &gLogger;
    if (!gAdvPreinitialized) {
        // On failure the flag stays false, so a later call tries again instead of handing out a
        // logger whose core is not ready.
        if (QOLV_Config_Logger_preinit()) {
            gAdvPreinitialized = true;
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "logger");
            result = nullptr;
        }
    }
    if (!giveGlobalLock(METHOD)) return nullptr;
    return result;
}

// Brings the logger from recording settings to installed. The steps run in order: mutex, advanced
// logger, print formats, output device, installation. Nothing is returned, so a caller learns of a
// failure from the log or from is_initialized. Calling it again once installed has no effect.
void QOLV_Config_Logger_init(REDAWorkerFactory *workerFactory, const QOLV_Config_LoggerWorkerHooks *hooks,
                             ZUVClock *clock, ZUVOsapiThreadTssFactory *tssFactory) {
    static const char *const METHOD = "QOLV_Config_Logger_init";
    QOLV_Config_Logger *self = QOLV_Config_Logger_get_instance();
    if (self == nullptr || installed()) return;
    // A mutex left by an earlier attempt that did not finish is reused, so repeated calls do not
    // create a second one.
    if (self->semaphore == nullptr) {
        self->semaphore = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
        if (self->semaphore == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_CREATE_FAILURE_s, "logger mutex");
            return;
        }
    }
    // Value-initialised, so without hooks the advanced logger receives a structure whose members
    // are all null.
    ADVLOGWorkerCallbacks callbacks{};
    if (hooks != nullptr) {
        callbacks = ADVLOGWorkerCallbacks{hooks->context, hooks->get_worker, hooks->create_worker,
                                          hooks->destroy_worker, hooks->associate_worker};
    }
    // Turns false at the first failed step and makes the later ones be skipped. The function still
    // runs on to its end, because the write lock may have to be given back.
    bool install = true;
    if (!ADVLOGLogger_init(workerFactory, &callbacks, clock, tssFactory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "ADVLOGLogger");
        install = false;
    }
    // A format written before init wins. Otherwise the classic mask is kept if it carries the
    // user-set flag, and the default format is used if it does not.
    if (install && (self->flags & kFlagPrintFormatSet) == 0) {
        unsigned int classic = ZUVLog_getPrintMask();
        bool userSet = (classic & ZUV_LOG_PRINT_MASK_USER_SET) != 0;
        unsigned int format = userSet ? classic : kDefaultFormat;
        // Level 0 gets the debug bits on top of whatever was chosen: a user-set mask keeps its own
        // bits and gains those of kDebugFormat, while without one the debug format is used alone.
        // get_print_format_by_log_level applies the same rule for fatal errors.
        unsigned int level0 = userSet ? (classic | kDebugFormat) : kDebugFormat;
        writePrintFormat(format);
        ADVLOGLogger_setPrintMaskByLogLevel(level0, 0);
        ZUVLog_setPrintMaskByLogLevel(level0, 0);
    }
    // Held from the first look at the demux until the output is chosen, so that a concurrent
    // set_output_deviceI cannot add or remove a device during the handover.
    bool demuxLocked = install && takeWriteLock(METHOD);
    if (install && !demuxLocked) {
        install = false;
    } else if (install) {
        // Devices set before init take precedence over a file, and a file over standard output.
        // print follows the same order between devices and files.
        if (self->demux != nullptr) {
            if (!QOLV_Config_DemuxLoggerDevice_createAdvLogDevices(self->demux)) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                         "ADVLogger external devices\n");
                install = false;
            } else {
                // The advanced logger now has the devices, so the demux has no further use.
                // dropDemux takes the write lock a second time while this function holds it.
                install = dropDemux(METHOD);
            }
        } else if (FILE *file = self->outputFile != nullptr ? self->outputFile : self->namedOutputFile) {
            if (!ADVLOGLogger_setDeviceBuiltinFile(file, 0x7FFFFFFF, 0, 0)) {
                DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "built-in file logger device");
                install = false;
            }
        } else if (!ADVLOGLogger_setDeviceBuiltinStdio()) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "built-in STDIO logger device");
            install = false;
        }
    }
    // Tests demuxLocked and not install, since install may have turned false after the lock was
    // taken.
    if (demuxLocked) (void)ADVLOGLogger_giveLockForWriting();
    if (install) {
        (void)ADVLOGLogger_install();
        // Set after the installation, so code that sees the flag may use the installed path.
        self->flags |= kFlagInstalled;
    }
    if (ZUVLog_g_enable_backtrace_upon_sigsegv != 0) {
        DDSLog_local(SUBMODULE, METHOD, DDS_LOG_UNSUPPORTED_s, "enable Backtrace support");
    } else {
        DDSLog_local(SUBMODULE, METHOD, DDS_LOG_DEBUG_s,
                     "backtrace support is disabled, you can enable it by setting the property "
                     "dds.participant.enable_backtrace_upon_sigsegv");
    }
}

// Clears the pre-initialisation record, so that the next get_instance starts again from the
// beginning. If the lock fails, the flag keeps its value.
void QOLV_Config_Logger_Globals_finalize(void) {
    static const char *const METHOD = "QOLV_Config_Logger_Globals_finalize";
    if (!takeGlobalLock(METHOD)) return;
    gAdvPreinitialized = false;
    giveGlobalLock(METHOD);
}

// Undoes init and also works for a logger that was never installed, where it drops the demux
// instead. Once it has run to its end the flags are 0, and init can be called again.
void QOLV_Config_Logger_finalize(REDAWorker *worker) {
    static const char *const METHOD = "QOLV_Config_Logger_finalize";
    QOLV_Config_Logger *self = QOLV_Config_Logger_get_instance();
    if (self == nullptr) return;
    if (self->semaphore != nullptr) {
        ZUVOsapiSemaphore_delete(self->semaphore);
        // set_clock takes a null semaphore to mean that no locking is needed, so the pointer must
        // not be left pointing at the deleted one.
        self->semaphore = nullptr;
    }
    ADVLOGLogger_disableFunctionHistorySupport();
    if (self->namedOutputFile != nullptr) {
        // The hook goes first, then the write lock. print uses the file under the read lock, so no
        // message is being written to the file while it is closed. An application's own file is
        // not closed here, since the logger does not own it.
        ZUVLog_registerOnMessageMethod(nullptr);
        if (ADVLOGLogger_takeLockForWriting()) {
            // The file may be the installed file device: take it out first.
            if (installed()) (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_FILE, nullptr);
            std::fclose(self->namedOutputFile);
            self->namedOutputFile = nullptr;
            (void)ADVLOGLogger_giveLockForWriting();
        }
    }
    if (installed()) {
        ADVLOGLogger_uninstall();
        // The worker is not passed on; it decides whether the teardown continues. With null the
        // flags stay set, so installed() still answers true afterwards.
        if (worker == nullptr) return;
        ADVLOGLogger_finalize(nullptr);
        // Nothing is closed here: a successful init has already dropped the demux.
        self->demux = nullptr;
    } else if (!dropDemux(METHOD)) {
        return;
    }
    // Clears both flags. Besides ending the installed state, this lets the next init choose the
    // print formats afresh.
    self->flags = 0;
    // The application's output file is still recorded at this point. If there is one, the hook is
    // registered again and messages keep going to it through print.
    refreshHook();
    QOLV_Config_Logger_Globals_finalize();
}

// Counterpart of the pre-initialisation done in get_instance: undoes the advanced logger's part,
// then clears the flag that records it.
void QOLV_Config_Logger_finalize_preinit(void) {
    ADVLOGLogger_finalize_preinit();
    QOLV_Config_Logger_Globals_finalize();
}

DDS_Boolean QOLV_Config_Logger_is_initialized(void) { return installed() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

// Reads the flag directly instead of calling get_instance, which would pre-initialise the logger
// as a side effect of asking. A lock failure is answered with false.
DDS_Boolean QOLV_Config_Logger_is_adv_initialized(void) {
    static const char *const METHOD = "QOLV_Config_Logger_is_adv_initialized";
    if (!takeGlobalLock(METHOD)) return DDS_BOOLEAN_FALSE;
    bool preinitialized = gAdvPreinitialized;
    if (!giveGlobalLock(METHOD)) return DDS_BOOLEAN_FALSE;
    return preinitialized ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean QOLV_Config_Logger_set_clock(ZUVClock *clock) {
    static const char *const METHOD = "QOLV_Config_Logger_set_clock";
    // Before init there is no semaphore and no installation to race with.
    ZUVOsapiSemaphore *semaphore = gLogger.semaphore;
    // Bounds the wait for the mutex. If it cannot be taken in that time, the call fails and the
    // clock is left as it was.
    const ZUVNtpTime timeout{2, 0};
    if (semaphore != nullptr && ZUVOsapiSemaphore_take(semaphore, &timeout) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "logger mutex");
        return DDS_BOOLEAN_FALSE;
    }
    ZUVBoolean ok = ADVLOGLogger_setClock(clock);
    // A failure to give the mutex back is reported as false even if the clock itself was changed
    // just before.
    if (semaphore != nullptr && ZUVOsapiSemaphore_give(semaphore) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "logger mutex");
        return DDS_BOOLEAN_FALSE;
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Logs that the feature is not supported and returns false; no state changes.
DDS_Boolean QOLV_Config_Logger_enableFunctionHistory(void) {
    DDSLog_exceptionTemplate(SUBMODULE, "QOLV_Config_Logger_enableFunctionHistory", ZUV_LOG_NOT_SUPPORTED_TEMPLATE,
                             "%s", "Function History feature");
    return DDS_BOOLEAN_FALSE;
}

// ---- Verbosity ---------------------------------------------------------------

void QOLV_Config_Logger_set_every_category_verbosityI(unsigned int verbosity) {
    // Needs no logger pointer, so it can be used before an instance was asked for. Lock failures
    // are logged under the name passed here, not under this function's own.
    underMonitoringLock("DDSLog_setDependencyInstrumentationMask", true,
                        [&] { return setCategory(QOLV_CONFIG_LOG_CATEGORY_ALL, verbosity); });
}

// The null check is left to the function it calls, so a bad pointer is logged under that
// function's name.
void QOLV_Config_Logger_set_verbosity(QOLV_Config_Logger *self, QOLV_Config_LogVerbosity verbosity) {
    QOLV_Config_Logger_set_verbosity_by_category(self, QOLV_CONFIG_LOG_CATEGORY_ALL, verbosity);
}

void QOLV_Config_Logger_set_verbosity_by_category(QOLV_Config_Logger *self, QOLV_Config_LogCategory category,
                                                  QOLV_Config_LogVerbosity verbosity) {
    static const char *const METHOD = "QOLV_Config_Logger_set_verbosity_by_category";
    if (!checkSelf(self, METHOD)) return;
    // The callback's result decides about the notification: an unknown category is logged and
    // returns false, so monitoring is not told of a change that did not happen.
    underMonitoringLock(METHOD, true, [&] {
        if (setCategory(category, static_cast<unsigned int>(verbosity))) return true;
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "category");
        return false;
    });
}

QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity_by_category(QOLV_Config_Logger *self,
                                                                      QOLV_Config_LogCategory category) {
    static const char *const METHOD = "QOLV_Config_Logger_get_verbosity_by_category";
    if (!checkSelf(self, METHOD)) return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
    // This check is what makes the table lookup in categoryMask valid. ALL is refused as well;
    // get_verbosity answers for all categories together.
    if (category < QOLV_CONFIG_LOG_CATEGORY_PLATFORM || category >= QOLV_CONFIG_LOG_CATEGORY_ALL) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "category");
        return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
    }
    // The result is rounded down, so a mask set to a value between the steps reads back lower: 5
    // is reported as 3.
    return static_cast<QOLV_Config_LogVerbosity>(roundVerbosity(categoryMask(category)));
}

// Reports the most verbose category: categories at 3, 7 and 0 give 7. Each mask is rounded before
// the comparison, so masks of different categories are not merged into a value that none of them
// has.
QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity(QOLV_Config_Logger *self) {
    if (!checkSelf(self, "QOLV_Config_Logger_get_verbosity")) return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
    unsigned int largest = 0;
    for (int c = QOLV_CONFIG_LOG_CATEGORY_PLATFORM; c < QOLV_CONFIG_LOG_CATEGORY_ALL; ++c) {
        unsigned int v = roundVerbosity(categoryMask(c));
        if (v > largest) largest = v;
    }
    return static_cast<QOLV_Config_LogVerbosity>(largest);
}

void QOLV_Config_Logger_set_verbosity_by_service(QOLV_Config_Logger *self, DDS_Long kind,
                                                 QOLV_Config_LogVerbosity verbosity) {
    static const char *const METHOD = "QOLV_Config_Logger_set_verbosity_by_service";
    if (!checkSelf(self, METHOD)) return;
    underMonitoringLock(METHOD, true, [&] {
        auto v = static_cast<unsigned int>(verbosity);
        // The generic service is held in one bitmap of the log core, outside the module tables, so
        // it returns before the lookup.
        if (kind == QOLV_CONFIG_LOG_SERVICE_GENERIC) {
            ZUVLog_setServiceBitmap(v);
            return true;
        }
        Service service{};
        if (!lookUpService(kind, &service)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "service");
            return false;
        }
        // Kinds 1 and 7 skip this step and touch their own module alone.
        if (service.shared) {
            for (const Module &m : kShared) setModule(m, v);
        }
        if (service.extra != nullptr) setModule(*service.extra, v);
        return true;
    });
}

// Joins the masks of the modules that are read back for this kind and rounds the result. An
// unknown kind is logged and answered with SILENT, the same value a silent service gives.
QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity_by_service(QOLV_Config_Logger *self, DDS_Long kind) {
    static const char *const METHOD = "QOLV_Config_Logger_get_verbosity_by_service";
    if (!checkSelf(self, METHOD)) return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
    unsigned int mask = 0;
    if (kind == QOLV_CONFIG_LOG_SERVICE_GENERIC) {
        mask = ZUVLog_getServiceBitmap();
    } else {
        Service service{};
        if (!lookUpService(kind, &service)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "service");
            return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
        }
        if (service.readSharedBack) {
            for (const Module &m : kShared) mask |= moduleMask(m);
        }
        if (service.extra != nullptr) mask |= moduleMask(*service.extra);
    }
    return static_cast<QOLV_Config_LogVerbosity>(roundVerbosity(mask));
}

// The public form: changes made through it are reported to monitoring.
void QOLV_Config_Logger_set_verbosity_by_facility(QOLV_Config_Logger *self, DDS_Long facility, DDS_UnsignedLong mask) {
    QOLV_Config_Logger_set_verbosity_by_facilityI(self, facility, mask, DDS_BOOLEAN_TRUE);
}

// The mask is stored as given, without rounding. With notify at 0 the change is still made under
// the monitoring lock, but monitoring is not told about it.
void QOLV_Config_Logger_set_verbosity_by_facilityI(QOLV_Config_Logger *self, DDS_Long facility, DDS_UnsignedLong mask,
                                                   DDS_Boolean notify) {
    static const char *const METHOD = "QOLV_Config_Logger_set_verbosity_by_facility";
    if (!checkSelf(self, METHOD)) return;
    underMonitoringLock(METHOD, notify != 0, [&] {
        switch (facility) {
            case QOLV_CONFIG_SYSLOG_FACILITY_USER:
                ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_USER, mask);
                return true;
            case QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT:
                ZUVLog_g_securityEventInstrumentationMask = mask;
                return true;
            case QOLV_CONFIG_SYSLOG_FACILITY_SERVICE: ZUVLog_setServiceBitmap(mask); return true;
            case QOLV_CONFIG_SYSLOG_FACILITY_MIDDLEWARE:
                // The middleware facility covers the five rows, discovery, and the security module
                // with its category bitmap. It leaves the security event mask alone, because that
                // has a facility of its own, whereas setting the security category changes all
                // three security places.
                for (const Row &r : kModuleRows) setRow(r, mask);
                ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, mask);
                setModule(kSecurity, mask);
                ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_SECURITY, mask);
                return true;
            default: DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "facility"); return false;
        }
    });
}

// The user facility is rounded, the security event and service facilities return their masks as
// stored, and the middleware facility combines several sources. Returns 0 for a null logger or an
// unknown facility, which is also what a silent facility gives.
DDS_UnsignedLong QOLV_Config_Logger_get_verbosity_by_facility(QOLV_Config_Logger *self, DDS_Long facility) {
    static const char *const METHOD = "QOLV_Config_Logger_get_verbosity_by_facility";
    if (!checkSelf(self, METHOD)) return 0;
    switch (facility) {
        case QOLV_CONFIG_SYSLOG_FACILITY_USER:
            return roundVerbosity(ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_USER));
        case QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT: return ZUVLog_g_securityEventInstrumentationMask;
        case QOLV_CONFIG_SYSLOG_FACILITY_SERVICE: return ZUVLog_getServiceBitmap();
        case QOLV_CONFIG_SYSLOG_FACILITY_MIDDLEWARE: {
            unsigned int largest = 0;
            for (const Row &r : kModuleRows) {
                // Unlike a single mask for all modules, this rounds row by row and keeps the
                // largest: rows at 3 and 4 each give 3, where merging them first would give 7.
                unsigned int v = roundVerbosity(rowMask(r));
                if (v > largest) largest = v;
            }
            unsigned int discovery = roundVerbosity(ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_DISCOVERY));
            if (discovery > largest) largest = discovery;
            // The security mask enters the comparison unrounded, so the result need not be one of
            // the rounded steps: with the other parts at 7 and security at 10, the result is 10.
            unsigned int security = ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_SECURITY) | moduleMask(kSecurity);
            return security > largest ? security : largest;
        }
        default: DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "facility"); return 0;
    }
}

// Writes the three places that the matching getter joins. It neither takes the monitoring lock nor
// notifies; callers who need that go through the category setter.
void QOLV_Config_Logger_set_security_instrumentation_mask(DDS_UnsignedLong mask) {
    setModule(kSecurity, mask);
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_SECURITY, mask);
    ZUVLog_g_securityEventInstrumentationMask = mask;
}

void QOLV_Config_Logger_set_user_instrumentation_mask(DDS_UnsignedLong mask) {
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_USER, mask);
}

// The OR means that a bit set in one of the three places shows up. After setting 5 here and then
// 16 for the security event facility, the result is 21.
DDS_UnsignedLong QOLV_Config_Logger_get_security_instrumentation_mask(void) {
    return ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_SECURITY) | moduleMask(kSecurity) |
           ZUVLog_g_securityEventInstrumentationMask;
}

// ---- Print format -------------------------------------------------------------

DDS_Boolean QOLV_Config_Logger_set_print_format(QOLV_Config_Logger *self, QOLV_Config_LogPrintFormat format) {
    if (!checkSelf(self, "QOLV_Config_Logger_set_print_format")) return DDS_BOOLEAN_FALSE;
    // The whole value is written to both loggers, without cutting it to the print format bits; the
    // cut is made on reading.
    writePrintFormat(static_cast<unsigned int>(format));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QOLV_Config_Logger_set_print_format_by_log_level(QOLV_Config_Logger *self,
                                                             QOLV_Config_LogPrintFormat format,
                                                             QOLV_Config_LogLevel level) {
    if (!checkSelf(self, "QOLV_Config_Logger_set_print_format_by_log_level")) return DDS_BOOLEAN_FALSE;
    ADVLOGLogger_setPrintMaskByLogLevel(static_cast<unsigned int>(format), level);
    ZUVLog_setPrintMaskByLogLevel(static_cast<unsigned int>(format), level);
    // Setting a single level is enough to raise the flag, so a later init leaves the formats of
    // the other levels alone too, including the debug bits it would have added to level 0.
    self->flags |= kFlagPrintFormatSet;
    return DDS_BOOLEAN_TRUE;
}

QOLV_Config_LogPrintFormat QOLV_Config_Logger_get_print_format(QOLV_Config_Logger *self) {
    if (!checkSelf(self, "QOLV_Config_Logger_get_print_format")) return QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT;
    unsigned int classic = ZUVLog_getPrintMask();
    // Once a format was written, each logger is the source for its own part of the bits: the
    // advanced mask supplies the advanced bits and the classic mask the rest.
    if ((self->flags & kFlagPrintFormatSet) != 0) {
        return printFormatOf((ADVLOGLogger_getPrintMask() & ZUV_LOG_PRINT_MASK_ADVANCED_BITS) |
                             (classic & ZUV_LOG_PRINT_MASK_CLASSIC_BITS));
    }
    // Nothing was written yet, so this answers with the same choice init would make.
    return printFormatOf((classic & ZUV_LOG_PRINT_MASK_USER_SET) != 0 ? classic : kDefaultFormat);
}

QOLV_Config_LogPrintFormat QOLV_Config_Logger_get_print_format_by_log_level(QOLV_Config_Logger *self,
                                                                            QOLV_Config_LogLevel level) {
    // Worked out before the null check, so that a call without a logger still returns a format
    // suited to the level.
    unsigned int fallback = level == QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR ? kDebugFormat : kDefaultFormat;
    if (!checkSelf(self, "QOLV_Config_Logger_get_print_format_by_log_level")) {
        return printFormatOf(fallback);
    }
    unsigned int classic = ZUVLog_getPrintMaskByLogLevel(level);
    if ((self->flags & kFlagPrintFormatSet) != 0) {
        return printFormatOf((ADVLOGLogger_getPrintMaskByLogLevel(level) & ZUV_LOG_PRINT_MASK_ADVANCED_BITS) |
                             (classic & ZUV_LOG_PRINT_MASK_CLASSIC_BITS));
    }
    if ((classic & ZUV_LOG_PRINT_MASK_USER_SET) != 0) {
        // Adds the debug bits for fatal errors, as init does for level 0 when the user-set flag is
        // present.
        if (level == QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR) classic |= kDebugFormat;
        return printFormatOf(classic);
    }
    return printFormatOf(fallback);
}

// ---- Output -------------------------------------------------------------------

int QOLV_Config_Logger_print(int level, unsigned int module, unsigned int coreValue, int facility, const char *text) {
    // The hook that refreshHook registers with the core. It returns the number of characters
    // written, or 0 when there is no text or no output. The read lock is held while the device or
    // file is in use, which keeps the setters from closing it underneath.
    if (text == nullptr) return 0;
    int written = 0;
    (void)ADVLOGLogger_takeLockForReading();
    if (gLogger.demux != nullptr) {
        // Lives on the stack, so a device may use it during the write call but must not keep its
        // address.
        QOLV_Config_LogMessage message{};
        ZUVNtpTime now{};
        ZUVOsapi_getSystemTime(&now);
        QOLV_Config_Logger_fillMessageI(&message, text, level, module, coreValue, facility, &now);
        QOLV_Config_DemuxLoggerDevice_write(&gLogger.demux->parent, &message);
        // Reports the full text length whatever the devices did with the message.
        written = static_cast<int>(std::strlen(text));
    } else if (FILE *file = gLogger.outputFile != nullptr ? gLogger.outputFile : gLogger.namedOutputFile) {
        // The text is an argument and not the format, so percent signs in a message are printed as
        // they are. On an output error the negative result of fprintf is returned.
        written = std::fprintf(file, "%s", text);
        // Flushed after each message, so that it does not wait in the stdio buffer if the process
        // ends abruptly.
        std::fflush(file);
    }
    (void)ADVLOGLogger_giveLockForReading();
    return written;
}

// Returns the application's own file. After set_output_file_name the result is null, because the
// file opened by name belongs to the logger.
FILE *QOLV_Config_Logger_get_output_file(QOLV_Config_Logger *self) {
    if (!checkSelf(self, "QOLV_Config_Logger_get_output_file")) return nullptr;
    return self->outputFile;
}

// Null returns the output to standard output. The file stays the application's: it must remain
// open for as long as it is set here.
DDS_Boolean QOLV_Config_Logger_set_output_file(QOLV_Config_Logger *self, FILE *file) {
    static const char *const METHOD = "QOLV_Config_Logger_set_output_file";
    if (!checkSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // Switching the installed device comes before the old named file is closed below, so the
    // device does not point at a closed file. Before installation there is nothing to switch and
    // the file is just recorded.
    if (self->demux == nullptr && installed() && !installBuiltinDevice(file, METHOD)) {
        return DDS_BOOLEAN_FALSE;
    }
    // The device now writes to the file (or standard output): record it.
    if (!ADVLOGLogger_takeLockForWriting()) return DDS_BOOLEAN_FALSE;
    if (self->namedOutputFile != nullptr) {
        std::fclose(self->namedOutputFile);
        self->namedOutputFile = nullptr;
    }
    self->outputFile = file;
    (void)ADVLOGLogger_giveLockForWriting();
    // Before installation messages arrive through the hook, so it has to be registered or removed
    // to match the new choice.
    if (!installed()) refreshHook();
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QOLV_Config_Logger_set_output_file_name(QOLV_Config_Logger *self, const char *fileName) {
    static const char *const METHOD = "QOLV_Config_Logger_set_output_file_name";
    if (!checkSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    FILE *file = nullptr;
    if (fileName != nullptr) {
        // Opened before the current output is touched, so a wrong name leaves the logger writing
        // where it did. Append mode keeps what the file already holds.
        file = std::fopen(fileName, "a");
        if (file == nullptr) {
            // Saved at once, because later library calls may overwrite errno.
            int error = errno;
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, "'%s': %s", fileName,
                                     std::strerror(error));
            return DDS_BOOLEAN_FALSE;
        }
    }
    if (self->demux == nullptr && installed() && !installBuiltinDevice(file, METHOD)) {
        // The record does not own the new file yet, so it has to be closed here.
        if (file != nullptr) std::fclose(file);
        return DDS_BOOLEAN_FALSE;
    }
    if (!ADVLOGLogger_takeLockForWriting()) {
        if (file != nullptr) std::fclose(file);
        return DDS_BOOLEAN_FALSE;
    }
    if (self->namedOutputFile != nullptr) std::fclose(self->namedOutputFile);
    // From here the record owns the file; the next change of file or finalize closes it.
    self->namedOutputFile = file;
    self->outputFile = nullptr;
    (void)ADVLOGLogger_giveLockForWriting();
    if (!installed()) refreshHook();
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QOLV_Config_Logger_set_output_device(QOLV_Config_Logger *self, QOLV_Config_LoggerDevice *device) {
    return QOLV_Config_Logger_set_output_deviceI(self, QOLV_CONFIG_LOGGER_DEVICE_SLOT_USER, device);
}

// Sets or, with a null device, removes the device of one slot. After installation it works on the
// advanced logger through an adapter; before that it keeps the devices in the demux until init
// hands them over.
DDS_Boolean QOLV_Config_Logger_set_output_deviceI(QOLV_Config_Logger *self, DDS_UnsignedLong slot,
                                                  QOLV_Config_LoggerDevice *device) {
    static const char *const METHOD = "QOLV_Config_Logger_set_output_device";
    if (!checkSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    if (installed()) {
        if (device != nullptr) {
            QOLV_Config_Logger_ADVLOGLoggerDevice_impl *adapter = QOLV_Config_Logger_createADVLOGLoggerDevice(device);
            if (adapter == nullptr) return DDS_BOOLEAN_FALSE;
            // If the slot refuses the adapter it is deleted here; the application's device is not
            // closed.
            if (!ADVLOGLogger_setDevice(static_cast<int>(slot), QOLV_Config_Logger_adapterAsDeviceI(adapter))) {
                QOLV_Config_Logger_ADVLOGLoggerDevice_delete(adapter);
                return DDS_BOOLEAN_FALSE;
            }
            // Done after the new device was accepted, so a refusal leaves the built-in output
            // working.
            ADVLOGLogger_resetStdioAndFileDevice();
            return DDS_BOOLEAN_TRUE;
        }
        // On removal the built-in output is restored first and the slot cleared second, so that
        // messages have somewhere to go in between. The file recorded earlier is used, or standard
        // output if there is none.
        FILE *file = self->outputFile != nullptr ? self->outputFile : self->namedOutputFile;
        if (!installBuiltinDevice(file, METHOD)) return DDS_BOOLEAN_FALSE;
        return ADVLOGLogger_setDevice(static_cast<int>(slot), nullptr) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // Before installation the devices live in the demultiplexing device:
    // its creation, every change and its count happen under the write lock,
    // so that concurrent changes and the logging threads see one record.
    if (!takeWriteLock(METHOD)) return DDS_BOOLEAN_FALSE;
    DDS_Boolean result = DDS_BOOLEAN_TRUE;
    if (device != nullptr) {
        // Created with the first device. If creation fails, the test on the next line stops before
        // using the null pointer.
        if (self->demux == nullptr) self->demux = QOLV_Config_DemuxLoggerDevice_new();
        result = self->demux != nullptr && QOLV_Config_DemuxLoggerDevice_addDevice(self->demux, device, slot)
                     ? DDS_BOOLEAN_TRUE
                     : DDS_BOOLEAN_FALSE;
    } else if (self->demux != nullptr) {
        QOLV_Config_DemuxLoggerDevice_unsetDevice(self->demux, slot);
    }
    // An empty demux must not stay, because print looks at it before the files and messages would
    // end there. This can happen after a removal, or when a newly created demux refused its first
    // device.
    if (self->demux != nullptr && QOLV_Config_DemuxLoggerDevice_getDeviceCount(self->demux) == 0 &&
        !dropDemux(METHOD) && device == nullptr) {
        result = DDS_BOOLEAN_FALSE;
    }
    refreshHook();
    (void)ADVLOGLogger_giveLockForWriting();
    return result;
}

QOLV_Config_LoggerDevice *QOLV_Config_Logger_get_output_device(QOLV_Config_Logger *self) {
    if (!checkSelf(self, "QOLV_Config_Logger_get_output_device")) return nullptr;
    if (installed()) {
        // The slot holds an adapter, so it is turned back into the device the application passed
        // in.
        return QOLV_Config_Logger_deviceOfAdapterI(ADVLOGLogger_getDevice(QOLV_CONFIG_LOGGER_DEVICE_SLOT_USER));
    }
    (void)ADVLOGLogger_takeLockForReading();
    QOLV_Config_LoggerDevice *device = self->demux != nullptr ? QOLV_Config_DemuxLoggerDevice_getDevice(
                                                                    self->demux, QOLV_CONFIG_LOGGER_DEVICE_SLOT_USER)
                                                              : nullptr;
    (void)ADVLOGLogger_giveLockForReading();
    return device;
}

DDS_Boolean QOLV_Config_Logger_set_output_file_set(QOLV_Config_Logger *self, const char *prefix, const char *suffix,
                                                   DDS_Long maxCapacity, DDS_Long maxFiles) {
    static const char *const METHOD = "QOLV_Config_Logger_set_output_file_set";
    if (!checkSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // All four empty means removing the file set. Any other combination has to be complete, as
    // checked below.
    if (prefix == nullptr && suffix == nullptr && maxCapacity == 0 && maxFiles == 0) {
        return QOLV_Config_Logger_set_output_deviceI(self, QOLV_CONFIG_LOGGER_DEVICE_SLOT_FILE_SET, nullptr);
    }
    // Names the first missing argument for the log, in the order of the parameters. Zero counts as
    // missing for the two limits; a negative value is passed on.
    const char *missing = prefix == nullptr   ? "file_preffix"
                          : suffix == nullptr ? "file_suffix"
                          : maxCapacity == 0  ? "max_capacity"
                          : maxFiles == 0     ? "max_files"
                                              : nullptr;
    if (missing != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, missing);
        return DDS_BOOLEAN_FALSE;
    }
    QOLV_Config_FileSetLoggerDevice *fileSet =
        QOLV_Config_FileSetLoggerDevice_new(prefix, suffix, maxCapacity, maxFiles, 1);
    if (fileSet == nullptr) return DDS_BOOLEAN_FALSE;
    // On success the device belongs to the slot. On failure it was not taken over, so it is closed
    // here, under the write lock that guards device changes.
    if (!QOLV_Config_Logger_set_output_deviceI(self, QOLV_CONFIG_LOGGER_DEVICE_SLOT_FILE_SET, &fileSet->parent)) {
        if (ADVLOGLogger_takeLockForWriting()) {
            QOLV_Config_FileSetLoggerDevice_close(&fileSet->parent);
            (void)ADVLOGLogger_giveLockForWriting();
        }
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Works on the singleton and ignores its first argument. Verbosity, print format and output are
// applied in that order, so when the output cannot be set, the first two have already changed.
DDS_Boolean QOLV_Config_Logger_configure_from_qos_policy(QOLV_Config_Logger *, const DDS_LoggingQosPolicy *policy) {
    static const char *const METHOD = "QOLV_Config_Logger_configure_from_qos_policy";
    if (policy == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_BOOLEAN_FALSE;
    }
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    QOLV_Config_Logger_set_verbosity_by_category(logger, policy->category, policy->verbosity);
    if (logger == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "print format");
        return DDS_BOOLEAN_FALSE;
    }
    writePrintFormat(static_cast<unsigned int>(policy->print_format));
    // A limit below 1 byte means one plain file: the file set is removed and output_file is opened
    // by name, with null selecting standard output. Otherwise output_file becomes the prefix of a
    // file set.
    if (policy->max_bytes_per_file < 1) {
        QOLV_Config_Logger_set_output_file_set(logger, nullptr, nullptr, 0, 0);
        // An output file that cannot be opened fails the configuration.
        return QOLV_Config_Logger_set_output_file_name(logger, policy->output_file);
    }
    // Closes a file opened by an earlier policy before the file set takes over.
    QOLV_Config_Logger_set_output_file_name(logger, nullptr);
    return QOLV_Config_Logger_set_output_file_set(logger, policy->output_file, policy->output_file_suffix,
                                                  policy->max_bytes_per_file, policy->max_files);
}

// ---- Syslog conversions ---------------------------------------------------------

QOLV_Config_SyslogLevel QOLV_Config_SyslogLevel_from_log_level(DDS_Long level) {
    // Both status levels become INFORMATIONAL, so converting there and back turns STATUS_REMOTE
    // into STATUS_LOCAL. Values without a case end as DEBUG.
    switch (level) {
        case QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR: return QOLV_CONFIG_SYSLOG_LEVEL_EMERGENCY;
        case QOLV_CONFIG_LOG_LEVEL_ERROR: return QOLV_CONFIG_SYSLOG_LEVEL_ERROR;
        case QOLV_CONFIG_LOG_LEVEL_WARNING: return QOLV_CONFIG_SYSLOG_LEVEL_WARNING;
        case QOLV_CONFIG_LOG_LEVEL_STATUS_LOCAL:
        case QOLV_CONFIG_LOG_LEVEL_STATUS_REMOTE: return QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL;
        default: return QOLV_CONFIG_SYSLOG_LEVEL_DEBUG;
    }
}

// The syslog scale is finer, so neighbouring levels are merged: ALERT, CRITICAL and ERROR all
// become ERROR. Unknown values are treated as DEBUG.
QOLV_Config_LogLevel QOLV_Config_LogLevel_from_syslog_level(DDS_Long level) {
    switch (level) {
        case QOLV_CONFIG_SYSLOG_LEVEL_EMERGENCY: return QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR;
        case QOLV_CONFIG_SYSLOG_LEVEL_ALERT:
        case QOLV_CONFIG_SYSLOG_LEVEL_CRITICAL:
        case QOLV_CONFIG_SYSLOG_LEVEL_ERROR: return QOLV_CONFIG_LOG_LEVEL_ERROR;
        case QOLV_CONFIG_SYSLOG_LEVEL_WARNING: return QOLV_CONFIG_LOG_LEVEL_WARNING;
        case QOLV_CONFIG_SYSLOG_LEVEL_NOTICE:
        case QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL: return QOLV_CONFIG_LOG_LEVEL_STATUS_LOCAL;
        default: return QOLV_CONFIG_LOG_LEVEL_DEBUG;
    }
}

// Compares with the exact constants. A raw mask that equals none of them is taken as DEBUG, so
// pass a verbosity from the getters and not an unrounded mask.
QOLV_Config_SyslogVerbosity QOLV_Config_SyslogVerbosity_from_log_verbosity(DDS_UnsignedLong verbosity) {
    switch (verbosity) {
        case QOLV_CONFIG_LOG_VERBOSITY_SILENT: return QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT;
        case QOLV_CONFIG_LOG_VERBOSITY_ERROR: return QOLV_CONFIG_SYSLOG_VERBOSITY_ERROR;
        case QOLV_CONFIG_LOG_VERBOSITY_WARNING: return QOLV_CONFIG_SYSLOG_VERBOSITY_WARNING;
        case QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL:
        case QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE: return QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL;
        default: return QOLV_CONFIG_SYSLOG_VERBOSITY_DEBUG;
    }
}

// EMERGENCY maps to ERROR here, whereas the level conversion above gives it FATAL_ERROR. NOTICE
// and INFORMATIONAL become STATUS_REMOTE, where the level conversion picks STATUS_LOCAL.
QOLV_Config_LogVerbosity QOLV_Config_LogVerbosity_from_syslog_verbosity(DDS_UnsignedLong verbosity) {
    switch (verbosity) {
        case QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT: return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
        case QOLV_CONFIG_SYSLOG_VERBOSITY_EMERGENCY:
        case QOLV_CONFIG_SYSLOG_VERBOSITY_ALERT:
        case QOLV_CONFIG_SYSLOG_VERBOSITY_CRITICAL:
        case QOLV_CONFIG_SYSLOG_VERBOSITY_ERROR: return QOLV_CONFIG_LOG_VERBOSITY_ERROR;
        case QOLV_CONFIG_SYSLOG_VERBOSITY_WARNING: return QOLV_CONFIG_LOG_VERBOSITY_WARNING;
        case QOLV_CONFIG_SYSLOG_VERBOSITY_NOTICE:
        case QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL: return QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE;
        default: return QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL;
    }
}

// On failure out is left untouched, so a caller can preset a default and ignore the result.
DDS_Boolean QOLV_Config_SyslogVerbosity_from_string(QOLV_Config_SyslogVerbosity *out, const char *text) {
    static const struct {
        const char *name;
        QOLV_Config_SyslogVerbosity value;
    } kNames[] = {
        {"SILENT", QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT}, {"EMERGENCY", QOLV_CONFIG_SYSLOG_VERBOSITY_EMERGENCY},
        {"ALERT", QOLV_CONFIG_SYSLOG_VERBOSITY_ALERT},   {"CRITICAL", QOLV_CONFIG_SYSLOG_VERBOSITY_CRITICAL},
        {"ERROR", QOLV_CONFIG_SYSLOG_VERBOSITY_ERROR},   {"WARNING", QOLV_CONFIG_SYSLOG_VERBOSITY_WARNING},
        {"NOTICE", QOLV_CONFIG_SYSLOG_VERBOSITY_NOTICE}, {"INFORMATIONAL", QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL},
        {"DEBUG", QOLV_CONFIG_SYSLOG_VERBOSITY_DEBUG}};
    if (out != nullptr && text != nullptr) {
        for (const auto &entry : kNames) {
            // Ignores case but compares the whole word: "error" matches, "err" does not.
            if (strcasecmp(entry.name, text) == 0) {
                *out = entry.value;
                return DDS_BOOLEAN_TRUE;
            }
        }
    }
    // Reached for an unknown name and also when either pointer is null. Null text is replaced in
    // the message, since printing a null string with %s is undefined.
    DDSLog_exceptionTemplate(SUBMODULE, "QOLV_Config_SyslogVerbosity_from_string",
                             ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "Unknown syslog verbosity: %s",
                             text != nullptr ? text : "(null)");
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"
