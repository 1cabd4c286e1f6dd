// What a test content filter with writer operations keeps per writer: the
// expression of each reader it filters for (by the reader's cookie), and the
// cookies it lends back from an evaluation.  The writer-side filter tests of
// several programs answer the writer the same way and differ only in how a
// sample passes a reader's expression.
#ifndef QOLV_TEST_WRITER_FILTER_STATE_H
#define QOLV_TEST_WRITER_FILTER_STATE_H

#include <array>
#include <map>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace qolvtest {

using Cookie = std::array<DDS_Octet, 16>;

inline Cookie cookieOf(const DDS_Cookie_t *c) {
    Cookie out{};
    for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&c->value) && i < 16; ++i) {
        out[size_t(i)] = *DDS_OctetSeq_get_reference(&c->value, i);
    }
    return out;
}

struct WriterFilterState {
    std::map<Cookie, std::string> readers;  // by reader cookie: its expression
    std::vector<DDS_Cookie_t> lent;
    DDS_CookieSeq result = DDS_SEQUENCE_INITIALIZER;

    // The cookies of the readers whose expression passes, lent in result.
    template <class Passes>
    DDS_CookieSeq *lendPassing(Passes passes) {
        if (!DDS_CookieSeq_has_ownership(&result)) DDS_CookieSeq_unloan(&result);
        lent.clear();
        for (const auto &r : readers) {
            if (!passes(r.second)) continue;
            DDS_Cookie_t c = DDS_COOKIE_DEFAULT;
            DDS_OctetSeq_loan_contiguous(&c.value, const_cast<DDS_Octet *>(r.first.data()), 16, 16);
            lent.push_back(c);
        }
        const auto n = DDS_Long(lent.size());
        if (n > 0) DDS_CookieSeq_loan_contiguous(&result, lent.data(), n, n);
        return &result;
    }
};

}  // namespace qolvtest

#endif
