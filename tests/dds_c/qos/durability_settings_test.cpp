// Durability and persistent storage, allocation settings, entity name,
// service, ownership family and policy identifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qolvcore/pres_qos.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Drives the C QoS policies through their consistency checks, their conversions to and from core
// records and their XML save functions, and compares the results with literal values. A typical
// test fills a policy on the stack, converts it, then reads back the core record or the saved
// text. LogCapture supplies the log text that names a rejected field, and HeapCheck is in scope in
// tests where policies and core records hold strings of their own. The tests share no state.
// Strings on the core side are released through the finalize_presentation functions, separately
// from those of the policy.
TEST(PersistentStorage, ConsistencyRules) {
    qolvtest::LogCapture log;
    DDS_PersistentStorageSettings s;
    DDS_PersistentStorageSettings_initialize(&s);
    s.reader_checkpoint_frequency = 0;
    EXPECT_TRUE(DDS_PersistentStorageSettings_isConsistent(&s));  // disabled: anything goes
    s.enable = DDS_BOOLEAN_TRUE;
    // The frequency goes back to a legal value first, so that the rejection below comes from the
    // missing file name alone. The same value passes once the name is set.
    s.reader_checkpoint_frequency = 1;
    EXPECT_FALSE(DDS_PersistentStorageSettings_isConsistent(&s));
    EXPECT_TRUE(log.contains("requires setting storage_settings.file_name"));
    char name[] = "history.db";
    s.file_name = name;
    EXPECT_TRUE(DDS_PersistentStorageSettings_isConsistent(&s));  // AUTO counts pass
    // 0 and 1000001 lie just outside the accepted range. With 1 accepted above and 1000000
    // accepted below, the limits are 1 to 1000000 inclusive.
    for (DDS_UnsignedLong f : {0u, 1000001u}) {
        s.reader_checkpoint_frequency = f;
        EXPECT_FALSE(DDS_PersistentStorageSettings_isConsistent(&s));
    }
    s.reader_checkpoint_frequency = 1000000;
    EXPECT_TRUE(DDS_PersistentStorageSettings_isConsistent(&s));
    // An initial count of 0 is consistent by the general allocation rule, as the last check shows,
    // yet persistent storage rejects it for this field. The storage check is therefore stricter
    // than the shared one and cannot be replaced by it.
    s.writer_instance_cache_allocation = {0, 1, 1};
    EXPECT_FALSE(DDS_PersistentStorageSettings_isConsistent(&s));
    EXPECT_TRUE(log.contains("writer_instance_cache_allocation"));
    EXPECT_TRUE(DDS_AllocationSettings_is_consistentI(&s.writer_instance_cache_allocation));
    // The name is a stack array lent to the settings, so the pointer is dropped and must never
    // reach a function that frees it.
    s.file_name = nullptr;
}

// Parsing accepts a short alias such as "wal", a full constant name, and the names printed by the
// core. Letter case does not have to match the constant.
TEST(PersistentStorage, KindNamesParseInEveryForm) {
    DDS_PersistentJournalKind j;
    EXPECT_TRUE(DDS_PersistentJournalKind_fromStr(&j, "wal"));
    EXPECT_EQ(j, DDS_WAL_PERSISTENT_JOURNAL);
    EXPECT_TRUE(DDS_PersistentJournalKind_fromStr(&j, "DDS_TRUNCATE_PERSISTENT_JOURNAL"));
    EXPECT_EQ(j, DDS_TRUNCATE_PERSISTENT_JOURNAL);
    EXPECT_FALSE(DDS_PersistentJournalKind_fromStr(&j, ""));
    // The core's names are what a save writes: they must parse back.
    for (int k = 0; k <= 5; ++k) {
        // ASSERT ends the test at the first name that does not parse, since j then says nothing
        // about k. Comparing j with k also pins the public and core enums to the same numbers, 0
        // to 5.
        ASSERT_TRUE(DDS_PersistentJournalKind_fromStr(&j, PRESPersistentJournalKind_toStr(k)));
        EXPECT_EQ(j, k);
    }
    DDS_PersistentSynchronizationKind sync;
    for (int k = 0; k <= 2; ++k) {
        ASSERT_TRUE(DDS_PersistentSynchronizationKind_fromStr(&sync, PRESPersistentSynchronizationKind_toStr(k)));
        EXPECT_EQ(sync, k);
    }
    EXPECT_TRUE(DDS_PersistentSynchronizationKind_fromStr(&sync, "Full"));
    EXPECT_EQ(sync, DDS_FULL_PERSISTENT_SYNCHRONIZATION);
}

