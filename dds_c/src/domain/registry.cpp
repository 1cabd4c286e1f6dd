// Registry of named, reference-counted records.
#include "domain/registry.h"

#include <cstring>
#include <new>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// Keeps a doubly linked list of objects keyed by name, each with a count of its users. Asserting a
// name creates its object on first use and otherwise adds a reference to the existing one; finding
// a name also adds a reference, so each success of either kind needs a matching release. The
// release that brings the count to zero runs the destroy callback and frees the record. These
// operations hold the optional registry mutex while they search or change the list, and the
// callbacks run under it too.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Record and name share one heap block, so a single free releases both, and the name pointer
// handed to callbacks is valid only while the record lives.
struct RegistryRecord {
    RegistryRecord *next;
    RegistryRecord *prev;
    const char *name;  // the inline storage below
    void *object;
    DDS_Long reference_count;
    DDS_RegistryDestroyFunction destroy_function;
    void *destroy_parameter;
    size_t name_length;
    // Must stay the last member, because the allocation extends past it to hold the rest of the
    // name.
    char name_storage[1];
};

}  // namespace

struct DDS_Registry {
    RegistryRecord *head;
    // Has to match the length of the list: it bounds the walk in search and is compared with the
    // configured maximum.
    DDS_Long count;
    DDS_RegistryConfiguration configuration;
    ZUVOsapiSemaphore *mutex;
};

namespace {

// The caller must hold the lock. Lengths are compared first, so memcmp runs only on names of equal
// length and a prefix such as "ab" never matches "abc". The walk ends after count steps even if
// the links go on.
RegistryRecord *search(DDS_Registry *self, const char *name, size_t length) {
    DDS_Long visited = 0;
    for (RegistryRecord *r = self->head; r != nullptr && visited < self->count; r = r->next, ++visited) {
        if (r->name_length == length && std::memcmp(r->name, name, length) == 0) return r;
    }
    return nullptr;
}

// Only detaches the record: its memory and its own links stay untouched, so the caller can still
// use it before freeing it. A record without a predecessor is the head, so the head moves on
// instead.
void unlink(DDS_Registry *self, RegistryRecord *r) {
    if (r->prev != nullptr)
        r->prev->next = r->next;
    else
        self->head = r->next;
    if (r->next != nullptr) r->next->prev = r->prev;
    --self->count;
}

void freeRecord(RegistryRecord *r) {
    ZUVOsapiHeap_freeMemoryInternal(r, 0, "DDS_Registry", ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
}

}  // namespace

extern "C" {

const DDS_RegistryConfiguration DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT = {
    128, 1, {2, -1, -1, {0, 0, 0, 0}}, {0, 0}};

DDS_Registry *DDS_Registry_new(int *result_out, const DDS_RegistryConfiguration *configuration) {
    static const char *const METHOD_NAME = "DDS_Registry_new";
    if (result_out != nullptr) *result_out = 0;
    if (configuration == nullptr || configuration->name_max_length < 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "configuration");
        return nullptr;
    }
    DDS_Registry *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_Registry)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "dds registry");
        return nullptr;
    }
    // The configuration is copied, so the caller's structure need not outlive this call. The head
    // and count are not assigned here; the empty list relies on the allocation supplying zeroed
    // memory.
    self->configuration = *configuration;
    if (configuration->use_mutex) {
        self->mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
        if (self->mutex == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "dds registry mutex");
            ZUVOsapiHeap_freeStructure(self);
            return nullptr;
        }
    }
    if (result_out != nullptr) *result_out = 1;
    return self;
}

