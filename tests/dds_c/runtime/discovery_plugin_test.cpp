// Discovery plug-ins written by the application, registered with a
// participant before it is enabled: the events they hear (in order, with
// the records of the entities), the remote participants, writers and
// readers they assert and remove (as the participant's queries, built-in
// readers and matching see them), cookies, and the argument checks of
// every operation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_discovery_plugin.h"
#include "dds_sample_road.h"
#include "test_support.h"

namespace {

// A domain of its own: participants of other test programs stay out.
constexpr DDS_DomainId_t kDomain = 156;
constexpr const char *kTopic = "Plugged";

// The prefix of the participant the plug-ins assert (no participant of
// this process has it).
constexpr DDS_UnsignedLong kRemotePrefix[3] = {0x0a0b0c0du, 0x11223344u, 0x55667788u};

// The callers vary the last word alone, so remoteKey(0x1c1) for the participant and
// remoteKey(0x102) for a writer share their first three words and differ in the entity.
DDS_BuiltinTopicKey_t remoteKey(DDS_UnsignedLong entity) {
    return DDS_BuiltinTopicKey_t{{kRemotePrefix[0], kRemotePrefix[1], kRemotePrefix[2], entity}};
}

// Replaces a record's string (the record owns both).
void setString(char **member, const char *value) {
    // The old string is freed before the new one is copied, so value must not point into the
    // string being replaced. Both steps use the DDS string functions because the record's finalize
    // frees the member later.
    DDS_String_free(*member);
    *member = DDS_String_dup(value);
}

bool sameKey(const DDS_BuiltinTopicKey_t &a, const DDS_BuiltinTopicKey_t &b) {
    // The whole key is compared, so two entities of one participant stay distinct:
    // remoteKey(0x102) and remoteKey(0x202) differ in the last word alone.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a plug-in heard: the event's name, a detail of its record (a topic
// name, or the key's entity) and the argument the participant passed.
struct Heard {
    std::string event;
    std::string detail;
    // Kept as the bare pointer and compared later with the recorder's handle. It is null for
    // "registered", whose callback receives no such argument.
    void *argument;
};

// Plug-ins that note every event they hear.  The plug-in record is the
// first member, so the operations find their recorder from it.
struct Recorder {
    // Guards heard in note and in the queries below, so callbacks and the test body may run on
    // different threads. It is not recursive, so it is held for the push or the scan and not while
    // a callback goes on to call the support operations.
    std::mutex mutex;
    // In order of arrival and not cleared between the steps of a test, so counts add up: after a
    // second remote participant joins, count gives 2 and not 1.
    std::vector<Heard> heard;
    // Set by the registered callback and null until then. The tests pass it back to the support
    // operations, so a recorder must be registered before anything can be asserted through it.
    QOLV_Discovery_PluginHandle handle = nullptr;
    int deleted = 0;

    void note(const char *event, std::string detail, void *argument) {
        std::lock_guard<std::mutex> lock(mutex);
        // The detail is taken by value and moved in, so an entry owns its text and stays valid
        // after the record that the participant passed to the callback is gone.
        heard.push_back({event, std::move(detail), argument});
    }
    // Copies the names out under the lock, so a caller can compare or index the result while
    // further events are being noted.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const Heard &h : heard) out.push_back(h.event);
        return out;
    }
    int count(const std::string &event) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const Heard &h : heard) n += h.event == event ? 1 : 0;
        return n;
    }
    // Finds the first event of that name. Details of later repeats are not returned, so a test
    // that expects an event twice has to use count as well.
    std::string detailOf(const std::string &event) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Heard &h : heard) {
            if (h.event == event) return h.detail;
        }
        // No callback notes this text as a detail, so a failed comparison tells a missing event
        // from one noted with an empty detail, as "registered" is.
        return "(not heard)";
    }
};

// Takes the key as the untyped pointer the callbacks receive and gives its entity word in decimal:
// a key ending in 0x1c1 becomes "449". The expected strings in the tests are built with
// std::to_string as well, so both sides agree.
std::string entityOf(const void *key) {
    return std::to_string(static_cast<const DDS_BuiltinTopicKey_t *>(key)->value[3]);
}

// The participant's prefix and entity, and its name when it has one.
std::string participantDetail(const void *data) {
    // The cast relies on the callback being one that passes a participant record. Events that pass
    // a bare key must go through entityOf instead, since a key has no name behind it.
    const auto *p = static_cast<const DDS_ParticipantBuiltinTopicData *>(data);
    // A participant without a name adds nothing, not even the slash, so a test can compare the
    // bare form. The asserted participant gives "168496141.449", and "168496141.449/Far Station"
    // once it is named.
    const std::string name = p->participant_name.name != nullptr ? std::string("/") + p->participant_name.name : "";
    return std::to_string(p->key.value[0]) + "." + std::to_string(p->key.value[3]) + name;
}

// Declared ahead because the callback set in the constructor below calls it, while its body needs
// the ParticipantData wrapper that is defined further down.
void assertRemoteParticipantFrom(QOLV_Discovery_PluginHandle handle);

// Hears the participant events. The callbacks are lambdas without captures, as plain function
// pointers require, so they reach their state through the plug-in pointer they are given and not
// through this.
struct ParticipantRecorder {
    // Value-initialized, so an operation that the constructor does not assign is left null instead
    // of holding an indeterminate pointer.
    QOLV_Discovery_ParticipantPlugin plugin{};
    Recorder recorder;
    // Read while the participant is being enabled, so a test has to set it before that call;
    // setting it afterwards has no effect.
    bool assertOnEnable = false;  // asserts the remote participant from inside that event

