// Interpreter encodings against hand-written XCDR1/XCDR2 byte vectors,
// round trips, hostile input, sizes and key hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"
#include "tc_builder.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using cdrtest::M;
using cdrtest::Tc;

constexpr uint8_t OPT = ZUV_CDR_MEMBER_FLAG_OPTIONAL;
constexpr uint8_t KEY = ZUV_CDR_MEMBER_FLAG_KEY;
constexpr uint32_t FINAL = ZUV_CDR_TYPECODE_FLAG_FINAL;
constexpr uint32_t MUTABLE = ZUV_CDR_TYPECODE_FLAG_MUTABLE;
// No flag bit stands for appendable: a type is appendable when it is marked neither final nor
// mutable.
constexpr uint32_t APPENDABLE = 0;

// Puts a copy of s in the heap that the interpreter's samples use, so that a sample can own it:
// finalizing the sample or ZUVOsapiHeap_freeString releases it. The allocation takes the length
// without the terminator, which strcpy then writes.
char *hstr(const char *s) {
    char *p = nullptr;
    if (!ZUVOsapiHeap_allocateString(&p, std::strlen(s))) throw std::bad_alloc();
    std::strcpy(p, s);
    return p;
}
// Makes a zero-terminated wide string of 16-bit units: {'A'} takes 2 units, 4 octets. It is
// allocated as an array and released with ZUVOsapiHeap_freeArray, unlike the strings of hstr.
uint16_t *hwstr(std::initializer_list<uint16_t> chars) {
    void *p = nullptr;
    (void)ZUVOsapiHeap_reallocateMemoryInternal(&p, (chars.size() + 1) * 2, -1, 0, 0, "t", ZUV_OSAPI_HEAP_KIND_ARRAY,
                                                "w");
    uint16_t *w = static_cast<uint16_t *>(p);
    size_t i = 0;
    for (uint16_t c : chars) w[i++] = c;
    w[i] = 0;
    return w;
}
// Boxes a value on the heap for a member that the sample holds by pointer, such as an optional
// one, where null means absent. The sample owns the box afterwards.
template <typename T>
T *hval(T v) {
    void *p = nullptr;
    (void)ZUVOsapiHeap_reallocateMemoryInternal(&p, sizeof(T), -1, 0, 0, "t", ZUV_OSAPI_HEAP_KIND_STRUCTURE, "v");
    std::memcpy(p, &v, sizeof v);
    return static_cast<T *>(p);
}
// Builds a full sequence: length and maximum are both the number of values, with no spare room.
// The elements are copied octet by octet, so when they hold pointers, as nested sequences do, the
// new buffer takes over what they point to and the source records must not be released as well.
template <typename T>
ZUVXCdrSequence hseq(std::initializer_list<T> v) {
    ZUVXCdrSequence s{};
    (void)ZUVOsapiHeap_reallocateMemoryInternal(&s.buffer, v.size() * sizeof(T), -1, 0, 0, "t",
                                                ZUV_OSAPI_HEAP_KIND_ARRAY, "e");
    std::memcpy(s.buffer, v.begin(), v.size() * sizeof(T));
    s.maximum = s.length = uint32_t(v.size());
    return s;
}

// The layout has to match what the interpreter works out from typeT1: same order, each member at
// its natural alignment. The same holds for the other sample structs and their type functions; a
// member changed on one side only makes the programs read and write at wrong offsets.
struct T1 {
    int16_t a;
    int64_t c;
    char *s;
    uint8_t o;
};
// y is optional, so it is a pointer that is null when the member is absent; z is the plain buffer,
// maximum and length record.
struct T2 {
    int32_t x;
    int16_t *y;
    ZUVXCdrSequence z;
};
struct T3 {
    int32_t id;
    char *name;
    double *d;
};
// d selects which member of u is live: 1 for s, 2 for str, any other value for dflt. Finalization
// goes by d to find what to free, so d and u have to be changed together.
struct T4 {
    int32_t d;
    union {
        int16_t s;
        char *str;
        double dflt;
    } u;
};
struct T5 {
    ZUVXCdrSequence ss;
};
// b belongs to the base type in typeT6; the members of a base come first in memory, as they do on
// the wire.
struct T6 {
    int32_t b;
    int16_t arr[2][3];
    uint16_t *w;
    int32_t e;
};

// A struct of plain members inside one that is not: the inner one is read
// and written in one loop, from wherever the outer walk left the stream.
struct T7In {
    int16_t a;
    int64_t c;
    char *s;
};
// In memory the inner struct starts at its own alignment, that of int64_t. On the wire it has none
// of its own: in XCDR1 in.a follows o after a single octet of padding.
struct T7 {
    uint8_t o;
    T7In in;
};

// One type with its programs and an endpoint to run them.
class Typed {
public:
    // Compiles every program kind from the type code. A refused type shows as ok being false,
    // which the tests of unsound types rely on. ep points at the programs member of this same
    // object, so a Typed has to stay where it was built.
    explicit Typed(ZUVCdrTypeCode *tc) {
        ok = ZUVXCdrInterpreterPrograms_initialize(&programs, tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL) != 0;
        ep.programs = &programs;
    }
    ~Typed() { ZUVXCdrInterpreterPrograms_finalize(&programs); }
    // Gives the members their starting values. Plain strings come out empty but allocated, which
    // is why the fill functions free them before they set their own.
    bool init(void *sample) {
        ZUVXCdrAllocationOptions opt{1, 0, 1};
        return ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, &programs, &opt, -1, -1, nullptr) != 0;
    }
    // Releases what the members hold, not the sample's own storage: a sample allocated by the
    // interpreter still needs ZUVOsapiHeap_freeStructure after this.
    void fini(void *sample) { (void)ZUVXCdrSampleInterpreter_finalizeSample(sample, &programs, nullptr); }
    // Writes header and value into 4096 octets and cuts the result to the stream position, so out
    // holds only what was written, also after a failure. key picks the key-only form. A sample
    // that needs more room cannot go through here; the chain of 128 nodes further down takes 1028.
    bool serialize(const void *sample, uint16_t id, Bytes *out, bool key = false) {
        out->assign(4096, 0);
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, reinterpret_cast<char *>(out->data()), uint32_t(out->size()));
        bool r = key ? PRESTypePlugin_interpretedSerializeKey(&ep, sample, &s, 1, id, 1, nullptr)
                     : PRESTypePlugin_interpretedSerialize(&ep, sample, &s, 1, id, 1, nullptr);
        out->resize(ZUVCdrStream_getCurrentPositionOffset(&s));
        return r;
    }
    // Reads into the sample as it stands, without initializing it again, so a second call on one
    // sample exercises the reuse of its strings and buffers. The const_cast is there because the
    // stream takes a non-const buffer even for reading.
    bool deserialize(void *sample, const Bytes &in) {
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, const_cast<char *>(reinterpret_cast<const char *>(in.data())), uint32_t(in.size()));
        return PRESTypePlugin_interpretedDeserialize(&ep, sample, &s, 1, 1, nullptr) != 0;
    }
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep{};
    bool ok = false;
};

// One row of the encoding table. bytes is used both ways, as the output expected from the filled
// sample and as the input to read, so it must be the one exact encoding of that value under id.
struct Case {
    std::string name;
    std::function<ZUVCdrTypeCode *(Tc &)> type;
    size_t sampleSize;
    std::function<void(void *)> fill;  // sets values into an initialized sample
    uint16_t id;
    Bytes bytes;  // header included
};

// A case prints as its name: the listed test names stay the same from
// build to build (the record holds pointers).
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

ZUVCdrTypeCode *typeT1(Tc &t) {
    return t.strct(FINAL, {{"a", t.prim(ZUV_CDR_TK_SHORT)},
                           {"c", t.prim(ZUV_CDR_TK_LONGLONG)},
                           {"s", t.str()},
                           {"o", t.prim(ZUV_CDR_TK_OCTET)}});
}
// Each octet of the two numbers is different, so a swapped or shifted octet shows in the
// comparison. The string from initialization is freed before its pointer is replaced, or its block
// would be lost.
void fillT1(void *p) {
    T1 *v = static_cast<T1 *>(p);
    v->a = 0x0102;
    v->c = 0x0708090A0B0C0D0E;
    ZUVOsapiHeap_freeString(v->s);
    v->s = hstr("hi");
    v->o = 0xFF;
}
// An appendable type is written in XCDR2 behind a DHEADER, the count of octets that follow. With y
// present that is 4 + 1 + 1 + 2 + 4 + 8 = 20 (0x14). With y absent the flag octet is followed by 3
// octets of padding, 4 + 1 + 3 + 4 + 8, which is 20 again.
ZUVCdrTypeCode *typeT2(Tc &t) {
    return t.strct(
        APPENDABLE,
        {{"x", t.prim(ZUV_CDR_TK_LONG)}, {"y", t.prim(ZUV_CDR_TK_SHORT), OPT}, {"z", t.seq(t.prim(ZUV_CDR_TK_LONG))}});
}
// Meant for an initialized sample, once per sample: y and z are overwritten without being
// released. Without withY the pointer stays null, and y is absent.
void fillT2(void *p, bool withY) {
    T2 *v = static_cast<T2 *>(p);
    v->x = 1;
    if (withY) v->y = hval<int16_t>(7);
    v->z = hseq<int32_t>({1, 2});
}
// Members without an explicit id get their position: id has 0, name 1 and d 2, as the headers in
// the table show. Being the key, id carries the must-understand flag in its header: 0x40 in XCDR1,
// the top bit of 0xA0 in XCDR2.
ZUVCdrTypeCode *typeT3(Tc &t) {
    return t.strct(MUTABLE,
                   {{"id", t.prim(ZUV_CDR_TK_LONG), KEY}, {"name", t.str()}, {"d", t.prim(ZUV_CDR_TK_DOUBLE), OPT}});
}
// d stays null unless withD is set. 1.5 is 0x3FF8000000000000, which the little-endian rows show
// as six zero octets, 0xF8 and 0x3F.
void fillT3(void *p, bool withD) {
    T3 *v = static_cast<T3 *>(p);
    v->id = 5;
    ZUVOsapiHeap_freeString(v->name);
    v->name = hstr("ab");
    if (withD) v->d = hval<double>(1.5);
}
// The 2 after the discriminator type is the index of dflt, the member without labels; the unions
// below that have no default pass -1 there.
ZUVCdrTypeCode *typeT4(Tc &t) {
    return t.uni(FINAL, t.prim(ZUV_CDR_TK_LONG), 2,
                 {{"s", t.prim(ZUV_CDR_TK_SHORT), 2, 1, {1}},
                  {"str", t.str(), 2, 2, {2}},
                  {"dflt", t.prim(ZUV_CDR_TK_DOUBLE), 2, 3, {}}});
}
// In XCDR2 the outer sequence has a DHEADER, since its elements are sequences themselves: 4 for
// the count, 4 + 4 for {1, 2} and 4 + 2 for {3} make 18 (0x12). The inner ones, of shorts, have
// none.
ZUVCdrTypeCode *typeT5(Tc &t) { return t.strct(FINAL, {{"ss", t.seq(t.seq(t.prim(ZUV_CDR_TK_SHORT)))}}); }
void fillT5(void *p) {
    T5 *v = static_cast<T5 *>(p);
    ZUVXCdrSequence inner[2] = {hseq<int16_t>({1, 2}), hseq<int16_t>({3})};
    v->ss = hseq<ZUVXCdrSequence>({inner[0], inner[1]});
}
// The wide string is where the versions part. For "A" XCDR1 writes a count of 2, terminator
// included, and 4 octets per character; XCDR2 writes an octet count of 2 and the one character,
// then 2 octets of padding before the enum.
ZUVCdrTypeCode *typeT6(Tc &t) {
    ZUVCdrTypeCode *base = t.strct(FINAL, {{"b", t.prim(ZUV_CDR_TK_LONG)}});
    return t.strct(FINAL, {{"arr", t.arr(t.prim(ZUV_CDR_TK_SHORT), {2, 3})}, {"w", t.wstr()}, {"e", t.enm({0, 1, 2})}},
                   base);
}
// Fills row by row: i = 4 sets arr[1][1] to 5, so the elements read 1 to 6 in the order they take
// on the wire. e must be one of the listed 0, 1 and 2, or reading it back is refused.
void fillT6(void *p) {
    T6 *v = static_cast<T6 *>(p);
    v->b = 1;
    for (int i = 0; i < 6; ++i) v->arr[i / 3][i % 3] = int16_t(i + 1);
    ZUVOsapiHeap_freeArray(v->w);
    v->w = hwstr({'A'});
    v->e = 2;
}

