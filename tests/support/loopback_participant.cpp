// Loopback-only participant QoS shared by the tests that go through the
// UDP transport.
#include "loopback_participant.h"

#include <unistd.h>

#include <string>

namespace qolvtest {

namespace {

void keepToLoopback(DDS_DomainParticipantQos *qos, const LoopbackOptions &options) {
    // Emptied first, so options.peers is the only entry left and no default peer is contacted.
    DDS_StringSeq_set_length(&qos->discovery.initial_peers, 0);
    DDS_StringSeq_addElement(&qos->discovery.initial_peers, options.peers);
    DDS_StringSeq_set_length(&qos->discovery.multicast_receive_addresses, 0);
    // UDPv4 is the only built-in transport enabled, so peers on this host do not use shared memory
    // either.
    qos->transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4;
    DDS_PropertyQosPolicyHelper_assert_property(&qos->property, "dds.transport.UDPv4.builtin.parent.allow_interfaces",
                                                "127.0.0.1", DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_assert_property(&qos->property, "dds.transport.UDPv4.builtin.multicast_enabled", "0",
                                                DDS_BOOLEAN_FALSE);
    // With the tag "match" in process 4711 this gives "match-4711", or plain "match" when shared.
    // Participants discover each other only under equal tags, so peer processes need the shared
    // form.
    const std::string tag = options.tagSharedWithPeers
                                ? std::string(options.domainTag)
                                : std::string(options.domainTag) + "-" + std::to_string(getpid());
    DDS_PropertyQosPolicyHelper_assert_property(&qos->property, "dds.domain_participant.domain_tag", tag.c_str(),
                                                DDS_BOOLEAN_FALSE);
}

}  // namespace

DDS_DomainParticipant *loopbackParticipant(const LoopbackOptions &options) {
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantQos_get_defaultI(&qos);
    keepToLoopback(&qos, options);
    // Runs after keepToLoopback, so it sees those settings and can override them.
    if (options.adjust != nullptr) options.adjust(&qos);
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
        DDS_DomainParticipantFactory_get_instance(), options.domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    // Reached whether or not creation succeeded; on failure p is null and goes back to the caller
    // as such.
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

}  // namespace qolvtest
