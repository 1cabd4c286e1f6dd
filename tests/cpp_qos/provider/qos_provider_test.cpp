// The QoS provider hands out the entity QoS values of XML profiles: by
// profile name, through the default profile (filtered by topic or not),
// from files given as a list of URIs, and from the process's default
// provider, which wraps the participant factory's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/core/qos_provider.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

namespace policy = dds::core::policy;
using zuv::core::QosProviderImpl;

// Builds one datawriter_qos element. The opening tag is left unclosed until the filter is decided,
// so that the attribute can still be added: writerHistory(9, "Fast*") starts with <datawriter_qos
// topic_filter="Fast*">, and without a filter the attribute is left out altogether. The filter
// goes in unescaped, so it must not contain quotes or markup.
std::string writerHistory(int depth, const char *filter = nullptr) {
    std::string open = "<datawriter_qos";
    if (filter != nullptr) open += std::string(" topic_filter=\"") + filter + "\"";
    return open + "><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>" + std::to_string(depth) +
           "</depth></history></datawriter_qos>";
}

// One library with one profile whose writers keep depth deep histories.
std::string library(const std::string &name, const std::string &profile, int depth, const char *extra = "") {
    // extra is pasted right after the closing quote of the profile's name, so it has to begin with
    // a space, as in " is_default_qos=\"true\"".
    return "<dds><qos_library name=\"" + name + "\"><qos_profile name=\"" + profile + "\"" + extra + ">" +
           writerHistory(depth) + "</qos_profile></qos_library></dds>";
}

int32_t depthOf(const dds::pub::qos::DataWriterQos &qos) { return qos.policy<policy::History>().depth(); }

// An absent name gives names.size(), one past the last index. Callers use this to check order and
// presence together.
size_t indexOf(const std::vector<std::string> &names, const std::string &name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(FactoryProvider, TheFactoryLendsItsProviderAndItsRecursiveLock) {
    qolvtest::ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_qos_providerI(factory);
    ASSERT_NE(provider, nullptr);
    // A second request must give the same pointer: the factory lends one provider and does not
    // create one per call.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_qos_providerI(factory), provider);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_get_qos_providerI(nullptr), nullptr);
        // The null factory gives a return code or a null pointer rather than a crash, so callers
        // can check the result.
        EXPECT_EQ(DDS_DomainParticipantFactory_lockI(nullptr), DDS_RETCODE_ERROR);
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_lockI(factory), DDS_RETCODE_OK);
    // Locking again while the lock is already held has to succeed and not block, which is what
    // makes it recursive. Each of the two locks needs its own unlock, as done at the end of the
    // test.
    EXPECT_EQ(DDS_DomainParticipantFactory_lockI(factory), DDS_RETCODE_OK);
    // The profiles are loaded while the lock is held twice, so a load that takes the same lock on
    // this thread must not deadlock.
    EXPECT_EQ(DDS_QosProvider_load_profilesI(provider, 0), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_QosProvider_are_profiles_loaded(provider));
    EXPECT_EQ(DDS_DomainParticipantFactory_unlockI(factory), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_unlockI(factory), DDS_RETCODE_OK);
}

TEST(QosProvider, SplitsProfileNamesAtTheFirstSeparator) {
    struct Case {
        const char *name;
        const char *library;
        const char *profile;
    };
    // Only the first "::" splits, so "A::B::C" gives "A" and "B::C". A name without a separator is
    // all profile with an empty library, which makes "B" and "::B" come out the same. An empty
    // side is returned as it is and is not an error here.
    const Case cases[] = {
        {"A::B", "A", "B"}, {"B", "", "B"}, {"", "", ""}, {"A::B::C", "A", "B::C"}, {"::B", "", "B"}, {"A::", "A", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QosProviderImpl::split_profile_name(c.name),
                  std::make_pair(std::string(c.library), std::string(c.profile)))
            << c.name;
    }
}