// Only the outer type is appendable, so XCDR2 puts a DHEADER before o and none before in. Its 0x13
// is 19 octets: 1 for o, 1 of padding, 2 for a, 8 for c, 4 for the length and 3 for the string.
ZUVCdrTypeCode *typeT7(Tc &t) {
    ZUVCdrTypeCode *in =
        t.strct(FINAL, {{"a", t.prim(ZUV_CDR_TK_SHORT)}, {"c", t.prim(ZUV_CDR_TK_LONGLONG)}, {"s", t.str()}});
    return t.strct(APPENDABLE, {{"o", t.prim(ZUV_CDR_TK_OCTET)}, {"in", in}});
}
void fillT7(void *p) {
    T7 *v = static_cast<T7 *>(p);
    v->o = 0xFF;
    v->in.a = 0x0102;
    v->in.c = 0x0708090A0B0C0D0E;
    ZUVOsapiHeap_freeString(v->in.s);
    v->in.s = hstr("hi");
}

// Alignment in these vectors counts from the end of the 4-octet header. Final XCDR1 has a at 0, 6
// octets of padding, c at 8, the length at 16, the text at 20 and o at 23. XCDR2 aligns c to 4, so
// c starts at 4 and the vector is 4 octets shorter. The first row is also used by
// DeserializeWithAllocCreatesSample, which expects a T1 holding "hi".
std::vector<Case> cases() {
    const uint8_t h = 'h', i = 'i', a = 'a', b = 'b', x = 'x';
    // Optional members differ by version: XCDR1 gives y a parameter header with id 1 and length 4,
    // the short plus padding, or length 0 when absent; XCDR2 gives it a single octet, 1 or 0. In
    // mutable XCDR2 the code in the member header tells the size: 2 for the 4-octet id, 3 for the
    // 8-octet double, and 4 with a length word of 7 for the string, 4 + 2 + 1.
    return {
        {"final XCDR1 LE", typeT1, sizeof(T1), fillT1, 1, {0,   1,   0,   0, 2, 1, 0, 0, 0, 0, 0, 0, 0xE, 0xD,
                                                           0xC, 0xB, 0xA, 9, 8, 7, 3, 0, 0, 0, h, i, 0,   0xFF}},
        {"final XCDR1 BE", typeT1, sizeof(T1), fillT1, 0, {0, 0,   0,   0,   1,   2,   0, 0, 0, 0, 0, 0, 7, 8,
                                                           9, 0xA, 0xB, 0xC, 0xD, 0xE, 0, 0, 0, 3, h, i, 0, 0xFF}},
        {"final XCDR2 LE", typeT1, sizeof(T1), fillT1, 7, {0,   7, 0, 0, 2, 1, 0, 0, 0xE, 0xD, 0xC, 0xB,
                                                           0xA, 9, 8, 7, 3, 0, 0, 0, h,   i,   0,   0xFF}},
        {"final XCDR2 BE", typeT1, sizeof(T1), fillT1, 6, {0,   6,   0,   0,   1, 2, 0, 0, 7, 8, 9, 0xA,
                                                           0xB, 0xC, 0xD, 0xE, 0, 0, 0, 3, h, i, 0, 0xFF}},
        {"plain struct inside appendable XCDR1 LE", typeT7, sizeof(T7), fillT7, 1, {0,   1,   0,   0, 0xFF, 0,   2,
                                                                                    1,   0,   0,   0, 0,    0xE, 0xD,
                                                                                    0xC, 0xB, 0xA, 9, 8,    7,   3,
                                                                                    0,   0,   0,   h, i,    0}},
        {"plain struct inside appendable XCDR2 BE", typeT7, sizeof(T7), fillT7, 6, {0,    6,    0,   0,   0,   0,   0,
                                                                                    0x13, 0xFF, 0,   1,   2,   7,   8,
                                                                                    9,    0xA,  0xB, 0xC, 0xD, 0xE, 0,
                                                                                    0,    0,    3,   h,   i,   0}},
        {"appendable optional present XCDR1 LE",
         typeT2,
         sizeof(T2),
         [](void *p) { fillT2(p, true); },
         1,
         {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0, 7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"appendable optional absent XCDR1 LE",
         typeT2,
         sizeof(T2),
         [](void *p) { fillT2(p, false); },
         1,
         {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"appendable optional present XCDR2 LE",
         typeT2,
         sizeof(T2),
         [](void *p) { fillT2(p, true); },
         9,
         {0, 9, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"appendable optional present XCDR2 BE",
         typeT2,
         sizeof(T2),
         [](void *p) { fillT2(p, true); },
         8,
         {0, 8, 0, 0, 0, 0, 0, 0x14, 0, 0, 0, 1, 1, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"appendable optional absent XCDR2 LE",
         typeT2,
         sizeof(T2),
         [](void *p) { fillT2(p, false); },
         9,
         {0, 9, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"mutable keyed XCDR1 LE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, false); },
         3,
         {0, 3, 0, 0, 0, 0x40, 4, 0, 5, 0, 0, 0, 1, 0, 8, 0, 3, 0, 0, 0, a, b, 0, 0, 2, 0x3F, 0, 0}},
        {"mutable keyed XCDR1 BE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, false); },
         2,
         {0, 2, 0, 0, 0x40, 0, 0, 4, 0, 0, 0, 5, 0, 1, 0, 8, 0, 0, 0, 3, a, b, 0, 0, 0x3F, 2, 0, 0}},
        {"mutable optional present XCDR1 LE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, true); },
         3,
         {0, 3, 0, 0, 0, 0x40, 4, 0, 5, 0, 0, 0, 1, 0, 8,    0,    3, 0,    0, 0,
          a, b, 0, 0, 2, 0,    8, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 2, 0x3F, 0, 0}},
        {"mutable keyed XCDR2 LE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, false); },
         11,
         {0, 11, 0, 0, 0x17, 0, 0, 0, 0, 0, 0, 0xA0, 5, 0, 0, 0, 1, 0, 0, 0x40, 7, 0, 0, 0, 3, 0, 0, 0, a, b, 0}},
        {"mutable keyed XCDR2 BE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, false); },
         10,
         {0, 10, 0, 0, 0, 0, 0, 0x17, 0xA0, 0, 0, 0, 0, 0, 0, 5, 0x40, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 3, a, b, 0}},
        {"mutable optional present XCDR2 LE",
         typeT3,
         sizeof(T3),
         [](void *p) { fillT3(p, true); },
         11,
         {0, 11, 0, 0, 0x24, 0, 0, 0, 0, 0, 0, 0xA0, 5, 0,    0, 0, 1, 0, 0, 0x40, 7,    0,
          0, 0,  3, 0, 0,    0, a, b, 0, 0, 2, 0,    0, 0x30, 0, 0, 0, 0, 0, 0,    0xF8, 0x3F}},
        {"union branch XCDR1 LE",
         typeT4,
         sizeof(T4),
         [](void *p) {
             T4 *v = static_cast<T4 *>(p);
             v->d = 2;
             v->u.str = hstr("x");
         },
         1,
         {0, 1, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, x, 0}},
        {"union branch XCDR1 BE",
         typeT4,
         sizeof(T4),
         [](void *p) {
             T4 *v = static_cast<T4 *>(p);
             v->d = 2;
             v->u.str = hstr("x");
         },
         0,
         {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, x, 0}},
        {"union default XCDR1 LE",
         typeT4,
         sizeof(T4),
         [](void *p) {
             // 9 matches no label and so selects dflt. In XCDR1 the double is aligned to 8, which
             // leaves 4 octets of padding after d.
             T4 *v = static_cast<T4 *>(p);
             v->d = 9;
             v->u.dflt = 1.0;
         },
         1,
         {0, 1, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"union default XCDR2 LE",
         typeT4,
         sizeof(T4),
         [](void *p) {
             // The same value in XCDR2: aligned to 4, the double follows d at once, and the vector
             // is 16 octets instead of 20.
             T4 *v = static_cast<T4 *>(p);
             v->d = 9;
             v->u.dflt = 1.0;
         },
         7,
         {0, 7, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"nested sequences XCDR1 LE", typeT5, sizeof(T5), fillT5, 1, {0, 1, 0, 0, 2, 0, 0, 0, 2, 0, 0,
                                                                      0, 1, 0, 2, 0, 1, 0, 0, 0, 3, 0}},
        {"nested sequences XCDR2 LE", typeT5, sizeof(T5), fillT5, 7, {0, 7, 0, 0, 0x12, 0, 0, 0, 2, 0, 0, 0, 2,
                                                                      0, 0, 0, 1, 0,    2, 0, 1, 0, 0, 0, 3, 0}},
        {"base, array, wstring, enum XCDR1 LE", typeT6, sizeof(T6), fillT6, 1, {0,   1, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0,
                                                                                3,   0, 4, 0, 5, 0, 6, 0, 2, 0, 0, 0,
                                                                                'A', 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
        {"base, array, wstring, enum XCDR2 LE", typeT6, sizeof(T6), fillT6, 7, {0, 7, 0,   0, 1, 0, 0, 0, 1, 0, 2,
                                                                                0, 3, 0,   4, 0, 5, 0, 6, 0, 2, 0,
                                                                                0, 0, 'A', 0, 0, 0, 2, 0, 0, 0}},
    };
}

class Encodings : public ::testing::TestWithParam<Case> {};

// Takes each row through every direction: fill and write, read and write back, read again into the
// used sample, copy and write. Comparing octets instead of samples covers all members without a
// comparison function per type.
TEST_P(Encodings, ExactBytesAndRoundTrip) {
    // Declared first so that it is destroyed last, after ty has finalized its programs and t is
    // gone.
    qolvtest::HeapCheck heap;
    const Case &c = GetParam();
    Tc t;
    Typed ty(c.type(t));
    ASSERT_TRUE(ty.ok);
    // Whole uint64_t words give zeroed storage with the alignment of the widest member; the + 1
    // covers a size that is not a multiple of 8.
    std::vector<uint64_t> a(c.sampleSize / 8 + 1), b(c.sampleSize / 8 + 1);
    ASSERT_TRUE(ty.init(a.data()));
    c.fill(a.data());
    Bytes out;
    ASSERT_TRUE(ty.serialize(a.data(), c.id, &out));
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleSize(&ty.ep, 1, c.id, 0, a.data()), c.bytes.size());

    ASSERT_TRUE(ty.init(b.data()));
    ASSERT_TRUE(ty.deserialize(b.data(), c.bytes));
    Bytes again;
    ASSERT_TRUE(ty.serialize(b.data(), c.id, &again));
    EXPECT_EQ(again, c.bytes);
    // Deserializing again into the same sample reuses it.
    ASSERT_TRUE(ty.deserialize(b.data(), c.bytes));
    ASSERT_TRUE(ty.serialize(b.data(), c.id, &again));
    EXPECT_EQ(again, c.bytes);
    // A copy serializes the same.
    std::vector<uint64_t> d(c.sampleSize / 8 + 1);
    ASSERT_TRUE(ty.init(d.data()));
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_copySample(d.data(), b.data(), &ty.programs, nullptr, nullptr));
    ASSERT_TRUE(ty.serialize(d.data(), c.id, &again));
    EXPECT_EQ(again, c.bytes);
    ty.fini(a.data());
    ty.fini(b.data());
    ty.fini(d.data());
}

// Every strict prefix has to fail, the empty one included. One sample takes all the reads, so each
// refusal must leave it fit for the next read and for the release at the end.
TEST_P(Encodings, TruncatedInputIsRefused) {
    qolvtest::HeapCheck heap;
    const Case &c = GetParam();
    Tc t;
    Typed ty(c.type(t));
    std::vector<uint64_t> s(c.sampleSize / 8 + 1);
    ASSERT_TRUE(ty.init(s.data()));
    for (size_t n = 0; n < c.bytes.size(); ++n) {
        // Exact-size copies so that any over-read is caught by the sanitizer.
        Bytes prefix(c.bytes.begin(), c.bytes.begin() + long(n));
        EXPECT_FALSE(ty.deserialize(s.data(), prefix)) << n;
    }
    ty.fini(s.data());
}

// The seed is fixed, so each run sees the same 300 inputs per row. Whether a changed input is
// accepted does not matter, since some changes leave a valid sample. What counts is that the
// memory gained stays within a multiple of the input and that the sample can still be released.
TEST_P(Encodings, RandomMutationsNeverCrashOrOverAllocate) {
    qolvtest::HeapCheck heap;
    const Case &c = GetParam();
    Tc t;
    Typed ty(c.type(t));
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        Bytes m = c.bytes;
        int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            size_t at = rng() % m.size();
            // One change in three writes 0xFF, which turns a length or count into a huge one more
            // often than a random octet would.
            m[at] = uint8_t(rng() % 3 == 0 ? 0xFF : rng());
        }
        // Cuts one input in four to a random shorter length, possibly 0. It comes after the
        // changes because rng() % m.size() needs a vector that is not empty.
        if (rng() % 4 == 0) m.resize(rng() % m.size());
        std::vector<uint64_t> s(c.sampleSize / 8 + 1);
        ASSERT_TRUE(ty.init(s.data()));
        ZUVOsapiHeapStats before, after;
        ZUVOsapiHeap_getStats(&before);
        ty.deserialize(s.data(), m);
        ZUVOsapiHeap_getStats(&after);
        // For a 28-octet input left whole the limit is 64 * 28 + 256 = 2048 octets gained by the
        // read, whatever lengths the input claims.
        EXPECT_LE(after.liveBytes - before.liveBytes, 64 * m.size() + 256);
        ty.fini(s.data());
    }
}

// Test names may hold only letters, digits and underscores, so "final XCDR1 LE" becomes
// final_XCDR1_LE. Names have to stay distinct after that: two rows that differ only in punctuation
// would clash.
INSTANTIATE_TEST_SUITE_P(Table, Encodings, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case> &i) {
    std::string n;
    for (char ch : i.param.name) n += std::isalnum(uint8_t(ch)) ? ch : '_';
    return n;
});

// 2^30 longs would need 4 GiB on the wire and 4 octets are left, so the read has to stop at the
// count.
TEST(Interpreter, HostileLengthsAreCheckedBeforeAllocating) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(typeT2(t));
    std::vector<uint64_t> s(sizeof(T2) / 8 + 1);
    ASSERT_TRUE(ty.init(s.data()));
    // XCDR1: x, absent y, then a sequence claiming 2^30 elements.
    Bytes hostile = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x40, 1, 0, 0, 0};
    ZUVOsapiHeapStats before, after;
    ZUVOsapiHeap_getStats(&before);
    EXPECT_FALSE(ty.deserialize(s.data(), hostile));
    ZUVOsapiHeap_getStats(&after);
    // Compares the number of allocations made, not the octets live at the end, so a block that was
    // taken and freed again would show too.
    EXPECT_EQ(after.totalAllocations, before.totalAllocations);
    ty.fini(s.data());
}

// An XCDR1 optional member's parameter holds its value: a length of 0 is
// the member absent (what follows the header is the next member), a length
// too short for the value refuses the sample, and a longer one is stepped
// over whole.
TEST(Interpreter, OptionalParameterLengthBoundsItsValue) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(typeT2(t));
    // Where the parameter ends decides where z is read. With length 2 the short ends at payload
    // offset 10 and the count of z is aligned to 12. With length 8 the value takes 2 octets and
    // the six 5s are skipped, so z starts at 16. A first element of 9 shows that the reader landed
    // in the right place.
    struct Case {
        const char *what;
        Bytes bytes;
        bool ok;
        bool yPresent;
        int32_t firstElement;
    } cases[] = {{"length 0: absent", {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}, true, false, 9},
                 {"length 2: the short",
                  {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 7, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0},
                  true,
                  true,
                  9},
                 {"length 1: too short",
                  {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 7, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0},
                  false,
                  false,
                  0},
                 {"length 8: padding stepped over",
                  {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 7, 0, 5, 5, 5, 5, 5, 5, 1, 0, 0, 0, 9, 0, 0, 0},
                  true,
                  true,
                  9},
                 {"length past the end", {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0x40, 0, 7, 0, 0, 0}, false, false, 0}};
    for (const Case &k : cases) {
        std::vector<uint64_t> s(sizeof(T2) / 8 + 1);
        ASSERT_TRUE(ty.init(s.data()));
        auto *v = reinterpret_cast<T2 *>(s.data());
        EXPECT_EQ(ty.deserialize(s.data(), k.bytes), k.ok) << k.what;
        if (k.ok) {
            EXPECT_EQ(v->y != nullptr, k.yPresent) << k.what;
            if (k.yPresent) {
                EXPECT_EQ(*v->y, 7) << k.what;
            }
            ASSERT_EQ(v->z.length, 1u) << k.what;
            EXPECT_EQ(static_cast<int32_t *>(v->z.buffer)[0], k.firstElement) << k.what;
        }
        ty.fini(s.data());
    }
}

// The sample starts with z = {1, 2}, so the count of 0 has to reset a length that was 2; a fresh
// sample would not show the difference.
TEST(Interpreter, EmptySequenceEmptiesReusedSample) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(typeT2(t));
    T2 v{};
    ASSERT_TRUE(ty.init(&v));
    fillT2(&v, false);
    Bytes empty = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(ty.deserialize(&v, empty));
    EXPECT_EQ(v.z.length, 0u);
    ty.fini(&v);
}

