// Appending many members one at a time (the XML type loader): while the
// appends are open, names, ids and labels are checked against hash tables
// and the member index is built once, when they end (lookups scan
// meanwhile).  Both are no-ops for type codes without an index; ending
// appends that are not open rebuilds nothing.
#ifndef DDS_C_TYPECODE_TYPECODE_APPENDS_H
#define DDS_C_TYPECODE_TYPECODE_APPENDS_H

#include "dds_c/dds_c_typecode.h"

extern "C" {
DDS_Boolean DDS_TypeCode_begin_appendsI(DDS_TypeCode *tc);
DDS_Boolean DDS_TypeCode_end_appendsI(DDS_TypeCode *tc);
}

#endif
