/* The sample information the core hands to content filters with each
 * sample: the members and widths of the API's DDS_FilterSampleInfo, the
 * GUIDs as 16 octets in network order. */
#ifndef QOLVCORE_PRES_FILTER_SAMPLE_INFO_H
#define QOLVCORE_PRES_FILTER_SAMPLE_INFO_H

#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESOctetSampleIdentity {
    struct PRESOctetGuid writerGuid;
    struct REDASequenceNumber sequenceNumber;
};

struct PRESFilterSampleInfo {
    struct PRESOctetSampleIdentity relatedSampleIdentity;
    struct PRESOctetGuid relatedSourceGuid;
    struct PRESOctetGuid relatedReaderGuid;
    struct PRESOctetSampleIdentity sampleIdentity;
    struct PRESOctetGuid sourceGuid;
    int32_t priority;
};

ZUV_CORE_END_DECLS

#endif
