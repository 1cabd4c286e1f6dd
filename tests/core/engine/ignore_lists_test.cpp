// The participants' ignore lists as matching sees them: a pair of
// endpoints of two participants does not match when either participant
// ignores the other, the other's endpoint or the other's topic.
#include <gtest/gtest.h>

#include <memory>

#include "endpoints_fixture.h"
#include "pres/ignore_lists.h"

namespace {

using namespace enginetest;

// Two participants' prefixes, unlike any other test's.
const PRESGuid kFirst{0x11223344, 0x55, 0x66, 0x1c1};
const PRESGuid kSecond{0x11223344, 0x55, 0x77, 0x1c1};

PRESGuid endpointOf(const PRESGuid &participant, uint32_t objectId) {
    return PRESGuid{participant.hostId, participant.appId, participant.instanceId, objectId};
}

class IgnoreListsTest : public ::testing::Test {
protected:
    void SetUp() override { directory.setIgnoreFilter(EndpointDirectory::IgnoreFilter{&isPairIgnored, nullptr}); }
    void TearDown() override {
        directory.removeReader(reader.get());
        directory.removeWriter(writer.get());
        forgetIgnoreLists(kFirst);
        forgetIgnoreLists(kSecond);
    }
    // A writer of the first participant and a reader of the second, both
    // of the topic "Square".
    void connect() {
        writer = std::make_unique<LocalWriter>(endpointOf(kFirst, 0x102), topicDescriptor(), WriterConfig{},
                                               type.support(), nullptr);
        reader = std::make_unique<LocalReader>(endpointOf(kSecond, 0x107), topicDescriptor(), ReaderConfig{},
                                               type.support(), nullptr);
        directory.addWriter(writer.get());
        directory.addReader(reader.get());
    }
    bool matched() { return directory.isMatched(writer.get(), reader.get()); }

    KeyedType type;
    EndpointDirectory directory;
    std::unique_ptr<LocalWriter> writer;
    std::unique_ptr<LocalReader> reader;
};

TEST_F(IgnoreListsTest, EitherSideIgnoringTheOtherParticipantUnmatches) {
    connect();
    ASSERT_TRUE(matched());
    ASSERT_TRUE(ignoreParticipant(kSecond, kFirst));
    directory.rematchAll();
    EXPECT_FALSE(matched());
    EXPECT_EQ(writer->matchedReaderCount(), 0u);
    forgetIgnoreLists(kSecond);
    directory.rematchAll();
    EXPECT_TRUE(matched());
    ASSERT_TRUE(ignoreParticipant(kFirst, kSecond));
    directory.rematchAll();
    EXPECT_FALSE(matched());
}

TEST_F(IgnoreListsTest, IgnoredEndpointsAndTopicsNeverMatch) {
    ASSERT_TRUE(ignoreEndpoint(kSecond, endpointOf(kFirst, 0x102)));
    connect();
    EXPECT_FALSE(matched());
    forgetIgnoreLists(kSecond);
    // Another topic of the first participant hides nothing here.
    ASSERT_TRUE(ignoreTopic(kSecond, kFirst, "Circle"));
    directory.rematchAll();
    EXPECT_TRUE(matched());
    ASSERT_TRUE(ignoreTopic(kSecond, kFirst, "Square"));
    directory.rematchAll();
    EXPECT_FALSE(matched());
}

TEST_F(IgnoreListsTest, AParticipantNeverIgnoresItsOwnEndpoints) {
    ASSERT_TRUE(ignoreParticipant(kFirst, kFirst));
    writer = std::make_unique<LocalWriter>(endpointOf(kFirst, 0x102), topicDescriptor(), WriterConfig{}, type.support(),
                                           nullptr);
    reader = std::make_unique<LocalReader>(endpointOf(kFirst, 0x207), topicDescriptor(), ReaderConfig{}, type.support(),
                                           nullptr);
    directory.addWriter(writer.get());
    directory.addReader(reader.get());
    EXPECT_TRUE(matched());
}

}  // namespace
