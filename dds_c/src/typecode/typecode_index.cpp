// The member index: sorted name, id (or label / enumerator value) and
// mutable-id tables that turn member lookups into binary searches.
#include <cstdlib>

#include "typecode/typecode_private.h"

// Builds the sorted tables behind indexed member lookups and searches them. A build first counts
// members and labels, allocates each table in one piece, fills them in member order and sorts them
// last; the finders then share one binary search that yields a member position or -1. The sort
// comparators and the search comparators have to agree on the order. An index describes the type
// code as it stood when built, so code that changes members has to replace it, which rebuildIndex
// does by swapping the whole index in the type code's slot.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

template <typename T>
T *allocTable(DDS_Long n, const char *typeName) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, static_cast<size_t>(n) * sizeof(T), -1, 0, 0,
                                               "DDS_TypeCodeIndex_new", ZUV_OSAPI_HEAP_KIND_ARRAY, typeName)) {
        return nullptr;
    }
    return static_cast<T *>(block);
}

int compareName(const void *a, const void *b) {
    return std::strcmp(static_cast<const DDS_TypeIndexNameEntry *>(a)->name,
                       static_cast<const DDS_TypeIndexNameEntry *>(b)->name);
}
// Compared instead of subtracted, since -2147483648 - 1 would overflow a signed 32-bit value and
// spoil the sort order.
int compareId(const void *a, const void *b) {
    DDS_Long x = static_cast<const DDS_TypeIndexIdEntry *>(a)->key;
    DDS_Long y = static_cast<const DDS_TypeIndexIdEntry *>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
}
int compareMutableId(const void *a, const void *b) {
    // Ordered as signed 32-bit values, like the search below.
    auto x = static_cast<DDS_Long>(static_cast<const DDS_TypeIndexMutableIdEntry *>(a)->id);
    // The id is stored unsigned, so 0xFFFFFFFF turns into -1 here and sorts before 0.
    auto y = static_cast<DDS_Long>(static_cast<const DDS_TypeIndexMutableIdEntry *>(b)->id);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Returns the member position stored in the matching entry, not the entry's place in the table.
// With keys 2, 5, 9 and key 9, mid is 1 and 5 is too small, so lo becomes 2 and the third entry
// matches. If several entries share a key, whichever one the halving meets first is returned. A
// null or empty table is a plain miss.
template <typename Entry, typename Key, typename Cmp>
DDS_Long search(const Entry *entries, DDS_Long count, Key key, Cmp cmp) {
    if (entries == nullptr || count <= 0) return -1;
    DDS_Long lo = 0, hi = count - 1;
    while (lo <= hi) {
        // Written this way because lo + hi could overflow when the table is very large.
        DDS_Long mid = lo + (hi - lo) / 2;
        int c = cmp(entries[mid], key);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid - 1;
        } else {
            return entries[mid].index;
        }
    }
    return -1;
}

}  // namespace

