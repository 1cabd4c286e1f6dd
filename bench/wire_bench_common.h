// What the two processes of the wire benchmark share: a participant that
// reaches only loopback (unicast discovery through 127.0.0.1, no
// multicast, a domain tag of its own) or only shared memory, its topics of octets and the QoS of
// their reliable endpoints.  The tag keeps a run apart from another run
// of the same benchmark on the machine: their endpoints would otherwise
// match across the runs and answer each other's samples.
#ifndef QOLV_BENCH_WIRE_BENCH_COMMON_H
#define QOLV_BENCH_WIRE_BENCH_COMMON_H

#include <string>

#include "dds_c/dds_c.h"

namespace qolvbench {

// The bundled security plug-ins configured from a folder's
// identity_ca.pem, identity.pem, identity_key.pem, permissions_ca.pem,
// governance.p7s and permissions.p7s.
inline bool secureFromFolder(DDS_DomainParticipantQos *qos, const char *folder) {
    if (DDS_DomainParticipantFactory_get_participant_qos_from_profile(
            DDS_DomainParticipantFactory_get_instance(), qos, "BuiltinQosLib", "Generic.Security") != DDS_RETCODE_OK) {
        return false;
    }
    const std::pair<const char *, const char *> documents[] = {
        {"dds.sec.auth.identity_ca", "identity_ca.pem"},  {"dds.sec.auth.identity_certificate", "identity.pem"},
        {"dds.sec.auth.private_key", "identity_key.pem"}, {"dds.sec.access.permissions_ca", "permissions_ca.pem"},
        {"dds.sec.access.governance", "governance.p7s"},  {"dds.sec.access.permissions", "permissions.p7s"},
    };
    for (const auto &[name, file] : documents) {
        const std::string value = std::string("file:") + folder + "/" + file;
        if (DDS_PropertyQosPolicyHelper_assert_property(&qos->property, name, value.c_str(), DDS_BOOLEAN_FALSE) !=
            DDS_RETCODE_OK) {
            return false;
        }
    }
    return true;
}

// sharedMemory: the shared-memory transport alone (discovery through its
// peer builtin.shmem://) instead of UDPv4 on loopback.
// Over UDP, peers are looked for at participant indices 0 to 20 of
// 127.0.0.1: room for a writer and 16 reader processes beside it.
// A secure participant when given a folder of security documents.
inline DDS_DomainParticipant *loopbackParticipant(int domain, const char *tag = "qolv-wire-bench",
                                                  bool sharedMemory = false, const char *documents = nullptr) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantQos_get_defaultI(&qos);
    if (documents != nullptr && !secureFromFolder(&qos, documents)) {
        DDS_DomainParticipantQos_finalize(&qos);
        return nullptr;
    }
    DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
    DDS_StringSeq_addElement(&qos.discovery.initial_peers, sharedMemory ? "builtin.shmem://" : "20@127.0.0.1");
    DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    qos.transport_builtin.mask = sharedMemory ? DDS_TRANSPORTBUILTIN_SHMEM : DDS_TRANSPORTBUILTIN_UDPv4;
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.UDPv4.builtin.parent.allow_interfaces",
                                                "127.0.0.1", DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.UDPv4.builtin.multicast_enabled", "0",
                                                DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.domain_participant.domain_tag", tag,
                                                DDS_BOOLEAN_FALSE);
    // Room for a burst of large samples in the sockets, and as much in the
    // shared-memory queues.
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.shmem.builtin.receive_buffer_size",
                                                "4194304", DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.UDPv4.builtin.recv_socket_buffer_size",
                                                "4194304", DDS_BOOLEAN_FALSE);
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.UDPv4.builtin.send_socket_buffer_size",
                                                "4194304", DDS_BOOLEAN_FALSE);
    // Octets of any size, each sample's buffer as large as its value: a
    // bound would make every sample taken allocate (and clear) the bound.
    DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.builtin_type.octets.max_size", "-1",
                                                DDS_BOOLEAN_FALSE);
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

inline DDS_Topic *octetsTopic(DDS_DomainParticipant *p, const char *name) {
    return DDS_DomainParticipant_create_topic(p, name, DDS_OctetsTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                              DDS_STATUS_MASK_NONE);
}

// Reliable; KEEP_ALL within max_samples when keepAll is not 0; batching
// when batch is set: a batch goes at 16 KiB (about what the peer's tool
// packs in a datagram), at 32 samples (an eighth of the bench writer's
// window, so the window never waits on a batch not yet sent) or after
// 1 ms.  With 1 KiB batches a 1 KiB sample went alone.
inline DDS_DataWriter *reliableWriter(DDS_DomainParticipant *p, DDS_Topic *topic, int keepAll, bool batch = false) {
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos.reliability.max_blocking_time = DDS_Duration_t{10, 0};
    if (keepAll > 0) {
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.resource_limits.max_samples = keepAll;
        qos.resource_limits.max_samples_per_instance = keepAll;
    }
    qos.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 100000000};
    qos.protocol.rtps_reliable_writer.fast_heartbeat_period = DDS_Duration_t{0, 10000000};
    qos.protocol.rtps_reliable_writer.late_joiner_heartbeat_period = DDS_Duration_t{0, 100000000};
    if (batch) {
        qos.batch.enable = DDS_BOOLEAN_TRUE;
        qos.batch.max_data_bytes = 16384;
        qos.batch.max_samples = 32;
        qos.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
    }
    DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&qos);
    return w;
}

inline DDS_DataReader *reliableReader(DDS_DomainParticipant *p, DDS_Topic *topic, int keepAll) {
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    if (keepAll > 0) qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                         nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    return r;
}

inline void leave(DDS_DomainParticipant *p) {
    if (p == nullptr) return;
    DDS_DomainParticipant_delete_contained_entities(p);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
}

}  // namespace qolvbench

#endif
