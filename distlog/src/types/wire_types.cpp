// The distributed logger's wire types, each described by its member table
// and made by the generated-type pattern of the C library: enumerations,
// the host identity, the log message, the State, the command union and
// the command request and response.
#include <cstddef>

#include "distlog/distlog_types.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;

extern "C" {
// These four names belong to the types that also get a QOLV_GEN_DEFINE_PLUGIN line at the end. The
// same text is repeated in each type's QOLV_GEN_STRUCT_INFO, so renaming a type means changing
// both places. The pointers themselves are not const, which gives them external linkage.
const char *ZUV_DL_LogMessageTYPENAME = "ZUV::DL::LogMessage";
const char *ZUV_DL_ADMIN_StateTYPENAME = "ZUV::DL::ADMIN::State";
const char *ZUV_DL_ADMIN_CommandRequestTYPENAME = "ZUV::DL::ADMIN::CommandRequest";
const char *ZUV_DL_ADMIN_CommandResponseTYPENAME = "ZUV::DL::ADMIN::CommandResponse";
}

// ---- Enumerations ---------------------------------------------------------------------

namespace {

// Each entry pairs an enumerator with its number, written out by hand. A new verbosity needs an
// entry here as well as the enumerator itself, with the number that enumerator has.
const Member kVerbosity[] = {QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT, 0),
                             QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_ERROR, 1),
                             QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING, 2),
                             QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL, 3),
                             QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE, 4),
                             QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL, 5)};
// The info object named here with the suffix _info is what the later tables refer to when a member
// has this type, so it has to come before them.
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_ZUVLoggerVerbosity, "ZUV::DL::ADMIN::ZUVLoggerVerbosity", kVerbosity);

// There are five categories, 0 to 4. State holds an array of category settings and Command a
// sequence of them, both sized by ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT, so check that constant
// when a category is added.
const Member kCategory[] = {QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_PLATFORM, 0),
                            QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION, 1),
                            QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_DATABASE, 2),
                            QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_ENTITIES, 3),
                            QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API, 4)};
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_ZUVLoggerCategory, "ZUV::DL::ADMIN::ZUVLoggerCategory", kCategory);

// The same seven formats serve two types: State reports the one in use through
// zuvLoggerPrintFormat, and Command carries one in its printFormat branch. A change here therefore
// touches both.
const Member kPrintFormat[] = {QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT, 0),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED, 1),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE, 2),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED, 3),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG, 4),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL, 5),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL, 6)};
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_ZUVLoggerPrintFormat, "ZUV::DL::ADMIN::ZUVLoggerPrintFormat", kPrintFormat);

const Member kStateKind[] = {
    QOLV_GEN_ENUMERATOR(ZUV_DL_STATE_INITIALIZING, 0), QOLV_GEN_ENUMERATOR(ZUV_DL_STATE_OPERATIONAL, 1),
    QOLV_GEN_ENUMERATOR(ZUV_DL_STATE_NONOPERATIONAL, 2), QOLV_GEN_ENUMERATOR(ZUV_DL_STATE_SHUTTING_DOWN, 3)};
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_StateKind, "ZUV::DL::ADMIN::StateKind", kStateKind);

// These values select the branch of the Command union. They start at 0, while the last argument of
// the branches in kCommand starts at 1, so the two numberings must not be mixed up.
const Member kCommandKind[] = {QOLV_GEN_ENUMERATOR(ZUV_DL_SET_LOG_LEVEL, 0),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_SET_ZUV_LOGGER_LEVEL, 1),
                               QOLV_GEN_ENUMERATOR(ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT, 2)};
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_CommandKind, "ZUV::DL::ADMIN::CommandKind", kCommandKind);

// The outcome travels in CommandResponse beside a bounded text message, so the result can be
// tested without reading the text.
const Member kCommandResult[] = {QOLV_GEN_ENUMERATOR(ZUV_DL_COMMAND_RESULT_OK, 0),
                                 QOLV_GEN_ENUMERATOR(ZUV_DL_COMMAND_RESULT_NOT_SUPPORTED, 1),
                                 QOLV_GEN_ENUMERATOR(ZUV_DL_COMMAND_RESULT_ERROR, 2)};
QOLV_GEN_ENUM_INFO(ZUV_DL_ADMIN_CommandResult, "ZUV::DL::ADMIN::CommandResult", kCommandResult);

}  // namespace

// These stand outside the unnamed namespace so that the functions they make can be used from other
// source files, while the member tables stay private to this one.
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_ZUVLoggerVerbosity, ZUV_DL_ADMIN_ZUVLoggerVerbosity_info)
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_ZUVLoggerCategory, ZUV_DL_ADMIN_ZUVLoggerCategory_info)
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_ZUVLoggerPrintFormat, ZUV_DL_ADMIN_ZUVLoggerPrintFormat_info)
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_StateKind, ZUV_DL_ADMIN_StateKind_info)
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_CommandKind, ZUV_DL_ADMIN_CommandKind_info)
QOLV_GEN_DEFINE_ENUM(ZUV_DL_ADMIN_CommandResult, ZUV_DL_ADMIN_CommandResult_info)

