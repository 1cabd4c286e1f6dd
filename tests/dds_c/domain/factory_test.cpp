// The participant factory singleton, the process globals, workers and the
// callback-legality rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/domain_participant_globals.h"
#include "publication/flow_controller_impl.h"
#include "test_support.h"

namespace {

// The globals object can be asked for at any time, even before the first build or after teardown.
// Whether it is initialized is a separate question, which the tests put to it.
DDS_DomainParticipantGlobals *globals() { return DDS_DomainParticipantGlobals_get_instanceI(); }

// Every test ends with the singleton torn down. Finalizing when there is no factory returns OK, so
// a test may also finalize on its own, but a participant left behind makes this fail.
class FactoryTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }
};

TEST_F(FactoryTest, ConcurrentGetInstanceBuildsOneFactory) {
    qolvtest::LogCapture log;
    // Switched on so that the welcome line can reach the capture, where it serves to count how
    // many factories were built.
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL;
    // Sized before the threads start and not resized later, so each thread can write its own slot
    // without a lock.
    std::vector<DDS_DomainParticipantFactory *> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Holds the threads back until they have been created, so that their calls overlap and do not
    // run one after another.
    std::atomic<bool> go{false};
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which works because the threads are joined before those locals go
        // away.
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = DDS_DomainParticipantFactory_get_instance();
        });
    }
    go = true;
    for (auto &t : threads) t.join();
    DDSLog_g_instrumentationMask &= ~DDS_LOG_LEVEL_LOCAL;
    ASSERT_NE(seen[0], nullptr);
    // Eight equal pointers alone would not show a factory that was built and then dropped; the
    // single welcome line below covers that.
    for (auto *f : seen) EXPECT_EQ(f, seen[0]);
    EXPECT_EQ(log.count("Welcome to QOLV"), 1u);
    EXPECT_TRUE(DDS_DomainParticipantFactory_is_globals_initializedI());
}

TEST_F(FactoryTest, FinalizeTwiceAndRebuild) {
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);  // none yet
    DDS_DomainParticipantFactory *first = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    // The second call finds nothing to release and still reports OK.
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
    DDS_DomainParticipantFactory *second = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(second, nullptr);
    // Getting a worker shows that the rebuilt factory is usable, not merely present.
    EXPECT_NE(DDS_DomainParticipantFactory_get_workerI(second), nullptr);
}

TEST_F(FactoryTest, FailedBuildLeavesNothingAndTheNextCallBuilds) {
    qolvtest::HeapCheck heap;
    {
        qolvtest::LogCapture log;
        // Refuses the very first allocation of the build, so the call must return null and leave
        // the globals uninitialized.
        qolvtest::FailAllocation fail(1);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_instance(), nullptr);
        EXPECT_TRUE(log.contains("participant factory"));
    }
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
    // A failure at any allocation further in is undone as well (some are
    // absorbed, and the factory is then built whole).
    ZUVOsapiHeapStats before{}, after{};
    // Measures one complete build by the growth of the allocation counter, which sets how far the
    // loop below has to go.
    ZUVOsapiHeap_getStats(&before);
    ASSERT_NE(DDS_DomainParticipantFactory_get_instance(), nullptr);
    ZUVOsapiHeap_getStats(&after);
    ASSERT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    const uint64_t allocations = after.totalAllocations - before.totalAllocations;
    int refused = 0;
    bool defaultQosRefused = false;
    // Starts at 2 because the first allocation was refused above. If a build takes 50 allocations,
    // the loop runs 49 builds, refusing the 2nd, then the 3rd, up to the 50th. Each pass must end
    // with the globals torn down, so the next one counts from the same state.
    for (uint64_t n = 2; n <= allocations; ++n) {
        DDS_DomainParticipantFactory *factory = nullptr;
        {
            qolvtest::LogCapture log;
            qolvtest::FailAllocation fail(n);
            factory = DDS_DomainParticipantFactory_get_instance();
            // Remembers across the passes whether some refusal hit the default participant QoS.
            // Which allocation does so is not fixed, so only the final result is checked.
            defaultQosRefused |= log.contains("get failure: Default Participant QoS");
        }
        if (factory == nullptr) {
            ++refused;
            EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals())) << "allocation " << n;
        } else {
            // The refused allocation was absorbed and the factory exists, so it has to be released
            // before the next pass.
            EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        }
    }
    // Guards against a loop that proves nothing: at least one refusal must have stopped the build.
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(defaultQosRefused);
    EXPECT_NE(DDS_DomainParticipantFactory_get_instance(), nullptr);
    // Done here and not left to TearDown, because the heap check is a local that is destroyed
    // before TearDown runs.
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

