// The participant QoS record: initial record and defaults, copy, equality,
// XML save and text.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "participant_qos_fixture.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

using pqostest::has;
using pqostest::ParticipantQos;
using pqostest::setStrings;
using pqostest::toString;

namespace {

using Qos = DDS_DomainParticipantQos;

// The sequence is sized first because the loop writes through references to existing elements. {1,
// 2} gives length and maximum 2, then fills slots 0 and 1. A failed ASSERT leaves only this
// helper, so the calling test carries on.
void setLongs(DDS_LongSeq *seq, std::initializer_list<DDS_Long> values) {
    ASSERT_TRUE(
        DDS_LongSeq_ensure_length(seq, static_cast<DDS_Long>(values.size()), static_cast<DDS_Long>(values.size())));
    DDS_Long i = 0;
    for (DDS_Long v : values) *DDS_LongSeq_get_reference(seq, i++) = v;
}

// Appends one mapping: the old length n is also the index of the new element, so a first call on
// an empty sequence grows it to 1 and fills element 0. Both strings are duplicated because the
// record owns them and finalize releases them.
void addMapping(DDS_TransportMulticastMappingQosPolicy *policy, const char *addresses, const char *topics) {
    const DDS_Long n = DDS_TransportMulticastMappingSeq_get_length(&policy->value);
    ASSERT_TRUE(DDS_TransportMulticastMappingSeq_ensure_length(&policy->value, n + 1, n + 1));
    DDS_TransportMulticastMapping_t *m = DDS_TransportMulticastMappingSeq_get_reference(&policy->value, n);
    m->addresses = DDS_String_dup(addresses);
    m->topic_expression = DDS_String_dup(topics);
}

// Every member that owns memory holds some.
void fillOwnedMembers(Qos &q) {
    // The length alone matters here: three octets make the sequence allocate, and the copy tests
    // later tell a source of length 3 from a target of length 1.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.user_data.value, 3, 3));
    // The settings element has to exist before its transports can be filled, so this ASSERT guards
    // the reference to element 0 on the next line.
    ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q.default_unicast.value, 1, 1));
    setStrings(&DDS_TransportUnicastSettingsSeq_get_reference(&q.default_unicast.value, 0)->transports, {"udpv4"});
    setStrings(&q.discovery.initial_peers, {"udpv4://10.0.0.1", "shmem://"});
    setLongs(&q.event.thread.cpu_list, {1, 2});
    setLongs(&q.receiver_pool.thread.cpu_list, {3});
    setLongs(&q.database.thread.cpu_list, {0});
    // Strings set directly in the record must be heap copies. A literal would reach the release in
    // finalize when the fixture goes out of scope.
    q.discovery_config.publication_writer_publish_mode.flow_controller_name = DDS_String_dup("my_controller");
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&q.property, "my.property", "v", DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    q.participant_name.name = DDS_String_dup("participant");
    q.participant_name.role_name = DDS_String_dup("role");
    // This helper and EveryFailedMemberCopyIsReported go together: each member filled here is
    // expected there by name. A new member that owns memory needs a line in both places.
    addMapping(&q.multicast_mapping, "239.255.1.1", "Topic*");
    setStrings(&q.partition.name, {"A", "B*"});
}