// ---- Structures -------------------------------------------------------------------------

namespace {

// Both numbers are key members, so only the pair identifies an application. For example (7, 1) and
// (7, 2) share a host number but are two different keys.
const Member kHostAndAppId[] = {QOLV_GEN_KEY(ZUV_DL_HostAndAppId, rtps_host_id, Long),
                                QOLV_GEN_KEY(ZUV_DL_HostAndAppId, rtps_app_id, Long)};
// Appendable means that a version of the type may grow only at its end, so a new member goes after
// rtps_app_id and the existing order stays.
QOLV_GEN_STRUCT_INFO(ZUV_DL_HostAndAppId, "ZUV::DL::HostAndAppId", Appendable, kHostAndAppId);

// The key is the whole host identity plus the level. Messages of application (7, 1) at levels 300
// and 400 therefore belong to two DDS instances, and history or resource limits kept per instance
// count them apart. The category, the text and messageId are not part of the key.
const Member kLogMessage[] = {QOLV_GEN_NESTED_KEY(ZUV_DL_LogMessage, hostAndAppId, ZUV_DL_HostAndAppId_info),
                              QOLV_GEN_KEY(ZUV_DL_LogMessage, level, Long),
                              QOLV_GEN_BOUNDED_STRING(ZUV_DL_LogMessage, category, ZUV_DL_CATEGORY_MAX_LENGTH),
                              QOLV_GEN_BOUNDED_STRING(ZUV_DL_LogMessage, message, ZUV_DL_MESSAGE_MAX_LENGTH),
                              QOLV_GEN_MEMBER(ZUV_DL_LogMessage, messageId, LongLong)};
QOLV_GEN_STRUCT_INFO(ZUV_DL_LogMessage, "ZUV::DL::LogMessage", Mutable, kLogMessage);

// An enumeration member is described with the nested form and the enumeration's own info object,
// unlike a plain number, which names its kind, such as Long.
const Member kCategoryAndVerbosity[] = {
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity, category, ZUV_DL_ADMIN_ZUVLoggerCategory_info),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity, verbosity, ZUV_DL_ADMIN_ZUVLoggerVerbosity_info)};
QOLV_GEN_STRUCT_INFO(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity, "ZUV::DL::ADMIN::ZUVLoggerCategoryAndVerbosity",
                     Appendable, kCategoryAndVerbosity);

// Only hostAndAppId is a key, so each application has one State instance and a later sample
// replaces its earlier state. The verbosities are a fixed array, so a sample has room for
// ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT settings, unlike the sequence in Command, which may hold
// fewer.
const Member kState[] = {
    QOLV_GEN_NESTED_KEY(ZUV_DL_ADMIN_State, hostAndAppId, ZUV_DL_HostAndAppId_info),
    QOLV_GEN_MEMBER(ZUV_DL_ADMIN_State, administrationDomainId, Long),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_State, state, ZUV_DL_ADMIN_StateKind_info),
    QOLV_GEN_BOUNDED_STRING(ZUV_DL_ADMIN_State, applicationKind, ZUV_DL_APPLICATION_KIND_MAX_LENGTH),
    QOLV_GEN_MEMBER(ZUV_DL_ADMIN_State, filterLevel, Long),
    QOLV_GEN_NESTED_ARRAY(ZUV_DL_ADMIN_State, zuvLoggerVerbosities, ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_info,
                          ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_State, zuvLoggerPrintFormat, ZUV_DL_ADMIN_ZUVLoggerPrintFormat_info)};
// Mutable types match members by id and not by position, which leaves more room for later change
// than the Appendable types nested inside this one.
QOLV_GEN_STRUCT_INFO(ZUV_DL_ADMIN_State, "ZUV::DL::ADMIN::State", Mutable, kState);

}  // namespace

// ---- The command union and its sequence of settings ------------------------------------------

namespace {

// Ties the sequence to its element's own initialize, finalize and copy functions, so elements are
// made and released as the generated type requires. The functions are named here ahead of the
// element's QOLV_GEN_DEFINE_TYPE line, so their declarations must already be visible from the
// header.
struct CategoryAndVerbosityTraits
    : qolv::seq::StructParamsTraits<ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity,
                                    ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_initialize_w_params,
                                    ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_finalize_w_params,
                                    ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_copy> {
    static constexpr const char *typeName = "ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity";
};

}  // namespace

// The order matters here: the traits come first, then the sequence built from them, then the
// operations table that names the sequence.
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq, CategoryAndVerbosityTraits)

