// The built-in sample types: their octet arrays in the core heap, their
// CDR form through the C type supports, equality and text form.
#include "zuv/core/builtin_topic_types.hpp"

#include <cstring>
#include <new>

#include "dds/core/exception.hpp"
#include "qolvcore/osapi.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv::core {

namespace {

// Needed by textSlotOf(), which hands the address of a sample to the C support as a char pointer
// slot. An added member would break that cast, and this stops the build instead.
static_assert(sizeof(StringTopicTypeImpl) == sizeof(char *), "a string sample is its text pointer");
// Guards the recordOf() casts. It compares sizes alone, so swapping two members of equal size
// still compiles; the order of the members has to be kept equal to the C record by hand.
static_assert(sizeof(KeyedStringTopicTypeImpl) == sizeof(DDS_KeyedString), "laid out as the C keyed string");
static_assert(sizeof(BytesTopicTypeImpl) == sizeof(DDS_Octets), "laid out as the C octets");
static_assert(sizeof(KeyedBytesTopicTypeImpl) == sizeof(DDS_KeyedOctets), "laid out as the C keyed octets");

// The octets of a sample: its length and array fields, wherever the class
// places them.
struct OctetFields {
    // Both members are references, so storing through a temporary such as {length_, value_} writes
    // the sample's own fields. The struct owns nothing and must not outlive the sample.
    int32_t &length;
    unsigned char *&value;
};

// A core-heap array with a copy of count octets (null for none); the kind
// of array the C type supports resize and release.
unsigned char *copyOfOctets(const void *source, size_t count) {
    // An empty sample is represented by a null array, not by an allocation of zero octets. A null
    // source gives null as well; storeOctets() has already refused a null source with a nonzero
    // length before it gets here.
    if (count == 0 || source == nullptr) return nullptr;
    DDS_Octet *copy = nullptr;
    // Fails before any field of the sample has been touched, since callers release the old array
    // only after this function returns.
    if (!ZUVOsapiHeap_allocateArray(&copy, count, DDS_Octet)) throw std::bad_alloc();
    std::memcpy(copy, source, count);
    return copy;
}

// Counterpart of the allocation in copyOfOctets(). The arrays come from the core heap, so delete
// or free() would be the wrong release.
void freeOctets(unsigned char *value) {
    if (value != nullptr) ZUVOsapiHeap_freeArray(value);
}

// Checks first, then copies, then releases. Because the old array is still alive during the copy,
// source may point into the sample's own octets, and a failed check or allocation leaves the
// sample as it was.
void storeOctets(OctetFields fields, const char *source, int32_t length) {
    // Must precede the cast to size_t below, which would turn -1 into a huge count.
    if (length < 0) throw dds::core::InvalidArgumentError("negative octet length");
    // Null with length 0 is accepted and clears the sample: the copy is null and the length
    // becomes 0.
    if (source == nullptr && length > 0) throw dds::core::InvalidArgumentError("no octets for a nonzero length");
    unsigned char *copy = copyOfOctets(source, static_cast<size_t>(length));
    freeOctets(fields.value);
    fields.value = copy;
    fields.length = length;
}

void storeOctetVector(OctetFields fields, const std::vector<unsigned char> &octets) {
    // The copy is made before the old array is released, so running out of memory leaves the old
    // array in place. An empty vector ends as a null array with length 0.
    unsigned char *copy = copyOfOctets(octets.data(), octets.size());
    freeOctets(fields.value);
    fields.value = copy;
    fields.length = zuv::util::size_cast<int32_t>(octets.size());
}

// The array's room decides: a length never opens reads past it.
void setOctetLength(OctetFields fields, int32_t length) {
    // A null array counts as room 0, so the only length it accepts is 0.
    const size_t room = fields.value != nullptr ? ZUVOsapiHeap_getBlockSize(fields.value) : 0;
    if (length < 0 || static_cast<size_t>(length) > room) {
        throw dds::core::InvalidArgumentError("length beyond the octets held");
    }
    // Only the count changes. The array is neither reallocated nor cleared, so octets beyond a
    // shortened length stay in memory and count again if the length is raised later.
    fields.length = length;
}

// The result is an independent copy. The length test also keeps the null array of an empty sample
// out of the pointer arithmetic.
std::vector<unsigned char> octetVector(int32_t length, const unsigned char *value) {
    return length > 0 ? std::vector<unsigned char>(value, value + length) : std::vector<unsigned char>();
}

unsigned char *octetAt(int32_t length, unsigned char *value, uint32_t index) {
    // Valid indexes run from 0 to length - 1: with length 3, index 2 passes and 3 throws. With
    // length 0 every index throws, so a null array is never offset. A caller's -1 arrives as
    // 4294967295 and is refused too.
    if (index >= static_cast<uint32_t>(length)) throw dds::core::PreconditionNotMetError("index too large");
    return value + index;
}

// Unequal lengths end the comparison before any octet is read, and two empty samples are equal
// without passing their null arrays to memcmp.
bool sameOctets(int32_t length, const unsigned char *left, int32_t otherLength, const unsigned char *right) {
    return length == otherLength && (length == 0 || std::memcmp(left, right, static_cast<size_t>(length)) == 0);
}

}  // namespace

