// The generic sequence through its plain-value instances.
#include <cstring>
#include <functional>
#include <vector>

#include "dds_c/dds_c_sequence.h"
#include "qolvcore/reda_inline_memory.h"
#include "test_support.h"

namespace {

// Shared checks for the sequence tests. The sequences themselves are plain locals without
// destructors, so each test has to finalize or unloan what it fills before heap_ is destroyed,
// which happens after log_ because heap_ is declared first.
class SequenceTest : public ::testing::Test {
protected:
    qolvtest::HeapCheck heap_;
    qolvtest::LogCapture log_;
};

TEST_F(SequenceTest, ZeroFilledRecordIsAnEmptyOwnedSequence) {
    DDS_LongSeq seq;
    std::memset(&seq, 0, sizeof seq);
    // A mere read sets up the record: finding no marker, the call writes the marker and the
    // defaults checked below. A zeroed record therefore needs no explicit initializer.
    EXPECT_EQ(DDS_LongSeq_get_length(&seq), 0);
    EXPECT_EQ(seq.initialized_marker, DDS_SEQUENCE_INIT_MARKER);
    EXPECT_EQ(DDS_LongSeq_get_maximum(&seq), 0);
    EXPECT_TRUE(DDS_LongSeq_has_ownership(&seq));
    EXPECT_EQ(seq.absolute_maximum, 0x7fffffffu);
    EXPECT_EQ(seq.element_allocation_params.allocate_pointer_members, 1);
    EXPECT_EQ(seq.element_allocation_params.allocate_optional_fields, 0);
    EXPECT_EQ(seq.element_allocation_params.allocate_memory, 1);
    EXPECT_EQ(seq.element_deallocation_params.delete_optional_fields, 1);
    // Garbage without the marker is discarded, nothing freed.
    std::memset(&seq, 0x5a, sizeof seq);
    // With no marker present the old pointer is not trusted, so the garbage is neither followed
    // nor freed. The reverse also holds: reusing a live sequence's memory without finalizing it
    // first loses its buffer.
    EXPECT_EQ(DDS_LongSeq_get_maximum(&seq), 0);
    EXPECT_EQ(seq.contiguous_buffer, nullptr);
}

TEST_F(SequenceTest, NullSequenceIsReportedAsSelf) {
    EXPECT_EQ(DDS_LongSeq_get_length(nullptr), 0);
    EXPECT_FALSE(DDS_LongSeq_has_ownership(nullptr));
    EXPECT_FALSE(DDS_LongSeq_set_maximum(nullptr, 3));
    // Three calls, three messages. Each call still returns a harmless value, 0 or false, so a
    // caller that ignores the log sees an empty sequence.
    EXPECT_EQ(log_.count("Bad parameter: self"), 3u);
}

TEST_F(SequenceTest, SetMaximumAndLengthKeepElementsAcrossShrinkAndGrow) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&seq, 4));
    ASSERT_TRUE(DDS_LongSeq_set_length(&seq, 3));
    for (int i = 0; i < 3; ++i) {
        *DDS_LongSeq_get_reference(&seq, i) = 10 + i;
    }
    EXPECT_TRUE(DDS_LongSeq_set_maximum(&seq, 4));  // same maximum: nothing changes
    // Shortening only moves the length. The elements stay in the buffer, so going back to 3 brings
    // 12 back at index 2.
    ASSERT_TRUE(DDS_LongSeq_set_length(&seq, 1));
    ASSERT_TRUE(DDS_LongSeq_set_length(&seq, 3));
    EXPECT_EQ(DDS_LongSeq_get(&seq, 2), 12);
    // Growing beyond the maximum is exact.
    ASSERT_TRUE(DDS_LongSeq_set_length(&seq, 7));
    // Growth here goes to exactly the length asked for, unlike adding to a property sequence,
    // which reserves ten at a time.
    EXPECT_EQ(DDS_LongSeq_get_maximum(&seq), 7);
    EXPECT_EQ(DDS_LongSeq_get(&seq, 1), 11);
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&seq, 2));
    // Lowering the maximum below the length of 7 cuts the length to 2 as well, so the length never
    // exceeds the maximum.
    EXPECT_EQ(DDS_LongSeq_get_length(&seq), 2);
    ASSERT_TRUE(DDS_LongSeq_finalize(&seq));
    EXPECT_EQ(seq.contiguous_buffer, nullptr);
    EXPECT_EQ(DDS_LongSeq_get_length(&seq), 0);
}