// Checks two starting points. The initial record has no properties and prints nothing inside its
// element, while the defaults add the system properties, which are compared with what the
// operating system reports for this very process.
TEST(ParticipantQosRecord, InitialRecordPrintsABareElementAndDefaultsCarryTheSystemProperties) {
    // Declared before the records so that it is destroyed after them, once their destructors have
    // run finalize. Declared later, it would end while the records still held memory.
    qolvtest::HeapCheck heap;
    ParticipantQos initial(false);
    EXPECT_EQ(toString(initial.q), "<domain_participant_qos>\n</domain_participant_qos>\n");
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&initial.q, &DDS_PARTICIPANT_QOS_DEFAULT));
    // Print-all is recognised by address: the getter, the macro and the default record have to be
    // one and the same object. A copy with equal contents would not do as the sentinel.
    EXPECT_EQ(DDS_DomainParticipantQos_get_print_all_sentinelI(), &DDS_PARTICIPANT_QOS_DEFAULT);
    EXPECT_EQ(DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL, &DDS_PARTICIPANT_QOS_DEFAULT);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&initial.q.property), 0);

    ParticipantQos defaults;
    EXPECT_EQ(defaults.q.transport_builtin.mask, DDS_TRANSPORTBUILTIN_MASK_DEFAULT);
    EXPECT_TRUE(defaults.q.entity_factory.autoenable_created_entities);
    EXPECT_EQ(defaults.q.discovery_config.builtin_discovery_plugins, DDS_DISCOVERYCONFIG_BUILTIN_SDP);

    char host[1025] = {0};
    // One byte of the zeroed buffer is held back, so the name stays terminated even if gethostname
    // cuts it short.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_STREQ(defaults.property("dds.sys_info.hostname"), host);
    EXPECT_EQ(std::string(defaults.property("dds.sys_info.process_id")), std::to_string(getpid()));
    // The user is looked up by effective id, so under a set-user-id run the expected name is that
    // of the identity in force, not of whoever started the process.
    const passwd *user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(defaults.property("dds.sys_info.username"), user->pw_name);
    char exe[4096] = {0};
    // readlink does not terminate what it writes. The zeroed buffer and the byte held back supply
    // the terminator that the string comparison needs.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_STREQ(defaults.property("dds.sys_info.executable_filepath"), exe);
    ASSERT_NE(defaults.property("dds.sys_info.target"), nullptr);
    EXPECT_GT(std::string(defaults.property("dds.sys_info.target")).size(), 0u);
    const std::regex utc("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    for (const char *name : {"dds.sys_info.creation_timestamp", "dds.sys_info.execution_timestamp"}) {
        // The null check has to stop the test, since regex_match on a null pointer would crash
        // instead of failing. Only the form of the timestamp is checked, as its value changes from
        // run to run.
        ASSERT_NE(defaults.property(name), nullptr) << name;
        EXPECT_TRUE(std::regex_match(defaults.property(name), utc)) << defaults.property(name);
    }
    // All of them travel with the participant's announcements.
    const DDS_Long count = DDS_PropertyQosPolicyHelper_get_number_of_properties(&defaults.q.property);
    // Seven is the host name, process id, user name, executable path, target and the two
    // timestamps checked above. A system property added to the defaults changes this number.
    EXPECT_EQ(count, 7);
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&defaults.q.property.value, i);
        EXPECT_TRUE(p->propagate) << p->name;
    }
    const std::string text = toString(defaults.q);
    EXPECT_TRUE(has(text, "<name>dds.sys_info.hostname</name>"));
    EXPECT_TRUE(has(text, std::string("<value>") + host + "</value>"));
}

TEST(ParticipantQosRecord, NullRecordsAreRefused) {
    qolvtest::LogCapture log;
    ParticipantQos q;
    EXPECT_EQ(DDS_DomainParticipantQos_initialize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantQos_finalize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    // The target is the first argument and the source the second, and the message names whichever
    // is null. The fixture's record stands in for the valid side.
    EXPECT_EQ(DDS_DomainParticipantQos_copy(nullptr, &q.q), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: out"));
    EXPECT_EQ(DDS_DomainParticipantQos_copy(&q.q, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: in"));
    // Comparison accepts nulls without an error code: two nulls are equal, and a null against a
    // record is not.
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_DomainParticipantQos_equals(&q.q, nullptr));
}

TEST(ParticipantQosRecord, CopyIsDeepAndTakesUserDataOnlyWhenAsked) {
    qolvtest::HeapCheck heap;
    ParticipantQos in, out;
    fillOwnedMembers(in.q);
    // These members hold plain values and own no memory, so together with the filled members the
    // copy has to carry both kinds.
    in.q.wire_protocol.participant_id = 4;
    in.q.resource_limits.max_partitions = 8;
    in.q.user_object.participant_user_object = {16, 8};
    in.q.service.kind = DDS_KELVARO_SERVICE_QOS;
    ASSERT_EQ(DDS_DomainParticipantQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&out.q, &in.q));
    // Differing addresses show that the name was duplicated. The write that follows turns the
    // source's partition "A" into "Z", and the copy must still read "A"; a shared string would
    // show the change and would also be released twice.
    EXPECT_NE(out.q.participant_name.name, in.q.participant_name.name);
    *DDS_StringSeq_get_reference(&in.q.partition.name, 0)[0] = 'Z';
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&out.q.partition.name, 0), "A");

    ParticipantQos keeps;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&keeps.q.user_data.value, 1, 1));
    // With the flag false, the target keeps its own user data of one octet instead of taking the
    // source's three, while the other members are still copied. The partition check compares with
    // the source as it now stands, "Z" included.
    ASSERT_EQ(DDS_DomainParticipantQos_copyI(&keeps.q, &in.q, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_length(&keeps.q.user_data.value), 1);
    EXPECT_TRUE(DDS_PartitionQosPolicy_equals(&keeps.q.partition, &in.q.partition));
}