    static Recorder &of(QOLV_Discovery_ParticipantPlugin *p) {
        // Valid just for a plug-in that sits inside a ParticipantRecorder with plugin at offset
        // zero. Putting another member before plugin would make this point at the wrong memory.
        return reinterpret_cast<ParticipantRecorder *>(p)->recorder;
    }
    ParticipantRecorder() {
        plugin.registered = [](QOLV_Discovery_ParticipantPlugin *p, QOLV_Discovery_PluginHandle h) {
            // The handle is stored during registration, so it is at hand for the "enabled" event
            // that can already use it.
            of(p).handle = h;
            of(p).note("registered", "", nullptr);
        };
        plugin.after_local_participant_enabled = [](QOLV_Discovery_ParticipantPlugin *p, void *a, const void *d) {
            // Noted before the assertion below, so the local event stands ahead of whatever that
            // assertion causes. note has released the lock by then, so events heard from inside
            // the assertion can be noted without a deadlock.
            of(p).note("local participant enabled", participantDetail(d), a);
            if (reinterpret_cast<ParticipantRecorder *>(p)->assertOnEnable) {
                // Uses the handle saved at registration; the argument a would have to be cast to
                // serve the same purpose.
                assertRemoteParticipantFrom(of(p).handle);
            }
        };
        plugin.after_remote_participant_enabled = [](QOLV_Discovery_ParticipantPlugin *p, void *a, const void *d) {
            of(p).note("remote participant enabled", participantDetail(d), a);
        };
        plugin.after_local_participant_changed = [](QOLV_Discovery_ParticipantPlugin *p, void *a, const void *d) {
            const auto *participant = static_cast<const DDS_ParticipantBuiltinTopicData *>(d);
            // The length of the user data stands for the change: four octets are noted as "4". The
            // octets themselves are not looked at.
            of(p).note("local participant changed",
                       std::to_string(DDS_OctetSeq_get_length(&participant->user_data.value)), a);
        };
        // From here on the untyped pointer is a key, not a full record. The "enabled" and
        // "changed" events pass data, the "ignored" and "deleted" ones pass a key, and the helper
        // used must fit.
        plugin.before_remote_participant_ignored = [](QOLV_Discovery_ParticipantPlugin *p, void *a, const void *k) {
            of(p).note("remote participant ignored", entityOf(k), a);
        };
        plugin.before_local_participant_deleted = [](QOLV_Discovery_ParticipantPlugin *p, void *a, const void *k) {
            of(p).note("local participant deleted", entityOf(k), a);
        };
        plugin.get_plugin_information = [](QOLV_Discovery_ParticipantPlugin *, void *information) {
            // The inner quotes are there on purpose: the snapshot test expects each of them to
            // come out as a blank inside the quoted attribute. The copy writes 22 characters and
            // the terminator.
            std::strcpy(static_cast<QOLV_Discovery_PluginInformation *>(information)->description,
                        "participant \"recorder\"");
        };
        plugin.delete_plugin = [](QOLV_Discovery_ParticipantPlugin *p) { ++of(p).deleted; };
    }
};

// Hears both participant and endpoint events, so one list shows how they interleave. It is built
// like ParticipantRecorder, with a cast of its own because the plug-in types differ.
struct EndpointRecorder {
    QOLV_Discovery_EndpointPlugin plugin{};
    Recorder recorder;

    static Recorder &of(QOLV_Discovery_EndpointPlugin *p) { return reinterpret_cast<EndpointRecorder *>(p)->recorder; }
    EndpointRecorder() {
        plugin.registered = [](QOLV_Discovery_EndpointPlugin *p, QOLV_Discovery_PluginHandle h) {
            of(p).handle = h;
            of(p).note("registered", "", nullptr);
        };
        plugin.after_local_participant_enabled = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *d) {
            of(p).note("local participant enabled", participantDetail(d), a);
        };
        plugin.after_remote_participant_enabled = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *d) {
            of(p).note("remote participant enabled", participantDetail(d), a);
        };
        // The two trailing octets are left unnamed because the tests do not check them; they must
        // stay in the list for the lambda to convert to the operation's function type.
        plugin.before_remote_participant_unregistered = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *k,
                                                           DDS_Octet, DDS_Octet) {
            of(p).note("remote participant unregistered", entityOf(k), a);
        };
        // Noted under a different name from the "unregistered" event, so a test can tell which way
        // a remote participant went: one that is deleted or removed gives "unregistered", an
        // ignored one gives "deleted".
        plugin.before_remote_participant_deleted = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *k,
                                                      DDS_Octet) {
            of(p).note("remote participant deleted", entityOf(k), a);
        };
        plugin.after_local_writer_enabled = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *d) {
            // The name is copied into a std::string here, so it must not be null, and the note
            // does not depend on how long the record lives.
            of(p).note("local writer enabled", static_cast<const DDS_PublicationBuiltinTopicData *>(d)->topic_name, a);
        };
        plugin.after_local_writer_changed = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *d) {
            const auto *w = static_cast<const DDS_PublicationBuiltinTopicData *>(d);
            // As with the participant's change, the length is the detail, so user data of three
            // octets is noted as "3".
            of(p).note("local writer changed", std::to_string(DDS_OctetSeq_get_length(&w->user_data.value)), a);
        };
        plugin.after_local_writer_deleted = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *k) {
            // Called with the key alone, after the deletion. A test that wants to compare the
            // entity must therefore fetch the writer's key while the writer still exists.
            of(p).note("local writer deleted", entityOf(k), a);
        };
        plugin.after_local_reader_enabled = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *d) {
            of(p).note("local reader enabled", static_cast<const DDS_SubscriptionBuiltinTopicData *>(d)->topic_name, a);
        };
        plugin.after_local_reader_deleted = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *k) {
            of(p).note("local reader deleted", entityOf(k), a);
        };
        plugin.before_local_participant_deleted = [](QOLV_Discovery_EndpointPlugin *p, void *a, const void *k) {
            of(p).note("local participant deleted", entityOf(k), a);
        };
        plugin.get_plugin_information = [](QOLV_Discovery_EndpointPlugin *, void *information) {
            // Fills the whole record: the participant cuts the text.
            std::memset(static_cast<QOLV_Discovery_PluginInformation *>(information)->description, 'e',
                        QOLV_DISCOVERY_PLUGIN_INFORMATION_SIZE);
        };
        plugin.delete_plugin = [](QOLV_Discovery_EndpointPlugin *p) { ++of(p).deleted; };
    }
};

// Owns a handle sequence and finalizes it in the destructor, so it is released even when an ASSERT
// leaves the test early.
struct Handles {
    DDS_InstanceHandleSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~Handles() { DDS_InstanceHandleSeq_finalize(&seq); }
    DDS_Long length() const { return DDS_InstanceHandleSeq_get_length(&seq); }
};

// Owns a participant record from initialize to finalize. Strings put into it must come from
// DDS_String_dup, because finalize frees them. It is used in place and not copied, as two copies
// would finalize the same strings.
struct ParticipantData {
    DDS_ParticipantBuiltinTopicData value{};
    ParticipantData() { DDS_ParticipantBuiltinTopicData_initialize(&value); }
    ~ParticipantData() { DDS_ParticipantBuiltinTopicData_finalize(&value); }
};

// The same ownership for a writer's record. The initialized values stand for every policy a test
// does not set, so an asserted writer needs just its keys, names and reliability filled in.
struct PublicationData {
    DDS_PublicationBuiltinTopicData value{};
    PublicationData() { DDS_PublicationBuiltinTopicData_initialize(&value); }
    ~PublicationData() { DDS_PublicationBuiltinTopicData_finalize(&value); }
};

// The same ownership for a reader's record, used when a remote reader is asserted.
struct SubscriptionData {
    DDS_SubscriptionBuiltinTopicData value{};
    SubscriptionData() { DDS_SubscriptionBuiltinTopicData_initialize(&value); }
    ~SubscriptionData() { DDS_SubscriptionBuiltinTopicData_finalize(&value); }
};

