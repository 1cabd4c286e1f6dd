// A participant in a process of its own for the security tests across
// processes: secure when given a folder of documents, without security
// otherwise.  It reads (and writes) the string type on the topics named,
// reaches only loopback, and reports what reaches it on its standard
// output, one line per event.  It ends when its standard input closes (or
// its time is up).
//
//   secure_peer --domain N [--tag TEXT] [options]
//
//   --documents DIR   configure the bundled security plug-ins from
//                     DIR/identity_ca.pem, identity.pem, identity_key.pem,
//                     permissions_ca.pem, governance.p7s, permissions.p7s
//   --read TOPIC      a reliable reader of the topic (repeatable)
//   --write TOPIC     a writer of the topic, which writes nothing (repeatable)
//   --bulk-read TOPIC a reliable keep-all reader of the topic whose samples
//                     (up to megabytes) are said by length and FNV-1a hash
//   --msg-read TOPIC  a reliable reader of the kit type SecureMsg
//                     { unsigned long index; string message; } (final,
//                     as the peers of other makes in the interop kit)
//   --msg-write TOPIC a writer of it, which writes --msg-count values
//                     (default 3) "--msg-text N" (default "qolv hello")
//                     with index N, one every 250 ms from a second
//                     after a reader matched (the reader's side may
//                     still be taking the writer's keys)
//   --liveliness-lease S  its readers ask for liveliness within S seconds
//                     (automatic or stronger) and say "alive TOPIC N" and
//                     "not-alive TOPIC N" as their writers' liveliness
//                     changes
//   --string-max-size N  strings of up to N bytes (the built-in bound
//                     otherwise)
//   --peers LOCATOR   initial peers (default [0-40]@127.0.0.1)
//   --seconds N       ends after N seconds (default 60)
//
// Lines written: "ready" once every endpoint exists, then on each change
// "matched reader TOPIC N" or "matched writer TOPIC N" (a count other
// than the last one said, which starts at 0), "sample TOPIC VALUE"
// ("bulk TOPIC LENGTH HASH" for a bulk reader, the hash in hex; and
// "msg TOPIC INDEX MESSAGE" for the kit type, "wrote TOPIC N" for each
// value written) and
// "shown TOPIC" (the first writer of another participant on that topic
// its built-in publication reader shows), "announced TOPIC" (a topic of
// another participant it learned of), "authenticated SUBJECT" (a
// participant it authenticated, by its certificate's subject), "keys
// N M" (N participant and M endpoint crypto-token messages of peers of
// other processes taken, on each change), "revisions N" (key-revision
// token messages of peers of other processes taken, on each change),
// "refused N" (key-exchange messages refused, on each change); "no
// participant" or "no endpoint" when it could not make one.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_participant_trust.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int domain = 0;
    std::string tag;
    std::string documents;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::vector<std::string> bulkReads;
    std::string stringMaxSize;
    std::string peers = "[0-40]@127.0.0.1";
    int seconds = 60;
    std::string msgRead;
    std::string msgWrite;
    int msgCount = 3;
    std::string msgText = "qolv hello";
    double livelinessLease = 0;  // 0: the default
};

Options parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--domain") o.domain = std::atoi(next().c_str());
        if (a == "--tag") o.tag = next();
        if (a == "--documents") o.documents = next();
        if (a == "--read") o.reads.push_back(next());
        if (a == "--write") o.writes.push_back(next());
        if (a == "--bulk-read") o.bulkReads.push_back(next());
        if (a == "--string-max-size") o.stringMaxSize = next();
        if (a == "--peers") o.peers = next();
        if (a == "--seconds") o.seconds = std::atoi(next().c_str());
        if (a == "--msg-read") o.msgRead = next();
        if (a == "--msg-write") o.msgWrite = next();
        if (a == "--msg-count") o.msgCount = std::atoi(next().c_str());
        if (a == "--msg-text") o.msgText = next();
        if (a == "--liveliness-lease") o.livelinessLease = std::atof(next().c_str());
    }
    return o;
}

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

bool setProperty(DDS_PropertyQosPolicy *p, const std::string &name, const std::string &value) {
    return DDS_PropertyQosPolicyHelper_assert_property(p, name.c_str(), value.c_str(), DDS_BOOLEAN_FALSE) ==
           DDS_RETCODE_OK;
}

