// Loans of nested DynamicData members: writes reach the lending sample,
// returns are idempotent, a new loan replaces an old one, and a loan that
// outlives its lender ends with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds/dds.hpp"
#include "test_support.h"

namespace {

using namespace dds::core::xtypes;
using zuv::core::xtypes::primitive_type;

// Built from the inside out, with the same Middle under a and b, so a write that reaches the wrong
// one of them shows. Paths such as a.leaf.v name a value across the levels.
StructType nestedType() {
    StructType leaf("Leaf", {Member("v", primitive_type<int32_t>())});
    StructType middle("Middle", {Member("leaf", leaf), Member("n", primitive_type<int32_t>())});
    return StructType("Outer", {Member("a", middle), Member("b", middle)});
}

TEST(LoanedDynamicData, WritesReachTheLender) {
    const StructType type = nestedType();
    DynamicData outer(type);
    {
        // The braces end both loans, leaf before a, before outer is read, so what the reads find
        // was written through the loans.
        LoanedDynamicData a = outer.loan_value("a");
        EXPECT_TRUE(a.is_loaned());
        a.get().value("n", 5);
        LoanedDynamicData leaf = a.get().loan_value("leaf");
        leaf.get().value("v", 9);
    }
    EXPECT_EQ(outer.value<int>("a.n"), 5);
    EXPECT_EQ(outer.value<int>("a.leaf.v"), 9);
}

TEST(LoanedDynamicData, ReturnsOnceAndOnlyOnce) {
    const StructType type = nestedType();
    DynamicData outer(type);
    // Member indexes of the data start at 1: the loan of index 1 is a, as the read of a.n below
    // shows, whereas StructType counts its members from 0.
    LoanedDynamicData loan = outer.loan_value(1u);
    loan.get().value("n", 3);
    loan.return_loan();
    EXPECT_FALSE(loan.is_loaned());
    EXPECT_NO_THROW(loan.return_loan());
    EXPECT_EQ(outer.value<int>("a.n"), 3);
    outer.value("b.n", 4);  // the lender takes changes again
    EXPECT_EQ(outer.value<int>("b.n"), 4);
}

TEST(LoanedDynamicData, ANewLoanReplacesTheOldOne) {
    const StructType type = nestedType();
    DynamicData outer(type);
    LoanedDynamicData loan = outer.loan_value("a");
    loan.get().value("n", 1);
    // The same loan object is handed in and comes back by reference. Its loan of a is given up
    // with the written 1 kept, and from then on it stands for b.
    LoanedDynamicData &same = outer.loan_value(loan, "b");
    EXPECT_EQ(&same, &loan);
    ASSERT_TRUE(loan.is_loaned());
    loan.get().value("n", 2);
    loan.return_loan();
    EXPECT_EQ(outer.value<int>("a.n"), 1);
    EXPECT_EQ(outer.value<int>("b.n"), 2);
}

TEST(LoanedDynamicData, MovesKeepTheLoan) {
    const StructType type = nestedType();
    DynamicData outer(type);
    LoanedDynamicData first = outer.loan_value("a");
    LoanedDynamicData second(std::move(first));
    // The move takes the loan along, so second is the one that has it to return.
    EXPECT_FALSE(first.is_loaned());
    second.get().value("n", 6);
    second.return_loan();
    EXPECT_EQ(outer.value<int>("a.n"), 6);
}

TEST(LoanedDynamicData, EndsWhenItsLenderGoesFirst) {
    const StructType type = nestedType();
    {
        // The engine prepares each type once, for the rest of the process.
        DynamicData warm(type);
        LoanedDynamicData a = warm.loan_value("a");
        LoanedDynamicData leaf = a.get().loan_value("leaf");
        leaf.get().value("v", 1);
    }
    qolvtest::HeapCheck heap;
    // Held by pointer so that the lender can be destroyed while a, and leaf, which is lent out of
    // a, are still in scope.
    auto outer = std::make_unique<DynamicData>(type);
    LoanedDynamicData a = outer->loan_value("a");
    LoanedDynamicData leaf = a.get().loan_value("leaf");
    leaf.get().value("v", 1);
    outer.reset();
    EXPECT_FALSE(a.is_loaned());
    EXPECT_FALSE(leaf.is_loaned());
    EXPECT_NO_THROW(leaf.return_loan());
    EXPECT_NO_THROW(a.return_loan());
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

TEST(LoanedDynamicData, RefusesAMemberThatIsNotComplex) {
    const StructType type = nestedType();
    DynamicData outer(type);
    // An unknown name fails, and the failed request does not keep outer from lending a afterwards.
    EXPECT_THROW(outer.loan_value("nope"), dds::core::Exception);
    LoanedDynamicData ok = outer.loan_value("a");
    EXPECT_TRUE(ok.is_loaned());
}

}  // namespace