// The policy is converted to a core record and that record to a second policy, which leaves three
// owners of strings. Each one is finalized separately.
TEST(Durability, CoreRecordOwnsItsOwnCopiesOfTheStrings) {
    qolvtest::HeapCheck heap;
    DDS_DurabilityQosPolicy policy;
    DDS_DurabilityQosPolicy_initialize(&policy);
    policy.kind = DDS_PERSISTENT_DURABILITY_QOS;
    policy.storage_settings.file_name = DDS_String_dup("a.db");
    policy.storage_settings.trace_file_name = DDS_String_dup("trace.log");
    // 7 is outside the journal kinds 0 to 5. The conversion still returns OK and stores OFF,
    // whereas an unknown durability kind makes it fail with BAD_PARAMETER.
    policy.storage_settings.journal_kind = static_cast<DDS_PersistentJournalKind>(7);

    PRESDurabilityQosPolicy core{};
    ASSERT_EQ(DDS_DurabilityQosPolicy_to_presentation_qos_policy(&policy, &core), DDS_RETCODE_OK);
    // A different pointer with the same text shows a deep copy. A shared pointer would be released
    // by both finalize calls.
    EXPECT_NE(core.storageSettings.fileName, policy.storage_settings.file_name);
    EXPECT_STREQ(core.storageSettings.fileName, "a.db");
    EXPECT_EQ(core.storageSettings.journalKind, PRES_PERSISTENT_JOURNAL_OFF);

    // Both sides release their own strings: nothing is freed twice.
    DDS_DurabilityQosPolicy back;
    DDS_DurabilityQosPolicy_initialize(&back);
    ASSERT_EQ(DDS_DurabilityQosPolicy_from_presentation_qos_policy(&back, &core), DDS_RETCODE_OK);
    // The core record is released before the strings in back are read, so the trace file name
    // below can only be right if back holds its own copy.
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&core);
    EXPECT_EQ(core.storageSettings.fileName, nullptr);
    EXPECT_STREQ(back.storage_settings.trace_file_name, "trace.log");
    EXPECT_EQ(back.storage_settings.journal_kind, DDS_OFF_PERSISTENT_JOURNAL);
    DDS_DurabilityQosPolicy_finalize(&policy);
    DDS_DurabilityQosPolicy_finalize(&back);
    // Read after the last finalize, so that the releases are covered as well as the allocations.
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

// Setup gives the core record string buffers of a fixed capacity, so that the core can later write
// names into them. The test plays the core's part with strcpy and then converts the result back
// into the policy.
TEST(Durability, SetUpPreallocatesAllFourStrings) {
    qolvtest::HeapCheck heap;
    DDS_DurabilityQosPolicy policy;
    DDS_DurabilityQosPolicy_initialize(&policy);
    PRESDurabilityQosPolicy core{};
    ASSERT_EQ(DDS_DurabilityQosPolicy_setup_presentation_policy(&policy, &core, 255), 0);
    // 255 characters and the terminating null need 256 bytes. The comparison is not exact because
    // a heap block may be larger than requested.
    EXPECT_GE(ZUVOsapiHeap_getBlockSize(core.storageSettings.traceFileName), 256u);
    std::string longName(200, 'x');
    // 200 characters and the terminator take 201 bytes, within the capacity requested from setup.
    // Without that call fileName would be null here.
    std::strcpy(core.storageSettings.fileName, longName.c_str());
    ASSERT_EQ(DDS_DurabilityQosPolicy_from_presentation_qos_policy(&policy, &core), DDS_RETCODE_OK);
    EXPECT_EQ(policy.storage_settings.file_name, longName);
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&core);
    DDS_DurabilityQosPolicy_finalize(&policy);
}