// The security profile with each document named by its file.
bool secure(DDS_DomainParticipantFactory *factory, const std::string &dir, DDS_DomainParticipantQos *qos) {
    if (DDS_DomainParticipantFactory_get_participant_qos_from_profile(factory, qos, "BuiltinQosLib",
                                                                      "Generic.Security") != DDS_RETCODE_OK) {
        return false;
    }
    const std::pair<const char *, const char *> documents[] = {
        {"dds.sec.auth.identity_ca", "identity_ca.pem"},  {"dds.sec.auth.identity_certificate", "identity.pem"},
        {"dds.sec.auth.private_key", "identity_key.pem"}, {"dds.sec.access.permissions_ca", "permissions_ca.pem"},
        {"dds.sec.access.governance", "governance.p7s"},  {"dds.sec.access.permissions", "permissions.p7s"},
    };
    for (const auto &[name, file] : documents) {
        if (!setProperty(&qos->property, name, "file:" + dir + "/" + file)) return false;
    }
    return true;
}

// Unicast discovery to the peers over 127.0.0.1, no multicast, and the
// domain tag of the test that started it.
bool keepToLoopback(const Options &o, DDS_DomainParticipantQos *qos) {
    DDS_StringSeq_set_length(&qos->discovery.initial_peers, 0);
    DDS_StringSeq_addElement(&qos->discovery.initial_peers, o.peers.c_str());
    DDS_StringSeq_set_length(&qos->discovery.multicast_receive_addresses, 0);
    qos->transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4;
    qos->discovery_config.max_initial_participant_announcement_period = DDS_Duration_t{0, 200000000};
    qos->discovery_config.min_initial_participant_announcement_period = DDS_Duration_t{0, 50000000};
    return setProperty(&qos->property, "dds.transport.UDPv4.builtin.parent.allow_interfaces", "127.0.0.1") &&
           setProperty(&qos->property, "dds.transport.UDPv4.builtin.multicast_enabled", "0") &&
           (o.tag.empty() || setProperty(&qos->property, "dds.domain_participant.domain_tag", o.tag)) &&
           (o.stringMaxSize.empty() ||
            setProperty(&qos->property, "dds.builtin_type.string.max_size", o.stringMaxSize));
}

DDS_DomainParticipant *participant(const Options &o) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantQos_get_defaultI(&qos);
    const bool configured = (o.documents.empty() || secure(factory, o.documents, &qos)) && keepToLoopback(o, &qos);
    DDS_DomainParticipant *p = configured ? DDS_DomainParticipantFactory_create_participant(
                                                factory, o.domain, &qos, nullptr, DDS_STATUS_MASK_NONE)
                                          : nullptr;
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

DDS_Topic *topicOf(DDS_DomainParticipant *p, const std::string &name) {
    DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name.c_str(), &DDS_DURATION_ZERO);
    if (t != nullptr) return t;
    return DDS_DomainParticipant_create_topic(p, name.c_str(), DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                              DDS_STATUS_MASK_NONE);
}

// Keeping all, it loses no sample of a reliable writer.
double gLivelinessLease = 0;

DDS_DataReader *reader(DDS_DomainParticipant *p, const std::string &name, bool keepAll = false) {
    DDS_Topic *t = topicOf(p, name);
    if (t == nullptr) return nullptr;
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    if (keepAll) qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    if (gLivelinessLease > 0) {
        qos.liveliness.lease_duration.sec = DDS_Long(gLivelinessLease);
        qos.liveliness.lease_duration.nanosec =
            DDS_UnsignedLong((gLivelinessLease - double(qos.liveliness.lease_duration.sec)) * 1e9);
    }
    DDS_DataReader *r = DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(t), &qos, nullptr,
                                                                DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    return r;
}