TEST(QosProvider, LoadsTheFilesOfAUriListInOrderAfterTheBuiltInLibraries) {
    qolvtest::ProfileSandbox sandbox;
    const std::string first = sandbox.write("first.xml", library("First", "P", 3));
    const std::string second = sandbox.write("second.xml", library("Second", "P", 4));
    // The semicolon separates the URIs. The files are loaded from left to right, and
    // provider_params() returns them below as two separate entries.
    dds::core::QosProvider provider(first + ";" + second);

    const std::vector<std::string> libraries = provider->qos_profile_libraries();
    // These three comparisons form a chain ending at libraries.size(). Since indexOf returns the
    // size for a missing name, the chain holds only if all three libraries are present and in this
    // order.
    EXPECT_LT(indexOf(libraries, "BuiltinQosLib"), indexOf(libraries, "First"));
    EXPECT_LT(indexOf(libraries, "First"), indexOf(libraries, "Second"));
    EXPECT_LT(indexOf(libraries, "Second"), libraries.size());
    EXPECT_EQ(depthOf(provider.datawriter_qos("First::P")), 3);
    EXPECT_EQ(depthOf(provider.datawriter_qos("Second::P")), 4);
    EXPECT_EQ(provider->qos_profiles("Second"), std::vector<std::string>{"P"});
    EXPECT_EQ(provider->provider_params().url_profile(), (std::vector<std::string>{first, second}));

    qolvtest::LogCapture log;
    try {
        (void)provider.datawriter_qos("Second::Missing");
        ADD_FAILURE() << "found a missing profile";
    } catch (const dds::core::Error &e) {
        const std::string text = e.what();
        const std::string phrase = "get datawriter qos from profile";
        // The length is checked first because a shorter text would make the unsigned subtraction
        // below wrap around, and substr would then throw std::out_of_range. Only the end of the
        // message is compared, so what precedes the phrase may vary.
        ASSERT_GE(text.size(), phrase.size());
        EXPECT_EQ(text.substr(text.size() - phrase.size()), phrase) << text;
    }
}

TEST(QosProvider, WithoutADefaultProfileLookupsGiveTheCppDefaults) {
    qolvtest::ProfileSandbox sandbox;
    // The file does hold a profile with depth 3, but it is not marked as default. Lookups without
    // a name must therefore ignore it and equal default-constructed QoS values.
    dds::core::QosProvider provider(sandbox.write("plain.xml", library("L", "P", 3)));
    EXPECT_FALSE(provider->default_profile().is_set());
    EXPECT_EQ(provider.datawriter_qos(), dds::pub::qos::DataWriterQos());
    EXPECT_EQ(provider.datareader_qos(), dds::sub::qos::DataReaderQos());
    EXPECT_EQ(provider.participant_qos(), dds::domain::qos::DomainParticipantQos());
}

TEST(QosProvider, TheDefaultProfileAppliesItsTopicFiltersOnlyWhenGivenATopic) {
    qolvtest::ProfileSandbox sandbox;
    // The filtered entry comes first in the profile. "FastTopic" matches "Fast*" and gets depth 9,
    // while "SlowTopic" does not match and falls through to the unfiltered entry with depth 2.
    // With no topic name the filtered entry is passed over, so the result is 2 although the other
    // entry comes first.
    const std::string text = "<dds><qos_library name=\"L\"><qos_profile name=\"P\" is_default_qos=\"true\">" +
                             writerHistory(9, "Fast*") + writerHistory(2) + "</qos_profile></qos_library></dds>";
    dds::core::QosProvider provider(sandbox.write("filters.xml", text));
    EXPECT_EQ(provider->default_profile().value(), "P");
    EXPECT_EQ(provider->default_profile_library().value(), "L");
    EXPECT_EQ(depthOf(provider->datawriter_qos_w_topic_name("FastTopic")), 9);
    EXPECT_EQ(depthOf(provider->datawriter_qos_w_topic_name("SlowTopic")), 2);
    EXPECT_EQ(depthOf(provider.datawriter_qos()), 2);
}

TEST(QosProvider, UnloadedProfilesAreLoadedAgainByTheNextLookup) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("plain.xml", library("L", "P", 5)));
    EXPECT_TRUE(provider->profiles_loaded());
    // After unloading, no explicit load is requested. The named lookup below has to read the file
    // again, and the loaded flag must turn true as a side effect of it.
    provider->unload_profiles();
    EXPECT_FALSE(provider->profiles_loaded());
    EXPECT_EQ(depthOf(provider.datawriter_qos("L::P")), 5);
    EXPECT_TRUE(provider->profiles_loaded());
}

TEST(QosProvider, AProfileGivenWithTheUriNeedsItsLibrary) {
    qolvtest::ProfileSandbox sandbox;
    const std::string file = sandbox.write("plain.xml", library("L", "P", 6));
    try {
        // "P" has no separator, so it names no library. The file itself is valid, so the exception
        // comes from the profile argument, and the constructor throws before a provider exists.
        dds::core::QosProvider provider(file, "P");
        ADD_FAILURE() << "took a profile without its library";
    } catch (const dds::core::InvalidArgumentError &e) {
        EXPECT_STREQ(e.what(),
                     "Invalid argument error: You must supply the library and profile names in the form "
                     "my_library::my_profile or the empty string to clear any profile marked as default");
    }

    // The file does not mark L::P as default; naming it here does. That is why the lookup without
    // arguments now gives depth 6.
    dds::core::QosProvider provider(file, "L::P");
    EXPECT_EQ(provider->default_library().value(), "L");
    EXPECT_EQ(provider->default_profile().value(), "P");
    EXPECT_EQ(depthOf(provider.datawriter_qos()), 6);

    // The empty string is not the same as leaving the argument out: it clears the mark that the
    // file sets with is_default_qos. The lookup therefore gives the C++ defaults and not depth 7.
    dds::core::QosProvider cleared(sandbox.write("marked.xml", library("M", "Q", 7, " is_default_qos=\"true\"")), "");
    EXPECT_FALSE(cleared->default_profile().is_set());
    EXPECT_EQ(cleared.datawriter_qos(), dds::pub::qos::DataWriterQos());
}

