// Entities as monitoring resources: asserting one, and deleting, pausing
// and resuming it.  Every operation skips a nil handle or one made under
// an earlier generation.
#include <cctype>
#include <cstring>

#include "monitoring/monitoring_globals.h"
#include "runtime/log_private.h"

// Connects entities to the installed monitoring class: an entity is registered as a resource and
// gets a handle, which the delete, pause and resume calls take later. Registration checks its
// arguments, takes the main mutex unless the caller holds it, and asks the class for the resource.
// The other calls go through one helper that locks, checks the handle against the current
// generation, runs one class operation and unlocks. They share the installed class and the
// generation counter, which makes handles from an earlier enable go stale.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// Includes the terminating null, so a name can have at most 255 characters.
constexpr size_t kNameRoom = 256;

// Logs a rejected argument of the assert call; the caller's result then simply stays nil.
void refuse(const char *text) {
    DDSLog_exceptionTemplate(SUBMODULE, "ZUV_Monitoring_assert_resource", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                             text);
}

// Copies and trims the name; false when it does not fit.
bool trimmedName(const char *name, char (&buffer)[kNameRoom]) {
    // A null name is treated as an empty one, which is acceptable as long as a GUID identifies the
    // resource.
    const char *from = name != nullptr ? name : "";
    const size_t length = std::strlen(from);
    // The length is tested before trimming, so 250 letters followed by 6 spaces are refused
    // although the trimmed text would fit.
    if (length >= kNameRoom) return false;
    while (*from != '\0' && std::isspace(static_cast<unsigned char>(*from))) ++from;
    // Counted from the first character that isn't a space. For "  ab " the rest is "ab ", so kept
    // starts at 3, drops to 2, and "ab" is copied. A name of only spaces ends with kept at 0 and
    // an empty buffer.
    size_t kept = std::strlen(from);
    while (kept > 0 && std::isspace(static_cast<unsigned char>(from[kept - 1]))) --kept;
    std::memcpy(buffer, from, kept);
    buffer[kept] = '\0';
    return true;
}

// True means the mutex is held and must be given back. False covers both a real failure and
// monitoring being disabled, and in both cases there is nothing to unlock.
bool lockMain(const char *method) {
    const int result =
        ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr);
    // Disabled is a normal state, so only other results are logged.
    if (result != ZUV_MONITORING_LOCK_OK && result != ZUV_MONITORING_LOCK_DISABLED) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "Taking Monitoring mutex\n");
    }
    return result == ZUV_MONITORING_LOCK_OK;
}

// The text is what the log shows when unlocking fails. The family calls pass their own, while the
// assert call uses the default.
bool unlockMain(const char *method, const char *text = "Giving Monitoring mutex\n") {
    if (ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE) == ZUV_MONITORING_LOCK_OK) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", text);
    return false;
}

constexpr const char *kLibraryMutex = "Monitoring library main mutex\n";

// Picks the parent handed to the class. A nil parent means the top level and becomes the class's
// root resource.
void *parentResource(ZUV_MonitoringClass *installed, const ZUV_MonitoringResourceHandle &parent) {
    if (parent.resource != nullptr) return parent.resource;
    // A handle can lack a resource without being nil, for instance one made while the class had no
    // assert function. Its child gets a null parent rather than being moved to the root.
    return ZUV_MonitoringResourceHandle_is_nil(&parent) ? installed->rootResource : nullptr;
}

// Prints the 16 GUID bytes as four groups of four, followed by the name.
void logAssertFailure(const DDS_GUID_t *guid, const char *name) {
    // Stands in for a missing GUID, since a resource may be identified by name alone; the log then
    // shows zeros.
    static const DDS_GUID_t none = {{0}};
    const DDS_Octet *g = (guid != nullptr ? guid : &none)->value;
    DDSLog_exceptionTemplate(SUBMODULE, "ZUV_Monitoring_assert_resource", ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                             "Monitoring resource (GUID: "
                             "0x%02X%02X%02X%02X,0x%02X%02X%02X%02X,0x%02X%02X%02X%02X:0x%02X%02X%02X%02X%s%s)\n",
                             g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],
                             g[14], g[15], ", NAME: ", name);
}

// What one member of the pause / resume / delete family calls on the class,
// and how it names the main mutex when it cannot give it back.
using ClassCall = bool (*)(ZUV_MonitoringClass *installed, void *resource);

// The callback and its log texts travel together, so the locking code below exists only once for
// all five operations.
struct FamilyCall {
    ClassCall call;
    const char *failure;  // logged when the call answers false, or null
    const char *method;
    const char *unlockText;
};

