// Property and tag sequences.
#include <cstring>
#include <string>

#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/reda_pool.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

// Fixture whose sequence is finalized in TearDown, which gtest runs before the members are
// destroyed, so the strings added to seq_ are gone by the time heap_ is destroyed. Since heap_ is
// declared first, it is also destroyed last. Any further sequence a test creates must be finalized
// by that test.
class PropertySeqTest : public ::testing::Test {
protected:
    void TearDown() override { DDS_PropertySeq_finalize(&seq_); }
    void add(const char *name, const char *value) {
        // A failing ASSERT returns from add only, so the calling test goes on with the element
        // absent.
        ASSERT_EQ(DDS_PropertySeq_add_element(&seq_, nullptr, name, value), DDS_RETCODE_OK);
    }
    // Needs a valid index and a non-null name, because building a std::string from a null pointer
    // is undefined.
    std::string nameAt(int i) { return DDS_PropertySeq_get_reference(&seq_, i)->name; }
    qolvtest::HeapCheck heap_;
    qolvtest::LogCapture log_;
    DDS_PropertySeq seq_ = DDS_SEQUENCE_INITIALIZER;
};

TEST_F(PropertySeqTest, AddingGrowsTenAtATime) {
    add("a", "1");
    EXPECT_EQ(DDS_PropertySeq_get_length(&seq_), 1);
    EXPECT_EQ(DDS_PropertySeq_get_maximum(&seq_), 10);
    // The names must differ, since adding a present name is refused. With "a" already in, p2 to
    // p10 bring the length to exactly 10, so the maximum has to stay at 10 until the eleventh
    // element takes it to 20.
    for (int i = 2; i <= 10; ++i) {
        add(("p" + std::to_string(i)).c_str(), "v");
    }
    EXPECT_EQ(DDS_PropertySeq_get_maximum(&seq_), 10);
    add("eleventh", "v");
    EXPECT_EQ(DDS_PropertySeq_get_length(&seq_), 11);
    EXPECT_EQ(DDS_PropertySeq_get_maximum(&seq_), 20);
    EXPECT_EQ(nameAt(0), "a");
}

