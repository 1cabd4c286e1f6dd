// What participants of one domain learn of each other, and the capture and
// snapshot utilities of one participant.
#include <gtest/gtest.h>

#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"

namespace {

using dds::domain::DomainParticipant;

// Puts two participants in domain 3, polls until each lists the other, and ties the discovered
// handle and data back to the real participant. A second test closes a participant and expects the
// capture and snapshot calls to throw.
TEST(ParticipantDiscovery, TwoParticipantsOfADomainListEachOther) {
    DomainParticipant first(3);
    DomainParticipant second(3);
    // Discovery runs in the background, so the lists are polled. A size of 1 on both sides also
    // means that neither participant lists itself.
    ASSERT_TRUE(qolvtest::eventually([&] {
        return dds::domain::discovered_participants(first).size() == 1 &&
               dds::domain::discovered_participants(second).size() == 1;
    }));
    const std::vector<zuv::core::InstanceHandle> seenByFirst = dds::domain::discovered_participants(first);
    EXPECT_EQ(seenByFirst.front(), second->instance_handle());
    const dds::topic::ParticipantBuiltinTopicData data =
        dds::domain::discovered_participant_data(first, seenByFirst.front());
    EXPECT_EQ(data.domain_id(), 3);
    DDS_BuiltinTopicKey_t secondKey;
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(second->native_participant(), &secondKey), DDS_RETCODE_OK);
    // The C key of second is the reference, so the discovered data must describe the same
    // participant as the handle.
    EXPECT_EQ(data.key().value(), dds::topic::BuiltinTopicKey(secondKey).value());
    second.close();
    first.close();
}

TEST(ParticipantUtilities, AClosedParticipantRefusesCaptureAndSnapshots) {
    DomainParticipant participant(0);
    participant.close();
    EXPECT_THROW((void)zuv::util::network_capture::start(participant, "capture"), dds::core::AlreadyClosedError);
    EXPECT_THROW((void)zuv::util::network_capture::stop(participant), dds::core::AlreadyClosedError);
    EXPECT_THROW(zuv::util::discovery::take_snapshot(participant), dds::core::AlreadyClosedError);
}

}  // namespace