// Locks unless the caller holds the main mutex, applies the call to a
// handle still usable under the lock, and gives back what it took.
// Monitoring switched off meanwhile counts as success.  Only a nil handle
// is turned away before locking: it names nothing, and the monitoring
// library's own entities, which have none, are deleted while it holds the
// main mutex.
bool onUsableHandle(bool alreadyLocked, const ZUV_MonitoringResourceHandle *handle, const FamilyCall &f) {
    if (ZUV_MonitoringResourceHandle_is_nil(handle)) return true;
    if (!alreadyLocked) {
        const int taken =
            ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr);
        // The mutex wasn't taken in this case, so returning here without unlocking is correct.
        if (taken == ZUV_MONITORING_LOCK_DISABLED) return true;
        if (taken != ZUV_MONITORING_LOCK_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, f.method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", kLibraryMutex);
            return false;
        }
    }
    // Stays true when no class is installed or the handle is stale: there was nothing to do, which
    // isn't a failure.
    bool ok = true;
    ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
    // The order matters: the callback dereferences the class and relies on the handle being
    // current, so both are checked first.
    if (installed != nullptr && ZUV_MonitoringResourceHandle_is_usable(handle) &&
        !f.call(installed, handle->resource)) {
        if (f.failure != nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, f.method, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s", f.failure);
        }
        // No early return here, because the mutex may still have to be given back below.
        ok = false;
    }
    // Only a lock taken in this call is given back; a caller that came in holding the mutex keeps
    // it. A failed unlock makes the whole call fail even if the operation worked.
    if (!alreadyLocked && !unlockMain(f.method, f.unlockText)) ok = false;
    return ok;
}

// Lets delete and pause return without touching the mutex when there is nothing to act on. A false
// answer isn't final, because onUsableHandle tests the class and the handle again after locking.
bool skip(const ZUV_MonitoringResourceHandle *handle) {
    return ZUV_Monitoring_get_classI() == nullptr || !ZUV_MonitoringResourceHandle_is_usable(handle);
}

}  // namespace

extern "C" {

// All three fields have to be zero. A handle with a null resource but generation 3 isn't nil, so
// it can still count as usable.
DDS_Boolean ZUV_MonitoringResourceHandle_is_nil(const ZUV_MonitoringResourceHandle *handle) {
    return handle == nullptr ||
           (handle->resource == nullptr && handle->concurrencyIndex == 0 && handle->generation == 0);
}

// A handle is good only while its generation equals the current one: made under 3, it is refused
// once the counter reads 4. The counter is loaded atomically because some callers don't hold the
// mutex.
DDS_Boolean ZUV_MonitoringResourceHandle_is_usable(const ZUV_MonitoringResourceHandle *handle) {
    const ZUV_MonitoringGlobals *g = ZUV_MonitoringGlobals_get_instance();
    // Enable moves the generation on under the main mutex; the family
    // above reads it before locking.
    return !ZUV_MonitoringResourceHandle_is_nil(handle) && g != nullptr &&
           handle->generation == __atomic_load_n(&g->generation, __ATOMIC_ACQUIRE);
}

// Returns a nil handle on every failure, so callers can store the result and pass it to the other
// functions unchecked. The checks form one chain in which each relies on those before it; locking
// is the last link, so a refused argument never takes the mutex.
ZUV_MonitoringResourceHandle ZUV_Monitoring_assert_resource(const DDS_GUID_t *guid, DDS_UnsignedLong resourceClass,
                                                            const char *name, void *entity,
                                                            const ZUV_MonitoringResourceForwarder *forwarder,
                                                            ZUV_MonitoringResourceHandle parent,
                                                            DDS_Boolean alreadyLocked) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_assert_resource";
    ZUV_MonitoringResourceHandle result = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
    char trimmed[kNameRoom];
    if (entity == nullptr) {
        refuse("user_resource cannot be NULL.");
    } else if (guid == nullptr && name == nullptr) {
        // A resource needs a GUID or a name to be identified. The test is repeated after trimming,
        // because a name of only spaces identifies nothing either.
        refuse("resource_name and user_resource_guid cannot be NULL at the same time.");
    } else if (!trimmedName(name, trimmed)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "resource_name");
    } else if (guid == nullptr && trimmed[0] == '\0') {
        refuse("user_resource_guid cannot be NULL if resource_name is an empty string.");
    } else if (forwarder == nullptr) {
        refuse("forwarder cannot be NULL.");
    } else if (forwarder->get_metric_group_function == nullptr) {
        refuse("forwarder::get_metric_group_function cannot be NULL.");
    } else if (alreadyLocked || lockMain(METHOD_NAME)) {
        ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
        const ZUV_MonitoringGlobals *g = ZUV_MonitoringGlobals_get_instance();
        if (installed != nullptr && installed->assert_resource == nullptr) {
            // A class without an assert function still yields a handle with the current
            // generation. It carries no resource, but differs from the nil handle of a failure
            // whenever the generation isn't zero.
            result = ZUV_MonitoringResourceHandle{nullptr, 0, __atomic_load_n(&g->generation, __ATOMIC_ACQUIRE)};
        } else if (installed != nullptr) {
            // Filled in by the class and kept in the handle beside the resource.
            DDS_UnsignedLong index = 0;
            void *resource = installed->assert_resource(installed, &index, guid, resourceClass, trimmed, entity,
                                                        parentResource(installed, parent), forwarder);
            if (resource != nullptr) {
                result =
                    ZUV_MonitoringResourceHandle{resource, index, __atomic_load_n(&g->generation, __ATOMIC_ACQUIRE)};
            } else {
                // result is still nil here, so the log entry and the nil handle both report the
                // failure.
                logAssertFailure(guid, trimmed);
            }
        }
        // Reached with or without a resource, so each lock taken in the condition above is matched
        // by one unlock. A failed unlock is logged but doesn't change the handle.
        if (!alreadyLocked) unlockMain(METHOD_NAME);
    }
    return result;
}