TEST(Durability, UnknownKindAndSave) {
    qolvtest::LogCapture log;
    DDS_DurabilityQosPolicy policy;
    DDS_DurabilityQosPolicy_initialize(&policy);
    // With a null base, members that still have their default value are written too, which is why
    // the default writer depth and journal kind appear.
    const std::string out = saved([&](auto *c) { DDS_DurabilityQosPolicy_save(&policy, nullptr, c); });
    EXPECT_TRUE(has(out, "<writer_depth>AUTO_WRITER_DEPTH</writer_depth>")) << out;
    EXPECT_TRUE(has(out, "<journal_kind>WAL_PERSISTENT_JOURNAL</journal_kind>")) << out;
    EXPECT_TRUE(has(out, "<writer_instance_cache_allocation>")) << out;
    // The assignment copies string pointers without duplicating the text, so deeper must not be
    // finalized in addition to policy.
    DDS_DurabilityQosPolicy deeper = policy;
    deeper.writer_depth = 5;
    // With a base, only the member that differs is written. The exact comparison also proves that
    // the storage settings leave nothing behind, not even an empty element.
    EXPECT_EQ(saved([&](auto *c) { DDS_DurabilityQosPolicy_save(&deeper, &policy, c); }),
              "<durability>\n    <writer_depth>5</writer_depth>\n</durability>\n");

    policy.kind = static_cast<DDS_DurabilityQosPolicyKind>(4);
    PRESDurabilityQosPolicy core{};
    EXPECT_EQ(DDS_DurabilityQosPolicy_to_presentation_qos_policy(&policy, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("durability (unknown kind)"));
    // Save returns no status. It reports the unknown kind through the error in the context, which
    // is handed out through the second argument of saved.
    int error = 0;
    saved([&](auto *c) { DDS_DurabilityQosPolicy_save(&policy, nullptr, c); }, &error);
    EXPECT_NE(error, 0);
}

TEST(DurabilityService, ConvertsHistoryAndLimits) {
    DDS_DurabilityServiceQosPolicy p;
    DDS_DurabilityServiceQosPolicy_get_default(&p);
    p.history_kind = DDS_KEEP_ALL_HISTORY_QOS;
    p.max_samples = 100;
    PRESDurabilityServiceQosPolicy core{};
    ASSERT_EQ(DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_OK);
    // The record starts zeroed, so the equality below holds only if the conversion carried over
    // the compared members that are not zero.
    DDS_DurabilityServiceQosPolicy back{};
    ASSERT_EQ(DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(&back, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DurabilityServiceQosPolicy_equals(&p, &back));
    const std::string out = saved([&](auto *c) { DDS_DurabilityServiceQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(out, "<history_kind>KEEP_ALL_HISTORY_QOS</history_kind>")) << out;
    // The limit was left at its default, and an unlimited value is saved by its symbolic name
    // instead of as a number.
    EXPECT_TRUE(has(out, "<max_instances>LENGTH_UNLIMITED</max_instances>")) << out;
}

TEST(AllocationSettings, LimitsAdditionAndGrowth) {
    qolvtest::LogCapture log;
    // A null message marks settings that must pass. Otherwise it is text that the log has to
    // contain after the rejection.
    struct Case {
        DDS_AllocationSettings s;
        const char *message;
    } cases[] = {
        {{4, 2, 1}, "max_count and initial_count"},
        {{5, 5, 3}, "non-zero incremental_count and initial_count = max_count"},
        {{5, 5, 0}, nullptr},
        {{1, -1, 0}, "inconsistent QoS policy: incremental_count"},
        {{1, -1, 1000000}, nullptr},
        {{1, -1, 1000001}, "inconsistent QoS policy: incremental_count"},
    };
    // An initial count above the maximum fails, and a fixed size such as 5 of 5 must not have an
    // increment. With an unlimited maximum, written as -1, increments of 0 and 1000001 fail while
    // 1000000 passes.
    for (const Case &c : cases) {
        // Two rows expect the same message, so text left over from an earlier row could hide a
        // missing one.
        log.clear();
        EXPECT_EQ(DDS_AllocationSettings_is_consistentI(&c.s), c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
    // Addition works member by member, and -1 absorbs the other operand instead of being added: -1
    // and 3 give -1, 4 and 4 give 8, 2 and -1 give -1.
    DDS_AllocationSettings a{-1, 4, 2}, b{3, 4, -1}, sum{};
    DDS_AllocationSettings_add(&sum, &a, &b);
    EXPECT_EQ(sum.initial_count, -1);
    EXPECT_EQ(sum.max_count, 8);
    EXPECT_EQ(sum.incremental_count, -1);
    // The counts are divided by 2 and rounded down, 7 to 3 and 5 to 2. The unlimited -1 has to
    // bypass the division, because -1 / 2 is 0 in C.
    REDAFastBufferPoolGrowthProperty growth{7, -1, 5};
    DDS_AllocationSettings_from_reda_growth_property(&sum, &growth, 2);
    EXPECT_EQ(sum.initial_count, 3);
    EXPECT_EQ(sum.max_count, -1);
    EXPECT_EQ(sum.incremental_count, 2);
}

// Parsing ignores case and does not need the DDS_ prefix. An unknown name fails and is quoted in
// the log.
TEST(InstanceReplacement, NamesAndOutOfRangeKinds) {
    qolvtest::LogCapture log;
    DDS_DataReaderInstanceRemovalKind k;
    EXPECT_TRUE(DDS_DataReaderInstanceRemovalKind_parse(&k, "any_instance_removal"));
    EXPECT_EQ(k, DDS_ANY_INSTANCE_REMOVAL);
    EXPECT_FALSE(DDS_DataReaderInstanceRemovalKind_parse(&k, "SOME_INSTANCE_REMOVAL"));
    EXPECT_TRUE(log.contains("SOME_INSTANCE_REMOVAL"));
    // Only the middle member is out of range, so save has to notice a bad value between two good
    // ones.
    DDS_DataReaderResourceLimitsInstanceReplacementSettings s{
        DDS_NO_INSTANCE_REMOVAL, static_cast<DDS_DataReaderInstanceRemovalKind>(9), DDS_NO_INSTANCE_REMOVAL};
    int error = 0;
    saved([&](auto *c) { DDS_DataReaderResourceLimitsInstanceReplacementSettings_save(&s, nullptr, c); }, &error);
    EXPECT_NE(error, 0);
}

TEST(UserObjectSettings, AlignmentMustBeAPowerOfTwo) {
    qolvtest::LogCapture log;
    // 2048 is a power of two but still fails, so there is an upper limit as well. Only the first
    // element spells out std::pair, and the type of the list is deduced from it.
    for (auto [alignment, ok] : {std::pair{1024, true}, {2048, false}, {3, false}, {0, false}}) {
        DDS_UserObjectSettings s{0, alignment};
        EXPECT_EQ(DDS_UserObjectSettings_is_consistentI(&s), ok) << alignment;
    }
    EXPECT_TRUE(log.contains("alignment range"));
}

// The limit is 255 characters without the terminator. Converting to the core copies the strings
// and replaces those already held there.
TEST(EntityName, LengthLimitAndCoreOwnership) {
    qolvtest::HeapCheck heap;
    std::string max(255, 'n');
    DDS_EntityNameQosPolicy p = DDS_EntityNameQosPolicy_INITIALIZER;
    p.name = DDS_String_dup(max.c_str());
    EXPECT_TRUE(DDS_EntityNameQosPolicy_is_consistentI(&p));
    PRESEntityNameQosPolicy core{};
    ASSERT_EQ(DDS_EntityNameQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_OK);
    EXPECT_NE(core.name, p.name);  // a copy, never the policy's string
    EXPECT_EQ(core.name, max);

    DDS_String_free(p.name);
    p.name = DDS_String_dup((max + "n").c_str());
    EXPECT_FALSE(DDS_EntityNameQosPolicy_is_consistentI(&p));
    // The conversion applies the length limit itself, so a caller that skips the consistency check
    // still gets 256 characters refused.
    EXPECT_EQ(DDS_EntityNameQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_ERROR);

    // Unset policy strings free the core's.
    DDS_EntityNameQosPolicy_finalize(&p);
    // The role name is a heap string placed directly in the core record, so that the conversion
    // has something to release. A string literal could not be freed.
    core.roleName = DDS_String_dup("role");
    ASSERT_EQ(DDS_EntityNameQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.name, nullptr);
    EXPECT_EQ(core.roleName, nullptr);
    DDS_EntityNameQosPolicy_finalize_presentation_policyI(&core);
}

TEST(EntityName, FromCoreAndSave) {
    qolvtest::HeapCheck heap;
    PRESEntityNameQosPolicy core{};
    DDS_EntityNameQosPolicy p = DDS_EntityNameQosPolicy_INITIALIZER;
    ASSERT_EQ(DDS_EntityNameQosPolicy_setup_presentation_policyI(&p, &core, 255), DDS_RETCODE_OK);
    std::strcpy(core.name, "writer<1>");
    // The buffer made by setup is freed before the pointer is cleared, or it would leak. A null
    // role in the core has to arrive as a null role in the policy.
    DDS_String_free(core.roleName);
    core.roleName = nullptr;
    ASSERT_EQ(DDS_EntityNameQosPolicy_from_presentation_qos_policy(&p, &core), DDS_RETCODE_OK);
    EXPECT_STREQ(p.name, "writer<1>");
    EXPECT_EQ(p.role_name, nullptr);
    // The angle brackets are escaped, and the unset role name produces no element.
    EXPECT_EQ(saved([&](auto *c) { DDS_EntityNameQosPolicy_save("publication_name", &p, nullptr, c); }),
              "<publication_name>\n    <name>writer&lt;1&gt;</name>\n</publication_name>\n");
    EXPECT_EQ(saved([&](auto *c) { DDS_EntityNameQosPolicy_save("publication_name", &p, &p, c); }), "");

    DDS_EntityNameQosPolicy copy = DDS_EntityNameQosPolicy_INITIALIZER;
    // Reading through the endpoint property must give the same strings as the normal conversion,
    // again as copies, since copy, p and core are each finalized below.
    DDS_EntityNameQosPolicy_from_endpoint_property(&copy, &core);
    EXPECT_TRUE(DDS_EntityNameQosPolicy_equals(&copy, &p));
    DDS_EntityNameQosPolicy_finalize(&copy);
    DDS_EntityNameQosPolicy_finalize(&p);
    DDS_EntityNameQosPolicy_finalize_presentation_policyI(&core);
}

TEST(Service, KindsAndSave) {
    qolvtest::LogCapture log;
    DDS_ServiceQosPolicy p{static_cast<DDS_ServiceQosPolicyKind>(9)};
    int32_t core = 0;
    EXPECT_EQ(DDS_ServiceQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("service (unknown kind)"));
    // The kind is saved with its DDS_ prefix, unlike the history kind in the durability service,
    // which is saved without it.
    p.kind = DDS_BRESCA_SERVICE_QOS;
    EXPECT_EQ(saved([&](auto *c) { DDS_ServiceQosPolicy_save(&p, nullptr, DDS_BOOLEAN_FALSE, c); }),
              "<service>\n    <kind>DDS_BRESCA_SERVICE_QOS</kind>\n</service>\n");
    // The flag only wraps the element in an XML comment. The text inside is the same as without
    // it.
    EXPECT_EQ(saved([&](auto *c) { DDS_ServiceQosPolicy_save(&p, nullptr, DDS_BOOLEAN_TRUE, c); }),
              "<!--\n<service>\n    <kind>DDS_BRESCA_SERVICE_QOS</kind>\n</service>\n-->\n");
}

TEST(OwnershipFamily, RulesConversionsAndSaves) {
    qolvtest::LogCapture log;
    // The strength range is inclusive at both ends, 0 to 1000000.
    for (auto [value, ok] : {std::pair{-1, false}, {0, true}, {1000000, true}, {1000001, false}}) {
        DDS_OwnershipStrengthQosPolicy s{value};
        EXPECT_EQ(DDS_OwnershipStrengthQosPolicy_is_consistentI(&s), ok) << value;
    }
    DDS_DestinationOrderQosPolicy order;
    DDS_DestinationOrderQosPolicy_get_default(&order);
    order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    order.scope = DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS;
    // The same order policy passes or fails on the second argument alone, so consistency here
    // depends on the caller's context as well as on the policy.
    EXPECT_TRUE(DDS_DestinationOrderQosPolicy_is_consistentI(&order, DDS_BOOLEAN_FALSE));
    EXPECT_FALSE(DDS_DestinationOrderQosPolicy_is_consistentI(&order, DDS_BOOLEAN_TRUE));

    DDS_DestinationOrderQosPolicy def;
    DDS_DestinationOrderQosPolicy_get_default(&def);
    EXPECT_TRUE(has(saved([&](auto *c) { DDS_DestinationOrderQosPolicy_save(&def, nullptr, c); }),
                    "<source_timestamp_tolerance>\n        <sec>30</sec>"));

    // Both enums are made invalid together. Two log messages show that the first failure does not
    // end the conversion, although the result is BAD_PARAMETER.
    order.kind = static_cast<DDS_DestinationOrderQosPolicyKind>(2);
    order.scope = static_cast<DDS_DestinationOrderQosPolicyScopeKind>(2);
    PRESDestinationOrderQosPolicy core{};
    EXPECT_EQ(DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(&order, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("destination order (unknown kind)"));
    EXPECT_TRUE(log.contains("destination order (unknown accesScope)"));
    EXPECT_EQ(core.sourceTimestampTolerance.sec, 30);  // converted even after both kinds failed

    DDS_PresentationQosPolicy pres;
    DDS_PresentationQosPolicy_get_default(&pres);
    pres.coherent_access = DDS_BOOLEAN_TRUE;
    PRESPresentationQosPolicy corePres{};
    ASSERT_EQ(DDS_PresentationQosPolicy_to_presentation_qos_policy(&pres, &corePres), DDS_RETCODE_OK);
    DDS_PresentationQosPolicy backPres{};
    ASSERT_EQ(DDS_PresentationQosPolicy_from_presentation_qos_policy(&backPres, &corePres), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PresentationQosPolicy_equals(&pres, &backPres));
    // Two null pointers count as equal, and one null differs from a real policy whichever side it
    // is on.
    EXPECT_TRUE(DDS_PresentationQosPolicy_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_PresentationQosPolicy_equals(&pres, nullptr));
    EXPECT_FALSE(DDS_PresentationQosPolicy_equals(nullptr, &pres));
}

TEST(PolicyIds, NamesIndexesAndCoreNumbers) {
    qolvtest::LogCapture log;
    // Zero and the gaps in the numbering have no name and no index, so a caller must check for -1
    // before indexing an array.
    for (int id : {0, 1002, 1024}) {
        EXPECT_STREQ(DDS_QosPolicyId_to_string(static_cast<DDS_QosPolicyId_t>(id)), "Unknown");
        EXPECT_EQ(DDS_QosPolicyId_to_index(static_cast<DDS_QosPolicyId_t>(id)), -1);
    }
    EXPECT_STREQ(DDS_QosPolicyId_to_string(DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_ID),
                 "TypeConsistencyEnforcement");
    EXPECT_EQ(DDS_QosPolicyId_to_index(DDS_MONITORING_QOS_POLICY_ID), 63);
    // Core number 28 becomes 1028, but 15 below becomes -1, so adding 1000 is not enough. In the
    // other direction, a policy without a core number gives -1 and a log message.
    EXPECT_EQ(DDS_QosPolicyId_from_presentation_idI(28), 1028);
    EXPECT_EQ(DDS_QosPolicyId_to_presentation_idI(DDS_LOCATORFILTER_QOS_POLICY_ID), -1);
    EXPECT_TRUE(log.contains("policy ID (unknown ID)"));
    EXPECT_EQ(DDS_QosPolicyId_to_presentation_idI(DDS_ENTITYFACTORY_QOS_POLICY_ID), 16);
    EXPECT_EQ(DDS_QosPolicyId_from_presentation_idI(15), -1);
    // Every dense index is used exactly once.
    bool seen[DDS_QOS_POLICY_COUNT] = {};
    // Duplicates fail inside this loop, and gaps fail in the loop after it. A policy ID above 1040
    // would need a higher bound here, or its slot would be reported as unused.
    for (int id = 0; id <= 1040; ++id) {
        const DDS_Long index = DDS_QosPolicyId_to_index(static_cast<DDS_QosPolicyId_t>(id));
        if (index >= 0) {
            // ASSERT, not EXPECT, because the index is used on the array in the next line.
            ASSERT_LT(index, DDS_QOS_POLICY_COUNT);
            EXPECT_FALSE(seen[index]) << id;
            seen[index] = true;
        }
    }
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
}

TEST(PolicyCounts, CoreEntriesConvertBothWays) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    // The first entry has a count of 0 and is dropped, so two core entries give a sequence of one.
    DDS_QosPolicyCountPresentationEntry entries[DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES] = {{11, 0}, {6, 3}};
    DDS_QosPolicyCountSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_QosPolicyCountSeq_from_presentation_sequence(&seq, entries, 2), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_QosPolicyCountSeq_get_length(&seq), 1);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&seq, 0)->policy_id, DDS_OWNERSHIP_QOS_POLICY_ID);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&seq, 0)->count, 3);

    // The length is raised first, because a reference is valid only for an index below it.
    DDS_QosPolicyCountSeq_set_length(&seq, 2);
    *DDS_QosPolicyCountSeq_get_reference(&seq, 1) = {DDS_PARTITION_QOS_POLICY_ID, 4};
    DDS_QosPolicyCountPresentationEntry out[DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES] = {};
    EXPECT_EQ(DDS_QosPolicyCountSeq_to_presentation_sequence(&seq, out, DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES),
              DDS_RETCODE_OK);
    // Ownership is first in the sequence but lands in slot 1, so the slot depends on the policy
    // and not on its position. The partition entry has no slot: it is logged and skipped, and the
    // call still returns OK.
    EXPECT_EQ(out[1].policyId, 6);
    EXPECT_EQ(out[1].count, 3);
    EXPECT_TRUE(log.contains("No corresponding pres qos incompatible index"));
    DDS_QosPolicyCountSeq_finalize(&seq);
}

TEST(PrintSetUp, CountsWithoutABuffer) {
    ZUVXMLSaveContext ctx;
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // This indent has to match the depth of 1 set in the reference save below. Otherwise the
    // leading spaces make the two lengths differ.
    format.indent = 1;
    ASSERT_TRUE(DDS_QosPolicy_setupZuvXmlSaveContext(&ctx, nullptr, 0, &format));
    DDS_HistoryQosPolicy h;
    DDS_HistoryQosPolicy_get_default(&h);
    DDS_HistoryQosPolicy_save(&h, nullptr, &ctx);
    const std::string expected = saved([&](auto *c) {
        c->depth = 1;
        DDS_HistoryQosPolicy_save(&h, nullptr, c);
    });
    // With no buffer the context only counts. The count leaves out a terminating null, so a caller
    // that allocates from it has to add one.
    EXPECT_EQ(ctx.outputStringLength, expected.size());
    ZUVXMLSaveContext_finalize(&ctx);
}

}  // namespace
