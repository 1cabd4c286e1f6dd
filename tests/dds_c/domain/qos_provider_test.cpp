// The QoS provider: its sources and their grammar, what a failed load
// leaves, the default profile, lookups, name listings and XML elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_sequence_util.h"
#include "domain/qos_provider.h"
#include "xml/xml_parser.h"
#include "qolvcore/xml_save.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

using qolvtest::ProfileSandbox;

// Wraps the body in a document with one library. The name is pasted in as it is, so a name with
// XML special characters has to be escaped by the caller.
std::string library(const std::string &name, const std::string &body) {
    return "<dds><qos_library name=\"" + name + "\">" + body + "</qos_library></dds>";
}

// A reader element with a history depth, optionally filtered.
std::string reader(int depth, const char *filter = nullptr) {
    // The tag is left open so that the filter can be added as an attribute: reader(5, "Sens*")
    // starts with <datareader_qos topic_filter="Sens*"> and reader(7) with a plain
    // <datareader_qos>.
    std::string open = "<datareader_qos";
    if (filter != nullptr) open += std::string(" topic_filter=\"") + filter + "\"";
    return open + "><history><depth>" + std::to_string(depth) + "</depth></history></datareader_qos>";
}

// A provider with only the sources the test names.
struct Provider {
    // Kept beside the provider because some tests add sources later: they change this policy and
    // hand it over again with DDS_QosProvider_set_profile_qos.
    DDS_ProfileQosPolicy policy = DDS_ProfileQosPolicy_INITIALIZER;
    DDS_QosProvider *p = nullptr;

    // Reading the sources is left to load(), so a test can still change the policy or the parser
    // limits after construction. The three ignore flags do not cover the built-in documents, which
    // the environment variable QOLV_LOAD_BUILTIN_QOS_PROFILES controls.
    explicit Provider(std::initializer_list<const char *> urls = {}, bool ignoreStandardSources = true,
                      bool ignoreDefaultMark = false) {
        policy.ignore_user_profile = ignoreStandardSources;
        policy.ignore_environment_profile = ignoreStandardSources;
        policy.ignore_resource_profile = ignoreStandardSources;
        policy.ignore_is_default_qos_attribute = ignoreDefaultMark;
        // Many callers pass c_str() of a temporary string, which lasts until the end of the
        // statement that constructs the Provider. The raw pointers must not be kept for a later
        // load.
        for (const char *url : urls) DDS_StringSeq_addElement(&policy.url_profile, url);
        p = DDS_QosProvider_new(&policy);
    }
    ~Provider() {
        DDS_QosProvider_delete(p);
        DDS_ProfileQosPolicy_finalize(&policy);
    }
    DDS_ReturnCode_t load(bool reload = false) {
        return DDS_QosProvider_load_profilesI(p, reload ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    }
    // Loaded does not mean parsed: with the built-in documents alone this is true while the root
    // is still null.
    bool loaded() const { return DDS_QosProvider_are_profiles_loaded(p) != 0; }
    // Returns the history depth of the reader QoS found, or -1 when the lookup fails, so one
    // comparison checks both the return code and the value. The QoS is finalized on both paths.
    DDS_Long readerDepth(const char *lib, const char *profile, const char *topic = nullptr) {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        const DDS_ReturnCode_t rc = DDS_QosProvider_get_datareader_qos_from_profile(p, &qos, lib, profile, topic);
        const DDS_Long depth = rc == DDS_RETCODE_OK ? qos.history.depth : -1;
        DDS_DataReaderQos_finalize(&qos);
        return depth;
    }
};

// Saves the named element, or the whole tree for an empty name, and returns the text. The output
// is copied into a string before the context that holds it is finalized. A failed save is recorded
// and the function goes on.
std::string saveTree(DDS_QosProvider *p, const char *name) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    EXPECT_EQ(DDS_QosProvider_save_xml_element(p, &ctx, name), DDS_RETCODE_OK);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

// ---- Sources ---------------------------------------------------------------------------

TEST(QosProviderLoading, NoSourceLoadsNothingAndTheNextLoadReadsAgain) {
    ProfileSandbox sandbox;
    // Switched off because the built-in documents would by themselves count as loaded.
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
    Provider provider;
    // Having no source is not an error: the call succeeds and the provider stays unloaded.
    EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
    EXPECT_FALSE(provider.loaded());
    EXPECT_EQ(DDS_QosProvider_get_default_profile(provider.p), nullptr);

    // A source given now is read by the next load without reload.
    DDS_StringSeq_addElement(&provider.policy.string_profile, library("L", "<qos_profile name=\"P\"/>").c_str());
    ASSERT_EQ(DDS_QosProvider_set_profile_qos(provider.p, &provider.policy), DDS_RETCODE_OK);
    // The earlier load found nothing and so did not mark the provider as loaded; otherwise a load
    // without reload would have no reason to read the new source.
    EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
    EXPECT_TRUE(provider.loaded());
    EXPECT_NE(DDS_QosProvider_lookup_objectI(provider.p, "L", "P"), nullptr);
}

TEST(QosProviderLoading, GroupsTryTheirAlternativesInOrder) {
    ProfileSandbox sandbox;
    const std::string present = sandbox.write("present.xml", library("Present", "<qos_profile name=\"P\"/>"));
    sandbox.write("quoted name.xml", library("Quoted", "<qos_profile name=\"P\"/>"));

    {
        Provider provider({"[missing.xml|file://present.xml]"});
        EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "Present"), nullptr);
    }
    {
        // A path in quotes with blanks around it; a ";" inside a policy
        // element is part of the group, not a separator.
        Provider provider({"file://  \"quoted name.xml\"  "});
        // The blanks outside the quotes are dropped, while the one inside stays part of the file
        // name.
        EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "Quoted"), nullptr);
    }
    {
        // "|" before something that is not a scheme stays in the path.
        qolvtest::LogCapture log;
        // The whole text between the brackets is taken as one file name, and no such file exists.
        // The load therefore fails although present.xml is there.
        Provider provider({"[present.xml|b.xml]"});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: opening profiles group files '[present.xml|b.xml]'"));
        EXPECT_FALSE(provider.loaded());
    }
    {
        qolvtest::LogCapture log;
        // The group is opened but not closed. It is refused as malformed even though the file it
        // names exists.
        Provider provider({"[file://present.xml"});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: malformed URL '[file://present.xml'"));
    }
}

