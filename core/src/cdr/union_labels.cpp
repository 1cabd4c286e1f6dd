// Union cases are told apart by their labels: a label that two cases share
// would make a value set through the second case read back as the first.
// The type-code factory, the XML type loader and the type-object reader all
// refuse such a union through the search here.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "qolvcore/cdr_union_labels.h"
#include "qolvcore/cdr_typecode.h"

namespace {

// Finds two union cases that carry the same label and words the message that reports them. The
// search takes two parallel arrays, where entry k holds a label and the index of its case, and
// sorts copies tagged with their position, so its results index the caller's arrays. The type-code
// variant flattens a union's members into such arrays, runs that search and maps the two positions
// back to a label and two member indexes.
struct LabelOfCase {
    int32_t label;
    uint32_t caseIndex;
    uint32_t position;
};

}  // namespace

ZUVBoolean ZUVCdrUnionLabels_findShared(const int32_t *labels, const uint32_t *cases, uint32_t count, uint32_t *first,
                                        uint32_t *second) {
    if (count < 2 || labels == nullptr || cases == nullptr) return ZUV_FALSE;
    std::vector<LabelOfCase> sorted(count);
    for (uint32_t k = 0; k < count; ++k) sorted[k] = LabelOfCase{labels[k], cases[k], k};
    std::sort(sorted.begin(), sorted.end(), [](const LabelOfCase &a, const LabelOfCase &b) {
        // Ties are broken by position, so equal labels stay in input order and the earliest one is
        // reported as the first.
        return a.label != b.label ? a.label < b.label : a.position < b.position;
    });
    for (uint32_t k = 1; k < count; ++k) {
        // Within a run of one label, the first entry of another case.
        uint32_t runStart = k - 1;
        // For labels {5, 7, 5} of cases {0, 1, 2} the sorted positions are 0, 2, 1; the two fives
        // belong to cases 0 and 2, so first is 0 and second is 2.
        while (k < count && sorted[k].label == sorted[runStart].label) {
            if (sorted[k].caseIndex != sorted[runStart].caseIndex) {
                if (first != nullptr) *first = sorted[runStart].position;
                if (second != nullptr) *second = sorted[k].position;
                return ZUV_TRUE;
            }
            // A case that repeats its own label is no clash. The loop stops on the first entry of
            // the next run, which the outer increment then turns into runStart.
            ++k;
        }
    }
    return ZUV_FALSE;
}

ZUVBoolean ZUVCdrTypeCode_find_shared_label(const ZUVCdrTypeCode *tc, int32_t *label, uint32_t *firstMember,
                                            uint32_t *secondMember) {
    uint32_t kind = 0, count = 0;
    if (!ZUVCdrTypeCode_get_kindFunc(tc, &kind) || kind != ZUV_CDR_TK_UNION ||
        !ZUVCdrTypeCode_get_member_countFunc(tc, &count)) {
        return ZUV_FALSE;
    }
    std::vector<int32_t> labels;
    std::vector<uint32_t> cases;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        // A label that cannot be read ends the search with ZUV_FALSE, the same answer as for a
        // union without a shared label.
        if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &n)) return ZUV_FALSE;
        for (uint32_t j = 0; j < n; ++j) {
            int32_t l = 0;
            if (!ZUVCdrTypeCode_get_member_label(tc, i, j, &l)) return ZUV_FALSE;
            labels.push_back(l);
            cases.push_back(i);
        }
    }
    uint32_t first = 0, second = 0;
    if (!ZUVCdrUnionLabels_findShared(labels.data(), cases.data(), static_cast<uint32_t>(labels.size()), &first,
                                      &second)) {
        return ZUV_FALSE;
    }
    if (label != nullptr) *label = labels[first];
    if (firstMember != nullptr) *firstMember = cases[first];
    if (secondMember != nullptr) *secondMember = cases[second];
    return ZUV_TRUE;
}

int ZUVCdrUnionLabels_describeShared(char *buffer, size_t size, const char *unionName, int32_t label,
                                     const char *firstCase, const char *secondCase) {
    const char *u = unionName != nullptr ? unionName : "";
    const char *a = firstCase != nullptr ? firstCase : "";
    const char *b = secondCase != nullptr ? secondCase : "";
    // The default label is a reserved value, so the message speaks of the default case instead of
    // printing a number.
    if (label == ZUV_CDR_UNION_DEFAULT_LABEL) {
        return std::snprintf(buffer, size, "union '%s': cases '%s' and '%s' are both the default case", u, a, b);
    }
    return std::snprintf(buffer, size, "union '%s': label %" PRId32 " is used by cases '%s' and '%s'", u, label, a, b);
}
