// Query conditions of a core reader: read conditions whose samples must
// also pass an expression compiled by one of the participant's content
// filters against the reader's type.
//
// Locks: a condition's filter mutex guards its expression, parameters and
// compiled data and is held while a sample is evaluated; it is taken
// after the reader's lock and its conditions mutex, never before them.
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "pres/read_condition.h"

namespace zuv::pres {

// One query condition's filter. newFilter fills the class record, type code and type support
// before the condition joins its reader, and they stay fixed afterwards, so they are read without
// the mutex. queryAccepts then evaluates samples with the compiled data, which setQueryParameters
// may replace.
struct QueryFilter {
    PRESContentFilterType type{};
    const ZUVCdrTypeCode *typeCode = nullptr;
    TypeSupport support;
    void *scratch = nullptr;  // the sample a native filter reads

    std::mutex mutex;  // guards what follows, and evaluation
    std::string expression;
    std::vector<std::string> parameters;
    // Must change together with parameters: a pointer kept after its string is gone would dangle.
    std::vector<const char *> pointers;  // into parameters
    // Null until the first successful compile; afterwards it is handed back to the filter at each
    // recompile and to finalize at the end.
    void *compileData = nullptr;

    QueryFilter() = default;
    // A copy would release the compiled data and the scratch sample twice, and its pointers would
    // lead into the other object's strings.
    QueryFilter(const QueryFilter &) = delete;
    QueryFilter &operator=(const QueryFilter &) = delete;
    ~QueryFilter() {
        // A condition whose first compile failed has no compiled data, and a filter class may come
        // without finalize; both cases skip the call.
        if (compileData != nullptr && type.finalize != nullptr) type.finalize(nullptr, type.filterData, compileData);
        if (scratch != nullptr) support.destroySample(support.context, scratch);
    }
};

// Defined here because the deletion has to see the complete QueryFilter to run its destructor.
void QueryFilterDeleter::operator()(QueryFilter *filter) const { delete filter; }

namespace {

// Copies of the caller's parameters, with their pointers (throws
// std::bad_alloc; false for a null parameter).
bool copyParameters(const char *const *given, int32_t count, std::vector<std::string> *texts,
                    std::vector<const char *> *pointers) {
    // Both callers have refused a negative count by now; cast to size_t, it would ask for an
    // enormous reservation.
    texts->reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        if (given[i] == nullptr) return false;
        texts->emplace_back(given[i]);
    }
    pointers->reserve(size_t(count));
    // A second pass, once all strings are in place: a vector that grows may move its strings, and
    // a short string can keep its characters inside itself, so earlier pointers would go stale.
    for (const std::string &t : *texts) pointers->push_back(t.c_str());
    return true;
}

// Under the filter mutex: compiles the expression with the parameters,
// replacing the compiled data on success (the filter reuses or releases
// the old); the compile status.
int compile(QueryFilter *f, const std::vector<const char *> &pointers) {
    // Starts as failed, so a filter that returns without setting the status is not taken for a
    // success.
    int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    void *compiled = f->type.compile(nullptr, f->type.filterData, f->expression.c_str(),
                                     pointers.empty() ? nullptr : pointers.data(), int32_t(pointers.size()),
                                     f->typeCode, nullptr, f->compileData, &status);
    // On failure the former compiled data stays in the filter, so a condition that already worked
    // goes on with its former parameters.
    if (status == PRES_CONTENT_FILTER_COMPILE_OK) f->compileData = compiled;
    return status;
}

int compileReason(int status) {
    return status == PRES_CONTENT_FILTER_COMPILE_BAD_PARAMETER ? ZUV_RESULT_BAD_PARAMETER : ZUV_RESULT_ERROR;
}

void octetIdentity(PRESOctetSampleIdentity *o, const PRESOctetGuid &guid, const REDASequenceNumber &sn) {
    o->writerGuid = guid;
    o->sequenceNumber = sn;
}

PRESFilterSampleInfo filterInfoOf(const PRESSampleInfo &i) {
    // Value-initialized, so the fields not copied below do not hold stray values.
    PRESFilterSampleInfo info{};
    octetIdentity(&info.relatedSampleIdentity, i.relatedIdentityGuid, i.relatedIdentitySequenceNumber);
    info.relatedSourceGuid = i.relatedSourceGuid;
    info.relatedReaderGuid = i.relatedReaderGuid;
    octetIdentity(&info.sampleIdentity, i.sampleIdentityGuid, i.sampleIdentitySequenceNumber);
    info.sourceGuid = i.sourceGuid;
    info.priority = i.extension.priority;
    return info;
}

// The filter of a new condition: the class's record, the reader's type,
// the expression and parameters compiled.  Null with the reason.
QueryFilter *newFilter(PRESPsReader *reader, const char *expression, const char *const *parameters, int32_t count,
                       const char *filterName, REDAWorker *worker, int *reason) {
    // Held by a unique_ptr so that each early return below frees the half-built filter; release
    // hands it to the caller once it has compiled.
    auto f = std::unique_ptr<QueryFilter>(new (std::nothrow) QueryFilter());
    *reason = ZUV_RESULT_OUT_OF_RESOURCES;
    if (f == nullptr) return nullptr;
    if (!PRESParticipant_lookupContentFilterType(reader->participant, filterName, &f->type, worker)) {
        *reason = ZUV_RESULT_NOT_FOUND;
        return nullptr;
    }
    // A reader without a topic or type gives a null type code, which goes to the filter's compile
    // as it is.
    f->typeCode =
        reader->topic != nullptr && reader->topic->type != nullptr ? reader->topic->type->record.typeCode : nullptr;
    if (reader->type != nullptr) f->support = reader->type->support();
    try {
        f->expression = expression;
        if (!copyParameters(parameters, count, &f->parameters, &f->pointers)) {
            *reason = ZUV_RESULT_BAD_PARAMETER;
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        // The reason still holds the out-of-resources code set at the start, which is the right
        // one for a failed allocation.
        return nullptr;
    }
    // No lock is taken, since no other thread can reach the filter before newFilter returns it.
    const int status = compile(f.get(), f->pointers);
    if (status != PRES_CONTENT_FILTER_COMPILE_OK) {
        *reason = compileReason(status);
        return nullptr;
    }
    return f.release();
}

QueryFilter *queryOf(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    // The kind is checked first, so read and index conditions give null here just as unknown ones
    // do. The pointer is borrowed and lasts as long as the condition.
    return c != nullptr && c->kind == PRES_CONDITION_KIND_QUERY ? c->query.get() : nullptr;
}

// Under the filter mutex: the native sample the serialized one holds.
void *nativeOf(QueryFilter *f, const SerializedSample &sample) {
    // Created at the first sample that needs it and reused after that. Filters that evaluate
    // serialized samples do not come here, so they do not pay for it.
    if (f->scratch == nullptr) {
        if (f->support.createSample == nullptr) return nullptr;
        f->scratch = f->support.createSample(f->support.context);
        if (f->scratch == nullptr) return nullptr;
    }
    // A sample that cannot be deserialized gives null, which queryAccepts turns into a rejection.
    return f->support.deserialize(f->support.context, f->scratch, sample.data(), sample.size) ? f->scratch : nullptr;
}

}  // namespace

bool queryAccepts(void *context, const PRESSampleInfo &info, const SerializedSample &sample) {
    QueryFilter *f = static_cast<ReadCondition *>(context)->query.get();
    const PRESFilterSampleInfo filterInfo = filterInfoOf(info);
    // Held through the evaluation: it keeps the compiled data from being replaced in mid-use, and
    // it keeps two evaluations from sharing the one scratch sample.
    std::lock_guard<std::mutex> lock(f->mutex);
    // The serialized form is preferred when the filter offers it, as it saves deserializing each
    // sample.
    if (f->type.evaluateOnSerialized != nullptr) {
        const PRESSerializedSampleData data{sample.data(), sample.size};
        return f->type.evaluateOnSerialized(nullptr, f->type.filterData, f->compileData, &data, &filterInfo) != 0;
    }
    void *native = nativeOf(f, sample);
    return native != nullptr && f->type.evaluate(nullptr, f->type.filterData, f->compileData, native, &filterInfo) != 0;
}

}  // namespace zuv::pres

