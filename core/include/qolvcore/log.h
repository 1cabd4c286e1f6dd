/* The core's log printers, message templates and module masks.
 *
 * A template is a constant record of an identifier and a printf format.
 * Templates are declared as one-element arrays so their names can be
 * passed directly where a template pointer is expected. */
#ifndef QOLVCORE_LOG_H
#define QOLVCORE_LOG_H

#include <stdarg.h>
#include "qolvcore/core_types.h"
#include "qolvcore/log_modules.h"
#include "qolvcore/log_advanced.h"

/* Takes a log message from a call site to its output. The caller first tests the masks declared in
   log_modules.h, then hands a printer a level bit, a module identifier, the source location and
   either a template with its arguments or plain text. The expanded result travels as one
   ZUVLogEntry, which the capture function receives when one is set, and which the output function
   receives unless a message hook or the advanced logger's devices take the message instead.
   Templates are shared constant records, so a call site picks one and supplies arguments that fit
   its format. */
ZUV_CORE_BEGIN_DECLS

#ifndef ZUV_LOG_MESSAGE_TEMPLATE_DEFINED
#define ZUV_LOG_MESSAGE_TEMPLATE_DEFINED
struct ZUVLogMessageTemplate {
    /* Reaches receivers as templateId in ZUVLogEntry and as coreValue in the device message and
       hook. Since 0 stands for plain text there, a template with id 0 could not be told from a
       message without one. The struct sits behind its own guard macro, so if another header has
       already defined it, this definition is skipped and both must keep the same two fields in the
       same order. */
    uint32_t id;
    /* The format lies in the record and not at the call site, so the compiler cannot check the
       arguments given to ZUVLogMessage_printWithParams, which carries no format attribute. After
       editing a format, go through its callers by hand. */
    const char *format;
};
#endif

/* Level bits. */
#define ZUV_LOG_BIT_EXCEPTION   0x2
/* Bit 1 << 0, which is level 0. Messages with this bit or the exception bit 0x2 (level 1) also
   enter the calling thread's queue of last errors, so picking one of them affects what
   ZUVLog_takeLastErrors returns. */
#define ZUV_LOG_BIT_FATAL_ERROR 0x1
/* Bit 1 << 2, level 2. Warnings stay out of the last-error queue and so cannot fill its 16 places.
   An instrumentation mask of 0x7 (0x1 | 0x2 | 0x4) lets through warnings and both kinds of error,
   but none of the levels below. */
#define ZUV_LOG_BIT_WARN        0x4
/* Bit 1 << 3, so ZUVLog_levelFromBit gives 3 for it. Pass a single bit to a printer: that function
   goes by the lowest bit set, so 0x8 | 0x2 would count as level 1. */
#define ZUV_LOG_BIT_LOCAL       0x8
#define ZUV_LOG_BIT_REMOTE      0x10
/* Bit 1 << 5, level 5, the last one that ZUV_LOG_LEVEL_COUNT (6) covers. A further bit 0x40 would
   need that count raised, since ZUVLog_bitFromLevel gives 0 outside 0..5 and the per-level print
   mask setter ignores such levels. */
#define ZUV_LOG_BIT_PERIODIC    0x20

/* Module identifiers passed to the printers. */
#define ZUV_LOG_MODULE_DDS 0xF0000
/* An identifier and not a mask: it says which module a message is reported under, while whether it
   may print depends on that module's submodule and instrumentation masks. The low 16 bits are
   clear in all three identifiers here, as they are in ZUV_LOG_MODULE_SECURITY. */
#define ZUV_LOG_MODULE_CDR 0x70000
#define ZUV_LOG_MODULE_XML 0x1B0000

/* Prints a template formatted with the arguments. */
ZUV_CORE_EXPORT void ZUVLogMessage_printWithParams(int instance, unsigned int level, unsigned int module,
                                                   const char *file, int line, const char *method,
                                                   const struct ZUVLogMessageTemplate *tmpl, ...);

/* Expands fmt with the arguments, then prints the template with that
 * text as its single string argument. */
ZUV_CORE_EXPORT void ZUVLogMessageParamString_printWithParams(int instance, unsigned int level, unsigned int module,
                                                              const char *file, int line, const char *method,
                                                              const struct ZUVLogMessageTemplate *tmpl, const char *fmt,
                                                              ...) __attribute__((format(printf, 8, 9)));

