// Filtering on the writer's side for the readers that match it: each
// reader's expression is compiled with its cookie, and when every
// expression tests the same GUID member of the sample information the
// writer decides per sample which readers it passes.  The answer depends
// on that GUID alone, so it is cached per GUID value (a bounded number of
// values, the least recently used one reused) until a reader's filter
// changes.  When the filter allows deserialization the writer also keeps
// a filter-side type support of its own, made at the first compile.
//
// The operations take no lock: one writer's state is used by one thread
// at a time.
#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "dds_c/dds_c_sqlfilter.h"
#include "qolvcore/log.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"
#include "sqlfilter/sql_types.h"
#include "sqlfilter/sql_writer_filter.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

extern "C" {
const DDS_GUID_t *DDS_FilterSampleInfo_getGuid(const DDS_FilterSampleInfo *info, int32_t id);
}

namespace {

using Key = std::array<DDS_Octet, 16>;  // ordered as two big-endian words

// A reader the writer filters for: its cookie (the 16 octets the result
// lends) and its compiled filter.
struct ReaderData {
    Key cookieOctets{};
    DDS_Cookie_t cookie = DDS_COOKIE_DEFAULT;
    void *compiled = nullptr;
};

// One GUID value and the readers that pass it, as of an epoch.
struct GuidEntry {
    Key guid{};
    std::vector<ReaderData *> passed;
    uint32_t epoch = 0;
    std::list<GuidEntry *>::iterator recency;
};

// The four allocation values handed to attach: initial, maximum (-1
// unlimited), increment, cap (-1 none).
struct AllocationSettings {
    int32_t initial;
    int32_t maximum;
    int32_t increment;
    int32_t cap;
};

int32_t entryLimit(const AllocationSettings *settings) {
    if (settings == nullptr) return -1;
    int32_t maximum = settings->maximum;
    if (settings->cap != -1 && (maximum == -1 || maximum > settings->cap)) maximum = settings->cap;
    return maximum;
}

Key keyOf(const DDS_Cookie_t *cookie) {
    Key k{};
    const DDS_Long length = std::min<DDS_Long>(DDS_OctetSeq_get_length(&cookie->value), 16);
    for (DDS_Long i = 0; i < length; ++i) k[size_t(i)] = *DDS_OctetSeq_get_reference(&cookie->value, i);
    return k;
}

Key keyOf(const DDS_GUID_t &guid) {
    Key k{};
    std::memcpy(k.data(), guid.value, 16);
    return k;
}

const DDS_SqlFilterProgram *programOf(const void *compiled) {
    return static_cast<const DDS_SqlFilterProgram *>(compiled);
}

const char *const COMPILE_METHOD = "DDS_SqlFilter_writerCompile";

void creationFailed(const char *what) { DDSLog_exception(SUBMODULE, COMPILE_METHOD, ZUV_LOG_CREATION_FAILURE_s, what); }

void getFailed(const char *what) { DDSLog_exception(SUBMODULE, COMPILE_METHOD, ZUV_LOG_GET_FAILURE_s, what); }

void deleteTypeSupport(DDS_SqlTypeSupport *support) {
    if (support == nullptr) return;
    DDS_SqlTypeSupport_GlobalUnionMap_delete(support->union_map);
    support->union_map = nullptr;
    DDS_SqlTypeSupport_finalize(support);
    sqlDeleteRecord(support);
}

// Making the writer's type support: what it holds until it ends.  The
// dynamic type always goes, the FilterSample type code unless the type
// support kept it, the rest only when the making failed.
struct TypeSupportMaking {
    DDS_SqlFilterGeneratorQos qos;
    DDS_SqlTypeSupportGlobalUnionMap *unionMap = nullptr;
    DDS_SqlTypeSupport *record = nullptr;
    DDS_TypeCode *filterSample = nullptr;
    DDS_SqlTypeSupport_DynamicType *dynamicType = nullptr;

    ~TypeSupportMaking() {
        DDS_SqlTypeSupport_GlobalUnionMap_delete(unionMap);
        if (record != nullptr) sqlDeleteRecord(record);
        if (dynamicType != nullptr) DDS_SqlTypeSupport_delete_dynamic_type(dynamicType);
        if (filterSample != nullptr) DDS_SqlFilter_deleteFilterSampleTypecode(filterSample);
    }

