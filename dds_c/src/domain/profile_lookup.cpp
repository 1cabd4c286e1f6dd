// The factory lock and name resolution shared by the profile operations of
// participants, topics, publishers and subscribers.
#include "domain/profile_lookup.h"

#include "dds_c/dds_c_string.h"
#include "domain/domain_participant_factory_profiles.h"
#include "runtime/log_private.h"

namespace qolv {

// Takes the factory lock on construction and resolves library and profile names while it is held.
// A null factory or a failed lock is logged once here and remembered in locked_, which makes the
// later operations fail without another message. find leaves the resolved names in library_ and
// profile_, and keepNames then copies them into the caller's slots, so find has to succeed first.
// setDefaultLibrary releases the lock itself; the other operations return with it still held.
FactoryProfileLookup::FactoryProfileLookup(DDS_DomainParticipantFactory *factory, uint32_t submodule,
                                           const char *method)
    : factory_(factory), submodule_(submodule), method_(method) {
    locked_ = factory != nullptr && DDS_DomainParticipantFactory_lockI(factory) == 0;
    if (!locked_) DDSLog_exception(submodule_, method_, ZUV_LOG_ANY_FAILURE_s, "lock factory");
}

// Resolves the pair and looks it up. Without a profile name, the default profile and its own
// library replace both arguments, even a library_name that was given. With defaults profile "P" in
// library "L", find("X", nullptr) looks for "P" in "L", not in "X".
DDS_XMLObject *FactoryProfileLookup::find(const char *library_name, const char *profile_name,
                                          const ProfileDefaults &defaults) {
    if (!locked_) return nullptr;
    library_ = library_name;
    profile_ = profile_name;
    if (profile_ == nullptr) {
        profile_ = defaults.profile;
        library_ = defaults.profile_library;
        if (profile_ == nullptr) {
            DDSLog_exception(submodule_, method_, DDS_LOG_NOT_FOUND_s, "profile");
            return nullptr;
        }
    }
    // Reached with a null library either when the caller named only a profile or when the default
    // profile has no library of its own; the general default library fills both gaps.
    if (library_ == nullptr && (library_ = defaults.library) == nullptr) {
        DDSLog_exception(submodule_, method_, DDS_LOG_NOT_FOUND_s, "library");
        return nullptr;
    }
    DDS_XMLObject *object = DDS_DomainParticipantFactory_lookup_objectI(factory_, library_, profile_);
    if (object == nullptr) DDSLog_exception(submodule_, method_, DDS_LOG_PROFILE_NOT_FOUND_ss, library_, profile_);
    return object;
}

bool FactoryProfileLookup::unlock(const char *what) {
    // Not holding the lock counts as success, so a second call does nothing.
    if (!locked_) return true;
    // Cleared before the attempt, so a failed unlock is not tried again.
    locked_ = false;
    if (DDS_DomainParticipantFactory_unlockI(factory_) == 0) return true;
    DDSLog_exception(submodule_, method_, ZUV_LOG_ANY_FAILURE_s, what);
    return false;
}

// A null library_name skips the existence check and clears the slot; any other name must belong to
// a loaded library. An unknown library returns before the slot is changed.
DDS_ReturnCode_t FactoryProfileLookup::setDefaultLibrary(char **slot, const char *library_name) {
    if (!locked_) return DDS_RETCODE_ERROR;
    if (library_name != nullptr && DDS_DomainParticipantFactory_lookup_libraryI(factory_, library_name) == nullptr) {
        DDSLog_exception(submodule_, method_, DDS_LOG_LIBRARY_NOT_FOUND_s, library_name);
        return DDS_RETCODE_ERROR;
    }
    const bool stored = replaceOwnedName(slot, library_name, submodule_, method_, "library name");
    // The outcome of the unlock does not affect the return code, which reflects only whether the
    // name was stored.
    unlock("unblock factory");
    return stored ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}

DDS_ReturnCode_t FactoryProfileLookup::setDefaultProfile(char **library_slot, char **profile_slot,
                                                         const char *library_name, const char *profile_name,
                                                         const char *default_library) {
    if (!locked_) return DDS_RETCODE_ERROR;
    // A null profile clears both slots, whatever library_name says, because the library slot only
    // has meaning together with the profile.
    if (profile_name == nullptr) {
        replaceOwnedName(library_slot, nullptr, submodule_, method_, "library name");
        replaceOwnedName(profile_slot, nullptr, submodule_, method_, "profile name");
        return DDS_RETCODE_OK;
    }
    // The first two defaults can be null because profile_name is known to be set here, so find
    // reads only the default library.
    if (find(library_name, profile_name, {nullptr, nullptr, default_library}) == nullptr) return DDS_RETCODE_ERROR;
    return keepNames(library_slot, profile_slot) ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}

// Unlike setDefaultProfile, it accepts a null profile_name and falls back on the defaults.
// from_profile is written only on full success, so callers must initialize it.
DDS_ReturnCode_t FactoryProfileLookup::rememberProfile(const char *library_name, const char *profile_name,
                                                       const ProfileDefaults &defaults, char **library_slot,
                                                       char **profile_slot, DDS_Boolean *from_profile) {
    if (find(library_name, profile_name, defaults) == nullptr) return DDS_RETCODE_ERROR;
    if (!keepNames(library_slot, profile_slot)) return DDS_RETCODE_OUT_OF_RESOURCES;
    *from_profile = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

// The copy is made before the old string is freed, so value may point into the slot itself, and
// running out of memory leaves the old name in place. A null value empties the slot.
bool replaceOwnedName(char **slot, const char *value, uint32_t submodule, const char *method, const char *what) {
    char *copy = nullptr;
    if (value != nullptr && (copy = DDS_String_dup(value)) == nullptr) {
        DDSLog_exception(submodule, method, DDS_LOG_OUT_OF_RESOURCES_s, what);
        return false;
    }
    DDS_String_free(*slot);
    *slot = copy;
    return true;
}

bool FactoryProfileLookup::keepNames(char **library, char **profile) const {
    // The names may be the slots' own: copy both before releasing either.
    char *libraryCopy = nullptr;
    char *profileCopy = nullptr;
    // The local copies start null, so replaceOwnedName has nothing old to release. If the second
    // copy fails, the first is freed and both slots keep their former names, so the pair is never
    // half changed.
    if (!replaceOwnedName(&libraryCopy, library_, submodule_, method_, "library name") ||
        !replaceOwnedName(&profileCopy, profile_, submodule_, method_, "profile name")) {
        DDS_String_free(libraryCopy);
        return false;
    }
    DDS_String_free(*library);
    DDS_String_free(*profile);
    *library = libraryCopy;
    *profile = profileCopy;
    return true;
}

}  // namespace qolv
