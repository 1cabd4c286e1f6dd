// Write-and-take cost of the data engine per sample: one reliable writer
// and one reader of a keyed type { long id (key); sequence<octet> data; }
// with 16 B, 1 KiB and 64 KiB of data.  Pingpong writes one sample and
// takes it; batch writes 1000 samples of distinct keys and takes them all.
// The take deserializes into the caller's samples.
//
// When the comparison peer is built in (bench/peer), the same cases run
// against it and a summary prints both figures and their ratio.  The
// engine's allocations per sample are counted (operator new and the core
// heap) and must be 0.  On a shared machine run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true:
// the summary shows each case's median.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "pres/endpoint_directory.h"
#include "counting_new.h"
#include "peer_summary.h"
#include "pres/interpreted_type.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/osapi.h"

namespace {

using namespace zuv::pres;

struct Blob {
    int32_t id;
    ZUVXCdrSequence data;
};

// { long id (key); sequence<octet> data; }, final.
class BlobType {
public:
    BlobType() {
        ZUVCdrTypeCode *octet = make(ZUV_CDR_TK_OCTET);
        ZUVCdrTypeCode *seq = make(ZUV_CDR_TK_SEQUENCE);
        seq->length = ZUV_XCDR_UNBOUNDED_SIZE;
        seq->content_type = octet;
        ZUVCdrTypeCode *s = make(ZUV_CDR_TK_STRUCT | ZUV_CDR_TYPECODE_FLAG_FINAL);
        s->name = const_cast<char *>("Blob");
        members_.resize(2);
        ZUVCdrTypeCode *types[2] = {make(ZUV_CDR_TK_LONG), seq};
        const char *names[2] = {"id", "data"};
        for (int i = 0; i < 2; ++i) {
            ZUVCdrTypeCodeMember &m = members_[size_t(i)];
            std::memset(&m, 0, sizeof m);
            m.name = const_cast<char *>(names[i]);
            m.id = i;
            m.bits = -1;
            m.type = types[i];
            m.flags = i == 0 ? ZUV_CDR_MEMBER_FLAG_KEY : ZUV_CDR_MEMBER_FLAG_REQUIRED;
            m.visibility = 1;
            m.representation_count = 1;
            (void)ZUVXCdrTypeCodeAnnotations_initialize(&m.annotations);
        }
        s->member_count = 2;
        s->members = members_.data();
        type_ = std::make_unique<InterpretedType>(s, sizeof(Blob));
    }
    const TypeSupport &support() const { return type_->support(); }

private:
    ZUVCdrTypeCode *make(uint32_t kind) {
        codes_.emplace_back();
        ZUVCdrTypeCode &t = codes_.back();
        std::memset(&t, 0, sizeof t);
        t.kind = kind;
        t.default_index = -1;
        t.is_copyable = 1;
        (void)ZUVXCdrTypeCodeAnnotations_initialize(&t.annotations);
        return &t;
    }
    std::deque<ZUVCdrTypeCode> codes_;
    std::vector<ZUVCdrTypeCodeMember> members_;
    std::unique_ptr<InterpretedType> type_;
};

// One writer and one reader of the type, matched in a directory.
class EngineCase {
public:
    EngineCase(size_t size, int samples) : samples_(samples) {
        EndpointDescriptor d;
        d.topicName = "Bench";
        d.typeName = "Blob";
        d.qos.reliability = kReliable;
        // Entities have status conditions, as they do under the API.
        writerCondition_ = PRESStatusCondition_new(nullptr, nullptr);
        readerCondition_ = PRESStatusCondition_new(nullptr, nullptr);
        WriterConfig wc;
        writer_ = std::make_unique<LocalWriter>(PRESGuid{1, 1, 1, 0x102}, d, wc, type_.support(), writerCondition_);
        ReaderConfig rc;
        reader_ = std::make_unique<LocalReader>(PRESGuid{1, 1, 2, 0x107}, d, rc, type_.support(), readerCondition_);
        directory_.addWriter(writer_.get());
        directory_.addReader(reader_.get());
        in_.resize(size_t(samples));
        out_.resize(size_t(samples));
        // Every sample written shares one payload (as the peer's do).
        payload_.assign(size, 0x5a);
        for (int i = 0; i < samples; ++i) {
            in_[size_t(i)].id = i;
            in_[size_t(i)].data = ZUVXCdrSequence{payload_.data(), uint32_t(size), uint32_t(size)};
            out_[size_t(i)] = Blob{};
        }
    }
    ~EngineCase() {
        directory_.removeReader(reader_.get());
        directory_.removeWriter(writer_.get());
        reader_.reset();
        writer_.reset();
        (void)PRESStatusCondition_delete(readerCondition_);
        (void)PRESStatusCondition_delete(writerCondition_);
        for (Blob &b : out_) ZUVOsapiHeap_freeArray(b.data.buffer);
    }

    // Writes the samples, takes them; false on any failure.
    bool round() {
        for (Blob &b : in_) {
            if (writer_->write(&b, nullptr, nullptr) != ZUV_RESULT_OK) return false;
        }
        ReadRequest take;
        take.take = true;
        take.lend = false;
        take.maxSamples = samples_;
        Loan *loan = nullptr;
        if (reader_->readOrTake(take, &loan) != ZUV_RESULT_OK || loan == nullptr || loan->count() != samples_) {
            return false;
        }
        const bool ok = reader_->copyOut(loan, out_.data(), sizeof(Blob));
        reader_->finish(loan, true);
        return ok && out_.back().data.length == in_.back().data.length;
    }

private:
    BlobType type_;
    EndpointDirectory directory_;
    PRESStatusCondition *writerCondition_ = nullptr;
    PRESStatusCondition *readerCondition_ = nullptr;
    std::unique_ptr<LocalWriter> writer_;
    std::unique_ptr<LocalReader> reader_;
    std::vector<Blob> in_;
    std::vector<Blob> out_;
    std::vector<uint8_t> payload_;
    int samples_;
};

void runEngine(benchmark::State &state, int samples) {
    EngineCase c(size_t(state.range(0)), samples);
    for (int i = 0; i < 20; ++i) c.round();  // warm: pools and caches made
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!c.round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    const double perSample =
        double(qolvtest::allocationCount() - before) / double(state.iterations() * uint64_t(samples));
    state.counters["samples"] = samples;
    state.counters["allocs_per_sample"] = perSample;
    state.SetItemsProcessed(int64_t(state.iterations()) * samples);
}

void BM_Engine_PingPong(benchmark::State &state) { runEngine(state, 1); }
void BM_Engine_Batch(benchmark::State &state) { runEngine(state, 1000); }

}  // namespace

BENCHMARK(BM_Engine_PingPong)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Engine_Batch)->Arg(16)->Arg(1024)->Arg(65536);

int main(int argc, char **argv) {
    qolvbench::PeerSummaryReporter reporter("Engine", "Peer");
    return qolvbench::runWithPeerSummary(argc, argv, reporter);
}
