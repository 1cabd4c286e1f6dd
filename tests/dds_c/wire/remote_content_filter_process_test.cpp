// A content-filtered reader in one process and a writer in another: the
// writer filters for the reader when it knows the filter's class (only the
// samples that pass leave its process, the reliable reader gets the rest
// as gaps and never waits for them), sends everything when it does not
// (the reader filters as before), and follows the reader's parameter
// changes, which the reader announces again.  Each process is the
// wire_peer program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peer_process.h"

namespace {

class FilterPeer : public qolvtest::PeerProcess {
public:
    explicit FilterPeer(std::vector<std::string> args) : PeerProcess(QOLVTEST_WIRE_PEER, std::move(args)) {}
};

std::string filterTestTag() { return "qolv-filter-test-" + std::to_string(getpid()); }

std::vector<std::string> filteredSubscriber(std::vector<std::string> filter) {
    std::vector<std::string> a = {"subscribe",  "--domain",   "3",  "--tag",   filterTestTag(),
                                  "--reliable", "--keep-all", "64", "--topic", "FilterSquare"};
    a.insert(a.end(), filter.begin(), filter.end());
    return a;
}

// Rounds of "0" .. "9", each after a "go".
std::vector<std::string> digitPublisher(int rounds, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"publish",
                                  "--domain",
                                  "3",
                                  "--tag",
                                  filterTestTag(),
                                  "--reliable",
                                  "--keep-all",
                                  "64",
                                  "--topic",
                                  "FilterSquare",
                                  "--digits",
                                  "--count",
                                  "10",
                                  "--wait-go",
                                  "--rounds",
                                  std::to_string(rounds)};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The values the subscriber takes, in order, until it has count of them.
std::vector<std::string> takenValues(FilterPeer &sub, size_t count) {
    std::vector<std::string> values;
    while (values.size() < count) {
        const std::optional<std::string> line = sub.waitFor("sample");
        if (!line) break;
        values.push_back(line->substr(line->rfind(' ') + 1));
    }
    return values;
}

const std::vector<std::string> kAboveFive = {"6", "7", "8", "9"};

struct FilterCase {
    const char *name;
    std::vector<std::string> filter;
    std::vector<std::string> writerSide;  // what the writer's process registers
    const char *announced;                // what the writer learns of the reader's filter
    const char *wrote;                    // what it says once the reader acknowledged all
    const char *evaluated;                // samples the reader's process evaluated (null: not told)
};

TEST(RemoteContentFilter, AWriterThatKnowsTheClassSendsOnlyWhatPassesAndOneThatDoesNotSendsAll) {
    const std::vector<FilterCase> cases = {
        {"DDSSQL, known to the writer",
         {"--filter", "value > %0", "--filter-param", "'5'"},
         {},
         "reader-filter DDSSQL|value > %0|'5'",
         "wrote 10 filtered 6",
         nullptr},
        // The reader takes the writer's word for the four that passed.
        {"a class both processes registered",
         {"--filter", "5", "--filter-class", "PeerAbove"},
         {"--register-class", "PeerAbove"},
         "reader-filter PeerAbove|5|",
         "wrote 10 filtered 6",
         "evaluated 0"},
        {"a class only the reader's process registered",
         {"--filter", "5", "--filter-class", "PeerAbove"},
         {},
         "reader-filter PeerAbove|5|",
         "wrote 10 filtered 0",
         "evaluated 10"},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        FilterPeer sub(filteredSubscriber(c.filter));
        FilterPeer pub(digitPublisher(1, c.writerSide));
        ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
        ASSERT_TRUE(pub.waitFor("matched 1"));
        EXPECT_EQ(pub.waitFor("reader-filter").value_or("none"), c.announced);
        pub.tell("go");
        // Reliable: "wrote" comes once the reader acknowledged every
        // sample, the filtered ones (gaps) included.
        EXPECT_EQ(pub.waitFor("wrote").value_or("none"), c.wrote);
        EXPECT_EQ(takenValues(sub, 4), kAboveFive);
        if (c.evaluated != nullptr) {
            sub.tell("e");
            EXPECT_EQ(sub.waitFor("evaluated").value_or("none"), c.evaluated);
        }
        EXPECT_EQ(pub.finish(), 0);
        EXPECT_EQ(sub.finish(), 0);
        EXPECT_FALSE(sub.waitFor("sample", std::chrono::milliseconds(0))) << "no sample beyond the four";
    }
}

TEST(RemoteContentFilter, NewParametersAreAnnouncedAgainAndTheWriterFiltersWithThem) {
    FilterPeer sub(filteredSubscriber({"--filter", "value > %0", "--filter-param", "'5'", "--next-param", "'7'"}));
    FilterPeer pub(digitPublisher(2));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    ASSERT_TRUE(pub.waitFor("matched 1"));
    EXPECT_EQ(pub.waitFor("reader-filter").value_or("none"), "reader-filter DDSSQL|value > %0|'5'");
    pub.tell("go");
    EXPECT_EQ(pub.waitFor("wrote").value_or("none"), "wrote 10 filtered 6");
    EXPECT_EQ(takenValues(sub, 4), kAboveFive);

    sub.tell("p");
    EXPECT_TRUE(sub.waitFor("parameters set"));
    EXPECT_EQ(pub.waitFor("reader-filter").value_or("none"), "reader-filter DDSSQL|value > %0|'7'");
    pub.tell("go");
    EXPECT_EQ(pub.waitFor("wrote").value_or("none"), "wrote 20 filtered 14");
    EXPECT_EQ(takenValues(sub, 2), (std::vector<std::string>{"8", "9"}));
    EXPECT_EQ(pub.finish(), 0);
    EXPECT_EQ(sub.finish(), 0);
}

}  // namespace
