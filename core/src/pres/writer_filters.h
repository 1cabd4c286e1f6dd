// Filtering on a writer's side for matched readers whose content filter
// class offers writer operations: the writer attaches to the class once,
// compiles each such reader's filter with the reader's GUID as its
// cookie, and asks the class once per data sample which of those readers
// the sample passes.  Each reader the class takes on (second compile flag
// 1) then gets the writer's verdict with the sample and does not evaluate
// its filter again; when the class cannot decide (a null answer), or for
// readers it did not take on, the readers evaluate their own filters.
//
// Readers publish their filter text with a generation; a reader whose
// generation moved is compiled again before the next sample.  A class is
// detached when its last reader goes (and when the writer goes), so that
// the writer never outlives the class's registration with state in it.
//
// Everything runs under the writer's own lock.
#ifndef QOLVCORE_PRES_WRITER_FILTERS_H
#define QOLVCORE_PRES_WRITER_FILTERS_H

#include <memory>
#include <vector>

#include "pres/local_reader.h"
#include "pres/serialized_sample.h"
#include "pres/type_support.h"
#include "qolvcore/pres_filter_sample_info.h"

namespace zuv::pres {

// The sample information a content filter sees.
PRESFilterSampleInfo filterSampleInfoOf(const SerializedSample &sample);

// How many GUID values a writer's filter class may keep answers for.
constexpr int32_t kWriterFilterGuidCacheCap = 256;

class WriterFilters {
public:
    // type deserializes samples for classes that read native samples;
    // maxReaders bounds the readers filtered for (-1 unlimited).
    WriterFilters(const TypeSupport &type, int32_t maxReaders);
    ~WriterFilters();
    WriterFilters(const WriterFilters &) = delete;
    WriterFilters &operator=(const WriterFilters &) = delete;

    // A reader matched: followed when it publishes a writer-capable filter.
    void readerMatched(LocalReader *reader);
    // A reader unmatched: finalized with its class.
    void readerUnmatched(LocalReader *reader);
    bool following() const { return !readers_.empty(); }
    // The matched readers' order changed: where each followed one sits.
    void locate(const std::vector<LocalReader *> &matched);
    // Per sample: the verdict of each followed reader, in senders (one per
    // matched reader, in the order locate was given).  Without readable
    // (a sample the writer cannot read, such as a protected one) every
    // followed reader is left to evaluate its own filter.
    void decide(const SerializedSample &sample, std::vector<WriterInfo> &senders, bool readable = true);

private:
    struct Attachment {
        PRESContentFilterType type{};
        void *state = nullptr;  // the class's writer filter data
        int32_t readers = 0;    // readers compiled into it
    };
    struct Followed {
        LocalReader *reader = nullptr;
        unsigned char cookie[16]{};
        uint64_t generation = 0;
        Attachment *attachment = nullptr;  // compiled into (null: not)
        bool filtered = false;             // the class filters for it
        size_t index = 0;                  // among the matched readers
    };
    struct Decision;

    void refresh(Followed &f);
    void compile(Followed &f, const ReaderFilterText &text);
    void release(Followed &f);
    Attachment *attachmentFor(const PRESContentFilterType &type);
    void detach(Attachment *a);
    int32_t compiledCount() const;
    void evaluate(Attachment &a, const SerializedSample &sample, const PRESFilterSampleInfo &info,
                  std::vector<WriterInfo> &senders);
    const void *nativeSample(const SerializedSample &sample);
    static void passed(void *context, const unsigned char *cookie, int32_t length);

    TypeSupport type_;
    int32_t maxReaders_;
    std::vector<Followed> readers_;
    std::vector<std::unique_ptr<Attachment>> attachments_;
    void *scratch_ = nullptr;  // a native sample to deserialize into
};

}  // namespace zuv::pres

#endif
