// Matching a reader's type against a writer's under the type-consistency
// enforcement policy, and the policy's print.
#include <memory>
#include <string>

#include "test_support.h"
#include "type_builders.h"

using namespace qolvtest;

namespace {

// Decides whether a reader can take a writer's data by building type codes, turning them into type
// objects and asking the policy to match the pair. A To owns its type object and deletes it here.
// Tests start from the default policy with a chosen kind, change one switch or more and compare
// the answers. The reader's type goes first in each call, and the order matters because several
// rules work in one direction.
struct ToDeleter {
    void operator()(DDS_TypeObject *to) const { DDS_TypeObject_delete(to); }
};
using To = std::unique_ptr<DDS_TypeObject, ToDeleter>;

To toOf(const Tc &tc) {
    To to(DDS_TypeObject_create_from_typecode(tc.get()));
    EXPECT_NE(to, nullptr);
    return to;
}

using Policy = DDS_TypeConsistencyEnforcementQosPolicy;

// Starts from the defaults so that a test states just what it changes.
Policy policy(DDS_TypeConsistencyKind kind) {
    Policy p;
    DDS_TypeConsistencyEnforcementQosPolicy_get_default(&p);
    p.kind = kind;
    return p;
}

// Gives both sides the same type name, so the result depends on the type objects.
DDS_Boolean match(const Policy &p, const To &reader, const To &writer) {
    return DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", reader.get(), "P", writer.get());
}

const DDS_TypeCode *const L = &DDS_g_tc_long;
const DDS_TypeCode *const D = &DDS_g_tc_double;

TEST(TypeConsistencyMatch, CoercionFollowsThePolicySwitches) {
    // Each row: reader type, writer type, one policy change, and whether
    // the writer's data can be read without and with that change.
    struct Row {
        const char *name;
        Tc reader, writer;
        void (*change)(Policy &);
        bool matchesByDefault, matchesChanged;
    };
    // Declared before the rows, which use their raw pointers while building the member types.
    // Bounds are 4 and 10, so either side can be given the larger one.
    Tc shortString = stringTc(4), longString = stringTc(10);
    Tc shortSeq = sequenceTc(L, 4), longSeq = sequenceTc(L, 10);
    // The rows come in opposing directions. With widening prevented, a writer that has the extra
    // member b is refused, but a reader that has it still matches. Likewise, with bounds enforced,
    // a writer's sequence of up to 10 does not fit a reader's 4, while 4 into 10 does.
    Row rows[] = {
        {"writer appends a member; widening prevented", structTc("P", {{"a", L}}), structTc("P", {{"a", L}, {"b", D}}),
         [](Policy &p) { p.prevent_type_widening = DDS_BOOLEAN_TRUE; }, true, false},
        {"reader has the appended member; widening prevented", structTc("P", {{"a", L}, {"b", D}}),
         structTc("P", {{"a", L}}), [](Policy &p) { p.prevent_type_widening = DDS_BOOLEAN_TRUE; }, true, true},
        {"member renamed; names ignored", structTc("P", {{"a", L}}), structTc("P", {{"z", L}}),
         [](Policy &p) { p.ignore_member_names = DDS_BOOLEAN_TRUE; }, false, true},
        {"member of another type; names ignored", structTc("P", {{"a", L}}), structTc("P", {{"a", D}}),
         [](Policy &p) { p.ignore_member_names = DDS_BOOLEAN_TRUE; }, false, false},
        {"writer's string bound is larger; bounds enforced", structTc("P", {{"s", shortString.get()}}),
         structTc("P", {{"s", longString.get()}}), [](Policy &p) { p.ignore_string_bounds = DDS_BOOLEAN_FALSE; }, true,
         false},
        {"writer's sequence bound is larger; bounds enforced", structTc("P", {{"q", shortSeq.get()}}),
         structTc("P", {{"q", longSeq.get()}}), [](Policy &p) { p.ignore_sequence_bounds = DDS_BOOLEAN_FALSE; }, true,
         false},
        {"reader's sequence bound is larger; bounds enforced", structTc("P", {{"q", longSeq.get()}}),
         structTc("P", {{"q", shortSeq.get()}}), [](Policy &p) { p.ignore_sequence_bounds = DDS_BOOLEAN_FALSE; }, true,
         true},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        To reader = toOf(row.reader), writer = toOf(row.writer);
        for (DDS_TypeConsistencyKind kind : {DDS_ALLOW_TYPE_COERCION, DDS_AUTO_TYPE_COERCION}) {
            // A new policy per kind, because the row's change is applied to it in place; the
            // default answer must be taken before that.
            Policy p = policy(kind);
            EXPECT_EQ(match(p, reader, writer) != 0, row.matchesByDefault);
            row.change(p);
            EXPECT_EQ(match(p, reader, writer) != 0, row.matchesChanged);
        }
        // Different types never match when coercion is disallowed.
        Policy strict = policy(DDS_DISALLOW_TYPE_COERCION);
        EXPECT_FALSE(match(strict, reader, writer));
        // Repeats the check with the row's switch set, since ignoring names, for example, must not
        // loosen the strict kind.
        row.change(strict);
        EXPECT_FALSE(match(strict, reader, writer));
    }
}

TEST(TypeConsistencyMatch, DisallowRequiresEqualTypeObjects) {
    // Two separate type codes with the same content, so a match shows that the content is compared
    // and not the pointers.
    Tc a = structTc("P", {{"a", L}, {"b", D}}), b = structTc("P", {{"a", L}, {"b", D}});
    To reader = toOf(a), writer = toOf(b);
    Policy strict = policy(DDS_DISALLOW_TYPE_COERCION);
    EXPECT_TRUE(match(strict, reader, writer));
    // Equal types also match under coercion with widening prevented and string bounds enforced.
    Policy allow = policy(DDS_ALLOW_TYPE_COERCION);
    allow.prevent_type_widening = DDS_BOOLEAN_TRUE;
    allow.ignore_string_bounds = DDS_BOOLEAN_FALSE;
    EXPECT_TRUE(match(allow, reader, writer));

    // The final struct lacks member b. The table above accepts that same difference between two
    // extensible structs, so under the coercing kind it is the final reader that makes the match
    // fail.
    Tc final1 = structTc("P", {{"a", L}}, DDS_EXTENSIBILITY_FINAL);
    To finalReader = toOf(final1);
    EXPECT_FALSE(match(strict, finalReader, reader));
    EXPECT_FALSE(match(policy(DDS_AUTO_TYPE_COERCION), finalReader, reader));
}

TEST(TypeConsistencyMatch, WithoutATypeObjectOnlyTheNamesCount) {
    Tc a = structTc("P", {{"a", L}}), renamed = structTc("P", {{"z", D}});
    To one = toOf(a), other = toOf(renamed);
    // One missing type object is enough to fall back to the names, whatever the kind. The types
    // differ in both member name and type, yet the first two checks match because "P" equals "P".
    for (DDS_TypeConsistencyKind kind : {DDS_DISALLOW_TYPE_COERCION, DDS_ALLOW_TYPE_COERCION, DDS_AUTO_TYPE_COERCION}) {
        SCOPED_TRACE(kind);
        const Policy p = policy(kind);
        EXPECT_TRUE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", nullptr, "P", other.get()));
        EXPECT_TRUE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", one.get(), "P", nullptr));
        EXPECT_TRUE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", nullptr, "P", nullptr));
        // Names are compared exactly: "p" differs from "P", and a null name does not match either.
        EXPECT_FALSE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", nullptr, "p", one.get()));
        EXPECT_FALSE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", one.get(), "Q", nullptr));
        EXPECT_FALSE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, nullptr, nullptr, "P", nullptr));
        // With both type objects the names play no part.
        EXPECT_TRUE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(&p, "P", one.get(), "Q", one.get()));
    }
    qolvtest::LogCapture log;
    // The names are equal, so the refusal comes from the null policy alone, and the log must name
    // that argument.
    EXPECT_FALSE(DDS_TypeConsistencyEnforcementQosPolicy_match_types(nullptr, "P", nullptr, "P", nullptr));
    EXPECT_TRUE(log.contains("self"));
}

