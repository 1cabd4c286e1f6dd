// The core objects behind the typed entities, for the common layers that
// check QoS against them or wait on their conditions; the entities
// implement these.
#ifndef DDS_C_INFRASTRUCTURE_ENDPOINT_ACCESS_H
#define DDS_C_INFRASTRUCTURE_ENDPOINT_ACCESS_H

#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_read_condition.h"
#include "dds_c/dds_c_datareader.h"

struct PRESCondition;
struct PRESPsReader;
struct PRESPsWriter;

extern "C" {

DDS_DLLEXPORT struct PRESPsWriter *DDS_DataWriter_get_presentation_writerI(DDS_DataWriter *self);
struct PRESPsReader *DDS_DataReader_get_presentation_readerI(DDS_DataReader *self);
struct PRESCondition *DDS_ReadCondition_get_presentation_conditionI(DDS_ReadCondition *self);

}  // extern "C"

#endif
