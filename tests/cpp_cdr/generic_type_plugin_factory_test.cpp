// The generic type plug-in factory: types that carry the application's
// layout, the two process-wide factories, what may not be done once a
// type has a plug-in, and layouts that do not fit the sample size given.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "test_support.h"
#include "warm_up.h"

namespace {

using zuv::core::xtypes::primitive_type;
using zuv::topic::cdr::CSampleWrapper;
using zuv::topic::cdr::GenericTypePluginFactory;
using Extensibility = dds::core::xtypes::ExtensibilityKind;

using qolvtest::endsWith;

const std::string kHasPlugin = "This type already has an associated type plugin";

// The factory without accessors keeps no layout, although offsets are passed in, and a type
// without a layout cannot get a plug-in.
TEST(GenericTypePluginFactory, TheFactoryWithoutAccessorsOnlyBuildsTypes) {
    GenericTypePluginFactory &factory = GenericTypePluginFactory::no_accessor_instance();
    auto &type = factory.create_struct("Plain", Extensibility::FINAL, 8, {0, 4});
    factory.add_member(type, "a", primitive_type<int32_t>());
    EXPECT_EQ(type.native().sample_access_info, nullptr);
    EXPECT_EQ(type.member_count(), 1u);
    const std::string text =
        qolvtest::textOf<dds::core::PreconditionNotMetError>([&] { factory.create_type_plugin(type); });
    EXPECT_TRUE(endsWith(text, "This factory can only create DynamicTypes, not type plugins")) << text;
    // The factory is shared by the whole process, so its type "Plain" is dropped before other
    // tests run.
    GenericTypePluginFactory::delete_instance();
}

TEST(GenericTypePluginFactory, RecordsTheLayoutAndCapsTheSampleSize) {
    GenericTypePluginFactory factory(true);
    // The size is one more than the largest signed 32-bit number and is recorded as 0x7fffffff. No
    // member is added, yet two offsets are accepted: their number is compared with the members
    // only when a plug-in is made.
    auto &type = factory.create_struct("Laid", Extensibility::MUTABLE, 0x80000000u, {16, 0});
    const ZUVXCdrSampleAccessInfo *info = type.native().sample_access_info;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->languageBinding, ZUV_XCDR_LANGUAGE_C);
    EXPECT_EQ(info->sampleSize, 0x7fffffffu);
    EXPECT_EQ(info->memberAccessInfos[0].bindingMemberValueOffset, 16u);
    EXPECT_EQ(info->memberAccessInfos[1].bindingMemberValueOffset, 0u);
    EXPECT_EQ(type.extensibility_kind(), Extensibility::MUTABLE);
    // Sequences share one fixed access record, so the address itself is compared.
    EXPECT_EQ(factory.create_sequence(primitive_type<int32_t>(), 4).native().sample_access_info, &DDS_g_sai_seq);
    EXPECT_EQ(factory.create_enum("Color", Extensibility::FINAL, {{"RED", 0}, {"GREEN", 1}})
                  .native()
                  .sample_access_info->sampleSize,
              4u);
}

// Creating a plug-in freezes the type: neither a further member nor a second plug-in is accepted
// afterwards.
TEST(GenericTypePluginFactory, NoMemberOrPluginOnceATypeHasAPlugin) {
    GenericTypePluginFactory factory(true);
    auto &type = factory.create_struct("Once", Extensibility::FINAL, 4, {0});
    factory.add_member(type, "a", primitive_type<int32_t>());
    ASSERT_NE(factory.create_type_plugin(type), nullptr);
    // The two arrays are refused with the same message as the structure, although the test made no
    // plug-in for them.
    auto &array = factory.create_array(primitive_type<int32_t>(), 3);
    auto &grid = factory.create_array(primitive_type<int32_t>(), std::vector<uint32_t>{2, 3});
    const std::function<void()> refused[] = {
        [&] { factory.add_member(type, "b", primitive_type<int32_t>()); },
        [&] { factory.create_type_plugin(type); },
        [&] { factory.create_type_plugin(array); },
        [&] { factory.create_type_plugin(grid); },
    };
    for (const auto &call : refused) {
        const std::string text = qolvtest::textOf<dds::core::PreconditionNotMetError>(call);
        EXPECT_TRUE(endsWith(text, kHasPlugin)) << text;
    }
    // The refused member was not added halfway.
    EXPECT_EQ(type.member_count(), 1u);
}