TEST_F(SequenceTest, SetMaximumRefusals) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    EXPECT_FALSE(DDS_LongSeq_set_maximum(&seq, -1));
    EXPECT_TRUE(log_.contains("max size must be positive"));
    ASSERT_TRUE(DDS_LongSeq_set_absolute_maximum(&seq, 5));
    EXPECT_FALSE(DDS_LongSeq_set_maximum(&seq, 6));
    EXPECT_TRUE(log_.contains("new max cannot be larger than absolute maximum"));
    // Setting a length above the maximum has to grow the buffer, so it meets the same bound of 5.
    EXPECT_FALSE(DDS_LongSeq_set_length(&seq, 6));
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&seq, 5));
    EXPECT_FALSE(DDS_LongSeq_set_absolute_maximum(&seq, 4));
    EXPECT_TRUE(log_.contains("new absolute max cannot be smaller than max"));
    DDS_TypeAllocationParams_t params = {1, 0, 1};
    // Refused because the sequence already has storage; the same kind of call succeeds below on
    // one whose maximum is still 0. Deallocation parameters may be changed at either time.
    EXPECT_FALSE(DDS_LongSeq_set_element_allocation_params(&seq, &params));
    DDS_TypeDeallocationParams_t dealloc = {0, 0};
    EXPECT_TRUE(DDS_LongSeq_set_element_deallocation_params(&seq, &dealloc));
    EXPECT_TRUE(DDS_LongSeq_finalize(&seq));

    DDS_LongSeq raw;
    std::memset(&raw, 0x11, sizeof raw);
    EXPECT_TRUE(DDS_LongSeq_set_absolute_maximum(&raw, 3));  // uninitialized: any bound
    EXPECT_EQ(raw.absolute_maximum, 3u);

    DDS_LongSeq noMemory = DDS_SEQUENCE_INITIALIZER;
    params.allocate_memory = 0;
    ASSERT_TRUE(DDS_LongSeq_set_element_allocation_params(&noMemory, &params));
    // With allocate_memory off the sequence may not create a buffer, so any growth from maximum 0
    // fails. No storage was gained, and no finalize is needed.
    EXPECT_FALSE(DDS_LongSeq_set_maximum(&noMemory, 2));
    EXPECT_TRUE(log_.contains("allocate_memory must be true"));
}

TEST_F(SequenceTest, FailedAllocationKeepsTheOldBuffer) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    DDS_Long values[] = {1, 2};
    ASSERT_TRUE(DDS_LongSeq_from_array(&seq, values, 2));
    {
        // The inner block ends the forced failure before the checks that follow. Growing to 100
        // four-byte elements asks for 400 bytes, and since the old buffer is kept until the new
        // one exists, both values survive.
        qolvtest::FailAllocation fail(1);
        EXPECT_FALSE(DDS_LongSeq_set_maximum(&seq, 100));
    }
    EXPECT_EQ(DDS_LongSeq_get_maximum(&seq), 2);
    EXPECT_EQ(DDS_LongSeq_get(&seq, 1), 2);
    EXPECT_TRUE(log_.contains("400"));  // the byte size asked for
    DDS_LongSeq_finalize(&seq);
}