    bool typeOf(const DDS_TypeCode *type, const char *expression) {
        unionMap = DDS_SqlTypeSupport_GlobalUnionMap_new();
        if (unionMap == nullptr) return creationFailed("global_map"), false;
        record = sqlNewRecord<DDS_SqlTypeSupport>("struct DDS_SqlTypePlugin");
        if (record == nullptr) return creationFailed("sql type plugin"), false;
        if (DDS_TypeCodeFactory_get_instance() == nullptr) return getFailed("typecode factory"), false;
        filterSample = DDS_SqlFilter_createFilterSampleTypecode(type, expression, 2);
        if (filterSample == nullptr) return getFailed("filter sample typeCode"), false;
        dynamicType = DDS_SqlTypeSupport_create_dynamic_type(filterSample, qos.alignment, unionMap, DDS_BOOLEAN_FALSE);
        if (dynamicType == nullptr) return creationFailed("dynamic type"), false;
        return true;
    }

    bool initialize() {
        const DDS_SqlTypeSupportBufferSettings buffers{
            qos.deserialized_sample_min_buffer_size,
            qos.deserialized_sample_trim_to_size != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE};
        if (!DDS_SqlTypeSupport_initialize(record, unionMap, dynamicType, &buffers, qos.sample_settings)) {
            return creationFailed("dynamic type plugin"), false;
        }
        unionMap = nullptr;  // the type support's now
        if (record->filter_sample_type_code == filterSample) filterSample = nullptr;
        if (DDS_SqlTypeSupport_legacy_impl_initialization_is_enabled() &&
            !DDS_SqlTypeSupport_initialize_legacy_sample(record)) {
            deleteTypeSupport(take());
            return creationFailed("dynamic type plugin"), false;
        }
        return true;
    }

    DDS_SqlTypeSupport *take() {
        DDS_SqlTypeSupport *made = record;
        record = nullptr;
        return made;
    }
};

}  // namespace

struct DDS_SqlFilterWriterFilterData {
    void *filterData = nullptr;
    std::map<Key, std::unique_ptr<ReaderData>> readers;  // cookie order
    std::map<Key, std::unique_ptr<GuidEntry>> cache;
    std::list<GuidEntry *> recency;  // least recently used first
    int32_t entryLimit = -1;
    uint32_t epoch = 0;
    int32_t guidMemberId = 0;
    std::vector<DDS_Cookie_t> lent;  // the result's elements
    DDS_CookieSeq result = DDS_SEQUENCE_INITIALIZER;
    DDS_UnsignedLongLong filterRuns = 0;
    DDS_SqlTypeSupport *typeSupport = nullptr;  // made at the first compile

    ~DDS_SqlFilterWriterFilterData() {
        deleteTypeSupport(typeSupport);
        if (!DDS_CookieSeq_has_ownership(&result)) DDS_CookieSeq_unloan(&result);
        for (auto &r : readers) release(*r.second);
    }

    // The writer's type support, made once when the filter allows
    // deserialization; false when making it failed (already logged).
    bool assertTypeSupport(const void *filter_data, const DDS_TypeCode *type, const char *expression) {
        if (typeSupport != nullptr) return true;
        TypeSupportMaking making;
        making.qos = sqlSettingsInForce(static_cast<const DDS_SqlFilterGeneratorQos *>(filter_data));
        if (making.qos.deserialization_support == 0) return true;
        if (!making.typeOf(type, expression) || !making.initialize()) return false;
        typeSupport = making.take();
        return true;
    }

    void release(ReaderData &r) {
        if (r.compiled != nullptr) DDS_SqlFilter_finalize(filterData, r.compiled);
        r.compiled = nullptr;
        DDS_OctetSeq_unloan(&r.cookie.value);
    }

    // Takes the reader out of every entry's passed list (a reader passes
    // for as many GUIDs as its filter accepts).
    void unlink(const ReaderData *r) {
        for (auto &e : cache) {
            auto &passed = e.second->passed;
            passed.erase(std::remove(passed.begin(), passed.end(), r), passed.end());
        }
    }

    void forget(const Key &cookie) {
        auto it = readers.find(cookie);
        if (it == readers.end()) return;
        unlink(it->second.get());
        release(*it->second);
        readers.erase(it);
    }

