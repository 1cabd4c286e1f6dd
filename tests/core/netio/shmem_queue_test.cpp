// The shared-memory receive queue between processes of one host: whole
// messages in order, a bounded queue, segments kept to their user and
// removed with their owner, a dead owner's segment reclaimed, senders
// killed inside a send, and a segment that does not check out dropped
// and counted like a bad datagram.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "netio/shmem_queue.h"

namespace {

using zuv::netio::ShmemPort;
using zuv::netio::ShmemQueue;
using zuv::netio::ShmemQueueSettings;

// A segment path of this test process alone.
std::string testPath(const char *what) { return "/dev/shm/qolvtest-" + std::to_string(getpid()) + "-" + what; }

// Limits small enough to reach with a few messages: 1024 octets is the largest message, so one of
// 2000 is refused as too large. The 50 ms a writer may take is chosen against the 60 ms sleep of
// the abandoned writer test, so the two must change together.
ShmemQueueSettings small(uint32_t slots = 4, uint32_t octets = 4096) {
    ShmemQueueSettings s;
    s.slotCount = slots;
    s.dataSize = octets;
    s.messageSizeMax = 1024;
    s.writerDurationMaxNs = 50'000'000;
    return s;
}

// Creates a queue at a path where no live owner may exist. The outcome is checked without ending
// the test, so a failed creation can still hand back a null pointer, and callers assert on it
// before use.
std::unique_ptr<ShmemQueue> makeQueue(const std::string &path, const ShmemQueueSettings &s) {
    ShmemQueue::Outcome outcome;
    std::unique_ptr<ShmemQueue> q = ShmemQueue::create(path, s, &outcome);
    EXPECT_EQ(outcome, ShmemQueue::Outcome::kCreated);
    return q;
}

// Text that shows a mixed-up or shifted message: steps of 7 modulo 26 visit all 26 letters before
// repeating, so seed 0 begins "aho". Seeds that are equal modulo 26 give the same text;
// neighbouring seeds already differ in the first octet.
std::string pattern(size_t size, int seed) {
    std::string m(size, '\0');
    for (size_t i = 0; i < size; ++i) m[i] = char('a' + (i * 7 + size_t(seed)) % 26);
    return m;
}

// Sends one buffer with a waiting time of 0, so a queue without room answers kFull at once instead
// of blocking the test. The const_cast is there because iovec has no const form.
ShmemPort::Put put(ShmemPort &port, const std::string &message) {
    const iovec one{const_cast<char *>(message.data()), message.size()};
    return port.put(&one, 1, 0);
}

// The next message, or "" for none (the outcome in *taken).
std::string take(ShmemQueue &q, ShmemQueue::Take *taken = nullptr) {
    // q.take() is told no buffer size, so the buffer has to hold the largest message the queue's
    // settings allow.
    std::vector<uint8_t> buffer(q.settings().messageSizeMax);
    uint32_t length = 0;
    const ShmemQueue::Take t = q.take(buffer.data(), &length);
    if (taken != nullptr) *taken = t;
    return t == ShmemQueue::Take::kMessage ? std::string(buffer.begin(), buffer.begin() + length) : std::string();
}

bool exists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The eight sizes add up to 4899 octets, more than the ring's 4096, so the write position passes
// the ring's end in every round. The 160 messages also use the four slots over and over. Each
// message is taken before the next is put, so no put here can fail for lack of room.
TEST(ShmemQueue, MessagesArriveWholeAndInOrderAcrossTheRingsEnd) {
    const std::string path = testPath("order");
    auto q = makeQueue(path, small(4, 4096));
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    // Sizes that do not divide the ring: messages wrap to its start many
    // times, and one made of several buffers arrives as one.
    const size_t sizes[] = {1, 1000, 333, 1024, 7, 999, 512, 1023};
    for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const std::string m = pattern(sizes[i], round * 10 + int(i));
            // Splits the message in two to check that the pieces are joined: 333 octets go as 166
            // and 167. With a size of 1 the first piece is empty, which covers a zero-length
            // buffer in the list.
            const iovec parts[2] = {{const_cast<char *>(m.data()), m.size() / 2},
                                    {const_cast<char *>(m.data()) + m.size() / 2, m.size() - m.size() / 2}};
            ASSERT_EQ(port->put(parts, 2, 0), ShmemPort::Put::kSent) << round << " " << i;
            ASSERT_EQ(take(*q), m) << round << " " << i;
        }
    }
    ShmemQueue::Take t;
    EXPECT_EQ(take(*q, &t), "");
    EXPECT_EQ(t, ShmemQueue::Take::kEmpty);
    // 20 rounds of 8 sizes make 160 messages; the empty take just before must not add to the
    // count.
    EXPECT_EQ(q->counters().received, 20 * std::size(sizes));
    EXPECT_EQ(q->counters().droppedMalformed, 0u);
}

