// Symbolic values that a leaf accepts in exactly the spellings listed
// (case ignored), for the leaves whose names do not follow the "DDS_"
// prefix rule of enumerations.
#ifndef DDS_C_XML_XML_QOS_SPELLING_H
#define DDS_C_XML_XML_QOS_SPELLING_H

#include <cstddef>

#include "dds_c/dds_c_basic_types.h"
#include "qolvcore/reda_string.h"

namespace qolv::xml {

struct Spelling {
    const char *name;
    DDS_Long value;
};

// The value of the first spelling text matches; false when none does.
template <size_t N>
bool findSpelling(const Spelling (&table)[N], const char *text, DDS_Long &value) {
    if (text == nullptr) return false;
    for (const Spelling &s : table) {
        if (REDAString_iCompare(text, s.name) == 0) {
            value = s.value;
            return true;
        }
    }
    return false;
}

}  // namespace qolv::xml

#endif