TEST(Interpreter, BoundsAndEnumsAreEnforced) {
    Tc t;
    // A string bound of 2 counts characters without the terminator, so "abc" is one too long and
    // writing it fails.
    Typed ty(t.strct(FINAL, {{"s", t.str(2)}, {"e", t.enm({0, 1})}}));
    struct V {
        char *s;
        int32_t e;
    } v{};
    ASSERT_TRUE(ty.init(&v));
    ZUVOsapiHeap_freeString(v.s);
    v.s = hstr("abc");
    Bytes out;
    EXPECT_FALSE(ty.serialize(&v, 1, &out));
    // The string "a" takes a length of 2 and two octets, two more of padding bring the enum to
    // payload offset 8, and its 7 is not among the listed 0 and 1.
    Bytes badEnum = {0, 1, 0, 0, 2, 0, 0, 0, 'a', 0, 0, 0, 7, 0, 0, 0};
    EXPECT_FALSE(ty.deserialize(&v, badEnum));
    ty.ep.settings[0] = 1;  // compliance bit 0x10: unknown enumerators accepted
    EXPECT_TRUE(ty.deserialize(&v, badEnum));
    EXPECT_EQ(v.e, 7);
    ty.fini(&v);
    uint8_t settings[2];
    ZUVXCdrInterpreter_settingsFromComplianceMask(0x10 | 0x20, settings);
    EXPECT_EQ(settings[0], 1);
    EXPECT_EQ(settings[1], 2);
    // Bit 0x20 without 0x40 gave settings[1] the value 2. With 0x40 set as well it becomes 1, the
    // value under which an unknown must-understand member is refused, so 0x40 takes precedence.
    ZUVXCdrInterpreter_settingsFromComplianceMask(0x60, settings);
    EXPECT_EQ(settings[1], 1);
}