// The keys the DCPSPublication reader holds samples of now (read, not
// taken, so the alive ones stay).
std::vector<DDS_BuiltinTopicKey_t> alivePublications(DDS_DataReader *reader) {
    std::vector<DDS_BuiltinTopicKey_t> keys;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {});
    // Any other code, such as the one for no data, leaves the result empty. There is then no loan
    // to give back either.
    if (r.rc == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < r.count; ++i) {
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            // Both conditions are needed. A sample without valid data tells of a state change and
            // has no record to rely on, and an instance whose writer is gone may still be held by
            // the reader, so its state decides whether the key counts.
            if (info.valid_data && info.instance_state == DDS_ALIVE_INSTANCE_STATE) {
                keys.push_back(static_cast<const DDS_PublicationBuiltinTopicData *>(r.received[i])->key);
            }
        }
        // The loan goes back after the keys are copied out, and before infos is finalized below,
        // because the samples and their infos were lent together.
        EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    }
    DDS_SampleInfoSeq_finalize(&infos);
    return keys;
}

// What a participant description tells of the names and the "site"
// property the asserting plug-in gave.
std::string describedAs(const DDS_ParticipantBuiltinTopicData &p) {
    // Gives null when the property is absent, which the last line turns into "(none)". The record
    // in the name test yields "Far Station/relay/north"; one with nothing set yields
    // "(none)/(none)/(none)".
    const DDS_Property_t *site = DDS_PropertyQosPolicyHelper_lookup_property(&p.property, "site");
    return std::string(p.participant_name.name != nullptr ? p.participant_name.name : "(none)") + "/" +
           (p.participant_name.role_name != nullptr ? p.participant_name.role_name : "(none)") + "/" +
           (site != nullptr ? site->value : "(none)");
}

// The descriptions the DCPSParticipant reader holds of alive participants.
std::vector<std::string> aliveParticipants(DDS_DataReader *reader) {
    // Works as alivePublications does, but turns each record into text while the loan is held, so
    // the strings stay usable after it is returned.
    std::vector<std::string> described;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {});
    if (r.rc == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < r.count; ++i) {
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            if (info.valid_data && info.instance_state == DDS_ALIVE_INSTANCE_STATE) {
                described.push_back(describedAs(*static_cast<const DDS_ParticipantBuiltinTopicData *>(r.received[i])));
            }
        }
        EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    }
    DDS_SampleInfoSeq_finalize(&infos);
    return described;
}

std::string discoverySnapshot(DDS_DomainParticipant *p) {
    DDS_UnsignedLongLong size = 0;
    // The first call passes no buffer and only asks for the size; the second fetches the text. The
    // size is in and out, so the second call gets a variable of its own.
    EXPECT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(p, nullptr, &size), DDS_RETCODE_OK);
    // The vector is filled with zeros and is one character longer than the size asked for, so the
    // text ends in a terminator even if the reported size leaves it out.
    std::vector<char> buffer(size + 1);
    DDS_UnsignedLongLong capacity = size + 1;
    EXPECT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(p, buffer.data(), &capacity), DDS_RETCODE_OK);
    return buffer.data();
}

// A linear search that gives false for an empty list, so a read that returned no samples counts as
// the key being absent.
bool holdsKey(const std::vector<DDS_BuiltinTopicKey_t> &keys, const DDS_BuiltinTopicKey_t &key) {
    for (const DDS_BuiltinTopicKey_t &k : keys) {
        if (sameKey(k, key)) return true;
    }
    return false;
}

// The remote participant the plug-ins assert, without locators.
DDS_ReturnCode_t assertRemoteParticipant(QOLV_Discovery_PluginHandle handle,
                                         const QOLV_Discovery_CookieHandle *cookie) {
    // A fresh record for each call, finalized on return. Asserting twice therefore passes equal
    // contents in different memory, and it is the key that makes it the same participant.
    ParticipantData data;
    data.value.key = remoteKey(0x1c1);
    // Set to the domain of the test's own participants, so the asserted one belongs with them.
    data.value.domain_id = kDomain;
    // No discovery information is given. The cookie may be null too; the participant then belongs
    // to no cookie and is not among those removed by one.
    return QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(handle, &data.value, nullptr, cookie);
}

// Turns the return code into an expectation, so a callback, which has no way to hand a result to
// the test, still makes the test fail when the assertion is refused.
void assertRemoteParticipantFrom(QOLV_Discovery_PluginHandle handle) {
    EXPECT_EQ(assertRemoteParticipant(handle, nullptr), DDS_RETCODE_OK);
}