TEST_F(FactoryTest, HoldsTheDefaultParticipantQosFromBuildToTeardown) {
    qolvtest::HeapCheck heap;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    DDS_DomainParticipantQos expected;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&expected), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantQos_get_defaultI(&expected), DDS_RETCODE_OK);
    // The factory's stored QoS is compared with a default computed separately, so the check covers
    // the whole record.
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&factory->default_participant_qos, &expected));
    // The default also carries a property describing the running process, which must already be
    // there when the factory is built.
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&factory->default_participant_qos.property,
                                                          "dds.sys_info.process_id"),
              nullptr);
    DDS_DomainParticipantQos_finalize(&expected);
    // The factory has to release its QoS before the local heap check ends; TearDown would come too
    // late for that.
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

TEST_F(FactoryTest, OutstandingParticipantsRefuseTeardownAndLeaveTheFactoryWhole) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    // The name appears again in the refusal message, which lists the participants still alive.
    qos.participant_name.name = DDS_String_dup("left over");
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_create_participant_disabled(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
    // Finalized before the null check, so a failed creation does not leak the QoS. The participant
    // keeps its own name, since the message below still prints it.
    DDS_DomainParticipantQos_finalize(&qos);
    ASSERT_NE(participant, nullptr);
    DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(participant));
    char guid[64];
    // Builds the start of the GUID as the log prints it, from the first four bytes of the handle.
    // Bytes 1, 2, 171 and 4 give "GUID (0x0102AB04,".
    std::snprintf(guid, sizeof guid, "GUID (0x%02X%02X%02X%02X,", handle.value[0], handle.value[1], handle.value[2],
                  handle.value[3]);
    {
        qolvtest::LogCapture log;
        // One participant is alive, so teardown is refused, and the log gives the count and then a
        // list numbered from 0.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("Not all the participants created were destroyed (1 left)"));
        EXPECT_TRUE(log.contains("\t0) DomainParticipant left over with GUID"));
        EXPECT_TRUE(log.contains(guid)) << guid;
    }
    // The same pointer and a worker that can still be had show that the refusal came before
    // anything was taken apart.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_instance(), factory);
    EXPECT_NE(DDS_DomainParticipantFactory_get_workerI(factory), nullptr);
    // Without this the finalize in TearDown would be refused as well.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
}

