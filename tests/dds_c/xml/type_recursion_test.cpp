// Types that refer to themselves: a sequence of the type being defined is
// a recursive type (its values end with an empty sequence) and carries
// samples of any depth through JSON and CDR; held by value it would be an
// endless value, and the definition is refused.
#include <string>
#include <vector>

#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_dynamicdata_formatter.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "type_document_fixture.h"

namespace {

class TypeRecursion : public qolvtest::TypeDocument {};

// Samples are released through the library's own delete function, as they come from
// DDS_DynamicData_new. With the deleter in place, an ASSERT that leaves a test early does not leak
// them.
struct SampleDeleter {
    void operator()(DDS_DynamicData *d) const { DDS_DynamicData_delete(d); }
};
using Sample = std::unique_ptr<DDS_DynamicData, SampleDeleter>;

// The sample is built from the type code but does not own it, so the fixture's tree has to stay
// alive as long as the sample.
Sample sampleOf(const DDS_TypeCode *type) {
    return Sample(DDS_DynamicData_new(type, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT));
}

// Prints in two passes: the call with a null buffer only reports the size, and the second one
// fills a buffer of that size. Newlines and indentation are off, so texts can be compared
// directly. A failure comes back as a marker that is not valid JSON, so the comparison or the
// parse that follows fails visibly.
std::string jsonOf(const DDS_DynamicData *d) {
    DDS_PrintFormatProperty p = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    p.kind = DDS_PRINT_FORMAT_KIND_JSON;
    p.indent_and_newlines = DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong size = 0;
    if (DDS_DynamicData_to_string(d, nullptr, &size, &p) != DDS_RETCODE_OK) return "<size failed>";
    std::vector<char> text(size);
    if (DDS_DynamicData_to_string(d, text.data(), &size, &p) != DDS_RETCODE_OK) return "<print failed>";
    return std::string(text.data());
}

// Uses the same two passes as the JSON helper. The checks are EXPECT because ASSERT can only be
// used in functions that return void.
std::vector<char> cdrOf(const DDS_DynamicData *d) {
    DDS_UnsignedLong n = 0;
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(d, nullptr, &n), DDS_RETCODE_OK);
    std::vector<char> out(n);
    EXPECT_EQ(DDS_DynamicData_to_cdr_buffer(d, out.data(), &n), DDS_RETCODE_OK);
    // The second call updates n, so the result is cut to the bytes actually written.
    out.resize(n);
    return out;
}

DDS_Long longAt(DDS_DynamicData *d, const char *path) {
    // Starts at -1, which occurs nowhere in the sample data, so a failed read cannot be mistaken
    // for a real value.
    DDS_Long value = -1;
    EXPECT_EQ(DDS_DynamicData_get_long(d, &value, path, 0), DDS_RETCODE_OK) << path;
    return value;
}

// Three levels below the root, the deepest one reached twice.
constexpr const char *kThreeLevels =
    R"({"v":1,"kids":[{"v":2,"kids":[{"v":3,"kids":[{"v":4,"kids":[]}]}]},{"v":5,"kids":[]}]})";

TEST_F(TypeRecursion, ASequenceOfItselfIsRecursiveAndCarriesThreeLevelsThroughJsonAndCdr) {
    ASSERT_TRUE(parseTypes(R"(
<struct name="Node"><member name="v" type="long"/>
  <member name="kids" type="nonBasic" nonBasicTypeName="Node" sequenceMaxLength="-1"/></struct>
<struct name="Tree"><member name="root" type="nonBasic" nonBasicTypeName="Node"/></struct>
)"));
    DDS_TypeCode *node = type("Node");
    ASSERT_NE(node, nullptr);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *kids = DDS_TypeCode_member_type(node, 1, &ex);
    // The pointers are compared, not the structure: the sequence leads back to the very same type
    // code. Code that walks such a type needs its own stop, or it would go round forever.
    EXPECT_EQ(DDS_TypeCode_content_type(kids, &ex), node) << "the element is the type itself";

    Sample sample = sampleOf(node);
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(sample.get(), kThreeLevels), DDS_RETCODE_OK);
    // The path goes down the first branch, 1, 2, 3, and ends at the value 4, the deepest node of
    // the sample.
    EXPECT_EQ(longAt(sample.get(), "kids[0].kids[0].kids[0].v"), 4);
    const std::string text = jsonOf(sample.get());

    // The printed text is read into a fresh sample and must give an equal value, and printing that
    // again must give the same text.
    Sample fromJson = sampleOf(node);
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(fromJson.get(), text.c_str()), DDS_RETCODE_OK) << text;
    EXPECT_TRUE(DDS_DynamicData_equal(fromJson.get(), sample.get())) << text;
    EXPECT_EQ(jsonOf(fromJson.get()), text);

    std::vector<char> cdr = cdrOf(sample.get());
    Sample fromCdr = sampleOf(node);
    ASSERT_EQ(DDS_DynamicData_from_cdr_buffer(fromCdr.get(), cdr.data(), static_cast<DDS_UnsignedLong>(cdr.size())),
              DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_equal(fromCdr.get(), sample.get()));
    // Besides the overall equality, one value from the deep branch and one from the short second
    // branch are read by path.
    EXPECT_EQ(longAt(fromCdr.get(), "kids[0].kids[0].kids[0].v"), 4);
    EXPECT_EQ(longAt(fromCdr.get(), "kids[1].v"), 5);

    // A type that holds the recursive one holds it whole.
    Sample tree = sampleOf(type("Tree"));
    // Tree holds a Node by value, which is allowed because the recursion inside Node still runs
    // through a sequence that can be empty.
    const std::string wrapped = std::string(R"({"root":)") + kThreeLevels + "}";
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(tree.get(), wrapped.c_str()), DDS_RETCODE_OK);
    EXPECT_EQ(longAt(tree.get(), "root.kids[0].kids[0].kids[0].v"), 4);
}

TEST_F(TypeRecursion, ATypeHoldingItselfByValueIsRefused) {
    // An array is by value too, as its two elements are part of each value. The union is refused
    // as well, even though a value that selects member a would be finite.
    const char *bodies[] = {
        R"(<struct name="Self"><member name="a" type="long"/>
             <member name="me" type="nonBasic" nonBasicTypeName="Self"/></struct>)",
        R"(<struct name="Self"><member name="a" type="long"/>
             <member name="me" type="nonBasic" nonBasicTypeName="Self" arrayDimensions="2"/></struct>)",
        R"(<union name="Self"><discriminator type="long"/>
             <case><caseDiscriminator value="1"/><member name="a" type="long"/></case>
             <case><caseDiscriminator value="2"/><member name="me" type="nonBasic" nonBasicTypeName="Self"/></case>
           </union>)",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseTypes(body));
        EXPECT_TRUE(log.contains("type 'Self' holds itself by value through member 'me'"));
    }
}

}  // namespace