DDS_DataWriter *writer(DDS_DomainParticipant *p, const std::string &name) {
    DDS_Topic *t = topicOf(p, name);
    if (t == nullptr) return nullptr;
    return DDS_DomainParticipant_create_datawriter(p, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
}

// One endpoint of the participant with the last matched count said.
struct Watched {
    std::string topic;
    DDS_DataReader *reader = nullptr;
    DDS_DataWriter *writer = nullptr;
    int matched = 0;
    bool bulk = false;
    int alive = 0;
    int notAlive = 0;
};

// FNV-1a, 64 bits: a bulk sample said in a few characters.
unsigned long long hashOf(const char *text) {
    unsigned long long h = 14695981039346656037ull;
    for (const char *c = text; *c != 0; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return h;
}

int matchedCount(const Watched &w) {
    if (w.reader != nullptr) {
        DDS_SubscriptionMatchedStatus s;
        DDS_SubscriptionMatchedStatus_initialize(&s);
        DDS_DataReader_get_subscription_matched_status(w.reader, &s);
        return s.current_count;
    }
    DDS_PublicationMatchedStatus s;
    DDS_PublicationMatchedStatus_initialize(&s);
    DDS_DataWriter_get_publication_matched_status(w.writer, &s);
    return s.current_count;
}

void reportMatches(Watched &w) {
    const int now = matchedCount(w);
    if (now == w.matched) return;
    w.matched = now;
    say("matched %s %s %d", w.reader != nullptr ? "reader" : "writer", w.topic.c_str(), now);
}

void reportLiveliness(Watched &w) {
    if (w.reader == nullptr || gLivelinessLease <= 0) return;
    DDS_LivelinessChangedStatus l = DDS_LivelinessChangedStatus_INITIALIZER;
    DDS_DataReader_get_liveliness_changed_status(w.reader, &l);
    if (l.alive_count != w.alive) say("alive %s %d", w.topic.c_str(), w.alive = l.alive_count);
    if (l.not_alive_count != w.notAlive) say("not-alive %s %d", w.topic.c_str(), w.notAlive = l.not_alive_count);
}

void reportSamples(const Watched &w) {
    DDS_StringDataReader *typed = DDS_StringDataReader_narrow(w.reader);
    DDS_StringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_StringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                  DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return;
    }
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&data); ++i) {
        if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
        const char *text = *DDS_StringSeq_get_reference(&data, i);
        if (w.bulk) {
            say("bulk %s %zu %016llx", w.topic.c_str(), std::strlen(text), hashOf(text));
        } else {
            say("sample %s %s", w.topic.c_str(), text);
        }
    }
    DDS_StringDataReader_return_loan(typed, &data, &infos);
}

// The topics of the other participants' writers that the participant
// learned of, each said once.
void reportShown(DDS_DomainParticipant *p, std::set<std::string> *said) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DomainParticipant_get_publications(p, &handles, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            DDS_PublicationBuiltinTopicData data;
            DDS_PublicationBuiltinTopicData_initialize(&data);
            if (DDS_DomainParticipant_get_publication_data(
                    p, &data, DDS_InstanceHandleSeq_get_reference(&handles, i)) == DDS_RETCODE_OK &&
                said->insert(data.topic_name).second) {
                say("shown %s", data.topic_name);
            }
            DDS_PublicationBuiltinTopicData_finalize(&data);
        }
    }
    DDS_InstanceHandleSeq_finalize(&handles);
}

// The topics of the other participants that the participant learned of
// (announced topics, which its topic built-in reader shows), each said
// once.
void reportAnnouncedTopics(DDS_DomainParticipant *p, std::set<std::string> *said) {
    const DDS_InstanceHandle_t own = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(p));
    DDS_TopicBuiltinTopicDataDataReader *topics = DDS_TopicBuiltinTopicDataDataReader_narrow(
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSTopic"));
    if (topics == nullptr) return;
    DDS_TopicBuiltinTopicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_TopicBuiltinTopicDataDataReader_read(topics, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ALIVE_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return;
    }
    for (DDS_Long i = 0; i < DDS_TopicBuiltinTopicDataSeq_get_length(&data); ++i) {
        const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
        // A topic's key begins with its participant's prefix.
        if (!info->valid_data || std::memcmp(info->instance_handle.value, own.value, 12) == 0) continue;
        const char *name = DDS_TopicBuiltinTopicDataSeq_get_reference(&data, i)->name;
        if (name != nullptr && said->insert(name).second) say("announced %s", name);
    }
    DDS_TopicBuiltinTopicDataDataReader_return_loan(topics, &data, &infos);
}

// The subjects of the participants it authenticated, each said once.
void reportAuthenticated(DDS_DomainParticipant *p, std::set<std::string> *said) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DomainParticipant_get_discovered_participants(p, &handles) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            char subject[512];
            DDS_UnsignedLong size = sizeof subject;
            if (DDS_DomainParticipant_get_discovered_participant_subject_name(
                    p, subject, &size, DDS_InstanceHandleSeq_get_reference(&handles, i)) == DDS_RETCODE_OK &&
                said->insert(subject).second) {
                say("authenticated %s", subject);
            }
        }
    }
    DDS_InstanceHandleSeq_finalize(&handles);
}