// A queue has two limits, and each case reaches one while the other is far away. Three messages of
// 100 octets use all 3 slots but only a small part of 8192 octets; two of 1000 leave no room for a
// third in 2048 octets while 62 of 64 slots are free.
TEST(ShmemQueue, AFullQueueRefusesUntilItsOwnerTakes) {
    struct Case {
        const char *name;
        uint32_t slots;
        uint32_t octets;
        size_t size;
        // How many messages of this size are accepted before the next one gets kFull.
        int fits;
    };
    const Case cases[] = {
        {"slots run out first", 3, 8192, 100, 3},
        {"octets run out first", 64, 2048, 1000, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath("full");
        auto q = makeQueue(path, small(c.slots, c.octets));
        ASSERT_NE(q, nullptr);
        auto port = ShmemPort::attach(path);
        ASSERT_NE(port, nullptr);
        for (int i = 0; i < c.fits; ++i) ASSERT_EQ(put(*port, pattern(c.size, i)), ShmemPort::Put::kSent) << i;
        EXPECT_EQ(put(*port, pattern(c.size, 99)), ShmemPort::Put::kFull);
        // The refusal happened in the sender's port but is read from the owner's queue, so the
        // owner can see what its senders lost.
        EXPECT_EQ(q->counters().droppedBySenders, 1u);
        // The refused message left no trace: the oldest one is still at the front, and taking it
        // makes room for one more of the same size.
        EXPECT_EQ(take(*q), pattern(c.size, 0));
        EXPECT_EQ(put(*port, pattern(c.size, 100)), ShmemPort::Put::kSent);
        // The put before filled the queue again, so this also fixes which answer wins: a message
        // that could never fit is reported as kTooLarge, not as kFull, which would invite the
        // sender to try again.
        EXPECT_EQ(put(*port, pattern(2000, 0)), ShmemPort::Put::kTooLarge) << "larger than the largest message";
    }
}

// With a single slot the second message cannot be stored until the first is taken about 20 ms
// later. A put that did not wait would return kFull here; the 2 seconds are only an upper bound
// that a working queue does not come near.
TEST(ShmemQueue, ASenderWaitingForRoomGoesOnOnceTheOwnerTakes) {
    const std::string path = testPath("room");
    auto q = makeQueue(path, small(1, 4096));
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(put(*port, "first"), ShmemPort::Put::kSent);
    std::thread owner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(take(*q), "first");
    });
    const std::string second = "second";
    const iovec one{const_cast<char *>(second.data()), second.size()};
    EXPECT_EQ(port->put(&one, 1, 2'000'000'000), ShmemPort::Put::kSent);
    owner.join();
    EXPECT_EQ(take(*q), "second");
}

// A receiver that keeps taking is slow, not gone: its sender waits for
// room past the patience it gives a receiver that takes nothing, here
// until three messages went (a tenth of a second apart) to make room for
// a larger one.
TEST(ShmemQueue, ASenderWaitsForAReceiverThatKeepsTaking) {
    // Eight messages of 500 octets fill 4000 of the 4096, so 1024 more cannot fit. Three takes 100
    // ms apart make the room after about 300 ms, longer than the 200 ms given to put(). It
    // succeeds only if each take starts the sender's patience anew; a single deadline of 200 ms
    // would end in kFull.
    const std::string path = testPath("taking");
    auto q = makeQueue(path, small(16, 4096));
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(put(*port, pattern(500, i)), ShmemPort::Put::kSent) << i;
    std::thread owner([&] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(take(*q), pattern(500, i));
        }
    });
    const std::string large = pattern(1024, 9);
    const iovec one{const_cast<char *>(large.data()), large.size()};
    EXPECT_EQ(port->put(&one, 1, 200'000'000), ShmemPort::Put::kSent);
    owner.join();
    // Order holds across the wait: the five messages stored earlier come out before the large one,
    // and a put that waited and then succeeded is not counted as a drop.
    for (int i = 3; i < 8; ++i) EXPECT_EQ(take(*q), pattern(500, i)) << i;
    EXPECT_EQ(take(*q), large);
    EXPECT_EQ(q->counters().droppedBySenders, 0u);
}

