// Heap monitoring and snapshots through the utilities: what a snapshot
// file holds, how the counts follow allocations (and stop following them
// while paused), and the switches' refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_utility.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_heap_monitoring.h"
#include "test_support.h"

namespace {

// The tests turn monitoring on, allocate Probe blocks or a participant, write a snapshot into a
// temporary directory of their own and read the text back. linesOf splits that file and
// totalOctets sums it, while ZUVOsapiHeap_getMonitoredUsage gives the running counts without a
// file. Blocks are counted under the type name handed to the allocation macro, so the string
// "Probe" in the lookups and expected lines must match this struct's name. Monitoring is one
// switch for the whole process, so the fixture turns it off after every test.
struct Probe {
    int64_t value[4];
};

// A file that cannot be opened gives an empty vector, so check the size before indexing into the
// result.
std::vector<std::string> linesOf(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The total octets of a snapshot's type lines (standard format).
uint64_t totalOctets(const std::vector<std::string> &lines) {
    uint64_t total = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The marker is 8 characters long, hence at + 8: "type: Probe, blocks: 1, octets: 32"
        // leaves "32" for stoull.
        const size_t at = lines[i].rfind("octets: ");
        if (at != std::string::npos) total += std::stoull(lines[i].substr(at + 8));
    }
    return total;
}

class HeapMonitoring : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qolv-heap-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Runs even after a failed ASSERT has left a test early; otherwise the next test's enable
        // call would be refused.
        QOLV_Utility_disable_heap_monitoring();
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(HeapMonitoring, CountsLiveBlocksPerTypeNameUntilFreed) {
    ASSERT_TRUE(QOLV_Utility_enable_heap_monitoring());
    // Enabling twice is refused, and the first enabling stays in force, as the counts below show.
    EXPECT_FALSE(QOLV_Utility_enable_heap_monitoring());
    Probe *a = nullptr;
    Probe *b = nullptr;
    ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&a, Probe));
    ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&b, Probe));
    uint64_t blocks = 0, octets = 0;
    ZUVOsapiHeap_getMonitoredUsage("Probe", &blocks, &octets);
    EXPECT_EQ(blocks, 2u);
    // Four int64_t values make 32 octets, so two probes give 64.
    EXPECT_EQ(octets, 2 * sizeof(Probe));

    // While paused new blocks are not counted; counted ones still leave.
    ASSERT_TRUE(QOLV_Utility_pause_heap_monitoring());
    Probe *c = nullptr;
    ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&c, Probe));
    // a was counted before the pause, so freeing it takes the count from 2 to 1, while c adds
    // nothing.
    ZUVOsapiHeap_freeStructure(a);
    ZUVOsapiHeap_getMonitoredUsage("Probe", &blocks, &octets);
    EXPECT_EQ(blocks, 1u);
    ASSERT_TRUE(QOLV_Utility_resume_heap_monitoring());
    ZUVOsapiHeap_freeStructure(c);  // never counted: leaves the count as it is
    ZUVOsapiHeap_getMonitoredUsage("Probe", &blocks, &octets);
    EXPECT_EQ(blocks, 1u);

    const std::string file = path("probe.txt");
    ASSERT_TRUE(QOLV_Utility_take_heap_snapshot(file.c_str(), DDS_BOOLEAN_TRUE));
    const std::vector<std::string> lines = linesOf(file);
    // At least three lines: the version, Probe and the total.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Product Version: ", 0), 0u);
    // Compares the whole line. The one block left is b, since a is freed and c was never counted.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "type: Probe, blocks: 1, octets: " + std::to_string(sizeof(Probe))),
              lines.end());
    EXPECT_EQ(lines.back().rfind("type: total, ", 0), 0u);

    // Disabling forgets the counts: a block counted before leaves none.
    QOLV_Utility_disable_heap_monitoring();
    // b outlives the monitoring that counted it and must still be freed normally.
    ZUVOsapiHeap_freeStructure(b);
    EXPECT_FALSE(QOLV_Utility_pause_heap_monitoring());
    EXPECT_FALSE(QOLV_Utility_resume_heap_monitoring());
    EXPECT_FALSE(QOLV_Utility_take_heap_snapshot(file.c_str(), DDS_BOOLEAN_FALSE));
}

