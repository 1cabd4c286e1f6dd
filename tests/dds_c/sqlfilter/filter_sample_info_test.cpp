// The filter sample information record, its type codes, and the member
// paths and information ids that field names resolve to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qolvcore/pres_filter_sample_info.h"
#include "sql_fixture.h"
#include "sqlfilter/sql_type_support.h"
#include "test_support.h"

namespace {

using qolvtest::Tc;

TEST(FilterSampleInfo, DefaultCopyAndEquality) {
    DDS_FilterSampleInfo info;
    // Fills the record with a pattern first, so that a field which initialize forgot would differ
    // from the default.
    std::memset(&info, 0x5A, sizeof info);
    DDS_FilterSampleInfo_initialize(&info);
    EXPECT_TRUE(DDS_FilterSampleInfo_equals(&info, &DDS_FILTERSAMPLEINFO_DEFAULT));
    // High is signed and low unsigned; together they are 64 one bits, the value for an unknown
    // sequence number.
    EXPECT_EQ(info.sample_identity.sequence_number.high, -1);
    EXPECT_EQ(info.sample_identity.sequence_number.low, 0xFFFFFFFFu);

    DDS_FilterSampleInfo other = info;
    // Changing a single field must be enough to make two records unequal.
    other.priority = 3;
    EXPECT_FALSE(DDS_FilterSampleInfo_equals(&info, &other));
    // Two nulls count as equal, a null and a record do not; neither call may read through the
    // null.
    EXPECT_TRUE(DDS_FilterSampleInfo_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_FilterSampleInfo_equals(&info, nullptr));

    qolvtest::LogCapture log;
    // A null source is refused before anything is written: the result is null, the log names the
    // argument, and the priority stays 3. A successful copy returns its destination instead.
    EXPECT_EQ(DDS_FilterSampleInfo_copy(&other, nullptr), nullptr);
    EXPECT_EQ(other.priority, 3);  // unchanged
    EXPECT_TRUE(log.contains("src"));
    EXPECT_EQ(DDS_FilterSampleInfo_copy(&other, &info), &other);
    EXPECT_TRUE(DDS_FilterSampleInfo_equals(&info, &other));
}

// Each field gets its own number, and the GUIDs are marked at different octets, so a conversion
// that swapped two fields or cut a GUID short would be caught. The related reader GUID is marked
// in octet 15, its last.
TEST(FilterSampleInfo, FromTheCoresRecord) {
    PRESFilterSampleInfo core{};
    core.priority = 7;
    core.sampleIdentity.writerGuid.value[0] = 1;
    core.sampleIdentity.sequenceNumber = {2, 3};
    core.relatedSampleIdentity.sequenceNumber = {4, 5};
    core.relatedReaderGuid.value[15] = 6;
    core.relatedSourceGuid.value[1] = 8;
    core.sourceGuid.value[2] = 9;
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    DDS_FilterSampleInfo_from_pres_filter_sample_info(&info, &core);
    EXPECT_EQ(info.priority, 7);
    EXPECT_EQ(info.sample_identity.writer_guid.value[0], 1);
    EXPECT_EQ(info.sample_identity.sequence_number.low, 3u);
    EXPECT_EQ(info.related_sample_identity.sequence_number.high, 4);
    EXPECT_EQ(info.related_reader_guid.value[15], 6);
    EXPECT_EQ(info.related_source_guid.value[1], 8);
    EXPECT_EQ(info.source_guid.value[2], 9);
}

// Returns a std::string so that EXPECT_EQ compares the text and not the pointers.
std::string memberName(const DDS_TypeCode *tc, uint32_t i) { return DDS_TypeCode_member_name(tc, i, nullptr); }

TEST(FilterSampleInfo, TypeCodesInBothNamings) {
    const DDS_TypeCode *info = DDS_FilterSampleInfo_get_typecode();
    // Asking twice gives the same pointer: the type code is shared, so callers must not delete it.
    EXPECT_EQ(info, DDS_FilterSampleInfo_get_typecode());
    EXPECT_STREQ(DDS_TypeCode_name(info, nullptr), "DDS_FilterSampleInfo");
    ASSERT_EQ(DDS_TypeCode_member_count(info, nullptr), 6u);
    const DDS_TypeCode *identity = DDS_TypeCode_member_type(info, 3, nullptr);
    EXPECT_EQ(memberName(info, 3), "sample_identity");
    EXPECT_STREQ(DDS_TypeCode_name(identity, nullptr), "DDS_SampleIdentity");
    EXPECT_EQ(memberName(identity, 0), "writer_guid");
    EXPECT_EQ(memberName(identity, 1), "sequence_number");

    const DDS_TypeCode *shortInfo = DDS_FilterSampleInfo_get_typecode_w_short_names();
    // In member order, so index 3 is "si" here where the long naming has "sample_identity". Both
    // namings must keep the same order.
    const char *shortNames[] = {"rsi", "rsg", "rrg", "si", "sg", "prio"};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(memberName(shortInfo, i), shortNames[i]);
    const DDS_TypeCode *si = DDS_TypeCode_member_type(shortInfo, 3, nullptr);
    const DDS_TypeCode *wg = DDS_TypeCode_member_type(si, 0, nullptr);
    // The GUID is a struct around one array of 16 octets, which is why a filter has to write ".v"
    // after it to reach the octets.
    EXPECT_EQ(memberName(wg, 0), "v");
    EXPECT_EQ(DDS_TypeCode_member_count(wg, nullptr), 1u);
    EXPECT_EQ(DDS_TypeCode_length(DDS_TypeCode_member_type(wg, 0, nullptr), nullptr), 16u);
    // The nested type is the very object the getter returns, not an equal copy.
    EXPECT_EQ(DDS_SequenceNumber_get_typecode_w_short_names(), DDS_TypeCode_member_type(si, 1, nullptr));
}

// Resolves names against the FilterSample type of a sample type.
class FieldPaths : public ::testing::Test {
protected:
    // Declared before the struct that points to it: members are built in this order and destroyed
    // in reverse, so the string type outlives its user.
    Tc string = qolvtest::stringTc(0);
    Tc tc = qolvtest::structTc("Pair", {{"a", &DDS_g_tc_long}, {"s", string.get()}});
    DDS_TypeCode *filterSample = nullptr;
    DDS_SqlTypeSupportGlobalUnionMap *map = DDS_SqlTypeSupport_GlobalUnionMap_new();
    DDS_SqlTypeSupport_DynamicType *type = nullptr;

