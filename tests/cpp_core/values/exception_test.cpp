// C results become exceptions: the class and text of each return code and
// type-code exception code, the pending error text of the calling thread
// and who consumes it, and the guard of the functions the C layer calls.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dds/core/basic_string.hpp"
#include "dds/core/exception.hpp"
#include "dds_c/dds_c.h"
#include "qolvcore/log.h"
#include "qolvcore/log_advanced.h"
#include "test_support.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace {

using zuv::core::detail::throw_return_code_ex;
using zuv::core::detail::throw_tc_ex;

// Logs an error on the calling thread as a failed C call does; its text
// becomes the thread's pending error text.
std::string logAnError(const char *text) {
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "op",
                                  ZUV_LOG_ANY_FAILURE_s, text);
    // The returned length leaves out the terminator, so the buffer is one character longer and the
    // later resize cuts that character off again.
    const size_t length = ZUVLog_getLastErrorsLength();
    std::string pending(length + 1, '\0');
    // Read it back without consuming it: take, then log the same text again.
    (void)ZUVLog_takeLastErrors(pending.data(), pending.size());
    pending.resize(length);
    // Taking the text emptied it, so the same message is logged again and callers find it still
    // pending. The two log calls stand on different lines, so tests that compare the returned text
    // with the pending one rely on the line number not being part of it.
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "op",
                                  ZUV_LOG_ANY_FAILURE_s, text);
    return pending;
}

// The exception a call throws, caught as the root class.
template <typename F>
std::string whatOf(F &&f) {
    // The text is copied into a string before the handler ends, because what() points into the
    // exception. An exception outside dds::core::Exception passes through and fails the calling
    // test.
    try {
        f();
    } catch (const dds::core::Exception &e) {
        return e.what();
    }
    // ADD_FAILURE records the failure without returning, so it can be used in a function with a
    // result. A caller that expects "" still fails, although the empty string below would match.
    ADD_FAILURE() << "nothing thrown";
    return "";
}

// Pending text belongs to the thread and outlives a test, so it is cleared on both sides: a text
// left by an earlier test would otherwise turn up in an exact comparison here. The log member is
// built before SetUp and destroyed after TearDown, so it spans both.
class ReturnCodes : public ::testing::Test {
protected:
    void SetUp() override { ZUVLog_clearLastErrors(); }
    void TearDown() override { ZUVLog_clearLastErrors(); }
    qolvtest::LogCapture log;
};

struct CodeCase {
    DDS_ReturnCode_t code;
    const char *prefix;  // null: an empty Error
    // True where the exception places the thread's pending text between prefix and phrase and
    // leaves none behind.
    bool readsPendingText;
};

// A null prefix and an empty one differ: with null even the phrase is dropped and what() is "",
// while DDS_RETCODE_ERROR has no prefix but keeps pending text and phrase. DDS_RETCODE_OK and the
// bare number 13 still throw.
const CodeCase kCodeCases[] = {
    {DDS_RETCODE_OK, nullptr, false},
    {DDS_RETCODE_NO_DATA, nullptr, false},
    {13, nullptr, false},
    {DDS_RETCODE_ERROR, "", true},
    {DDS_RETCODE_UNSUPPORTED, "Unsupported error: ", false},
    {DDS_RETCODE_BAD_PARAMETER, "Invalid argument error: ", true},
    {DDS_RETCODE_PRECONDITION_NOT_MET, "Precondition not met error: ", true},
    {DDS_RETCODE_OUT_OF_RESOURCES, "Out of resources error: ", true},
    {DDS_RETCODE_NOT_ENABLED, "Not enabled error: ", false},
    {DDS_RETCODE_IMMUTABLE_POLICY, "Immutable policy error: ", true},
    {DDS_RETCODE_INCONSISTENT_POLICY, "Inconsistent policy error: ", true},
    {DDS_RETCODE_ALREADY_DELETED, "Already closed error: ", false},
    {DDS_RETCODE_TIMEOUT, "Timeout error: ", false},
    {DDS_RETCODE_ILLEGAL_OPERATION, "Illegal operation error: ", false},
    {DDS_RETCODE_NOT_ALLOWED_BY_SECURITY, "Not allowed by security error: ", true},
};

