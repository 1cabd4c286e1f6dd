// The legacy reader's per-kind routines as the plug-in tree reaches them:
// through each kind's constant record, preparing a value, reading it from
// an XCDR1 stream and giving its blocks back to the arena.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "qolvcore/cdr_stream.h"
#include "sql_fixture.h"
#include "sqlfilter/sql_type_support.h"
#include "test_support.h"

namespace {

using Plugin = DDS_SqlTypeSupportDynamicTypePlugin;
using Bytes = std::vector<unsigned char>;

// Copies the bytes out instead of casting the pointer, so a value can be read from any address and
// as any trivially copyable type without breaking alignment or aliasing rules. The caller must
// know that sizeof(T) bytes are there.
template <typename T>
T read(const char *at) {
    T v{};
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Takes the address of the slot, not of the text: the copy keeps a string as a pointer to its
// characters, so the pointer is fetched first.
const char *stringAt(const char *at) { return read<const char *>(at); }

// The legacy switch takes no filter argument, so it affects whatever is compiled while it is on.
// SetUp turns it on before a test body compiles its filter, and TearDown turns it off again so
// that later tests start from the interpreter.
class SqlLegacyRoutines : public ::testing::Test {
protected:
    void SetUp() override { DDS_SqlTypeSupport_enable_legacy_impl(); }
    void TearDown() override { DDS_SqlTypeSupport_disable_legacy_impl(); }
};

// One kind: the member type, the record the tree must hold for it, the
// value's XCDR1 little-endian bytes and what the copy must then hold.
struct KindCase {
    const char *name;
    const DDS_TypeCode *type;
    const Plugin *record;
    Bytes wire;
    std::function<bool(const Plugin *, const char *)> holds;
    // Members of aggregates are read only when the filter names them.
    const char *expression = "x = 1";
};

// struct K { long x; T v; }, final, compiled under the legacy reader.
const Plugin *memberPlugin(const qolvtest::Compiled &c) {
    // The root plug-in has the sample type as its member 0, and v is member 1 of that type because
    // x comes first. Each step follows a raw pointer into the program, so the result must not be
    // used after c is gone.
    return c.program()->type_support.plugin->members[0]->plugin->members[1]->plugin;
}

// Initializes, reads and frees one value through the kind's record, at
// the arena's current level, in place or behind a pointer.
void walk(const KindCase &k, const Plugin *p, bool pointer) {
    // Names the kind and the form in the output of any check that fails below, since one test body
    // runs this for all kinds.
    SCOPED_TRACE(std::string(k.name) + (pointer ? " behind a pointer" : " in place"));
    REDABufferManager *arena = p->buffer_manager;
    // Starts from an empty arena, so the second walk over a plug-in does not depend on what the
    // first one left there.
    REDABufferManager_reset(arena);
    // Rounds up to a multiple of 8 with at least 8 bytes to spare: size 1 gives 16, size 4 gives
    // (4 + 15) & ~7 = 16, size 16 gives 24. Even a one-byte kind thus has room for the pointer
    // that takes its place when the value lies behind one.
    auto *sample = static_cast<char *>(REDABufferManager_getBuffer(arena, (p->size + 15) & ~7u, 8));
    ASSERT_NE(sample, nullptr);
    std::memset(sample, 0, p->size);
    // Taken after the sample's own block, so only what the routines take for the value counts in
    // the final comparison.
    const uint32_t level = arena->used;

    ASSERT_TRUE(k.record->initialize(p, sample, 0, pointer, DDS_BOOLEAN_FALSE));
    // Encapsulation header: identifier 0x0001, plain little-endian XCDR1, then two option octets
    // of zero. The value's bytes follow at once, and alignment counts from the end of this header.
    Bytes stream{0x00, 0x01, 0x00, 0x00};
    stream.insert(stream.end(), k.wire.begin(), k.wire.end());
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(stream.data()), uint32_t(stream.size()));
    ASSERT_TRUE(ZUVCdrStream_deserializeCdrEncapsulation(&s));
    ASSERT_TRUE(k.record->deserialize(p, &s, sample, 0, pointer, DDS_BOOLEAN_FALSE));
    // Catches a routine that returns success but stops short of the value's end or runs past it,
    // which would misplace the next member in a real sample.
    EXPECT_EQ(s.currentPosition, s.buffer + s.bufferLength) << "the whole value is read";
    // An array stays in the sample itself even when the pointer flag is set. For the other kinds
    // the flag means that the slot holds the address of a block, and the value must be looked up
    // there.
    const bool inPlace = !pointer || p->kind == DDS_TK_ARRAY;
    const char *value = inPlace ? sample : read<const char *>(sample);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(k.holds(p, value));

    // The same pointer flag as for initialize and deserialize must be passed, because it decides
    // whether the slot is the value or an address.
    k.record->free(p, sample, 0, pointer, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(arena->used, level) << "every block taken for the value is given back";
}

// Wraps each kind as member v of a struct, compiles a filter on it, compares the routines in the
// resulting tree with the kind's record, and then runs the value through prepare, read and free in
// both forms.
TEST_F(SqlLegacyRoutines, EveryKindIsPreparedReadAndFreedThroughItsRecord) {
    qolvtest::Tc text = qolvtest::stringTc(0);
    // The factory wants an address for its exception code; the lambda supplies a local one and
    // lets the type code be built in a single initializer. The bound is 8 characters.
    qolvtest::Tc wide = [] {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        return qolvtest::Tc(DDS_TypeCodeFactory_create_wstring_tc(qolvtest::tcf(), 8, &ex));
    }();
    qolvtest::Tc longs = qolvtest::sequenceTc(&DDS_g_tc_long, 4);
    qolvtest::Tc texts = qolvtest::sequenceTc(text.get(), 4);
    qolvtest::Tc triple = qolvtest::arrayTc(&DDS_g_tc_long, {3});
    qolvtest::Tc pair = qolvtest::arrayTc(text.get(), {2});
    qolvtest::Tc name = qolvtest::aliasTc("Name", text.get());
    qolvtest::Tc choice = qolvtest::unionTc(
        "Choice", &DDS_g_tc_long, {{"n", {1}, &DDS_g_tc_long}, {"s", {2}, text.get()}}, -1, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Tc inner =
        qolvtest::structTc("Inner", {{"a", &DDS_g_tc_long}, {"s", text.get()}}, DDS_EXTENSIBILITY_FINAL);

    // The wire bytes start right after the encapsulation header, at aligned offset 0, so no row
    // needs leading padding. Padding inside a value is written out as zeros.
    const KindCase cases[] = {
        {"boolean",
         &DDS_g_tc_boolean,
         &DDS_SqlTypeSupport_DynamicType_Boolean,
         {1},
         [](const Plugin *, const char *at) { return read<uint8_t>(at) == 1; }},
        {"char",
         &DDS_g_tc_char,
         &DDS_SqlTypeSupport_DynamicType_Char,
         {'q'},
         [](const Plugin *, const char *at) { return *at == 'q'; }},
        {"wchar",
         &DDS_g_tc_wchar,
         &DDS_SqlTypeSupport_DynamicType_Wchar,
         {0x41, 0x01, 0, 0},
         [](const Plugin *, const char *at) { return read<uint16_t>(at) == 0x141; }},
        {"octet",
         &DDS_g_tc_octet,
         &DDS_SqlTypeSupport_DynamicType_Octet,
         {0xAB},
         [](const Plugin *, const char *at) { return read<uint8_t>(at) == 0xAB; }},
        {"short",
         &DDS_g_tc_short,
         &DDS_SqlTypeSupport_DynamicType_Short,
         {0xFE, 0xFF},
         [](const Plugin *, const char *at) { return read<int16_t>(at) == -2; }},
        {"unsigned short",
         &DDS_g_tc_ushort,
         &DDS_SqlTypeSupport_DynamicType_UnsignedShort,
         {0x34, 0x12},
         [](const Plugin *, const char *at) { return read<uint16_t>(at) == 0x1234; }},
        {"long",
         &DDS_g_tc_long,
         &DDS_SqlTypeSupport_DynamicType_Long,
         {0x78, 0x56, 0x34, 0x12},
         [](const Plugin *, const char *at) { return read<int32_t>(at) == 0x12345678; }},
        {"unsigned long",
         &DDS_g_tc_ulong,
         &DDS_SqlTypeSupport_DynamicType_UnsignedLong,
         {0xFF, 0xFF, 0xFF, 0xFF},
         [](const Plugin *, const char *at) { return read<uint32_t>(at) == 0xFFFFFFFFu; }},
        {"long long",
         &DDS_g_tc_longlong,
         &DDS_SqlTypeSupport_DynamicType_LongLong,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](const Plugin *, const char *at) { return read<int64_t>(at) == -1; }},
        {"unsigned long long",
         &DDS_g_tc_ulonglong,
         &DDS_SqlTypeSupport_DynamicType_UnsignedLongLong,
         {1, 2, 3, 4, 5, 6, 7, 8},
         [](const Plugin *, const char *at) { return read<uint64_t>(at) == 0x0807060504030201ull; }},
        {"float",
         &DDS_g_tc_float,
         &DDS_SqlTypeSupport_DynamicType_Float,
         {0, 0, 0xC0, 0x3F},
         [](const Plugin *, const char *at) { return read<float>(at) == 1.5f; }},
        {"double",
         &DDS_g_tc_double,
         &DDS_SqlTypeSupport_DynamicType_Double,
         {0, 0, 0, 0, 0, 0, 4, 0x40},
         [](const Plugin *, const char *at) { return read<double>(at) == 2.5; }},
        {"long double",
         &DDS_g_tc_longdouble,
         &DDS_SqlTypeSupport_DynamicType_LongDouble,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         [](const Plugin *, const char *at) { return at[0] == 1 && at[15] == 16; }},
        {"string",
         text.get(),
         &DDS_SqlTypeSupport_DynamicType_String,
         {3, 0, 0, 0, 'a', 'b', 0},
         [](const Plugin *, const char *at) { return std::strcmp(stringAt(at), "ab") == 0; }},
        {"wstring",
         wide.get(),
         &DDS_SqlTypeSupport_DynamicType_Wstring,
         {2, 0, 0, 0, 'h', 0, 0, 0, 'i', 0, 0, 0},
         [](const Plugin *, const char *at) {
             // On the wire each character takes four octets and the length 2 counts characters
             // without a terminator. In memory a character is 16 bits wide and a zero unit follows
             // the last, so units[2] is added by the reader.
             const auto *units = read<const uint16_t *>(at);
             return units[0] == 'h' && units[1] == 'i' && units[2] == 0;
         }},
        {"sequence of longs",
         longs.get(),
         &DDS_SqlTypeSupport_DynamicType_Sequence,
         {2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0},
         [](const Plugin *, const char *at) {
             // The string sequence type serves here as a view of the record for any element type.
             // Only its buffer pointer has to be cast to what the elements really are.
             const auto *seq = reinterpret_cast<const DDS_StringSeq *>(at);
             const auto *items = reinterpret_cast<const int32_t *>(seq->contiguous_buffer);
             return seq->length == 2 && items[0] == 7 && items[1] == 9;
         }},
        {"sequence of strings",
         texts.get(),
         &DDS_SqlTypeSupport_DynamicType_Sequence,
         {2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 0, 0, 3, 0, 0, 0, 'b', 'c', 0},
         [](const Plugin *, const char *at) {
             // The elements are pointers to text. On the wire "a" takes a length of 2 and two
             // octets, ending at offset 10, so two octets of padding bring the next length to
             // offset 12.
             const auto *seq = reinterpret_cast<const DDS_StringSeq *>(at);
             return seq->length == 2 && std::strcmp(seq->contiguous_buffer[0], "a") == 0 &&
                    std::strcmp(seq->contiguous_buffer[1], "bc") == 0;
         }},
        {"array of longs",
         triple.get(),
         &DDS_SqlTypeSupport_DynamicType_Array,
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         [](const Plugin *, const char *at) { return read<int32_t>(at) == 1 && read<int32_t>(at + 8) == 3; }},
        {"array of strings",
         pair.get(),
         &DDS_SqlTypeSupport_DynamicType_Array,
         {2, 0, 0, 0, 'x', 0, 0, 0, 2, 0, 0, 0, 'y', 0},
         [](const Plugin *, const char *at) {
             // The array holds pointers, not text, so with 8-byte pointers the second element lies
             // at offset 8 whatever the length of the first.
             return std::strcmp(stringAt(at), "x") == 0 && std::strcmp(stringAt(at + 8), "y") == 0;
         }},
        {"alias",
         name.get(),
         &DDS_SqlTypeSupport_DynamicType_Alias,
         {2, 0, 0, 0, 'z', 0},
         [](const Plugin *, const char *at) { return std::strcmp(stringAt(at), "z") == 0; }},
        {"union",
         choice.get(),
         &DDS_SqlTypeSupport_DynamicType_Union,
         {2, 0, 0, 0, 3, 0, 0, 0, 'h', 'i', 0},
         [](const Plugin *p, const char *at) {
             // The discriminator is at the start of the copy and its value 2 selects s. The
             // member's place comes from the plug-in's offset rather than a fixed number. The
             // row's expression names v.s, without which the member would not be read.
             return read<int32_t>(at) == 2 && std::strcmp(stringAt(at + p->members[1]->offset), "hi") == 0;
         },
         "v.s = 'q'"},
        {"struct",
         inner.get(),
         &DDS_SqlTypeSupport_DynamicType_Struct,
         {5, 0, 0, 0, 3, 0, 0, 0, 'o', 'k', 0},
         [](const Plugin *p, const char *at) {
             // Member a is at offset 0, while s is found through the plug-in's offset, because the
             // pointer's alignment may leave a gap after the 4-byte a.
             return read<int32_t>(at) == 5 && std::strcmp(stringAt(at + p->members[1]->offset), "ok") == 0;
         },
         "v.s = 'q'"},
    };
    for (const KindCase &k : cases) {
        qolvtest::Tc type = qolvtest::structTc("K", {{"x", &DDS_g_tc_long}, {"v", k.type}}, DDS_EXTENSIBILITY_FINAL);
        qolvtest::Compiled c(type.get(), k.expression);
        ASSERT_TRUE(c.ok()) << k.name;
        const Plugin *p = memberPlugin(c);
        // The node in the tree has its own size, arena and members, so it is compared with the
        // record by its three routines and not as a whole.
        EXPECT_EQ(p->deserialize, k.record->deserialize) << k.name;
        EXPECT_EQ(p->free, k.record->free) << k.name;
        EXPECT_EQ(p->initialize, k.record->initialize) << k.name;
        // Declared after the filter is compiled and destroyed before it, so its span covers the
        // two walks and not the filter's own allocations.
        qolvtest::HeapCheck heap;
        for (bool pointer : {false, true}) walk(k, p, pointer);
    }
}

// Asks the lookup directly, with no filter and no legacy switch. Two kinds share another's record:
// an enum is handled as a long, and a value type as a struct.
TEST(SqlLegacyRoutineRecords, KindsGetTheirRecordsAndOthersNone) {
    struct Case {
        uint32_t kind;
        const Plugin *record;
    };
    const Case cases[] = {
        {DDS_TK_SHORT, &DDS_SqlTypeSupport_DynamicType_Short},
        {DDS_TK_LONG, &DDS_SqlTypeSupport_DynamicType_Long},
        {DDS_TK_ENUM, &DDS_SqlTypeSupport_DynamicType_Long},
        {DDS_TK_USHORT, &DDS_SqlTypeSupport_DynamicType_UnsignedShort},
        {DDS_TK_ULONG, &DDS_SqlTypeSupport_DynamicType_UnsignedLong},
        {DDS_TK_FLOAT, &DDS_SqlTypeSupport_DynamicType_Float},
        {DDS_TK_DOUBLE, &DDS_SqlTypeSupport_DynamicType_Double},
        {DDS_TK_BOOLEAN, &DDS_SqlTypeSupport_DynamicType_Boolean},
        {DDS_TK_CHAR, &DDS_SqlTypeSupport_DynamicType_Char},
        {DDS_TK_OCTET, &DDS_SqlTypeSupport_DynamicType_Octet},
        {DDS_TK_STRUCT, &DDS_SqlTypeSupport_DynamicType_Struct},
        {DDS_TK_VALUE, &DDS_SqlTypeSupport_DynamicType_Struct},
        {DDS_TK_UNION, &DDS_SqlTypeSupport_DynamicType_Union},
        {DDS_TK_STRING, &DDS_SqlTypeSupport_DynamicType_String},
        {DDS_TK_SEQUENCE, &DDS_SqlTypeSupport_DynamicType_Sequence},
        {DDS_TK_ARRAY, &DDS_SqlTypeSupport_DynamicType_Array},
        {DDS_TK_ALIAS, &DDS_SqlTypeSupport_DynamicType_Alias},
        {DDS_TK_LONGLONG, &DDS_SqlTypeSupport_DynamicType_LongLong},
        {DDS_TK_ULONGLONG, &DDS_SqlTypeSupport_DynamicType_UnsignedLongLong},
        {DDS_TK_LONGDOUBLE, &DDS_SqlTypeSupport_DynamicType_LongDouble},
        {DDS_TK_WCHAR, &DDS_SqlTypeSupport_DynamicType_Wchar},
        {DDS_TK_WSTRING, &DDS_SqlTypeSupport_DynamicType_Wstring},
    };
    for (const Case &k : cases) {
        // Zeroed for each kind, so the routines found afterwards can only have come from this
        // call.
        Plugin p{};
        ASSERT_TRUE(DDS_SqlTypeSupport_get_dynamic_typecode(k.kind, &p)) << k.kind;
        EXPECT_EQ(p.deserialize, k.record->deserialize) << k.kind;
        EXPECT_EQ(p.free, k.record->free) << k.kind;
        EXPECT_EQ(p.initialize, k.record->initialize) << k.kind;
    }
    // Kinds without a record must give false. The plug-in starts zeroed, so a null deserialize
    // afterwards shows that the refusal did not fill it in.
    for (uint32_t none : {uint32_t(DDS_TK_SPARSE), uint32_t(DDS_TK_NULL), 99u}) {
        Plugin p{};
        EXPECT_FALSE(DDS_SqlTypeSupport_get_dynamic_typecode(none, &p)) << none;
        EXPECT_EQ(p.deserialize, nullptr) << none;
    }
}

// Preparing a sequence gives it no element buffer; reading does. Releasing it in between must
// still succeed, yet leave a message in the log.
TEST_F(SqlLegacyRoutines, FreeingASequenceNeverReadReportsItsMissingBuffer) {
    qolvtest::Tc longs = qolvtest::sequenceTc(&DDS_g_tc_long, 4);
    qolvtest::Tc type = qolvtest::structTc("K", {{"x", &DDS_g_tc_long}, {"v", longs.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x = 1");
    ASSERT_TRUE(c.ok());
    const Plugin *p = memberPlugin(c);
    // The record contains a pointer, hence the 8-byte alignment that a plain char array would not
    // have.
    alignas(8) char sample[sizeof(DDS_StringSeq)] = {};
    ASSERT_TRUE(DDS_SqlTypeSupport_initialize_Sequence(p, sample, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE));
    // Starts after initialize, so the message looked for must come from the release.
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_SqlTypeSupport_release(p, sample, 0));
    EXPECT_TRUE(log.contains("failed to get sequence buffer"));
}

// A value type's base part comes first: the parent routines handle it and
// move the offset past it.
TEST_F(SqlLegacyRoutines, ParentRoutinesHandleTheBasePartAndMovePastIt) {
    qolvtest::Tc base = qolvtest::valueTc("Base", nullptr, {{"a", &DDS_g_tc_long}});
    qolvtest::Tc derived = qolvtest::valueTc("Derived", base.get(), {{"b", &DDS_g_tc_long}});
    qolvtest::Tc type = qolvtest::structTc("K", {{"x", &DDS_g_tc_long}, {"v", derived.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x = 1");
    ASSERT_TRUE(c.ok());
    // The base hangs on the plug-in's parent pointer and is not among its members, so it has to be
    // reached and handled separately.
    const Plugin *parent = memberPlugin(c)->parent;
    ASSERT_NE(parent, nullptr);
    alignas(8) char sample[16] = {};
    // Starts at 4 and not 0, to tell a routine that adds the base's size to the offset from one
    // that merely sets it.
    DDS_UnsignedLong offset = 4;
    ASSERT_TRUE(DDS_SqlTypeSupport_initialize_parent_Struct(parent, sample, &offset));
    EXPECT_EQ(offset, 4 + parent->size);
    Bytes stream{0x00, 0x01, 0x00, 0x00, 42, 0, 0, 0};
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(stream.data()), uint32_t(stream.size()));
    ASSERT_TRUE(ZUVCdrStream_deserializeCdrEncapsulation(&s));
    // The offset is both input and output. The call before moved it past the base, so it must be
    // put back or this one would write behind the base part.
    offset = 4;
    ASSERT_TRUE(DDS_SqlTypeSupport_deserialize_parent_Struct(parent, &s, sample, &offset));
    // The value lands at the offset passed in, not at the start of the sample.
    EXPECT_EQ(read<int32_t>(sample + 4), 42);
    EXPECT_EQ(offset, 4 + parent->size);
    offset = 4;
    DDS_SqlTypeSupport_free_parent_Struct(parent, sample, &offset);
    EXPECT_EQ(offset, 4 + parent->size);
}

}  // namespace
