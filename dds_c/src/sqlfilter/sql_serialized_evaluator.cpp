// Evaluating a compiled SQL filter on a serialized sample: the sample is
// rebuilt in the filter's own representation, in the type support's
// arena (reset before each sample, doubled when a sample needs more,
// never beyond the most a sample of the type can need), and then
// evaluated; filters that read only the sample information skip that.
#include "dds_c/dds_c_sqlfilter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/pres_content_filter.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const GROW_METHOD = "DDS_SqlFilter_grow_deserialization_buffer";

// Whether the arena holds the sample buffer and nothing else (strings
// point into the serialized sample, so most samples take nothing more):
// setting the buffer to its initial values is then all the next sample
// needs.
bool onlySampleTaken(const DDS_SqlTypeSupport *support) {
    const REDABufferManager &arena = support->buffer_manager.manager;
    return support->initial_sample != nullptr && support->sample == arena.buffer &&
           arena.used == support->sample_size && arena.errorCount == 0;
}

// Doubles the arena (32 bytes when it has none), up to the most a sample
// may need; false (logged) when it cannot grow.
bool growArena(DDS_SqlTypeSupport *support) {
    const uint32_t capacity = REDADynamicBufferManager_getCapacity(&support->buffer_manager);
    if (capacity >= support->max_total_size) {
        DDSLog_exception(SUBMODULE, GROW_METHOD, ZUV_LOG_ANY_FAILURE_s, "sample exceeds maximum total length");
        return false;
    }
    uint64_t wanted = capacity == 0 ? 32 : uint64_t(capacity) * 2;
    if (wanted > support->max_total_size) wanted = support->max_total_size;
    if (!REDADynamicBufferManager_ensureCapacity(&support->buffer_manager, uint32_t(wanted))) {
        DDSLog_exception(SUBMODULE, GROW_METHOD, ZUV_LOG_ANY_FAILURE_s, "grow buffer");
        return false;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, GROW_METHOD, ZUV_LOG_ANY_s, "%s: new size is %u bytes\n",
                              GROW_METHOD, unsigned(wanted));
    return true;
}

}  // namespace

extern "C" {

int DDS_SqlFilter_attemptDeserialize(DDS_SqlFilterProgram *program, ZUVCdrStream *stream) {
    DDS_SqlTypeSupport *support = &program->type_support;
    if (!onlySampleTaken(support)) {
        REDADynamicBufferManager_reset(&support->buffer_manager, ZUV_TRUE);
        support->sample = REDADynamicBufferManager_getBuffer(&support->buffer_manager, support->sample_size, 8);
        if (support->sample == nullptr) return DDS_SQLFILTER_DESERIALIZE_NO_ROOM;
    }
    if (!DDS_SqlTypeSupport_initialize_deserialize_sample(support)) return DDS_SQLFILTER_DESERIALIZE_FAILED;
    if (DDS_SqlTypeSupport_deserialize(support, stream, support->sample)) return DDS_SQLFILTER_DESERIALIZE_OK;
    // Only an arena too small for the sample is worth another try.
    return REDABufferManager_getErrorCount(&support->buffer_manager.manager) != 0 ? DDS_SQLFILTER_DESERIALIZE_NO_ROOM
                                                                                  : DDS_SQLFILTER_DESERIALIZE_FAILED;
}

DDS_Boolean DDS_SqlFilter_deserialize(DDS_SqlFilterProgram *program, ZUVCdrStream *stream) {
    DDS_SqlTypeSupport *support = &program->type_support;
    // A buffer grown for an exceptional sample goes back to its usual size.
    REDADynamicBufferManager_trim(&support->buffer_manager);
    ZUVCdrStream start;
    ZUVCdrStream_saveState(stream, &start);
    for (;;) {
        const int result = DDS_SqlFilter_attemptDeserialize(program, stream);
        if (result == DDS_SQLFILTER_DESERIALIZE_OK) return DDS_BOOLEAN_TRUE;
        if (result != DDS_SQLFILTER_DESERIALIZE_NO_ROOM || !growArena(support)) return DDS_BOOLEAN_FALSE;
        ZUVCdrStream_restoreState(stream, &start);
    }
}

DDS_Boolean DDS_SqlFilter_evaluateOnSerialized(void *filter_data, void *compiled_filter, const void *serialized_sample,
                                               const DDS_FilterSampleInfo *meta_data) {
    static const char *const METHOD = "DDS_SqlFilter_evaluateOnSerialized";
    auto *program = static_cast<DDS_SqlFilterProgram *>(compiled_filter);
    const auto *data = static_cast<const PRESSerializedSampleData *>(serialized_sample);
    // A filter compiled without filter-side type support cannot read a
    // serialized sample.
    if (program == nullptr || data == nullptr || program->type_support.plugin == nullptr) return DDS_BOOLEAN_FALSE;
    if (program->guid_only) {
        // The sample information is all the filter reads.
        program->type_support.sample = nullptr;
        return DDS_SqlFilter_evaluate(filter_data, compiled_filter, nullptr, meta_data);
    }
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, const_cast<char *>(reinterpret_cast<const char *>(data->data)), data->length);
    ZUVCdrStream start;
    ZUVCdrStream_saveState(&stream, &start);
    if (!DDS_SqlFilter_deserialize(program, &stream)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    ZUVCdrStream_restoreState(&stream, &start);
    return DDS_SqlFilter_evaluate(filter_data, compiled_filter, program->type_support.sample, meta_data);
}

}  // extern "C"
