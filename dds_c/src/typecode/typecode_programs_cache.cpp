// The global cache of interpreter program sets.
#include <cstring>
#include <functional>
#include <new>

#include "qolvcore/cdr_interpreter.h"
#include "typecode/typecode_cache_private.h"

// Keeps one shared, reference-counted set of interpreter programs for each combination of group
// type code, type code, compliance mask and generation property. Asserting looks the combination
// up under the factory lock, then either takes another reference and extends the set, or builds a
// new one; a bound set is built from a parent and joins its group. Releasing the last reference
// removes the set, and for a set that leads its group the matching bound sets go with it. Each set
// sits in two containers, one searched by key and one telling whether a handle still exists.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

namespace ddstc {

// Returns null when the list does not exist and create is false, or when it cannot be allocated.
// It takes no lock, so the caller must hold the factory's.
ProgramsList *programsList(DDS_TypeCodeFactory *factory, bool create) {
    if (factory->tcProgramsList == nullptr && create) {
        factory->tcProgramsList = new (std::nothrow) ProgramsList();
    }
    return static_cast<ProgramsList *>(factory->tcProgramsList);
}

}  // namespace ddstc

using namespace ddstc;

namespace {

const char *const METHOD_ASSERT_PROGRAMS = "DDS_TypeCodeFactory_assert_programs_in_global_list";

DDS_UnsignedLong currentMask() { return ZUVXCdrInterpreter_getComplianceMaskInForce(); }

const char *nameOf(const DDS_TypeCode *tc) {
    const char *name = nullptr;
    if (tc == nullptr || !ZUVCdrTypeCode_get_name(tc, &name) || name == nullptr) return "anonymous";
    return name;
}

void trace(const DDS_TypeCodeFactoryTypeCodeProgramsData *e, DDS_UnsignedLong rc, const char *action) {
    const ZUVXCdrInterpreterPrograms &p = e->programs;
    DDSLog_message(0x80, SUBMODULE, METHOD_ASSERT_PROGRAMS, DDS_LOG_GLOBALS_TYPECODE_PROGRAMS_LIST_ppssdxps,
                   (const void *)p.groupTypeCode, (const void *)p.typeCode, nameOf(p.groupTypeCode), nameOf(p.typeCode),
                   int(rc), unsigned(p.kinds), (const void *)e, action);
}

// Drops the set whatever its refCount, so outstanding handles become invalid. It leaves both
// containers first, because the lookup by key reads fields of the entry, which must still be
// intact at that point.
void removeEntry(ProgramsList *list, DDS_TypeCodeFactoryTypeCodeProgramsData *e) {
    list->entries.erase(e);
    list->live.erase(e);
    trace(e, e->refCount, "finalizing");
    ZUVXCdrInterpreterPrograms_finalize(&e->programs);
    e->refCount = 0;
    delete e;
}

// The one path behind the assert functions. With a parent, the group, property and kinds come from
// the parent, and the property and kinds arguments are ignored. Returns a handle that carries one
// reference, or null after logging.
DDS_TypeCodeFactoryTypeCodeProgramsData *assertEntry(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                                     const ZUVXCdrInterpreterProgramsGenerationProperty *property,
                                                     DDS_UnsignedLong kinds,
                                                     DDS_TypeCodeFactoryTypeCodeProgramsData *parent, bool locked) {
    if (factory == nullptr || factory->mutex == nullptr || tc == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr || factory->mutex == nullptr ? "factory" : "tc");
        return nullptr;
    }
    FactoryLock lock(factory, locked);
    ProgramsList *list = programsList(factory, true);
    auto *e = new (std::nothrow) DDS_TypeCodeFactoryTypeCodeProgramsData();
    if (list == nullptr || e == nullptr) {
        delete e;
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, ZUV_LOG_GET_FAILURE_s, "tcProgramsData");
        return nullptr;
    }
    e->complianceMask = currentMask();
    // An unbound set is its own group, which is how the removal code recognises the set that leads
    // a group.
    e->programs.groupTypeCode = parent ? parent->programs.groupTypeCode : tc;
    e->programs.typeCode = tc;
    e->programs.property =
        parent ? parent->programs.property : (property ? *property : DDS_TYPE_PLUGIN_PROGRAM_PROPERTY_DEFAULT);
    if (parent) kinds = parent->programs.kinds;
    // kinds is not part of the key. Asserting the same type twice with different kinds thus gives
    // one entry with refCount 2, extended by the second call.
    auto found = list->entries.find(e);
    if (found != list->entries.end()) {
        delete e;
        DDS_TypeCodeFactoryTypeCodeProgramsData *existing = *found;
        ++existing->refCount;
        if (!ZUVXCdrInterpreterPrograms_addKinds(&existing->programs, kinds)) {
            --existing->refCount;
            DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, ZUV_LOG_ASSERT_FAILURE_s, "programs");
            return nullptr;
        }
        trace(existing, existing->refCount, "assert existing");
        return existing;
    }
    // A copy, because initializing writes to e->programs and the property argument must not point
    // into the object being filled.
    ZUVXCdrInterpreterProgramsGenerationProperty prop = e->programs.property;
    ZUVBoolean built =
        parent ? ZUVXCdrInterpreterPrograms_initializeFromPrograms(&e->programs, &parent->programs, tc, kinds)
               : ZUVXCdrInterpreterPrograms_initialize(&e->programs, tc, &prop, kinds);
    if (!built) {
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, DDS_LOG_INITIALIZE_FAILURE_s, "resultPrograms");
        delete e;
        return nullptr;
    }
    // The core filled the identity again; keep the group of a bound set.
    if (parent) e->programs.groupTypeCode = parent->programs.groupTypeCode;
    e->refCount = 1;
    try {
        list->entries.insert(e);
        list->live.insert(e);
    } catch (const std::bad_alloc &) {
        // Either insert can be the one that threw. No equal entry was found above, so erasing by
        // key removes this entry or nothing; it comes before finalizing because it reads the key
        // fields.
        list->entries.erase(e);
        ZUVXCdrInterpreterPrograms_finalize(&e->programs);
        delete e;
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, ZUV_LOG_ASSERT_FAILURE_s, "tcData");
        return nullptr;
    }
    trace(e, 1, "assert new");
    return e;
}

}  // namespace

