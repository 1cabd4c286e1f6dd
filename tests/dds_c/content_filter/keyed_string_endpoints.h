// Reliable keep-all keyed-string endpoints and a take of their values:
// the content-filter tests make the same readers and writers and compare
// what the readers receive, so they share one way to do it.
#pragma once

#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace qolv::test {

// Writer QoS the filter tests start from: reliable, keep all.
inline void reliableKeepAll(DDS_DomainParticipant *participant, DDS_DataWriterQos *qos) {
    DDS_DomainParticipant_get_default_datawriter_qos(participant, qos);
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->history.kind = DDS_KEEP_ALL_HISTORY_QOS;
}

inline DDS_KeyedStringDataReader *keyedStringReader(DDS_DomainParticipant *participant, DDS_ContentFilteredTopic *cft) {
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_DomainParticipant_get_default_datareader_qos(participant, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataReader *r = DDS_DomainParticipant_create_datareader(
        participant, DDS_ContentFilteredTopic_as_topicdescription(cft), &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    return DDS_KeyedStringDataReader_narrow(r);
}

inline DDS_KeyedStringDataWriter *keyedStringWriter(DDS_DomainParticipant *participant, DDS_Topic *topic,
                                                    const DDS_DataWriterQos &qos) {
    return DDS_KeyedStringDataWriter_narrow(
        DDS_DomainParticipant_create_datawriter(participant, topic, &qos, nullptr, DDS_STATUS_MASK_NONE));
}

inline DDS_KeyedStringDataWriter *keyedStringWriter(DDS_DomainParticipant *participant, DDS_Topic *topic) {
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    reliableKeepAll(participant, &qos);
    DDS_KeyedStringDataWriter *w = keyedStringWriter(participant, topic, qos);
    DDS_DataWriterQos_finalize(&qos);
    return w;
}

// The values of the valid samples the reader holds, taken in order.
inline std::vector<std::string> takeValues(DDS_KeyedStringDataReader *r) {
    std::vector<std::string> out;
    DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_KeyedStringDataReader_take(r, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return out;
    }
    for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
        if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
            out.emplace_back(DDS_KeyedStringSeq_get_reference(&samples, i)->value);
        }
    }
    DDS_KeyedStringDataReader_return_loan(r, &samples, &infos);
    return out;
}

}  // namespace qolv::test