StringTopicTypeImpl::StringTopicTypeImpl() : data_("") {}

KeyedStringTopicTypeImpl::KeyedStringTopicTypeImpl() : key_(""), value_("") {}

// ---- Octets ------------------------------------------------------------------------------

BytesTopicTypeImpl::BytesTopicTypeImpl(const std::vector<unsigned char> &octets) { data(octets); }

BytesTopicTypeImpl::BytesTopicTypeImpl(const BytesTopicTypeImpl &other) {
    // storeOctets() releases whatever value_ holds, so value_ must already be null when this body
    // runs. The cast is there because the setter takes char pointers; the octets are copied
    // unchanged.
    value(reinterpret_cast<const char *>(other.value_), other.length_);
}

BytesTopicTypeImpl &BytesTopicTypeImpl::operator=(const BytesTopicTypeImpl &other) {
    if (this != &other) value(reinterpret_cast<const char *>(other.value_), other.length_);
    return *this;
}

// An empty sample has a null array, which freeOctets() skips.
BytesTopicTypeImpl::~BytesTopicTypeImpl() { freeOctets(value_); }

void BytesTopicTypeImpl::length(int32_t length) { setOctetLength({length_, value_}, length); }

void BytesTopicTypeImpl::value(const char *source, int32_t length) { storeOctets({length_, value_}, source, length); }

// Returns a copy: changing the vector does not change the sample. Use the setter or operator[] for
// that.
std::vector<unsigned char> BytesTopicTypeImpl::data() const { return octetVector(length_, value_); }

void BytesTopicTypeImpl::data(const std::vector<unsigned char> &octets) { storeOctetVector({length_, value_}, octets); }

// Refers to the octet inside the sample's array. Setting new octets with value() or data()
// releases that array, so do not keep the reference across such a call.
unsigned char &BytesTopicTypeImpl::operator[](uint32_t index) { return *octetAt(length_, value_, index); }

unsigned char BytesTopicTypeImpl::operator[](uint32_t index) const { return *octetAt(length_, value_, index); }

bool BytesTopicTypeImpl::operator==(const BytesTopicTypeImpl &other) const {
    return sameOctets(length_, value_, other.length_, other.value_);
}

KeyedBytesTopicTypeImpl::KeyedBytesTopicTypeImpl() : key_("") {}

KeyedBytesTopicTypeImpl::KeyedBytesTopicTypeImpl(const BuiltinTypeString &key, const std::vector<unsigned char> &octets)
    : key_(key) {
    // If this throws, key_ is destroyed by the language, but the destructor does not run;
    // storeOctetVector() has no array of its own left to release when the allocation is what
    // failed.
    data(octets);
}

