// Strings, wide strings and string vectors on a core CDR stream.  A failed
// write leaves the stream where it was; a length read from the stream is
// checked against its maximum and the octets left before a string or a
// vector is sized to it.
#include "zuv/topic/cdr/serialization.hpp"

#include <algorithm>

#include "qolvcore/cdr_stream_inline.h"
#include "qolvcore/log.h"
#include "qolvcore/log_modules.h"

namespace zuv {
namespace topic {
namespace cdr {

namespace {

// Size of the length that precedes each string and vector. It is also the least an encoded string
// element can take, which is how prepareVector uses it.
constexpr uint32_t kLengthOctets = 4;

// Restores the stream unless the operation that holds it succeeded.
class StreamRollback {
public:
    // The whole stream state is saved at construction, so the guard must be created before the
    // first octet of the operation is written or read.
    explicit StreamRollback(ZUVCdrStream *stream) : stream_(stream) { ZUVCdrStream_saveState(stream, &saved_); }
    StreamRollback(const StreamRollback &) = delete;
    StreamRollback &operator=(const StreamRollback &) = delete;
    // Runs on every early return and on an exception, which is why the failing branches of the
    // callers contain no cleanup.
    ~StreamRollback() {
        if (!kept_) ZUVCdrStream_restoreState(stream_, &saved_);
    }
    // Returns true so that a caller can end with one statement that both keeps the stream's
    // progress and reports success.
    bool keep() {
        kept_ = true;
        return true;
    }

private:
    ZUVCdrStream *stream_;
    ZUVCdrStream saved_;
    bool kept_ = false;
};

// A maximum that counts the terminator, as the core's character bound.
bool charactersAllowed(uint32_t max_length, uint32_t *characters) {
    // Zero leaves no room even for the terminator, and subtracting one from it would wrap to
    // 0xFFFFFFFF, in effect no limit. A maximum of 256 gives 255 characters.
    if (max_length == 0) return false;
    *characters = max_length - 1;
    return true;
}

// The check and its log message are kept together, so a caller only has to return false.
bool withinMaximum(uint32_t length, uint32_t max_length) {
    if (length <= max_length) return true;
    log_exceed_seq_max_length_error(length, max_length);
    return false;
}

// The next 4-aligned 32-bit length and the octets the stream holds after
// it, without consuming anything.
bool lookLength(const ZUVCdrStream *stream, uint32_t *length, uint32_t *octetsAfter) {
    // Reading from a copy of the stream structure moves only the copy's position, alignment
    // included. The caller can therefore reject the length while the real stream still stands
    // before it.
    ZUVCdrStream look = *stream;
    if (!ZUVCdrStream_deserializeLong(&look, length)) return false;
    *octetsAfter = ZUVCdrStream_getRemainder(&look);
    return true;
}

// Whether a string may travel under a maximum that counts the terminator.
bool travels(const std::string &value, uint32_t max_length) {
    // The strict comparison leaves room for the terminator: "abc" has size 3 and needs a maximum
    // of at least 4. A value with a null inside is refused because the C string functions would
    // end it there.
    return value.find('\0') == std::string::npos && value.size() < max_length;
}
// Wide strings are held to the length rule only; a null character inside one does not stop it
// here.
bool travels(const std::wstring &value, uint32_t max_length) { return value.size() < max_length; }

// The elements are checked against the maxima before anything is written.
template <typename Element>
bool serializeVector(ZUVCdrStream *stream, const std::vector<Element> &value, uint32_t max_count, uint32_t max_length) {
    // The size is compared as size_t before it is narrowed, since a larger count would otherwise
    // wrap and pass the maximum.
    if (value.size() > 0xFFFFFFFFu || !withinMaximum(uint32_t(value.size()), max_count)) return false;
    for (const Element &element : value) {
        if (!travels(element, max_length)) {
            // The reported length counts the terminator and is capped at 32 bits, so that the
            // narrowing cannot turn a huge size into a small one.
            log_exceed_seq_max_length_error(uint32_t(std::min<size_t>(element.size() + 1, 0xFFFFFFFFu)), max_length);
            return false;
        }
    }
    // Each element's serialize undoes only its own octets. This outer guard also takes back the
    // count and the elements before the one that failed, for example when the buffer runs out at
    // the third.
    StreamRollback rollback(stream);
    if (!ZUVCdrStream_serializeLong(stream, uint32_t(value.size()))) return false;
    for (const Element &element : value) {
        if (!serialize(stream, element, max_length)) return false;
    }
    return rollback.keep();
}

// Reads and checks the count, then sizes the vector; the elements themselves stay in the stream
// for the caller to read in order.
template <typename Element>
bool prepareVector(ZUVCdrStream *stream, std::vector<Element> &value, uint32_t max_count) {
    uint32_t count = 0;
    uint32_t octetsAfter = 0;
    if (!lookLength(stream, &count, &octetsAfter) || !withinMaximum(count, max_count)) return false;
    // Every element carries at least a 4-octet length, so 40 octets left can hold at most 10
    // elements. A count of 1000000 is refused here, before the resize could allocate for it.
    if (count > octetsAfter / kLengthOctets) return false;
    (void)ZUVCdrStream_deserializeLong(stream, &count);
    // Elements that were already in the vector are kept by the resize, and their storage can be
    // reused when they are read over.
    value.resize(count);
    return true;
}

// No guard covers the loop: when an element fails, the count and the elements before it are
// already consumed and stored. After false, a caller must not rely on the vector's contents or the
// stream's position.
template <typename Element>
bool deserializeVector(ZUVCdrStream *stream, std::vector<Element> &value, uint32_t max_count, uint32_t max_length) {
    if (!prepare_vector(stream, value, max_count)) return false;
    for (Element &element : value) {
        if (!deserialize(stream, element, max_length)) return false;
    }
    return true;
}

}  // namespace

// Prints only when both the exception level and this submodule's bit are enabled. Callers return
// false whether or not anything was logged.
void log_exceed_seq_max_length_error(uint32_t length, uint32_t max_length) {
    if ((ZUVCdrLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) != 0 && (ZUVCdrLog_g_submoduleMask & 0x1u) != 0) {
        ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_CDR, __FILE__, __LINE__, "serialize",
                                      ZUV_CDR_LOG_EXCEED_SEQ_MAX_LENGTH_dd, int(length), int(max_length));
    }
}

bool serialize(ZUVCdrStream *stream, const std::string &value, uint32_t max_length) {
    uint32_t characters = 0;
    // With a null inside, c_str() would appear to end early and a shorter string would be sent
    // without any error, so such a value is refused before the stream is touched.
    if (value.find('\0') != std::string::npos || !charactersAllowed(max_length, &characters)) return false;
    StreamRollback rollback(stream);
    if (!ZUVCdrStream_serializeString(stream, value.c_str(), characters)) return false;
    return rollback.keep();
}

bool deserialize(ZUVCdrStream *stream, std::string &value, uint32_t max_length) {
    uint32_t length = 0;
    uint32_t octetsAfter = 0;
    // The length is only looked at here, because the core's read below consumes it again as part
    // of the string.
    if (!lookLength(stream, &length, &octetsAfter)) return false;
    if (length == 0) {
        // Some writers send an empty string as a bare zero length.
        (void)ZUVCdrStream_deserializeLong(stream, &length);
        value.clear();
        return true;
    }
    uint32_t characters = 0;
    // All three checks must come before the resize, so that a length from the stream cannot cause
    // an allocation larger than the octets that back it. For "hello" the length is 6: the maximum
    // must be at least 6 and 6 octets must follow.
    if (!charactersAllowed(max_length, &characters) || !withinMaximum(length, max_length) || length > octetsAfter) {
        return false;
    }
    // The length counts the terminator, so 6 gives a string of 5 characters. It cannot wrap, as
    // zero has already returned above.
    value.resize(length - 1);
    // The string's own terminator slot receives the terminator read.
    return ZUVCdrStream_deserializeString(stream, value.data(), length, characters) != 0;
}

bool serialize(ZUVCdrStream *stream, const CoreHeapWString &value, uint32_t max_length) {
    uint32_t characters = 0;
    if (!charactersAllowed(max_length, &characters)) return false;
    StreamRollback rollback(stream);
    if (!ZUVCdrStream_serializeWstring(stream, value.c_str(), characters)) return false;
    return rollback.keep();
}

bool deserialize(ZUVCdrStream *stream, CoreHeapWString &value, uint32_t max_length) {
    uint32_t characters = 0;
    if (!charactersAllowed(max_length, &characters)) return false;
    return ZUVCdrStream_deserializeWstringEx(stream, &value.native(), characters, 1) != 0;
}

// The width of wchar_t picks the implementation at compile time; the one for 4-octet characters is
// defined at the end of the file.
bool serialize(ZUVCdrStream *stream, const std::wstring &value, uint32_t max_length) {
    return detail::wstring_serialization_impl<sizeof(wchar_t)>::serialize(stream, value, max_length);
}

bool deserialize(ZUVCdrStream *stream, std::wstring &value, uint32_t max_length) {
    return detail::wstring_serialization_impl<sizeof(wchar_t)>::deserialize(stream, value, max_length);
}

bool serialize(ZUVCdrStream *stream, const std::vector<std::string> &value, uint32_t max_count, uint32_t max_length) {
    return serializeVector(stream, value, max_count, max_length);
}

bool deserialize(ZUVCdrStream *stream, std::vector<std::string> &value, uint32_t max_count, uint32_t max_length) {
    return deserializeVector(stream, value, max_count, max_length);
}

bool serialize(ZUVCdrStream *stream, const std::vector<std::wstring> &value, uint32_t max_count, uint32_t max_length) {
    return serializeVector(stream, value, max_count, max_length);
}

bool deserialize(ZUVCdrStream *stream, std::vector<std::wstring> &value, uint32_t max_count, uint32_t max_length) {
    return deserializeVector(stream, value, max_count, max_length);
}

// Offers the count step alone, for callers that read the elements themselves after the vector has
// been sized.
bool prepare_vector(ZUVCdrStream *stream, std::vector<std::string> &value, uint32_t max_count) {
    return prepareVector(stream, value, max_count);
}

bool prepare_vector(ZUVCdrStream *stream, std::vector<std::wstring> &value, uint32_t max_count) {
    return prepareVector(stream, value, max_count);
}

namespace detail {

bool wstring_serialization_impl<4>::serialize(ZUVCdrStream *stream, const std::wstring &value, uint32_t max_length) {
    // Keeps the count, which adds one for the terminator, well inside 32 bits.
    if (value.size() >= 0x7FFFFFFFu) return false;
    const uint32_t count = uint32_t(value.size()) + 1;
    if (!withinMaximum(count, max_length)) return false;
    // The count, its padding and every character must fit before any is
    // written.
    const uint64_t octets = uint64_t(zuv::cdr::padFor(stream, 4)) + kLengthOctets + uint64_t(count) * 2;
    // For "ab" on an aligned stream the count is 3 and the total is 0 + 4 + 6 = 10 octets; two
    // octets past a 4-octet boundary, 2 of padding make it 12. This check is why the results of
    // the character writes below can be ignored.
    if (octets > zuv::cdr::remaining(stream)) return false;
    StreamRollback rollback(stream);
    if (!ZUVCdrStream_serializeLong(stream, count)) return false;
    for (wchar_t c : value) (void)ZUVCdrStream_serializeWcharFast(stream, uint16_t(uint32_t(c) & 0xFFFFu));
    (void)ZUVCdrStream_serializeWcharFast(stream, 0);
    return rollback.keep();
}

bool wstring_serialization_impl<4>::deserialize(ZUVCdrStream *stream, std::wstring &value, uint32_t max_length) {
    // The length is read from the real stream here, not from a copy, so a failed check has to put
    // the position back.
    StreamRollback rollback(stream);
    uint32_t count = 0;
    if (!ZUVCdrStream_deserializeLong(stream, &count) || !withinMaximum(count, max_length)) return false;
    // A bare zero count means an empty string. It must be handled before count - 1, which would
    // wrap.
    if (count == 0) {
        value.clear();
        return rollback.keep();
    }
    // The product is taken in 64 bits: in 32 bits a count of 0x80000000 would double to 0 and
    // pass.
    if (uint64_t(count) * 2 > ZUVCdrStream_getRemainder(stream)) return false;
    value.resize(count - 1);
    // The loop also consumes the terminator but does not store it. With a count of 3 the string
    // has size 2: indexes 0 and 1 are stored, and index 2 is read and dropped.
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t c = 0;
        (void)ZUVCdrStream_deserializeWcharFast(stream, &c);
        if (i + 1 < count) value[i] = wchar_t(c);
    }
    return rollback.keep();
}

}  // namespace detail

}  // namespace cdr
}  // namespace topic
}  // namespace zuv
