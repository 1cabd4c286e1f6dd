/* Flat-data samples: a sample that is its own serialized form, an
 * encapsulation header followed by the XCDR2 body, written in place in a
 * buffer the writer lends.  These calls prepare a lent buffer before the
 * application fills it; each is bounded by the size it is given and
 * writes nothing beyond it. */
#ifndef QOLVCORE_CDR_FLAT_DATA_H
#define QOLVCORE_CDR_FLAT_DATA_H

#include <stdint.h>
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* The plain XCDR2 encapsulation id in the host's byte order (7 on a
 * little-endian host, 6 on a big-endian one). */
ZUV_CORE_EXPORT uint16_t ZUVXCdrEncapsulationId_getNativePlainCdr2(void);
/* Writes the 4-octet encapsulation header (id, options 0) at the start of
 * sample.  FALSE for an invalid id or a sample shorter than the header. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrFlatSample_initializeEncapsulation(void *sample, uint32_t size,
                                                                                   uint16_t encapsulationId);
/* Writes the XCDR2 body of the type's initial value (host order, no
 * header) at buffer.  FALSE when the programs have no type or the body
 * does not fit in size octets. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVXCdrFlatData_initializeSample(void *buffer, uint32_t size, const struct ZUVXCdrInterpreterPrograms *programs);
/* A mutable flat sample starts as its header alone (the host's PL_CDR2
 * id): a value without members, which the application then adds.  FALSE
 * when size cannot hold the header. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrFlatData_initializeMutableSample(void *sample, uint32_t size);

ZUV_CORE_END_DECLS

#endif