// Space messages give what was needed, then what there was; a byte size
// beyond the range of the malloc message is given whole.
TEST_F(SequenceTest, FailureMessagesGiveTheSizesInTheirOrder) {
    DDS_LongSeq bounded = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_set_absolute_maximum(&bounded, 5));
    DDS_Long lent[2] = {0, 0};
    DDS_LongSeq loaned = DDS_SEQUENCE_INITIALIZER;
    DDS_LongSeq three = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&three, 3, 3));
    DDS_LongLongSeq wide = DDS_SEQUENCE_INITIALIZER;
    struct Case {
        const char *what;
        // Each call is held in a lambda so that it runs inside the loop, after the log has been
        // cleared, and its message cannot be mistaken for an earlier one.
        std::function<DDS_Boolean()> call;
        const char *message;
    };
    const Case cases[] = {
        {"set_length beyond the bound", [&] { return DDS_LongSeq_set_length(&bounded, 6); }, "need 6, have 5"},
        {"ensure_length over its maximum", [&] { return DDS_LongSeq_ensure_length(&bounded, 4, 2); }, "need 4, have 2"},
        {"loan longer than the buffer", [&] { return DDS_LongSeq_loan_contiguous(&loaned, lent, 4, 2); },
         "need 4, have 2"},
        {"copy into a smaller array", [&] { return DDS_LongSeq_to_array(&three, lent, 2); }, "need 3, have 2"},
        {"allocation beyond the int range",
         [&] {
             qolvtest::FailAllocation fail(1);
             return DDS_LongLongSeq_set_maximum(&wide, 0x7fffffff);
         },
         "17179869176 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(log_.contains(c.message));
    }
    // 0x7fffffff elements of 8 bytes are 17179869176 bytes, and the low 32 bits of that read as a
    // signed int are -8. This looks at the last case only, since the log is cleared before each
    // one.
    EXPECT_FALSE(log_.contains("-8 bytes"));
    DDS_LongSeq_finalize(&bounded);
    DDS_LongSeq_finalize(&three);
}

TEST_F(SequenceTest, EnsureLengthChecksLengthAgainstMaximumFirst) {
    // Length 5 against maximum 3 is rejected before the sequence pointer is looked at, hence no
    // "Bad parameter" message in spite of the null.
    EXPECT_FALSE(DDS_LongSeq_ensure_length(nullptr, 5, 3));
    EXPECT_EQ(log_.count("Bad parameter"), 0u);
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&seq, 2, 8));
    EXPECT_EQ(DDS_LongSeq_get_maximum(&seq), 8);
    EXPECT_EQ(DDS_LongSeq_get_length(&seq), 2);
    DDS_LongSeq_finalize(&seq);
}

TEST_F(SequenceTest, CopyIntoSmallOwnedTargetTakesTheSourceCapacity) {
    DDS_LongSeq src = DDS_SEQUENCE_INITIALIZER;
    DDS_LongSeq dst = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&src, 3, 10));
    for (int i = 0; i < 3; ++i) {
        *DDS_LongSeq_get_reference(&src, i) = i * 7;
    }
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&dst, 2));
    // The target holds 2 and the source has 3 elements, so a new buffer is needed. It is sized by
    // the source's maximum of 10, not by its length.
    ASSERT_EQ(DDS_LongSeq_copy(&dst, &src), &dst);
    EXPECT_EQ(DDS_LongSeq_get_maximum(&dst), 10);
    EXPECT_EQ(DDS_LongSeq_get_length(&dst), 3);
    EXPECT_TRUE(DDS_LongSeq_equals(&dst, &src));

    // copy_no_alloc never allocates.
    DDS_LongSeq small = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&small, 2));
    EXPECT_FALSE(DDS_LongSeq_copy_no_alloc(&small, &src));
    EXPECT_EQ(DDS_LongSeq_get_maximum(&small), 2);
    DDS_LongSeq_finalize(&small);

    DDS_Long lent[2];
    DDS_LongSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_loan_contiguous(&loaned, lent, 0, 2));
    // The lent buffer of 2 is too small for 3 elements, and a loaned sequence may not replace it,
    // so the message speaks of ownership.
    EXPECT_FALSE(DDS_LongSeq_copy_no_alloc(&loaned, &src));
    EXPECT_TRUE(log_.contains("Sequence does not own element buffer"));
    EXPECT_TRUE(DDS_LongSeq_unloan(&loaned));

    DDS_LongSeq_finalize(&src);
    DDS_LongSeq_finalize(&dst);
}

