// The participant's session on the wire: receiving and handing on,
// sending, and the timer thread.
#include "rtps/session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "netio/capture_manager.h"
#include "netio/datagram_io.h"
#include "qolvcore/netio.h"
#include "qolvcore/osapi_thread.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"

namespace zuv::rtps {

namespace {

// The readers a receive thread delivered to since it last announced
// deliveries: a burst of datagrams wakes each reader's takers once.
thread_local std::vector<std::pair<uint32_t, WireReader *>> tDelivering;

// Under test (QOLV_TEST set), QOLV_TEST_DATAGRAM_LOSS_PERCENT makes the
// transports drop that share of the datagrams received, as a lossy network
// would, for processes a test starts without a drop option of their own.
void applyTestLoss() {
    // Both variables must be set. The percentage is clamped, so 5 becomes a share of 0.05 and 150
    // a share of 1.0; text that is no number reads as 0 and leaves the transports alone.
    const char *testing = std::getenv("QOLV_TEST");
    const char *loss = std::getenv("QOLV_TEST_DATAGRAM_LOSS_PERCENT");
    if (testing == nullptr || loss == nullptr) return;
    const int percent = std::clamp(std::atoi(loss), 0, 100);
    if (percent > 0) ZUVNetio_setReceiveDropShare(percent / 100.0, uint64_t(steadyNanoseconds()));
}
// One count for all sessions of the process, read by droppedDirectedSamples. Relaxed order is
// enough, as no other data is published through it.
std::atomic<uint64_t> gDroppedDirected{0};

// Under test, QOLV_TEST_TAMPER_PROTECTED_PERCENT makes a secure session
// flip one bit in about that share of the protected messages it sends and
// receives (every so many of them), as a network that damages datagrams
// would: the receiver must drop them and the senders repair.
uint32_t testTamperPeriod() {
    const char *testing = std::getenv("QOLV_TEST");
    const char *share = std::getenv("QOLV_TEST_TAMPER_PROTECTED_PERCENT");
    if (testing == nullptr || share == nullptr) return 0;
    const int percent = std::clamp(std::atoi(share), 0, 100);
    // A period rather than a share: 25 gives 4, so one protected message in four is damaged. 0
    // means no damage, and the users of the period test for it before they divide by it.
    return percent > 0 ? uint32_t(100 / percent) : 0;
}

// Flips a bit in the middle of the message: inside what protection covers.
void tamper(uint8_t *message, size_t length) {
    // With the 20-octet RTPS header and 120 octets in all, the octet at 20 + 50 = 70 is hit. A
    // message that is no more than a header is left alone.
    if (length > mig::kHeaderSize) message[mig::kHeaderSize + (length - mig::kHeaderSize) / 2] ^= 0x10;
}

// Under test, QOLV_TEST_TAMPER_RECEIVER_MAC_PERCENT makes a secure session
// damage the last receiver MAC of about that share of the messages with
// receiver MACs it sends and receives: the common MAC still holds, and
// the receiver the MAC was made for must drop the message.
uint32_t testReceiverMacTamperPeriod() {
    const char *testing = std::getenv("QOLV_TEST");
    const char *share = std::getenv("QOLV_TEST_TAMPER_RECEIVER_MAC_PERCENT");
    if (testing == nullptr || share == nullptr) return 0;
    const int percent = std::clamp(std::atoi(share), 0, 100);
    return percent > 0 ? uint32_t(100 / percent) : 0;
}

// The last octet of the last receiver MAC in the message's last postfix
// (SEC_POSTFIX or SRTPS_POSTFIX: the common MAC, a big-endian count, then
// the key id and MAC of each receiver), or 0 when it carries none.
size_t lastReceiverMacOctet(const uint8_t *message, size_t length) {
    constexpr uint8_t kSecPostfix = 0x32;
    constexpr uint8_t kSrtpsPostfix = 0x34;
    size_t postfix = 0;
    size_t body = 0;
    // Walks the submessages: id, flags and a two-octet length, then the body. Each postfix found
    // overwrites the one before, so the last one counts.
    for (size_t at = mig::kHeaderSize; at + 4 <= length;) {
        const bool little = (message[at + 1] & 0x01) != 0;
        // Bit 0 of the flags gives the byte order of the length: 40 arrives as the octets 0x28
        // 0x00 when it is set, and as 0x00 0x28 when it is clear.
        const size_t n =
            little ? size_t(message[at + 2] | message[at + 3] << 8) : size_t(message[at + 3] | message[at + 2] << 8);
        // The loop condition holds here, so the subtraction cannot wrap. A length of 0, or one
        // that runs past the end, ends the search without a result even if a postfix was seen
        // before.
        if (n == 0 || n > length - at - 4) return 0;
        if (message[at] == kSecPostfix || message[at] == kSrtpsPostfix) {
            postfix = at + 4;
            body = n;
        }
        at += 4 + n;
    }
    // Also catches a message without a postfix, where body is still 0. The common MAC takes 16
    // octets and the count 4, so the count can be read only from a body of at least 20.
    if (body < 20) return 0;
    const uint8_t *count = message + postfix + 16;
    const size_t macs = size_t(count[0]) << 24 | size_t(count[1]) << 16 | size_t(count[2]) << 8 | count[3];
    // Each receiver takes 20 octets: for one receiver the body must be 40, and the answer is
    // postfix + 39. Any other size means that count and body disagree. 0 can stand for none
    // because a real answer lies beyond the header.
    if (macs == 0 || body != 20 + 20 * macs) return 0;
    return postfix + body - 1;
}

// Damages every so many of the messages with receiver MACs, counted in
// seen.
void tamperReceiverMac(uint8_t *message, size_t length, uint32_t period, std::atomic<uint32_t> &seen) {
    // A period of 0 turns this off before the search and before the modulo. Messages without a
    // receiver MAC do not advance seen, so with a period of 2 every second message that has one is
    // damaged.
    const size_t at = period != 0 ? lastReceiverMacOctet(message, length) : 0;
    if (at != 0 && seen.fetch_add(1, std::memory_order_relaxed) % period == 0) message[at] ^= 0x01;
}

}  // namespace

int64_t steadyNanoseconds() {
    // The steady clock does not jump when the wall clock is set, so due times built on it keep
    // their distance. The value is no calendar time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Session::GuidLess::operator()(const PRESGuid &a, const PRESGuid &b) const {
    // The first field that differs decides. Equal GUIDs answer false both ways round, which a
    // sorted container needs to take them for one key.
    if (a.hostId != b.hostId) return a.hostId < b.hostId;
    if (a.appId != b.appId) return a.appId < b.appId;
    if (a.instanceId != b.instanceId) return a.instanceId < b.instanceId;
    return a.objectId < b.objectId;
}

Session::Session(const SessionConfig &config) : config_(config), prefix_(mig::prefixOf(config.participant)) {}

std::shared_ptr<Session> Session::start(const SessionConfig &config) {
    if (!netio::opensSockets(config.netio)) return nullptr;
    std::shared_ptr<Session> self(new Session(config));
    applyTestLoss();
    const int32_t largest = std::max(netio::messageSizeMax(config.netio, 1), netio::messageSizeMax(config.netio, 2));
    // The larger of the limits for locator kinds 1 and 2. When neither is above 0, the value the
    // member starts with stays.
    if (largest > 0) self->messageSizeMax_ = size_t(largest);
    if (self->config_.guard != nullptr) {
        // Messages are built smaller so that their protected form still fits; sendGuarded adds the
        // same room again when it tells the guard its limit.
        self->messageSizeMax_ -= kProtectionRoom;
        self->tamperPeriod_ = testTamperPeriod();
        self->macTamperPeriod_ = testReceiverMacTamperPeriod();
    }
    self->timerFactory_ = config.eventThreads != nullptr ? config.eventThreads : ZUVOsapiThreadFactory_newDefault();
    const std::string name = config.threadPrefix + "Ev";
    // The thread gets a bare pointer, which does not keep the session alive. The destructor
    // therefore calls stop, which ends the loop before the members go.
    self->timerThread_ = ZUVOsapiThreadFactory_createThread(
        self->timerFactory_, name.c_str(), ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, ZUV_OSAPI_THREAD_OPTION_STDIO,
        ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT, nullptr, &Session::runTimers, self.get());
    if (self->timerThread_ == nullptr) {
        // A factory lent by the caller stays the caller's; one made here is deleted. timerThread_
        // is null at this point, so the stop run by the destructor leaves the factory alone.
        if (config.eventThreads == nullptr) ZUVOsapiThreadFactory_delete(self->timerFactory_);
        self->timerFactory_ = nullptr;
        return nullptr;
    }
    const netio::ReceiveRoutine routine{&Session::onDatagram, &Session::onBurstEnd, self.get()};
    // Set before the attempt, so that the stop after a failed one also calls stopReceiving.
    self->receiving_ = true;
    if (!netio::startReceiving(config.netio, routine, config.receiveThreads)) {
        self->stop();
        return nullptr;
    }
    return self;
}

Session::~Session() { stop(); }

void Session::stop() {
    // The order counts: receiving ends first, then the timer thread, and last the sends under way
    // are waited for. A later call, such as the destructor's, finds the flag and the thread
    // pointer cleared and repeats none of the teardown.
    if (receiving_) {
        netio::stopReceiving(config_.netio);
        receiving_ = false;
    }
    ZUVOsapiThread *thread = nullptr;
    {
        // The loop holds this mutex from its test of timerStop_ until it waits, so the
        // notification cannot fall between the two. The lock is let go before deleteThread,
        // because the loop needs it to see the flag and leave.
        std::lock_guard<std::mutex> lock(timerMutex_);
        timerStop_ = true;
        thread = timerThread_;
        timerThread_ = nullptr;
    }
    timerWake_.notify_all();
    if (thread != nullptr) {
        ZUVOsapiThreadFactory_deleteThread(timerFactory_, thread);
        if (config_.eventThreads == nullptr) ZUVOsapiThreadFactory_delete(timerFactory_);
        timerFactory_ = nullptr;
    }
    // Senders hold sending_ shared while they use the transport. Taking it exclusively waits for
    // them, and those that come later see stopped_ and send nothing.
    std::unique_lock<std::shared_mutex> lock(sending_);
    stopped_ = true;
}

void Session::setDiscovery(DiscoveryHooks *hooks) {
    // The session calls the hooks with this lock held shared, so once setDiscovery returns no such
    // call is still running in the former hooks. A hook must not call it itself, as its thread
    // already holds the lock.
    std::unique_lock<std::shared_mutex> lock(discoveryLock_);
    discovery_ = hooks;
}

void Session::addWriter(WireWriter *writer) {
    std::unique_lock<std::shared_mutex> lock(routing_);
    writers_[writer->entityId()] = writer;
}

void Session::removeWriter(WireWriter *writer) {
    // Acknowledgments and ticks reach a writer with routing_ held shared, so when this returns
    // none of them is still running in it.
    std::unique_lock<std::shared_mutex> lock(routing_);
    auto it = writers_.find(writer->entityId());
    // Another writer may have been added under the same entity id since; its entry must stay.
    if (it != writers_.end() && it->second == writer) writers_.erase(it);
}

void Session::addReader(WireReader *reader) {
    std::unique_lock<std::shared_mutex> lock(routing_);
    readers_[reader->entityId()] = reader;
}

void Session::removeReader(WireReader *reader) {
    std::unique_lock<std::shared_mutex> lock(routing_);
    auto it = readers_.find(reader->entityId());
    if (it != readers_.end() && it->second == reader) readers_.erase(it);
    for (auto r = routes_.begin(); r != routes_.end();) {
        // One reader may be routed from many remote writers, so all routes are searched. A route
        // left without readers is erased, and later samples of its writer are then ignored.
        std::erase(r->second, reader);
        r = r->second.empty() ? routes_.erase(r) : std::next(r);
    }
}

void Session::route(const PRESGuid &remoteWriter, WireReader *reader) {
    std::unique_lock<std::shared_mutex> lock(routing_);
    std::vector<WireReader *> &readers = routes_[remoteWriter];
    // Routing the same pair twice must leave one entry, or the reader would be given each sample
    // twice.
    if (std::find(readers.begin(), readers.end(), reader) == readers.end()) readers.push_back(reader);
}

void Session::unroute(const PRESGuid &remoteWriter, WireReader *reader) {
    std::unique_lock<std::shared_mutex> lock(routing_);
    auto it = routes_.find(remoteWriter);
    if (it == routes_.end()) return;
    std::erase(it->second, reader);
    if (it->second.empty()) routes_.erase(it);
}

bool Session::send(const PRESLocator &destination, const mig::MessageBuilder &message) {
    iovec buffers[mig::MessageBuilder::kMaxBuffers];
    const size_t count = message.gather(buffers, mig::MessageBuilder::kMaxBuffers);
    // A count of 0 is taken for a message that cannot go: the answer is false and the transport is
    // not touched.
    return count != 0 && sendGathered(destination, buffers, count);
}

size_t Session::sendAll(const PRESLocator &destination, const mig::MessageBuilder *messages, size_t count) {
    constexpr size_t kPerCall = 8;
    iovec buffers[kPerCall][mig::MessageBuilder::kMaxBuffers];
    netio::GatheredDatagram datagrams[kPerCall];
    size_t sent = 0;
    // Twenty messages go in batches of 8, 8 and 4. The result counts a leading run: if the second
    // batch stops after 3, it is 11, and the caller can go on from messages[11].
    while (sent < count) {
        const size_t batch = std::min(kPerCall, count - sent);
        for (size_t i = 0; i < batch; ++i) {
            datagrams[i].buffers = buffers[i];
            datagrams[i].count = messages[sent + i].gather(buffers[i], mig::MessageBuilder::kMaxBuffers);
            // The messages gathered before this one in the same batch have not gone out either, so
            // sent still counts just the earlier batches.
            if (datagrams[i].count == 0) return sent;  // a message that cannot go stops the rest
        }
        const size_t went = sendGatheredAll(destination, datagrams, batch);
        sent += went;
        if (went < batch) break;
    }
    return sent;
}

size_t Session::sendToEach(const PRESLocator *destinations, size_t count, const mig::MessageBuilder &message) {
    // A guarded message is sealed for each destination's participant.
    if (count == 1 || config_.guard != nullptr) {
        size_t sent = 0;
        // A failure does not stop the loop: the result is the number of destinations whose send
        // succeeded, not a leading run as in sendAll.
        for (size_t i = 0; i < count; ++i) sent += send(destinations[i], message) ? 1 : 0;
        return sent;
    }
    iovec buffers[mig::MessageBuilder::kMaxBuffers];
    const size_t pieces = message.gather(buffers, mig::MessageBuilder::kMaxBuffers);
    if (pieces == 0) return 0;
    // Held over the capture and the sending to all destinations, so stop cannot come in between
    // them.
    std::shared_lock<std::shared_mutex> lock(sending_);
    if (stopped_) return 0;
    if (config_.capture != nullptr) {
        for (size_t i = 0; i < count; ++i) {
            const netio::CaptureEnds ends{&config_.localLocator, &destinations[i]};
            netio::captureMessage(config_.capture.get(), ZUV_NETIO_CAP_TRAFFIC_OUTBOUND, ends, buffers, pieces);
        }
    }
    return netio::sendToEach(config_.netio, destinations, count, buffers, pieces);
}

bool Session::sendDatagram(const PRESLocator &destination, const uint8_t *datagram, size_t length) {
    const iovec buffer{const_cast<uint8_t *>(datagram), length};
    return length != 0 && sendGathered(destination, &buffer, 1);
}

bool Session::sendOne(const PRESLocator &destination, const iovec *buffers, size_t count) {
    // The caller holds sending_ and has tested stopped_. The capture gets the buffers as they go
    // out, so of a message the guard protected it records the protected pieces.
    if (config_.capture != nullptr) {
        const netio::CaptureEnds ends{&config_.localLocator, &destination};
        netio::captureMessage(config_.capture.get(), ZUV_NETIO_CAP_TRAFFIC_OUTBOUND, ends, buffers, count);
    }
    return netio::sendTo(config_.netio, destination, buffers, count);
}

// The guard seals outside the sending lock: it takes the security
// registry's lock, under which the security roads themselves send.
bool Session::sendGuarded(const PRESLocator &destination, const iovec *buffers, size_t count) {
    // Kept per thread, so that the room they have grown to serves the next message. The guard
    // takes a message in one run of octets, hence the copy of the scattered buffers.
    thread_local std::vector<uint8_t> whole;
    thread_local std::vector<std::vector<uint8_t>> pieces;
    whole.clear();
    for (size_t i = 0; i < count; ++i) {
        const auto *b = static_cast<const uint8_t *>(buffers[i].iov_base);
        whole.insert(whole.end(), b, b + buffers[i].iov_len);
    }
    const MessageGuard::Verdict verdict =
        config_.guard->outgoing(whole.data(), whole.size(), messageSizeMax_ + kProtectionRoom, &pieces);
    // stopped_ is tested after the sealing, not before it, since stop may have run in the
    // meantime.
    std::shared_lock<std::shared_mutex> lock(sending_);
    if (stopped_) return false;
    switch (verdict) {
        case MessageGuard::Verdict::kAsIs: return sendOne(destination, buffers, count);
        case MessageGuard::Verdict::kDropped: return false;
        case MessageGuard::Verdict::kProtected: break;
    }
    for (std::vector<uint8_t> &piece : pieces) {
        if (tamperPeriod_ != 0 && tampered_.fetch_add(1, std::memory_order_relaxed) % tamperPeriod_ == 0) {
            tamper(piece.data(), piece.size());
        }
        tamperReceiverMac(piece.data(), piece.size(), macTamperPeriod_, macTampered_);
        const iovec one{piece.data(), piece.size()};
        // The pieces go in order and a failure gives up the rest, so false can also mean that some
        // of them have gone.
        if (!sendOne(destination, &one, 1)) return false;
    }
    return true;
}

bool Session::guarded(const iovec *buffers, size_t count) const {
    // Without a guard the answer is false at once. A guard that is unsure denies leavesAsIs, and
    // the message takes the longer way through outgoing, where it may still come out as kAsIs.
    return config_.guard != nullptr && !config_.guard->leavesAsIs(buffers, count);
}

bool Session::sendGathered(const PRESLocator &destination, const iovec *buffers, size_t count) {
    if (guarded(buffers, count)) return sendGuarded(destination, buffers, count);
    std::shared_lock<std::shared_mutex> lock(sending_);
    if (stopped_) return false;
    return sendOne(destination, buffers, count);
}

size_t Session::sendGatheredAll(const PRESLocator &destination, const netio::GatheredDatagram *datagrams,
                                size_t count) {
    // Each message in the guard's form, one after the other, unless each
    // goes as it is; one that does not go ends the batch there.
    const bool anyGuarded = std::any_of(datagrams, datagrams + count,
                                        [&](const netio::GatheredDatagram &d) { return guarded(d.buffers, d.count); });
    // One guarded message takes the whole batch through sendGuarded, which keeps the order; the
    // guard is asked again for each and can let the others go as they are. If the third of five
    // fails, the answer is 2.
    if (anyGuarded) {
        for (size_t i = 0; i < count; ++i) {
            if (!sendGuarded(destination, datagrams[i].buffers, datagrams[i].count)) return i;
        }
        return count;
    }
    std::shared_lock<std::shared_mutex> lock(sending_);
    if (stopped_) return 0;
    if (config_.capture != nullptr) {
        const netio::CaptureEnds ends{&config_.localLocator, &destination};
        for (size_t i = 0; i < count; ++i) {
            netio::captureMessage(config_.capture.get(), ZUV_NETIO_CAP_TRAFFIC_OUTBOUND, ends, datagrams[i].buffers,
                                  datagrams[i].count);
        }
    }
    return netio::sendAllTo(config_.netio, destination, datagrams, count);
}

bool Session::reaches(const PRESLocator &locator) const {
    if (netio::reachesShmem(config_.netio, locator)) return true;
    // A size limit above 0 is the sign that a transport for this kind is there.
    return (locator.kind == 1 || locator.kind == 2) && netio::messageSizeMax(config_.netio, locator.kind) > 0;
}

bool Session::throughSharedMemory(const PRESLocator &locator) const {
    return netio::reachesShmem(config_.netio, locator);
}

size_t Session::messageSizeMaxTo(const PRESLocator &destination) const {
    // With a guard or a capture the general limit holds. Otherwise the larger one does: a queue
    // limit of 100000 against a general 60000 gives 100000, and a queue limit of 0 gives 60000.
    if (config_.guard != nullptr || config_.capture != nullptr) return messageSizeMax_;
    const uint32_t queue = netio::shmemMessageSizeMaxTo(config_.netio, destination);
    return queue > 0 ? std::max<size_t>(queue, messageSizeMax_) : messageSizeMax_;
}

bool Session::pickLocator(const std::vector<PRESLocator> &locators, PRESLocator *out) const {
    // A participant of this host is reached through shared memory when
    // both sides have it.
    for (const PRESLocator &l : locators) {
        // This pass covers the whole list before the next begins, so a shared memory locator wins
        // even when it is listed last. In the second pass the order of the list decides. When
        // nothing is reachable, out is left as it was.
        if (netio::reachesShmem(config_.netio, l)) {
            *out = l;
            return true;
        }
    }
    for (const PRESLocator &l : locators) {
        if (reaches(l)) {
            *out = l;
            return true;
        }
    }
    return false;
}

void Session::wake() {
    {
        // The flag outlasts the notification: set while the timer thread is busy with its ticks,
        // it makes timerLoop skip the wait and look again.
        std::lock_guard<std::mutex> lock(timerMutex_);
        woken_ = true;
    }
    timerWake_.notify_one();
}

void Session::wakeBy(int64_t dueNs) {
    // INT64_MAX stands for nothing due. Otherwise, what falls due must be in place before this
    // call, or the look it causes could miss it.
    if (dueNs == INT64_MAX) return;
    // While the timer thread looks (INT64_MIN) it may already have passed
    // what asks: it looks again rather than sleep past it.
    const int64_t due = timerDue_.load();
    // With the thread due at 900, a request for 950 needs no wake, as the look at 900 will find
    // it; one for 800 does.
    if (due == INT64_MIN || dueNs < due) wake();
}

// ---- Receiving -------------------------------------------------------------------------------

void Session::onDatagram(void *self, const PRESLocator &source, const uint8_t *buffer, uint32_t length) {
    auto *session = static_cast<Session *>(self);
    // Captured before the guard opens it, so a protected message is recorded as it came. A
    // datagram without the RTPS mark is not captured but still goes to parse.
    if (session->config_.capture != nullptr && length >= 4 && std::memcmp(buffer, "RTPS", 4) == 0) {
        PRESLocator local = session->config_.localLocator;
        // Both ends of the capture are given the kind of transport the datagram came by.
        local.kind = source.kind;
        const iovec message{const_cast<uint8_t *>(buffer), length};
        const netio::CaptureEnds ends{&source, &local};
        netio::captureMessage(session->config_.capture.get(), ZUV_NETIO_CAP_TRAFFIC_INBOUND, ends, &message, 1);
    }
    // The readers hear of what it brought at the end of the burst.
    session->parse(buffer, length);
}

// Must run on the thread that ran onDatagram for the burst, because the list of readers to tell is
// kept per thread.
void Session::onBurstEnd(void *self) { static_cast<Session *>(self)->announceDeliveries(); }

void Session::receive(const uint8_t *datagram, size_t length) {
    // A datagram handed in here has no burst end to wait for, so its readers are told at once.
    parse(datagram, length);
    announceDeliveries();
}

void Session::noteDelivering(WireReader &reader) {
    // The entity id is copied because the reader may be gone by the end of the burst:
    // announceDeliveries looks the id up before it follows the pointer. Ten samples for one reader
    // leave one entry.
    const std::pair<uint32_t, WireReader *> entry{reader.entityId(), &reader};
    if (std::find(tDelivering.begin(), tDelivering.end(), entry) == tDelivering.end()) tDelivering.push_back(entry);
}

void Session::announceDeliveries() {
    if (tDelivering.empty()) return;
    // A reader removed meanwhile is no longer in the table (nor told).
    std::shared_lock<std::shared_mutex> lock(routing_);
    for (const auto &[id, reader] : tDelivering) {
        // A match shows that the pointer is registered now, and the shared lock keeps removeReader
        // waiting until the call is over.
        if (readerOf(id) == reader) reader->announceDeliveries();
    }
    tDelivering.clear();
}

void Session::parse(const uint8_t *datagram, size_t length) {
    if (config_.guard != nullptr) {
        // datagram may point into these two until parse returns, so each receiving thread has its
        // own.
        thread_local std::vector<uint8_t> opened;
        thread_local std::vector<uint8_t> damaged;
        // The period is tested first, since the modulo needs it above 0. The damage is done to a
        // copy because the received octets are const.
        if (tamperPeriod_ != 0 && protectedWhole(datagram, length) &&
            tamperedIn_.fetch_add(1, std::memory_order_relaxed) % tamperPeriod_ == 0) {
            damaged.assign(datagram, datagram + length);
            tamper(damaged.data(), damaged.size());
            datagram = damaged.data();
        }
        if (macTamperPeriod_ != 0 && lastReceiverMacOctet(datagram, length) != 0) {
            // After the step above datagram may already point into damaged. It is then changed in
            // place, as a vector must not be assigned from its own octets.
            if (datagram != damaged.data()) damaged.assign(datagram, datagram + length);
            tamperReceiverMac(damaged.data(), damaged.size(), macTamperPeriod_, macTamperedIn_);
            datagram = damaged.data();
        }
        switch (config_.guard->incoming(datagram, length, &opened)) {
            case MessageGuard::Verdict::kAsIs: break;
            case MessageGuard::Verdict::kDropped: return;
            case MessageGuard::Verdict::kProtected:
                // From here on the opened message stands for the received one; the source prefix
                // below is read from it too.
                datagram = opened.data();
                length = opened.size();
                break;
        }
    }
    if (mig::parseMessage(datagram, length, *this, &statistics_) == mig::ParseOutcome::kNotRtps) return;
    if (length < mig::kHeaderSize) return;
    mig::GuidPrefix source;
    // Octets 8 to 19 of the RTPS header are the sender's GUID prefix. Discovery is told of the
    // sender after the parsing, when the handlers have already had the message's contents.
    std::copy(datagram + 8, datagram + 20, source.begin());
    if (source == prefix_) return;
    std::shared_lock<std::shared_mutex> lock(discoveryLock_);
    if (discovery_ != nullptr) discovery_->heardFrom(source);
}

bool Session::forUs(const mig::ReceiveContext &context) const {
    // A message without a destination is for everyone. One from this participant itself is refused
    // in either case, as multicast can bring it back.
    return (!context.hasDestination || context.destination == prefix_) && context.source != prefix_;
}

WireReader *Session::readerOf(uint32_t entityId) const {
    auto it = readers_.find(entityId);
    return it != readers_.end() ? it->second : nullptr;
}

void Session::onData(const mig::ReceiveContext &context, const mig::DataIn &data) {
    if (!forUs(context)) return;
    // Data of this writer and of the stateless one below goes to discovery before the route
    // lookup, so it needs no route for its sender.
    if (data.writerId == mig::kEntitySpdpWriter) {
        toDiscovery(context, data);
        return;
    }
    if (data.writerId == mig::kEntityStatelessWriter) {
        std::shared_lock<std::shared_mutex> lock(discoveryLock_);
        if (discovery_ != nullptr) discovery_->onStatelessData(context, data);
        return;
    }
    const PRESGuid writer = mig::guidOf(context.source, data.writerId);
    // Held through the deliveries, so removeReader returns only when no thread is left in the
    // reader. A reader must not change routes from within these calls: its thread would ask
    // exclusively for a lock it already holds shared.
    std::shared_lock<std::shared_mutex> lock(routing_);
    // A directed sample that names no reader of this participant is
    // dropped (and counted), never handed to another reader.
    if (data.directed.directed() && !namesOwnReader(data.directed)) {
        gDroppedDirected.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto it = routes_.find(writer);
    if (it == routes_.end()) return;
    for (WireReader *r : it->second) {
        // An unknown reader id addresses all readers routed from this writer; any other id picks
        // out the one that bears it.
        if (data.readerId == mig::kEntityUnknown || data.readerId == r->entityId()) {
            r->onData(context, data);
            noteDelivering(*r);
        }
    }
}

bool Session::namesOwnReader(const mig::DirectedQos &directed) const {
    // readerCount may be larger than the number of entries kept, so the loop is bounded by the
    // array's room.
    const uint32_t kept = std::min(directed.readerCount, mig::DirectedQos::kKeptReaders);
    for (uint32_t i = 0; i < kept; ++i) {
        const PRESGuid &g = directed.readers[i];
        // Both parts must fit: the prefix shows that this participant is meant, and the entity id
        // that the reader exists here now.
        if (mig::prefixOf(g) == prefix_ && readers_.count(g.objectId) != 0) return true;
    }
    return false;
}

uint64_t droppedDirectedSamples() { return gDroppedDirected.load(std::memory_order_relaxed); }

void Session::onSecureSubmessage(const mig::ReceiveContext &context, const uint8_t *octets, size_t length) {
    if (!forUs(context)) return;
    std::shared_lock<std::shared_mutex> lock(discoveryLock_);
    if (discovery_ != nullptr) discovery_->onSecureSubmessage(context, octets, length);
}

void Session::toDiscovery(const mig::ReceiveContext &context, const mig::DataIn &data) {
    std::shared_lock<std::shared_mutex> lock(discoveryLock_);
    if (discovery_ != nullptr) discovery_->onParticipantData(context, data);
}

void Session::onHeartbeat(const mig::ReceiveContext &context, const mig::HeartbeatIn &heartbeat) {
    if (!forUs(context)) return;
    const PRESGuid writer = mig::guidOf(context.source, heartbeat.writerId);
    std::shared_lock<std::shared_mutex> lock(routing_);
    auto it = routes_.find(writer);
    if (it == routes_.end()) return;
    for (WireReader *r : it->second) {
        if (heartbeat.readerId == mig::kEntityUnknown || heartbeat.readerId == r->entityId()) {
            r->onHeartbeat(context, heartbeat);
            noteDelivering(*r);
        }
    }
}

void Session::onGap(const mig::ReceiveContext &context, const mig::GapIn &gap) {
    if (!forUs(context)) return;
    const PRESGuid writer = mig::guidOf(context.source, gap.writerId);
    std::shared_lock<std::shared_mutex> lock(routing_);
    auto it = routes_.find(writer);
    if (it == routes_.end()) return;
    for (WireReader *r : it->second) {
        if (gap.readerId == mig::kEntityUnknown || gap.readerId == r->entityId()) {
            r->onGap(context, gap);
            // A gap brings no sample, but it can end the wait for a missing one and so free those
            // held behind it; hence the reader is noted here as well.
            noteDelivering(*r);
        }
    }
}

template <typename Visit>
void Session::toReaders(const mig::ReceiveContext &context, uint32_t writerId, uint32_t readerId, Visit visit) {
    if (!forUs(context)) return;
    const PRESGuid writer = mig::guidOf(context.source, writerId);
    std::shared_lock<std::shared_mutex> lock(routing_);
    auto it = routes_.find(writer);
    if (it == routes_.end()) return;
    for (WireReader *r : it->second) {
        // visit runs with routing_ held shared and so must not change routes, as in onData. Noting
        // a delivery is left to the visitor.
        if (readerId == mig::kEntityUnknown || readerId == r->entityId()) visit(*r);
    }
}

void Session::onDataFrag(const mig::ReceiveContext &context, const mig::DataFragIn &data) {
    if (data.writerId == mig::kEntitySpdpWriter) {
        // An announcement larger than a datagram: whole, it goes on as one.
        if (!forUs(context)) return;
        // whole stays empty while fragments are missing. The time comes from the same clock that
        // timerLoop reads for expire.
        const std::optional<WholeSample> whole = announcements_.add(context, data, steadyNanoseconds());
        if (whole.has_value()) toDiscovery(whole->context, whole->data);
        return;
    }
    toReaders(context, data.writerId, data.readerId, [&](WireReader &r) {
        r.onDataFrag(context, data);
        noteDelivering(r);
    });
}

void Session::onHeartbeatFrag(const mig::ReceiveContext &context, const mig::HeartbeatFragIn &heartbeat) {
    // Unlike onDataFrag this notes no delivery, as the submessage tells of fragments and brings
    // none.
    toReaders(context, heartbeat.writerId, heartbeat.readerId,
              [&](WireReader &r) { r.onHeartbeatFrag(context, heartbeat); });
}

void Session::onNackFrag(const mig::ReceiveContext &context, const mig::NackFragIn &nack) {
    // Like an acknowledgment, it names its writer's participant.
    if (!context.hasDestination || !forUs(context)) return;
    std::shared_lock<std::shared_mutex> lock(routing_);
    auto it = writers_.find(nack.writerId);
    // The entity id finds the writer among this participant's own, and context.source tells it
    // which peer asks. An id without a writer is ignored.
    if (it != writers_.end()) it->second->onNackFrag(context.source, nack);
}

void Session::onAckNack(const mig::ReceiveContext &context, const mig::AckNackIn &ackNack) {
    // An acknowledgment names its writer's participant as destination.
    if (!context.hasDestination || !forUs(context)) return;
    std::shared_lock<std::shared_mutex> lock(routing_);
    auto it = writers_.find(ackNack.writerId);
    if (it != writers_.end()) it->second->onAckNack(context.source, ackNack);
}

void Session::onLocatorPing(const mig::ReceiveContext &context, const mig::LocatorPingIn &ping) {
    // A ping names the participant it is for: one that took the port of a
    // participant gone must not answer in its place.
    if (!context.hasDestination || !forUs(context)) return;
    std::shared_lock<std::shared_mutex> lock(discoveryLock_);
    if (discovery_ != nullptr) discovery_->onLocatorPing(context, ping);
}

// ---- Timers ------------------------------------------------------------------------------------

void *Session::runTimers(void *self) {
    static_cast<Session *>(self)->timerLoop();
    return nullptr;
}

void Session::timerLoop() {
    for (;;) {
        // Stored before anything is looked at: from here until the wait, a wakeBy with a real due
        // time calls wake, so work added behind the pass is not slept past.
        timerDue_.store(INT64_MIN);
        const int64_t now = steadyNanoseconds();
        // The thread looks again after a second at the latest, even with nothing due, which also
        // keeps expire running.
        int64_t next = now + 1'000'000'000;
        announcements_.expire(now);
        {
            std::shared_lock<std::shared_mutex> lock(discoveryLock_);
            if (discovery_ != nullptr) next = std::min(next, discovery_->onTick(now));
        }
        {
            std::shared_lock<std::shared_mutex> lock(routing_);
            // Each tick answers when it next wants to run, and the earliest answer sets the wait.
            // The shared lock keeps removeWriter out while the writers tick.
            for (const auto &[id, writer] : writers_) next = std::min(next, writer->onTick(now));
        }
        std::unique_lock<std::mutex> lock(timerMutex_);
        if (timerStop_) return;
        // A wake during the pass may stand for work the pass had already gone by, so the loop goes
        // round again without waiting.
        if (!woken_) {
            // Stored with timerMutex_ held. A wakeBy that reads it and calls wake must wait for
            // the mutex, which is let go when the thread waits, so its notification is not lost.
            timerDue_.store(next);
            // The clock is read again because the ticks took time: with next 5 ms after now and 2
            // ms spent, 3 ms are left. A time already past gives 0 and not a negative wait.
            const int64_t wait = std::max<int64_t>(next - steadyNanoseconds(), 0);
            timerWake_.wait_for(lock, std::chrono::nanoseconds(wait), [this] { return timerStop_ || woken_; });
        }
        if (timerStop_) return;
        // Cleared under the lock and before the next pass, so a wake that comes during that pass
        // is kept for the test above.
        woken_ = false;
    }
}

}  // namespace zuv::rtps
