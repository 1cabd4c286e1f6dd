// The interpreter's process-wide XTypes compliance mask.
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "qolvcore/cdr_compliance.h"
#include "qolvcore/log.h"

namespace {
// Holds one process-wide 32-bit mask that callers read, replace, or load from an environment
// variable. The value is atomic, so threads may read and set it without a data race, and the last
// store wins. A load stores a value on each path: unusable text puts the default back instead of
// keeping the earlier mask.
std::atomic<uint32_t> gComplianceMask{ZUV_XCDR_COMPLIANCE_MASK_DEFAULT};
}

extern "C" {

uint32_t ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(void) { return gComplianceMask; }

void ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(uint32_t mask) { gComplianceMask = mask; }

ZUVBoolean ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask(void) {
    const char *text = std::getenv(ZUV_XCDR_COMPLIANCE_MASK_ENV);
    if (text == nullptr || *text == '\0') {
        gComplianceMask = ZUV_XCDR_COMPLIANCE_MASK_DEFAULT;
        return ZUV_TRUE;
    }
    // Decimal, or hexadecimal after "0x": a leading zero does not make the
    // number octal.
    const char *digits = text;
    while (*digits == ' ' || *digits == '\t') ++digits;
    // "0x1A" gives 26 and "010" gives 10, not 8.
    int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
    char *end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, base);
    // strtoull accepts a minus sign and wraps the result without setting errno:
    // "-18446744073709551615" would come out as 1 and pass the range check below, so the sign is
    // looked for by hand.
    bool negative = false;
    for (const char *p = text; *p != '\0' && p != end; ++p) {
        if (*p == '-') negative = true;
    }
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    if (errno != 0 || end == text || *end != '\0' || negative || value > 0xffffffffull) {
        if ((ZUVXCdrLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) != 0) {
            ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_CDR, __FILE__, __LINE__,
                                          "ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask",
                                          ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss, ZUV_XCDR_COMPLIANCE_MASK_ENV,
                                          text);
        }
        gComplianceMask = ZUV_XCDR_COMPLIANCE_MASK_DEFAULT;
        return ZUV_FALSE;
    }
    gComplianceMask = static_cast<uint32_t>(value);
    return ZUV_TRUE;
}

}  // extern "C"
