// How many endpoints a writer or reader is matched with right now, as the
// matching tests poll it (-1 when the status cannot be read).
#ifndef QOLV_TEST_MATCH_COUNTS_H
#define QOLV_TEST_MATCH_COUNTS_H

#include "dds_c/dds_c.h"

namespace qolvtest {

inline DDS_Long matchedReaders(DDS_DataWriter *w) {
    DDS_PublicationMatchedStatus status;
    if (DDS_PublicationMatchedStatus_initialize(&status) != DDS_RETCODE_OK) return -1;
    if (DDS_DataWriter_get_publication_matched_status(w, &status) != DDS_RETCODE_OK) return -1;
    return status.current_count;
}

inline DDS_Long matchedWriters(DDS_DataReader *r) {
    DDS_SubscriptionMatchedStatus status;
    if (DDS_SubscriptionMatchedStatus_initialize(&status) != DDS_RETCODE_OK) return -1;
    if (DDS_DataReader_get_subscription_matched_status(r, &status) != DDS_RETCODE_OK) return -1;
    return status.current_count;
}

}  // namespace qolvtest

#endif
