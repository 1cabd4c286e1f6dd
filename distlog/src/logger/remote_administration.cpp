// Remote administration: requests addressed to this logger (its reader's
// content filter passes only those) change its filter level and the
// middleware logger's verbosities and print format, and each applied
// request is answered on the response topic.  The changes go through the
// configuration operations, which change the State under the logger's
// lock and publish it after giving the lock back; the response is written
// with no lock held either.
#include <cstring>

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

// Each pair is applied, and its State published, on its own.
void applyVerbosities(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq &pairs) {
    const DDS_Long count = ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_length(&pairs);
    for (DDS_Long i = 0; i < count; ++i) {
        const ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity *pair =
            ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq_get_reference(&pairs, i);
        ZUV_DL_DistLogger_setZUVLoggerVerbosityByCategory(
            logger, ZUV_DL_translateFromDLCategoryToZUVLoggerCategory(rawValue(pair->category)),
            ZUV_DL_translateFromDLVerbosityToZUVLoggerVerbosity(rawValue(pair->verbosity)));
    }
}

// False when the request must go unanswered.
bool apply(ZUV_DL_DistLogger *logger, const ZUV_DL_ADMIN_Command &command, ZUV_DL_ADMIN_CommandResponse &response) {
    switch (rawValue(command._d)) {
        case ZUV_DL_SET_LOG_LEVEL: applyFilterLevel(logger, command._u.filterLevel, response); return true;
        case ZUV_DL_SET_ZUV_LOGGER_LEVEL: applyVerbosities(logger, command._u.categoryAndVerbosity); return true;
        case ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT:
            if (ZUV_DL_DistLogger_setZUVLoggerPrintFormat(
                    logger,
                    ZUV_DL_translateFromDLPrintFormatToZUVLoggerPrintFormat(rawValue(command._u.printFormat)))) {
                return true;
            }
            report(kProcess, "Unable to set Logger print format");
            return false;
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
