// Content-filter property, product version, endpoint groups and
// participant configuration parameters.
#include <cstring>
#include <string>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

// Pairs a property that owns its strings with a core record whose pointers lead into the fixture's
// own arrays. Tests convert in either direction and can inspect the raw octets in names_ and
// parameters_. The core record owns nothing, so TearDown finalizes the property alone.
class ContentFilterPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        DDS_ContentFilterProperty_t_initialize(&property_);
        // Finalize frees these strings, so they must come from DDS_String_dup and not be literals.
        property_.content_filter_topic_name = DDS_String_dup("cft");
        property_.related_topic_name = DDS_String_dup("topic");
        property_.filter_class_name = DDS_String_dup("SQL");
        property_.filter_expression = DDS_String_dup("x > %0");
        std::memset(&core_, 0, sizeof core_);
        // The values are four text buffers, the parameter buffer, a parameter count of 0, four
        // text limits of 32 and the parameter buffer's size of 64. The limits must match the
        // arrays, since the conversions go by them.
        core_ = {names_[0], names_[1], names_[2], names_[3], parameters_, 0, 32, 32, 32, 32, sizeof parameters_};
        std::memset(names_, 0, sizeof names_);
        // A filler other than zero lets a test tell octets that were written, terminators
        // included, from those left alone.
        std::memset(parameters_, 0x55, sizeof parameters_);
    }
    void TearDown() override { DDS_ContentFilterProperty_t_finalize(&property_); }
    void setParameters(std::initializer_list<const char *> values) {
        // Emptying the sequence first makes this a replacement, as addElement appends.
        DDS_StringSeq_set_length(&property_.expression_parameters, 0);
        for (const char *v : values) {
            DDS_StringSeq_addElement(&property_.expression_parameters, v);
        }
    }
    void setCoreTexts(const char *topic, const char *related, const char *klass, const char *expression) {
        const char *texts[4] = {topic, related, klass, expression};
        for (int i = 0; i < 4; ++i) {
            // A text must be at most 31 characters long to leave room for its terminator in a row
            // of 32.
            std::strcpy(names_[i], texts[i]);
        }
    }
    qolvtest::HeapCheck heap_;
    qolvtest::LogCapture log_;
    DDS_ContentFilterProperty_t property_;
    char names_[4][32];
    char parameters_[64];
    PRESContentFilterProperty core_;
};

TEST_F(ContentFilterPropertyTest, EqualityOfNullAndEmptyExpressions) {
    DDS_ContentFilterProperty_t other = DDS_CONTENT_FILTER_PROPERTY_DEFAULT;
    ASSERT_EQ(DDS_ContentFilterProperty_t_copy(&other, &property_), &other);
    EXPECT_TRUE(DDS_ContentFilterProperty_equals(&other, &property_));
    // Each property owns its own expression, so both are freed separately. Setting the pointer to
    // null keeps finalize from freeing it again.
    DDS_String_free(other.filter_expression);
    other.filter_expression = nullptr;
    DDS_String_free(property_.filter_expression);
    property_.filter_expression = nullptr;
    EXPECT_TRUE(DDS_ContentFilterProperty_equals(&other, &property_));
    property_.filter_expression = DDS_String_dup("");
    // Two null expressions are equal, but null and an empty string are not.
    EXPECT_FALSE(DDS_ContentFilterProperty_equals(&other, &property_));
    DDS_ContentFilterProperty_t_finalize(&other);
}

TEST_F(ContentFilterPropertyTest, ToTheCoreWritesParametersAfterTheirSlots) {
    setParameters({"1", "ab"});
    ASSERT_EQ(DDS_ContentFilterProperty_to_presentation_qos_policy(&property_, &core_), DDS_RETCODE_OK);
    EXPECT_STREQ(names_[3], "x > %0");
    EXPECT_EQ(core_.expressionParameterCount, 2);
    // Two parameters reserve two pointer slots of 8 octets, so the texts start at offset 16. There
    // "1" takes 2 octets with its terminator and "ab" takes 3, which makes 5.
    EXPECT_EQ(std::memcmp(parameters_ + 16, "1\0ab\0", 5), 0);
    EXPECT_EQ(static_cast<unsigned char>(parameters_[0]), 0x55u);  // the slots stay the core's

    setParameters({});
    std::memset(parameters_, 0x55, sizeof parameters_);
    ASSERT_EQ(DDS_ContentFilterProperty_to_presentation_qos_policy(&property_, &core_), DDS_RETCODE_OK);
    EXPECT_EQ(core_.expressionParameterCount, 0);
    EXPECT_EQ(static_cast<unsigned char>(parameters_[16]), 0x55u);

    core_.relatedTopicName = nullptr;
    EXPECT_EQ(DDS_ContentFilterProperty_to_presentation_qos_policy(&property_, &core_), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log_.contains("NULL related topic name"));
}

