// The replication filter: decides for a sample of a replicated writer
// whether the reader still needs it, from the last sequence number
// already delivered per source and the writer selected to provide it,
// with an optional SQL condition on top.  The configuration is the
// expression itself: the Base64 text of a serialized
// DDS_Filter_ReplicationFilter.
#include <cstring>

#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_replication_filter.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_base64.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

// What one content-filtered topic compiled: the decoded configuration,
// the SQL filter's table for the user part and its compiled program.
struct CompiledData {
    // Owned by this record and released with it; the user filter's text lives inside it.
    DDS_Filter_ReplicationFilter *replication;
    // A copy of the SQL filter's table whose filter_data points at the generator settings inside
    // the DDS_SyncFilter.
    DDS_ContentFilter sql;
    // Stays null when the configuration has no user filter; the evaluate functions therefore test
    // for the filter before using it.
    void *program;
};

DDS_Filter_ReplicationFilter *newSample() { return DDS_Filter_ReplicationFilterPluginSupport_create_data(); }

void releaseCompiled(CompiledData *data) {
    if (data == nullptr) return;
    // The program is finalized by the SQL filter before the configuration goes. A null program
    // means there was no SQL part, and that call is skipped.
    if (data->program != nullptr) DDS_SqlFilter_finalize(nullptr, data->program);
    data->program = nullptr;
    if (data->replication != nullptr) DDS_Filter_ReplicationFilterPluginSupport_destroy_data(data->replication);
    data->replication = nullptr;
    ZUVOsapiHeap_freeStructure(data);
}

bool hasUserFilter(const DDS_Filter_ReplicationFilter &r) {
    // Null and empty text both mean that the replication rules decide alone.
    return r.user_filter != nullptr && r.user_filter[0] != '\0';
}

bool sameGuid(const DDS_Filter_Guid &filterGuid, const DDS_GUID_t &guid) {
    // The two GUID types are unrelated structs compared as raw octets, and the size is taken from
    // the second. The assertion stops the build if their arrays ever differ in size.
    static_assert(sizeof(filterGuid.value) == sizeof(guid.value));
    return std::memcmp(filterGuid.value, guid.value, sizeof guid.value) == 0;
}

bool lower(const DDS_Filter_SeqNumber &a, const DDS_SequenceNumber_t &b) {
    // The low halves count only when the high halves are equal: (0, 4294967295) is lower than (1,
    // 0). Equal numbers are not lower, so a number that was already delivered does not pass again.
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

const DDS_Filter_SourceComponent &componentAt(const DDS_Filter_ReplicationFilter &r, DDS_Long i) {
    // Gives a reference into the sequence, not a copy. The index must be below the sequence's
    // length, since the result is dereferenced unchecked.
    return *DDS_Filter_SourceComponentSeq_get_reference(&r.source_components, i);
}

// A sample written by the replicated writer itself: it passes unless the
// filter knows that source and has already delivered its number.
bool passesFromVirtualWriter(const DDS_Filter_ReplicationFilter &r, const DDS_SampleIdentity_t &id) {
    bool known = false;
    const DDS_Long n = DDS_Filter_SourceComponentSeq_get_length(&r.source_components);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Filter_SourceComponent &c = componentAt(r, i);
        if (!sameGuid(c.source_virtual_guid, id.writer_guid)) continue;
        // With a last number of 10, sample 11 passes here, while sample 10 only marks the source
        // as known. The loop goes on because a later entry for the same source may hold a lower
        // number.
        if (lower(c.last_published_virtual_sn, id.sequence_number)) return true;
        known = true;
    }
    // Reached when no entry let the sample pass. A source without any entry has nothing recorded
    // as delivered, so its sample is let through.
    return !known;
}

// A sample relayed by a provider: it passes only from the provider
// selected for its source, and only when not yet delivered.
bool passesFromProvider(const DDS_Filter_ReplicationFilter &r, const DDS_FilterSampleInfo &info) {
    const DDS_Long n = DDS_Filter_SourceComponentSeq_get_length(&r.source_components);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Filter_SourceComponent &c = componentAt(r, i);
        // All three conditions must hold in one and the same entry; a provider selected for one
        // source does not qualify for another. Unlike a sample straight from its writer, one from
        // an unlisted source is refused.
        if (sameGuid(c.selected_remote_provider, info.related_source_guid) &&
            sameGuid(c.source_virtual_guid, info.sample_identity.writer_guid) &&
            lower(c.last_published_virtual_sn, info.sample_identity.sequence_number)) {
            return true;
        }
    }
    return false;
}

