// The exceptions of the C++ interface: one abstract root and one class per
// kind of failure, each also a standard-library exception so that callers
// who know only the standard classes still catch them.
#ifndef DDS_CORE_EXCEPTION_HPP
#define DDS_CORE_EXCEPTION_HPP

#include <exception>
#include <stdexcept>
#include <string>

namespace dds {
namespace core {

class Exception {
protected:
    Exception() = default;

public:
    virtual ~Exception();
    virtual const char *what() const noexcept = 0;
};

// The one class that keeps its text unchanged (no prefix).
class Error : public Exception, public std::exception {
public:
    Error() = default;
    explicit Error(const std::string &message);
    Error(const Error &) = default;
    Error &operator=(const Error &) = default;
    ~Error() override;
    const char *what() const noexcept override;

private:
    std::string message_;
};

// Each class below puts its fixed prefix in front of the caller's text.
#define QOLV_CPP_DECLARE_EXCEPTION(NAME, BASE)                              \
    class NAME : public Exception, public BASE {                            \
    public:                                                                 \
        explicit NAME(const std::string &message);                          \
        NAME(const NAME &) = default;                                       \
        NAME &operator=(const NAME &) = default;                            \
        ~NAME() override;                                                   \
        const char *what() const noexcept override { return BASE::what(); } \
    }

QOLV_CPP_DECLARE_EXCEPTION(InvalidArgumentError, std::invalid_argument);
QOLV_CPP_DECLARE_EXCEPTION(PreconditionNotMetError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(OutOfResourcesError, std::runtime_error);
QOLV_CPP_DECLARE_EXCEPTION(NotEnabledError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(ImmutablePolicyError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(InconsistentPolicyError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(AlreadyClosedError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(TimeoutError, std::runtime_error);
QOLV_CPP_DECLARE_EXCEPTION(UnsupportedError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(IllegalOperationError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(NotAllowedBySecurityError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(InvalidDataError, std::logic_error);
QOLV_CPP_DECLARE_EXCEPTION(InvalidDowncastError, std::runtime_error);
QOLV_CPP_DECLARE_EXCEPTION(NullReferenceError, std::runtime_error);

#undef QOLV_CPP_DECLARE_EXCEPTION

}  // namespace core
}  // namespace dds

#endif
