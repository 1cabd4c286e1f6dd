// The reliable exchange of one secure participant with one peer of another
// process it authenticated, over the participants' volatile-secure writer
// and reader: each message posted goes as a DATA of the writer to the
// peer's reader, followed by a HEARTBEAT, and goes again until the peer
// acknowledges it; what the peer's writer sends is taken in order, each
// message once, and acknowledged.  Every submessage is sealed before it
// leaves (the caller seals with the pair's key-exchange key and sends);
// the channel keeps only the protocol's state and is not thread-safe:
// its owner serializes the calls.
#ifndef QOLVCORE_PRES_KEY_EXCHANGE_CHANNEL_H
#define QOLVCORE_PRES_KEY_EXCHANGE_CHANNEL_H

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "mig/rtps_wire.h"

namespace zuv::pres {

struct KeyExchangeIo {
    // Seals one plain submessage (header first) of the volatile-secure
    // writer (writer true) or reader into its protected form (prefix
    // through postfix); false when it cannot.
    std::function<bool(bool writer, const std::vector<uint8_t> &plain, std::vector<uint8_t> *sealed)> seal;
    // Sends sealed submessages to the peer, in one datagram.
    std::function<void(const std::vector<uint8_t> &sealed)> send;
};

class KeyExchangeChannel {
public:
    KeyExchangeChannel(const mig::GuidPrefix &self, const mig::GuidPrefix &peer, KeyExchangeIo io);

    // A message for the peer (CDR, encapsulation first): sent now, and kept
    // until the peer acknowledges it.
    void post(std::vector<uint8_t> message);
    // Sends again what the peer has not acknowledged, with a heartbeat.
    void resend();
    // An opened submessage from the peer (header first): the messages its
    // writer delivered by it, in order and each once (a HEARTBEAT is
    // answered, an ACKNACK releases what it acknowledges and brings back
    // what it asks for; anything else changes nothing).  False when it
    // does not hold together.
    bool receive(const uint8_t *plain, size_t length, std::vector<std::vector<uint8_t>> *delivered);

    // Messages posted and not yet acknowledged.
    size_t unacknowledged() const { return kept_.size(); }
    // Messages the peer acknowledged so far.
    uint64_t acknowledged() const { return acknowledged_; }

    struct Incoming;

private:
    void sendData(const std::vector<int64_t> &sequenceNumbers);
    void acknowledge(int64_t last);
    void takeData(int64_t sn, std::vector<uint8_t> &&payload, std::vector<std::vector<uint8_t>> *delivered);
    void takeHeartbeat(int64_t first, int64_t last, std::vector<std::vector<uint8_t>> *delivered);
    void deliverAhead(std::vector<std::vector<uint8_t>> *delivered);
    void takeAckNack(const mig::SequenceNumberSet &state);
    bool sealInto(bool writer, const std::vector<uint8_t> &plain, std::vector<uint8_t> *out);

    mig::GuidPrefix self_;
    mig::GuidPrefix peer_;
    KeyExchangeIo io_;
    // Writer side.
    int64_t lastSn_ = 0;
    std::map<int64_t, std::vector<uint8_t>> kept_;
    int32_t heartbeatCount_ = 0;
    uint64_t acknowledged_ = 0;
    // Reader side: the next sequence number it delivers, and what came
    // ahead of it.
    int64_t expected_ = 1;
    std::map<int64_t, std::vector<uint8_t>> ahead_;
    int32_t ackNackCount_ = 0;
};

}  // namespace zuv::pres

#endif