// A copy that runs out of memory names the member and fails; it never
// reports success over a half-copied record.
TEST(ParticipantQosRecord, EveryFailedMemberCopyIsReported) {
    qolvtest::HeapCheck heap;
    ParticipantQos in;
    fillOwnedMembers(in.q);
    std::set<std::string> reported;
    // Each round makes a later allocation fail, so the failure moves through the members in the
    // order they are copied. The bound must lie beyond the last allocation of the copy, or the
    // members copied late would be missing from the reported set.
    for (uint64_t n = 1; n < 400; ++n) {
        // A new target each round makes the copy allocate from the same starting state. Storage
        // left from an earlier round could be reused and would shift the count.
        ParticipantQos out;
        DDS_ReturnCode_t rc;
        qolvtest::LogCapture log;
        {
            // The failure is confined to the copy: building the target happens before this scope,
            // and comparing and finalizing it happen after.
            qolvtest::FailAllocation fail(n);
            rc = DDS_DomainParticipantQos_copy(&out.q, &in.q);
        }
        // Success is legitimate once n is past the last allocation, but then the target must equal
        // the source. An ignored allocation failure would show up here as an unequal record.
        if (rc == DDS_RETCODE_OK) {
            EXPECT_TRUE(DDS_DomainParticipantQos_equals(&out.q, &in.q)) << "allocation " << n;
            continue;
        }
        EXPECT_EQ(rc, DDS_RETCODE_ERROR);
        bool named = false;
        for (const auto &m : log.messages()) {
            static const std::string prefix = "ERROR: Failed to copy ";
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // starts-with test that does not scan the whole message.
            if (m.method == "DDS_DomainParticipantQos_copyI" && m.text.rfind(prefix, 0) == 0) {
                // Cuts the member name out from between the prefix and one trailing character.
                // With the 22-character prefix and a message of 32 characters, 32 - 22 - 1 leaves
                // the 9 of "discovery".
                reported.insert(m.text.substr(prefix.size(), m.text.size() - prefix.size() - 1));
                named = true;
            }
        }
        EXPECT_TRUE(named) << "allocation " << n;
    }
    // These are the eleven members that fillOwnedMembers gives memory to. Matching whole names in
    // the set keeps "discovery" apart from "discovery_config", which a text search would confuse.
    for (const char *member : {"default_unicast", "discovery", "event", "receiver_pool", "database", "discovery_config",
                               "participant_name", "multicast_mapping", "partition", "user_data", "property"}) {
        EXPECT_EQ(reported.count(member), 1u) << member;
    }
}

// Pairs a single change to a record with the type name the comparison must log for it. A change
// may touch one policy only, since the comparison reports the first unequal one and a second
// difference could hide the expected name.
struct PolicyChange {
    const char *typeName;
    std::function<void(Qos &)> change;
};