TEST_F(FactoryTest, TypeCodeFactoryReferenceDoesNotKeepTheGlobalsAlive) {
    ASSERT_NE(DDS_DomainParticipantFactory_get_instance(), nullptr);
    ASSERT_NE(DDS_TypeCodeFactory_get_instance(), nullptr);
    // One reference is the participant factory's and one is the type-code factory's.
    EXPECT_EQ(globals()->reference_count.load(), 2u);
    // The type-code factory's own release changes nothing while others hold.
    EXPECT_EQ(DDS_TypeCodeFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
    // The participant factory's release tears both down.
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    // The type-code factory's reference does not count as a reason to stay: once the last other
    // holder lets go, both are torn down together.
    EXPECT_FALSE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
    // Alone, the type-code factory holds the globals until it lets go.
    ASSERT_NE(DDS_TypeCodeFactory_get_instance(), nullptr);
    // With no other holder, asking for the type-code factory is enough to build the globals, and
    // finalizing it takes them down again.
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
    EXPECT_EQ(DDS_TypeCodeFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
}

TEST_F(FactoryTest, FirstReferencesFromManyThreadsBuildTheGlobalsOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i] {
            // Even indexes take a reference directly and odd ones go through the type-code
            // factory, so both ways in race for the first build.
            if (i % 2 == 0) {
                EXPECT_EQ(DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
            } else {
                EXPECT_NE(DDS_TypeCodeFactory_get_instance(), nullptr);
            }
        });
    }
    for (auto &t : threads) t.join();
    // Indexes 0, 2, 4 and 6 add one reference each. The four odd threads share a single one,
    // because the type-code factory takes its reference once, which makes 5.
    EXPECT_EQ(globals()->reference_count.load(), 5u);  // four plus the type-code factory's
    // Gives back the four direct references. After the last of them only the type-code factory's
    // is left, and that one does not keep the globals.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DDS_DomainParticipantGlobals_finalizeI(globals(), 0, 1), 0);
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_initializedI(globals()));
    EXPECT_FALSE(DDS_TypeCodeFactoryHelper_is_factory_initialized());
}

TEST_F(FactoryTest, WorkerFactoryNeedsTheGlobals) {
    qolvtest::LogCapture log;
    // No factory was asked for, so the globals are not initialized. The call must return null and
    // log the mismatch.
    EXPECT_EQ(DDS_DomainParticipantGlobals_initializeWorkerFactoryI(globals(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Potential library mismatch"));
}

TEST_F(FactoryTest, WorkersArePerThreadAndExclusiveAreasComeFromTheFactory) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    // Starts at -1, a value neither answer uses, so the checks prove that the call wrote it: 0 for
    // the first request and 1 once the worker factory exists.
    int existed = -1;
    REDAWorkerFactory *wf = DDS_DomainParticipantFactory_get_worker_factoryI(factory, &existed);
    ASSERT_NE(wf, nullptr);
    EXPECT_EQ(existed, 0);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_worker_factoryI(factory, &existed), wf);
    EXPECT_EQ(existed, 1);
    EXPECT_STREQ(REDAWorkerFactory_getName(wf), "domain-participant-global");
    // The request is recorded on the factory itself, and a second request leaves the value at 1.
    EXPECT_EQ(factory->worker_factory_requested.load(), 1);
    REDAWorker *mine = DDS_DomainParticipantFactory_get_workerI(factory);
    // Asking again on the same thread gives the same worker.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_workerI(factory), mine);
    REDAWorker *theirs = nullptr;
    // Runs on a second thread to get a worker of its own. The result is read only after the join,
    // and only compared, since the thread it belonged to has ended.
    std::thread t([&] { theirs = DDS_DomainParticipantFactory_create_worker_per_threadI(factory, "named"); });
    t.join();
    EXPECT_NE(theirs, mine);
    REDAExclusiveArea *ea = DDS_DomainParticipantFactory_create_EA(factory, 40, "EA");
    ASSERT_NE(ea, nullptr);
    // The level given at creation is kept; it is what the callback rules compare later.
    EXPECT_EQ(REDAExclusiveArea_getLevel(ea), 40);
    EXPECT_EQ(DDS_DomainParticipantFactory_destroy_EA(factory, ea), DDS_RETCODE_OK);
    // Destroying a null area is accepted and reports OK.
    EXPECT_EQ(DDS_DomainParticipantFactory_destroy_EA(factory, nullptr), DDS_RETCODE_OK);
}

TEST_F(FactoryTest, ListenerAccessorsKeepTheirInvariants) {
    qolvtest::LogCapture log;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    // Only its address matters, as a mark to find again in the listener records.
    int data = 0;
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, &data);
    // One call sets the same data word in all six service records and in the three presentation
    // records checked below.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DDS_DomainParticipantFactory_get_service_entity_finalize_listenerI(factory)[i].data, &data);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DDS_DomainParticipantFactory_get_presentation_entity_finalize_listenerI(factory)[i].data, &data);
    // The core frees flow controllers through the third pair.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_presentation_entity_finalize_listenerI(factory)[2].callback,
              reinterpret_cast<void *>(&DDS_FlowController_finalizeI));
    // The data word goes back before a controller could be handed a word
    // that is not a finalizer record.
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, nullptr);
    // With null data the getter returns null and not a list of listeners; with real data the list
    // comes back carrying that word.
    DDS_DomainParticipantFactory_set_thread_listenerI(factory, nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_presentation_thread_listenerI(factory), nullptr);
    DDS_DomainParticipantFactory_set_thread_listenerI(factory, &data);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_presentation_thread_listenerI(factory)[1].data, &data);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_entity_listener(nullptr), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("listener"));
    EXPECT_EQ(DDS_DomainParticipantFactory_unregister_thread(nullptr), DDS_RETCODE_BAD_PARAMETER);
    // Releasing the calling thread succeeds on a real factory, while a null one was refused just
    // above.
    EXPECT_EQ(DDS_DomainParticipantFactory_unregister_thread(factory), DDS_RETCODE_OK);
    const DDS_UnsignedLongLong spins = DDS_DomainParticipantFactory_get_spin_per_usec(factory);
    EXPECT_GT(spins, 0u);
    // A second measurement would hardly give exactly the same figure, so equality shows that the
    // first one was stored.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_spin_per_usec(factory), spins);  // measured once
}

