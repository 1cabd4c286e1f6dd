// Evaluating a compiled SQL filter on a serialized sample: the sample is
// rebuilt in the filter's own representation, in the type support's
// arena (reset before each sample, grown when a sample needs more, never
// beyond the most a sample of the type can need), and then evaluated;
// filters that read only the sample information skip that.
#include "dds_c/dds_c_sqlfilter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/pres_content_filter.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const EVALUATE_SERIALIZED_METHOD = "DDS_SqlFilter_evaluateOnSerialized";

void logTooLarge() {
    DDSLog_exception(SUBMODULE, EVALUATE_SERIALIZED_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                     "sample exceeds maximum total length");
}

// Whether the arena holds the sample buffer and nothing else (strings
// point into the serialized sample, so most samples take nothing more):
// setting the buffer to its initial values is then all the next sample
// needs.
bool onlySampleTaken(const DDS_SqlTypeSupport *support) {
    const REDABufferManager &arena = support->buffer_manager.manager;
    return support->initial_sample != nullptr && support->sample == arena.buffer &&
           arena.used == support->sample_size && arena.errorCount == 0;
}

// A fresh sample buffer at the start of an emptied arena, set to its
// initial values.
bool startSample(DDS_SqlTypeSupport *support) {
    if (onlySampleTaken(support)) return DDS_SqlTypeSupport_initialize_deserialize_sample(support);
    REDADynamicBufferManager_reset(&support->buffer_manager, ZUV_TRUE);
    support->sample = REDADynamicBufferManager_getBuffer(&support->buffer_manager, support->sample_size, 8);
    return support->sample != nullptr && DDS_SqlTypeSupport_initialize_deserialize_sample(support);
}

bool attempt(DDS_SqlTypeSupport *support, const PRESSerializedSampleData *data) {
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, const_cast<char *>(reinterpret_cast<const char *>(data->data)), data->length);
    return startSample(support) && DDS_SqlTypeSupport_deserialize(support, &stream, support->sample);
}

// Doubles the arena, up to the most a sample may need.
bool growArena(DDS_SqlTypeSupport *support) {
    uint32_t capacity = REDADynamicBufferManager_getCapacity(&support->buffer_manager);
    if (capacity >= support->max_total_size) return false;
    uint64_t wanted = capacity < 256 ? 256 : uint64_t(capacity) * 2;
    if (wanted > support->max_total_size) wanted = support->max_total_size;
    return REDADynamicBufferManager_ensureCapacity(&support->buffer_manager, uint32_t(wanted)) != 0;
}

bool rebuild(DDS_SqlTypeSupport *support, const PRESSerializedSampleData *data) {
    // A buffer grown for an exceptional sample goes back to its usual size.
    REDADynamicBufferManager_trim(&support->buffer_manager);
    for (;;) {
        if (attempt(support, data)) return true;
        // Only an arena too small for the sample is worth another try.
        if (REDABufferManager_getErrorCount(&support->buffer_manager.manager) == 0) return false;
        if (!growArena(support)) {
            logTooLarge();
            return false;
        }
    }
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SqlFilter_evaluateOnSerialized(void *filter_data, void *compiled_filter, const void *serialized_sample,
                                               const DDS_FilterSampleInfo *meta_data) {
    auto *program = static_cast<DDS_SqlFilterProgram *>(compiled_filter);
    const auto *data = static_cast<const PRESSerializedSampleData *>(serialized_sample);
    if (program == nullptr || data == nullptr) return DDS_BOOLEAN_FALSE;
    if (!program->guid_only && !rebuild(&program->type_support, data)) return DDS_BOOLEAN_FALSE;
    return DDS_SqlFilter_evaluate(filter_data, compiled_filter, program->type_support.sample, meta_data);
}

}  // extern "C"
