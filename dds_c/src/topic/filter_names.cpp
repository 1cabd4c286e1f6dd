// The built-in content filters' names.
#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_string.h"

extern "C" {

const char *const DDS_SQLFILTER_NAME = "DDSSQL";
const char *const DDS_STRINGMATCHFILTER_NAME = "DDSSTRINGMATCH";
const char *const DDS_PRIFILTER_NAME = "DDSPRIFLTR";

void DDS_ContentFilter_free_filter_name(char **name) {
    if (name == nullptr || *name == nullptr || *name == DDS_SQLFILTER_NAME || *name == DDS_STRINGMATCHFILTER_NAME ||
        *name == DDS_PRIFILTER_NAME) {
        return;
    }
    DDS_String_free(*name);
    *name = nullptr;
}

}  // extern "C"