    // Builds the type that names are resolved against. The expression matters only for its naming:
    // one with "@py" makes the short information names available, one with "@priority" the long
    // ones. It must run before lookup().
    void prepare(const char *expression) {
        filterSample = DDS_SqlFilter_createFilterSampleTypecode(tc.get(), expression, 2);
        ASSERT_NE(filterSample, nullptr);
        type = DDS_SqlTypeSupport_create_dynamic_type(filterSample, SQL_DEFAULT_ALIGNMENT, map, DDS_BOOLEAN_FALSE);
        ASSERT_NE(type, nullptr);
    }
    void TearDown() override {
        // The dynamic type goes first, since it was built from the map and the type code released
        // after it. It is still null if prepare() failed.
        if (type != nullptr) DDS_SqlTypeSupport_delete_dynamic_type(type);
        DDS_SqlTypeSupport_GlobalUnionMap_delete(map);
        DDS_SqlFilter_deleteFilterSampleTypecode(filterSample);
    }
    // The name is passed as a start and an end pointer, the end being one past its last character.
    // The caller frees the symbol it gets.
    DDS_SqlFilterSymbol *lookup(const char *name, bool null = false) {
        return DDS_SqlFilter_symbol_lookup(name, name + std::strlen(name), type,
                                           null ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    }
};

TEST_F(FieldPaths, MembersOfTheSample) {
    prepare("a = 1");
    DDS_SqlFilterSymbol *a = lookup("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind_word, uint32_t(DDS_TK_LONG));
    // last_hop is an index, so 2 means three steps: go to "__data", follow the pointer stored
    // there, then add the member's offset within the sample.
    ASSERT_EQ(a->value.path.last_hop, 2);
    EXPECT_EQ(a->value.path.hops[0].operation, sqlHopOperation(SQL_HOP_ADD_OFFSET));
    EXPECT_EQ(a->value.path.hops[0].offset, 0);  // "__data"
    EXPECT_EQ(a->value.path.hops[1].operation, sqlHopOperation(SQL_HOP_DEREFERENCE, 1));
    EXPECT_EQ(a->value.path.hops[2].offset, 0);
    DDS_SqlFilter_symbol_free(a);

    DDS_SqlFilterSymbol *s = lookup("s", true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind_word, uint32_t(DDS_TK_STRING));
    // The long takes bytes 0 to 3 and the string pointer is aligned to 8, so the second member
    // starts at 8.
    EXPECT_EQ(s->value.path.hops[2].offset, 8);
    DDS_SqlFilter_symbol_free(s);
}

TEST_F(FieldPaths, InformationMembersHaveTheirIds) {
    // One short name in the expression is enough for all the short names below to resolve.
    prepare("@py = 1");
    struct Case {
        const char *name;
        int32_t id;
    };
    const Case cases[] = {{"@py", SQL_INFO_PRIORITY},
                          {"@rrg.v", SQL_INFO_RELATED_READER_GUID},
                          {"@si.sn.h", SQL_INFO_SI_SN_HIGH},
                          {"@rsi.wg.v", SQL_INFO_RSI_WRITER_GUID},
                          {"@sg.v", SQL_INFO_SOURCE_GUID}};
    for (const Case &c : cases) {
        DDS_SqlFilterSymbol *s = lookup(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->info_member_id, c.id) << c.name;
        // "__data" is a pointer of 8 bytes at offset 0, so the information record starts at 8.
        EXPECT_EQ(s->value.path.hops[0].offset, 8) << c.name;  // "__info"
        DDS_SqlFilter_symbol_free(s);
    }
}

TEST_F(FieldPaths, LongInformationNames) {
    prepare("@priority = 1");
    DDS_SqlFilterSymbol *p = lookup("@priority");
    DDS_SqlFilterSymbol *g = lookup("@related_reader_guid.value");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(p->info_member_id, SQL_INFO_PRIORITY);
    EXPECT_EQ(g->info_member_id, SQL_INFO_RELATED_READER_GUID);
    // The GUID's octets resolve as one value of 16 bytes with a kind of its own, not as separate
    // elements.
    EXPECT_EQ(g->kind_word, SQL_KIND_OCTET_ARRAY);
    EXPECT_EQ(g->length, 16);
    DDS_SqlFilter_symbol_free(p);
    DDS_SqlFilter_symbol_free(g);
}

TEST(FieldPathLimits, PathsBeyondThirtyTwoStepsAreRefused) {
    // 40 nested optional structs: every level adds its own steps.
    std::vector<Tc> levels;
    // The vector keeps every level alive, because each struct refers to the type code of the one
    // inside it.
    levels.push_back(qolvtest::structTc("L0", {{"v", &DDS_g_tc_long}}));
    std::string name = "v";
    for (int i = 1; i <= 40; ++i) {
        std::string n = "L" + std::to_string(i);
        // The last flag makes the member optional; the one before it, the key flag, stays off.
        levels.push_back(qolvtest::structTc(n.c_str(), {{"n", levels.back().get(), false, true}}));
        // Grows from the inside out: "v", "n.v", "n.n.v", and so on up to forty "n." in front of
        // "v". With at least one step per level, that exceeds 32.
        name = "n." + name;
    }
    qolvtest::LogCapture log;
    std::string expression = name + " = 1";
    qolvtest::Compiled c(levels.back().get(), expression.c_str());
    EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("member path longer than 32 steps"));
}

}  // namespace
