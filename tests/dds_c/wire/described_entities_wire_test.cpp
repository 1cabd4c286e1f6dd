// A participant, writer, reader and topic of another process (the
// wire_peer program, on loopback only) are described in this process's
// built-in topics exactly as the same entities made in this process are:
// member by member, keys and locators aside.  A writer of another process
// that changes its partition and user data is described anew and matched
// again.  Topics are announced: another process's topic shows in
// DCPSTopic, and a topic of the same name with another type raises
// inconsistent-topic on both sides, their listeners called.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_sample_road.h"
#include "described_entities.h"
#include "disc/described_parameters.h"
#include "disc/discovery_data.h"
#include "domain/domain_participant_impl.h"
#include "mig/message_builder.h"
#include "mig/parameter_list.h"
#include "mig/rtps_wire.h"
#include "eventually.h"
#include "loopback_participant.h"
#include "peer_process.h"

namespace {

// Describes the same set of entities twice, once in this process and once in the peer, and
// compares what a third participant, the observer, reads about them. Tables of named comparison
// functions feed differences, which compareHomeAndAway applies to a pair of samples, so that a
// failing test prints member names. Since discovery runs in the background, the tests poll through
// acrossProcesses with conditions that read without taking. The last two tests do without the
// peer: they write announcements byte by byte, send them to the observer's port over UDP and look
// at the same built-in readers.
constexpr int kDescribedDomain = 63;

// The value is the same wherever this process asks for it, so the participants, the peer's
// arguments and the hand-written announcements agree on it.
std::string describedWireTag() { return "qolv-described-wire-test-" + std::to_string(getpid()); }

template <typename Condition>
bool acrossProcesses(Condition condition) {
    // The condition may run many times before it holds, so conditions that gather results must
    // clear or overwrite them on each pass.
    return qolvtest::eventually(
        condition, std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience));
}

// The wire peer's lease, so that both participants announce the same.
void asThePeerDoes(DDS_DomainParticipantQos *qos) {
    // The lease is among the members compared byte for byte, so it has to equal the peer's 10
    // seconds. The assert period of 3.333333333 seconds is a third of it, which leaves room for
    // about three announcements within one lease.
    qos->discovery_config.participant_liveliness_lease_duration = DDS_Duration_t{10, 0};
    qos->discovery_config.participant_liveliness_assert_period = DDS_Duration_t{3, 333333333};
    qolvtest::describeParticipantQos(qos);
}

// ---- Comparing members ----------------------------------------------------------------------

template <typename T>
bool samePod(const T &a, const T &b) {
    // Compares raw bytes, padding included, and a pointer would be compared as an address. Use it
    // just for members that hold plain values; text and sequences have their own functions below.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Null equals null but not the empty string, so a name that was never set is told apart from one
// set to nothing.
bool sameText(const char *a, const char *b) {
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The lengths are compared first, so the index is in range for both sequences in the loop.
bool sameOctets(const DDS_OctetSeq &a, const DDS_OctetSeq &b) {
    const DDS_Long n = DDS_OctetSeq_get_length(&a);
    if (n != DDS_OctetSeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        if (*DDS_OctetSeq_get_reference(&a, i) != *DDS_OctetSeq_get_reference(&b, i)) return false;
    }
    return true;
}

// Takes the octets by length, so a zero octet stays in the text and shows up in a comparison.
std::string octetText(const DDS_OctetSeq &s) {
    std::string out;
    for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&s); ++i) out.push_back(char(*DDS_OctetSeq_get_reference(&s, i)));
    return out;
}

// Order counts: the partitions "a", "b" and "b", "a" are reported as different.
bool sameStrings(const DDS_StringSeq &a, const DDS_StringSeq &b) {
    const DDS_Long n = DDS_StringSeq_get_length(&a);
    if (n != DDS_StringSeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        if (!sameText(*DDS_StringSeq_get_reference(&a, i), *DDS_StringSeq_get_reference(&b, i))) return false;
    }
    return true;
}

// The system's own information (process id, executable, times) is each
// process's: only its names are compared.
bool sameProperties(const DDS_PropertySeq &a, const DDS_PropertySeq &b) {
    const DDS_Long n = DDS_PropertySeq_get_length(&a);
    if (n != DDS_PropertySeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Property_t &x = *DDS_PropertySeq_get_reference(&a, i);
        const DDS_Property_t &y = *DDS_PropertySeq_get_reference(&b, i);
        // 13 is the length of the prefix "dds.sys_info.", its final dot included. Looking at the
        // name on one side is enough, because the names must be equal for the pair to pass. The
        // null test keeps strncmp from reading a null name.
        const bool processOwn = x.name != nullptr && std::strncmp(x.name, "dds.sys_info.", 13) == 0;
        if (!sameText(x.name, y.name) || (!processOwn && !sameText(x.value, y.value))) return false;
    }
    return true;
}

// Tags are compared in order, and unlike properties their values always count, as no tag is taken
// to belong to a process.
bool sameTags(const DDS_TagSeq &a, const DDS_TagSeq &b) {
    const DDS_Long n = DDS_TagSeq_get_length(&a);
    if (n != DDS_TagSeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Tag &x = *DDS_TagSeq_get_reference(&a, i);
        const DDS_Tag &y = *DDS_TagSeq_get_reference(&b, i);
        if (!sameText(x.name, y.name) || !sameText(x.value, y.value)) return false;
    }
    return true;
}

// Position matters here as well: the same ids in another order make the member differ.
bool sameRepresentations(const DDS_DataRepresentationIdSeq &a, const DDS_DataRepresentationIdSeq &b) {
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&a);
    if (n != DDS_DataRepresentationIdSeq_get_length(&b)) return false;
    for (DDS_Long i = 0; i < n; ++i) {
        if (*DDS_DataRepresentationIdSeq_get_reference(&a, i) != *DDS_DataRepresentationIdSeq_get_reference(&b, i)) {
            return false;
        }
    }
    return true;
}

bool sameName(const DDS_EntityNameQosPolicy &a, const DDS_EntityNameQosPolicy &b) {
    return sameText(a.name, b.name) && sameText(a.role_name, b.role_name);
}

