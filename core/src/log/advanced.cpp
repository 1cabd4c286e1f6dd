// The advanced logger: device slots under a reader/writer lock, message
// routing and layout, the classic logger's message hook, the thread's log
// context and the per-thread last errors.
#include <unistd.h>

#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "log/log_internal.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"

namespace {

// The base must stay the first member: fileDeviceWrite gets a pointer to it and casts that back to
// the whole FileDevice.
struct FileDevice {
    ADVLOGLoggerDevice base;
    std::FILE *file;
};

void fileDeviceWrite(ADVLOGLoggerDevice *self, const ADVLOGLoggerMessage *message) {
    auto *dev = reinterpret_cast<FileDevice *>(self);
    if (dev->file == nullptr || message->text == nullptr) return;
    std::fputs(message->text, dev->file);
    // Flushing after each message means that what was logged has left the stdio buffer if the
    // process then dies.
    std::fflush(dev->file);
}

// The text was already laid out by dispatch, so it is passed on as both the plain and the
// formatted text of a fresh entry.
void stdioDeviceWrite(ADVLOGLoggerDevice *, const ADVLOGLoggerMessage *message) {
    ZUVLogEntry entry{-1,      message->levelBit,  message->module, nullptr,      0,
                      nullptr, message->coreValue, message->text,   message->text};
    zuvlog::toConsole(entry);
}

struct InitArgs {
    REDAWorkerFactory *workerFactory = nullptr;
    ADVLOGWorkerCallbacks callbacks{};
    ZUVOsapiThreadTssFactory *tssFactory = nullptr;
};

// State shared by all threads. The atomics are read without a lock while messages are dispatched;
// the slots need rw, and init needs initMutex.
struct Advanced {
    std::shared_mutex rw;
    std::array<ADVLOGLoggerDevice *, ADVLOG_DEVICE_SLOT_COUNT> slots{};  // guarded by rw
    std::atomic<bool> preinitialized{false};
    std::atomic<bool> installed{false};
    std::atomic<unsigned int> printMask{ZUV_LOG_PRINT_MASK_DEFAULT};
    std::array<std::atomic<unsigned int>, ZUV_LOG_LEVEL_COUNT> printMaskByLevel{
        ZUV_LOG_PRINT_MASK_DEBUG,   ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT,
        ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT};
    std::atomic<ZUVClock *> clock{nullptr};
    std::atomic<ZUVLogOnMessageFnc> hook{nullptr};
    std::atomic<int> failInstallations{0};
    std::atomic<uint32_t> attributeMask{0xffffffffu};
    std::mutex initMutex;
    InitArgs init;  // guarded by initMutex
    // The built-in devices have no close function and live as long as this object, so
    // replaceDevice can drop them from a slot and they can be put back later.
    FileDevice fileDevice{{0, fileDeviceWrite, nullptr}, nullptr};
    ADVLOGLoggerDevice stdioDevice{0, stdioDeviceWrite, nullptr};
};

// Built on first use, so logging from another file's static initializer finds it ready.
Advanced &adv() {
    static Advanced a;
    return a;
}

// Lock depths of the calling thread, so that a thread that holds the write
// lock may also "read", and nested reads do not lock again.
thread_local int tReadDepth = 0;
thread_local int tWriteDepth = 0;
// Above zero while this thread is inside dispatch, which is how a nested message is recognised.
thread_local int tDispatchDepth = 0;
thread_local std::deque<std::string> tLastErrors;

// Locking a shared_mutex again on a thread that already holds it is undefined, so a nested call
// moves only the counter. Each call needs its own unlockForReading on the same thread.
bool lockForReading() {
    if (tReadDepth > 0 || tWriteDepth > 0) {
        ++tReadDepth;
        return true;
    }
    adv().rw.lock_shared();
    ++tReadDepth;
    return true;
}

bool unlockForReading() {
    if (tReadDepth <= 0) return false;
    --tReadDepth;
    // A read nested in a write never took the shared lock, so there is none to release: with write
    // depth 1, the read depth going from 1 to 0 leaves rw alone. Such reads must end before the
    // write does.
    if (tReadDepth == 0 && tWriteDepth == 0) adv().rw.unlock_shared();
    return true;
}

// Blocks until other threads have left, but returns false at once to a thread that is only
// reading. Devices and hooks run under the read lock, so one that tries to change a slot from its
// callback is refused.
bool lockForWriting() {
    if (tWriteDepth > 0) {
        ++tWriteDepth;
        return true;
    }
    if (tReadDepth > 0) return false;  // no upgrade: it would wait for itself
    adv().rw.lock();
    ++tWriteDepth;
    return true;
}

bool unlockForWriting() {
    if (tWriteDepth <= 0) return false;
    if (--tWriteDepth == 0) adv().rw.unlock();
    return true;
}

// Counts a device change down to the one the test hook makes fail.
bool refuseChange() {
    std::atomic<int> &n = adv().failInstallations;
    int current = n.load();
    while (current > 0) {
        // With the count at 3, two calls return false and leave 2 and then 1, the third returns
        // true and leaves 0, and later calls pass. A failed exchange reloads current, so the loop
        // retries with the fresh value.
        if (n.compare_exchange_weak(current, current - 1)) return current == 1;
    }
    return false;
}

// Puts device into the slot; the device that leaves is closed after the
// lock is released (or at once when the caller holds the write lock).
bool replaceDevice(int slot, ADVLOGLoggerDevice *device, bool closeOld) {
    if (slot < 0 || slot >= ADVLOG_DEVICE_SLOT_COUNT) return false;
    if (!lockForWriting()) return false;
    ADVLOGLoggerDevice *old = adv().slots[static_cast<size_t>(slot)];
    adv().slots[static_cast<size_t>(slot)] = device;
    unlockForWriting();
    // The write lock waited for running writes to end, so no dispatch is still using old here.
    // Setting the same device again must not close it, hence the comparison with device.
    if (closeOld && old != nullptr && old != device && old->close != nullptr) old->close(old);
    return true;
}

const char *levelName(int level) {
    // The order must match the level numbers, with one name for each level below
    // ZUV_LOG_LEVEL_COUNT.
    static const char *const names[] = {"FATAL", "ERROR", "WARNING", "LOCAL", "REMOTE", "DEBUG"};
    return level >= 0 && level < ZUV_LOG_LEVEL_COUNT ? names[level] : "PRINT";
}

// Once the advanced logger is installed, its mask for the level decides the advanced bits and the
// classic mask keeps the classic ones. Until then the classic mask decides alone.
unsigned int effectivePrintMask(int level) {
    unsigned int classic = ZUVLog_getPrintMaskByLogLevel(level);
    if (!adv().installed) return classic;
    return (ADVLOGLogger_getPrintMaskByLogLevel(level) & ZUV_LOG_PRINT_MASK_ADVANCED_BITS) |
           (classic & ZUV_LOG_PRINT_MASK_CLASSIC_BITS);
}

// Builds the line as prefixes in a fixed order, each switched by its mask bit, then the text. The
// pieces that go through buf are cut at its size, while the context, method and text are appended
// whole.
std::string layout(unsigned int mask, int level, const ZUVLogEntry &entry, const ZUVNtpTime &now) {
    std::string out;
    char buf[320];
    if ((mask & ZUV_LOG_PRINT_BIT_TIMESTAMP) != 0) {
        // The fraction counts units of 1/2^32 second: 0x80000000 * 1000000 >> 32 gives 500000
        // microseconds. The product needs 64 bits.
        auto micros = static_cast<unsigned int>((static_cast<uint64_t>(now.frac) * 1000000u) >> 32);
        std::snprintf(buf, sizeof buf, "[%" PRId64 ".%06u] ", now.sec, micros);
        out += buf;
    }
    if ((mask & ZUV_LOG_PRINT_BIT_PROCESS) != 0) {
        std::snprintf(buf, sizeof buf, "[pid %d] ", static_cast<int>(getpid()));
        out += buf;
    }
    if ((mask & ZUV_LOG_PRINT_BIT_THREAD) != 0) {
        std::snprintf(buf, sizeof buf, "[thread 0x%zx] ", std::hash<std::thread::id>{}(std::this_thread::get_id()));
        out += buf;
    }
    if ((mask & ZUV_LOG_PRINT_BIT_LEVEL) != 0) {
        out += levelName(level);
        out += ' ';
    }
    if ((mask & ZUV_LOG_PRINT_BIT_MESSAGE_ID) != 0) {
        std::snprintf(buf, sizeof buf, "[0x%08X] ", entry.templateId);
        out += buf;
    }
    if ((mask & ZUV_LOG_PRINT_BIT_LOCATION) != 0 && entry.file != nullptr) {
        // Only the file's base name is shown: "src/a/b.c" becomes "b.c".
        const char *base = std::strrchr(entry.file, '/');
        std::snprintf(buf, sizeof buf, "%s:%d ", base != nullptr ? base + 1 : entry.file, entry.line);
        out += buf;
    }
    if ((mask & (ZUV_LOG_PRINT_BIT_CONTEXT | ZUV_LOG_PRINT_BIT_CONTEXT_FULL)) != 0 &&
        ZUVOsapiActivityContext_getDepth() > 0) {
        char context[ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH * (ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX + 1)];
        (void)ZUVOsapiActivityContext_toString(context, sizeof context);  // cut when too long
        const char *shown = context;
        // Without the full bit only the part after the last '|' is shown, so "A|B" gives "B".
        if ((mask & ZUV_LOG_PRINT_BIT_CONTEXT_FULL) == 0) {
            const char *last = std::strrchr(context, '|');
            if (last != nullptr) shown = last + 1;
        }
        // A context of empty entries only (a user message's own) shows nothing.
        if (*shown != '\0') {
            out += '[';
            out += shown;
            out += "] ";
        }
    }
    if ((mask & ZUV_LOG_PRINT_BIT_METHOD) != 0 && entry.method != nullptr) {
        out += entry.method;
        out += ':';
    }
    out += entry.text != nullptr ? entry.text : "";
    // Devices write the text as it is, so the line break has to be part of it. A text that already
    // ends in one gets no second.
    if (out.empty() || out.back() != '\n') out += '\n';
    return out;
}

// Keeps the plain text, not the laid-out line, of fatal errors and exceptions for the calling
// thread. When the queue is full the oldest entry makes room.
void rememberError(const ZUVLogEntry &entry) {
    if ((entry.level & (ZUV_LOG_BIT_FATAL_ERROR | ZUV_LOG_BIT_EXCEPTION)) == 0) return;
    if (tLastErrors.size() >= ZUV_LOG_LAST_ERROR_CAPACITY) tLastErrors.pop_front();
    tLastErrors.emplace_back(entry.text != nullptr ? entry.text : "");
}

// A template id of 0 counts as middleware even if the user template's own id were 0.
int facilityOf(const ZUVLogEntry &entry) {
    return entry.templateId == ZUV_LOG_USER_TEMPLATE->id && entry.templateId != 0 ? ZUV_LOG_FACILITY_USER
                                                                                  : ZUV_LOG_FACILITY_MIDDLEWARE;
}

// The destructor also runs when a device or hook throws, so the thread does not stay marked as
// dispatching.
struct DepthGuard {
    DepthGuard() { ++tDispatchDepth; }
    ~DepthGuard() { --tDispatchDepth; }
};

}  // namespace