// Each test gets a fresh fixture and so empty recorders. The recorders are members and TearDown
// runs before members are destroyed, so the participants that call into them are gone first.
class DiscoveryPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // p is a copy, so it is deleteParticipant that nulls the entry in made. Entries a test has
        // already deleted are null and are skipped.
        for (DDS_DomainParticipant *p : made) deleteParticipant(p);
    }

    // A participant that is not enabled yet (the caller enables it).
    DDS_DomainParticipant *disabledParticipant() {
        DDS_DomainParticipantFactoryQos qos;
        EXPECT_EQ(DDS_DomainParticipantFactoryQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // The factory's setting decides whether a new participant starts enabled. It has to be off
        // here, because plug-ins are registered between creation and enabling.
        qos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
        EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, kDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        // Switched on again at once, even when creation gave null, because the factory is one
        // object for the whole process and later users would otherwise get disabled participants.
        // The rest of qos is as it was read above.
        qos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
        EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
        // Recorded so that TearDown deletes it even when the test stops at an ASSERT.
        if (p != nullptr) made.push_back(p);
        return p;
    }
    // Takes the pointer by reference and nulls it, so the caller cannot go on using a deleted
    // participant. Null is accepted and does nothing.
    void deleteParticipant(DDS_DomainParticipant *&p) {
        if (p == nullptr) return;
        // Topics, writers and readers must go first, since a participant that still contains
        // entities cannot be deleted. This step is also what makes the endpoint plug-in hear its
        // remaining "deleted" events.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        for (DDS_DomainParticipant *&m : made) {
            // The entry is nulled, not erased: TearDown calls this while it iterates over made,
            // and erasing would invalidate that loop.
            if (m == p) m = nullptr;
        }
        p = nullptr;
    }
    // A participant with both recorders registered, then enabled.
    DDS_DomainParticipant *pluggedParticipant() {
        // The fixture has one recorder of each kind, so a test calls this once. A second
        // registration would overwrite the handle through which the first participant is reached.
        DDS_DomainParticipant *p = disabledParticipant();
        if (p == nullptr) return nullptr;
        EXPECT_EQ(QOLV_Discovery_Support_register_participant_plugin(p, &participantPlugin.plugin), DDS_RETCODE_OK);
        EXPECT_EQ(QOLV_Discovery_Support_register_endpoint_plugin(p, &endpointPlugin.plugin), DDS_RETCODE_OK);
        // Enabled after both registrations, so both recorders hear the "enabled" event, and both
        // handles are set by the time this returns.
        EXPECT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
        return p;
    }
    DDS_Topic *topicOf(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_create_topic(p, kTopic, DDS_KeyedOctetsTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    DDS_DataReader *readerOf(DDS_DomainParticipant *p, DDS_Topic *topic) {
        // Lets a test write readerOf(p, topicOf(p)): a topic that could not be created comes out
        // as a null reader, which the test's own ASSERT then reports.
        if (topic == nullptr) return nullptr;
        return DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(topic),
                                                       &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    }
    int matchedWriters(DDS_DataReader *reader) {
        DDS_SubscriptionMatchedStatus status{};
        EXPECT_EQ(DDS_DataReader_get_subscription_matched_status(reader, &status), DDS_RETCODE_OK);
        // The current count and not the total, because the tests check that it falls again when an
        // asserted writer is removed.
        return status.current_count;
    }
    int discoveredParticipants(DDS_DomainParticipant *p) {
        // Counts afresh on each call, and the wrapper releases the sequence on return. The
        // participant itself is not among those counted: the tests expect 0 before anything is
        // asserted.
        Handles handles;
        EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(p, &handles.seq), DDS_RETCODE_OK);
        return handles.length();
    }
    DDS_ReturnCode_t assertRemoteParticipant(const QOLV_Discovery_CookieHandle *cookie) {
        // The leading :: is needed, because inside the class the name means this member, which
        // hides the function of the namespace.
        return ::assertRemoteParticipant(participantPlugin.recorder.handle, cookie);
    }
    // A best-effort writer of the participant above on the test's topic.
    DDS_ReturnCode_t assertRemoteWriter(DDS_UnsignedLong entity, const QOLV_Discovery_CookieHandle *cookie) {
        PublicationData data;
        data.value.key = remoteKey(entity);
        // Names the participant asserted above as the owner. If that one is not known yet the
        // assertion gives DDS_RETCODE_ERROR, so a test asserts the participant first.
        data.value.participant_key = remoteKey(0x1c1);
        // Topic and type name must both equal those of topicOf, otherwise the writer would be
        // known but not matched with the local reader.
        setString(&data.value.topic_name, kTopic);
        setString(&data.value.type_name, DDS_KeyedOctetsTYPENAME);
        // Set explicitly, and enough for a match: a reader with default QoS asks for best effort
        // and no more.
        data.value.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        return QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(endpointPlugin.recorder.handle,
                                                                             &data.value, nullptr, cookie);
    }
    // Cookies of the two plug-in kinds go through different operations, so endpoint must agree
    // with the recorder the handle came from. The default suits the endpoint recorder.
    QOLV_Discovery_CookieHandle cookieOf(QOLV_Discovery_PluginHandle handle, DDS_Octet first, bool endpoint = true) {
        QOLV_Discovery_Cookie_t value{};
        // The other octets stay zero, so the first one alone decides the value: cookieOf(h, 1)
        // twice asserts the same cookie, and cookieOf(h, 2) another.
        value.value[0] = first;
        QOLV_Discovery_CookieHandle cookie{};
        const DDS_ReturnCode_t rc =
            endpoint ? QOLV_Discovery_EndpointPluginSupport_assert_cookie(handle, &cookie, &value)
                     : QOLV_Discovery_ParticipantPluginSupport_assert_cookie(handle, &cookie, &value);
        EXPECT_EQ(rc, DDS_RETCODE_OK);
        return cookie;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> made;
    ParticipantRecorder participantPlugin;
    EndpointRecorder endpointPlugin;
};

// ---- Registration and events ------------------------------------------------------------------

TEST_F(DiscoveryPluginTest, RegistrationRefusesNullArgumentsAndNamesThem) {
    DDS_DomainParticipant *p = disabledParticipant();
    ASSERT_NE(p, nullptr);
    // Started after the participant is created, so the log holds just what the refused calls
    // write.
    qolvtest::LogCapture log;
    EXPECT_EQ(QOLV_Discovery_Support_register_participant_plugin(p, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("discovery_plugin must be non-NULL"));
    EXPECT_EQ(QOLV_Discovery_Support_register_endpoint_plugin(nullptr, &endpointPlugin.plugin),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("disabled_participant must be non-NULL"));
    // A refused call must leave no trace: nothing is counted for the participant, and the valid
    // plug-in passed with a null participant is not told it was registered.
    EXPECT_EQ(QOLV_Discovery_Support_get_num_registered_endpoint_plugins(p), 0);
    EXPECT_EQ(endpointPlugin.recorder.count("registered"), 0);
}

// Walks one participant through its whole life. Each step is checked by its detail as it happens,
// and the complete sequence once at the end.
TEST_F(DiscoveryPluginTest, PluginsHearTheirParticipantAndItsEndpointsInOrder) {
    DDS_DomainParticipant *p = disabledParticipant();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(QOLV_Discovery_Support_register_participant_plugin(p, &participantPlugin.plugin), DDS_RETCODE_OK);
    ASSERT_EQ(QOLV_Discovery_Support_register_endpoint_plugin(p, &endpointPlugin.plugin), DDS_RETCODE_OK);
    ASSERT_NE(participantPlugin.recorder.handle, nullptr);
    EXPECT_EQ(QOLV_Discovery_Support_get_num_registered_endpoint_plugins(p), 1);
    EXPECT_EQ(participantPlugin.recorder.count("local participant enabled"), 0) << "not before enable";

    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    // Enabled a second time on purpose. Enabling again succeeds and does nothing, so the counts
    // below must still be 1.
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    EXPECT_EQ(participantPlugin.recorder.count("local participant enabled"), 1);
    EXPECT_EQ(endpointPlugin.recorder.count("local participant enabled"), 1);
    // The prefix is chosen at run time, so the expected detail is built from the participant's own
    // key. It has no name part, because the default QoS gives the participant none.
    DDS_BuiltinTopicKey_t own{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(p, &own), DDS_RETCODE_OK);
    EXPECT_EQ(participantPlugin.recorder.detailOf("local participant enabled"),
              std::to_string(own.value[0]) + "." + std::to_string(0x1c1));

    DDS_Topic *topic = topicOf(p);
    ASSERT_NE(topic, nullptr);
    DDS_DataWriter *writer =
        DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("local writer enabled"), kTopic);

    DDS_DataWriterQos qos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_get_qos(writer, &qos), DDS_RETCODE_OK);
    // The contents do not matter, as the recorder notes the length. User data can be changed on an
    // enabled writer, which is what makes this a "changed" event.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&qos.user_data.value, 3, 3));
    ASSERT_EQ(DDS_DataWriter_set_qos(writer, &qos), DDS_RETCODE_OK);
    DDS_DataWriterQos_finalize(&qos);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("local writer changed"), "3");

    DDS_DataReader *reader = readerOf(p, topic);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("local reader enabled"), kTopic);
    // Read before the deletion, because afterwards there is no writer left to ask.
    DDS_BuiltinTopicKey_t writerKey{};
    ASSERT_EQ(DDS_DataWriter_get_builtin_topic_key(writer, &writerKey), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(writer), writer), DDS_RETCODE_OK);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("local writer deleted"), std::to_string(writerKey.value[3]));

    deleteParticipant(p);
    EXPECT_EQ(participantPlugin.recorder.count("local participant deleted"), 1);
    // The whole list is compared, so a missing, extra or swapped event fails. The reader is not
    // deleted by the test itself; its event comes from deleting the contained entities, hence
    // between the writer's and the participant's. No remote participant may appear, which relies
    // on the domain being otherwise empty.
    const std::vector<std::string> expected = {
        "registered",           "local participant enabled", "local writer enabled", "local writer changed",
        "local reader enabled", "local writer deleted",      "local reader deleted", "local participant deleted"};
    EXPECT_EQ(endpointPlugin.recorder.events(), expected);
    for (const Heard &h : endpointPlugin.recorder.heard) {
        // "registered" is noted with a null argument and is left out. Every other callback must
        // have been given the handle received at registration.
        if (h.event != "registered") {
            EXPECT_EQ(h.argument, endpointPlugin.recorder.handle) << h.event;
        }
    }
}

