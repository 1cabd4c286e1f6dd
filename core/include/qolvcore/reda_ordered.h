/* Orderings shared by the sorted containers of the core. */
#ifndef QOLVCORE_REDA_ORDERED_H
#define QOLVCORE_REDA_ORDERED_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* A null pointer orders before a non-null one: -1, 0 or 1. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAOrderedDataType_comparePointerNullness(const void *left, const void *right);
/* -1, 0 or 1 by the signed values. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAOrderedDataType_compareInt(const void *left, const void *right);

ZUV_CORE_END_DECLS

#endif