extern "C" {

// Defines the key: group address, type address, compliance mask, then property, the first
// difference deciding. With equal addresses, masks 2 and 5 give -1. Type codes compare by address,
// not content, so entries must be removed before a type code is freed, or a new one at the same
// address could match them. The key fields must not change while an entry is stored.
int DDS_TypeCodeFactoryTypeCodeProgramsData_compare(const struct DDS_TypeCodeFactoryTypeCodeProgramsData *l,
                                                    const struct DDS_TypeCodeFactoryTypeCodeProgramsData *r) {
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    auto addr = [](const void *a, const void *b) { return std::less<const void *>()(a, b) ? -1 : (a == b ? 0 : 1); };
    if (int c = addr(l->programs.groupTypeCode, r->programs.groupTypeCode)) return c;
    if (int c = addr(l->programs.typeCode, r->programs.typeCode)) return c;
    if (l->complianceMask != r->complianceMask) return l->complianceMask < r->complianceMask ? -1 : 1;
    int c = ZUVXCdrInterpreterProgramsGenerationProperty_compare(&l->programs.property, &r->programs.property);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_programs_in_global_list_w_lock(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property, DDS_UnsignedLong kinds,
    DDS_Boolean alreadyLocked) {
    auto *e = assertEntry(factory, tc, property, kinds, nullptr, alreadyLocked != 0);
    if (e == nullptr) DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, ZUV_LOG_ANY_FAILURE_s, "assert_programs");
    return e;
}

struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_programs_in_global_list(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property, DDS_UnsignedLong kinds) {
    return assertEntry(factory, tc, property, kinds, nullptr, false);
}

// Binds a member type to the group of parent, which must be a live entry. The null property and
// zero kinds passed on are unused, as assertEntry() takes both from parent.
struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_bound_programs_in_global_list_w_lock(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *memberTc, struct DDS_TypeCodeFactoryTypeCodeProgramsData *parent,
    DDS_Boolean alreadyLocked) {
    if (parent == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, DDS_LOG_BAD_PARAMETER_s, "parent");
        return nullptr;
    }
    auto *e = assertEntry(factory, memberTc, nullptr, 0, parent, alreadyLocked != 0);
    if (e == nullptr) DDSLog_exception(SUBMODULE, METHOD_ASSERT_PROGRAMS, ZUV_LOG_ANY_FAILURE_s, "assert_programs");
    return e;
}

struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_bound_programs_in_global_list(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *memberTc,
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *parent) {
    if (parent == nullptr) return nullptr;
    return assertEntry(factory, memberTc, nullptr, 0, parent, false);
}