// The first remote participant exists before the plug-ins do and the second comes after them, so
// both ways of hearing of one are covered.
TEST_F(DiscoveryPluginTest, PluginsHearOfTheOtherParticipantsOfTheirDomain) {
    DDS_DomainParticipant *other = disabledParticipant();
    ASSERT_NE(other, nullptr);
    // Enabled before the plugged participant is even created, so it is there to be found when the
    // plug-ins start.
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(other)), DDS_RETCODE_OK);
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    DDS_BuiltinTopicKey_t otherKey{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(other, &otherKey), DDS_RETCODE_OK);
    const std::string expected = std::to_string(otherKey.value[0]) + "." + std::to_string(0x1c1);
    EXPECT_EQ(participantPlugin.recorder.detailOf("remote participant enabled"), expected);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("remote participant enabled"), expected);
    const std::vector<std::string> events = endpointPlugin.recorder.events();
    // Stops the test before events[1] is read from a list that is too short. The three expected
    // are "registered", the local participant and the remote one.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1], "local participant enabled") << "its own participant first";

    // One that joins later is heard of too, and heard leaving.
    DDS_DomainParticipant *later = disabledParticipant();
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(later)), DDS_RETCODE_OK);
    // The count includes the first participant. detailOf would still give that one, so the
    // newcomer shows in the count alone.
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant enabled"), 2);
    EXPECT_EQ(participantPlugin.recorder.count("remote participant enabled"), 2);
    deleteParticipant(later);
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant unregistered"), 1);

    // Ignored, the other participant leaves the plug-ins' view.
    DDS_InstanceHandle_t otherHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(other));
    // The two plug-in kinds hear this differently: the participant plug-in that the participant is
    // ignored, the endpoint plug-in that it is deleted. It still exists and stays enabled for its
    // own user.
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(p, &otherHandle), DDS_RETCODE_OK);
    EXPECT_EQ(participantPlugin.recorder.detailOf("remote participant ignored"), std::to_string(0x1c1));
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant deleted"), 1);
}

// Names a disabled participant (the name is fixed once it is enabled).
void nameParticipant(DDS_DomainParticipant *p, const char *name) {
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &qos), DDS_RETCODE_OK);
    // The current name is released before it is replaced, and the finalize below frees the new
    // copy, so set_qos must be done with the string by then.
    DDS_String_free(qos.participant_name.name);
    qos.participant_name.name = DDS_String_dup(name);
    EXPECT_EQ(DDS_DomainParticipant_set_qos(p, &qos), DDS_RETCODE_OK);
    DDS_DomainParticipantQos_finalize(&qos);
}

// Checks that names reach the plug-ins for local and remote participants alike. Both are named
// while disabled, and one is enabled before the other is created, so it is heard of as a remote
// one.
TEST_F(DiscoveryPluginTest, ParticipantsOfThisProcessAreDescribedWithTheirNames) {
    DDS_DomainParticipant *other = disabledParticipant();
    ASSERT_NE(other, nullptr);
    nameParticipant(other, "Other Station");
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(other)), DDS_RETCODE_OK);
    DDS_DomainParticipant *p = disabledParticipant();
    ASSERT_NE(p, nullptr);
    nameParticipant(p, "Own Station");
    ASSERT_EQ(QOLV_Discovery_Support_register_participant_plugin(p, &participantPlugin.plugin), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);

    const std::string own = participantPlugin.recorder.detailOf("local participant enabled");
    const std::string remote = participantPlugin.recorder.detailOf("remote participant enabled");
    // Cuts the detail at the slash: "123.449/Own Station" gives "/Own Station". Without a slash
    // the start is the string's size, giving an empty text and a plain failure, whereas substr
    // with npos would throw.
    EXPECT_EQ(own.substr(own.find('/') == std::string::npos ? own.size() : own.find('/')), "/Own Station");
    EXPECT_EQ(remote.substr(remote.find('/') == std::string::npos ? remote.size() : remote.find('/')),
              "/Other Station");
}

TEST_F(DiscoveryPluginTest, AParticipantPluginHearsItsParticipantChange) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &qos), DDS_RETCODE_OK);
    // Four octets give the detail "4". The participant is already enabled, and user data can still
    // be changed then, unlike the name.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&qos.user_data.value, 4, 4));
    ASSERT_EQ(DDS_DomainParticipant_set_qos(p, &qos), DDS_RETCODE_OK);
    DDS_DomainParticipantQos_finalize(&qos);
    EXPECT_EQ(participantPlugin.recorder.detailOf("local participant changed"), "4");
}

// ---- Asserting and removing -------------------------------------------------------------------

