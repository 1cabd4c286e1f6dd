// Bounded case-blind comparison of texts (ASCII letters only, so the
// result never depends on the locale).
#include "qolvcore/text_conversion.h"

namespace {

int lower(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

}  // namespace

extern "C" int REDAString_inCompare(const char *left, const char *right, size_t n) {
    if (left == nullptr || right == nullptr) return left == right ? 0 : (left == nullptr ? -1 : 1);
    for (size_t i = 0; i < n; ++i) {
        int l = lower(left[i]), r = lower(right[i]);
        if (l != r || l == 0) return l - r;
    }
    return 0;
}
