// Several writer and reader threads on one topic with KEEP_ALL and
// reliable QoS: every sample arrives, once and in each writer's order.
// And the endpoints' lock itself: exclusion, sleepers woken, waits on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "endpoints_fixture.h"

namespace {

using namespace enginetest;
using Clock = std::chrono::steady_clock;

// Writer threads write numbered values over their own keys until told to stop, while reader
// threads take them and check each writer's numbering. Shared atomic counters tell the readers how
// much was written and when the writers are done, which is how they know when to leave. A second
// test puts the endpoints' mutex under contention by itself, then uses it with a condition
// variable.
constexpr int kWriters = 4;
constexpr int kReaders = 2;
constexpr int kKeysPerWriter = 16;

TEST(Concurrency, WritersAndReadersLoseNothing) {
    KeyedType type;
    Endpoints endpoints(type);
    WriterConfig writerConfig;
    writerConfig.history.historyKind = kKeepAll;
    // A write that finds a reader full may wait this long, so a slow reader shows up as a delay
    // and not as a failed write.
    writerConfig.maxBlockingTime = seconds(30);
    LocalWriter *writers[kWriters];
    for (LocalWriter *&w : writers) w = endpoints.writer(topicDescriptor(kReliable), writerConfig);
    // Small caches: writers wait for the readers now and then.
    ReaderConfig readerConfig = readerKeepAll(256);
    readerConfig.cache.maxSamplesPerInstance = 32;
    LocalReader *readers[kReaders];
    for (LocalReader *&r : readers) r = endpoints.reader(topicDescriptor(kReliable), readerConfig);

    std::atomic<bool> stop{false};
    std::atomic<int> writersDone{0};
    std::atomic<int64_t> written[kWriters] = {};
    std::atomic<int> writeFailures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            int32_t value = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                // Each writer owns 16 consecutive keys and cycles through them. Writer 2 with
                // value 35 writes key 2 * 16 + 35 % 16 = 35, from which a reader gets back writer
                // 35 / 16 = 2.
                if (write(*writers[w], w * kKeysPerWriter + value % kKeysPerWriter, value) != ZUV_RESULT_OK) {
                    ++writeFailures;
                    break;
                }
                ++value;
                written[w].store(value, std::memory_order_relaxed);
            }
            // Reached after a failed write too, so the readers can still finish.
            ++writersDone;
        });
    }
    std::atomic<int> orderErrors{0};
    int64_t received[kReaders] = {};
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            int32_t next[kWriters] = {};
            bool lend = false;
            for (;;) {
                // Read before the totals are summed: a writer stores its last count before it adds
                // itself to writersDone, so once all are done the sum below is final. In the other
                // order a stale sum could end the loop too early.
                const bool finished = writersDone.load() == kWriters;
                int64_t total = 0;
                for (const auto &n : written) total += n.load();
                if (finished && received[r] == total) break;
                ReadRequest request;
                request.take = true;
                request.lend = lend;
                request.maxSamples = 64;
                Loan *loan = nullptr;
                if (readers[r]->readOrTake(request, &loan) != ZUV_RESULT_OK || loan == nullptr) {
                    std::this_thread::yield();
                    continue;
                }
                std::vector<Keyed> values(size_t(loan->count()));
                if (lend) {
                    for (int32_t i = 0; i < loan->count(); ++i)
                        values[size_t(i)] = *static_cast<Keyed *>(loan->samples()[i]);
                } else {
                    readers[r]->copyOut(loan, values.data(), sizeof(Keyed));
                }
                for (int32_t i = 0; i < loan->count(); ++i) {
                    // Only data writes are counted in written, so samples that carry information
                    // alone must not count as received.
                    if (!loan->infos()[i]->validData) continue;
                    const Keyed &k = values[size_t(i)];
                    const int w = k.id / kKeysPerWriter;
                    // Values of one writer must come as 0, 1, 2 and so on across all its keys.
                    // After a gap next stays behind, so the later samples of that writer count as
                    // errors too.
                    if (w < 0 || w >= kWriters || k.value != next[w] ||
                        k.id % kKeysPerWriter != k.value % kKeysPerWriter) {
                        ++orderErrors;
                    } else {
                        ++next[w];
                    }
                    ++received[r];
                }
                readers[r]->finish(loan, true);
                // Alternating between lent and copied samples puts both ways of reading under the
                // same load.
                lend = !lend;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    for (std::thread &t : threads) t.join();

    int64_t total = 0;
    for (const auto &n : written) total += n.load();
    EXPECT_EQ(writeFailures.load(), 0);
    EXPECT_EQ(orderErrors.load(), 0);
    EXPECT_GT(total, 1000);
    for (int r = 0; r < kReaders; ++r) EXPECT_EQ(received[r], total) << "reader " << r;
    for (LocalReader *r : readers) {
        PRESSampleLostStatus lost;
        r->getSampleLostStatus(&lost, false);
        EXPECT_EQ(lost.totalCount, 0);
    }
}

// Threads that hold the lock now briefly, now across a sleep (so that the
// others go to sleep on it): no increment is lost, and a thread waiting
// on a condition with it is woken by a notifier holding it.
TEST(EndpointLock, ExcludesAndWakesSleepers) {
    zuv::pres::EndpointMutex mutex;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard lock(mutex);
                ++counter;
                // Each thread sleeps five times with the lock held, thread 1 at rounds 1, 4001,
                // 8001, 12001 and 16001.
                if (i % 4000 == t) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(counter, int64_t(kThreads) * kRounds);

    ASSERT_TRUE(mutex.try_lock());
    // The lock is not recursive: even the thread that holds it is refused.
    EXPECT_FALSE(mutex.try_lock());
    mutex.unlock();

    // The plain std::condition_variable works only with std::unique_lock<std::mutex>; this one
    // takes any lock type.
    std::condition_variable_any changed;
    bool ready = false;
    std::thread notifier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(mutex);
        ready = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, which the notifier needs to set ready. The predicate covers
        // a notification that comes before the wait begins.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ready; }));
    }
    notifier.join();
}

}  // namespace
