// DynamicData samples: values by name and by id, vectors (with the element
// kinds that change the C calls), members without values, moves, member
// information, CDR buffers and text.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/dds.hpp"

namespace {

using namespace dds::core::xtypes;
using zuv::core::xtypes::primitive_type;

// One type with a member of each shape the tests touch.
StructType sampleType() {
    StructType inner("Inner", {Member("x", primitive_type<int32_t>())});
    // The members get ids from 1 in the order listed: count is 1, ratio 2, label 3, maybe 4 and
    // numbers 5. Tests use these ids directly, so a new member belongs at the end, and the
    // expected member count of 12 changes with it.
    return StructType("Sample",
                      {Member("count", primitive_type<int32_t>()), Member("ratio", primitive_type<double>()),
                       Member("label", StringType(32)), Member("maybe", primitive_type<int32_t>()).optional(true),
                       Member("numbers", SequenceType(primitive_type<int32_t>(), 10)), Member("title", WStringType(16)),
                       Member("flags", ArrayType(primitive_type<bool>(), 3)),
                       Member("bytes", SequenceType(primitive_type<uint8_t>(), 8)),
                       Member("letter", primitive_type<wchar_t>()), Member("small", primitive_type<uint16_t>()),
                       Member("inner", inner), Member("big", primitive_type<int64_t>())});
}

// Returns the message of the exception that f throws. If nothing is thrown, it records a failure
// and returns an empty string, so the caller's comparison still runs; an exception not derived
// from std::exception passes through.
template <typename F>
std::string whatOf(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    ADD_FAILURE() << "nothing thrown";
    return "";
}

TEST(DynamicDataValues, SetByNameOrIdReadBackEitherWay) {
    const StructType type = sampleType();
    DynamicData data(type);
    data.value("count", 7);
    // The unsigned literal selects the overload by id; 2 is ratio, which is read back by name
    // below, while count goes the other way round.
    data.value<double>(2u, 0.5);
    data.value("label", std::string("hello"));
    data.value<int64_t>("big", -5);
    // 65000 is above 32767, the largest signed 16-bit value, so a signed conversion on the way
    // would show up as a negative number.
    data.value<unsigned short>("small", 65000);
    // A wide character member is set and read as unsigned short; 0x263a needs more than one byte,
    // so a narrowing to char would lose part of it.
    data.value<unsigned short>("letter", 0x263a);

    EXPECT_EQ(data.value<int>(1u), 7);
    EXPECT_EQ(data.value<double>("ratio"), 0.5);
    EXPECT_EQ(data.value<std::string>(3u), "hello");
    EXPECT_EQ(data.value<long long>("big"), -5);
    EXPECT_EQ(data.value<unsigned short>("small"), 65000);
    EXPECT_EQ(data.value<unsigned short>("letter"), 0x263a);
    // Reads the same member into the library's own string class, which takes a different path from
    // std::string.
    EXPECT_EQ(
        (data.value<dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char>>>("label")).to_std_string(),
        "hello");
    // Counts the members of the type, including the optional maybe, which has no value here.
    EXPECT_EQ(data.member_count(), 12u);
    EXPECT_EQ(data.type_kind(), TypeKind(TypeKind::STRUCTURE_TYPE));
}

TEST(DynamicDataValues, NestedMembersByValueAndByPath) {
    const StructType type = sampleType();
    DynamicData data(type);
    // Takes the nested type from the outer value, so the two are sure to fit when inner is
    // assigned.
    DynamicData inner(data.member_type("inner"));
    inner.value("x", 42);
    data.value("inner", inner);
    // A dotted path reaches the nested member without first copying the nested value out, as the
    // lines below do.
    EXPECT_EQ(data.value<int>("inner.x"), 42);
    const DynamicData read = data.value<DynamicData>("inner");
    EXPECT_EQ(read.value<int>("x"), 42);
    EXPECT_EQ(read, inner);
}

TEST(DynamicDataValues, MembersWithoutValuesOrWithBadIdsAreInvalidArguments) {
    const StructType type = sampleType();
    DynamicData data(type);
    // An optional member starts without a value, and reading it is an error and not a zero.
    EXPECT_EQ(whatOf([&] { (void)data.value<int>("maybe"); }),
              "Invalid argument error: Failed to get int32_t value: member doesn't exist");
    // 0x80000000 is one more than a signed 32-bit integer can hold; such an id is refused and does
    // not wrap to another member.
    EXPECT_THROW((void)data.value<int>(0x80000000u), dds::core::InvalidArgumentError);
    data.value("maybe", 3);
    EXPECT_EQ(data.value<int>("maybe"), 3);
    // Brings the member back to having no value, so the read below fails as it did at the start.
    data.clear_optional_member("maybe");
    EXPECT_THROW((void)data.value<int>("maybe"), dds::core::InvalidArgumentError);
}

TEST(DynamicDataVectors, RoundTripAndEmptySequencesReadEmpty) {
    const StructType type = sampleType();
    DynamicData data(type);
    // Starts with three elements, so an empty result proves that the call resized the vector and
    // did not merely leave it alone.
    std::vector<int> numbers{9, 9, 9};
    data.get_values("numbers", numbers);
    EXPECT_TRUE(numbers.empty());
    data.set_values("numbers", std::vector<int>{1, 2, 3});
    data.get_values(5u, numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    // Gives the current length, 3, and not the bound of 10 from the type.
    EXPECT_EQ(data.member_info("numbers").element_count(), 3u);
}

TEST(DynamicDataVectors, WideStringsReadAsUnsignedShortsWithTheirTerminator) {
    const StructType type = sampleType();
    DynamicData data(type);
    data.set_values("title", std::vector<unsigned short>{'h', 'i'});
    std::vector<unsigned short> text;
    data.get_values("title", text);
    // Two characters were written and three come back: reading includes the terminating zero.
    EXPECT_EQ(text, (std::vector<unsigned short>{'h', 'i', 0}));
    // Writing the terminator back does not add another one, so the vector stays at three elements
    // over repeated round trips.
    data.set_values("title", text);
    EXPECT_EQ(data.get_values<unsigned short>("title"), text);
}

TEST(DynamicDataVectors, OctetsGoToBooleanOrOctetMembersByElementKind) {
    const StructType type = sampleType();
    DynamicData data(type);
    // The vector is of octets but the member holds booleans, so the call has to choose by the
    // member's element kind and not by the C++ type.
    data.set_values("flags", std::vector<unsigned char>{1, 0, 1});
    EXPECT_TRUE(data.value<bool>("flags[0]"));
    // Indexes in a path count from 0 here: of the values 1, 0, 1, flags[1] is the 0.
    EXPECT_FALSE(data.value<bool>("flags[1]"));
    EXPECT_EQ(data.member_info("flags").element_kind(), TypeKind(TypeKind::BOOLEAN_TYPE));
    EXPECT_EQ(data.get_values<unsigned char>("flags"), (std::vector<unsigned char>{1, 0, 1}));

    data.set_values("bytes", std::vector<unsigned char>{0x10, 0xff});
    // 0xff is the largest octet and would read as -1 if it passed through a signed char.
    EXPECT_EQ(data.value<unsigned char>("bytes[1]"), 0xff);
    EXPECT_EQ(data.get_values<unsigned char>("bytes"), (std::vector<unsigned char>{0x10, 0xff}));
}

TEST(DynamicDataMoves, TakeUnboundHandlesAndCopyBoundOnes) {
    const StructType type = sampleType();
    DynamicData source(type);
    source.value("count", 5);
    DynamicData taken(std::move(source));
    // The move took the native content instead of copying it, so source holds nothing and must not
    // be read before it is assigned again.
    EXPECT_EQ(source.native()._impl, nullptr);
    EXPECT_EQ(taken.value<int>("count"), 5);

    // A default-constructed value has no type; moving from it must work just as well and leave it
    // empty.
    DynamicData empty;
    DynamicData takenEmpty(std::move(empty));
    EXPECT_EQ(empty.native()._impl, nullptr);

    // The loan gives access to the inner member inside taken, which has to outlive it; a change
    // through the loan is a change to taken.
    LoanedDynamicData loan = taken.loan_value("inner");
    loan.get().value("x", 8);
    // A loaned handle is bound to its parent, so moving from it copies. Taking the handle away
    // would leave the loan with nothing to give back.
    DynamicData moved(std::move(loan.get()));
    EXPECT_NE(loan.get().native()._impl, nullptr);
    EXPECT_EQ(loan.get().value<int>("x"), 8);
    EXPECT_EQ(moved.value<int>("x"), 8);
}

TEST(DynamicDataMembers, DescribeThemselves) {
    StructType keyed("Keyed", {Member("id", primitive_type<int32_t>()).key(true), Member("v", StringType(4))});
    DynamicData data(keyed);
    EXPECT_TRUE(data.is_member_key("id"));
    // The id 2 is v, the second member, which is not part of the key.
    EXPECT_FALSE(data.is_member_key(2u));
    EXPECT_TRUE(data.member_exists_in_type("v"));
    EXPECT_FALSE(data.member_exists_in_type("w"));
    EXPECT_EQ(data.member_type("v").kind(), TypeKind(TypeKind::STRING_TYPE));
    EXPECT_EQ(data.member_index("v"), data.member_info_view("v").member_index());
    // clone() turns the view into an info object that stands on its own, so it can be kept after
    // the temporary view is gone.
    const zuv::core::xtypes::DynamicDataMemberInfo info = data.member_info_view("v").clone();
    EXPECT_STREQ(info.member_name(), "v");
    EXPECT_EQ(info.member_kind(), TypeKind(TypeKind::STRING_TYPE));
    EXPECT_EQ(info, data.member_info("v"));
}

TEST(DynamicDataMembers, UnionDiscriminatorsSelectTheMember) {
    // The discriminator is an int32_t whose value picks the member: 1 stands for a, 2 for b.
    UnionType u("U", primitive_type<int32_t>());
    u.add_member(UnionMember("a", primitive_type<int32_t>(), 1));
    u.add_member(UnionMember("b", primitive_type<double>(), 2));
    DynamicData data(u);
    // Writing b also moves the discriminator to its label, 2; no separate call is needed.
    data.value("b", 1.5);
    EXPECT_EQ(data.discriminator_value(), 2);
    // Selects a by its label without giving it a value.
    data.set_discriminator(1);
    EXPECT_EQ(data.get_discriminator(), 1);
}

TEST(DynamicDataBuffers, RoundTripThroughCdr) {
    const StructType type = sampleType();
    DynamicData data(type);
    data.value("count", 11);
    data.value("label", std::string("cdr"));
    data.set_values("numbers", std::vector<int>{4, 5});
    std::vector<char> buffer;
    zuv::core::xtypes::to_cdr_buffer(buffer, data);
    // A serialized sample starts with a 4-byte encapsulation header, so more than 4 bytes means
    // that there is data behind it.
    ASSERT_GT(buffer.size(), 4u);
    // The buffer does not describe its type, so the receiving value has to be created with the
    // same one.
    DynamicData back(type);
    zuv::core::xtypes::from_cdr_buffer(back, buffer);
    EXPECT_EQ(back.value<int>("count"), 11);
    EXPECT_EQ(back.value<std::string>("label"), "cdr");
    EXPECT_EQ(back.get_values<int>("numbers"), (std::vector<int>{4, 5}));
    // Also covers the members that were not set, which have to come back with their defaults or,
    // for maybe, without a value.
    EXPECT_EQ(back, data);

    DynamicData holder(type);
    // Gives the value the serialized bytes as they are, and is_cdr() reports that state;
    // from_cdr_buffer above instead fills in the members.
    holder.set_cdr_buffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    EXPECT_TRUE(holder.is_cdr());
    const std::pair<char *, uint32_t> held = holder.get_cdr_buffer();
    // ASSERT and not EXPECT, because the next line reads that many bytes through the raw pointer.
    ASSERT_EQ(held.second, buffer.size());
    EXPECT_EQ(std::vector<char>(held.first, held.first + held.second), buffer);
}

TEST(DynamicDataBuffers, AValueWithoutCdrHasNoCdrBuffer) {
    const StructType type = sampleType();
    const DynamicData data(type);
    EXPECT_FALSE(data.is_cdr());
    const std::string what = whatOf([&] { (void)data.get_cdr_buffer(); });
    const std::string ending = "Failed to get CDR buffer";
    // Guards the substr below: with a shorter message the subtraction would wrap and substr would
    // throw.
    ASSERT_GE(what.size(), ending.size());
    EXPECT_EQ(what.substr(what.size() - ending.size()), ending);
}

TEST(DynamicDataText, NamesEachMemberWithItsValue) {
    StructType type("Point", {Member("x", primitive_type<int32_t>()), Member("name", StringType(8))});
    DynamicData data(type);
    data.value("x", 12);
    data.value("name", std::string("pt"));
    std::ostringstream out;
    out << data;
    const std::string text = out.str();
    // Searches for fragments, so indentation and line breaks may change without failing the test;
    // the whole text is printed on failure.
    EXPECT_NE(text.find("x: 12"), std::string::npos) << text;
    EXPECT_NE(text.find("name: \"pt\""), std::string::npos) << text;

    zuv::topic::PrintFormatProperty json;
    // In JSON the member name is quoted and no space follows the colon, so x reads "x":12 and not
    // x: 12.
    json.kind(DDS_PRINT_FORMAT_KIND_JSON);
    const std::string jsonText = zuv::core::xtypes::to_string(data, json);
    EXPECT_NE(jsonText.find("\"x\":12"), std::string::npos) << jsonText;
}

TEST(DynamicDataProperties, DefaultToTheLibraryDefaults) {
    // Bound by reference to the shared default object, so the test reads the defaults themselves
    // and not a copy.
    const auto &p = zuv::core::xtypes::DynamicDataProperty::DEFAULT;
    EXPECT_EQ(p.buffer_initial_size(), 0);
    EXPECT_EQ(p.buffer_max_size(), -1);
    EXPECT_EQ(p.buffer_max_size_increment(), 1024);
    const auto &s = zuv::core::xtypes::DynamicDataTypeSerializationProperty::DEFAULT;
    EXPECT_EQ(s.max_size_serialized(), 0xffffffffu);
    EXPECT_EQ(s.cdr_buffer_size(), 0xffffffffu);
    EXPECT_FALSE(s.trim_to_size());
}

}  // namespace