// Returns nothing: a missing class operation counts as done, and lock trouble shows up only in the
// log.
void ZUV_Monitoring_delete_resource(int alreadyLocked, const ZUV_MonitoringResourceHandle *handle) {
    if (skip(handle)) return;
    onUsableHandle(alreadyLocked != 0, handle,
                   {[](ZUV_MonitoringClass *c, void *r) {
                        if (c->delete_resource != nullptr) c->delete_resource(c, r);
                        return true;
                    },
                    nullptr, "ZUV_Monitoring_delete_resource", "Giving Monitoring mutex\n"});
}

// Has no unlocked check for a stale handle, so unless the caller already holds the mutex, such a
// handle is found out only after locking.
void ZUV_Monitoring_delete_resource_children(int alreadyLocked, const ZUV_MonitoringResourceHandle *handle) {
    onUsableHandle(alreadyLocked != 0, handle,
                   {[](ZUV_MonitoringClass *c, void *r) {
                        if (c->delete_resource_children != nullptr) c->delete_resource_children(c, r);
                        return true;
                    },
                    nullptr, "ZUV_Monitoring_delete_resource_children", "Giving Monitoring mutex\n"});
}

// True also means that there was nothing to pause: a nil or stale handle, no class, or a class
// without the operation. False means that the class refused or that the mutex couldn't be taken or
// given back.
DDS_Boolean ZUV_Monitoring_pause_resource_metrics(int alreadyLocked, const ZUV_MonitoringResourceHandle *handle) {
    if (skip(handle)) return DDS_BOOLEAN_TRUE;
    return onUsableHandle(alreadyLocked != 0, handle,
                          {[](ZUV_MonitoringClass *c, void *r) {
                               return c->pause_resource_metrics == nullptr || c->pause_resource_metrics(c, r) != 0;
                           },
                           "Resource could not be paused", "ZUV_Monitoring_pause_resource_metrics", kLibraryMutex})
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Always takes the mutex itself, so it must not be called by code that already holds it.
DDS_Boolean ZUV_Monitoring_pause_resource_children_metrics(const ZUV_MonitoringResourceHandle *handle) {
    return onUsableHandle(false, handle,
                          {[](ZUV_MonitoringClass *c, void *r) {
                               return c->pause_resource_children_metrics == nullptr ||
                                      c->pause_resource_children_metrics(c, r) != 0;
                           },
                           "Resource children could not be paused", "ZUV_Monitoring_pause_resource_children_metrics",
                           kLibraryMutex})
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Counterpart of the pause call, but without an alreadyLocked argument, so the caller has to have
// released the main mutex. A class without the operation counts as resumed.
DDS_Boolean ZUV_Monitoring_resume_resource_metrics(const ZUV_MonitoringResourceHandle *handle) {
    return onUsableHandle(false, handle,
                          {[](ZUV_MonitoringClass *c, void *r) {
                               return c->resume_resource_metrics == nullptr || c->resume_resource_metrics(c, r) != 0;
                           },
                           "Resource could not be resumed", "ZUV_Monitoring_resume_resource_metrics", kLibraryMutex})
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
