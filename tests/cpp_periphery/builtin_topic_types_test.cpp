// The built-in sample types: octets kept within their array, equality,
// the CDR form through the C type supports and back, and the text form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

using zuv::core::BuiltinTypeString;
using zuv::core::BytesTopicTypeImpl;
using zuv::core::KeyedBytesTopicTypeImpl;
using zuv::core::KeyedStringTopicTypeImpl;
using zuv::core::StringTopicTypeImpl;
using Octets = std::vector<unsigned char>;

// Goes through the sample's own stream operator, so the expected strings below also fix the
// newline that ends each field.
template <typename T>
std::string printed(const T &sample) {
    std::ostringstream out;
    out << sample;
    return out.str();
}

TEST(BuiltinTopicTypes, EachPrintsItsTextOrItsOctetsAsSignedNumbers) {
    // Octets print as signed 8-bit numbers: 255 comes out as 255 - 256 = -1, while 1 and 2 stay as
    // they are.
    EXPECT_EQ(printed(BytesTopicTypeImpl(Octets{1, 2, 255})), "data: {1, 2, -1}\n");
    // 128 is the first octet whose sign bit is set, so it prints as the lowest signed value, -128.
    EXPECT_EQ(printed(BytesTopicTypeImpl(Octets{128})), "data: {-128}\n");
    EXPECT_EQ(printed(BytesTopicTypeImpl()), "data: {}\n");
    EXPECT_EQ(printed(KeyedBytesTopicTypeImpl(BuiltinTypeString("door"), Octets{})), "key: door\nvalue: {}\n");
    EXPECT_EQ(printed(StringTopicTypeImpl(BuiltinTypeString("hello"))), "data: hello\n");
    EXPECT_EQ(printed(KeyedStringTopicTypeImpl(BuiltinTypeString("k"), BuiltinTypeString("v"))), "key: k\nvalue: v\n");
}

TEST(BuiltinTopicTypes, OctetsAreReachedOnlyWithinTheirLength) {
    const BytesTopicTypeImpl empty;
    // Index 0 is already too large for an empty sample. 0x80000000 turns negative when taken as an
    // int32_t, so a signed test against the length alone would let it through.
    for (uint32_t index : {0u, 3u, 0x80000000u}) {
        EXPECT_EQ(qolvtest::textOf<dds::core::PreconditionNotMetError>([&] { (void)empty[index]; }),
                  "Precondition not met error: index too large")
            << index;
    }
    BytesTopicTypeImpl bytes(Octets{1, 2, 3});
    bytes[1] = 9;
    EXPECT_EQ(bytes.data(), (Octets{1, 9, 3}));
    EXPECT_THROW(bytes[3], dds::core::PreconditionNotMetError);

    // A length within the array held is taken; one beyond it never is.
    bytes.length(1);
    // A shorter length only hides the tail. Octets 9 and 3 stay in the array, which is why setting
    // the length back to 3 below shows them again, the earlier write included.
    EXPECT_EQ(bytes.data(), (Octets{1}));
    EXPECT_THROW(bytes[1], dds::core::PreconditionNotMetError);
    bytes.length(3);
    EXPECT_EQ(bytes.data(), (Octets{1, 9, 3}));
    // 4 is one past the three octets held and -1 is below the range. A refused length must leave
    // the old one in force, so 3 is checked after each attempt.
    for (int32_t refused : {4, 1000, -1}) {
        EXPECT_THROW(bytes.length(refused), dds::core::InvalidArgumentError) << refused;
        EXPECT_EQ(bytes.length(), 3);
    }
    KeyedBytesTopicTypeImpl keyed(BuiltinTypeString("k"), Octets{});
    EXPECT_THROW(keyed.length(1), dds::core::InvalidArgumentError) << "no array, no octets";
    // A null pointer with a count of 2 has nothing to copy from, so the call throws instead of
    // reading through it.
    EXPECT_THROW(keyed.value(nullptr, 2), dds::core::InvalidArgumentError);
    keyed.value("ab", 2);
    EXPECT_EQ(keyed.data(), (Octets{'a', 'b'}));
}

