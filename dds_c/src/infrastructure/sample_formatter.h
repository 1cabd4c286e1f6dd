// Text form of a native sample of a generated type, written through a
// print format: the type code gives the members, the sample-access
// information their offsets and the sequence callbacks their elements.
// The DynamicData formatter prints the same layout from its own storage.
#ifndef DDS_C_INFRASTRUCTURE_SAMPLE_FORMATTER_H
#define DDS_C_INFRASTRUCTURE_SAMPLE_FORMATTER_H

#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_typecode.h"

namespace qolv::print {

// Writes the sample into ctx; false for a type it cannot walk.
bool formatSample(const DDS_TypeCode *tc, const void *sample, const DDS_PrintFormat &format,
                  struct ZUVXMLSaveContext *ctx);

// The size protocol of the to-string operations: with a null text only
// *size (terminator included) is stored and OK returned; a text too small
// gets OUT_OF_RESOURCES and the needed size.
DDS_ReturnCode_t sampleToString(const DDS_TypeCode *tc, const void *sample, char *text, DDS_UnsignedLong *size,
                                const DDS_PrintFormat &format);

}  // namespace qolv::print

#endif
