// The global cache of shared type codes, and the teardown of both caches.
#include <cstring>
#include <functional>
#include <new>

#include "qolvcore/cdr_md5.h"
#include "typecode/typecode_cache_private.h"

// Keeps one shared, reference-counted copy of each distinct type code in a factory. Asserting a
// type takes or derives a key, searches the ordered entry set, and either adds a reference or
// builds a new type code; removing gives one reference back and frees the entry with the last one.
// Both, and the count, run under the factory lock on a list that tcList creates at the first
// assert. The final teardown ignores reference counts and frees the remaining entries first, then
// the cached programs.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

namespace ddstc {

// With create false, a factory without a list gives null and stays as it is; with create true,
// null means the allocation failed.
TcList *tcList(DDS_TypeCodeFactory *factory, bool create) {
    if (factory->tcList == nullptr && create) factory->tcList = new (std::nothrow) TcList();
    return static_cast<TcList *>(factory->tcList);
}

}  // namespace ddstc

using namespace ddstc;

namespace {

const char *const METHOD_ASSERT_TC = "DDS_TypeCodeFactory_assert_tc_in_global_list";

void trace(const DDS_TypeCodeFactoryTypeCodeData *e, const char *action) {
    const char *name = nullptr;
    if (e->typeCode == nullptr || !ZUVCdrTypeCode_get_name(e->typeCode, &name) || name == nullptr) {
        name = "anonymous";
    }
    DDSLog_messageParamString(0x80, SUBMODULE, METHOD_ASSERT_TC, ZUV_LOG_ANY_s, "TC [%p] (%s) (rc: %u): %s\n",
                              (const void *)e->typeCode, name, unsigned(e->refCount), action);
}

// The key of a type: the digest of its canonical serialized form.
bool keyOfType(const DDS_TypeCode *tc, DDS_Octet key[16]) {
    // A size of 0 counts as failure, so no key is ever made from an empty form.
    uint32_t size = ZUVCdrTypeCode_get_serialized_size(tc, 0);
    if (size == 0) return false;
    void *buffer = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&buffer, size, -1, 0, 0, METHOD_ASSERT_TC, ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "typeObject")) {
        return false;
    }
    uint32_t length = 0;
    bool ok = ZUVCdrTypeCode_serialize(tc, buffer, size, &length) != 0;
    // The digest covers length, the bytes reported as written, not the size requested earlier.
    if (ok) ZUVCdrMD5_compute(buffer, length, key);
    ZUVOsapiHeap_freeMemoryInternal(buffer, 0, METHOD_ASSERT_TC, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    return ok;
}

void finalizeProgramsOf(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc) {
    if (tc != nullptr) DDS_TypeCodeFactory_finalize_programs_group(factory, tc, nullptr);
}

}  // namespace

