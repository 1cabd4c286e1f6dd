// Text cost of a DynamicData sample: printing a struct with a string, a
// nested struct, a sequence and an enum as JSON into a caller's string,
// comparing two equal samples, and filling a sample from the JSON text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace {

// Each benchmark builds its own Shapes, which makes the type codes from the inside out and two
// samples holding the same values. The print and compare loops work on those samples directly. The
// read loop has jsonOf print one of them first, then parses that text into a third sample again
// and again. Setup stays outside the timed loops, and a failing call inside one stops that
// benchmark with an error.
DDS_TypeCodeFactory *factory() { return DDS_TypeCodeFactory_get_instance(); }

DDS_StructMember member(const char *name, const DDS_TypeCode *type) {
    return DDS_StructMember{const_cast<char *>(name), type,
                            DDS_BOOLEAN_FALSE,        DDS_TYPECODE_NOT_BITFIELD,
                            DDS_BOOLEAN_FALSE,        DDS_TYPECODE_MEMBER_ID_INVALID,
                            DDS_BOOLEAN_FALSE};
}

// struct Point { long x; long y; }; enum Color { RED, GREEN };
// struct Shape { string color; Point p; sequence<long> s; Color c; };
class Shapes {
public:
    Shapes() {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_StructMember xy[] = {member("x", &DDS_g_tc_long), member("y", &DDS_g_tc_long)};
        point_ = DDS_TypeCodeFactory_create_struct_tc_arrayI(factory(), "Point", DDS_EXTENSIBILITY_FINAL, xy, 2, &ex);
        DDS_EnumMember colors[] = {{const_cast<char *>("RED"), 0}, {const_cast<char *>("GREEN"), 1}};
        color_ = DDS_TypeCodeFactory_create_enum_tc_arrayI(factory(), "Color", DDS_EXTENSIBILITY_FINAL, colors, 2, &ex);
        string_ = DDS_TypeCodeFactory_create_string_tc(factory(), 64, &ex);
        sequence_ = DDS_TypeCodeFactory_create_sequence_tc(factory(), 100, &DDS_g_tc_long, &ex);
        // These pointers come from the calls above, so the struct that holds them has to be
        // created last.
        DDS_StructMember members[] = {member("color", string_), member("p", point_), member("s", sequence_),
                                      member("c", color_)};
        shape_ =
            DDS_TypeCodeFactory_create_struct_tc_arrayI(factory(), "Shape", DDS_EXTENSIBILITY_FINAL, members, 4, &ex);
        a_ = filled();
        b_ = filled();
    }
    ~Shapes() {
        DDS_DynamicData_delete(a_);
        DDS_DynamicData_delete(b_);
        // The samples are gone by now, and a holder goes before its parts: Shape first, then the
        // types its members use.
        for (DDS_TypeCode *tc : {shape_, sequence_, string_, color_, point_}) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            DDS_TypeCodeFactory_delete_tc(factory(), tc, &ex);
        }
    }
    Shapes(const Shapes &) = delete;
    Shapes &operator=(const Shapes &) = delete;

    DDS_DynamicData *a() const { return a_; }
    DDS_DynamicData *b() const { return b_; }
    // The caller owns the result and has to delete it while this object, and with it shape_, still
    // exists.
    DDS_DynamicData *fresh() const { return DDS_DynamicData_new(shape_, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT); }

private:
    DDS_DynamicData *filled() const {
        DDS_DynamicData *d = fresh();
        DDS_DynamicData_set_string(d, "color", 0, "red");
        DDS_DynamicData_set_long(d, "p.x", 0, 1);
        DDS_DynamicData_set_long(d, "p.y", 0, 2);
        std::vector<DDS_Long> s(10);
        for (int i = 0; i < 10; ++i) s[size_t(i)] = i * 1000;
        DDS_DynamicData_set_long_array(d, "s", 0, 10, s.data());
        // The enum member is set by its ordinal, so 1 is GREEN; the "red" above belongs to the
        // separate string member.
        DDS_DynamicData_set_long(d, "c", 0, 1);
        return d;
    }

    DDS_TypeCode *point_ = nullptr, *color_ = nullptr, *string_ = nullptr, *sequence_ = nullptr, *shape_ = nullptr;
    DDS_DynamicData *a_ = nullptr, *b_ = nullptr;
};

std::string jsonOf(const DDS_DynamicData *d) {
    DDS_UnsignedLong size = 0;
    // With no buffer the call only reports the size the text needs; the second call fills a string
    // of that size.
    DDS_DynamicDataFormatter_to_json(d, nullptr, &size, 0);
    std::string text(size, '\0');
    DDS_DynamicDataFormatter_to_json(d, text.data(), &size, 0);
    // Copying from c_str() ends the result at the first null, so a terminator counted in size does
    // not become part of it.
    return std::string(text.c_str());
}

void BM_DynamicData_ToJson(benchmark::State &state) {
    Shapes shapes;
    std::vector<char> text(4096);
    for (auto _ : state) {
        // The call also writes to size, as jsonOf relies on, so the full 4096 is set again before
        // each print.
        DDS_UnsignedLong size = DDS_UnsignedLong(text.size());
        if (DDS_DynamicDataFormatter_to_json(shapes.a(), text.data(), &size, 0) != DDS_RETCODE_OK) {
            state.SkipWithError("print failed");
            return;
        }
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_DynamicData_Equal(benchmark::State &state) {
    Shapes shapes;
    for (auto _ : state) {
        if (!DDS_DynamicData_equal(shapes.a(), shapes.b())) {
            state.SkipWithError("samples differ");
            return;
        }
    }
}

void BM_DynamicData_FromJson(benchmark::State &state) {
    Shapes shapes;
    const std::string text = jsonOf(shapes.a());
    DDS_DynamicData *target = shapes.fresh();
    for (auto _ : state) {
        if (DDS_DynamicDataFormatter_from_json(target, text.c_str()) != DDS_RETCODE_OK) {
            state.SkipWithError("read failed");
            // Leaves the loop and not the function, so that target is still deleted below, before
            // shapes takes its type away.
            break;
        }
    }
    DDS_DynamicData_delete(target);
}

}  // namespace

BENCHMARK(BM_DynamicData_ToJson);
BENCHMARK(BM_DynamicData_Equal);
BENCHMARK(BM_DynamicData_FromJson);
