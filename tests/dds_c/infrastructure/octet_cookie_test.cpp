// Octet sequence conversions, octet buffers, cookies and response data.
#include <cstring>

#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/pres_types.h"
#include "test_support.h"

namespace {

// Checks the way from a DDS octet sequence to the core's sequence record and back, for empty,
// filled and preallocated sequences.
TEST(OctetSeqTest, CoreViewRoundTripAndCopy) {
    qolvtest::HeapCheck heap;
    DDS_OctetSeq seq = DDS_SEQUENCE_INITIALIZER;
    PRESSequenceOctet view;
    DDS_OctetSeq_to_presentation_sequenceI(&seq, &view);
    EXPECT_EQ(view.pointer, nullptr);
    EXPECT_EQ(view.maximum, 0u);
    DDS_Octet octets[] = {10, 255};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&seq, octets, 2));
    DDS_OctetSeq_to_presentation_sequenceI(&seq, &view);
    EXPECT_EQ(view.length, 2u);
    // The view was taken from seq itself, so source and destination describe the same sequence
    // here, and its length of 2 must survive.
    EXPECT_EQ(DDS_OctetSeq_from_presentation_sequenceI(&seq, &view), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_length(&seq), 2);

    DDS_Octet core[] = {1, 2, 3};
    PRESSequenceOctet src = {3, 3, core};
    DDS_OctetSeq other = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_OctetSeq_from_presentation_sequenceI(&other, &src), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get(&other, 2), 3);
    // The source still has its pointer and maximum; the length alone makes it empty, and the copy
    // has to shrink from 3 to 0.
    src.length = 0;
    ASSERT_EQ(DDS_OctetSeq_from_presentation_sequenceI(&other, &src), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_length(&other), 0);

    EXPECT_EQ(DDS_OctetSeq_allocate_at_leastI(&other, 16), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_maximum(&other), 16);
    // The request is a minimum: asking for 4 when there is room for 16 changes nothing.
    EXPECT_EQ(DDS_OctetSeq_allocate_at_leastI(&other, 4), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_maximum(&other), 16);
    DDS_OctetSeq_finalize(&seq);
    DDS_OctetSeq_finalize(&other);
}

TEST(OctetSeqTest, PrintsHexOctets) {
    qolvtest::LogCapture log;
    DDS_OctetSeq seq = DDS_SEQUENCE_INITIALIZER;
    DDS_Octet octets[] = {10, 255};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&seq, octets, 2));
    DDS_OctetSeq_print(&seq);
    std::string all;
    for (const auto &m : log.messages()) {
        all += m.text;
    }
    // Two lowercase hex digits and a colon per octet, the last one included: 10 gives 0a: and 255
    // gives ff:, then the line ends.
    EXPECT_EQ(all, "0a:ff:\n");
    DDS_OctetSeq_finalize(&seq);
}

TEST(OctetBufferTest, DuplicateAndFree) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    // A null source gives null without logging an error.
    EXPECT_EQ(DDS_OctetBuffer_dup(nullptr, 4), nullptr);
    EXPECT_EQ(log.size(), 0u);
    unsigned char src[] = {1, 2, 3, 4};
    unsigned char *copy = DDS_OctetBuffer_dup(src, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, src, 4), 0);
    DDS_OctetBuffer_free(copy);
    DDS_OctetBuffer_free(nullptr);
    // Created last so that the duplicate above gets its memory and only the next allocation fails.
    qolvtest::FailAllocation fail(1);
    EXPECT_EQ(DDS_OctetBuffer_alloc(8), nullptr);
    EXPECT_TRUE(log.contains("octet buffer"));
}

TEST(CookieTest, PointerRoundTripAndShortCookies) {
    qolvtest::HeapCheck heap;
    DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
    int target = 0;
    // The cookie stores the address itself, not the int behind it, which takes 8 octets with
    // 64-bit pointers.
    ASSERT_TRUE(DDS_Cookie_from_pointer(&cookie, &target));
    EXPECT_EQ(DDS_OctetSeq_get_length(&cookie.value), 8);
    EXPECT_EQ(DDS_Cookie_to_pointer(&cookie), &target);
    // Not exactly eight octets: no pointer, and nothing read past the end.
    ASSERT_TRUE(DDS_OctetSeq_set_length(&cookie.value, 3));
    EXPECT_EQ(DDS_Cookie_to_pointer(&cookie), nullptr);
    DDS_Cookie_t empty = DDS_COOKIE_DEFAULT;
    EXPECT_EQ(DDS_Cookie_to_pointer(&empty), nullptr);
    EXPECT_TRUE(DDS_Cookie_t_finalize(&cookie));
}

TEST(CookieTest, LoanedCoreOctetsSurviveFinalize) {
    qolvtest::LogCapture log;
    DDS_Octet core[] = {1, 2};
    PRESSequenceOctet src = {2, 2, core};
    DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
    // The cookie borrows the core's octets, which are a local array here, so finalize must not
    // free them.
    ASSERT_EQ(DDS_Cookie_from_presentation_qos_policy(&cookie, &src), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Cookie_t_finalize(&cookie));
    EXPECT_FALSE(DDS_OctetSeq_has_ownership(&cookie.value));  // the loan stays
    // Ends the loan before core goes out of scope.
    DDS_OctetSeq_unloan(&cookie.value);

    DDS_AckResponseData_t data = DDS_ACK_RESPONSE_DATA_DEFAULT;
    ASSERT_EQ(DDS_AckResponseData_from_presentation_qos_policy(&data, &src), DDS_RETCODE_OK);
    // Same loan, different result: finalizing response data tries to set the maximum to 0, which a
    // loaned sequence refuses, so it returns false and logs the reason.
    EXPECT_FALSE(DDS_AckResponseData_t_finalize(&data));
    EXPECT_TRUE(log.contains("maximum to 0"));
    DDS_OctetSeq_unloan(&data.value);
}

TEST(CookieTest, CopyAndEquality) {
    qolvtest::HeapCheck heap;
    DDS_Cookie_t a = DDS_COOKIE_DEFAULT, b = DDS_COOKIE_DEFAULT;
    // Two null cookies count as equal, a null and a real one do not.
    EXPECT_TRUE(DDS_Cookie_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_Cookie_equals(&a, nullptr));
    DDS_Cookie_from_pointer(&a, &a);
    EXPECT_FALSE(DDS_Cookie_equals(&a, &b));
    ASSERT_EQ(DDS_Cookie_t_copy(&b, &a), &b);
    EXPECT_TRUE(DDS_Cookie_equals(&a, &b));
    DDS_CookieSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_CookieSeq_set_length(&seq, 2));
    // Only element 1 is filled, so the sequence copy below meets both an empty cookie and a filled
    // one.
    ASSERT_NE(DDS_Cookie_t_copy(DDS_CookieSeq_get_reference(&seq, 1), &a), nullptr);
    DDS_CookieSeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_NE(DDS_CookieSeq_copy(&copy, &seq), nullptr);
    // The octets in the copied element still decode to the address stored in a, so element
    // contents are carried over along with the length.
    EXPECT_EQ(DDS_Cookie_to_pointer(DDS_CookieSeq_get_reference(&copy, 1)), &a);
    // Each sequence and cookie is finalized separately, as each holds its own octets.
    DDS_CookieSeq_finalize(&seq);
    DDS_CookieSeq_finalize(&copy);
    DDS_Cookie_t_finalize(&a);
    DDS_Cookie_t_finalize(&b);
}

}  // namespace
