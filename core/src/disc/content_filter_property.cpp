// Encoding and decoding a reader's content-filter property in its
// discovery data: four strings, a count and as many parameter strings.
#include "disc/content_filter_property.h"

namespace zuv::disc {

namespace {

// A CDR string's octets, its length word and its alignment at most.
size_t stringOctets(const std::string &s) { return 4 + s.size() + 1 + 3; }

// The most parameters a value can hold: each takes at least five octets.
constexpr size_t kSmallestString = 5;

}  // namespace

void putContentFilterProperty(mig::ParameterListWriter &w, const ContentFilterProperty &p) {
    size_t size = stringOctets(p.filteredTopicName) + stringOctets(p.relatedTopicName) + stringOctets(p.className) +
                  stringOctets(p.expression) + 4;
    for (const std::string &parameter : p.parameters) size += stringOctets(parameter);
    if (size > 0xfff0) return;
    w.open(mig::kPidContentFilterProperty);
    w.string(p.filteredTopicName);
    w.string(p.relatedTopicName);
    w.string(p.className);
    w.string(p.expression);
    w.u32(uint32_t(p.parameters.size()));
    for (const std::string &parameter : p.parameters) w.string(parameter);
    w.close();
}

bool readContentFilterProperty(const mig::Parameter &q, bool little, ContentFilterProperty *out) {
    mig::ValueReader r(q.value, q.length, little);
    ContentFilterProperty p;
    uint32_t count = 0;
    if (!r.string(&p.filteredTopicName) || !r.string(&p.relatedTopicName) || !r.string(&p.className) ||
        !r.string(&p.expression) || !r.u32(&count) || count > r.remaining() / kSmallestString) {
        return false;
    }
    if (p.className.empty() || p.expression.empty()) return false;
    p.parameters.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string parameter;
        if (!r.string(&parameter)) return false;
        p.parameters.push_back(std::move(parameter));
    }
    *out = std::move(p);
    return true;
}

}  // namespace zuv::disc
