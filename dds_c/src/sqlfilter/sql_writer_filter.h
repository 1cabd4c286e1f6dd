// The SQL filter's per-writer state, as tests look into it.
#ifndef DDS_C_SQLFILTER_SQL_WRITER_FILTER_H
#define DDS_C_SQLFILTER_SQL_WRITER_FILTER_H

#include "dds_c/dds_c_basic_types.h"

struct DDS_SqlFilterWriterFilterData;

extern "C" {

// How many reader filters the writer has run since it attached.
DDS_UnsignedLongLong DDS_SqlFilter_writerFilterRunCountI(const struct DDS_SqlFilterWriterFilterData *self);
// Whether the writer holds its own filter-side type support.
DDS_Boolean DDS_SqlFilter_writerHasTypeSupportI(const struct DDS_SqlFilterWriterFilterData *self);
// How many GUIDs the writer's cache holds.
DDS_Long DDS_SqlFilter_writerCacheSizeI(const struct DDS_SqlFilterWriterFilterData *self);

}  // extern "C"

#endif
