// Matching rules, and the directory's matched and incompatible-QoS
// records.
#include <gtest/gtest.h>

#include "endpoints_fixture.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_status.h"

namespace {

using namespace enginetest;

// One row of the rules table. The change function edits two default descriptors, which match when
// left alone, so the outcome comes from that edit. The policy is 0 unless the outcome is
// kIncompatibleQos.
struct Case {
    const char *name;
    void (*change)(EndpointDescriptor &writer, EndpointDescriptor &reader);
    MatchOutcome outcome;
    int32_t policy;
};

// Most rows alter one rule at a time. To cover a new rule, add a row whose edit touches nothing
// else, or an earlier check may decide the outcome first.
const Case kCases[] = {
    {"same everything", [](EndpointDescriptor &, EndpointDescriptor &) {}, MatchOutcome::kMatch, 0},
    {"equal partitions",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // One shared name is enough: "B" is in both lists, and "A" and "C" are left over without
         // harm.
         w.partitions = {"A", "B"};
         r.partitions = {"C", "B"};
     },
     MatchOutcome::kMatch, 0},
    {"A* against AB",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // Here the writer holds the pattern and the reader the plain name; the next row swaps the
         // sides, so patterns must work in both directions.
         w.partitions = {"A*"};
         r.partitions = {"AB"};
     },
     MatchOutcome::kMatch, 0},
    {"AB against A?",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         w.partitions = {"AB"};
         r.partitions = {"A?"};
     },
     MatchOutcome::kMatch, 0},
    {"A against B",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         w.partitions = {"A"};
         r.partitions = {"B"};
     },
     MatchOutcome::kDifferentPartition, 0},
    {"two patterns do not match each other",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // Both sides are patterns, and a pattern is only matched against a plain name. Text such
         // as "AB" would satisfy both, yet the pair stays apart.
         w.partitions = {"A*"};
         r.partitions = {"A?"};
     },
     MatchOutcome::kDifferentPartition, 0},
    {"named partition against the default one",
     [](EndpointDescriptor &w, EndpointDescriptor &) { w.partitions = {"A"}; }, MatchOutcome::kDifferentPartition, 0},
    {"different topic", [](EndpointDescriptor &w, EndpointDescriptor &) { w.topicName = "Circle"; },
     MatchOutcome::kDifferentTopic, 0},
    {"different type", [](EndpointDescriptor &w, EndpointDescriptor &) { w.typeName = "Other"; },
     MatchOutcome::kDifferentType, 0},
    {"reliable reader, best-effort writer",
     [](EndpointDescriptor &w, EndpointDescriptor &) { w.qos.reliability = kBestEffort; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_RELIABILITY},
    {"best-effort reader, reliable writer",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.reliability = kBestEffort; }, MatchOutcome::kMatch, 0},
    {"transient-local reader, volatile writer",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.durability = kTransientLocal; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_DURABILITY},
    {"ordered access requested, not offered",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.presentation.orderedAccess = 1; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_PRESENTATION},
    {"topic scope requested, instance offered",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.presentation.accessScope = 1; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_PRESENTATION},
    {"deadline offered longer than requested",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // The offered period must not exceed the requested one: a writer promising data every 2 s
         // cannot serve a reader that expects it every 1 s.
         w.qos.deadline = seconds(2);
         r.qos.deadline = seconds(1);
     },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_DEADLINE},
    {"latency budget offered longer than requested",
     [](EndpointDescriptor &w, EndpointDescriptor &) { w.qos.latencyBudget = millis(5); },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_LATENCY_BUDGET},
    {"ownership differs", [](EndpointDescriptor &w, EndpointDescriptor &) { w.qos.ownership = kExclusiveOwnership; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_OWNERSHIP},
    {"liveliness lease offered longer",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // An offered lease of 10 s is longer than the 5 s requested, so the reader would learn of
         // a lost writer too late.
         w.qos.livelinessLeaseDuration = seconds(10);
         r.qos.livelinessLeaseDuration = seconds(5);
     },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_LIVELINESS},
    {"liveliness lease of 600 ms rounded up by the writer's maker, down by the reader's",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // The fraction counts units of 1/2^32 s, and 600 ms is about 2576980377.6 of them.
         // Rounding up gives 0x9999999a and rounding down 0x99999999, so the offer looks one unit
         // longer, about 0.23 ns. The comparison has to tolerate that much, or equal leases from
         // two makers would not match.
         w.qos.livelinessLeaseDuration = ZUVNtpTime{0, 0x9999999au};
         r.qos.livelinessLeaseDuration = ZUVNtpTime{0, 0x99999999u};
     },
     MatchOutcome::kMatch, 0},
    {"liveliness lease offered two nanoseconds longer",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // Nine units are about 2.1 ns, more than rounding can explain, so this bounds the
         // tolerance of the row above from the other side.
         w.qos.livelinessLeaseDuration = ZUVNtpTime{0, 0x99999999u + 9u};
         r.qos.livelinessLeaseDuration = ZUVNtpTime{0, 0x99999999u};
     },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_LIVELINESS},
    {"liveliness kind by topic requested, automatic offered",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.livelinessKind = 2; }, MatchOutcome::kIncompatibleQos,
     PRES_QOS_POLICY_ID_LIVELINESS},
    {"source-timestamp order requested, reception offered",
     [](EndpointDescriptor &, EndpointDescriptor &r) { r.qos.destinationOrder = kBySourceTimestamp; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_DESTINATION_ORDER},
    {"XCDR2 offered, XCDR accepted",
     [](EndpointDescriptor &w, EndpointDescriptor &) { w.qos.representations = {kXcdr2Representation}; },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_DATA_REPRESENTATION},
    {"XCDR2 offered, both accepted",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // The writer's first entry, XCDR2, is only second in the reader's list. It still matches,
         // so the reader's order of preference does not matter here.
         w.qos.representations = {kXcdr2Representation, kXcdrRepresentation};
         r.qos.representations = {kXcdrRepresentation, kXcdr2Representation};
     },
     MatchOutcome::kMatch, 0},
    {"automatic offered and accepted are XCDR",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         w.qos.representations = {kAutoRepresentation};
         r.qos.representations = {kAutoRepresentation};
     },
     MatchOutcome::kMatch, 0},
    {"XCDR2 offered, automatic accepted",
     [](EndpointDescriptor &w, EndpointDescriptor &r) {
         // Automatic acceptance stands for XCDR alone, not for any representation, so an XCDR2
         // offer is refused.
         w.qos.representations = {kXcdr2Representation};
         r.qos.representations = {kAutoRepresentation};
     },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_DATA_REPRESENTATION},
    {"the first incompatible policy is reported",
     [](EndpointDescriptor &w, EndpointDescriptor &) {
         // Both reliability and ownership are incompatible, but a result holds one policy id. The
         // row fixes which check comes first, so reordering the checks in matchEndpoints can break
         // it.
         w.qos.reliability = kBestEffort;
         w.qos.ownership = kExclusiveOwnership;
     },
     MatchOutcome::kIncompatibleQos, PRES_QOS_POLICY_ID_RELIABILITY},
};