TEST(BuiltinTopicTypes, EqualityComparesKeysAndOctetsWithinTheLength) {
    // Declared first and therefore destroyed last, after the samples of this test have released
    // their texts and arrays.
    qolvtest::HeapCheck heap;
    EXPECT_EQ(BytesTopicTypeImpl(), BytesTopicTypeImpl(Octets{}));
    // This sample still owns an array of two octets when its length is 0, unlike the default
    // sample it is compared with. Equality must therefore look at the length and not at the array
    // pointer.
    BytesTopicTypeImpl shortened(Octets{5, 6});
    shortened.length(0);
    EXPECT_EQ(shortened, BytesTopicTypeImpl()) << "length 0 whatever the array";
    EXPECT_NE(BytesTopicTypeImpl(Octets{1}), BytesTopicTypeImpl(Octets{2}));
    EXPECT_NE(KeyedBytesTopicTypeImpl(BuiltinTypeString("a"), Octets{1}),
              KeyedBytesTopicTypeImpl(BuiltinTypeString("b"), Octets{1}));
    EXPECT_EQ(KeyedBytesTopicTypeImpl(), KeyedBytesTopicTypeImpl());
    EXPECT_NE(KeyedStringTopicTypeImpl(BuiltinTypeString("a"), BuiltinTypeString("v")),
              KeyedStringTopicTypeImpl(BuiltinTypeString("a"), BuiltinTypeString("w")));

    // Copies own their octets.
    KeyedBytesTopicTypeImpl original(BuiltinTypeString("k"), Octets{1, 2});
    KeyedBytesTopicTypeImpl copy(original);
    KeyedBytesTopicTypeImpl assigned;
    assigned = original;
    // Changes the original to {7, 2} after one copy construction and one assignment. If either
    // shared the array, its first octet would turn into 7 as well.
    original[0] = 7;
    EXPECT_EQ(copy.data(), (Octets{1, 2}));
    EXPECT_EQ(assigned, copy);
    EXPECT_NE(copy.value(), original.value());
}

TEST(BuiltinTopicTypes, AStringSampleKeepsItsArrayForAShorterTextAndReplacesItForALongerOne) {
    StringTopicTypeImpl sample(BuiltinTypeString("longer"));
    // The address is kept, not the text: EXPECT_EQ on two char pointers compares addresses.
    // "short" needs less room than "longer", so the same array has to serve. After the longer text
    // only the content is compared, because the old array may be gone.
    const char *before = sample.data().c_str();
    sample.data(BuiltinTypeString("short"));
    EXPECT_EQ(sample.data().c_str(), before);
    sample.data(BuiltinTypeString("much longer text"));
    EXPECT_STREQ(sample.data().c_str(), "much longer text");
}

// Each type's CDR form: written into a longer vector, which is cut, and
// read back into a sample holding something else.
template <typename T>
void expectCdrRoundTrip(const T &sample, T into) {
    // The filler makes leftovers visible: a byte the serializer skipped would keep its 'x' and
    // differ from the second form, which is written into an empty vector.
    std::vector<char> buffer(4096, 'x');
    zuv::core::detail::to_cdr_buffer(buffer, sample);
    ASSERT_LT(buffer.size(), 4096u) << "the vector is cut to the serialized length";
    std::vector<char> again;
    // Serializing the same sample again must give identical bytes, whatever size and content the
    // vector had before.
    EXPECT_EQ(zuv::core::detail::to_cdr_buffer(again, sample), buffer);
    zuv::core::detail::from_cdr_buffer(into, buffer);
    EXPECT_EQ(into, sample);
}

TEST(BuiltinTopicTypes, EachTypeGoesToItsCdrFormAndBack) {
    // The C type supports resize and release the samples' texts and
    // arrays: each of the kind they expect, none left behind.
    qolvtest::HeapCheck heap;
    // The pairs cover both directions of resizing: a long text over a short one, then an empty
    // text over a filled one. The octet samples below do the same with 300 octets over one, and
    // none over three.
    expectCdrRoundTrip(StringTopicTypeImpl(BuiltinTypeString("a text longer than the one it replaces")),
                       StringTopicTypeImpl(BuiltinTypeString("short")));
    expectCdrRoundTrip(StringTopicTypeImpl(), StringTopicTypeImpl(BuiltinTypeString("not empty")));
    expectCdrRoundTrip(KeyedStringTopicTypeImpl(BuiltinTypeString("a rather long key"), BuiltinTypeString("value")),
                       KeyedStringTopicTypeImpl(BuiltinTypeString("k"), BuiltinTypeString("")));
    expectCdrRoundTrip(BytesTopicTypeImpl(Octets(300, 0xab)), BytesTopicTypeImpl(Octets{1}));
    expectCdrRoundTrip(BytesTopicTypeImpl(), BytesTopicTypeImpl(Octets{1, 2, 3}));
    // The target here is default-constructed, so reading has to provide the room for both the key
    // and the octets.
    expectCdrRoundTrip(KeyedBytesTopicTypeImpl(BuiltinTypeString("sensor-17"), Octets{0, 255, 7}),
                       KeyedBytesTopicTypeImpl());
}

TEST(BuiltinTopicTypes, ABrokenCdrFormIsRefused) {
    std::vector<char> buffer;
    zuv::core::detail::to_cdr_buffer(buffer, BytesTopicTypeImpl(Octets{1, 2, 3, 4}));
    // Takes away the last two bytes while the octet count written ahead of them still says 4, so
    // reading would run past the end of the buffer.
    buffer.resize(buffer.size() - 2);
    BytesTopicTypeImpl sample(Octets{9});
    EXPECT_TRUE(qolvtest::endsWith(
        qolvtest::textOf<dds::core::Error>([&] { zuv::core::detail::from_cdr_buffer(sample, buffer); }),
        "failed to create sample from cdr buffer"));
    // The sample started with one octet. A length of 4 here would mean that the count was taken
    // over before the octets were found missing.
    EXPECT_EQ(sample.length(), 1) << "the sample keeps what it held";
}

}  // namespace
