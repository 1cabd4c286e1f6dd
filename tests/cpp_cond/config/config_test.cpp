// The configuration and utility faces: versions, the logger's output
// settings, pointers as text, thread clean-up and the value records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_utility.h"
#include "dds_c/dds_c_version.h"
#include "zuv/config/logger.hpp"
#include "zuv/config/switches.hpp"
#include "zuv/config/version.hpp"
#include "zuv/core/unregister_thread.hpp"
#include "zuv/util/heap_monitoring.hpp"
#include "zuv/util/network_capture.hpp"
#include "zuv/util/utility.hpp"

namespace {

using zuv::config::Logger;

// The text of the dds::core::Error a call throws.
template <typename F>
std::string errorText(F &&f) {
    // Only dds::core::Error is turned into text; an exception of another type passes through and
    // fails the calling test.
    try {
        f();
    } catch (const dds::core::Error &e) {
        return e.what();
    }
    // Reached when nothing was thrown, so a comparison with an expected message fails with
    // readable text.
    return "no Error";
}

TEST(CppConfig, CppVersionIsFixedAndTheOthersAreTheCLibrarys) {
    // These numbers are constants of the C++ interface, so a new version means changing them here
    // along with the build string below, which repeats them.
    const zuv::config::LibraryVersion cpp = zuv::config::cpp_api_version();
    EXPECT_EQ(cpp.major_version(), 7);
    EXPECT_EQ(cpp.minor_version(), 3);
    EXPECT_EQ(cpp.release_version(), 1);
    EXPECT_EQ(cpp.build_version(), 0);
    EXPECT_EQ(zuv::config::cpp_build_number(), "QOLVCPP2_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL");

    // The C library's own record is the reference here, so these checks follow it without being
    // edited.
    const QOLV_Config_LibraryVersion_t *c = QOLV_Config_Version_get_api_version();
    EXPECT_EQ(zuv::config::c_api_version().major_version(), c->major);
    EXPECT_EQ(zuv::config::c_api_version().minor_version(), c->minor);
    EXPECT_EQ(zuv::config::c_api_version().release_version(), c->release);
    EXPECT_EQ(zuv::config::c_api_version().build_version(), c->build);
    EXPECT_EQ(zuv::config::core_version().build_version(), QOLV_Config_Version_get_core_version()->build);
    EXPECT_EQ(zuv::config::core_build_number(), QOLV_Config_Version_get_core_build_number_string());
    EXPECT_EQ(zuv::config::c_build_number(), QOLV_Config_Version_get_C_build_number_string());

    DDS_ProductVersion_t product;
    DDS_ProductVersion_get_zuvdds_version(&product);
    EXPECT_EQ(zuv::config::product_version().major_version(), product.major);
    EXPECT_EQ(zuv::config::product_version().revision_version(), product.revision);
}

TEST(CppConfig, LibraryVersionTakesBuildBeforeRelease) {
    // The third argument is the build and the fourth the release, the reverse of the usual dotted
    // order. The values 9 and 2 differ, so swapping them would show.
    const zuv::config::LibraryVersion version(7, 3, 9, 2);
    EXPECT_EQ(version.major_version(), 7);
    EXPECT_EQ(version.minor_version(), 3);
    EXPECT_EQ(version.build_version(), 9);
    EXPECT_EQ(version.release_version(), 2);
}

TEST(CppConfig, PointerTextRoundTripsAndOtherTextIsNull) {
    int value = 0;
    EXPECT_EQ(zuv::util::str_to_ptr(zuv::util::ptr_to_str(&value)), &value);
    // Text that is no pointer gives null instead of an exception, so a caller has to test the
    // result.
    EXPECT_EQ(zuv::util::str_to_ptr("not a pointer"), nullptr);
    EXPECT_EQ(zuv::util::str_to_ptr(""), nullptr);
}

TEST(CppConfig, LoggerOutputFileSetNeedsAllOrNothing) {
    Logger &logger = Logger::instance();
    EXPECT_EQ(&logger, &Logger::instance());
    // Leaving out everything is valid, while a file name without its companions, as in the next
    // call, is an error.
    EXPECT_NO_THROW(logger.output_file_set(nullptr, nullptr, 0, 0));
    EXPECT_EQ(errorText([&] { logger.output_file_set("qolv_cpp_log", nullptr, 0, 0); }),
              "Error setting Logger::output_file_set()");
    // The logger is one object for the whole process, so its settings would outlast this test; it
    // is left without a file set.
    EXPECT_NO_THROW(logger.output_file_set(nullptr, nullptr, 0, 0));
}

TEST(CppConfig, LoggerRefusesAFileItCannotOpen) {
    Logger &logger = Logger::instance();
    // The folder does not exist, so the file cannot be created and the failure shows up in this
    // call rather than at the first message.
    EXPECT_EQ(errorText([&] { logger.output_file("/nonexistent-folder/qolv/log.txt"); }),
              "Error setting Logger::output_file()");
    // The cast picks the FILE * overload; a bare nullptr would not say which one is meant.
    EXPECT_NO_THROW(logger.output_file(static_cast<FILE *>(nullptr)));
}

TEST(CppConfig, LoggerVerbosityAndFormatsRoundTrip) {
    Logger &logger = Logger::instance();
    // Kept in order to be put back, since later tests share the same logger. The check in between
    // is an EXPECT, which lets the test go on to the restoring call even when it fails.
    const zuv::config::Verbosity saved = logger.verbosity_by_category(zuv::config::LogCategory::API);
    logger.verbosity_by_category(zuv::config::LogCategory::API, zuv::config::Verbosity::WARNING);
    EXPECT_EQ(logger.verbosity_by_category(zuv::config::LogCategory::API), zuv::config::Verbosity::WARNING);
    logger.verbosity_by_category(zuv::config::LogCategory::API, saved);

    const zuv::config::PrintFormat format = logger.print_format_by_log_level(zuv::config::LogLevel::WARNING);
    // The format comes before the level here, whereas the verbosity setter above takes its
    // category first.
    logger.print_format_by_log_level(zuv::config::PrintFormat::MINIMAL, zuv::config::LogLevel::WARNING);
    EXPECT_EQ(logger.print_format_by_log_level(zuv::config::LogLevel::WARNING), zuv::config::PrintFormat::MINIMAL);
    logger.print_format_by_log_level(format, zuv::config::LogLevel::WARNING);
}

TEST(CppConfig, NetworkCaptureParamsCopyTheirTransportsDeeply) {
    zuv::util::network_capture::NetworkCaptureParams params;
    EXPECT_TRUE(params.transports().empty());
    // A new object has the two lowest traffic bits set, as 3 is binary 11.
    EXPECT_EQ(params.traffic().to_ulong(), 3u);
    params.transports({"udpv4", "shmem"}).frame_queue_size(1024);
    zuv::util::network_capture::NetworkCaptureParams copy(params);
    // Emptying the original after the copy was made shows whether they share the list: a shallow
    // copy would lose "udpv4" and "shmem" as well.
    params.transports({});
    EXPECT_EQ(copy.transports(), (std::vector<std::string>{"udpv4", "shmem"}));
    EXPECT_EQ(copy.frame_queue_size(), 1024);
    // The queue size is still 1024 in both, so the inequality comes from the transports.
    EXPECT_NE(copy, params);
}

TEST(CppConfig, HeapMonitoringParamsAreTheCRecord) {
    const zuv::util::heap_monitoring::HeapMonitoringParams params(
        zuv::util::heap_monitoring::SnapshotOutputFormat::COMPRESSED,
        zuv::util::heap_monitoring::SnapshotContentFormat::TOTAL_ONLY);
    // The two interfaces name this value differently: COMPRESSED in C++ is COMPACT in C.
    EXPECT_EQ(params.native().snapshot_output_format, QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_COMPACT);
    EXPECT_EQ(params.native().snapshot_content_format, QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_TOTAL_ONLY);
}

// Last: it gives back the calling thread's worker.
TEST(CppConfig, SwitchesForwardToTheCLibrary) {
    // The mask belongs to the library and not to an object, so the old value is kept and restored
    // before the test ends.
    const zuv::config::compliance::XTypesMask saved = zuv::config::compliance::get_xtypes_mask();
    zuv::config::compliance::set_xtypes_mask(zuv::config::compliance::XTypesMask(0x10));
    EXPECT_EQ(zuv::config::compliance::get_xtypes_mask().to_ulong(), 0x10u);
    zuv::config::compliance::set_xtypes_mask(saved);
    EXPECT_NO_THROW(zuv::core::unregister_thread());
}

}  // namespace