// The table is built on the first call and then shared by reference. The lambdas return void,
// which the ASSERT macros inside some of them require.
const std::vector<PolicyChange> &policyChanges() {
    static const std::vector<PolicyChange> changes = {
        {"DDS_DatabaseQosPolicy", [](Qos &q) { q.database.initial_records = 7; }},
        {"DDS_TransportUnicastQosPolicy",
         [](Qos &q) { ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q.default_unicast.value, 1, 1)); }},
        {"DDS_DiscoveryQosPolicy", [](Qos &q) { q.discovery.metatraffic_transport_priority = 3; }},
        {"DDS_DiscoveryConfigQosPolicy", [](Qos &q) { q.discovery_config.initial_participant_announcements = 9; }},
        {"DDS_EntityFactoryQosPolicy",
         [](Qos &q) { q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE; }},
        {"DDS_EventQosPolicy", [](Qos &q) { q.event.initial_count = 3; }},
        {"DDS_ExclusiveAreaQosPolicy", [](Qos &q) { q.exclusive_area.level = 20; }},
        {"DDS_TransportMulticastQosPolicy", [](Qos &q) { addMapping(&q.multicast_mapping, "239.255.1.1", "T"); }},
        {"DDS_ServiceQosPolicy", [](Qos &q) { q.service.kind = DDS_TORMENA_SERVICE_QOS; }},
        {"DDS_PartitionQosPolicy", [](Qos &q) { setStrings(&q.partition.name, {"P"}); }},
        {"DDS_EntityNameQosPolicy", [](Qos &q) { q.participant_name.role_name = DDS_String_dup("r"); }},
        {"DDS_PropertyQosPolicy",
         [](Qos &q) { DDS_PropertyQosPolicyHelper_add_property(&q.property, "x", "y", DDS_BOOLEAN_FALSE); }},
        {"DDS_DomainParticipantProtocolQosPolicy",
         [](Qos &q) { q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE; }},
        {"DDS_ReceiverPoolQosPolicy", [](Qos &q) { q.receiver_pool.max_receive_threads = 8; }},
        {"DDS_DomainParticipantResourceLimitsQosPolicy", [](Qos &q) { q.resource_limits.max_partitions = 3; }},
        {"DDS_TransportBuiltinQosPolicy", [](Qos &q) { q.transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv6; }},
        {"DDS_TypeSupportQosPolicy", [](Qos &q) { q.type_support.cdr_padding_kind = DDS_ZERO_CDR_PADDING; }},
        {"DDS_UserDataQosPolicy", [](Qos &q) { ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.user_data.value, 2, 2)); }},
        {"DDS_UserObjectQosPolicy",
         [](Qos &q) {
             // User objects are treated as private when printed, so this row is the reason the
             // test below turns print_private on.
             q.user_object.topic_user_object = {4, 4};
         }},
        {"DDS_WireProtocolQosPolicy", [](Qos &q) { q.wire_protocol.participant_id = 2; }},
    };
    return changes;
}

TEST(ParticipantQosRecord, EqualityReportsTheFirstUnequalPolicyByItsTypeName) {
    qolvtest::HeapCheck heap;
    for (const PolicyChange &c : policyChanges()) {
        // Both records start from the defaults in each round, so the only difference is the one
        // the table entry makes.
        ParticipantQos a, b;
        c.change(b.q);
        qolvtest::LogCapture log;
        // The last argument decides whether the inequality is logged. The quiet call comes first
        // so that the empty log proves it, and the plain comparison afterwards must log.
        EXPECT_FALSE(DDS_DomainParticipantQos_equals_w_params(&a.q, &b.q, DDS_BOOLEAN_FALSE)) << c.typeName;
        EXPECT_EQ(log.size(), 0u) << c.typeName;
        EXPECT_FALSE(DDS_DomainParticipantQos_equals(&a.q, &b.q));
        EXPECT_TRUE(log.contains(std::string("DDS_DomainParticipantQos_equals_w_params: ") + c.typeName + " unequal"))
            << c.typeName;
        // The change shows in the text against the other record (user
        // objects are private).
        DDS_UnsignedLong size = 0;
        DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
        format.print_private = DDS_BOOLEAN_TRUE;
        EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(&b.q, nullptr, &size, &a.q, &format), DDS_RETCODE_OK);
        // The null buffer makes the call return only the size, terminator included. The bare
        // element is 51 characters, and sizeof adds the terminator, so anything above 52 means
        // that at least one member was written.
        EXPECT_GT(size, sizeof("<domain_participant_qos>\n</domain_participant_qos>\n")) << c.typeName;
    }
}

// Saves one record through a context of its own and returns the XML. Without a base, members that
// still have their default values are written too; with one, only differences are. The depth is
// handed out so that a caller can check that the elements were closed again.
std::string saved(const Qos &q, const Qos *base, const DDS_QosPrintFormat &format, const char *name = nullptr,
                  const DDS_StringSeq *extraPeers = nullptr, int *depth = nullptr) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    ctx.additionalPeers = const_cast<DDS_StringSeq *>(extraPeers);
    DDS_DomainParticipantQos_save(&q, base, name, &ctx, &format);
    EXPECT_EQ(ctx.error, 0);
    if (depth != nullptr) *depth = ctx.depth;
    // The text is copied into a std::string before the context is finalized, because the pointer
    // refers to output the context holds.
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

