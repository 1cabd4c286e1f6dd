/* Sample information as text: the source timestamp, the valid-data flag,
 * the instance handle and the three states, printed through a print
 * format (plain text, XML or JSON) for applications that log what they
 * receive.
 *
 * String output: *length in is the capacity of the buffer (terminator
 * included); a buffer too small gives DDS_RETCODE_OUT_OF_RESOURCES and the
 * size needed, terminator included, in *length; a large enough one leaves
 * *length unchanged. */
#ifndef DDS_C_SAMPLE_INFO_FORMATTER_H
#define DDS_C_SAMPLE_INFO_FORMATTER_H

#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_sample_info.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleInfoFormatter_print_w_params(const DDS_SampleInfo *self,
                                                                      struct ZUVXMLSaveContext *dst,
                                                                      const DDS_PrintFormat *format);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleInfoFormatter_to_xml(const DDS_SampleInfo *self, char *buffer,
                                                              DDS_UnsignedLong *length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleInfoFormatter_to_json(const DDS_SampleInfo *self, char *buffer,
                                                               DDS_UnsignedLong *length);

DDS_C_END_DECLS

#endif
