// Evaluating a compiled SQL filter on a serialized sample: the sample is
// rebuilt in the filter's own representation (its sample buffer, whose
// strings and sequences are reused from one sample to the next) and then
// evaluated; filters that read only the sample information skip that.
#include "dds_c/dds_c_sqlfilter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/pres_content_filter.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const METHOD = "DDS_SqlFilter_evaluateOnSerialized";

bool rebuild(DDS_SqlTypeSupport *support, const PRESSerializedSampleData *data) {
    if (support->programs == nullptr || support->sample == nullptr) return false;
    if (data->length > support->max_total_size && support->max_total_size != SQL_HEAP_MAX) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                         "sample exceeds maximum total length");
        return false;
    }
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, const_cast<char *>(reinterpret_cast<const char *>(data->data)), data->length);
    ZUVXCdrInterpreterEndpointData ep{};
    ep.programs = &support->programs->programs;
    ep.settings[0] = support->interpreter_settings[0];
    ep.settings[1] = support->interpreter_settings[1];
    return PRESTypePlugin_interpretedDeserialize(&ep, support->sample, &stream, ZUV_TRUE, ZUV_TRUE, nullptr) != 0;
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
