/* The advanced logger: numbered device slots between the printers and
 * the world, a reader/writer lock that keeps a device from being closed
 * while a message is written to it, the classic logger's message hook
 * and the per-thread queue of the last errors.
 *
 * Routing of a printed message:
 *   - every message goes to the capture function (see log.h), unformatted;
 *   - messages are stamped with the clock given at init or to setClock,
 *     else with the system time, and may show the thread's activity
 *     context (osapi_thread.h) when the print mask asks for it;
 *   - once the advanced logger is installed, the formatted message goes to
 *     every device slot, under the read lock;
 *   - before that, it goes to the message hook when one is registered,
 *     otherwise to the output function (standard error by default). */
#ifndef QOLVCORE_LOG_ADVANCED_H
#define QOLVCORE_LOG_ADVANCED_H

#include <stdio.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorkerFactory;
struct ZUVClock;
struct ZUVOsapiThreadTssFactory;

/* One message as the devices receive it (valid during the call only). */
struct ADVLOGLoggerMessage {
    const char *text; /* formatted text, ends a line */
    int level;        /* level number 0..5 */
    unsigned int levelBit;
    unsigned int module; /* module identifier given to the printer */
    int facility;        /* syslog facility: 1 user, 10 security, 23 middleware */
    uint32_t coreValue;  /* the message's template identifier */
    struct ZUVNtpTime timestamp;
};

/* A device: kind (101 for devices the libraries supply), write and close. */
struct ADVLOGLoggerDevice;
typedef void (*ADVLOGLoggerDevice_WriteFnc)(struct ADVLOGLoggerDevice *self, const struct ADVLOGLoggerMessage *message);
typedef void (*ADVLOGLoggerDevice_CloseFnc)(struct ADVLOGLoggerDevice *self);
struct ADVLOGLoggerDevice {
    int kind;
    ADVLOGLoggerDevice_WriteFnc write;
    ADVLOGLoggerDevice_CloseFnc close;
};
#define ADVLOG_LOGGER_DEVICE_KIND_EXTERNAL 101

/* Slot numbers. */
#define ADVLOG_DEVICE_SLOT_FILE     3
#define ADVLOG_DEVICE_SLOT_STDIO    7
#define ADVLOG_DEVICE_SLOT_FILE_SET 8
#define ADVLOG_DEVICE_SLOT_USER     9
#define ADVLOG_DEVICE_SLOT_COUNT    16

/* Worker callbacks handed over at init (kept for the libraries). */
struct ADVLOGWorkerCallbacks {
    void *context;
    void *(*getWorker)(void *context);
    void *(*createWorker)(void *context, const char *name);
    void (*destroyWorker)(void *context, void *worker);
    int (*associateWorker)(void *context, void *worker);
};

/* ---- Life cycle ----------------------------------------------------------
 * preinit -> init -> install -> uninstall -> finalize.  Each returns
 * non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_preinit(void);
ZUV_CORE_EXPORT void ADVLOGLogger_finalize_preinit(void);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_isPreinitialized(void);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_init(struct REDAWorkerFactory *workerFactory,
                                                           const struct ADVLOGWorkerCallbacks *callbacks,
                                                           struct ZUVClock *clock,
                                                           struct ZUVOsapiThreadTssFactory *tssFactory);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_install(void);
ZUV_CORE_EXPORT void ADVLOGLogger_uninstall(void);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_isInstalled(void);
/* Closes every device and forgets the init arguments. */
ZUV_CORE_EXPORT void ADVLOGLogger_finalize(struct REDAWorkerFactory *workerFactory);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_setClock(struct ZUVClock *clock);
ZUV_CORE_EXPORT struct ZUVClock *ADVLOGLogger_getClock(void);
ZUV_CORE_EXPORT void ADVLOGLogger_disableFunctionHistorySupport(void);

/* Advanced print masks (see log_modules.h for the bits). */
ZUV_CORE_EXPORT void ADVLOGLogger_setPrintMask(unsigned int mask);
ZUV_CORE_EXPORT unsigned int ADVLOGLogger_getPrintMask(void);
ZUV_CORE_EXPORT void ADVLOGLogger_setPrintMaskByLogLevel(unsigned int mask, int level);
ZUV_CORE_EXPORT unsigned int ADVLOGLogger_getPrintMaskByLogLevel(int level);