// Runs each row twice, first with nothing pending and then with a logged error, so that prefix,
// text and consumption are checked apart from each other.
TEST_F(ReturnCodes, EachCodeGivesItsClassPrefixAndPendingText) {
    for (const CodeCase &c : kCodeCases) {
        SCOPED_TRACE(c.code);
        // Without pending text.
        const std::string bare = whatOf([&] { throw_return_code_ex(c.code, "phrase"); });
        // DDS_RETCODE_TIMEOUT, for example, gives "Timeout error: phrase", and DDS_RETCODE_OK
        // gives "".
        EXPECT_EQ(bare, c.prefix == nullptr ? std::string() : std::string(c.prefix) + "phrase");

        // With pending text: the codes that read it put it before the phrase
        // and consume it; the others leave it for the next exception.
        const std::string pending = logAnError("it went wrong");
        // With an empty pending text the rows that read it and the rows that don't would give the
        // same result, so the checks below would prove nothing.
        ASSERT_FALSE(pending.empty());
        const std::string text = whatOf([&] { throw_return_code_ex(c.code, "phrase"); });
        if (c.prefix == nullptr) {
            EXPECT_EQ(text, "");
        } else if (c.readsPendingText) {
            EXPECT_EQ(text, c.prefix + pending + "phrase");
        } else {
            EXPECT_EQ(text, c.prefix + std::string("phrase"));
        }
        // A row with a null prefix counts as not reading: its message is empty, yet the logged
        // text must stay at its full length.
        EXPECT_EQ(ZUVLog_getLastErrorsLength(), c.readsPendingText ? 0u : pending.size());
        // Rows that don't read the text leave it behind. Without this, the text from the row for
        // 13 would appear in the bare check of DDS_RETCODE_ERROR, which reads it.
        ZUVLog_clearLastErrors();
    }
}

TEST_F(ReturnCodes, BadParameterCarriesTheFailedCallsTextOnce) {
    // A C call that fails logs why; the exception carries that text.
    ASSERT_EQ(DDS_Entity_enable(nullptr), DDS_RETCODE_BAD_PARAMETER);
    // The length has to be taken before the throw, because building the exception consumes the
    // text.
    const size_t pendingLength = ZUVLog_getLastErrorsLength();
    ASSERT_GT(pendingLength, 0u);
    std::string first;
    try {
        throw_return_code_ex(DDS_RETCODE_BAD_PARAMETER, "enable entity");
    } catch (const dds::core::InvalidArgumentError &e) {
        first = e.what();
    }
    const std::string prefix = "Invalid argument error: ";
    // The wording between prefix and phrase belongs to the C library, so only its length is
    // compared. This is an ASSERT because first stays empty if nothing was thrown, and the
    // subtraction in the substr below would then wrap around.
    ASSERT_EQ(first.size(), prefix.size() + pendingLength + std::string("enable entity").size());
    EXPECT_EQ(first.rfind(prefix, 0), 0u);
    // "enable entity" has 13 characters.
    EXPECT_EQ(first.substr(first.size() - 13), "enable entity");
    // DDS_RETCODE_ERROR also reads pending text, so a bare "again" proves that the first exception
    // used it up.
    EXPECT_EQ(whatOf([] { throw_return_code_ex(DDS_RETCODE_ERROR, "again"); }), "again");
}

TEST_F(ReturnCodes, PendingTextBelongsToTheThreadThatLoggedIt) {
    // logAnError leaves its text pending on the new thread. The join makes sure it was logged
    // before this thread throws, so the result doesn't depend on timing.
    std::thread([] { logAnError("elsewhere"); }).join();
    EXPECT_EQ(whatOf([] { throw_return_code_ex(DDS_RETCODE_ERROR, "here"); }), "here");
}

