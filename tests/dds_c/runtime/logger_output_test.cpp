/*
 * Sends messages through the logger and checks what reaches the device, file or file set behind
 * it. LogCapture sees the bare text of a message, while LoggerDeviceCapture and the files see it
 * laid out by the print format. Several cases do the same work before and after install(), because
 * devices, formats and files set early must survive installation. Removing or replacing a device
 * closes it, and the close counts check that this happens once. Other cases make device changes,
 * allocations or arguments fail and check what the logger still holds afterwards.
 */
#include <cstdio>

#include "dds_c/dds_c_domain.h"
#include "logger_capture.h"
#include "logger_fixture.h"
#include "qolvcore/osapi_thread.h"

namespace {

using qolvtest::LoggerTest;

// A user message of exactly `size` bytes once the newline is added.
std::string userLine(char fill, size_t size) { return std::string(size - 1, fill); }

// Opens the user category to all levels. Tests that expect a warning or a notice in their output
// call this first, since a category at ERROR would filter the message before it reached a device.
void enableUserLog(QOLV_Config_Logger *logger) {
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
}

TEST_F(LoggerTest, DefaultPrintFormat) {
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), 0x3412);
    // Fatal errors have a fuller format of their own. 0x366F is the value that the check after
    // installation names as the DEBUG format, while a warning uses the general default 0x3412.
    EXPECT_EQ(QOLV_Config_Logger_get_print_format_by_log_level(logger, QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR), 0x366F);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format_by_log_level(logger, QOLV_CONFIG_LOG_LEVEL_WARNING), 0x3412);
    install();
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format_by_log_level(logger, QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR),
              QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG);
    EXPECT_TRUE(QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED));
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED);
}

TEST_F(LoggerTest, AnApplicationFormatSetBeforeInstallationIsKept) {
    // The choice is made before install(), so installation has to take over the format already set
    // instead of writing its default over it.
    EXPECT_TRUE(QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL));
    install();
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
}

