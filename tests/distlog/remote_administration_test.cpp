// Remote administration as a tool on another participant of the domain
// sees it: requests addressed to the logger change its filter level and the
// middleware logger's settings, publish its State and are answered; other
// requests are not seen; requests wait for the logger to be operational.
#include <cstring>
#include <functional>
#include <string>

#include "entities/dds_entities_impl.h"
#include "logger/dist_logger_impl.h"
#include "logger_fixture.h"

namespace dltest {
namespace {

// Drives a running logger over the request and response topics and compares its answers, its
// published State and the middleware logger's settings with what was asked. Request builds one
// command, which goes either through send() and the tool's writer or straight into
// ZUV_DL_DistLogger_processCommand. takeResponses() turns what comes back into ResponseSample
// values that outlive the reader's loan. makeTool() has to run before startAndMatch(), because
// matching is read from the tool's writer. The middleware logger is shared by the whole process,
// so the fixture saves its settings before a test and puts them back afterwards.
struct ResponseSample {
    DDS_Long hostId;
    DDS_Long appId;
    DDS_Long originatorHostId;
    DDS_Long originatorAppId;
    DDS_Long invocation;
    ZUV_DL_ADMIN_CommandResult result;
    std::string message;
};

// A made-up identity, not read from the observer participant. The logger has to copy it into its
// answers, and one test also uses it as a target that is not the logger.
constexpr DDS_Long kToolHost = 77;
constexpr DDS_Long kToolApp = 88;

// One request of the tool, freed at the end of its scope.
class Request {
public:
    // Initialization comes first because it prepares the sequence inside the command, which
    // verbosities() resizes and the destructor frees. The kind is a plain number so that a test
    // can ask for one that no enumerator has.
    Request(std::pair<DDS_Long, DDS_Long> target, DDS_Long invocation, DDS_Long kind) {
        ZUV_DL_ADMIN_CommandRequest_initialize(&value);
        value.targetHostAndAppId = {target.first, target.second};
        value.originatorHostAndAppId = {kToolHost, kToolApp};
        value.invocation = invocation;
        setRaw(value.command._d, kind);
    }
    ~Request() { ZUV_DL_ADMIN_CommandRequest_finalize(&value); }
    // The value holds memory freed by the destructor, so a copied Request would free the same
    // sequence twice.
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    // Returning the object lets a test fill a temporary inside the call to send(); the temporary
    // lives until that whole statement ends, so the write still sees it.
    Request &filterLevel(DDS_Long level) {
        value.command._u.filterLevel = level;
        return *this;
    }
    Request &verbosities(std::initializer_list<std::pair<int, int>> pairs) {
        auto &seq = value.command._u.categoryAndVerbosity;
        // Length and maximum are both the number of pairs: two pairs give a sequence of length 2,
        // and get_reference below is then valid for indexes 0 and 1.
        ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_ensure_length(&seq, DDS_Long(pairs.size()),
                                                                    DDS_Long(pairs.size()));
        DDS_Long i = 0;
        for (const auto &[category, verbosity] : pairs) {
            ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity *pair =
                ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_reference(&seq, i++);
            setRaw(pair->category, category);
            setRaw(pair->verbosity, verbosity);
        }
        return *this;
    }
    Request &printFormat(int format) {
        setRaw(value.command._u.printFormat, format);
        return *this;
    }

    // A peer may send any number where the enumerations have members.
    template <typename Enum>
    static void setRaw(Enum &member, DDS_Long number) {
        // Copying the bytes avoids converting a number the enumeration cannot represent, which C++
        // may leave undefined. It reads sizeof member bytes from a DDS_Long, so the enumeration
        // must not be wider than that.
        std::memcpy(&member, &number, sizeof member);
    }