TEST_F(DiscoveryPluginTest, AnAssertedParticipantIsDiscoveredUntilRemoved) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    // A starting point of zero, so the 1 below can come from the assertion alone. It holds because
    // no other participant uses this domain.
    ASSERT_EQ(discoveredParticipants(p), 0);
    ASSERT_EQ(assertRemoteParticipant(nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(discoveredParticipants(p), 1);
    EXPECT_EQ(endpointPlugin.recorder.detailOf("remote participant enabled"),
              std::to_string(kRemotePrefix[0]) + "." + std::to_string(0x1c1));

    ParticipantData seen;
    Handles handles;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(p, &handles.seq), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_data(
                  p, &seen.value, DDS_InstanceHandleSeq_get_reference(&handles.seq, 0)),
              DDS_RETCODE_OK);
    EXPECT_TRUE(sameKey(seen.value.key, remoteKey(0x1c1)));

    // Asserted again, it stays one participant.
    ASSERT_EQ(assertRemoteParticipant(nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(discoveredParticipants(p), 1);
    // The second assertion of the same key renews the participant and does not announce it to the
    // plug-ins again.
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant enabled"), 1);

    const DDS_BuiltinTopicKey_t key = remoteKey(0x1c1);
    // The first key argument tells who discovered the participant, the second which one goes. Here
    // both are the participant's own key.
    const DDS_BuiltinTopicKey_t by = remoteKey(0x1c1);
    ASSERT_EQ(QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(participantPlugin.recorder.handle, &by,
                                                                                &key, nullptr),
              DDS_RETCODE_OK);
    EXPECT_EQ(discoveredParticipants(p), 0);
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant unregistered"), 1);
    // The handle and the key are both valid arguments, so the result is DDS_RETCODE_ERROR for an
    // unknown participant and not DDS_RETCODE_BAD_PARAMETER.
    EXPECT_EQ(QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participant(participantPlugin.recorder.handle,
                                                                                    &key, nullptr),
              DDS_RETCODE_ERROR)
        << "no longer known";
}

// Checks one description by four ways out of the participant: the endpoint plug-in's event, the
// query by handle, the built-in reader and the snapshot. The record is filled here because the
// helper gives no name.
TEST_F(DiscoveryPluginTest, AnAssertedParticipantIsDescribedWithItsNameAndProperties) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    ParticipantData data;
    data.value.key = remoteKey(0x1c1);
    data.value.domain_id = kDomain;
    data.value.participant_name.name = DDS_String_dup("Far Station");
    data.value.participant_name.role_name = DDS_String_dup("relay");
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&data.value.property, "site", "north", DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    ASSERT_EQ(QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(participantPlugin.recorder.handle,
                                                                                &data.value, nullptr, nullptr),
              DDS_RETCODE_OK);
    const std::string expected = "Far Station/relay/north";
    EXPECT_EQ(endpointPlugin.recorder.detailOf("remote participant enabled"),
              std::to_string(kRemotePrefix[0]) + "." + std::to_string(0x1c1) + "/Far Station")
        << "the other plug-ins hear it with its name";

    Handles handles;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(p, &handles.seq), DDS_RETCODE_OK);
    ASSERT_EQ(handles.length(), 1);
    ParticipantData seen;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_data(
                  p, &seen.value, DDS_InstanceHandleSeq_get_reference(&handles.seq, 0)),
              DDS_RETCODE_OK);
    EXPECT_EQ(describedAs(seen.value), expected);

    DDS_DataReader *participants =
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSParticipant");
    ASSERT_NE(participants, nullptr);
    // Comparing the whole list also shows that the reader holds just the asserted participant and
    // not the local one.
    EXPECT_EQ(aliveParticipants(participants), std::vector<std::string>{expected});
    EXPECT_NE(discoverySnapshot(p).find("name=\"Far Station\""), std::string::npos);

    // Described anew when asserted again.
    setString(&data.value.participant_name.name, "Near Station");
    ASSERT_EQ(QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(participantPlugin.recorder.handle,
                                                                                &data.value, nullptr, nullptr),
              DDS_RETCODE_OK);
    // The handle from the first query is used again, so this also checks that asserting the
    // participant anew keeps its instance handle.
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_data(
                  p, &seen.value, DDS_InstanceHandleSeq_get_reference(&handles.seq, 0)),
              DDS_RETCODE_OK);
    EXPECT_EQ(describedAs(seen.value), "Near Station/relay/north");
}

TEST_F(DiscoveryPluginTest, SnapshotsTellHowAndByWhichPluginAnAssertedEntityWasDiscovered) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    DDS_DataReader *reader = readerOf(p, topicOf(p));
    ASSERT_NE(reader, nullptr);
    QOLV_Discovery_DiscoveryInformation information{};
    // A prefix unlike that of the asserted participant, so the text shows the discoverer's key and
    // not that of the entity itself.
    information.discovered_by = DDS_BuiltinTopicKey_t{{1, 2, 3, 0x1c1}};
    // Twelve seconds and 500000000 nanoseconds, written in the snapshot as "12.500000000" with all
    // nine decimals.
    information.timestamp = DDS_Time_t{12, 500000000};
    ParticipantData participant;
    participant.value.key = remoteKey(0x1c1);
    participant.value.domain_id = kDomain;
    ASSERT_EQ(QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(
                  participantPlugin.recorder.handle, &participant.value, &information, nullptr),
              DDS_RETCODE_OK);
    const std::string told =
        "discovered_by=\"0x00000001,0x00000002,0x00000003:0x000001C1\" "
        "discovered_at=\"12.500000000\" ";
    // The description holds quotes around recorder, and each is expected as a blank so that the
    // attribute's own quotes stay balanced. That gives two blanks before the word and one after
    // it.
    EXPECT_NE(discoverySnapshot(p).find(told + "discovery_plugin=\"participant  recorder \""), std::string::npos)
        << discoverySnapshot(p);

    // A writer asserted without information names its plug-in alone.
    ASSERT_EQ(assertRemoteWriter(0x102, nullptr), DDS_RETCODE_OK);
    ASSERT_EQ(matchedWriters(reader), 1);
    // The reader's snapshot takes a narrower size type than the participant's. The size it reports
    // is used for the buffer as it is.
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(reader, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> buffer(size);
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(reader, buffer.data(), &size), DDS_RETCODE_OK);
    const std::string readerSnapshot = buffer.data();
    // The endpoint plug-in fills all of its description with 'e' and leaves no terminator. The
    // participant keeps one character fewer than the record's size, which leaves room for the end
    // of the string.
    const std::string cut(QOLV_DISCOVERY_PLUGIN_INFORMATION_SIZE - 1, 'e');
    // The pattern runs from the end of the writer's key straight to the plug-in's name, so it also
    // fails if anything is written between the two.
    EXPECT_NE(readerSnapshot.find("0x00000102\" discovery_plugin=\"" + cut + "\""), std::string::npos)
        << readerSnapshot;
    EXPECT_EQ(readerSnapshot.find("discovered_by="), std::string::npos);

    // Asserted again with information, it keeps the latest.
    PublicationData writer;
    // The same key as the writer asserted before, so this replaces what is known of that writer
    // and does not add a second one. assertRemoteWriter cannot be used, as it passes no
    // information.
    writer.value.key = remoteKey(0x102);
    writer.value.participant_key = remoteKey(0x1c1);
    setString(&writer.value.topic_name, kTopic);
    setString(&writer.value.type_name, DDS_KeyedOctetsTYPENAME);
    writer.value.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(endpointPlugin.recorder.handle,
                                                                            &writer.value, &information, nullptr),
              DDS_RETCODE_OK);
    // Reset before asking again, because the variable still holds the length of the earlier text,
    // and the new text is longer by the discovery information.
    size = 0;
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(reader, nullptr, &size), DDS_RETCODE_OK);
    buffer.assign(size, '\0');
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(reader, buffer.data(), &size), DDS_RETCODE_OK);
    EXPECT_NE(std::string(buffer.data()).find(told), std::string::npos) << buffer.data();
}