/* Plain text output (the print operations); ignores every mask. */
ZUV_CORE_EXPORT void ZUVLogParamString_printWithParams(int instance, unsigned int level, unsigned int module,
                                                       const char *file, int line, const char *method, const char *fmt,
                                                       ...) __attribute__((format(printf, 7, 8)));
/* Prints length characters of text as they are (no format); non-zero on
 * success, zero for a null text. */
ZUV_CORE_EXPORT int ZUVLogString_printWithParams(int instance, unsigned int level, unsigned int module,
                                                 const char *file, int line, const char *method, const char *text,
                                                 uint32_t length);
/* For variadic wrappers that already hold a va_list. The caller runs va_start before and va_end
   after, and must not read ap again in between without a va_copy. There is no format attribute
   here, so a wrapper should carry its own to have its callers checked. */
ZUV_CORE_EXPORT void ZUVLogParamString_vprintWithParams(int instance, unsigned int level, unsigned int module,
                                                        const char *file, int line, const char *method, const char *fmt,
                                                        va_list ap);

/* One formatted message as it reaches the output. */
struct ZUVLogEntry {
    /* This field and the five after it match the leading parameters of the printers in name, type
       and order. */
    int instance;
    /* A level bit, not a level number: ZUVLog_levelFromBit turns 0x4 into 2. The value 0 marks
       plain text, and the default output function uses that to choose standard output over
       standard error. */
    unsigned int level;
    unsigned int module;
    const char *file;
    int line;
    const char *method;
    /* Steadier to test against than the wording, because it stays the same when a format is
       reworded. */
    uint32_t templateId;   /* 0 for plain text */
    /* The message alone, without the parts a print mask adds. Captured messages are handed over
       unformatted, so a capture function should read this field, which does not vary with the mask
       settings. */
    const char *text;      /* expanded text */
    /* With the default mask 0x3412 (0x2000 + 0x1000 + 0x0400 + 0x0010 + 0x0002) only the last two
       bits have an effect, so the layout adds the operation's name and the innermost activity, but
       no source location, time or level name. The result ends a line, so an output function need
       not add a newline. */
    const char *formatted; /* text laid out as the print mask says */
};

/* Output function: the final console output.  It receives every message
 * that would go to the console: all messages before the advanced logger
 * is installed (unless a message hook is registered), and afterwards those
 * of the built-in standard-output device.  The default writes the
 * formatted messages (level != 0) to standard error and plain text to
 * standard output.  Setting null restores the default.  Returns the
 * previous one. */
typedef void (*ZUVLogOutputFunction)(void *param, const struct ZUVLogEntry *entry);
/* The previous function and its parameter come back through the two out-pointers; keep both and
   set them again together, as a function called with another one's param would misread it. What
   param points to must outlive the installation. Once the advanced logger is installed, messages
   arrive here only through the built-in standard-output device in slot 7. They are then written
   under the read lock, so the function should not change devices, which needs the write lock. */
ZUV_CORE_EXPORT void ZUVLog_setOutputFunction(ZUVLogOutputFunction fn, void *param, ZUVLogOutputFunction *previousFn,
                                              void **previousParam);

/* Capture: while installed, every entry is also handed to the capture
 * function (used by tests to assert what was logged).  Null removes it. */
ZUV_CORE_EXPORT void ZUVLog_setCaptureFunction(ZUVLogOutputFunction fn, void *param);

/* Categories enabled for error messages (kept for older callers; see
 * log_modules.h for the category bitmaps). */
extern ZUV_CORE_EXPORT unsigned int ZUVLog_g_categoryMask;

/* The template of messages an application logs itself ("%s"). */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_USER_TEMPLATE[1];

