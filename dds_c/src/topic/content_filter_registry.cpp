// The participant's registry of content filters: registration with the
// core, unregistration, lookup and listing, the built-in filters, and the
// wrappers through which the core calls a registered filter.
#include <cstring>
#include <new>

#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "dds_c/dds_c_replication_filter.h"
#include "dds_c/dds_c_sqlfilter.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_helpers.h"

// The registry entry: the registered table and the library-only
// operations.
struct DDS_ContentFilterInternal {
    // A copy, so the caller's table may go away after registration. What its filter_data points to
    // is shared, not copied, and must live as long as the registration.
    DDS_ContentFilter filter;
    // May be null; coreRecordOf then gives the core no serialized evaluation at all.
    DDS_ContentFilterEvaluateOnSerializedFunction evaluate_on_serialized;
    // May be null; serialized writer evaluation then yields no cookie list.
    DDS_ContentFilterWriterEvaluateOnSerializedFunction writer_evaluate_on_serialized;
    // May be null; queryWrapper then answers 0.
    DDS_ContentFilterQueryFunction query;
};

#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

using qolv::topic::legal;
using qolv::topic::participantEntity;
using qolv::topic::workerOf;

// The core's filterData is the registry entry, set in coreRecordOf. The filter's own data is one
// step further, in entry->filter.filter_data, and that is what the filter's functions must be
// given.
DDS_ContentFilterInternal *entryOf(void *filterData) { return static_cast<DDS_ContentFilterInternal *>(filterData); }

// The core participant behind a participant the caller may use now, or null
// once the reason is logged; *illegal says whether the operation was illegal.
PRESParticipant *usableCoreOf(DDS_DomainParticipant *participant, const char *method, bool *illegal) {
    *illegal = !legal(participant);
    // Legality is settled before the core pointer is fetched. Registration uses the flag to choose
    // between two return codes for the same null result.
    if (*illegal) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "participant");
    return core;
}

// Lends the core's strings to a sequence for one call.
class LentStrings {
public:
    // With a count of 0 no loan is made, so the string array may be null. The const_cast suits the
    // sequence's element type; the strings remain the core's and a filter must not change them.
    LentStrings(const char *const *strings, int32_t count) {
        DDS_StringSeq_initialize(&seq);
        ok = count == 0 || DDS_StringSeq_loan_contiguous(&seq, const_cast<char **>(strings), count, count);
        if (!ok) {
            DDSLog_exception(SUBMODULE, "DDS_ContentFilter_compile_wrapperI", DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd,
                             "parameter sequence", count);
        }
    }
    ~LentStrings() {
        // A loan has to be ended before finalize, which would otherwise treat the core's strings
        // as the sequence's own. Without a loan the sequence still has ownership and this step is
        // skipped.
        if (DDS_StringSeq_has_ownership(&seq) == DDS_BOOLEAN_FALSE) DDS_StringSeq_unloan(&seq);
        DDS_StringSeq_finalize(&seq);
    }
    LentStrings(const LentStrings &) = delete;
    LentStrings &operator=(const LentStrings &) = delete;
    DDS_StringSeq seq;
    // Has to be tested before seq is passed to a filter.
    bool ok = false;
};

// A class name that was given wins; otherwise the type code's name is used. With neither, the
// result is null.
const char *classNameOf(const char *className, const ZUVCdrTypeCode *typeCode) {
    if (className != nullptr || typeCode == nullptr) return className;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_name(typeCode, &ex);
}

// A null from the core becomes the default info, so the filter functions receive a valid pointer
// in either case.
DDS_FilterSampleInfo filterInfoOf(const PRESFilterSampleInfo *core) {
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    if (core != nullptr) DDS_FilterSampleInfo_from_pres_filter_sample_info(&info, core);
    return info;
}

// ---- Wrappers (the core's calling form) -------------------------------------------------

