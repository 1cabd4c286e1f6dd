// Helpers shared by the type-code sources.
#ifndef DDS_C_TYPECODE_PRIVATE_H
#define DDS_C_TYPECODE_PRIVATE_H

#include <atomic>
#include <cstring>
#include <mutex>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// The factory record.  The caches of shared type codes and interpreter
// programs hang off it (under `mutex`).
struct DDS_TypeCodeFactory {
    struct ZUVOsapiSemaphore *mutex;
    void *tcList;
    void *tcProgramsList;
    void *typeObjectFactory;
};

// The member index (three sorted tables).
struct DDS_TypeIndexNameEntry {
    const char *name;
    DDS_Long index;
};
struct DDS_TypeIndexIdEntry {
    DDS_Long key;
    DDS_Long index;
};
struct DDS_TypeIndexMutableIdEntry {
    DDS_UnsignedLong id;
    DDS_Long index;
};
struct DDS_TypeCodeIndex {
    DDS_Long name_count;
    DDS_TypeIndexNameEntry *name_entries;
    DDS_Long id_count;
    DDS_TypeIndexIdEntry *id_entries;
    DDS_Long mutable_id_count;
    DDS_TypeIndexMutableIdEntry *mutable_id_entries;
    // Open appends (DDS_TypeCode_begin_appendsI): the tables above are not
    // kept up to date until they end; null otherwise.
    struct DDS_TypeCodeAppends *appends;
};

namespace ddstc {

inline void setEx(DDS_ExceptionCode_t *ex, DDS_ExceptionCode_t code) {
    if (ex != nullptr) *ex = code;
}

inline bool isStream(const DDS_TypeCode *tc) { return ZUVCdrTypeCode_hasCdrRepresentation(tc) != 0; }

inline DDS_UnsignedLong plainKind(DDS_UnsignedLong word) { return word & ZUV_CDR_TYPECODE_KIND_MASK; }

inline bool isPrimitiveWord(DDS_UnsignedLong word) { return word <= 9 || (word >= 17 && word <= 20); }

inline bool isAggregated(DDS_UnsignedLong k) {
    return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_VALUE || k == DDS_TK_SPARSE;
}
inline bool isMemberBearing(DDS_UnsignedLong k) { return isAggregated(k) || k == DDS_TK_ENUM; }

// Strings of type codes are the library's strings.
inline char *strDup(const char *s) { return s == nullptr ? nullptr : DDS_String_dup(s); }
inline void strFree(char *s) { DDS_String_free(s); }

// Reads the kind of either form; false when the core cannot read it.
inline bool readKind(const DDS_TypeCode *tc, DDS_UnsignedLong &kind) {
    uint32_t k = 0;
    if (!ZUVCdrTypeCode_get_kindFunc(tc, &k)) return false;
    kind = k;
    return true;
}

inline DDS_UnsignedLong memberCountOf(const DDS_TypeCode *tc, bool &ok) {
    uint32_t n = 0;
    ok = ZUVCdrTypeCode_get_member_countFunc(tc, &n) != 0;
    return n;
}

// The member index; null while appends are open (lookups then scan).
inline DDS_TypeCodeIndex *indexOf(const DDS_TypeCode *tc) {
    void **slot = ZUVCdrTypeCode_get_index_reference(const_cast<DDS_TypeCode *>(tc));
    auto *index = slot == nullptr ? nullptr : static_cast<DDS_TypeCodeIndex *>(*slot);
    return index != nullptr && index->appends == nullptr ? index : nullptr;
}

// The open appends of a type code, or null.
inline DDS_TypeCodeAppends *appendsOf(const DDS_TypeCode *tc) {
    void **slot = ZUVCdrTypeCode_get_index_reference(const_cast<DDS_TypeCode *>(tc));
    auto *index = slot == nullptr ? nullptr : static_cast<DDS_TypeCodeIndex *>(*slot);
    return index != nullptr ? index->appends : nullptr;
}
// Whether open appends hold the name, the member id or the union label;
// records an appended member; frees them.
bool appendsHoldName(const DDS_TypeCodeAppends *appends, const char *name);
bool appendsHoldId(const DDS_TypeCodeAppends *appends, DDS_Long id);
bool appendsHoldLabel(const DDS_TypeCodeAppends *appends, DDS_Long label);
bool noteAppended(DDS_TypeCodeAppends *appends, const DDS_TypeCodeMember &m);
void deleteAppends(DDS_TypeCodeAppends *appends);

// Shared (never owned) when a static built-in.
inline bool isBuiltin(const DDS_TypeCode *tc) { return DDS_TypeCodeFactory_is_builtin_typecodeI(tc) != 0; }

// Owned by whoever refers to it: a stream, or an in-memory one that is
// not a static built-in.
inline bool isOwnedRef(const DDS_TypeCode *tc) { return tc != nullptr && (isStream(tc) || tc->is_copyable != 0); }

// Rebuilds the index of an indexed type code after an edit.  Returns false
// (after logging) when it cannot be built; the type then has no index.
bool rebuildIndex(DDS_TypeCode *tc, const char *method);

// The factory used for the clones made inside editing operations.
inline DDS_TypeCodeFactory *internalFactory() { return DDS_TypeCodeFactory_get_stateless_instance(); }

// Walk-aware forms of the copy operations: `node` is the frame of the
// type code being copied (its `result` is the copy under construction).
DDS_TypeCode *cloneAllocating(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                              DDS_ExceptionCode_t *ex);
// A referenced type as copies hold it: shared when a universal reference,
// else cloned (within the walk).
DDS_TypeCode *copyReference(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                            DDS_ExceptionCode_t *ex);
bool copyMember(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *dst, const DDS_TypeCodeMember *src,
                DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex);
// Releases what a member owns; types are deleted within the walk.
void finalizeMember(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *m, DDS_TypeCodeNode *node);
// Deletes a referenced type unless it is a static built-in.
void deleteReference(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node);

// Whether the discriminator of the union `tc` (through aliases) can hold
// `label`; the label standing for "default" fits every discriminator.
bool labelFitsDiscriminator(const DDS_TypeCode *tc, DDS_Long label);

}  // namespace ddstc

// The global lock of the type-code factory (serializes building and
// teardown; the process globals take it when they tear the factory down),
// and its lock and unlock.  They return 0 on success.
extern "C" DDS_DLLEXPORT struct ZUVOsapiGlobalLock ZUV_TypeCodeFactory_g_lock;
extern "C" DDS_DLLEXPORT int ZUV_TypeCodeFactory_GlobalLock_lock(void);
extern "C" DDS_DLLEXPORT int ZUV_TypeCodeFactory_GlobalLock_unlock(void);

// The factory's reference on the process globals (typecode_globals.cpp).
// Take: 0 on success.  Release: 0 on success.
int DDS_TypeCodeFactory_takeGlobalsReferenceI(void);
// The factory for releasing a type code: the live record, also while the
// factory is being torn down (its caches release their type codes then,
// and must not build a new factory); otherwise get_instance.
extern "C" DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_instance_for_releaseI(void);
// TRUE while the factory is built.
extern "C" DDS_Boolean DDS_TypeCodeFactory_is_builtI(void);
int DDS_TypeCodeFactory_releaseGlobalsReferenceI(void);
// The process-wide lock, taken before the factory's own lock on the first
// build and on teardown.
void DDS_TypeCodeFactory_takeProcessLockI(void);
void DDS_TypeCodeFactory_giveProcessLockI(void);

#endif
