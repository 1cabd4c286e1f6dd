// The four built-in sample types (a string, a keyed string, octets and
// keyed octets) as values laid out exactly as the C samples, so that one
// object is handed to the C type support and back as it is.  Their texts
// and octets therefore live in the core heap, where the C type supports
// resize and release them.
#ifndef ZUV_CORE_BUILTIN_TOPIC_TYPES_HPP
#define ZUV_CORE_BUILTIN_TOPIC_TYPES_HPP

#include <cstdint>
#include <ostream>
#include <vector>

#include "dds/core/basic_string.hpp"
#include "dds_c/dds_c_builtin_types.h"
#include "zuv/core/memory.hpp"

namespace zuv {
namespace core {

using BuiltinTypeString = dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char> >;

class StringTopicTypeImpl {
public:
    // The empty text.
    StringTopicTypeImpl();
    StringTopicTypeImpl(const BuiltinTypeString &data) : data_(data) {}

    BuiltinTypeString &data() { return data_; }
    const BuiltinTypeString &data() const { return data_; }
    void data(const BuiltinTypeString &data) { data_ = data; }

    bool operator==(const StringTopicTypeImpl &other) const { return data_ == other.data_; }
    bool operator!=(const StringTopicTypeImpl &other) const { return !(*this == other); }

private:
    BuiltinTypeString data_;
};

class KeyedStringTopicTypeImpl {
public:
    // An empty key and an empty value.
    KeyedStringTopicTypeImpl();
    KeyedStringTopicTypeImpl(const BuiltinTypeString &key, const BuiltinTypeString &value) : key_(key), value_(value) {}

    BuiltinTypeString &key() { return key_; }
    const BuiltinTypeString &key() const { return key_; }
    void key(const BuiltinTypeString &key) { key_ = key; }
    BuiltinTypeString &value() { return value_; }
    const BuiltinTypeString &value() const { return value_; }
    void value(const BuiltinTypeString &value) { value_ = value; }

    bool operator==(const KeyedStringTopicTypeImpl &other) const {
        return key_ == other.key_ && value_ == other.value_;
    }
    bool operator!=(const KeyedStringTopicTypeImpl &other) const { return !(*this == other); }

private:
    BuiltinTypeString key_;
    BuiltinTypeString value_;
};

// Octets: value holds at least length octets, or is null with length 0.
class BytesTopicTypeImpl {
public:
    BytesTopicTypeImpl() = default;
    BytesTopicTypeImpl(const std::vector<unsigned char> &octets);
    BytesTopicTypeImpl(const BytesTopicTypeImpl &other);
    BytesTopicTypeImpl &operator=(const BytesTopicTypeImpl &other);
    ~BytesTopicTypeImpl();

    int32_t length() const { return length_; }
    // Shortens (or lengthens again) the octets within the array held:
    // InvalidArgumentError for a negative length or one the array does not
    // hold.
    void length(int32_t length);
    const unsigned char *value() const { return value_; }
    // A copy of length octets from source (none for a null source and
    // length 0) replaces the octets; std::bad_alloc leaves them as they
    // were, InvalidArgumentError for a negative length or a null source of
    // some length.
    void value(const char *source, int32_t length);
    std::vector<unsigned char> data() const;
    // std::out_of_range from 2^31 octets on.
    void data(const std::vector<unsigned char> &octets);
    // PreconditionNotMetError "index too large" from length on.
    unsigned char &operator[](uint32_t index);
    unsigned char operator[](uint32_t index) const;

    bool operator==(const BytesTopicTypeImpl &other) const;
    bool operator!=(const BytesTopicTypeImpl &other) const { return !(*this == other); }

private:
    int32_t length_ = 0;
    unsigned char *value_ = nullptr;
};

class KeyedBytesTopicTypeImpl {
public:
    // An empty key and no octets.
    KeyedBytesTopicTypeImpl();
    KeyedBytesTopicTypeImpl(const BuiltinTypeString &key, const std::vector<unsigned char> &octets);
    KeyedBytesTopicTypeImpl(const KeyedBytesTopicTypeImpl &other);
    KeyedBytesTopicTypeImpl &operator=(const KeyedBytesTopicTypeImpl &other);
    ~KeyedBytesTopicTypeImpl();

    BuiltinTypeString &key() { return key_; }
    const BuiltinTypeString &key() const { return key_; }
    void key(const BuiltinTypeString &key) { key_ = key; }
    // The octets, as those of BytesTopicTypeImpl.
    int32_t length() const { return length_; }
    void length(int32_t length);
    const unsigned char *value() const { return value_; }
    void value(const char *source, int32_t length);
    std::vector<unsigned char> data() const;
    void data(const std::vector<unsigned char> &octets);
    unsigned char &operator[](uint32_t index);
    unsigned char operator[](uint32_t index) const;

    bool operator==(const KeyedBytesTopicTypeImpl &other) const;
    bool operator!=(const KeyedBytesTopicTypeImpl &other) const { return !(*this == other); }

private:
    BuiltinTypeString key_;
    int32_t length_ = 0;
    unsigned char *value_ = nullptr;
};

namespace detail {

// The sample's CDR form, through the C type support, in exactly the
// vector's length (a longer vector is cut); the vector is returned.
std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const StringTopicTypeImpl &sample);
std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const KeyedStringTopicTypeImpl &sample);
std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const BytesTopicTypeImpl &sample);
std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const KeyedBytesTopicTypeImpl &sample);
// The sample read back from its CDR form; std::out_of_range from 2^32
// octets on.
void from_cdr_buffer(StringTopicTypeImpl &sample, const std::vector<char> &buffer);
void from_cdr_buffer(KeyedStringTopicTypeImpl &sample, const std::vector<char> &buffer);
void from_cdr_buffer(BytesTopicTypeImpl &sample, const std::vector<char> &buffer);
void from_cdr_buffer(KeyedBytesTopicTypeImpl &sample, const std::vector<char> &buffer);

}  // namespace detail
}  // namespace core
}  // namespace zuv

namespace dds {
namespace core {

// "data: " text, or "key: " and "value: " lines; octets as signed numbers
// between braces.
std::ostream &operator<<(std::ostream &out, const zuv::core::StringTopicTypeImpl &sample);
std::ostream &operator<<(std::ostream &out, const zuv::core::KeyedStringTopicTypeImpl &sample);
std::ostream &operator<<(std::ostream &out, const zuv::core::BytesTopicTypeImpl &sample);
std::ostream &operator<<(std::ostream &out, const zuv::core::KeyedBytesTopicTypeImpl &sample);

}  // namespace core
}  // namespace dds

namespace zuv {
namespace core {

// So that printing a sample finds its operator by the sample's own
// namespace too.
using dds::core::operator<<;

}  // namespace core
}  // namespace zuv

#endif