TEST(GenericTypePluginFactory, DeletingTheInstancesTwiceIsHarmlessAndLeavesNothing) {
    // Drops whatever earlier tests left in the shared factories, so the heap check starts from a
    // known state.
    GenericTypePluginFactory::delete_instance();
    // Has to run before the heap check begins, so that what it allocates is not counted as left
    // over.
    qolvtest::warmUpTypePlugins();
    qolvtest::HeapCheck heap;
    GenericTypePluginFactory &first = GenericTypePluginFactory::instance();
    auto &type = first.create_struct("Gone", Extensibility::FINAL, 8, {0, 4});
    first.add_member(type, "a", primitive_type<int32_t>());
    first.add_member(type, "b", primitive_type<int32_t>(), -1, true);
    first.create_type_plugin(type);
    (void)GenericTypePluginFactory::no_accessor_instance().create_struct("Other", Extensibility::FINAL, 0, {});
    GenericTypePluginFactory::delete_instance();
    // The second call finds no instance and has to do nothing.
    GenericTypePluginFactory::delete_instance();
    // A new, empty factory: the same name builds again, with its own plug-in.
    GenericTypePluginFactory &again = GenericTypePluginFactory::instance();
    // The same name now has one member and 4 octets instead of two members and 8, which works only
    // if the first type is really gone.
    auto &same = again.create_struct("Gone", Extensibility::FINAL, 4, {0});
    again.add_member(same, "a", primitive_type<int32_t>());
    EXPECT_NE(again.create_type_plugin(same), nullptr);
    GenericTypePluginFactory::delete_instance();
}

// What the application says about its record must hold: one offset per
// member, each inside the sample, and each member's whole value too.
TEST(GenericTypePluginFactory, ALayoutThatDoesNotFitItsSampleIsRefused) {
    struct Case {
        const char *what;
        uint32_t size;
        std::vector<uint32_t> offsets;
        std::string error;
    };
    // The type has an int32 and a double, so two offsets are needed. Offset 16 in a sample of 16
    // octets is the first one outside. In the last case offset 8 is inside the 12 octets, but the
    // double would end at 16, which is noticed only when the programs are built.
    const Case cases[] = {
        {"fewer offsets than members", 16, {0}, "Type 'Bad' has 2 members but 1 member offsets"},
        {"more offsets than members", 16, {0, 8, 12}, "Type 'Bad' has 2 members but 3 member offsets"},
        {"an offset past the sample", 16, {0, 16}, "lies at offset 16, outside the sample size 16"},
        {"a double crossing the end", 12, {0, 8}, "Failed to create serialization programs for type 'Bad'"},
    };
    for (const Case &c : cases) {
        // A factory of its own for each case lets the name "Bad" be used again.
        GenericTypePluginFactory factory(true);
        auto &type = factory.create_struct("Bad", Extensibility::FINAL, c.size, c.offsets);
        factory.add_member(type, "a", primitive_type<int32_t>());
        factory.add_member(type, "d", primitive_type<double>());
        // Stays in place if no exception comes, so the comparison below fails with a readable
        // text.
        std::string text = "(nothing thrown)";
        try {
            factory.create_type_plugin(type);
        } catch (const dds::core::Exception &e) {
            text = e.what();
        }
        EXPECT_TRUE(endsWith(text, c.error)) << c.what << ": " << text;
        // A failed attempt must not leave the type marked as having a plug-in.
        EXPECT_EQ(type.native().type_plugin, nullptr) << c.what;
    }
}