TEST(QosProviderLoading, InlineDocumentsNeedTheirClosingQuote) {
    ProfileSandbox sandbox;
    const std::string document = library("Inline", "<qos_profile name=\"P\"/>");
    {
        // A "|" inside the document is part of it.
        Provider provider({("str://\"" + document + "\"").c_str()});
        EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "Inline"), nullptr);
    }
    {
        qolvtest::LogCapture log;
        // The same document as above, short of its closing quote, so the difference in outcome
        // comes from the quote alone.
        Provider provider({("str://\"" + document).c_str()});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: malformed URL '"));
        EXPECT_FALSE(provider.loaded());
    }
    {
        qolvtest::LogCapture log;
        // With nothing but blanks after the quote, the complaint is about an empty URL and not
        // about the missing closing quote.
        Provider provider({"str://\"  "});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("empty URL"));
    }
}

TEST(QosProviderLoading, AFailureDiscardsEveryDocumentLoadedBeforeIt) {
    ProfileSandbox sandbox;
    sandbox.write("good.xml", library("Good", "<qos_profile name=\"P\"/>"));
    sandbox.write("bad.xml", "<dds><qos_library name=\"Bad\">");
    qolvtest::LogCapture log;
    // The order is the point: good.xml has been read by the time bad.xml, whose elements are not
    // closed, fails.
    Provider provider({"file://good.xml", "file://bad.xml"});
    EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("ERROR: loading profiles file 'bad.xml'"));
    // The newline tells this general message apart from the one before it, which continues with
    // the file name.
    EXPECT_TRUE(log.contains("ERROR: loading profiles\n"));
    EXPECT_FALSE(provider.loaded());
    // A null root shows that the tree built from good.xml went as well.
    EXPECT_EQ(DDS_QosProvider_get_xml_root(provider.p), nullptr);
}

TEST(QosProviderLoading, StandardSourcesInOrderTheUserFileWinning) {
    ProfileSandbox sandbox;
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
    // This file and the next define the same L::P with depths 1 and 2, so the depth read back
    // tells which source came last.
    sandbox.write("QOLV_QOS_PROFILES.xml", library("L", "<qos_profile name=\"P\">" + reader(1) + "</qos_profile>"));
    sandbox.write("USER_QOS_PROFILES.xml", library("L", "<qos_profile name=\"P\">" + reader(2) + "</qos_profile>"));
    sandbox.write("a.xml", library("A", "<qos_profile name=\"P\"/>"));
    sandbox.write("b.xml", library("B", "<qos_profile name=\"P\"/>"));
    // The variable holds a list separated by ";", and both files have to be loaded from it.
    setenv("QOLV_QOS_PROFILES", "file://a.xml;file://b.xml", 1);
    // Passing false turns the three ignore flags off, which makes the standard sources count.
    Provider provider({}, false);
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    EXPECT_EQ(provider.readerDepth("L", "P"), 2);
    EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "A"), nullptr);
    EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "B"), nullptr);

    // One missing member of the environment list fails the whole load.
    setenv("QOLV_QOS_PROFILES", "file://a.xml;file://missing.xml", 1);
    qolvtest::LogCapture log;
    // The failed reload also drops what the earlier load had brought in, so the provider ends up
    // unloaded rather than with the old profiles.
    EXPECT_EQ(provider.load(true), DDS_RETCODE_ERROR);
    EXPECT_FALSE(provider.loaded());

    // An installation root that makes the path too long.
    unsetenv("QOLV_QOS_PROFILES");
    // The root alone takes 4080 characters, and what is appended to it goes past the allowed
    // length. The path is built even though the built-in documents are switched off.
    setenv("QOLVHOME", std::string(4080, 'h').c_str(), 1);
    EXPECT_EQ(provider.load(true), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("builtin profile path too long"));
    EXPECT_FALSE(provider.loaded());
}

