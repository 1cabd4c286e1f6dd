/*
 * Tests the configuration parser from creation to deletion, with the application-defined element
 * <widget> registered beside the built-in tags. The widget callbacks append what they see to a
 * global call list and, steered by two other globals, can fail a parse or claim the root's default
 * profile slots. The fixture clears those globals, supplies a parser and a scratch directory, and
 * frees the kept trees before the widget class and the parser. The tests cover files, strings and
 * source lists, and check after failures that an existing tree is unchanged and that no memory is
 * left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "qolvcore/osapi.h"
#include "test_support.h"
#include "dds_c/dds_c_sequence_util.h"
#include "xml/xml_dds.h"
#include "xml/xml_helper.h"
#include "xml/xml_parser.h"
#include "xml/xml_save_helper.h"

namespace {

// ---- A class of the application's own: <widget name=".." level="..">
// with <setting> children; it records its calls and can be told to fail
// or to make itself the root's default profile.
struct Widget {
    // The base has to stay the first member: the callbacks receive a DDS_XMLObject pointer and
    // cast it back to a Widget.
    DDS_XMLObject base;
};

// The callbacks are plain functions without a place for test state, so they report through
// globals. SetUp resets these, since they outlast a single test.
std::vector<std::string> g_calls;
std::string g_failOnEnd;  // the widget of this name sets the error flag at its end
// While set, widgetNew writes the new widget into both default slots of the root, replacing what
// was there.
bool g_claimDefault = false;

// Called when a <widget> opens. The call is recorded before anything can fail, with "-" for a
// missing name and the line the parser is on.
DDS_XMLObject *widgetNew(DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr, ZUVXMLContext *ctx) {
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    g_calls.push_back(std::string("new ") + (name ? name : "-") + " line " +
                      std::to_string(DDS_XMLContext_get_current_line_number(ctx)));
    Widget *w = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&w, Widget)) return nullptr;
    if (!DDS_XMLObject_initialize(&w->base, cls, parent, name, DDS_XMLHelper_get_attribute_value(attr, "base_name"))) {
        // The object was not initialised, so its memory is released without finalising it.
        ZUVOsapiHeap_freeStructure(w);
        return nullptr;
    }
    if (g_claimDefault) {
        // The root is found through the parent. The cast relies on the tree's root being a
        // DDS_XMLDds, so widgets must be parsed inside a <dds> element.
        auto *root = reinterpret_cast<DDS_XMLDds *>(DDS_XMLObject_get_root(parent));
        // The slots borrow the pointer. If the parse fails later and this widget is deleted, they
        // would dangle unless the parser restores them.
        root->defaultQosProfile = &w->base;
        root->defaultParticipantFactoryProfile = &w->base;
    }
    return &w->base;
}

void widgetDelete(DDS_XMLObject *self) {
    DDS_XMLObject_finalize(self);
    // The cast gives back the type that widgetNew allocated; finalising must come before it, while
    // the fields still exist.
    ZUVOsapiHeap_freeStructure(reinterpret_cast<Widget *>(self));
}

std::string nameOf(const DDS_XMLObject *self) {
    const char *name = DDS_XMLObject_get_name(self);
    return name != nullptr ? name : "-";
}

// Reports an element inside a widget that has no class of its own, such as <setting>; self is then
// the enclosing widget. The opening of a widget itself shows up through widgetNew instead.
void widgetStart(DDS_XMLObject *self, const char *tag, const char **, ZUVXMLContext *ctx) {
    g_calls.push_back("start " + nameOf(self) + ":" + tag + " line " +
                      std::to_string(DDS_XMLContext_get_current_line_number(ctx)));
}

// Reports the end of a nested element or of the widget itself; the tag tells which. The text
// arrives with variables already expanded.
void widgetEnd(DDS_XMLObject *self, const char *tag, const char *text, ZUVXMLContext *ctx) {
    g_calls.push_back("end " + nameOf(self) + ":" + tag + " '" + text + "' line " +
                      std::to_string(DDS_XMLContext_get_current_line_number(ctx)));
    // Setting the flag makes the parse fail although the XML is well formed. While g_failOnEnd is
    // empty, none of the widgets in these tests match.
    if (g_failOnEnd == nameOf(self)) ctx->error = 1;
}

// Writes the opening tag, the child objects and the closing tag, in that order. Settings are not
// objects in the tree, so they are not written.
void widgetSave(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, dst, "widget name=\"%s\"", nameOf(self).c_str());
    DDS_XMLObject_save_children(self, dst);
    DDS_XMLHelper_save_tag("widget", DDS_XML_TAG_CONTAINER_CLOSE, dst);
}

// Returns the path it was given, so that a test can create a file and name it in one statement.
std::string writeFile(const std::string &path, const std::string &content) {
    std::FILE *f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fputs(content.c_str(), f);
        std::fclose(f);
    }
    return path;
}

// Lists the direct children in document order as "tag:name", which lets one comparison check their
// number, order and kind.
std::vector<std::string> childNames(const DDS_XMLObject *o) {
    std::vector<std::string> names;
    for (DDS_XMLObject *c = DDS_XMLObject_get_first_child(o); c != nullptr; c = DDS_XMLObject_get_next_sibling(c)) {
        const char *name = DDS_XMLObject_get_name(c);
        names.push_back(std::string(DDS_XMLObject_get_tag_name(c)) + ":" + (name ? name : "-"));
    }
    return names;
}

// Owns the parser, the widget class, the scratch directory and the trees handed to keep(). Trees a
// parse creates for another parser must be freed by the test itself.
class XmlConfigParser : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_failOnEnd.clear();
        g_claimDefault = false;
        parser_ = DDS_XMLParser_new();
        ASSERT_NE(parser_, nullptr);
        widget_ = DDS_XMLExtensionClass_new("widget", nullptr, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, widgetStart,
                                            widgetEnd, widgetNew, widgetDelete, widgetSave);
        ASSERT_NE(widget_, nullptr);
        ASSERT_TRUE(DDS_XMLParser_register_extension_class(parser_, widget_));
        // <widget> is the test's own tag, not in the configuration document
        // type: documents are read without validation unless a test says so.
        ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);
        // Process id and test name make the directory unique, and the trailing slash lets tests
        // append file names directly.
        dir_ = ::testing::TempDir() + "qolv_xml_parser_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // The nested cfg/sub directory serves the test that checks which directory a file parse
        // records.
        std::string command = "mkdir -p '" + dir_ + "cfg/sub'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override {
        // Widgets are deleted through their class, so the trees go first. Then the class is
        // unregistered, so that the parser does not refer to it, and deleted, and the parser goes
        // last.
        for (DDS_XMLObject *t : trees_) DDS_XMLParser_free_dom(parser_, t);
        DDS_XMLParser_unregister_extension_class(parser_, "widget");
        DDS_XMLExtensionClass_delete(widget_);
        DDS_XMLParser_delete(parser_);
        std::string command = "rm -rf '" + dir_ + "'";
        std::system(command.c_str());
    }

    // Marks a tree for freeing in TearDown and passes it through, null included. A tree must be
    // kept once, or it would be freed twice.
    DDS_XMLObject *keep(DDS_XMLObject *tree) {
        if (tree != nullptr) trees_.push_back(tree);
        return tree;
    }
    DDS_XMLObject *parseString(const std::string &text, DDS_XMLObject *parent = nullptr) {
        const char *chunks[] = {text.c_str()};
        DDS_XMLObject *tree = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, chunks, 1, parent);
        // When a parent is given, a successful parse adds to that tree and returns it. It already
        // has an owner, so keeping it again would free it twice.
        return parent == nullptr ? keep(tree) : tree;
    }

    DDS_XMLParser *parser_ = nullptr;
    DDS_XMLExtensionClass *widget_ = nullptr;
    std::string dir_;
    std::vector<DDS_XMLObject *> trees_;
};

// The parser's default record of a kind equals the kind's built-in default.
template <typename Qos, typename Init, typename Default, typename Equals, typename Finalize>
void expectDefault(const Qos &held, Init initialize, Default getDefault, Equals equals, Finalize finalize) {
    Qos expected;
    // An assertion in a helper leaves just the helper, so a failure here skips this comparison and
    // the test goes on with the next kind.
    ASSERT_EQ(initialize(&expected), DDS_RETCODE_OK);
    getDefault(&expected);
    // Compared with the kind's own equality function, as the records can hold pointers that a byte
    // comparison would get wrong.
    EXPECT_TRUE(equals(&held, &expected));
    finalize(&expected);
}

TEST(XmlConfigParserLifeCycle, RegistersTheConfigurationTagsAndKeepsDefaults) {
    // Declared before the parser, so its check runs at the end of the test, after the parser is
    // deleted.
    qolvtest::HeapCheck heap;
    DDS_XMLParser *parser = DDS_XMLParser_new();
    ASSERT_NE(parser, nullptr);
    // The order matters from index 27 on: "types" to "include" must stay in the order of the
    // parser's typeTagClasses array, which is compared by position below. Tags added before
    // "types" shift that index.
    const char *tags[] = {"dds",
                          "qos_library",
                          "participant_qos",
                          "domain_participant_qos",
                          "topic_qos",
                          "publisher_qos",
                          "subscriber_qos",
                          "writer_qos",
                          "datawriter_qos",
                          "reader_qos",
                          "datareader_qos",
                          "qos_profile",
                          "participant_factory_qos",
                          "domain_library",
                          "domain",
                          "register_type",
                          "topic",
                          "domain_participant_library",
                          "participant_library",
                          "application",
                          "domain_participant",
                          "publisher",
                          "subscriber",
                          "data_writer",
                          "data_reader",
                          "configuration_variables",
                          "type_library",
                          "types",
                          "module",
                          "enum",
                          "bitset",
                          "struct",
                          "valuetype",
                          "sparse_valuetype",
                          "union",
                          "typedef",
                          "const",
                          "include"};
    for (const char *tag : tags) {
        SCOPED_TRACE(tag);
        DDS_XMLExtensionClass *cls = DDS_XMLParser_find_extension_class(parser, tag);
        ASSERT_NE(cls, nullptr);
        // The flag is expected on "dds" and "types" and clear on the other tags in the list.
        EXPECT_EQ(cls->flag2 != 0, std::strcmp(tag, "dds") == 0 || std::strcmp(tag, "types") == 0);
    }
    // The type classes, from "types" to "include", then a null entry.
    for (int i = 0; i < DDS_XML_TYPE_TAG_CLASS_COUNT; ++i) {
        EXPECT_EQ(parser->typeTagClasses[i], DDS_XMLParser_find_extension_class(parser, tags[27 + i]));
    }
    // The array has one slot more than there are classes, and the null in it marks the end.
    EXPECT_EQ(parser->typeTagClasses[DDS_XML_TYPE_TAG_CLASS_COUNT], nullptr);
    // What a class carries as user data depends on its kind: the profile class gets the parser,
    // the struct class the parser's include information.
    EXPECT_EQ(DDS_XMLExtensionClass_get_user_data(DDS_XMLParser_find_extension_class(parser, "qos_profile")), parser);
    EXPECT_EQ(DDS_XMLExtensionClass_get_user_data(DDS_XMLParser_find_extension_class(parser, "struct")),
              &parser->includeInfo);
    // The pointers must be the same, not just the contents: the include information refers to the
    // parser's own path list, so a change to one shows in the other.
    EXPECT_EQ(parser->includeInfo.includePaths, parser->includePathList);
    EXPECT_EQ(parser->includeInfo.unboundedStringMaxLength, 0x7fffffff);
    EXPECT_EQ(parser->includeInfo.fileInfoList, parser->fileInfoList);
    expectDefault(parser->defaultParticipantQos, DDS_DomainParticipantQos_initialize,
                  DDS_DomainParticipantQos_get_defaultI, DDS_DomainParticipantQos_equals,
                  DDS_DomainParticipantQos_finalize);
    expectDefault(parser->defaultParticipantFactoryQos, DDS_DomainParticipantFactoryQos_initialize,
                  DDS_DomainParticipantFactoryQos_get_defaultI, DDS_DomainParticipantFactoryQos_equals,
                  DDS_DomainParticipantFactoryQos_finalize);
    expectDefault(parser->defaultTopicQos, DDS_TopicQos_initialize, DDS_TopicQos_get_defaultI, DDS_TopicQos_equals,
                  DDS_TopicQos_finalize);
    expectDefault(parser->defaultPublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_get_defaultI,
                  DDS_PublisherQos_equals, DDS_PublisherQos_finalize);
    expectDefault(parser->defaultSubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_get_defaultI,
                  DDS_SubscriberQos_equals, DDS_SubscriberQos_finalize);
    expectDefault(parser->defaultDataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_get_defaultI,
                  DDS_DataWriterQos_equals, DDS_DataWriterQos_finalize);
    expectDefault(parser->defaultDataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_get_defaultI,
                  DDS_DataReaderQos_equals, DDS_DataReaderQos_finalize);

    EXPECT_TRUE(DDS_XMLParser_initialize(parser));  // already initialised: nothing changes
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_XMLParser_register_extension_class(parser, nullptr));
    EXPECT_TRUE(log.contains("extension"));
    DDS_XMLParser_delete(parser);

    // A zeroed record stands for a parser that was not initialised; finalising it must not try to
    // release anything.
    DDS_XMLParser never{};
    DDS_XMLParser_finalize(&never);  // never initialised: nothing happens
    EXPECT_EQ(never.base.initialized, 0u);
}

TEST(XmlConfigParserLifeCycle, AnInitializationThatRunsOutOfMemoryUndoesWhatItDid) {
    // A creation without failures is measured first. The difference in total allocations, N, is
    // the number of points at which the next creations can be made to fail.
    ZUVOsapiHeapStats before{}, after{};
    ZUVOsapiHeap_getStats(&before);
    DDS_XMLParser *parser = DDS_XMLParser_new();
    ZUVOsapiHeap_getStats(&after);
    ASSERT_NE(parser, nullptr);
    DDS_XMLParser_delete(parser);
    // Each allocation of a creation fails once: whatever the creation
    // gives, nothing stays behind.
    qolvtest::LogCapture log;
    int failures = 0;
    // Runs from 1 to N inclusive, and the n-th allocation is the one that fails. A new heap check
    // per round ties a leak to the n that caused it.
    for (uint64_t n = 1; n <= after.totalAllocations - before.totalAllocations; ++n) {
        qolvtest::HeapCheck heap;
        {
            // The inner scope ends the failure before the parser is deleted, so that it affects
            // the creation alone.
            qolvtest::FailAllocation fail(n);
            parser = DDS_XMLParser_new();
        }
        // A creation may survive a failed allocation, so both outcomes are allowed; a parser that
        // was created still has to be deleted.
        if (parser == nullptr) {
            ++failures;
        } else {
            DDS_XMLParser_delete(parser);
        }
    }
    // Guards against a loop that tests nothing: if no creation had failed, the injected failures
    // would not have reached the parser.
    EXPECT_GT(failures, 0);
}

TEST_F(XmlConfigParser, AFileParseSetsTheCurrentDirectory) {
    std::string path = writeFile(dir_ + "cfg/sub/a.xml", "<dds><widget name=\"w\"/></dds>");
    ASSERT_NE(keep(DDS_XMLParser_parse_from_file(parser_, nullptr, 0, path.c_str(), nullptr)), nullptr);
    // The directory is stored with its trailing separator, and the null after it ends the path
    // list.
    EXPECT_EQ(std::string(parser_->includePathList[0]), dir_ + "cfg/sub/");
    EXPECT_EQ(parser_->includePathList[1], nullptr);
    EXPECT_NE(std::string(parser_->includeInfo.currentFilePath).find("cfg/sub/"), std::string::npos);

    qolvtest::LogCapture log;
    // A backslash also ends the directory part. The path is recorded even though the file cannot
    // be read, so the directory is set before the file is opened.
    EXPECT_EQ(DDS_XMLParser_parse_from_file(parser_, nullptr, 0, "C:\\cfg\\a.xml", nullptr), nullptr);
    EXPECT_STREQ(parser_->includePathList[0], "C:\\cfg\\");
    EXPECT_TRUE(log.contains("file into XML file info list"));
    // A bare file name has no directory part, so the entry left by the call above is replaced by
    // null.
    EXPECT_EQ(DDS_XMLParser_parse_from_file(parser_, nullptr, 0, "bare_missing.xml", nullptr), nullptr);
    EXPECT_EQ(parser_->includePathList[0], nullptr);

    // Parsing a string clears the file state, so that includes are not resolved against the
    // directory of an earlier file.
    ASSERT_NE(parseString("<dds/>"), nullptr);
    EXPECT_EQ(parser_->includePathList[0], nullptr);
    EXPECT_STREQ(parser_->includeInfo.currentFilePath, "");
}

TEST_F(XmlConfigParser, SourceListsSkipAbsentFilesAndTryAlternatives) {
    std::string a = writeFile(dir_ + "a.xml", "<dds><widget name=\"fromA\"/></dds>");
    std::string b = writeFile(dir_ + "b.xml", "<dds><widget name=\"fromB\"/></dds>");
    std::string missing1 = dir_ + "missing1.xml", missing2 = dir_ + "missing2.xml";
    {
        qolvtest::LogCapture log;
        // With no source present and no tree given there is nothing to return, and absent files
        // are not logged.
        EXPECT_EQ(DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, (missing1 + ";" + missing2).c_str(), nullptr),
                  nullptr);
        DDS_XMLObject *given = parseString("<dds/>");
        // With a tree given, finding nothing is no failure: the same tree comes back. The
        // semicolon at the end is accepted.
        EXPECT_EQ(
            DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, (missing1 + ";" + missing2 + ";").c_str(), given),
            given);
        EXPECT_EQ(log.size(), 0u);
    }
    // An inline document does not count as found: the file after it is
    // parsed too; the first existing file ends the group.
    std::string list = "[str://\"<dds><widget name=\"inline\"/></dds>\"|" + a + "|" + b + "];file://" + b;
    // Semicolons separate the groups, and bars inside brackets separate alternatives. The later
    // sources add to the tree that the first one started.
    DDS_XMLObject *tree = keep(DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, list.c_str(), nullptr));
    ASSERT_NE(tree, nullptr);
    // The first group gives "inline" and then "fromA", and stops before b.xml. "fromB" appears
    // once, from the second group.
    EXPECT_EQ(childNames(tree), (std::vector<std::string>{"widget:inline", "widget:fromA", "widget:fromB"}));

    DDS_XMLObject *group = nullptr;
    DDS_Long loaded = 0;
    EXPECT_EQ(DDS_XMLParser_parse_from_url_group(parser_, &group, &loaded, nullptr, 0,
                                                 ("[" + missing1 + "|" + b + "]").c_str(), nullptr, DDS_BOOLEAN_TRUE),
              DDS_XML_URL_GROUP_OK);
    keep(group);
    // One source of the group was loaded: the missing one was skipped and b.xml taken.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(childNames(group), std::vector<std::string>{"widget:fromB"});

    qolvtest::LogCapture log;
    // When none of the alternatives exists, the group fails and the output pointer is set to null.
    // The earlier tree is not lost, because keep() has recorded it.
    EXPECT_EQ(
        DDS_XMLParser_parse_from_url_group(parser_, &group, &loaded, nullptr, 0,
                                           ("[" + missing1 + "|" + missing2 + "]").c_str(), nullptr, DDS_BOOLEAN_TRUE),
        DDS_XML_URL_GROUP_FAILURE);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(log.contains("open profiles file"));
    // The bracket is not closed, so the list is refused although a.xml exists.
    EXPECT_EQ(DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, ("[" + a).c_str(), nullptr), nullptr);
    EXPECT_TRUE(log.contains("malformed url"));
}

TEST_F(XmlConfigParser, ALaterFailingSourceFreesTheTreeTheListStarted) {
    std::string a = writeFile(dir_ + "a.xml", "<dds><widget name=\"fromA\"/></dds>");
    // The inner widget is not closed, so parsing this file fails after the widget has been
    // created.
    std::string bad = writeFile(dir_ + "bad.xml", "<dds><widget name=\"x\"></dds>");
    // The parser keeps the directory of the last file parsed: have one
    // before counting.
    ASSERT_NE(keep(DDS_XMLParser_parse_from_file(parser_, nullptr, 0, a.c_str(), nullptr)), nullptr);
    // Counting starts after the warm-up parse. From here on, the tree begun with a.xml has to be
    // freed by the list parse itself when bad.xml fails, as the caller gets just null.
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, (a + ";" + bad).c_str(), nullptr), nullptr);
    EXPECT_EQ(DDS_XMLParser_parse_from_url_list(parser_, nullptr, 0, ("[" + a + "|x];[" + bad + "]").c_str(), nullptr),
              nullptr);
    EXPECT_TRUE(log.contains("Malformed xml url"));
}

TEST_F(XmlConfigParser, RegisteredClassesSeeTheDocumentAndTheirTreeSavesAndReloads) {
    const std::string document =
        "<dds>\n"
        "  <configuration_variables>\n"
        "    <element><name>LEVEL</name><value>high</value></element>\n"
        "  </configuration_variables>\n"
        "  <widget name=\"first\">\n"
        "    <setting>$(LEVEL)</setting>\n"
        "    <widget name=\"inner\"/>\n"
        "  </widget>\n"
        "  <widget name=\"second-$(LEVEL)\"/>\n"
        "</dds>\n";
    DDS_XMLObject *tree = parseString(document);
    ASSERT_NE(tree, nullptr);
    // A widget gives "new" and "end", a setting "start" and "end", and inner elements end before
    // the outer one. $(LEVEL) is replaced in element text and in attributes, so the names already
    // read "second-high". The blanks between the children of "first" are not reported as its text.
    const std::vector<std::string> expected = {
        "new first line 5",       "start first:setting line 6",       "end first:setting 'high' line 6",
        "new inner line 7",       "end inner:widget '' line 7",       "end first:widget '' line 8",
        "new second-high line 9", "end second-high:widget '' line 9",
    };
    EXPECT_EQ(g_calls, expected);

    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_XMLObject_save(tree, &ctx);
    // Saving must leave the depth where it began.
    EXPECT_EQ(ctx.depth, 0);
    // Copied into a string because the output belongs to the context, which is finalised on the
    // next line.
    std::string saved = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    DDS_XMLObject *reloaded = parseString(saved);
    ASSERT_NE(reloaded, nullptr) << saved;
    const std::vector<std::string> names = {"widget:first", "widget:second-high"};
    // The names were saved in expanded form, and the order of the siblings is kept.
    EXPECT_EQ(childNames(reloaded), names);
    // Nesting survives too: "inner" is still a child of "first" and not its sibling.
    EXPECT_EQ(childNames(DDS_XMLObject_get_first_child(reloaded)), std::vector<std::string>{"widget:inner"});
}

TEST_F(XmlConfigParser, FailedParsesLeaveTheTreeAndItsDefaultSlotsAsTheyWere) {
    DDS_XMLObject *tree = parseString("<dds><widget name=\"keep\"/></dds>");
    ASSERT_NE(tree, nullptr);
    auto *root = reinterpret_cast<DDS_XMLDds *>(tree);
    DDS_XMLObject *kept = DDS_XMLObject_get_first_child(tree);
    // One slot is filled and the other empty, so the checks cover restoring a pointer as well as
    // restoring null.
    root->defaultQosProfile = kept;
    root->defaultParticipantFactoryProfile = nullptr;
    std::string badFile = writeFile(dir_ + "bad.xml", "<dds>\n<widget name=\"doomed\"/>\n<widget name=\"x\">\n</dds>");
    // The name attribute is required here, so a document can be well formed and still be refused
    // by validation.
    const char *dtd[] = {"<!ELEMENT dds (widget*)><!ELEMENT widget (widget*)>",
                         "<!ATTLIST widget name CDATA #REQUIRED>"};
    // From here on, new widgets overwrite both slots, so a failed parse that did not restore them
    // would leave pointers to freed objects.
    g_claimDefault = true;
    g_failOnEnd = "refuses";
    // Placed after the tree and its slots are set up, so that just the failing parses are
    // measured.
    qolvtest::HeapCheck heap;
    // Each failure leaves exactly the children and default slots the tree
    // had, and frees what the parse created (heap check).
    auto check = [&](DDS_XMLObject *result) {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(childNames(tree), std::vector<std::string>{"widget:keep"});
        EXPECT_EQ(root->defaultQosProfile, kept);
        EXPECT_EQ(root->defaultParticipantFactoryProfile, nullptr);
    };
    {
        qolvtest::LogCapture log;
        // First way to fail: malformed XML in a file. The log names the file as well as the line.
        check(DDS_XMLParser_parse_from_file(parser_, nullptr, 0, badFile.c_str(), tree));
        EXPECT_TRUE(log.contains("File: " + badFile));
        EXPECT_TRUE(log.contains("Parse error at line 4"));
    }
    {
        qolvtest::LogCapture log;
        const char *chunks[] = {"<dds>\n<widget name=\"a\"/>\n<widget/>\n</dds>"};
        ZUVXMLParser_setValidation(&parser_->base, ZUV_TRUE);
        check(DDS_XMLParser_parse_from_string(parser_, dtd, 2, chunks, 1, tree));
        // Switched off again because the next case passes no document type, and the built-in one
        // does not know <widget>.
        ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);
        EXPECT_TRUE(log.contains("Error parsing string"));
        EXPECT_TRUE(log.contains("Parse error at line 3"));
    }
    {
        qolvtest::LogCapture log;
        // Third way: the document is well formed and not validated, but widgetEnd sets the error
        // flag for "refuses".
        check(parseString("<dds><widget name=\"a\"/><widget name=\"refuses\"/></dds>", tree));
        EXPECT_TRUE(log.contains("Error parsing string"));
    }
}

TEST_F(XmlConfigParser, AFailedParseOfAnotherVersionSaysSo) {
    // The part of the note that does not depend on the document, so that its absence can be
    // checked as well.
    const char *kVersionNote = "is different from the version of ZUV Data Distribution Service ('7.3.1')";
    {
        qolvtest::LogCapture log;
        // The unclosed widget makes the parse fail, and the declared version differs from the
        // library's. Both are needed for the note to appear.
        EXPECT_EQ(parseString("<dds version=\"6.0.0\"><widget name=\"x\"></dds>"), nullptr);
        EXPECT_TRUE(log.contains("The version declared in this file ('6.0.0')"));
        EXPECT_TRUE(log.contains(kVersionNote));
    }
    // This capture covers the two cases without a note: a failed parse with the matching version,
    // and a successful one with a different version.
    qolvtest::LogCapture log;
    EXPECT_EQ(parseString("<dds version=\"7.3.1\"><widget name=\"x\"></dds>"), nullptr);
    ASSERT_NE(parseString("<dds version=\"6.0.0\"><widget name=\"x\"/></dds>"), nullptr);
    // The declared version is remembered after a successful parse too, not just for the message.
    EXPECT_STREQ(DDS_XMLParser_get_last_xml_version(parser_), "6.0.0");
    EXPECT_FALSE(log.contains(kVersionNote));
}

TEST_F(XmlConfigParser, AParserThatIgnoresDefaultMarksClearsTheSlotsAfterEachParse) {
    g_claimDefault = true;
    // The argument asks for a parser that ignores default marks.
    DDS_XMLParser *ignoring = DDS_XMLParser_new_w_params(DDS_BOOLEAN_TRUE);
    ASSERT_NE(ignoring, nullptr);
    ZUVXMLParser_setValidation(&ignoring->base, ZUV_FALSE);
    // The class is now registered with two parsers at once. It still belongs to the fixture, so
    // this test must unregister it here but not delete it.
    ASSERT_TRUE(DDS_XMLParser_register_extension_class(ignoring, widget_));
    const char *chunks[] = {"<dds><widget name=\"w\"/></dds>"};
    DDS_XMLObject *tree = DDS_XMLParser_parse_from_string(ignoring, nullptr, 0, chunks, 1, nullptr);
    ASSERT_NE(tree, nullptr);
    // The widget did claim both slots while it was created; finding them null means they were
    // cleared after that.
    EXPECT_EQ(DDS_XMLDds_get_default_qos_profile(reinterpret_cast<DDS_XMLDds *>(tree)), nullptr);
    EXPECT_EQ(DDS_XMLDds_get_default_participant_factory_profile(reinterpret_cast<DDS_XMLDds *>(tree)), nullptr);
    // Freed by hand and not through keep(), because TearDown would pass the tree to the fixture's
    // parser. It must happen before the class is unregistered.
    DDS_XMLParser_free_dom(ignoring, tree);
    DDS_XMLParser_unregister_extension_class(ignoring, "widget");
    DDS_XMLParser_delete(ignoring);

    // The same document with an ordinary parser keeps the claimed slot, so the null results above
    // come from the parser's setting.
    DDS_XMLObject *kept = parseString("<dds><widget name=\"w\"/></dds>");
    EXPECT_NE(DDS_XMLDds_get_default_qos_profile(reinterpret_cast<DDS_XMLDds *>(kept)), nullptr);
}

TEST_F(XmlConfigParser, DocumentTypeGivenAsASequence) {
    // The fixture turns validation off; without it the document type would not be enforced and the
    // invalid document would pass.
    ZUVXMLParser_setValidation(&parser_->base, ZUV_TRUE);
    DDS_StringSeq dtd = DDS_SEQUENCE_INITIALIZER;
    // The definition is split into two strings, which together form one document type, as in the
    // array form of the call.
    const char *chunks[] = {"<!ELEMENT dds (widget*)><!ELEMENT widget EMPTY>",
                            "<!ATTLIST widget name CDATA #REQUIRED>"};
    ASSERT_TRUE(DDS_StringSeq_from_string_array(&dtd, chunks, 2));
    const char *valid[] = {"<dds><widget name=\"a\"/></dds>"};
    const char *invalid[] = {"<dds><widget/></dds>"};
    EXPECT_NE(keep(DDS_XMLParser_parseFromStringProfileDtdAndString(parser_, &dtd, valid, 1, nullptr)), nullptr);
    {
        qolvtest::LogCapture log;
        // The required name is missing, so validation against the given sequence fails.
        EXPECT_EQ(DDS_XMLParser_parseFromStringProfileDtdAndString(parser_, &dtd, invalid, 1, nullptr), nullptr);
    }
    // An empty sequence selects the built-in definition, which has no widget.
    DDS_StringSeq empty = DDS_SEQUENCE_INITIALIZER;
    {
        qolvtest::LogCapture log;
        // The same text was accepted above, so the failure comes from the document type that was
        // chosen and not from the document.
        EXPECT_EQ(DDS_XMLParser_parseFromStringProfileDtdAndString(parser_, &empty, valid, 1, nullptr), nullptr);
        EXPECT_TRUE(log.contains("No declaration for element widget"));
    }
    // The sequence was filled from the array and belongs to the test, so it is released here; the
    // parser does not take it over.
    DDS_StringSeq_finalize(&dtd);
}

}  // namespace
