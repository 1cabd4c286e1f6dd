// Output devices of the logger (demultiplexer, rotating file set, adapter
// to the core's devices), the security test and the user log.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_logger.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"
#include "runtime/logger_private.h"
#include "runtime/monitoring_seam.h"

// Carries core log messages to the application's devices and puts user messages into the core's
// logger. A core message enters through an adapter, becomes a device record with a clamped level
// and a security flag, and goes to the wrapped device, which may fan it out to several devices or
// append it to a numbered set of files. Devices gathered in a demultiplexer can later be handed to
// the core one by one, each behind its own adapter. Closing an adapter, a demultiplexer or an
// owned file set frees its record, so it must not be used afterwards.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_CONFIG

// Lets an application device sit in a slot of the core. base must stay the first member, because
// the core holds only a pointer to it and the callbacks cast that pointer back to the whole
// record.
struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl {
    ADVLOGLoggerDevice base;  // kind 101, write, close
    // Closing the adapter closes this device too, whereas deleting the adapter leaves it to the
    // caller.
    QOLV_Config_LoggerDevice *device;
};

namespace {

constexpr size_t kMaxFileNameLength = 1023;

// Returns a heap copy to be freed with ZUVOsapiHeap_freeString, or null when the allocation fails.
// text must not be null, since strlen reads it at once.
char *copyString(const char *text) {
    char *copy = nullptr;
    size_t n = std::strlen(text);
    if (!ZUVOsapiHeap_allocateString(&copy, n)) return nullptr;
    // n + 1 takes the terminating zero along: for "log", n is 3 and four bytes are copied.
    std::memcpy(copy, text, n + 1);
    return copy;
}

ZUVOsapiSemaphore *semaphoreOf(QOLV_Config_FileSetLoggerDevice *self) {
    return static_cast<ZUVOsapiSemaphore *>(self->semaphore);
}

// The record is built on the stack and borrows the core's text, so a device that needs the message
// after its write returns has to copy it.
void adapterWrite(ADVLOGLoggerDevice *self, const ADVLOGLoggerMessage *core) {
    auto *adapter = reinterpret_cast<QOLV_Config_Logger_ADVLOGLoggerDevice_impl *>(self);
    if (adapter->device == nullptr || adapter->device->write == nullptr) return;
    QOLV_Config_LogMessage message{};
    QOLV_Config_Logger_fillMessageI(&message, core->text, core->level, core->module, core->coreValue, core->facility,
                                    &core->timestamp);
    adapter->device->write(adapter->device, &message);
}

void adapterClose(ADVLOGLoggerDevice *self) {
    QOLV_Config_Logger_ADVLOGLoggerDevice_close(reinterpret_cast<QOLV_Config_Logger_ADVLOGLoggerDevice_impl *>(self));
}

// A null device, or one without a close function, is passed over, which lets callers loop over
// slots without testing them.
void closeDevice(QOLV_Config_LoggerDevice *device) {
    if (device != nullptr && device->close != nullptr) device->close(device);
}

// Releases what an initialisation made (not the record).
void releaseFileSet(QOLV_Config_FileSetLoggerDevice *self) {
    // The file and the semaphore may be missing when an init stopped half way, so both are tested
    // first.
    if (self->file != nullptr) std::fclose(self->file);
    self->file = nullptr;
    if (self->semaphore != nullptr) ZUVOsapiSemaphore_delete(semaphoreOf(self));
    self->semaphore = nullptr;
    ZUVOsapiHeap_freeString(self->prefix);
    ZUVOsapiHeap_freeString(self->suffix);
    self->prefix = nullptr;
    self->suffix = nullptr;
}

// The level a device sees for a level number: the hook takes any int, a
// device only the levels there are (beyond them, the nearest one).
QOLV_Config_LogLevel levelNamed(int level) {
    // Both ends are clamped first, so the value cast at the end lies strictly between the fatal
    // and debug levels.
    if (level <= QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR) return QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR;
    if (level >= QOLV_CONFIG_LOG_LEVEL_DEBUG) return QOLV_CONFIG_LOG_LEVEL_DEBUG;
    return static_cast<QOLV_Config_LogLevel>(level);
}

}  // namespace