// A struct of plain members: every string length is checked against the
// bound, the octets present and the terminator before the sample's string
// is touched, in either byte order; a refused sample keeps a sound string.
TEST(Interpreter, PlainStructStringsAreCheckedInBothOrders) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(t.strct(FINAL, {{"a", t.prim(ZUV_CDR_TK_SHORT)}, {"s", t.str(4)}, {"b", t.prim(ZUV_CDR_TK_BOOLEAN)}}));
    ASSERT_TRUE(ty.ok);
    struct V {
        int16_t a;
        char *s;
        uint8_t b;
    };
    const uint8_t a = 'a', b = 'b', c = 'c', d = 'd', e = 'e';
    // The length on the wire includes the terminator: a bound of 4 allows at most 5, and 0 is
    // refused because even an empty string has length 1. In the big-endian row with a, 0, b the
    // zero comes early; the last octet of the length decides, and it is b. The octets 3, 0, 0, 0
    // read big-endian are 0x03000000, far over the bound.
    struct Case {
        const char *what;
        Bytes bytes;
        const char *text;  // null: refused
    } cases[] = {
        {"LE fits", {0, 1, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, a, b, 0, 1}, "ab"},
        {"BE fits", {0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 3, a, b, 0, 1}, "ab"},
        {"LE at the bound", {0, 1, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, a, b, c, d, 0, 1}, "abcd"},
        {"LE empty", {0, 1, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0, 1}, ""},
        {"LE length 0", {0, 1, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr},
        {"LE past the bound", {0, 1, 0, 0, 9, 0, 0, 0, 6, 0, 0, 0, a, b, c, d, e, 0, 1}, nullptr},
        {"LE no terminator at the length", {0, 1, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, a, b, c, 1}, nullptr},
        {"BE no terminator at the length", {0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 3, a, 0, b, 1}, nullptr},
        {"LE length past the end", {0, 1, 0, 0, 9, 0, 0, 0, 0x40, 0, 0, 0, a, b, 0, 1}, nullptr},
        {"BE length read in the wrong order", {0, 0, 0, 0, 0, 9, 0, 0, 3, 0, 0, 0, a, b, 0, 1}, nullptr},
        {"LE boolean 2", {0, 1, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, a, b, 0, 2}, nullptr},
    };
    for (const Case &k : cases) {
        V v{};
        ASSERT_TRUE(ty.init(&v));
        EXPECT_EQ(ty.deserialize(&v, k.bytes), k.text != nullptr) << k.what;
        // Holds for refused input too. In the row with boolean 2 the string is sound and the
        // refusal comes only at the last member, so the sample has to be consistent even when
        // reading stops late.
        ASSERT_NE(v.s, nullptr) << k.what;
        if (k.text != nullptr) {
            EXPECT_EQ(v.a, 9) << k.what;
            EXPECT_STREQ(v.s, k.text) << k.what;
            EXPECT_EQ(v.b, 1) << k.what;
        }
        ty.fini(&v);
    }
}

// The octets of a final struct as a reference writer lays them out: each
// value aligned from the origin (after the 4-octet header) to its size,
// at most 8 (XCDR1) or 4 (XCDR2).
class ReferenceStream {
public:
    // Starts with the header: the id in the second octet and two zero octets after it. most is the
    // alignment limit, and callers must pair it with the id: 8 for ids 0 and 1, 4 for 6 and 7.
    ReferenceStream(uint8_t id, unsigned most, bool bigEndian) : most_(most), bigEndian_(bigEndian) {
        bytes = {0, id, 0, 0};
    }
    // Takes the octets of v in host order, which is expected to be little-endian, and reverses
    // them for a big-endian stream: 0x01020304 gives 4, 3, 2, 1 or 1, 2, 3, 4.
    template <typename T>
    void put(T v) {
        align(sizeof(T));
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(raw[bigEndian_ ? sizeof(T) - 1 - i : i]);
    }
    // The length counts the terminator and goes through put, so it is aligned to 4; the characters
    // and the closing 0 follow without padding.
    void text(const std::string &v) {
        put(uint32_t(v.size() + 1));
        bytes.insert(bytes.end(), v.begin(), v.end());
        bytes.push_back(0);
    }
    Bytes bytes;

private:
    // The 4 header octets are taken off because alignment counts from after them. With 12 octets
    // of payload written, a long long is padded to 16 when most_ is 8 and starts at 12 when it is
    // 4.
    void align(size_t n) {
        const size_t a = n < most_ ? n : most_;
        while ((bytes.size() - 4) % a != 0) bytes.push_back(0);
    }
    unsigned most_;
    bool bigEndian_;
};

// A struct of plain members where strings move the values after them to
// every alignment: the values written, and read back, are at the places a
// reference writer puts them, in both versions and orders, and no prefix
// of the stream is accepted.
TEST(Interpreter, PlainStructValuesAfterStringsOfEveryLength) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(t.strct(FINAL, {{"s", t.str()},
                             {"c", t.prim(ZUV_CDR_TK_LONGLONG)},
                             {"a", t.prim(ZUV_CDR_TK_SHORT)},
                             {"b", t.prim(ZUV_CDR_TK_BOOLEAN)},
                             {"x", t.prim(ZUV_CDR_TK_LONG)},
                             {"t", t.str()},
                             {"o", t.prim(ZUV_CDR_TK_OCTET)}}));
    ASSERT_TRUE(ty.ok);
    struct V {
        char *s;
        int64_t c;
        int16_t a;
        uint8_t b;
        int32_t x;
        char *t;
        uint8_t o;
    };
    struct Encoding {
        uint8_t id;
        unsigned most;
        bool bigEndian;
    } encodings[] = {{1, 8, false}, {0, 8, true}, {7, 4, false}, {6, 4, true}};
    for (const Encoding &e : encodings) {
        // Lengths 0 to 8 put the end of s at payload offsets 5 to 13, which covers every remainder
        // modulo 8, so c meets each possible amount of padding.
        for (size_t len = 0; len < 9; ++len) {
            const std::string text(len, 'q');
            SCOPED_TRACE(::testing::Message() << "id " << int(e.id) << ", string of " << len);
            V v{};
            ASSERT_TRUE(ty.init(&v));
            ZUVOsapiHeap_freeString(v.s);
            ZUVOsapiHeap_freeString(v.t);
            v.s = hstr(text.c_str());
            v.c = 0x0102030405060708;
            v.a = -2;
            v.b = 1;
            v.x = 0x0A0B0C0D;
            v.t = hstr(text.c_str());
            v.o = 0xEE;
            ReferenceStream ref(e.id, e.most, e.bigEndian);
            ref.text(text);
            ref.put(v.c);
            ref.put(v.a);
            ref.put(v.b);
            ref.put(v.x);
            ref.text(text);
            ref.put(v.o);
            Bytes out;
            ASSERT_TRUE(ty.serialize(&v, e.id, &out));
            EXPECT_EQ(out, ref.bytes);

            V back{};
            ASSERT_TRUE(ty.init(&back));
            ASSERT_TRUE(ty.deserialize(&back, ref.bytes));
            EXPECT_STREQ(back.s, text.c_str());
            EXPECT_EQ(back.c, v.c);
            EXPECT_EQ(back.a, v.a);
            EXPECT_EQ(back.b, v.b);
            EXPECT_EQ(back.x, v.x);
            EXPECT_STREQ(back.t, text.c_str());
            EXPECT_EQ(back.o, v.o);
            // back already holds a full value here, so each refused prefix also tests that a
            // partly overwritten sample can be read into again and finalized.
            for (size_t n = 0; n < ref.bytes.size(); ++n) {
                Bytes prefix(ref.bytes.begin(), ref.bytes.begin() + long(n));
                EXPECT_FALSE(ty.deserialize(&back, prefix)) << n;
            }
            // Too little room to write it is refused, whatever the length.
            for (size_t room = 0; room < ref.bytes.size(); ++room) {
                // Allocated at exactly the room given, so a write beyond it leaves the block
                // instead of landing in spare space. With fewer than 4 octets not even the header
                // fits.
                std::vector<char> buffer(room);
                ZUVCdrStream s;
                ZUVCdrStream_init(&s, buffer.data(), uint32_t(room));
                EXPECT_FALSE(PRESTypePlugin_interpretedSerialize(&ty.ep, &v, &s, 1, e.id, 1, nullptr)) << room;
            }
            ty.fini(&v);
            ty.fini(&back);
        }
    }
}