TEST(Matching, RulesTable) {
    for (const Case &c : kCases) {
        // Fresh descriptors for each row keep one row's edits from leaking into the next.
        EndpointDescriptor w = topicDescriptor();
        EndpointDescriptor r = topicDescriptor();
        c.change(w, r);
        const MatchResult m = matchEndpoints(w, r, TypeMatcher{});
        // A failed EXPECT does not stop the loop, so every row is tried, and the name tells which
        // one failed. The casts let the outcome print as a number.
        EXPECT_EQ(int(m.outcome), int(c.outcome)) << c.name;
        EXPECT_EQ(m.policyId, c.policy) << c.name;
    }
    // The gap between the two commas is kept as an entry of its own, so two commas give three
    // entries.
    EXPECT_EQ(splitPartitions("A,,B*"), (std::vector<std::string>{"A", "", "B*"}));
    EXPECT_TRUE(splitPartitions("").empty());
}

// The type names differ throughout, so a match can come only from the assignable callback, and the
// callback counts only once the reader allows coercion.
TEST(Matching, AssignableTypesMatchWhenTheReaderAllowsIt) {
    EndpointDescriptor w = topicDescriptor();
    EndpointDescriptor r = topicDescriptor();
    // Plain ints serve as the types, since the matcher passes them on as opaque pointers. The
    // descriptors point at these locals, which must live until the last matchEndpoints call.
    int writerType = 1, readerType = 2;
    w.typeName = "KeyedV2";
    w.type = &writerType;
    r.type = &readerType;
    TypeMatcher m;
    m.assignable = [](void *, const void *wt, const void *rt) {
        // True only for writer type 1 with reader type 2, so a matcher that swapped the two
        // arguments would fail the test.
        return *static_cast<const int *>(wt) == 1 && *static_cast<const int *>(rt) == 2;
    };
    // The callback would accept this pair, but allowTypeCoercion is not yet set on the reader, so
    // the different names decide.
    EXPECT_EQ(matchEndpoints(w, r, m).outcome, MatchOutcome::kDifferentType);
    r.allowTypeCoercion = true;
    EXPECT_EQ(matchEndpoints(w, r, m).outcome, MatchOutcome::kMatch);
}

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        writerCondition = PRESStatusCondition_new(nullptr, nullptr);
        readerCondition = PRESStatusCondition_new(nullptr, nullptr);
    }
    void TearDown() override {
        // The endpoints hold the status conditions' pointers, so they go first; deleting the
        // conditions earlier would leave them dangling while the endpoints are torn down.
        endpoints.reset();
        (void)PRESStatusCondition_delete(writerCondition);
        (void)PRESStatusCondition_delete(readerCondition);
    }
    // Must be declared before the endpoints, which keep a reference to it.
    KeyedType type;
    std::unique_ptr<Endpoints> endpoints = std::make_unique<Endpoints>(type);
    PRESStatusCondition *writerCondition = nullptr;
    PRESStatusCondition *readerCondition = nullptr;
};

