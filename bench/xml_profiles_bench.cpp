// Loading QoS profile documents through the factory: the cost of a load
// should grow with the document, whether its profiles stand alone, all
// inherit from one base (a name looked up per profile) or form chains.
// The heap bytes the loaded profiles hold are reported per document byte.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/osapi.h"

namespace {

// Which profiles carry a base_name: with Flat none, with OneBase all but P0 itself, with Chains
// each one but the first of every 32.
enum class Shape { Flat, OneBase, Chains };

// A base is written ahead of the profiles that name it, since base_name points only to a lower
// index.
std::string document(int profiles, Shape shape) {
    std::string text = "<dds><qos_library name=\"L\">";
    for (int i = 0; i < profiles; ++i) {
        text += "<qos_profile name=\"P" + std::to_string(i) + "\"";
        if (shape == Shape::OneBase && i > 0) text += " base_name=\"P0\"";
        // Chains stop at 32 profiles whatever the count: P31 inherits from P30, P32 starts anew,
        // P33 inherits from P32. So a larger document has more chains, not deeper ones.
        if (shape == Shape::Chains && i % 32 != 0) text += " base_name=\"P" + std::to_string(i - 1) + "\"";
        text += "><datawriter_qos><history><depth>3</depth></history></datawriter_qos><datareader_qos/></qos_profile>";
    }
    return text + "</qos_library></dds>";
}

void loadProfiles(benchmark::State &state, Shape shape) {
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
    const std::string text = document(static_cast<int>(state.range(0)), shape);
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantFactoryQos qos = DDS_DomainParticipantFactoryQos_INITIALIZER;
    DDS_DomainParticipantFactory_get_qos(factory, &qos);
    qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
    DDS_StringSeq_addElement(&qos.profile.string_profile, text.c_str());
    // Taken after the text went into qos, so that what adding it allocated stays out of the
    // difference.
    ZUVOsapiHeapStats before{};
    ZUVOsapiHeap_getStats(&before);
    // SkipWithError does not return: after a failed load the timed loop runs no iteration, and the
    // cleanup at the end is still reached.
    if (DDS_DomainParticipantFactory_set_qos(factory, &qos) != DDS_RETCODE_OK) state.SkipWithError("load failed");
    ZUVOsapiHeapStats loaded{};
    ZUVOsapiHeap_getStats(&loaded);
    // Growth of 3,000,000 live bytes for a text of 1,000,000 gives 3.0. It is set before the loop,
    // so it covers the first load only.
    state.counters["held_per_byte"] =
        static_cast<double>(loaded.liveBytes - before.liveBytes) / static_cast<double>(text.size());
    for (auto _ : state) {
        // Every reload parses the document again.
        if (DDS_DomainParticipantFactory_reload_profiles(factory) != DDS_RETCODE_OK) state.SkipWithError("reload");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    DDS_DomainParticipantFactory_unload_profiles(factory);
    DDS_DomainParticipantFactoryQos_finalize(&qos);
    // The benchmark library may call this function several times per size; dropping the instance
    // lets the next call start from a new factory.
    DDS_DomainParticipantFactory_finalize_instance();
}

void BM_LoadStandAloneProfiles(benchmark::State &state) { loadProfiles(state, Shape::Flat); }
void BM_LoadProfilesOfOneBase(benchmark::State &state) { loadProfiles(state, Shape::OneBase); }
void BM_LoadProfileChains(benchmark::State &state) { loadProfiles(state, Shape::Chains); }

}  // namespace

// Ten times the profiles: a load that grows with the document keeps about the same bytes per
// second at both counts.
BENCHMARK(BM_LoadStandAloneProfiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProfilesOfOneBase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProfileChains)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