    // Keeps the compiled filter for the reader (false: memory ran out and
    // the filter stays the caller's).
    bool keep(const Key &cookie, void *compiled) {
        auto it = readers.find(cookie);
        if (it == readers.end()) {
            auto r = std::unique_ptr<ReaderData>(new (std::nothrow) ReaderData());
            if (r == nullptr) return false;
            r->cookieOctets = cookie;
            if (!DDS_OctetSeq_loan_contiguous(&r->cookie.value, r->cookieOctets.data(), 16, 16)) return false;
            try {
                it = readers.emplace(cookie, std::move(r)).first;
            } catch (const std::bad_alloc &) {
                return false;
            }
        } else if (it->second->compiled != nullptr) {
            DDS_SqlFilter_finalize(filterData, it->second->compiled);
        }
        it->second->compiled = compiled;
        ++epoch;
        unlink(it->second.get());
        return true;
    }

    // The GUID's entry, most recently used now: found, new, or the least
    // recently used one reused.  Null when memory runs out.
    GuidEntry *entryFor(const Key &guid) {
        auto found = cache.find(guid);
        if (found != cache.end()) {
            recency.splice(recency.end(), recency, found->second->recency);
            return found->second.get();
        }
        std::unique_ptr<GuidEntry> entry;
        if (entryLimit >= 0 && int32_t(cache.size()) >= entryLimit && !recency.empty()) {
            auto oldest = cache.find(recency.front()->guid);
            entry = std::move(oldest->second);
            cache.erase(oldest);
            recency.pop_front();
            entry->passed.clear();
        } else {
            entry.reset(new (std::nothrow) GuidEntry());
            if (entry == nullptr) return nullptr;
        }
        entry->guid = guid;
        entry->epoch = epoch - 1;  // computed before any compile: stale
        GuidEntry *raw = entry.get();
        try {
            recency.push_back(raw);
            raw->recency = std::prev(recency.end());
            cache.emplace(guid, std::move(entry));
        } catch (const std::bad_alloc &) {
            if (!recency.empty() && recency.back() == raw) recency.pop_back();
            return nullptr;
        }
        return raw;
    }

    // Runs every reader's filter on the sample; false on a failure.
    bool compute(GuidEntry *entry, const void *sample, const DDS_FilterSampleInfo *info) {
        entry->passed.clear();
        try {
            for (auto &r : readers) {
                ++filterRuns;
                if (DDS_SqlFilter_evaluate(filterData, r.second->compiled, sample, info)) {
                    entry->passed.push_back(r.second.get());
                }
            }
        } catch (const std::bad_alloc &) {
            entry->passed.clear();
            return false;
        }
        entry->epoch = epoch;
        return true;
    }

    // The result sequence lending the passed readers' cookies.
    DDS_CookieSeq *answer(const GuidEntry *entry) {
        const DDS_Long n = DDS_Long(entry->passed.size());
        if (n == 0) return &result;
        if (DDS_CookieSeq_get_maximum(&result) < n) {
            if (!DDS_CookieSeq_has_ownership(&result) && !DDS_CookieSeq_unloan(&result)) {
                DDSLog_exception(SUBMODULE, "DDS_SqlFilter_writerEvaluate", ZUV_LOG_ANY_FAILURE_s, "unloan");
                return nullptr;
            }
            try {
                lent.resize(size_t(n));
            } catch (const std::bad_alloc &) {
                DDSLog_exception(SUBMODULE, "DDS_SqlFilter_writerEvaluate", ZUV_LOG_CREATION_FAILURE_s,
                                 "allocate passed readers array");
                return nullptr;
            }
            if (!DDS_CookieSeq_loan_contiguous(&result, lent.data(), 0, n)) {
                DDSLog_exception(SUBMODULE, "DDS_SqlFilter_writerEvaluate", ZUV_LOG_ANY_FAILURE_s, "loan");
                return nullptr;
            }
        }
        DDS_CookieSeq_set_length(&result, n);
        // Each element views its reader's octets (nothing owned).
        for (DDS_Long i = 0; i < n; ++i) *DDS_CookieSeq_get_reference(&result, i) = entry->passed[size_t(i)]->cookie;
        return &result;
    }
};

extern "C" {

DDS_ReturnCode_t DDS_SqlFilter_writerAttach(void *filter_data, void **writer_filter_data, void *reserved) {
    static const char *const METHOD_NAME = "DDS_SqlFilter_writerAttach";
    if (writer_filter_data == nullptr) return DDS_RETCODE_ERROR;
    *writer_filter_data = nullptr;
    auto *self = new (std::nothrow) DDS_SqlFilterWriterFilterData();
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "Writer filter data");
        return DDS_RETCODE_ERROR;
    }
    self->filterData = filter_data;
    self->entryLimit = entryLimit(static_cast<const AllocationSettings *>(reserved));
    *writer_filter_data = self;
    return DDS_RETCODE_OK;
}

