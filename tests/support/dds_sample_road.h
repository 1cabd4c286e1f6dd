// The library's untyped read road as the tests drive it: a read or take
// named by a few fields, made into the one request the road takes (the
// same the typed readers build).
#ifndef QOLV_TEST_DDS_SAMPLE_ROAD_H
#define QOLV_TEST_DDS_SAMPLE_ROAD_H

#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "infrastructure/untyped_endpoint.h"

namespace qolvtest {

// What one untyped read or take selects and where the samples go: lent
// when the data sequence's maximum is 0, else copied into buffer (one
// sample every sampleSize octets).  The data sequence's length follows the
// information sequence's, as a typed reader keeps them.
struct UntypedSelect {
    bool take = false;
    DDS_Long maximum = 0;
    void *buffer = nullptr;
    DDS_Long sampleSize = 0;
    DDS_Long maxSamples = DDS_LENGTH_UNLIMITED;
    // Non-null: the samples of this instance only.
    const DDS_InstanceHandle_t *instance = nullptr;
};

struct UntypedRead {
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    DDS_Boolean isLoan = DDS_BOOLEAN_FALSE;
    void **received = nullptr;
    DDS_Long count = 0;
};

inline UntypedRead untypedReadOrTake(DDS_DataReader *reader, DDS_SampleInfoSeq *infos, const UntypedSelect &s) {
    UntypedRead out;
    DDS_ReadRequestI request;
    request.isLoan = &out.isLoan;
    request.receivedData = &out.received;
    request.dataCount = &out.count;
    request.infoSeq = infos;
    request.dataLength = infos != nullptr ? DDS_SampleInfoSeq_get_length(infos) : 0;
    request.dataMaximum = s.maximum;
    request.buffer = s.buffer;
    request.dataSize = s.sampleSize;
    request.maxSamples = s.maxSamples;
    request.sampleStates = DDS_ANY_SAMPLE_STATE;
    request.viewStates = DDS_ANY_VIEW_STATE;
    request.instanceStates = DDS_ANY_INSTANCE_STATE;
    request.handle = s.instance;
    request.core.take = s.take ? 1 : 0;
    request.core.scope = s.instance != nullptr ? PRES_READ_SCOPE_INSTANCE : PRES_READ_SCOPE_ALL;
    out.rc = DDS_DataReader_read_or_take_requestI(reader, &request);
    return out;
}

}  // namespace qolvtest

#endif
