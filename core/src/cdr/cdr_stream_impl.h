// Stream primitives shared by the stream API and the interpreter.
#ifndef QOLVCORE_CDR_STREAM_IMPL_H
#define QOLVCORE_CDR_STREAM_IMPL_H

#include "qolvcore/cdr_stream_inline.h"

namespace zuv::cdr {

// Copies count elements of size n (1, 2, 4, 8) between native memory and
// the stream, swapping when needed; no alignment.
void copyOut(ZUVCdrStream *s, const void *src, uint32_t count, uint32_t n);
void copyIn(ZUVCdrStream *s, void *dst, uint32_t count, uint32_t n);

}  // namespace zuv::cdr

#endif