// A GUID that names the entity itself is compared by its place within
// each entity's own key.
bool sameRelativeGuid(const DDS_GUID_t &a, const DDS_BuiltinTopicKey_t &aKey, const DDS_GUID_t &b,
                      const DDS_BuiltinTopicKey_t &bKey) {
    // The first bytes of a built-in topic key are read as the entity's GUID. They are copied with
    // memcpy because the two are distinct types.
    DDS_GUID_t ownA{};
    DDS_GUID_t ownB{};
    std::memcpy(&ownA, aKey.value, sizeof ownA);
    std::memcpy(&ownB, bKey.value, sizeof ownB);
    const bool aOwn = std::memcmp(&a, &ownA, sizeof a) == 0;
    const bool bOwn = std::memcmp(&b, &ownB, sizeof b) == 0;
    // Two entities that each name themselves count as the same although their bytes differ. If one
    // names itself and the other does not, they differ. If neither does, the GUIDs must be equal
    // byte for byte.
    return aOwn == bOwn && (aOwn || samePod(a, b));
}

// One row of a comparison table. The name is what a failing test prints, and same gets the two
// samples in the order in which they were passed to differences.
template <typename Sample>
struct Member {
    const char *name;
    std::function<bool(const Sample &, const Sample &)> same;
};

// Makes a table row whose printed name is the member's own spelling, so the two cannot drift
// apart. The generic lambda lets one macro serve the four tables, whatever their sample type.
// Members that hold pointers or sequences need a row written out by hand.
#define QOLV_POD(member)                                                                  \
    {                                                                                     \
#member, [](const auto &a, const auto &b) { return samePod(a.member, b.member); } \
    }

// Every member but the keys, the locators and (for a participant) the
// built-in endpoints, which tell how each process's discovery runs.
const std::vector<Member<DDS_PublicationBuiltinTopicData>> &publicationMembers() {
    using S = DDS_PublicationBuiltinTopicData;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Some rows compare less than the whole member: durability and reliability by kind,
    // type and type_code by whether they are present, and publisher_key by its last word, since
    // the rest of a key differs from process to process.
    static const std::vector<Member<S>> members = {
        {"topic_name", [](const S &a, const S &b) { return sameText(a.topic_name, b.topic_name); }},
        {"type_name", [](const S &a, const S &b) { return sameText(a.type_name, b.type_name); }},
        QOLV_POD(max_sample_serialized_size),
        {"durability", [](const S &a, const S &b) { return a.durability.kind == b.durability.kind; }},
        QOLV_POD(durability_service),
        QOLV_POD(deadline),
        QOLV_POD(latency_budget),
        QOLV_POD(liveliness),
        {"reliability", [](const S &a, const S &b) { return a.reliability.kind == b.reliability.kind; }},
        QOLV_POD(lifespan),
        {"user_data", [](const S &a, const S &b) { return sameOctets(a.user_data.value, b.user_data.value); }},
        QOLV_POD(ownership),
        QOLV_POD(ownership_strength),
        QOLV_POD(destination_order),
        QOLV_POD(presentation),
        {"partition", [](const S &a, const S &b) { return sameStrings(a.partition.name, b.partition.name); }},
        {"topic_data", [](const S &a, const S &b) { return sameOctets(a.topic_data.value, b.topic_data.value); }},
        {"group_data", [](const S &a, const S &b) { return sameOctets(a.group_data.value, b.group_data.value); }},
        {"type", [](const S &a, const S &b) { return (a.type == nullptr) == (b.type == nullptr); }},
        {"representation",
         [](const S &a, const S &b) { return sameRepresentations(a.representation.value, b.representation.value); }},
        {"data_tags", [](const S &a, const S &b) { return sameTags(a.data_tags.tags, b.data_tags.tags); }},
        {"type_code", [](const S &a, const S &b) { return (a.type_code == nullptr) == (b.type_code == nullptr); }},
        {"publisher_key", [](const S &a, const S &b) { return a.publisher_key.value[3] == b.publisher_key.value[3]; }},
        {"property", [](const S &a, const S &b) { return sameProperties(a.property.value, b.property.value); }},
        {"virtual_guid",
         [](const S &a, const S &b) { return sameRelativeGuid(a.virtual_guid, a.key, b.virtual_guid, b.key); }},
        QOLV_POD(service),
        QOLV_POD(rtps_protocol_version),
        QOLV_POD(rtps_vendor_id),
        QOLV_POD(product_version),
        {"locator_filter",
         [](const S &a, const S &b) {
             // Only the number of filters is compared, not what they hold.
             return DDS_LocatorFilterSeq_get_length(&a.locator_filter.locator_filters) ==
                    DDS_LocatorFilterSeq_get_length(&b.locator_filter.locator_filters);
         }},
        QOLV_POD(disable_positive_acks),
        QOLV_POD(send_queue_size),
        QOLV_POD(is_incompatible),
        {"publication_name", [](const S &a, const S &b) { return sameName(a.publication_name, b.publication_name); }},
        QOLV_POD(trust_protection_info),
        QOLV_POD(trust_algorithm_info),
    };
    return members;
}