/* ---- Devices ---------------------------------------------------------------
 * Replacing or clearing a slot takes the write lock; the device that
 * leaves the slot is closed once no message is being written to it.
 * A null device clears the slot.  Slots are 0..15. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_setDevice(int slot, struct ADVLOGLoggerDevice *device);
/* Empties the slot without closing its device, which is returned. */
ZUV_CORE_EXPORT struct ADVLOGLoggerDevice *ADVLOGLogger_detachDevice(int slot);
ZUV_CORE_EXPORT struct ADVLOGLoggerDevice *ADVLOGLogger_getDevice(int slot);
/* The built-in file device (slot 3) writes to a file it does not own. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_setDeviceBuiltinFile(FILE *file, int maxBytes, int unused1,
                                                                           int unused2);
/* The built-in standard-output device (slot 7) writes through the output
 * function (see log.h). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_setDeviceBuiltinStdio(void);
/* Clears the built-in standard-output and file devices. */
ZUV_CORE_EXPORT void ADVLOGLogger_resetStdioAndFileDevice(void);

/* The write lock.  While the calling thread holds it, messages it prints
 * reach the capture function only.  Each returns non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_takeLockForWriting(void);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_giveLockForWriting(void);
/* The read lock, for code that writes to a file the logger may close. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_takeLockForReading(void);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ADVLOGLogger_giveLockForReading(void);

/* Test hook: the n-th device change from now (1 = the next) fails; the
 * changes counted are setDevice (also with null) and the built-in file
 * and standard-output devices.  0 turns the hook off. */
ZUV_CORE_EXPORT void ADVLOGLogger_failDeviceChange(int n);

/* ---- Classic logger's message hook --------------------------------------
 * Before the advanced logger is installed, a registered hook receives
 * every formatted message instead of the output function:
 * (level number, module, template identifier, facility, text) -> number of
 * characters written.  Null removes it. */
typedef int (*ZUVLogOnMessageFnc)(int level, unsigned int module, uint32_t coreValue, int facility, const char *text);
ZUV_CORE_EXPORT void ZUVLog_registerOnMessageMethod(ZUVLogOnMessageFnc fn);
ZUV_CORE_EXPORT ZUVLogOnMessageFnc ZUVLog_getOnMessageMethod(void);

/* Set (for instance from a participant property) to ask for a back trace
 * when the process receives SIGSEGV; this core has no back-trace support. */
extern ZUV_CORE_EXPORT int ZUVLog_g_enable_backtrace_upon_sigsegv;

/* ---- Facilities ---------------------------------------------------------- */
#define ZUV_LOG_FACILITY_USER           1
#define ZUV_LOG_FACILITY_SECURITY_EVENT 10
#define ZUV_LOG_FACILITY_SERVICE        22
#define ZUV_LOG_FACILITY_MIDDLEWARE     23
#define ZUV_LOG_MODULE_SECURITY         0x120000

/* Attribute mask of the activity context: which attributes of entities
 * and activities the context records and prints (the bits are the
 * context's). */
ZUV_CORE_EXPORT void ZUVOsapiActivityContext_setAttributeMask(uint32_t mask);
ZUV_CORE_EXPORT uint32_t ZUVOsapiActivityContext_getAttributeMask(void);

/* ---- Last errors ----------------------------------------------------------
 * Each thread keeps the texts of its last error messages (level bits 0x1
 * and 0x2), at most ZUV_LOG_LAST_ERROR_CAPACITY, oldest first. */
#define ZUV_LOG_LAST_ERROR_CAPACITY 16
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVLog_getLastErrorCount(void);
/* Writes the queued texts, oldest first, into buffer (capacity bytes with
 * the terminator; the text is cut when it does not fit) and empties the
 * queue.  Returns the length of the whole text. */
ZUV_CORE_EXPORT size_t ZUVLog_takeLastErrors(char *buffer, size_t capacity);
/* Length of the text ZUVLog_takeLastErrors would give now (without the
 * terminator); the queue is left as it is. */
ZUV_NODISCARD ZUV_CORE_EXPORT size_t ZUVLog_getLastErrorsLength(void);
ZUV_CORE_EXPORT void ZUVLog_clearLastErrors(void);

ZUV_CORE_END_DECLS

#endif