namespace zuvlog {

// Each message goes to the capture first and then to just one kind of output: the devices if the
// advanced logger is installed, else the hook if one is set, else the console.
void dispatch(ZUVLogEntry &entry) {
    if (tDispatchDepth > 0) {
        // Printed by a device or hook while it handles a message: only the
        // capture sees it, so that a device cannot feed itself.
        entry.formatted = entry.text;
        toCapture(entry);
        return;
    }
    DepthGuard depth;
    int level = ZUVLog_levelFromBit(entry.level);
    // A bit that matches no level gives a negative level. The last level then stands in for
    // choosing the mask and for what devices see, while layout still gets the negative one and
    // prints "PRINT".
    int printLevel = level < 0 ? ZUV_LOG_LEVEL_COUNT - 1 : level;
    rememberError(entry);
    ZUVNtpTime now{};
    ZUVClock *clock = adv().clock;
    if (clock == nullptr || !ZUVClock_getTime(clock, &now)) ZUVOsapi_getSystemTime(&now);
    // Template id 0 marks raw output, which is passed on without prefixes or an added line break.
    std::string formatted = entry.templateId == 0 ? std::string(entry.text != nullptr ? entry.text : "")
                                                  : layout(effectivePrintMask(printLevel), level, entry, now);
    // This points into a local string, so a device or hook that needs the text after it returns
    // must copy it.
    entry.formatted = formatted.c_str();
    toCapture(entry);
    if (tWriteDepth > 0) return;  // this thread is changing the devices
    // Held across the callbacks, so a device cannot be replaced and closed by another thread while
    // it is writing.
    lockForReading();
    Advanced &a = adv();
    // When installed with every slot empty, the message reaches only the capture; neither hook nor
    // console steps in.
    if (a.installed) {
        ADVLOGLoggerMessage message{entry.formatted,   printLevel,       entry.level, entry.module,
                                    facilityOf(entry), entry.templateId, now};
        for (ADVLOGLoggerDevice *device : a.slots) {
            if (device != nullptr && device->write != nullptr) device->write(device, &message);
        }
    } else if (ZUVLogOnMessageFnc hook = a.hook.load(); hook != nullptr) {
        hook(printLevel, entry.module, entry.templateId, facilityOf(entry), entry.formatted);
    } else {
        toConsole(entry);
    }
    unlockForReading();
}

}  // namespace zuvlog