const std::vector<Member<DDS_SubscriptionBuiltinTopicData>> &subscriptionMembers() {
    using S = DDS_SubscriptionBuiltinTopicData;
    // Follows the writer's table in what it compares loosely: kinds for durability and
    // reliability, presence for the types, the last word for subscriber_key. A member added to the
    // sample type is not checked until it gets a row here.
    static const std::vector<Member<S>> members = {
        {"topic_name", [](const S &a, const S &b) { return sameText(a.topic_name, b.topic_name); }},
        {"type_name", [](const S &a, const S &b) { return sameText(a.type_name, b.type_name); }},
        {"durability", [](const S &a, const S &b) { return a.durability.kind == b.durability.kind; }},
        QOLV_POD(deadline),
        QOLV_POD(latency_budget),
        QOLV_POD(liveliness),
        {"reliability", [](const S &a, const S &b) { return a.reliability.kind == b.reliability.kind; }},
        QOLV_POD(ownership),
        QOLV_POD(destination_order),
        {"user_data", [](const S &a, const S &b) { return sameOctets(a.user_data.value, b.user_data.value); }},
        QOLV_POD(time_based_filter),
        QOLV_POD(presentation),
        {"partition", [](const S &a, const S &b) { return sameStrings(a.partition.name, b.partition.name); }},
        {"topic_data", [](const S &a, const S &b) { return sameOctets(a.topic_data.value, b.topic_data.value); }},
        {"group_data", [](const S &a, const S &b) { return sameOctets(a.group_data.value, b.group_data.value); }},
        QOLV_POD(type_consistency),
        {"type", [](const S &a, const S &b) { return (a.type == nullptr) == (b.type == nullptr); }},
        {"representation",
         [](const S &a, const S &b) { return sameRepresentations(a.representation.value, b.representation.value); }},
        {"data_tags", [](const S &a, const S &b) { return sameTags(a.data_tags.tags, b.data_tags.tags); }},
        {"type_code", [](const S &a, const S &b) { return (a.type_code == nullptr) == (b.type_code == nullptr); }},
        {"subscriber_key",
         [](const S &a, const S &b) { return a.subscriber_key.value[3] == b.subscriber_key.value[3]; }},
        {"property", [](const S &a, const S &b) { return sameProperties(a.property.value, b.property.value); }},
        {"virtual_guid",
         [](const S &a, const S &b) { return sameRelativeGuid(a.virtual_guid, a.key, b.virtual_guid, b.key); }},
        QOLV_POD(service),
        QOLV_POD(rtps_protocol_version),
        QOLV_POD(rtps_vendor_id),
        QOLV_POD(product_version),
        QOLV_POD(disable_positive_acks),
        QOLV_POD(expects_inline_qos),
        QOLV_POD(receive_queue_size),
        QOLV_POD(is_incompatible),
        {"subscription_name",
         [](const S &a, const S &b) { return sameName(a.subscription_name, b.subscription_name); }},
        QOLV_POD(trust_protection_info),
        QOLV_POD(trust_algorithm_info),
    };
    return members;
}

const std::vector<Member<DDS_ParticipantBuiltinTopicData>> &participantMembers() {
    using S = DDS_ParticipantBuiltinTopicData;
    // The domain id can be compared as it stands because both participants are created in the same
    // domain. The properties go through sameProperties, so the values that describe the running
    // process do not count as a difference.
    static const std::vector<Member<S>> members = {
        {"user_data", [](const S &a, const S &b) { return sameOctets(a.user_data.value, b.user_data.value); }},
        {"property", [](const S &a, const S &b) { return sameProperties(a.property.value, b.property.value); }},
        QOLV_POD(rtps_protocol_version),
        QOLV_POD(rtps_vendor_id),
        QOLV_POD(lease_duration),
        QOLV_POD(product_version),
        {"participant_name", [](const S &a, const S &b) { return sameName(a.participant_name, b.participant_name); }},
        QOLV_POD(domain_id),
        {"transport_info",
         [](const S &a, const S &b) {
             // The transports must agree in number and in order, and each entry is compared byte
             // for byte.
             const DDS_Long n = DDS_TransportInfoSeq_get_length(&a.transport_info);
             if (n != DDS_TransportInfoSeq_get_length(&b.transport_info)) return false;
             for (DDS_Long i = 0; i < n; ++i) {
                 if (!samePod(*DDS_TransportInfoSeq_get_reference(&a.transport_info, i),
                              *DDS_TransportInfoSeq_get_reference(&b.transport_info, i))) {
                     return false;
                 }
             }
             return true;
         }},
        QOLV_POD(reachability_lease_duration),
        {"partition", [](const S &a, const S &b) { return sameStrings(a.partition.name, b.partition.name); }},
        QOLV_POD(trust_protection_info),
        QOLV_POD(trust_algorithm_info),
        QOLV_POD(partial_configuration),
        QOLV_POD(vendor_builtin_endpoints),
        QOLV_POD(service),
    };
    return members;
}

// A topic's durability storage and initial resource limits tell how each
// process keeps its samples: not announced.
const std::vector<Member<DDS_TopicBuiltinTopicData>> &topicMembers() {
    using S = DDS_TopicBuiltinTopicData;
    // Reliability is compared whole here, whereas the writer and reader tables look at its kind
    // alone.
    static const std::vector<Member<S>> members = {
        {"name", [](const S &a, const S &b) { return sameText(a.name, b.name); }},
        {"type_name", [](const S &a, const S &b) { return sameText(a.type_name, b.type_name); }},
        {"durability", [](const S &a, const S &b) { return a.durability.kind == b.durability.kind; }},
        QOLV_POD(durability_service),
        QOLV_POD(deadline),
        QOLV_POD(latency_budget),
        QOLV_POD(liveliness),
        QOLV_POD(reliability),
        QOLV_POD(transport_priority),
        QOLV_POD(lifespan),
        QOLV_POD(destination_order),
        QOLV_POD(history),
        {"resource_limits",
         [](const S &a, const S &b) {
             return a.resource_limits.max_samples == b.resource_limits.max_samples &&
                    a.resource_limits.max_instances == b.resource_limits.max_instances &&
                    a.resource_limits.max_samples_per_instance == b.resource_limits.max_samples_per_instance;
         }},
        QOLV_POD(ownership),
        {"topic_data", [](const S &a, const S &b) { return sameOctets(a.topic_data.value, b.topic_data.value); }},
        {"representation",
         [](const S &a, const S &b) { return sameRepresentations(a.representation.value, b.representation.value); }},
    };
    return members;
}

#undef QOLV_POD

// The names of the members that differ.
template <typename Sample>
std::vector<std::string> differences(const std::vector<Member<Sample>> &members, const Sample &a, const Sample &b) {
    // The result keeps the order of the table, and an empty one means that no listed member
    // differs. A sample type whose table lacks a member says nothing about that member.
    std::vector<std::string> out;
    for (const Member<Sample> &m : members) {
        if (!m.same(a, b)) out.emplace_back(m.name);
    }
    return out;
}

// ---- Reading the built-in readers -----------------------------------------------------------