// Hostile sources are refused before they cost their size in memory or
// time, with the limit they exceed named.
TEST(QosProviderLoading, SourcesBeyondTheLimitsAreRefusedWithTheLimitNamed) {
    ProfileSandbox sandbox;
    sandbox.write("present.xml", library("Present", "<qos_profile name=\"P\"/>"));
    // Builds a group of `missing` files that do not exist followed by `last`, so the number of
    // alternatives is missing + 1.
    const auto group = [](int missing, const char *last) {
        std::string text = "[";
        for (int i = 0; i < missing; ++i) text += "file://missing" + std::to_string(i) + ".xml|";
        return text + last + "]";
    };
    {
        // 1023 missing files and the present one make 1024 alternatives, exactly the limit. The
        // group is accepted and tried to its end, since only the last alternative exists.
        Provider provider({group(1023, "file://present.xml").c_str()});
        EXPECT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "Present"), nullptr);
    }
    {
        qolvtest::LogCapture log;
        // One alternative more, 1025, and the group is refused although its last file exists.
        Provider provider({group(1024, "file://present.xml").c_str()});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("more than the limit of 1024 alternatives (alternatives per group)"));
    }
    {
        // A group of 200 000 alternatives is refused at once.
        qolvtest::LogCapture log;
        Provider provider({group(200000, "file://present.xml").c_str()});
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("(alternatives per group)"));
    }
    {
        const std::string doc = library("Big", "<qos_profile name=\"P\"/>");
        Provider provider({("str://\"" + doc + "\"").c_str()});
        ZUVXMLParserLimits limits{};
        // The current limits are read first, so writing the structure back changes the document
        // size and leaves the others as they were.
        ZUVXMLParser_getLimits(&DDS_QosProvider_get_xml_parser(provider.p)->base, &limits);
        // One byte below the size of the document, the smallest excess there is.
        limits.maxDocumentSize = doc.size() - 1;
        ZUVXMLParser_setLimits(&DDS_QosProvider_get_xml_parser(provider.p)->base, &limits);
        qolvtest::LogCapture log;
        EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(
            log.contains("larger than the limit of " + std::to_string(doc.size() - 1) + " bytes (document size)"));
        EXPECT_FALSE(provider.loaded());
    }
}

// 60 000 profiles, each inheriting from the one before, the last the
// default: the load stops at the depth limit instead of recursing down
// the chain.
TEST(QosProviderLoading, ALongInheritanceChainIsRefusedAtTheDepthLimit) {
    ProfileSandbox sandbox;
    std::string body;
    // P0 has no base, P1 names P0, and so on up to P59999, which names P59998 and carries the
    // default mark.
    for (int i = 0; i < 60000; ++i) {
        body += "<qos_profile name=\"P" + std::to_string(i) + "\"";
        if (i > 0) body += " base_name=\"P" + std::to_string(i - 1) + "\"";
        if (i == 59999) body += " is_default_qos=\"true\"";
        body += "/>";
    }
    Provider provider({("str://\"" + library("Chain", body) + "\"").c_str()});
    qolvtest::LogCapture log;
    EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
    // Counting P0 as level 1, P63 is level 64 and still allowed; P64 is level 65 and the first one
    // beyond the limit.
    EXPECT_TRUE(log.contains("the inheritance of 'P64' is more than 64 levels deep"));
    EXPECT_FALSE(provider.loaded());
}

TEST(QosProviderLoading, BuiltinLibrariesUnlessSwitchedOff) {
    ProfileSandbox sandbox;
    // Both values leave the built-in documents on, in contrast to the "0" that other tests set.
    for (const char *value : {"1", ""}) {
        setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", value, 1);
        // No URL is given and the standard sources are ignored, so the library found below can
        // only come from the built-in documents.
        Provider provider;
        ASSERT_EQ(provider.load(), DDS_RETCODE_OK) << value;
        EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "BuiltinQosLib"), nullptr);
        EXPECT_NE(DDS_QosProvider_lookup_objectI(provider.p, "BuiltinQosLib", "Baseline"), nullptr);
        // The built-in documents name no default.
        EXPECT_EQ(DDS_QosProvider_get_default_profile(provider.p), nullptr);
        EXPECT_EQ(DDS_QosProvider_get_default_library(provider.p), nullptr);
    }
}

