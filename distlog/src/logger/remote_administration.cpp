// Remote administration: requests addressed to this logger (its reader's
// content filter passes only those) change its filter level and the
// middleware logger's verbosities and print format, and each applied
// request is answered on the response topic.  A value the wire types do
// not name (a level below 0, a category, verbosity or print format out of
// their ranges) changes nothing and is answered with the error.  The changes go through the
// configuration operations, which change the State under the logger's
// lock and publish it after giving the lock back; the response is written
// with no lock held either.
#include <cstring>
#include <optional>
#include <string>

#include "common/diagnostics.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_string.h"
#include "logger/dist_logger_impl.h"

using zuv::dl::report;

namespace {

constexpr const char *kOnDataAvailable = "ZUV_DL_DistLogger_CommandRequestListener_on_data_available";
constexpr const char *kProcess = "ZUV_DL_DistLogger_processCommand";
constexpr const char *kFilterLevelTrouble = "DistLogger: Trouble setting new Filter Level.";

// A response sample for one request's scope.
class Response {
public:
    Response() : ready_(ZUV_DL_ADMIN_CommandResponse_initialize(&value_)) {}
    ~Response() {
        if (ready_) ZUV_DL_ADMIN_CommandResponse_finalize(&value_);
    }
    Response(const Response &) = delete;
    Response &operator=(const Response &) = delete;
    bool ready() const { return ready_; }
    ZUV_DL_ADMIN_CommandResponse &value() { return value_; }

private:
    ZUV_DL_ADMIN_CommandResponse value_{};
    bool ready_;
};

// The number an enumerated member holds: a request may carry any 32-bit
// value there, not only those the enumeration names.
template <typename Enum>
DDS_Long rawValue(const Enum &member) {
    static_assert(sizeof(Enum) == sizeof(DDS_Long));
    DDS_Long value = 0;
    std::memcpy(&value, &member, sizeof value);
    return value;
}

ZUV_DL_HostAndAppId identityOf(ZUV_DL_DistLogger *logger) {
    zuv::dl::StateLock lock(logger);
    return logger->state->hostAndAppId;
}

void applyFilterLevel(ZUV_DL_DistLogger *logger, DDS_Long level, ZUV_DL_ADMIN_CommandResponse &response) {
    if (level >= 0) {
        ZUV_DL_DistLogger_setFilterLevel(logger, level);
        return;
    }
    report(kProcess, kFilterLevelTrouble, ZUV_DL_WARNING_LEVEL);
    response.commandResult = ZUV_DL_COMMAND_RESULT_ERROR;
    DDS_String_replace(&response.message, kFilterLevelTrouble);
}

// The values the wire enumerations name; a request may carry any number.
struct Range {
    const char *what;
    DDS_Long least;
    DDS_Long most;
};
constexpr Range kCategories{"category", ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_PLATFORM, ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API};
constexpr Range kVerbosities{"verbosity", ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT,
                             ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL};
constexpr Range kPrintFormats{"print format", ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT,
                              ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL};

// Why the value cannot be applied (naming it and the range); nothing when
// it can.
std::optional<std::string> outOfRange(const Range &range, DDS_Long value) {
    if (value >= range.least && value <= range.most) return std::nullopt;
    return std::string("DistLogger: ") + range.what + " " + std::to_string(value) + " is out of range (" +
           std::to_string(range.least) + " to " + std::to_string(range.most) + "); nothing was changed.";
}

// A request that cannot be applied is answered with the error and why.
void refuse(const std::string &why, ZUV_DL_ADMIN_CommandResponse &response) {
    report(kProcess, why.c_str(), ZUV_DL_WARNING_LEVEL);
    response.commandResult = ZUV_DL_COMMAND_RESULT_ERROR;
    DDS_String_replace(&response.message, why.c_str());
}

const ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity &pairAt(const ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq &pairs,
                                                         DDS_Long i) {
    return *ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_reference(&pairs, i);
}

// Every pair is checked before any is applied; then each is applied, and
// its State published, on its own.
void applyVerbosities(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq &pairs,
                      ZUV_DL_ADMIN_CommandResponse &response) {
    const DDS_Long count = ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_length(&pairs);
    for (DDS_Long i = 0; i < count; ++i) {
        auto why = outOfRange(kCategories, rawValue(pairAt(pairs, i).category));
        if (!why) why = outOfRange(kVerbosities, rawValue(pairAt(pairs, i).verbosity));
        if (why) return refuse(*why, response);
    }
    for (DDS_Long i = 0; i < count; ++i) {
        ZUV_DL_DistLogger_setZUVLoggerVerbosityByCategory(
            logger, ZUV_DL_translateFromDLCategoryToZUVLoggerCategory(rawValue(pairAt(pairs, i).category)),
            ZUV_DL_translateFromDLVerbosityToZUVLoggerVerbosity(rawValue(pairAt(pairs, i).verbosity)));
    }
}

// False when the request must go unanswered.
bool applyPrintFormat(ZUV_DL_DistLogger *logger, DDS_Long format, ZUV_DL_ADMIN_CommandResponse &response) {
    if (const auto why = outOfRange(kPrintFormats, format)) {
        refuse(*why, response);
        return true;
    }
    if (ZUV_DL_DistLogger_setZUVLoggerPrintFormat(logger,
                                                  ZUV_DL_translateFromDLPrintFormatToZUVLoggerPrintFormat(format))) {
        return true;
    }
    report(kProcess, "Unable to set Logger print format");
    return false;
}

// False when the request must go unanswered.
bool apply(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_Command &command, ZUV_DL_ADMIN_CommandResponse &response) {
    switch (rawValue(command._d)) {
        case ZUV_DL_SET_LOG_LEVEL: applyFilterLevel(logger, command._u.filterLevel, response); return true;
        case ZUV_DL_SET_ZUV_LOGGER_LEVEL:
            applyVerbosities(logger, command._u.categoryAndVerbosity, response);
            return true;
        case ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT:
            return applyPrintFormat(logger, rawValue(command._u.printFormat), response);
        default: break;
    }
    response.commandResult = ZUV_DL_COMMAND_RESULT_NOT_SUPPORTED;
    return true;
}

void writeResponse(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_CommandResponse &response) {
    ZUV_DL_ADMIN_CommandResponseDataWriter *writer =
        logger->entities != nullptr ? ZUV_DL_DDSEntities_getCommandResponseWriter(logger->entities) : nullptr;
    if (writer == nullptr ||
        ZUV_DL_ADMIN_CommandResponseDataWriter_write(writer, &response, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
        report(kProcess, "Unable to write Command Response");
    }
}

void processValidSamples(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_CommandRequestSeq &requests,
                         const DDS_SampleInfoSeq &infos) {
    const DDS_Long count = ZUV_DL_ADMIN_CommandRequestSeq_get_length(&requests);
    for (DDS_Long i = 0; i < count; ++i) {
        if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
        ZUV_DL_DistLogger_processCommand(logger, ZUV_DL_ADMIN_CommandRequestSeq_get_reference(&requests, i));
    }
}

}  // namespace

extern "C" {

void ZUV_DL_DistLogger_CommandRequestListener_on_data_available(void *listener_data, DDS_DataReader *reader) {
    auto *logger = static_cast<ZUV_DL_DistLogger *>(listener_data);
    // Requests wait in the reader until the logger is operational (and its
    // creation has restored the middleware logger's settings, which a
    // request may change); after disable they are never applied.
    if (logger == nullptr || !logger->operational.load(std::memory_order_acquire) ||
        !logger->takesCommands.load(std::memory_order_acquire)) {
        return;
    }
    ZUV_DL_ADMIN_CommandRequestDataReader *typed = ZUV_DL_ADMIN_CommandRequestDataReader_narrow(reader);
    if (typed == nullptr) {
        report(kOnDataAvailable, "Unable to narrow DataReader");
        return;
    }
    ZUV_DL_ADMIN_CommandRequestSeq requests = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const DDS_ReturnCode_t rc =
        ZUV_DL_ADMIN_CommandRequestDataReader_take(typed, &requests, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                   DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    if (rc == DDS_RETCODE_NO_DATA) return;
    if (rc != DDS_RETCODE_OK) {
        report(kOnDataAvailable, "Unable to take ComandRequest from DataReader");
        return;
    }
    processValidSamples(logger, requests, infos);
    if (ZUV_DL_ADMIN_CommandRequestDataReader_return_loan(typed, &requests, &infos) != DDS_RETCODE_OK) {
        report(kOnDataAvailable, "Unable to return loan in CommandRequest's DataReader");
    }
}

void ZUV_DL_DistLogger_processCommand(ZUV_DL_DistLogger *self, const ZUV_DL_ADMIN_CommandRequest *request) {
    if (self == nullptr || request == nullptr) return;
    Response response;
    if (!response.ready()) {
        report(kProcess, "Unable to initialize Command Response");
        return;
    }
    ZUV_DL_ADMIN_CommandResponse &r = response.value();
    r.hostAndAppId = identityOf(self);
    r.originatorHostAndAppId = request->originatorHostAndAppId;
    r.invocation = request->invocation;
    r.commandResult = ZUV_DL_COMMAND_RESULT_OK;
    if (apply(self, request->command, r)) writeResponse(self, r);
}

}  // extern "C"