// Reads (without taking) every sample of the reader and hands each valid
// one with its information to see.
template <typename Sample>
void readEach(DDS_DataReader *reader, const std::function<void(const Sample &, const DDS_SampleInfo &)> &see) {
    // The default options read without taking, so the samples stay in the reader and the next poll
    // sees them again. That also allows a second readEach on the same reader while the first still
    // holds its loan, as compareHomeAndAway does.
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {});
    if (r.rc == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < r.count; ++i) {
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            // Instances that are no longer alive are passed over too, so an entity whose process
            // has left does not reach see even if its last data can still be read.
            if (info.valid_data && info.instance_state == DDS_ALIVE_INSTANCE_STATE) {
                see(*static_cast<const Sample *>(r.received[i]), info);
            }
        }
        // see works on loaned memory that ends here, so it must copy whatever it wants to keep.
        EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    }
    DDS_SampleInfoSeq_finalize(&infos);
}

bool sameHandle(const DDS_InstanceHandle_t &a, const DDS_InstanceHandle_t &b) {
    return DDS_InstanceHandle_equals(&a, &b) != 0;
}

// What a check of a pair of samples found: whether both were there, and
// the members that differ.
struct Compared {
    // An empty list of differences could mean equal samples or samples that have not arrived yet.
    // This flag tells the two apart, and the tests wait for it before they look at the list.
    bool bothSeen = false;
    std::vector<std::string> differing;
};

// The sample of the entity of this process (its handle given) and the
// other one of the selection, compared.
template <typename Sample>
Compared compareHomeAndAway(DDS_DataReader *reader, const DDS_InstanceHandle_t &home,
                            const std::function<bool(const Sample &)> &selected,
                            const std::vector<Member<Sample>> &members,
                            const std::function<void(const Sample &)> &checkAway = nullptr) {
    // The outer read finds a selected sample that is not the home one, and the inner read looks up
    // the home sample by its handle. Until both are in the reader the result stays as it is here,
    // so the caller polls again. Should several samples be selected, the last one decides the
    // result. The pass that finds both also runs checkAway, and that pass ends the caller's wait.
    Compared out;
    readEach<Sample>(reader, [&](const Sample &s, const DDS_SampleInfo &info) {
        if (!selected(s) || sameHandle(info.instance_handle, home)) return;
        readEach<Sample>(reader, [&](const Sample &h, const DDS_SampleInfo &hInfo) {
            if (!sameHandle(hInfo.instance_handle, home)) return;
            out.bothSeen = true;
            // The home sample goes first, so in a row's function a is this process's and b the
            // other's.
            out.differing = differences(members, h, s);
            if (checkAway) checkAway(s);
        });
    });
    return out;
}