TEST_F(LoggerTest, AFormatTheApplicationGaveTheCoreReadsBackWithoutTheCoresFlags) {
    // The format goes straight to the core here, with the core's USER_SET flag mixed into the same
    // word. The getter has to strip that flag, or the value read back would not equal MINIMAL.
    ZUVLog_setPrintMask(ZUV_LOG_PRINT_MASK_USER_SET | QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    install();
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    // A format given by the application also replaces the per-level one, so the lookup for a
    // warning gives MINIMAL and not the default.
    EXPECT_EQ(QOLV_Config_Logger_get_print_format_by_log_level(logger, QOLV_CONFIG_LOG_LEVEL_WARNING),
              QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
}

TEST_F(LoggerTest, MessagesAreLaidOutAsThePrintFormatSays) {
    // Both captures watch the same three messages: the log capture for the text as passed in, the
    // device capture for the text after layout.
    qolvtest::LogCapture log;
    qolvtest::LoggerDeviceCapture device;
    enableUserLog(logger);
    QOLV_Config_Logger_warning(logger, "plain");
    QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    QOLV_Config_Logger_warning(logger, "minimal");
    QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE);
    QOLV_Config_Logger_warning(logger, "verbose");
    auto msgs = device.messages();
    ASSERT_EQ(msgs.size(), 3u);
    // The default format puts the name of the logging function before the text. It is the shared
    // QOLV_Config_Logger_log, not the warning function that the test called.
    EXPECT_EQ(msgs[0].text, "QOLV_Config_Logger_log:plain\n");
    EXPECT_EQ(msgs[1].text, "minimal\n");
    // The verbose format adds the level and the source file. They are searched for one by one,
    // because a source line number follows the file name and would tie an exact comparison to that
    // file's layout.
    EXPECT_NE(msgs[2].text.find("WARNING "), std::string::npos) << msgs[2].text;
    EXPECT_NE(msgs[2].text.find("logger_devices.cpp:"), std::string::npos) << msgs[2].text;
    EXPECT_NE(msgs[2].text.find("QOLV_Config_Logger_log:verbose\n"), std::string::npos) << msgs[2].text;
    // The capture always sees the bare text.
    EXPECT_EQ(log.messages().back().text, "verbose");
}

TEST_F(LoggerTest, AUserMessageShowsNoEmptyContextOnceAParticipantWasMade) {
    // Making and deleting a participant comes first, so that whatever it leaves in the thread's
    // logging context is in place when the message is logged. The expected text is the same as
    // with no participant at all.
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant(
        factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(participant, nullptr);
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    // The device is attached after the participant is gone, so messages from creating or deleting
    // it cannot add to the count of one.
    qolvtest::LoggerDeviceCapture device;
    enableUserLog(logger);
    QOLV_Config_Logger_warning(logger, "plain");
    auto msgs = device.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "QOLV_Config_Logger_log:plain\n");
}

TEST_F(LoggerTest, UserDeviceSetBeforeInstallationReceivesBeforeAndAfter) {
    qolvtest::LoggerDeviceCapture device;
    // The capture makes itself the logger's output device when it is constructed. Tests that pass
    // false to it attach it by hand instead.
    ASSERT_EQ(QOLV_Config_Logger_get_output_device(logger), device.device());
    enableUserLog(logger);
    QOLV_Config_Logger_error(logger, "before installation");
    // Installation must hand the device over without closing it: the getter still returns the same
    // pointer, and the close count is still 0 further down.
    install();
    ASSERT_TRUE(QOLV_Config_Logger_is_initialized());
    EXPECT_EQ(QOLV_Config_Logger_get_output_device(logger), device.device());
    QOLV_Config_Logger_error(logger, "after installation");
    auto msgs = device.messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_NE(msgs[0].text.find("before installation"), std::string::npos);
    EXPECT_NE(msgs[1].text.find("after installation"), std::string::npos);
    EXPECT_EQ(msgs[1].level, QOLV_CONFIG_LOG_LEVEL_ERROR);
    EXPECT_EQ(msgs[1].facility, QOLV_CONFIG_SYSLOG_FACILITY_USER);
    EXPECT_FALSE(msgs[1].isSecurity);

    EXPECT_EQ(device.closeCount(), 0);
    // Passing null detaches the device and closes it once. The message logged afterwards must not
    // arrive, so the capture stays at two messages.
    EXPECT_TRUE(QOLV_Config_Logger_set_output_device(logger, nullptr));
    EXPECT_EQ(device.closeCount(), 1);
    EXPECT_EQ(QOLV_Config_Logger_get_output_device(logger), nullptr);
    QOLV_Config_Logger_error(logger, "removed");
    EXPECT_EQ(device.size(), 2u);
}

TEST_F(LoggerTest, ADeviceSeesALevelNumberBeyondTheLevelsAsTheNearestLevelBeforeInstallation) {
    qolvtest::LoggerDeviceCapture device;
    // Numbers outside the level range are clamped to its ends: -1 becomes FATAL_ERROR, while 9 and
    // 1 << 30 both become DEBUG. A number within the range, such as WARNING, passes through
    // unchanged.
    const struct {
        int printed;
        QOLV_Config_LogLevel seen;
    } cases[] = {{-1, QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR},
                 {QOLV_CONFIG_LOG_LEVEL_WARNING, QOLV_CONFIG_LOG_LEVEL_WARNING},
                 {9, QOLV_CONFIG_LOG_LEVEL_DEBUG},
                 {1 << 30, QOLV_CONFIG_LOG_LEVEL_DEBUG}};
    for (const auto &c : cases) {
        // The print call returns a positive value on success. Assertions that stop the test are
        // used here because back() on an empty list would be undefined.
        ASSERT_GT(QOLV_Config_Logger_print(c.printed, 0, 0, QOLV_CONFIG_SYSLOG_FACILITY_USER, "level\n"), 0);
        ASSERT_FALSE(device.messages().empty());
        EXPECT_EQ(device.messages().back().level, c.seen) << "printed at " << c.printed;
    }
}

TEST_F(LoggerTest, RemovingADeviceBeforeInstallationClosesIt) {
    qolvtest::LoggerDeviceCapture device;
    EXPECT_TRUE(QOLV_Config_Logger_set_output_device(logger, nullptr));
    EXPECT_EQ(device.closeCount(), 1);
    // Replacing a device closes the one it replaces.
    qolvtest::LoggerDeviceCapture first;
    // Constructing the second capture sets it as the output device, which pushes out the first.
    // That is why the first is closed with no explicit removal, and the second is still open.
    qolvtest::LoggerDeviceCapture second;
    EXPECT_EQ(first.closeCount(), 1);
    EXPECT_EQ(second.closeCount(), 0);
}

TEST_F(LoggerTest, UserLogFollowsTheUserCategory) {
    qolvtest::LogCapture log;
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // At WARNING the debug message is dropped, so the list checked below starts with "shown".
    // Raising the category to STATUS_ALL then lets the next debug message through.
    QOLV_Config_Logger_debug(logger, "hidden");
    QOLV_Config_Logger_warning(logger, "shown");
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    QOLV_Config_Logger_debugI(logger, nullptr, "debug shown");
    auto msgs = log.messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].text, "shown");
    // The captured level is a bit and not a level number: 0x4 for a warning and 0x20 for a debug
    // message.
    EXPECT_EQ(msgs[0].level, 0x4u);
    EXPECT_EQ(msgs[1].text, "debug shown");
    EXPECT_EQ(msgs[1].level, 0x20u);
    EXPECT_EQ(msgs[1].templateId, ZUV_LOG_USER_TEMPLATE->id);
    // The thread's category word is restored.
    EXPECT_EQ(ZUVOsapiActivityContext_getCategoryMask(), 0u);
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u);

    // Each call has one bad argument, first a null message on a valid logger and then a null
    // logger with a valid message. Both must be reported by name instead of being dereferenced.
    QOLV_Config_Logger_log(logger, nullptr, nullptr, QOLV_CONFIG_SYSLOG_LEVEL_ERROR);
    QOLV_Config_Logger_log(nullptr, nullptr, "x", QOLV_CONFIG_SYSLOG_LEVEL_ERROR);
    EXPECT_TRUE(log.contains("Bad parameter: message"));
    EXPECT_TRUE(log.contains("Bad parameter: self"));
}

