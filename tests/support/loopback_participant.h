// Participants whose traffic stays on 127.0.0.1: unicast discovery to the
// listed participant indices of this host, no multicast, and a domain tag
// that keeps them apart from other tests running at the same time.
#ifndef QOLV_TEST_LOOPBACK_PARTICIPANT_H
#define QOLV_TEST_LOOPBACK_PARTICIPANT_H

#include "dds_c/dds_c.h"

namespace qolvtest {

struct LoopbackOptions {
    int domain = 0;
    const char *domainTag = "";
    const char *peers = "[0-8]@127.0.0.1";
    // Sets more of the QoS (null: nothing more).
    void (*adjust)(DDS_DomainParticipantQos *qos) = nullptr;
};

// A new enabled participant, or null when creation failed.
DDS_DomainParticipant *loopbackParticipant(const LoopbackOptions &options);

}  // namespace qolvtest

#endif