KeyedBytesTopicTypeImpl::KeyedBytesTopicTypeImpl(const KeyedBytesTopicTypeImpl &other) : key_(other.key_) {
    value(reinterpret_cast<const char *>(other.value_), other.length_);
}

KeyedBytesTopicTypeImpl &KeyedBytesTopicTypeImpl::operator=(const KeyedBytesTopicTypeImpl &other) {
    if (this == &other) return *this;
    key_ = other.key_;
    value(reinterpret_cast<const char *>(other.value_), other.length_);
    return *this;
}

KeyedBytesTopicTypeImpl::~KeyedBytesTopicTypeImpl() { freeOctets(value_); }

void KeyedBytesTopicTypeImpl::length(int32_t length) { setOctetLength({length_, value_}, length); }

void KeyedBytesTopicTypeImpl::value(const char *source, int32_t length) {
    storeOctets({length_, value_}, source, length);
}

std::vector<unsigned char> KeyedBytesTopicTypeImpl::data() const { return octetVector(length_, value_); }

void KeyedBytesTopicTypeImpl::data(const std::vector<unsigned char> &octets) {
    storeOctetVector({length_, value_}, octets);
}

unsigned char &KeyedBytesTopicTypeImpl::operator[](uint32_t index) { return *octetAt(length_, value_, index); }

unsigned char KeyedBytesTopicTypeImpl::operator[](uint32_t index) const { return *octetAt(length_, value_, index); }

bool KeyedBytesTopicTypeImpl::operator==(const KeyedBytesTopicTypeImpl &other) const {
    // Differing keys settle the result before the octets are compared.
    return key_ == other.key_ && sameOctets(length_, value_, other.length_, other.value_);
}

// ---- CDR form ------------------------------------------------------------------------------

namespace detail {

namespace {

// Two codes pass: OK and NO_DATA. The rest become an exception that carries the given phrase.
void checkCdrCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) throw_return_code_ex(code, phrase);
}

// Asks the serializer for the size first, then fills exactly that much.
template <typename Native, typename Serialize>
std::vector<char> &serializeSample(std::vector<char> &buffer, const Native *sample, Serialize serialize) {
    DDS_UnsignedLong length = 0;
    // The null buffer is what marks this as the size query; the serializer writes the needed size
    // into length.
    checkCdrCall(serialize(nullptr, &length, sample), "failed to calculate cdr buffer size");
    buffer.resize(length);
    // length now goes in as the size of the buffer just resized. The sample must not change
    // between the two calls, or the size would no longer fit it.
    checkCdrCall(serialize(buffer.data(), &length, sample), "failed to copy cdr buffer");
    return buffer;
}

template <typename Native, typename Deserialize>
void deserializeSample(Native *sample, const std::vector<char> &buffer, Deserialize deserialize) {
    // The C function takes a 32-bit length, so the conversion is checked before the sample is
    // handed over.
    const DDS_UnsignedLong length = zuv::util::size_cast<DDS_UnsignedLong>(buffer.size());
    checkCdrCall(deserialize(sample, buffer.data(), length), "failed to create sample from cdr buffer");
}

// The samples are their C records.
char **textSlotOf(StringTopicTypeImpl &sample) { return reinterpret_cast<char **>(&sample); }
// Reinterprets the sample in place with no copy, so what the C support writes lands directly in
// the C++ object's fields. Native is named by the caller and Sample is deduced.
template <typename Native, typename Sample>
Native *recordOf(Sample &sample) {
    return reinterpret_cast<Native *>(&sample);
}
template <typename Native, typename Sample>
const Native *recordOf(const Sample &sample) {
    return reinterpret_cast<const Native *>(&sample);
}

}  // namespace