TEST_F(LoggerTest, FileSetRotatesAndStartsAgainTruncated) {
    std::string prefix = tempDir() + "/P";
    enableUserLog(logger);
    QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    // Each file may hold 100 bytes and a line takes 60 with its newline, so a second line would
    // make 120 and cannot share a file.
    ASSERT_TRUE(QOLV_Config_Logger_set_output_file_set(logger, prefix.c_str(), "S", 100, 3));
    const std::string lines[] = {userLine('a', 60), userLine('b', 60), userLine('c', 60), userLine('d', 60)};
    for (int round = 0; round < 2; ++round) {  // before and after installation
        // Following the four lines: 'a' goes to file 1, 'b' to file 2 and 'c' to file 3, then 'd'
        // wraps round to file 1 and truncates it. File 1 therefore ends with 'd' alone, and 'a' is
        // gone.
        for (const auto &line : lines) QOLV_Config_Logger_warning(logger, line.c_str());
        // The files are read while the set is still open, so a line has to reach its file without
        // waiting for a close.
        EXPECT_EQ(readFile(prefix + "1S"), lines[3] + "\n") << "round " << round;
        EXPECT_EQ(readFile(prefix + "2S"), lines[1] + "\n");
        EXPECT_EQ(readFile(prefix + "3S"), lines[2] + "\n");
        if (round == 0) {
            // Installation keeps the file set; it goes on from file 1.
            install();
            ASSERT_TRUE(QOLV_Config_Logger_is_initialized());
            // Setting the same set again makes the next round start in file 1 afresh. If writing
            // went on behind 'd' instead, 'a' would land in file 2 and file 1 would end up holding
            // 'c'.
            ASSERT_TRUE(QOLV_Config_Logger_set_output_file_set(logger, prefix.c_str(), "S", 100, 3));
        }
    }
}

