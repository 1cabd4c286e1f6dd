// A reader's content filter as the writers matching it see it: the filter
// class and the text they compile on the reader's behalf (writers of other
// processes: the property its announcement carries).  The reader
// publishes a new record whole each time its filter changes (and a null
// one when it stops filtering); writers keep the record they compiled and
// notice a change by the reader's filter generation.
#ifndef QOLVCORE_PRES_READER_FILTER_TEXT_H
#define QOLVCORE_PRES_READER_FILTER_TEXT_H

#include <string>
#include <vector>

#include "disc/content_filter_property.h"
#include "qolvcore/pres_content_filter.h"

namespace zuv::pres {

struct ReaderFilterText {
    PRESContentFilterType type{};
    std::string expression;
    std::vector<char> packedParameters;  // each string with its terminator, back to back
    int32_t parameterCount = 0;
    const ZUVCdrTypeCode *typeCode = nullptr;  // the related topic's, alive while the reader is
    // The filter as discovery announces it to other processes, and the
    // signature their writers name it by in what they send.
    disc::ContentFilterProperty property;
    mig::FilterSignature signature{};

    // The class offers every operation a filtering writer calls.
    bool writerCapable() const {
        return type.writerAttach != nullptr && type.writerDetach != nullptr && type.writerCompile != nullptr &&
               type.writerEvaluate != nullptr && type.writerFinalize != nullptr && type.writerReturnLoan != nullptr;
    }
};

}  // namespace zuv::pres

#endif
