// The QoS of the endpoints that carry the answers to instance-state
// requests: the writer that answers and the reader that takes the answers
// (secure selects the variants of the secure channel).
#ifndef QOLV_DDS_C_BUILTIN_BUILTIN_INSTANCE_STATE_QOS_H
#define QOLV_DDS_C_BUILTIN_BUILTIN_INSTANCE_STATE_QOS_H

#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain.h"

struct REDAWorker;

extern "C" {
DDS_Boolean DDS_Builtin_get_instance_state_datawriter_qos(DDS_DataWriterQos *qos, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure, struct REDAWorker *worker);
DDS_Boolean DDS_Builtin_get_instance_state_datareader_qos(DDS_DataReaderQos *qos, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure, struct REDAWorker *worker);
}

#endif
