// The logger's XML element as an application uses it: the class registered
// with a parser, a document holding <dds><distributed_logger>, its options
// read (or refused with the application's parse-error function), saved
// back, found in the tree, and the logger started from them.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dds_c/dds_c_xml.h"
#include "logger/dist_logger_impl.h"
#include "logger_fixture.h"
// The public declarations agree with the library's own.
#include "xml/xml_object.h"
#include "xml/xml_parser.h"

namespace dltest {
namespace {

// One call of the parse-error function. The texts are copied into strings, so a test can read them
// after the parse has ended.
struct ParseError {
    std::string message;
    std::string operation;
    DDS_Long line;
};

// The errors in the order they were reported. The callback takes no pointer of the caller's, so it
// can reach the list only at file scope. The XmlParsing constructor empties it, so a second
// fixture made in the same test would wipe the errors of the first.
std::vector<ParseError> g_errors;

void recordError(const char *message, const char *operation, DDS_Long line) {
    g_errors.push_back({message, operation, line});
}

std::string document(const std::string &children) {
    return "<dds>\n<distributed_logger>\n" + children + "\n</distributed_logger>\n</dds>\n";
}

// A parser with the logger's class registered, and the trees it made.
class XmlParsing {
public:
    // The extension class gets recordError here, so whatever a parse refuses ends up in g_errors.
    // The checks are EXPECT because gtest's ASSERT macros can't be used in a constructor; a
    // failure is reported, but the test goes on.
    XmlParsing() {
        g_errors.clear();
        parser = DDS_XMLParser_new();
        cls = ZUV_DL_XMLConfig_createXMLExtensionClass(recordError);
        EXPECT_NE(parser, nullptr);
        EXPECT_NE(cls, nullptr);
        EXPECT_TRUE(DDS_XMLParser_register_extension_class(parser, cls));
    }
    // The order matters: the trees go first, while the class that made their logger elements still
    // exists, then the class leaves the parser, and the parser goes last. Unregistering hands the
    // class back without destroying it, so it is destroyed here.
    ~XmlParsing() {
        for (DDS_XMLObject *root : roots) DDS_XMLParser_free_dom(parser, root);
        EXPECT_EQ(DDS_XMLParser_unregister_extension_class(parser, ZUV_DL_XML_TAG), cls);
        ZUV_DL_XMLConfig_destroyXMLExtensionClass(cls);
        DDS_XMLParser_delete(parser);
    }
    // A copy would hold the same parser, class and trees, and its destructor would free them a
    // second time.
    XmlParsing(const XmlParsing &) = delete;
    XmlParsing &operator=(const XmlParsing &) = delete;

    // The built-in document type does not know the tag: an empty one
    // skips validation.
    DDS_XMLObject *parse(const std::string &text) {
        const char *const dtd[] = {""};
        const char *const xml[] = {text.c_str()};
        DDS_XMLObject *root = DDS_XMLParser_parse_from_string(parser, dtd, 1, xml, 1, nullptr);
        // A refused document gives null and leaves nothing to free. The other trees live as long
        // as the fixture, so pointers into them stay good until the test's XmlParsing goes out of
        // scope.
        if (root != nullptr) roots.push_back(root);
        return root;
    }

    // Returns null when the parse is refused, so callers check before they read. The options come
    // from the element in the tree and the caller does not free them; they must not be used after
    // the fixture is gone.
    ZUV_DL_Options *options(const std::string &children) {
        DDS_XMLObject *root = parse(document(children));
        return root != nullptr ? ZUV_DL_XMLConfig_getDLOptions(ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(root))
                               : nullptr;
    }