void *compileWrapper(void *, void *filterData, const char *expression, const char *const *parameters, int32_t count,
                     const ZUVCdrTypeCode *typeCode, const char *className, void *old, int *status) {
    // Compiles an expression for a reader. The filter sees its own data, the parameters as a
    // sequence, and the earlier compile result in old; what it returns comes back as compileData
    // in the evaluate, query and finalize wrappers.
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    // Lives to the end of the function, so the loan covers the compile call and ends on each
    // return.
    LentStrings lent(parameters, count);
    if (!lent.ok) {
        *status = -1;
        return nullptr;
    }
    // Stays null if the filter stores nothing.
    void *compiled = nullptr;
    // The filter's return code is reduced to three outcomes for the core: success, bad parameter,
    // and one failure value for the rest.
    const DDS_ReturnCode_t rc = entry->filter.compile(entry->filter.filter_data, &compiled, expression, &lent.seq,
                                                      typeCode, classNameOf(className, typeCode), old);
    *status = rc == DDS_RETCODE_OK              ? PRES_CONTENT_FILTER_COMPILE_OK
              : rc == DDS_RETCODE_BAD_PARAMETER ? PRES_CONTENT_FILTER_COMPILE_BAD_PARAMETER
                                                : PRES_CONTENT_FILTER_COMPILE_FAILED;
    return compiled;
}

void writerCompileWrapper(void *filterData, void *writerFilterData, int32_t property[2], const char *expression,
                          const char *packed, int32_t count, const ZUVCdrTypeCode *typeCode, const char *className,
                          const unsigned char cookie[16], int *status) {
    // Compiles a reader's expression on the writer side. The status starts as failed, so an early
    // return or an untouched path reports failure without further code.
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    *status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    // A filter without writer functions has nothing to compile; this counts as success and leaves
    // property as it was.
    if (entry->filter.writer_compile == nullptr) {
        *status = PRES_CONTENT_FILTER_COMPILE_OK;
        return;
    }
    // The packed strings follow each other, each with its terminator.
    const char **strings = nullptr;
    // With no parameters nothing is allocated and strings stays null, which the release at the end
    // checks for.
    if (count > 0 && !ZUVOsapiHeap_allocateArray(&strings, count, const char *)) return;
    for (int32_t i = 0; i < count; ++i) {
        // The entries point into the packed text, nothing is copied. For "5" and "'RED'" with a
        // count of 2 they get offsets 0 and 2, and packed ends at offset 8. The count must match
        // the text, as it alone ends the loop.
        strings[i] = packed;
        packed += std::strlen(packed) + 1;
    }
    {
        // The inner block ends the loan before the pointer array is freed below; the sequence
        // refers to that array until then.
        LentStrings lent(strings, count);
        DDS_Cookie_t readerCookie = DDS_COOKIE_DEFAULT;
        // Lends the 16 octets without copying, so a filter that wants to remember the reader has
        // to copy the cookie during the call.
        if (lent.ok && DDS_OctetSeq_loan_contiguous(&readerCookie.value, const_cast<unsigned char *>(cookie), 16, 16)) {
            // Both properties start false, so a filter that leaves them alone reports neither.
            DDS_ExpressionProperty p{DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE};
            if (entry->filter.writer_compile(entry->filter.filter_data, writerFilterData, &p, expression, &lent.seq,
                                             typeCode, classNameOf(className, typeCode),
                                             &readerCookie) == DDS_RETCODE_OK) {
                *status = PRES_CONTENT_FILTER_COMPILE_OK;
                // Written on success only; after a failure the caller's array is unchanged.
                property[0] = p.key_only_filter ? 1 : 0;
                property[1] = p.writer_side_filter_optimization ? 1 : 0;
            }
            // The octets belong to the core, so the cookie has to let go of them before it goes
            // out of scope.
            DDS_OctetSeq_unloan(&readerCookie.value);
        } else if (!lent.ok) {
            *status = -1;
        }
    }
    if (strings != nullptr) ZUVOsapiHeap_freeArray(strings);
}

// Runs the filter on a sample in its deserialized form, with the data its compile produced. The
// result is brought to exactly 1 or 0.
int evaluateWrapper(void *, void *filterData, void *compileData, const void *sample, const PRESFilterSampleInfo *info) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    return entry->filter.evaluate(entry->filter.filter_data, compileData, sample, &meta) ? 1 : 0;
}

int evaluateOnSerializedWrapper(void *, void *filterData, void *compileData, const void *sample,
                                const PRESFilterSampleInfo *info) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    // No null check is needed, because coreRecordOf installs this wrapper just for entries that
    // have the function.
    return entry->evaluate_on_serialized(entry->filter.filter_data, compileData, sample, &meta) ? 1 : 0;
}