TEST_F(PropertySeqTest, AddRefusesPresentNameAndAssertReplacesValueOnly) {
    DDS_Property_t *element = nullptr;
    ASSERT_EQ(DDS_PropertySeq_add_element(&seq_, &element, "k", "1"), DDS_RETCODE_OK);
    element->propagate = DDS_BOOLEAN_TRUE;
    EXPECT_EQ(DDS_PropertySeq_add_element(&seq_, &element, "k", "2"), DDS_RETCODE_PRECONDITION_NOT_MET);
    // A refused add clears the out pointer, so the caller is not left with the element from the
    // earlier call.
    EXPECT_EQ(element, nullptr);
    EXPECT_TRUE(log_.contains("ELEMENT 'k' ALREADY EXISTS"));
    // Asserting a present name swaps the value from "1" to "3" in place: the length stays 1 and
    // the propagate flag set by hand above survives.
    ASSERT_EQ(DDS_PropertySeq_assert_element(&seq_, &element, "k", "3"), DDS_RETCODE_OK);
    EXPECT_STREQ(element->value, "3");
    EXPECT_TRUE(element->propagate);
    EXPECT_EQ(DDS_PropertySeq_get_length(&seq_), 1);
    EXPECT_EQ(DDS_PropertySeq_add_element(&seq_, nullptr, nullptr, "x"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_PropertySeq_add_element(&seq_, nullptr, "x", nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(PropertySeqTest, RemoveKeepsOrder) {
    add("a", "1");
    add("b", "2");
    add("c", "3");
    ASSERT_EQ(DDS_PropertySeq_remove_element(&seq_, "b"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PropertySeq_get_length(&seq_), 2);
    EXPECT_EQ(nameAt(0), "a");
    EXPECT_EQ(nameAt(1), "c");
    // After the removal "c" sits in slot 1, and the slot beyond the new length must hold null
    // pointers so that no string is reachable from two slots.
    EXPECT_EQ(seq_.contiguous_buffer[2].name, nullptr);
    EXPECT_EQ(seq_.contiguous_buffer[2].value, nullptr);
    log_.clear();
    EXPECT_EQ(DDS_PropertySeq_remove_element(&seq_, "b"), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Removing an absent name returns an error code but logs nothing, unlike adding a present one.
    EXPECT_EQ(log_.size(), 0u);
    EXPECT_EQ(DDS_PropertySeq_remove_element(nullptr, "b"), DDS_RETCODE_PRECONDITION_NOT_MET);
}

TEST_F(PropertySeqTest, LookupIsCaseSensitiveAndStopsAtNamelessElement) {
    add("abc", "1");
    add("x", "2");
    EXPECT_EQ(DDS_PropertySeq_lookup_element(&seq_, "Abc"), nullptr);
    DDS_Property_t *found = nullptr;
    EXPECT_EQ(DDS_PropertySeq_lookup_element_index(&seq_, "x", &found), 1);
    EXPECT_STREQ(found->value, "2");
    DDS_Property_t *first = DDS_PropertySeq_get_reference(&seq_, 0);
    char *saved = first->name;
    // The name is only taken away for the moment. Lookup ends at a null name and so never reaches
    // "x" at index 1, whereas removal walks past it.
    first->name = nullptr;
    EXPECT_EQ(DDS_PropertySeq_lookup_element(&seq_, "x"), nullptr);         // stops at the nameless one
    EXPECT_EQ(DDS_PropertySeq_remove_element(&seq_, "x"), DDS_RETCODE_OK);  // removal skips it
    // Puts the string back so that TearDown can release it. The pointer is still good because
    // removing index 1 did not move index 0.
    first->name = saved;
}

TEST_F(PropertySeqTest, CopyFailsOnNullValue) {
    add("a", "1");
    DDS_Property_t *e = DDS_PropertySeq_get_reference(&seq_, 0);
    DDS_String_free(e->value);
    // Clearing the pointer after the free keeps TearDown from releasing the same string again.
    e->value = nullptr;
    DDS_PropertySeq copy = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_PropertySeq_copy(&copy, &seq_), nullptr);
    EXPECT_TRUE(log_.contains("from->value"));
    // The target is finalized although the copy failed, so that whatever it gained before the
    // failure is released.
    DDS_PropertySeq_finalize(&copy);
}

TEST_F(PropertySeqTest, CoreConversions) {
    DDS_Property_t *e = nullptr;
    add("a", "1");
    ASSERT_EQ(DDS_PropertySeq_add_element(&seq_, &e, "b", "2"), DDS_RETCODE_OK);
    e->propagate = DDS_BOOLEAN_TRUE;
    PRESSequenceProperty core;
    // The core form gets its own element array but borrows the strings, so seq_ must outlive core
    // and keep its elements unchanged while core is in use.
    ASSERT_EQ(DDS_PropertySeq_to_presentation_sequence(&seq_, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.length, 2u);
    EXPECT_EQ(core.element[1].name, e->name);  // a view of the strings
    EXPECT_EQ(core.element[1].propagate, 1);

    DDS_PropertySeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_PropertySeq_from_presentation_sequence(&copy, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PropertySeq_equals(&copy, &seq_));
    // Conversion back with from_presentation_sequence duplicates the strings, so the copy is
    // independent of seq_ and needs its own finalize.
    EXPECT_NE(copy.contiguous_buffer[0].name, seq_.contiguous_buffer[0].name);

    DDS_PropertySeq view;
    DDS_PropertySeq_from_presentation_sequence_no_copy(&view, &core);
    EXPECT_EQ(DDS_PropertySeq_get_length(&view), 2);
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&view, 1)->value, "2");
    EXPECT_TRUE(DDS_PropertySeq_get_reference(&view, 1)->propagate);

    REDAFastBufferPoolGrowthProperty growth = {1, 1, 1};
    // Each pool buffer has room for four properties, matching the maximum of 4 passed with the
    // loan. The growth setting lets the pool give out a single buffer, so the second loan below
    // fails while the first is still out.
    REDAFastBufferPool *pool = REDAFastBufferPool_new(sizeof(DDS_Property_t) * 4, 0, &growth);
    DDS_PropertySeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_PropertySeq_from_presentation_sequence_loan_from_pool(&loaned, &core, pool, 4));
    EXPECT_FALSE(DDS_PropertySeq_has_ownership(&loaned));
    EXPECT_TRUE(DDS_PropertySeq_equals(&loaned, &seq_));
    DDS_PropertySeq second = DDS_SEQUENCE_INITIALIZER;
    EXPECT_FALSE(DDS_PropertySeq_from_presentation_sequence_loan_from_pool(&second, &core, pool, 4));
    // Returning the loan also hands ownership back to the sequence, leaving it an ordinary empty
    // one, and brings the pool's outstanding count to zero before the pool is deleted.
    DDS_PropertySeq_return_loan_to_pool(&loaned, pool);
    EXPECT_TRUE(DDS_PropertySeq_has_ownership(&loaned));
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool), 0);
    // A loan too small for the core's properties fails; the pool buffer
    // still goes back.
    core.length = 2;
    DDS_PropertySeq small = DDS_SEQUENCE_INITIALIZER;
    EXPECT_FALSE(DDS_PropertySeq_from_presentation_sequence_loan_from_pool(&small, &core, pool, 1));
    DDS_PropertySeq_return_loan_to_pool(&small, pool);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool), 0);
    REDAFastBufferPool_delete(pool);

    // Releases the element array and nulls the pointer. The strings belong to seq_ and are left
    // for TearDown.
    DDS_PropertySeq_finalize_presentation_qosI(&core);
    EXPECT_EQ(core.element, nullptr);
    DDS_PropertySeq_finalize(&copy);
}

