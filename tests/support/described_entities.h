// The entities whose every described member the tests across processes
// compare: a participant, a topic, a writer and a reader with QoS set away
// from the defaults wherever the built-in topics show it.  The wire peer
// program makes them in its process and a test makes the same in its own,
// so that what one participant sees of each can be compared member by
// member.
#ifndef QOLVTEST_DESCRIBED_ENTITIES_H
#define QOLVTEST_DESCRIBED_ENTITIES_H

#include "dds_c/dds_c.h"

namespace qolvtest {

// The topic the described writer and reader use.
constexpr const char *kDescribedTopic = "T";

// Sets the participant's name, propagated property "pp" = "pv" (and the
// unpropagated "pq", which stays home), user data "pud" and partition.
void describeParticipantQos(DDS_DomainParticipantQos *qos);

struct DescribedEntities {
    DDS_Topic *topic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_DataWriter *writer = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_DataReader *reader = nullptr;
};

// On topic "T" of the keyed string type (topic data "td", transport
// priority 7): a writer (group data "gd", lifespan 3 s, transport
// priority 7, ownership strength 9, user data "wud", property "p" = "v"
// propagated and "q" = "w" not, entity name "describedWriter") and a
// reader (time-based filter 100 ms, user data "rud", name
// "describedReader"); false when one could not be made.
bool createDescribedEntities(DDS_DomainParticipant *participant, DescribedEntities *out);

// Moves the writer to partition "moved" and gives it user data "wud2";
// gives the participant user data "pud2".
bool changeDescribedEntities(DDS_DomainParticipant *participant, const DescribedEntities &entities);

}  // namespace qolvtest

#endif