// A string read into a sample keeps its block when the block has the room
// (no allocation), and takes a new one when it is too small or missing.
TEST(Interpreter, DeserializedStringReusesItsBlockWhenItHasTheRoom) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(t.strct(FINAL, {{"s", t.str()}}));
    ASSERT_TRUE(ty.ok);
    struct V {
        char *s;
    };
    // Builds a little-endian XCDR1 stream of one string. The length goes into a single octet, so
    // the text must stay below 255 characters.
    auto streamOf = [](const std::string &text) {
        Bytes bytes = {0, 1, 0, 0, uint8_t(text.size() + 1), 0, 0, 0};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    };
    // A block is kept when it has room for the incoming text and its terminator. "hello" has 6
    // octets: enough for "hello" and for "hi" (3), one short for "hello!" (7). An empty string has
    // one octet, enough only for another empty string.
    struct Case {
        const char *held;  // null: the slot holds no string
        std::string incoming;
        bool reused;
    } cases[] = {
        {"", "", true},        {"", "x", false},           {"hello", "hello", true},
        {"hello", "hi", true}, {"hello", "hello!", false}, {nullptr, "hi", false},
    };
    for (const Case &k : cases) {
        V v{};
        ASSERT_TRUE(ty.init(&v));
        ZUVOsapiHeap_freeString(v.s);
        v.s = k.held != nullptr ? hstr(k.held) : nullptr;
        const char *before = v.s;
        ZUVOsapiHeapStats s0, s1;
        ZUVOsapiHeap_getStats(&s0);
        ASSERT_TRUE(ty.deserialize(&v, streamOf(k.incoming))) << k.incoming;
        ZUVOsapiHeap_getStats(&s1);
        EXPECT_STREQ(v.s, k.incoming.c_str());
        EXPECT_EQ(v.s == before, k.reused) << k.incoming;
        // A new block costs exactly one allocation and a reused one none. The counter is a running
        // total, so the difference belongs to this one read.
        EXPECT_EQ(s1.totalAllocations - s0.totalAllocations, k.reused ? 0u : 1u) << k.incoming;
        EXPECT_GE(ZUVOsapiHeap_getBlockSize(v.s), k.incoming.size() + 1);
        ty.fini(&v);
    }
}

// With the settings at zero the unknown member is stepped over by its length, although its header
// has the must-understand flag, and name, missing from the stream, reads as an allocated empty
// string. Setting settings[1] to 1 turns the same octets into a refusal.
TEST(Interpreter, MutableSkipsUnknownMembersUnlessStrict) {
    Tc t;
    Typed ty(typeT3(t));
    T3 v{};
    ASSERT_TRUE(ty.init(&v));
    // id 0 = 5, unknown id 9 (must understand), then the end.
    Bytes in = {0, 3, 0, 0, 0, 0x40, 4, 0, 5, 0, 0, 0, 9, 0x40, 4, 0, 1, 1, 1, 1, 2, 0x3F, 0, 0};
    EXPECT_TRUE(ty.deserialize(&v, in));
    EXPECT_EQ(v.id, 5);
    ASSERT_NE(v.name, nullptr);
    EXPECT_STREQ(v.name, "");
    ty.ep.settings[1] = 1;
    EXPECT_FALSE(ty.deserialize(&v, in));
    ty.fini(&v);
}

TEST(Interpreter, SizesAndUnboundedMaximum) {
    Tc t;
    Typed unbounded(typeT1(t));
    ZUVBoolean overflow = 0;
    // The string of T1 has no bound, so there is no largest size: the call returns 0x7FFFFBFF and
    // sets overflow, which tells this result apart from a real size.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&unbounded.ep, &overflow, 1, 1, 0), 0x7FFFFBFFu);
    EXPECT_TRUE(overflow);
    // Min: a(2) pad(6) c(8) empty string(5) o(1) = 22, plus the header.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMinSize(&unbounded.ep, 1, 1, 0), 26u);

    // Starting at 0, the count ends at 8, the doubles at 32, the string length at 36 and the
    // characters at 47. The doubles fall on offset 8 anyway, so XCDR1 and XCDR2 both give 47.
    // Starting at 1 the end is 47 again, and since the result is the growth and not the end
    // position, it is 46.
    Typed bounded(t.strct(
        FINAL, {{"a", t.prim(ZUV_CDR_TK_OCTET)}, {"s", t.seq(t.prim(ZUV_CDR_TK_DOUBLE), 3)}, {"str", t.str(10)}}));
    // octet, pad 3, count, pad 0 (8-aligned at 8), 3 doubles, length, 11 chars.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&bounded.ep, &overflow, 0, 1, 0),
              1u + 3 + 4 + 24 + 4 + 11);
    EXPECT_FALSE(overflow);
    // XCDR2: doubles aligned to 4.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&bounded.ep, &overflow, 0, 7, 0),
              1u + 3 + 4 + 24 + 4 + 11);
    // From position 1: octet, pad 2, count, 3 doubles, length, 11 chars.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&bounded.ep, &overflow, 0, 1, 1),
              1u + 2 + 4 + 24 + 4 + 11);
}

TEST(Interpreter, RecursiveTypeIsUnboundedNotInfinite) {
    Tc t;
    // Serves only to give the sequence an element type at first; content_type is switched to full
    // below, which closes the cycle.
    ZUVCdrTypeCode *node = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}});
    // node { long v; sequence<node, 4> children; }
    ZUVCdrTypeCode *children = t.seq(node, 4);
    ZUVCdrTypeCode *full = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}, {"children", children}});
    children->content_type = full;
    Typed ty(full);
    ASSERT_TRUE(ty.ok);
    ZUVBoolean overflow = 0;
    // The bound of 4 limits the children of one node but not the depth, so no largest size exists.
    // The calculation has to notice that it meets the type again and answer as for other unbounded
    // types instead of descending forever.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&ty.ep, &overflow, 1, 1, 0), 0x7FFFFBFFu);
    EXPECT_TRUE(overflow);
}

// When the largest possible key fits 16 octets the hash is the key itself, big-endian and padded
// with zeros: id 5 gives 0, 0, 0, 5. forceKeyHashMD5 makes it a digest of those 4 octets without
// the padding, which is why the expected MD5 is taken over 4 octets and not 16.
TEST(Interpreter, KeyHashPaddedOrDigested) {
    Tc t;
    Typed small(typeT3(t));
    T3 v{};
    ASSERT_TRUE(small.init(&v));
    fillT3(&v, false);
    uint8_t hash[16];
    ASSERT_TRUE(PRESTypePlugin_interpretedInstanceToKeyHash(&small.ep, hash, &v));
    const uint8_t padded[16] = {0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(hash, padded, 16), 0);
    small.ep.forceKeyHashMD5 = 1;
    ASSERT_TRUE(PRESTypePlugin_interpretedInstanceToKeyHash(&small.ep, hash, &v));
    uint8_t md5[16];
    ZUVCdrMD5_compute(padded, 4, md5);
    EXPECT_EQ(std::memcmp(hash, md5, 16), 0);
    // Key-only form keeps the mutable header of the key member only.
    Bytes key;
    ASSERT_TRUE(small.serialize(&v, 3, &key, true));
    EXPECT_EQ(key, (Bytes{0, 3, 0, 0, 0, 0x40, 4, 0, 5, 0, 0, 0, 2, 0x3F, 0, 0}));
    small.fini(&v);

    // A string key: big-endian XCDR2 key, digested (unbounded maximum).
    Typed str(t.strct(APPENDABLE,
                      {{"k", t.str(), KEY}, {"n", t.prim(ZUV_CDR_TK_LONG), KEY}, {"x", t.prim(ZUV_CDR_TK_LONG)}}));
    struct S {
        char *k;
        int32_t n;
        int32_t x;
    } s{};
    ASSERT_TRUE(str.init(&s));
    ZUVOsapiHeap_freeString(s.k);
    s.k = hstr("ab");
    s.n = 1;
    ASSERT_TRUE(PRESTypePlugin_interpretedInstanceToKeyHash(&str.ep, hash, &s));
    // Length 3, "ab" with its terminator, one octet of padding, then n = 1; x is not a key and is
    // left out. These 12 octets would fit the hash as they are, but the choice goes by the largest
    // possible key, not by the actual one.
    const uint8_t keyBytes[] = {0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 0, 1};
    ZUVCdrMD5_compute(keyBytes, sizeof keyBytes, md5);
    EXPECT_EQ(std::memcmp(hash, md5, 16), 0);
    // From the serialized sample: the same hash.
    Bytes ser;
    // This stream is little-endian and has a DHEADER, whereas the key is hashed big-endian and
    // without one, so the key members have to be taken out of the sample and encoded anew.
    ASSERT_TRUE(str.serialize(&s, 9, &ser));
    ZUVCdrStream in;
    ZUVCdrStream_init(&in, reinterpret_cast<char *>(ser.data()), uint32_t(ser.size()));
    uint8_t hash2[16];
    ASSERT_TRUE(PRESTypePlugin_interpretedSerializedSampleToKeyHash(&str.ep, &in, hash2));
    EXPECT_EQ(std::memcmp(hash, hash2, 16), 0);
    str.fini(&s);
}

// A key whose type has an optional member hashes whether the member is
// there or not: the member says so in an octet, as in a final type.
TEST(Interpreter, KeyHashOfAKeyWithAnOptionalMember) {
    Tc t;
    ZUVCdrTypeCode *inner = t.strct(APPENDABLE, {{"a", t.prim(ZUV_CDR_TK_LONG)}, {"b", t.prim(ZUV_CDR_TK_SHORT), OPT}});
    Typed ty(t.strct(FINAL, {{"k", inner, KEY}, {"x", t.prim(ZUV_CDR_TK_LONG)}}));
    ASSERT_TRUE(ty.ok);
    // The inner struct is laid out in place: a and b together are the key member k, and x follows
    // them.
    struct V {
        int32_t a;
        int16_t *b;
        int32_t x;
    } v{};
    ASSERT_TRUE(ty.init(&v));
    v.a = 7;
    uint8_t hash[16];
    ASSERT_TRUE(PRESTypePlugin_interpretedInstanceToKeyHash(&ty.ep, hash, &v));
    // An absent b adds a 0 octet, which looks the same as the padding after it. A present one adds
    // 1, an octet of padding and the short 2. The largest key is 8 octets, so both hashes are the
    // plain padded key.
    const uint8_t absent[16] = {0, 0, 0, 7, 0};
    EXPECT_EQ(std::memcmp(hash, absent, 16), 0);
    v.b = hval<int16_t>(2);
    ASSERT_TRUE(PRESTypePlugin_interpretedInstanceToKeyHash(&ty.ep, hash, &v));
    const uint8_t present[16] = {0, 0, 0, 7, 1, 0, 0, 2};
    EXPECT_EQ(std::memcmp(hash, present, 16), 0);
    ty.fini(&v);
}