TEST_F(HeapMonitoring, AParticipantCreatedBetweenTwoSnapshotsRaisesTheTotal) {
    ASSERT_TRUE(QOLV_Utility_enable_heap_monitoring());
    const std::string first = path("first.txt");
    const std::string second = path("second.txt");
    // Taken before the factory is first fetched here, so whatever that call allocates also falls
    // between the two snapshots.
    ASSERT_TRUE(QOLV_Utility_take_heap_snapshot(first.c_str(), DDS_BOOLEAN_FALSE));
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, 58, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(QOLV_Utility_take_heap_snapshot(second.c_str(), DDS_BOOLEAN_FALSE));
    EXPECT_GT(totalOctets(linesOf(second)), totalOctets(linesOf(first)));
    EXPECT_EQ(linesOf(second)[0].rfind("Product Version: ", 0), 0u);
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
}

TEST_F(HeapMonitoring, TheCompactFormatAndTheTotalsOnlyContent) {
    const struct {
        QOLV_Utility_HeapMonitoringSnapshotOutputFormat output;
        QOLV_Utility_HeapMonitoringSnapshotContentFormat content;
        const char *probeLine;  // null: no line of its own
        const char *lastLineStart;
    } cases[] = {
        {QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_COMPACT, QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_DEFAULT, "Probe,1,",
         "Probe,1,"},
        {QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_DEFAULT, QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_TOTAL_ONLY, nullptr,
         "type: total, blocks: "},
    };
    for (const auto &c : cases) {
        // The formats are fixed when monitoring is enabled, so each pass has to disable it before
        // the next can choose others.
        const QOLV_Utility_HeapMonitoringParams_t params = {c.output, c.content};
        ASSERT_TRUE(QOLV_Utility_enable_heap_monitoring_w_params(&params));
        Probe *probe = nullptr;
        ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&probe, Probe));
        // Both passes write to the same name, so the exact line count below also relies on the
        // second snapshot replacing the first.
        const std::string file = path("formats.txt");
        ASSERT_TRUE(QOLV_Utility_take_heap_snapshot(file.c_str(), DDS_BOOLEAN_FALSE));
        const std::vector<std::string> lines = linesOf(file);
        ASSERT_GE(lines.size(), 2u);
        bool probeSeen = false;
        // Matches only at the start of a line, as in the compact "Probe,1,". A standard line
        // starts with "type: ", so for the totals-only case it is the count of two lines, version
        // and total, that rules out a Probe line.
        for (const std::string &line : lines) probeSeen = probeSeen || line.rfind("Probe", 0) == 0;
        EXPECT_EQ(probeSeen, c.probeLine != nullptr);
        if (c.content == QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_TOTAL_ONLY) {
            EXPECT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines.back().rfind(c.lastLineStart, 0), 0u);
        }
        ZUVOsapiHeap_freeStructure(probe);
        QOLV_Utility_disable_heap_monitoring();
    }
    // An output format the core does not know, as a C caller may store it.
    QOLV_Utility_HeapMonitoringParams_t unknown = {QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_DEFAULT,
                                                   QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_DEFAULT};
    const int32_t seven = 7;
    // Copies the bytes because converting 7 to the enum could be undefined in C++ if it lies
    // outside the enum's range.
    std::memcpy(&unknown.snapshot_output_format, &seven, sizeof(seven));
    EXPECT_FALSE(QOLV_Utility_enable_heap_monitoring_w_params(&unknown));
    EXPECT_FALSE(QOLV_Utility_enable_heap_monitoring_w_params(nullptr));
}

TEST_F(HeapMonitoring, RefusesANullFileNameAndFunctionHistory) {
    // Must exist before the refused call so that it catches the message naming the parameter.
    qolvtest::LogCapture log;
    EXPECT_FALSE(QOLV_Utility_take_heap_snapshot(nullptr, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(log.contains("filename"));
    EXPECT_FALSE(QOLV_Utility_enable_function_history());
    DDS_DomainParticipantUtility_setup_consoleI();
}

}  // namespace
