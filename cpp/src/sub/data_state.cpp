// The text form of the data states: each set is named by the one value it
// equals (comparing its low 16 bits), else printed as its number.
#include "dds/sub/status/data_state.hpp"

#include <ostream>

namespace dds::sub::status {

namespace {

// Braced initialisation makes the compiler reject a constant that does not fit into 16 bits.
struct StateName {
    uint16_t bits;
    const char *name;
};

// Tests for the full mask first, then takes the first exact match. Combined flags are not split
// up: with bits 5 and no entry equal to 5, the output is the number 5. N is deduced from the
// table, so adding a row needs no other change.
template <size_t N>
std::ostream &printState(std::ostream &out, uint16_t bits, const StateName (&names)[N]) {
    if (bits == 0xffffu) return out << "any";
    for (const StateName &known : names) {
        if (known.bits == bits) return out << known.name;
    }
    return out << static_cast<unsigned>(bits);
}

}  // namespace

// The table is static, so it is set up once and shared by later calls.
std::ostream &operator<<(std::ostream &out, const SampleState &state) {
    static const StateName names[] = {
        {DDS_NOT_READ_SAMPLE_STATE, "not_read"}, {DDS_READ_SAMPLE_STATE, "read"}, {0, "none"}};
    return printState(out, state.low_bits(), names);
}

std::ostream &operator<<(std::ostream &out, const ViewState &state) {
    static const StateName names[] = {
        {DDS_NOT_NEW_VIEW_STATE, "not_new_view"}, {DDS_NEW_VIEW_STATE, "new_view"}, {0, "none"}};
    return printState(out, state.low_bits(), names);
}

// The not_alive entry matches its exact value; a set holding just one of the two not-alive reasons
// prints that reason's name.
std::ostream &operator<<(std::ostream &out, const InstanceState &state) {
    static const StateName names[] = {{DDS_ALIVE_INSTANCE_STATE, "alive"},
                                      {0, "none"},
                                      {DDS_NOT_ALIVE_INSTANCE_STATE, "not_alive"},
                                      {DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, "not_alive_no_writers"},
                                      {DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE, "not_alive_disposed"}};
    return printState(out, state.low_bits(), names);
}

// Uses the three operators above, so with each part at 0xffff it prints [sample_state = any,
// view_state = any, instance_state = any].
std::ostream &operator<<(std::ostream &out, const DataState &state) {
    return out << "[sample_state = " << state.sample_state() << ", view_state = " << state.view_state()
               << ", instance_state = " << state.instance_state() << "]";
}

}  // namespace dds::sub::status
