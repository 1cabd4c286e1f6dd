// Locator filters: their values, their way into the core's list and back
// into owning and loaned sequences, and the preallocated core list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

namespace {

// Pairs initialize with finalize, so what p owns is released at the end of the scope, also when a
// failed ASSERT leaves the test early. A plain copy of this struct would leave two owners of the
// same pointers, so the tests copy through DDS_LocatorFilterQosPolicy_copy.
struct LocatorFilterPolicy {
    DDS_LocatorFilterQosPolicy p;
    LocatorFilterPolicy() { DDS_LocatorFilterQosPolicy_initialize(&p); }
    ~LocatorFilterPolicy() { DDS_LocatorFilterQosPolicy_finalize(&p); }
};

// Appends one filter with a single UDPv4 locator. The sequence grows by one, so the old length n
// is the index of the new record. A failed ASSERT returns from this helper only; the calling test
// carries on.
void addFilter(DDS_LocatorFilterQosPolicy &p, const char *expression, DDS_UnsignedLong port) {
    const DDS_Long n = DDS_LocatorFilterSeq_get_length(&p.locator_filters);
    ASSERT_TRUE(DDS_LocatorFilterSeq_ensure_length(&p.locator_filters, n + 1, n + 1));
    // Fetched after the growth, because growing a sequence may move its records.
    DDS_LocatorFilter_t *f = DDS_LocatorFilterSeq_get_reference(&p.locator_filters, n);
    f->filter_expression = DDS_String_dup(expression);
    ASSERT_TRUE(DDS_LocatorSeq_ensure_length(&f->locators, 1, 1));
    DDS_Locator_t *l = DDS_LocatorSeq_get_reference(&f->locators, 0);
    l->kind = DDS_LOCATOR_KIND_UDPv4;
    l->port = port;
    // An IPv4 address sits in the last four of the 16 address bytes; with bytes 13 and 14 left as
    // initialized this is 127.0.0.1.
    l->address[12] = 127;
    l->address[15] = 1;
}

TEST(LocatorFilter, ValuesCopyAndCompare) {
    // Declared before the policies, so it is destroyed after they have been finalized.
    qolvtest::HeapCheck heap;
    LocatorFilterPolicy a;
    EXPECT_EQ(a.p.filter_name, nullptr);
    addFilter(a.p, "x > 5", 7400);
    addFilter(a.p, "", 7401);
    a.p.filter_name = DDS_String_dup("DDSSQL");
    {
        LocatorFilterPolicy b;
        ASSERT_NE(DDS_LocatorFilterQosPolicy_copy(&b.p, &a.p), nullptr);
        EXPECT_TRUE(DDS_LocatorFilterQosPolicy_equals(&a.p, &b.p));
        DDS_LocatorFilter_t *f = DDS_LocatorFilterSeq_get_reference(&b.p.locator_filters, 0);
        // The copy owns its own text, so the old one is freed before it is replaced; a's
        // expression must stay "x > 5" for the next comparison to fail.
        DDS_String_free(f->filter_expression);
        f->filter_expression = DDS_String_dup("x > 6");
        EXPECT_FALSE(DDS_LocatorFilterQosPolicy_equals(&a.p, &b.p));
    }
    // Two nulls count as equal, a null and a policy do not.
    EXPECT_TRUE(DDS_LocatorFilterQosPolicy_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_LocatorFilterQosPolicy_equals(&a.p, nullptr));
    EXPECT_EQ(DDS_LocatorFilterQosPolicy_copy(nullptr, &a.p), nullptr);
}

TEST(LocatorFilter, RoundTripsThroughTheCoreIntoAnOwningSequence) {
    qolvtest::HeapCheck heap;
    LocatorFilterPolicy sent;
    addFilter(sent.p, "value MATCH 'a*'", 7400);
    addFilter(sent.p, "", 7402);
    sent.p.filter_name = DDS_String_dup("DDSSQL");
    PRESLocatorFilterQosPolicy core{};
    ASSERT_EQ(DDS_LocatorFilterQosPolicy_to_presentation_qos_property(&sent.p, &core), DDS_RETCODE_OK);
    ASSERT_EQ(core.length, 2);
    EXPECT_EQ(core.filterName, sent.p.filter_name);  // borrowed
    // The length counts the terminator: 16 characters give 17.
    EXPECT_EQ(core.element[0].filterExpressionLength, std::strlen("value MATCH 'a*'") + 1);
    EXPECT_EQ(core.element[1].locators.count, 1);
    LocatorFilterPolicy received;
    // The receiving policy gets its own strings and locators, which is why core.element can be
    // freed below while received is still in use.
    ASSERT_EQ(DDS_LocatorFilterQosPolicy_from_presentation_qos_property(&received.p, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_LocatorFilterQosPolicy_equals(&sent.p, &received.p));
    EXPECT_STREQ(received.p.filter_name, "DDSSQL");
    // One call releases the whole list. core.filterName is not freed here, since it still belongs
    // to sent.
    ZUVOsapiHeap_freeArray(core.element);

    // core still holds the pointer just freed, so converting an empty policy has to overwrite it
    // with null.
    LocatorFilterPolicy empty;
    ASSERT_EQ(DDS_LocatorFilterQosPolicy_to_presentation_qos_property(&empty.p, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.element, nullptr);
    EXPECT_EQ(DDS_LocatorFilterQosPolicy_to_presentation_qos_property(nullptr, &core), DDS_RETCODE_BAD_PARAMETER);
}

// A loaned buffer holds the records and, after them, the texts; texts
// that do not fit are refused rather than written past it.
TEST(LocatorFilter, ALoanedSequenceTakesTheTextsAfterItsRecords) {
    LocatorFilterPolicy sent;
    addFilter(sent.p, "first", 1);
    addFilter(sent.p, "second", 2);
    PRESLocatorFilterQosPolicy core{};
    ASSERT_EQ(DDS_LocatorFilterSeq_to_presentation_sequence(&sent.p.locator_filters, &core, nullptr), DDS_RETCODE_OK);

    // Builds a buffer of two records followed by textRoom bytes, lends it to a sequence and
    // converts the core list into it. The placement of the texts is checked only when the
    // conversion is expected to succeed.
    const auto receiveInto = [&](size_t textRoom, DDS_ReturnCode_t expected) {
        const size_t records = 2 * sizeof(DDS_LocatorFilter_t);
        char *buffer = nullptr;
        ASSERT_TRUE(ZUVOsapiHeap_allocateArray(&buffer, records + textRoom, char));
        auto *filters = reinterpret_cast<DDS_LocatorFilter_t *>(buffer);
        // The buffer is raw heap memory, so each record is initialized before the conversion or
        // finalize touches its nested locator sequence.
        for (int i = 0; i < 2; ++i) DDS_LocatorFilter_t_initialize(&filters[i]);
        DDS_LocatorFilterSeq lent = DDS_SEQUENCE_INITIALIZER;
        // Lent with length 0 and maximum 2: both records are available, none is in use yet.
        ASSERT_TRUE(DDS_LocatorFilterSeq_loan_contiguous(&lent, filters, 0, 2));
        EXPECT_EQ(DDS_LocatorFilterSeq_from_presentation_sequence(&lent, &core), expected);
        if (expected == DDS_RETCODE_OK) {
            // The first text starts at the byte right after the second record.
            EXPECT_EQ(filters[0].filter_expression, buffer + records);
            EXPECT_STREQ(filters[0].filter_expression, "first");
            EXPECT_STREQ(filters[1].filter_expression, "second");
            EXPECT_EQ(DDS_LocatorSeq_get_length(&filters[1].locators), 1);
        }
        EXPECT_TRUE(DDS_LocatorFilterSeq_unloan(&lent));
        // The expressions point into the buffer and must not be freed one by one, so they are
        // cleared before finalize. The locator sequences are separate and are still released by
        // it.
        for (int i = 0; i < 2; ++i) {
            filters[i].filter_expression = nullptr;  // in the buffer
            DDS_LocatorFilter_t_finalize(&filters[i]);
        }
        ZUVOsapiHeap_freeArray(buffer);
    };
    // Exact fit: 5 + 6 characters and two terminators make 13 bytes.
    receiveInto(std::strlen("first") + std::strlen("second") + 2, DDS_RETCODE_OK);
    // 8 bytes: "first" takes 6 with its terminator, and the 2 left cannot hold the 7 of "second".
    receiveInto(std::strlen("first") + 3, DDS_RETCODE_ERROR);
    ZUVOsapiHeap_freeArray(core.element);
}

TEST(LocatorFilter, PreallocatedCoreListIsOneBlock) {
    qolvtest::HeapCheck heap;
    PRESLocatorFilterQosPolicy core{};
    // Asks for room for 4 filters with expressions of up to 64 characters. The list starts empty,
    // yet every element is already set up with its own expression area.
    ASSERT_EQ(DDS_LocatorFilterQosPolicy_setup_presentation_policyI(nullptr, &core, 4, 64), DDS_RETCODE_OK);
    EXPECT_EQ(core.maximum, 4);
    EXPECT_EQ(core.length, 0);
    ASSERT_NE(core.filterName, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(core.element[i].locators.count, 0);
        EXPECT_EQ(core.element[i].filterExpressionMaximum, 64u);
    }
    // Each expression area holds its maximum and a terminator.
    EXPECT_EQ(core.element[1].filterExpression - core.element[0].filterExpression, 65);
    // Releases the preallocated list and nulls the pointer, unlike the plain freeArray used after
    // a conversion.
    DDS_LocatorFilterQosPolicy_finalize_presentation_policyI(&core);
    EXPECT_EQ(core.element, nullptr);
}

}  // namespace