bool passesReplication(const DDS_Filter_ReplicationFilter &r, const DDS_FilterSampleInfo &info) {
    // Samples whose source is the filter's own GUID are refused before anything else, whatever
    // their sequence number.
    if (sameGuid(r.self_guid, info.source_guid)) return false;
    // An unknown related source means that no provider relayed the sample, and the rule for the
    // writer's own samples applies.
    if (DDS_GUID_equals(&info.related_source_guid, &DDS_GUID_UNKNOWN)) {
        return passesFromVirtualWriter(r, info.sample_identity);
    }
    return passesFromProvider(r, info);
}

// Serves both as the fallback when the participant's settings cannot be read and as the reset when
// the filter is finalized or deleted.
void resetGeneratorQos(DDS_SyncFilter *self) { self->generator_qos = DDS_SQLFILTER_QOS_DEFAULT; }

// A new compiled-data record with an empty configuration, or null.
CompiledData *newCompiledData(DDS_SyncFilter *filter) {
    static const char *const METHOD = "DDS_SyncFilter_compile";
    CompiledData *data = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&data), sizeof(CompiledData), -1, 0, 0,
                                               "DDS_SyncFilter_compile", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "DDS_SyncFilterCompiledData")) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s",
                                 "DDS_SyncFilterCompiledData object");
        return nullptr;
    }
    data->replication = newSample();
    if (data->replication == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s",
                                 "DDS_Filter_ReplicationFilter object");
        releaseCompiled(data);
        return nullptr;
    }
    data->sql = DDS_SQL_FILTER;
    // The record refers to settings stored in the filter object, so the filter has to outlive what
    // it compiled.
    data->sql.filter_data = &filter->generator_qos;
    data->program = nullptr;
    return data;
}

// Serializes the filter into a new heap buffer of *length octets.
char *serialized(const DDS_Filter_ReplicationFilter *filter, DDS_UnsignedLong *length) {
    static const char *const METHOD = "DDS_SyncFilter_encodeReplicationFilter";
    *length = 0;
    // The first call has no buffer and only fills in the length, which then sizes the allocation.
    if (!DDS_Filter_ReplicationFilterPlugin_serialize_to_cdr_buffer(nullptr, length, filter)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE, "%s",
                                 "obtain serialized DDS_Filter_ReplicationFilter length.");
        return nullptr;
    }
    char *buffer = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&buffer), *length, 8, 0, 0, METHOD,
                                               ZUV_OSAPI_HEAP_KIND_MEMORY, "unsigned char")) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s",
                                 "buffer for CDR serialization (DDS_Filter_ReplicationFilter); ");
        return nullptr;
    }
    // The same length now tells the serializer how much room there is, and afterwards holds what
    // it reports back.
    if (!DDS_Filter_ReplicationFilterPlugin_serialize_to_cdr_buffer(buffer, length, filter)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE, "%s",
                                 "DDS_Filter_ReplicationFilter sample.");
        // The buffer is released here, so a caller has something to free only when the result is
        // not null.
        ZUVOsapiHeap_freeMemoryInternal(buffer, 0, METHOD, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
        return nullptr;
    }
    return buffer;
}

}  // namespace

