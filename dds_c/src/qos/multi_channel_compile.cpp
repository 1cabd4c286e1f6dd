// A writer's multicast channels compiled into the core's locator-filter
// policy: by the SQL filter (the default and the string-match name), by
// the priority filter, or by a filter registered with the participant;
// and the adapters through which the core evaluates the compiled
// channels.
#include <cstring>

#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_sqlfilter.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qos/multi_channel_core.h"
#include "qos/policy_convention.h"

namespace {

// Turns the core's sample info into the form the DDS filters take. The result starts from the
// defaults, so a null info still gives the filter a fully set structure.
DDS_FilterSampleInfo filterInfoOf(const PRESFilterSampleInfo *info) {
    DDS_FilterSampleInfo meta = DDS_FILTERSAMPLEINFO_DEFAULT;
    if (info != nullptr) DDS_FilterSampleInfo_from_pres_filter_sample_info(&meta, info);
    return meta;
}

enum class FilterKind { Sql, Priority, Registered };

// The null test comes first because strcmp must not receive a null pointer. A name that is not
// built in is not rejected here: it becomes Registered, and chooseFilter reports it if the
// participant's lookup fails.
FilterKind kindOf(const char *name) {
    if (name == nullptr || std::strcmp(name, DDS_SQLFILTER_NAME) == 0 ||
        std::strcmp(name, DDS_STRINGMATCHFILTER_NAME) == 0) {
        return FilterKind::Sql;
    }
    return std::strcmp(name, DDS_PRIFILTER_NAME) == 0 ? FilterKind::Priority : FilterKind::Registered;
}

// What compiles one channel's expression: the filter and how to call it.
struct ChannelCompiler {
    FilterKind kind = FilterKind::Sql;
    DDS_SqlFilterGeneratorQos sqlQos = DDS_SQLFILTER_QOS_DEFAULT;
    // Filled by chooseFilter only for the Registered kind. It is held by value, so compileChannel
    // can call its compile and query operations without another lookup.
    PRESContentFilterType registered{};
    const ZUVCdrTypeCode *typeCode = nullptr;
    // Read only when a registered filter compiles; the two built-in compilers are given the type
    // code alone.
    const char *typeName = nullptr;
};

// Installs the chosen filter's operations; false when a registered one is
// not found (logged).
bool chooseFilter(DDS_DomainParticipant *participant, const char *name, ChannelCompiler *compiler,
                  PRESLocatorFilterPolicy *policy, REDAWorker *worker) {
    compiler->kind = kindOf(name);
    switch (compiler->kind) {
        case FilterKind::Sql:
            // The SQL evaluation adapters ignore filterData and pass null on themselves. The query
            // operation is also left as the caller cleared it, since compileChannel calls the SQL
            // query directly.
            policy->filterData = nullptr;
            policy->evaluate = &DDS_MultiChannelFilter_SQL_evaluate_wrapperI;
            policy->evaluateOnSerialized = &DDS_MultiChannelFilter_SQL_evaluate_on_serialize_wrapperI;
            policy->finalize = &DDS_MultiChannelFilter_SQL_finalize_wrapperI;
            policy->kind = 1;
            return true;
        case FilterKind::Priority:
            policy->filterData = nullptr;
            policy->evaluate = &DDS_MultiChannelFilter_PRI_evaluate_wrapperI;
            // The priority filter uses one adapter for both forms of sample, while the SQL filter
            // has a separate one for serialized data.
            policy->evaluateOnSerialized = &DDS_MultiChannelFilter_PRI_evaluate_wrapperI;
            policy->finalize = &DDS_MultiChannelFilter_PRI_finalize_wrapperI;
            policy->kind = 0;
            return true;
        case FilterKind::Registered: break;
    }
    // Only a registered filter gets here, because both built-in cases have returned. A participant
    // without a core participant is treated like an unknown name.
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr || !PRESParticipant_lookupContentFilterType(core, name, &compiler->registered, worker)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_ss, "specified locator filter not found ", name);
        return false;
    }
    const PRESContentFilterType &t = compiler->registered;
    policy->filterData = t.filterData;
    policy->evaluate = t.evaluate;
    // A filter without a serialized form of evaluation is called through its ordinary one, so the
    // core finds an operation in both slots whenever evaluate is set.
    policy->evaluateOnSerialized = t.evaluateOnSerialized != nullptr ? t.evaluateOnSerialized : t.evaluate;
    policy->query = t.query;
    policy->finalize = t.finalize;
    policy->kind = 0;
    return true;
}

