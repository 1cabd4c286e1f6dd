/*
 * Parses small XML documents and checks the outcome in three ways: the callback log kept by a
 * recorder, the object tree left behind, and the messages and error state of the parser. The
 * fixture owns the parser, the registered classes and the finished trees, and its parse helper
 * books each new root for release. A class has to be registered before a document that relies on
 * it is parsed, since an element without a class becomes an ordinary element or, as the root, an
 * error. A document can also be parsed into an existing root, which then gains the new children.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "qolvcore/xml.h"
#include "test_support.h"
#include "xml_test_classes.h"

namespace {

using qolvtest::childNames;
using Events = std::vector<std::string>;

class XmlParser : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ZUVXMLParser_initialize(&parser_)); }
    void TearDown() override {
        // Trees go first: deleting an object runs deleteObject, which counts in the recorder that
        // classes_ holds.
        for (ZUVXMLObject *t : trees_) ZUVXMLParser_freeDOM(t);
        // The destructor unregisters each class from parser_, so it has to run while the parser is
        // still initialized.
        classes_.reset();
        ZUVXMLParser_finalize(&parser_);
    }

    // The usual classes: a document root, items, and a reopening library.
    void addClasses() {
        // The second flag lets a class stand as a document root. An item lacks it, which the
        // failing cases below rely on.
        ASSERT_NE(classes_->add("root", false, true), nullptr);
        ASSERT_NE(classes_->add("item"), nullptr);
        // Only this class reopens: a second lib of the same name continues the first one, while a
        // second item of the same name becomes a new object.
        ASSERT_NE(classes_->add("lib", true, false, true), nullptr);
    }

    // Returns null when the parse fails. With a parent, the document merges into that tree and the
    // result is the parent itself.
    ZUVXMLObject *parse(const std::string &text, ZUVXMLObject *parent = nullptr, const char *const *dtd = nullptr,
                        int dtdCount = 0) {
        const char *chunks[] = {text.c_str()};
        ZUVXMLObject *root = ZUVXMLParser_parseFromString(&parser_, dtd, dtdCount, chunks, 1, parent, nullptr);
        // A merged parse returns a root that is already in trees_. Adding it again would free it
        // twice in TearDown.
        if (root != nullptr && parent == nullptr) trees_.push_back(root);
        return root;
    }

    qolvtest::XmlRecorder &rec() { return classes_->recorder(); }

    ZUVXMLParser parser_{};
    // The constructor only stores the address of parser_, so it may run before SetUp initializes
    // the parser. The member initializer replaces no later step: classes are added by the tests,
    // after SetUp.
    std::unique_ptr<qolvtest::XmlTestClasses> classes_ = std::make_unique<qolvtest::XmlTestClasses>(&parser_);
    std::vector<ZUVXMLObject *> trees_;
};

// An element with a class makes a new object if it stands directly in another object. Other
// elements are reported to the nearest enclosing object, so "a:leaf" is a leaf seen by the item
// named a, and "-" is the unnamed root.
TEST_F(XmlParser, CallbacksComeInDocumentOrderWithLinesTextAndLiteralAttributes) {
    addClasses();
    ZUVXMLObject *root = parse(
        "<?xml version=\"1.0\"?>\n"
        "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"7.3.1\">\n"
        "  <item name=\"a\">\n"
        "    <leaf xsi:nil=\"true\">  x &amp; <![CDATA[y]]>  </leaf>\n"
        "    <group><ITEM name=\"nested\"/><inner>z</inner></group>\n"
        "  </item>\n"
        "  <Item name=\"b\"/>\n"
        "  <empty/>\n"
        "</root>\n");
    ASSERT_NE(root, nullptr);
    // The leaf text shows three rules at once: the entity is decoded, the CDATA part is joined to
    // the text around it, and the outer blanks are dropped, giving 'x & y'. Text of blanks alone
    // arrives as ''. For the second item, "new" prints the tag of the class and "end" the spelling
    // of the document, hence item and Item.
    const Events expected = {
        "new root xmlns:xsi=http://www.w3.org/2001/XMLSchema-instance version=7.3.1 line=2",
        "new item name=a line=3",
        "start a:leaf xsi:nil=true line=4",
        "end a:leaf 'x & y' line=4 base=0",
        // A class tag inside an ordinary element is an ordinary element.
        "start a:group line=5",
        "start a:ITEM name=nested line=5",
        "end a:ITEM '' line=5 base=0",
        "start a:inner line=5",
        "end a:inner 'z' line=5 base=0",
        "end a:group '' line=5 base=0",
        "end a:item '' line=6 base=0",
        "new item name=b line=7",
        "end b:Item '' line=7 base=0",
        "start -:empty line=8",
        "end -:empty '' line=8 base=0",
        "end -:root '' line=9 base=0",
    };
    EXPECT_EQ(rec().events, expected);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "b"}));
    // The version comes from the attribute of the root element, not from the 1.0 of the XML
    // declaration.
    EXPECT_STREQ(ZUVXMLParser_getLastXmlVersion(&parser_), "7.3.1");
    EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_NONE);
    EXPECT_STREQ(ZUVXMLObject_getTagName(ZUVXMLObject_getFirstChild(root)), "item");
    EXPECT_EQ(ZUVXMLObject_getFirstChild(root)->lineNumber, 3);
}

TEST_F(XmlParser, BaseFormatInstructionAppliesFromWhereItStands) {
    addClasses();
    ASSERT_NE(parse("<?zuv-baseformat HEX?><root><item name=\"a\"/>"
                    "<?zuv-baseformat DEC?><item name=\"b\"/></root>"),
              nullptr);
    // Events 0 to 4 are new root, new a, end a, new b, end b. Item a ends under HEX, which reads
    // as 1, and item b ends after the switch to DEC, which reads as 2. Without an instruction the
    // value is 0, as in the test above.
    EXPECT_EQ(rec().events[2], "end a:item '' line=1 base=1");
    EXPECT_EQ(rec().events[4], "end b:item '' line=1 base=2");

    qolvtest::LogCapture log;
    EXPECT_EQ(parse("<?zuv-baseformat OCT?><root/>"), nullptr);
    EXPECT_TRUE(log.contains("takes HEX or DEC"));
}

// Each bad document is parsed twice: into an existing tree, which has to come out unchanged, and
// on its own, where the new root has to go as well.
TEST_F(XmlParser, FailedParseDeletesWhatItCreatedAndKeepsTheGivenTree) {
    addClasses();
    ASSERT_NE(classes_->add("fail_new"), nullptr);
    // These three triggers stay set for the whole test. They match nothing in the tree built next,
    // so that parse still succeeds.
    rec().failNewTag = "fail_new";
    rec().errorOnStartTag = "bad_start";
    rec().errorOnEndName = "bad_end";
    ZUVXMLObject *tree = parse("<root><lib name=\"L\"><item name=\"keep\"/></lib></root>");
    ASSERT_NE(tree, nullptr);
    ::unsetenv("QOLV_TEST_UNDEFINED_VARIABLE");

    struct Case {
        // A null message marks a failure raised by the test callbacks themselves, where no log
        // text is checked.
        const char *what;
        const char *document;
        const char *message;
    };
    const Case cases[] = {
        {"malformed", "<root><lib name=\"L\"><item name=\"x\"></lib></root>", "line 1"},
        {"root without class", "<unknown/>", "cannot be the root"},
        {"root class not a root", "<item name=\"x\"/>", "cannot be the root"},
        {"null new object", "<root><lib name=\"L\"><item name=\"x\"/></lib><fail_new/></root>", nullptr},
        {"error at a start tag",
         "<root><item name=\"x\"><item name=\"y\"/></item><item name=\"z\"><bad_start/></item></root>", nullptr},
        {"error at an own end tag", "<root><lib name=\"M\"><item name=\"bad_end\"/></lib></root>", nullptr},
        {"undefined variable", "<root><item name=\"x\"/>\n<item name=\"$(QOLV_TEST_UNDEFINED_VARIABLE)\"/></root>",
         "Parse error at line 2: configuration variable 'QOLV_TEST_UNDEFINED_VARIABLE' is not defined"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qolvtest::LogCapture log;
        // The recorder counts over the whole test, so each case compares growth, not totals. A
        // refused fail_new object is in neither count, because newObject returns before counting
        // it.
        int created = rec().created, deleted = rec().deleted;
        EXPECT_EQ(parse(c.document, tree), nullptr);
        EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_DOCUMENT);
        EXPECT_EQ(rec().created - created, rec().deleted - deleted);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // The given tree keeps exactly what it had.
        EXPECT_EQ(childNames(tree), std::vector<std::string>{"L"});
        // L is the object a reopening document touches, so its children are checked as well as
        // those of the root.
        EXPECT_EQ(childNames(ZUVXMLObject_getFirstChild(tree)), std::vector<std::string>{"keep"});

        // Into a new tree, nothing is left either.
        created = rec().created;
        deleted = rec().deleted;
        EXPECT_EQ(parse(c.document), nullptr);
        EXPECT_EQ(rec().created - created, rec().deleted - deleted);
    }
}

TEST_F(XmlParser, DocumentsMergeIntoAGivenRootAndLibrariesReopen) {
    addClasses();
    ZUVXMLObject *tree = parse("<root><lib name=\"L\"><item name=\"P\"/></lib><item name=\"dup\"/></root>");
    ASSERT_NE(tree, nullptr);
    // Counts every object so far, not just roots: root, L, P and the first dup make 4.
    int rootsBefore = rec().created;
    ASSERT_EQ(parse("<root><lib name=\"L\"><item name=\"Q\" base_name=\"P\"/></lib>"
                    "<item name=\"dup\"/><lib name=\"M\"/></root>",
                    tree),
              tree);
    // No second root and no second L: Q joined the first L.
    EXPECT_EQ(rec().created - rootsBefore, 3);
    // The second dup stands beside the first because items do not reopen. New children are
    // appended, so the first document's order is kept.
    EXPECT_EQ(childNames(tree), (std::vector<std::string>{"L", "dup", "dup", "M"}));
    ZUVXMLObject *lib = ZUVXMLObject_lookUpChild(tree, "L");
    EXPECT_EQ(childNames(lib), (std::vector<std::string>{"P", "Q"}));
    ZUVXMLObject *q = ZUVXMLObject_lookUp(tree, "L::Q");
    ASSERT_NE(q, nullptr);
    // P came with the first document, yet the second one can name it as a base, because Q is
    // created inside the L that already holds P.
    EXPECT_EQ(ZUVXMLObject_getBase(q), ZUVXMLObject_lookUpChild(lib, "P"));
    EXPECT_STREQ(ZUVXMLObject_getFullyQualifiedName(q), "::L::Q");
    // The last definition of a name wins.
    EXPECT_EQ(ZUVXMLObject_lookUp(q, "dup"), ZUVXMLObject_getPrevSibling(ZUVXMLObject_getLastChild(tree)));
}

TEST_F(XmlParser, LookupsResolveRelativeQualifiedAndRootNames) {
    addClasses();
    // The first flag makes lookups pass through an unnamed object of this class to its children,
    // so T can be found from the root without naming types.
    ASSERT_NE(classes_->add("types", true, true), nullptr);
    // Both libraries hold an X, so a lookup that ignored scopes would mix them up. B's X takes its
    // base from inside A's X, which needs a full path.
    ZUVXMLObject *root = parse(
        "<root>"
        "<lib name=\"A\"><item name=\"X\"><item name=\"Y\"/></item><item name=\"Self\" base_name=\"Self\"/></lib>"
        "<lib name=\"B\"><item name=\"X\" base_name=\"A::X::Y\"/></lib>"
        "<types><item name=\"T\"/></types>"
        "</root>");
    ASSERT_NE(root, nullptr);
    ZUVXMLObject *ax = ZUVXMLObject_lookUp(root, "A::X");
    // A leading "::" starts the search at the root.
    ZUVXMLObject *bx = ZUVXMLObject_lookUp(root, "::B::X");
    ZUVXMLObject *y = ZUVXMLObject_lookUp(root, "A::X::Y");
    ASSERT_NE(ax, nullptr);
    ASSERT_NE(bx, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_NE(ax, bx);
    // From Y, "X" is found in an enclosing scope (A's X), "B::X" from the root.
    EXPECT_EQ(ZUVXMLObject_lookUp(y, "X"), ax);
    EXPECT_EQ(ZUVXMLObject_lookUp(y, "B::X"), bx);
    EXPECT_EQ(ZUVXMLObject_getBase(bx), y);
    // A base name may name the object itself.
    ZUVXMLObject *self = ZUVXMLObject_lookUp(root, "A::Self");
    EXPECT_EQ(ZUVXMLObject_getBase(self), self);
    // Unnamed flag-1 containers are looked through, and give an empty
    // part of the qualified name.
    ZUVXMLObject *t = ZUVXMLObject_lookUp(root, "T");
    ASSERT_NE(t, nullptr);
    // The root and the types container are both unnamed. Two empty parts, each followed by "::",
    // and then T give "::::T".
    EXPECT_STREQ(ZUVXMLObject_getFullyQualifiedName(t), "::::T");
    EXPECT_EQ(ZUVXMLObject_lookUp(root, "A::Nothing"), nullptr);
    // A path that ends in "::" has an empty last part and finds nothing, rather than giving A.
    EXPECT_EQ(ZUVXMLObject_lookUp(root, "A::"), nullptr);

    qolvtest::LogCapture log;
    // A base name that cannot be resolved fails the whole parse, and the message carries the line
    // of the item, not of the root.
    EXPECT_EQ(parse("<root>\n<item name=\"Z\" base_name=\"Nowhere\"/></root>"), nullptr);
    EXPECT_TRUE(log.contains("Parse error at line 2: base_name 'Nowhere' could not be found"));
}

// Lookups of a child by name follow children as they come and go: the
// last one of a name wins, and the one before it shows again once it is
// removed; unnamed containers are still looked through.
TEST_F(XmlParser, ChildLookupsFollowChildrenAddedAndRemoved) {
    addClasses();
    ASSERT_NE(classes_->add("types", true, true), nullptr);
    ZUVXMLObject *tree = parse("<root><item name=\"A\"/><item name=\"B\"/><item name=\"A\"/></root>");
    ASSERT_NE(tree, nullptr);
    ZUVXMLObject *first = ZUVXMLObject_getFirstChild(tree);
    ZUVXMLObject *last = ZUVXMLObject_getLastChild(tree);
    // The children are A, B, A. Both ends carry the same name, so the result tells which one the
    // lookup prefers.
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "A"), last);
    // Removing a child does not delete it. The test holds it from here and has to add it back or
    // free it.
    ASSERT_TRUE(ZUVXMLObject_removeChild(tree, last));
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "A"), first);
    ASSERT_TRUE(ZUVXMLObject_addChild(tree, last));
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "A"), last);
    // Removing the hidden one of two equal names must not disturb the entry for the visible one.
    ASSERT_TRUE(ZUVXMLObject_removeChild(tree, first));
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "A"), last);
    // The first A is already out of the tree, so nothing else would free it. The last A is still a
    // child, and freeing it has to unlink it from the tree too, as the next lookup shows.
    ZUVXMLParser_freeDOM(first);
    ZUVXMLParser_freeDOM(last);
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "A"), nullptr);
    EXPECT_NE(ZUVXMLObject_lookUpChild(tree, "B"), nullptr);

    // A container added later hides an earlier child of the same name.
    ASSERT_EQ(parse("<root><types><item name=\"B\"/></types></root>", tree), tree);
    // The merge appended the types container as the last child, and its only child is the new B.
    ZUVXMLObject *inside = ZUVXMLObject_getFirstChild(ZUVXMLObject_getLastChild(tree));
    EXPECT_EQ(ZUVXMLObject_lookUpChild(tree, "B"), inside);
    EXPECT_EQ(ZUVXMLObject_lookUp(tree, "B"), inside);
}

TEST_F(XmlParser, VariablesComeFromTheDocumentThenTheEnvironment) {
    addClasses();
    // A var object defines its variable when its own end tag is reached, so it has to stand before
    // the first use in the document.
    ASSERT_NE(classes_->add("var"), nullptr);
    ::setenv("QOLV_TEST_XML_VARIABLE", "env", 1);
    ::setenv("HOST_NAME_FOR_TEST", "from-environment", 1);
    // HOST_NAME_FOR_TEST is set in both places with different values, so the item name
    // "example-env" proves that the document wins and that the environment still serves the other
    // variable.
    ZUVXMLObject *root = parse(
        "<root><var name=\"HOST_NAME_FOR_TEST\">example</var>"
        "<item name=\"$(HOST_NAME_FOR_TEST)-$(QOLV_TEST_XML_VARIABLE)\">"
        "<leaf>$(QOLV_TEST_XML_VARIABLE)$(HOST_NAME_FOR_TEST) $( and $(</leaf></item></root>");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(ZUVXMLObject_lookUpChild(root, "example-env"), nullptr);
    // Event 5 follows new root, new var, end var, new item and start leaf. A "$(" without a
    // closing parenthesis is left in the text as it stands.
    EXPECT_EQ(rec().events[5], "end example-env:leaf 'envexample $( and $(' line=1 base=0");
    EXPECT_STREQ(ZUVXMLParser_getUserEnvironmentVariable(&parser_, "HOST_NAME_FOR_TEST"), "example");
    ::unsetenv("QOLV_TEST_XML_VARIABLE");
    ::unsetenv("HOST_NAME_FOR_TEST");
}

TEST_F(XmlParser, DocumentsAreCheckedAgainstTheGivenDefinition) {
    addClasses();
    // The definition is given in two pieces that are used as one: the attribute list in the second
    // belongs to the element declared in the first.
    const char *dtd[] = {"<!ELEMENT root (item*)>\n<!ELEMENT item EMPTY>\n", "<!ATTLIST item name CDATA #REQUIRED>\n"};
    const std::string invalid = "<root>\n<item name=\"ok\"/>\n<item/>\n</root>";
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(parse(invalid, nullptr, dtd, 2), nullptr);
        EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_DOCUMENT);
        EXPECT_TRUE(log.contains("Parse error at line 3:")) << log.size();
        EXPECT_TRUE(log.contains("name"));
        EXPECT_TRUE(rec().events.empty());
    }
    EXPECT_NE(parse("<root><item name=\"ok\"/></root>", nullptr, dtd, 2), nullptr);

    // An empty definition checks nothing, and neither does a parser with
    // the check off.
    const char *empty[] = {"", "  \n"};
    EXPECT_NE(parse(invalid, nullptr, empty, 2), nullptr);
    // The switch belongs to the parser and lasts over several parses, so it is turned on again
    // before the broken definition is tried.
    ZUVXMLParser_setValidation(&parser_, ZUV_FALSE);
    EXPECT_NE(parse(invalid, nullptr, dtd, 2), nullptr);
    ZUVXMLParser_setValidation(&parser_, ZUV_TRUE);

    qolvtest::LogCapture log;
    const char *broken[] = {"<!ELEMENT root (item*>"};
    EXPECT_EQ(parse("<root/>", nullptr, broken, 1), nullptr);
    // A definition that cannot be parsed counts as input that was not read, unlike a document that
    // breaks a good definition, which gives ERROR_DOCUMENT above.
    EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_NOT_READ);
    EXPECT_TRUE(log.contains("invalid document type definition"));
}

TEST_F(XmlParser, FilesAreReadFromDiskAndClassesFoundIgnoringCase) {
    addClasses();
    EXPECT_NE(ZUVXMLParser_findExtensionClass(&parser_, "ROOT"), nullptr);
    EXPECT_EQ(classes_->add("Item"), nullptr);  // taken, whatever the case
    // The process id keeps test processes that run at the same time from sharing one file.
    std::string path = ::testing::TempDir() + "qolv_core_parser_file_" + std::to_string(::getpid()) + ".xml";
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<root>\n<item name=\"from-file\"/>\n</root>\n", f);
    std::fclose(f);
    ZUVXMLObject *root = ZUVXMLParser_parseFromFile(&parser_, nullptr, 0, path.c_str(), nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    // This parse bypasses the fixture's helper, so the root has to be booked for TearDown by hand.
    trees_.push_back(root);
    EXPECT_EQ(childNames(root), std::vector<std::string>{"from-file"});
    // Removing the file here also sets up the next step, which reads the same path and expects it
    // to be gone.
    std::remove(path.c_str());

    qolvtest::LogCapture log;
    EXPECT_EQ(ZUVXMLParser_parseFromFile(&parser_, nullptr, 0, path.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_NOT_READ);
    EXPECT_TRUE(log.contains("No such file"));
}

}  // namespace
