// The native-layout containers: core vectors are C sequences (either side
// releases what the other allocated), thread settings and cookies are
// their C records, sizes that do not fit a 32-bit count are refused, and
// the semaphore owner throws what the core reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c.h"
#include "test_support.h"
#include "zuv/core/cookie.hpp"
#include "zuv/core/native_conversions.hpp"
#include "zuv/core/semaphore.hpp"
#include "zuv/core/thread_settings.hpp"
#include "zuv/core/vector.hpp"
#include "zuv/util/size_cast.hpp"

namespace {

using zuv::core::vector;

// Equal size is the least that is needed to read one type as the other, which the first test does
// with a reinterpret_cast. A member added to one of the C++ classes would stop the build here.
static_assert(sizeof(vector<int32_t>) == sizeof(DDS_LongSeq));
static_assert(sizeof(zuv::core::ThreadSettings) == sizeof(DDS_ThreadSettings_t));
static_assert(sizeof(zuv::core::Cookie) == sizeof(DDS_Cookie_t));

TEST(CoreVector, IsACSequenceOfTheCoreHeap) {
    qolvtest::HeapCheck heap;
    // An empty source allocates nothing: data() is null, and begin() and end() are equal, so loops
    // over it do nothing.
    vector<int32_t> empty{std::vector<int32_t>()};
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.begin(), empty.end());

