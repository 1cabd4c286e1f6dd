// Configuration documents are outside input: they must not make the
// parser read files, reach the network or expand entities.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "qolvcore/xml.h"
#include "test_support.h"
#include "xml_test_classes.h"

namespace {

// Watches a file for any opening or reading.
class FileWatch {
public:
    // IN_NONBLOCK lets touched() ask for events without waiting. The path must already exist,
    // because inotify cannot watch a missing file; watch_ then stays negative and ready() reports
    // it.
    explicit FileWatch(const std::string &path) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~FileWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Check this before trusting a negative answer: with a bad descriptor the read in touched()
    // fails, which looks the same as a file nobody opened.
    bool ready() const { return fd_ >= 0 && watch_ >= 0; }
    bool touched() const {
        char buffer[4096];
        // An empty queue makes the non-blocking read return -1, so only a queued event gives true.
        // Reading also removes the events, so a second call reports only what happened since the
        // first.
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_;
    int watch_ = -1;
};

// Gives each test its own parser, a root and an item class registered for it, and a file with
// known content that no parse may reach. classes_ is built from the address of parser_, so parser_
// has to be declared first.
class XmlParserSecurity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ZUVXMLParser_initialize(&parser_));
        ASSERT_NE(classes_->add("root", false, true), nullptr);
        ASSERT_NE(classes_->add("item"), nullptr);
        // One file per test and process: tests run in parallel.
        secret_ = ::testing::TempDir() + "qolv_xml_secret_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // Written and closed before a test creates its FileWatch, so this opening is not counted
        // as a touch.
        std::FILE *f = std::fopen(secret_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("TOP-SECRET-CONTENT", f);
        std::fclose(f);
    }
    void TearDown() override {
        std::remove(secret_.c_str());
        // The classes hold on to the parser's address, so they go before the parser is finalized.
        classes_.reset();
        ZUVXMLParser_finalize(&parser_);
    }

    // Parses text as a single chunk against a small definition that declares only root, item and
    // item's name attribute. A tree that comes back belongs to the caller, who releases it with
    // ZUVXMLParser_freeDOM.
    ZUVXMLObject *parse(const std::string &text) {
        const char *chunks[] = {text.c_str()};
        const char *dtd[] = {"<!ELEMENT root ANY><!ELEMENT item ANY><!ATTLIST item name CDATA #IMPLIED>"};
        return ZUVXMLParser_parseFromString(&parser_, dtd, 1, chunks, 1, nullptr, nullptr);
    }

    // Looks for the start of the file's content in the recorded events, which would show that an
    // entity had been replaced by the file's text.
    bool sawSecret() const {
        for (const std::string &e : classes_->recorder().events) {
            if (e.find("TOP-SECRET") != std::string::npos) return true;
        }
        return false;
    }

    ZUVXMLParser parser_{};
    std::unique_ptr<qolvtest::XmlTestClasses> classes_ = std::make_unique<qolvtest::XmlTestClasses>(&parser_);
    std::string secret_;
};

