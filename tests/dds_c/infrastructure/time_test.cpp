/*
 * Checks the conversions between DDS times or durations and NTP times, then how such values are
 * compared, counted in nanoseconds and milliseconds, tested for sign and saved as XML, and last
 * how sequence numbers print. Small helpers turn the converters' output parameters into return
 * values, so that a result can go straight into an expectation, and two macros compare it field by
 * field. An NTP fraction counts units of 2^-32 s, so one nanosecond is about 4.29 units and
 * rounding decides whether a round trip is exact. The tests build their own values and share no
 * state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

ZUVNtpTime ntpOf(const DDS_Time_t &t) {
    ZUVNtpTime ntp{};
    DDS_Time_to_ntp_time(&t, &ntp);
    return ntp;
}

ZUVNtpTime ntpOf(const DDS_Duration_t &d) {
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(&d, &ntp);
    return ntp;
}

// Takes a pointer, unlike ntpOf, so that a test can pass null, which converts to the infinite
// time.
DDS_Time_t timeOf(const ZUVNtpTime *ntp) {
    DDS_Time_t t{};
    DDS_Time_from_ntp_time(&t, ntp);
    return t;
}

DDS_Duration_t durationOf(const ZUVNtpTime *ntp) {
    DDS_Duration_t d{};
    DDS_Duration_from_ntp_time(&d, ntp);
    return d;
}

// A macro rather than a function, so that a failure is reported at the line of the test. The
// argument is evaluated once, into n_; a local called n would shadow the n that some tests pass in
// and initialize itself.
#define EXPECT_NTP(ntp, s, f)    \
    do {                         \
        ZUVNtpTime n_ = (ntp);   \
        EXPECT_EQ(n_.sec, (s));  \
        EXPECT_EQ(n_.frac, (f)); \
    } while (0)

// Declares v_ with auto because it serves both times and durations.
#define EXPECT_SEC_NSEC(v, s, ns)    \
    do {                             \
        auto v_ = (v);               \
        EXPECT_EQ(v_.sec, (s));      \
        EXPECT_EQ(v_.nanosec, (ns)); \
    } while (0)

TEST(TimeNtp, TimesConvertExactlyBothWays) {
    // 1 ns is 4.29 units and is cut to 4. On the way back 4 units are 0.93 ns, which must round up
    // to 1; cutting there too would give 0.
    EXPECT_NTP(ntpOf(DDS_Time_t{0, 1}), 0, 4u);
    ZUVNtpTime n = ntpOf(DDS_Time_t{0, 1});
    EXPECT_SEC_NSEC(timeOf(&n), 0, 1u);

    n = ntpOf(DDS_Time_t{5, 999999999});
    EXPECT_NTP(n, 5, 4294967291u);
    EXPECT_SEC_NSEC(timeOf(&n), 5, 999999999u);

    // The largest fraction is 999999999.77 ns, which rounds to a full second, so it must carry
    // into sec and leave nanosec at 0.
    ZUVNtpTime carry{3, 0xffffffffu};
    EXPECT_SEC_NSEC(timeOf(&carry), 4, 0u);
    // 2305843009 units are 536870911.95 ns, so the expected value is again the rounded one.
    ZUVNtpTime exact{0, 2305843009u};
    EXPECT_SEC_NSEC(timeOf(&exact), 0, 536870912u);

    // Every nanosecond value survives the round trip.
    for (uint32_t ns : {0u, 1u, 2u, 3u, 500000000u, 123456789u, 999999998u, 999999999u}) {
        ZUVNtpTime r = ntpOf(DDS_Time_t{7, ns});
        SCOPED_TRACE(ns);
        EXPECT_SEC_NSEC(timeOf(&r), 7, ns);
    }
}

TEST(TimeNtp, SpecialTimes) {
    // Automatic and invalid times share one NTP form, so the difference is lost: -1 with a full
    // fraction comes back as invalid, and -1 with a zero fraction as {-1, 0}.
    EXPECT_NTP(ntpOf(DDS_TIME_AUTO), -1, 0xffffffffu);
    EXPECT_NTP(ntpOf(DDS_TIME_INVALID), -1, 0xffffffffu);
    EXPECT_NTP(ntpOf(DDS_TIME_INFINITE), 4294967295LL, 0xffffffffu);
    ZUVNtpTime invalid{-1, 0xffffffffu};
    DDS_Time_t back = timeOf(&invalid);
    EXPECT_EQ(DDS_Time_compare(&back, &DDS_TIME_INVALID), 0);
    EXPECT_SEC_NSEC(back, -1, 0xffffffffu);
    ZUVNtpTime automatic{-1, 0};
    EXPECT_SEC_NSEC(timeOf(&automatic), -1, 0u);
    EXPECT_SEC_NSEC(timeOf(nullptr), INT64_MAX, 0xffffffffu);
    ZUVNtpTime infinite = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    EXPECT_SEC_NSEC(timeOf(&infinite), INT64_MAX, 0xffffffffu);
    EXPECT_EQ(DDS_TIME_MAX.sec, DDS_TIME_INFINITE.sec);
    EXPECT_EQ(DDS_TIME_MAX_SEC_VALUE, 4294967295LL);
}

TEST(DurationNtp, DurationsConvertExactlyBothWays) {
    // Nanoseconds of a second or more are carried: 2.5 s become two more seconds and a half. The
    // expected fraction is one unit below the exact half, 2147483648.
    EXPECT_NTP(ntpOf(DDS_Duration_t{1, 2500000000u}), 3, 2147483647u);
    ZUVNtpTime n = ntpOf(DDS_Duration_t{12, 345});
    EXPECT_SEC_NSEC(durationOf(&n), 12, 345u);

    EXPECT_NTP(ntpOf(DDS_DURATION_AUTO), -1, 0u);
    ZUVNtpTime automatic{-1, 0};
    EXPECT_SEC_NSEC(durationOf(&automatic), -1, 0u);

    // An invalid duration turns infinite on the way out and therefore comes back infinite, not
    // invalid.
    EXPECT_NTP(ntpOf(DDS_DURATION_INVALID), 4294967295LL, 0xffffffffu);
    n = ntpOf(DDS_DURATION_INVALID);
    EXPECT_SEC_NSEC(durationOf(&n), 0x7fffffff, 0x7fffffffu);
    // A nanosec equal to the infinite one makes the whole duration infinite, whatever sec holds.
    EXPECT_NTP(ntpOf(DDS_Duration_t{5, 0x7fffffffu}), 4294967295LL, 0xffffffffu);

    // Rounding would carry past the largest 32-bit second, so sec stays there and nanosec becomes
    // 0. One second further, in beyond, the result is infinite.
    ZUVNtpTime top{0x7fffffff, 0xffffffffu};
    EXPECT_SEC_NSEC(durationOf(&top), 0x7fffffff, 0u);
    ZUVNtpTime beyond{0x80000000LL, 0};
    EXPECT_SEC_NSEC(durationOf(&beyond), 0x7fffffff, 0x7fffffffu);
    EXPECT_SEC_NSEC(durationOf(nullptr), 0x7fffffff, 0x7fffffffu);
    ZUVNtpTime invalid{-1, 0xffffffffu};
    EXPECT_SEC_NSEC(durationOf(&invalid), -1, 0xffffffffu);
}

TEST(TimeCompare, OrdersValuesAndEqualsInfinities) {
    // Either field alone can make a duration infinite, and two infinities are equal although
    // neither field matches.
    DDS_Duration_t a{0x7fffffff, 0}, b{5, 0xffffffffu};
    EXPECT_EQ(DDS_Duration_compare(&a, &b), 0);
    EXPECT_EQ(DDS_Duration_compare(&DDS_DURATION_ZERO, &DDS_DURATION_AUTO), 1);
    EXPECT_EQ(DDS_Duration_compare(&DDS_DURATION_AUTO, &DDS_DURATION_ZERO), -1);
    DDS_Duration_t c{1, 5}, d{1, 6};
    EXPECT_EQ(DDS_Duration_compare(&c, &d), -1);
    EXPECT_EQ(DDS_Duration_compare(&d, &DDS_DURATION_INFINITE), -1);

    // Times differ from durations here: the largest sec with nanosec 0 still sorts before
    // infinity.
    DDS_Time_t big{INT64_MAX, 0};
    EXPECT_EQ(DDS_Time_compare(&big, &DDS_TIME_INFINITE), -1);
    EXPECT_EQ(DDS_Time_compare(&DDS_TIME_INFINITE, &DDS_TIME_MAX), 0);
    DDS_Time_t t1{-3, 5}, t2{2, 0};
    EXPECT_EQ(DDS_Time_compare(&t1, &t2), -1);
    EXPECT_EQ(DDS_Time_compare(&t2, &t1), 1);
}

TEST(TimeCounts, SaturateInsteadOfOverflowing) {
    // 9223372036 s and 854775807 ns add up to exactly INT64_MAX, so one nanosecond more has to
    // saturate and one less must not.
    DDS_Time_t exact{9223372036, 854775807};
    EXPECT_EQ(DDS_Time_to_nanosecs(&exact), INT64_MAX);
    DDS_Time_t oneMore{9223372036, 854775808};
    EXPECT_EQ(DDS_Time_to_nanosecs(&oneMore), INT64_MAX);
    DDS_Time_t below{9223372036, 854775806};
    EXPECT_EQ(DDS_Time_to_nanosecs(&below), INT64_MAX - 1);
    DDS_Time_t far{9223372037, 0};
    EXPECT_EQ(DDS_Time_to_nanosecs(&far), INT64_MAX);
    EXPECT_EQ(DDS_Time_to_nanosecs(&DDS_TIME_AUTO), -1000000000LL);
    DDS_Time_t farNegative{INT64_MIN, 0};
    EXPECT_EQ(DDS_Time_to_nanosecs(&farNegative), INT64_MIN);

    // The part below a millisecond is dropped: 1000 ms plus 1.999999 ms gives 1001.
    DDS_Time_t ms{1, 1999999};
    EXPECT_EQ(DDS_Time_to_millisecs(&ms), 1001);
    // Times 1000 this is 9223372036854776000, which is 193 above INT64_MAX.
    DDS_Time_t msFar{9223372036854776, 0};
    EXPECT_EQ(DDS_Time_to_millisecs(&msFar), INT64_MAX);
    EXPECT_EQ(DDS_Time_to_millisecs(&farNegative), INT64_MIN);
}

TEST(DurationPositive, FollowsSignAndInfinity) {
    struct Case {
        DDS_Duration_t d;
        bool positive;
    } cases[] = {
        {DDS_DURATION_INFINITE, true},
        {DDS_DURATION_INVALID, true},
        {DDS_DURATION_AUTO, false},
        {DDS_DURATION_ZERO, false},
        {{0, 1}, true},
        {{-5, 7}, false},
        {{3, 0}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DDS_Duration_isPositive(&c.d) != 0, c.positive) << c.d.sec << "," << c.d.nanosec;
    }
}

// Saves one duration into a fresh context and returns the text. The output is put into a
// std::string before the context is finalized, and depth must be back at its starting value, or
// whatever is saved next would be indented wrongly.
std::string saveDuration(const char *name, const DDS_Duration_t &d, const DDS_Duration_t *base, DDS_Boolean comment,
                         int depth = 1) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    ctx.depth = depth;
    DDS_Duration_save(name, &d, base, comment, &ctx);
    EXPECT_EQ(ctx.depth, depth);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

TEST(DurationSave, WritesDifferencesOnly) {
    qolvtest::HeapCheck heap;
    EXPECT_EQ(saveDuration("period", DDS_DURATION_INFINITE, nullptr, DDS_BOOLEAN_FALSE),
              "    <period>\n"
              "        <sec>DURATION_INFINITE_SEC</sec>\n"
              "        <nanosec>DURATION_INFINITE_NSEC</nanosec>\n"
              "    </period>\n");
    // A value equal to its base produces no output at all, not even an empty element.
    EXPECT_EQ(saveDuration("period", DDS_DURATION_INFINITE, &DDS_DURATION_INFINITE, DDS_BOOLEAN_FALSE), "");
    DDS_Duration_t d{12, 0xffffffffu};
    DDS_Duration_t otherInfinite{0x7fffffff, 0};
    EXPECT_EQ(saveDuration("delay", d, &otherInfinite, DDS_BOOLEAN_TRUE, 0),
              "<!--\n"
              "<delay>\n"
              "    <sec>12</sec>\n"
              "    <nanosec>4294967295</nanosec>\n"
              "</delay>\n"
              "-->\n");
}

TEST(DurationSave, StopsOnceTheContextFailed) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initialize(&ctx, nullptr, 0);
    // With the error set beforehand, the save must neither add output nor leave the depth changed.
    ctx.error = 1;
    DDS_Duration_save("d", &DDS_DURATION_ZERO, nullptr, DDS_BOOLEAN_FALSE, &ctx);
    EXPECT_EQ(ctx.outputStringLength, 0u);
    EXPECT_EQ(ctx.depth, 0);
}

TEST(SequenceNumberPrint, PrintsHighAndLowOneLevelDeeper) {
    qolvtest::LogCapture log;
    // 4000000000 does not fit a signed 32-bit integer, so low has to be printed as unsigned to
    // match.
    DDS_SequenceNumber_t sn{-1, 4000000000u};
    DDS_SequenceNumber_tPlugin_print(&sn, "first", 1);
    // A null description still ends its line, hence the empty line before NULL.
    DDS_SequenceNumber_tPlugin_print(nullptr, nullptr, 0);
    std::string all;
    for (const auto &m : log.messages()) all += m.text;
    EXPECT_EQ(all,
              "   first:\n"
              "      high: -1\n"
              "      low: 4000000000\n"
              "\n"
              "NULL\n");
    EXPECT_EQ(DDS_SEQUENCE_NUMBER_MAX.high, 0x7fffffff);
    EXPECT_EQ(DDS_SEQUENCE_NUMBER_UNKNOWN.low, 0xffffffffu);
    EXPECT_EQ(DDS_AUTO_SEQUENCE_NUMBER.high, -1);
}

}  // namespace