    ZUV_DL_ADMIN_CommandRequest value;
};

// Adds the tool's side to LoggerTest: a request writer and a response reader on the observer's
// side of the domain, plus the saved settings of the middleware logger.
class DistLoggerAdministration : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        // A type has to be registered with a participant before a topic can name it, so both
        // registrations come before makeTool() creates the topics.
        ASSERT_EQ(ZUV_DL_ADMIN_CommandRequestTypeSupport_register_type(observer, ZUV_DL_COMMAND_REQUEST_TYPE_NAME),
                  DDS_RETCODE_OK);
        ASSERT_EQ(ZUV_DL_ADMIN_CommandResponseTypeSupport_register_type(observer, ZUV_DL_COMMAND_RESPONSE_TYPE_NAME),
                  DDS_RETCODE_OK);
        system = QOLV_Config_Logger_get_instance();
        ASSERT_NE(system, nullptr);
        // Eight categories, 0 to 7, are saved by index. That is more than a request can address,
        // as the range errors below give 4 as the last category.
        for (int i = 0; i < 8; ++i) {
            savedVerbosity[i] = QOLV_Config_Logger_get_verbosity_by_category(system, QOLV_Config_LogCategory(i));
        }
        savedFormat = QOLV_Config_Logger_get_print_format(system);
    }

    void TearDown() override {
        // The base is torn down before the settings are restored, so the saved values are the last
        // ones written and the next test in this process starts from them.
        LoggerTest::TearDown();
        for (int i = 0; i < 8; ++i) {
            QOLV_Config_Logger_set_verbosity_by_category(system, QOLV_Config_LogCategory(i), savedVerbosity[i]);
        }
        QOLV_Config_Logger_set_print_format(system, savedFormat);
    }

