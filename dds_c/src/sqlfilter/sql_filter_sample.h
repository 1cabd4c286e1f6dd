// The FilterSample type a compiled program addresses, and the cache of the
// filter's private copies of sample types behind it.
#ifndef DDS_C_SQLFILTER_SQL_FILTER_SAMPLE_H
#define DDS_C_SQLFILTER_SQL_FILTER_SAMPLE_H

#include <string>
#include <vector>

#include "dds_c/dds_c_sqlfilter.h"

extern "C" {
// strcmp of two string references (the order of member names).
int DDS_SqlFilter_compareStrForQSort(const void *left, const void *right);
// Destroy function of a cached copy: removes its access information and
// type plug-ins, then the copy.
void DDS_SqlFilter_deleteGlobalTypecode(DDS_TypeCode *type_code);
}

// The distinct field names of an expression with their indexes removed,
// sorted; false (after logging) for an expression the scanner refuses.
bool sqlExpressionMemberNames(const char *expression, std::vector<std::string> *names);

#endif