// With no document but the built-in ones, a load leaves them unparsed (a
// process that never names a profile never reads them); whatever first
// looks into the tree finds them.
TEST(QosProviderLoading, BuiltinDocumentsWaitForTheFirstLookIntoTheTree) {
    ProfileSandbox sandbox;
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "1", 1);
    // Pairs a label for the failure messages with a probe that looks into the tree in one way and
    // reports whether it found what it expected. The probes capture nothing, so they convert to
    // plain function pointers.
    struct FirstLook {
        const char *what;
        bool (*finds)(DDS_QosProvider *p);
    };
    const FirstLook looks[] = {
        {"library", [](DDS_QosProvider *p) { return DDS_QosProvider_lookup_libraryI(p, "BuiltinQosLib") != nullptr; }},
        {"profile",
         [](DDS_QosProvider *p) { return DDS_QosProvider_lookup_objectI(p, "BuiltinQosLib", "Baseline") != nullptr; }},
        {"tree", [](DDS_QosProvider *p) { return DDS_QosProvider_get_xml_root(p) != nullptr; }},
        {"library names",
         [](DDS_QosProvider *p) {
             DDS_StringSeq names = DDS_SEQUENCE_INITIALIZER;
             const bool found = DDS_QosProvider_get_qos_profile_libraries(p, &names) == DDS_RETCODE_OK &&
                                DDS_StringSeq_get_length(&names) > 0;
             DDS_StringSeq_finalize(&names);
             return found;
         }},
        {"element under a built-in library",
         [](DDS_QosProvider *p) {
             // The name is handed back through this pointer and has to be freed here, whether or
             // not the lookup that follows succeeds.
             char *name = nullptr;
             const bool loaded = DDS_QosProvider_load_xml_element(p, &name, "BuiltinQosLib",
                                                                  "<qos_profile name=\"Added\" "
                                                                  "base_name=\"Baseline\"/>") == DDS_RETCODE_OK;
             DDS_String_free(name);
             return loaded && DDS_QosProvider_lookup_objectI(p, "BuiltinQosLib", "Added") != nullptr;
         }},
    };
    for (const FirstLook &look : looks) {
        // A fresh provider for each probe, because the first look parses the documents and the
        // next probe would find them already there.
        Provider provider;
        ASSERT_EQ(provider.load(), DDS_RETCODE_OK) << look.what;
        EXPECT_TRUE(provider.loaded()) << look.what;
        EXPECT_EQ(provider.p->root, nullptr) << look.what;
        // Asking for the default profile must not count as a look into the tree. The built-in
        // documents name none, so null is the right answer without parsing, and the root is
        // checked again right after.
        EXPECT_EQ(DDS_QosProvider_get_default_qos_profileI(provider.p), nullptr) << look.what;
        EXPECT_EQ(provider.p->root, nullptr) << look.what;
        EXPECT_TRUE(look.finds(provider.p)) << look.what;
        EXPECT_NE(provider.p->root, nullptr) << look.what;
        // A reload leaves them unparsed again; an unload forgets them.
        ASSERT_EQ(provider.load(true), DDS_RETCODE_OK) << look.what;
        EXPECT_EQ(provider.p->root, nullptr) << look.what;
        // After the unload a lookup returns null; it must not bring the built-in documents back by
        // parsing them on demand.
        EXPECT_EQ(DDS_QosProvider_finalize_profilesI(provider.p), DDS_RETCODE_OK);
        EXPECT_FALSE(provider.loaded()) << look.what;
        EXPECT_EQ(DDS_QosProvider_lookup_libraryI(provider.p, "BuiltinQosLib"), nullptr) << look.what;
    }
}

// A document of a source inherits from the built-in profiles: they are
// parsed before it.
TEST(QosProviderLoading, ADocumentOfASourceInheritsFromTheBuiltinProfiles) {
    ProfileSandbox sandbox;
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "1", 1);
    Provider provider(
        {"str://\"<dds><qos_library name=\"L\"><qos_profile name=\"P\" "
         "base_name=\"BuiltinQosLib::Baseline\"/></qos_library></dds>\""});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    // Set directly after the load, unlike with the built-in documents alone: resolving the base
    // name needs their tree.
    EXPECT_NE(provider.p->root, nullptr);
    EXPECT_NE(DDS_QosProvider_lookup_objectI(provider.p, "L", "P"), nullptr);
    EXPECT_NE(DDS_QosProvider_lookup_libraryI(provider.p, "BuiltinQosLib"), nullptr);
}

TEST(QosProviderLoading, UserDocumentsReadAfterTheBuiltinOnesAreValidated) {
    ProfileSandbox sandbox;
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "1", 1);
    // The document is well formed and its one defect is an element without a declaration, so the
    // failure comes from validation and not from parsing.
    sandbox.write("user.xml",
                  "<dds><qos_library name=\"L\"><qos_profile name=\"P\">\n<datawriter_qos>\n<bogus/>\n"
                  "</datawriter_qos></qos_profile></qos_library></dds>");
    qolvtest::LogCapture log;
    Provider provider({"file://user.xml"});
    EXPECT_EQ(provider.load(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("No declaration for element bogus"));
    EXPECT_FALSE(provider.loaded());
}

// ---- Defaults and lookups ---------------------------------------------------------------