// The call allocates the sample, as the pointer starts null, and the test then owns it: fini
// releases what the members hold, and only then does freeStructure release the block, since fini
// still has to read it.
TEST(Interpreter, DeserializeWithAllocCreatesSample) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(typeT1(t));
    Bytes in = cases()[0].bytes;
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(in.data()), uint32_t(in.size()));
    void *sample = nullptr;
    ASSERT_TRUE(PRESTypePlugin_interpretedDeserializeWithAlloc(&ty.ep, &sample, &s, 1, 1, nullptr));
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(static_cast<T1 *>(sample)->s, "hi");
    ty.fini(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

// Switching to label 2 allocates an empty string for str. Switching on to 1 has to release it,
// because finalization goes by d and would no longer find it.
TEST(Interpreter, UnionInitializeSwitchesBranch) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(typeT4(t));
    T4 v{};
    ASSERT_TRUE(ty.init(&v));
    ZUVXCdrAllocationOptions opt{1, 0, 1};
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_initializeUnion(&v, &ty.programs, &opt, 2, nullptr));
    EXPECT_EQ(v.d, 2);
    ASSERT_NE(v.u.str, nullptr);
    EXPECT_STREQ(v.u.str, "");
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_initializeUnion(&v, &ty.programs, &opt, 1, nullptr));
    EXPECT_EQ(v.d, 1);
    ty.fini(&v);
}

}  // namespace

namespace {

// A sequence binding reached only through the access callbacks: the record
// is the plain {buffer, maximum, length} triple, resized exactly.
ZUVXCdrMemberValue cbValue(ZUVXCdrMemberValue *r, void *sample, uint32_t *count, uint32_t offset, void *,
                           const ZUVCdrTypeCode *, const ZUVXCdrMemberInfo *, ZUVBoolean, void *) {
    // offset is where the member starts within the sample. The elements are handed out as one
    // block, and count is filled in only when the caller asks for it.
    auto *q = reinterpret_cast<ZUVXCdrSequence *>(static_cast<char *>(sample) + offset);
    *r = ZUVXCdrMemberValue{0, 0, q->buffer, 0};
    if (count) *count = q->length;
    return *r;
}
int g_setCountCalls = 0;
// Gives the sequence exactly count elements of 4 octets. The old values are not kept when the
// buffer changes, which suits a read that overwrites all of them. The context must be the one
// stored in the endpoint.
ZUVXCdrMemberValue cbSetCount(ZUVXCdrMemberValue *r, ZUVBoolean *failure, void *sample, uint32_t count, uint32_t offset,
                              const ZUVCdrTypeCode *, const ZUVXCdrMemberInfo *, ZUVBoolean, ZUVBoolean, ZUVBoolean,
                              void *memctx) {
    ++g_setCountCalls;
    EXPECT_EQ(memctx, reinterpret_cast<void *>(0x1234));
    auto *q = reinterpret_cast<ZUVXCdrSequence *>(static_cast<char *>(sample) + offset);
    // At an unchanged count the buffer is reused; at 0 it is freed and left null. After this block
    // maximum matches the size of the buffer.
    if (count != q->maximum) {
        ZUVOsapiHeap_freeArray(q->buffer);
        q->buffer = nullptr;
        if (count)
            (void)ZUVOsapiHeap_reallocateMemoryInternal(&q->buffer, count * 4, -1, 0, 0, "t", ZUV_OSAPI_HEAP_KIND_ARRAY,
                                                        "e");
        q->maximum = count;
    }
    q->length = count;
    *failure = 0;
    *r = ZUVXCdrMemberValue{0, 0, q->buffer, 0};
    return *r;
}
// Clears the record after freeing its buffer, which lets the test see from the null buffer that
// finalization reached this callback.
ZUVBoolean cbFinalize(void *sample, uint32_t offset, const ZUVXCdrMemberInfo *, ZUVBoolean, void *) {
    auto *q = reinterpret_cast<ZUVXCdrSequence *>(static_cast<char *>(sample) + offset);
    ZUVOsapiHeap_freeArray(q->buffer);
    *q = ZUVXCdrSequence{};
    return 1;
}

TEST(Interpreter, SequencesThroughAccessCallbacks) {
    qolvtest::HeapCheck heap;
    ZUVXCdrSampleAccessInfo sai{};
    sai.languageBinding = ZUV_XCDR_LANGUAGE_C;
    sai.sampleSize = sizeof(ZUVXCdrSequence);
    sai.getMemberValuePointer = cbValue;
    sai.setMemberElementCount = cbSetCount;
    sai.finalizeMember = cbFinalize;
    Tc t;
    ZUVCdrTypeCode *seq = t.seq(t.prim(ZUV_CDR_TK_LONG));
    // Attached before Typed compiles the type, so that the programs go through the callbacks
    // instead of touching the record directly.
    seq->sample_access_info = &sai;
    Typed ty(t.strct(FINAL, {{"x", t.prim(ZUV_CDR_TK_LONG)}, {"z", seq}}));
    ASSERT_TRUE(ty.ok);
    // A marker address that cbSetCount only compares, to show that the endpoint's context reaches
    // the callback; nothing here dereferences it.
    ty.ep.memoryContext = reinterpret_cast<void *>(0x1234);
    struct V {
        int32_t x;
        ZUVXCdrSequence z;
    } v{};
    ASSERT_TRUE(ty.init(&v));
    Bytes in = {0, 1, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    g_setCountCalls = 0;
    ASSERT_TRUE(ty.deserialize(&v, in));
    // The count is set once for the whole sequence, not once per element.
    EXPECT_EQ(g_setCountCalls, 1);
    ASSERT_EQ(v.z.length, 2u);
    EXPECT_EQ(static_cast<int32_t *>(v.z.buffer)[1], 2);
    Bytes out;
    ASSERT_TRUE(ty.serialize(&v, 1, &out));
    EXPECT_EQ(out, in);
    // A count of 0 empties the reused sequence.
    ASSERT_TRUE(ty.deserialize(&v, Bytes{0, 1, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v.z.length, 0u);
    // ty.fini passes no parameters, so the sample is finalized directly here, with the same memory
    // context that the read used.
    ZUVXCdrInterpreterParameters params{&ty.ep.memoryContext, ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT};
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_finalizeSample(&v, &ty.programs, &params));
    EXPECT_EQ(v.z.buffer, nullptr);
}

}  // namespace

namespace {

// Little-endian stream words after an encapsulation header.
struct Le {
    Bytes b;
    explicit Le(uint8_t id) : b{0, id, 0, 0} {}
    // Returns the object so that calls can be chained. No padding is added: callers have to
    // arrange the values so that each falls on its alignment, or resize b to fill the gap.
    Le &u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Le &u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Le &u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
};

struct NodeSample {
    int32_t v;
    ZUVXCdrSequence children;
};

// struct Node { long v; sequence<Node> children; }
ZUVCdrTypeCode *nodeType(Tc &t) {
    ZUVCdrTypeCode *children = t.seq(nullptr);
    ZUVCdrTypeCode *node = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}, {"children", children}});
    children->content_type = node;
    return node;
}

// A chain of `levels` nodes, each the only child of the one before.
Bytes nodeChain(size_t levels) {
    Le w(1);
    for (size_t i = 0; i < levels; ++i) w.u32(uint32_t(i)).u32(i + 1 < levels ? 1 : 0);
    return w.b;
}

TEST(InterpreterHostile, NestingIsBoundedNotRecursedWithoutEnd) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(nodeType(t));
    ASSERT_TRUE(ty.ok);
    NodeSample v{};
    ASSERT_TRUE(ty.init(&v));
    // Each node is a struct and a sequence: 128 nodes nest 255 levels.
    EXPECT_TRUE(ty.deserialize(&v, nodeChain(128)));
    Bytes out;
    ASSERT_TRUE(ty.serialize(&v, 1, &out));
    EXPECT_EQ(out, nodeChain(128));
    // One node more goes two levels deeper, to 257, and has to be refused. The chain of 100000
    // nodes shows that stack use does not grow with the input: reading must stop at the limit, not
    // at the end of the octets.
    EXPECT_FALSE(ty.deserialize(&v, nodeChain(129)));
    EXPECT_FALSE(ty.deserialize(&v, nodeChain(100000)));
    ty.fini(&v);
}

TEST(InterpreterHostile, SequenceCountsAreBoundedByTheLeastWireSizeOfTheirElements) {
    qolvtest::HeapCheck heap;
    Tc t;
    // struct { sequence<long[16384]> s; }: every element takes 64 KiB.
    Typed ty(t.strct(FINAL, {{"s", t.seq(t.arr(t.prim(ZUV_CDR_TK_LONG), {16384}))}}));
    ASSERT_TRUE(ty.ok);
    ZUVXCdrSequence v{};
    ASSERT_TRUE(ty.init(&v));
    // 1000 octets for 1000 elements would pass a check that asks for one octet per element. With
    // 65536 octets needed for each, the count has to be refused, and before anything is allocated.
    Le hostile(1);
    hostile.u32(1000);
    hostile.b.resize(hostile.b.size() + 1000);
    ZUVOsapiHeapStats before, after;
    ZUVOsapiHeap_getStats(&before);
    EXPECT_FALSE(ty.deserialize(&v, hostile.b));
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.totalAllocations, before.totalAllocations);
    // One element with exactly its 65536 octets is accepted, so the least size is not overstated.
    Le one(1);
    one.u32(1);
    one.b.resize(one.b.size() + 65536);
    EXPECT_TRUE(ty.deserialize(&v, one.b));
    EXPECT_EQ(v.length, 1u);
    ty.fini(&v);

    // Empty elements take no octets: what follows them does not matter,
    // the memory they would take does.
    Typed empty(t.strct(FINAL, {{"s", t.seq(t.strct(FINAL, {}))}}));
    ASSERT_TRUE(empty.init(&v));
    // 9 and 2^20 elements are accepted both with no octets behind the count and with 64. The block
    // after the loop refuses 2^20 + 1, so the limit on empty elements is exact.
    for (uint32_t count : {9u, 1u << 20}) {
        Le in(1);
        in.u32(count);
        EXPECT_TRUE(empty.deserialize(&v, in.b)) << count;
        in.b.resize(in.b.size() + 64);
        EXPECT_TRUE(empty.deserialize(&v, in.b)) << count;
        EXPECT_EQ(v.length, count);
    }
    ZUVOsapiHeap_getStats(&before);
    Le many(1);
    many.u32((1u << 20) + 1);
    EXPECT_FALSE(empty.deserialize(&v, many.b));
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.totalAllocations, before.totalAllocations);
    empty.fini(&v);

    // Members that may be left out take nothing: a mutable element bounds
    // its count by its header only.
    Typed mut(t.strct(FINAL, {{"s", t.seq(t.strct(MUTABLE, {{"a", t.prim(ZUV_CDR_TK_LONG)}}))}}));
    ASSERT_TRUE(mut.init(&v));
    // The 12 octets are the count and two DHEADERs of 0. The only member is missing from each
    // element, so 4 octets is the least an element can take, and the count must not be checked
    // against the size of a written member.
    Le two(7);
    two.u32(12).u32(2).u32(0).u32(0);  // sequence length, count, two empty members
    EXPECT_TRUE(mut.deserialize(&v, two.b));
    EXPECT_EQ(v.length, 2u);
    mut.fini(&v);
}