    // The tool's request writer and response reader; the writer is
    // durable, so that a request may wait for a logger still to come.
    void makeTool() {
        // Returns void because the ASSERT macros leave a function with a plain return. A failed
        // assertion ends this helper but not the test that called it.
        DDS_Publisher *publisher =
            DDS_DomainParticipant_create_publisher(observer, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        // Keep-all history with reliable delivery means that requests sent in quick succession do
        // not push one another out before the logger's reader has them.
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        requests = ZUV_DL_ADMIN_CommandRequestDataWriter_narrow(DDS_Publisher_create_datawriter(
            publisher, topic(ZUV_DL_COMMAND_REQUEST_TOPIC_NAME, ZUV_DL_COMMAND_REQUEST_TYPE_NAME), &qos, nullptr,
            DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&qos);
        ASSERT_NE(requests, nullptr);
        // Responses are not durable: a volatile reader.
        DDS_DataReaderQos readerQos;
        DDS_DataReaderQos_initialize(&readerQos);
        // The defaults already ask for volatile durability, so just reliability and history are
        // changed. An answer written before this reader matches is therefore not delivered later.
        DDS_Subscriber_get_default_datareader_qos(subscriber, &readerQos);
        readerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        readerQos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        responses = DDS_Subscriber_create_datareader(
            subscriber,
            DDS_Topic_as_topicdescription(topic(ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME, ZUV_DL_COMMAND_RESPONSE_TYPE_NAME)),
            &readerQos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&readerQos);
        ASSERT_NE(responses, nullptr);
    }

    // The tool and the logger's reader of requests know each other.
    bool matched() {
        DDS_PublicationMatchedStatus status = DDS_PublicationMatchedStatus_INITIALIZER;
        DDS_DataWriter *w = ZUV_DL_ADMIN_CommandRequestDataWriter_as_datawriter(requests);
        return eventually([&] {
            // The false flag leaves the status's change counters alone, so polling does not
            // disturb them; the test is on the current number of matched readers.
            return DDS_DataWriter_get_publication_matched_status_ex(w, &status, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
                   status.current_count > 0;
        });
    }

    ZUV_DL_DistLogger *startAndMatch() {
        ZUV_DL_DistLogger *logger = start();
        // ASSERT cannot be used in a function that returns a value, so failures are recorded here
        // and the callers check the pointer again before using it.
        EXPECT_NE(logger, nullptr);
        EXPECT_TRUE(matched());
        return logger;
    }

    void send(const Request &request) {
        // The nil handle leaves it to the middleware to work out the instance from the data.
        EXPECT_EQ(ZUV_DL_ADMIN_CommandRequestDataWriter_write(requests, &request.value, &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
    }

    // Takes whatever is there now without waiting. Taking removes the samples from the reader, so
    // a second call returns just what arrived in between.
    std::vector<ResponseSample> takeResponses() {
        std::vector<ResponseSample> out;
        ZUV_DL_ADMIN_CommandResponseSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = ZUV_DL_ADMIN_CommandResponseDataReader_narrow(responses);
        if (ZUV_DL_ADMIN_CommandResponseDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                        DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                        DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            // Having no data is reported as a return code other than OK. Nothing was lent in that
            // case, so there is no loan to give back.
            return out;
        }
        for (DDS_Long i = 0; i < ZUV_DL_ADMIN_CommandResponseSeq_get_length(&data); ++i) {
            // A sample may carry news about an instance and no data; its fields must not be read.
            if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
            const ZUV_DL_ADMIN_CommandResponse &r = *ZUV_DL_ADMIN_CommandResponseSeq_get_reference(&data, i);
            // The message is copied into a std::string here, because the sample's memory goes back
            // to the reader with the loan.
            out.push_back({r.hostAndAppId.rtps_host_id, r.hostAndAppId.rtps_app_id,
                           r.originatorHostAndAppId.rtps_host_id, r.originatorHostAndAppId.rtps_app_id, r.invocation,
                           r.commandResult, r.message});
        }
        // The loan has to be returned after the last use of data and infos; a reader with a loan
        // outstanding cannot be deleted.
        ZUV_DL_ADMIN_CommandResponseDataReader_return_loan(typed, &data, &infos);
        return out;
    }

    // Collects over several polls, since each take empties the reader. On a timeout the list is
    // shorter than count, and one poll may bring more than count, so callers check the exact size.
    std::vector<ResponseSample> awaitResponses(size_t count) {
        std::vector<ResponseSample> all;
        eventually([&] {
            for (ResponseSample &r : takeResponses()) all.push_back(std::move(r));
            return all.size() >= count;
        });
        return all;
    }

    QOLV_Config_LogVerbosity verbosity(int category) {
        return QOLV_Config_Logger_get_verbosity_by_category(system, QOLV_Config_LogCategory(category));
    }

    ZUV_DL_ADMIN_CommandRequestDataWriter *requests = nullptr;
    DDS_DataReader *responses = nullptr;
    // The process-wide instance, borrowed and not freed here.
    QOLV_Config_Logger *system = nullptr;
    QOLV_Config_LogVerbosity savedVerbosity[8]{};
    QOLV_Config_LogPrintFormat savedFormat{};
};

// Reduces States to their filter levels in order of arrival, so one comparison checks both the
// values and how many States came.
std::vector<DDS_Long> levelsOf(const std::vector<StateSample> &states) {
    std::vector<DDS_Long> levels;
    for (const StateSample &s : states) levels.push_back(s.filterLevel);
    return levels;
}

TEST_F(DistLoggerAdministration, AFilterLevelCommandIsAppliedPublishedAndAnswered) {
    makeTool();
    DDS_DataReader *states = stateReader();
    DDS_DataReader *log = logReader();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);
    // Waiting for the first State also removes it from the reader, so the later comparisons see
    // just the States that the requests cause.
    ASSERT_EQ(levelsOf(awaitStates(states, 1)).back(), 600);

    send(Request(self, 1, ZUV_DL_SET_LOG_LEVEL).filterLevel(300));
    std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hostId, self.first);
    EXPECT_EQ(got[0].appId, self.second);
    EXPECT_EQ(got[0].originatorHostId, kToolHost);
    EXPECT_EQ(got[0].originatorAppId, kToolApp);
    EXPECT_EQ(got[0].invocation, 1);
    EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_OK);
    // A success carries an empty message; the text is filled in for the errors tested below.
    EXPECT_EQ(got[0].message, "");
    EXPECT_EQ(levelsOf(awaitStates(states, 1)), std::vector<DDS_Long>{300});

    // Warnings are now kept off the log topic; errors still go out.
    ZUV_DL_DistLogger_warning(logger, "kept back");
    ZUV_DL_DistLogger_error(logger, "sent");
    const std::vector<LogSample> logged = awaitLog(log, 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "sent");

    // The same level again is answered but changes nothing; the next
    // change shows no State went out in between.
    send(Request(self, 2, ZUV_DL_SET_LOG_LEVEL).filterLevel(300));
    send(Request(self, 3, ZUV_DL_SET_LOG_LEVEL).filterLevel(500));
    got = awaitResponses(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].invocation, 2);
    EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_OK);
    // Had request 2 been published, its 300 would have arrived ahead of the 500 and the list would
    // differ from {500}.
    EXPECT_EQ(levelsOf(awaitStates(states, 1)), std::vector<DDS_Long>{500});
}