TEST_F(LoggerTest, FileSetDeviceEdgeCases) {
    std::string base = tempDir() + "/edge";
    // Without a capacity the device never rotates.
    QOLV_Config_FileSetLoggerDevice *device = QOLV_Config_FileSetLoggerDevice_new(base.c_str(), ".log", 0, 3, 1);
    ASSERT_NE(device, nullptr);
    // The device is driven directly, without the logger, so the message is built by hand. Fields
    // other than the text stay zero.
    QOLV_Config_LogMessage message{};
    std::string text(500, 'x');
    message.text = text.c_str();
    for (int i = 0; i < 3; ++i) QOLV_Config_FileSetLoggerDevice_write(&device->parent, &message);
    // Three writes of 500 bytes add up to 1500 in file 1, and the second file must not even be
    // created.
    EXPECT_EQ(readFile(base + "1.log").size(), 1500u);
    EXPECT_FALSE(std::filesystem::exists(base + "2.log"));
    QOLV_Config_FileSetLoggerDevice_close(&device->parent);

    // A message longer than a file goes whole into a fresh file.
    std::string big = tempDir() + "/big";
    // With a capacity of 100, the 6 bytes of "short\n" leave room for 94. The 500-byte text fits
    // neither there nor in an empty file, so the device moves on once and writes it unsplit.
    device = QOLV_Config_FileSetLoggerDevice_new(big.c_str(), ".log", 100, 5, 1);
    ASSERT_NE(device, nullptr);
    message.text = "short\n";
    QOLV_Config_FileSetLoggerDevice_write(&device->parent, &message);
    message.text = text.c_str();
    QOLV_Config_FileSetLoggerDevice_write(&device->parent, &message);
    EXPECT_EQ(readFile(big + "1.log"), "short\n");
    EXPECT_EQ(readFile(big + "2.log"), text);
    QOLV_Config_FileSetLoggerDevice_close(&device->parent);

    // A prefix naming no directory makes no device.
    std::string missing = tempDir() + "/no/such/dir/x";
    EXPECT_EQ(QOLV_Config_FileSetLoggerDevice_new(missing.c_str(), ".log", 100, 3, 1), nullptr);
}

TEST_F(LoggerTest, FileSetArguments) {
    qolvtest::LogCapture log;
    // Null names together with zero sizes ask for the file set to be removed. This succeeds even
    // though none was set.
    EXPECT_TRUE(QOLV_Config_Logger_set_output_file_set(logger, nullptr, nullptr, 0, 0));
    // Each row spoils one argument and leaves the others valid. A null prefix on its own is thus
    // an error and not a removal, and a capacity of 0, which the device itself accepts, is refused
    // by the logger.
    struct {
        const char *prefix;
        const char *suffix;
        int capacity;
        int files;
        const char *reported;
    } cases[] = {{nullptr, "S", 10, 3, "file_preffix"},
                 {"P", nullptr, 10, 3, "file_suffix"},
                 {"P", "S", 0, 3, "max_capacity"},
                 {"P", "S", 10, 0, "max_files"}};
    for (const auto &c : cases) {
        EXPECT_FALSE(QOLV_Config_Logger_set_output_file_set(logger, c.prefix, c.suffix, c.capacity, c.files));
        EXPECT_TRUE(log.contains(std::string("Bad parameter: ") + c.reported)) << c.reported;
    }
}