TEST_F(FactoryTest, UnregisterThreadWithoutAutomaticCleanupReleasesTheWorker) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    // With automatic cleanup off, the thread has to release its worker through unregister_thread.
    // The setting is global, so it is switched back on at the end.
    QOLV_Config_enable_automatic_tss_cleanup(DDS_BOOLEAN_FALSE);
    std::thread t([factory] {
        REDAWorker *w = DDS_DomainParticipantFactory_get_workerI(factory);
        // A fatal failure inside the lambda leaves only the lambda, so the join and the reset
        // below still run.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(DDS_DomainParticipantFactory_unregister_thread(factory), DDS_RETCODE_OK);
        // Has to be read on this same thread, because the slot is per thread and the main thread
        // would see its own.
        EXPECT_EQ(ZUVOsapiThread_getTss(globals()->worker_tss_key), nullptr);
    });
    t.join();
    QOLV_Config_enable_automatic_tss_cleanup(DDS_BOOLEAN_TRUE);
}

// ---- Callback legality ---------------------------------------------------------

class LegalityTest : public FactoryTest {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        worker = DDS_DomainParticipantFactory_get_workerI(factory);
        low = DDS_DomainParticipantFactory_create_EA(factory, 20, "low");
        high = DDS_DomainParticipantFactory_create_EA(factory, 40, "high");
    }
    // The areas are destroyed through the factory, so they go first and the base class finalizes
    // the factory last.
    void TearDown() override {
        DDS_DomainParticipantFactory_destroy_EA(factory, low);
        DDS_DomainParticipantFactory_destroy_EA(factory, high);
        FactoryTest::TearDown();
    }
    DDS_DomainParticipantFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    REDAExclusiveArea *low = nullptr;
    REDAExclusiveArea *high = nullptr;
    // These two only lend their addresses, which stand for two different entities.
    int entity = 0;
    int other = 0;
};

