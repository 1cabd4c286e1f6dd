// The participant factory's profiles: when they load, what the documents'
// defaults change, the default participant QoS, and the XML element and
// participant operations that go through the factory.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_factory_profiles.h"
#include "domain/qos_provider.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

using qolvtest::ProfileSandbox;

class FactoryProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }

    // Sets the factory QoS with only the profile sources given.
    DDS_ReturnCode_t useSources(std::initializer_list<const char *> urls, bool autoenable = true) {
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_StringSeq_set_length(&qos.profile.url_profile, 0);
        for (const char *url : urls) DDS_StringSeq_addElement(&qos.profile.url_profile, url);
        qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        qos.entity_factory.autoenable_created_entities = autoenable ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        const DDS_ReturnCode_t rc = DDS_DomainParticipantFactory_set_qos(factory, &qos);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
        return rc;
    }
    bool autoenable() {
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        DDS_DomainParticipantFactory_get_qos(factory, &qos);
        const bool value = qos.entity_factory.autoenable_created_entities != 0;
        DDS_DomainParticipantFactoryQos_finalize(&qos);
        return value;
    }
    DDS_Long defaultMaxPartitions() {
        DDS_DomainParticipantQos qos;
        DDS_DomainParticipantQos_initialize(&qos);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos), DDS_RETCODE_OK);
        const DDS_Long value = qos.resource_limits.max_partitions;
        DDS_DomainParticipantQos_finalize(&qos);
        return value;
    }

    ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = nullptr;
};

const char *const kFactoryDefaults =
    "<dds><qos_library name=\"F\"><qos_profile name=\"Factory\" is_default_participant_factory_profile=\"true\">"
    "<participant_factory_qos><entity_factory><autoenable_created_entities>false</autoenable_created_entities>"
    "</entity_factory></participant_factory_qos></qos_profile></qos_library></dds>";

TEST_F(FactoryProfiles, FactorySettingsApplyAgainOnlyWhenTheSourcesChange) {
    sandbox.write("factory.xml", kFactoryDefaults);
    ASSERT_EQ(useSources({"file://factory.xml"}), DDS_RETCODE_OK);
    EXPECT_FALSE(autoenable());

    // Only entity_factory changes: every source is read again (a profile
    // added to the file is found) but the documents' settings stay out.
    sandbox.write("factory.xml",
                  std::string(kFactoryDefaults)
                      .insert(std::string(kFactoryDefaults).find("</qos_library>"), "<qos_profile name=\"Added\"/>"));
    ASSERT_EQ(useSources({"file://factory.xml"}, true), DDS_RETCODE_OK);
    EXPECT_TRUE(autoenable());
    EXPECT_NE(DDS_DomainParticipantFactory_lookup_objectI(factory, "F", "Added"), nullptr);

    // load_profiles does nothing while loaded; reload re-applies.
    EXPECT_EQ(DDS_DomainParticipantFactory_load_profiles(factory), DDS_RETCODE_OK);
    EXPECT_TRUE(autoenable());
    EXPECT_EQ(DDS_DomainParticipantFactory_reload_profiles(factory), DDS_RETCODE_OK);
    EXPECT_FALSE(autoenable());
    ASSERT_EQ(useSources({}), DDS_RETCODE_OK);
}

TEST_F(FactoryProfiles, DocumentDefaultParticipantQosAndDefaultNames) {
    sandbox.write("p.xml",
                  "<dds><qos_library name=\"L\"><qos_profile name=\"D\" is_default_qos=\"true\"><participant_qos>"
                  "<resource_limits><max_partitions>9</max_partitions></resource_limits></participant_qos>"
                  "</qos_profile><topic_qos name=\"t\"/></qos_library></dds>");
    ASSERT_EQ(useSources({"file://p.xml"}), DDS_RETCODE_OK);
    EXPECT_EQ(defaultMaxPartitions(), 9);
    EXPECT_STREQ(DDS_DomainParticipantFactory_get_default_library(factory), "L");

    // The exported default stands for a fresh default with the system's
    // properties, not a copy of the constant.
    ASSERT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos(factory, &DDS_PARTICIPANT_QOS_DEFAULT),
              DDS_RETCODE_OK);
    DDS_DomainParticipantQos stored, fresh;
    DDS_DomainParticipantQos_initialize(&stored);
    DDS_DomainParticipantQos_initialize(&fresh);
    DDS_DomainParticipantQos_get_defaultI(&fresh);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &stored), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&stored, &fresh));
    EXPECT_GT(DDS_PropertyQosPolicyHelper_get_number_of_properties(&stored.property), 0);
    DDS_DomainParticipantQos_finalize(&stored);
    DDS_DomainParticipantQos_finalize(&fresh);

    // A topic element names no participant QoS: a fresh default.
    ASSERT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos_with_profile(factory, "L", "D"), DDS_RETCODE_OK);
    EXPECT_EQ(defaultMaxPartitions(), 9);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos_with_profile(factory, "L", "t"), DDS_RETCODE_OK);
    EXPECT_NE(defaultMaxPartitions(), 9);

    // Unloading keeps the names; the next need loads and applies again.
    EXPECT_EQ(DDS_DomainParticipantFactory_unload_profiles(factory), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DomainParticipantFactory_are_profiles_loadedI(factory));
    EXPECT_STREQ(DDS_DomainParticipantFactory_get_default_library(factory), "L");
    EXPECT_EQ(defaultMaxPartitions(), 9);
    ASSERT_EQ(useSources({}), DDS_RETCODE_OK);
}