// Removes the sets of a group, all of them when property is null, otherwise those with an equal
// property. Neither refCount nor compliance mask is considered. It takes no lock itself, so the
// caller must hold the factory lock.
void DDS_TypeCodeFactory_finalize_programs_group(DDS_TypeCodeFactory *factory, const DDS_TypeCode *groupTc,
                                                 const struct ZUVXCdrInterpreterProgramsGenerationProperty *property) {
    if (factory == nullptr) return;
    ProgramsList *list = programsList(factory, false);
    if (list == nullptr) return;
    for (auto it = list->entries.begin(); it != list->entries.end();) {
        // The iterator moves on before e can be removed, as erasing e would invalidate an iterator
        // still at it.
        DDS_TypeCodeFactoryTypeCodeProgramsData *e = *it++;
        if (e->programs.groupTypeCode != groupTc) continue;
        trace(e, e->refCount, "group removal tl match");
        if (property == nullptr ||
            ZUVXCdrInterpreterProgramsGenerationProperty_compare(&e->programs.property, property) == 0) {
            trace(e, e->refCount, "group removal FINALIZATION");
            removeEntry(list, e);
        }
    }
}

// Gives back one reference. A handle whose set has already gone with its group is no longer in
// live and is ignored, so a bound set may be released after its group leader.
void DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(DDS_TypeCodeFactory *factory,
                                                                 struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry,
                                                                 DDS_Boolean alreadyLocked) {
    if (factory == nullptr || factory->mutex == nullptr || entry == nullptr) return;
    FactoryLock lock(factory, alreadyLocked != 0);
    ProgramsList *list = programsList(factory, false);
    // The entry is found by the key it was stored under, whatever the
    // compliance mask is now.
    if (list == nullptr || list->live.count(entry) == 0) return;
    trace(entry, entry->refCount, "removing");
    if (entry->refCount-- > 1) return;
    if (entry->programs.groupTypeCode == entry->programs.typeCode) {
        // Copied because the group removal deletes entry itself and goes on comparing the sets
        // after it with this property.
        ZUVXCdrInterpreterProgramsGenerationProperty prop = entry->programs.property;
        DDS_TypeCodeFactory_finalize_programs_group(factory, entry->programs.typeCode, &prop);
        // A set whose property differs from its group's is its own.
        if (list->live.count(entry) != 0) removeEntry(list, entry);
    } else {
        removeEntry(list, entry);
    }
}

void DDS_TypeCodeFactory_remove_programs_from_global_list(DDS_TypeCodeFactory *factory,
                                                          struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry) {
    DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(factory, entry, DDS_BOOLEAN_FALSE);
}

// Adds kinds to a stored set in place; they are not in the key, so its position in the containers
// stays valid. The entry is not checked against live, so the caller must still hold a reference to
// it.
DDS_Boolean DDS_TypeCodeFactory_expand_programs_in_global_list(DDS_TypeCodeFactory *factory,
                                                               struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry,
                                                               DDS_UnsignedLong kinds) {
    if (factory == nullptr || factory->mutex == nullptr || entry == nullptr) return DDS_BOOLEAN_FALSE;
    FactoryLock lock(factory, false);
    if (!ZUVXCdrInterpreterPrograms_addKinds(&entry->programs, kinds)) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCodeFactory_expand_programs_in_global_list", ZUV_LOG_ASSERT_FAILURE_s,
                         "programs");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Drops the sets in the group of tc whatever their property or refCount. Handles to them may
// afterwards only be passed to the remove functions, which ignore them.
void DDS_TypeCodeFactory_finalize_type_code_programs_from_global_list(DDS_TypeCodeFactory *factory,
                                                                      const DDS_TypeCode *tc) {
    if (factory == nullptr || factory->mutex == nullptr) return;
    FactoryLock lock(factory, false);
    DDS_TypeCodeFactory_finalize_programs_group(factory, tc, nullptr);
}

// Counts sets, not references: a set asserted three times counts once. Without a list the answer
// is 0 and none is created.
DDS_UnsignedLong DDS_TypeCodeFactory_get_global_list_program_count(DDS_TypeCodeFactory *factory) {
    if (factory == nullptr || factory->mutex == nullptr) return 0;
    FactoryLock lock(factory, false);
    ProgramsList *list = programsList(factory, false);
    return list ? DDS_UnsignedLong(list->entries.size()) : 0;
}

}  // extern "C"
