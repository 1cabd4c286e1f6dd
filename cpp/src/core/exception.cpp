// The exception classes: the prefixes their constructors put in front of
// the caller's text.
#include "dds/core/exception.hpp"

namespace dds::core {

// Implements the exception classes thrown by the core code. Error stores its text itself and
// returns it unchanged, while the classes made by the macro hand a fixed prefix plus the caller's
// text to a standard library exception and let that base hold it.
Exception::~Exception() = default;

Error::Error(const std::string &message) : message_(message) {}
Error::~Error() = default;
// The pointer refers to message_, so it is valid only while the exception object lives.
const char *Error::what() const noexcept { return message_.c_str(); }

// With this prefixing, InvalidArgumentError("address too long") carries "Invalid argument error:
// address too long". The destructor line ends without a semicolon because each use supplies it.
#define QOLV_CPP_DEFINE_EXCEPTION(NAME, BASE, PREFIX)                  \
    NAME::NAME(const std::string &message) : BASE(PREFIX + message) {} \
    NAME::~NAME() = default

QOLV_CPP_DEFINE_EXCEPTION(InvalidArgumentError, std::invalid_argument, "Invalid argument error: ");
QOLV_CPP_DEFINE_EXCEPTION(PreconditionNotMetError, std::logic_error, "Precondition not met error: ");
// This class, TimeoutError, InvalidDowncastError and NullReferenceError build on
// std::runtime_error, the rest on std::logic_error or its child std::invalid_argument.
QOLV_CPP_DEFINE_EXCEPTION(OutOfResourcesError, std::runtime_error, "Out of resources error: ");
QOLV_CPP_DEFINE_EXCEPTION(NotEnabledError, std::logic_error, "Not enabled error: ");
QOLV_CPP_DEFINE_EXCEPTION(ImmutablePolicyError, std::logic_error, "Immutable policy error: ");
QOLV_CPP_DEFINE_EXCEPTION(InconsistentPolicyError, std::logic_error, "Inconsistent policy error: ");
QOLV_CPP_DEFINE_EXCEPTION(AlreadyClosedError, std::logic_error, "Already closed error: ");
QOLV_CPP_DEFINE_EXCEPTION(TimeoutError, std::runtime_error, "Timeout error: ");
QOLV_CPP_DEFINE_EXCEPTION(UnsupportedError, std::logic_error, "Unsupported error: ");
QOLV_CPP_DEFINE_EXCEPTION(IllegalOperationError, std::logic_error, "Illegal operation error: ");
QOLV_CPP_DEFINE_EXCEPTION(NotAllowedBySecurityError, std::logic_error, "Not allowed by security error: ");
QOLV_CPP_DEFINE_EXCEPTION(InvalidDataError, std::logic_error, "Invalid data error: ");
QOLV_CPP_DEFINE_EXCEPTION(InvalidDowncastError, std::runtime_error, "Invalid downcast error: ");
QOLV_CPP_DEFINE_EXCEPTION(NullReferenceError, std::runtime_error, "Null reference error: ");

#undef QOLV_CPP_DEFINE_EXCEPTION

}  // namespace dds::core
