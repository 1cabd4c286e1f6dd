/* The names of the built-in content filters.  A record may hold one of
 * these constants instead of a copy of the name; such a name is never
 * freed. */
#ifndef DDS_C_FILTER_NAMES_H
#define DDS_C_FILTER_NAMES_H

#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

/* "DDSSQL": the SQL filter. */
extern DDS_DLLEXPORT const char *const DDS_SQLFILTER_NAME;
/* "DDSSTRINGMATCH": string matching through the SQL filter. */
extern DDS_DLLEXPORT const char *const DDS_STRINGMATCHFILTER_NAME;
/* "DDSPRIFLTR": the priority filter. */
extern DDS_DLLEXPORT const char *const DDS_PRIFILTER_NAME;

/* Frees *name and sets it to null, unless it is null or one of the
 * built-in name constants (compared by address), which stay in place. */
DDS_DLLEXPORT void DDS_ContentFilter_free_filter_name(char **name);

DDS_C_END_DECLS

#endif