TEST(ParticipantQosRecord, SaveWritesTheDifferenceAndPrivateMembersOnlyOnRequest) {
    qolvtest::HeapCheck heap;
    ParticipantQos base, q;
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // The records match, so only the element itself appears, and the name shows the escaping: <
    // becomes &lt;, > becomes &gt; and the quotes become &quot;.
    EXPECT_EQ(saved(q.q, &base.q, format, "a<\"b\">"),
              "<domain_participant_qos name=\"a&lt;&quot;b&quot;&gt;\">\n</domain_participant_qos>\n");

    // The exclusive area's level and the service kind show once they leave
    // their defaults; user objects only with print-private.
    q.q.exclusive_area.level = 20;
    q.q.service.kind = DDS_KELVARO_SERVICE_QOS;
    std::string text = saved(q.q, &base.q, format);
    EXPECT_TRUE(has(text, "<exclusive_area>"));
    EXPECT_TRUE(has(text, "<level>20</level>"));
    EXPECT_TRUE(has(text, "<service>"));
    // The wire protocol is missing because it matches the base. The next call drops the base,
    // which brings it in although its values have not changed.
    EXPECT_FALSE(has(text, "user_object"));
    EXPECT_FALSE(has(text, "<wire_protocol>"));
    format.print_private = DDS_BOOLEAN_TRUE;
    text = saved(q.q, nullptr, format);
    EXPECT_TRUE(has(text, "<user_object>"));
    EXPECT_TRUE(has(text, "<wire_protocol>"));
    EXPECT_TRUE(has(text, "<protocol>"));

    // A standalone document, closed at the depth it started from.
    format = DDS_QosPrintFormat_INITIALIZER;
    format.is_standalone = DDS_BOOLEAN_TRUE;
    // Starts at a value that a finished save does not leave behind, so the final check for 0
    // proves that the depth was really handed back.
    int depth = -1;
    // The record serves as its own base, so the service kind changed earlier is no longer a
    // difference. The library, profile and participant elements are still written around the empty
    // contents.
    text = saved(q.q, &q.q, format, nullptr, nullptr, &depth);
    EXPECT_TRUE(has(text, "<qos_library name=\"QosLibrary\">"));
    EXPECT_TRUE(has(text, "<qos_profile name=\"QosProfile\">"));
    EXPECT_TRUE(has(text, "<domain_participant_qos>"));
    EXPECT_FALSE(has(text, "<service>"));
    EXPECT_TRUE(has(text, "</dds>"));
    EXPECT_EQ(depth, 0);
}

// Peers collected while saving a configuration are written with the
// discovery policy even when the policy matches the base.
TEST(ParticipantQosRecord, ExtraInitialPeersForceTheDiscoveryElement) {
    qolvtest::HeapCheck heap;
    ParticipantQos base, q;
    // A difference outside discovery gives the saver something to write while the discovery policy
    // still matches the base.
    q.q.event.initial_count = 3;
    DDS_StringSeq extra = DDS_SEQUENCE_INITIALIZER;
    setStrings(&extra, {"udpv4://10.1.2.3"});
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    EXPECT_FALSE(has(saved(q.q, &base.q, format), "<discovery>"));
    const std::string text = saved(q.q, &base.q, format, nullptr, &extra);
    EXPECT_TRUE(has(text, "<discovery>"));
    EXPECT_TRUE(has(text, "udpv4://10.1.2.3"));
    // The test owns the list, because the context was only lent a pointer to it, and so releases
    // it before the heap check ends.
    DDS_StringSeq_finalize(&extra);
}