class DescribedEntitiesWire : public ::testing::Test {
protected:
    void TearDown() override {
        // Either may be null, as not all tests make both and a test may stop early. Each one
        // present is emptied before it is deleted, because a participant with entities left in it
        // cannot be deleted.
        for (DDS_DomainParticipant *p : {home, observer}) {
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
                      DDS_RETCODE_OK);
        }
    }
    DDS_DomainParticipant *participant(void (*adjust)(DDS_DomainParticipantQos *)) {
        // Static so that the pointer handed on stays valid, and shared by the observer and home
        // participants, which therefore carry the same tag.
        static const std::string tag = describedWireTag();
        return qolvtest::loopbackParticipant(
            {.domain = kDescribedDomain, .domainTag = tag.c_str(), .tagSharedWithPeers = true, .adjust = adjust});
    }
    DDS_DataReader *builtinReader(const char *topic) {
        // Looks at the observer's readers, so a test that calls this must have created the
        // observer first.
        return DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(observer), topic);
    }
    std::vector<std::string> peerArgs(std::vector<std::string> extra = {}) {
        // The mode comes first, then the options that make the peer meet this test's participants,
        // then whatever the test adds, such as "--other-type".
        std::vector<std::string> a = {"describe",       "--domain",         std::to_string(kDescribedDomain),
                                      "--tag",          describedWireTag(), "--peer",
                                      "[0-8]@127.0.0.1"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    DDS_DomainParticipant *observer = nullptr;  // looks at both (null: not needed)
    DDS_DomainParticipant *home = nullptr;      // the described entities of this process
};

// A sample whose name is null is not selected, since sameText does not match null with text.
bool isDescribedTopic(const char *name) { return sameText(name, qolvtest::kDescribedTopic); }

TEST_F(DescribedEntitiesWire, EntitiesOfAnotherProcessAreDescribedAsThoseOfThisOne) {
    // The observer is a participant apart from home, so that home's entities reach it through
    // discovery just as the peer's do. Both descriptions are thus read from the same reader and
    // can be compared.
    observer = participant(nullptr);
    home = participant(asThePeerDoes);
    ASSERT_NE(observer, nullptr);
    ASSERT_NE(home, nullptr);
    // Made with the helper's settings on this side; the peer is expected to make its entities with
    // the same ones, which is what the comparison rests on.
    qolvtest::DescribedEntities own;
    ASSERT_TRUE(qolvtest::createDescribedEntities(home, &own));
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER, peerArgs());
    ASSERT_TRUE(peer.waitFor("ready"));

    DDS_DataReader *publications = builtinReader("DCPSPublication");
    // The handle an entity has in this process is also its instance handle in the observer's
    // built-in reader. That is how the home sample is told from the peer's, which has the same
    // topic name.
    const DDS_InstanceHandle_t homeWriter = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(own.writer));
    Compared writers;
    ASSERT_TRUE(acrossProcesses([&] {
        writers = compareHomeAndAway<DDS_PublicationBuiltinTopicData>(
            publications, homeWriter, [](const auto &s) { return isDescribedTopic(s.topic_name); },
            publicationMembers(),
            [](const DDS_PublicationBuiltinTopicData &s) {
                // What the task asks of the writer of the other process, said outright.
                EXPECT_EQ(octetText(s.topic_data.value), "td");
                EXPECT_EQ(octetText(s.group_data.value), "gd");
                EXPECT_EQ(octetText(s.user_data.value), "wud");
                EXPECT_EQ(s.lifespan.duration.sec, 3);
                EXPECT_EQ(s.ownership_strength.value, 9);
                // A failed ASSERT leaves just this callback, not the test, but it keeps the lines
                // below from indexing an empty list.
                ASSERT_EQ(DDS_PropertySeq_get_length(&s.property.value), 1);
                EXPECT_STREQ(DDS_PropertySeq_get_reference(&s.property.value, 0)->name, "p");
                EXPECT_STREQ(DDS_PropertySeq_get_reference(&s.property.value, 0)->value, "v");
                EXPECT_STREQ(s.publication_name.name, "describedWriter");
            });
        return writers.bothSeen;
    }));
    // An empty list proves that the two sides agree, not that they are right: a value lost on both
    // would pass. The literal checks in the callback above cover that case.
    EXPECT_EQ(writers.differing, std::vector<std::string>{}) << "publication members of the other process";

    DDS_DataReader *subscriptions = builtinReader("DCPSSubscription");
    const DDS_InstanceHandle_t homeReader = DDS_Entity_get_instance_handle(DDS_DataReader_as_entity(own.reader));
    Compared readers;
    ASSERT_TRUE(acrossProcesses([&] {
        readers = compareHomeAndAway<DDS_SubscriptionBuiltinTopicData>(
            subscriptions, homeReader, [](const auto &s) { return isDescribedTopic(s.topic_name); },
            subscriptionMembers(),
            [](const DDS_SubscriptionBuiltinTopicData &s) {
                EXPECT_EQ(s.time_based_filter.minimum_separation.sec, 0);
                // 100000000 nanoseconds are a tenth of a second, and the zero seconds above make
                // that the whole separation.
                EXPECT_EQ(s.time_based_filter.minimum_separation.nanosec, 100000000u);
                EXPECT_STREQ(s.subscription_name.name, "describedReader");
            });
        return readers.bothSeen;
    }));
    EXPECT_EQ(readers.differing, std::vector<std::string>{}) << "subscription members of the other process";

    DDS_DataReader *participants = builtinReader("DCPSParticipant");
    // Home's participant sample is found by this handle, which leaves the peer's as the one that
    // the name selects.
    const DDS_InstanceHandle_t homeHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(home));
    Compared described;
    ASSERT_TRUE(acrossProcesses([&] {
        described = compareHomeAndAway<DDS_ParticipantBuiltinTopicData>(
            participants, homeHandle,
            [](const auto &s) { return sameText(s.participant_name.name, "describedParticipant"); },
            participantMembers(),
            [](const DDS_ParticipantBuiltinTopicData &s) {
                // The table already compares the versions, but two zeros would be equal, so the
                // peer's must also be shown to be filled in.
                EXPECT_NE(s.product_version.major, 0);
                // Gathered over the whole list because other properties may stand before or after
                // the one sought.
                bool propagated = false;
                for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&s.property.value); ++i) {
                    const DDS_Property_t &p = *DDS_PropertySeq_get_reference(&s.property.value, i);
                    // The peer's participant is expected to keep "pq" to itself, so finding it
                    // under any index is a failure.
                    EXPECT_STRNE(p.name, "pq") << "an unpropagated property stays home";
                    propagated = propagated || (sameText(p.name, "pp") && sameText(p.value, "pv"));
                }
                EXPECT_TRUE(propagated);
            });
        return described.bothSeen;
    }));
    EXPECT_EQ(described.differing, std::vector<std::string>{}) << "participant members of the other process";

    DDS_DataReader *topics = builtinReader("DCPSTopic");
    // Topics follow the same pattern as the other entities: the handle marks the home sample and
    // the topic's name selects the peer's.
    const DDS_InstanceHandle_t homeTopic = DDS_Entity_get_instance_handle(DDS_Topic_as_entity(own.topic));
    Compared topic;
    ASSERT_TRUE(acrossProcesses([&] {
        topic = compareHomeAndAway<DDS_TopicBuiltinTopicData>(
            topics, homeTopic, [](const auto &s) { return isDescribedTopic(s.name); }, topicMembers(),
            [](const DDS_TopicBuiltinTopicData &s) {
                EXPECT_STREQ(s.type_name, DDS_KeyedStringTYPENAME);
                EXPECT_EQ(octetText(s.topic_data.value), "td");
                EXPECT_EQ(s.transport_priority.value, 7);
            });
        return topic.bothSeen;
    }));
    EXPECT_EQ(topic.differing, std::vector<std::string>{}) << "topic members of the other process";
    // The peer has to stay until the last comparison is done. Once it leaves, its instances are no
    // longer alive and readEach skips them.
    EXPECT_EQ(peer.finish(), 0);
}

// The inconsistent-topic calls a participant's listener took.
std::atomic<int> participantListenerCalls{0};
// A listener is a plain function without captures, so the count lives outside it. It is atomic
// because the call can come from a thread of the library while the test is polling.
void countInconsistent(void *, DDS_Topic *, const DDS_InconsistentTopicStatus *) { ++participantListenerCalls; }