using namespace zuv::pres;

extern "C" {

PRESCondition *PRESPsReader_createQueryCondition(PRESPsReader *self, uint32_t sampleStates, uint32_t viewStates,
                                                 uint32_t instanceStates, uint32_t streamKinds, const char *expression,
                                                 const char *const *parameters, int32_t parameterCount,
                                                 const char *filterName, REDAWorker *worker) {
    // A null parameter array is accepted with a count of 0 and refused with a positive one. A
    // refusal is a plain null: this function passes no reason on.
    if (self == nullptr || expression == nullptr || filterName == nullptr || parameterCount < 0 ||
        (parameterCount > 0 && parameters == nullptr)) {
        return nullptr;
    }
    int reason = ZUV_RESULT_OK;
    std::unique_ptr<QueryFilter, QueryFilterDeleter> filter(
        newFilter(self, expression, parameters, parameterCount, filterName, worker, &reason));
    if (filter == nullptr) return nullptr;
    // Value-initialized because the result of the property call below is ignored.
    PRESServiceProperty service{};
    (void)PRESPsService_getProperty(PRESParticipant_getService(self->participant), &service);
    ConditionShape shape;
    shape.kind = PRES_CONDITION_KIND_QUERY;
    shape.sampleStates = sampleStates;
    shape.viewStates = viewStates;
    shape.instanceStates = instanceStates;
    shape.streamKinds = streamKinds;
    shape.userObjectSize = service.queryConditionUserObjectSize;
    shape.userObjectAlignment = service.queryConditionUserObjectAlignment;
    shape.userObjectName = "PRESQueryConditionUserObject";
    ReadCondition *c = newCondition(self, shape);
    if (c == nullptr) return nullptr;
    // The filter must be in place before joinReader: from then on a cache change may run
    // queryAccepts, which uses the query without a null check.
    c->query = std::move(filter);
    // When joinReader fails it has already freed the condition and with it the filter, so c must
    // not be touched again.
    return joinReader(c) ? c->condition : nullptr;
}

const char *PRESPsQueryCondition_getQueryExpression(const PRESCondition *condition, REDAWorker *) {
    QueryFilter *f = queryOf(condition);
    // Read without the mutex, since newFilter sets the expression and setQueryParameters leaves it
    // alone. The text belongs to the condition; the caller must not free it.
    return f != nullptr ? f->expression.c_str() : nullptr;
}

const char *const *PRESPsQueryCondition_getQueryParameters(const PRESCondition *condition, int32_t *count,
                                                           int *failReason, REDAWorker *) {
    // Zeroed first, so null with a count of 0 can mean either no parameters or a failure; the
    // reason is set here on failure alone.
    if (count != nullptr) *count = 0;
    QueryFilter *f = queryOf(condition);
    if (f == nullptr || count == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(f->mutex);
    *count = int32_t(f->pointers.size());
    return f->pointers.empty() ? nullptr : f->pointers.data();
}

int PRESPsQueryCondition_setQueryParameters(PRESCondition *condition, int *failReason, const char *const *parameters,
                                            int32_t count, REDAWorker *) {
    ReadCondition *c = findCondition(condition);
    if (c == nullptr || c->kind != PRES_CONDITION_KIND_QUERY || count < 0 || (count > 0 && parameters == nullptr)) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    QueryFilter *f = c->query.get();
    // The new parameters are copied before the mutex is taken, so a null parameter or a failed
    // allocation leaves the filter untouched and evaluation is not held up by the copying.
    std::vector<std::string> texts;
    std::vector<const char *> pointers;
    try {
        if (!copyParameters(parameters, count, &texts, &pointers)) {
            setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
            return 0;
        }
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(f->mutex);
        // The filter compiles against pointers into texts, and the swap below moves those same
        // strings into the filter. If the compile fails, the old parameters, pointers and compiled
        // data all stay together.
        const int status = compile(f, pointers);
        if (status != PRES_CONTENT_FILTER_COMPILE_OK) {
            setReason(failReason, compileReason(status));
            return 0;
        }
        // The strings keep their places when the vectors are swapped.
        f->parameters.swap(texts);
        f->pointers.swap(pointers);
    }
    // Must come after the block that holds the filter mutex: refreshing evaluates the cached
    // samples through queryAccepts, which locks that mutex, so a call from inside the block would
    // deadlock on its own thread.
    refreshTrigger(c);
    return 1;
}

}  // extern "C"
