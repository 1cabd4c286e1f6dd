/*
 * Three-way comparisons giving -1, 0 or 1: one ranks null before non-null without reading through
 * the pointers, the other orders int32_t values without a subtraction that could overflow.
 */
#include "qolvcore/reda_ordered.h"

extern "C" int REDAOrderedDataType_comparePointerNullness(const void *left, const void *right) {
    if (left == nullptr) {
        return right == nullptr ? 0 : -1;
    }
    return right == nullptr ? 1 : 0;
}

extern "C" int REDAOrderedDataType_compareInt(const void *left, const void *right) {
    int32_t l = *static_cast<const int32_t *>(left);
    int32_t r = *static_cast<const int32_t *>(right);
    return l < r ? -1 : (l > r ? 1 : 0);
}
