// Filtering on the writer's side: readers whose expressions test the
// related reader GUID are answered per GUID value from the writer's cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/osapi.h"
#include "sqlfilter/sql_writer_filter.h"
#include "test_support.h"

namespace {

// Drives the writer-side filter through its C entry points in the order a writer uses them:
// attach, one compile per reader, evaluate for a sample's information, return the loan, detach.
// The fixture holds the writer handle and the settings pointer, and names each reader by the first
// octet of its cookie. An evaluation yields the cookies of the readers that the related reader
// GUID reaches. The run counter tells whether an answer was computed or came from the cache, and
// heap checks and forced allocation failures cover ownership.
DDS_GUID_t guidEndingWith(DDS_Octet last) {
    DDS_GUID_t g{};
    g.value[15] = last;
    return g;
}

// Writes the high half of each octet first, giving 32 digits, so a GUID whose last octet is 1 ends
// in 01, the order in which &hex lists the octets.
std::string hexOf(const DDS_GUID_t &g) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (DDS_Octet o : g.value) {
        s += digits[o >> 4];
        s += digits[o & 0xf];
    }
    return s;
}

std::string ownGuidFilter(const DDS_GUID_t &g) { return "@related_reader_guid.value = &hex(" + hexOf(g) + ")"; }

class WriterFilterTest : public ::testing::Test {
protected:
    void SetUp() override { attach(nullptr); }
    void TearDown() override { DDS_SqlFilter_writerDetach(nullptr, writer); }
    // Attaching again drops the previous writer with its readers and cached answers, so tests call
    // this to start afresh. The handle is cleared in between so that a failed attach cannot leave
    // the old one for TearDown.
    void attach(const int32_t *settings) {
        if (writer != nullptr) DDS_SqlFilter_writerDetach(filterData, writer);
        writer = nullptr;
        ASSERT_EQ(DDS_SqlFilter_writerAttach(filterData, &writer, const_cast<int32_t *>(settings)), DDS_RETCODE_OK);
    }
    // Compiles the reader's expression; the two flags.
    DDS_ExpressionProperty compile(DDS_Octet reader, const std::string &expression) {
        DDS_Octet octets[16] = {};
        octets[0] = reader;
        DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
        // The cookie only borrows the local octets, so the loan is taken back before the function
        // returns.
        EXPECT_TRUE(DDS_OctetSeq_loan_contiguous(&cookie.value, octets, 16, 16));
        // Both flags start out true, so a false in the result was written by the compile and is
        // not a leftover.
        DDS_ExpressionProperty p{DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE};
        // The return code is OK even for an expression that does not compile; a refusal shows only
        // in the flags.
        EXPECT_EQ(DDS_SqlFilter_writerCompile(filterData, writer, &p, expression.c_str(), nullptr,
                                              DDS_KeyedString_get_typecode(), nullptr, &cookie),
                  DDS_RETCODE_OK);
        DDS_OctetSeq_unloan(&cookie.value);
        return p;
    }
    void forget(DDS_Octet reader) {
        DDS_Octet octets[16] = {};
        octets[0] = reader;
        DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
        ASSERT_TRUE(DDS_OctetSeq_loan_contiguous(&cookie.value, octets, 16, 16));
        DDS_SqlFilter_writerFinalize(nullptr, writer, &cookie);
        DDS_OctetSeq_unloan(&cookie.value);
    }
    // The readers (first cookie octets) a sample naming the GUID reaches.
    std::vector<int> passedFor(const DDS_GUID_t &related) {
        DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
        info.related_reader_guid = related;
        DDS_CookieSeq *cookies = DDS_SqlFilter_writerEvaluate(nullptr, writer, nullptr, &info);
        std::vector<int> out;
        // A null result becomes -1, which no octet can be, so it stays distinct from an empty list
        // of readers.
        if (cookies == nullptr) {
            out.push_back(-1);
            return out;
        }
        for (DDS_Long i = 0; i < DDS_CookieSeq_get_length(cookies); ++i) {
            const DDS_Cookie_t *c = DDS_CookieSeq_get_reference(cookies, i);
            EXPECT_EQ(DDS_OctetSeq_get_length(&c->value), 16);
            out.push_back(*DDS_OctetSeq_get_reference(&c->value, 0));
        }
        // The octets are copied to out first, because returning the loan empties the sequence.
        DDS_SqlFilter_writerReturnLoan(nullptr, writer, cookies);
        EXPECT_EQ(DDS_CookieSeq_get_length(cookies), 0);
        return out;
    }
    bool hasTypeSupport() const {
        return DDS_SqlFilter_writerHasTypeSupportI(static_cast<DDS_SqlFilterWriterFilterData *>(writer));
    }
    DDS_UnsignedLongLong runs() const {
        return DDS_SqlFilter_writerFilterRunCountI(static_cast<DDS_SqlFilterWriterFilterData *>(writer));
    }