// Checks the bases that callers can catch by. One exception can be caught both as a standard kind
// and as dds::core::Exception, as the two DDS_RETCODE_NOT_ALLOWED_BY_SECURITY lines show.
TEST(ExceptionClasses, AreCaughtAsTheirStandardBases) {
    EXPECT_THROW(throw_return_code_ex(DDS_RETCODE_NOT_ALLOWED_BY_SECURITY, "m"), std::logic_error);
    EXPECT_THROW(throw_return_code_ex(DDS_RETCODE_NOT_ALLOWED_BY_SECURITY, "m"), dds::core::Exception);
    EXPECT_THROW(throw_return_code_ex(DDS_RETCODE_TIMEOUT, "m"), std::runtime_error);
    EXPECT_THROW(throw_return_code_ex(DDS_RETCODE_OUT_OF_RESOURCES, "m"), std::runtime_error);
    EXPECT_THROW(throw_return_code_ex(DDS_RETCODE_BAD_PARAMETER, "m"), std::invalid_argument);
    // Error is a standard exception of none of the standard kinds.
    try {
        // The std::exception handler has to come last, since it would also match the two kinds
        // that must not be caught. The exact "m" holds only while this thread has no pending text,
        // which DDS_RETCODE_ERROR would put in front.
        throw_return_code_ex(DDS_RETCODE_ERROR, "m");
    } catch (const std::logic_error &) {
        ADD_FAILURE() << "Error caught as std::logic_error";
    } catch (const std::runtime_error &) {
        ADD_FAILURE() << "Error caught as std::runtime_error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "m");
    }
    // The constructor adds the class prefix itself. A copy must keep the finished text and not add
    // the prefix a second time.
    const dds::core::AlreadyClosedError closed("already closed");
    const dds::core::AlreadyClosedError copy(closed);
    EXPECT_STREQ(copy.what(), "Already closed error: already closed");
}

