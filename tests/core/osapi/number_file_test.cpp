/*
 * Checks the number conversions that refuse bad text, the file path and file existence helpers,
 * and the reading of a value from a file. The conversion tests run tables of texts through the
 * signed and unsigned calls and look at the result, the output variable and errno together. The
 * file tests create small files in the test's temporary directory, call the helpers on them and
 * remove them again. Where errno matters, it must be read or reported before another call can
 * change it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "test_support.h"

namespace {

TEST(OsapiNumbers, CheckedConversionsRefuseSignsOverflowAndTrailingText) {
    // The value fields count only where the matching ok field is true; otherwise the output must
    // keep what it held before the call.
    struct Row {
        const char *text;
        int base;
        bool signedOk;
        int32_t signedValue;
        bool unsignedOk;
        uint32_t unsignedValue;
        char signedWhy;
        char unsignedWhy;
    };
    // The '-' used for accepted texts maps to 0, the same value the loop records on success.
    const auto why = [](char code) { return code == 'R' ? ERANGE : code == 'E' ? EINVAL : 0; };
    // A refusal says why in errno: E for EINVAL (no number), R for ERANGE
    // (a number that does not fit).
    const Row rows[] = {
        {"42", 10, true, 42, true, 42, '-', '-'},
        {"  7 \t", 10, true, 7, true, 7, '-', '-'},
        {"0x1F", 16, true, 31, true, 31, '-', '-'},
        {"0X1f", 16, true, 31, true, 31, '-', '-'},
        {"1F", 16, true, 31, true, 31, '-', '-'},
        {"-5", 10, true, -5, false, 0, '-', 'E'},
        {"+5", 10, true, 5, false, 0, '-', 'E'},
        {"2147483647", 10, true, INT32_MAX, true, 2147483647u, '-', '-'},
        {"-2147483648", 10, true, INT32_MIN, false, 0, '-', 'E'},
        {"2147483648", 10, false, 0, true, 2147483648u, 'R', '-'},
        {"-2147483649", 10, false, 0, false, 0, 'R', 'E'},
        {"4294967295", 10, false, 0, true, UINT32_MAX, 'R', '-'},
        {"4294967296", 10, false, 0, false, 0, 'R', 'R'},
        {"99999999999999999999999", 10, false, 0, false, 0, 'R', 'R'},
        {"99999999999999999999999x", 10, false, 0, false, 0, 'E', 'E'},
        {"12abc", 10, false, 0, false, 0, 'E', 'E'},
        {"", 10, false, 0, false, 0, 'E', 'E'},
        {"   ", 10, false, 0, false, 0, 'E', 'E'},
        {"0x", 16, false, 0, false, 0, 'E', 'E'},
        {"- 5", 10, false, 0, false, 0, 'E', 'E'},
    };
    // For "2147483648" the signed call fails with ERANGE and s stays 1234, while the unsigned call
    // stores the number. With an 'x' after a number that is too long, the trailing text decides
    // and the reason is EINVAL.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        int32_t s = 1234;
        uint32_t u = 1234;
        // A successful call need not reset errno, so it is cleared before each conversion;
        // otherwise the signed call's reason could be taken for the unsigned one's.
        errno = 0;
        const bool signedOk = ZUVOsapiUtility_strtolWithBase(r.text, nullptr, &s, r.base) != 0;
        const int signedWhy = signedOk ? 0 : errno;
        errno = 0;
        const bool unsignedOk = ZUVOsapiUtility_strtoulWithBase(r.text, nullptr, &u, r.base) != 0;
        const int unsignedWhy = unsignedOk ? 0 : errno;
        EXPECT_EQ(signedOk, r.signedOk);
        EXPECT_EQ(s, r.signedOk ? r.signedValue : 1234);
        EXPECT_EQ(signedWhy, why(r.signedWhy));
        EXPECT_EQ(unsignedOk, r.unsignedOk);
        EXPECT_EQ(u, r.unsignedOk ? r.unsignedValue : 1234u);
        EXPECT_EQ(unsignedWhy, why(r.unsignedWhy));
    }
    uint64_t big = 0;
    EXPECT_TRUE(ZUVOsapiUtility_strtoull("18446744073709551615", nullptr, &big, 10));
    EXPECT_EQ(big, UINT64_MAX);
    // This is one more than UINT64_MAX and must be refused, not clamped.
    EXPECT_FALSE(ZUVOsapiUtility_strtoull("18446744073709551616", nullptr, &big, 10));
    EXPECT_EQ(errno, ERANGE);
    // The C library's strtoull accepts a minus sign and wraps the value to the top of the range;
    // here the sign is refused.
    EXPECT_FALSE(ZUVOsapiUtility_strtoull("-1", nullptr, &big, 10));

    // With an end pointer, what follows the digits is the caller's.
    char *end = nullptr;
    int32_t v = 0;
    const char *text = "12,34";
    // "12abc" in the table is refused because no end pointer is passed there. Here the conversion
    // stops at the comma, stores 12 and leaves end on the comma.
    EXPECT_TRUE(ZUVOsapiUtility_strtolWithBase(text, &end, &v, 10));
    EXPECT_EQ(v, 12);
    EXPECT_EQ(end, text + 2);
}

TEST(OsapiFiles, FilePathGivesTheDirectoryWithItsSeparator) {
    std::string dir = ::testing::TempDir();
    std::string path = dir + "qolv_file_path_test.txt";
    // The file has to exist first, because an existing path is resolved to its real directory,
    // while a missing one is handled differently further down.
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    char buffer[512];
    ASSERT_TRUE(ZUVOsapiUtility_getFilePath(buffer, sizeof buffer, path.c_str()));
    // The temporary directory may be reached through a symbolic link, so the expected text is
    // built from its resolved form. realpath drops a trailing slash, hence the one added back, and
    // it allocates the result, which must be freed.
    char *real = ::realpath(dir.c_str(), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(real) + "/");
    std::free(real);
    EXPECT_TRUE(ZUVOsapiFile_exists(path.c_str()));
    EXPECT_FALSE(ZUVOsapiFile_exists(dir.c_str()));  // a directory is not a file
    std::remove(path.c_str());

    // A missing file: the directory as written; a bare name: the working
    // directory.
    ASSERT_TRUE(ZUVOsapiUtility_getFilePath(buffer, sizeof buffer, "cfg/sub/missing.xml"));
    EXPECT_STREQ(buffer, "cfg/sub/");
    ASSERT_TRUE(ZUVOsapiUtility_getFilePath(buffer, sizeof buffer, "missing.xml"));
    char cwd[512];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(cwd) + "/");
    // "cfg/sub/" takes eight characters and a terminator, so four bytes cannot hold it and the
    // call must fail.
    EXPECT_FALSE(ZUVOsapiUtility_getFilePath(buffer, 4, "cfg/sub/missing.xml"));

    qolvtest::LogCapture log;
    EXPECT_EQ(ZUVOsapiFile_open("/nonexistent/qolv/file", "rb"), nullptr);
    // The reason in the message comes from the errno left by the failed open, so no call that may
    // change errno can come between the two.
    ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, "/nonexistent/qolv/file");
    EXPECT_TRUE(log.contains("/nonexistent/qolv/file (No such file or directory)"));
}

TEST(OsapiFiles, AValueFileGivesItsNonEmptyLinesJoinedByTheDelimiter) {
    struct Row {
        const char *contents;
        const char *joined;  // null: no value
    };
    const Row rows[] = {
        {"one", "one"}, {"one\ntwo\n", "one;two"}, {"one\r\n\r\ntwo\n\nthree", "one;two;three"}, {"\n\n", nullptr},
        {"", nullptr},
    };
    const std::string path = ::testing::TempDir() + "qolv_value_file_test.txt";
    for (const Row &r : rows) {
        SCOPED_TRACE(r.contents);
        // Mode "w" empties the file, so each row starts without the previous row's text.
        std::FILE *f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(r.contents, f);
        std::fclose(f);
        char buffer[64];
        // In "one\r\n\r\ntwo\n\nthree" the carriage returns are dropped along with the line ends,
        // and both blank lines vanish instead of leaving doubled delimiters, which gives
        // "one;two;three".
        const char *value = ZUVOsapi_envVarOrFileGet(buffer, sizeof buffer, nullptr, path.c_str(), ';');
        // A file without a non-empty line counts as no value and gives null, not an empty string.
        if (r.joined == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, r.joined);
        }
    }
    std::remove(path.c_str());
    char buffer[64];
    // A file that cannot be opened gives the same null as an empty one.
    EXPECT_EQ(ZUVOsapi_envVarOrFileGet(buffer, sizeof buffer, nullptr, "/nonexistent/qolv/value", ';'), nullptr);
}

}  // namespace