TEST_F(DescribedEntitiesWire, ATopicOfTheSameNameAndAnotherTypeInAnotherProcessIsInconsistentOnBothSides) {
    // No observer here: the test looks at listeners and at the topic's status, not at built-in
    // topics.
    home = participant(nullptr);
    ASSERT_NE(home, nullptr);
    // This side's topic has no listener: its participant's takes the call.
    participantListenerCalls = 0;
    // The initializer leaves the other callbacks unset, and the mask below enables the one status
    // that has a callback. It is installed before the peer starts, so that the call cannot be
    // missed.
    DDS_DomainParticipantListener listener = DDS_DomainParticipantListener_INITIALIZER;
    listener.as_topiclistener.on_inconsistent_topic = countInconsistent;
    ASSERT_EQ(DDS_DomainParticipant_set_listener(home, &listener, DDS_INCONSISTENT_TOPIC_STATUS), DDS_RETCODE_OK);
    // With no listener and an empty mask on the topic, the status passes up to the participant's
    // listener. A topic listener enabled for this status would take the call instead.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(home, qolvtest::kDescribedTopic, DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER, peerArgs({"--other-type"}));
    ASSERT_TRUE(peer.waitFor("ready"));
    // The peer reports its own listener's call as a line of output, which is how this process can
    // check the other side.
    EXPECT_TRUE(peer.waitFor("listener inconsistent 1")) << "the other process's topic listener";
    EXPECT_TRUE(acrossProcesses([&] { return participantListenerCalls == 1; })) << "this process's listener";
    DDS_InconsistentTopicStatus status{};
    EXPECT_TRUE(acrossProcesses([&] {
        DDS_Topic_get_inconsistent_topic_status(topic, &status);
        // total_count only grows and is not reset by being read, so polling it again and again
        // does not disturb the result.
        return status.total_count == 1;
    })) << "this process's topic";
    // Checked again after the status has been waited for: a second call for the same mismatch
    // would show here as 2.
    EXPECT_EQ(participantListenerCalls, 1);
    // Taken off while the peer is still running, so its departure and the teardown happen with no
    // listener in place.
    ASSERT_EQ(DDS_DomainParticipant_set_listener(home, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_EQ(peer.finish(), 0);
}

// The current count of writers the reader is matched with.
DDS_Long matchedWriters(DDS_DataReader *reader) {
    DDS_SubscriptionMatchedStatus m;
    DDS_DataReader_get_subscription_matched_status(reader, &m);
    // Unlike the total count, the current count falls when a match ends, which is what lets the
    // test see a writer go.
    return m.current_count;
}

TEST_F(DescribedEntitiesWire, EntitiesOfAnotherProcessThatChangeTheirQosAreDescribedAnewAndMatchedAgain) {
    observer = participant(nullptr);
    home = participant(asThePeerDoes);
    ASSERT_NE(observer, nullptr);
    ASSERT_NE(home, nullptr);
    qolvtest::DescribedEntities own;
    ASSERT_TRUE(qolvtest::createDescribedEntities(home, &own));
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER, peerArgs());
    ASSERT_TRUE(peer.waitFor("ready"));
    // This process's reader hears its own writer and the other process's.
    ASSERT_TRUE(acrossProcesses([&] { return matchedWriters(own.reader) == 2; }));

    // The wait for two matches has to come before this. Otherwise the count of 1 expected later
    // could simply mean that the peer's writer had not been matched yet.
    peer.tell("change");
    // This says that the peer has made its change, not that the news has reached the observer, so
    // the checks below still poll.
    ASSERT_TRUE(peer.waitFor("changed"));
    DDS_DataReader *publications = builtinReader("DCPSPublication");
    const DDS_InstanceHandle_t homeWriter = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(own.writer));
    // Both are declared outside the condition so that the values of the last pass can be checked
    // after the wait.
    std::string userData;
    std::vector<std::string> partitions;
    ASSERT_TRUE(acrossProcesses([&] {
        readEach<DDS_PublicationBuiltinTopicData>(
            publications, [&](const DDS_PublicationBuiltinTopicData &s, const DDS_SampleInfo &info) {
                if (!isDescribedTopic(s.topic_name) || sameHandle(info.instance_handle, homeWriter)) return;
                userData = octetText(s.user_data.value);
                // Each pass appends the partitions afresh, so those of the earlier pass must go
                // first.
                partitions.clear();
                for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&s.partition.name); ++i) {
                    partitions.emplace_back(*DDS_StringSeq_get_reference(&s.partition.name, i));
                }
            });
        // The new user data marks the arrival of the new description. The partitions were copied
        // from the same sample, so they can be checked at once without another wait.
        return userData == "wud2";
    }));
    EXPECT_EQ(partitions, std::vector<std::string>{"moved"});
    // In another partition it no longer matches the reader of the default one.
    EXPECT_TRUE(acrossProcesses([&] { return matchedWriters(own.reader) == 1; }));
    // Its participant announces its new user data at its next announcement.
    DDS_DataReader *participants = builtinReader("DCPSParticipant");
    const DDS_InstanceHandle_t homeHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(home));
    EXPECT_TRUE(acrossProcesses([&] {
        bool changed = false;
        readEach<DDS_ParticipantBuiltinTopicData>(
            participants, [&](const DDS_ParticipantBuiltinTopicData &s, const DDS_SampleInfo &info) {
                // Every participant but home is looked at, whatever its name, because the user
                // data looked for is what identifies the peer.
                if (sameHandle(info.instance_handle, homeHandle)) return;
                changed = changed || octetText(s.user_data.value) == "pud2";
            });
        return changed;
    }));
    // Finishes after the last poll, since the peer's samples are passed over once it has left.
    EXPECT_EQ(peer.finish(), 0);
}

// ---- Crafted announcements -------------------------------------------------------------------

// One participant announcement as a sender that speaks for itself writes
// it: its vendor, identity, lease, domain and tag, a metatraffic locator
// nobody listens on, its name, then one more parameter as given (its
// length as given too, its value maybe shorter).
struct Crafted {
    const char *name;
    uint8_t vendor[2];
    // Together with the value and the length below, this is the single parameter in which the
    // cases differ, apart from name and vendor.
    uint16_t extraId;
    std::vector<uint8_t> extraValue;
    uint16_t extraLength;  // the length the header says
    bool shown;            // the observer shows the participant
    bool roleRead;         // and its role name
};

std::vector<uint8_t> craftedPayload(const Crafted &c, const PRESGuid &guid, const std::string &tag) {
    std::vector<uint8_t> out = {0x00, 0x03, 0x00, 0x00};
    // The writer appends to the vector it points to, so its parameters and the bytes inserted by
    // hand later end up in one buffer, in the order of the calls.
    zuv::mig::ParameterListWriter w(&out);
    w.open(zuv::mig::kPidVendorId);
    w.u8(c.vendor[0]);
    w.u8(c.vendor[1]);
    w.close();
    // The same GUID also gives the prefix of the message this payload travels in, so the sender
    // and the participant it announces agree.
    w.guid(zuv::mig::kPidParticipantGuid, guid);
    w.word(zuv::mig::kPidBuiltinEndpointSet,
           zuv::mig::kBuiltinParticipantAnnouncer | zuv::mig::kBuiltinParticipantDetector);
    w.duration(zuv::mig::kPidParticipantLeaseDuration, 10, 0);
    w.word(zuv::mig::kPidDomainId, kDescribedDomain);
    // The domain and tag are those the observer was created with, so a case that is turned down is
    // not turned down for belonging elsewhere.
    w.stringParameter(zuv::mig::kPidDomainTag, tag);
    // The zeroed address gets 127 in byte 12 and 1 in byte 15, which makes its last four bytes
    // 127.0.0.1. Replies to a made-up participant therefore stay on this machine.
    PRESLocator nowhere{};
    nowhere.kind = 1;
    nowhere.port = 9;
    nowhere.address[12] = 127;
    nowhere.address[15] = 1;
    w.locator(zuv::mig::kPidMetatrafficUnicastLocator, nowhere);
    w.locator(zuv::mig::kPidDefaultUnicastLocator, nowhere);
    // Written before the extra parameter, so the name has already gone by when a reader meets a
    // length that does not fit.
    w.stringParameter(zuv::disc::kPidName, c.name);
    // The last parameter by hand: its header may claim more than follows.
    const uint8_t header[4] = {uint8_t(c.extraId), uint8_t(c.extraId >> 8), uint8_t(c.extraLength),
                               uint8_t(c.extraLength >> 8)};
    // The id and the length go out low byte first. A length of 0xfff0 becomes f0 ff, although the
    // value that follows is far shorter.
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), c.extraValue.begin(), c.extraValue.end());
    // The end marker is written only if the stated length is the true one. In the overlong case
    // the payload simply stops, so the parameter claims bytes past its end.
    if (c.extraLength == c.extraValue.size()) w.sentinel();
    return out;
}

