/*
 * Drives the advanced logger from both ends: messages go in through the ZUVLog print functions and
 * come out at fake devices, a hook, the per-thread error queue and a LogCapture. A device receives
 * messages only once it is set in a slot and ADVLOGLogger_install has run, while the capture gets
 * them either way. The fake devices embed the logger's device struct, and its callbacks cast back
 * to the whole object. Masks, slots and hook are global, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qolvcore/log.h"
#include "qolvcore/osapi_thread.h"
#include "test_support.h"

namespace {

struct RecordingDevice {
    // Must stay the first member: write and close receive a pointer to base and cast it to the
    // whole device.
    ADVLOGLoggerDevice base{ADVLOG_LOGGER_DEVICE_KIND_EXTERNAL, &RecordingDevice::write, &RecordingDevice::close};
    std::vector<std::string> texts;
    std::vector<int> levels;
    std::vector<ZUVNtpTime> stamps;
    int closes = 0;
    bool logFromWrite = false;

    static void write(ADVLOGLoggerDevice *self, const ADVLOGLoggerMessage *message) {
        auto *dev = reinterpret_cast<RecordingDevice *>(self);
        dev->texts.emplace_back(message->text);
        dev->levels.push_back(message->level);
        dev->stamps.push_back(message->timestamp);
        if (dev->logFromWrite) {
            // A device that logs while it writes must not receive its own message.
            ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "write",
                                          ZUV_LOG_ANY_FAILURE_s, "nested");
        }
    }
    static void close(ADVLOGLoggerDevice *self) { ++reinterpret_cast<RecordingDevice *>(self)->closes; }
};

// File, line and method are fixed so that the expected texts can be written out: "x" becomes !x
// and a newline, with whatever prefixes the masks ask for.
void printError(const char *what) {
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, "dir/file.cpp", 12, "op",
                                  ZUV_LOG_ANY_FAILURE_s, what);
}

class AdvancedLogger : public ::testing::Test {
protected:
    void TearDown() override {
        ADVLOGLogger_finalize(nullptr);
        ZUVLog_registerOnMessageMethod(nullptr);
        ZUVLog_setPrintMask(ZUV_LOG_PRINT_MASK_DEFAULT);
        ZUVLog_setPrintMaskByLogLevel(ZUV_LOG_PRINT_MASK_DEBUG, 0);
        ADVLOGLogger_setPrintMask(ZUV_LOG_PRINT_MASK_DEFAULT);
        ZUVLog_clearLastErrors();
    }
    qolvtest::LogCapture log;
    // Members, so that they outlive the finalization in TearDown.
    RecordingDevice device;
    RecordingDevice other;
};

TEST_F(AdvancedLogger, DevicesReceiveFormattedMessagesOnceInstalled) {
    ASSERT_TRUE(ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base));
    printError("not yet");
    EXPECT_TRUE(device.texts.empty());
    ASSERT_TRUE(ADVLOGLogger_install());
    printError("now");
    ASSERT_EQ(device.texts.size(), 1u);
    EXPECT_EQ(device.texts[0], "op:!now\n");
    EXPECT_EQ(device.levels[0], 1);
    // The capture saw both, unformatted.
    EXPECT_EQ(log.count("!not yet\n"), 1u);
    EXPECT_EQ(log.count("!now\n"), 1u);

    // Replacing a device closes the old one; detaching does not.
    ASSERT_TRUE(ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &other.base));
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(ADVLOGLogger_detachDevice(ADVLOG_DEVICE_SLOT_USER), &other.base);
    EXPECT_EQ(other.closes, 0);
    EXPECT_FALSE(ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_COUNT, &other.base));
}

TEST_F(AdvancedLogger, PrintMaskBitsShapeTheText) {
    (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base);
    (void)ADVLOGLogger_install();
    // Each row pairs the two masks with the text they give. 0x02 puts the method in front; 0x0C
    // adds a bracketed number and the file with its line, cutting dir/ from the path.
    struct {
        unsigned int classic;
        unsigned int advanced;
        const char *expected;
    } cases[] = {{0x11, 0x11, "!x\n"},
                 {0x02, 0x0, "op:!x\n"},
                 {0x0C, 0x0, "[0x0201001A] file.cpp:12 !x\n"},
                 // The level bit belongs to the advanced logger's mask.
                 {0x200, 0x0, "!x\n"},
                 {0x0, 0x200, "ERROR !x\n"}};
    for (const auto &c : cases) {
        device.texts.clear();
        ZUVLog_setPrintMask(c.classic);
        ADVLOGLogger_setPrintMask(c.advanced);
        ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, "dir/file.cpp", 12, "op",
                                      ZUV_LOG_ANY_FAILURE_s, "x");
        ASSERT_EQ(device.texts.size(), 1u);
        EXPECT_EQ(device.texts[0], c.expected) << std::hex << c.classic << "/" << c.advanced;
    }
}

TEST_F(AdvancedLogger, ContextAndClockAppearInTheMessage) {
    ZUVOsapiThreadTssFactory *tss = ZUVOsapiThreadTssFactory_new();
    ASSERT_NE(tss, nullptr);
    ASSERT_TRUE(ZUVOsapiContextSupport_enable(tss));
    static const ZUVLogMessageTemplate kOuter[1] = {{1, "CREATE %s"}};
    static const ZUVLogMessageTemplate kInner[1] = {{2, "WRITE"}};
    ASSERT_TRUE(ZUVOsapiActivityContext_pushActivity(kOuter, "Writer"));
    ASSERT_TRUE(ZUVOsapiActivityContext_pushActivity(kInner));
    // The clock stands still at 1234 s plus a fraction of 0x80000000 / 2^32 = 0.5 s, so the stamp
    // is printed as 1234.500000.
    ZUVClock clock{[](ZUVClock *, ZUVNtpTime *now) {
                       *now = ZUVNtpTime{1234, 0x80000000u};
                       return 1;
                   },
                   nullptr};
    (void)ADVLOGLogger_setClock(&clock);
    (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base);
    (void)ADVLOGLogger_install();
    // The timestamp bit is set in the advanced logger's mask and the context bits in the classic
    // one, so each print below turns on one prefix alone.
    ZUVLog_setPrintMask(0);
    ADVLOGLogger_setPrintMask(ZUV_LOG_PRINT_BIT_TIMESTAMP);
    printError("a");
    ZUVLog_setPrintMask(ZUV_LOG_PRINT_BIT_CONTEXT_FULL);
    ADVLOGLogger_setPrintMask(0);
    printError("b");
    ZUVLog_setPrintMask(ZUV_LOG_PRINT_BIT_CONTEXT);
    printError("c");
    // Matches the two pushes above; a smaller count would leave an activity on this thread.
    ZUVOsapiActivityContext_pop(2);
    ZUVOsapiContextSupport_disable();
    ZUVOsapiThreadTssFactory_delete(tss);
    ASSERT_EQ(device.texts.size(), 3u);
    EXPECT_EQ(device.texts[0], "[1234.500000] !a\n");
    EXPECT_EQ(device.stamps[0].sec, 1234);
    // The full context joins the activities from the outermost with a bar; the plain one shows
    // just the innermost.
    EXPECT_EQ(device.texts[1], "[CREATE Writer|WRITE] !b\n");
    EXPECT_EQ(device.texts[2], "[WRITE] !c\n");
}

TEST_F(AdvancedLogger, AHookReceivesMessagesBeforeInstallation) {
    // The hook's lambda captures nothing, so it can reach the list only if this is static. It is
    // cleared because a repeated run in the same process would find old entries.
    static std::vector<std::string> seen;
    seen.clear();
    ZUVLog_registerOnMessageMethod([](int level, unsigned int, uint32_t, int facility, const char *text) {
        seen.push_back(std::to_string(level) + "/" + std::to_string(facility) + ":" + text);
        return 0;
    });
    printError("hooked");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "1/23:op:!hooked\n");
}

TEST_F(AdvancedLogger, ADeviceThatLogsDoesNotFeedItself) {
    device.logFromWrite = true;
    (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base);
    (void)ADVLOGLogger_install();
    // Writing outer makes the device print nested, which skips the device but still gets to the
    // capture. Otherwise each write would cause another without end.
    printError("outer");
    EXPECT_EQ(device.texts.size(), 1u);
    EXPECT_TRUE(log.contains("!nested"));
}

TEST_F(AdvancedLogger, TheWriteLockHolderOnlyReachesTheCapture) {
    (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base);
    (void)ADVLOGLogger_install();
    // A thread that holds this lock must not wait for it when it prints, so its messages bypass
    // the devices.
    ASSERT_TRUE(ADVLOGLogger_takeLockForWriting());
    printError("under lock");                                                   // no deadlock
    ASSERT_TRUE(ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_FILE_SET, nullptr));  // nested take
    // The lock that setDevice took was given back inside it, so one give ends the hold and the
    // second one below fails.
    ASSERT_TRUE(ADVLOGLogger_giveLockForWriting());
    EXPECT_TRUE(device.texts.empty());
    EXPECT_TRUE(log.contains("!under lock"));
    EXPECT_FALSE(ADVLOGLogger_giveLockForWriting());
}

TEST_F(AdvancedLogger, LastErrorsArePerThreadAndBounded) {
    ZUVLog_clearLastErrors();
    printError("first");
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_WARN, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "op",
                                  ZUV_LOG_ANY_FAILURE_s, "a warning");
    printError("second");
    // This error goes to the queue of its own thread, and the warning above to none, which leaves
    // two here.
    std::thread([] { printError("elsewhere"); }).join();
    EXPECT_EQ(ZUVLog_getLastErrorCount(), 2);
    // The length is asked for first, the queue staying as it is.
    EXPECT_EQ(ZUVLog_getLastErrorsLength(), 15u);
    EXPECT_EQ(ZUVLog_getLastErrorsLength(), 15u);
    char buffer[64];
    // !first and its newline are 7 octets, !second and its newline 8, and the terminator is not
    // counted. Taking the errors empties the queue.
    EXPECT_EQ(ZUVLog_takeLastErrors(buffer, sizeof buffer), 15u);
    EXPECT_STREQ(buffer, "!first\n!second\n");
    EXPECT_EQ(ZUVLog_getLastErrorCount(), 0);
    EXPECT_EQ(ZUVLog_getLastErrorsLength(), 0u);

    // Four more than fit, so 0 to 3 drop out and 4 is the oldest left.
    for (int i = 0; i < ZUV_LOG_LAST_ERROR_CAPACITY + 4; ++i) printError(std::to_string(i).c_str());
    EXPECT_EQ(ZUVLog_getLastErrorCount(), ZUV_LOG_LAST_ERROR_CAPACITY);
    char small[8];
    // The result is the length of the whole text, not of the part that fitted: small takes seven
    // characters and the terminator.
    size_t all = ZUVLog_takeLastErrors(small, sizeof small);
    EXPECT_GT(all, sizeof small);
    EXPECT_STREQ(small, "!4\n!5\n!");  // oldest kept first, cut to fit
}

// Devices are replaced while other threads print: no device may be
// written to after it was closed.
struct GuardedDevice {
    ADVLOGLoggerDevice base{ADVLOG_LOGGER_DEVICE_KIND_EXTERNAL, &GuardedDevice::write, &GuardedDevice::close};
    std::atomic<bool> closed{false};
    std::atomic<int> writesAfterClose{0};
    std::atomic<int> writes{0};
    static void write(ADVLOGLoggerDevice *self, const ADVLOGLoggerMessage *) {
        auto *dev = reinterpret_cast<GuardedDevice *>(self);
        if (dev->closed) ++dev->writesAfterClose;
        ++dev->writes;
    }
    static void close(ADVLOGLoggerDevice *self) { reinterpret_cast<GuardedDevice *>(self)->closed = true; }
};

TEST_F(AdvancedLogger, NoDeviceIsWrittenAfterItWasClosed) {
    constexpr int kDevices = 200;
    // Sized once and not grown, since the logger holds pointers to the elements while it writes to
    // them.
    std::vector<GuardedDevice> devices(kDevices);
    (void)ADVLOGLogger_install();
    std::atomic<bool> stop{false};
    std::vector<std::thread> printers;
    for (int t = 0; t < 3; ++t) {
        printers.emplace_back([&stop] {
            while (!stop) {
                ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_WARN, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "op",
                                              ZUV_LOG_ANY_FAILURE_s, "busy");
            }
        });
    }
    // Setting a device closes the one before it. Waiting for a first write makes sure that each
    // replacement happens while the printers are using the old device; without running printers
    // the wait would not end.
    for (auto &device : devices) {
        ASSERT_TRUE(ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, &device.base));
        while (device.writes == 0) std::this_thread::yield();
    }
    (void)ADVLOGLogger_setDevice(ADVLOG_DEVICE_SLOT_USER, nullptr);
    // The null set just before closes the last device while the printers still run, so all 200 end
    // up closed.
    stop = true;
    for (auto &t : printers) t.join();
    for (const auto &device : devices) {
        EXPECT_TRUE(device.closed);
        EXPECT_EQ(device.writesAfterClose, 0);
    }
    log.clear();
}

TEST(LogCategories, LevelMaskTellsTheEnabledCategories) {
    unsigned int user = ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_USER);
    unsigned int discovery = ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_DISCOVERY);
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_USER, 0x3F);
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, 0x7);
    // 0x20 is in 0x3F but not in 0x7, so of the two categories just USER remains; 0x4 is in both.
    // The & 0x5 leaves out other categories, whose bitmaps this test does not set.
    EXPECT_EQ(ZUVLogCategory_getCategoryMaskForLevel(0x20) & 0x5u, ZUV_LOG_CATEGORY_USER);
    EXPECT_EQ(ZUVLogCategory_getCategoryMaskForLevel(0x4) & 0x5u, ZUV_LOG_CATEGORY_USER | ZUV_LOG_CATEGORY_DISCOVERY);
    EXPECT_EQ(ZUVLogCategory_getCategoryBitmap(0x8), 0u);
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_USER, user);
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, discovery);
    // A level is the position of its bit, 0x10 = 1 << 4. Past level 5 there is no bit, so 6 gives
    // 0 rather than 0x40.
    EXPECT_EQ(ZUVLog_levelFromBit(0x10), 4);
    EXPECT_EQ(ZUVLog_bitFromLevel(5), 0x20u);
    EXPECT_EQ(ZUVLog_bitFromLevel(6), 0u);
}

}  // namespace