// The receive thread parses a message where it lies: its room is not
// given to the senders until the owner is done with it.
TEST(ShmemQueue, AMessageReadInPlaceKeepsItsRoomUntilTheOwnerIsDone) {
    // The single slot makes the held room visible: as long as the peeked message is not done,
    // there is nowhere to put a second one.
    const std::string path = testPath("inplace");
    auto q = makeQueue(path, small(1, 4096));
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(put(*port, "first"), ShmemPort::Put::kSent);
    const uint8_t *message = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(q->peek(&message, &length), ShmemQueue::Take::kMessage);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(message), length), "first");
    const uint8_t *again = nullptr;
    // peek() does not move on by itself. A second call gives the same address, and only done()
    // steps past the message.
    ASSERT_EQ(q->peek(&again, &length), ShmemQueue::Take::kMessage);
    EXPECT_EQ(again, message) << "the same message until done";
    EXPECT_EQ(put(*port, "second"), ShmemPort::Put::kFull);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(message), length), "first") << "not written over";
    // From here on the room belongs to the senders again, so the pointer from peek() must not be
    // read after this call; the next put may write there.
    q->done();
    EXPECT_EQ(put(*port, "second"), ShmemPort::Put::kSent);
    EXPECT_EQ(take(*q), "second");
}

// Every page of a queue is made with it: messages going through the ring
// for the first time fault none in.
TEST(ShmemQueue, AQueuesPagesAreAllThereFromTheStart) {
    // Checks the pages before any message is sent, since a put would itself touch pages and hide
    // missing ones. With pages of 4096 octets the data ring of 1 MiB alone covers 256 of them.
    const std::string path = testPath("pages");
    const zuv::netio::ShmemQueueSettings settings = small(64, 1u << 20);
    auto q = makeQueue(path, settings);
    ASSERT_NE(q, nullptr);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The header, the slot table and the data ring together. The page count below is rounded up,
    // so a last page that is only partly used is checked too.
    const size_t size =
        sizeof(zuv::netio::ShmemSegmentLayout) + settings.slotCount * sizeof(zuv::netio::ShmemSlot) + settings.dataSize;
    std::vector<unsigned char> resident((size + page - 1) / page);
    // mincore() needs an address on a page boundary and fills one byte per page, whose lowest bit
    // tells whether the page is in memory; the other bits have to be masked off.
    ASSERT_EQ(mincore(q->layout(), size, resident.data()), 0);
    size_t missing = 0;
    for (unsigned char r : resident) missing += (r & 1) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << resident.size() << " pages";
}

