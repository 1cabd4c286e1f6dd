// Room in a string that a caller lent (its storage is the caller's), and
// texts copied out into a sequence that may be the caller's.
#ifndef DDS_C_INFRASTRUCTURE_LENT_STRING_H
#define DDS_C_INFRASTRUCTURE_LENT_STRING_H

#include <cstring>

#include "dds_c/dds_c_sequence.h"
#include "qolvcore/osapi.h"

namespace qolv {

// Characters the string's storage holds, terminator included: its heap
// block when the heap can size it, else only the text it holds now.
inline size_t lentStringCapacity(const char *str) {
    size_t block = ZUVOsapiHeap_probeBlockSize(str);
    return block != 0 ? block : std::strlen(str) + 1;
}

// Copies count texts into out: an owning sequence grows, a lent one must
// hold the count and each text (OUT_OF_RESOURCES otherwise, the length
// failure logged under submodule and method as "what").
DDS_ReturnCode_t copyTextsOut(DDS_StringSeq *out, const char *const *values, DDS_Long count, const char *what,
                              uint32_t submodule, const char *method);

}  // namespace qolv

#endif
