// Tokens as the handshake and cryptography read and write them: every
// received value is looked up by name and length-checked before anything
// reads its octets, and what is hashed or signed has one fixed layout.
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

#include "dds_c/dds_c_string.h"
#include "plugins.h"

namespace qolvsecurity {

namespace {

// Writes the most significant octet first, whatever the host's byte order: 0x0105 becomes 00 00 01
// 05.
void appendWord(Bytes *out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(word >> shift));
}

// Pads to a multiple of four counted from the start of out, not from the last value, so fields
// stay aligned as long as out began aligned.
void pad(Bytes *out) {
    while (out->size() % 4 != 0) out->push_back(0);
}

// The length word counts the octets before padding, so a reader can tell data from fill: 5 octets
// take 4 + 5 + 3 = 12.
void appendOctets(Bytes *out, const unsigned char *data, size_t length) {
    appendWord(out, static_cast<std::uint32_t>(length));
    out->insert(out->end(), data, data + length);
    pad(out);
}

// The first property with the name wins; later duplicates are never looked at, even if the first
// one's value is then rejected for its length.
const DDS_BinaryProperty_t *propertyNamed(const DDS_DataHolder &token, const char *name) {
    const DDS_Long count = DDS_BinaryPropertySeq_get_length(&token.binary_properties);
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_BinaryProperty_t *p = DDS_BinaryPropertySeq_get_reference(&token.binary_properties, i);
        if (p != nullptr && p->name != nullptr && std::strcmp(p->name, name) == 0) return p;
    }
    return nullptr;
}

// Copies name and octets into the property, so the Value and the bytes it points to need to live
// only for the call.
bool fillValue(DDS_BinaryProperty_t *property, const Value &value) {
    if (DDS_String_replace(&property->name, value.name) == nullptr) return false;
    property->propagate = DDS_BOOLEAN_TRUE;
    const auto length = static_cast<DDS_Long>(value.bytes->size());
    if (!DDS_OctetSeq_ensure_length(&property->value, length, length)) return false;
    for (DDS_Long i = 0; i < length; ++i) *DDS_OctetSeq_get_reference(&property->value, i) = (*value.bytes)[i];
    return true;
}

}  // namespace

// Both bounds are inclusive. A missing property and a length out of range both give an empty
// optional, while a value of zero octets, where least is 0, gives empty Bytes.
std::optional<Bytes> binaryValue(const DDS_DataHolder &token, const char *name, size_t least, size_t most) {
    const DDS_BinaryProperty_t *p = propertyNamed(token, name);
    if (p == nullptr) return std::nullopt;
    const DDS_Long length = DDS_OctetSeq_get_length(&p->value);
    if (length < 0 || static_cast<size_t>(length) < least || static_cast<size_t>(length) > most) return std::nullopt;
    Bytes value(static_cast<size_t>(length));
    // A sequence may have no contiguous buffer; its octets are then fetched one by one by
    // reference.
    const DDS_Octet *contiguous = DDS_OctetSeq_get_contiguous_buffer(&p->value);
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_Octet *octet = contiguous != nullptr ? contiguous + i : DDS_OctetSeq_get_reference(&p->value, i);
        if (octet == nullptr) return std::nullopt;
        value[static_cast<size_t>(i)] = *octet;
    }
    return value;
}

bool sameClass(const DDS_DataHolder &token, const char *classId) {
    return token.class_id != nullptr && std::strcmp(token.class_id, classId) == 0;
}

// Replaces the class id and binary properties and empties the string properties, so nothing from
// an earlier use of the token remains. A false return can leave the token partly written.
bool writeToken(DDS_DataHolder *token, const char *classId, const std::vector<Value> &values) {
    if (token == nullptr || DDS_String_replace(&token->class_id, classId) == nullptr) return false;
    if (!DDS_PropertySeq_set_length(&token->properties, 0)) return false;
    const auto count = static_cast<DDS_Long>(values.size());
    if (!DDS_BinaryPropertySeq_ensure_length(&token->binary_properties, count, count)) return false;
    for (DDS_Long i = 0; i < count; ++i) {
        if (!fillValue(DDS_BinaryPropertySeq_get_reference(&token->binary_properties, i), values[i])) return false;
    }
    return true;
}

// The mirror of writeToken: the pairs go into the string properties and the binary ones are
// emptied.
bool writePropertyToken(DDS_DataHolder *token, const char *classId,
                        const std::vector<std::pair<std::string, std::string>> &properties) {
    if (token == nullptr || DDS_String_replace(&token->class_id, classId) == nullptr) return false;
    if (!DDS_BinaryPropertySeq_set_length(&token->binary_properties, 0)) return false;
    const auto count = static_cast<DDS_Long>(properties.size());
    if (!DDS_PropertySeq_ensure_length(&token->properties, count, count)) return false;
    for (DDS_Long i = 0; i < count; ++i) {
        DDS_Property_t *p = DDS_PropertySeq_get_reference(&token->properties, i);
        if (DDS_String_replace(&p->name, properties[i].first.c_str()) == nullptr ||
            DDS_String_replace(&p->value, properties[i].second.c_str()) == nullptr) {
            return false;
        }
        p->propagate = DDS_BOOLEAN_TRUE;
    }
    return true;
}

void clearToken(DDS_DataHolder *token) {
    if (token == nullptr) return;
    DDS_DataHolder_finalize(token);
    // Finalizing releases what the token holds; zeroing then leaves no stale pointers, and
    // sameClass answers false for the null class id.
    std::memset(static_cast<void *>(token), 0, sizeof *token);
}

// The layout is the count of values, then each name and its octets in the order given, so both
// sides must list values in the same order to get equal bytes. One value named "ab" with 5 octets
// takes 4 + 8 + 12 = 24.
Bytes serialized(const std::vector<Value> &values) {
    Bytes out;
    appendWord(&out, static_cast<std::uint32_t>(values.size()));
    for (const Value &v : values) {
        // The name's terminating zero is counted and written as part of it.
        appendOctets(&out, reinterpret_cast<const unsigned char *>(v.name), std::strlen(v.name) + 1);
        appendOctets(&out, v.bytes->data(), v.bytes->size());
    }
    return out;
}

Bytes sha256(const Bytes &data) {
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), digest.data());
    return digest;
}

// Takes the characters without a terminating zero, unlike the names in serialized.
Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

}  // namespace qolvsecurity
