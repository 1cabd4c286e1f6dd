// Participants whose traffic stays on 127.0.0.1: unicast discovery to the
// listed participant indices of this host, no multicast, and a domain tag
// that keeps them apart from other tests running at the same time.  Test
// programs run side by side, each perhaps with the same tag: the tag is
// made this process's own unless the test hands it to peers it starts.
#ifndef QOLV_TEST_LOOPBACK_PARTICIPANT_H
#define QOLV_TEST_LOOPBACK_PARTICIPANT_H

#include "dds_c/dds_c.h"

namespace qolvtest {

struct LoopbackOptions {
    int domain = 0;
    const char *domainTag = "";
    const char *peers = "[0-8]@127.0.0.1";
    // The tag as given, for a test whose peer processes were given it too;
    // otherwise the process id is appended.
    bool tagSharedWithPeers = false;
    // Sets more of the QoS (null: nothing more).
    void (*adjust)(DDS_DomainParticipantQos *qos) = nullptr;
};

// A new enabled participant, or null when creation failed.
DDS_DomainParticipant *loopbackParticipant(const LoopbackOptions &options);

}  // namespace qolvtest

#endif
