// Which member of a union a discriminator value selects, from the union's
// type code: the member carrying the value as a label, else the default
// member, else none.
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_typecode.h"

namespace {

// The union type code behind aliases; null when tc is not one.
const ZUVCdrTypeCode *unionOf(const ZUVCdrTypeCode *tc) {
    for (int depth = 0; tc != nullptr && depth < 64; ++depth) {
        uint32_t kind = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(tc, &kind)) return nullptr;
        kind &= ZUV_CDR_TYPECODE_KIND_MASK;
        if (kind == ZUV_CDR_TK_UNION) return tc;
        ZUVCdrTypeCode *content = nullptr;
        if (kind != ZUV_CDR_TK_ALIAS || !ZUVCdrTypeCode_get_content_type(tc, &content)) return nullptr;
        tc = content;
    }
    return nullptr;
}

int32_t selectedIndex(const ZUVCdrTypeCode *u, int32_t value) {
    int32_t index = -1;
    if (ZUVCdrTypeCode_find_member_by_label(u, value, &index) && index >= 0) return index;
    int32_t fallback = -1;
    return ZUVCdrTypeCode_get_default_index(u, &fallback) ? fallback : -1;
}

}  // namespace

extern "C" ZUVBoolean ZUVXCdrTypeCode_discValuesSelectSameMember(const struct ZUVCdrTypeCode *unionTc, int32_t value1,
                                                                 int32_t value2) {
    if (value1 == value2) return ZUV_TRUE;
    const ZUVCdrTypeCode *u = unionOf(unionTc);
    if (u == nullptr) return ZUV_FALSE;
    return selectedIndex(u, value1) == selectedIndex(u, value2) ? ZUV_TRUE : ZUV_FALSE;
}