    void *writer = nullptr;
    void *filterData = nullptr;  // the default settings
};

TEST_F(WriterFilterTest, ReadersFilteringOnTheirOwnGuidAreAnsweredFromTheCache) {
    const DDS_GUID_t first = guidEndingWith(1), second = guidEndingWith(2);
    EXPECT_TRUE(compile(1, ownGuidFilter(first)).writer_side_filter_optimization);
    EXPECT_TRUE(compile(2, ownGuidFilter(second)).writer_side_filter_optimization);
    EXPECT_EQ(passedFor(first), (std::vector<int>{1}));
    // Each compiled filter runs once for a new GUID, so two readers make two runs. Asking for the
    // same GUID again leaves the count at 2.
    EXPECT_EQ(runs(), 2u);
    // The same GUID again: no filter runs.
    EXPECT_EQ(passedFor(first), (std::vector<int>{1}));
    EXPECT_EQ(runs(), 2u);
    EXPECT_EQ(passedFor(second), (std::vector<int>{2}));
    EXPECT_EQ(passedFor(guidEndingWith(3)), (std::vector<int>{}));

    // A recompiled filter makes every GUID's answer stale.
    const auto before = runs();
    EXPECT_TRUE(compile(2, ownGuidFilter(first)).writer_side_filter_optimization);
    EXPECT_EQ(passedFor(first), (std::vector<int>{1, 2}));
    // Reader 2 alone was recompiled, yet both filters run again for this GUID, because the whole
    // stored answer was dropped.
    EXPECT_EQ(runs(), before + 2);
    EXPECT_EQ(passedFor(second), (std::vector<int>{}));

    // A forgotten reader is no longer answered.
    forget(1);
    EXPECT_EQ(passedFor(first), (std::vector<int>{2}));
}

// A reader may pass for several GUIDs: it then sits in several entries.
TEST_F(WriterFilterTest, AReaderPassingSeveralGuidsIsAnsweredForEach) {
    const DDS_GUID_t a = guidEndingWith(1), b = guidEndingWith(2);
    ASSERT_TRUE(compile(7, ownGuidFilter(a) + " OR " + ownGuidFilter(b)).writer_side_filter_optimization);
    EXPECT_EQ(passedFor(a), (std::vector<int>{7}));
    EXPECT_EQ(passedFor(b), (std::vector<int>{7}));
    EXPECT_EQ(passedFor(a), (std::vector<int>{7}));
    forget(7);
    EXPECT_EQ(passedFor(a), (std::vector<int>{}));
}

// The first accepted expression settles which GUID member the writer filters on, so source_guid is
// refused afterwards. A test on the key is reported as key-only but still left to the reader, as
// are tests on the value and expressions that do not compile.
TEST_F(WriterFilterTest, OnlyFiltersOnOneGuidMemberAreTakenOn) {
    struct Case {
        const char *expression;
        bool keyOnly;
        bool writerSide;
    } cases[] = {
        {"@related_reader_guid.value = &hex(00000000000000000000000000000001)", false, true},
        // Another GUID member than the writer's first one.
        {"@source_guid.value = &hex(00000000000000000000000000000001)", false, false},
        {"value = 'a'", false, false},
        {"key = 'a'", true, false},
        {"no such thing", false, false},
    };
    DDS_Octet reader = 1;
    for (const Case &c : cases) {
        const DDS_ExpressionProperty p = compile(reader++, c.expression);
        EXPECT_EQ(p.key_only_filter != DDS_BOOLEAN_FALSE, c.keyOnly) << c.expression;
        EXPECT_EQ(p.writer_side_filter_optimization != DDS_BOOLEAN_FALSE, c.writerSide) << c.expression;
    }
    // Only the first reader is filtered for.
    EXPECT_EQ(passedFor(guidEndingWith(1)), (std::vector<int>{1}));
}