extern "C" {

int ZUVLog_g_enable_backtrace_upon_sigsegv = 0;

ZUVBoolean ADVLOGLogger_preinit(void) {
    adv().preinitialized = true;
    return ZUV_TRUE;
}

void ADVLOGLogger_finalize_preinit(void) { adv().preinitialized = false; }

ZUVBoolean ADVLOGLogger_isPreinitialized(void) { return adv().preinitialized ? ZUV_TRUE : ZUV_FALSE; }

// Stores the settings and marks the logger preinitialized, but does not install it: messages keep
// going to the hook or console until ADVLOGLogger_install.
ZUVBoolean ADVLOGLogger_init(REDAWorkerFactory *workerFactory, const ADVLOGWorkerCallbacks *callbacks, ZUVClock *clock,
                             ZUVOsapiThreadTssFactory *tssFactory) {
    Advanced &a = adv();
    std::lock_guard<std::mutex> lock(a.initMutex);
    a.init.workerFactory = workerFactory;
    // The callbacks are copied, so the caller's struct may go away afterwards; null stores empty
    // ones.
    a.init.callbacks = callbacks != nullptr ? *callbacks : ADVLOGWorkerCallbacks{};
    a.init.tssFactory = tssFactory;
    a.clock = clock;
    a.preinitialized = true;
    return ZUV_TRUE;
}

ZUVBoolean ADVLOGLogger_install(void) {
    adv().installed = true;
    return ZUV_TRUE;
}

// The devices stay in their slots, so a later install resumes with them.
void ADVLOGLogger_uninstall(void) { adv().installed = false; }

ZUVBoolean ADVLOGLogger_isInstalled(void) { return adv().installed ? ZUV_TRUE : ZUV_FALSE; }

void ADVLOGLogger_finalize(REDAWorkerFactory *) {
    Advanced &a = adv();
    // Cleared before the slots are emptied, so messages logged meanwhile go to the hook or console
    // instead of to a shrinking set of devices.
    a.installed = false;
    for (int slot = 0; slot < ADVLOG_DEVICE_SLOT_COUNT; ++slot) replaceDevice(slot, nullptr, true);
    std::lock_guard<std::mutex> lock(a.initMutex);
    // Only the references are dropped; the factories and the clock are not destroyed here.
    a.init = InitArgs{};
    a.clock = nullptr;
}

ZUVBoolean ADVLOGLogger_setClock(ZUVClock *clock) {
    adv().clock = clock;
    return ZUV_TRUE;
}

ZUVClock *ADVLOGLogger_getClock(void) { return adv().clock; }

void ADVLOGLogger_disableFunctionHistorySupport(void) {}

void ADVLOGLogger_setPrintMask(unsigned int mask) {
    adv().printMask = mask;
    // This overwrites the mask of every level, so masks for single levels must be set after this
    // call.
    for (auto &m : adv().printMaskByLevel) m = mask;
}

unsigned int ADVLOGLogger_getPrintMask(void) { return adv().printMask; }

void ADVLOGLogger_setPrintMaskByLogLevel(unsigned int mask, int level) {
    if (level >= 0 && level < ZUV_LOG_LEVEL_COUNT) adv().printMaskByLevel[static_cast<size_t>(level)] = mask;
}

unsigned int ADVLOGLogger_getPrintMaskByLogLevel(int level) {
    // A level out of range reads the general mask, whereas the setter ignores such a level.
    if (level < 0 || level >= ZUV_LOG_LEVEL_COUNT) return adv().printMask;
    return adv().printMaskByLevel[static_cast<size_t>(level)];
}

// Closes the device it replaces; a null device just empties the slot. A refusal armed by
// ADVLOGLogger_failDeviceChange is counted even when the slot is out of range.
ZUVBoolean ADVLOGLogger_setDevice(int slot, ADVLOGLoggerDevice *device) {
    if (refuseChange()) return ZUV_FALSE;
    return replaceDevice(slot, device, true) ? ZUV_TRUE : ZUV_FALSE;
}

// Unlike setDevice, this does not close the device but hands it back, so closing it is up to the
// caller. It does not count towards an armed failure.
ADVLOGLoggerDevice *ADVLOGLogger_detachDevice(int slot) {
    if (slot < 0 || slot >= ADVLOG_DEVICE_SLOT_COUNT || !lockForWriting()) return nullptr;
    ADVLOGLoggerDevice *old = adv().slots[static_cast<size_t>(slot)];
    adv().slots[static_cast<size_t>(slot)] = nullptr;
    unlockForWriting();
    return old;
}

// The lock is gone once this returns. A caller that must keep the device in its slot while using
// it should hold the read lock around both.
ADVLOGLoggerDevice *ADVLOGLogger_getDevice(int slot) {
    if (slot < 0 || slot >= ADVLOG_DEVICE_SLOT_COUNT) return nullptr;
    lockForReading();
    ADVLOGLoggerDevice *device = adv().slots[static_cast<size_t>(slot)];
    unlockForReading();
    return device;
}

ZUVBoolean ADVLOGLogger_setDeviceBuiltinFile(FILE *file, int, int, int) {
    // The order matters: a null file returns before refuseChange and so does not use up a count.
    if (file == nullptr || refuseChange() || !lockForWriting()) return ZUV_FALSE;
    Advanced &a = adv();
    // The file is swapped under the write lock because fileDeviceWrite reads it under the read
    // lock. The stream is never closed here.
    a.fileDevice.file = file;
    a.slots[ADVLOG_DEVICE_SLOT_FILE] = &a.fileDevice.base;
    unlockForWriting();
    return ZUV_TRUE;
}

ZUVBoolean ADVLOGLogger_setDeviceBuiltinStdio(void) {
    if (refuseChange()) return ZUV_FALSE;
    return replaceDevice(ADVLOG_DEVICE_SLOT_STDIO, &adv().stdioDevice, true) ? ZUV_TRUE : ZUV_FALSE;
}

void ADVLOGLogger_resetStdioAndFileDevice(void) {
    if (!lockForWriting()) return;
    Advanced &a = adv();
    // Only the built-in devices are removed; another device that was put into one of these slots
    // stays.
    if (a.slots[ADVLOG_DEVICE_SLOT_FILE] == &a.fileDevice.base) a.slots[ADVLOG_DEVICE_SLOT_FILE] = nullptr;
    if (a.slots[ADVLOG_DEVICE_SLOT_STDIO] == &a.stdioDevice) a.slots[ADVLOG_DEVICE_SLOT_STDIO] = nullptr;
    a.fileDevice.file = nullptr;
    unlockForWriting();
}

// The locks belong to the calling thread, which must give back each one it took. While a thread
// holds the write lock, its own messages go only to the capture.
ZUVBoolean ADVLOGLogger_takeLockForWriting(void) { return lockForWriting() ? ZUV_TRUE : ZUV_FALSE; }
ZUVBoolean ADVLOGLogger_giveLockForWriting(void) { return unlockForWriting() ? ZUV_TRUE : ZUV_FALSE; }
ZUVBoolean ADVLOGLogger_takeLockForReading(void) { return lockForReading() ? ZUV_TRUE : ZUV_FALSE; }
ZUVBoolean ADVLOGLogger_giveLockForReading(void) { return unlockForReading() ? ZUV_TRUE : ZUV_FALSE; }

// 1 makes the next device change fail, 2 lets one pass and fails the second, and 0 or less disarms
// it.
void ADVLOGLogger_failDeviceChange(int n) { adv().failInstallations = n > 0 ? n : 0; }

// The hook is used only while the advanced logger is not installed, and it replaces the console.
// Null brings the console back.
void ZUVLog_registerOnMessageMethod(ZUVLogOnMessageFnc fn) { adv().hook = fn; }
ZUVLogOnMessageFnc ZUVLog_getOnMessageMethod(void) { return adv().hook; }

// The activity context's attribute mask is kept here and given back; the
// context itself does not read it.
void ZUVOsapiActivityContext_setAttributeMask(uint32_t mask) { adv().attributeMask = mask; }
uint32_t ZUVOsapiActivityContext_getAttributeMask(void) { return adv().attributeMask; }

int ZUVLog_getLastErrorCount(void) { return static_cast<int>(tLastErrors.size()); }

// Empties the calling thread's list even when the buffer is null or too small. The result is the
// full length: with 10 bytes stored and a capacity of 4, it copies 3 and a zero and returns 10.
size_t ZUVLog_takeLastErrors(char *buffer, size_t capacity) {
    std::string all;
    for (const std::string &text : tLastErrors) all += text;
    tLastErrors.clear();
    if (buffer != nullptr && capacity > 0) {
        size_t n = all.size() < capacity - 1 ? all.size() : capacity - 1;
        std::memcpy(buffer, all.data(), n);
        buffer[n] = '\0';
    }
    return all.size();
}

// The terminating zero is not included, so a buffer for ZUVLog_takeLastErrors needs one byte more
// than this.
size_t ZUVLog_getLastErrorsLength(void) {
    size_t length = 0;
    for (const std::string &text : tLastErrors) length += text.size();
    return length;
}

void ZUVLog_clearLastErrors(void) { tLastErrors.clear(); }

}  // extern "C"
