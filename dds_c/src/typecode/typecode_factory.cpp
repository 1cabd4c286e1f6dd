// The process-wide type-code factory, the static primitive type codes and
// the record-level helpers every type-code operation shares.
#include <atomic>
#include <mutex>
#include <new>

#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/osapi_thread.h"
#include "typecode/typecode_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

namespace {

// Being constexpr with constant arguments, this lets the static codes below be
// constant-initialized, so they are ready before any dynamic initializer runs. It passes 0 as the
// second initializer argument, where DDS_TypeCodeFactory_create_typecodeI passes 1 for heap
// records.
constexpr DDS_TypeCode primitive(DDS_UnsignedLong kind) {
    return DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(kind, 0);
}

// The record has static storage, so its address never changes across build and teardown. Whether
// it may be used is told by g_initialized, not by the pointer.
DDS_TypeCodeFactory g_instance{};
DDS_TypeCodeFactory g_statelessInstance{};
std::atomic<int> g_initialized{0};
// Bumped by every teardown: holders of cached program sets compare it.
std::atomic<DDS_UnsignedLong> g_generation{1};

const char *const METHOD_GET_INSTANCE = "DDS_TypeCodeFactory_get_instance";
const char *const METHOD_INITIALIZE = "DDS_TypeCodeFactory_initialize_instance";

// Runs for a normal teardown and to undo a failed build, so it must cope with a null mutex. The
// generation therefore moves on a failed build too, for instance from 1 to 2 before any factory
// was published. The lists are finalized while the mutex still exists, and the final reset clears
// the deleted mutex pointer so that later null tests see it as gone.
void teardownRecord() {
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    DDS_TypeCodeFactory_finalize_global_listsI(&g_instance);
    if (g_instance.mutex != nullptr) ZUVOsapiSemaphore_delete(g_instance.mutex);
    g_instance = DDS_TypeCodeFactory{};
}

// Builds the record; false (after logging the failed step) leaves it zero.
bool initializeRecord() {
    g_instance = DDS_TypeCodeFactory{};
    g_instance.mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (g_instance.mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_INITIALIZE, ZUV_LOG_CREATION_FAILURE_s, "mutex");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

DDS_TypeCode DDS_g_tc_null = primitive(DDS_TK_NULL);
DDS_TypeCode DDS_g_tc_short = primitive(DDS_TK_SHORT);
DDS_TypeCode DDS_g_tc_long = primitive(DDS_TK_LONG);
DDS_TypeCode DDS_g_tc_ushort = primitive(DDS_TK_USHORT);
DDS_TypeCode DDS_g_tc_ulong = primitive(DDS_TK_ULONG);
DDS_TypeCode DDS_g_tc_float = primitive(DDS_TK_FLOAT);
DDS_TypeCode DDS_g_tc_double = primitive(DDS_TK_DOUBLE);
DDS_TypeCode DDS_g_tc_boolean = primitive(DDS_TK_BOOLEAN);
DDS_TypeCode DDS_g_tc_char = primitive(DDS_TK_CHAR);
DDS_TypeCode DDS_g_tc_octet = primitive(DDS_TK_OCTET);
DDS_TypeCode DDS_g_tc_longlong = primitive(DDS_TK_LONGLONG);
DDS_TypeCode DDS_g_tc_ulonglong = primitive(DDS_TK_ULONGLONG);
DDS_TypeCode DDS_g_tc_longdouble = primitive(DDS_TK_LONGDOUBLE);
DDS_TypeCode DDS_g_tc_wchar = primitive(DDS_TK_WCHAR);

// Serializes building and teardown of the factory (not the process lock).
struct ZUVOsapiGlobalLock ZUV_TypeCodeFactory_g_lock = ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER;

// Returns 0 on success, which is how DDS_TypeCodeFactory_get_instance reads it. Code needing both
// locks takes the process lock before this one.
int ZUV_TypeCodeFactory_GlobalLock_lock(void) { return ZUVOsapiGlobalLock_lock(&ZUV_TypeCodeFactory_g_lock); }

int ZUV_TypeCodeFactory_GlobalLock_unlock(void) { return ZUVOsapiGlobalLock_unlock(&ZUV_TypeCodeFactory_g_lock); }

DDS_Boolean DDS_TypeCodeFactory_is_builtI(void) {
    return g_initialized.load(std::memory_order_acquire) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Tests the mutex rather than g_initialized because during teardown the flag is already 0 while
// the mutex still exists. Falling through to DDS_TypeCodeFactory_get_instance at that point would
// try to take the global lock that the teardown is holding.
DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_instance_for_releaseI(void) {
    if (g_instance.mutex != nullptr) return &g_instance;
    return DDS_TypeCodeFactory_get_instance();
}

DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_instance(void) {
    // Fast path without locks: this acquire load pairs with the release store below, so a thread
    // that sees 1 also sees the finished record.
    if (g_initialized.load(std::memory_order_acquire) != 0) return &g_instance;

    // The process-wide lock comes first, as for every other singleton.
    DDS_TypeCodeFactory_takeProcessLockI();
    if (ZUV_TypeCodeFactory_GlobalLock_lock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_GET_INSTANCE, ZUV_LOG_MUTEX_TAKE_FAILURE);
        DDS_TypeCodeFactory_giveProcessLockI();
        return nullptr;
    }
    DDS_TypeCodeFactory *result = nullptr;
    // Checked again under the lock. If two threads both read 0 above, the first builds the record
    // and the second, once it gets the lock, finds 1 here and reuses it.
    if (g_initialized.load(std::memory_order_acquire) != 0) {
        result = &g_instance;
    } else if (!initializeRecord()) {
        DDSLog_exception(SUBMODULE, METHOD_GET_INSTANCE, ZUV_LOG_INIT_FAILURE_s, "typecode factory");
        teardownRecord();
    } else if (DDS_TypeCodeFactory_takeGlobalsReferenceI() != 0) {
        // Without its globals reference the factory is not built at all,
        // so the next call tries again.
        DDSLog_exception(SUBMODULE, METHOD_GET_INSTANCE, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        teardownRecord();
    } else {
        // Published only once the mutex and the globals reference are both in place, since
        // fast-path callers use the record without any further check.
        g_initialized.store(1, std::memory_order_release);
        result = &g_instance;
    }
    // A failed unlock is logged but does not change the result. The locks are given back in the
    // reverse of the order they were taken.
    if (ZUV_TypeCodeFactory_GlobalLock_unlock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_GET_INSTANCE, ZUV_LOG_MUTEX_GIVE_FAILURE);
    }
    DDS_TypeCodeFactory_giveProcessLockI();
    return result;
}

// Needs no build step and takes no lock. Its record starts zeroed with a null mutex, and
// DDS_TypeCodeFactory_lock returns false for such a record.
DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_stateless_instance(void) { return &g_statelessInstance; }

DDS_Boolean DDS_TypeCodeFactoryHelper_is_factory_initialized(void) {
    return g_initialized.load(std::memory_order_acquire) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Only gives back the globals reference; the record itself is torn down in
// DDS_TypeCodeFactory_finalize_instance_from_globals. A success return is thus no proof that the
// factory is gone.
DDS_ReturnCode_t DDS_TypeCodeFactory_finalize_instance(void) {
    if (DDS_TypeCodeFactory_releaseGlobalsReferenceI() != 0) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCodeFactory_finalize_instance", ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "participant globals");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Called with the factory's global lock held (by the globals' teardown).
void DDS_TypeCodeFactory_finalize_instance_from_globals(void) {
    // Makes a repeated call, or one before any successful build, do nothing.
    if (g_initialized.load(std::memory_order_acquire) == 0) return;
    // Cleared before the record is dismantled, so new callers leave the fast path and wait on the
    // locks instead of receiving a half-destroyed factory.
    g_initialized.store(0, std::memory_order_release);
    teardownRecord();
}

// False means the mutex is not held, whether through a null factory, a missing mutex or a failed
// take, so the caller must not go on to unlock.
DDS_Boolean DDS_TypeCodeFactory_lock(DDS_TypeCodeFactory *factory) {
    if (factory == nullptr || factory->mutex == nullptr) return DDS_BOOLEAN_FALSE;
    return ZUVOsapiSemaphore_take(factory->mutex, nullptr) == ZUV_OSAPI_SEMAPHORE_STATUS_OK ? DDS_BOOLEAN_TRUE
                                                                                            : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCodeFactory_unlock(DDS_TypeCodeFactory *factory) {
    if (factory == nullptr || factory->mutex == nullptr) return DDS_BOOLEAN_FALSE;
    return ZUVOsapiSemaphore_give(factory->mutex) == ZUV_OSAPI_SEMAPHORE_STATUS_OK ? DDS_BOOLEAN_TRUE
                                                                                   : DDS_BOOLEAN_FALSE;
}

// Returns a new heap record, or null when the allocation fails. An indexed record is used through
// a DDS_TypeCode pointer, which relies on that part lying at the start of DDS_IndexedTypeCode.
DDS_TypeCode *DDS_TypeCodeFactory_create_typecodeI(DDS_UnsignedLong kind, DDS_Boolean indexed) {
    void *block = nullptr;
    size_t size = indexed ? sizeof(DDS_IndexedTypeCode) : sizeof(DDS_TypeCode);
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, size, -1, 0, 0, "DDS_TypeCodeFactory_create_typecodeI",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               indexed ? "struct DDS_IndexedTypeCode" : "DDS_TypeCode")) {
        return nullptr;
    }
    auto *tc = static_cast<DDS_TypeCode *>(block);
    *tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(kind, 1);
    if (indexed) {
        // The flag is added after the assignment above, which would overwrite it. That assignment
        // covers only the DDS_TypeCode part, so index has to be set separately.
        tc->kind |= ZUV_CDR_TYPECODE_FLAG_INDEXED;
        reinterpret_cast<DDS_IndexedTypeCode *>(tc)->index = nullptr;
    }
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&tc->annotations);
    return tc;
}

// Hands out the address of a shared static, so equal kinds give the same pointer and the caller
// must not free it. The factory argument is ignored, and a kind not listed gives null.
DDS_TypeCode *DDS_TypeCodeFactory_get_primitive_tc(DDS_TypeCodeFactory *, DDS_TCKind kind) {
    switch (kind) {
        case DDS_TK_NULL: return &DDS_g_tc_null;
        case DDS_TK_SHORT: return &DDS_g_tc_short;
        case DDS_TK_LONG: return &DDS_g_tc_long;
        case DDS_TK_USHORT: return &DDS_g_tc_ushort;
        case DDS_TK_ULONG: return &DDS_g_tc_ulong;
        case DDS_TK_FLOAT: return &DDS_g_tc_float;
        case DDS_TK_DOUBLE: return &DDS_g_tc_double;
        case DDS_TK_BOOLEAN: return &DDS_g_tc_boolean;
        case DDS_TK_CHAR: return &DDS_g_tc_char;
        case DDS_TK_OCTET: return &DDS_g_tc_octet;
        case DDS_TK_LONGLONG: return &DDS_g_tc_longlong;
        case DDS_TK_ULONGLONG: return &DDS_g_tc_ulonglong;
        case DDS_TK_LONGDOUBLE: return &DDS_g_tc_longdouble;
        case DDS_TK_WCHAR: return &DDS_g_tc_wchar;
        default: return nullptr;
    }
}

DDS_Boolean DDS_TypeCodeFactory_is_builtin_typecodeI(const DDS_TypeCode *tc) {
    // The order matters: is_copyable is read only after the pointer is known to be non-null and
    // not in stream form.
    return tc != nullptr && !ddstc::isStream(tc) && tc->is_copyable == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCodeFactory_isTypeCodeUniversalReference(const DDS_TypeCode *tc) {
    // The first test also guards the two field reads, so a null or stream type code gives false
    // without being dereferenced further.
    return DDS_TypeCodeFactory_is_builtin_typecodeI(tc) && tc->sample_access_info == nullptr &&
                   tc->type_plugin == nullptr
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

void DDS_TypeCodeFactory_initialize_memberI(DDS_TypeCodeMember *m) {
    if (m == nullptr) return;
    // Zeroing has to come first, as it would wipe the defaults set below.
    std::memset(m, 0, sizeof(*m));
    m->id = ZUV_CDR_MEMBER_ID_INVALID;
    m->bits = ZUV_CDR_MEMBER_NOT_BITFIELD;
    m->flags = ZUV_CDR_MEMBER_FLAG_REQUIRED;
    m->visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&m->annotations);
}

}  // extern "C"

// A holder stores this value with its cached data and compares later: 1 stored and 2 read back
// means a teardown ran in between, so the cached data is stale.
DDS_UnsignedLong DDS_TypeCodeFactory_get_generationI(void) { return g_generation.load(std::memory_order_acquire); }