// The time limits are chosen so that a lost wake shows: wait() may sleep for 10 seconds but the
// whole exchange must finish within 5. An owner that woke only because its wait ran out would fail
// the time check even though it then found the message.
TEST(ShmemQueue, TheOwnerSleepsUntilASenderWakesIt) {
    const std::string path = testPath("wake");
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    std::atomic<bool> woke{false};
    std::thread owner([&] {
        const auto start = std::chrono::steady_clock::now();
        std::string got;
        // wait() may return without a message being there, so the owner takes after each return
        // and goes back to waiting while it got nothing.
        while (got.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            q->wait(10'000'000'000);
            got = take(*q);
        }
        EXPECT_EQ(got, "hello");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        woke = true;
    });
    // Gives the owner time to fall asleep first. Without this pause the message could be there
    // before wait() is called, and no wake would be tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(woke.load());
    ASSERT_EQ(put(*port, "hello"), ShmemPort::Put::kSent);
    owner.join();
    EXPECT_TRUE(woke.load());
}

// No thread sleeps here: the sleeping flag is set by hand, and a change of wakeWord stands for a
// wake. Of the five cases only a sleeping owner with no lookers is woken, because a looker will
// find the message itself and a wake would be wasted.
TEST(ShmemQueue, ASenderWakesItsOwnerOnlyWhenItSleepsAndNobodyLooks) {
    const std::string path = testPath("lookers");
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    struct Case {
        bool sleeping;
        int lookers;
        bool woken;
    };
    const Case cases[] = {{false, 0, false}, {true, 0, true}, {true, 1, false}, {true, 2, false}, {false, 1, false}};
    for (const Case &c : cases) {
        q->layout()->sleeping.store(c.sleeping ? 1 : 0);
        for (int i = 0; i < c.lookers; ++i) q->beginLooking();
        // Read after the lookers have entered and just before the put, so that a change can come
        // only from the put.
        const uint32_t before = q->layout()->wakeWord.load();
        ASSERT_EQ(put(*port, "m"), ShmemPort::Put::kSent);
        EXPECT_EQ(q->layout()->wakeWord.load() != before, c.woken) << c.sleeping << " " << c.lookers;
        EXPECT_EQ(take(*q), "m");
        for (int i = 0; i < c.lookers; ++i) q->endLooking();
        EXPECT_EQ(q->lookers(), 0u);
    }
    // The flag stays cleared for the second half, which shows that the wake by the last looker
    // depends on a message being left and not on this flag.
    q->layout()->sleeping.store(0);
    // The last looker to go wakes the owner for a message left there,
    // and only then.
    for (const bool left : {false, true}) {
        q->beginLooking();
        q->beginLooking();
        if (left) {
            ASSERT_EQ(put(*port, "left"), ShmemPort::Put::kSent);
        }
        // Read after the put, so that only the two endLooking() calls are measured. The case with
        // a message has to come second: its message stays in the queue, and would make the case
        // without one wake as well.
        const uint32_t before = q->layout()->wakeWord.load();
        q->endLooking();
        EXPECT_EQ(q->layout()->wakeWord.load(), before) << "another still looks";
        q->endLooking();
        EXPECT_EQ(q->layout()->wakeWord.load() != before, left);
    }
    EXPECT_EQ(take(*q), "left");
}

TEST(ShmemQueue, TheOwnerSleepsWhileAnotherThreadLooksEvenWithMessagesThere) {
    const std::string path = testPath("looked");
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    // The look has to begin before the message is put and before the owner waits; otherwise wait()
    // could find the message and return without ever sleeping.
    q->beginLooking();
    ASSERT_EQ(put(*port, "taken by the looker"), ShmemPort::Put::kSent);
    std::atomic<bool> woke{false};
    std::thread owner([&] {
        q->wait(10'000'000'000);
        woke = true;
    });
    // Asleep (counted) with a message there; woken once the look ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (q->counters().sleeps == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // The sleep counter proves that the owner really went to sleep, which the woke flag alone
    // cannot: it would also be false for a thread that has not started yet.
    EXPECT_EQ(q->counters().sleeps, 1u);
    EXPECT_FALSE(woke.load());
    q->endLooking();
    owner.join();
    EXPECT_TRUE(woke.load());
    // Neither the look nor the wait consumed the message; it is still there for the first take.
    EXPECT_EQ(take(*q), "taken by the looker");
}

TEST(ShmemQueue, ASegmentIsItsUsersAloneAndGoesWithItsOwner) {
    const std::string path = testPath("owner");
    {
        auto q = makeQueue(path, small());
        ASSERT_NE(q, nullptr);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, geteuid());
        ShmemQueue::Outcome outcome;
        // A second queue on the path is refused even within the same process, so ownership belongs
        // to the living queue object and not to the process.
        EXPECT_EQ(ShmemQueue::create(path, small(), &outcome), nullptr);
        EXPECT_EQ(outcome, ShmemQueue::Outcome::kTaken) << "a live owner keeps its port";
        auto port = ShmemPort::attach(path);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->current());
        // The owner goes while the port is still attached. The port has to notice this by itself:
        // otherwise it would go on writing messages into a segment that no owner reads.
        q.reset();
        EXPECT_FALSE(exists(path)) << "removed with its owner";
        EXPECT_FALSE(port->current());
        EXPECT_EQ(put(*port, "late"), ShmemPort::Put::kClosed);
    }
    // The names of two users differ; a segment that others may open, or
    // that is not this user's, is never written into.
    EXPECT_NE(zuv::netio::shmemSegmentPath(0x400000 + 7411).find("-u" + std::to_string(geteuid()) + "-"),
              std::string::npos);
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    // Each refusal changes one thing and is undone before the next, and the attach at the end
    // succeeds. So the mode alone, and then the user alone, must be what attach() objected to.
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    EXPECT_EQ(ShmemPort::attach(path), nullptr) << "readable by the group";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Only root may give a file to another user, so this part is left out for everyone else.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
        EXPECT_EQ(ShmemPort::attach(path), nullptr) << "another user's";
        ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    }
    EXPECT_NE(ShmemPort::attach(path), nullptr);
}

