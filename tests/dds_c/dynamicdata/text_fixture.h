// Samples for the text tests: the shape sample printed in every format,
// and helpers that print a sample into a std::string.
#ifndef QOLV_TESTS_DYNAMIC_DATA_TEXT_FIXTURE_H
#define QOLV_TESTS_DYNAMIC_DATA_TEXT_FIXTURE_H

#include <string>
#include <vector>

#include "dds_c/dds_c_dynamicdata_formatter.h"
#include "dynamic_data_fixture.h"

namespace qolvtest {

//   struct Point { long x; long y; };
//   enum Color { RED, GREEN, BLUE };
//   struct Shape { string color; Point p; sequence<long> s; @optional long o; Color c; };
struct ShapeTypes {
    Tc point = structTc("Point", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}});
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}});
    Tc str = stringTc(0x7FFFFFFF);
    Tc seq = sequenceTc(&DDS_g_tc_long, 0x7FFFFFFF);
    Tc shape = structTc("Shape", {{"color", str.get()},
                                  {"p", point.get()},
                                  {"s", seq.get()},
                                  {"o", &DDS_g_tc_long, false, true},
                                  {"c", color.get()}});
};

inline void fillShape(DDS_DynamicData *d) {
    ASSERT_EQ(DDS_DynamicData_set_string(d, "color", 0, "red"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d, "p.x", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d, "p.y", 0, 2), DDS_RETCODE_OK);
    const DDS_Long s[] = {3, 4};
    ASSERT_EQ(DDS_DynamicData_set_long_array(d, "s", 0, 2, s), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d, "c", 0, 1), DDS_RETCODE_OK);
}

inline DDS_PrintFormatProperty propertyOf(DDS_PrintFormatKind kind, bool newlines = true) {
    DDS_PrintFormatProperty p = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    p.kind = kind;
    p.indent_and_newlines = newlines ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return p;
}

// The text of the sample, asking the size first; "<rc N>" on a failure.
inline std::string textOf(const DDS_DynamicData *d, const DDS_PrintFormatProperty &property) {
    DDS_UnsignedLong size = 0;
    DDS_ReturnCode_t rc = DDS_DynamicData_to_string(d, nullptr, &size, &property);
    if (rc != DDS_RETCODE_OK) return "<rc " + std::to_string(rc) + ">";
    std::vector<char> text(size);
    rc = DDS_DynamicData_to_string(d, text.data(), &size, &property);
    if (rc != DDS_RETCODE_OK) return "<rc " + std::to_string(rc) + ">";
    return std::string(text.data());
}

inline std::string jsonOf(const DDS_DynamicData *d) { return textOf(d, propertyOf(DDS_PRINT_FORMAT_KIND_JSON, false)); }

}  // namespace qolvtest

#endif
