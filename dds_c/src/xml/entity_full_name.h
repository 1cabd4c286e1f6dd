// Hierarchical entity names ("publisher::writer"): a fixed-size record of
// up to three levels (participant, publisher or subscriber, writer or
// reader) that lives on the caller's stack and owns no heap memory.
#ifndef DDS_C_XML_ENTITY_FULL_NAME_H
#define DDS_C_XML_ENTITY_FULL_NAME_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

#define DDS_ENTITY_FULL_NAME_MAX_LEVEL 3
#define DDS_ENTITY_FULL_NAME_AREA_SIZE 1540

/* The level names point into area, one after the other with their
 * terminators; only the first level_count are meaningful. */
struct DDS_EntityFullName {
    char *names[DDS_ENTITY_FULL_NAME_MAX_LEVEL];
    char area[DDS_ENTITY_FULL_NAME_AREA_SIZE];
    DDS_Long level_count;
};

/* Zeroes the whole record; returns 0. */
DDS_DLLEXPORT int DDS_EntityFullName_initialize(struct DDS_EntityFullName *self);
/* Forgets the levels; the record can take new ones. */
DDS_DLLEXPORT void DDS_EntityFullName_finalize(struct DDS_EntityFullName *self);
DDS_DLLEXPORT DDS_Long DDS_EntityFullName_getLevel(const struct DDS_EntityFullName *self);
/* The name of level index, or null past the last level. */
DDS_DLLEXPORT const char *DDS_EntityFullName_getName(const struct DDS_EntityFullName *self, DDS_Long index);
/* Appends a level (cut to the space left in the area); FALSE, with the
 * record unchanged, when three levels are held already. */
DDS_DLLEXPORT DDS_Boolean DDS_EntityFullName_addName(struct DDS_EntityFullName *self, const char *name);

/* Adds the "::"-separated parts of text as levels, empty parts included
 * ("::w" gives an empty level and "w").  FALSE when a part does not fit
 * (a fourth one); the levels added before it stay. */
DDS_DLLEXPORT DDS_Boolean DDS_EntityNameHelper_toEntityFullName(struct DDS_EntityFullName *self, const char *text);
/* Writes the levels joined by "::" into buffer, which the caller sizes for
 * the names, the separators and a terminator. */
DDS_DLLEXPORT void DDS_EntityNameHelper_toFormattedFullEntityName(char *buffer, const struct DDS_EntityFullName *self);

DDS_C_END_DECLS

#endif
