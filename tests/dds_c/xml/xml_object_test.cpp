/*
 * Checks the tree of XML objects, the list of parsed files and the configuration variables a
 * document can define. The XmlObjectTree fixture registers two small element classes, parses a
 * fixed document through them, and lets its tests navigate, look up and save the result. Objects
 * are created and destroyed through the callbacks of their class, so trees have to be freed before
 * classes, and classes unregistered before they are deleted. The remaining tests use the built-in
 * tags, nodes on an inline list, or temporary files that a second fixture removes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "dds_c/dds_c_log.h"
#include "qolvcore/osapi.h"
#include "test_support.h"
#include "xml/xml_dds.h"
#include "xml/xml_file_info_list.h"
#include "xml/xml_helper.h"
#include "xml/xml_parser.h"

namespace {

// Libraries and profiles of the test's own, so that objects can have
// bases: <library name=..> holding <profile name=.. base_name=..>.
DDS_XMLObject *namedNew(DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr, ZUVXMLContext *) {
    DDS_XMLObject *o = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&o, DDS_XMLObject)) return nullptr;
    // The base name is handed over as plain text from the attribute. An element without base_name
    // passes null, which means it has no base.
    if (!DDS_XMLObject_initialize(o, cls, parent, DDS_XMLHelper_get_attribute_value(attr, "name"),
                                  DDS_XMLHelper_get_attribute_value(attr, "base_name"))) {
        // Initialisation failed, so just the memory is released; finalising is for objects that
        // were initialised.
        ZUVOsapiHeap_freeStructure(o);
        return nullptr;
    }
    return o;
}
void namedDelete(DDS_XMLObject *o) {
    // Finalising comes first because it works on the object's fields, which are gone once the
    // structure is freed.
    DDS_XMLObject_finalize(o);
    ZUVOsapiHeap_freeStructure(o);
}
// The tests look at the finished tree and not at parse events, so the start and end callbacks have
// nothing to do.
void ignoreStart(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}
void ignoreEnd(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}
int g_saves = 0;
void countSave(DDS_XMLObject *, ZUVXMLSaveContext *dst) {
    ++g_saves;
    // Writing the depth into the output lets a test see the nesting level at which an object was
    // saved, not just that it was.
    ZUVXMLSaveContext_freeform(dst, "[%d]", dst->depth);
}

// Gives its tests a parser and a parsed tree. The test owns the tree and both classes, while the
// parser refers to the classes as long as they are registered.
class XmlObjectTree : public ::testing::Test {
protected:
    void SetUp() override {
        parser_ = DDS_XMLParser_new();
        ASSERT_NE(parser_, nullptr);
        // The test's own tags are not in the configuration document type.
        ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);
        // The two tags share the same callbacks; the tag name is what tells their objects apart in
        // the lookups by tag.
        for (const char *tag : {"library", "profile"}) {
            DDS_XMLExtensionClass *c =
                DDS_XMLExtensionClass_new(tag, nullptr, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, ignoreStart, ignoreEnd,
                                          namedNew, namedDelete, countSave);
            ASSERT_TRUE(DDS_XMLParser_register_extension_class(parser_, c));
            // Remembered because TearDown has to unregister and delete the classes itself.
            classes_.push_back(c);
        }
        // "Lib" holds Base, Derived and Other in that order, with Derived naming Base as its base.
        // The <types> element after it is the root's last child and holds a struct S and a typedef
        // T. The sibling, child count and type lookup checks rely on this layout.
        const char *doc[] = {
            "<dds><library name=\"Lib\"><profile name=\"Base\"/>"
            "<profile name=\"Derived\" base_name=\"Base\"/><profile name=\"Other\"/></library>"
            "<types><struct name=\"S\"/><typedef name=\"T\" type=\"long\"/></types></dds>"};
        tree_ = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, doc, 1, nullptr);
        ASSERT_NE(tree_, nullptr);
        lib_ = DDS_XMLObject_lookup(tree_, "Lib");
        ASSERT_NE(lib_, nullptr);
    }
    void TearDown() override {
        // The tree goes first because its library and profile objects are destroyed by
        // namedDelete, which is reached through their classes. The pointer is null if SetUp
        // stopped before the parse succeeded.
        if (tree_ != nullptr) DDS_XMLParser_free_dom(parser_, tree_);
        for (DDS_XMLExtensionClass *c : classes_) {
            // The tag name is read from the class, so this has to happen before the class is
            // deleted. It also keeps the parser from holding a pointer to a deleted class.
            DDS_XMLParser_unregister_extension_class(parser_, DDS_XMLExtensionClass_get_tag_name(c));
            DDS_XMLExtensionClass_delete(c);
        }
        DDS_XMLParser_delete(parser_);
    }

    DDS_XMLParser *parser_ = nullptr;
    std::vector<DDS_XMLExtensionClass *> classes_;
    DDS_XMLObject *tree_ = nullptr;
    DDS_XMLObject *lib_ = nullptr;
};

TEST_F(XmlObjectTree, NavigationLookupsAndQualifiedBaseNames) {
    DDS_XMLObject *base = DDS_XMLObject_lookup(lib_, "Base");
    // A lookup can take a path joined with "::" from the starting object, so this finds from the
    // root what the line above finds by a plain name from the library.
    DDS_XMLObject *derived = DDS_XMLObject_lookup(tree_, "Lib::Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(DDS_XMLObject_get_base(derived), base);
    // The document says just base_name="Base"; the helper returns it with the library in front.
    // Unlike the object's own fully qualified name, the result has no leading "::".
    EXPECT_STREQ(DDS_XMLHelper_get_qualified_base_name(derived), "Lib::Base");
    EXPECT_STREQ(DDS_XMLObject_get_fully_qualified_name(derived), "::Lib::Derived");
    EXPECT_EQ(DDS_XMLHelper_get_qualified_base_name(base), nullptr);
    EXPECT_EQ(DDS_XMLObject_get_root(derived), tree_);
    EXPECT_EQ(DDS_XMLObject_get_parent(derived), lib_);
    EXPECT_EQ(DDS_XMLObject_get_child_count(lib_), 3);
    EXPECT_EQ(DDS_XMLObject_get_last_child(lib_), DDS_XMLObject_lookup_child(lib_, "Other"));
    EXPECT_EQ(DDS_XMLObject_get_prev_sibling(derived), base);
    // Tags are compared without regard to case, so "TYPES" finds <types>.
    EXPECT_EQ(DDS_XMLObject_get_first_child_with_tag(tree_, "TYPES"), DDS_XMLObject_get_last_child(tree_));
    EXPECT_EQ(DDS_XMLObject_get_next_sibling_with_tag(base, "profile"), derived);
    // Base is the first child, so the backward search runs out and returns null.
    EXPECT_EQ(DDS_XMLObject_get_prev_sibling_with_tag(base, "profile"), nullptr);
    EXPECT_EQ(DDS_XMLHelper_get_child_by_name_and_tag(lib_, "Derived", "profile"), derived);
    // Name and tag must both match: Derived exists, but as a profile.
    EXPECT_EQ(DDS_XMLHelper_get_child_by_name_and_tag(lib_, "Derived", "library"), nullptr);
    EXPECT_TRUE(DDS_XMLHelper_is_parent_and_child(lib_, derived));
    // The relation has a direction, so swapping the arguments gives false.
    EXPECT_FALSE(DDS_XMLHelper_is_parent_and_child(derived, lib_));

    qolvtest::LogCapture log;
    // Null arguments are reported in the log and answered with null or 0 instead of being
    // followed.
    EXPECT_EQ(DDS_XMLObject_get_parent(nullptr), nullptr);
    EXPECT_EQ(DDS_XMLObject_get_child_count(nullptr), 0);
    EXPECT_EQ(DDS_XMLObject_lookup(lib_, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Bad parameter: self"));
    EXPECT_TRUE(log.contains("Bad parameter: name"));
}

TEST_F(XmlObjectTree, TypeDefinitionLookup) {
    DDS_XMLObject *s = DDS_XMLHelper_lookupXmlTypeCode(tree_, "S");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(DDS_XMLObject_get_tag_name(s), "struct");
    qolvtest::LogCapture log;
    // T exists but is a typedef, which this lookup refuses with a message of its own. A name that
    // is not there at all gives a different message, and both return null.
    EXPECT_EQ(DDS_XMLHelper_lookupXmlTypeCode(tree_, "T"), nullptr);
    EXPECT_TRUE(log.contains("Type element with name \"T\" is not a type definition"));
    EXPECT_EQ(DDS_XMLHelper_lookupXmlTypeCode(tree_, "Nothing"), nullptr);
    EXPECT_TRUE(log.contains("XMLTypeCode"));
    EXPECT_EQ(DDS_XMLHelper_lookupXmlTypeCode(tree_, nullptr), nullptr);
}

TEST_F(XmlObjectTree, SavingSkipsHiddenObjectsAndKeepsTheDepth) {
    // Derived sits between two visible siblings, so the save has to step over it and go on to
    // Other.
    DDS_XMLObject_lookup(lib_, "Derived")->doNotSave = 1;
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    // Starting from 2 rather than 0 shows that the save works relative to the caller's depth.
    // Children are written at 2 + 1 = 3, giving "[3][3]" for Base and Other, and the depth is back
    // at 2 afterwards.
    ctx.depth = 2;
    g_saves = 0;
    DDS_XMLObject_save_children(lib_, &ctx);
    EXPECT_EQ(ctx.depth, 2);
    EXPECT_EQ(g_saves, 2);
    EXPECT_STREQ(ZUVXMLSaveContext_getOutput(&ctx), "[3][3]");
    // The mark also holds when the object is saved directly and not through its parent, so the
    // count stays at 2.
    DDS_XMLObject_save(DDS_XMLObject_lookup(lib_, "Derived"), &ctx);
    EXPECT_EQ(g_saves, 2);
    ZUVXMLSaveContext_finalize(&ctx);
}

TEST(XmlTags, MatchingAliasesValidBasesAndArtificialNames) {
    struct Row {
        const char *a;
        const char *b;
        bool match;
    };
    // Matching ignores case and treats the short and long spellings as one: writer_qos with
    // datawriter_qos, reader_qos with datareader_qos, participant_qos with domain_participant_qos.
    // Different kinds do not match.
    const Row rows[] = {
        {"Writer_QoS", "datawriter_qos", true}, {"participant_qos", "domain_participant_qos", true},
        {"READER_QOS", "reader_qos", true},     {"datareader_qos", "reader_qos", true},
        {"topic_qos", "publisher_qos", false},  {"writer_qos", "datareader_qos", false},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(DDS_XMLObject_is_matching_tag(r.a, r.b) != 0, r.match) << r.a << " " << r.b;
    }
    DDS_XMLParser *parser = DDS_XMLParser_new();
    ASSERT_NE(parser, nullptr);
    const char *doc[] = {
        "<dds><qos_library name=\"L\"><qos_profile name=\"P\"/>"
        "<datawriter_qos name=\"_zuv_dds_artificially_created_0x1_1\"/></qos_library>"
        "<domain_library name=\"D\"><domain name=\"d\"/></domain_library></dds>"};
    qolvtest::LogCapture log;
    // The mask is global to the process, so it is saved here and put back right after the parse;
    // otherwise later tests would log more than they expect.
    unsigned int mask = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    DDS_XMLObject *tree = DDS_XMLParser_parse_from_string(parser, nullptr, 0, doc, 1, nullptr);
    DDSLog_g_instrumentationMask = mask;
    ASSERT_NE(tree, nullptr);
    DDS_XMLObject *profile = DDS_XMLObject_lookup(tree, "L::P");
    // Found by position, as the library's last child, to avoid repeating its long name.
    DDS_XMLObject *qos = DDS_XMLObject_get_last_child(DDS_XMLObject_lookup(tree, "L"));
    EXPECT_TRUE(DDS_XMLObject_check_valid_base_tag(profile));
    EXPECT_TRUE(DDS_XMLObject_check_valid_base_tag(qos));
    // Profiles and QoS elements can serve as a base; a library and a domain cannot.
    EXPECT_FALSE(DDS_XMLObject_check_valid_base_tag(DDS_XMLObject_lookup(tree, "L")));
    EXPECT_FALSE(DDS_XMLObject_check_valid_base_tag(DDS_XMLObject_lookup(tree, "D::d")));
    EXPECT_TRUE(DDS_XMLObject_isArtificiallyCreated(qos));
    EXPECT_FALSE(DDS_XMLObject_isArtificiallyCreated(profile));
    // The domain tags have their own classes: nothing is left unsupported.
    EXPECT_FALSE(log.contains("is not supported"));
    // The tree is freed while the parser, and with it the built-in classes of its objects, still
    // exists.
    DDS_XMLParser_free_dom(parser, tree);
    DDS_XMLParser_delete(parser);
}

TEST(XmlObjectNode, CleanupFreesEveryNodeAndLeavesTheObjects) {
    qolvtest::HeapCheck heap;
    REDAInlineList list = REDA_INLINE_LIST_INITIALIZER;
    // The objects live on the stack, so a cleanup that tried to free them along with the nodes
    // would be an error. The nodes are borrowers.
    DDS_XMLObject objects[3] = {};
    // The loop variable must be a reference: the nodes store its address, which has to be that of
    // the array element.
    for (DDS_XMLObject &o : objects) {
        DDS_XMLObjectNode *node = DDS_XMLObjectNode_new(&o);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->inherit, 1);
        EXPECT_EQ(node->object, &o);
        (void)REDAInlineList_addNodeToBack(&list, &node->node);
    }
    // The cursor is aimed at a node about to be freed, so that the check below can show it is
    // reset and not left dangling.
    list.cursor = REDAInlineList_getFirst(&list);
    DDS_XMLObjectNode_cleanup_list(&list);
    EXPECT_EQ(REDAInlineList_getSize(&list), 0);
    EXPECT_EQ(list.cursor, nullptr);
}

// ---- Parsed-file list -----------------------------------------------------

class XmlFileInfoList : public ::testing::Test {
protected:
    // Creates a temporary file and returns its path, recording it for removal in TearDown. The
    // process id in the name keeps test processes running at the same time from overwriting each
    // other's files.
    std::string file(const std::string &name, const std::string &content) {
        std::string path = ::testing::TempDir() + "qolv_file_info_" + std::to_string(::getpid()) + "_" + name;
        std::FILE *f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        std::fputs(content.c_str(), f);
        std::fclose(f);
        paths_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string &p : paths_) std::remove(p.c_str());
    }
    std::vector<std::string> paths_;
};

TEST_F(XmlFileInfoList, FilesOfEqualContentCountAsOne) {
    DDS_XMLFileInfoList *list = DDS_XMLFileInfoList_new();
    ASSERT_NE(list, nullptr);
    // Any value other than 0 or 1 will do, so that a call that fails to write the flag is noticed.
    DDS_Long present = 7;
    EXPECT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, file("a.xml", "<types/>").c_str()));
    EXPECT_EQ(present, 0);
    EXPECT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, file("copy.xml", "<types/>").c_str()));
    EXPECT_EQ(present, 1);
    // One added blank makes the content different, so this file gets an entry of its own. Three
    // files have then been given and the list holds two.
    EXPECT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, file("b.xml", "<types> </types>").c_str()));
    EXPECT_EQ(present, 0);
    EXPECT_EQ(REDAInlineList_getSize(&list->list), 2);

    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_XMLFileInfoList_assertFile(list, &present, "/nonexistent/qolv.xml"));
    EXPECT_TRUE(log.contains("/nonexistent/qolv.xml"));
    // A file that cannot be read is not entered, so the size is still 2.
    EXPECT_EQ(REDAInlineList_getSize(&list->list), 2);
    DDS_XMLFileInfoList_delete(list);
}

TEST_F(XmlFileInfoList, The33rdFileTakesAHeapEntryAndClearingFreesIt) {
    qolvtest::HeapCheck heap;
    DDS_XMLFileInfoList *list = DDS_XMLFileInfoList_new();
    ASSERT_NE(list, nullptr);
    DDS_Long present = 0;
    // The contents "0" to "31" differ from one another; equal ones would be taken as the same file
    // and would not use up an entry.
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, file(std::to_string(i), std::to_string(i)).c_str()));
    }
    EXPECT_EQ(list->entries_in_use, 32);
    ZUVOsapiHeapStats before{}, after{};
    ZUVOsapiHeap_getStats(&before);
    ASSERT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, file("33", "33").c_str()));
    ZUVOsapiHeap_getStats(&after);
    // The list's own 32 entries are taken, so this file costs exactly one more heap block.
    EXPECT_EQ(after.liveBlocks, before.liveBlocks + 1);
    EXPECT_EQ(REDAInlineList_getSize(&list->list), 33);

    DDS_XMLFileInfoList_clear(list);
    ZUVOsapiHeap_getStats(&after);
    // Clearing frees the heap entry and makes the built-in entries available again, so the block
    // count returns to where it was before file 33.
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(list->entries_in_use, 0);
    EXPECT_TRUE(DDS_XMLFileInfoList_assertFile(list, &present, paths_.front().c_str()));
    // The first file was entered before the clear. Being reported as new shows that its content
    // was forgotten too.
    EXPECT_EQ(present, 0);
    DDS_XMLFileInfoList_delete(list);
}

// ---- configuration_variables ------------------------------------------------

TEST(XmlConfigurationVariables, ElementsRegisterVariablesInDocumentOrder) {
    DDS_XMLParser *parser = DDS_XMLParser_new();
    ASSERT_NE(parser, nullptr);
    // The elements cover a redefinition, a name without a value, a value without a name, and a
    // name that picks up that waiting value.
    const char *doc[] = {
        "<dds><configuration_variables>"
        "<element><name>A</name><value>one</value></element>"
        "<element><name>A</name><value>two</value></element>"
        "<element><name>EMPTY</name></element>"
        "<element><value>orphan</value></element>"
        "<element><name>B</name></element>"
        "</configuration_variables></dds>"};
    DDS_XMLObject *tree = DDS_XMLParser_parse_from_string(parser, nullptr, 0, doc, 1, nullptr);
    ASSERT_NE(tree, nullptr);
    // The later definition wins; a value without a name waits for the
    // next named element.
    EXPECT_STREQ(ZUVXMLParser_getUserEnvironmentVariable(&parser->base, "A"), "two");
    // A name without a value defines the variable as an empty string; the lookup does not return
    // null for it.
    EXPECT_STREQ(ZUVXMLParser_getUserEnvironmentVariable(&parser->base, "EMPTY"), "");
    EXPECT_STREQ(ZUVXMLParser_getUserEnvironmentVariable(&parser->base, "B"), "orphan");
    DDS_XMLParser_free_dom(parser, tree);

    qolvtest::LogCapture log;
    const char *bad[] = {
        "<dds>\n<configuration_variables><element><name/></element>\n</configuration_variables></dds>"};
    EXPECT_EQ(DDS_XMLParser_parse_from_string(parser, nullptr, 0, bad, 1, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Parse error at line 2: name cannot be empty"));
    DDS_XMLParser_delete(parser);
}

}  // namespace
