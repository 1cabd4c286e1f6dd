// Room in a string that a caller lent (its storage is the caller's).
#ifndef DDS_C_INFRASTRUCTURE_LENT_STRING_H
#define DDS_C_INFRASTRUCTURE_LENT_STRING_H

#include <cstring>

#include "qolvcore/osapi.h"

namespace qolv {

// Characters the string's storage holds, terminator included: its heap
// block when the heap can size it, else only the text it holds now.
inline size_t lentStringCapacity(const char *str) {
    size_t block = ZUVOsapiHeap_probeBlockSize(str);
    return block != 0 ? block : std::strlen(str) + 1;
}

}  // namespace qolv

#endif