std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const StringTopicTypeImpl &sample) {
    // Passes the text itself and not a record, unlike the three overloads below.
    return serializeSample(buffer, sample.data().c_str(), DDS_StringTypeSupport_serialize_data_to_cdr_buffer);
}

std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const KeyedStringTopicTypeImpl &sample) {
    return serializeSample(buffer, recordOf<DDS_KeyedString>(sample),
                           DDS_KeyedStringTypeSupport_serialize_data_to_cdr_buffer);
}

std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const BytesTopicTypeImpl &sample) {
    return serializeSample(buffer, recordOf<DDS_Octets>(sample), DDS_OctetsTypeSupport_serialize_data_to_cdr_buffer);
}

std::vector<char> &to_cdr_buffer(std::vector<char> &buffer, const KeyedBytesTopicTypeImpl &sample) {
    return serializeSample(buffer, recordOf<DDS_KeyedOctets>(sample),
                           DDS_KeyedOctetsTypeSupport_serialize_data_to_cdr_buffer);
}

void from_cdr_buffer(StringTopicTypeImpl &sample, const std::vector<char> &buffer) {
    // Deserializing needs the address of the text pointer, where serializing needed just the text.
    deserializeSample(textSlotOf(sample), buffer, DDS_StringTypeSupport_deserialize_data_from_cdr_buffer);
}

void from_cdr_buffer(KeyedStringTopicTypeImpl &sample, const std::vector<char> &buffer) {
    deserializeSample(recordOf<DDS_KeyedString>(sample), buffer,
                      DDS_KeyedStringTypeSupport_deserialize_data_from_cdr_buffer);
}

void from_cdr_buffer(BytesTopicTypeImpl &sample, const std::vector<char> &buffer) {
    // The C support works on length_ and value_ directly, which is why the array must come from
    // the core heap.
    deserializeSample(recordOf<DDS_Octets>(sample), buffer, DDS_OctetsTypeSupport_deserialize_data_from_cdr_buffer);
}

void from_cdr_buffer(KeyedBytesTopicTypeImpl &sample, const std::vector<char> &buffer) {
    deserializeSample(recordOf<DDS_KeyedOctets>(sample), buffer,
                      DDS_KeyedOctetsTypeSupport_deserialize_data_from_cdr_buffer);
}

}  // namespace detail
}  // namespace zuv::core

namespace dds::core {

namespace {

std::ostream &printSignedOctets(std::ostream &out, int32_t length, const unsigned char *value) {
    out << "{";
    for (int32_t i = 0; i < length; ++i) {
        if (i > 0) out << ", ";
        // The first cast makes the octet signed and the second makes it print as a number instead
        // of a character: 255 prints as -1 and 127 as 127. Octets 1 and 255 give {1, -1}, and an
        // empty sample gives {}.
        out << static_cast<int>(static_cast<signed char>(value[i]));
    }
    return out << "}";
}

}  // namespace

std::ostream &operator<<(std::ostream &out, const zuv::core::StringTopicTypeImpl &sample) {
    return out << "data: " << sample.data().c_str() << "\n";
}

std::ostream &operator<<(std::ostream &out, const zuv::core::KeyedStringTopicTypeImpl &sample) {
    return out << "key: " << sample.key().c_str() << "\n"
               << "value: " << sample.value().c_str() << "\n";
}

std::ostream &operator<<(std::ostream &out, const zuv::core::BytesTopicTypeImpl &sample) {
    out << "data: ";
    return printSignedOctets(out, sample.length(), sample.value()) << "\n";
}

// Two lines, each ended by a newline: key "k" with octets 1 and 2 prints "key: k" and then "value:
// {1, 2}".
std::ostream &operator<<(std::ostream &out, const zuv::core::KeyedBytesTopicTypeImpl &sample) {
    out << "key: " << sample.key().c_str() << "\n"
        << "value: ";
    return printSignedOctets(out, sample.length(), sample.value()) << "\n";
}

}  // namespace dds::core
