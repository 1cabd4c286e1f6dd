// The data states: the named sets, the standard combinations and how each
// prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dds/dds.hpp"

namespace {

using dds::sub::status::DataState;
using dds::sub::status::InstanceState;
using dds::sub::status::SampleState;
using dds::sub::status::ViewState;

// Goes through the stream operator, so the table below tests what a user sees when printing a
// state.
template <typename T>
std::string printed(const T &value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(DataStateText, EachStatePrintsItsNameOrItsNumber) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A mask without a name prints as its number: read is 1 and not_read is 2, so together they
    // give 3 and not "any", which has the low 16 bits set. A combination that has a name prints
    // it: disposed and no-writers together give "not_alive". The value 0x10001 loses its high bit,
    // leaving 1, which is alive.
    const Case cases[] = {
        {printed(SampleState::not_read()), "not_read"},
        {printed(SampleState::read()), "read"},
        {printed(SampleState::none()), "none"},
        {printed(SampleState::any()), "any"},
        {printed(SampleState::read() | SampleState::not_read()), "3"},
        {printed(ViewState::new_view()), "new_view"},
        {printed(ViewState::not_new_view()), "not_new_view"},
        {printed(ViewState::any()), "any"},
        {printed(InstanceState::alive()), "alive"},
        {printed(InstanceState::not_alive()), "not_alive"},
        {printed(InstanceState::not_alive_disposed() | InstanceState::not_alive_no_writers()), "not_alive"},
        {printed(InstanceState::not_alive_no_writers()), "not_alive_no_writers"},
        {printed(InstanceState::not_alive_disposed()), "not_alive_disposed"},
        {printed(InstanceState(3)), "3"},
        // Only the low 16 bits count.
        {printed(InstanceState(0x10001)), "alive"},
        {printed(DataState::any()), "[sample_state = any, view_state = any, instance_state = any]"},
        {printed(DataState::new_data()), "[sample_state = not_read, view_state = any, instance_state = alive]"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(DataStateValues, TheStandardCombinationsSelectWhatTheirNamesSay) {
    EXPECT_EQ(DataState::new_data(), DataState(SampleState::not_read(), ViewState::any(), InstanceState::alive()));
    EXPECT_EQ(DataState::not_read().sample_state(), SampleState::not_read());
    EXPECT_EQ(DataState::not_read().instance_state(), InstanceState::any());
    EXPECT_EQ(DataState::alive().instance_state(), InstanceState::alive());
    // The two not-alive bits combined: disposed is 2, no writers is 4, and 2 | 4 = 6.
    EXPECT_EQ(DataState::not_alive().instance_state().to_ulong(), 6u);
    // Each insertion replaces the part of its own type. No view state is inserted, so it keeps its
    // initial value of any.
    DataState built;
    built << SampleState::read() << InstanceState::not_alive_disposed();
    EXPECT_EQ(built, DataState(SampleState::read(), ViewState::any(), InstanceState::not_alive_disposed()));
    EXPECT_NE(built, DataState::any());

    // Adds a stream kind beside an ordinary data state, and the state passed in must come back
    // unchanged.
    zuv::sub::status::DataStateEx extended(DataState::new_data(), zuv::sub::status::StreamKind::live());
    EXPECT_EQ(extended.data_state(), DataState::new_data());
    EXPECT_EQ(extended.stream_kind().to_ulong(), 1u);
    EXPECT_EQ(zuv::sub::status::DataStateEx::any().stream_kind().to_ulong(), 0xffffu);
}

}  // namespace