TEST(QosProviderLookups, TopicFiltersAndElementKinds) {
    ProfileSandbox sandbox;
    const std::string doc = library("Lib", "<qos_profile name=\"P\">" + reader(5, "Sens*") + reader(7) +
                                               "</qos_profile>"
                                               "<qos_profile name=\"Star\">" +
                                               reader(9, "*") +
                                               "</qos_profile>"
                                               "<writer_qos name=\"w\"/>");
    // P holds two reader elements, one filtered to Sens* with depth 5 and one unfiltered with
    // depth 7. Sensor1 matches the filter and gets 5; Other does not and gets 7.
    Provider provider({("str://\"" + doc + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    EXPECT_EQ(provider.readerDepth("Lib", "P", "Sensor1"), 5);
    EXPECT_EQ(provider.readerDepth("Lib", "P", "Other"), 7);
    // Without a topic the Sens* element is passed over and the unfiltered one is used.
    EXPECT_EQ(provider.readerDepth("Lib", "P"), 7);
    // A filter of "*" also applies when no topic is given, so the element is found although the
    // profile has no unfiltered one.
    EXPECT_EQ(provider.readerDepth("Lib", "Star"), 9);

    // Another kind's element gives the kind's default.
    DDS_DomainParticipantQos participant;
    DDS_DomainParticipantQos_initialize(&participant);
    // A value put in beforehand, so that the comparison below shows the call replaced the contents
    // and did not merely return success.
    participant.resource_limits.max_partitions = 3;
    // The name belongs to a writer element. Asking it for participant QoS is not an error; the
    // call succeeds with the default values.
    EXPECT_EQ(DDS_QosProvider_get_participant_qos_from_profile(provider.p, &participant, "Lib", "w"), DDS_RETCODE_OK);
    DDS_DomainParticipantQos fresh;
    DDS_DomainParticipantQos_initialize(&fresh);
    DDS_DomainParticipantQos_get_defaultI(&fresh);
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&participant, &fresh));
    DDS_DomainParticipantQos_finalize(&fresh);
    DDS_DomainParticipantQos_finalize(&participant);

    qolvtest::LogCapture log;
    EXPECT_EQ(provider.readerDepth("Lib", "Missing"), -1);
    EXPECT_TRUE(log.contains("ERROR: Profile 'Lib::Missing' not found"));
    log.clear();
    // With neither names nor a default profile there is nothing to fall back on. The message then
    // carries no profile name.
    EXPECT_EQ(provider.readerDepth(nullptr, nullptr), -1);
    EXPECT_TRUE(log.contains("ERROR: profile not found"));
}

TEST(QosProviderLookups, DefaultsFollowTheDocumentsUnlessIgnored) {
    ProfileSandbox sandbox;
    const std::string doc = library("Lib",
                                    "<qos_profile name=\"D\" is_default_qos=\"true\"><participant_qos>"
                                    "<resource_limits><max_partitions>12</max_partitions></resource_limits>"
                                    "</participant_qos></qos_profile><qos_profile name=\"E\"/>");
    const std::string url = "str://\"" + doc + "\"";
    {
        Provider provider({url.c_str()});
        ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_STREQ(DDS_QosProvider_get_default_profile(provider.p), "D");
        EXPECT_STREQ(DDS_QosProvider_get_default_profile_library(provider.p), "Lib");
        // Nobody set a default library: it follows from the profile that carries the mark.
        EXPECT_STREQ(DDS_QosProvider_get_default_library(provider.p), "Lib");
        const DDS_DomainParticipantQos *qos = DDS_QosProvider_get_default_participant_qos(provider.p);
        ASSERT_NE(qos, nullptr);
        EXPECT_EQ(qos->resource_limits.max_partitions, 12);

        // A default set by hand survives a reload while it resolves.
        ASSERT_EQ(DDS_QosProvider_set_default_profile(provider.p, "Lib", "E"), DDS_RETCODE_OK);
        ASSERT_EQ(provider.load(true), DDS_RETCODE_OK);
        EXPECT_STREQ(DDS_QosProvider_get_default_profile(provider.p), "E");
        // A null profile with a library given takes the default pair.
        EXPECT_NE(DDS_QosProvider_lookup_object_from_profileI(provider.p, "Elsewhere", nullptr), nullptr);
    }
    {
        // The second argument keeps the standard sources out as before; the third makes the
        // provider disregard the is_default_qos mark. The profile itself still loads, but nothing
        // becomes the default.
        Provider provider({url.c_str()}, true, true);
        ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_QosProvider_get_default_participant_qos(provider.p), nullptr);
        EXPECT_EQ(DDS_QosProvider_get_default_profile(provider.p), nullptr);

        qolvtest::LogCapture log;
        DDS_StringSeq names = DDS_SEQUENCE_INITIALIZER;
        // A null library name stands for the default library. There is none here, so the listing
        // fails, and the message shows NULL(default) in place of a name.
        EXPECT_EQ(DDS_QosProvider_get_qos_profiles(provider.p, &names, nullptr), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: Profile library 'NULL(default)' not found"));
        DDS_StringSeq_finalize(&names);
    }
}

TEST(QosProviderLookups, NameListingsRespectLoanedBuffers) {
    ProfileSandbox sandbox;
    // The built-in libraries would otherwise appear in the listing and upset the exact count of
    // two.
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
    const std::string doc =
        "<dds><qos_library name=\"First\"><qos_profile name=\"One\"/><qos_profile "
        "name=\"Two\"/></qos_library><qos_library name=\"Empty\"/></dds>";
    Provider provider({("str://\"" + doc + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);

    DDS_StringSeq names = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_QosProvider_get_qos_profile_libraries(provider.p, &names), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&names), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&names, 0), "First");
    EXPECT_STREQ(DDS_StringSeq_get(&names, 1), "Empty");
    // The same sequence is used again. Its length is 2 and not 4 afterwards, so a listing replaces
    // the earlier names and does not append to them.
    ASSERT_EQ(DDS_QosProvider_get_qos_profiles(provider.p, &names, "First"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&names), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&names, 1), "Two");
    // A library without profiles is a valid answer of length 0, unlike an unknown library, which
    // is an error.
    EXPECT_EQ(DDS_QosProvider_get_qos_profiles(provider.p, &names, "Empty"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_StringSeq_get_length(&names), 0);
    DDS_StringSeq_finalize(&names);

    // Loaned strings of three characters: "One" fits, "Two" fits, but a
    // longer name is refused rather than written past the buffer.
    char a[4] = "xxx", b[4] = "yyy";
    char *buffers[2] = {a, b};
    DDS_StringSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // Loaned with length 0 and room for two names, so the listing has to write into a and b and
    // may not allocate strings of its own.
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&loaned, buffers, 0, 2));
    EXPECT_EQ(DDS_QosProvider_get_qos_profiles(provider.p, &loaned, "First"), DDS_RETCODE_OK);
    EXPECT_STREQ(a, "One");
    EXPECT_STREQ(b, "Two");
    qolvtest::LogCapture log;
    // "First" needs six bytes with its terminator and the buffer has four. The call fails before
    // touching the buffer, which still reads "One", and leaves the length at 0.
    EXPECT_EQ(DDS_QosProvider_get_qos_profile_libraries(provider.p, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_STREQ(a, "One");
    EXPECT_EQ(DDS_StringSeq_get_length(&loaned), 0);
    // The buffers live on the stack, so the loan has to end before the sequence is finalized.
    DDS_StringSeq_unloan(&loaned);
    DDS_StringSeq_finalize(&loaned);
}

// ---- XML elements ------------------------------------------------------------------------

TEST(QosProviderElements, LoadUnderALibraryAndRollBackAFailure) {
    ProfileSandbox sandbox;
    // A library name with characters that must not change the document.
    const std::string doc =
        "<dds><qos_library name=\"L&quot; x=&quot;&lt;&amp;\"><qos_profile "
        "name=\"P\"/></qos_library></dds>";
    Provider provider({("str://\"" + doc + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    // The name as it reads once the entities are resolved. Pasted into XML text unescaped, its
    // first quote would end the name attribute and the rest would read as an attribute x.
    const char *libraryName = "L\" x=\"<&";
    DDS_XMLObject *library = DDS_QosProvider_lookup_libraryI(provider.p, libraryName);
    ASSERT_NE(library, nullptr);

    char *name = nullptr;
    ASSERT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, libraryName,
                                               ("<qos_profile name=\"New\">" + reader(4) + "</qos_profile>").c_str()),
              DDS_RETCODE_OK);
    // The name handed back is qualified as library::profile, with the library's characters
    // unescaped, and is in the form that the unload call takes.
    EXPECT_EQ(std::string(name), std::string(libraryName) + "::New");
    // The pointer was taken before the load, so this also shows that the element was added to the
    // existing library object.
    EXPECT_EQ(DDS_XMLObject_get_child_count(library), 2);
    EXPECT_EQ(provider.readerDepth(libraryName, "New"), 4);

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, libraryName,
                                               "<qos_profile name=\"Bad\"><datareader_qos><history>"),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("ERROR: Bad parameter: xml_element_str"));
    // Still P and New: the unfinished profile left nothing behind.
    EXPECT_EQ(DDS_XMLObject_get_child_count(library), 2);
    // A library that does not exist is not created on the way; the call is refused.
    EXPECT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, "Nowhere", "<qos_profile name=\"X\"/>"),
              DDS_RETCODE_BAD_PARAMETER);

    // Unloading: a base of another profile stays; a leaf goes.
    ASSERT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, libraryName,
                                               "<qos_profile name=\"Child\" base_name=\"New\"/>"),
              DDS_RETCODE_OK);
    // Refused while Child inherits from New. Once Child has been unloaded, the same call succeeds,
    // so a chain has to be taken down from its leaves.
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, (std::string(libraryName) + "::New").c_str()),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, name), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, (std::string(libraryName) + "::New").c_str()),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_XMLObject_get_child_count(library), 1);
    // `name` still holds the name of Child, which is gone by now, so a second unload is a bad
    // parameter.
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, name), DDS_RETCODE_BAD_PARAMETER);
    DDS_String_free(name);
}

