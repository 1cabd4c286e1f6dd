// What a participant's view of other participants' endpoints gives when one
// view is asked about endpoints of several owners in turn: each owner's
// answer stays its own whether it was the first asked (kept in place) or a
// later one.  Outside any secure pair an owner's discovery-protected
// endpoints are hidden and its open ones show; the viewer's own always
// show.
#include <gtest/gtest.h>

#include "pres/endpoint_visibility.h"
#include "qolvcore/pres_endpoint_property.h"

namespace {

constexpr uint32_t kOpen = 0;
constexpr uint32_t kProtected = PRES_ENDPOINT_SECURITY_VALID | PRES_ENDPOINT_SECURITY_DISCOVERY_PROTECTED;

struct Asked {
    PRESGuid owner;
    uint32_t attributes;
    bool shown;
};

TEST(EndpointVisibility, EachOwnerKeepsItsOwnViewWhicheverWasAskedFirst) {
    const PRESGuid viewer{0x4711, 1, 1, 0x1c1};
    const PRESGuid self{0x4711, 1, 1, 0x102};  // one of the viewer's own writers
    const PRESGuid stranger{0x4712, 2, 2, 0x102};
    const PRESGuid another{0x4713, 3, 3, 0x102};
    const std::vector<std::vector<Asked>> orders{
        {{self, kProtected, true},
         {stranger, kProtected, false},
         {self, kProtected, true},
         {another, kOpen, true},
         {stranger, kOpen, true},
         {another, kProtected, false}},
        {{stranger, kProtected, false},
         {self, kProtected, true},
         {stranger, kOpen, true},
         {self, kOpen, true},
         {stranger, kProtected, false}},
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        zuv::pres::EndpointVisibility visibility(viewer);
        for (size_t i = 0; i < orders[o].size(); ++i) {
            const Asked &a = orders[o][i];
            EXPECT_EQ(visibility.shows(a.owner, a.attributes), a.shown) << "order " << o << ", question " << i;
        }
    }
}

}  // namespace