// The assertion happens while the participant is still being enabled: enabling calls the
// participant plug-in, whose callback asserts the remote one. It must be neither refused nor lost,
// and the endpoint plug-in must hear it once.
TEST_F(DiscoveryPluginTest, APluginAssertsFromInsideTheEventItHears) {
    participantPlugin.assertOnEnable = true;
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(discoveredParticipants(p), 1);
    EXPECT_EQ(endpointPlugin.recorder.count("remote participant enabled"), 1);
}

// Follows two writers, one with a cookie and one without, so removing by cookie can be told from
// removing everything. Each step is checked both by the reader's matches and by the built-in
// publication reader.
TEST_F(DiscoveryPluginTest, AnAssertedWriterMatchesAndShowsUntilItsCookieIsRemoved) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    DDS_DataReader *reader = readerOf(p, topicOf(p));
    ASSERT_NE(reader, nullptr);
    DDS_DataReader *publications =
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSPublication");
    ASSERT_NE(publications, nullptr);
    const QOLV_Discovery_CookieHandle cookie = cookieOf(endpointPlugin.recorder.handle, 7);

    // The same call succeeds two lines below, so the refusal comes from the missing participant
    // and leaves nothing behind that would block a later assertion.
    EXPECT_EQ(assertRemoteWriter(0x102, &cookie), DDS_RETCODE_ERROR) << "its participant is not known yet";
    ASSERT_EQ(assertRemoteParticipant(nullptr), DDS_RETCODE_OK);
    ASSERT_EQ(assertRemoteWriter(0x102, &cookie), DDS_RETCODE_OK);
    ASSERT_EQ(assertRemoteWriter(0x202, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(matchedWriters(reader), 2);
    Handles matched;
    ASSERT_EQ(DDS_DataReader_get_matched_publications(reader, &matched.seq), DDS_RETCODE_OK);
    EXPECT_EQ(matched.length(), 2);
    std::vector<DDS_BuiltinTopicKey_t> alive = alivePublications(publications);
    EXPECT_TRUE(holdsKey(alive, remoteKey(0x102)));
    EXPECT_TRUE(holdsKey(alive, remoteKey(0x202)));

    // Only the writer asserted under the cookie goes.
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriters_by_cookie(endpointPlugin.recorder.handle,
                                                                                       &cookie, nullptr),
              DDS_RETCODE_OK);
    EXPECT_EQ(matchedWriters(reader), 1);
    alive = alivePublications(publications);
    EXPECT_FALSE(holdsKey(alive, remoteKey(0x102)));
    EXPECT_TRUE(holdsKey(alive, remoteKey(0x202)));

    const DDS_BuiltinTopicKey_t second = remoteKey(0x202);
    // The second writer has no cookie and is ended by its key instead. Unregistering is enough to
    // end the match and to take it from the alive instances, just as removing did for the first.
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriter(endpointPlugin.recorder.handle, &second,
                                                                                nullptr),
              DDS_RETCODE_OK);
    EXPECT_EQ(matchedWriters(reader), 0);
    EXPECT_FALSE(holdsKey(alivePublications(publications), remoteKey(0x202)));
    // Once unregistered, the key is unknown to the other operation as well, so removing it is an
    // error and not a second success.
    EXPECT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriter(endpointPlugin.recorder.handle, &second,
                                                                            nullptr),
              DDS_RETCODE_ERROR)
        << "no longer known";
}

// The mirror of the writer test, seen from a local writer. The cookie belongs to the participant
// plug-in, so it covers the participant, and the reader, asserted without one, must go along with
// its owner.
TEST_F(DiscoveryPluginTest, AnAssertedReaderMatchesALocalWriterAndLeavesWithItsParticipant) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    DDS_Topic *topic = topicOf(p);
    ASSERT_NE(topic, nullptr);
    DDS_DataWriter *writer =
        DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(writer, nullptr);
    // The last argument picks the participant plug-in's cookie operation, to go with the handle of
    // that recorder.
    const QOLV_Discovery_CookieHandle cookie = cookieOf(participantPlugin.recorder.handle, 3, false);
    ASSERT_EQ(assertRemoteParticipant(&cookie), DDS_RETCODE_OK);

    SubscriptionData data;
    data.value.key = remoteKey(0x107);
    data.value.participant_key = remoteKey(0x1c1);
    setString(&data.value.topic_name, kTopic);
    setString(&data.value.type_name, DDS_KeyedOctetsTYPENAME);
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_assert_remote_datareader(endpointPlugin.recorder.handle, &data.value,
                                                                            nullptr, nullptr),
              DDS_RETCODE_OK);
    DDS_PublicationMatchedStatus status{};
    ASSERT_EQ(DDS_DataWriter_get_publication_matched_status(writer, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.current_count, 1);

    // The participant asserted under the cookie goes, and its reader with it.
    ASSERT_EQ(QOLV_Discovery_ParticipantPluginSupport_remove_remote_participants_by_cookie(
                  participantPlugin.recorder.handle, &cookie, nullptr),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_get_publication_matched_status(writer, &status), DDS_RETCODE_OK);
    // The count falls without a call that names the reader, which shows that removing a
    // participant also ends the matches of its endpoints.
    EXPECT_EQ(status.current_count, 0);
    EXPECT_EQ(discoveredParticipants(p), 0);
}