TEST_F(WriterFilterTest, AFullCacheReusesTheLeastRecentlyUsedGuid) {
    // With these settings the cache holds two GUIDs at most, as the size checks below confirm.
    const int32_t settings[4] = {1, 2, 1, -1};
    attach(settings);
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
    const auto size = [&] {
        return DDS_SqlFilter_writerCacheSizeI(static_cast<DDS_SqlFilterWriterFilterData *>(writer));
    };
    passedFor(guidEndingWith(1));
    passedFor(guidEndingWith(2));
    passedFor(guidEndingWith(1));  // 2 is now the oldest
    EXPECT_EQ(size(), 2);
    passedFor(guidEndingWith(3));  // takes 2's entry
    EXPECT_EQ(size(), 2);
    const auto before = runs();
    // GUID 1 is asked for before GUID 2. The cache now holds 1 and 3 with 1 the older, so asking
    // for 2 first would take the entry of 1 and make this check fail.
    EXPECT_EQ(passedFor(guidEndingWith(1)), (std::vector<int>{1}));
    EXPECT_EQ(runs(), before);  // still cached
    EXPECT_EQ(passedFor(guidEndingWith(2)), (std::vector<int>{}));
    EXPECT_EQ(runs(), before + 1);  // computed again
}

TEST_F(WriterFilterTest, SerializedSamplesAreDecidedByTheInformationAlone) {
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(4))).writer_side_filter_optimization);
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    info.related_reader_guid = guidEndingWith(4);
    DDS_CookieSeq *cookies = DDS_SqlFilter_writerEvaluateOnSerialized(nullptr, writer, nullptr, &info);
    ASSERT_NE(cookies, nullptr);
    EXPECT_EQ(DDS_CookieSeq_get_length(cookies), 1);
    DDS_SqlFilter_writerReturnLoan(nullptr, writer, cookies);
    // Without sample information nothing can be picked.
    cookies = DDS_SqlFilter_writerEvaluate(nullptr, writer, nullptr, nullptr);
    // Missing information gives an empty sequence, not null, so callers can tell it from a failed
    // evaluation.
    ASSERT_NE(cookies, nullptr);
    EXPECT_EQ(DDS_CookieSeq_get_length(cookies), 0);
}

// The writer's own filter-side type support: made by the first compile
// when the settings allow deserialization, and kept until detach.
TEST_F(WriterFilterTest, TheTypeSupportIsMadeOnceWhenDeserializationIsAllowed) {
    struct Case {
        DDS_Long deserializationSupport;
        bool made;
    } cases[] = {{1, true}, {0, false}};
    for (const Case &c : cases) {
        DDS_SqlFilterGeneratorQos settings = DDS_SQLFILTER_QOS_DEFAULT;
        settings.deserialization_support = c.deserializationSupport;
        // attach reads filterData, so it is set first. It points at a local of this iteration,
        // which is why the writer is detached and both pointers are cleared before the loop goes
        // on.
        filterData = &settings;
        attach(nullptr);
        // An expression that does not compile makes nothing.
        EXPECT_FALSE(compile(1, "no such thing").writer_side_filter_optimization);
        EXPECT_FALSE(hasTypeSupport());
        EXPECT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
        // The reader is taken on in both cases; the setting decides only whether type support
        // exists, since this filter needs nothing but the sample information.
        EXPECT_EQ(hasTypeSupport(), c.made) << c.deserializationSupport;
        EXPECT_TRUE(compile(2, ownGuidFilter(guidEndingWith(2))).writer_side_filter_optimization);
        EXPECT_EQ(hasTypeSupport(), c.made) << c.deserializationSupport;
        EXPECT_EQ(passedFor(guidEndingWith(2)), (std::vector<int>{2}));
        DDS_SqlFilter_writerDetach(filterData, writer);
        writer = nullptr;
        filterData = nullptr;
    }
}