// Indent 1 puts the title three spaces in and the fields six. Flags are printed by type and not by
// name: the three true ones are the two bounds switches, true by default, and ignore_member_names,
// set here.
TEST(TypeConsistencyPrint, KindAndFlagsOneLevelDeeper) {
    qolvtest::LogCapture log;
    Policy p = policy(DDS_ALLOW_TYPE_COERCION);
    p.ignore_member_names = DDS_BOOLEAN_TRUE;
    DDS_TypeConsistencyEnforcementQosPolicy_print(&p, "type_consistency", 1);
    // A null policy with a null title must print a bare NULL line.
    DDS_TypeConsistencyEnforcementQosPolicy_print(nullptr, nullptr, 0);
    std::string all;
    // Joins the captured messages, so the expected text does not depend on how the printer splits
    // its output into log calls.
    for (const auto &m : log.messages()) all += m.text;
    EXPECT_EQ(all,
              "   type_consistency:\n"
              "      DDS_TypeConsistencyKind: 1\n"
              "      DDS_Boolean: true\n"
              "      DDS_Boolean: true\n"
              "      DDS_Boolean: true\n"
              "      DDS_Boolean: false\n"
              "      DDS_Boolean: false\n"
              "      DDS_Boolean: false\n"
              "\n"
              "NULL\n");
}

}  // namespace