TEST_F(LoggerTest, PolicyWithAnOutputFileAppendsToIt) {
    std::string path = tempDir() + "/app.log";
    { std::ofstream(path) << "existing\n"; }
    // The same policy is applied twice, before and after installation. Opening the file must
    // append both times, or "first" or the existing line would be lost.
    for (int installed = 0; installed < 2; ++installed) {
        if (installed) install();
        char *file = path.data();
        // With a null suffix and -1 for both the size and the file count, the policy names one
        // plain file. A positive size would turn the same name into the prefix of a file set.
        DDS_LoggingQosPolicy policy{QOLV_CONFIG_LOG_VERBOSITY_WARNING,
                                    QOLV_CONFIG_LOG_CATEGORY_USER,
                                    QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL,
                                    file,
                                    nullptr,
                                    -1,
                                    -1};
        ASSERT_TRUE(QOLV_Config_Logger_configure_from_qos_policy(logger, &policy));
        EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER),
                  QOLV_CONFIG_LOG_VERBOSITY_WARNING);
        EXPECT_EQ(QOLV_Config_Logger_get_print_format(logger), QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
        QOLV_Config_Logger_warning(logger, installed ? "second" : "first");
        QOLV_Config_Logger_debug(logger, "not at WARNING");
    }
    EXPECT_EQ(readFile(path), "existing\nfirst\nsecond\n");
}

TEST_F(LoggerTest, PolicyWithAnOutputFileThatCannotBeOpenedFails) {
    qolvtest::LogCapture log;
    std::string path = tempDir() + "/missing/dir/app.log";
    DDS_LoggingQosPolicy policy{QOLV_CONFIG_LOG_VERBOSITY_ERROR,
                                QOLV_CONFIG_LOG_CATEGORY_ALL,
                                QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT,
                                path.data(),
                                nullptr,
                                0,
                                0};
    // One file that cannot be opened makes the whole configure call fail, and the error names the
    // path. Setting the file name directly fails in the same way.
    EXPECT_FALSE(QOLV_Config_Logger_configure_from_qos_policy(logger, &policy));
    EXPECT_TRUE(log.contains("Failed to open file"));
    EXPECT_TRUE(log.contains(path));
    EXPECT_FALSE(QOLV_Config_Logger_set_output_file_name(logger, path.c_str()));
}

TEST_F(LoggerTest, PolicyWithAFileSize) {
    std::string prefix = tempDir() + "/set";
    DDS_LoggingQosPolicy policy{QOLV_CONFIG_LOG_VERBOSITY_ERROR,
                                QOLV_CONFIG_LOG_CATEGORY_ALL,
                                QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT,
                                prefix.data(),
                                const_cast<char *>(".txt"),
                                1000,
                                2};
    EXPECT_TRUE(QOLV_Config_Logger_configure_from_qos_policy(logger, &policy));
    // The first file of the set exists as soon as the policy is applied, before this test logs
    // anything.
    EXPECT_TRUE(std::filesystem::exists(prefix + "1.txt"));
    // A file set needs its suffix.
    policy.output_file_suffix = nullptr;
    // The null suffix that a plain output file accepts is refused here, because the policy still
    // carries a size of 1000.
    EXPECT_FALSE(QOLV_Config_Logger_configure_from_qos_policy(logger, &policy));
}

TEST_F(LoggerTest, OutputFileOfTheApplication) {
    qolvtest::LogCapture quiet;
    std::string path = tempDir() + "/mine.log";
    // The application owns this stream. The logger writes to it but must not close it, since the
    // test calls fclose itself.
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    enableUserLog(logger);
    QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    EXPECT_TRUE(QOLV_Config_Logger_set_output_file(logger, file));
    EXPECT_EQ(QOLV_Config_Logger_get_output_file(logger), file);
    QOLV_Config_Logger_warning(logger, "one");
    install();
    QOLV_Config_Logger_warning(logger, "two");
    // The stream is detached before it is closed, so the logger does not write to a closed FILE.
    // "three" is logged in between and must not show up in the file.
    EXPECT_TRUE(QOLV_Config_Logger_set_output_file(logger, nullptr));
    QOLV_Config_Logger_warning(logger, "three");
    std::fclose(file);
    EXPECT_EQ(readFile(path), "one\ntwo\n");
}

