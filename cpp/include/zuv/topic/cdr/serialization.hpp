// Strings, wide strings and vectors of them on a core CDR stream, for
// samples laid out by the application.  Every maximum string length counts
// the terminating NUL; a vector maximum counts elements.  Each operation
// answers true, or false when the stream has no room, holds too little or
// announces more than the maxima allow (the excess is logged).  Lengths read
// from a stream are checked against the maxima and the octets left before
// anything is sized: a peer cannot make a reader allocate more than its
// message could describe.
//
// std::wstring travels as 16-bit characters: a 4-aligned 32-bit count of
// the characters plus the terminator, each character's low 16 bits, then a
// 16-bit zero, all in the stream's byte order.
#ifndef ZUV_TOPIC_CDR_SERIALIZATION_HPP
#define ZUV_TOPIC_CDR_SERIALIZATION_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "qolvcore/cdr_stream.h"
#include "zuv/topic/cdr/core_heap_wstring.hpp"

namespace zuv {
namespace topic {
namespace cdr {

// Logs a length above its maximum (CDR error log).
void log_exceed_seq_max_length_error(uint32_t length, uint32_t max_length);

// A narrow string with an embedded NUL cannot travel and answers false.
bool serialize(ZUVCdrStream *stream, const std::string &value, uint32_t max_length);
// An announced length of 0 reads as an empty string.
bool deserialize(ZUVCdrStream *stream, std::string &value, uint32_t max_length);

// The core's wide-string form (by XCDR version); reading may replace the
// string's buffer.
bool serialize(ZUVCdrStream *stream, const CoreHeapWString &value, uint32_t max_length);
bool deserialize(ZUVCdrStream *stream, CoreHeapWString &value, uint32_t max_length);

bool serialize(ZUVCdrStream *stream, const std::wstring &value, uint32_t max_length);
// A count of 0 reads as an empty string.
bool deserialize(ZUVCdrStream *stream, std::wstring &value, uint32_t max_length);

bool serialize(ZUVCdrStream *stream, const std::vector<std::string> &value, uint32_t max_count, uint32_t max_length);
bool deserialize(ZUVCdrStream *stream, std::vector<std::string> &value, uint32_t max_count, uint32_t max_length);
bool serialize(ZUVCdrStream *stream, const std::vector<std::wstring> &value, uint32_t max_count, uint32_t max_length);
bool deserialize(ZUVCdrStream *stream, std::vector<std::wstring> &value, uint32_t max_count, uint32_t max_length);

// Reads a vector's element count and sizes the vector to it (new elements
// empty); every element takes at least 4 octets, so a count the rest of
// the stream cannot hold is refused before the vector grows.
bool prepare_vector(ZUVCdrStream *stream, std::vector<std::string> &value, uint32_t max_count);
bool prepare_vector(ZUVCdrStream *stream, std::vector<std::wstring> &value, uint32_t max_count);

namespace detail {

// The 16-bit wire form of wide strings whose characters take CharSize
// octets in memory.
template <std::size_t CharSize>
struct wstring_serialization_impl;

template <>
struct wstring_serialization_impl<4> {
    static bool serialize(ZUVCdrStream *stream, const std::wstring &value, uint32_t max_length);
    static bool deserialize(ZUVCdrStream *stream, std::wstring &value, uint32_t max_length);
};

}  // namespace detail

}  // namespace cdr
}  // namespace topic
}  // namespace zuv

#endif