// Padding to four bytes suits a parameter's value, and it also lets several of these be joined, as
// the property list does, with each string starting on a multiple of four.
std::vector<uint8_t> roleValue(const std::string &role) {
    std::vector<uint8_t> out;
    zuv::mig::ParameterListWriter w(&out);
    w.string(role);
    w.align(4);
    return out;
}

// The observer's metatraffic unicast port on 127.0.0.1.
uint16_t metatrafficPortOf(DDS_DomainParticipant *p) {
    // Reads the participant's own structure, since the test needs a port to send to by hand. The
    // first locator is used; with none the result is 0, which the callers check for before they
    // send.
    const PRESLocatorQosPolicy &l = p->presentation.metatraffic_unicast_locators;
    return l.count > 0 ? uint16_t(l.locator[0].port) : 0;
}

// Port and address are put into network byte order, and the count sent must be that of the whole
// datagram. UDP does not tell whether it was received, so the tests wait for the effect in the
// observer.
void sendTo(uint16_t port, const std::vector<uint8_t> &datagram) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a),
              ssize_t(datagram.size()));
    close(fd);
}

TEST_F(DescribedEntitiesWire, CraftedAnnouncementsAreReadOnlyAsFarAsTheyHoldTogether) {
    observer = participant(nullptr);
    ASSERT_NE(observer, nullptr);
    const uint16_t port = metatrafficPortOf(observer);
    ASSERT_NE(port, 0);
    // The count is written low byte first: 0x03e8 is 1000.
    std::vector<uint8_t> overcount = {0xe8, 0x03, 0x00, 0x00};  // 1000 properties announced, one given
    // Adds one complete property, name "p" and value "v". A reader that kept the entries it found
    // before running out would show it, and the check on the name "p" below would fail.
    for (const char *text : {"p", "v"}) {
        const std::vector<uint8_t> v = roleValue(text);
        overcount.insert(overcount.end(), v.begin(), v.end());
    }
    const std::vector<uint8_t> role = roleValue("craftedRole");
    // The first case is well formed and is read in full. The second has the same role parameter
    // under another vendor, so the participant shows without a role. The third has a true length
    // but a list that runs out inside it, so that parameter alone is dropped. The fourth claims
    // more bytes than the payload has, and the whole announcement is refused.
    const std::vector<Crafted> cases = {
        {"crafted-ours", {0x00, 0x00}, zuv::disc::kPidRoleName, role, uint16_t(role.size()), true, true},
        {"crafted-foreign", {0x01, 0x10}, zuv::disc::kPidRoleName, role, uint16_t(role.size()), true, false},
        {"crafted-overcount",
         {0x00, 0x00},
         zuv::disc::kPidPropertyList,
         overcount,
         uint16_t(overcount.size()),
         true,
         false},
        {"crafted-overlong", {0x00, 0x00}, zuv::disc::kPidRoleName, role, 0xfff0, false, false},
    };
    // Both counters are totals that may already have grown in this process, so the test works with
    // their increase.
    const uint64_t skippedBefore = zuv::disc::skippedDescribedParameters();
    const uint64_t refusedBefore = zuv::disc::refusedAnnouncements();
    const std::string tag = describedWireTag();
    uint32_t n = 0;
    for (const Crafted &c : cases) {
        // The counter makes each case a participant of its own, from 0x7a7a0001 to 0x7a7a0004 in
        // the first word. With one GUID for all, they would be announcements of the same
        // participant.
        const PRESGuid guid{0x7a7a0000u + ++n, 0x00c0ffee, 0x00000001, zuv::mig::kEntityParticipant};
        const std::vector<uint8_t> payload = craftedPayload(c, guid, tag);
        zuv::mig::MessageBuilder message(zuv::mig::prefixOf(guid), 65000);
        zuv::mig::DataOut d;
        d.writerId = zuv::mig::kEntitySpdpWriter;
        // Each case has its own prefix and thus its own writer, so each can start at sequence
        // number 1.
        d.sequenceNumber = 1;
        // This points into payload, which lives until the end of the loop pass and so outlasts the
        // sending.
        d.payload = payload.data();
        d.payloadSize = uint32_t(payload.size());
        ASSERT_TRUE(message.data(d)) << c.name;
        sendTo(port, message.flatten());
    }

    DDS_DataReader *participants = builtinReader("DCPSParticipant");
    std::vector<std::string> shown;
    std::vector<std::string> withRole;
    ASSERT_TRUE(acrossProcesses([&] {
        // A poll reads all samples again, so without clearing, the names would pile up and three
        // could be reached by repeats.
        shown.clear();
        withRole.clear();
        readEach<DDS_ParticipantBuiltinTopicData>(
            participants, [&](const DDS_ParticipantBuiltinTopicData &s, const DDS_SampleInfo &) {
                // A participant without a name is not one of the cases, and a null pointer must
                // not be made into a string.
                if (s.participant_name.name == nullptr) return;
                shown.emplace_back(s.participant_name.name);
                if (s.participant_name.role_name != nullptr) withRole.emplace_back(s.participant_name.name);
                for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&s.property.value); ++i) {
                    EXPECT_STRNE(DDS_PropertySeq_get_reference(&s.property.value, i)->name, "p")
                        << s.participant_name.name << ": a list past its length is not read";
                }
            });
        // Three names alone are not enough to stop. The refusal must have been counted too, or the
        // overlong case could be missing from the list merely because it had not been handled yet.
        return shown.size() >= 3 && zuv::disc::refusedAnnouncements() > refusedBefore;
    }));
    // Arrival order is not fixed, so the names are sorted; the expected list is in alphabetical
    // order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"crafted-foreign", "crafted-ours", "crafted-overcount"}));
    // The foreign participant and the one with the long list are shown above but must be absent
    // here.
    EXPECT_EQ(withRole, std::vector<std::string>{"crafted-ours"});
    // At least two, not exactly two, since other parameters may be skipped as well.
    EXPECT_GE(zuv::disc::skippedDescribedParameters() - skippedBefore, 2u)
        << "the foreign vendor's parameter and the property list past its length";
}

