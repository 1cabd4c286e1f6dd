// Encoding and decoding walks of the interpreter.
#ifndef QOLVCORE_XCDR_ENCODE_H
#define QOLVCORE_XCDR_ENCODE_H

#include "cdr/xcdr_sample.h"

namespace zuv::xcdr {

enum class Form : uint8_t {
    Sample,  // every member
    Key,     // key members only, with the type's own headers
    KeyHash  // key members only, every type as final (XCDR2 big-endian)
};

// Serializes the value at sample into the stream at its position, with
// the stream's order and version.
bool serialize(ZUVCdrStream *s, const Type *t, const void *sample, Form form, const Ctx &ctx);
// Octets serialize would write from position currentAlignment (the
// alignment origin at 0), or 0 with *ok false on failure.
uint32_t serializedSize(const Type *t, const void *sample, Form form, int version, uint32_t currentAlignment, bool *ok,
                        const Ctx &ctx);
// Deserializes into an initialized sample.
bool deserialize(ZUVCdrStream *s, const Type *t, void *sample, Form form, const Ctx &ctx, const uint8_t settings[2]);

// Size bounds from currentAlignment; *overflow is set (and the result
// saturated) for an unbounded or recursive type.
uint64_t maxSize(const Type *t, Form form, int version, uint32_t currentAlignment, bool *overflow);
uint64_t minSize(const Type *t, int version, uint32_t currentAlignment);

}  // namespace zuv::xcdr

#endif
