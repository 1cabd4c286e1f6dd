// The partition pieces the profile tests build their documents from, and
// the partition name they read back.
#ifndef QOLV_TESTS_DDS_C_PROFILES_PROFILE_TEST_TEXT_H
#define QOLV_TESTS_DDS_C_PROFILES_PROFILE_TEST_TEXT_H

#include <string>

#include "dds_c/dds_c.h"

namespace profiletest {

// A group QoS element (named when element_name is given) holding one
// partition name.
inline std::string partition(const char *tag, const char *name, const char *element_name = nullptr) {
    std::string open = std::string("<") + tag;
    if (element_name != nullptr) open += std::string(" name=\"") + element_name + "\"";
    return open + "><partition><name><element>" + name + "</element></name></partition></" + tag + ">";
}

// The first partition name, or "" when there is none.
inline std::string firstPartition(const DDS_PartitionQosPolicy &partition) {
    if (DDS_StringSeq_get_length(&partition.name) == 0) return "";
    return DDS_StringSeq_get(&partition.name, 0);
}

}  // namespace profiletest

#endif