// A participant of another implementation, as it may announce itself:
// with a protocol version of its own (or none, leaving the message header
// to tell it), with or without its domain id.
struct Foreign {
    const char *name;
    uint8_t version[2];  // 0.0: no protocol version parameter
    bool toldDomain;
};

std::vector<uint8_t> foreignAnnouncement(const Foreign &f, const PRESGuid &guid, const std::string &tag) {
    std::vector<uint8_t> out = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&out);
    // A major version of 0 stands for leaving the parameter out, not for announcing version 0.0.
    if (f.version[0] != 0) {
        w.open(zuv::mig::kPidProtocolVersion);
        w.u8(f.version[0]);
        w.u8(f.version[1]);
        w.close();
    }
    w.open(zuv::mig::kPidVendorId);
    // The same vendor bytes as in the crafted-foreign case. There the role name is not read under
    // this vendor, while the participant's name is, and this test finds its participants by that
    // name.
    w.u8(0x01);
    w.u8(0x10);
    w.close();
    w.guid(zuv::mig::kPidParticipantGuid, guid);
    w.word(zuv::mig::kPidBuiltinEndpointSet,
           zuv::mig::kBuiltinParticipantAnnouncer | zuv::mig::kBuiltinParticipantDetector);
    w.duration(zuv::mig::kPidParticipantLeaseDuration, 10, 0);
    // When this is left out, the payload says nothing of the domain, and the observer has to fill
    // it in from where the announcement arrived.
    if (f.toldDomain) w.word(zuv::mig::kPidDomainId, kDescribedDomain);
    w.stringParameter(zuv::mig::kPidDomainTag, tag);
    PRESLocator nowhere{};
    nowhere.kind = 1;
    nowhere.port = 9;
    nowhere.address[12] = 127;
    nowhere.address[15] = 1;
    w.locator(zuv::mig::kPidMetatrafficUnicastLocator, nowhere);
    w.stringParameter(zuv::disc::kPidName, f.name);
    // Every announcement here is well formed and closed, so what differs is just the version and
    // the domain.
    w.sentinel();
    return out;
}

TEST_F(DescribedEntitiesWire, ForeignParticipantsShowTheirVersionNameAndTheDomainTheyCameIn) {
    observer = participant(nullptr);
    ASSERT_NE(observer, nullptr);
    const uint16_t port = metatrafficPortOf(observer);
    ASSERT_NE(port, 0);
    // Covers a version older than this system's, a newer one without a domain id, and a
    // participant that tells neither.
    const Foreign cases[] = {
        {"foreign-2.1", {2, 1}, true},
        {"foreign-2.4-no-domain", {2, 4}, false},
        // The header of the message says 2.3 (this system's).
        {"foreign-unversioned", {0, 0}, false},
    };
    const std::string tag = describedWireTag();
    uint32_t n = 0;
    for (const Foreign &f : cases) {
        // The first and third words differ from those of the crafted participants, so the two
        // tests never announce the same GUID.
        const PRESGuid guid{0x7b7b0000u + ++n, 0x00c0ffee, 0x00000002, zuv::mig::kEntityParticipant};
        const std::vector<uint8_t> payload = foreignAnnouncement(f, guid, tag);
        zuv::mig::MessageBuilder message(zuv::mig::prefixOf(guid), 65000);
        zuv::mig::DataOut d;
        d.writerId = zuv::mig::kEntitySpdpWriter;
        d.sequenceNumber = 1;
        d.payload = payload.data();
        d.payloadSize = uint32_t(payload.size());
        ASSERT_TRUE(message.data(d)) << f.name;
        sendTo(port, message.flatten());
    }

    // Keeps copies of the values, because the samples are returned to the reader before they are
    // checked.
    struct Shown {
        uint8_t version[2];
        DDS_Long domain;
    };
    // Keyed by name, so a participant read twice counts once, and a size of three means three
    // different names.
    std::map<std::string, Shown> shown;
    DDS_DataReader *participants = builtinReader("DCPSParticipant");
    ASSERT_TRUE(acrossProcesses([&] {
        shown.clear();
        readEach<DDS_ParticipantBuiltinTopicData>(
            participants, [&](const DDS_ParticipantBuiltinTopicData &s, const DDS_SampleInfo &) {
                if (s.participant_name.name == nullptr) return;
                shown[s.participant_name.name] = {{s.rtps_protocol_version.major, s.rtps_protocol_version.minor},
                                                  s.domain_id};
            });
        // The datagrams are handled in the background and may show up one after another, so the
        // wait goes on until three names are there.
        return shown.size() >= 3;
    }));
    for (const Foreign &f : cases) {
        // Asserted before the lookup, because the map's index operator would add an empty entry
        // for a missing name and the later failures would mislead.
        ASSERT_EQ(shown.count(f.name), 1u) << f.name;
        const Shown &s = shown[f.name];
        // A version that was announced must be shown as it is, such as 2.4 for {2, 4}. For {0, 0}
        // the version of the message header is expected, and the builder writes this system's own
        // there.
        const uint8_t expected[2] = {f.version[0] != 0 ? f.version[0] : zuv::mig::kProtocolMajor,
                                     f.version[0] != 0 ? f.version[1] : zuv::mig::kProtocolMinor};
        EXPECT_EQ(s.version[0], expected[0]) << f.name;
        EXPECT_EQ(s.version[1], expected[1]) << f.name;
        // Expected in all three cases, so for the two that left the domain id out it shows that
        // the observer supplied its own.
        EXPECT_EQ(s.domain, kDescribedDomain) << f.name;
    }
}

}  // namespace