// The crypto-token messages the participant took from peers, and the
// key-exchange messages it refused, said when they changed.
void reportKeys(DDS_DomainParticipant *p, PRESSecureStatus *said) {
    PRESSecureStatus now{};
    if (!PRESParticipant_getSecureStatus(DDS_DomainParticipant_get_presentation_participantI(p), &now)) return;
    if (now.refusedKeyExchangeMessages != said->refusedKeyExchangeMessages) {
        say("refused %u", now.refusedKeyExchangeMessages);
    }
    if (now.receivedCryptoTokenMessages != said->receivedCryptoTokenMessages ||
        now.receivedEndpointTokenMessages != said->receivedEndpointTokenMessages) {
        say("keys %u %u", now.receivedCryptoTokenMessages, now.receivedEndpointTokenMessages);
    }
    if (now.receivedKeyRevisionMessages != said->receivedKeyRevisionMessages) {
        say("revisions %u", now.receivedKeyRevisionMessages);
    }
    *said = now;
}

// The kit's type, SecureMsg, as run-time type: its reader and writer.
struct KitType {
    DDS_TypeCode *string = nullptr;
    DDS_TypeCode *type = nullptr;
    DDS_DynamicDataTypeSupport *support = nullptr;
    DDS_DynamicDataReader *reader = nullptr;
    DDS_DynamicDataWriter *writer = nullptr;
    std::string readTopic;
    std::string writeTopic;
    int written = 0;
    bool matched = false;
    Clock::time_point nextWrite{};
    ~KitType() {
        if (support != nullptr) DDS_DynamicDataTypeSupport_delete(support);
        DDS_TypeCodeFactory *f = DDS_TypeCodeFactory_get_instance();
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        if (type != nullptr) DDS_TypeCodeFactory_delete_tc(f, type, &ex);
        if (string != nullptr) DDS_TypeCodeFactory_delete_tc(f, string, &ex);
    }
};

