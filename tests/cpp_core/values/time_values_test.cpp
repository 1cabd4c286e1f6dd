// Durations, times and sequence numbers saturate, borrow and carry as the
// C records' users expect; identity values print and compare as the C
// library orders them.  Each value is exactly its C record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "dds/core/duration.hpp"
#include "dds/core/exception.hpp"
#include "dds/core/time.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/guid.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/sequence_number.hpp"

namespace {

using dds::core::Duration;
using dds::core::Time;
using zuv::core::SequenceNumber;

// Values are passed to C as their records, so an extra member or a virtual function in one of
// these classes must fail the build.
static_assert(sizeof(Duration) == sizeof(DDS_Duration_t));
static_assert(sizeof(Time) == sizeof(DDS_Time_t));
static_assert(sizeof(SequenceNumber) == sizeof(DDS_SequenceNumber_t));
static_assert(sizeof(zuv::core::Guid) == sizeof(DDS_GUID_t));
static_assert(sizeof(zuv::core::InstanceHandle) == sizeof(DDS_InstanceHandle_t));

TEST(DurationConversions, SaturateAtInfiniteAndZero) {
    // 2147483646999 ms is 2147483646 s and 999 ms, still finite. The millisecond conversion gives
    // infinite for 2147483647.999 s, while the microsecond one keeps 2147483647.999998 s and turns
    // infinite one microsecond later.
    EXPECT_EQ(Duration::from_millisecs(2147483646999ull), Duration(2147483646, 999000000));
    EXPECT_EQ(Duration::from_millisecs(2147483647999ull), Duration::infinite());
    EXPECT_EQ(Duration::from_microsecs(2147483647999998ull), Duration(2147483647, 999998000));
    EXPECT_EQ(Duration::from_microsecs(2147483647999999ull), Duration::infinite());
    EXPECT_EQ(Duration::from_secs(1.25), Duration(1, 250000000));
    EXPECT_EQ(Duration::from_secs(2147483648.0), Duration::infinite());
    // Negative and not-a-number seconds give zero.
    EXPECT_EQ(Duration::from_secs(-1.5), Duration::zero());
    // Comparisons with NaN are false, so a plain test for a negative value wouldn't catch it.
    EXPECT_EQ(Duration::from_secs(std::nan("")), Duration::zero());
    // 2 s give 2000 ms and 500000000 ns give 500 ms, together 2500.
    EXPECT_EQ(Duration(2, 500000000).to_millisecs(), 2500);
    EXPECT_EQ(Duration(2, 500000000).to_microsecs(), 2500000);
    EXPECT_EQ(Duration(2, 500000000).to_nanosecs(), 2500000000);
    EXPECT_DOUBLE_EQ(Duration(2, 500000000).to_secs(), 2.5);
    // This value is a marker with negative seconds. from_secs can't produce it, since negative
    // input gives zero there.
    EXPECT_EQ(Duration::automatic(), Duration(-1, 0));
}

TEST(DurationArithmetic, SaturatesBorrowsAndCarries) {
    struct Case {
        Duration result;
        Duration expected;
    };
    // In the second row 600000000 ns twice make 1200000000, so one second is carried and 200000000
    // ns stay. In 3 s 100 ns minus 1 s 200 ns a second is borrowed: 1000000100 - 200 is 999999900
    // and 3 - 1 - 1 is 1. Reaching 2147483647 s gives infinite, even through a carry. Infinite
    // stays infinite when multiplied by 0, and a result below zero stops at zero.
    const Case cases[] = {
        {Duration(2147483646, 0) + Duration(1, 0), Duration::infinite()},
        {Duration(1, 600000000) + Duration(1, 600000000), Duration(3, 200000000)},
        {Duration(2147483646, 600000000) + Duration(0, 400000000), Duration::infinite()},
        {Duration(5, 0) + Duration::infinite(), Duration::infinite()},
        {Duration(2, 0) - Duration(3, 0), Duration::zero()},
        {Duration(3, 100) - Duration(1, 200), Duration(1, 999999900)},
        {Duration::infinite() - Duration(5, 0), Duration::infinite()},
        {Duration(5, 0) - Duration::infinite(), Duration::zero()},
        {Duration(1, 500000000) * 3u, Duration(4, 500000000)},
        {3u * Duration(1, 500000000), Duration(4, 500000000)},
        {Duration(1073741824, 0) * 2u, Duration::infinite()},
        {Duration::infinite() * 0u, Duration::infinite()},
        {Duration(3, 0) / 2u, Duration(1, 500000000)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    }
    // Division by zero has no limit to saturate to, so it throws.
    EXPECT_THROW(Duration(3, 0) / 0u, dds::core::InvalidArgumentError);
    Duration a(1, 0), b(2, 0);
    a.swap(b);
    EXPECT_EQ(a, Duration(2, 0));
    // Seconds are compared first and nanoseconds only decide a tie, so 2 s is greater than 1 s
    // 999999999 ns.
    EXPECT_LT(Duration(1, 5), Duration(1, 6));
    EXPECT_GT(Duration(2, 0), Duration(1, 999999999));
    EXPECT_EQ(Duration(1, 5).compare(Duration(1, 5)), 0);
}

TEST(TimeConversions, ThrowWhenTheResultDoesNotFit) {
    // A time before zero converts to 0; only results that are too large throw.
    EXPECT_EQ(Time(-5, 0).to_millisecs(), 0u);
    EXPECT_EQ(Time(2, 5000000).to_millisecs(), 2005u);
    // The largest uint64_t is 18446744073709551615, so this number of whole seconds fits and
    // leaves room for 551615 more microseconds.
    EXPECT_EQ(Time(18446744073709ll, 0).to_microsecs(), 18446744073709000000ull);
    struct Case {
        Time time;
        // A pointer to member lets one loop run the three conversions.
        uint64_t (Time::*convert)() const;
        const char *text;
    };
    // The conversions can overflow in two places. 18446744073710 s is too large in microseconds by
    // itself, while 18446744073709 s fits until the 999999 microseconds of its fraction are added.
    // The last row does the same in nanoseconds, where 709551615 would still fit and 999999999
    // doesn't.
    const Case cases[] = {
        {Time(18446744073710ll, 0), &Time::to_microsecs,
         "Time in microseconds exceeds the maximum value that can be stored in an uint64_t"},
        {Time(18446744073709ll, 999999999), &Time::to_microsecs,
         "Time in microseconds exceeds the maximum value that can be stored in an uint64_t"},
        {Time(18446744073709552ll, 0), &Time::to_millisecs,
         "Time in milliseconds exceeds the maximum value that can be stored in an uint64_t"},
        {Time(18446744074ll, 0), &Time::to_nanosecs,
         "Time in nanoseconds exceeds the maximum value that can be stored in an uint64_t"},
        {Time(18446744073ll, 999999999), &Time::to_nanosecs,
         "Time in nanoseconds exceeds the maximum value that can be stored in an uint64_t"},
    };
    for (const Case &c : cases) {
        try {
            (c.time.*c.convert)();
            ADD_FAILURE() << "no overflow for " << c.time.sec();
        } catch (const std::overflow_error &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_DOUBLE_EQ(Time(1, 500000000).to_secs(), 1.5);
    EXPECT_EQ(Time(-1, 0).to_secs(), 0.0);
    try {
        // This is 2^52 + 1. From 2^52 on a double has no bits left for a fraction of a second, so
        // the conversion throws instead of dropping the nanoseconds.
        Time(4503599627370497ll, 0).to_secs();
        ADD_FAILURE() << "no precision error";
    } catch (const std::overflow_error &e) {
        EXPECT_STREQ(e.what(), "Conversion to double leads to precision loss");
    }
    // The other direction doesn't throw: seconds beyond 2^52 are held at 4503599627370496.
    EXPECT_EQ(Time::from_secs(1e20), Time(4503599627370496ll, 0));
    EXPECT_EQ(Time::from_secs(2.5), Time(2, 500000000));
    EXPECT_EQ(Time::from_secs(-2.5), Time::zero());
    EXPECT_EQ(Time::from_millisecs(1234), Time(1, 234000000));
    EXPECT_EQ(Time::from_microsecs(1234567), Time(1, 234567000));
}

TEST(TimeArithmetic, SaturatesAtTheMaximumAndAtZero) {
    EXPECT_EQ(Time::maximum() + Duration(1, 0), Time::maximum());
    EXPECT_EQ(Duration(1, 0) + Time(1, 0), Time(2, 0));
    EXPECT_EQ(Time(1, 0) + Duration::infinite(), Time::maximum());
    EXPECT_EQ(Time(0x7fffffffffffffffll - 1, 0) + Duration(2, 0), Time::maximum());
    // The seconds are already at their maximum, and 500000000 + 600000000 ns would carry one more,
    // so the carry needs the same limit as the seconds.
    EXPECT_EQ(Time(0x7fffffffffffffffll, 500000000) + Duration(0, 600000000), Time::maximum());
    EXPECT_EQ(Time(1, 600000000) + Duration(0, 600000000), Time(2, 200000000));
    EXPECT_EQ(Time(1, 0) - Duration(2, 0), Time::zero());
    EXPECT_EQ(Time(5, 0) - Duration::infinite(), Time::zero());
    // The maximum acts as an unbounded time: subtracting from it leaves it unchanged, just as
    // adding does.
    EXPECT_EQ(Time::maximum() - Duration(5, 0), Time::maximum());
    EXPECT_EQ(Time(3, 0) - Duration(1, 500000000), Time(1, 500000000));

    EXPECT_EQ(Time(3, 0) - Time(1, 500000000), Duration(1, 500000000));
    // The difference of two times is a Duration, and an earlier time minus a later one gives zero,
    // not a negative value.
    EXPECT_EQ(Time(1, 0) - Time(3, 0), Duration::zero());
    EXPECT_EQ(Time::maximum() - Time(3, 0), Duration::infinite());
    // 0x80000000 is 2147483648 s, one more than a Duration's signed 32-bit seconds can hold. Two
    // ordinary times that far apart throw, while Time::maximum() minus a time gives infinite.
    try {
        (void)(Time(0x80000000ll, 0) - Time(0, 0));
        ADD_FAILURE() << "no overflow";
    } catch (const std::overflow_error &e) {
        EXPECT_STREQ(e.what(), "Time exceeds the maximum duration");
    }
    EXPECT_EQ(Time::invalid(), Time(-1, 0xffffffffu));
}

TEST(SequenceNumbers, CarryBorrowAndRoundTrip) {
    EXPECT_EQ(SequenceNumber(), SequenceNumber(0, 0));
    SequenceNumber sn(0, 0xffffffffu);
    // The low word wraps from 0xffffffff to 0 and carries one into the high word.
    EXPECT_EQ(++sn, SequenceNumber(1, 0));
    // The postfix form returns the value from before the step, so the change is checked on the
    // next line.
    EXPECT_EQ(sn--, SequenceNumber(1, 0));
    EXPECT_EQ(sn, SequenceNumber(0, 0xffffffffu));
    EXPECT_EQ(SequenceNumber(1, 0xffffffffu) + SequenceNumber(0, 1), SequenceNumber(2, 0));
    EXPECT_EQ(SequenceNumber(2, 0) - SequenceNumber(0, 1), SequenceNumber(1, 0xffffffffu));
    // The high word is signed and decides first, so -1 with any low word is below 0.
    EXPECT_LT(SequenceNumber(-1, 5), SequenceNumber(0, 0));
    // The low word is unsigned. Read as signed, 0x80000000 would be negative and sort below 1.
    EXPECT_GT(SequenceNumber(0, 0x80000000u), SequenceNumber(0, 1));
    // The values lie on both sides of the split into two words. -0x100000001, for example, is high
    // -2 and low 0xffffffff, since -2 * 2^32 + 0xffffffff gives it back.
    for (int64_t v : {int64_t{0}, int64_t{5}, int64_t{0x100000000}, int64_t{-1}, int64_t{-0x100000001},
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        SequenceNumber s;
        EXPECT_EQ(s.value(v).value(), v);
    }
    // -1 splits into high -1 and low 0xffffffff, because the low word is always added.
    EXPECT_EQ(SequenceNumber().value(-1), SequenceNumber(-1, 0xffffffffu));
}

TEST(Identities, PrintAndCompareAsTheCLibraryDoes) {
    std::ostringstream nil;
    // The nil handle prints as a fixed text and not as hex digits.
    nil << std::dec << zuv::core::InstanceHandle::NIL << 10;
    EXPECT_EQ(nil.str(), "[invalid handle]10");
    EXPECT_TRUE(zuv::core::InstanceHandle().is_nil());
    EXPECT_EQ(zuv::core::InstanceHandle(), zuv::core::InstanceHandle::NIL);

    DDS_InstanceHandle_t native = DDS_HANDLE_NIL_NATIVE;
    native.value[0] = 0xab;
    native.value[3] = 0x01;
    // The length limits the output to the first four bytes, ab 00 00 01; the two not set here keep
    // the zeros they print as.
    native.length = 4;
    native.isValid = 1;
    std::ostringstream valid;
    valid << zuv::core::InstanceHandle(native) << ' ' << 255;
    EXPECT_EQ(valid.str(), "ab000001 255");  // the stream's format restored

    // Each 32-bit word is laid out with its highest byte first, whatever the machine's byte order:
    // 0x01020304 puts 0x01 in byte 0, and 0x1c1 ends in 0x01 and 0xc1, so byte 15 is 0xc1.
    DDS_BuiltinTopicKey_t key = {{0x01020304, 0, 0, 0x1c1}};
    zuv::core::Guid fromKey(key);
    EXPECT_EQ(fromKey[0], 0x01);
    EXPECT_EQ(fromKey[15], 0xc1);
    std::ostringstream guidText;
    guidText << fromKey;
    EXPECT_EQ(guidText.str(),
              "01020304"
              "00000000"
              "00000000"
              "000001c1");
    // A Guid built without arguments equals the C library's unknown value and sorts below the one
    // made from the key.
    zuv::core::Guid unknown;
    EXPECT_LT(unknown, fromKey);
    EXPECT_GE(fromKey, unknown);
    EXPECT_NE(unknown, fromKey);
    EXPECT_EQ(unknown, zuv::core::Guid(DDS_GUID_UNKNOWN));
}

}  // namespace