// A base stays while anything inherits from it, whichever of the four
// forms names it: the attribute or the list, on a profile or on a QoS
// element.
TEST(QosProviderElements, ABaseStaysLoadedWhileAnyFormOfInheritanceNamesIt) {
    ProfileSandbox sandbox;
    Provider provider(
        {("str://\"" + library("Lib", "<qos_profile name=\"Base\">" + reader(3) + "</qos_profile>") + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    const char *const heirs[] = {
        "<qos_profile name=\"Heir\" base_name=\"Base\"/>",
        "<qos_profile name=\"Heir\"><base_name><element>Base</element></base_name></qos_profile>",
        "<qos_profile name=\"Heir\"><datareader_qos base_name=\"Base\"/></qos_profile>",
        ("<qos_profile name=\"Heir\"><datareader_qos><base_name><element>Base</element></base_name>"
         "</datareader_qos></qos_profile>"),
    };
    for (const char *heir : heirs) {
        SCOPED_TRACE(heir);
        char *name = nullptr;
        ASSERT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, "Lib", heir), DDS_RETCODE_OK);
        // Heir sets no depth of its own, so the 3 has to come from Base and proves that this form
        // of naming the base is understood.
        EXPECT_EQ(provider.readerDepth("Lib", "Heir"), 3);
        {
            qolvtest::LogCapture log;
            EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, "Lib::Base"), DDS_RETCODE_PRECONDITION_NOT_MET);
            EXPECT_TRUE(log.contains("other elements inherit from it"));
        }
        // The refused unload must leave both profiles as they were.
        EXPECT_EQ(provider.readerDepth("Lib", "Heir"), 3);
        // Removing the heir frees its name for the next form in the list and leaves Base without
        // dependents, which the final unload needs.
        EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, name), DDS_RETCODE_OK);
        DDS_String_free(name);
    }
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, "Lib::Base"), DDS_RETCODE_OK);
}