extern "C" {

// Orders entries by category, low flag bit, key length, key bytes and optimization level, so the
// same key at levels 0 and 1 gives two entries. The type code and the reference count take no
// part, which lets an entry be compared before its type code exists.
int DDS_TypeCodeFactoryTypeCodeData_compare(const struct DDS_TypeCodeFactoryTypeCodeData *l,
                                            const struct DDS_TypeCodeFactoryTypeCodeData *r) {
    if (l->category != r->category) return l->category < r->category ? -1 : 1;
    if ((l->keyFlags & 1) != (r->keyFlags & 1)) return (l->keyFlags & 1) < (r->keyFlags & 1) ? -1 : 1;
    if (l->keyLength != r->keyLength) return l->keyLength < r->keyLength ? -1 : 1;
    if (l->keyLength != 0) {
        size_t n = l->keyLength > 16 ? 16 : l->keyLength;
        int c = std::memcmp(l->key, r->key, n);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (l->optimizationLevel != r->optimizationLevel) return l->optimizationLevel < r->optimizationLevel ? -1 : 1;
    return 0;
}

// Destroys only the type code; the entry itself is left for the caller to delete. Clearing the
// pointer makes a second call do nothing.
void DDS_TypeCodeFactoryTypeCodeData_finalize(struct DDS_TypeCodeFactoryTypeCodeData *entry) {
    if (entry == nullptr) return;
    if (entry->typeCode != nullptr) {
        DDS_TypeCodeFactoryDestroyTcFunction destroy =
            entry->destroyFunction ? entry->destroyFunction : DDS_TypeCodeFactory_destroy_tc;
        destroy(entry->typeCode);
        entry->typeCode = nullptr;
    }
}

// Returns the shared entry for tc and takes one reference on it, to be given back through
// DDS_TypeCodeFactory_remove_tc_from_global_list.
struct DDS_TypeCodeFactoryTypeCodeData *DDS_TypeCodeFactory_assert_tc_in_global_list(
    DDS_TypeCodeFactory *factory, DDS_Boolean *alreadyExisted, DDS_Octet category, DDS_Long optimizationLevel,
    const struct DDS_TypeCodeFactoryTypeCodeKey *key, const DDS_TypeCode *tc,
    DDS_TypeCodeFactoryCreateTcFunction createFunction, DDS_TypeCodeFactoryDestroyTcFunction destroyFunction) {
    if (alreadyExisted != nullptr) *alreadyExisted = DDS_BOOLEAN_FALSE;
    if (factory == nullptr || factory->mutex == nullptr || tc == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_TC, DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr || factory->mutex == nullptr ? "factory" : "tc");
        return nullptr;
    }
    FactoryLock lock(factory, false);
    TcList *list = tcList(factory, true);
    // This entry first serves as the search probe and is stored only if no equal one exists;
    // otherwise it is deleted again.
    auto *e = new (std::nothrow) DDS_TypeCodeFactoryTypeCodeData();
    if (list == nullptr || e == nullptr) {
        delete e;
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_TC, ZUV_LOG_GET_FAILURE_s, "tcData");
        return nullptr;
    }
    if (key != nullptr) {
        std::memcpy(e->key, key->key, 16);
        // The length is capped to the 16 bytes the entry holds: a given length of 20 is stored as
        // 16.
        e->keyLength = key->keyLength > 16 ? 16 : key->keyLength;
        e->keyFlags = key->keyFlags;
    } else {
        if (!keyOfType(tc, e->key)) {
            delete e;
            DDSLog_exception(SUBMODULE, METHOD_ASSERT_TC, ZUV_LOG_GET_FAILURE_s, "typeObject");
            return nullptr;
        }
        e->keyLength = 16;
        e->keyFlags = 1;
    }
    e->category = category;
    e->optimizationLevel = optimizationLevel;
    e->destroyFunction = destroyFunction ? destroyFunction : DDS_TypeCodeFactory_destroy_tc;
    auto found = list->entries.find(e);
    if (found != list->entries.end()) {
        delete e;
        // On a hit createFunction is not called, and the entry keeps the destroy function it was
        // first stored with.
        ++(*found)->refCount;
        if (alreadyExisted != nullptr) *alreadyExisted = DDS_BOOLEAN_TRUE;
        trace(*found, "assert existing");
        return *found;
    }
    e->refCount = 1;
    // Both insertions come before the type code is built, so running out of memory here leaves no
    // type code to destroy. The erase in the handler covers the case where only the second
    // insertion failed.
    try {
        list->entries.insert(e);
        list->live.insert(e);
    } catch (const std::bad_alloc &) {
        list->entries.erase(e);
        delete e;
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_TC, ZUV_LOG_ASSERT_FAILURE_s, "tcData");
        return nullptr;
    }
    e->typeCode = (createFunction ? createFunction : DDS_TypeCodeFactory_create_tc)(tc, optimizationLevel);
    if (e->typeCode == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_TC, ZUV_LOG_CREATION_FAILURE_s, "typecode");
        list->entries.erase(e);
        list->live.erase(e);
        delete e;
        return nullptr;
    }
    trace(e, "assert new");
    return e;
}

void DDS_TypeCodeFactory_remove_tc_from_global_list(DDS_TypeCodeFactory *factory,
                                                    struct DDS_TypeCodeFactoryTypeCodeData *entry) {
    if (factory == nullptr || factory->mutex == nullptr || entry == nullptr) return;
    FactoryLock lock(factory, false);
    TcList *list = tcList(factory, false);
    // An entry that is not in the live set is ignored before any of its fields are read here.
    if (list == nullptr || list->live.count(entry) == 0) return;
    trace(entry, "removing");
    // The test uses the count before the decrement: 2 becomes 1 and the entry stays, 1 becomes 0
    // and the teardown below runs.
    if (entry->refCount-- > 1) return;
    // The entry leaves both sets while its fields are still intact, since a set lookup may compare
    // them.
    list->entries.erase(entry);
    list->live.erase(entry);
    // The programs go first because the type code is the argument that identifies them and must
    // still exist.
    finalizeProgramsOf(factory, entry->typeCode);
    DDS_TypeCodeFactoryTypeCodeData_finalize(entry);
    delete entry;
}

// Counts distinct entries, not references: one type asserted three times counts as 1.
DDS_UnsignedLong DDS_TypeCodeFactory_get_global_list_typecode_count(DDS_TypeCodeFactory *factory) {
    if (factory == nullptr || factory->mutex == nullptr) return 0;
    FactoryLock lock(factory, false);
    TcList *list = tcList(factory, false);
    return list ? DDS_UnsignedLong(list->entries.size()) : 0;
}

// Takes no lock itself, and entry pointers handed out earlier must not be used afterwards.
void DDS_TypeCodeFactory_finalize_global_listsI(DDS_TypeCodeFactory *factory) {
    if (factory == nullptr) return;
    if (TcList *list = tcList(factory, false)) {
        for (DDS_TypeCodeFactoryTypeCodeData *e : list->entries) {
            finalizeProgramsOf(factory, e->typeCode);
            DDS_TypeCodeFactoryTypeCodeData_finalize(e);
            delete e;
        }
        delete list;
        factory->tcList = nullptr;
    }
    // The programs list goes last, because the loop above still asks the factory to finalize
    // programs for each type code.
    if (ProgramsList *list = programsList(factory, false)) {
        for (DDS_TypeCodeFactoryTypeCodeProgramsData *e : list->entries) {
            ZUVXCdrInterpreterPrograms_finalize(&e->programs);
            delete e;
        }
        delete list;
        factory->tcProgramsList = nullptr;
    }
}

}  // extern "C"
