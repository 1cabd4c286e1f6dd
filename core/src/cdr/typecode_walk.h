// Small helpers shared by the core's walks over type codes.
#ifndef QOLVCORE_CDR_TYPECODE_WALK_H
#define QOLVCORE_CDR_TYPECODE_WALK_H

#include <cstdint>
#include <cstring>

#include "qolvcore/cdr_typecode.h"

namespace zuvcdr {

// The first word of either form.  Nested stream blocks are only 4-aligned,
// so their words are read by copy, never through the record.
inline uint32_t wordOf(const ZUVCdrTypeCode *tc) {
    uint32_t word;
    std::memcpy(&word, tc, 4);
    return word;
}

// The first type of an alias chain that is not an alias (`tc` itself when
// it is not one); null when a type code cannot be read or the chain does
// not end.
inline const ZUVCdrTypeCode *resolveAliases(const ZUVCdrTypeCode *tc) {
    for (int guard = 0; tc != nullptr && guard < 1000; ++guard) {
        uint32_t k = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(tc, &k)) return nullptr;
        if (k != ZUV_CDR_TK_ALIAS) return tc;
        ZUVCdrTypeCode *next = nullptr;
        if (!ZUVCdrTypeCode_get_content_type(tc, &next)) return nullptr;
        tc = next;
    }
    return nullptr;
}

}  // namespace zuvcdr

#endif
