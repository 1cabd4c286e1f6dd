/* The type-code factory's process-wide caches: shared derived type codes
 * and interpreter program sets, both reference counted. */
#ifndef DDS_C_TYPECODE_CACHE_H
#define DDS_C_TYPECODE_CACHE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_interpreter.h"

DDS_C_BEGIN_DECLS

/* ---- Shared type codes ---------------------------------------------------
 * Categories in use: 7 DynamicData type codes, 8 the SQL filter's sample
 * type. */
#define DDS_TYPECODE_CACHE_CATEGORY_DYNAMIC_DATA 7
#define DDS_TYPECODE_CACHE_CATEGORY_SQL_FILTER   8

/* A key supplied by the caller: keyLength octets of key count; bit 0 of
 * keyFlags takes part in the order (1: computed from the type). */
struct DDS_TypeCodeFactoryTypeCodeKey {
    DDS_Octet key[16];
    DDS_Octet keyLength;
    DDS_Octet keyFlags;
};

typedef DDS_TypeCode *(*DDS_TypeCodeFactoryCreateTcFunction)(const DDS_TypeCode *tc, DDS_Long level);
typedef void (*DDS_TypeCodeFactoryDestroyTcFunction)(DDS_TypeCode *tc);

struct DDS_TypeCodeFactoryTypeCodeData {
    DDS_TypeCode *typeCode;
    DDS_Octet key[16];
    DDS_Octet keyLength;
    DDS_Octet keyFlags;
    DDS_Octet category;
    DDS_Long optimizationLevel;
    DDS_TypeCodeFactoryDestroyTcFunction destroyFunction;
    DDS_UnsignedLong refCount;
};

/* Finds or creates the entry for (category, key, level).  Without a key the
 * key is the 16-octet digest of the type's canonical serialized form, so
 * structurally equal types share one entry.  Null on failure. */
DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeData *DDS_TypeCodeFactory_assert_tc_in_global_list(
    DDS_TypeCodeFactory *factory, DDS_Boolean *alreadyExisted, DDS_Octet category, DDS_Long optimizationLevel,
    const struct DDS_TypeCodeFactoryTypeCodeKey *key, const DDS_TypeCode *tc,
    DDS_TypeCodeFactoryCreateTcFunction createFunction, DDS_TypeCodeFactoryDestroyTcFunction destroyFunction);
/* Drops one reference; the last destroys the type code and every program
 * set cached for it. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_remove_tc_from_global_list(DDS_TypeCodeFactory *factory,
                                                                  struct DDS_TypeCodeFactoryTypeCodeData *entry);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeFactory_get_global_list_typecode_count(DDS_TypeCodeFactory *factory);
DDS_DLLEXPORT void DDS_TypeCodeFactoryTypeCodeData_finalize(struct DDS_TypeCodeFactoryTypeCodeData *entry);
/* The order of the cache: category, key flag bit 0, key length, key
 * octets, level. */
DDS_DLLEXPORT int DDS_TypeCodeFactoryTypeCodeData_compare(const struct DDS_TypeCodeFactoryTypeCodeData *left,
                                                          const struct DDS_TypeCodeFactoryTypeCodeData *right);

/* ---- Interpreter program sets --------------------------------------------
 * One set per (group type code, type code, compliance mask, generation
 * property); callers use &entry->programs as the program set.  Generated
 * type plug-ins ask for kinds 0x7F, DynamicData for 0xFFFFFFFF. */
struct DDS_TypeCodeFactoryTypeCodeProgramsData {
    struct ZUVXCdrInterpreterPrograms programs;
    DDS_UnsignedLong refCount;
    DDS_UnsignedLong complianceMask;
};

DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_programs_in_global_list(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property, DDS_UnsignedLong kinds);
DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_programs_in_global_list_w_lock(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property, DDS_UnsignedLong kinds,
    DDS_Boolean alreadyLocked);
DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeProgramsData *DDS_TypeCodeFactory_assert_bound_programs_in_global_list(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *memberTc, struct DDS_TypeCodeFactoryTypeCodeProgramsData *parent);
DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeProgramsData *
DDS_TypeCodeFactory_assert_bound_programs_in_global_list_w_lock(DDS_TypeCodeFactory *factory,
                                                                const DDS_TypeCode *memberTc,
                                                                struct DDS_TypeCodeFactoryTypeCodeProgramsData *parent,
                                                                DDS_Boolean alreadyLocked);
/* Removal finds the entry by the key it was stored under (an entry no
 * longer cached is ignored). */
DDS_DLLEXPORT void DDS_TypeCodeFactory_remove_programs_from_global_list(
    DDS_TypeCodeFactory *factory, struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry);
DDS_DLLEXPORT void DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(
    DDS_TypeCodeFactory *factory, struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry, DDS_Boolean alreadyLocked);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_expand_programs_in_global_list(
    DDS_TypeCodeFactory *factory, struct DDS_TypeCodeFactoryTypeCodeProgramsData *entry, DDS_UnsignedLong kinds);
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_type_code_programs_from_global_list(DDS_TypeCodeFactory *factory,
                                                                                    const DDS_TypeCode *tc);
/* Called with the factory mutex held. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_programs_group(
    DDS_TypeCodeFactory *factory, const DDS_TypeCode *groupTc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeFactory_get_global_list_program_count(DDS_TypeCodeFactory *factory);
DDS_DLLEXPORT int DDS_TypeCodeFactoryTypeCodeProgramsData_compare(
    const struct DDS_TypeCodeFactoryTypeCodeProgramsData *left,
    const struct DDS_TypeCodeFactoryTypeCodeProgramsData *right);

/* The property every type plug-in shares by default. */
#define DDS_TYPE_PLUGIN_PROGRAM_PROPERTY_DEFAULT ZUV_XCDR_PROGRAMS_GENERATION_PROPERTY_DEFAULT

/* Factory teardown: finalizes every entry of both caches, whatever its
 * count (called with the factory being torn down). */
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_global_listsI(DDS_TypeCodeFactory *factory);

/* Changes whenever the factory is torn down (and its caches with it): a
 * holder of a program set re-obtains it when the value it saw changed. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCodeFactory_get_generationI(void);

DDS_C_END_DECLS

#endif