// Picks the filter function for the form the sample is in. Null is also the answer when the filter
// lacks that function.
DDS_CookieSeq *writerEvaluateOnce(DDS_ContentFilterInternal *entry, void *writerFilterData, const void *sample,
                                  const DDS_FilterSampleInfo *meta, bool serialized) {
    if (serialized) {
        return entry->writer_evaluate_on_serialized != nullptr
                   ? entry->writer_evaluate_on_serialized(entry->filter.filter_data, writerFilterData, sample, meta)
                   : nullptr;
    }
    return entry->filter.writer_evaluate != nullptr
               ? entry->filter.writer_evaluate(entry->filter.filter_data, writerFilterData, sample, meta)
               : nullptr;
}

// Evaluates a sample once for the readers attached to the writer and reports each one that passed
// through visit. The returned sequence is still the filter's: the core holds it as an opaque
// pointer and gives it back through writerReturnLoanWrapper.
void *writerEvaluateWrapper(void *filterData, void *writerFilterData, const void *sample,
                            const PRESFilterSampleInfo *info, int serialized, PRESReaderCookieVisitor visit,
                            void *context) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    const DDS_FilterSampleInfo meta = filterInfoOf(info);
    DDS_CookieSeq *passed = writerEvaluateOnce(entry, writerFilterData, sample, &meta, serialized != 0);
    // Without a visitor the list is returned unread, so it can still be handed back later.
    if (passed == nullptr || visit == nullptr) return passed;
    const DDS_Long n = DDS_CookieSeq_get_length(passed);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_OctetSeq &octets = DDS_CookieSeq_get_reference(passed, i)->value;
        const DDS_Long length = DDS_OctetSeq_get_length(&octets);
        const DDS_Octet *cookie = DDS_OctetSeq_get_contiguous_buffer(&octets);
        // A cookie with no octets identifies no reader and is passed over.
        if (length > 0 && cookie != nullptr) visit(context, cookie, length);
    }
    return passed;
}

int32_t queryWrapper(void *, void *filterData, void *compileData, int32_t what) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    // The filter's query function is optional, and 0 stands in for its answer.
    return entry->query != nullptr ? entry->query(entry->filter.filter_data, compileData, what) : 0;
}

void finalizeWrapper(void *, void *filterData, void *compileData) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    // Optional for a filter; one without it gets no notice that its compile data is being dropped.
    if (entry->filter.finalize != nullptr) entry->filter.finalize(entry->filter.filter_data, compileData);
}

// Ends what writerCompileWrapper began for one reader, named by the same 16-octet cookie. The
// octets are lent for the length of the call.
void writerFinalizeWrapper(void *filterData, void *writerFilterData, const unsigned char cookie[16]) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    if (entry->filter.writer_finalize == nullptr) return;
    DDS_Cookie_t readerCookie = DDS_COOKIE_DEFAULT;
    if (!DDS_OctetSeq_loan_contiguous(&readerCookie.value, const_cast<unsigned char *>(cookie), 16, 16)) return;
    entry->filter.writer_finalize(entry->filter.filter_data, writerFilterData, &readerCookie);
    DDS_OctetSeq_unloan(&readerCookie.value);
}

void *writerAttachWrapper(void *filterData, void *settings, int *status) {
    // Sets up the filter's per-writer data, which comes back as writerFilterData in the other
    // writer wrappers. The status is 1 until the filter reports success, then 0.
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    *status = 1;
    void *data = nullptr;
    // The null test comes first, so a filter without the function leaves the status at 1 and the
    // data null.
    if (entry->filter.writer_attach != nullptr &&
        entry->filter.writer_attach(entry->filter.filter_data, &data, settings) == DDS_RETCODE_OK) {
        *status = 0;
    }
    return data;
}

// Counterpart of writerAttachWrapper: gives the filter its per-writer data for release.
void writerDetachWrapper(void *filterData, void *writerFilterData) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    if (entry->filter.writer_detach != nullptr)
        entry->filter.writer_detach(entry->filter.filter_data, writerFilterData);
}