// Follows one mismatch through both sides: the counts, the status bits, the reset by reading, and
// a second matching pass.
TEST_F(DirectoryTest, IncompatibleQosIsRecordedOnBothSides) {
    LocalWriter *w = endpoints->writer(topicDescriptor(kBestEffort), WriterConfig{}, writerCondition);
    // Adding the reader is what brings the pair together. The mismatch is recorded then, with no
    // call to rematchAll.
    LocalReader *r = endpoints->reader(topicDescriptor(kReliable), ReaderConfig{}, readerCondition);
    EXPECT_FALSE(endpoints->directory.isMatched(w, r));

    PRESOfferedIncompatibleQosStatus offered;
    // With false the status is only looked at, and its change count and status bit stay. With
    // true, as further down, reading also resets them.
    w->getIncompatibleQosStatus(&offered, false);
    EXPECT_EQ(offered.totalCount, 1);
    EXPECT_EQ(offered.totalCountChange, 1);
    EXPECT_EQ(offered.lastPolicyId, PRES_QOS_POLICY_ID_RELIABILITY);
    // The policies array is indexed by slot, which is not the policy id; the id is stored inside
    // the slot's entry.
    EXPECT_EQ(offered.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].policyId,
              uint32_t(PRES_QOS_POLICY_ID_RELIABILITY));
    EXPECT_EQ(offered.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].count, 1);
    PRESRequestedIncompatibleQosStatus requested;
    r->getIncompatibleQosStatus(&requested, false);
    EXPECT_EQ(requested.lastPolicyId, PRES_QOS_POLICY_ID_RELIABILITY);
    EXPECT_EQ(requested.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].count, 1);

    // The statuses are raised on the status conditions at once.
    EXPECT_NE(PRESStatusCondition_getStatusChanges(writerCondition) & PRES_STATUS_OFFERED_INCOMPATIBLE_QOS, 0u);
    EXPECT_NE(PRESStatusCondition_getStatusChanges(readerCondition) & PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS, 0u);
    EXPECT_EQ(PRESCondition_get_trigger_value(PRESStatusCondition_asCondition(readerCondition)), 1);
    // Clears the status bit and the change count but not the total: the next read gives a change
    // of 0 and a total of 1.
    r->getIncompatibleQosStatus(&requested, true);
    EXPECT_EQ(PRESStatusCondition_getStatusChanges(readerCondition) & PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS, 0u);
    r->getIncompatibleQosStatus(&requested, false);
    EXPECT_EQ(requested.totalCountChange, 0);
    EXPECT_EQ(requested.totalCount, 1);

    // Matching again while still incompatible counts nothing new.
    endpoints->directory.rematchAll();
    // A pair already known to be incompatible is not counted again, so the total follows new
    // mismatches and not matching passes.
    w->getIncompatibleQosStatus(&offered, false);
    EXPECT_EQ(offered.totalCount, 1);
}

