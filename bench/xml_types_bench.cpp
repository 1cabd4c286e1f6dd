// Loading XML type definitions: the cost of one type should grow with its
// members, whether they are struct members, enumerators or union cases.
// Each run parses a document holding one type of the given member count.
#include <benchmark/benchmark.h>

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_xml.h"

namespace {

enum class Kind { Struct, Enum, Union };

std::string document(int members, Kind kind) {
    std::string text = "<dds><types>";
    if (kind == Kind::Struct) {
        text += "<struct name=\"Wide\">";
        for (int i = 0; i < members; ++i) text += "<member name=\"m" + std::to_string(i) + "\" type=\"long\"/>";
        text += "</struct>";
    } else if (kind == Kind::Enum) {
        text += "<enum name=\"Wide\">";
        for (int i = 0; i < members; ++i) text += "<enumerator name=\"E" + std::to_string(i) + "\"/>";
        text += "</enum>";
    } else {
        text += "<union name=\"Wide\"><discriminator type=\"long\"/>";
        for (int i = 0; i < members; ++i) {
            text += "<case><caseDiscriminator value=\"" + std::to_string(i) + "\"/><member name=\"m" +
                    std::to_string(i) + "\" type=\"long\"/></case>";
        }
        text += "</union>";
    }
    return text + "</types></dds>";
}

void loadType(benchmark::State &state, Kind kind) {
    const std::string text = document(static_cast<int>(state.range(0)), kind);
    const char *chunks[] = {text.c_str()};
    DDS_XMLParser *parser = DDS_XMLParser_new();
    for (auto _ : state) {
        DDS_XMLObject *root = DDS_XMLParser_parse_from_string(parser, nullptr, 0, chunks, 1, nullptr);
        if (root == nullptr) {
            state.SkipWithError("parse failed");
            break;
        }
        DDS_XMLParser_free_dom(parser, root);
    }
    DDS_XMLParser_delete(parser);
    state.SetComplexityN(state.range(0));
    state.counters["members"] = static_cast<double>(state.range(0));
}

void StructMembers(benchmark::State &state) { loadType(state, Kind::Struct); }
void EnumEnumerators(benchmark::State &state) { loadType(state, Kind::Enum); }
void UnionCases(benchmark::State &state) { loadType(state, Kind::Union); }

// Up to 99,000 members: a type of 100,000 members passes the loader's limit
// of 100,000 type-code nodes (the type itself is one).
#define MEMBER_COUNTS ->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(50000)->Arg(99000)

BENCHMARK(StructMembers) MEMBER_COUNTS->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(EnumEnumerators) MEMBER_COUNTS->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(UnionCases) MEMBER_COUNTS->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
