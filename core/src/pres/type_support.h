// What the data engine needs of a type plug-in, as a table of functions
// over an opaque context: serialize once per write, compute the key hash,
// deserialize into a caller's sample at read or take, and make, copy and
// destroy native samples for loans.  The type plug-in record of the
// libraries maps onto this table; tests and the benchmark build one over
// the type interpreter (pres/interpreted_type.h).
#ifndef QOLVCORE_PRES_TYPE_SUPPORT_H
#define QOLVCORE_PRES_TYPE_SUPPORT_H

#include <cstdint>

namespace zuv::pres {

struct TypeSupport {
    void *context = nullptr;
    bool keyed = false;
    uint16_t encapsulationId = 0x0001;  // what serialize writes

    // Serializes the sample (encapsulation header included) into
    // buffer[0..capacity); false when it fails or does not fit.
    bool (*serialize)(void *context, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size) = nullptr;
    // Exact serialized size of the sample (header included); 0 on failure.
    uint32_t (*serializedSize)(void *context, const void *sample) = nullptr;
    // The key form, for information-only samples and instance keys.
    bool (*serializeKey)(void *context, const void *sample, uint8_t *buffer, uint32_t capacity,
                         uint32_t *size) = nullptr;
    uint32_t (*serializedKeySize)(void *context, const void *sample) = nullptr;
    // The instance's 16-octet key hash.
    bool (*keyHash)(void *context, const void *sample, uint8_t hash[16]) = nullptr;
    // Deserializes into an initialized sample (reusing what it holds).
    bool (*deserialize)(void *context, void *sample, const uint8_t *data, uint32_t size) = nullptr;
    // Set for a type whose received samples keep their serialized form:
    // the sample a reader lends is one of the type's own, holding that
    // form (null when it cannot be made), and goes back through
    // returnKept.  Copies into a caller's sample still deserialize.
    void *(*deserializeKept)(void *context, const uint8_t *data, uint32_t size) = nullptr;
    void (*returnKept)(void *context, void *sample) = nullptr;
    // The kept form points into the octets it was made of (no copy): it is
    // made only of a sample's own clear octets, and only of large ones (a
    // small sample is copied into a native as any other).
    bool keptFormLends = false;
    // Fills the key members of a key holder from a key form (keyOnly) or a
    // whole sample.
    bool (*deserializeKey)(void *context, void *keyHolder, const uint8_t *data, uint32_t size, bool keyOnly) = nullptr;
    // Native samples: created initialized, destroyed with what they hold.
    void *(*createSample)(void *context) = nullptr;
    void (*destroySample)(void *context, void *sample) = nullptr;
    bool (*copySample)(void *context, void *dst, const void *src) = nullptr;
};

}  // namespace zuv::pres

#endif