TEST_F(DirectoryTest, MatchedRecordsFollowMatchingAndUnmatching) {
    LocalWriter *w = endpoints->writer(topicDescriptor(), WriterConfig{}, writerCondition);
    LocalReader *r1 = endpoints->reader(topicDescriptor(), ReaderConfig{}, readerCondition);
    // The writer starts in the default partition, so this reader in "other" stays unmatched until
    // the writer's partitions change.
    LocalReader *r2 = endpoints->reader(topicDescriptor(kReliable, kVolatile, {"other"}));
    EXPECT_TRUE(endpoints->directory.isMatched(w, r1));
    EXPECT_FALSE(endpoints->directory.isMatched(w, r2));  // partition
    EXPECT_EQ(w->matchedReaderCount(), 1u);

    PRESPublicationMatchStatus pub;
    // Resetting here clears the matched bit checked below and makes the later change counts start
    // from this point.
    w->getPublicationMatchStatus(&pub, true);
    EXPECT_EQ(pub.totalCount, 1);
    EXPECT_EQ(pub.currentCount, 1);
    EXPECT_EQ(pub.currentCountChange, 1);
    // The handle names the endpoint that matched last, here r1.
    EXPECT_EQ(std::memcmp(pub.lastSubscriptionHandle.keyHash, r1->handle().keyHash, 16), 0);
    EXPECT_EQ(PRESStatusCondition_getStatusChanges(writerCondition) & PRES_STATUS_PUBLICATION_MATCHED, 0u);

    // A partition change matches the second reader.
    endpoints->directory.updateWriter(w, topicDescriptor(kReliable, kVolatile, {"oth*"}));
    EXPECT_TRUE(endpoints->directory.isMatched(w, r2));
    EXPECT_FALSE(endpoints->directory.isMatched(w, r1));
    w->getPublicationMatchStatus(&pub, false);
    // The total adds up every match made, r1 and then r2, while the current count holds only r2.
    EXPECT_EQ(pub.totalCount, 2);
    EXPECT_EQ(pub.currentCount, 1);
    // The update drops r1 and gains r2 without ever counting both. A peak of 2 would mean the new
    // match was counted before the old one was removed.
    EXPECT_EQ(pub.currentCountPeak, 1);

    PRESSubscriptionMatchStatus sub;
    r1->getSubscriptionMatchStatus(&sub, false);
    // Unmatching lowers the current count but leaves the total alone.
    EXPECT_EQ(sub.totalCount, 1);
    EXPECT_EQ(sub.currentCount, 0);
    EXPECT_EQ(sub.currentCountChange, 0);  // +1, then -1
    // The handle still names the writer although the pair is no longer matched.
    EXPECT_EQ(std::memcmp(sub.lastPublicationHandle.keyHash, w->handle().keyHash, 16), 0);

    // Frees the writer, so w must not be used after this; what remains is checked through r2 and
    // the directory.
    endpoints->deleteWriter(w);
    r2->getSubscriptionMatchStatus(&sub, false);
    EXPECT_EQ(sub.currentCount, 0);
    EXPECT_EQ(sub.totalCount, 1);
    EXPECT_EQ(endpoints->directory.writerCount(), 0u);
}

TEST_F(DirectoryTest, IgnoredPairsDoNotMatch) {
    LocalWriter *w = endpoints->writer();
    LocalReader *r = endpoints->reader();
    // Shows that the pair matches without a filter, so the later mismatch can only come from the
    // filter.
    ASSERT_TRUE(endpoints->directory.isMatched(w, r));
    EndpointDirectory::IgnoreFilter f;
    f.ignored = [](void *, const LocalWriter &, const LocalReader &) { return true; };
    endpoints->directory.setIgnoreFilter(f);
    // Judges the existing pair again under the new filter, which must undo a match already made
    // and not just prevent new ones.
    endpoints->directory.rematchAll();
    EXPECT_FALSE(endpoints->directory.isMatched(w, r));
    EXPECT_EQ(w->matchedReaderCount(), 0u);
}

}  // namespace