TEST_F(PropertySeqTest, SetupOfTheCoreForm) {
    PRESSequenceProperty core;
    // Reserves three elements and 64 bytes of string storage up front. The elements start with
    // null names, and the matching finalize is needed even though no property was ever stored.
    ASSERT_EQ(DDS_PropertySeq_setup_presentation_qosI(&core, 3, 64), DDS_RETCODE_OK);
    EXPECT_EQ(core.maximum, 3u);
    EXPECT_EQ(core.element[2].name, nullptr);
    EXPECT_EQ(core.stringStorageSize, 64u);
    DDS_PropertySeq_finalize_presentation_qosI(&core);
}

TEST_F(PropertySeqTest, EqualityWithParams) {
    DDS_PropertySeq a = DDS_SEQUENCE_INITIALIZER, b = DDS_SEQUENCE_INITIALIZER;
    DDS_Property_t *e = nullptr;
    DDS_PropertySeq_add_element(&a, &e, "a", "1");
    e->propagate = DDS_BOOLEAN_TRUE;
    DDS_PropertySeq_add_element(&b, &e, "a", "1");
    // The elements differ in propagate alone, as a newly added element does not propagate until
    // told to, and with the last argument false that is enough to make them unequal.
    EXPECT_FALSE(DDS_PropertySeq_equalsWithParams(&a, &b, DDS_BOOLEAN_FALSE));
    DDS_PropertySeq c = DDS_SEQUENCE_INITIALIZER;
    DDS_PropertySeq_add_element(&c, nullptr, "x", "1");
    DDS_PropertySeq_add_element(&c, &e, "a", "1");
    e->propagate = DDS_BOOLEAN_TRUE;
    // With the last argument true, the non-propagated "x" is ignored and only "a" has to match.
    EXPECT_TRUE(DDS_PropertySeq_equalsWithParams(&c, &a, DDS_BOOLEAN_TRUE));
    DDS_PropertySeq empty = DDS_SEQUENCE_INITIALIZER;
    // An empty second sequence matches even though the first holds a propagated element, so a true
    // result does not prove that both hold the same elements.
    EXPECT_TRUE(DDS_PropertySeq_equalsWithParams(&a, &empty, DDS_BOOLEAN_TRUE));
    DDS_PropertySeq_finalize(&a);
    DDS_PropertySeq_finalize(&b);
    DDS_PropertySeq_finalize(&c);
}

