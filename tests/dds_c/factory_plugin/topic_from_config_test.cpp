// Topics created from the topic elements of participant configurations:
// the type registered through the application's type support, a built-in
// type or a type the document defines; the creation table a binding
// installs and what it must supply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_factory_plugin.h"
#include "keyed_test_type.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

// PL::P refers to D::Dom, which is how its topic Typed can use HelloType, registered in the domain
// for the struct Hello. Greeting has neither a kind nor a type_ref, so its type has to come from a
// type support the application registers. The topic Hello uses Greeting and has nothing to do with
// the struct of the same name.
const std::string kTopicsDocument =
    "<dds><types><struct name=\"Hello\"><member name=\"x\" type=\"long\"/></struct></types>"
    "<domain_library name=\"D\"><domain name=\"Dom\" domain_id=\"0\">"
    "<register_type name=\"HelloType\" type_ref=\"Hello\"/>"
    "<topic name=\"DomainTopic\" register_type_ref=\"HelloType\"/></domain></domain_library>"
    "<domain_participant_library name=\"PL\"><domain_participant name=\"P\" domain_ref=\"D::Dom\">"
    "<register_type name=\"Greeting\"/>"
    "<topic name=\"Hello\" register_type_ref=\"Greeting\"><topic_qos><deadline><period><sec>5</sec>"
    "<nanosec>0</nanosec></period></deadline></topic_qos></topic>"
    "<register_type name=\"Str\" kind=\"builtin.string\"/>"
    "<topic name=\"Strings\" register_type_ref=\"Str\"/>"
    "<topic name=\"Named\" register_type_ref=\"Str\"><registered_name>Renamed</registered_name></topic>"
    "<register_type name=\"UserKind\" kind=\"userGenerated\"/>"
    "<topic name=\"UserTopic\" register_type_ref=\"UserKind\"/>"
    "<topic name=\"Typed\" register_type_ref=\"HelloType\"/>"
    "<publisher name=\"Pub\"/>"
    "</domain_participant></domain_participant_library></dds>";

// What the application's register-type function was called with.
struct Call {
    DDS_DomainParticipant *participant;
    std::string type_name;
};
// Global because the registration function is a plain function pointer without a user argument. It
// outlives each test, so SetUp empties it.
std::vector<Call> g_calls;

DDS_ReturnCode_t registerKeyed(DDS_DomainParticipant *participant, const char *type_name) {
    // The call is recorded before the registration is tried, so a failed registration counts too.
    g_calls.push_back({participant, type_name});
    PRESTypePlugin *plugin = QolvTestKeyedPlugin_new();
    // The result is held in rc because the plugin is deleted before returning, whether or not the
    // registration succeeded.
    const DDS_ReturnCode_t rc = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    QolvTestKeyedPlugin_delete(plugin);
    return rc;
}

class TopicFromConfig : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // With the environment, resource and user profiles ignored, files on the machine running
        // the test cannot add elements or QoS to the document set below.
        qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
        DDS_StringSeq_addElement(&qos.profile.string_profile, kTopicsDocument.c_str());
        // The factory must be given the QoS before it is finalized, since finalizing releases the
        // string sequence that holds the document.
        ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
    }
    // The order matters: a participant that still contains entities cannot be deleted, and the
    // factory instance can only be finalized once no participant is left.
    void TearDown() override {
        for (DDS_DomainParticipant *p : participants) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Each participant made here is remembered, so TearDown deletes it and tests need no clean-up
    // of their own. A failed creation is reported without ending the test and is not remembered;
    // the caller gets the null.
    DDS_DomainParticipant *newParticipant() {
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(p, nullptr);
        if (p != nullptr) participants.push_back(p);
        return p;
    }
    void deleteParticipant(DDS_DomainParticipant *p) {
        // Taken off the list first, otherwise TearDown would delete the same participant a second
        // time.
        std::erase(participants, p);
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
    static std::string typeOf(DDS_Topic *topic) {
        return DDS_TopicDescription_get_type_name(DDS_Topic_as_topicdescription(topic));
    }
    static std::string nameOf(DDS_Topic *topic) {
        return DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic));
    }

    // As a member it exists before SetUp runs and until after TearDown, so it spans the whole life
    // of the factory instance.
    qolvtest::ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> participants;
};