TEST_F(DistLoggerAdministration, ANegativeLevelIsAnErrorAndKeepsTheLevel) {
    makeTool();
    DDS_DataReader *states = stateReader();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);
    // Drains the State sent at the match; left in the reader, it would make the check for no new
    // State fail.
    awaitStates(states, 1);

    send(Request(self, 9, ZUV_DL_SET_LOG_LEVEL).filterLevel(-5));
    const std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].invocation, 9);
    EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_ERROR);
    EXPECT_EQ(got[0].message, "DistLogger: Trouble setting new Filter Level.");
    // Read directly from the logger's atomic: the starting level of 600 has survived the request
    // for -5.
    EXPECT_EQ(logger->filterLevel.load(), 600);
    EXPECT_TRUE(takeStates(states).empty());
}

TEST_F(DistLoggerAdministration, RequestsToAnotherIdentityAreNotSeen) {
    makeTool();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);
    // The first two differ from the logger in one half of the identity, so a filter comparing just
    // the host or just the application would let one through.
    const std::pair<DDS_Long, DDS_Long> others[] = {
        {self.first + 1, self.second}, {self.first, self.second + 1}, {kToolHost, kToolApp}};
    DDS_Long invocation = 0;
    for (const auto &other : others) send(Request(other, ++invocation, ZUV_DL_SET_LOG_LEVEL).filterLevel(100));
    // Delivery keeps the writer's order: the answer to the last request
    // comes after any the others would have had.
    send(Request(self, 100, ZUV_DL_SET_LOG_LEVEL).filterLevel(700));
    const std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    // The invocation is the telling check. A wrongly accepted request would set 100, but the last
    // one sets 700 over it, so the level alone would not reveal it.
    EXPECT_EQ(got[0].invocation, 100);
    EXPECT_EQ(logger->filterLevel.load(), 700);
}

TEST_F(DistLoggerAdministration, IdentitiesFromTheParticipantsQosAreMatchedWhateverTheirSign) {
    makeTool();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos), DDS_RETCODE_OK);
    // The QoS field is unsigned and the wire field signed. 0xFFFFFFFB is 4294967291, and less
    // 4294967296 that is -5, the host the request below has to name. A filter that compared the
    // unsigned number would not match it.
    qos.wire_protocol.rtps_host_id = 0xFFFFFFFBu;
    qos.wire_protocol.rtps_app_id = 42;
    DDS_DomainParticipant *own =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    ASSERT_NE(own, nullptr);
    // The logger works in a participant the test made itself, so the test has to delete it at the
    // end.
    ZUV_DL_DistLogger *logger = start([own](ZUV_DL_Options *o) { ZUV_DL_Options_setDomainParticipant(o, own); });
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(matched());

    send(Request({-5, 42}, 11, ZUV_DL_SET_LOG_LEVEL).filterLevel(100));
    const std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hostId, -5);
    EXPECT_EQ(got[0].appId, 42);
    EXPECT_EQ(logger->filterLevel.load(), 100);

    // Finalizing comes first, while the participant still exists. DDS then refuses to delete a
    // participant that contains entities, so those go before the participant itself. The logger
    // pointer must not be used after this.
    EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(own), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, own), DDS_RETCODE_OK);
}

TEST_F(DistLoggerAdministration, VerbosityPairsAreAppliedOneStateEachWithOneAnswer) {
    makeTool();
    DDS_DataReader *states = stateReader();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);
    awaitStates(states, 1);

    // The pairs are category and verbosity in wire numbers: category 4 to 2, then category 2 to 0.
    send(Request(self, 4, ZUV_DL_SET_ZUV_LOGGER_LEVEL).verbosities({{4, 2}, {2, 0}}));
    const std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_OK);
    // Wire verbosities are translated: 2 on the wire is 7 in the middleware logger, while 0 is 0
    // in both. The logger's own State keeps the wire value, as the last two checks show.
    EXPECT_EQ(verbosity(4), QOLV_Config_LogVerbosity(7));
    EXPECT_EQ(verbosity(2), QOLV_Config_LogVerbosity(0));
    // Two pairs give two States, although the request gets a single answer.
    EXPECT_EQ(awaitStates(states, 2).size(), 2u);
    const std::vector<ResponseSample> more = takeResponses();
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(logger->state->zuvLoggerVerbosities[4].verbosity, ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(logger->state->zuvLoggerVerbosities[2].verbosity, ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT);
}