TEST(ShmemQueue, AProcessThatEndsWithoutDeletingItsQueueLeavesNoSegment) {
    const std::string path = testPath("ended");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Never deleted: the process ends with it.
        ShmemQueue::Outcome outcome;
        // release() gives up the pointer without deleting the queue, so no destructor of the
        // unique_ptr can remove the segment.
        ShmemQueue *leaked = ShmemQueue::create(path, small(), &outcome).release();
        // std::exit() runs the handlers registered for the end of a process, while _exit() would
        // skip them. The exit status carries whether the segment existed just before, without
        // which its absence afterwards would prove nothing.
        std::exit(leaked != nullptr && exists(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the segment was made";
    EXPECT_FALSE(exists(path));
}

TEST(ShmemQueue, AnotherUsersParticipantNeverSharesASegment) {
    if (geteuid() != 0) GTEST_SKIP() << "switching user needs root";
    // Uses the real naming function instead of testPath(), because the test is about the name
    // depending on the user.
    const std::string path = zuv::netio::shmemSegmentPath(0x400000 + 64000);
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user: the same port names another segment, and ours
        // cannot be opened.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        const std::string own = zuv::netio::shmemSegmentPath(0x400000 + 64000);
        ShmemQueue::Outcome outcome;
        auto other = ShmemQueue::create(own, small(), &outcome);
        // One letter per finding: 'd' for a different name, 'c' for its own queue created, 'r' for
        // our segment refused. Any other letter in the parent's comparison with "dcr" tells which
        // of the three failed.
        const char result[3] = {char(own != path ? 'd' : 's'), char(other != nullptr ? 'c' : 'n'),
                                char(ShmemPort::attach(path) == nullptr ? 'r' : 'a')};
        // _exit() runs no destructors, so the child's own segment has to be removed by hand. For
        // the same reason the child's copy of q is never destroyed and cannot remove the parent's
        // segment.
        other.reset();
        (void)!write(fds[1], result, 3);
        _exit(0);
    }
    // With the parent's writing end closed, a child that ends early makes the read return 0 octets
    // instead of blocking forever.
    close(fds[1]);
    char result[4] = {};
    EXPECT_EQ(read(fds[0], result, 3), 3);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_STREQ(result, "dcr") << "another name, its own segment, ours refused";
    EXPECT_TRUE(q != nullptr && exists(path));
}

// A child process that makes the queue and is killed holding it.
pid_t ownerKilledWithSegment(const std::string &path) {
    // The pipe tells the parent when the segment is made, so that the kill cannot come too early.
    // SIGKILL cannot be caught, which leaves the child no chance to clean up. The result is the
    // child's pid, or -1 when it could not make the queue.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        ShmemQueue::Outcome outcome;
        auto q = ShmemQueue::create(path, small(), &outcome);
        (void)!write(fds[1], q != nullptr ? "y" : "n", 1);
        pause();
        _exit(0);
    }
    close(fds[1]);
    char c = 0;
    (void)!read(fds[0], &c, 1);
    close(fds[0]);
    kill(child, SIGKILL);
    // Waits until the child is really gone, so that callers start with a dead owner and not a
    // dying one.
    waitpid(child, nullptr, 0);
    return c == 'y' ? child : -1;
}