TEST_F(SequenceTest, LoanedSequenceCannotGrow) {
    DDS_Long lent[3] = {1, 2, 3};
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_loan_contiguous(&seq, lent, 2, 3));
    EXPECT_FALSE(DDS_LongSeq_has_ownership(&seq));
    // Within the lent capacity of 3 the length may change freely; only 4 would need a new buffer,
    // which a borrower may not allocate.
    EXPECT_TRUE(DDS_LongSeq_set_length(&seq, 3));
    EXPECT_FALSE(DDS_LongSeq_set_length(&seq, 4));
    EXPECT_TRUE(log_.contains("Sequence does not own element buffer"));
    EXPECT_FALSE(DDS_LongSeq_set_maximum(&seq, 10));
    // Finalizing must refuse while the loan lasts, because the memory belongs to the lender. The
    // order is unloan first, then finalize.
    EXPECT_FALSE(DDS_LongSeq_finalize(&seq));
    EXPECT_TRUE(log_.contains("buffer must not be loaned"));
    EXPECT_EQ(DDS_LongSeq_get_contiguous_buffer(&seq), lent);
    ASSERT_TRUE(DDS_LongSeq_unloan(&seq));
    EXPECT_TRUE(DDS_LongSeq_finalize(&seq));
    EXPECT_EQ(lent[2], 3);
}

TEST_F(SequenceTest, LoanChecks) {
    DDS_Long lent[4];
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    EXPECT_FALSE(DDS_LongSeq_unloan(&seq));
    EXPECT_TRUE(log_.contains("buffer must be loaned"));
    // A sequence with its own storage cannot take a loan, as its buffer would be lost. That is why
    // it is finalized, back to maximum 0, before the next attempts.
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&seq, 1));
    EXPECT_FALSE(DDS_LongSeq_loan_contiguous(&seq, lent, 0, 4));
    EXPECT_TRUE(log_.contains("max size must be 0"));
    ASSERT_TRUE(DDS_LongSeq_finalize(&seq));
    EXPECT_FALSE(DDS_LongSeq_loan_contiguous(&seq, nullptr, 0, 4));
    EXPECT_TRUE(log_.contains("NULL buffer can't have non-zero maximum"));
    EXPECT_FALSE(DDS_LongSeq_loan_contiguous(&seq, lent, 5, 4));
    EXPECT_FALSE(DDS_LongSeq_loan_contiguous(&seq, lent, -1, 4));
    EXPECT_TRUE(log_.contains("negative argument"));
    // A null buffer is accepted when the maximum is 0, and it still counts as a loan: ownership is
    // gone until unloan.
    ASSERT_TRUE(DDS_LongSeq_loan_contiguous(&seq, nullptr, 0, 0));
    EXPECT_FALSE(DDS_LongSeq_has_ownership(&seq));
    EXPECT_TRUE(DDS_LongSeq_unloan(&seq));
}

// A second loan over an empty loaned sequence replaces the first buffer
// entirely: elements are never read from the buffer lent before.
TEST_F(SequenceTest, SecondLoanReplacesTheOtherBuffer) {
    std::vector<DDS_Long> first(1, 99);
    DDS_Long a = 5, b = 6, c = 7;
    DDS_Long *pointers[3] = {&a, &b, &c};
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    // The loan has a real pointer but maximum 0, so the next loan is accepted without an unloan in
    // between. The second half of the test does the same in the opposite direction.
    ASSERT_TRUE(DDS_LongSeq_loan_contiguous(&seq, first.data(), 0, 0));
    ASSERT_TRUE(DDS_LongSeq_loan_discontiguous(&seq, pointers, 3, 3));
    EXPECT_EQ(DDS_LongSeq_get_contiguous_buffer(&seq), nullptr);
    DDS_LongSeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_NE(DDS_LongSeq_copy(&copy, &seq), nullptr);
    EXPECT_EQ(DDS_LongSeq_get(&copy, 2), 7);
    ASSERT_TRUE(DDS_LongSeq_unloan(&seq));

    std::vector<DDS_Long> second = {1, 2};
    ASSERT_TRUE(DDS_LongSeq_loan_discontiguous(&seq, pointers, 0, 0));
    ASSERT_TRUE(DDS_LongSeq_loan_contiguous(&seq, second.data(), 2, 2));
    EXPECT_EQ(DDS_LongSeq_get_discontiguous_buffer(&seq), nullptr);
    EXPECT_EQ(DDS_LongSeq_get(&seq, 1), 2);
    ASSERT_TRUE(DDS_LongSeq_unloan(&seq));
    DDS_LongSeq_finalize(&copy);
}