extern "C" {

// ---- Message records and the adapter ---------------------------------------------

void QOLV_Config_Logger_fillMessageI(QOLV_Config_LogMessage *message, const char *text, int level, unsigned int module,
                                     unsigned int coreValue, int facility, const ZUVNtpTime *timestamp) {
    // Only the pointer is stored, so the record is valid no longer than the text.
    message->text = text;
    message->level = levelNamed(level);
    message->is_security_message = QOLV_Config_Logger_is_security_message(text, module, facility);
    message->core_value = coreValue;
    DDS_Duration_from_ntp_time(&message->timestamp, timestamp);
    message->facility = facility;
}

// When null is returned the device is untouched and still the caller's to close.
QOLV_Config_Logger_ADVLOGLoggerDevice_impl *QOLV_Config_Logger_createADVLOGLoggerDevice(
    QOLV_Config_LoggerDevice *device) {
    QOLV_Config_Logger_ADVLOGLoggerDevice_impl *adapter = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&adapter, struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl)) {
        DDSLog_exception(SUBMODULE, "QOLV_Config_Logger_createADVLOGLoggerDevice",
                         ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(QOLV_Config_Logger_ADVLOGLoggerDevice_impl)));
        return nullptr;
    }
    // The write pointer doubles as the mark by which deviceOfAdapterI knows our own adapters.
    adapter->base = ADVLOGLoggerDevice{ADVLOG_LOGGER_DEVICE_KIND_EXTERNAL, adapterWrite, adapterClose};
    adapter->device = device;
    return adapter;
}

// The device is closed first, since the pointer to it lives in the record that is freed next.
void QOLV_Config_Logger_ADVLOGLoggerDevice_close(QOLV_Config_Logger_ADVLOGLoggerDevice_impl *self) {
    if (self == nullptr) return;
    closeDevice(self->device);
    ZUVOsapiHeap_freeStructure(self);
}

// Meant for an adapter the core did not accept: the device stays open with its owner.
void QOLV_Config_Logger_ADVLOGLoggerDevice_delete(QOLV_Config_Logger_ADVLOGLoggerDevice_impl *self) {
    ZUVOsapiHeap_freeStructure(self);
}

ADVLOGLoggerDevice *QOLV_Config_Logger_adapterAsDeviceI(QOLV_Config_Logger_ADVLOGLoggerDevice_impl *adapter) {
    return adapter != nullptr ? &adapter->base : nullptr;
}

QOLV_Config_LoggerDevice *QOLV_Config_Logger_deviceOfAdapterI(ADVLOGLoggerDevice *device) {
    // The kind alone is not enough, as another external device could carry it. Only a record whose
    // write is adapterWrite has the layout the cast below relies on.
    if (device == nullptr || device->kind != ADVLOG_LOGGER_DEVICE_KIND_EXTERNAL || device->write != adapterWrite) {
        return nullptr;
    }
    return reinterpret_cast<QOLV_Config_Logger_ADVLOGLoggerDevice_impl *>(device)->device;
}

// Empties a slot under the core's write lock and, when asked, closes what was in it before giving
// the lock back. An empty slot counts as success. FALSE means a null slot pointer or a lock that
// was not obtained, and the slot is then unchanged.
DDS_Boolean QOLV_Config_Logger_unsetDevice(QOLV_Config_LoggerDevice **slot, DDS_Boolean closeDevice_) {
    if (slot == nullptr) return DDS_BOOLEAN_FALSE;
    if (*slot == nullptr) return DDS_BOOLEAN_TRUE;
    if (!ADVLOGLogger_takeLockForWriting()) return DDS_BOOLEAN_FALSE;
    // The slot is cleared before the device is closed, so code that takes the same lock does not
    // find a closed device in it.
    QOLV_Config_LoggerDevice *device = *slot;
    *slot = nullptr;
    if (closeDevice_) closeDevice(device);
    (void)ADVLOGLogger_giveLockForWriting();
    return DDS_BOOLEAN_TRUE;
}

// ---- Demultiplexing device ----------------------------------------------------------

