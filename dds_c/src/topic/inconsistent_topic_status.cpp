// The inconsistent-topic status record and its conversions to and from
// the core's record.
#include "dds_c/dds_c_topic.h"
#include "qolvcore/pres_topic.h"
#include "runtime/log_private.h"

// Offers value operations on a record of two counters, total_count and total_count_change, and
// carries both fields across to and from the core's record. The functions that return a code log a
// null argument and refuse it with a bad-parameter code, while the two conversions take their
// pointers as given. No state is kept between calls, and the order of calls matters only in that a
// record must be filled before it is read.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

extern "C" {

DDS_ReturnCode_t DDS_InconsistentTopicStatus_initialize(DDS_InconsistentTopicStatus *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_InconsistentTopicStatus_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = DDS_InconsistentTopicStatus_INITIALIZER;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_InconsistentTopicStatus_copy(DDS_InconsistentTopicStatus *self,
                                                  const DDS_InconsistentTopicStatus *source) {
    if (self == nullptr || source == nullptr) {
        // The log names one argument only, so when both are null it reports self.
        DDSLog_exception(SUBMODULE, "DDS_InconsistentTopicStatus_copy", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "source");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = *source;
    return DDS_RETCODE_OK;
}

// Releases nothing and leaves both counters as they were; the call only checks its argument.
DDS_ReturnCode_t DDS_InconsistentTopicStatus_finalize(DDS_InconsistentTopicStatus *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_InconsistentTopicStatus_finalize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_InconsistentTopicStatus_equals(const DDS_InconsistentTopicStatus *left,
                                               const DDS_InconsistentTopicStatus *right) {
    // Two null pointers count as equal and a null never equals a record, so the counters below are
    // read only when both records exist.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return left->total_count == right->total_count && left->total_count_change == right->total_count_change
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Neither pointer is checked here, so callers must pass valid records.
void DDS_InconsistentTopicStatus_from_presentation_status(DDS_InconsistentTopicStatus *self,
                                                          const PRESInconsistentTopicStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
}

void DDS_InconsistentTopicStatus_to_presentation_status(const DDS_InconsistentTopicStatus *self,
                                                        PRESInconsistentTopicStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
}

}  // extern "C"
