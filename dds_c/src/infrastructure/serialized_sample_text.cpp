// Text form of a serialized sample through DynamicData (see
// serialized_sample_text.h).
#include "infrastructure/serialized_sample_text.h"

#include "dds_c/dds_c_dynamicdata_type_support.h"

namespace qolv::print {

DDS_ReturnCode_t cdrToString(const DDS_TypeCode *type, const char *cdr, DDS_UnsignedLong length, char *text,
                             DDS_UnsignedLong *size, const DDS_PrintFormat &format) {
    return DDS_DynamicData_cdr_to_stringI(type, cdr, length, text, size, &format);
}

}  // namespace qolv::print