TEST(InterpreterHostile, TypesWhoseValuesDoNotFitAreRefused) {
    Tc t;
    // A peer's string<5>[2][21889026]: 43 million strings.
    ZUVXCdrInterpreterPrograms p = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    EXPECT_FALSE(
        ZUVXCdrInterpreterPrograms_initialize(&p, t.arr(t.str(5), {2, 21889026}), nullptr, ZUV_XCDR_PROGRAM_KIND_ALL));
    // Also as an optional member, which a single octet would make present.
    EXPECT_FALSE(ZUVXCdrInterpreterPrograms_initialize(
        &p, t.strct(FINAL, {{"big", t.arr(t.str(5), {2, 21889026}), OPT}}), nullptr, ZUV_XCDR_PROGRAM_KIND_ALL));
    // 2000 strings of the same type compile, so it is the number of elements that gets the others
    // refused, not the array of strings as such.
    Typed fits(t.strct(FINAL, {{"a", t.arr(t.str(5), {2, 1000})}}));
    EXPECT_TRUE(fits.ok);
}

// Type codes in which a value contains itself: built by hand, as a peer or
// an application editing records could.
TEST(InterpreterHostile, TypesWithoutFiniteValuesAreRefused) {
    // For the recursive rows, sound means that a value can be finite: the way back to the same
    // type has to pass through something that may be left out, an optional member or a pointer
    // branch of a union that is not the initial one.
    struct Row {
        const char *what;
        std::function<ZUVCdrTypeCode *(Tc &)> type;
        bool sound;
    } rows[] = {
        {"struct A { long x; A a; }",
         [](Tc &t) {
             // A type cannot refer to itself while it is being made, so the member starts with no
             // type and is pointed at a afterwards. The other recursive rows close their cycles
             // the same way.
             ZUVCdrTypeCode *a = t.strct(FINAL, {{"x", t.prim(ZUV_CDR_TK_LONG)}, {"a", nullptr}});
             a->members[1].type = a;
             return a;
         },
         false},
        {"struct A : B { long y; }, struct B { @external A a; }",
         [](Tc &t) {
             // The cycle runs through the base: A contains the members of B, and B holds an A by a
             // pointer that is not optional, so each A needs another one.
             ZUVCdrTypeCode *b = t.strct(FINAL, {{"a", nullptr}});
             ZUVCdrTypeCode *a = t.strct(FINAL, {{"y", t.prim(ZUV_CDR_TK_LONG)}}, b);
             b->members[0].type = a;
             b->members[0].is_pointer = 1;
             return a;
         },
         false},
        {"struct R { @external R next; }",
         [](Tc &t) {
             // A pointer alone does not end the recursion: next is not optional, so each R would
             // need another R behind it.
             ZUVCdrTypeCode *r = t.strct(FINAL, {{"next", nullptr}});
             r->members[0].type = r;
             r->members[0].is_pointer = 1;
             return r;
         },
         false},
        {"struct R { @optional R next; }",
         [](Tc &t) {
             ZUVCdrTypeCode *r = t.strct(FINAL, {{"next", nullptr, OPT}});
             r->members[0].type = r;
             return r;
         },
         true},
        {"struct A { long x; A a[2]; }",
         [](Tc &t) {
             ZUVCdrTypeCode *arr = t.arr(nullptr, {2});
             ZUVCdrTypeCode *a = t.strct(FINAL, {{"x", t.prim(ZUV_CDR_TK_LONG)}, {"a", arr}});
             arr->content_type = a;
             return a;
         },
         false},
        {"union U switch (long) { case 1: U u; case 2: long x; }",
         [](Tc &t) {
             // Branch 2 would end the recursion, but u is held in place, so a U would have to be
             // larger than itself.
             ZUVCdrTypeCode *u = t.uni(FINAL, t.prim(ZUV_CDR_TK_LONG), -1,
                                       {{"u", nullptr, 2, 1, {1}}, {"x", t.prim(ZUV_CDR_TK_LONG), 2, 2, {2}}});
             u->members[0].type = u;
             return u;
         },
         false},
        {"union U switch (long) { case 1: long x; case 2: @external U next; }",
         [](Tc &t) {
             // Initialization picks the first branch. Here that is x, which needs no further U,
             // and next takes only the room of a pointer.
             ZUVCdrTypeCode *u = t.uni(FINAL, t.prim(ZUV_CDR_TK_LONG), -1,
                                       {{"x", t.prim(ZUV_CDR_TK_LONG), 2, 1, {1}}, {"next", nullptr, 2, 2, {2}}});
             u->members[1].type = u;
             u->members[1].is_pointer = 1;
             return u;
         },
         true},
        {"union U switch (long) { case 1: @external U next; case 2: long x; } (initially next)",
         [](Tc &t) {
             // The same two branches in the other order: initialization now picks next, which
             // needs another U, and so on without end.
             ZUVCdrTypeCode *u = t.uni(FINAL, t.prim(ZUV_CDR_TK_LONG), -1,
                                       {{"next", nullptr, 2, 1, {1}}, {"x", t.prim(ZUV_CDR_TK_LONG), 2, 2, {2}}});
             u->members[0].type = u;
             u->members[0].is_pointer = 1;
             return u;
         },
         false},
        {"union U switch (string)",
         [](Tc &t) {
             // Refused for its discriminator and not for recursion: a string cannot select a
             // branch.
             return t.uni(FINAL, t.str(), -1, {{"x", t.prim(ZUV_CDR_TK_LONG), 2, 1, {1}}});
         },
         false},
    };
    for (const Row &r : rows) {
        qolvtest::HeapCheck heap;
        Tc t;
        Typed ty(r.type(t));
        EXPECT_EQ(ty.ok, r.sound) << r.what;
        if (!ty.ok) continue;
        // A sound one initializes, reads a value three levels deep and
        // releases everything.
        std::vector<uint64_t> s(8);
        ASSERT_TRUE(ty.init(s.data())) << r.what;
        Le deep(7);
        if (std::string(r.what).rfind("struct", 0) == 0) {
            // On the wire R is nothing but the presence octet of next: 1 three times for a child
            // that is there, then 0 for the end.
            deep.u8(1).u8(1).u8(1).u8(0);
        } else {
            // Two unions that go on through next with label 2, then one with label 1 and x = 9.
            deep.u32(2).u32(2).u32(1).u32(9);
        }
        EXPECT_TRUE(ty.deserialize(s.data(), deep.b)) << r.what;
        Bytes out;
        ASSERT_TRUE(ty.serialize(s.data(), 7, &out)) << r.what;
        EXPECT_EQ(out, deep.b) << r.what;
        ty.fini(s.data());
    }
}

// Members of a mutable type are told apart by id on the wire: the ids must
// differ (also from a base's and, in a union, from the discriminator's) and
// fit in a member header.
TEST(InterpreterHostile, MutableMemberIdsMustBeDistinctAndFitTheHeader) {
    struct Row {
        const char *what;
        std::function<ZUVCdrTypeCode *(Tc &)> type;
        bool accepted;
    } rows[] = {
        {"mutable, distinct ids",
         [](Tc &t) {
             return t.strct(MUTABLE, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 3}, {"b", t.str(), 2, 4}});
         },
         true},
        {"mutable, one id twice",
         [](Tc &t) {
             return t.strct(MUTABLE, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 3}, {"b", t.str(), 2, 3}});
         },
         false},
        {"mutable, an id of a base member",
         [](Tc &t) {
             // The members of a base go on the wire beside the derived ones, with nothing to tell
             // whose they are, so the ids of both are checked together.
             ZUVCdrTypeCode *base = t.strct(MUTABLE, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 3}});
             return t.strct(MUTABLE, {{"b", t.str(), 2, 3}}, base);
         },
         false},
        {"mutable, an id beyond 28 bits",
         [](Tc &t) {
             // 2^28 is the first id that needs more than the 28 bits an XCDR2 member header has
             // for it.
             return t.strct(MUTABLE, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 0x10000000}});
         },
         false},
        {"final, one id twice (ids stay off the wire)",
         [](Tc &t) {
             return t.strct(FINAL, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 3}, {"b", t.str(), 2, 3}});
         },
         true},
        {"mutable union, a member with the discriminator's id",
         [](Tc &t) {
             // Id 0 is the discriminator's, which is why the members of the other unions here
             // start at 1.
             return t.uni(MUTABLE, t.prim(ZUV_CDR_TK_LONG), -1, {{"a", t.prim(ZUV_CDR_TK_LONG), 2, 0, {1}}});
         },
         false},
    };
    for (const Row &r : rows) {
        Tc t;
        Typed ty(r.type(t));
        EXPECT_EQ(ty.ok, r.accepted) << r.what;
    }
}

// Size bounds of nested arrays: every level multiplies the elements, each
// struct of an octet and a long takes 8 octets (5 at least, aligned).
TEST(InterpreterHostile, SizeBoundsOfNestedArrays) {
    Tc t;
    ZUVCdrTypeCode *e = t.strct(FINAL, {{"o", t.prim(ZUV_CDR_TK_OCTET)}, {"l", t.prim(ZUV_CDR_TK_LONG)}});
    for (int level = 0; level < 4; ++level) {
        e = t.strct(FINAL, {{"o", t.prim(ZUV_CDR_TK_OCTET)}, {"a", t.arr(e, {64})}});
    }
    Typed ty(e);
    ASSERT_TRUE(ty.ok);
    // Starts as 1, so that the check for false shows that the call clears it.
    ZUVBoolean overflow = 1;
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&ty.ep, &overflow, 0, 1, 0), 134217732u);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMinSize(&ty.ep, 0, 1, 0), 134217732u);
    // From an odd position the octet moves and the rest realigns.
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&ty.ep, &overflow, 0, 1, 1), 134217731u);

    // A recursive type in arrays stays unbounded wherever it is met.
    ZUVCdrTypeCode *kids = t.seq(nullptr, 2);
    ZUVCdrTypeCode *node = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}, {"kids", kids}});
    kids->content_type = node;
    Typed rec(t.strct(FINAL, {{"a", t.arr(node, {3})}, {"b", t.arr(t.arr(node, {2}), {2})}}));
    ASSERT_TRUE(rec.ok);
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&rec.ep, &overflow, 0, 1, 0), 0x7FFFFBFFu);
    EXPECT_TRUE(overflow);
}