void writerReturnLoanWrapper(void *filterData, void *writerFilterData, void *cookies) {
    DDS_ContentFilterInternal *entry = entryOf(filterData);
    // The pointer is the one writerEvaluateWrapper returned, hence the cast back to a cookie
    // sequence.
    if (entry->filter.writer_return_loan != nullptr) {
        entry->filter.writer_return_loan(entry->filter.filter_data, writerFilterData,
                                         static_cast<DDS_CookieSeq *>(cookies));
    }
}

// The six writer functions come as a set, either complete or absent. A table with writer_attach
// but no writer_evaluate is refused, and so is one with writer_evaluate but no writer_attach. The
// serialized form is a separate argument of the registration and is not covered here.
bool writerApiConsistent(const DDS_ContentFilter &f) {
    const bool attach = f.writer_attach != nullptr;
    // Function pointers of different types cannot share an array, so they are cast to one type;
    // they are compared with null and not called through it.
    const void *others[] = {
        reinterpret_cast<const void *>(f.writer_detach), reinterpret_cast<const void *>(f.writer_compile),
        reinterpret_cast<const void *>(f.writer_evaluate), reinterpret_cast<const void *>(f.writer_finalize),
        reinterpret_cast<const void *>(f.writer_return_loan)};
    for (const void *o : others) {
        if ((o != nullptr) != attach) return false;
    }
    return true;
}

// Builds the table the core calls through. Serialized evaluation, attach and detach are left null
// when the filter lacks them, so the core can see that. The other optional functions get a wrapper
// regardless, which does its own null check.
PRESContentFilterType coreRecordOf(DDS_ContentFilterInternal *entry, DDS_Boolean builtin) {
    PRESContentFilterType r{};
    r.compile = &compileWrapper;
    r.writerCompile = &writerCompileWrapper;
    r.evaluate = &evaluateWrapper;
    r.writerEvaluate = &writerEvaluateWrapper;
    r.evaluateOnSerialized = entry->evaluate_on_serialized != nullptr ? &evaluateOnSerializedWrapper : nullptr;
    r.query = &queryWrapper;
    r.finalize = &finalizeWrapper;
    r.writerFinalize = &writerFinalizeWrapper;
    r.writerAttach = entry->filter.writer_attach != nullptr ? &writerAttachWrapper : nullptr;
    r.writerDetach = entry->filter.writer_detach != nullptr ? &writerDetachWrapper : nullptr;
    r.writerReturnLoan = &writerReturnLoanWrapper;
    r.builtin = builtin ? 1 : 0;
    // Each wrapper finds its filter through this pointer, so the entry has to outlive the
    // registration.
    r.filterData = entry;
    return r;
}

// The kind of query is ignored, as the SQL filter has one yes-or-no answer, given here as 1 or 0.
DDS_Long sqlQuery(void *filterData, void *compileData, DDS_Long) {
    return DDS_SqlFilter_query(filterData, compileData) ? 1 : 0;
}

// An SQL-engine filter ("DDSSQL" or the string match) with a configuration
// of its own, made from the participant's settings.
DDS_ReturnCode_t registerSql(DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *participantQos,
                             const char *name, const char *method) {
    // The settings become the registered filter's filter_data. On failure they are freed here, on
    // success by DDS_ContentFilter_unregister_allI.
    DDS_SqlFilterGeneratorQos *qos = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&qos, DDS_SqlFilterGeneratorQos)) return DDS_RETCODE_ERROR;
    if (!DDS_DomainParticipant_initializeSqlGeneratorQos(qos, participant, participantQos, workerOf(participant))) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "SQL filter generator QoS");
        ZUVOsapiHeap_freeStructure(qos);
        return DDS_RETCODE_ERROR;
    }
    // A copy of the shared table, so that each registration carries settings of its own while the
    // function pointers stay the same. The cleanup relies on both facts to recognize these
    // entries.
    DDS_ContentFilter table = DDS_SQL_FILTER;
    table.filter_data = qos;
    if (DDS_ContentFilter_register_filter(participant, name, &table, &DDS_SqlFilter_evaluateOnSerialized,
                                          &DDS_SqlFilter_writerEvaluateOnSerialized, &sqlQuery,
                                          DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "sqlfilter");
        // A failed registration frees its own entry but not the filter's data, so the settings are
        // still ours to release.
        ZUVOsapiHeap_freeStructure(qos);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The serialized sample goes to the same function that evaluates the ordinary form.
DDS_Boolean priorityOnSerialized(void *filterData, void *compileData, const void *sample,
                                 const DDS_FilterSampleInfo *meta) {
    return DDS_PriFilter_evaluate(filterData, compileData, sample, meta);
}

// The participant's replication filter; a failed registration deletes it.
DDS_ReturnCode_t registerSync(DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_register_sync_filterI";
    DDS_SyncFilter *filter = DDS_SyncFilter_new(participant, qos, workerOf(participant));
    if (filter == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s",
                                 "sync content filter");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The null is the serialized writer evaluation: for serialized samples writerEvaluateOnce
    // returns no list for this filter.
    const DDS_ReturnCode_t rc = DDS_ContentFilter_register_filter(participant, DDS_SYNCFILTER_NAME, &filter->filter,
                                                                  &DDS_SyncFilter_evaluateOnSerialized, nullptr,
                                                                  &DDS_SyncFilter_query, DDS_BOOLEAN_TRUE);
    if (rc == DDS_RETCODE_OK) return rc;
    DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE, "%s", "sync content filter");
    // The core took nothing over, so the filter object would otherwise have no owner.
    DDS_SyncFilter_delete(filter);
    return DDS_RETCODE_ERROR;
}