TEST_F(SequenceTest, DiscontiguousLoanReadsThroughElementPointers) {
    DDS_Long a = 5, b = 6;
    DDS_Long *pointers[2] = {&a, &b};
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_loan_discontiguous(&seq, pointers, 2, 2));
    EXPECT_EQ(DDS_LongSeq_get(&seq, 1), 6);
    // The reference is the address of the variable itself, with no copy in between, so writes
    // through it reach the lender's data.
    EXPECT_EQ(DDS_LongSeq_get_reference(&seq, 0), &a);
    DDS_LongSeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_NE(DDS_LongSeq_copy(&copy, &seq), nullptr);
    EXPECT_EQ(DDS_LongSeq_get(&copy, 0), 5);
    *DDS_LongSeq_get_reference(&copy, 0) = 50;
    ASSERT_TRUE(DDS_LongSeq_copy_no_alloc(&seq, &copy));  // written through the pointers
    EXPECT_EQ(a, 50);
    EXPECT_TRUE(DDS_LongSeq_unloan(&seq));
    EXPECT_EQ(DDS_LongSeq_get_discontiguous_buffer(&seq), nullptr);
    DDS_LongSeq_finalize(&copy);
}

TEST_F(SequenceTest, OutOfRangeAccess) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    // No storage at all: a zero value, never a dereference.
    EXPECT_EQ(DDS_LongSeq_get(&seq, 0), 0);
    EXPECT_TRUE(log_.contains("index out of bounds"));
    DDS_Long values[] = {4, 5, 6};
    ASSERT_TRUE(DDS_LongSeq_from_array(&seq, values, 3));
    // Once there is storage, a bad index gives the first element and not zero, so the value alone
    // cannot tell the caller that the index was wrong. get_reference reports it with null.
    EXPECT_EQ(DDS_LongSeq_get(&seq, 3), 4);
    EXPECT_EQ(DDS_LongSeq_get(&seq, -1), 4);
    EXPECT_EQ(DDS_LongSeq_get_reference(&seq, 3), nullptr);
    DDS_LongSeq_finalize(&seq);
}

TEST_F(SequenceTest, Equality) {
    DDS_LongSeq empty = DDS_SEQUENCE_INITIALIZER;
    DDS_LongSeq raw;
    std::memset(&raw, 0, sizeof raw);
    EXPECT_TRUE(DDS_LongSeq_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_LongSeq_equals(nullptr, &empty));
    // The zeroed record is set up on first use and then compares as empty.
    EXPECT_TRUE(DDS_LongSeq_equals(&raw, &empty));
    DDS_LongSeq big = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&big, 9));
    // Only length and elements count, so a reserved maximum of 9 makes no difference.
    EXPECT_TRUE(DDS_LongSeq_equals(&big, &empty));
    DDS_Long v1[] = {1, 2}, v2[] = {1, 3};
    DDS_LongSeq a = DDS_SEQUENCE_INITIALIZER, b = DDS_SEQUENCE_INITIALIZER;
    DDS_LongSeq_from_array(&a, v1, 2);
    DDS_LongSeq_from_array(&b, v2, 2);
    EXPECT_FALSE(DDS_LongSeq_equals(&a, &b));
    DDS_LongSeq_finalize(&a);
    DDS_LongSeq_finalize(&b);
    DDS_LongSeq_finalize(&big);

    DDS_Long x = 1;
    EXPECT_TRUE(DDS_Long_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_Long_equals(nullptr, &x));
    EXPECT_TRUE(DDS_Long_equals(&x, &x));
}