extern "C" {

// The entries are positional: compile, evaluate and finalize are provided, the rest stay null. No
// filter object is attached, and compile refuses to work without one, so the table becomes usable
// only as the copy made in DDS_SyncFilter_initialize.
const DDS_ContentFilter SYNC_FILTER_DEFAULT = {DDS_SyncFilter_compile,
                                               nullptr,
                                               DDS_SyncFilter_evaluate,
                                               nullptr,
                                               DDS_SyncFilter_filterFinalize,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr};

// Produces the text that DDS_SyncFilter_decodeReplicationFilter reads back: the filter is
// serialized to CDR and the octets are encoded as Base64. The caller owns the returned text; null
// means failure.
char *DDS_SyncFilter_encodeReplicationFilter(const DDS_Filter_ReplicationFilter *filter) {
    static const char *const METHOD = "DDS_SyncFilter_encodeReplicationFilter";
    if (filter == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "filter");
        return nullptr;
    }
    DDS_UnsignedLong length = 0;
    char *buffer = serialized(filter, &length);
    if (buffer == nullptr) return nullptr;
    char *text = ZUVOsapiUtility_base64Encode(buffer, length, 0);
    if (text == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ENCODE_TEMPLATE, "%s",
                                 "replication filter as base64 string.");
    }
    // The CDR buffer is no longer needed whether or not the encoding succeeded, so both outcomes
    // pass through here and a failed one returns the null text.
    ZUVOsapiHeap_freeMemoryInternal(buffer, 0, METHOD, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    return text;
}

// Reverses the encoding in two steps, Base64 to octets and octets to sample. The destination must
// already be an initialized sample, as newCompiledData provides for compile.
DDS_Boolean DDS_SyncFilter_decodeReplicationFilter(DDS_Filter_ReplicationFilter *destination, const char *expression) {
    static const char *const METHOD = "DDS_SyncFilter_decodeReplicationFilter";
    unsigned char *buffer = nullptr;
    uint32_t length = 0;
    // Null arguments are tested ahead of the decoder in the same condition, so they never reach it
    // and are logged like a bad Base64 text.
    if (destination == nullptr || expression == nullptr ||
        !ZUVOsapiUtility_base64DecodeChars(&buffer, &length, expression)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_DECODE_TEMPLATE, "%s",
                                 "expression Base64 string");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_Boolean ok = DDS_Filter_ReplicationFilterPlugin_deserialize_from_cdr_buffer(
        destination, reinterpret_cast<const char *>(buffer), length);
    if (!ok) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_DESERIALIZE_TEMPLATE, "%s",
                                 "expression from CDR buffer");
    }
    // The decoded octets are freed on success and on failure alike. After a failure the
    // destination should not be used; compile throws its record away.
    ZUVOsapiHeap_freeString(buffer);
    return ok;
}

DDS_Boolean DDS_SyncFilter_initialize(DDS_SyncFilter *self, DDS_DomainParticipant *participant,
                                      const DDS_DomainParticipantQos *qos, REDAWorker *worker) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->filter = SYNC_FILTER_DEFAULT;
    // The table hands this pointer back to the callbacks, so the object must stay at its address
    // once initialized. A plain copy would still point at the first object.
    self->filter.filter_data = self;
    // The user part compiles with the participant's SQL settings; settings
    // that cannot be read leave the SQL filter's defaults.
    if (!DDS_DomainParticipant_initializeSqlGeneratorQos(&self->generator_qos, participant, qos, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_SyncFilter_initialize", ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "SQL filter generator QoS");
        resetGeneratorQos(self);
    }
    // Unreadable settings have been replaced by defaults and do not count as a failure, so the
    // result is true on every path.
    return DDS_BOOLEAN_TRUE;
}

DDS_SyncFilter *DDS_SyncFilter_new(DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *qos,
                                   REDAWorker *worker) {
    DDS_SyncFilter *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_SyncFilter)) return nullptr;
    // The result can be ignored because initialization reports success in all cases. Null from
    // this function therefore means that the allocation failed.
    DDS_SyncFilter_initialize(self, participant, qos, worker);
    return self;
}

// Frees an object made by DDS_SyncFilter_new. Compiled records are not tracked in it and have to
// be released beforehand through one of the finalize functions.
void DDS_SyncFilter_delete(DDS_SyncFilter *self) {
    if (self == nullptr) return;
    resetGeneratorQos(self);
    ZUVOsapiHeap_freeStructure(self);
}

// Releases one compiled record and puts the settings back to their defaults, but leaves the filter
// object allocated. Either argument may be null.
void DDS_SyncFilter_finalize(DDS_SyncFilter *self, void *compile_data) {
    releaseCompiled(static_cast<CompiledData *>(compile_data));
    if (self != nullptr) resetGeneratorQos(self);
}