TEST(TypeCodeExceptions, EachCodeGivesItsClassAndText) {
    qolvtest::LogCapture log;
    ZUVLog_clearLastErrors();
    // Stays pending through the whole test, so a throw_tc_ex that read it would break the exact
    // comparisons. throw_return_code_ex differs here: it does read the text for its own
    // precondition code.
    logAnError("never read");
    struct Case {
        DDS_ExceptionCode_t code;
        std::string text;
    };
    // For DDS_EXCEPTION_CODE_SYSTEM and DDS_EXCEPTION_CODE_BAD_PARAM the doubled prefix is the
    // expected text. The four codes after them put a narrower phrase behind a single prefix, and
    // the last four, DDS_EXCEPTION_CODE_OK among them, throw the message alone.
    const Case cases[] = {
        {DDS_EXCEPTION_CODE_PRECONDITION_NOT_MET, "Precondition not met error: m"},
        {DDS_EXCEPTION_CODE_SYSTEM, "Invalid argument error: Invalid argument error: m"},
        {DDS_EXCEPTION_CODE_BAD_PARAM, "Invalid argument error: Invalid argument error: m"},
        {DDS_EXCEPTION_CODE_BAD_KIND, "Invalid argument error: Invalid type kind: m"},
        {DDS_EXCEPTION_CODE_BOUNDS, "Invalid argument error: Invalid member bounds: m"},
        {DDS_EXCEPTION_CODE_BAD_MEMBER_NAME, "Invalid argument error: Invalid member name: m"},
        {DDS_EXCEPTION_CODE_BAD_MEMBER_ID, "Invalid argument error: Invalid member id: m"},
        {DDS_EXCEPTION_CODE_OK, "m"},
        {DDS_EXCEPTION_CODE_NO_MEMORY, "m"},
        {DDS_EXCEPTION_CODE_BAD_TYPECODE, "m"},
        {DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE, "m"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(whatOf([&] { throw_tc_ex(c.code, "m"); }), c.text) << c.code;
    }
    EXPECT_THROW(throw_tc_ex(DDS_EXCEPTION_CODE_BAD_KIND, "m"), dds::core::InvalidArgumentError);
    EXPECT_THROW(throw_tc_ex(DDS_EXCEPTION_CODE_BAD_TYPECODE, "m"), dds::core::Error);
    EXPECT_GT(ZUVLog_getLastErrorsLength(), 0u);  // never read
    ZUVLog_clearLastErrors();
}

TEST(EntityExceptions, NameWhatFailed) {
    qolvtest::LogCapture log;
    ZUVLog_clearLastErrors();
    const std::string pending = logAnError("not there");
    // The create helper runs first because it leaves the pending text alone, so one logged error
    // serves both checks. In the opposite order the get helper would have used it up.
    EXPECT_EQ(whatOf([] { zuv::core::detail::throw_create_entity_ex("WaitSet"); }), "Failed to create WaitSet");
    EXPECT_EQ(ZUVLog_getLastErrorsLength(), pending.size());  // left alone
    EXPECT_EQ(whatOf([] { zuv::core::detail::throw_get_entity_ex("StatusCondition"); }),
              pending + "Failed to get StatusCondition");
    EXPECT_EQ(ZUVLog_getLastErrorsLength(), 0u);
}

TEST(CoreHeapString, CopiesIntoTheCoreHeapAndRefusesNull) {
    // Declared first and so destroyed last, after the strings of this test have released their
    // memory.
    qolvtest::HeapCheck heap;
    using CoreHeapString = dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char>>;
    {
        CoreHeapString a("hello");
        EXPECT_EQ(ZUVOsapiHeap_getBlockKind(a.c_str()), ZUV_OSAPI_HEAP_KIND_STRING) << "the C library's kind of string";
        CoreHeapString b(a);
        EXPECT_NE(a.c_str(), b.c_str());
        EXPECT_TRUE(a == b);
        CoreHeapString shorter("hi");
        // The pointer is kept to show that assigning the shorter "hi" over "hello" reuses the
        // array. Callers must not count on this when the new text is longer.
        const char *before = a.c_str();
        a = shorter;  // fits in place
        EXPECT_EQ(a.c_str(), before);
        EXPECT_STREQ(a.c_str(), "hi");
        shorter = b;  // grows: a new array
        EXPECT_STREQ(shorter.c_str(), "hello");
    }
    try {
        CoreHeapString none(nullptr);
        ADD_FAILURE() << "null accepted";
    } catch (const dds::core::InvalidArgumentError &e) {
        EXPECT_STREQ(e.what(), "Invalid argument error: null string");
    }
    {
        // The forced failure is confined to this block, and the allocator has to report it as
        // std::bad_alloc rather than return null.
        qolvtest::FailAllocation fail(1);
        EXPECT_THROW(CoreHeapString("x"), std::bad_alloc);
    }
}

TEST(CallbackGuard, LogsStandardExceptionsAndSwallowsTheRest) {
    qolvtest::LogCapture log;
    // Both masks are globals of the C library, so their values are saved here and put back before
    // the checks.
    const unsigned int instrumentation = DDSLog_g_instrumentationMask;
    const unsigned int submodules = DDSLog_g_submoduleMask;
    DDSLog_g_instrumentationMask |= ZUV_LOG_BIT_EXCEPTION;
    DDSLog_g_submoduleMask = 0xffffffffu;
    zuv::core::detail::call_without_throwing("on_data_available", [] { throw dds::core::TimeoutError("late"); });
    // An int is no std::exception and has no text to log; the guard must still keep it from
    // reaching the C caller.
    zuv::core::detail::call_without_throwing("on_data_available", [] { throw 42; });
    bool ran = false;
    zuv::core::detail::call_without_throwing("on_data_available", [&] { ran = true; });
    // With the submodule mask at zero nothing is logged, but the exception must still be
    // swallowed.
    DDSLog_g_submoduleMask = 0;
    zuv::core::detail::call_without_throwing("muted", [] { throw std::runtime_error("unseen"); });
    // Restored before the assertions, because ASSERT_FALSE below returns from the test when it
    // fails and would leave the masks changed for later tests.
    DDSLog_g_instrumentationMask = instrumentation;
    DDSLog_g_submoduleMask = submodules;
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.count("Timeout error: late"), 1u);
    EXPECT_FALSE(log.contains("unseen"));
    const auto messages = log.messages();
    // Calling front() on an empty list is undefined, so this check has to end the test. The first
    // message comes from the TimeoutError call.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().method, "on_data_available");
    EXPECT_EQ(messages.front().module, ZUV_LOG_MODULE_DDS);
    // Drops what the logging may have left pending, so that later exact comparisons on this thread
    // start without it.
    ZUVLog_clearLastErrors();
}

}  // namespace