TEST_F(SequenceTest, ArraysInAndOut) {
    DDS_OctetSeq seq = DDS_SEQUENCE_INITIALIZER;
    DDS_Octet in[] = {1, 2, 3};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&seq, in, 3));
    DDS_Octet out[3] = {};
    // The array's size is checked before copying: 3 elements do not fit into 2, and the call fails
    // instead of copying a part.
    EXPECT_FALSE(DDS_OctetSeq_to_array(&seq, out, 2));
    ASSERT_TRUE(DDS_OctetSeq_to_array(&seq, out, 3));
    EXPECT_EQ(out[2], 3);
    ASSERT_TRUE(DDS_OctetSeq_from_array(&seq, in, 0));
    EXPECT_EQ(DDS_OctetSeq_get_length(&seq), 0);
    DDS_OctetSeq_finalize(&seq);
}

TEST_F(SequenceTest, ReadTokensAndPointerAllocation) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    int r1, r2;
    // The tokens are opaque addresses. The integers are never given values, and only the pointers
    // are compared.
    DDS_LongSeq_set_read_tokenI(&seq, &r1, &r2);
    void *t1 = nullptr, *t2 = nullptr;
    DDS_LongSeq_get_read_tokenI(&seq, &t1, &t2);
    EXPECT_EQ(t1, &r1);
    EXPECT_EQ(t2, &r2);
    DDS_LongSeq_get_read_tokenI(&seq, &t1, nullptr);
    EXPECT_TRUE(log_.contains("token (NULL)"));
    EXPECT_TRUE(DDS_LongSeq_set_element_pointers_allocation(&seq, DDS_BOOLEAN_FALSE));
    EXPECT_FALSE(DDS_LongSeq_get_element_pointers_allocation(&seq));
    // Turning off allocation of pointer members turns off their deletion too, so the sequence does
    // not free pointers that it did not allocate.
    EXPECT_FALSE(seq.element_deallocation_params.delete_pointer_members);
}

TEST_F(SequenceTest, MemoryManagerForms) {
    REDAInlineMemory *manager = REDAInlineMemory_new(0);
    ASSERT_NE(manager, nullptr);
    DDS_LongSeq src = DDS_SEQUENCE_INITIALIZER;
    DDS_Long values[] = {7, 8, 9};
    ASSERT_TRUE(DDS_LongSeq_from_array(&src, values, 3));

    DDS_LongSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_set_maximum(&owned, 2));
    // Asking for the present size succeeds without doing anything, even on an owned buffer. A
    // different size needs a buffer from the manager, which cannot take the place of one the
    // sequence owns.
    EXPECT_TRUE(DDS_LongSeq_new_buffer_and_loan_w_memory_manager(&owned, manager, 2));  // same size
    EXPECT_FALSE(DDS_LongSeq_new_buffer_and_loan_w_memory_manager(&owned, manager, 4));
    EXPECT_TRUE(log_.contains("buffer must be loaned"));
    DDS_LongSeq_finalize(&owned);

    DDS_LongSeq dst = DDS_SEQUENCE_INITIALIZER;
    // The empty target gets its buffer from the manager and holds it as a loan, so has_ownership
    // is false and an ordinary finalize would be refused.
    ASSERT_EQ(DDS_LongSeq_copy_w_memory_manager(&dst, manager, &src), &dst);
    EXPECT_FALSE(DDS_LongSeq_has_ownership(&dst));
    EXPECT_EQ(DDS_LongSeq_get(&dst, 2), 9);
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(manager), 1u);
    // No manager is passed, yet the buffer goes back to the right one, as the live count falling
    // from 1 to 0 shows. This has to happen before the manager is deleted.
    EXPECT_TRUE(DDS_LongSeq_unloan_and_finalize_w_memory_manager(&dst));
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(manager), 0u);
    EXPECT_TRUE(DDS_LongSeq_has_ownership(&dst));

    DDS_LongSeq_finalize(&src);
    EXPECT_TRUE(REDAInlineMemory_delete(manager));
}

}  // namespace
