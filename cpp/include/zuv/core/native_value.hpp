// The value pattern of the classes that are a C record and nothing else:
// an adapter names the record's four operations (initialize, finalize,
// deep copy, equality) and the value's construction, copies, destruction
// and comparison are built from them.  A copy that runs out of memory
// throws std::bad_alloc and leaves a valid record.
#ifndef ZUV_CORE_NATIVE_VALUE_HPP
#define ZUV_CORE_NATIVE_VALUE_HPP

#include <cstddef>
#include <new>
#include <type_traits>

namespace zuv {
namespace core {

template <typename Adapter>
class NativeValue {
public:
    using native_type = typename Adapter::native_type;

    NativeValue() { Adapter::initialize(native_); }
    NativeValue(const NativeValue &other) {
        Adapter::initialize(native_);
        try {
            Adapter::copy(native_, other.native_);
        } catch (...) {
            Adapter::finalize(native_);
            throw;
        }
    }
    NativeValue &operator=(const NativeValue &other) {
        if (this != &other) Adapter::copy(native_, other.native_);
        return *this;
    }
    ~NativeValue() { Adapter::finalize(native_); }

    bool operator==(const NativeValue &other) const { return Adapter::equals(native_, other.native_); }
    bool operator!=(const NativeValue &other) const { return !Adapter::equals(native_, other.native_); }

    const native_type &native() const { return native_; }
    native_type &native() { return native_; }

protected:
    // Runs f on the initialized record; the record is finalized before an
    // exception leaves (for constructors that go on after initialize).
    template <typename F>
    void set_up(F &&f) {
        try {
            f(native_);
        } catch (...) {
            Adapter::finalize(native_);
            throw;
        }
    }

    native_type native_;
};

// Adapter of a record that owns no memory, defaulting to a constant.
template <typename Native, const Native &Default, unsigned char (*Equals)(const Native *, const Native *)>
struct PlainAdapter {
    using native_type = Native;
    static void initialize(Native &n) { n = Default; }
    static void finalize(Native &) {}
    static void copy(Native &to, const Native &from) { to = from; }
    static bool equals(const Native &a, const Native &b) { return Equals(&a, &b) != 0; }
};

// Adapter of a record with the C operations of a record that owns memory;
// a failed copy (null) throws std::bad_alloc.
template <typename Native, void (*Initialize)(Native *), void (*Finalize)(Native *),
          Native *(*Copy)(Native *, const Native *), unsigned char (*Equals)(const Native *, const Native *)>
struct OwningAdapter {
    using native_type = Native;
    static void initialize(Native &n) { Initialize(&n); }
    static void finalize(Native &n) { Finalize(&n); }
    static void copy(Native &to, const Native &from) {
        if (Copy(&to, &from) == nullptr) throw std::bad_alloc();
    }
    static bool equals(const Native &a, const Native &b) { return Equals(&a, &b) != 0; }
};

namespace detail {

// Whether a C copy operation succeeded, whatever it returns: the target
// (null on failure), a boolean or a return code (0 on success).
inline bool copy_succeeded(const volatile void *result) { return result != nullptr; }
inline bool copy_succeeded(unsigned char ok) { return ok != 0; }
inline bool copy_succeeded(int code) { return code == 0; }

}  // namespace detail

// Adapter over the C operations of a record, named as function pointers.
// A null Finalize means the record owns nothing; a null Copy copies the
// record member by member.  Every C copy's result is checked: a failure
// throws std::bad_alloc, the target then holding what the C copy left (a
// valid record).
template <typename Native, auto Initialize, auto Finalize, auto Copy, auto Equals>
struct RecordAdapter {
    using native_type = Native;
    static void initialize(Native &n) { (void)Initialize(&n); }
    static void finalize(Native &n) {
        if constexpr (!std::is_same<decltype(Finalize), std::nullptr_t>::value) (void)Finalize(&n);
    }
    static void copy(Native &to, const Native &from) {
        if constexpr (std::is_same<decltype(Copy), std::nullptr_t>::value) {
            to = from;
        } else if constexpr (std::is_void<decltype(Copy(&to, &from))>::value) {
            Copy(&to, &from);
        } else {
            if (!detail::copy_succeeded(Copy(&to, &from))) throw std::bad_alloc();
        }
    }
    static bool equals(const Native &a, const Native &b) { return Equals(&a, &b) != 0; }
};

}  // namespace core
}  // namespace zuv

#endif