TEST_F(TopicFromConfig, TheApplicationsTypeSupportRegistersTheTypeOncePerParticipant) {
    // The type support is keyed by the name of the register_type element, Greeting, not by the
    // topic's name. It has to be in place before the topic is asked for, because that request
    // triggers the registration.
    ASSERT_EQ(DDS_DomainParticipantFactory_register_type_support(factory, registerKeyed, "Greeting"), DDS_RETCODE_OK);
    DDS_DomainParticipant *p = newParticipant();
    DDS_Topic *topic = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Hello");
    ASSERT_NE(topic, nullptr);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].participant, p);
    EXPECT_EQ(g_calls[0].type_name, "Greeting");
    EXPECT_EQ(nameOf(topic), "Hello");
    EXPECT_EQ(typeOf(topic), "Greeting");
    DDS_TopicQos qos;
    DDS_TopicQos_initialize(&qos);
    ASSERT_EQ(DDS_Topic_get_qos(topic, &qos), DDS_RETCODE_OK);
    // The 5 seconds stand in the topic_qos of the document, so they show that the topic element's
    // own QoS reached the topic.
    EXPECT_EQ(qos.deadline.period.sec, 5);
    DDS_TopicQos_finalize(&qos);

    // Asking again on the same participant returns the existing topic, and the type is not
    // registered again: the count stays at 1.
    EXPECT_EQ(DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Hello"), topic);
    EXPECT_EQ(g_calls.size(), 1u);

    // A type registration belongs to one participant, so the second participant needs its own call
    // and the count goes to 2.
    DDS_DomainParticipant *other = newParticipant();
    EXPECT_NE(DDS_DomainParticipant_create_topic_from_config(other, "PL::P::Hello"), nullptr);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].participant, other);

    qolvtest::LogCapture log;
    // A name takes one type support only; a second one is refused even with the identical
    // function.
    EXPECT_EQ(DDS_DomainParticipantFactory_register_type_support(factory, registerKeyed, "Greeting"),
              DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("already exists for registered type name \"Greeting\""));
}

TEST_F(TopicFromConfig, BuiltinTypesAreRegisteredAlready) {
    DDS_DomainParticipant *p = newParticipant();
    DDS_Topic *strings = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Strings");
    ASSERT_NE(strings, nullptr);
    // The topic reports the built-in type's own name; Str is only the label by which the
    // document's topics refer to it.
    EXPECT_EQ(typeOf(strings), "DDS::String");
    DDS_Topic *named = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Named");
    ASSERT_NE(named, nullptr);
    // The registered_name element replaces the element's name: the topic is looked up in the
    // document as Named but is created as Renamed.
    EXPECT_EQ(nameOf(named), "Renamed");
    EXPECT_EQ(typeOf(named), "DDS::String");
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TopicFromConfig, NamesOfOtherElementsGiveNoTopic) {
    DDS_DomainParticipant *p = newParticipant();
    // In turn: a publisher, a topic that belongs to a domain and not to a participant, a name that
    // matches no element, and the participant element itself.
    for (const char *name : {"PL::P::Pub", "D::Dom::DomainTopic", "PL::P::Nothing", "PL::P"}) {
        SCOPED_TRACE(name);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_create_topic_from_config(p, name), nullptr);
        // The capture is new for each name, so every refusal has to log something of its own.
        EXPECT_GT(log.size(), 0u);
    }
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_create_topic_from_config(nullptr, "PL::P::Hello"), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_create_topic_from_config(p, nullptr), nullptr);
}

