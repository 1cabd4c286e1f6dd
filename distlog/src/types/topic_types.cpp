// The sequences of the wire types, the type supports of the four topic
// types and their typed writers and readers, made by the C library's
// sequence, type-support and typed-endpoint patterns.
#include "distlog/distlog_types.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

// ---- Sequences ------------------------------------------------------------------------------

namespace {

// Instantiates the typed C interface of the logger's data types almost wholly through macros.
// Small traits structs tell the sequence pattern how to handle an element: enumerations use the
// plain traits, records use their own initialize, finalize and copy functions. The sequences are
// built on those traits, and the typed readers in turn on the sequences, so the order of the
// sections matters. Each topic type passes one and the same TYPENAME constant to its type support,
// its reader and its writer, and these must stay in step.
template <class T>
struct EnumTraits : qolv::seq::PlainTraits<T> {
    static constexpr const char *typeName = "DDS_Enum";
};

// A record element initialized and finalized with the sequence's element
// parameters.
#define ZUV_DL_RECORD_TRAITS(NAME, T)                                                                          \
    struct NAME : qolv::seq::StructParamsTraits<T, T##_initialize_w_params, T##_finalize_w_params, T##_copy> { \
        static constexpr const char *typeName = #T;                                                            \
    }

// The macro pastes the type's name into function names, so this line needs
// ZUV_DL_HostAndAppId_initialize_w_params, ZUV_DL_HostAndAppId_finalize_w_params and
// ZUV_DL_HostAndAppId_copy to be declared. For the same reason the second argument must be a plain
// identifier, not a qualified name. The macro body ends without a semicolon, so each use supplies
// it.
ZUV_DL_RECORD_TRAITS(HostAndAppIdTraits, ZUV_DL_HostAndAppId);
// The type name is made by stringizing the argument, here "ZUV_DL_LogMessage"; renaming a record
// type therefore changes the name its traits carry as well.
ZUV_DL_RECORD_TRAITS(LogMessageTraits, ZUV_DL_LogMessage);
ZUV_DL_RECORD_TRAITS(StateTraits, ZUV_DL_ADMIN_State);
ZUV_DL_RECORD_TRAITS(CommandTraits, ZUV_DL_ADMIN_Command);
ZUV_DL_RECORD_TRAITS(CommandRequestTraits, ZUV_DL_ADMIN_CommandRequest);
ZUV_DL_RECORD_TRAITS(CommandResponseTraits, ZUV_DL_ADMIN_CommandResponse);

}  // namespace

// The six enumeration sequences share one template, so their traits all carry the type name
// "DDS_Enum" and that name does not tell them apart; the record sequences after them carry their
// own. A new record type needs its traits above before it can be listed here, while a new
// enumeration needs only a line like this one.
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_ZUVLoggerVerbositySeq, EnumTraits<ZUV_DL_ADMIN_ZUVLoggerVerbosity>)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_ZUVLoggerCategorySeq, EnumTraits<ZUV_DL_ADMIN_ZUVLoggerCategory>)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_ZUVLoggerPrintFormatSeq, EnumTraits<ZUV_DL_ADMIN_ZUVLoggerPrintFormat>)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_StateKindSeq, EnumTraits<ZUV_DL_ADMIN_StateKind>)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_CommandKindSeq, EnumTraits<ZUV_DL_ADMIN_CommandKind>)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_CommandResultSeq, EnumTraits<ZUV_DL_ADMIN_CommandResult>)
DDS_SEQUENCE_DEFINE(ZUV_DL_HostAndAppIdSeq, HostAndAppIdTraits)
DDS_SEQUENCE_DEFINE(ZUV_DL_LogMessageSeq, LogMessageTraits)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_StateSeq, StateTraits)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_CommandSeq, CommandTraits)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_CommandRequestSeq, CommandRequestTraits)
DDS_SEQUENCE_DEFINE(ZUV_DL_ADMIN_CommandResponseSeq, CommandResponseTraits)

// ---- Type supports ----------------------------------------------------------------------------

QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(ZUV_DL_LogMessageTypeSupport, ZUV_DL_LogMessage, ZUV_DL_LogMessagePlugin,
                                    ZUV_DL_LogMessageTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(ZUV_DL_LogMessageTypeSupport, ZUV_DL_LogMessagePlugin)
QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(ZUV_DL_ADMIN_StateTypeSupport, ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_StatePlugin,
                                    ZUV_DL_ADMIN_StateTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(ZUV_DL_ADMIN_StateTypeSupport, ZUV_DL_ADMIN_StatePlugin)
QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(ZUV_DL_ADMIN_CommandRequestTypeSupport, ZUV_DL_ADMIN_CommandRequest,
                                    ZUV_DL_ADMIN_CommandRequestPlugin, ZUV_DL_ADMIN_CommandRequestTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(ZUV_DL_ADMIN_CommandRequestTypeSupport, ZUV_DL_ADMIN_CommandRequestPlugin)
QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(ZUV_DL_ADMIN_CommandResponseTypeSupport, ZUV_DL_ADMIN_CommandResponse,
                                    ZUV_DL_ADMIN_CommandResponsePlugin, ZUV_DL_ADMIN_CommandResponseTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(ZUV_DL_ADMIN_CommandResponseTypeSupport, ZUV_DL_ADMIN_CommandResponsePlugin)

// ---- Typed writers and readers ------------------------------------------------------------------

QOLV_TYPED_SEQUENCE_ACCESS(LogMessageSeqAccess, ZUV_DL_LogMessageSeq, ZUV_DL_LogMessage);
// The reader takes the access helper made just above, which ties the sequence to its element type,
// so the helper has to come first. The sequence, the element type and the helper must belong
// together in every such group. The writer below needs no sequence and takes the plugin support
// instead.
QOLV_TYPED_DATAREADER_DEFINE(ZUV_DL_LogMessageDataReader, ZUV_DL_LogMessage, ZUV_DL_LogMessageSeq, LogMessageSeqAccess,
                             ZUV_DL_LogMessageTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(ZUV_DL_LogMessageDataWriter, ZUV_DL_LogMessage, ZUV_DL_LogMessagePluginSupport,
                             ZUV_DL_LogMessageTYPENAME)

QOLV_TYPED_SEQUENCE_ACCESS(StateSeqAccess, ZUV_DL_ADMIN_StateSeq, ZUV_DL_ADMIN_State);
// The same pairing for the state type. A copied group has its type name in many arguments, and
// each of them has to be changed, the TYPENAME constants included.
QOLV_TYPED_DATAREADER_DEFINE(ZUV_DL_ADMIN_StateDataReader, ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_StateSeq, StateSeqAccess,
                             ZUV_DL_ADMIN_StateTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(ZUV_DL_ADMIN_StateDataWriter, ZUV_DL_ADMIN_State, ZUV_DL_ADMIN_StatePluginSupport,
                             ZUV_DL_ADMIN_StateTYPENAME)

QOLV_TYPED_SEQUENCE_ACCESS(CommandRequestSeqAccess, ZUV_DL_ADMIN_CommandRequestSeq, ZUV_DL_ADMIN_CommandRequest);
// Requests and responses are separate topic types, each with its own reader and writer, so both
// directions of an exchange can be served from these definitions.
QOLV_TYPED_DATAREADER_DEFINE(ZUV_DL_ADMIN_CommandRequestDataReader, ZUV_DL_ADMIN_CommandRequest,
                             ZUV_DL_ADMIN_CommandRequestSeq, CommandRequestSeqAccess,
                             ZUV_DL_ADMIN_CommandRequestTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(ZUV_DL_ADMIN_CommandRequestDataWriter, ZUV_DL_ADMIN_CommandRequest,
                             ZUV_DL_ADMIN_CommandRequestPluginSupport, ZUV_DL_ADMIN_CommandRequestTYPENAME)

QOLV_TYPED_SEQUENCE_ACCESS(CommandResponseSeqAccess, ZUV_DL_ADMIN_CommandResponseSeq, ZUV_DL_ADMIN_CommandResponse);
// The last of the four topic types. ZUV_DL_HostAndAppId has a sequence above but no type support,
// reader or writer in these sections.
QOLV_TYPED_DATAREADER_DEFINE(ZUV_DL_ADMIN_CommandResponseDataReader, ZUV_DL_ADMIN_CommandResponse,
                             ZUV_DL_ADMIN_CommandResponseSeq, CommandResponseSeqAccess,
                             ZUV_DL_ADMIN_CommandResponseTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(ZUV_DL_ADMIN_CommandResponseDataWriter, ZUV_DL_ADMIN_CommandResponse,
                             ZUV_DL_ADMIN_CommandResponsePluginSupport, ZUV_DL_ADMIN_CommandResponseTYPENAME)
