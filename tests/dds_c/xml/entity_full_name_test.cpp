// Hierarchical entity names split at "::" into at most three levels and
// joined back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "xml/entity_full_name.h"

namespace {

// Valid indexes run from 0 to the level count minus one, and an emptied record gives an empty
// vector.
std::vector<std::string> levels(const DDS_EntityFullName &n) {
    std::vector<std::string> out;
    for (DDS_Long i = 0; i < DDS_EntityFullName_getLevel(&n); ++i) out.emplace_back(DDS_EntityFullName_getName(&n, i));
    return out;
}

std::string joined(const DDS_EntityFullName &n) {
    // The size allows for the whole name area plus a two-character separator per level. Filling it
    // with 'x' means that the end of the string has to come from the terminator the call writes.
    std::vector<char> buffer(DDS_ENTITY_FULL_NAME_AREA_SIZE + 2 * DDS_ENTITY_FULL_NAME_MAX_LEVEL, 'x');
    DDS_EntityNameHelper_toFormattedFullEntityName(buffer.data(), &n);
    return buffer.data();
}

// Separators are taken from left to right, so a:::b splits after the first two colons into "a" and
// ":b". A single colon is part of a name, and a separator at either end, or an empty text, gives
// an empty level.
TEST(EntityFullNameTest, SplitsAtEverySeparatorAndJoinsBack) {
    const struct {
        const char *text;
        std::vector<std::string> levels;
    } cases[] = {
        {"w", {"w"}}, {"pub::w", {"pub", "w"}}, {"a::b::c", {"a", "b", "c"}}, {"::w", {"", "w"}}, {"p::", {"p", ""}},
        {"", {""}},   {"a:b::c", {"a:b", "c"}}, {"a:::b", {"a", ":b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Splitting appends to the record, so each row needs a new one.
        DDS_EntityFullName n;
        EXPECT_EQ(DDS_EntityFullName_initialize(&n), 0);
        ASSERT_TRUE(DDS_EntityNameHelper_toEntityFullName(&n, c.text));
        EXPECT_EQ(levels(n), c.levels);
        EXPECT_EQ(joined(n), c.text);
    }
}

TEST(EntityFullNameTest, AFourthLevelFailsAndKeepsTheFirstThree) {
    qolvtest::LogCapture log;
    DDS_EntityFullName n;
    DDS_EntityFullName_initialize(&n);
    EXPECT_FALSE(DDS_EntityNameHelper_toEntityFullName(&n, "a::b::c::d"));
    EXPECT_TRUE(log.contains("Level equal to maximum"));
    EXPECT_TRUE(log.contains("Add name"));
    EXPECT_EQ(levels(n), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(DDS_EntityFullName_addName(&n, "d"));
    // With three levels the last valid index is 2; an index on either side of the range gives
    // null.
    EXPECT_EQ(DDS_EntityFullName_getName(&n, 3), nullptr);
    EXPECT_EQ(DDS_EntityFullName_getName(&n, -1), nullptr);

    // Emptied, the record takes new levels; it is not cleared by a split.
    DDS_EntityFullName_finalize(&n);
    EXPECT_EQ(DDS_EntityFullName_getLevel(&n), 0);
    EXPECT_EQ(DDS_EntityFullName_getName(&n, 0), nullptr);
    EXPECT_EQ(joined(n), "");
    ASSERT_TRUE(DDS_EntityFullName_addName(&n, "p"));
    // The split adds q and r behind the p already present, which fills all three levels.
    ASSERT_TRUE(DDS_EntityNameHelper_toEntityFullName(&n, "q::r"));
    EXPECT_EQ(joined(n), "p::q::r");
}

TEST(EntityFullNameTest, NamesAreCutToTheAreaLeft) {
    const std::string longName(DDS_ENTITY_FULL_NAME_AREA_SIZE + 10, 'n');
    DDS_EntityFullName n;
    DDS_EntityFullName_initialize(&n);
    ASSERT_TRUE(DDS_EntityFullName_addName(&n, "ab"));
    ASSERT_TRUE(DDS_EntityFullName_addName(&n, longName.c_str()));
    // "ab" and its terminator take 3 characters; the rest holds the cut
    // name and its terminator.
    EXPECT_EQ(std::string(DDS_EntityFullName_getName(&n, 1)).size(), size_t(DDS_ENTITY_FULL_NAME_AREA_SIZE - 4));
    // No room is left for a third level.
    qolvtest::LogCapture log;
    // Only two of the three levels are used, so this failure comes from the full area and not from
    // the level limit. The level count stays as it was.
    EXPECT_FALSE(DDS_EntityFullName_addName(&n, "c"));
    EXPECT_EQ(DDS_EntityFullName_getLevel(&n), 2);
}

}  // namespace
