// Writer-history plug-ins registered with a participant by name: the
// arguments checked, the memory plug-in every participant has, a name that
// registers once, and writers that keep their samples in the plug-in their
// property names (live readers and late durable readers served through
// it), or fail to be created when no plug-in has that name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_writer_history_plugin.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

constexpr const char *kMemoryPlugin = "dds.data_writer.history.memory_plugin";
constexpr const char *kPluginNameProperty = "dds.data_writer.history.plugin_name";

// A plug-in over the memory plug-in's operations that counts what the
// writers ask of it; createFails makes it refuse every history.
struct CountingPlugin {
    // The address of this member is what gets registered and what a lookup returns, so the object
    // has to outlive the histories made through it.
    PRESWriterHistoryPlugin table{};
    int created = 0;
    int destroyed = 0;
    int added = 0;
    int replayed = 0;  // samples visited
    bool createFails = false;

    CountingPlugin() {
        table.createHistory = create;
        table.destroyHistory = destroy;
        table.addSample = add;
        table.forEachSample = forEach;
        // The operations are static functions that receive just the table, so this pointer is
        // their way back to the counters. A copied CountingPlugin would still point at the
        // original, so it is used in place.
        table.pluginData = this;
    }
    static CountingPlugin &of(PRESWriterHistoryPlugin *self) {
        return *static_cast<CountingPlugin *>(self->pluginData);
    }
    static PRESWriterHistoryPlugin *memory() { return PRESWriterHistoryMemoryPlugin_get(); }

    static PRESWriterHistory *create(PRESWriterHistoryPlugin *self, const PRESWriterHistorySettings *settings) {
        CountingPlugin &c = of(self);
        // A refusal leaves before the count, so created holds the number of requests passed on to
        // the memory plug-in.
        if (c.createFails) return nullptr;
        ++c.created;
        // The memory plug-in gets itself as self, not the counting table. The history it returns
        // is its own, which is why destroy, add and forEach hand it back to the memory plug-in
        // unchanged.
        return memory()->createHistory(memory(), settings);
    }
    static void destroy(PRESWriterHistoryPlugin *self, PRESWriterHistory *history) {
        ++of(self).destroyed;
        memory()->destroyHistory(memory(), history);
    }
    static int add(PRESWriterHistoryPlugin *self, PRESWriterHistory *history, PRESWriterHistoryInstance *instance,
                   PRESWriterHistorySample *sample, const ZUVNtpTime *now) {
        ++of(self).added;
        return memory()->addSample(memory(), history, instance, sample, now);
    }
    static void forEach(PRESWriterHistoryPlugin *self, PRESWriterHistory *history, const ZUVNtpTime *now,
                        PRESWriterHistorySampleVisitor visit, void *context) {
        // Carries the writer's visitor and context through the single context pointer of
        // forEachSample. The lambda below captures nothing, as it must to convert to a plain
        // function pointer, so what it needs travels in this struct on the stack.
        struct Counted {
            CountingPlugin *plugin;
            PRESWriterHistorySampleVisitor visit;
            void *context;
        } counted{&of(self), visit, context};
        memory()->forEachSample(
            memory(), history, now,
            [](void *c, PRESWriterHistorySample *s) {
                auto *k = static_cast<Counted *>(c);
                ++k->plugin->replayed;
                EXPECT_GT(PRESWriterHistorySample_getSequenceNumber(s), 0);
                k->visit(k->context, s);
            },
            &counted);
    }
};

class WriterHistoryPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        topic = DDS_DomainParticipant_create_topic(participant, "History", DDS_KeyedOctetsTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        ASSERT_NE(subscriber, nullptr);
        ASSERT_NE(topic, nullptr);
    }
    void TearDown() override {
        // Children go first, then the participant, then the factory instance. A test may have
        // deleted the contained entities already, so this call has to succeed with nothing left to
        // delete.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A reliable TRANSIENT_LOCAL keep-all writer naming the plug-in (none
    // named when null).
    DDS_KeyedOctetsDataWriter *writerNaming(const char *pluginName) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        if (pluginName != nullptr) {
            DDS_PropertyQosPolicyHelper_add_property(&qos.property, kPluginNameProperty, pluginName, DDS_BOOLEAN_FALSE);
        }
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Finalized on success and failure alike, before the result is looked at. A null writer is
        // passed on as null, which the failure tests expect.
        DDS_DataWriterQos_finalize(&qos);
        return w != nullptr ? DDS_KeyedOctetsDataWriter_narrow(w) : nullptr;
    }

    // Asks for the same reliability, durability and history as writerNaming offers. Durability has
    // to be transient-local on the reader too, or a reader created after the writes would not be
    // sent the earlier samples; keep-all leaves a, b and c in the reader until they are taken.
    DDS_KeyedOctetsDataReader *durableReader() {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r != nullptr ? DDS_KeyedOctetsDataReader_narrow(r) : nullptr;
    }

    // Writes one sample per key with a one-octet payload, since just the keys are compared later.
    // The ASSERT needs a void function and returns from this one alone; the caller goes on to its
    // own checks.
    static void writeKeys(DDS_KeyedOctetsDataWriter *writer, const std::vector<std::string> &keys) {
        const DDS_Octet payload[] = {7};
        for (const std::string &k : keys) {
            ASSERT_EQ(DDS_KeyedOctetsDataWriter_write_octets_w_key(writer, k.c_str(), payload, 1, &DDS_HANDLE_NIL),
                      DDS_RETCODE_OK);
        }
    }

    // Takes once without waiting, so the samples have to be in the reader already. A take that is
    // not OK, such as one that finds no data, gives an empty list.
    static std::vector<std::string> takenKeys(DDS_KeyedOctetsDataReader *reader) {
        std::vector<std::string> keys;
        DDS_KeyedOctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedOctetsDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return keys;
        }
        for (DDS_Long i = 0; i < DDS_KeyedOctetsSeq_get_length(&data); ++i) {
            // Entries without valid data report a state change of an instance and carry no sample,
            // so their key is not read.
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                // Copied into a std::string, because the loaned sequence goes back to the reader
                // before the keys are returned.
                keys.push_back(DDS_KeyedOctetsSeq_get_reference(&data, i)->key);
            }
        }
        EXPECT_EQ(DDS_KeyedOctetsDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return keys;
    }

    // A writer of the plug-in: a live reader gets its samples, and a
    // reader created afterwards gets them from the history.
    void expectServedBy(const char *pluginName) {
        // Created before the writer, so this reader is there when the samples are written and does
        // not depend on a replay.
        DDS_KeyedOctetsDataReader *live = durableReader();
        DDS_KeyedOctetsDataWriter *writer = writerNaming(pluginName);
        ASSERT_NE(live, nullptr);
        ASSERT_NE(writer, nullptr);
        writeKeys(writer, {"a", "b", "c"});
        EXPECT_EQ(takenKeys(live), (std::vector<std::string>{"a", "b", "c"}));
        // This reader did not exist during the writes. It can get a, b and c from the writer's
        // history alone, with the writer still alive.
        DDS_KeyedOctetsDataReader *late = durableReader();
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(takenKeys(late), (std::vector<std::string>{"a", "b", "c"}));
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_Topic *topic = nullptr;
};

TEST_F(WriterHistoryPluginTest, MissingArgumentsAreRefusedAndNamed) {
    CountingPlugin plugin;
    // The last case leaves out the three arguments at once, and the participant has to be named in
    // the log.
    struct Case {
        bool withParticipant;
        PRESWriterHistoryPlugin *plugin;
        const char *name;
        const char *message;
    } cases[] = {
        {false, &plugin.table, "x", "participant_in must be non-NULL"},
        {true, nullptr, "x", "wh_plugin_in must be non-NULL"},
        {true, &plugin.table, nullptr, "name_in must be non-NULL"},
        {false, nullptr, nullptr, "participant_in must be non-NULL"},
    };
    for (const Case &c : cases) {
        // A fresh capture per case, so a message logged for an earlier case cannot satisfy this
        // one.
        qolvtest::LogCapture log;
        EXPECT_FALSE(QOLV_WriterHistory_PluginSupport_register_plugin(c.withParticipant ? participant : nullptr,
                                                                      c.plugin, c.name))
            << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    struct Lookup {
        bool withParticipant;
        const char *name;
        const char *message;
    } lookups[] = {
        {false, kMemoryPlugin, "participant_in must be non-NULL"},
        {true, nullptr, "name_in must be non-NULL"},
    };
    for (const Lookup &l : lookups) {
        qolvtest::LogCapture log;
        EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(l.withParticipant ? participant : nullptr, l.name),
                  nullptr);
        EXPECT_TRUE(log.contains(l.message)) << l.message;
    }
    // With both arguments present, an unknown name is an ordinary miss: null.
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, "x"), nullptr);
}