QOLV_Config_DemuxLoggerDevice *QOLV_Config_DemuxLoggerDevice_new(void) {
    QOLV_Config_DemuxLoggerDevice *self = nullptr;
    // The slots are not set here, so the table relies on zeroed memory: slot number 0 and a null
    // device mean a free entry.
    if (!ZUVOsapiHeap_allocateStructure(&self, struct QOLV_Config_DemuxLoggerDevice)) {
        DDSLog_exception(SUBMODULE, "QOLV_Config_DemuxLoggerDevice_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(QOLV_Config_DemuxLoggerDevice)));
        return nullptr;
    }
    self->parent.device_data = nullptr;
    self->parent.write = QOLV_Config_DemuxLoggerDevice_write;
    self->parent.close = QOLV_Config_DemuxLoggerDevice_close;
    return self;
}

// Takes over the device under a non-zero number, as 0 marks a free entry. A number in use has its
// old device closed and replaced; a new number goes to the first free entry. On FALSE, from a bad
// argument, a full table or a lock not obtained, the device is still the caller's.
DDS_Boolean QOLV_Config_DemuxLoggerDevice_addDevice(QOLV_Config_DemuxLoggerDevice *self,
                                                    QOLV_Config_LoggerDevice *device, DDS_UnsignedLong slot) {
    if (self == nullptr || device == nullptr || slot == 0) return DDS_BOOLEAN_FALSE;
    // The whole table is searched for the number before a free entry is taken. Otherwise, with a
    // free entry ahead of the one numbered 5, adding 5 again would put the number in the table
    // twice.
    for (auto &s : self->slots) {
        if (s.slot == slot) {
            if (!QOLV_Config_Logger_unsetDevice(&s.device, DDS_BOOLEAN_TRUE)) return DDS_BOOLEAN_FALSE;
            s.device = device;
            return DDS_BOOLEAN_TRUE;
        }
    }
    for (auto &s : self->slots) {
        if (s.device == nullptr) {
            s.device = device;
            s.slot = slot;
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean QOLV_Config_DemuxLoggerDevice_unsetDevice(QOLV_Config_DemuxLoggerDevice *self, DDS_UnsignedLong slot) {
    if (self == nullptr || slot == 0) return DDS_BOOLEAN_FALSE;
    for (auto &s : self->slots) {
        if (s.slot == slot) {
            if (!QOLV_Config_Logger_unsetDevice(&s.device, DDS_BOOLEAN_TRUE)) return DDS_BOOLEAN_FALSE;
            // The number is cleared only once the device is gone, so after a failed lock the entry
            // is still whole and the call can be repeated.
            s.slot = 0;
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

// Null stands for a bad argument as well as for a number not in use. A returned device still
// belongs to the demultiplexer.
QOLV_Config_LoggerDevice *QOLV_Config_DemuxLoggerDevice_getDevice(QOLV_Config_DemuxLoggerDevice *self,
                                                                  DDS_UnsignedLong slot) {
    if (self == nullptr || slot == 0) return nullptr;
    for (auto &s : self->slots) {
        if (s.slot == slot) return s.device;
    }
    return nullptr;
}

int QOLV_Config_DemuxLoggerDevice_getDeviceCount(const QOLV_Config_DemuxLoggerDevice *self) {
    if (self == nullptr) return 0;
    int count = 0;
    for (const auto &s : self->slots) count += s.slot != 0 ? 1 : 0;
    return count;
}

// Moves the devices into the core's logger under their own slot numbers. After TRUE the table is
// empty, so closing the demultiplexer no longer touches them. After FALSE the entries already
// handled are empty, while the refused device and those after it still belong to the table.
DDS_Boolean QOLV_Config_DemuxLoggerDevice_createAdvLogDevices(QOLV_Config_DemuxLoggerDevice *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    for (auto &s : self->slots) {
        if (s.device != nullptr) {
            QOLV_Config_Logger_ADVLOGLoggerDevice_impl *adapter = QOLV_Config_Logger_createADVLOGLoggerDevice(s.device);
            if (adapter == nullptr) {
                // The device cannot be attached: it leaves the logger, closed.
                closeDevice(s.device);
            } else if (!ADVLOGLogger_setDevice(static_cast<int>(s.slot), &adapter->base)) {
                // Delete rather than close: the device is still in its entry, and closing it here
                // would let the demultiplexer close it a second time.
                QOLV_Config_Logger_ADVLOGLoggerDevice_delete(adapter);
                return DDS_BOOLEAN_FALSE;
            }
        }
        // Cleared also when no adapter could be made, because that device has just been closed.
        s.device = nullptr;
        s.slot = 0;
    }
    return DDS_BOOLEAN_TRUE;
}

// The devices are called one after another in the caller's thread, so a slow one delays those
// behind it.
void QOLV_Config_DemuxLoggerDevice_write(QOLV_Config_LoggerDevice *self, const QOLV_Config_LogMessage *message) {
    auto *demux = reinterpret_cast<QOLV_Config_DemuxLoggerDevice *>(self);
    if (demux == nullptr) return;
    for (auto &s : demux->slots) {
        if (s.device != nullptr && s.device->write != nullptr) s.device->write(s.device, message);
    }
}

void QOLV_Config_DemuxLoggerDevice_close(QOLV_Config_LoggerDevice *self) {
    auto *demux = reinterpret_cast<QOLV_Config_DemuxLoggerDevice *>(self);
    if (demux == nullptr) return;
    // The devices are closed first, as the table that lists them goes away with the record.
    for (auto &s : demux->slots) closeDevice(s.device);
    ZUVOsapiHeap_freeStructure(demux);
}

// ---- File-set device ------------------------------------------------------------------

DDS_Boolean QOLV_Config_FileSetLoggerDevice_init(QOLV_Config_FileSetLoggerDevice *self, const char *prefix,
                                                 const char *suffix, DDS_Long maxCapacity, DDS_Long maxFiles) {
    // A record that already holds an open set must be closed before this call, because the reset
    // below drops its handles without releasing them.
    if (self == nullptr || prefix == nullptr || suffix == nullptr) return DDS_BOOLEAN_FALSE;
    *self = QOLV_Config_FileSetLoggerDevice{};
    self->parent.write = QOLV_Config_FileSetLoggerDevice_write;
    self->parent.close = QOLV_Config_FileSetLoggerDevice_close;
    // With a capacity of 0 or less a file is never changed for its size, as write compares sizes
    // only when the limit is positive.
    self->max_capacity = maxCapacity;
    self->max_files = maxFiles;
    self->semaphore = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    self->prefix = copyString(prefix);
    self->suffix = copyString(suffix);
    // The order of the tests matters: openNextFile reads the prefix and suffix, so it runs only
    // when both copies exist.
    if (self->semaphore == nullptr || self->prefix == nullptr || self->suffix == nullptr ||
        !QOLV_Config_FileSetLoggerDevice_openNextFile(self)) {
        releaseFileSet(self);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// With owned non-zero, closing the device also frees the record; with 0 the caller frees it after
// the close.
QOLV_Config_FileSetLoggerDevice *QOLV_Config_FileSetLoggerDevice_new(const char *prefix, const char *suffix,
                                                                     DDS_Long maxCapacity, DDS_Long maxFiles,
                                                                     DDS_UnsignedLong owned) {
    QOLV_Config_FileSetLoggerDevice *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct QOLV_Config_FileSetLoggerDevice)) {
        DDSLog_exception(SUBMODULE, "QOLV_Config_FileSetLoggerDevice_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(QOLV_Config_FileSetLoggerDevice)));
        return nullptr;
    }
    if (!QOLV_Config_FileSetLoggerDevice_init(self, prefix, suffix, maxCapacity, maxFiles)) {
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // Must follow init, which resets the whole record and would wipe the flag.
    self->owned = owned;
    return self;
}

// Takes no lock: either write holds the semaphore, or init is still building the record. On
// failure file is null and the index has already moved on, so the next attempt uses the next name.
DDS_Boolean QOLV_Config_FileSetLoggerDevice_openNextFile(QOLV_Config_FileSetLoggerDevice *self) {
    if (self->file != nullptr) {
        std::fclose(self->file);
        self->file = nullptr;
    }
    // The index starts at 0, so with max_files 3 the numbers run 1, 2, 3, 1, and prefix "log" with
    // suffix ".txt" gives log1.txt first. With max_files 0 only the first call matches, which
    // gives 1, and the numbers then grow without wrapping.
    self->index = self->index == self->max_files ? 1 : self->index + 1;
    char name[kMaxFileNameLength + 1];
    // A name longer than the buffer is cut.
    std::snprintf(name, sizeof name, "%s%d%s", self->prefix, static_cast<int>(self->index), self->suffix);
    // Mode "w" empties an existing file, so once the numbers wrap the oldest file of the set is
    // overwritten.
    self->file = std::fopen(name, "w");
    self->bytes_written = 0;
    if (self->file == nullptr) {
        // Saved at once, because the library calls that follow may change errno.
        int error = errno;
        std::printf("QOLV_Config_FileSetLoggerDevice_openNextFile: failed to open '%s' with error code %d (%s)\n", name,
                    error, std::strerror(error));
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Writes the text as it stands, adding no line end, and never splits a message. With max_capacity
// 100 and 90 bytes written, 10 more stay in the file while 20 more open the next one. A message of
// 150 bytes goes whole into an empty file.
void QOLV_Config_FileSetLoggerDevice_write(QOLV_Config_LoggerDevice *device, const QOLV_Config_LogMessage *message) {
    auto *self = reinterpret_cast<QOLV_Config_FileSetLoggerDevice *>(device);
    if (self == nullptr || message == nullptr || message->text == nullptr) return;
    ZUVOsapiSemaphore *semaphore = semaphoreOf(self);
    const ZUVNtpTime timeout{10, 0};
    if (semaphore == nullptr || ZUVOsapiSemaphore_take(semaphore, &timeout) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        return;  // dropped
    }
    auto length = static_cast<DDS_Long>(std::strlen(message->text));
    // Rotate when the message would overflow a file that holds something,
    // or when no file is open (an earlier rotation failed).
    bool rotate = self->file == nullptr || (self->max_capacity > 0 && self->bytes_written > 0 &&
                                            static_cast<int64_t>(self->bytes_written) + length > self->max_capacity);
    // A failed open leaves file null, so this message is lost but the next write tries to open a
    // file again.
    if (rotate && !QOLV_Config_FileSetLoggerDevice_openNextFile(self)) {
        std::printf("QOLV_Config_FileSetLoggerDevice_write: failed to create log file\n");
        (void)ZUVOsapiSemaphore_give(semaphore);
        return;
    }
    std::fputs(message->text, self->file);
    // Flushed per message, so the text is not left in the stdio buffer if the process ends
    // abruptly.
    std::fflush(self->file);
    self->bytes_written += length;
    (void)ZUVOsapiSemaphore_give(semaphore);
}

void QOLV_Config_FileSetLoggerDevice_close(QOLV_Config_LoggerDevice *device) {
    auto *self = reinterpret_cast<QOLV_Config_FileSetLoggerDevice *>(device);
    if (self == nullptr) return;
    releaseFileSet(self);
    // releaseFileSet leaves the record itself in place, so owned can still be read here.
    if (self->owned != 0) ZUVOsapiHeap_freeStructure(self);
}

// ---- Security test ------------------------------------------------------------------------

DDS_Boolean QOLV_Config_Logger_is_security_message(const char *text, DDS_UnsignedLong moduleId, DDS_Long facility) {
    // Either mark settles the question without the text, so a message with null text can still be
    // a security message.
    if (moduleId == ZUV_LOG_MODULE_SECURITY || facility == QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT) {
        return DDS_BOOLEAN_TRUE;
    }
    if (text == nullptr) return DDS_BOOLEAN_FALSE;
    // Otherwise a TLS name and one of the words must both occur: "ZUVTLS_x: bad key" counts, "bad
    // key" alone does not.
    if (std::strstr(text, "QOLV_Transport_TLS_") == nullptr && std::strstr(text, "ZUVTLS_") == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    // strstr minds case and also matches inside longer words, hence the two spellings; "key" is
    // found in "keyword" too.
    static const char *const kWords[] = {"OpenSSL",     "engine",      "Engine",    "key",      "Key",
                                         "certificate", "Certificate", "authority", "Authority"};
    for (const char *word : kWords) {
        if (std::strstr(text, word) != nullptr) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

// ---- User log -----------------------------------------------------------------------------

void QOLV_Config_Logger_log(QOLV_Config_Logger *self, DDS_DomainParticipantFactoryImpl *, const char *message,
                            QOLV_Config_SyslogLevel syslogLevel) {
    static const char *const METHOD = "QOLV_Config_Logger_log";
    if (self == nullptr || message == nullptr) {
        // Only the first bad argument is named: with both null, the report says "self".
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 self == nullptr ? "self" : "message");
        return;
    }
    unsigned int levelBit = ZUVLog_bitFromLevel(QOLV_Config_LogLevel_from_syslog_level(syslogLevel));
    // The message belongs to the USER category on the thread's context.
    uint32_t word = ZUVOsapiActivityContext_getCategoryMask();
    // USER is added to the categories the thread already has. The old mask stays in word and is
    // put back below, so the thread's later messages keep their own categories.
    ZUVOsapiActivityContext_setCategoryMask(word | ZUV_LOG_CATEGORY_USER);
    bool pushed = ZUVOsapiActivityContext_pushActivity(DDS_ACTIVITY_EMPTY) != 0;
    unsigned int enabled = ZUVLogCategory_getCategoryMaskForLevel(levelBit);
    // One enabled category among the thread's own and USER is enough to print.
    if ((enabled & (word | ZUV_LOG_CATEGORY_USER)) != 0) {
        // The text is passed as an argument of "%s", so percent signs in it are printed and not
        // read as formats.
        ZUVLogMessageParamString_printWithParams(-1, levelBit, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, METHOD,
                                                 ZUV_LOG_USER_TEMPLATE, "%s", message);
    }
    // Popped only if the push worked; otherwise an entry of the caller would be removed.
    if (pushed) ZUVOsapiActivityContext_pop(1);
    ZUVOsapiActivityContext_setCategoryMask(word);
    // Stricter than the print test: when a category of the thread is enabled for this level but
    // USER is not, the message is printed but not posted.
    if (ZUV_Monitoring_is_attachedI() && (enabled & ZUV_LOG_CATEGORY_USER) != 0) {
        ZUVNtpTime now{};
        ZUVOsapi_getSystemTime(&now);
        DDS_Duration_t timestamp{};
        DDS_Duration_from_ntp_time(&timestamp, &now);
        ZUV_Monitoring_post_log_message(message, syslogLevel, ZUV_LOG_USER_TEMPLATE->id, &timestamp, 1, nullptr, 0);
    }
}

// Defines two functions per level: emergency gives QOLV_Config_Logger_emergency and
// QOLV_Config_Logger_emergencyI. The second passes a factory along, which QOLV_Config_Logger_log
// accepts but does not use, so both log alike.
#define QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(NAME, LEVEL)                                                    \
    void QOLV_Config_Logger_##NAME(QOLV_Config_Logger *self, const char *message) {                        \
        QOLV_Config_Logger_log(self, nullptr, message, LEVEL);                                             \
    }                                                                                                      \
    void QOLV_Config_Logger_##NAME##I(QOLV_Config_Logger *self, DDS_DomainParticipantFactoryImpl *factory, \
                                      const char *message) {                                               \
        QOLV_Config_Logger_log(self, factory, message, LEVEL);                                             \
    }

QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(emergency, QOLV_CONFIG_SYSLOG_LEVEL_EMERGENCY)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(alert, QOLV_CONFIG_SYSLOG_LEVEL_ALERT)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(critical, QOLV_CONFIG_SYSLOG_LEVEL_CRITICAL)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(error, QOLV_CONFIG_SYSLOG_LEVEL_ERROR)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(warning, QOLV_CONFIG_SYSLOG_LEVEL_WARNING)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(notice, QOLV_CONFIG_SYSLOG_LEVEL_NOTICE)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(informational, QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL)
QOLV_CONFIG_LOGGER_DEFINE_USER_LOG(debug, QOLV_CONFIG_SYSLOG_LEVEL_DEBUG)

}  // extern "C"
