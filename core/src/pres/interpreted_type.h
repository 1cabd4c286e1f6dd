// A type support over the type interpreter: programs built once from a
// type code serialize, size, hash keys and deserialize native samples laid
// out as the interpreter expects.
#ifndef QOLVCORE_PRES_INTERPRETED_TYPE_H
#define QOLVCORE_PRES_INTERPRETED_TYPE_H

#include <cstddef>
#include <cstdint>

#include "pres/type_support.h"
#include "qolvcore/cdr_interpreter.h"

namespace zuv::pres {

class InterpretedType {
public:
    // sampleSize is the native size of one sample; encapsulationId the
    // encoding written (XCDR1 little-endian by default).
    InterpretedType(const ZUVCdrTypeCode *typeCode, size_t sampleSize,
                    uint16_t encapsulationId = ZUV_CDR_ENCAPSULATION_ID_CDR_LE);
    ~InterpretedType();
    InterpretedType(const InterpretedType &) = delete;
    InterpretedType &operator=(const InterpretedType &) = delete;

    // False when the programs could not be built.
    bool valid() const { return valid_; }
    const TypeSupport &support() const { return support_; }

private:
    static bool serialize(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size);
    static uint32_t serializedSize(void *ctx, const void *sample);
    static bool serializeKey(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size);
    static uint32_t serializedKeySize(void *ctx, const void *sample);
    static bool keyHash(void *ctx, const void *sample, uint8_t hash[16]);
    static bool deserialize(void *ctx, void *sample, const uint8_t *data, uint32_t size);
    static bool deserializeKey(void *ctx, void *keyHolder, const uint8_t *data, uint32_t size, bool keyOnly);
    static void *createSample(void *ctx);
    static void destroySample(void *ctx, void *sample);
    static bool copySample(void *ctx, void *dst, const void *src);

    ZUVXCdrInterpreterPrograms programs_ = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep_{};
    size_t sampleSize_;
    uint16_t encapsulationId_;
    bool valid_ = false;
    TypeSupport support_;
};

// True when the type code has a member flagged as key.
bool typeCodeIsKeyed(const ZUVCdrTypeCode *typeCode);

}  // namespace zuv::pres

#endif