// UserKind is marked userGenerated and no type support is registered for it in this test, so there
// is nothing to register the type with.
TEST_F(TopicFromConfig, ATypeNobodyRegistersFailsTheTopic) {
    DDS_DomainParticipant *p = newParticipant();
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_create_topic_from_config(p, "PL::P::UserTopic"), nullptr);
    EXPECT_TRUE(log.contains("failed to get type definition for XML <register_type name=\"UserKind\">"));
    // The failure must not leave a half-made topic behind in the participant.
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, "UserTopic"), nullptr);
}

// ---- the creation table -----------------------------------------------------------------

int g_created_topics = 0;
// Raised when testDynamicProxy makes a proxy and lowered by forgetProxy when one is deleted, so it
// gives the number of proxies alive at that moment.
int g_live_proxies = 0;
std::vector<std::string> g_dynamic_types;

DDS_Topic *countingCreateTopic(DDS_DomainParticipant *participant, const char *topic_name, const char *type_name,
                               const DDS_TopicQos *qos, void *listener, DDS_StatusMask mask) {
    // Counts, then passes everything on to the C implementation, so the caller still gets a real
    // topic.
    ++g_created_topics;
    return DDS_FactoryPluginSupportC_createTopic(participant, topic_name, type_name, qos, listener, mask);
}

// Adapts registerKeyed to the proxy's callback, which has an extra user data argument that is not
// needed here. Registrations through a proxy therefore show up in g_calls as well.
DDS_ReturnCode_t proxyRegistersKeyed(DDS_DomainParticipant *participant, const char *type_name, void *) {
    return registerKeyed(participant, type_name);
}

void forgetProxy(void *) { --g_live_proxies; }

// Stands in for a binding's DynamicData proxy: notes the type it is made
// for and registers the test type.
DDS_ProxyTypeSupport *testDynamicProxy(const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // This is the name inside the type code, Hello for the test document, and not the registered
    // name HelloType, which only arrives later through registerType.
    g_dynamic_types.push_back(DDS_TypeCode_name(type, &ex));
    DDS_ProxyTypeSupport *proxy = DDS_ProxyTypeSupport_new();
    proxy->registerType = proxyRegistersKeyed;
    // Hooking the deletion of the user data is what lets a test see when the proxy goes. The
    // pointer set below is never read by the callbacks, as the counter is global.
    proxy->deleteUserData = forgetProxy;
    proxy->userData = &g_live_proxies;
    ++g_live_proxies;
    return proxy;
}

// The initialiser is positional, so the entries must stay in the order of the struct's fields. The
// table is returned by value, so a test can change its copy without affecting another.
DDS_FactoryPluginSupport cDefaults() {
    return {DDS_FactoryPluginSupportC_createParticipant,
            DDS_FactoryPluginSupportC_deleteParticipant,
            DDS_FactoryPluginSupportC_createPublisher,
            DDS_FactoryPluginSupportC_getImplicitPublisher,
            DDS_FactoryPluginSupportC_createSubscriber,
            DDS_FactoryPluginSupportC_getImplicitSubscriber,
            DDS_FactoryPluginSupportC_createTopic,
            DDS_FactoryPluginSupportC_createContentFilteredTopic,
            DDS_FactoryPluginSupportC_createDatawriter,
            DDS_FactoryPluginSupportC_createDatareader,
            DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport,
            DDS_FactoryPluginSupportC_createUserProxyTypeSupport};
}

class CreationTable : public TopicFromConfig {
protected:
    void SetUp() override {
        // The base class sets up the factory and its document first. The counters below are
        // globals that survive from test to test, so they start again at zero here.
        TopicFromConfig::SetUp();
        g_created_topics = 0;
        g_live_proxies = 0;
        g_dynamic_types.clear();
    }
};

struct TableCase {
    const char *what;
    // A plain function pointer is enough because the lambdas in the case list capture nothing.
    void (*edit)(DDS_FactoryPluginSupport *);
    // The two flags say whether a missing user proxy creator or a missing DynamicData proxy
    // creator may be filled with a default.
    DDS_Boolean allow_user;
    DDS_Boolean allow_dynamic;
    const char *refusal;  // null when accepted
};