// A cookie is known by its value: asserting an equal value gives the same handle, a different
// value another one. Removing by value and removing by handle are each tried twice, and the second
// time must be an error.
TEST_F(DiscoveryPluginTest, ACookieValueAssertedAgainGetsItsHandleUntilRemoved) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    QOLV_Discovery_PluginHandle handle = endpointPlugin.recorder.handle;
    const QOLV_Discovery_CookieHandle first = cookieOf(handle, 1);
    EXPECT_EQ(cookieOf(handle, 1).value, first.value);
    const QOLV_Discovery_CookieHandle second = cookieOf(handle, 2);
    EXPECT_NE(second.value, first.value);

    QOLV_Discovery_Cookie_t one{};
    one.value[0] = 1;
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(handle, &one), DDS_RETCODE_OK);
    EXPECT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(handle, &one), DDS_RETCODE_ERROR);
    ASSERT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_cookie(handle, &second), DDS_RETCODE_OK);
    EXPECT_EQ(QOLV_Discovery_EndpointPluginSupport_remove_cookie(handle, &second), DDS_RETCODE_ERROR);
    // The participant is made known first. An unknown participant gives the same error code, so
    // without this the check below could pass for the wrong reason.
    ASSERT_EQ(assertRemoteParticipant(nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(assertRemoteWriter(0x102, &second), DDS_RETCODE_ERROR) << "a cookie no longer held";
}

// ---- Argument checks --------------------------------------------------------------------------

TEST_F(DiscoveryPluginTest, EveryOperationRefusesANullHandleAndNamesIt) {
    const DDS_BuiltinTopicKey_t key{};
    const QOLV_Discovery_CookieHandle cookie{};
    const QOLV_Discovery_Cookie_t value{};
    QOLV_Discovery_CookieHandle out{};
    // The other required arguments are valid objects, so the null handle is the one thing an
    // operation can object to.
    ParticipantData participant;
    PublicationData publication;
    SubscriptionData subscription;
    // Must stand before the table, because the calls are made while the table is initialized and
    // not in the loop below.
    qolvtest::LogCapture log;
    struct Case {
        const char *name;
        DDS_ReturnCode_t rc;
    };
    // Each entry holds the result of a call already made; the loop merely compares them and uses
    // the name to tell which one failed.
    const Case cases[] = {
        {"participant assert_cookie", QOLV_Discovery_ParticipantPluginSupport_assert_cookie(nullptr, &out, &value)},
        {"participant remove_cookie", QOLV_Discovery_ParticipantPluginSupport_remove_cookie(nullptr, &cookie)},
        {"participant remove_cookie_by_value",
         QOLV_Discovery_ParticipantPluginSupport_remove_cookie_by_value(nullptr, &value)},
        {"assert_remote_participant", QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(
                                          nullptr, &participant.value, nullptr, nullptr)},
        {"remove_remote_participant",
         QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(nullptr, &key, &key, nullptr)},
        {"unregister_remote_participant",
         QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participant(nullptr, &key, nullptr)},
        {"remove_remote_participants_by_cookie",
         QOLV_Discovery_ParticipantPluginSupport_remove_remote_participants_by_cookie(nullptr, &cookie, nullptr)},
        {"unregister_remote_participants_by_cookie",
         QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participants_by_cookie(nullptr, &cookie, nullptr)},
        {"endpoint assert_cookie", QOLV_Discovery_EndpointPluginSupport_assert_cookie(nullptr, &out, &value)},
        {"endpoint remove_cookie", QOLV_Discovery_EndpointPluginSupport_remove_cookie(nullptr, &cookie)},
        {"endpoint remove_cookie_by_value",
         QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(nullptr, &value)},
        {"assert_remote_datawriter",
         QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(nullptr, &publication.value, nullptr, nullptr)},
        {"remove_remote_datawriter",
         QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriter(nullptr, &key, nullptr)},
        {"unregister_remote_datawriter",
         QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriter(nullptr, &key, nullptr)},
        {"assert_remote_datareader",
         QOLV_Discovery_EndpointPluginSupport_assert_remote_datareader(nullptr, &subscription.value, nullptr, nullptr)},
        {"remove_remote_datareader",
         QOLV_Discovery_EndpointPluginSupport_remove_remote_datareader(nullptr, &key, nullptr)},
        {"unregister_remote_datareader",
         QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareader(nullptr, &key, nullptr)},
        {"unregister_remote_datawriters_by_cookie",
         QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriters_by_cookie(nullptr, &cookie, nullptr)},
        {"unregister_remote_datareaders_by_cookie",
         QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareaders_by_cookie(nullptr, &cookie, nullptr)},
        {"remove_remote_datawriters_by_cookie",
         QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriters_by_cookie(nullptr, &cookie, nullptr)},
        {"remove_remote_datareaders_by_cookie",
         QOLV_Discovery_EndpointPluginSupport_remove_remote_datareaders_by_cookie(nullptr, &cookie, nullptr)},
    };
    for (const Case &c : cases) EXPECT_EQ(c.rc, DDS_RETCODE_BAD_PARAMETER) << c.name;
    // Every operation names the handle, remove_cookie as "plugin".
    EXPECT_EQ(log.count("plugin must be non-NULL"), 2u);
    // The two texts cannot be mistaken for each other, since "plugin_handle must" does not contain
    // "plugin must". With 21 entries in the table, two are the remove_cookie calls and the other
    // 19 must name plugin_handle. A new entry raises this count by itself unless its operation
    // says "plugin".
    EXPECT_EQ(log.count("plugin_handle must be non-NULL"), std::size(cases) - 2);
}

// The handles are real ones from an enabled participant, so the handle check passes and the
// operation gets as far as its other arguments.
TEST_F(DiscoveryPluginTest, OperationsRefuseTheirOtherNullArgumentsAndNameThem) {
    DDS_DomainParticipant *p = pluggedParticipant();
    ASSERT_NE(p, nullptr);
    QOLV_Discovery_PluginHandle ph = participantPlugin.recorder.handle;
    QOLV_Discovery_PluginHandle eh = endpointPlugin.recorder.handle;
    const DDS_BuiltinTopicKey_t key = remoteKey(0x1c1);
    QOLV_Discovery_CookieHandle out{};
    const QOLV_Discovery_Cookie_t value{};
    struct Case {
        // Kept as a callable and not as a result, so the call is made inside the loop, with a log
        // capture of its own. The lambdas capture by reference, so the locals above must outlive
        // the loop, as they do.
        std::function<DDS_ReturnCode_t()> call;
        const char *text;
    };
    const Case cases[] = {
        {[&] { return QOLV_Discovery_ParticipantPluginSupport_assert_cookie(ph, nullptr, &value); },
         "cookie_handle must be non-NULL"},
        {[&] { return QOLV_Discovery_ParticipantPluginSupport_assert_cookie(ph, &out, nullptr); },
         "cookie_value must be non-NULL"},
        {[&] { return QOLV_Discovery_ParticipantPluginSupport_remove_cookie(ph, nullptr); },
         "cookie_handle must be non-NULL"},
        {[&] {
             return QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(ph, nullptr, nullptr, nullptr);
         },
         "remote_participant_data must be non-NULL"},
        {[&] { return QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(ph, nullptr, &key, nullptr); },
         "discovered_by must be non-NULL"},
        {[&] { return QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(ph, &key, nullptr, nullptr); },
         "remote_participant_key must be non-NULL"},
        {[&] {
             return QOLV_Discovery_ParticipantPluginSupport_remove_remote_participants_by_cookie(ph, nullptr, nullptr);
         },
         "cookie_handle must be non-NULL"},
        {[&] { return QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(eh, nullptr, nullptr, nullptr); },
         "remote_datawriter must be non-NULL"},
        {[&] { return QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriter(eh, nullptr, nullptr); },
         "remote_datawriter_key must be non-NULL"},
        {[&] { return QOLV_Discovery_EndpointPluginSupport_assert_remote_datareader(eh, nullptr, nullptr, nullptr); },
         "remote_datareader_data must be non-NULL"},
        {[&] { return QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareader(eh, nullptr, nullptr); },
         "remote_datareader_key must be non-NULL"},
        {[&] { return QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(eh, nullptr); },
         "cookie_value must be non-NULL"},
    };
    for (const Case &c : cases) {
        // A new capture for each case. Several cases expect the same text, such as "cookie_handle
        // must be non-NULL", and with a shared log an earlier message would satisfy a later case.
        qolvtest::LogCapture log;
        EXPECT_EQ(c.call(), DDS_RETCODE_BAD_PARAMETER) << c.text;
        EXPECT_TRUE(log.contains(c.text)) << c.text;
    }
}

}  // namespace