bool makeKitType(DDS_DomainParticipant *p, const Options &o, KitType *k) {
    if (o.msgRead.empty() && o.msgWrite.empty()) return true;
    DDS_TypeCodeFactory *f = DDS_TypeCodeFactory_get_instance();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    k->string = DDS_TypeCodeFactory_create_string_tc(f, 0x7FFFFFFF, &ex);
    DDS_StructMember members[] = {
        {const_cast<char *>("index"), &DDS_g_tc_ulong, DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE,
         0, DDS_BOOLEAN_FALSE},
        {const_cast<char *>("message"), k->string, DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE, 1,
         DDS_BOOLEAN_FALSE},
    };
    if (k->string == nullptr) return false;
    k->type = DDS_TypeCodeFactory_create_struct_tc_arrayI(f, "SecureMsg", DDS_EXTENSIBILITY_FINAL, members, 2, &ex);
    if (k->type == nullptr) return false;
    k->support = DDS_DynamicDataTypeSupport_new(k->type, &DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT);
    if (k->support == nullptr ||
        DDS_DynamicDataTypeSupport_register_type(k->support, p, "SecureMsg") != DDS_RETCODE_OK) {
        return false;
    }
    auto topic = [&](const std::string &name) {
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name.c_str(), &DDS_DURATION_ZERO);
        return t != nullptr ? t
                            : DDS_DomainParticipant_create_topic(p, name.c_str(), "SecureMsg", &DDS_TOPIC_QOS_DEFAULT,
                                                                 nullptr, DDS_STATUS_MASK_NONE);
    };
    if (!o.msgRead.empty()) {
        DDS_Topic *t = topic(o.msgRead);
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.depth = 100;
        k->reader = t == nullptr ? nullptr
                                 : DDS_DynamicDataReader_narrow(DDS_DomainParticipant_create_datareader(
                                       p, DDS_Topic_as_topicdescription(t), &qos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&qos);
        k->readTopic = o.msgRead;
        if (k->reader == nullptr) return false;
    }
    if (!o.msgWrite.empty()) {
        DDS_Topic *t = topic(o.msgWrite);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_DomainParticipant_get_default_datawriter_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.depth = 100;
        k->writer = t == nullptr ? nullptr
                                 : DDS_DynamicDataWriter_narrow(DDS_DomainParticipant_create_datawriter(
                                       p, t, &qos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&qos);
        k->writeTopic = o.msgWrite;
        if (k->writer == nullptr) return false;
    }
    return true;
}

void reportKitSamples(KitType &k) {
    if (k.reader == nullptr) return;
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DynamicDataReader_take(k.reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                   DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return;
    }
    for (DDS_Long i = 0; i < DDS_DynamicDataSeq_get_length(&data); ++i) {
        if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
        const DDS_DynamicData *d = DDS_DynamicDataSeq_get_reference(&data, i);
        DDS_UnsignedLong index = 0;
        char *text = nullptr;
        DDS_UnsignedLong size = 0;
        if (DDS_DynamicData_get_ulong(d, &index, "index", 0) == DDS_RETCODE_OK &&
            DDS_DynamicData_get_string(d, &text, &size, "message", 0) == DDS_RETCODE_OK) {
            say("msg %s %u %s", k.readTopic.c_str(), unsigned(index), text);
        }
        DDS_String_free(text);
    }
    DDS_DynamicDataReader_return_loan(k.reader, &data, &infos);
}

void writeKitSample(KitType &k, const Options &o) {
    if (k.writer == nullptr || k.written >= o.msgCount || Clock::now() < k.nextWrite) return;
    DDS_PublicationMatchedStatus s{};
    DDS_DataWriter_get_publication_matched_status(DDS_DynamicDataWriter_as_datawriter(k.writer), &s);
    if (s.current_count == 0) return;
    if (!k.matched) {
        k.matched = true;
        k.nextWrite = Clock::now() + std::chrono::seconds(1);
        return;
    }
    DDS_DynamicData *d = DDS_DynamicDataWriter_create_data_w_property(k.writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    if (d == nullptr) return;
    const int n = k.written + 1;
    const std::string text = o.msgText + " " + std::to_string(n);
    if (DDS_DynamicData_set_ulong(d, "index", 0, DDS_UnsignedLong(n)) == DDS_RETCODE_OK &&
        DDS_DynamicData_set_string(d, "message", 0, text.c_str()) == DDS_RETCODE_OK &&
        DDS_DynamicDataWriter_write(k.writer, d, &DDS_HANDLE_NIL) == DDS_RETCODE_OK) {
        k.written = n;
        say("wrote %s %d", k.writeTopic.c_str(), n);
    }
    DDS_DynamicDataWriter_delete_data(k.writer, d);
    k.nextWrite = Clock::now() + std::chrono::milliseconds(250);
}

bool stdinClosed() {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return false;
    char c = 0;
    return read(0, &c, 1) <= 0;
}

int run(const Options &o, DDS_DomainParticipant *p) {
    if (DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME) != DDS_RETCODE_OK) return 3;
    std::vector<Watched> watched;
    for (const std::string &topic : o.reads) watched.push_back(Watched{topic, reader(p, topic), nullptr, 0});
    for (const std::string &topic : o.writes) watched.push_back(Watched{topic, nullptr, writer(p, topic), 0});
    for (const std::string &topic : o.bulkReads)
        watched.push_back(Watched{topic, reader(p, topic, true), nullptr, 0, true});
    for (const Watched &w : watched) {
        if (w.reader == nullptr && w.writer == nullptr) {
            say("no endpoint");
            return 4;
        }
    }
    KitType kit;
    if (!makeKitType(p, o, &kit)) {
        say("no endpoint");
        return 4;
    }
    say("ready");
    std::set<std::string> shown;
    std::set<std::string> announced;
    std::set<std::string> authenticated;
    PRESSecureStatus keys{};
    const Clock::time_point end = Clock::now() + std::chrono::seconds(o.seconds);
    while (Clock::now() < end && !stdinClosed()) {
        for (Watched &w : watched) {
            reportMatches(w);
            reportLiveliness(w);
            if (w.reader != nullptr) reportSamples(w);
        }
        reportKitSamples(kit);
        writeKitSample(kit, o);
        reportShown(p, &shown);
        reportAnnouncedTopics(p, &announced);
        if (!o.documents.empty()) {
            reportAuthenticated(p, &authenticated);
            reportKeys(p, &keys);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const Options o = parse(argc, argv);
    gLivelinessLease = o.livelinessLease;
    DDS_DomainParticipant *p = participant(o);
    if (p == nullptr) {
        say("no participant");
        return 2;
    }
    const int rc = run(o, p);
    DDS_DomainParticipant_delete_contained_entities(p);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
    DDS_DomainParticipantFactory_finalize_instance();
    return rc;
}