TEST(QosProvider, ParametersNameTheSources) {
    qolvtest::ProfileSandbox sandbox;
    zuv::core::QosProviderParams params;
    // The profile is passed as XML text, so no file is written for it. The setters chain, and a
    // flag that was not set, such as the one for the resource profile, still reads false.
    params.string_profile({library("S", "P", 8)}).ignore_user_profile(true).ignore_environment_profile(true);
    EXPECT_TRUE(params.ignore_user_profile());
    EXPECT_FALSE(params.ignore_resource_profile());
    QosProviderImpl provider(params);
    EXPECT_EQ(depthOf(provider.datawriter_qos("S::P")), 8);
    // The provider has to report the parameters it was built from unchanged, including the XML
    // text.
    EXPECT_EQ(provider.provider_params(), params);
}

TEST(QosProvider, TheDefaultProviderIsOneObjectUntilReset) {
    qolvtest::ProfileSandbox sandbox;
    const dds::core::QosProvider first = dds::core::QosProvider::Default();
    EXPECT_EQ(first, dds::core::QosProvider::Default());
    EXPECT_EQ(first->participant_qos(), dds::domain::qos::DomainParticipantQos());

    // Reset makes the process's default start anew, but first still refers to the earlier
    // provider. The next Default() call must therefore give one that compares unequal to it.
    QosProviderImpl::reset_default();
    const dds::core::QosProvider second = dds::core::QosProvider::Default();
    EXPECT_NE(first, second);
    EXPECT_FALSE(second->default_profile().is_set());
    // The old copy still works.
    EXPECT_EQ(first->datawriter_qos(), dds::pub::qos::DataWriterQos());
    // The old provider has to answer queries after the reset, so a holder of an earlier copy does
    // not have to fetch the default again.
    EXPECT_FALSE(first->qos_profile_libraries().empty());
    EXPECT_FALSE(zuv::core::default_qos_provider_params().ignore_user_profile());
}

}  // namespace

TEST(QosProvider, FindsTypesOfItsXmlFilesByLibraryOrInTheFirstLibrary) {
    qolvtest::ProfileSandbox sandbox;
    // The adjacent raw string literals join into one XML document, and their quotes need no
    // escaping. The struct stands directly under <types>, with no library name given.
    dds::core::QosProvider provider(sandbox.write(
        "types.xml",
        R"(<dds><types><struct name="T"><member name="x" type="long"/><member name="y" type="string"/></struct>)"
        R"(</types></dds>)"));
    // The name of the library that holds the type is taken from this list and not written into the
    // test. Exactly one is expected, which makes front() unambiguous below.
    const std::vector<std::string> libraries = provider->type_libraries();
    ASSERT_EQ(libraries.size(), 1u);

    // The type is held by reference and belongs to the provider, so the provider has to outlive
    // every use of found.
    const zuv::core::xtypes::DynamicTypeImpl &found = provider->type("T");
    EXPECT_EQ(found.name(), "T");
    EXPECT_EQ(found.kind(), dds::core::xtypes::TypeKind::STRUCTURE_TYPE);
    EXPECT_EQ(&provider->type(libraries.front(), "T"), &found);  // a view of the provider's own type

    // Both ways to miss are covered: a type name that does not exist, and an existing type name
    // asked for in an unknown library, which must not fall back to the first library.
    EXPECT_THROW(provider->type("Missing"), dds::core::Error);
    EXPECT_THROW(provider->type("NoSuchLibrary", "T"), dds::core::Error);
}

TEST(QosProvider, AFileWithoutTypesHasNoTypeToFind) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("plain.xml", library("L", "P", 3)));
    try {
        provider->type("T");
        // FAIL() returns from the test at once, unlike the ADD_FAILURE used in the tests above.
        // Nothing follows the handler, so nothing is skipped by it.
        FAIL() << "a type was found in a file without types";
    } catch (const dds::core::Error &error) {
        // The whole text is compared, so this message has no category prefix such as "Invalid
        // argument error:".
        EXPECT_STREQ(error.what(), "no <type_library> or <types> in file");
    }
}