TEST_F(WriterFilterTest, DetachFreesTheTypeSupportAndEverythingElse) {
    // Warm the process-wide type codes first: they live for the process.
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
    // A fresh writer has no type support yet, so the compiles after the heap check begins have to
    // make it again.
    attach(nullptr);
    qolvtest::HeapCheck heap;
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
    ASSERT_TRUE(compile(2, ownGuidFilter(guidEndingWith(2))).writer_side_filter_optimization);
    ASSERT_TRUE(hasTypeSupport());
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    info.related_reader_guid = guidEndingWith(2);
    DDS_CookieSeq *cookies = DDS_SqlFilter_writerEvaluateOnSerialized(nullptr, writer, nullptr, &info);
    ASSERT_NE(cookies, nullptr);
    ASSERT_EQ(DDS_CookieSeq_get_length(cookies), 1);
    EXPECT_EQ(*DDS_OctetSeq_get_reference(&DDS_CookieSeq_get_reference(cookies, 0)->value, 0), 2);
    DDS_SqlFilter_writerReturnLoan(nullptr, writer, cookies);
    // Detached here and not left to TearDown, which runs only after heap has gone out of scope.
    DDS_SqlFilter_writerDetach(nullptr, writer);
    writer = nullptr;
}

uint64_t allocationsSoFar() {
    ZUVOsapiHeapStats stats{};
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations;
}

// Whichever allocation of the compile or of the type support fails, the
// reader is left to filter on its own and nothing is kept.
TEST_F(WriterFilterTest, ATypeSupportThatCannotBeMadeLeavesTheReaderToItself) {
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
    attach(nullptr);
    qolvtest::HeapCheck heap;
    const char *failures[] = {"creation failure: global_map",          "creation failure: sql type plugin",
                              "get failure: filter sample typeCode",   "creation failure: dynamic type",
                              "creation failure: dynamic type plugin", "get failure: typecode factory"};
    // How many allocations a compile that makes the type support takes.
    attach(nullptr);
    // Measured on a freshly attached writer, like each round of the loop below, so that n from 1
    // to this count reaches every allocation of such a compile.
    const uint64_t before = allocationsSoFar();
    ASSERT_TRUE(compile(1, ownGuidFilter(guidEndingWith(1))).writer_side_filter_optimization);
    const uint64_t allocations = allocationsSoFar() - before;
    ASSERT_TRUE(hasTypeSupport());
    int failedMakings = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        attach(nullptr);
        qolvtest::LogCapture log;
        DDS_ExpressionProperty p{};
        {
            // The block limits the forced failure to the compile, so the evaluation below runs
            // with allocation working again.
            qolvtest::FailAllocation fail(n);
            p = compile(1, ownGuidFilter(guidEndingWith(1)));
        }
        bool logged = false;
        for (const char *f : failures) logged = logged || log.contains(f);
        // One of these messages means that making the type support failed. The reader must then be
        // refused and absent from the answers; the check after this block also covers failures
        // that log something else.
        if (logged) {
            ++failedMakings;
            EXPECT_FALSE(hasTypeSupport()) << n;
            EXPECT_FALSE(p.writer_side_filter_optimization) << n;
            EXPECT_EQ(passedFor(guidEndingWith(1)), (std::vector<int>{})) << n;
        }
        // Some allocations may fail without harm; any success is whole.
        EXPECT_EQ(hasTypeSupport(), p.writer_side_filter_optimization != DDS_BOOLEAN_FALSE) << n;
    }
    // Without this the loop could pass although no round had reached the type support.
    EXPECT_GT(failedMakings, 0);
    DDS_SqlFilter_writerDetach(nullptr, writer);
    writer = nullptr;
}

}  // namespace
