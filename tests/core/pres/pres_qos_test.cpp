/*
 * Checks three separate pieces of the quality-of-service code: the parser that turns duration text
 * into seconds and nanoseconds, the order of the property attribute tables, and the finalizing of
 * a durability policy. The duration cases run from one table, with each text also serving as the
 * failure message. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "qolvcore/osapi.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/property_validation.h"

#include <cstring>

namespace {

TEST(PresDurationString, WholeSecondsFractionsAndInfinity) {
    struct Case {
        const char *text;
        bool ok;
        int32_t sec;
        uint32_t nanosec;
    } cases[] = {{"2", true, 2, 0},           {"0.25", true, 0, 250000000},
                 {"1.000000001", true, 1, 1}, {"duration_infinite", true, 0x7fffffff, 0x7fffffff},
                 {"1.", false, 0, 0},         {"1.0000000001", false, 0, 0},
                 {"-1", false, 0, 0},         {"2147483648", false, 0, 0},
                 {"", false, 0, 0},           {"3s", false, 0, 0}};
    for (const Case &c : cases) {
        // Both outputs start at values that no row expects, so a parser that reports success
        // without writing them is caught.
        int32_t sec = -5;
        uint32_t nanosec = 5;
        EXPECT_EQ(PRESSequenceProperty_parseDurationString(c.text, &sec, &nanosec) != 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(sec, c.sec) << c.text;
            EXPECT_EQ(nanosec, c.nanosec) << c.text;
        }
    }
}

// The mutability look-ups search these tables: they must stay sorted.
TEST(PropertyTables, AttributeTablesAreSorted) {
    for (int32_t i = 1; i < PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES_COUNT; ++i) {
        // The comparison is strict, so a duplicate name fails as well as a misplaced one.
        EXPECT_LT(
            std::strcmp(PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES[i - 1].name, PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES[i].name),
            0);
    }
    for (int32_t r = 0; r < PROPERTY_PLUGIN_VALUE_ATTRIBUTES_COUNT; ++r) {
        const PROPERTY_PluginValueAttributes &row = PROPERTY_PLUGIN_VALUE_ATTRIBUTES[r];
        if (r > 0) {
            EXPECT_LT(std::strcmp(PROPERTY_PLUGIN_VALUE_ATTRIBUTES[r - 1].prefix, row.prefix), 0);
        }
        // Starting at 1 means a row with one attribute or none has nothing to compare.
        for (int32_t i = 1; i < row.attributeCount; ++i) {
            EXPECT_LT(std::strcmp(row.attributes[i - 1].name, row.attributes[i].name), 0) << row.prefix;
        }
    }
}

TEST(PresDurability, FinalizeReleasesOwnedStrings) {
    PRESDurabilityQosPolicy d{};
    EXPECT_NE(ZUVOsapiHeap_allocateString(&d.storageSettings.fileName, 4), 0);
    // Finalizing must also reset the pointer, since the second call below would otherwise meet a
    // string already freed.
    PRESDurabilityQosPolicy_finalize(&d);
    EXPECT_EQ(d.storageSettings.fileName, nullptr);
    PRESDurabilityQosPolicy_finalize(&d);  // twice is harmless
    EXPECT_STREQ(PRESPersistentJournalKind_toStr(9), "OFF_PERSISTENT_JOURNAL");
}

}  // namespace