// Compiles one non-empty expression into the channel's entry; false on a
// failure (logged).
bool compileChannel(const ChannelCompiler &c, const char *expression, PRESLocatorFilterChannel *entry) {
    // Channel expressions carry no parameters, so the built-in compilers get this empty sequence
    // and a registered one gets a null list with a count of 0.
    const DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
    const auto *typeCode = reinterpret_cast<const DDS_TypeCode *>(c.typeCode);
    // Starts as an error, so success has to be set explicitly by one of the cases below.
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    switch (c.kind) {
        case FilterKind::Sql:
            rc = DDS_SqlFilter_compile(const_cast<DDS_SqlFilterGeneratorQos *>(&c.sqlQos), &entry->compiled, expression,
                                       &none, typeCode, nullptr, nullptr);
            // The query needs a compiled filter to work on, so it is guarded by the pointer rather
            // than by the return code.
            if (entry->compiled != nullptr) entry->queryResult = DDS_SqlFilter_query(nullptr, entry->compiled);
            break;
        case FilterKind::Priority:
            rc = DDS_PriFilter_compile(nullptr, &entry->compiled, expression, &none, typeCode, nullptr, nullptr);
            // Marks the entry as the priority filter's product, which the entry's compiled pointer
            // alone does not tell.
            entry->compiledByPriority = 1;
            break;
        case FilterKind::Registered: {
            // Starts as failed, so a registered compile function that never writes the status
            // counts as a failure.
            int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
            entry->compiled = c.registered.compile(nullptr, c.registered.filterData, expression, nullptr, 0, c.typeCode,
                                                   c.typeName, nullptr, &status);
            rc = status == PRES_CONTENT_FILTER_COMPILE_OK ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
            if (rc == DDS_RETCODE_OK && c.registered.query != nullptr) {
                entry->queryResult = c.registered.query(nullptr, c.registered.filterData, entry->compiled, 0);
            }
            break;
        }
    }
    // A built-in filter must return a compiled object as well as success. A registered filter may
    // report success with a null object, and finalization later skips that entry.
    if (rc == DDS_RETCODE_OK && (entry->compiled != nullptr || c.kind == FilterKind::Registered)) return true;
    QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "compilation failure");
    return false;
}

}  // namespace

