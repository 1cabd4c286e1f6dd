/* Member printers of the CDR layer and string helpers of its types.
 *
 * Every printer writes plain text through ZUVLogParamString_printWithParams
 * (instance, level and module 0): the indentation of its level, then
 * "name: value" and a line break.  A null name prints the value alone. */
#ifndef QOLVCORE_CDR_PRINT_H
#define QOLVCORE_CDR_PRINT_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Units of a wide string before its terminator; 0 for null. */
ZUV_CORE_EXPORT uint32_t ZUVXCdrType_getWstringLength(const uint16_t *wstr);

ZUV_CORE_END_DECLS

#endif