TEST_F(DistLoggerAdministration, ValuesOutOfTheirRangesAreAnsweredWithTheErrorAndChangeNothing) {
    makeTool();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);
    // One bad request: a label for the trace, the kind, a function that fills in the value, and
    // the exact text expected in the answer.
    struct Case {
        const char *what;
        DDS_Long kind;
        std::function<void(Request &)> fill;
        const char *message;
    };
    const Case cases[] = {
        {"a category above the last", ZUV_DL_SET_ZUV_LOGGER_LEVEL,
         [](Request &r) {
             r.verbosities({{7, 2}});
         },
         "DistLogger: category 7 is out of range (0 to 4); nothing was changed."},
        {"a negative category", ZUV_DL_SET_ZUV_LOGGER_LEVEL,
         [](Request &r) {
             r.verbosities({{-1, 2}});
         },
         "DistLogger: category -1 is out of range (0 to 4); nothing was changed."},
        {"a verbosity above the last", ZUV_DL_SET_ZUV_LOGGER_LEVEL,
         [](Request &r) {
             r.verbosities({{4, 9}});
         },
         "DistLogger: verbosity 9 is out of range (0 to 5); nothing was changed."},
        {"a bad pair after a good one", ZUV_DL_SET_ZUV_LOGGER_LEVEL,
         [](Request &r) {
             // The first pair is valid and would raise category 4 from silent. That it stays
             // silent shows that the whole list is checked before any pair is applied.
             r.verbosities({{4, 2}, {2, 6}});
         },
         "DistLogger: verbosity 6 is out of range (0 to 5); nothing was changed."},
        {"a print format above the last", ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT, [](Request &r) { r.printFormat(7); },
         "DistLogger: print format 7 is out of range (0 to 6); nothing was changed."},
        {"a negative print format", ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT, [](Request &r) { r.printFormat(-3); },
         "DistLogger: print format -3 is out of range (0 to 6); nothing was changed."},
    };
    // Known starting values that differ from what the requests ask for, so a setting changed by
    // mistake shows up in the checks after each case.
    QOLV_Config_Logger_set_verbosity_by_category(system, QOLV_CONFIG_LOG_CATEGORY_API,
                                                 QOLV_CONFIG_LOG_VERBOSITY_SILENT);
    ASSERT_TRUE(QOLV_Config_Logger_set_print_format(system, QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE));
    DDS_Long invocation = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Request request(self, ++invocation, c.kind);
        c.fill(request);
        // The direct call bypasses the tool's writer and the logger's reader, so the odd numbers
        // arrive exactly as set. The answer still travels over the response topic.
        ZUV_DL_DistLogger_processCommand(logger, &request.value);
        const std::vector<ResponseSample> got = awaitResponses(1);
        ASSERT_EQ(got.size(), 1u);
        // Invocations run from 1 to 6 with the cases, so a late answer to an earlier case cannot
        // pass for this one.
        EXPECT_EQ(got[0].invocation, invocation);
        EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_ERROR);
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(verbosity(QOLV_CONFIG_LOG_CATEGORY_API), QOLV_CONFIG_LOG_VERBOSITY_SILENT);
        EXPECT_EQ(QOLV_Config_Logger_get_print_format(system), QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE);
    }
}

TEST_F(DistLoggerAdministration, AnUnknownKindIsNotSupportedAndFormatZeroIsTheDefault) {
    makeTool();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    const auto self = guidIdentity(application);

    // Kind 7 matches no command. It is answered as not supported, which is a different result from
    // the error given for a bad value.
    Request unknown(self, 1, 7);
    ZUV_DL_DistLogger_processCommand(logger, &unknown.value);

    // Starting from the verbose format makes the change visible: wire format 0 has to become the
    // middleware's 13330, and is not passed on as 0.
    ASSERT_TRUE(QOLV_Config_Logger_set_print_format(system, QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE));
    Request format(self, 2, ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT);
    format.printFormat(0);
    ZUV_DL_DistLogger_processCommand(logger, &format.value);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(system), QOLV_Config_LogPrintFormat(13330));

    const std::vector<ResponseSample> got = awaitResponses(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].result, ZUV_DL_COMMAND_RESULT_NOT_SUPPORTED);
    EXPECT_EQ(got[1].result, ZUV_DL_COMMAND_RESULT_OK);
}