TEST_F(LegalityTest, RulesInOrder) {
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), nullptr, nullptr, worker));
    // From here the worker counts as being in a callback for entity, at level 40, with nested
    // operations allowed.
    ASSERT_TRUE(
        DDS_DomainParticipantGlobals_set_callback_infoI(globals(), &entity, high, 0x4, DDS_BOOLEAN_FALSE, worker));
    // The very call that was legal before the callback is now refused, because it names no area.
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), nullptr, nullptr, worker));
    EXPECT_TRUE(log.contains("ERROR: This operation is illegal in callback\n"));
    // Staying on level 40 is fine, but naming the callback's own entity is not. The same call with
    // the other entity passes, so the entity alone decides.
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), high, &entity, worker));
    EXPECT_TRUE(log.contains("Cannot delete entity within the entity's callback"));
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), high, &other, worker));
    // Moving from level 40 down to level 20 is refused even though no entity is named.
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), low, nullptr, worker));
    EXPECT_TRUE(log.contains("This operation is illegal in callback: it cannot enter EA from level 40 to level 20"));
    // Nested callbacks need as many clears.
    ASSERT_TRUE(
        DDS_DomainParticipantGlobals_set_callback_infoI(globals(), &other, low, 0x8, DDS_BOOLEAN_FALSE, worker));
    // Fetches the worker's own callback record, to look at the nesting directly.
    auto *info = static_cast<DDS_DomainParticipantGlobalsCallbackInfo *>(
        REDAWorker_getObject(worker, DDS_DomainParticipantGlobals_get_callbackInfoPerWorkerI(globals())));
    // The nested callback raised the depth to 2, though its area is the lower one: the level rule
    // is applied to operations, not to entering a callback. The entity remains that of the
    // outermost callback.
    EXPECT_EQ(info->depth, 2);
    EXPECT_EQ(info->entity, &entity);
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(globals()));
    EXPECT_TRUE(DDS_DomainParticipantGlobals_clear_callback_infoI(globals(), worker));
    // The first clear takes the depth from 2 to 1, so the worker is still in a callback; the
    // second ends it.
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_in_callbackI(info));
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(globals()));
    EXPECT_TRUE(DDS_DomainParticipantGlobals_clear_callback_infoI(globals(), worker));
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_in_callbackI(info));
    // The last clear leaves no worker in a callback: reads skip the lookup.
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(globals()));
    // One clear more than there were callbacks. It is accepted for this worker and must not push
    // the count below zero, which the two checks after it confirm.
    EXPECT_TRUE(DDS_DomainParticipantGlobals_clear_callback_infoI(globals(), worker));
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(globals()));
    EXPECT_TRUE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), nullptr, nullptr, worker));
}

TEST_F(LegalityTest, NoRecursionRefusesEverythingAndNestedCallbacks) {
    qolvtest::LogCapture log;
    // The true flag forbids recursion for as long as this callback lasts.
    ASSERT_TRUE(
        DDS_DomainParticipantGlobals_set_callback_infoI(globals(), &entity, low, 0x4, DDS_BOOLEAN_TRUE, worker));
    // Going from level 20 up to 40 is not the downward move the level rule refuses, so it is the
    // flag that stops this call.
    EXPECT_FALSE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), high, nullptr, worker));
    EXPECT_TRUE(log.contains("ERROR: Callback does not allow recursive operation\n"));
    // A nested callback is refused too. The message gives both status kinds, 4 from the running
    // callback and 8 from the one turned away.
    EXPECT_FALSE(
        DDS_DomainParticipantGlobals_set_callback_infoI(globals(), &other, high, 0x8, DDS_BOOLEAN_FALSE, worker));
    EXPECT_TRUE(log.contains("previous status kind: 4 current status kind: 8"));
    // The refused callback added no depth, so a single clear matches the one that was accepted.
    EXPECT_TRUE(DDS_DomainParticipantGlobals_clear_callback_infoI(globals(), worker));
    // Another thread's worker is not in a callback.
    std::thread t([this] {
        REDAWorker *w = DDS_DomainParticipantFactory_get_workerI(factory);
        EXPECT_TRUE(DDS_DomainParticipantGlobals_is_operation_legalI(globals(), nullptr, nullptr, w));
        // This worker was never in a callback, so the clear reports false, unlike the surplus
        // clear on the main thread's worker in the test before.
        EXPECT_FALSE(DDS_DomainParticipantGlobals_clear_callback_infoI(globals(), w));
    });
    t.join();
}

}  // namespace
