/* The process-wide XTypes compliance mask of the type interpreter. */
#ifndef QOLVCORE_CDR_COMPLIANCE_H
#define QOLVCORE_CDR_COMPLIANCE_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* The mask the interpreter starts with and falls back to. */
#define ZUV_XCDR_COMPLIANCE_MASK_DEFAULT 0x00000000u
/* The environment variable the mask is loaded from: a decimal number, or
 * a hexadecimal one after "0x". */
#define ZUV_XCDR_COMPLIANCE_MASK_ENV "QOLV_XTYPES_COMPLIANCE_MASK"

ZUV_CORE_EXPORT uint32_t ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(void);
ZUV_CORE_EXPORT void ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(uint32_t mask);
/* Sets the mask from the environment variable; without it the default.
 * A value that is not a 32-bit number is reported and the default is
 * used.  Returns non-zero when the variable was absent or valid. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask(void);

ZUV_CORE_END_DECLS

#endif