TEST(ShmemQueue, ADeadOwnersSegmentIsReclaimedByTheNextOwner) {
    const std::string path = testPath("stale");
    ASSERT_GT(ownerKilledWithSegment(path), 0);
    ASSERT_TRUE(exists(path)) << "a killed owner cannot remove it";
    // The file is still there with the right user and mode, so it is the missing owner that makes
    // attach() refuse it.
    EXPECT_EQ(ShmemPort::attach(path), nullptr) << "nobody reads a dead owner's queue";
    const auto start = std::chrono::steady_clock::now();
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(put(*port, "new owner"), ShmemPort::Put::kSent);
    EXPECT_EQ(take(*q), "new owner");
}

TEST(ShmemQueue, ADeadOwnersLockIsWaitedForALiveOnesIsNot) {
    const std::string path = testPath("lingering");
    ASSERT_GT(ownerKilledWithSegment(path), 0);
    // The system may release a dead owner's lock a moment after it died:
    // here another opening of its segment holds the lock that moment.
    const int lingering = open(path.c_str(), O_RDWR);
    ASSERT_GE(lingering, 0);
    // Taken without blocking, so the test fails at once rather than hanging if the lock is still
    // held. While this opening keeps it, the segment looks locked although its owner is dead.
    ASSERT_EQ(flock(lingering, LOCK_EX | LOCK_NB), 0);
    std::thread release([lingering] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Closing the only descriptor of this opening releases its lock, about 50 ms after
        // makeQueue() began to meet it.
        close(lingering);
    });
    auto q = makeQueue(path, small());
    release.join();
    ASSERT_NE(q, nullptr) << "the next owner waits for the dead owner's lock and reclaims the segment";
    // A live owner's segment is refused at once.
    const auto start = std::chrono::steady_clock::now();
    ShmemQueue::Outcome outcome;
    EXPECT_EQ(ShmemQueue::create(path, small(), &outcome), nullptr);
    EXPECT_EQ(outcome, ShmemQueue::Outcome::kTaken);
    // Both cases meet a held lock, yet the answers differ: the dead owner's is waited for beyond
    // 50 ms, the live owner's gives kTaken in under 100 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// The child leaves two things behind: a mutex whose holder no longer exists, and a writeOffset
// moved by 64 octets with no matching step of writeSeq. The next sender has to take over the lock
// and find a usable write position.
TEST(ShmemQueue, ASenderKilledWhileReservingLeavesTheQueueWorking) {
    const std::string path = testPath("killed-lock");
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto port = ShmemPort::attach(path);
        if (port == nullptr) _exit(1);
        // Dies holding the reservation lock, half way through a
        // reservation.
        auto *l = static_cast<zuv::netio::ShmemSegmentLayout *>(mmap(nullptr, sizeof(zuv::netio::ShmemSegmentLayout),
                                                                     PROT_READ | PROT_WRITE, MAP_SHARED,
                                                                     open(path.c_str(), O_RDWR), 0));
        pthread_mutex_lock(&l->mutex);
        l->writeOffset.store(l->writeOffset.load() + 64);
        // Ends the process without unlocking; the mutex stays held in the shared memory, which
        // outlives the child.
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(put(*port, "after"), ShmemPort::Put::kSent);
    EXPECT_EQ(take(*q), "after");
    // A second round shows that the lock was released properly after the takeover and not just
    // obtained once.
    EXPECT_EQ(put(*port, "and after"), ShmemPort::Put::kSent);
    EXPECT_EQ(take(*q), "and after");
}