// struct S { long v; @optional A child; }, struct A : S {}: A is compiled
// while S is, and lays out only once S's size is known.
TEST(InterpreterHostile, ABaseStillBeingCompiledIsLaidOutFirst) {
    qolvtest::HeapCheck heap;
    Tc t;
    ZUVCdrTypeCode *s = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}, {"child", nullptr, OPT}});
    // The derived type adds no members, so a child has the same layout as its parent and the
    // sample can use V for both.
    s->members[1].type = t.strct(FINAL, {}, s);
    Typed ty(s);
    ASSERT_TRUE(ty.ok);
    struct V {
        int32_t v;
        V *child;
    } v{};
    ASSERT_TRUE(ty.init(&v));
    Le in(7);
    // b counts the 4 header octets, so size 12 is payload offset 8: v, the presence octet and 3
    // octets of padding. The next level ends at 20 in the same way, and the last one is v = 3 with
    // no child.
    in.u32(1).u8(1).b.resize(12);  // v, child present (then aligned)
    in.u32(2).u8(1).b.resize(20);
    in.u32(3).u8(0);
    ASSERT_TRUE(ty.deserialize(&v, in.b));
    ASSERT_NE(v.child, nullptr);
    ASSERT_NE(v.child->child, nullptr);
    EXPECT_EQ(v.child->child->v, 3);
    EXPECT_EQ(v.child->child->child, nullptr);
    Bytes out;
    ASSERT_TRUE(ty.serialize(&v, 7, &out));
    EXPECT_EQ(out, in.b);
    ty.fini(&v);
}

// A sequence whose element holds the sequence again: the record's size is
// known before the element is laid out.
TEST(InterpreterHostile, RecursionThroughARootSequenceKeepsTheElementLayout) {
    qolvtest::HeapCheck heap;
    Tc t;
    // The sequence itself is the root type, so the sample is a bare ZUVXCdrSequence, and its
    // elements have the layout of NodeSample.
    ZUVCdrTypeCode *s = t.seq(nullptr);
    s->content_type = t.strct(FINAL, {{"v", t.prim(ZUV_CDR_TK_LONG)}, {"kids", s}});
    Typed ty(s);
    ASSERT_TRUE(ty.ok);
    ZUVXCdrSequence v{};
    ASSERT_TRUE(ty.init(&v));
    Le in(1);
    // Two nodes: 5 without kids, then 6 with one, which is 7 without kids.
    in.u32(2).u32(5).u32(0).u32(6).u32(1).u32(7).u32(0);
    ASSERT_TRUE(ty.deserialize(&v, in.b));
    ASSERT_EQ(v.length, 2u);
    auto *nodes = static_cast<NodeSample *>(v.buffer);
    EXPECT_EQ(nodes[0].v, 5);
    EXPECT_EQ(nodes[1].v, 6);
    ASSERT_EQ(nodes[1].children.length, 1u);
    EXPECT_EQ(static_cast<NodeSample *>(nodes[1].children.buffer)[0].v, 7);
    Bytes out;
    ASSERT_TRUE(ty.serialize(&v, 1, &out));
    EXPECT_EQ(out, in.b);
    ty.fini(&v);
}

TEST(InterpreterHostile, UnionBranchHeldByPointerTakesAPointersRoom) {
    qolvtest::HeapCheck heap;
    Tc t;
    // union switch (long) { case 1: @external short s; case 2: octet o; }
    ZUVCdrTypeCode *u = t.uni(FINAL, t.prim(ZUV_CDR_TK_LONG), -1,
                              {{"s", t.prim(ZUV_CDR_TK_SHORT), 2, 1, {1}}, {"o", t.prim(ZUV_CDR_TK_OCTET), 2, 2, {2}}});
    // Held in place, the short would fit a record of 8 octets; held by pointer, the record needs
    // 16 on a 64-bit host, with the pointer at 8. The wire form does not show the pointer: the
    // value follows the discriminator directly.
    u->members[0].is_pointer = 1;
    Typed ty(u);
    ASSERT_TRUE(ty.ok);
    struct V {
        int32_t d;
        int16_t *s;
    };
    Le in(1);
    in.u32(1).u16(0x0102);
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, reinterpret_cast<char *>(in.b.data()), uint32_t(in.b.size()));
    void *sample = nullptr;  // made by the interpreter at the size it computes
    ASSERT_TRUE(PRESTypePlugin_interpretedDeserializeWithAlloc(&ty.ep, &sample, &stream, 1, 1, nullptr));
    V *v = static_cast<V *>(sample);
    EXPECT_EQ(v->d, 1);
    ASSERT_NE(v->s, nullptr);
    EXPECT_EQ(*v->s, 0x0102);
    Bytes out;
    ASSERT_TRUE(ty.serialize(sample, 1, &out));
    EXPECT_EQ(out, in.b);
    ty.fini(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

// A mutable union whose selected member is left out reads the same into a
// reused sample as into a fresh one.
TEST(InterpreterHostile, MutableUnionMemberLeftOutTakesItsInitialValue) {
    qolvtest::HeapCheck heap;
    Tc t;
    Typed ty(t.uni(MUTABLE, t.prim(ZUV_CDR_TK_LONG), -1,
                   {{"x", t.prim(ZUV_CDR_TK_LONG), 2, 1, {1}}, {"s", t.str(), 2, 2, {2}}}));
    ASSERT_TRUE(ty.ok);
    struct V {
        int32_t d;
        union {
            int32_t x;
            char *s;
        };
    };
    for (uint16_t id : {uint16_t(3), uint16_t(11)}) {
        // Only written from, so it is not initialized: x holds nothing on the heap, and there is
        // nothing to finalize.
        V full{};
        full.d = 1;
        full.x = 7;
        Bytes withX;
        ASSERT_TRUE(ty.serialize(&full, id, &withX));
        // The same discriminator without its member.
        Bytes without;
        if (id == 3) {
            without.assign(withX.begin(), withX.begin() + 12);            // header, discriminator parameter
            without.insert(without.end(), withX.end() - 4, withX.end());  // list end
        } else {
            without.assign(withX.begin(), withX.begin() + 16);  // header, DHEADER, EMHEADER, discriminator
            // The DHEADER has to match the shortened content: 4 octets of member header and 4 of
            // discriminator. The XCDR1 branch needs no such change, because there the list end
            // marks where the members stop.
            without[4] = 8;
        }
        V fresh{};
        ASSERT_TRUE(ty.init(&fresh));
        ASSERT_TRUE(ty.deserialize(&fresh, without)) << id;
        EXPECT_EQ(fresh.x, 0) << id;
        // Reading withX first leaves 7 in x. A reader that merely skipped the missing member would
        // keep it, and the result would depend on what the sample held before.
        V reused{};
        ASSERT_TRUE(ty.init(&reused));
        ASSERT_TRUE(ty.deserialize(&reused, withX)) << id;
        EXPECT_EQ(reused.x, 7) << id;
        ASSERT_TRUE(ty.deserialize(&reused, without)) << id;
        EXPECT_EQ(reused.x, 0) << id;
        ty.fini(&fresh);
        ty.fini(&reused);
    }
}

// Labels are taken as the discriminator reads them back: the branch that
// initialization selects is the one finalization releases.
TEST(InterpreterHostile, UnionLabelsFollowTheDiscriminatorKind) {
    // A label is given as a signed 32-bit number and has to survive the discriminator's own type.
    // 300 in an octet would read back as 44 and no longer match; 40000 is beyond a short's 32767.
    // -1 is accepted for an unsigned long, where its bits stand for 4294967295, but not for an
    // octet or an unsigned short.
    struct Row {
        const char *what;
        uint32_t disc;
        int32_t label;
        bool accepted;
    } rows[] = {
        {"octet 300", ZUV_CDR_TK_OCTET, 300, false},
        {"octet -1", ZUV_CDR_TK_OCTET, -1, false},
        {"boolean 2", ZUV_CDR_TK_BOOLEAN, 2, false},
        {"short 40000", ZUV_CDR_TK_SHORT, 40000, false},
        {"unsigned short -1", ZUV_CDR_TK_USHORT, -1, false},
        {"octet 255", ZUV_CDR_TK_OCTET, 255, true},
        {"char 200", ZUV_CDR_TK_CHAR, 200, true},
        {"unsigned long -1", ZUV_CDR_TK_ULONG, -1, true},
        {"long long -5", ZUV_CDR_TK_LONGLONG, -5, true},
    };
    for (const Row &r : rows) {
        qolvtest::HeapCheck heap;
        Tc t;
        Typed ty(t.uni(FINAL, t.prim(r.disc), -1, {{"s", t.str(), 2, 1, {r.label}}}));
        EXPECT_EQ(ty.ok, r.accepted) << r.what;
        if (!ty.ok) continue;
        std::vector<uint64_t> s(4);
        ASSERT_TRUE(ty.init(s.data())) << r.what;  // selects s, whose string it allocates
        Bytes out;
        ASSERT_TRUE(ty.serialize(s.data(), 1, &out)) << r.what;
        ty.fini(s.data());  // and releases
        std::vector<uint64_t> back(4);
        ASSERT_TRUE(ty.init(back.data()));
        ASSERT_TRUE(ty.deserialize(back.data(), out)) << r.what;
        Bytes again;
        ASSERT_TRUE(ty.serialize(back.data(), 1, &again));
        EXPECT_EQ(again, out) << r.what;
        // With an octet discriminator the written string makes 4 + 1 + 3 + 4 + 1 = 13 octets;
        // header and discriminator alone would be 5.
        EXPECT_GT(out.size(), 9u) << r.what;  // the string member was written
        ty.fini(back.data());
    }
}

}  // namespace