// Builds a complete new record from the expression: decode the configuration, then compile the SQL
// text found inside it, if there is one. The result is published only at the end, so a caller sees
// either a finished record or null.
DDS_ReturnCode_t DDS_SyncFilter_compile(void *filter_data, void **new_compile_data, const char *expression,
                                        const DDS_StringSeq *parameters, const DDS_TypeCode *type_code,
                                        const char *type_class_name, void *old_compile_data) {
    static const char *const METHOD = "DDS_SyncFilter_compile";
    if (new_compile_data == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    *new_compile_data = nullptr;
    auto *filter = static_cast<DDS_SyncFilter *>(filter_data);
    // A missing filter object and a failed allocation end the same way, with a null record and a
    // general error.
    CompiledData *data = filter != nullptr ? newCompiledData(filter) : nullptr;
    if (data == nullptr) return DDS_RETCODE_ERROR;
    if (!DDS_SyncFilter_decodeReplicationFilter(data->replication, expression)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "%s",
                                 "expression into synchronization data");
        releaseCompiled(data);
        return DDS_RETCODE_ERROR;
    }
    // Parameters and type information matter only to the SQL part; without a user filter they are
    // not looked at.
    if (hasUserFilter(*data->replication)) {
        // Null is passed as the old program because the new record has none to replace. The
        // previous program stays inside old_compile_data.
        const DDS_ReturnCode_t rc =
            DDS_SqlFilter_compile(&filter->generator_qos, &data->program, data->replication->user_filter, parameters,
                                  type_code, type_class_name, nullptr);
        if (rc != DDS_RETCODE_OK) {
            // The message quotes text owned by the record, so it must be logged before the record
            // is released.
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILURE_TEMPLATE,
                                     "cannot compile user SQL filter expression: %s", data->replication->user_filter);
            releaseCompiled(data);
            return rc;
        }
    }
    // The previous compile goes only now: a failed update keeps it.
    releaseCompiled(static_cast<CompiledData *>(old_compile_data));
    *new_compile_data = data;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_SyncFilter_evaluate(void *, void *compile_data, const void *sample,
                                    const DDS_FilterSampleInfo *meta_data) {
    const auto *data = static_cast<const CompiledData *>(compile_data);
    // Missing data refuses the sample instead of letting it through. The replication rules run
    // first: they need only the sample's identity, and a sample they refuse never costs an SQL
    // evaluation.
    if (data == nullptr || meta_data == nullptr || !passesReplication(*data->replication, *meta_data)) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!hasUserFilter(*data->replication)) return DDS_BOOLEAN_TRUE;
    // A user filter is present, so compile has stored a program; a record whose SQL text failed to
    // compile was never handed out.
    return DDS_SqlFilter_evaluate(nullptr, data->program, sample, meta_data);
}

DDS_Boolean DDS_SyncFilter_evaluateOnSerialized(void *filter_data, void *compile_data, const void *serialized_sample,
                                                const DDS_FilterSampleInfo *meta_data) {
    // The same decision as in DDS_SyncFilter_evaluate; only the SQL part differs, as it works on
    // the serialized sample.
    const auto *data = static_cast<const CompiledData *>(compile_data);
    if (data == nullptr || meta_data == nullptr || !passesReplication(*data->replication, *meta_data)) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!hasUserFilter(*data->replication)) return DDS_BOOLEAN_TRUE;
    auto *filter = static_cast<DDS_SyncFilter *>(filter_data);
    // The SQL filter gets the generator settings as its own filter data, as it did when compiling.
    // Without a filter object it gets null.
    return DDS_SqlFilter_evaluateOnSerialized(filter != nullptr ? &filter->generator_qos : nullptr, data->program,
                                              serialized_sample, meta_data);
}

// Unlike DDS_SyncFilter_finalize this leaves the generator settings alone, because other topics
// compiled with the same filter object may still need them.
void DDS_SyncFilter_filterFinalize(void *, void *compile_data) {
    releaseCompiled(static_cast<CompiledData *>(compile_data));
}

// Answers 0 to each query and looks at none of its arguments.
DDS_Long DDS_SyncFilter_query(void *, void *, DDS_Long) { return 0; }

}  // extern "C"