/* Templates of the core. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s[1];
/* Each template must be defined as a one-element array, exactly as declared. Defining or
   redeclaring one as a pointer would make code take the bytes of the record for an address. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_DUPLICATE_TAG_PARSE_FAILURE_dsd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INTERNAL_FAILURE_ds[1];
/* For a format that takes many values, one argument left out shifts all that follow, and a %s may
   then read an integer as a pointer. Count the conversions against the arguments whenever either
   side changes. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate
    ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_W_UNBOUNDED_ddssddd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_INT_VALUE_ddssdd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_ATTRIBUTE_UINT_VALUE_dussuu[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate
    ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_W_UNBOUNDED_ddsddd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_INT_VALUE_IN_EXPRESSION_ddsdd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_INVALID_UINT_VALUE_IN_EXPRESSION_dusuu[1];
/* This and the next two are three separate records whose names differ only in their last letters.
   They are not interchangeable: choose by the arguments the call has to pass. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_ds[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_dss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_PARSE_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_UNEXPECTED_ATTRIBUTE_VALUE_FAILURE_ds[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUVXML_LOG_PARSER_UNEXPECTED_TEXT_FAILURE_ds[1];
/* A template does not fix the module. That is a separate argument of the printer, so the same
   record can be reported under different module identifiers. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_DESERIALIZE_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_EXCEED_SEQ_MAX_LENGTH_dd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_INVALID_ENCAPSULATION_ID_d[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_SERIALIZE_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_SKIP_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_TYPE_OBJECT_NOT_ASSIGNABLE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_CDR_LOG_UNASSIGNABLE_SAMPLE_OF_TYPE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ADD_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ANY_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ANY_FAILURE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ANY_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ANY_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ASSERT_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ASSERT_FAILURE_ss[1];
/* To be usable with ZUVLogMessageParamString_printWithParams, a template's format must consume
   exactly one string. With fmt "length %d" and the argument 7, that printer first builds "length
   7" and then passes it as the sole argument of the template. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_BAD_STRING_FORMAT_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_CONFIG_FAILURE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_CREATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_CREATE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_CREATION_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_CREATION_FAILURE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_DELETE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_DEPRECATED_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_DESTRUCTION_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_DISCOVERY_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_EMPTY_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ENABLE_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_ENABLE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ADD_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CLOSE_FILE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CONVERT_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_COPY_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_CREATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DECODE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DELETE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_DESERIALIZE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_ENCODE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_FIND_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_GET_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOAD_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOAN_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_LOCK_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PARSE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PRINT_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_RETURN_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SET_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_SHUTDOWN_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UNREGISTER_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FAILURE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_FINALIZE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_GET_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_GET_FAILURE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_GET_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_IGNORE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INCOMPATIBLE_QOS_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_POLICY_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_QOS_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INITIALIZE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INIT_FAILURE_s[1];
/* Variadic arguments get only the default promotions and are not converted to what the format
   expects. Cast a size_t or a 64-bit value to the expected type before passing it to this record
   or the next. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_uu[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INVALID_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_LISTENER_MASK_NONE_WARN[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_MALLOC_FAILURE_d[1];
/* If a format has no conversions, nothing needs to follow the template in the call. Surplus
   arguments are ignored, so printing such a template through the ParamString printer would drop
   the expanded text. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_MUTEX_GIVE_FAILURE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_MUTEX_TAKE_FAILURE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_NOT_SUPPORTED_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_OUT_OF_RESOURCES_FAILURE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_FAILURE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PARSER_VALUE_OUT_OF_RANGE_ss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PRECONDITION_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_PRECONDITION_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_REMOVE_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_SEMAPHORE_GIVE_FAILURE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_SEMAPHORE_TAKE_FAILURE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_SENDING_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_SETTING_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_SET_FAILURE_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_EXCEPTION[1];
/* This record and the next have almost the same name, so a slip between them still compiles.
   Passing too few arguments for a format is undefined behaviour, while one too many is merely left
   out of the text. */
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_PROPERTY_ssss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_PROPERTY_sssss[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UNEXPECTED_VALUE_sd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UNSUPPORTED_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_UPDATE_TEMPLATE[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_TRUNCATED_STRING_sds[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_LOG_INCONSISTENT_PROPERTY_s[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_OSAPI_LIBRARY_LOG_FAILURE_CLOSE_LIBRARY[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d[1];
extern ZUV_CORE_EXPORT const struct ZUVLogMessageTemplate ZUV_OSAPI_UTILITY_LOG_SNPRINTF_INT_FAILURE_ddd[1];

/* Closes the block opened by ZUV_CORE_BEGIN_DECLS. New printers and templates belong above this
   line, so that they are declared in the same way as the rest. */
ZUV_CORE_END_DECLS

#endif
