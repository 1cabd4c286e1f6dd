// A writer's filtering for readers of other processes: each matched
// remote reader that announced a content filter of a class this
// participant registered is compiled against the writer's type, and every
// data sample is evaluated for each such reader before it is sent.  The
// verdicts go to the wire, which sends the sample only where some reader
// wants it (a GAP to a reliable reader it is kept from) and tells the
// readers, in the DATA's content-filter info, which filters passed it so
// that they do not evaluate it again.  A reader whose class is unknown
// here, or whose filter does not compile, gets every sample and filters
// it itself.
//
// Everything runs under the writer's own lock.
#ifndef QOLVCORE_PRES_REMOTE_READER_FILTERS_H
#define QOLVCORE_PRES_REMOTE_READER_FILTERS_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/content_filter_property.h"
#include "pres/serialized_sample.h"
#include "pres/type_support.h"
#include "qolvcore/pres_content_filter.h"
#include "rtps/wire_types.h"

struct PRESParticipant;

namespace zuv::pres {

// The class registered with the participant under the name, kept from
// unregistering until released; false when none is.
bool acquireFilterClass(PRESParticipant *participant, const std::string &className, PRESContentFilterType *type);
void releaseFilterClass(PRESParticipant *participant, const std::string &className);

class RemoteReaderFilters {
public:
    RemoteReaderFilters() = default;
    ~RemoteReaderFilters();
    RemoteReaderFilters(const RemoteReaderFilters &) = delete;
    RemoteReaderFilters &operator=(const RemoteReaderFilters &) = delete;

    // Where classes are looked up and what they compile against (a null
    // participant or type code: the writer filters for no remote reader).
    void setContext(PRESParticipant *participant, const ZUVCdrTypeCode *typeCode, const TypeSupport &type);

    // The reader's filter as it announced it last (none: it is not
    // filtered for); compiled again when it changed.
    void follow(const PRESGuid &reader, const std::optional<disc::ContentFilterProperty> &filter);
    void forget(const PRESGuid &reader);
    bool active() const { return !readers_.empty(); }

    // The verdicts on a data sample for every reader filtered for (null
    // when there is none, or the sample is not data); filteredOut counts
    // the readers it is kept from.
    std::shared_ptr<const rtps::FilterVerdicts> decide(const SerializedSample &sample, int32_t *filteredOut);

private:
    struct Followed {
        PRESGuid reader{};
        disc::ContentFilterProperty filter;
        mig::FilterSignature signature{};
        PRESContentFilterType type{};
        void *compiled = nullptr;
    };
    bool compile(Followed &f);
    void release(Followed &f);
    enum class Verdict { kPassed, kFilteredOut, kUndecided };
    Verdict evaluate(const Followed &f, const SerializedSample &sample, const PRESFilterSampleInfo &info);

    PRESParticipant *participant_ = nullptr;
    const ZUVCdrTypeCode *typeCode_ = nullptr;
    TypeSupport type_;
    std::vector<std::unique_ptr<Followed>> readers_;
    void *scratch_ = nullptr;  // a native sample for classes that read one
};

}  // namespace zuv::pres

#endif
