// The sample reader over a catalogue of types.
//
// Input: one octet choosing the type (low five bits) and the compliance
// settings (bit 7: unknown enumerators accepted; bits 5-6: unknown
// members skipped, refused when must-understand, refused), then serialized
// samples (encapsulation header included), each preceded by its 16-bit
// little-endian length.  The samples are read in order into fresh samples
// and into one reused sample (see sample_checks.h).
#include <memory>
#include <vector>

#include "dds_c/dds_c_infrastructure_types.h"
#include "sample_checks.h"
#include "tc_builder.h"

namespace {

using cdrtest::M;
using cdrtest::Tc;

constexpr uint8_t OPT = ZUV_CDR_MEMBER_FLAG_OPTIONAL;
constexpr uint8_t KEY = ZUV_CDR_MEMBER_FLAG_KEY;
constexpr uint8_t REQ = ZUV_CDR_MEMBER_FLAG_REQUIRED;
constexpr uint32_t FINAL = ZUV_CDR_TYPECODE_FLAG_FINAL;
constexpr uint32_t MUTABLE = ZUV_CDR_TYPECODE_FLAG_MUTABLE;
constexpr uint32_t APPENDABLE = 0;

ZUVCdrTypeCode *prim(Tc &t, uint32_t kind) { return t.prim(kind); }

// A sequence held as the C interface's sequence record, reached through
// its access callbacks.
ZUVCdrTypeCode *cSeq(Tc &t, ZUVCdrTypeCode *element, uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE) {
    ZUVCdrTypeCode *s = t.seq(element, bound);
    s->sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
    return s;
}

void pointer(ZUVCdrTypeCode *tc, uint32_t member) { tc->members[member].is_pointer = 1; }

std::vector<ZUVCdrTypeCode *> catalogue(Tc &t) {
    std::vector<ZUVCdrTypeCode *> types;
    ZUVCdrTypeCode *lng = prim(t, ZUV_CDR_TK_LONG);
    ZUVCdrTypeCode *shrt = prim(t, ZUV_CDR_TK_SHORT);
    ZUVCdrTypeCode *oct = prim(t, ZUV_CDR_TK_OCTET);
    ZUVCdrTypeCode *color = t.enm({0, 1, 5});
    ZUVCdrTypeCode *inner = t.strct(APPENDABLE, {{"a", lng}, {"b", t.str(8)}});

    // Every primitive, strings, an enum and an array, final.
    types.push_back(t.strct(FINAL, {{"o", oct},
                                    {"s", shrt},
                                    {"us", prim(t, ZUV_CDR_TK_USHORT)},
                                    {"l", lng},
                                    {"ul", prim(t, ZUV_CDR_TK_ULONG)},
                                    {"ll", prim(t, ZUV_CDR_TK_LONGLONG)},
                                    {"ull", prim(t, ZUV_CDR_TK_ULONGLONG)},
                                    {"f", prim(t, ZUV_CDR_TK_FLOAT)},
                                    {"d", prim(t, ZUV_CDR_TK_DOUBLE)},
                                    {"ld", prim(t, ZUV_CDR_TK_LONGDOUBLE)},
                                    {"b", prim(t, ZUV_CDR_TK_BOOLEAN)},
                                    {"c", prim(t, ZUV_CDR_TK_CHAR)},
                                    {"w", prim(t, ZUV_CDR_TK_WCHAR)},
                                    {"str", t.str()},
                                    {"ws", t.wstr(6)},
                                    {"e", color},
                                    {"arr", t.arr(shrt, {2, 3})}}));
    // Appendable with a key, optionals and sequences of both bindings.
    types.push_back(t.strct(APPENDABLE, {{"id", lng, KEY},
                                         {"d", prim(t, ZUV_CDR_TK_DOUBLE), OPT},
                                         {"s", t.str(), OPT},
                                         {"plain", t.seq(lng)},
                                         {"bounded", cSeq(t, lng, 8)},
                                         {"octets", cSeq(t, oct)},
                                         {"tail", inner, OPT}}));
    // Mutable with a string key, nested structs and arrays of them.
    types.push_back(t.strct(MUTABLE, {{"name", t.str(16), KEY},
                                      {"x", lng},
                                      {"inner", inner, OPT},
                                      {"list", t.seq(inner, 5)},
                                      {"names", cSeq(t, t.str(4), 3)},
                                      {"pair", t.arr(inner, {2})},
                                      {"e", color, OPT}}));
    // Inheritance: mutable base with a key, derived adds members.
    ZUVCdrTypeCode *base = t.strct(MUTABLE, {{"k", lng, KEY}, {"tag", t.str(), REQ, 100}});
    types.push_back(t.strct(MUTABLE, {{"v", lng, OPT, 7}, {"more", t.seq(t.str())}}, base));
    // Unions on several discriminator kinds and extensibilities.
    types.push_back(t.uni(
        FINAL, lng, 2,
        {{"s", shrt, REQ, 1, {1}}, {"str", t.str(), REQ, 2, {2, 3}}, {"d", prim(t, ZUV_CDR_TK_DOUBLE), REQ, 3, {}}}));
    types.push_back(t.uni(MUTABLE, color, -1,
                          {{"x", lng, REQ, 1, {0}}, {"in", inner, REQ, 2, {1}}, {"q", t.seq(lng, 4), REQ, 3, {5}}}));
    ZUVCdrTypeCode *octetUnion = t.uni(APPENDABLE, oct, -1,
                                       {{"s", shrt, REQ, 1, {1}},
                                        {"t", t.str(), REQ, 2, {2, 3}},
                                        {"ll", prim(t, ZUV_CDR_TK_LONGLONG), REQ, 3, {255}}});
    pointer(octetUnion, 0);
    types.push_back(octetUnion);
    ZUVCdrTypeCode *charUnion =
        t.uni(MUTABLE, prim(t, ZUV_CDR_TK_CHAR), 1, {{"a", lng, REQ, 1, {'a', 200}}, {"other", t.str(3), REQ, 2, {}}});
    types.push_back(t.strct(
        FINAL,
        {{"flag",
          t.uni(FINAL, prim(t, ZUV_CDR_TK_BOOLEAN), -1, {{"no", lng, REQ, 1, {0}}, {"yes", t.str(), REQ, 2, {1}}})},
         {"ch", charUnion},
         {"us", t.uni(APPENDABLE, prim(t, ZUV_CDR_TK_USHORT), -1,
                      {{"big", lng, REQ, 1, {65535}}, {"zero", oct, REQ, 2, {0}}})},
         {"ul", t.uni(FINAL, prim(t, ZUV_CDR_TK_ULONG), 1, {{"top", shrt, REQ, 1, {-1}}, {"rest", lng, REQ, 2, {}}})},
         {"ll", t.uni(MUTABLE, prim(t, ZUV_CDR_TK_LONGLONG), -1, {{"neg", t.seq(shrt), REQ, 1, {-5}}})}}));
    // Recursion through a sequence, an optional member and a union.
    ZUVCdrTypeCode *children = t.seq(nullptr);
    ZUVCdrTypeCode *node = t.strct(APPENDABLE, {{"v", lng, KEY}, {"children", children}});
    children->content_type = node;
    types.push_back(node);
    ZUVCdrTypeCode *chain = t.strct(FINAL, {{"v", lng}, {"next", nullptr, OPT}});
    chain->members[1].type = chain;
    types.push_back(chain);
    ZUVCdrTypeCode *list = t.uni(MUTABLE, lng, -1, {{"end", lng, REQ, 1, {1}}, {"more", nullptr, REQ, 2, {2}}});
    list->members[1].type = list;
    pointer(list, 1);
    types.push_back(t.strct(APPENDABLE, {{"list", list}, {"mutableNode", node, OPT}}));
    // A nested key and keys in a key.
    ZUVCdrTypeCode *keyPart = t.strct(FINAL, {{"a", lng, KEY}, {"b", t.str(), REQ}});
    types.push_back(t.strct(APPENDABLE, {{"k", keyPart, KEY}, {"s", t.str()}, {"o", oct, KEY}}));
    // External members, a mutable union in an optional member.
    ZUVCdrTypeCode *ext = t.strct(FINAL, {{"p", lng}, {"q", t.str(5)}, {"u", types[5], OPT}});
    pointer(ext, 0);
    types.push_back(ext);
    return types;
}

struct Catalogue {
    Tc types;
    std::vector<std::unique_ptr<qolvfuzz::Reader>> readers;
    Catalogue() {
        for (ZUVCdrTypeCode *tc : catalogue(types)) {
            auto r = std::make_unique<qolvfuzz::Reader>();
            if (!r->init(tc)) {
                std::fprintf(stderr, "type %zu of the catalogue does not compile\n", readers.size());
                std::abort();
            }
            readers.push_back(std::move(r));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Catalogue *cat = (qolvfuzz::quietLogs(), new Catalogue);
    if (size < 1) return 0;
    qolvfuzz::Reader &r = *cat->readers[(data[0] & 0x1F) % cat->readers.size()];
    r.settings(data[0] >> 7, uint8_t((data[0] >> 5) & 3) % 3);
    qolvfuzz::checkSamples(r, qolvfuzz::chunks(data + 1, size - 1));
    return 0;
}