namespace {

// The Command table keeps the address of this object, so it has static lifetime and must be
// defined before kCommand.
const qolv::gen::SeqOps kCategoryAndVerbositySeqOps =
    QOLV_GEN_SEQ_OPS(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq, true);

// Each branch names the command kind that selects it and then its own number: ZUV_DL_SET_LOG_LEVEL
// is kind 0 with branch number 1. Only the sequence branch needs both an element type and sequence
// operations, and its bound is the category count. The number branch passes null for both, and the
// enumeration branch passes only its info.
const Member kCommand[] = {
    QOLV_GEN_BRANCH(ZUV_DL_ADMIN_Command, filterLevel, Long, nullptr, nullptr, 0, ZUV_DL_SET_LOG_LEVEL, 1),
    QOLV_GEN_BRANCH(ZUV_DL_ADMIN_Command, categoryAndVerbosity, Sequence,
                    &ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_info, &kCategoryAndVerbositySeqOps,
                    ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT, ZUV_DL_SET_ZUV_LOGGER_LEVEL, 2),
    QOLV_GEN_BRANCH(ZUV_DL_ADMIN_Command, printFormat, Nested, &ZUV_DL_ADMIN_ZUVLoggerPrintFormat_info, nullptr, 0,
                    ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT, 3)};
// A union also needs the info of its discriminator type. Every kind in kCommandKind has a branch
// in kCommand, so a new kind needs an entry in both tables.
QOLV_GEN_UNION_INFO(ZUV_DL_ADMIN_Command, "ZUV::DL::ADMIN::Command", Mutable, ZUV_DL_ADMIN_CommandKind_info, kCommand);

// No member is a key, so requests do not form an instance per target. A receiver has to compare
// targetHostAndAppId itself to tell whether a request is meant for it.
const Member kCommandRequest[] = {
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_CommandRequest, targetHostAndAppId, ZUV_DL_HostAndAppId_info),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_CommandRequest, originatorHostAndAppId, ZUV_DL_HostAndAppId_info),
    QOLV_GEN_MEMBER(ZUV_DL_ADMIN_CommandRequest, invocation, Long),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_CommandRequest, command, ZUV_DL_ADMIN_Command_info)};
QOLV_GEN_STRUCT_INFO(ZUV_DL_ADMIN_CommandRequest, "ZUV::DL::ADMIN::CommandRequest", Mutable, kCommandRequest);

// The response has the request's originatorHostAndAppId and invocation fields, so an answer can be
// matched to its question: originator (7, 1) with invocation 5 names one request. The key is
// hostAndAppId alone; the originator is ordinary data.
const Member kCommandResponse[] = {
    QOLV_GEN_NESTED_KEY(ZUV_DL_ADMIN_CommandResponse, hostAndAppId, ZUV_DL_HostAndAppId_info),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_CommandResponse, originatorHostAndAppId, ZUV_DL_HostAndAppId_info),
    QOLV_GEN_MEMBER(ZUV_DL_ADMIN_CommandResponse, invocation, Long),
    QOLV_GEN_NESTED(ZUV_DL_ADMIN_CommandResponse, commandResult, ZUV_DL_ADMIN_CommandResult_info),
    QOLV_GEN_BOUNDED_STRING(ZUV_DL_ADMIN_CommandResponse, message, ZUV_DL_RESPONSE_MESSAGE_MAX_LENGTH)};
QOLV_GEN_STRUCT_INFO(ZUV_DL_ADMIN_CommandResponse, "ZUV::DL::ADMIN::CommandResponse", Mutable, kCommandResponse);

}  // namespace

// Every structure and the union get a type and a CDR line. Key holders are made only for the types
// with key members, so CommandRequest has none, and plugins only for the four types named at the
// top. A type that gains its first key needs a key holders line too.
QOLV_GEN_DEFINE_TYPE(ZUV_DL_HostAndAppId, ZUV_DL_HostAndAppId_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_HostAndAppId, ZUV_DL_HostAndAppId_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(ZUV_DL_HostAndAppId)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_LogMessage, ZUV_DL_LogMessage_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_LogMessage, ZUV_DL_LogMessage_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(ZUV_DL_LogMessage)
QOLV_GEN_DEFINE_PLUGIN(ZUV_DL_LogMessage, ZUV_DL_LogMessage_info)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity, ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity, ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity_info)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_State_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_State_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(ZUV_DL_ADMIN_State)
QOLV_GEN_DEFINE_PLUGIN(ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_State_info)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_ADMIN_Command, ZUV_DL_ADMIN_Command_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_ADMIN_Command, ZUV_DL_ADMIN_Command_info)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_ADMIN_CommandRequest, ZUV_DL_ADMIN_CommandRequest_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_ADMIN_CommandRequest, ZUV_DL_ADMIN_CommandRequest_info)
QOLV_GEN_DEFINE_PLUGIN(ZUV_DL_ADMIN_CommandRequest, ZUV_DL_ADMIN_CommandRequest_info)
QOLV_GEN_DEFINE_TYPE(ZUV_DL_ADMIN_CommandResponse, ZUV_DL_ADMIN_CommandResponse_info)
QOLV_GEN_DEFINE_CDR(ZUV_DL_ADMIN_CommandResponse, ZUV_DL_ADMIN_CommandResponse_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(ZUV_DL_ADMIN_CommandResponse)
QOLV_GEN_DEFINE_PLUGIN(ZUV_DL_ADMIN_CommandResponse, ZUV_DL_ADMIN_CommandResponse_info)

extern "C" ZUV_DL_ADMIN_CommandKind ZUV_DL_ADMIN_Command_getDefaultDiscriminator(void) { return ZUV_DL_SET_LOG_LEVEL; }
