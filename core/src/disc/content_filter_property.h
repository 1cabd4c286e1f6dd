// A content-filtered reader's filter as endpoint discovery carries it: the
// filtered topic's name, the related topic's, the filter class, the
// expression and its parameters.  A writer of another process that knows
// the class compiles it to filter for the reader before sending.  Kept
// apart from the other endpoint policies: it is the one parameter a
// reader's filter changes announce again.
#ifndef QOLVCORE_DISC_CONTENT_FILTER_PROPERTY_H
#define QOLVCORE_DISC_CONTENT_FILTER_PROPERTY_H

#include <string>
#include <vector>

#include "mig/content_filter_info.h"
#include "mig/parameter_list.h"

namespace zuv::disc {

struct ContentFilterProperty {
    std::string filteredTopicName;
    std::string relatedTopicName;
    std::string className;
    std::string expression;
    std::vector<std::string> parameters;

    bool operator==(const ContentFilterProperty &) const = default;
    // What names this filter in a DATA's content-filter info.
    mig::FilterSignature signature() const { return mig::filterSignatureOf(className, expression, parameters); }
};

// Appends the parameter; nothing when it cannot be one (longer than a
// parameter's 16-bit length allows).
void putContentFilterProperty(mig::ParameterListWriter &w, const ContentFilterProperty &property);
// False when the value does not hold together (a string or count past
// the parameter, no class or expression): the caller skips it.
bool readContentFilterProperty(const mig::Parameter &p, bool littleEndian, ContentFilterProperty *out);

}  // namespace zuv::disc

#endif
