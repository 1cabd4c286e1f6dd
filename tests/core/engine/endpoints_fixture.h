// Writers and readers in a directory of their own, made and torn down the
// way a participant does.
#ifndef QOLV_TESTS_ENGINE_ENDPOINTS_FIXTURE_H
#define QOLV_TESTS_ENGINE_ENDPOINTS_FIXTURE_H

#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "pres/endpoint_directory.h"

namespace enginetest {

// Builds the descriptor the tests start from: topic "Square", type "Keyed", reliable and volatile.
// Two of them with default arguments match each other, so a test passes only the setting whose
// effect it checks. An empty partition list puts the endpoint in the default partition.
inline EndpointDescriptor topicDescriptor(int32_t reliability = kReliable, int32_t durability = kVolatile,
                                          std::vector<std::string> partitions = {}) {
    EndpointDescriptor d;
    d.topicName = "Square";
    d.typeName = "Keyed";
    d.qos.reliability = reliability;
    d.qos.durability = durability;
    d.partitions = std::move(partitions);
    return d;
}

inline ReaderConfig readerKeepAll(int32_t maxSamples = kUnlimited) {
    ReaderConfig c;
    c.cache.historyKind = kKeepAll;
    c.cache.maxSamples = maxSamples;
    return c;
}

// Owns the endpoints it creates, while the directory and the tests work with raw pointers to them.
// Such a pointer stays valid until deleteWriter, deleteReader or the destructor frees the
// endpoint.
class Endpoints {
public:
    explicit Endpoints(const KeyedType &type) : type_(type) {}
    // Takes each endpoint out of the directory while it is still alive. The vectors are declared
    // after the directory, so they are destroyed before it, and by then the directory has been
    // told to drop their pointers.
    ~Endpoints() {
        for (auto &r : readers_) directory.removeReader(r.get());
        for (auto &w : writers_) {
            w->unregisterAll();
            directory.removeWriter(w.get());
        }
    }

    LocalWriter *writer(const EndpointDescriptor &d = topicDescriptor(), WriterConfig config = WriterConfig{},
                        PRESStatusCondition *condition = nullptr) {
        // Growing the vector moves only the unique_ptr, so pointers handed out earlier stay good.
        writers_.push_back(std::make_unique<LocalWriter>(nextGuid(0x102), d, config, type_.support(), condition));
        directory.addWriter(writers_.back().get());
        return writers_.back().get();
    }
    LocalReader *reader(const EndpointDescriptor &d = topicDescriptor(), const ReaderConfig &config = ReaderConfig{},
                        PRESStatusCondition *condition = nullptr) {
        readers_.push_back(std::make_unique<LocalReader>(nextGuid(0x107), d, config, type_.support(), condition));
        directory.addReader(readers_.back().get());
        return readers_.back().get();
    }
    // Deletes a writer as a participant does: unregister, unmatch, free.
    void deleteWriter(LocalWriter *w) {
        w->unregisterAll();
        directory.removeWriter(w);
        for (auto it = writers_.begin(); it != writers_.end(); ++it) {
            if (it->get() == w) {
                // Erasing frees the writer and invalidates the iterator, so the loop must end
                // here.
                writers_.erase(it);
                return;
            }
        }
    }
    void deleteReader(LocalReader *r) {
        directory.removeReader(r);
        for (auto it = readers_.begin(); it != readers_.end(); ++it) {
            if (it->get() == r) {
                readers_.erase(it);
                return;
            }
        }
    }

    EndpointDirectory directory;

private:
    PRESGuid nextGuid(uint32_t kind) { return PRESGuid{0x0a0b0c0d, 1, 1, (++count_ << 8) | kind}; }
    // Held by reference, so the KeyedType must outlive this object.
    const KeyedType &type_;
    uint32_t count_ = 0;
    std::vector<std::unique_ptr<LocalWriter>> writers_;
    std::vector<std::unique_ptr<LocalReader>> readers_;
};

// Takes everything by copy.
inline std::vector<Got> takeAll(LocalReader &reader, int32_t max = kUnlimited) {
    ReadRequest r;
    r.take = true;
    r.lend = false;
    r.maxSamples = max;
    Loan *loan = nullptr;
    std::vector<Got> out;
    EXPECT_EQ(reader.readOrTake(r, &loan), ZUV_RESULT_OK);
    // Nothing to take leaves the loan null, which gives an empty list.
    if (loan == nullptr) return out;
    std::vector<Keyed> values(size_t(loan->count()), Keyed{-1, -1});
    EXPECT_TRUE(reader.copyOut(loan, values.data(), sizeof(Keyed)));
    // The infos belong to the loan, so they are copied out before finish ends it.
    for (int32_t i = 0; i < loan->count(); ++i) out.push_back({values[size_t(i)], *loan->infos()[i]});
    reader.finish(loan, true);
    return out;
}

// Returns the writer's result code unchecked, for the caller to compare.
inline int write(LocalWriter &w, int32_t id, int32_t value) {
    Keyed k{id, value};
    return w.write(&k, nullptr, nullptr);
}

}  // namespace enginetest

#endif