TEST_F(CreationTable, IncompleteTablesAreRefused) {
    // The first row allows both defaults and is still refused: the allowances cover the proxy
    // creators, not the other entries. The next two rows each drop one proxy creator and withhold
    // just the matching allowance. The last row shows that a full table needs neither.
    const std::vector<TableCase> cases = {
        {"no createSubscriber", [](DDS_FactoryPluginSupport *t) { t->createSubscriber = nullptr; }, DDS_BOOLEAN_TRUE,
         DDS_BOOLEAN_TRUE, "FactoryPluginSupport. Incomplete implementation"},
        {"no user proxy creator", [](DDS_FactoryPluginSupport *t) { t->createUserProxyTypeSupport = nullptr; },
         DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE, "FactoryPluginSupport: createUserProxyTypeSupport not specified"},
        {"no DynamicData proxy creator",
         [](DDS_FactoryPluginSupport *t) { t->createDynamicDataProxyTypeSupport = nullptr; }, DDS_BOOLEAN_TRUE,
         DDS_BOOLEAN_FALSE, "FactoryPluginSupport: createDynamicDataProxyTypeSupport not specified"},
        {"complete", [](DDS_FactoryPluginSupport *) {}, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, nullptr},
    };
    for (const TableCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a fresh table, so a field cleared in one row is back in the next.
        DDS_FactoryPluginSupport table = cDefaults();
        c.edit(&table);
        qolvtest::LogCapture log;
        const DDS_ReturnCode_t rc = DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI(
            factory, &table, c.allow_user, c.allow_dynamic);
        EXPECT_EQ(rc, c.refusal != nullptr ? DDS_RETCODE_ERROR : DDS_RETCODE_OK);
        if (c.refusal != nullptr) {
            EXPECT_TRUE(log.contains(c.refusal));
        }
    }
    qolvtest::LogCapture log;
    // A null table is told apart from an incomplete one: it gives BAD_PARAMETER where the
    // incomplete ones gave ERROR.
    EXPECT_EQ(DDS_DomainParticipantFactory_set_factory_plugin_supportI(factory, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(CreationTable, MissingProxyCreatorsTakeTheDefaultsWhenAllowed) {
    DDS_FactoryPluginSupport table = cDefaults();
    table.createUserProxyTypeSupport = nullptr;
    table.createDynamicDataProxyTypeSupport = nullptr;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI(factory, &table, DDS_BOOLEAN_TRUE,
                                                                                DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    // The call writes the defaults into the caller's own table. The user proxy becomes one that
    // does nothing, while the DynamicData proxy becomes the regular C one.
    EXPECT_EQ(table.createUserProxyTypeSupport, DDS_ProxyTypeSupport_create_noop_proxy_typesupport);
    EXPECT_EQ(table.createDynamicDataProxyTypeSupport, DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport);

    // The application registered the type itself: the topic is made without
    // a registration by the plug-in.
    DDS_DomainParticipant *p = newParticipant();
    // This direct call accounts for the one entry in g_calls checked at the end; a registration by
    // the plug-in through registerKeyed would make it two.
    ASSERT_EQ(registerKeyed(p, "UserKind"), DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::UserTopic");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(typeOf(topic), "UserKind");
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(CreationTable, TheInstalledTableCreatesTheTopics) {
    DDS_FactoryPluginSupport table = cDefaults();
    table.createTopic = countingCreateTopic;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_factory_plugin_supportI(factory, &table), DDS_RETCODE_OK);
    DDS_DomainParticipant *p = newParticipant();
    // A built-in type needs no proxy, so createTopic is the only replaced entry involved, and one
    // request gives a count of one.
    EXPECT_NE(DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Strings"), nullptr);
    EXPECT_EQ(g_created_topics, 1);
}

TEST_F(CreationTable, DocumentTypesGetOneProxyPerParticipantThatGoesWithIt) {
    DDS_FactoryPluginSupport table = cDefaults();
    table.createDynamicDataProxyTypeSupport = testDynamicProxy;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_factory_plugin_supportI(factory, &table), DDS_RETCODE_OK);
    DDS_DomainParticipant *first = newParticipant();
    DDS_DomainParticipant *second = newParticipant();
    // The first participant comes round twice on purpose. Three requests lead to only two proxies
    // and two registrations, because the third finds the type already registered.
    for (DDS_DomainParticipant *p : {first, second, first}) {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Typed");
        ASSERT_NE(topic, nullptr);
        EXPECT_EQ(typeOf(topic), "HelloType");
    }
    EXPECT_EQ(g_dynamic_types, (std::vector<std::string>{"Hello", "Hello"}));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].participant, first);
    EXPECT_EQ(g_calls[1].participant, second);
    EXPECT_EQ(g_live_proxies, 2);

    // Deleting the participant must also delete its proxy, which takes the live count from 2 to 1.
    // The proxy of the second participant is untouched.
    deleteParticipant(first);
    EXPECT_EQ(g_live_proxies, 1);
    DDS_DomainParticipant *third = newParticipant();
    EXPECT_NE(DDS_DomainParticipant_create_topic_from_config(third, "PL::P::Typed"), nullptr);
    // A new participant cannot reuse an earlier proxy. The list of types made so far grows to 3,
    // while the live count returns to 2, for the second and third participants.
    EXPECT_EQ(g_dynamic_types.size(), 3u);
    EXPECT_EQ(g_live_proxies, 2);

    // A participant's record of the name stands in the way of a type
    // support for every participant.
    qolvtest::LogCapture log;
    // No type support was ever registered under HelloType, so the refusal can only come from the
    // participants that already use the name.
    EXPECT_EQ(DDS_DomainParticipantFactory_register_type_support(factory, registerKeyed, "HelloType"),
              DDS_RETCODE_ERROR);
}

TEST_F(TopicFromConfig, DocumentTypesRegisterThroughDynamicDataAndOutliveTheDocument) {
    DDS_DomainParticipant *p = newParticipant();
    DDS_Topic *topic = DDS_DomainParticipant_create_topic_from_config(p, "PL::P::Typed");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(typeOf(topic), "HelloType");
    // The table is left at its defaults here, so the type is registered by the C DynamicData
    // support and the test's own function is not called.
    EXPECT_TRUE(g_calls.empty());
    // The first pass ends by unloading the profiles, and the second fetches the type code again
    // and repeats the checks. They hold only if the participant does not depend on the loaded
    // document.
    for (bool unloaded : {false, true}) {
        SCOPED_TRACE(unloaded ? "after unloading" : "loaded");
        DDS_TypeCode *type = DDS_DomainParticipant_get_typecode(p, "HelloType");
        ASSERT_NE(type, nullptr);
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        EXPECT_STREQ(DDS_TypeCode_name(type, &ex), "Hello");
        EXPECT_STREQ(DDS_TypeCode_member_name(type, 0, &ex), "x");
        if (!unloaded) {
            ASSERT_EQ(DDS_DomainParticipantFactory_unload_profiles(factory), DDS_RETCODE_OK);
        }
    }
    // Its samples travel as DynamicData.
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(publisher, nullptr);
    // Narrowing gives null for a writer of another type, so the check below also proves that the
    // topic's writer is a DynamicData one.
    DDS_DynamicDataWriter *writer = DDS_DynamicDataWriter_narrow(
        DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(writer, nullptr);
    DDS_DynamicData *sample = DDS_DynamicDataWriter_create_data_w_property(writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(DDS_DynamicData_set_long(sample, "x", 0, 3), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicDataWriter_write(writer, sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // A sample created through the writer is handed back to that writer once it has been written.
    EXPECT_TRUE(DDS_DynamicDataWriter_delete_data(writer, sample));
}

}  // namespace