TEST_F(WriterHistoryPluginTest, EveryParticipantHasTheMemoryPluginAndANameRegistersOnce) {
    // Compared by address: the participant holds the shared memory plug-in itself, not a copy.
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, kMemoryPlugin),
              PRESWriterHistoryMemoryPlugin_get());
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, "my.history"), nullptr);

    CountingPlugin plugin;
    EXPECT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(participant, &plugin.table, "my.history"));
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, "my.history"), &plugin.table);

    // Neither a second plug-in nor the memory plug-in takes a name again.
    CountingPlugin other;
    for (const char *name : {"my.history", kMemoryPlugin}) {
        qolvtest::LogCapture log;
        EXPECT_FALSE(QOLV_WriterHistory_PluginSupport_register_plugin(participant, &other.table, name)) << name;
        EXPECT_TRUE(log.contains(std::string("!install history plugin name = ") + name)) << name;
    }
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, "my.history"), &plugin.table);
    EXPECT_EQ(QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, kMemoryPlugin),
              PRESWriterHistoryMemoryPlugin_get());

    // The core says why.
    int reason = ZUV_RESULT_OK;
    // The core call returns 0 for failure and gives the cause through reason. A name in use is a
    // precondition failure, while a null plug-in under the free name "third" is a bad parameter.
    EXPECT_EQ(
        PRESPsService_registerWriterHistoryPlugin(DDS_DomainParticipant_get_publish_subscribe_serviceI(participant),
                                                  &reason, "my.history", &other.table, nullptr),
        0);
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    reason = ZUV_RESULT_OK;
    EXPECT_EQ(
        PRESPsService_registerWriterHistoryPlugin(DDS_DomainParticipant_get_publish_subscribe_serviceI(participant),
                                                  &reason, "third", nullptr, nullptr),
        0);
    EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER);
    EXPECT_EQ(PRESPsService_getWriterHistoryPlugin(nullptr, kMemoryPlugin, nullptr), nullptr);
}

TEST_F(WriterHistoryPluginTest, TheMemoryPluginUnderAnotherNameServesAWriterNamingIt) {
    // A name may be taken once, but one plug-in may have several names: here the memory plug-in is
    // registered a second time.
    ASSERT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(
        participant, QOLV_WriterHistory_PluginSupport_lookup_plugin(participant, kMemoryPlugin), "my.history"));
    expectServedBy("my.history");
}

TEST_F(WriterHistoryPluginTest, TheMemoryPluginNamedServesAWriter) { expectServedBy(kMemoryPlugin); }

TEST_F(WriterHistoryPluginTest, AWriterKeepsItsSamplesThroughThePluginItNames) {
    CountingPlugin plugin;
    ASSERT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(participant, &plugin.table, "counting.history"));
    // Created after the registration, to show that registering a plug-in does not move writers
    // that do not name it.
    DDS_KeyedOctetsDataWriter *unnamed = writerNaming(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(plugin.created, 0);

    expectServedBy("counting.history");
    EXPECT_EQ(plugin.created, 1);
    EXPECT_EQ(plugin.added, 3);
    // The late reader's replay visited a, b and c once, which makes 3. Had the live reader been
    // served by a replay as well, the count would be higher.
    EXPECT_EQ(plugin.replayed, 3);

    // The writer that did not name it kept its samples elsewhere.
    writeKeys(unnamed, {"d"});
    EXPECT_EQ(plugin.added, 3);
    // Deleted here instead of in TearDown, because plugin is a local: the writer's history has to
    // be destroyed through it while it still exists.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(plugin.destroyed, 1);
}

TEST_F(WriterHistoryPluginTest, AWriterFailsWhenItsPluginIsUnknownOrMakesNoHistory) {
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(writerNaming("no.such.history"), nullptr);
        EXPECT_TRUE(log.contains("!install history plugin name = no.such.history"));
    }
    CountingPlugin refusing;
    // create reads the flag when a writer is made, so it has to be set before writerNaming below.
    refusing.createFails = true;
    ASSERT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(participant, &refusing.table, "refusing.history"));
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(writerNaming("refusing.history"), nullptr);
    }
    // No history was made, so the failed writer must not ask the plug-in to destroy one.
    EXPECT_EQ(refusing.destroyed, 0);
    // The publisher is left as it was: a writer of the memory plug-in is
    // made and works.
    expectServedBy(nullptr);
}

}  // namespace