// Text without an element adds nothing: it is refused, rather than
// answered with the name of an element that was there before.
TEST(QosProviderElements, TextWithoutAnElementIsRefused) {
    ProfileSandbox sandbox;
    Provider provider({("str://\"" + library("Lib", "<qos_profile name=\"Kept\"/>") + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    DDS_XMLObject *lib = DDS_QosProvider_lookup_libraryI(provider.p, "Lib");
    ASSERT_NE(lib, nullptr);
    // The last two texts contain what looks like a profile, but inside a comment or a CDATA
    // section it is character data and no element.
    for (const char *text : {"", "  \n\t", "<!-- nothing -->", "<?zuv-baseformat HEX?>",
                             "<!-- <qos_profile name=\"Hidden\"/> -->", "<![CDATA[<qos_profile name=\"Hidden\"/>]]>"}) {
        SCOPED_TRACE(text);
        char *name = nullptr;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, "Lib", text), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("xml_element_str (empty document)"));
        // The out parameter stays null on refusal, so a caller cannot take an old name for a new
        // element.
        EXPECT_EQ(name, nullptr);
    }
    // Only Kept is there, so none of the refused texts left a child behind.
    EXPECT_EQ(DDS_XMLObject_get_child_count(lib), 1);
    EXPECT_NE(DDS_QosProvider_lookup_objectI(provider.p, "Lib", "Kept"), nullptr);
}

// Two profiles of one name in a library of one document are refused with
// the profile's name; a later document may redefine a profile (the later
// source wins), and so may an element added later.
TEST(QosProviderLoading, ADocumentMayNotDefineAProfileTwice) {
    ProfileSandbox sandbox;
    const auto profile = [](const char *name, int depth) {
        return "<qos_profile name=\"" + std::string(name) + "\">" + reader(depth) + "</qos_profile>";
    };
    struct Case {
        const char *what;
        std::vector<std::string> documents;
        DDS_Long depth;  // of Lib::P once loaded, -1 when the load fails
    };
    const Case cases[] = {
        {"twice in one document", {library("Lib", profile("P", 1) + profile("P", 2))}, -1},
        {"twice in one document, the library reopened",
         {"<dds><qos_library name=\"Lib\">" + profile("P", 1) + "</qos_library><qos_library name=\"Lib\">" +
          profile("P", 2) + "</qos_library></dds>"},
         -1},
        {"once in each of two documents", {library("Lib", profile("P", 1)), library("Lib", profile("P", 2))}, 2},
        {"one name in two libraries", {library("Lib", profile("P", 1)), library("Other", profile("P", 2))}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts without a source. The documents of the case are added to the policy and handed
        // over before the first load, in the order that decides which definition wins.
        Provider provider;
        for (const std::string &d : c.documents) {
            DDS_StringSeq_addElement(&provider.policy.url_profile, ("str://\"" + d + "\"").c_str());
        }
        ASSERT_EQ(DDS_QosProvider_set_profile_qos(provider.p, &provider.policy), DDS_RETCODE_OK);
        qolvtest::LogCapture log;
        // The expected depth steers the whole case: at 0 or above the load must succeed and log no
        // duplicate, and at -1 it must fail and name the profile.
        EXPECT_EQ(provider.load() == DDS_RETCODE_OK, c.depth >= 0);
        EXPECT_EQ(log.contains("duplicate profile 'P' in library 'Lib'"), c.depth < 0);
        if (c.depth >= 0) {
            EXPECT_EQ(provider.readerDepth("Lib", "P"), c.depth);
        }
    }

    Provider provider({("str://\"" + library("Lib", profile("P", 1)) + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    char *name = nullptr;
    // An added element counts as a later source, so a second P is allowed here and its depth of 2
    // hides the 1 from the document.
    ASSERT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, "Lib", profile("P", 2).c_str()), DDS_RETCODE_OK);
    EXPECT_EQ(provider.readerDepth("Lib", "P"), 2);
    // What was added goes, and the first definition shows again.
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, name), DDS_RETCODE_OK);
    EXPECT_EQ(provider.readerDepth("Lib", "P"), 1);
    DDS_String_free(name);
    qolvtest::LogCapture log;
    // Both definitions arrive in one text, so the rule for a single document applies and neither Q
    // is kept.
    EXPECT_EQ(DDS_QosProvider_load_xml_element(provider.p, &name, "Lib", (profile("Q", 1) + profile("Q", 2)).c_str()),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("duplicate profile 'Q' in library 'Lib'"));
    // The one child left is the P of the document.
    EXPECT_EQ(DDS_XMLObject_get_child_count(DDS_QosProvider_lookup_libraryI(provider.p, "Lib")), 1);
}

TEST(QosProviderElements, UnloadingTheDefaultProfileClearsTheDocumentsMark) {
    ProfileSandbox sandbox;
    const std::string doc = library("Lib",
                                    "<qos_profile name=\"D\" is_default_qos=\"true\"><participant_qos/>"
                                    "</qos_profile>");
    Provider provider({("str://\"" + doc + "\"").c_str()});
    ASSERT_EQ(provider.load(), DDS_RETCODE_OK);
    ASSERT_NE(DDS_QosProvider_get_default_qos_profileI(provider.p), nullptr);
    // Being the default does not protect a profile from being unloaded; here nothing inherits from
    // it.
    EXPECT_EQ(DDS_QosProvider_unload_xml_element(provider.p, "Lib::D"), DDS_RETCODE_OK);
    // Both getters have to answer null now, not with something that belonged to the removed
    // profile.
    EXPECT_EQ(DDS_QosProvider_get_default_qos_profileI(provider.p), nullptr);
    EXPECT_EQ(DDS_QosProvider_get_default_participant_qos(provider.p), nullptr);
}

TEST(QosProviderElements, SavedTreeReloadsIntoEqualQos) {
    ProfileSandbox sandbox;
    // Each kind gets a value of its own, such as 7 partitions, topic depth 3, writer depth 8 and
    // reader depth 6, so a kind that is lost or mixed up in saving makes a comparison fail.
    const std::string doc =
        library("Lib",
                "<qos_profile name=\"P\"><participant_qos><resource_limits><max_partitions>7</max_partitions>"
                "</resource_limits></participant_qos><topic_qos><history><depth>3</depth></history></topic_qos>"
                "<publisher_qos><partition><name><element>A</element></name></partition></publisher_qos>"
                "<subscriber_qos><partition><name><element>B</element></name></partition></subscriber_qos>"
                "<datawriter_qos><history><depth>8</depth></history></datawriter_qos>" +
                    reader(6) + "</qos_profile>");
    Provider first({("str://\"" + doc + "\"").c_str()});
    ASSERT_EQ(first.load(), DDS_RETCODE_OK);
    const std::string text = saveTree(first.p, "");
    ASSERT_NE(text.find("qos_library"), std::string::npos);
    sandbox.write("saved.xml", text);
    // The saved text is read back as an ordinary file source and so has to pass the same parsing
    // and validation as a document written by hand.
    Provider second({"file://saved.xml"});
    ASSERT_EQ(second.load(), DDS_RETCODE_OK);

// Fetches the QoS of Lib::P from both providers with the same getter and compares them. The type
// name is pasted onto the initialize, equals and finalize functions, and the do-while makes each
// use a single statement.
#define EXPECT_SAME_QOS(TYPE, GET)                                \
    do {                                                          \
        TYPE a, b;                                                \
        TYPE##_initialize(&a);                                    \
        TYPE##_initialize(&b);                                    \
        EXPECT_EQ(GET(first.p, &a, "Lib", "P"), DDS_RETCODE_OK);  \
        EXPECT_EQ(GET(second.p, &b, "Lib", "P"), DDS_RETCODE_OK); \
        EXPECT_TRUE(TYPE##_equals(&a, &b)) << #TYPE;              \
        TYPE##_finalize(&a);                                      \
        TYPE##_finalize(&b);                                      \
    } while (0)
// The topic, writer and reader getters take a topic name as a fifth argument. These wrappers pass
// null for it, so the macro above can call every getter with four.
#define TOPIC_GET(P, Q, L, N)  DDS_QosProvider_get_topic_qos_from_profile(P, Q, L, N, nullptr)
#define WRITER_GET(P, Q, L, N) DDS_QosProvider_get_datawriter_qos_from_profile(P, Q, L, N, nullptr)
#define READER_GET(P, Q, L, N) DDS_QosProvider_get_datareader_qos_from_profile(P, Q, L, N, nullptr)
    EXPECT_SAME_QOS(DDS_DomainParticipantQos, DDS_QosProvider_get_participant_qos_from_profile);
    EXPECT_SAME_QOS(DDS_TopicQos, TOPIC_GET);
    EXPECT_SAME_QOS(DDS_PublisherQos, DDS_QosProvider_get_publisher_qos_from_profile);
    EXPECT_SAME_QOS(DDS_SubscriberQos, DDS_QosProvider_get_subscriber_qos_from_profile);
    EXPECT_SAME_QOS(DDS_DataWriterQos, WRITER_GET);
    EXPECT_SAME_QOS(DDS_DataReaderQos, READER_GET);
#undef EXPECT_SAME_QOS
#undef TOPIC_GET
#undef WRITER_GET
#undef READER_GET
    // Equality alone would also hold if both providers had fallen back to the same defaults; the
    // concrete depth rules that out.
    EXPECT_EQ(second.readerDepth("Lib", "P"), 6);

    // Before anything is loaded every name is unknown.
    Provider empty;
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    // The same name saved the whole tree of a loaded provider above. Here there is no tree, and
    // the call is refused rather than giving an empty document.
    EXPECT_EQ(DDS_QosProvider_save_xml_element(empty.p, &ctx, ""), DDS_RETCODE_BAD_PARAMETER);
    ZUVXMLSaveContext_finalize(&ctx);
}

}  // namespace