TEST(ShmemQueue, AWriterThatNeverFinishesIsDroppedAfterTheLongestWriterDuration) {
    const std::string path = testPath("abandoned");
    auto q = makeQueue(path, small());
    ASSERT_NE(q, nullptr);
    auto port = ShmemPort::attach(path);
    ASSERT_NE(port, nullptr);
    // A reservation as a sender killed while copying leaves it.
    zuv::netio::ShmemSegmentLayout *l = q->layout();
    // The first slot, since a new queue starts at sequence number 0. The stores below build a
    // message of 10 octets still being written, with writeOffset at 16 past its data and writeSeq
    // at 1, so that the next put takes the place behind it.
    zuv::netio::ShmemSlot &slot = zuv::netio::shmemSlotsOf(l)[0];
    slot.offset.store(0);
    slot.length.store(10);
    slot.reservedNs.store(zuv::netio::shmemMonotonicNs());
    slot.state.store(zuv::netio::shmemSlotState(0, zuv::netio::kSlotWriting));
    l->writeOffset.store(16);
    l->writeSeq.store(1);
    ASSERT_EQ(put(*port, "behind it"), ShmemPort::Put::kSent);
    ShmemQueue::Take t;
    EXPECT_EQ(take(*q, &t), "");
    // The message behind is complete but is not handed out early: order matters more than speed,
    // so the owner holds back until the writer finishes or its 50 ms since reservedNs are over.
    EXPECT_EQ(t, ShmemQueue::Take::kPending) << "a writer is given its time";
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(take(*q, &t), "");
    EXPECT_EQ(t, ShmemQueue::Take::kDropped);
    EXPECT_EQ(q->counters().droppedAbandoned, 1u);
    // The drop used up one take of its own; the finished message comes with the next.
    EXPECT_EQ(take(*q), "behind it");
}

// Each case puts a proper message and then spoils one field of the segment, as any process that
// may write to it could. The owner has to check every value it reads there before using it as an
// offset or a length.
TEST(ShmemQueue, WhatDoesNotCheckOutIsDroppedAndCounted) {
    using Layout = zuv::netio::ShmemSegmentLayout;
    struct Case {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(Layout *l);
    };
    const Case cases[] = {
        {"a length past the queue", [](Layout *l) { zuv::netio::shmemSlotsOf(l)[0].length.store(1u << 30); }},
        {"a length past the largest message", [](Layout *l) { zuv::netio::shmemSlotsOf(l)[0].length.store(2000); }},
        {"an offset behind what was read", [](Layout *l) { zuv::netio::shmemSlotsOf(l)[0].offset.store(~0ull); }},
        {"a slot of another sequence number",
         [](Layout *l) {
             // The state holds the sequence number next to the phase. Slot 0 is expected to carry
             // number 0 here, so one marked ready under 77 is not taken for the current message.
             zuv::netio::shmemSlotsOf(l)[0].state.store(zuv::netio::shmemSlotState(77, zuv::netio::kSlotReady));
         }},
        {"more messages than slots", [](Layout *l) { l->writeSeq.store(1000); }},
        {"a sequence number that went back", [](Layout *l) { l->writeSeq.store(~0ull); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath("spoiled");
        auto q = makeQueue(path, small());
        ASSERT_NE(q, nullptr);
        auto port = ShmemPort::attach(path);
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(put(*port, "spoiled"), ShmemPort::Put::kSent);
        c.spoil(q->layout());
        ShmemQueue::Take t;
        EXPECT_EQ(take(*q, &t), "");
        EXPECT_EQ(t, ShmemQueue::Take::kDropped);
        EXPECT_GE(q->counters().droppedMalformed, 1u);
        // The queue goes on: later messages arrive.
        ASSERT_EQ(put(*port, "next"), ShmemPort::Put::kSent);
        std::string got;
        // Up to three takes, because the recovery may need further takes before it reaches the new
        // message.
        for (int i = 0; i < 3 && got.empty(); ++i) got = take(*q);
        EXPECT_EQ(got, "next");
    }
}

TEST(ShmemQueue, ASegmentWithAForeignHeaderIsNeverAttached) {
    const std::string path = testPath("foreign");
    struct Case {
        const char *name;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"another magic", offsetof(zuv::netio::ShmemSegmentLayout, magic), 0x12345678},
        {"another version", offsetof(zuv::netio::ShmemSegmentLayout, version), 99},
        {"more slots than the file holds", offsetof(zuv::netio::ShmemSegmentLayout, slotCount), 1u << 20},
        {"more octets than the file holds", offsetof(zuv::netio::ShmemSegmentLayout, dataSize), 1u << 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto q = makeQueue(path, small());
        ASSERT_NE(q, nullptr);
        // Overwrites one header field of a segment that otherwise has a live owner, the right user
        // and the right mode, so only the header can cause the refusal. Every field in the table
        // has to be 4 octets wide for this copy.
        std::memcpy(reinterpret_cast<uint8_t *>(q->layout()) + c.offset, &c.value, 4);
        EXPECT_EQ(ShmemPort::attach(path), nullptr);
    }
}

}  // namespace