extern "C" {

// Clears policy, allocates its channel array, picks one filter for all channels and then compiles
// them in order. The old contents of policy are overwritten, not released, so an earlier result
// must first go through DDS_MultiChannelQosPolicy_finalize_compiledI. That function must also be
// called after a failure, since the array may already be allocated.
DDS_ReturnCode_t DDS_MultiChannelQosPolicy_compile(DDS_DomainParticipant *participant, DDS_TopicDescription *topic,
                                                   const PRESTypePlugin *type_plugin,
                                                   const DDS_MultiChannelQosPolicy *self,
                                                   PRESLocatorFilterPolicy *policy, REDAWorker *worker) {
    if (participant == nullptr || topic == nullptr || type_plugin == nullptr || self == nullptr || policy == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "bad parameter");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *policy = PRESLocatorFilterPolicy{};
    auto *channels = const_cast<DDS_ChannelSettingsSeq *>(&self->channels);
    const DDS_Long length = DDS_ChannelSettingsSeq_get_length(channels);
    // Returns before the filter name is looked at, so a policy without channels succeeds even if
    // it names an unknown filter.
    if (length == 0) return DDS_RETCODE_OK;
    const DDS_Long maximum = DDS_ChannelSettingsSeq_get_maximum(channels);
    if (!ZUVOsapiHeap_allocateArray(&policy->channels, maximum, struct PRESLocatorFilterChannel)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
        return DDS_RETCODE_ERROR;
    }
    // Zeroed entries have a null compiled pointer, which is how finalization tells that there is
    // nothing to release in them.
    std::memset(policy->channels, 0, sizeof(PRESLocatorFilterChannel) * size_t(maximum));
    policy->maximum = uint32_t(maximum);
    ChannelCompiler compiler;
    compiler.typeCode = type_plugin->typeCode;
    compiler.typeName = DDS_TopicDescription_get_type_name(topic);
    // A failure here leaves length at 0 with the array allocated, so finalization frees the array
    // and visits no entry.
    if (!chooseFilter(participant, self->filter_name, &compiler, policy, worker)) return DDS_RETCODE_ERROR;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_ChannelSettings_t *channel = DDS_ChannelSettingsSeq_get_reference(channels, i);
        if (channel == nullptr || channel->filter_expression == nullptr) {
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "missing filter_expression");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        PRESLocatorFilterChannel *entry = &policy->channels[i];
        // Raised before compiling, so that finalization also covers an entry whose compilation
        // fails after producing an object. If the third channel fails, i is 2 and length is 3, and
        // entries 0 to 2 are visited.
        policy->length = uint32_t(i + 1);
        // An empty expression skips the compiler: the entry is only flagged, and its compiled
        // pointer stays null.
        if (channel->filter_expression[0] == '\0') {
            entry->passesAll = 1;
        } else if (!compileChannel(compiler, channel->filter_expression, entry)) {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

void DDS_MultiChannelQosPolicy_finalize_compiledI(PRESLocatorFilterPolicy *policy) {
    if (policy == nullptr) return;
    // Goes by length, not maximum, because only entries the compile loop reached can hold a
    // compiled filter. The channels test covers a policy that never got an array.
    for (uint32_t i = 0; policy->channels != nullptr && i < policy->length; ++i) {
        PRESLocatorFilterChannel &entry = policy->channels[i];
        // The tests skip channels that pass everything, which hold no compiled object, and allow
        // for a registered filter without a finalize operation.
        if (entry.compiled != nullptr && policy->finalize != nullptr) {
            policy->finalize(nullptr, policy->filterData, entry.compiled);
        }
    }
    // The array goes last, since the loop above reads the compiled pointers from it. Clearing the
    // policy afterwards makes a second call harmless.
    if (policy->channels != nullptr) ZUVOsapiHeap_freeArray(policy->channels);
    *policy = PRESLocatorFilterPolicy{};
}

int DDS_MultiChannelFilter_SQL_evaluate_wrapperI(void *, void *, void *compiled, const void *sample,
                                                 const PRESFilterSampleInfo *info) {
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    // Reduces the filter's answer to exactly 1 or 0 for the core.
    return DDS_SqlFilter_evaluate(nullptr, compiled, sample, &meta) ? 1 : 0;
}

int DDS_MultiChannelFilter_SQL_evaluate_on_serialize_wrapperI(void *, void *, void *compiled, const void *sample,
                                                              const PRESFilterSampleInfo *info) {
    // Same path as the plain SQL adapter, but the sample is still serialized, so the filter's
    // serialized entry point must be used.
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    return DDS_SqlFilter_evaluateOnSerialized(nullptr, compiled, sample, &meta) ? 1 : 0;
}

// Drops the core's first argument, which the filter's own finalize does not take. filter_data is
// the null that chooseFilter installed.
void DDS_MultiChannelFilter_SQL_finalize_wrapperI(void *, void *filter_data, void *compiled) {
    DDS_SqlFilter_finalize(filter_data, compiled);
}

int DDS_MultiChannelFilter_PRI_evaluate_wrapperI(void *, void *filter_data, void *compiled, const void *sample,
                                                 const PRESFilterSampleInfo *info) {
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    // Unlike the SQL adapters, this one hands filter_data on; chooseFilter set it to null for this
    // filter.
    return DDS_PriFilter_evaluate(filter_data, compiled, sample, &meta) ? 1 : 0;
}

void DDS_MultiChannelFilter_PRI_finalize_wrapperI(void *, void *filter_data, void *compiled) {
    DDS_PriFilter_finalize(filter_data, compiled);
}

}  // extern "C"