TEST_F(LoggerTest, OutputFileIsRecordedWhenClearingStandardOutputFails) {
    qolvtest::LogCapture log;
    std::string path = tempDir() + "/mine.log";
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Installation comes before the failure is armed because it makes device changes too, and
    // these would use up the count.
    install();
    enableUserLog(logger);
    QOLV_Config_Logger_set_print_format(logger, QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL);
    ADVLOGLogger_failDeviceChange(2);  // the file device is set, clearing stdio fails
    // The call succeeds although its second step failed, because the file device is already in
    // use. The file must be recorded as well, so that the getter agrees with where messages really
    // go.
    EXPECT_TRUE(QOLV_Config_Logger_set_output_file(logger, file));
    EXPECT_TRUE(log.contains("Stdio device to NULL"));
    EXPECT_EQ(QOLV_Config_Logger_get_output_file(logger), file);
    QOLV_Config_Logger_warning(logger, "recorded");
    EXPECT_TRUE(QOLV_Config_Logger_set_output_file(logger, nullptr));
    std::fclose(file);
    // The file device was in place already when the failure was logged.
    EXPECT_EQ(readFile(path), "Failed to set Stdio device to NULL\nrecorded\n");
}

TEST_F(LoggerTest, RefusedDevicesAtInstallationKeepTheLoggerUninstalled) {
    qolvtest::LogCapture log;
    qolvtest::LoggerDeviceCapture device;
    // The very first device change of the installation is refused here, and the logger must then
    // stay uninstalled instead of losing the device it already had.
    ADVLOGLogger_failDeviceChange(1);
    install();
    EXPECT_FALSE(QOLV_Config_Logger_is_initialized());
    EXPECT_TRUE(log.contains("ADVLogger external devices"));
    // The device is still the logger's and still receives messages.
    enableUserLog(logger);
    QOLV_Config_Logger_warning(logger, "still here");
    EXPECT_TRUE(device.contains("still here"));
}

TEST(LoggerDevices, DemuxKeepsTwoSlotsAndReplacesByNumber) {
    // Passing false keeps the captures away from the logger, so the demultiplexer alone decides
    // when they are closed.
    qolvtest::LoggerDeviceCapture a(false), b(false), c(false);
    QOLV_Config_DemuxLoggerDevice *demux = QOLV_Config_DemuxLoggerDevice_new();
    ASSERT_NE(demux, nullptr);
    EXPECT_TRUE(QOLV_Config_DemuxLoggerDevice_addDevice(demux, a.device(), 9));
    // Adding under number 9 again replaces 'a' by 'b' and closes 'a'. No second slot is taken,
    // which leaves room for number 8.
    EXPECT_TRUE(QOLV_Config_DemuxLoggerDevice_addDevice(demux, b.device(), 9));
    EXPECT_EQ(a.closeCount(), 1);
    EXPECT_EQ(QOLV_Config_DemuxLoggerDevice_getDevice(demux, 9), b.device());
    EXPECT_TRUE(QOLV_Config_DemuxLoggerDevice_addDevice(demux, c.device(), 8));
    // Both slots are taken by 9 and 8, so a third number is refused and the count stays at 2.
    EXPECT_FALSE(QOLV_Config_DemuxLoggerDevice_addDevice(demux, a.device(), 7));
    EXPECT_EQ(QOLV_Config_DemuxLoggerDevice_getDeviceCount(demux), 2);
    QOLV_Config_LogMessage message{};
    message.text = "both";
    QOLV_Config_DemuxLoggerDevice_write(&demux->parent, &message);
    EXPECT_TRUE(b.contains("both"));
    EXPECT_TRUE(c.contains("both"));
    EXPECT_TRUE(QOLV_Config_DemuxLoggerDevice_unsetDevice(demux, 8));
    // Removing number 8 again finds nothing and reports false, and 'c' is not closed a second
    // time.
    EXPECT_FALSE(QOLV_Config_DemuxLoggerDevice_unsetDevice(demux, 8));
    EXPECT_EQ(c.closeCount(), 1);
    // Closing the demultiplexer also closes the device it still holds, so 'b' needs no removal of
    // its own.
    QOLV_Config_DemuxLoggerDevice_close(&demux->parent);
    EXPECT_EQ(b.closeCount(), 1);
}