TEST_F(DistLoggerAdministration, ARequestWaitingBeforeTheLoggerIsOperationalIsAppliedAtCreation) {
    makeTool();
    // The logger's reader takes the participant's default reader QoS:
    // durable, it receives the request the tool wrote before it existed.
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(application, &qos), DDS_RETCODE_OK);
    qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    // Has to be set before start(), because a reader takes the participant's defaults at the
    // moment it is created.
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos(application, &qos), DDS_RETCODE_OK);
    DDS_DataReaderQos_finalize(&qos);
    send(Request(guidIdentity(application), 5, ZUV_DL_SET_LOG_LEVEL).filterLevel(200));

    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    // Checked without polling: by the time start() returns, the waiting request has already
    // replaced the level of 600 with 200.
    EXPECT_EQ(logger->filterLevel.load(), 200);
    const std::vector<ResponseSample> got = awaitResponses(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].invocation, 5);
}

TEST_F(DistLoggerAdministration, ADisabledLoggerAppliesNoRequest) {
    makeTool();
    ZUV_DL_DistLogger *logger = startAndMatch();
    ASSERT_NE(logger, nullptr);
    // Disabled after matching, so the request below still has a reader to go to.
    ZUV_DL_DistLogger_disable();
    send(Request(guidIdentity(application), 6, ZUV_DL_SET_LOG_LEVEL).filterLevel(100));

    // The request reaches the logger's reader and stays there.
    DDS_DataReader *commands = ZUV_DL_ADMIN_CommandRequestDataReader_as_datareader(
        ZUV_DL_DDSEntities_getCommandRequestReader(logger->entities));
    EXPECT_TRUE(eventually([&] {
        DDS_DataReaderCacheStatus cache = DDS_DataReaderCacheStatus_INITIALIZER;
        // A count of 1 means the request was received and has not been taken out of the reader.
        return DDS_DataReader_get_datareader_cache_status(commands, &cache) == DDS_RETCODE_OK &&
               cache.sample_count == 1;
    }));
    // Runs the listener by hand with the request known to be waiting, so the result does not
    // depend on when the middleware calls it.
    ZUV_DL_DistLogger_CommandRequestListener_on_data_available(logger, commands);
    EXPECT_EQ(logger->filterLevel.load(), 600);
    EXPECT_TRUE(takeResponses().empty());
}

TEST_F(DistLoggerAdministration, WithoutRemoteAdministrationNothingListensOrAnswers) {
    // makeTool() is not called here; the test looks at the logger's entities and at the
    // application's topics.
    ZUV_DL_DistLogger *logger =
        start([](ZUV_DL_Options *o) { ZUV_DL_Options_setRemoteAdministrationEnabled(o, DDS_BOOLEAN_FALSE); });
    ASSERT_NE(logger, nullptr);
    const ZUV_DL_DDSEntities &e = *logger->entities;
    EXPECT_EQ(e.subscriber, nullptr);
    EXPECT_EQ(e.commandRequestTopic, nullptr);
    EXPECT_EQ(e.commandRequestFilteredTopic, nullptr);
    EXPECT_EQ(e.commandRequestReader, nullptr);
    EXPECT_EQ(e.commandResponseTopic, nullptr);
    EXPECT_EQ(e.commandResponseWriter, nullptr);
    for (const char *name : {ZUV_DL_COMMAND_REQUEST_TOPIC_NAME, ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME,
                             "CommandRequestContentFilteredTopic"}) {
        // Looks in the participant itself, so a topic that was created but not stored in the
        // entities would still be found.
        EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(application, name), nullptr) << name;
    }
}

TEST_F(DistLoggerAdministration, FinalizingRemovesTheAdministrationEntities) {
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    // Shows that the filtered topic exists beforehand; otherwise finding nothing after finalizing
    // would prove little.
    EXPECT_NE(DDS_DomainParticipant_lookup_topicdescription(application, "CommandRequestContentFilteredTopic"),
              nullptr);
    EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
    for (const char *name : {ZUV_DL_COMMAND_REQUEST_TOPIC_NAME, ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME,
                             "CommandRequestContentFilteredTopic"}) {
        // The lookups still go through the application's participant, so finalizing must remove
        // the logger's topics and leave that participant alive.
        EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(application, name), nullptr) << name;
    }
}

}  // namespace
}  // namespace dltest