// Takes no lock, so no other thread may still be using the registry. Leftover records are
// destroyed whatever their reference count, which leaves pointers to their objects dangling.
void DDS_Registry_delete(DDS_Registry *self) {
    if (self == nullptr) return;
    if (self->head != nullptr) {
        // Nothing may be left behind: records still registered are destroyed
        // as their last release would have done.
        DDSLog_exception(SUBMODULE, "DDS_Registry_delete", DDS_LOG_REGISTRY_LIST_NOT_EMPTY);
        while (self->head != nullptr) {
            RegistryRecord *r = self->head;
            // Detaching first advances the head, which is what lets the loop end.
            unlink(self, r);
            if (r->destroy_function != nullptr) r->destroy_function(r->name, r->object, r->destroy_parameter);
            freeRecord(r);
        }
    }
    ZUVOsapiSemaphore_delete(self->mutex);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_Boolean DDS_Registry_lock(DDS_Registry *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // Without a mutex, locking reports success, so callers follow the same path in both
    // configurations.
    if (self->mutex == nullptr) return DDS_BOOLEAN_TRUE;
    DDSLog_local(SUBMODULE, "DDS_Registry_lock", DDS_LOG_REGISTRY_LOCKING_FROM_STATE);
    return ZUVOsapiSemaphore_take(self->mutex, nullptr) == ZUV_OSAPI_SEMAPHORE_STATUS_OK;
}

DDS_Boolean DDS_Registry_unlock(DDS_Registry *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    if (self->mutex == nullptr) return DDS_BOOLEAN_TRUE;
    DDSLog_local(SUBMODULE, "DDS_Registry_unlock", DDS_LOG_REGISTRY_UNLOCKING_FROM_STATE);
    return ZUVOsapiSemaphore_give(self->mutex) == ZUV_OSAPI_SEMAPHORE_STATUS_OK;
}

// If the name is already registered, the create and destroy arguments are ignored and the first
// registration's callbacks stay in force. The object returned is whatever create_function
// produced, so result_out is the reliable sign of success.
void *DDS_Registry_assertRecord(int *result_out, DDS_Registry *self, const char *name,
                                DDS_RegistryCreateFunction create_function, void *create_parameter,
                                DDS_RegistryDestroyFunction destroy_function, void *destroy_parameter) {
    static const char *const METHOD_NAME = "DDS_Registry_assertRecord";
    if (result_out != nullptr) *result_out = 0;
    if (self == nullptr || name == nullptr || create_function == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (name == nullptr ? "name" : "create_function"));
        return nullptr;
    }
    const size_t length = std::strlen(name);
    // The limit excludes the terminator: with a maximum of 128, a name of 128 characters passes
    // and one of 129 is refused.
    if (length > static_cast<size_t>(self->configuration.name_max_length)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "name length too long");
        return nullptr;
    }
    if (!DDS_Registry_lock(self)) return nullptr;
    void *object = nullptr;
    bool ok = false;
    if (RegistryRecord *r = search(self, name, length)) {
        ++r->reference_count;
        object = r->object;
        ok = true;
    } else {
        const DDS_Long maximum = self->configuration.record_pool.maximum_count;
        void *memory = nullptr;
        // A negative maximum means no limit. With a maximum of 2, a third distinct name is
        // refused, while asserting an existing name still works because it never reaches this
        // check.
        if (maximum >= 0 && self->count >= maximum) {
            // Failures in this branch fall through to the common unlock below rather than
            // returning early, which would leave the mutex held.
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_REGISTRY_MAXIMUM_RECORDS_EXCEEDED_d, maximum);
        } else if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(RegistryRecord) + length, -1, 0, 0,
                                                          "DDS_Registry", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                                          "DDS_RegistryRecord")) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "dds registry record");
        } else {
            auto *r = static_cast<RegistryRecord *>(memory);
            // Copies the terminator as well. For "abc", length is 3 and 4 bytes are copied: one
            // fits the declared array and three use the extra bytes allocated.
            std::memcpy(r->name_storage, name, length + 1);
            r->name = r->name_storage;
            r->name_length = length;
            // The callback receives the record's own copy of the name, so that copy must be in
            // place before this call.
            r->object = create_function(r->name, create_parameter);
            r->reference_count = 1;
            r->destroy_function = destroy_function;
            r->destroy_parameter = destroy_parameter;
            r->prev = nullptr;
            r->next = self->head;
            if (self->head != nullptr) self->head->prev = r;
            self->head = r;
            ++self->count;
            object = r->object;
            ok = true;
        }
    }
    DDS_Registry_unlock(self);
    if (ok && result_out != nullptr) *result_out = 1;
    return object;
}

void *DDS_Registry_findRecord(int *result_out, DDS_Registry *self, const char *name) {
    if (result_out != nullptr) *result_out = DDS_REGISTRY_RESULT_FAILURE;
    if (self == nullptr || name == nullptr || !DDS_Registry_lock(self)) return nullptr;
    void *object = nullptr;
    if (RegistryRecord *r = search(self, name, std::strlen(name))) {
        // The reference is taken before the lock is dropped, so a concurrent release cannot
        // destroy the object between lookup and return.
        ++r->reference_count;
        object = r->object;
        if (result_out != nullptr) *result_out = DDS_REGISTRY_RESULT_OK;
    } else {
        DDSLog_local(SUBMODULE, "DDS_Registry_findRecord", DDS_LOG_REGISTRY_RECORD_NOT_FOUND_s, name);
        if (result_out != nullptr) *result_out = DDS_REGISTRY_RESULT_NOT_FOUND;
    }
    DDS_Registry_unlock(self);
    return object;
}

int DDS_Registry_releaseRecord(DDS_Registry *self, const char *name) {
    if (self == nullptr || name == nullptr || !DDS_Registry_lock(self)) return DDS_REGISTRY_RESULT_FAILURE;
    int result = DDS_REGISTRY_RESULT_NOT_FOUND;
    if (RegistryRecord *r = search(self, name, std::strlen(name))) {
        // With two references, the first release only lowers the count to 1; the second reaches 0
        // and destroys the record.
        if (--r->reference_count == 0) {
            // Has to precede freeRecord, since the name passed to the callback lies inside the
            // record's memory.
            if (r->destroy_function != nullptr) r->destroy_function(r->name, r->object, r->destroy_parameter);
            unlink(self, r);
            freeRecord(r);
        }
        result = DDS_REGISTRY_RESULT_OK;
    }
    DDS_Registry_unlock(self);
    return result;
}

// The value is a snapshot that may be out of date once the lock is released. Zero also stands for
// a null registry or a failed lock.
DDS_Long DDS_Registry_get_record_count(DDS_Registry *self) {
    if (self == nullptr || !DDS_Registry_lock(self)) return 0;
    const DDS_Long count = self->count;
    DDS_Registry_unlock(self);
    return count;
}

}  // extern "C"