TEST(LoggerDevices, SecurityMessages) {
    // A message counts as a security message through its facility (10), its module (0x120000) or
    // its text. The text needs both a known prefix and a sign of failure: "ZUVTLS_ handshake done"
    // lacks the failure and the bare certificate message lacks the prefix. Null text is accepted
    // and decided by the numbers.
    struct {
        const char *text;
        unsigned int module;
        int facility;
        bool expected;
    } cases[] = {{"ZUVTLS_ failed: bad certificate", 0xF0000, 23, true},
                 {"QOLV_Transport_TLS_ engine gone", 0xF0000, 23, true},
                 {"ZUVTLS_ handshake done", 0xF0000, 23, false},
                 {"a certificate without the prefix", 0xF0000, 23, false},
                 {"anything", 0xF0000, 10, true},
                 {"anything", 0x120000, 23, true},
                 {nullptr, 0xF0000, 23, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(QOLV_Config_Logger_is_security_message(c.text, c.module, c.facility) != 0, c.expected)
            << (c.text != nullptr ? c.text : "(null)");
    }
}

}  // namespace

namespace {

using qolvtest::LoggerTest;

TEST_F(LoggerTest, DevicesLeaveNoMemoryBehind) {
    for (int installed = 0; installed < 2; ++installed) {
        if (installed) install();
        // Declared after install() and before the capture, so installation's own allocations are
        // outside the check and the capture is destroyed before it ends.
        qolvtest::HeapCheck heap;
        qolvtest::LoggerDeviceCapture device(false);
        std::string prefix = tempDir() + "/heap" + std::to_string(installed);
        ASSERT_TRUE(QOLV_Config_Logger_set_output_device(logger, device.device()));
        ASSERT_TRUE(QOLV_Config_Logger_set_output_file_set(logger, prefix.c_str(), ".log", 50, 2));
        // The verbosity is raised for a single notice and lowered again, so that the removals
        // below run at ERROR.
        QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
        QOLV_Config_Logger_notice(logger, "through both devices");
        QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
        EXPECT_TRUE(device.contains("through both devices"));
        EXPECT_NE(readFile(prefix + "1.log").find("through both devices"), std::string::npos);
        // Both devices must be removed inside the loop body, or their memory would still be held
        // when the heap check ends.
        EXPECT_TRUE(QOLV_Config_Logger_set_output_file_set(logger, nullptr, nullptr, 0, 0));
        EXPECT_TRUE(QOLV_Config_Logger_set_output_device(logger, nullptr));
        EXPECT_EQ(device.closeCount(), 1);
    }
}

TEST_F(LoggerTest, OutOfMemoryForADeviceFailsTheCall) {
    qolvtest::LogCapture log;
    qolvtest::LoggerDeviceCapture device(false);
    {
        // The failure is confined to this block, so that install() and the checks outside it
        // allocate normally.
        qolvtest::FailAllocation fail(1);
        EXPECT_FALSE(QOLV_Config_Logger_set_output_device(logger, device.device()));
    }
    EXPECT_EQ(QOLV_Config_Logger_get_output_device(logger), nullptr);
    install();
    {
        qolvtest::FailAllocation fail(1);
        EXPECT_FALSE(QOLV_Config_Logger_set_output_device(logger, device.device()));
    }
    EXPECT_EQ(QOLV_Config_Logger_get_output_device(logger), nullptr);
    // A device that was refused still belongs to the caller, so the logger must not close it,
    // either before or after installation.
    EXPECT_EQ(device.closeCount(), 0);
}

}  // namespace