TEST_F(ContentFilterPropertyTest, ToTheCoreRefusesTextsLargerThanItsBuffers) {
    core_.filterExpressionMax = 6;  // "x > %0" needs 7
    // The expression that does not fit is the last of the four texts, so an untouched first buffer
    // proves that sizes are checked before copying begins.
    std::memset(names_, 'q', sizeof names_);
    EXPECT_EQ(DDS_ContentFilterProperty_to_presentation_qos_policy(&property_, &core_), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(names_[0][0], 'q');  // nothing written
    core_.filterExpressionMax = 32;
    // The texts need 17 + 17 + 16 = 50 octets and would fit in 64 by themselves. Three slots of 8
    // add 24, and the total of 74 is too much.
    setParameters({"a long parameter", "another long one", "and a third one"});
    EXPECT_EQ(DDS_ContentFilterProperty_to_presentation_qos_policy(&property_, &core_), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_TRUE(log_.contains("content filter property"));
}

TEST_F(ContentFilterPropertyTest, FromTheCoreWithAllocation) {
    setCoreTexts("A", "B", "C", "D");
    // In this direction the texts start at offset 0, with no slots in front, unlike the layout
    // that writing to the core produces.
    std::memcpy(parameters_, "p1\0p22\0", 7);
    core_.expressionParameterCount = 2;
    // The property already holds the strings from SetUp, so the conversion has to replace them
    // without leaking the old ones.
    ASSERT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy_w_alloc(&property_, &core_), DDS_RETCODE_OK);
    EXPECT_STREQ(property_.filter_expression, "D");
    ASSERT_EQ(DDS_StringSeq_get_length(&property_.expression_parameters), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&property_.expression_parameters, 1), "p22");
    // A parameter without a terminator inside the core's buffer is refused.
    std::memset(parameters_, 'z', sizeof parameters_);
    EXPECT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy_w_alloc(&property_, &core_),
              DDS_RETCODE_OUT_OF_RESOURCES);
}

TEST_F(ContentFilterPropertyTest, FromTheCoreIntoCallerBuffersIsBounded) {
    // The buffers hold visible filler, and the size of expression is the tight one: three
    // characters and a terminator.
    char topic[8] = "xxxxxxx", related[8] = "xxxxxxx", klass[8] = "xxxxxxx", expression[4] = "xxx";
    DDS_ContentFilterProperty_t lent = DDS_CONTENT_FILTER_PROPERTY_DEFAULT;
    lent.content_filter_topic_name = topic;
    lent.related_topic_name = related;
    lent.filter_class_name = klass;
    lent.filter_expression = expression;
    setCoreTexts("cft", "t", "SQL", "a > 1");  // 6 characters, the lender has 4
    // Null storage with size 0 is acceptable for the parameters because the core count is still 0.
    // The failure comes from the expression, and topic stays unwritten although its own text would
    // have fitted.
    EXPECT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy(&lent, &core_, nullptr, 0),
              DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_STREQ(topic, "xxxxxxx");
    // Three characters and the terminator fill the 4 octets exactly.
    std::strcpy(names_[3], "a>1");
    std::memcpy(parameters_, "5\0six\0", 6);
    core_.expressionParameterCount = 2;
    char storage[16];
    ASSERT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy(&lent, &core_, storage, sizeof storage),
              DDS_RETCODE_OK);
    EXPECT_STREQ(topic, "cft");
    EXPECT_STREQ(expression, "a>1");
    // Elements point into the caller's storage: "5" and its terminator take octets 0 and 1, so
    // "six" begins at 2.
    EXPECT_EQ(DDS_StringSeq_get(&lent.expression_parameters, 1), storage + 2);
    // The sequence's elements belong to the storage: detach them.
    DDS_StringSeq_get_reference(&lent.expression_parameters, 0)[0] = nullptr;
    DDS_StringSeq_get_reference(&lent.expression_parameters, 1)[0] = nullptr;
    DDS_StringSeq_finalize(&lent.expression_parameters);
}

