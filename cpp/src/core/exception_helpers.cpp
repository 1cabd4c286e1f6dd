// The throw operations: which exception a C return code or type-code
// exception code becomes, and which of them carry the thread's pending
// error text.
#include "zuv/core/detail/exception_helpers.hpp"

#include <new>
#include <string>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_log.h"
#include "qolvcore/log.h"
#include "qolvcore/log_advanced.h"

namespace zuv::core::detail {

namespace {

// The pending text, then the message: the text of the codes that explain
// themselves through the logger.
std::string pendingTextThen(const char *message) {
    std::string text = get_last_error_messages().to_std_string();
    // A null message adds nothing; appending a null pointer to a std::string would be undefined.
    text += message != nullptr ? message : "";
    return text;
}

std::string textOf(const char *message) { return message != nullptr ? message : ""; }

}  // namespace

CoreHeapString get_last_error_messages() {
    const size_t length = ZUVLog_getLastErrorsLength();
    // With nothing pending, no heap buffer is requested and the caller gets an empty text.
    if (length == 0) return CoreHeapString("");
    char *buffer = nullptr;
    if (!ZUVOsapiHeap_allocateString(&buffer, length)) throw std::bad_alloc();
    // Makes the buffer a valid empty C string, so text is readable even if the log call below
    // writes nothing; the result of that call is ignored.
    buffer[0] = '\0';
    // The string takes the buffer over before it is filled, so what is written through the pointer
    // shows up in the returned object.
    CoreHeapString text(CoreHeapString::adopt, buffer);
    (void)ZUVLog_takeLastErrors(buffer, length + 1);
    return text;
}

// Does not return: each case throws, and DDS_RETCODE_OK, having no case of its own, would throw
// from default. Callers therefore filter out success codes first, as checkAsserted and
// entryRemoved do.
void throw_return_code_ex(DDS_ReturnCode_t code, const char *message) {
    using namespace dds::core;
    switch (code) {
        case DDS_RETCODE_ERROR: throw Error(pendingTextThen(message));
        case DDS_RETCODE_UNSUPPORTED: throw UnsupportedError(textOf(message));
        case DDS_RETCODE_BAD_PARAMETER: throw InvalidArgumentError(pendingTextThen(message));
        case DDS_RETCODE_PRECONDITION_NOT_MET: throw PreconditionNotMetError(pendingTextThen(message));
        case DDS_RETCODE_OUT_OF_RESOURCES: throw OutOfResourcesError(pendingTextThen(message));
        case DDS_RETCODE_NOT_ENABLED: throw NotEnabledError(textOf(message));
        case DDS_RETCODE_IMMUTABLE_POLICY: throw ImmutablePolicyError(pendingTextThen(message));
        case DDS_RETCODE_INCONSISTENT_POLICY: throw InconsistentPolicyError(pendingTextThen(message));
        case DDS_RETCODE_ALREADY_DELETED: throw AlreadyClosedError(textOf(message));
        case DDS_RETCODE_TIMEOUT: throw TimeoutError(textOf(message));
        case DDS_RETCODE_ILLEGAL_OPERATION: throw IllegalOperationError(textOf(message));
        case DDS_RETCODE_NOT_ALLOWED_BY_SECURITY: throw NotAllowedBySecurityError(pendingTextThen(message));
        default: throw Error();
    }
}

// The name goes last: for "reader" the text is the pending errors followed by "Failed to get
// reader".
void throw_get_entity_ex(const char *name) { throw dds::core::Error(pendingTextThen("Failed to get ") + textOf(name)); }

// Unlike throw_get_entity_ex, this one leaves the pending errors unread.
void throw_create_entity_ex(const char *name) { throw dds::core::Error("Failed to create " + textOf(name)); }

// Type-code failures rely on the caller's message alone, without the pending errors, and no code
// lets the function return.
void throw_tc_ex(DDS_ExceptionCode_t code, const char *message) {
    using namespace dds::core;
    switch (code) {
        case DDS_EXCEPTION_CODE_PRECONDITION_NOT_MET: throw PreconditionNotMetError(textOf(message));
        case DDS_EXCEPTION_CODE_SYSTEM:
        case DDS_EXCEPTION_CODE_BAD_PARAM: throw InvalidArgumentError("Invalid argument error: " + textOf(message));
        // The constructor adds its own prefix in front, so the message "x" reads "Invalid argument
        // error: Invalid type kind: x".
        case DDS_EXCEPTION_CODE_BAD_KIND: throw InvalidArgumentError("Invalid type kind: " + textOf(message));
        case DDS_EXCEPTION_CODE_BOUNDS: throw InvalidArgumentError("Invalid member bounds: " + textOf(message));
        case DDS_EXCEPTION_CODE_BAD_MEMBER_NAME: throw InvalidArgumentError("Invalid member name: " + textOf(message));
        case DDS_EXCEPTION_CODE_BAD_MEMBER_ID: throw InvalidArgumentError("Invalid member id: " + textOf(message));
        default: throw Error(textOf(message));
    }
}

void log_callback_exception(const char *operation, const char *what, const char *file, int line) noexcept {
    // Leaves before any printing unless the exception bit is on and the submodule mask is not
    // empty. The function reports through the log and, being noexcept, lets no exception out to
    // its caller.
    if ((DDSLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) == 0 || DDSLog_g_submoduleMask == 0) return;
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, file, line, operation,
                                  ZUV_LOG_ANY_FAILURE_s, what != nullptr ? what : "");
}

}  // namespace zuv::core::detail