// Decides what counts as built in, and with that the cleanup pass a filter falls into. A filter
// from DDS_ContentFilter_register_builtinsI that is missing here would be removed in the first
// pass, where its data is not released.
const char *const kBuiltinNames[] = {"DDSSQL", "DDSSTRINGMATCH", "DDSPRIFLTR", "ZUVSQLFILTER", "DDSSyncFilter"};

}  // namespace

extern "C" {

// The text has to match the last entry of kBuiltinNames.
const char *const DDS_SYNCFILTER_NAME = "DDSSyncFilter";

// Checks the table, wraps it in a heap entry and gives the core a record pointing to that entry.
// The table pointer is read at once and must not be null. The filter's data stays the caller's on
// failure.
DDS_ReturnCode_t DDS_ContentFilter_register_filter(
    DDS_DomainParticipant *participant, const char *name, const DDS_ContentFilter *filter,
    DDS_ContentFilterEvaluateOnSerializedFunction evaluate_on_serialized,
    DDS_ContentFilterWriterEvaluateOnSerializedFunction writer_evaluate_on_serialized,
    DDS_ContentFilterQueryFunction query, DDS_Boolean is_builtin) {
    static const char *const METHOD_NAME = "DDS_ContentFilter_register_filter";
    // The first failed check names the culprit: compile and evaluate are required, the writer
    // functions are all or nothing.
    const char *refused = filter->compile == nullptr      ? "compile of content filter"
                          : filter->evaluate == nullptr   ? "evaluate of content filter"
                          : !writerApiConsistent(*filter) ? "writer filter api"
                                                          : nullptr;
    if (refused != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, refused);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    bool illegal = false;
    PRESParticipant *core = usableCoreOf(participant, METHOD_NAME, &illegal);
    if (core == nullptr) return illegal ? DDS_RETCODE_ILLEGAL_OPERATION : DDS_RETCODE_ERROR;
    DDS_ContentFilterInternal *entry = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&entry, DDS_ContentFilterInternal)) return DDS_RETCODE_OUT_OF_RESOURCES;
    // From here on the wrappers work with this copy, so later changes to the caller's table have
    // no effect.
    entry->filter = *filter;
    entry->evaluate_on_serialized = evaluate_on_serialized;
    entry->writer_evaluate_on_serialized = writer_evaluate_on_serialized;
    entry->query = query;
    // The record is a local; what lasts is the heap entry its filterData refers to.
    const PRESContentFilterType record = coreRecordOf(entry, is_builtin);
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_registerContentFilterType(core, &reason, name, &record, is_builtin ? 1 : 0,
                                                   workerOf(participant))) {
        // The core refused the record, so nothing else refers to the entry.
        ZUVOsapiHeap_freeStructure(entry);
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Removes a filter and hands its own data back through filter_data, which may be null if the
// caller does not want it. The data itself is not freed here.
DDS_ReturnCode_t DDS_ContentFilter_unregister_filter(DDS_DomainParticipant *participant, const char *name,
                                                     void **filter_data) {
    static const char *const METHOD_NAME = "DDS_ContentFilter_unregister_filter";
    bool illegal = false;
    PRESParticipant *core = usableCoreOf(participant, METHOD_NAME, &illegal);
    if (core == nullptr) return DDS_RETCODE_ERROR;
    int reason = ZUV_RESULT_OK;
    void *data = nullptr;
    if (!PRESParticipant_unregisterContentFilterType(core, &reason, name, &data, workerOf(participant))) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    // The core returns the entry that registration stored, not the user's pointer, so it has to be
    // unwrapped.
    DDS_ContentFilterInternal *entry = entryOf(data);
    if (entry != nullptr) {
        // Read before the entry is freed on the next line.
        if (filter_data != nullptr) *filter_data = entry->filter.filter_data;
        ZUVOsapiHeap_freeStructure(entry);
    }
    return DDS_RETCODE_OK;
}

// Returns the filter's own data rather than the entry. Null also comes back for a filter
// registered with null data, so it does not prove that the name is free.
void *DDS_ContentFilter_lookup_filter(DDS_DomainParticipant *participant, const char *name) {
    static const char *const METHOD_NAME = "DDS_ContentFilter_lookup_filter";
    bool illegal = false;
    PRESParticipant *core = usableCoreOf(participant, METHOD_NAME, &illegal);
    if (core == nullptr) return nullptr;
    PRESContentFilterType record{};
    if (!PRESParticipant_lookupContentFilterType(core, name, &record, workerOf(participant))) return nullptr;
    return entryOf(record.filterData)->filter.filter_data;
}

// Asks the core twice under the entity lock, first for the count and then for the names. A
// sequence that owns its memory is grown to fit; a lent one has to bring enough slots, each with a
// large enough string.
DDS_ReturnCode_t DDS_ContentFilter_get_registered_filters(DDS_DomainParticipant *participant, DDS_StringSeq *names) {
    static const char *const METHOD_NAME = "DDS_ContentFilter_get_registered_filters";
    bool illegal = false;
    PRESParticipant *core = usableCoreOf(participant, METHOD_NAME, &illegal);
    if (core == nullptr) return DDS_RETCODE_ERROR;
    if (DDS_Entity_lock(participantEntity(participant)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    // Decided before the sequence is changed; it governs the size check, the string check, the
    // error code and how the core fills the buffer.
    const bool owns = DDS_StringSeq_has_ownership(names) != DDS_BOOLEAN_FALSE;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    int32_t count = 0;
    // A null buffer asks for the count alone.
    if (!PRESParticipant_getContentFilterTypes(core, nullptr, &count, owns, workerOf(participant))) {
        rc = DDS_RETCODE_ERROR;
    } else if ((!owns && DDS_StringSeq_get_maximum(names) < count) ||
               !DDS_StringSeq_ensure_length(names, count, count)) {
        // A lent sequence too short is refused rather than overrun.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "filter_names");
        rc = owns ? DDS_RETCODE_ERROR : DDS_RETCODE_OUT_OF_RESOURCES;
    } else {
        char **buffer = DDS_StringSeq_get_contiguous_bufferI(names);
        // Runs for lent sequences only. An owning sequence needs no strings in place beforehand.
        for (int32_t i = 0; !owns && i < count; ++i) {
            // The core writes into the caller's strings here, so each must be a heap block of at
            // least 256 bytes: 255 is refused, 256 accepted. One short string fails the call
            // before a name is written.
            if (buffer[i] == nullptr || ZUVOsapiHeap_probeBlockSize(buffer[i]) < 256) rc = DDS_RETCODE_OUT_OF_RESOURCES;
        }
        if (rc == DDS_RETCODE_OK &&
            !PRESParticipant_getContentFilterTypes(core, buffer, &count, owns, workerOf(participant))) {
            rc = DDS_RETCODE_ERROR;
            // Drops names already stored before the failure. A lent sequence is left alone,
            // because its strings are the caller's.
            if (owns) DDS_StringSeq_finalize(names);
        }
    }
    // Reached on each path after the lock was taken. A failed unlock is logged but does not
    // replace the result.
    if (DDS_Entity_unlock(participantEntity(participant)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return rc;
}

// Goes by the exact name, case included: "DDSSQL" matches, "ddssql" does not. How the filter was
// registered plays no part.
DDS_Boolean DDS_ContentFilter_is_builtin(const char *name) {
    if (name == nullptr) return DDS_BOOLEAN_FALSE;
    for (const char *b : kBuiltinNames) {
        if (std::strcmp(name, b) == 0) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

// Registers the SQL, string match, priority and replication filters in that order and stops at the
// first failure. Filters registered before it are not undone here; they stay until
// DDS_ContentFilter_unregister_allI removes them.
DDS_ReturnCode_t DDS_ContentFilter_register_builtinsI(DDS_DomainParticipant *participant,
                                                      const DDS_DomainParticipantQos *qos) {
    DDS_ReturnCode_t rc =
        registerSql(participant, qos, DDS_SQLFILTER_NAME, "DDS_DomainParticipant_register_sql_filterI");
    if (rc == DDS_RETCODE_OK) {
        rc = registerSql(participant, qos, DDS_STRINGMATCHFILTER_NAME,
                         "DDS_DomainParticipant_register_stringmatch_filterI");
    }
    if (rc == DDS_RETCODE_OK) {
        // The priority filter uses the shared table as it stands and has no data allocated here,
        // so the cleanup frees just its entry.
        rc = DDS_ContentFilter_register_filter(participant, DDS_PRIFILTER_NAME, &DDS_PRI_FILTER, &priorityOnSerialized,
                                               nullptr, &DDS_PriFilter_query, DDS_BOOLEAN_TRUE);
    }
    if (rc == DDS_RETCODE_OK) rc = registerSync(participant, qos);
    return rc;
}

// Takes a snapshot of the names, then removes the filters in two passes. This is where the data
// allocated by registerSql and registerSync is released.
void DDS_ContentFilter_unregister_allI(DDS_DomainParticipant *participant) {
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr) return;
    REDAWorker *worker = workerOf(participant);
    int32_t count = 0;
    // The 1 in the ownership argument matches the sequence below, which owns its strings and frees
    // them at the end.
    if (!PRESParticipant_getContentFilterTypes(core, nullptr, &count, 1, worker) || count == 0) return;
    DDS_StringSeq names;
    DDS_StringSeq_initialize(&names);
    if (DDS_StringSeq_ensure_length(&names, count, count) &&
        PRESParticipant_getContentFilterTypes(core, DDS_StringSeq_get_contiguous_bufferI(&names), &count, 1, worker)) {
        // User filters first, then the built-in ones with their data.
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t i = 0; i < count; ++i) {
                const char *name = *DDS_StringSeq_get_reference(&names, i);
                // Pass 0 skips built-in names, pass 1 skips the rest. For "DDSSQL" the first
                // comparison is true != false, so it waits; the second is true != true, so it is
                // removed.
                if ((DDS_ContentFilter_is_builtin(name) != DDS_BOOLEAN_FALSE) != (pass == 1)) continue;
                int reason = ZUV_RESULT_OK;
                void *data = nullptr;
                // A filter the core will not release keeps its entry, since the core may still
                // call through it.
                if (!PRESParticipant_unregisterContentFilterType(core, &reason, name, &data, worker)) continue;
                DDS_ContentFilterInternal *entry = entryOf(data);
                if (entry == nullptr) continue;
                // Recognizes entries made by registerSql: they share the SQL filter's compile
                // function but carry settings other than the shared table's. The second test keeps
                // the shared data from being freed.
                const bool sql = pass == 1 && entry->filter.compile == DDS_SQL_FILTER.compile &&
                                 entry->filter.filter_data != DDS_SQL_FILTER.filter_data;
                if (sql) ZUVOsapiHeap_freeStructure(entry->filter.filter_data);
                // The replication filter's data is the filter object itself, so deleting it undoes
                // DDS_SyncFilter_new.
                if (pass == 1 && entry->filter.compile == SYNC_FILTER_DEFAULT.compile) {
                    DDS_SyncFilter_delete(static_cast<DDS_SyncFilter *>(entry->filter.filter_data));
                }
                // Comes last, as the tests above read from the entry. Data of user filters is not
                // touched; it belongs to whoever registered them.
                ZUVOsapiHeap_freeStructure(entry);
            }
        }
    }
    DDS_StringSeq_finalize(&names);
}

}  // extern "C"