TEST_F(ContentFilterPropertyTest, IntoOneStorageFailsInsteadOfOverflowing) {
    setCoreTexts("cft", "topic", "SQL", "x<2");
    std::memcpy(parameters_, "7\0", 2);
    core_.expressionParameterCount = 1;
    char storage[32];
    std::memset(storage, '#', sizeof storage);
    DDS_ContentFilterProperty_t lent = DDS_CONTENT_FILTER_PROPERTY_DEFAULT;
    // The caller supplies just this pointer. The storage behind it takes the four texts and the
    // parameter, and the other name fields are set to point into it.
    lent.content_filter_topic_name = storage;
    // 4 + 6 + 4 + 4 + 2 = 20 octets are needed.
    EXPECT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy_w_loansI(&lent, &core_, 19),
              DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(storage[0], '#');
    ASSERT_EQ(DDS_ContentFilterProperty_from_presentation_qos_policy_w_loansI(&lent, &core_, 20), DDS_RETCODE_OK);
    EXPECT_STREQ(lent.related_topic_name, "topic");
    EXPECT_STREQ(lent.filter_expression, "x<2");
    EXPECT_STREQ(DDS_StringSeq_get(&lent.expression_parameters, 0), "7");
    // Octet 20 is the first one past the stated size, so the filler there shows that the limit is
    // kept to the octet.
    EXPECT_EQ(storage[20], '#');
    DDS_StringSeq_get_reference(&lent.expression_parameters, 0)[0] = nullptr;
    DDS_StringSeq_finalize(&lent.expression_parameters);
}

TEST(ProductVersionTest, StringsAndOrder) {
    DDS_ProductVersion_t v;
    DDS_ProductVersion_get_zuvdds_version(&v);
    char text[DDS_PRODUCT_VERSION_STRING_MAX];
    ASSERT_TRUE(DDS_ProductVersion_to_string(&v, text));
    EXPECT_STREQ(text, "7.3.1.0");
    // Components are printed as signed numbers, so 0xFF comes out as -1 and not as 255.
    DDS_ProductVersion_t odd = {static_cast<DDS_Char>(0xFF), 0, 0, 0};
    DDS_ProductVersion_to_string(&odd, text);
    EXPECT_STREQ(text, "-1.0.0.0");
    DDS_ProductVersion_t parsed;
    ASSERT_TRUE(DDS_ProductVersion_from_string(&parsed, "7.2.0.1"));
    // The second component decides, 2 against 3. The larger last component of the parsed version
    // does not count.
    EXPECT_LT(DDS_ProductVersion_compare(&parsed, &v), 0);
    EXPECT_EQ(DDS_ProductVersion_compare(&v, &v), 0);
    EXPECT_FALSE(DDS_ProductVersion_from_string(&parsed, "7.x"));
    EXPECT_FALSE(DDS_ProductVersion_from_string(nullptr, "7"));
}

TEST(EndpointGroupTest, CopyReusesLongEnoughNames) {
    qolvtest::HeapCheck heap;
    DDS_EndpointGroup_t target = {DDS_String_dup("longer"), 1};
    DDS_EndpointGroup_t source = {DDS_String_dup("A"), 2};
    char *before = target.role_name;
    ASSERT_TRUE(DDS_EndpointGroup_t_copy(&target, &source));
    // The buffer of "longer" has room for "A", so the copy writes into it and the pointer stays
    // the same. The empty string below has room for its terminator alone, so there a new buffer is
    // needed.
    EXPECT_EQ(target.role_name, before);
    EXPECT_TRUE(DDS_EndpointGroup_t_equals(&target, &source));
    DDS_EndpointGroup_t empty = {DDS_String_dup(""), 1};
    before = empty.role_name;
    ASSERT_TRUE(DDS_EndpointGroup_t_copy(&empty, &source));
    EXPECT_NE(empty.role_name, before);
    EXPECT_STREQ(empty.role_name, "A");
    DDS_EndpointGroup_t_finalize(&target);
    DDS_EndpointGroup_t_finalize(&source);
    DDS_EndpointGroup_t_finalize(&empty);
    // The copy had set this count to 2, so finding 1 here means that finalize puts the field back
    // to its default.
    EXPECT_EQ(empty.quorum_count, 1);
}