// A nested structure keeps its own layout inside its container: it is
// shared, not copied, so the offsets the application gave still apply.
struct Inner {
    // Not declared to the factory. It shows that a record may hold fields the type does not know,
    // as only the given offsets are followed.
    int16_t pad;
    int32_t value;  // at 4
    int8_t flag;    // at 8
};
// With the usual alignment, id is at 0, inner at 4 and after at 16.
struct Outer {
    int32_t id;
    Inner inner;
    int32_t after;
};

TEST(GenericTypePluginFactory, NestedTypesKeepTheirLayout) {
    qolvtest::warmUpTypePlugins();
    qolvtest::HeapCheck heap;
    {
        GenericTypePluginFactory factory(true);
        // Offsets follow the order in which members are added, not their order in the record: flag
        // at 8 comes first, then value at 4.
        auto &inner = factory.create_struct("Inner", Extensibility::FINAL, sizeof(Inner),
                                            {offsetof(Inner, flag), offsetof(Inner, value)});
        factory.add_member(inner, "flag", primitive_type<uint8_t>());
        factory.add_member(inner, "value", primitive_type<int32_t>());
        // Again in the order of adding, here the reverse of the record, so a mix-up of the two
        // orders would swap id and after.
        auto &outer = factory.create_struct("Outer", Extensibility::EXTENSIBLE, sizeof(Outer),
                                            {offsetof(Outer, after), offsetof(Outer, inner), offsetof(Outer, id)});
        factory.add_member(outer, "after", primitive_type<int32_t>());
        factory.add_member(outer, "inner", inner);
        // The last argument makes id a key member, which is why the plug-in reports a user key
        // below.
        factory.add_member(outer, "id", primitive_type<int32_t>(), -1, true);
        auto *plugin = factory.create_type_plugin(outer);
        EXPECT_EQ(plugin->native().getKeyKind(), PRES_TYPEPLUGIN_USER_KEY);

        Outer in{7, {0, 1234, 1}, 99};
        std::vector<char> wire;
        plugin->serialize_to_cdr_buffer(wire, reinterpret_cast<const CSampleWrapper *>(&in), 2);
        // Starts as zeros, so the values checked below can only come from the buffer.
        Outer out{};
        plugin->deserialize_from_cdr_buffer(reinterpret_cast<CSampleWrapper *>(&out), wire);
        EXPECT_EQ(out.id, 7);
        EXPECT_EQ(out.inner.value, 1234);
        EXPECT_EQ(out.inner.flag, 1);
        EXPECT_EQ(out.after, 99);
        // The members travel in the order they were added: after, then the
        // inner flag and value, then id.
        ASSERT_GE(wire.size(), 12u);
        int32_t first = 0;
        // The header and the DHEADER take 4 octets each, so the first member starts at 8. It is
        // copied out because a char buffer promises no alignment for an int32.
        std::memcpy(&first, wire.data() + 8, 4);  // after the header and DHEADER
        EXPECT_EQ(first, 99);
    }
}

TEST(GenericTypePluginFactory, UnionMembersTakeTheirLabels) {
    GenericTypePluginFactory factory(true);
    // Both members are at offset 8, as only one of them is in use at a time. The double fills
    // octets 8 to 15, which gives the size of 16.
    auto &choice = factory.create_union("Choice", primitive_type<int32_t>(), Extensibility::FINAL, 16, {8, 8});
    factory.add_member(choice, "small", primitive_type<int32_t>(), {1, 2});
    factory.add_member(choice, "big", primitive_type<double>(), {zuv::core::xtypes::UnionMember::DEFAULT_LABEL});
    ASSERT_EQ(choice.member_count(), 2u);
    EXPECT_EQ(choice.member(0).labels(), (std::vector<int32_t>{1, 2}));
    // Any label of a member finds it: 2 is the second label of "small", which is member 0.
    EXPECT_EQ(choice.find_member_by_label(2), 0u);
    // The default index is the position of the member with the default label, here "big" at 1.
    EXPECT_EQ(choice.native().default_index, 1);
}

}  // namespace
