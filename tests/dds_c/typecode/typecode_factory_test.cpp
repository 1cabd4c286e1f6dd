// The process-wide type-code factory: built once under its lock, holding
// one reference on the process globals, undone when that reference fails.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dds_c/dds_c_typecode.h"
#include "infrastructure/domain_participant_globals.h"
#include "test_support.h"

// Test hook that makes the next attempt to reference the process globals fail. It needs C linkage
// to match the definition.
extern "C" void DDS_TypeCodeFactory_failNextGlobalsReferenceI(void);

namespace {
// Reads the live count, which other parts of the process may also hold up, so tests compare it
// with a baseline and not with a fixed number.
int globalsReferences() {
    return static_cast<int>(DDS_DomainParticipantGlobals_get_instanceI()->reference_count.load());
}
}  // namespace

namespace {

// Starts every test without a factory and records the reference count at that point, so that each
// test can state its expectations relative to baseline_.
class TypeCodeFactorySingleton : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes a factory left over from an earlier test. This has to come before the baseline
        // is read, because a live factory holds one reference and would make the baseline one too
        // high.
        ASSERT_EQ(DDS_TypeCodeFactory_finalize_instance(), DDS_RETCODE_OK);
        ASSERT_FALSE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
        baseline_ = globalsReferences();
    }
    void TearDown() override { DDS_TypeCodeFactory_finalize_instance(); }
    int baseline_ = 0;
};

TEST_F(TypeCodeFactorySingleton, ConcurrentFirstCallsBuildOneFactoryWithOneGlobalsReference) {
    constexpr int kThreads = 8;
    // The vector gets its full size before any thread starts, and each thread writes only its own
    // slot, so the slots need no lock.
    std::vector<DDS_TypeCodeFactory *> seen(kThreads, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            seen[t] = DDS_TypeCodeFactory_get_instance();
        });
    }
    // Threads spin until this store, so their first calls fall as close together as possible and
    // really compete to build the factory.
    go.store(true);
    // Joining first makes the threads' writes to seen visible here and ends all use of the shared
    // locals.
    for (auto &th : threads) th.join();
    ASSERT_NE(seen[0], nullptr);
    for (auto *f : seen) EXPECT_EQ(f, seen[0]);
    // Eight competing calls raise the count by one in total: the reference belongs to the factory,
    // not to its callers.
    EXPECT_EQ(globalsReferences(), baseline_ + 1);
    EXPECT_TRUE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
    // Later calls take no further reference.
    EXPECT_EQ(DDS_TypeCodeFactory_get_instance(), seen[0]);
    EXPECT_EQ(globalsReferences(), baseline_ + 1);

    EXPECT_EQ(DDS_TypeCodeFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
    EXPECT_EQ(globalsReferences(), baseline_);
}

TEST_F(TypeCodeFactorySingleton, FailedGlobalsReferenceUndoesTheBuildAndTheNextCallRetries) {
    qolvtest::LogCapture log;
    DDS_TypeCodeFactory_failNextGlobalsReferenceI();
    EXPECT_EQ(DDS_TypeCodeFactory_get_instance(), nullptr);
    EXPECT_FALSE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
    // After the failure neither a half-built factory nor a reference remains, which is what allows
    // the next call to build from scratch. The hook covers one attempt only, so that call
    // succeeds.
    EXPECT_EQ(globalsReferences(), baseline_);
    EXPECT_TRUE(log.contains("participant globals"));

    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(globalsReferences(), baseline_ + 1);
    EXPECT_TRUE(DDS_TypeCodeFactory_lock(factory));
    EXPECT_TRUE(DDS_TypeCodeFactory_unlock(factory));
}

TEST(TypeCodeFactoryRecords, StatelessInstanceAndPrimitiveTable) {
    EXPECT_NE(DDS_TypeCodeFactory_get_stateless_instance(), nullptr);
    // The stateless instance refuses to be locked, unlike the singleton, so code that may be given
    // either must check the result.
    EXPECT_FALSE(DDS_TypeCodeFactory_lock(DDS_TypeCodeFactory_get_stateless_instance()));
    const struct {
        DDS_TCKind kind;
        DDS_TypeCode *tc;
    } table[] = {{DDS_TK_NULL, &DDS_g_tc_null},
                 {DDS_TK_SHORT, &DDS_g_tc_short},
                 {DDS_TK_LONG, &DDS_g_tc_long},
                 {DDS_TK_USHORT, &DDS_g_tc_ushort},
                 {DDS_TK_ULONG, &DDS_g_tc_ulong},
                 {DDS_TK_FLOAT, &DDS_g_tc_float},
                 {DDS_TK_DOUBLE, &DDS_g_tc_double},
                 {DDS_TK_BOOLEAN, &DDS_g_tc_boolean},
                 {DDS_TK_CHAR, &DDS_g_tc_char},
                 {DDS_TK_OCTET, &DDS_g_tc_octet},
                 {DDS_TK_LONGLONG, &DDS_g_tc_longlong},
                 {DDS_TK_ULONGLONG, &DDS_g_tc_ulonglong},
                 {DDS_TK_LONGDOUBLE, &DDS_g_tc_longdouble},
                 {DDS_TK_WCHAR, &DDS_g_tc_wchar}};
    for (const auto &row : table) {
        EXPECT_EQ(DDS_TypeCodeFactory_get_primitive_tc(nullptr, row.kind), row.tc) << row.kind;
        EXPECT_EQ(DDS_TypeCode_kind(row.tc, nullptr), row.kind);
        EXPECT_TRUE(DDS_TypeCodeFactory_is_builtin_typecodeI(row.tc));
        EXPECT_TRUE(DDS_TypeCodeFactory_isTypeCodeUniversalReference(row.tc));
    }
    for (DDS_TCKind k : {DDS_TK_STRUCT, DDS_TK_ALIAS, DDS_TK_WSTRING, static_cast<DDS_TCKind>(21)}) {
        EXPECT_EQ(DDS_TypeCodeFactory_get_primitive_tc(nullptr, k), nullptr);
    }
    EXPECT_FALSE(DDS_TypeCodeFactory_is_builtin_typecodeI(nullptr));

    qolvtest::HeapCheck heap;
    // The second argument asks for the indexed flag. It is stored in the same word as the kind, so
    // the raw field equals the kind combined with the flag and cannot be compared with a bare
    // kind.
    DDS_TypeCode *made = DDS_TypeCodeFactory_create_typecodeI(DDS_TK_STRUCT, DDS_BOOLEAN_TRUE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, static_cast<uint32_t>(DDS_TK_STRUCT) | ZUV_CDR_TYPECODE_FLAG_INDEXED);
    EXPECT_EQ(made->default_index, -1);
    EXPECT_EQ(made->is_copyable, 1);
    EXPECT_TRUE(ZUVCdrTypeCode_is_indexed(made));
    // The new record has is_copyable set, and that is enough for it not to count as built-in, so
    // cloning copies it and delete frees it.
    EXPECT_FALSE(DDS_TypeCodeFactory_is_builtin_typecodeI(made));
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_stateless_instance(), made, nullptr);
}

}  // namespace