void DDS_SqlFilter_writerDetach(void *, void *writer_filter_data) {
    delete static_cast<DDS_SqlFilterWriterFilterData *>(writer_filter_data);
}

DDS_ReturnCode_t DDS_SqlFilter_writerCompile(void *filter_data, void *writer_filter_data,
                                             DDS_ExpressionProperty *property, const char *expression,
                                             const DDS_StringSeq *parameters, const DDS_TypeCode *type_code,
                                             const char *type_class_name, const DDS_Cookie_t *cookie) {
    auto *self = static_cast<DDS_SqlFilterWriterFilterData *>(writer_filter_data);
    property->key_only_filter = DDS_BOOLEAN_FALSE;
    property->writer_side_filter_optimization = DDS_BOOLEAN_FALSE;
    void *compiled = nullptr;
    if (DDS_SqlFilter_compile(filter_data, &compiled, expression, parameters, type_code, type_class_name, nullptr) !=
        DDS_RETCODE_OK) {
        return DDS_RETCODE_OK;
    }
    const DDS_SqlFilterProgram *program = programOf(compiled);
    property->key_only_filter = program->key_only != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    bool writerSide = program->guid_only != 0;
    if (writerSide && self->guidMemberId == 0) self->guidMemberId = program->guid_member_id;
    if (writerSide && self->guidMemberId != program->guid_member_id) writerSide = false;
    // A reader the writer cannot make its type support for is left to
    // filter on its own.
    if (!self->assertTypeSupport(filter_data, type_code, expression)) writerSide = false;
    const Key key = keyOf(cookie);
    if (writerSide && self->keep(key, compiled)) {
        property->writer_side_filter_optimization = DDS_BOOLEAN_TRUE;
        return DDS_RETCODE_OK;
    }
    DDS_SqlFilter_finalize(filter_data, compiled);
    self->forget(key);
    return DDS_RETCODE_OK;
}

void DDS_SqlFilter_writerFinalize(void *, void *writer_filter_data, const DDS_Cookie_t *cookie) {
    auto *self = static_cast<DDS_SqlFilterWriterFilterData *>(writer_filter_data);
    if (self != nullptr && cookie != nullptr) self->forget(keyOf(cookie));
}

DDS_CookieSeq *DDS_SqlFilter_writerEvaluate(void *, void *writer_filter_data, const void *sample,
                                            const DDS_FilterSampleInfo *meta_data) {
    auto *self = static_cast<DDS_SqlFilterWriterFilterData *>(writer_filter_data);
    if (self == nullptr) return nullptr;
    DDS_CookieSeq_set_length(&self->result, 0);
    const DDS_GUID_t *guid = DDS_FilterSampleInfo_getGuid(meta_data, self->guidMemberId);
    if (guid == nullptr) return &self->result;
    GuidEntry *entry = self->entryFor(keyOf(*guid));
    if (entry == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SqlFilter_writerEvaluate", ZUV_LOG_ADD_FAILURE_s, "cache entry");
        return nullptr;
    }
    if (entry->epoch != self->epoch && !self->compute(entry, sample, meta_data)) return nullptr;
    return self->answer(entry);
}

DDS_CookieSeq *DDS_SqlFilter_writerEvaluateOnSerialized(void *filter_data, void *writer_filter_data, const void *,
                                                        const DDS_FilterSampleInfo *meta_data) {
    // The writer filters only on sample information: no sample needed,
    // and none left over from an earlier one.
    auto *self = static_cast<DDS_SqlFilterWriterFilterData *>(writer_filter_data);
    if (self != nullptr && self->typeSupport != nullptr) self->typeSupport->sample = nullptr;
    return DDS_SqlFilter_writerEvaluate(filter_data, writer_filter_data, nullptr, meta_data);
}

void DDS_SqlFilter_writerReturnLoan(void *, void *, DDS_CookieSeq *cookies) {
    if (cookies != nullptr) DDS_CookieSeq_set_length(cookies, 0);
}

DDS_UnsignedLongLong DDS_SqlFilter_writerFilterRunCountI(const DDS_SqlFilterWriterFilterData *self) {
    return self->filterRuns;
}

DDS_Boolean DDS_SqlFilter_writerHasTypeSupportI(const DDS_SqlFilterWriterFilterData *self) {
    return self->typeSupport != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Long DDS_SqlFilter_writerCacheSizeI(const DDS_SqlFilterWriterFilterData *self) {
    return DDS_Long(self->cache.size());
}

}  // extern "C"