TEST_F(XmlParserSecurity, ExternalEntitiesAreRefusedWithoutOpeningTheirFile) {
    const std::string url = "file://" + secret_;
    // The four forms are a general entity used in content, one given as a plain path and used in
    // an attribute, a parameter entity, and an unparsed entity that is declared but never used.
    const std::string documents[] = {
        "<!DOCTYPE root [<!ENTITY xxe SYSTEM \"" + url + "\">]><root><item name=\"a\">&xxe;</item></root>",
        "<!DOCTYPE root [<!ENTITY xxe SYSTEM \"" + secret_ + "\">]><root><item name=\"&xxe;\"/></root>",
        "<!DOCTYPE root [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><root/>",
        "<!DOCTYPE root [<!ENTITY u SYSTEM \"" + url + "\" NDATA txt>]><root/>",
    };
    for (const std::string &document : documents) {
        SCOPED_TRACE(document);
        // A new watch for each document starts with an empty queue, so a touch is charged to the
        // document that caused it.
        FileWatch watch(secret_);
        ASSERT_TRUE(watch.ready());
        qolvtest::LogCapture log;
        EXPECT_EQ(parse(document), nullptr);
        EXPECT_TRUE(log.contains("entity declarations are not allowed"));
        EXPECT_FALSE(watch.touched());
        EXPECT_FALSE(sawSecret());
    }
    // The watch does see a read of the file.
    FileWatch watch(secret_);
    // Opening is enough to raise IN_OPEN; nothing has to be read. Without this check, a watch that
    // never fires would let the assertions above pass.
    std::FILE *f = std::fopen(secret_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(watch.touched());
}

TEST_F(XmlParserSecurity, AnExternalDocumentTypeIsNeverFetched) {
    FileWatch watch(secret_);
    ASSERT_TRUE(watch.ready());
    // Naming an external definition is not an error in itself: the document still yields a tree,
    // and the file is left alone.
    ZUVXMLObject *root = parse("<!DOCTYPE root SYSTEM \"file://" + secret_ + "\"><root><item name=\"a\"/></root>");
    ASSERT_NE(root, nullptr);
    ZUVXMLParser_freeDOM(root);
    EXPECT_FALSE(watch.touched());

    // Nor are references to entities that only such a definition could
    // declare taken as text.
    qolvtest::LogCapture log;
    EXPECT_EQ(parse("<!DOCTYPE root SYSTEM \"file://" + secret_ + "\"><root><item>&ext;</item></root>"), nullptr);
    EXPECT_TRUE(log.contains("entity references are not allowed"));
    EXPECT_FALSE(watch.touched());
}

TEST_F(XmlParserSecurity, AnExpansionBombIsRefusedAtItsFirstDeclaration) {
    std::string bomb = "<!DOCTYPE root [<!ENTITY lol0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Each entity names the one before it ten times, so lol1 stands for 10 copies of lol0 and
        // lol9 for 10^9.
        for (int j = 0; j < 10; ++j) bomb += "&lol" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><root><item name=\"&lol9;\">&lol9;</item></root>";
    qolvtest::LogCapture log;
    EXPECT_EQ(parse(bomb), nullptr);
    EXPECT_TRUE(log.contains("entity declarations are not allowed"));
    // No events means the refusal came before root or item produced anything.
    EXPECT_TRUE(classes_->recorder().events.empty());
}

TEST_F(XmlParserSecurity, ADefinitionMayNotDeclareExternalEntities) {
    FileWatch watch(secret_);
    ASSERT_TRUE(watch.ready());
    // The document is harmless here, so the refusal can only come from the definition passed
    // beside it.
    const char *chunks[] = {"<root/>"};
    std::string text = "<!ENTITY % p SYSTEM \"file://" + secret_ + "\"> %p; <!ELEMENT root EMPTY>";
    // The array holds a pointer into text, so text must stay alive and unchanged until the parse
    // returns.
    const char *dtd[] = {text.c_str()};
    qolvtest::LogCapture log;
    EXPECT_EQ(ZUVXMLParser_parseFromString(&parser_, dtd, 1, chunks, 1, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("may not declare external entities"));
    EXPECT_FALSE(watch.touched());
}

// Limits stop a hostile document before the parser spends on it: its
// size, then the attributes of its tags, each named in the refusal.
TEST_F(XmlParserSecurity, ADocumentBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
    ZUVXMLParserLimits limits{};
    // Reading the current limits first means that changing one field below leaves the attribute
    // limit at its default.
    ZUVXMLParser_getLimits(&parser_, &limits);
    EXPECT_EQ(limits.maxDocumentSize, ZUV_XML_DEFAULT_MAX_DOCUMENT_SIZE);
    EXPECT_EQ(limits.maxAttributesPerElement, ZUV_XML_DEFAULT_MAX_ATTRIBUTES_PER_ELEMENT);
    const std::string document = "<root><item name=\"a\"/></root>";
    limits.maxDocumentSize = document.size();
    ZUVXMLParser_setLimits(&parser_, &limits);
    ZUVXMLObject *tree = parse(document);  // at the limit
    ASSERT_NE(tree, nullptr);
    ZUVXMLParser_freeDOM(tree);

    // A trailing space is still well-formed XML, so size is the only reason to refuse: the limit
    // is 29 bytes and this is 30.
    const std::string over = document + " ";
    const std::string path = secret_ + ".xml";
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(over.c_str(), f);
    std::fclose(f);
    qolvtest::LogCapture log;
    EXPECT_EQ(parse(over), nullptr);
    EXPECT_EQ(ZUVXMLParser_parseFromFile(&parser_, nullptr, 0, path.c_str(), nullptr, nullptr), nullptr);
    std::remove(path.c_str());
    const std::string message =
        "the document is larger than the limit of " + std::to_string(document.size()) + " bytes (document size)";
    // One message from the string and one from the file, so both ways in apply the same limit. The
    // number in it is the limit, not the size of the refused document.
    EXPECT_EQ(log.count(message), 2u);
    EXPECT_EQ(parser_.errorState, ZUV_XML_PARSER_ERROR_DOCUMENT);
}

TEST_F(XmlParserSecurity, TagsWithTooManyAttributesAreRefusedOnlyInTags) {
    // The attributes a to d are not declared in the fixture's definition, so validation would add
    // errors unrelated to the limit.
    ZUVXMLParser_setValidation(&parser_, ZUV_FALSE);
    ZUVXMLParserLimits limits{0, 3};
    ZUVXMLParser_setLimits(&parser_, &limits);
    // Three attributes but five equals signs, two of them inside quotes: counting bare signs would
    // wrongly exceed the limit of 3.
    const std::string three = "a=\"1\" b='=' c=\"x=y\"";
    const std::string four = three + " d=\"4\"";
    struct Case {
        const char *what;
        std::string document;
        int refusedAtLine;  // 0: accepted
    };
    const Case cases[] = {
        {"three in a tag, quoted = included", "<root " + three + "><item/></root>", 0},
        {"four in a tag", "<root>\n<item " + four + "/></root>", 2},
        {"four in an empty root", "<root " + four + "/>", 1},
        {"in a comment", "<root><!-- <item " + four + "/> --></root>", 0},
        {"in character data", "<root><item><![CDATA[<item " + four + "/>]]></item></root>", 0},
        {"in an instruction", "<?zuv-baseformat HEX?><root><?x <item " + four + "/> ?></root>", 0},
        {"in a document type",
         "<!DOCTYPE root [<!-- ' --><!ATTLIST item a CDATA \"=\" b CDATA '=' c CDATA '=' d CDATA '='>]><root/>", 0},
        {"after a document type", "<!DOCTYPE root [<!ATTLIST item a CDATA '>'>]>\n\n<root " + four + "/>", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qolvtest::LogCapture log;
        ZUVXMLObject *root = parse(c.document);
        const bool refused = log.contains("more than the limit of 3 attributes (attributes per element)");
        // For a case marked 0 this checks only that the attribute limit was not the reason for a
        // refusal.
        EXPECT_EQ(refused, c.refusedAtLine != 0);
        if (c.refusedAtLine != 0) {
            EXPECT_EQ(root, nullptr);
            EXPECT_TRUE(log.contains("Parse error at line " + std::to_string(c.refusedAtLine) + ":"));
        }
        if (root != nullptr) ZUVXMLParser_freeDOM(root);
    }
}

// 100 000 attributes on one tag are refused at once by the default limit
// (the parser would spend its time comparing every pair).
TEST_F(XmlParserSecurity, TheDefaultLimitRefusesATagOfAHundredThousandAttributes) {
    std::string tag = "<root";
    // The names a0 to a99999 all differ, so the tag cannot be refused for a repeated attribute
    // instead.
    for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
    qolvtest::LogCapture log;
    EXPECT_EQ(parse(tag + "/>"), nullptr);
    // SetUp initializes a new parser for each test, so the limits set in other tests do not reach
    // this one.
    EXPECT_TRUE(log.contains("more than the limit of 1024 attributes (attributes per element)"));
    EXPECT_TRUE(classes_->recorder().events.empty());
}

}  // namespace