    vector<int32_t> v{std::vector<int32_t>{1, 2, 3}};
    EXPECT_EQ(v.capacity(), 3u);
    // Growing past the capacity of 3 allocates exactly 5, with no spare room, and fills only the
    // two new elements with 7.
    v.resize(5, 7);
    EXPECT_EQ(v.to_std_vector(), (std::vector<int32_t>{1, 2, 3, 7, 7}));
    EXPECT_EQ(v.capacity(), 5u);
    // Shrinking keeps capacity and buffer, so this pointer stays valid through the next two
    // resizes.
    const int32_t *buffer = v.data();
    v.resize(2);
    EXPECT_EQ(v.to_std_vector(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(v.capacity(), 5u);
    EXPECT_EQ(v.data(), buffer);
    // Slots 2 and 3 still hold the old 3 and 7 from the time of five elements. Growing back must
    // overwrite them with 9.
    v.resize(4, 9);  // within the buffer
    EXPECT_EQ(v.to_std_vector(), (std::vector<int32_t>{1, 2, 9, 9}));
    EXPECT_EQ(v.data(), buffer);

    // The second argument sets the capacity, and equality looks at the elements only: capacity 10
    // compares equal to capacity 5.
    vector<int32_t> roomy(v, 10);
    EXPECT_EQ(roomy.capacity(), 10u);
    EXPECT_EQ(roomy, v);
    vector<int32_t> copy;
    copy = v;
    EXPECT_EQ(copy, v);
    EXPECT_NE(copy.data(), v.data());

    // The C library reads and releases it as its own sequence.
    auto *asSequence = reinterpret_cast<DDS_LongSeq *>(&v);
    EXPECT_EQ(DDS_LongSeq_get_length(asSequence), 4);
    EXPECT_EQ(DDS_LongSeq_get(asSequence, 2), 9);
    // The C side replaces the buffer inside the same record, so v sees length 20 at once and the
    // old elements are kept. A data() pointer taken earlier must not be used after this, and v's
    // destructor releases a buffer that it didn't allocate.
    EXPECT_TRUE(DDS_LongSeq_ensure_length(asSequence, 20, 20));  // the C side regrows it
    EXPECT_EQ(v.size(), 20u);
    EXPECT_EQ(v[3], 9);
}

TEST(CoreVector, RefusesCountsBeyondThirtyTwoBitsAndSurvivesAllocationFailure) {
    qolvtest::HeapCheck heap;
    // 2147483647 is the largest 32-bit int and passes; one more is refused and not wrapped to a
    // negative count.
    EXPECT_EQ(zuv::util::size_cast<int>(size_t{2147483647}), 2147483647);
    try {
        (void)zuv::util::size_cast<int>(size_t{2147483648u});
        ADD_FAILURE() << "no overflow";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "possible overflow in cast from size_t");
    }
    vector<int32_t> v{std::vector<int32_t>{1}};
    // 1 << 31 is 2147483648, one above the limit. The count is refused before the vector changes.
    EXPECT_THROW(v.resize(size_t{1} << 31), std::out_of_range);
    EXPECT_EQ(v.size(), 1u);
    {
        // The new buffer has to be obtained before the old one is given up, so a failed allocation
        // leaves element, size and capacity as they were.
        qolvtest::FailAllocation fail(1);
        EXPECT_THROW(v.resize(100, 0), std::bad_alloc);
    }
    EXPECT_EQ(v.to_std_vector(), std::vector<int32_t>{1});
    EXPECT_EQ(v.capacity(), 1u);
}

TEST(StringConversions, CopyIntoCStringsAndSequences) {
    qolvtest::HeapCheck heap;
    // Starts null and holds "first" when the second call replaces it, so both kinds of destination
    // are covered. The result belongs to the caller, who frees it.
    char *text = nullptr;
    zuv::core::native_conversions::to_native(text, "first");
    zuv::core::native_conversions::to_native(text, "second");
    EXPECT_STREQ(text, "second");
    DDS_String_free(text);

    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    zuv::core::native_conversions::to_native(seq, {"a", "b", "c", "d"});
    ASSERT_EQ(DDS_StringSeq_get_length(&seq), 4);
    EXPECT_STREQ(DDS_StringSeq_get(&seq, 3), "d");
    // An empty list sets the length to 0, and the sequence can be filled again afterwards.
    zuv::core::native_conversions::to_native(seq, {});
    EXPECT_EQ(DDS_StringSeq_get_length(&seq), 0);
    zuv::core::native_conversions::to_native(seq, {"x", "y"});
    {
        qolvtest::LogCapture log;
        // The second copy fails: the sequence keeps its former length.
        qolvtest::FailAllocation fail(2);
        EXPECT_THROW(zuv::core::native_conversions::to_native(seq, {"long text one", "long text two"}), std::bad_alloc);
    }
    // Only the length is checked after the failure; callers shouldn't rely on the two old strings
    // still being there.
    EXPECT_EQ(DDS_StringSeq_get_length(&seq), 2);
    DDS_StringSeq_finalize(&seq);
}

TEST(ThreadSettings, AreTheCRecordWithItsDefaultsAndCopies) {
    qolvtest::HeapCheck heap;
    {
        zuv::core::ThreadSettings defaults;
        EXPECT_EQ(defaults.priority(), DDS_THREAD_SETTINGS_PRIORITY_DEFAULT);
        EXPECT_EQ(defaults.stack_size(), -1);
        EXPECT_EQ(defaults.mask().to_ulong(), 0u);
        EXPECT_TRUE(defaults.cpu_list().empty());
        EXPECT_EQ(defaults.cpu_rotation(), zuv::core::ThreadSettingsCpuRotationKind::THREAD_SETTINGS_CPU_NO_ROTATION);

        zuv::core::ThreadSettings settings(0x13u, 5, 65536, vector<int32_t>(std::vector<int32_t>{0, 2}),
                                           zuv::core::ThreadSettingsCpuRotationKind::THREAD_SETTINGS_CPU_RR_ROTATION);
        // 0x13 is binary 10011. mask() gives only the low bits 0x3, while the C record keeps 0x10
        // as well, so copying settings through mask() would lose that bit.
        EXPECT_EQ(settings.mask().to_ulong(), 0x3u);
        EXPECT_EQ(settings.native().mask, 0x13u);
        EXPECT_EQ(settings.cpu_list().to_std_vector(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(settings.num_uses(), 0);
        EXPECT_NE(settings, defaults);
        zuv::core::ThreadSettings copy(settings);
        EXPECT_EQ(copy, settings);
        // The processor list is a buffer of its own in each copy; sharing it would release it
        // twice.
        EXPECT_NE(copy.native().cpu_list.contiguous_buffer, settings.native().cpu_list.contiguous_buffer);
        // The setter returns the object, so calls can be chained.
        copy.cpu_list(vector<int32_t>(std::vector<int32_t>{1, 2, 3})).priority(7);
        EXPECT_EQ(copy.cpu_list().to_std_vector(), (std::vector<int32_t>{1, 2, 3}));
        // Assigns over settings whose list was empty, so the target has to allocate its own.
        defaults = copy;
        EXPECT_EQ(defaults, copy);
    }
}

TEST(Cookies, HoldOctetsAndPrintThem) {
    qolvtest::HeapCheck heap;
    zuv::core::Cookie empty;
    std::ostringstream none;
    none << empty;
    EXPECT_EQ(none.str(), "");
    zuv::core::Cookie cookie(vector<uint8_t>(std::vector<uint8_t>{0x0a, 0xff, 0x00}));
    std::ostringstream text;
    // Each octet prints as two lowercase hex digits, 0x0a as "0a". The 12 after it checks that the
    // stream is back to decimal.
    text << cookie << ' ' << 12;
    EXPECT_EQ(text.str(), "0aff00 12");
    zuv::core::Cookie copy(cookie);
    EXPECT_EQ(copy, cookie);
    // value() gives access to the stored octets themselves, so this cuts the copy from three
    // octets to one and leaves the original alone.
    copy.value().resize(1);
    EXPECT_NE(copy, cookie);
}

TEST(Semaphores, MutexIsRecursiveAndCountingTimesOut) {
    zuv::core::Semaphore mutex;
    // The same thread takes twice without blocking and owes one give for each take, so only the
    // third give fails.
    mutex.take();
    mutex.take();
    mutex.give();
    mutex.give();
    try {
        mutex.give();
        ADD_FAILURE() << "a third give succeeded";
    } catch (const dds::core::Error &e) {
        EXPECT_STREQ(e.what(), "Failed to give Semaphore");
    }

    zuv::core::Semaphore counting(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING);
    // The second field counts units of 2^-32 second: 0x19998400 is 429491200, or about 0.09999 s.
    const ZUVNtpTime brief = {0, 0x19998400u};  // 100 ms
    try {
        counting.take(&brief);
        ADD_FAILURE() << "an empty counting semaphore was taken";
    } catch (const dds::core::TimeoutError &e) {
        EXPECT_STREQ(e.what(), "Timeout error: semaphore take timed out");
    }
    // The take that timed out leaves the semaphore usable. The take after this give needs no
    // check, since a timeout would throw and fail the test.
    counting.give();
    counting.take(&brief);

    // With this property the semaphore can be taken once without an earlier give.
    const ZUVOsapiSemaphoreProperty one = {0, 1};
    zuv::core::Semaphore primed(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, &one);
    primed.take(&brief);
}

TEST(Semaphores, AnUnknownKindIsNotCreated) {
    qolvtest::LogCapture log;
    try {
        // The constructor throws, so no half-made object is left to destroy.
        zuv::core::Semaphore unknown(static_cast<ZUVOsapiSemaphoreKind>(0x1234));
        ADD_FAILURE() << "created";
    } catch (const dds::core::Error &e) {
        EXPECT_STREQ(e.what(), "Failed to create Semaphore");
    }
}

}  // namespace