extern "C" {

// Relies on unallocated tables being null, which lets a half-built index from
// DDS_TypeCodeIndex_new be released here as well. The strings in the name table are borrowed and
// are not freed.
void DDS_TypeCodeIndex_delete(DDS_TypeCodeIndex *index) {
    if (index == nullptr) return;
    if (index->name_entries != nullptr) ZUVOsapiHeap_freeArray(index->name_entries);
    if (index->id_entries != nullptr) ZUVOsapiHeap_freeArray(index->id_entries);
    if (index->mutable_id_entries != nullptr) ZUVOsapiHeap_freeArray(index->mutable_id_entries);
    deleteAppends(index->appends);
    ZUVOsapiHeap_freeStructure(index);
}

// Null means that the type code could not be read or memory ran out. A type without members still
// gets an index, one with no tables, and each lookup in it misses.
DDS_TypeCodeIndex *DDS_TypeCodeIndex_new(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return nullptr;
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
    // Positions are kept as signed DDS_Long, so a larger count could not be represented.
    if (ex != DDS_EXCEPTION_CODE_OK || n > 0x7FFFFFFFu) return nullptr;

    DDS_TypeCodeIndex *index = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&index), sizeof(DDS_TypeCodeIndex), -1, 0, 0,
                                               "DDS_TypeCodeIndex_new", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "struct DDS_TypeCodeIndex")) {
        return nullptr;
    }
    index->name_count = static_cast<DDS_Long>(n);
    index->appends = nullptr;

    DDS_Long defaultIndex = -1;
    DDS_Long idCount = 0;
    bool ok = true;
    if (kind == DDS_TK_STRUCT || kind == DDS_TK_ENUM) {
        idCount = static_cast<DDS_Long>(n);
    } else if (kind == DDS_TK_UNION) {
        defaultIndex = DDS_TypeCode_default_index(tc, &ex);
        ok = ex == DDS_EXCEPTION_CODE_OK;
        // A union needs one id entry for each label, so the labels are added up before allocating.
        // Cases with labels {1, 2} and {5} plus a default member give idCount 3; the default
        // member's own labels are left out, and unionMemberByLabel checks them separately.
        for (DDS_UnsignedLong i = 0; ok && i < n; ++i) {
            if (static_cast<DDS_Long>(i) == defaultIndex) continue;
            idCount += static_cast<DDS_Long>(DDS_TypeCode_member_label_count(tc, i, &ex));
            ok = ex == DDS_EXCEPTION_CODE_OK;
        }
    }
    if (ok && n > 0) {
        index->name_entries = allocTable<DDS_TypeIndexNameEntry>(index->name_count, "struct DDS_TypeIndexNameEntry");
        ok = index->name_entries != nullptr;
    }
    if (ok && idCount > 0) {
        index->id_entries = allocTable<DDS_TypeIndexIdEntry>(idCount, "struct DDS_TypeIndexIdEntry");
        ok = index->id_entries != nullptr;
        index->id_count = idCount;
    }
    // Only mutable types get this table; for other types a search by mutable id finds a null table
    // and gives -1.
    if (ok && n > 0 && (kind == DDS_TK_STRUCT || kind == DDS_TK_UNION || kind == DDS_TK_VALUE) &&
        DDS_TypeCode_extensibility_kind(tc, nullptr) == DDS_EXTENSIBILITY_MUTABLE) {
        index->mutable_id_entries =
            allocTable<DDS_TypeIndexMutableIdEntry>(index->name_count, "struct DDS_TypeIndexMutableIdEntry");
        ok = index->mutable_id_entries != nullptr;
        index->mutable_id_count = index->name_count;
    }

    // Runs apart from i because a union member may add several id entries or none.
    DDS_Long nextId = 0;
    for (DDS_UnsignedLong i = 0; ok && i < n; ++i) {
        const char *name = nullptr;
        ok = ZUVCdrTypeCode_get_member_nameFunc(tc, i, &name) != 0;
        // The entry borrows the name pointer, so the index must not outlive the member names. A
        // missing name becomes an empty string, as strcmp cannot take null.
        index->name_entries[i] = DDS_TypeIndexNameEntry{name != nullptr ? name : "", static_cast<DDS_Long>(i)};
        if (!ok) break;
        if (kind == DDS_TK_ENUM) {
            int32_t ordinal = 0;
            ok = ZUVCdrTypeCode_get_member_ordinal(tc, i, &ordinal) != 0;
            index->id_entries[nextId++] = DDS_TypeIndexIdEntry{ordinal, static_cast<DDS_Long>(i)};
        } else if (kind == DDS_TK_STRUCT) {
            int32_t id = 0;
            ok = ZUVCdrTypeCode_get_representation_id(tc, i, 0, &id) != 0;
            index->id_entries[nextId++] = DDS_TypeIndexIdEntry{id, static_cast<DDS_Long>(i)};
        } else if (kind == DDS_TK_UNION && static_cast<DDS_Long>(i) != defaultIndex) {
            uint32_t labels = 0;
            ok = ZUVCdrTypeCode_get_member_label_count(tc, i, &labels) != 0;
            // The bound on nextId keeps the writes inside the table sized from the first count.
            for (uint32_t j = 0; ok && j < labels && nextId < idCount; ++j) {
                int32_t label = 0;
                ok = ZUVCdrTypeCode_get_member_label(tc, i, j, &label) != 0;
                index->id_entries[nextId++] = DDS_TypeIndexIdEntry{label, static_cast<DDS_Long>(i)};
            }
        }
        if (ok && index->mutable_id_entries != nullptr) {
            int32_t id = 0;
            ok = ZUVCdrTypeCode_get_representation_id(tc, i, 0, &id) != 0;
            index->mutable_id_entries[i] =
                DDS_TypeIndexMutableIdEntry{static_cast<DDS_UnsignedLong>(id), static_cast<DDS_Long>(i)};
        }
    }
    if (!ok) {
        DDS_TypeCodeIndex_delete(index);
        return nullptr;
    }
    // Sorting waits until the tables are filled, because the filling loop writes mutable ids by
    // member position.
    if (index->name_entries != nullptr) {
        std::qsort(index->name_entries, static_cast<size_t>(index->name_count), sizeof(DDS_TypeIndexNameEntry),
                   compareName);
    }
    if (index->id_entries != nullptr) {
        std::qsort(index->id_entries, static_cast<size_t>(index->id_count), sizeof(DDS_TypeIndexIdEntry), compareId);
    }
    if (index->mutable_id_entries != nullptr) {
        std::qsort(index->mutable_id_entries, static_cast<size_t>(index->mutable_id_count),
                   sizeof(DDS_TypeIndexMutableIdEntry), compareMutableId);
    }
    return index;
}

DDS_Long DDS_TypeCodeIndex_find_by_name(const DDS_TypeCodeIndex *index, const char *name) {
    if (index == nullptr || name == nullptr) return -1;
    return search(index->name_entries, index->name_count, name,
                  [](const DDS_TypeIndexNameEntry &e, const char *key) { return std::strcmp(e.name, key); });
}

DDS_Long DDS_TypeCodeIndex_find_by_id(const DDS_TypeCodeIndex *index, DDS_Long id) {
    if (index == nullptr) return -1;
    return search(index->id_entries, index->id_count, id, [](const DDS_TypeIndexIdEntry &e, DDS_Long key) {
        return e.key < key ? -1 : e.key > key ? 1 : 0;
    });
}

DDS_Long DDS_TypeCodeIndex_find_by_mutable_id(const DDS_TypeCodeIndex *index, DDS_Long id) {
    if (index == nullptr) return -1;
    return search(index->mutable_id_entries, index->mutable_id_count, id,
                  [](const DDS_TypeIndexMutableIdEntry &e, DDS_Long key) {
                      auto v = static_cast<DDS_Long>(e.id);
                      return v < key ? -1 : v > key ? 1 : 0;
                  });
}

}  // extern "C"

namespace ddstc {

// A type code that offers no index slot needs no index, so that case counts as success.
bool rebuildIndex(DDS_TypeCode *tc, const char *method) {
    void **slot = ZUVCdrTypeCode_get_index_reference(tc);
    if (slot == nullptr) return true;
    // The old index and its appends record go before the new one is built. If the build fails the
    // slot holds null, and lookups by name, label or id that find no index read the members
    // instead.
    DDS_TypeCodeIndex_delete(static_cast<DDS_TypeCodeIndex *>(*slot));
    *slot = DDS_TypeCodeIndex_new(tc);
    if (*slot == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "typecode index");
        return false;
    }
    return true;
}

}  // namespace ddstc
