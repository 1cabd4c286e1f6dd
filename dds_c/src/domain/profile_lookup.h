// What every operation that takes a QoS profile by library and profile
// name does before it reads the profile: hold the factory mutex, fall back
// on the caller's default names for the ones not given, and find the
// object in the factory's documents.
#ifndef DDS_C_DOMAIN_PROFILE_LOOKUP_H
#define DDS_C_DOMAIN_PROFILE_LOOKUP_H

#include <cstdint>

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_factory_profiles.h"
#include "xml/xml_object.h"

namespace qolv {

// The names an operation falls back on; each may be null.
struct ProfileDefaults {
    const char *profile;
    const char *profile_library;
    const char *library;
};

// Holds the factory mutex from construction until unlock() or the end of
// its scope.
class FactoryProfileLookup {
public:
    // A failure to lock is logged ("lock factory").
    FactoryProfileLookup(DDS_DomainParticipantFactory *factory, uint32_t submodule, const char *method);
    ~FactoryProfileLookup() { unlock(); }
    FactoryProfileLookup(const FactoryProfileLookup &) = delete;
    FactoryProfileLookup &operator=(const FactoryProfileLookup &) = delete;

    bool locked() const { return locked_; }
    // A null profile takes the default profile and, with it, the default
    // profile library (the library given is then ignored); a library still
    // null takes the default library.  Null after "profile" or "library"
    // not found, or the profile-not-found message.
    DDS_XMLObject *find(const char *library_name, const char *profile_name, const ProfileDefaults &defaults);
    // The names find() settled on (valid while the mutex is held).
    const char *library() const { return library_; }
    const char *profile() const { return profile_; }
    // Replaces *library and *profile with copies of the names find()
    // settled on, both or neither; false after "Out of resources for ...".
    bool keepNames(char **library, char **profile) const;
    // Gives the mutex; false after the message (what) when that fails.
    bool unlock(const char *what = "unlock factory");

    // The body of every set_default_library once the mutex is held: a
    // library named must be known to the factory (else "Profile library
    // ... not found", ERROR); *slot then keeps a copy of the name, null
    // clears it.  The mutex is given here ("unblock factory"), a failure to
    // give it keeps the result.
    DDS_ReturnCode_t setDefaultLibrary(char **slot, const char *library_name);
    // The body of every set_default_profile once the mutex is held: a null
    // profile clears both names; otherwise only the library falls back (on
    // default_library), the profile must be found, and the slots keep
    // copies of the names.
    DDS_ReturnCode_t setDefaultProfile(char **library_slot, char **profile_slot, const char *library_name,
                                       const char *profile_name, const char *default_library);
    // A default QoS taken from a profile later, per topic: find() with the
    // defaults, then the slots keep the names and *from_profile is set.
    DDS_ReturnCode_t rememberProfile(const char *library_name, const char *profile_name,
                                     const ProfileDefaults &defaults, char **library_slot, char **profile_slot,
                                     DDS_Boolean *from_profile);

private:
    DDS_DomainParticipantFactory *factory_;
    uint32_t submodule_;
    const char *method_;
    bool locked_;
    const char *library_ = nullptr;
    const char *profile_ = nullptr;
};

// A QoS record initialized for its scope.
template <typename Q, DDS_ReturnCode_t (*Initialize)(Q *), DDS_ReturnCode_t (*Finalize)(Q *)>
struct ScopedQos {
    using Record = Q;
    Q value;
    ScopedQos() { Initialize(&value); }
    ~ScopedQos() { Finalize(&value); }
    ScopedQos(const ScopedQos &) = delete;
    ScopedQos &operator=(const ScopedQos &) = delete;
};

// Replaces *slot with a copy of value; false after "Out of resources for
// <what>".
bool replaceOwnedName(char **slot, const char *value, uint32_t submodule, const char *method, const char *what);

}  // namespace qolv

#endif
