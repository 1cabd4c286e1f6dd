// Helpers of the DynamicData tests: samples owned by the test, the member
// offsets a laid-out type code carries, and log capture.
#ifndef QOLV_TESTS_DYNAMIC_DATA_FIXTURE_H
#define QOLV_TESTS_DYNAMIC_DATA_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../typecode/type_builders.h"
#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_log.h"
#include "test_support.h"

namespace qolvtest {

struct SampleDeleter {
    void operator()(DDS_DynamicData *d) const { DDS_DynamicData_delete(d); }
};
using Sample = std::unique_ptr<DDS_DynamicData, SampleDeleter>;

inline Sample newSample(const DDS_TypeCode *type,
                        const DDS_DynamicDataProperty_t &property = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT) {
    return Sample(DDS_DynamicData_new(type, &property));
}

// The laid-out copy of a sample's type.
inline const DDS_TypeCode *laidOut(const Sample &s) { return DDS_DynamicData_get_typecode_for_test(s.get(), 0); }

inline uint32_t valueSize(const DDS_TypeCode *tc) { return tc->sample_access_info->sampleSize; }

inline std::vector<uint32_t> offsets(const DDS_TypeCode *tc, uint32_t entries) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < entries; ++i) {
        out.push_back(tc->sample_access_info->memberAccessInfos[i].bindingMemberValueOffset);
    }
    return out;
}

// Warnings are logged while it lives (errors always are).
class WarningsOn {
public:
    WarningsOn() : saved_(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved_; }
    WarningsOn(const WarningsOn &) = delete;
    WarningsOn &operator=(const WarningsOn &) = delete;

private:
    unsigned int saved_;
};

inline Tc wstringTc(DDS_UnsignedLong bound) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return Tc(DDS_TypeCodeFactory_create_wstring_tc(tcf(), bound, &ex));
}

// A struct holding a member of every kind the tests reach:
//   struct Inner { long x; long y; };
//   enum Color { RED = 0, GREEN = 1, BLUE = 7 };
//   struct All {
//     short s; unsigned short us; long l; unsigned long ul; float f;
//     double d; boolean b; char c; octet o; long long ll;
//     unsigned long long ull; long double ld; wchar wc; Color e;
//     string<5> str; wstring ws; long arr[10]; sequence<long> seq;
//     sequence<long, 3> bseq; @optional long ol; Inner p;
//     @optional Inner op; long m[2][3]; sequence<string> names;
//   };
struct AllTypes {
    Tc inner = structTc("Inner", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}});
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 7}});
    Tc str5 = stringTc(5);
    Tc wstr = wstringTc(0x7FFFFFFF);
    Tc str = stringTc(0x7FFFFFFF);
    Tc arr10 = arrayTc(&DDS_g_tc_long, {10});
    Tc seq = sequenceTc(&DDS_g_tc_long, 0x7FFFFFFF);
    Tc seq3 = sequenceTc(&DDS_g_tc_long, 3);
    Tc m23 = arrayTc(&DDS_g_tc_long, {2, 3});
    Tc names = sequenceTc(str.get(), 0x7FFFFFFF);
    Tc all = structTc("All", {{"s", &DDS_g_tc_short},
                              {"us", &DDS_g_tc_ushort},
                              {"l", &DDS_g_tc_long},
                              {"ul", &DDS_g_tc_ulong},
                              {"f", &DDS_g_tc_float},
                              {"d", &DDS_g_tc_double},
                              {"b", &DDS_g_tc_boolean},
                              {"c", &DDS_g_tc_char},
                              {"o", &DDS_g_tc_octet},
                              {"ll", &DDS_g_tc_longlong},
                              {"ull", &DDS_g_tc_ulonglong},
                              {"ld", &DDS_g_tc_longdouble},
                              {"wc", &DDS_g_tc_wchar},
                              {"e", color.get()},
                              {"str", str5.get()},
                              {"ws", wstr.get()},
                              {"arr", arr10.get()},
                              {"seq", seq.get()},
                              {"bseq", seq3.get()},
                              {"ol", &DDS_g_tc_long, false, true},
                              {"p", inner.get()},
                              {"op", inner.get(), false, true},
                              {"m", m23.get()},
                              {"names", names.get()}});
};

}  // namespace qolvtest

#endif
