// The libraries' one-time state (the type-code factory and its program
// cache) made before a test measures the heap, so that a test run alone
// sees only what it allocates itself.
#ifndef QOLV_TEST_CPP_CDR_WARM_UP_H
#define QOLV_TEST_CPP_CDR_WARM_UP_H

#include "dds/dds.hpp"

namespace qolvtest {

inline void warmUpTypePlugins() {
    zuv::topic::cdr::GenericTypePluginFactory factory(true);
    auto &type = factory.create_struct("WarmUp", dds::core::xtypes::ExtensibilityKind::FINAL, 4, {0});
    factory.add_member(type, "a", zuv::core::xtypes::primitive_type<int32_t>());
    int32_t sample = 0;
    std::vector<char> wire;
    factory.create_type_plugin(type)->serialize_to_cdr_buffer(
        wire, reinterpret_cast<const zuv::topic::cdr::CSampleWrapper *>(&sample));
}

}  // namespace qolvtest

#endif