    DDS_XMLParser *parser = nullptr;
    DDS_XMLExtensionClass *cls = nullptr;
    std::vector<DDS_XMLObject *> roots;
};

std::string saved(DDS_XMLObject *object) {
    ZUVXMLSaveContext context;
    // The context owns its output buffer, so the text has to be copied into a string before
    // finalize. After a save error the text is "<failed>", which holds none of the parts the tests
    // look for.
    ZUVXMLSaveContext_initializeOwned(&context);
    DDS_XMLObject_save(object, &context);
    std::string text = context.error == 0 ? ZUVXMLSaveContext_getOutput(&context) : "<failed>";
    ZUVXMLSaveContext_finalize(&context);
    return text;
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST(DistLoggerXml, ChildrenSetTheOptions) {
    struct Case {
        const char *children;
        std::function<void(const ZUV_DL_Options &)> check;
    };
    // Numbers follow C's prefixes: 0x20 is 32 and 010 is octal, so 8. Mask names may be in either
    // case, with or without their prefix and with blanks around the bar. The mask "stdio |
    // realtime_priority" gives 0xA, which is the bits 2 and 8 together.
    const Case cases[] = {
        {"",
         [](const ZUV_DL_Options &o) {
             // An element without children shows the defaults: not enabled, level 600, queue size
             // 128.
             EXPECT_FALSE(o.enabled);
             EXPECT_EQ(o.filter_level, 600);
             EXPECT_EQ(o.queue_size, 128);
         }},
        {"<enabled>YES</enabled><echo_to_stdout>0</echo_to_stdout>"
         "<log_infrastructure_messages>DDS_BOOLEAN_FALSE</log_infrastructure_messages>",
         [](const ZUV_DL_Options &o) {
             // Three spellings of a boolean in one document: YES, 0 and DDS_BOOLEAN_FALSE.
             EXPECT_TRUE(o.enabled);
             EXPECT_FALSE(o.echo_to_stdout);
             EXPECT_FALSE(o.log_infrastructure_messages);
         }},
        {"<filter_level>WARNING</filter_level>", [](const ZUV_DL_Options &o) { EXPECT_EQ(o.filter_level, 400); }},
        {"<filter_level>450</filter_level>", [](const ZUV_DL_Options &o) { EXPECT_EQ(o.filter_level, 450); }},
        {"<queue_size>0x20</queue_size>", [](const ZUV_DL_Options &o) { EXPECT_EQ(o.queue_size, 32); }},
        {"<queue_size>010</queue_size>", [](const ZUV_DL_Options &o) { EXPECT_EQ(o.queue_size, 8); }},
        {"<thread><mask>stdio | realtime_priority</mask></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.mask, 0xAu); }},
        {"<thread><mask>MASK_DEFAULT|DDS_THREAD_SETTINGS_FLOATING_POINT|priority_enforce</mask></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.mask, 0x11u); }},
        {"<thread><priority>THREAD_PRIORITY_HIGH</priority></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.priority, -9999999); }},
        {"<thread><priority>-7</priority></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.priority, -7); }},
        {"<thread><stack_size>THREAD_STACK_SIZE_DEFAULT</stack_size></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.stack_size, -1); }},
        {"<thread><stack_size>0x10000</stack_size></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.stack_size, 65536); }},
        {"<thread><cpu_list><element>1</element><element>0x3</element></cpu_list></thread>",
         [](const ZUV_DL_Options &o) {
             // ASSERT leaves only this lambda, which is enough to keep the reads below within the
             // sequence. The elements keep their document order, and 0x3 is read as 3.
             ASSERT_EQ(DDS_LongSeq_get_length(&o.thread_settings.cpu_list), 2);
             EXPECT_EQ(DDS_LongSeq_get(&o.thread_settings.cpu_list, 0), 1);
             EXPECT_EQ(DDS_LongSeq_get(&o.thread_settings.cpu_list, 1), 3);
         }},
        {"<thread><cpu_rotation>CPU_RR_ROTATION</cpu_rotation></thread>",
         [](const ZUV_DL_Options &o) { EXPECT_EQ(o.thread_settings.cpu_rotation, 1); }},
        // Thread settings are read only inside "thread".
        {"<mask>STDIO</mask><priority>5</priority>",
         [](const ZUV_DL_Options &o) {
             // The misplaced children do not fail the parse. They are passed over without an
             // error, and the settings keep their defaults.
             EXPECT_EQ(o.thread_settings.mask, 0u);
             EXPECT_EQ(o.thread_settings.priority, -9999999);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        // A fresh fixture for each case starts with no errors and a new element, so no option
        // carries over from the case before.
        XmlParsing xml;
        const ZUV_DL_Options *options = xml.options(c.children);
        ASSERT_NE(options, nullptr);
        c.check(*options);
        EXPECT_TRUE(g_errors.empty());
    }
}

TEST(DistLoggerXml, BadTextsFailTheParseThroughTheApplicationsFunction) {
    struct Case {
        const char *children;
        const char *message;
        const char *operation;
    };
    // The large numbers test that the range is checked before the value is narrowed to 32 bits.
    // 4294967696 is 2^32 + 400 and would otherwise pass as 400, the level of WARNING; 0x100000000
    // would become 0. A stack size of -2 is refused although the named default is stored as -1.
    const Case cases[] = {
        {"<filter_level>warning</filter_level>", "integer expected in XML text",
         "ZUV_DL_XMLConfig_getFilterLevelFromString"},
        {"<filter_level>-3</filter_level>", "negative integer not allowed for filter level",
         "ZUV_DL_XMLConfig_getFilterLevelFromString"},
        {"<filter_level>4294967696</filter_level>", "integer out of bounds in XML text",
         "ZUV_DL_XMLConfig_getFilterLevelFromString"},
        {"<filter_level></filter_level>", "null string found for filter level",
         "ZUV_DL_XMLConfig_getFilterLevelFromString"},
        {"<thread><mask>STDIO | LOUD</mask></thread>", "illegal value on thread mask XML tag",
         "ZUV_DL_XMLConfig_getThreadSettingsKindMask"},
        {"<thread><priority>urgent</priority></thread>", "integer expected in XML text",
         "ZUV_DL_XMLConfig_getThreadPriority"},
        {"<thread><stack_size>-2</stack_size></thread>", "positive integer expected",
         "ZUV_DL_XMLConfig_getThreadStackSize"},
        {"<thread><stack_size>0x100000000</stack_size></thread>", "integer out of bounds in XML text",
         "ZUV_DL_XMLConfig_getThreadStackSize"},
        {"<thread><cpu_list><element>two</element></cpu_list></thread>", "integer expected in XML text",
         "ZUV_DL_XMLConfig_addElementToCpuList"},
        {"<thread><cpu_rotation>SPIN</cpu_rotation></thread>", "error getting cpu_rotation",
         "ZUV_DL_XMLConfig_getCpuRotation"},
        {"<queue_size>0</queue_size>", "positive integer expected", "ZUV_DL_XMLConfig_getQueueSize"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        XmlParsing xml;
        // The library also prints about refused values. The output is captured and dropped here,
        // and the capture must end before the next round, since gtest allows only one at a time.
        testing::internal::CaptureStdout();
        EXPECT_EQ(xml.parse(document(c.children)), nullptr);
        testing::internal::GetCapturedStdout();
        // ASSERT, because the first entry is read next. One bad text can be reported more than
        // once, so only the first error, the one closest to the cause, is compared.
        ASSERT_FALSE(g_errors.empty());
        EXPECT_EQ(g_errors[0].message, c.message);
        EXPECT_EQ(g_errors[0].operation, c.operation);
        EXPECT_EQ(g_errors[0].line, 3);
    }
    // A bad boolean stands outside the table because only the failed parse is checked for it, not
    // a message or an operation.
    XmlParsing xml;
    EXPECT_EQ(xml.parse(document("<enabled>maybe</enabled>")), nullptr);
}

TEST(DistLoggerXml, AFilterLevelNameIsMatchedExactlyAndItsFailureSaysSo) {
    XmlParsing xml;
    EXPECT_EQ(xml.parse(document("<filter_level>warning</filter_level>")), nullptr);
    // Two errors for one text: "warning" matches no level name, so it is tried as a number and
    // fails with "integer expected in XML text", and then the level itself is reported as invalid.
    // Mask names, in contrast, are accepted in lower case.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[1].message, "invalid filter level string in XML configuration");
}

TEST(DistLoggerXml, ARefusedQueueSizeKeepsTheOldOne) {
    XmlParsing xml;
    ZUVXMLContext context;
    ZUVXMLContext_initialize(&context);
    // The element is made by hand and its callbacks are called directly, without a parser. It is
    // in no tree of the fixture, so the test deletes it itself, before the fixture destroys its
    // class.
    DDS_XMLObject *object = ZUV_DL_XMLConfig_new(xml.cls, nullptr, nullptr, &context);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ZUV_DL_XMLConfig_onStartElement(object, "queue_size"), 0);
    testing::internal::CaptureStdout();
    // The text arrives with the end of the element, so this is where the value is checked and
    // refused.
    ZUV_DL_XMLConfig_onEndElement(object, "queue_size", "0", &context);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, "Unable to set queue size")) << out;
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].message, "positive integer expected");
    // The context carries the failure, as the end callback's result is not looked at here. The
    // default of 128 stays, and the state returns to NONE even after a refusal, so the next child
    // can be opened.
    EXPECT_EQ(context.error, 1);
    auto *config = reinterpret_cast<ZUV_DL_XMLConfig *>(object);
    EXPECT_EQ(ZUV_DL_XMLConfig_getDLOptions(config)->queue_size, 128);
    EXPECT_EQ(config->parseState, ZUV_DL_XML_STATE_NONE);
    ZUV_DL_XMLConfig_delete(object);
}

TEST(DistLoggerXml, OnlyKnownChildrenOpenAState) {
    XmlParsing xml;
    ZUVXMLContext context;
    ZUVXMLContext_initialize(&context);
    DDS_XMLObject *object = ZUV_DL_XMLConfig_new(xml.cls, nullptr, nullptr, &context);
    ASSERT_NE(object, nullptr);
    auto *config = reinterpret_cast<ZUV_DL_XMLConfig *>(object);
    // Zero means that the child was accepted. A mask is known only inside thread, so at the top it
    // is refused and the state does not move.
    EXPECT_NE(ZUV_DL_XMLConfig_onStartElement(object, "mask"), 0);
    EXPECT_EQ(config->parseState, ZUV_DL_XML_STATE_NONE);
    EXPECT_EQ(ZUV_DL_XMLConfig_onStartElement(object, "thread"), 0);
    EXPECT_EQ(ZUV_DL_XMLConfig_onStartElement(object, "cpu_list"), 0);
    // An element inside cpu_list opens no state of its own: the start callback returns nonzero and
    // the state stays CPU_LIST.
    EXPECT_NE(ZUV_DL_XMLConfig_onStartElement(object, "element"), 0);
    EXPECT_EQ(config->parseState, ZUV_DL_XML_STATE_CPU_LIST);
    ZUV_DL_XMLConfig_delete(object);
}

TEST(DistLoggerXml, SavedOptionsReadBackTheSame) {
    XmlParsing xml;
    // The input mixes short, lower-case and hexadecimal spellings on purpose, because saving
    // writes one fixed form of each.
    DDS_XMLObject *root = xml.parse(
        document("<enabled>true</enabled><filter_level>450</filter_level><queue_size>64</queue_size>"
                 "<thread><mask>stdio | realtime_priority</mask><stack_size>THREAD_STACK_SIZE_DEFAULT</stack_size>"
                 "<cpu_list><element>1</element><element>0x3</element></cpu_list>"
                 "<cpu_rotation>CPU_RR_ROTATION</cpu_rotation></thread>"));
    ASSERT_NE(root, nullptr);
    ZUV_DL_XMLConfig *config = ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(root);
    const std::string text = saved(&config->base);
    // Names come back in their long form and 0x3 as decimal 3, while 450 has no name and stays a
    // number. The priority was never given, yet it is written as its default name, since the
    // thread element is saved for its other settings.
    for (const char *part : {"<distributed_logger>\n", "<filter_level>450</filter_level>\n", "<enabled>true</enabled>",
                             "<mask>THREAD_SETTINGS_STDIO | THREAD_SETTINGS_REALTIME_PRIORITY</mask>",
                             "<priority>THREAD_PRIORITY_DEFAULT</priority>", "<element>1</element>",
                             "<element>3</element>", "<cpu_rotation>THREAD_SETTINGS_CPU_RR_ROTATION</cpu_rotation>",
                             "<queue_size>64</queue_size>", "</distributed_logger>\n"}) {
        EXPECT_TRUE(contains(text, part)) << part << " in\n" << text;
    }
    // The stack size was given, but as the default, and a default stack size is not written.
    // Leaving it out loses nothing, as the comparison below shows.
    EXPECT_FALSE(contains(text, "stack_size")) << text;

    // The whole tree saved and parsed again gives the same options.
    DDS_XMLObject *again = xml.parse(saved(root));
    ASSERT_NE(again, nullptr) << saved(root);
    // The options are compared by value. Both trees belong to the fixture, so the first is still
    // there after the second parse.
    EXPECT_TRUE(ZUV_DL_Options_equals(ZUV_DL_XMLConfig_getDLOptions(config),
                                      ZUV_DL_XMLConfig_getDLOptions(ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(again))));
}

TEST(DistLoggerXml, NamedLevelsAreSavedByNameAndDefaultThreadSettingsNotAtAll) {
    XmlParsing xml;
    const std::string text = saved(
        &ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(xml.parse(document("<filter_level>TRACE</filter_level>")))->base);
    EXPECT_TRUE(contains(text, "<filter_level>TRACE</filter_level>")) << text;
    // With all thread settings at their defaults the whole thread element is left out, along with
    // the priority that the test above finds inside it.
    EXPECT_FALSE(contains(text, "<thread>")) << text;
}

TEST(DistLoggerXml, TheElementIsFoundDepthFirst) {
    XmlParsing xml;
    // The search has to go through the library and its profile, find nothing, and carry on with
    // the next sibling. Of the two logger elements the first in document order wins, so the size
    // is 5 and not 6.
    DDS_XMLObject *root = xml.parse(
        "<dds><qos_library name=\"L\"><qos_profile name=\"P\"/></qos_library>"
        "<distributed_logger><queue_size>5</queue_size></distributed_logger>"
        "<distributed_logger><queue_size>6</queue_size></distributed_logger></dds>");
    ASSERT_NE(root, nullptr);
    ZUV_DL_XMLConfig *found = ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(root);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->options->queue_size, 5);
    DDS_XMLObject *without = xml.parse("<dds><qos_library name=\"L\"/></dds>");
    ASSERT_NE(without, nullptr);
    // A tree without the element and a null root both give null, so a caller can't tell them apart
    // by the result.
    EXPECT_EQ(ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(without), nullptr);
    EXPECT_EQ(ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(nullptr), nullptr);
}

TEST(DistLoggerXml, AMaskTextSplitsAtItsFirstBar) {
    struct Case {
        const char *text;
        const char *first;
        const char *rest;
    };
    const Case cases[] = {{"A|B", "A", "B"}, {"A", "A", nullptr}, {"A|B|C", "A", "B|C"}, {"|B", "", "B"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The split writes into the text it is given, so it gets a copy and not the literal. The
        // bar becomes the terminator: after "A|B|C" the buffer reads "A" and the rest is "B|C",
        // which can be split again.
        std::string text = c.text;
        const char *rest = ZUV_DL_XMLConfig_separateFirstElementFromMask(text.data());
        EXPECT_STREQ(text.c_str(), c.first);
        // A null rest means that there was no bar. An empty first part, as in "|B", is not an
        // error.
        if (c.rest == nullptr) {
            EXPECT_EQ(rest, nullptr);
        } else {
            EXPECT_STREQ(rest, c.rest);
        }
    }
    EXPECT_EQ(ZUV_DL_XMLConfig_separateFirstElementFromMask(nullptr), nullptr);
}

TEST(DistLoggerXml, TheClassNeedsAParseErrorFunction) {
    testing::internal::CaptureStdout();
    // Without the function a refused text could not be reported to the application, so no class is
    // made at all and the reason goes to stdout.
    EXPECT_EQ(ZUV_DL_XMLConfig_createXMLExtensionClass(nullptr), nullptr);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "invalid log function"));
}

using DistLoggerXmlStart = LoggerTest;

// Keeps the logger's own echo out of the stdout that these tests capture and search. It leaves out
// enabled, so a test that wants a running logger has to add it.
constexpr const char *kQuiet =
    "<echo_to_stdout>false</echo_to_stdout><log_infrastructure_messages>false</log_infrastructure_messages>";

TEST_F(DistLoggerXmlStart, AnElementWithoutEnabledStartsNothing) {
    XmlParsing xml;
    ZUV_DL_Options *options = xml.options(kQuiet);
    ASSERT_NE(options, nullptr);
    testing::internal::CaptureStdout();
    // True although nothing was started: a logger that is not enabled is no failure. Callers have
    // to ask isDistLoggerRunning to learn whether there is one.
    EXPECT_TRUE(ZUV_DL_XMLConfig_startWithXMLConfiguration(application, options, "xml-app"));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "DL not enabled in XML Options. It won't be created"));
    EXPECT_FALSE(ZUV_DL_DistLogger_isDistLoggerRunning());
}

TEST_F(DistLoggerXmlStart, AnEnabledElementStartsTheLoggerOnceOnTheGivenParticipant) {
    XmlParsing xml;
    ZUV_DL_Options *options = xml.options(std::string("<enabled>true</enabled>") + kQuiet);
    ASSERT_NE(options, nullptr);
    // Null options or a null participant are refused with false and must leave no logger behind,
    // or the real start below would find one already running.
    EXPECT_FALSE(ZUV_DL_XMLConfig_startWithXMLConfiguration(application, nullptr, "xml-app"));
    EXPECT_FALSE(ZUV_DL_XMLConfig_startWithXMLConfiguration(nullptr, options, "xml-app"));
    EXPECT_FALSE(ZUV_DL_DistLogger_isDistLoggerRunning());

    ASSERT_TRUE(ZUV_DL_XMLConfig_startWithXMLConfiguration(application, options, "xml-app"));
    ZUV_DL_DistLogger *logger = ZUV_DL_DistLogger_getInstance();
    ASSERT_NE(logger, nullptr);
    // The logger works on the application's participant and does not make one of its own.
    EXPECT_EQ(ZUV_DL_DDSEntities_getDomainParticipant(logger->entities), application);
    EXPECT_STREQ(logger->state->applicationKind, "xml-app");

    testing::internal::CaptureStdout();
    // A second start also returns true, but it only prints a message. The instance stays the same,
    // and neither the options nor the new name "other" is applied.
    EXPECT_TRUE(ZUV_DL_XMLConfig_startWithXMLConfiguration(application, options, "other"));
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "DL already running. XML Options don't apply"));
    EXPECT_EQ(ZUV_DL_DistLogger_getInstance(), logger);
}

TEST_F(DistLoggerXmlStart, SavingWhileRunningWritesTheLevelACommandSet) {
    XmlParsing xml;
    DDS_XMLObject *root = xml.parse(document(std::string("<enabled>true</enabled>") + kQuiet));
    ASSERT_NE(root, nullptr);
    ZUV_DL_XMLConfig *config = ZUV_DL_XMLConfig_getXMLConfigFromXMLRoot(root);
    // The application kind may be null; the logger starts all the same.
    ASSERT_TRUE(ZUV_DL_XMLConfig_startWithXMLConfiguration(application, config->options, nullptr));
    ZUV_DL_DistLogger *logger = ZUV_DL_DistLogger_getInstance();
    ASSERT_NE(logger, nullptr);

    ZUV_DL_ADMIN_CommandRequest request;
    ZUV_DL_ADMIN_CommandRequest_initialize(&request);
    // The discriminator selects the union member, so it has to match the filterLevel set next. The
    // request goes straight to processCommand, without being sent over DDS.
    request.command._d = ZUV_DL_SET_LOG_LEVEL;
    request.command._u.filterLevel = 300;
    ZUV_DL_DistLogger_processCommand(logger, &request);
    ZUV_DL_ADMIN_CommandRequest_finalize(&request);

    // The document sets no level, so its options were read with the default of 600. The saved name
    // ERROR stands for the 300 of the command, which shows that saving takes the level from the
    // running logger.
    EXPECT_TRUE(contains(saved(&config->base), "<filter_level>ERROR</filter_level>"));
}

}  // namespace
}  // namespace dltest
