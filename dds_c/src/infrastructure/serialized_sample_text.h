// Text form of any serialized sample: it is loaded into a DynamicData of
// its type and printed by the DynamicData formatter, so every sample type
// prints the way DynamicData does.
#ifndef DDS_C_INFRASTRUCTURE_SERIALIZED_SAMPLE_TEXT_H
#define DDS_C_INFRASTRUCTURE_SERIALIZED_SAMPLE_TEXT_H

#include <vector>

#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_typecode.h"

namespace qolv::print {

// The sample serialized by serialize (into a buffer of length octets,
// *length set to what it wrote; false on failure) as text of the print
// format.  With a null text only *size (terminator included) is stored;
// a text too small gets DDS_RETCODE_OUT_OF_RESOURCES and the needed size.
template <class Serialize>
DDS_ReturnCode_t serializedSampleToString(const DDS_TypeCode *type, DDS_UnsignedLong length, Serialize serialize,
                                          char *text, DDS_UnsignedLong *size, const DDS_PrintFormat &format);

DDS_ReturnCode_t cdrToString(const DDS_TypeCode *type, const char *cdr, DDS_UnsignedLong length, char *text,
                             DDS_UnsignedLong *size, const DDS_PrintFormat &format);

template <class Serialize>
DDS_ReturnCode_t serializedSampleToString(const DDS_TypeCode *type, DDS_UnsignedLong length, Serialize serialize,
                                          char *text, DDS_UnsignedLong *size, const DDS_PrintFormat &format) {
    if (length == 0) return DDS_RETCODE_ERROR;
    std::vector<char> cdr;
    try {
        cdr.resize(length);
    } catch (...) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    if (!serialize(cdr.data(), &length)) return DDS_RETCODE_ERROR;
    return cdrToString(type, cdr.data(), length, text, size, format);
}

}  // namespace qolv::print

#endif