// Saves a sequence of groups against a base and returns the XML text, copied out before the
// context is finalized.
std::string saveGroups(const DDS_EndpointGroupSeq *seq, const DDS_EndpointGroupSeq *base) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_EndpointGroupSeq_save("required_matched_endpoint_groups", seq, base, &ctx);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

TEST(EndpointGroupTest, SaveAgainstBase) {
    qolvtest::HeapCheck heap;
    DDS_EndpointGroupSeq groups = DDS_SEQUENCE_INITIALIZER, empty = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_EndpointGroupSeq_set_length(&groups, 2));
    // These two borrow literals and serve as copy sources. They must not be finalized, since that
    // would try to free the literals.
    DDS_EndpointGroup_t a = {const_cast<char *>("A"), 2}, b = {const_cast<char *>("B"), 3};
    DDS_EndpointGroup_t_copy(DDS_EndpointGroupSeq_get_reference(&groups, 0), &a);
    DDS_EndpointGroup_t_copy(DDS_EndpointGroupSeq_get_reference(&groups, 1), &b);
    std::string out = saveGroups(&groups, nullptr);
    EXPECT_NE(out.find("<role_name>A</role_name>"), std::string::npos) << out;
    EXPECT_NE(out.find("<quorum_count>3</quorum_count>"), std::string::npos) << out;
    EXPECT_EQ(saveGroups(&empty, &empty), "");
    // An empty sequence over a base with groups still writes its outer tag, without elements, so
    // the difference from the base is not lost. Against an empty base nothing is written.
    std::string emptyAgainstGroups = saveGroups(&empty, &groups);
    EXPECT_NE(emptyAgainstGroups.find("required_matched_endpoint_groups"), std::string::npos);
    EXPECT_EQ(emptyAgainstGroups.find("element"), std::string::npos);
    DDS_EndpointGroupSeq_finalize(&groups);
}

TEST(ConfigParamsTest, MarkerConstantsAreNeverFreedOrShared) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    DDS_DomainParticipantConfigParams_t params;
    DDS_DomainParticipantConfigParams_t_initialize(&params);
    EXPECT_EQ(params.domain_id, -1);
    EXPECT_STREQ(params.participant_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    // Initialize made an allocated string with the marker's text. It is freed and replaced by the
    // constant itself, which sets up the case under test: a field that points to memory nobody may
    // free.
    DDS_String_free(params.participant_name);
    params.participant_name = const_cast<char *>(DDS_ENTITY_NAME_USE_XML_CONFIG);

    DDS_DomainParticipantConfigParams_t copy;
    DDS_DomainParticipantConfigParams_t_initialize(&copy);
    ASSERT_EQ(DDS_DomainParticipantConfigParams_t_copy(&copy, &params), &copy);
    // The text is the same but the address is not: the copy gets a string of its own even when the
    // source holds the constant.
    EXPECT_NE(copy.participant_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    EXPECT_STREQ(copy.participant_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    EXPECT_TRUE(DDS_DomainParticipantConfigParams_t_equals(&copy, &params));
    // Copying a record onto itself is refused with a null result and a logged message.
    EXPECT_EQ(DDS_DomainParticipantConfigParams_t_copy(&copy, &copy), nullptr);
    EXPECT_TRUE(log.contains("self and src cannot be the same pointer"));

    DDS_DomainParticipantConfigParams_t_finalize(&params);
    // Finalize leaves the constant in place, while the library name becomes null. The copy's name
    // is an allocated string, which the finalize below has to release.
    EXPECT_EQ(params.participant_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    EXPECT_EQ(params.participant_qos_library_name, nullptr);
    DDS_DomainParticipantConfigParams_t_finalize(&copy);
}

}  // namespace