TEST_F(FactoryProfiles, XmlElementsChangeTheDefaultsAtOnce) {
    char *name = nullptr;
    // Nothing loaded: every name is unknown.
    EXPECT_EQ(DDS_DomainParticipantFactory_load_xml_element(factory, &name, "", "<qos_library name=\"X\"/>"),
              DDS_RETCODE_BAD_PARAMETER);
    ASSERT_EQ(useSources({"str://\"<dds><qos_library name=\"L\"/></dds>\""}), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantFactory_load_xml_element(
                  factory, &name, "L",
                  "<qos_profile name=\"D\" is_default_qos=\"true\"><participant_qos><resource_limits>"
                  "<max_partitions>13</max_partitions></resource_limits></participant_qos></qos_profile>"),
              DDS_RETCODE_OK);
    EXPECT_STREQ(name, "L::D");
    EXPECT_EQ(defaultMaxPartitions(), 13);
    // An empty text adds nothing: no name comes back that unloading would
    // take for the caller's own.
    char *empty = nullptr;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_load_xml_element(factory, &empty, "L", ""), DDS_RETCODE_BAD_PARAMETER);
    }
    EXPECT_EQ(empty, nullptr);

    DDS_StringSeq names = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos_profiles(factory, &names, "L"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&names), 1);
    EXPECT_STREQ(DDS_StringSeq_get(&names, 0), "D");
    DDS_StringSeq_finalize(&names);

    EXPECT_EQ(DDS_DomainParticipantFactory_unload_xml_element(factory, name), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_objectI(factory, "L", "D"), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_typecode_from_config(factory, "Missing"), nullptr);
    DDS_String_free(name);
    ASSERT_EQ(useSources({}), DDS_RETCODE_OK);
}

TEST_F(FactoryProfiles, ParticipantsFromAProfileAndByName) {
    ASSERT_EQ(useSources({"str://\"<dds><qos_library name=\"L\"><qos_profile name=\"Named\"><participant_qos>"
                          "<participant_name><name>Alpha</name></participant_name></participant_qos>"
                          "</qos_profile></qos_library></dds>\""},
                         false),
              DDS_RETCODE_OK);
    DDS_DomainParticipant *older =
        DDS_DomainParticipantFactory_create_participant_with_profile(factory, 0, "L", "Named", nullptr, 0);
    ASSERT_NE(older, nullptr);
    DDS_DomainParticipant *newer =
        DDS_DomainParticipantFactory_create_participant_with_profile(factory, 0, "L", "Named", nullptr, 0);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_name(factory, "Alpha"), newer);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_name(factory, "alpha"), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, newer), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_name(factory, "Alpha"), older);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, older), DDS_RETCODE_OK);

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantFactory_create_participant_with_profile(factory, 0, "L", "Missing", nullptr, 0),
              nullptr);
    EXPECT_TRUE(log.contains("ERROR: Profile 'L::Missing' not found"));
    ASSERT_EQ(useSources({}), DDS_RETCODE_OK);
}

// Whether libxml2 is mapped into this process.
bool libxmlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libxml2.so") != std::string::npos) return true;
    }
    return false;
}

// Runs one test of this program, disabled ones included, in a process of
// its own: its exit status.
int runAlone(const char *test) {
    char exe[4096] = {0};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return -1;
    const std::string filter = std::string("--gtest_filter=") + test;
    char *const argv[] = {exe, const_cast<char *>("--gtest_also_run_disabled_tests"),
                          const_cast<char *>(filter.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A participant of the default QoS leaves the built-in documents unparsed
// and libxml2 unopened; the first participant made from a built-in profile
// finds it.  Run alone (see below): whatever parsed before in the same
// process would have opened libxml2 already.
TEST_F(FactoryProfiles, DISABLED_BuiltinProfilesParseWhenAParticipantNamesOne) {
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "1", 1);
    ASSERT_EQ(useSources({}), DDS_RETCODE_OK);
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(factory);
    // A domain no other test joins: a participant announcing itself in the
    // domain of a process test running meanwhile would take part in it.
    const DDS_DomainId_t domain = 228;
    DDS_DomainParticipant *plain =
        DDS_DomainParticipantFactory_create_participant(factory, domain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(DDS_DomainParticipantFactory_are_profiles_loadedI(factory));
    EXPECT_EQ(provider->root, nullptr);
    EXPECT_FALSE(libxmlMapped());
    DDS_DomainParticipant *named = DDS_DomainParticipantFactory_create_participant_with_profile(
        factory, domain, "BuiltinQosLib", "Generic.StrictReliable", nullptr, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_NE(provider->root, nullptr);
    EXPECT_TRUE(libxmlMapped());
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, named), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, plain), DDS_RETCODE_OK);
}

TEST(FactoryProfilesAlone, BuiltinProfilesParseWhenAParticipantNamesOne) {
    EXPECT_EQ(runAlone("FactoryProfiles.DISABLED_BuiltinProfilesParseWhenAParticipantNamesOne"), 0);
}

}  // namespace
