// Appends of many members to one type code: rebuilding the sorted member
// index and scanning every member for a repeated name, id or label after
// each append makes a type of n members cost n^2.  While appends are open
// those checks use hash tables and the index is built once at their end.
#include <new>
#include <string>
#include <unordered_set>

#include "typecode/typecode_appends.h"
#include "typecode/typecode_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

struct DDS_TypeCodeAppends {
    std::unordered_set<std::string> names;
    std::unordered_set<DDS_Long> ids;
    std::unordered_set<DDS_Long> labels;
};

namespace ddstc {

bool appendsHoldName(const DDS_TypeCodeAppends *appends, const char *name) { return appends->names.count(name) != 0; }

bool appendsHoldId(const DDS_TypeCodeAppends *appends, DDS_Long id) { return appends->ids.count(id) != 0; }

bool appendsHoldLabel(const DDS_TypeCodeAppends *appends, DDS_Long label) { return appends->labels.count(label) != 0; }

bool noteAppended(DDS_TypeCodeAppends *appends, const DDS_TypeCodeMember &m) {
    try {
        if (m.name != nullptr) appends->names.insert(m.name);
        appends->ids.insert(m.id);
        for (DDS_UnsignedLong j = 0; j < m.label_count; ++j) {
            appends->labels.insert(m.label_count == 1 || m.labels == nullptr ? m.label : m.labels[j]);
        }
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void deleteAppends(DDS_TypeCodeAppends *appends) { delete appends; }

}  // namespace ddstc

using namespace ddstc;

extern "C" {

DDS_Boolean DDS_TypeCode_begin_appendsI(DDS_TypeCode *tc) {
    static const char *const METHOD = "DDS_TypeCode_begin_appendsI";
    if (tc == nullptr || isStream(tc) || !ZUVCdrTypeCode_is_indexed(tc)) return DDS_BOOLEAN_FALSE;
    if (appendsOf(tc) != nullptr) return DDS_BOOLEAN_TRUE;
    void **slot = ZUVCdrTypeCode_get_index_reference(tc);
    if (slot == nullptr || (*slot == nullptr && !rebuildIndex(tc, METHOD))) return DDS_BOOLEAN_FALSE;
    auto *appends = new (std::nothrow) DDS_TypeCodeAppends();
    if (appends == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "member appends");
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_UnsignedLong i = 0; tc->members != nullptr && i < tc->member_count; ++i) {
        if (!noteAppended(appends, tc->members[i])) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "member appends");
            deleteAppends(appends);
            return DDS_BOOLEAN_FALSE;
        }
    }
    static_cast<DDS_TypeCodeIndex *>(*slot)->appends = appends;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TypeCode_end_appendsI(DDS_TypeCode *tc) {
    if (tc == nullptr || appendsOf(tc) == nullptr) return DDS_BOOLEAN_TRUE;
    return rebuildIndex(tc, "DDS_TypeCode_end_appendsI") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