TEST(ParticipantQosRecord, SecretPropertyValuesNeverReachTheText) {
    ParticipantQos q;
    q.addProperty("dds.sec.auth.password", "hunter2");
    q.addProperty("com.zuv.serv.cryptography.key", "0123abcd");
    qolvtest::LogCapture log;
    const std::string text = toString(q.q);
    // The property's name has to remain in the text; leaving out the whole property would satisfy
    // the two checks below but hide that it is set.
    EXPECT_TRUE(has(text, "dds.sec.auth.password"));
    EXPECT_FALSE(has(text, "hunter2"));
    EXPECT_FALSE(has(text, "0123abcd"));
    // Printing goes to the log instead of a buffer, so the hiding of values is checked on this
    // path as well.
    EXPECT_EQ(DDS_DomainParticipantQos_print(&q.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("[redacted]"));
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST(ParticipantQosRecord, ToStringChecksItsArgumentsAndTheBufferSize) {
    qolvtest::HeapCheck heap;
    ParticipantQos q;
    qolvtest::LogCapture log;
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    DDS_UnsignedLong size = 0;
    // Each of the four calls passes one more argument as null while the rest stay valid, so the
    // loop below can expect one message for each name. Unlike save, this function refuses a null
    // base.
    EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(nullptr, nullptr, &size, &q.q, &format),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(&q.q, nullptr, nullptr, &q.q, &format),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(&q.q, nullptr, &size, &q.q, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(&q.q, nullptr, &size, nullptr, &format),
              DDS_RETCODE_BAD_PARAMETER);
    for (const char *name : {"self", "string_size", "format", "base"}) {
        EXPECT_TRUE(log.contains(std::string("Bad parameter: ") + name)) << name;
    }

    // Every member against the print-all sentinel.
    ASSERT_EQ(
        DDS_DomainParticipantQos_to_string_w_params(&q.q, nullptr, &size, DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL, &format),
        DDS_RETCODE_OK);
    // The usual two passes: a null buffer asks for the size, then the same variable tells the
    // second call how large the buffer is. The size counts the terminator, hence one more than the
    // text's length.
    const DDS_UnsignedLong needed = size;
    std::vector<char> buffer(needed);
    ASSERT_EQ(DDS_DomainParticipantQos_to_string_w_params(&q.q, buffer.data(), &size,
                                                          DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL, &format),
              DDS_RETCODE_OK);
    const std::string text = buffer.data();
    EXPECT_EQ(text.size() + 1, needed);
    EXPECT_TRUE(has(text, "<wire_protocol>"));
    EXPECT_TRUE(has(text, "<resource_limits>"));

    // A buffer exactly as long as the text has no room for the terminator.
    size = needed - 1;
    log.clear();
    EXPECT_EQ(DDS_DomainParticipantQos_to_string_w_params(&q.q, buffer.data(), &size,
                                                          DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL, &format),
              DDS_RETCODE_BAD_PARAMETER);
    // A refused call writes the required size back over the one passed in, so a caller can enlarge
    // the buffer and try again. The message counts the text without its terminator.
    EXPECT_EQ(size, needed);
    EXPECT_TRUE(log.contains("buffer must be at least length " + std::to_string(needed - 1)));
}

TEST(ParticipantQosRecord, LogNamesTheParticipantWhenLocalStatusIsOn) {
    ParticipantQos q;
    q.q.participant_name.name = DDS_String_dup("sensor");
    qolvtest::LogCapture log;
    // The masks are process-wide, so they are saved here and put back at the end for the tests
    // that follow. The checks in between are EXPECTs, which do not return early and skip the
    // restoring.
    const DDS_UnsignedLong mask = DDSLog_g_instrumentationMask;
    const DDS_UnsignedLong submodules = DDSLog_g_submoduleMask;
    // Removes only the local level's bit and leaves the others as they were. The function still
    // reports success when it has nothing to log.
    DDSLog_g_instrumentationMask = mask & ~DDS_LOG_LEVEL_LOCAL;
    EXPECT_EQ(DDS_DomainParticipantQos_log(&q.q), DDS_RETCODE_OK);
    EXPECT_EQ(log.size(), 0u);

    DDSLog_g_instrumentationMask = mask | DDS_LOG_LEVEL_LOCAL;
    DDSLog_g_submoduleMask = submodules | DDS_SUBMODULE_MASK_DOMAIN;
    EXPECT_EQ(DDS_DomainParticipantQos_log(&q.q), DDS_RETCODE_OK);
    // With one of the two names set, the prefix appears and the other is shown as <unset>. With
    // neither set, as further below, the whole prefix is dropped.
    EXPECT_TRUE(log.contains("Entity name: 'sensor', Role name: '<unset>', Using the following QoS"));
    EXPECT_TRUE(log.contains("<name>sensor</name>"));
    log.clear();
    DDS_String_free(q.q.participant_name.name);
    // The fixture's destructor finalizes the record, so the freed name must not stay in it, or it
    // would be released a second time.
    q.q.participant_name.name = nullptr;
    EXPECT_EQ(DDS_DomainParticipantQos_log(&q.q), DDS_RETCODE_OK);
    EXPECT_FALSE(log.contains("Entity name"));
    EXPECT_TRUE(log.contains("Using the following QoS (only non-default values are shown):"));
    DDSLog_g_instrumentationMask = mask;
    DDSLog_g_submoduleMask = submodules;
}

}  // namespace