TEST_F(PropertySeqTest, CopyWithoutPrefix) {
    struct Case {
        const char *name, *prefix;
        bool caseInsensitive;
        const char *expected;
    } cases[] = {
        {"dds.transport.UDPv4.builtin.x", "dds.transport.", false, "UDPv4.builtin.x"},
        {"DDS.Transport.y", "dds.transport.", true, "y"},
        {"DDS.Transport.y", "dds.transport.", false, nullptr},
        {"x.dds.transport.y", "dds.transport.", false, nullptr},
    };
    for (const Case &c : cases) {
        // The casts are there because the members are non-const. src points at literals and must
        // never be finalized, unlike dst, which receives its own strings.
        DDS_Property_t src = {const_cast<char *>(c.name), const_cast<char *>("v"), DDS_BOOLEAN_TRUE};
        DDS_Property_t dst = DDS_PROPERTY_DEFAULT;
        // The prefix has to stand at the very start and is cut whole, its final dot included, so
        // "DDS.Transport.y" leaves "y". The flag only relaxes how the prefix is compared.
        DDS_Property_t *result = DDS_PropertySeq_copy_property_without_prefix(&dst, &src, c.prefix, c.caseInsensitive);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << c.name;
        } else {
            ASSERT_EQ(result, &dst) << c.name;
            EXPECT_STREQ(dst.name, c.expected);
            EXPECT_STREQ(dst.value, "v");
            EXPECT_TRUE(dst.propagate);
        }
        DDS_PropertySeq_finalize_element(&dst);
    }
}

TEST_F(PropertySeqTest, SaveWritesEveryElementUnlessEqualToBase) {
    add("a", "1<2");
    add("b", "2");
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_PropertySeq_save(&seq_, nullptr, &ctx, "property", "value");
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    EXPECT_NE(out.find("<name>a</name>"), std::string::npos) << out;
    EXPECT_NE(out.find("1&lt;2"), std::string::npos) << out;
    EXPECT_NE(out.find("<name>b</name>"), std::string::npos);

    DDS_PropertySeq base = DDS_SEQUENCE_INITIALIZER;
    ASSERT_NE(DDS_PropertySeq_copy(&base, &seq_), nullptr);
    // The same context may be used again after finalize, as long as it is initialized again first.
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_PropertySeq_save(&seq_, &base, &ctx, "property", "value");
    out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    // When the sequence equals its base the enclosing property element is still written, but
    // without any values inside.
    EXPECT_NE(out.find("<property>"), std::string::npos);
    EXPECT_EQ(out.find("<value>"), std::string::npos) << out;
    DDS_PropertySeq_finalize(&base);
}

TEST(TagSeqTest, SameOperationsWithoutPropagate) {
    qolvtest::HeapCheck heap;
    DDS_TagSeq tags = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_TagSeq_add_element(&tags, nullptr, "t", "1"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_TagSeq_assert_element(&tags, nullptr, "t", "2"), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_TagSeq_lookup_element(&tags, "t")->value, "2");
    PRESSequenceProperty core;
    ASSERT_EQ(DDS_TagSeq_to_presentation_sequence(&tags, &core), DDS_RETCODE_OK);
    // Tags have no propagate flag, so the core record they share with properties is given 0.
    EXPECT_EQ(core.element[0].propagate, 0);
    DDS_TagSeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_TagSeq_from_presentation_sequence(&copy, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_TagSeq_equals(&copy, &tags));
    // Both kinds convert to PRESSequenceProperty, so the property finalizer also serves a core
    // sequence made from tags.
    DDS_PropertySeq_finalize_presentation_qosI(&core);
    EXPECT_EQ(DDS_TagSeq_remove_element(&tags, "t"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TagSeq_get_length(&tags), 0);
    DDS_TagSeq_finalize(&tags);
    DDS_TagSeq_finalize(&copy);
}

}  // namespace
