// The compiled form of a type that the interpreter runs: one node per
// type, with native layout (size, alignment, member offsets) and the wire
// rules (extensibility, ids, keys, optionality) resolved once.
#ifndef QOLVCORE_XCDR_TYPE_H
#define QOLVCORE_XCDR_TYPE_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "qolvcore/cdr_interpreter_arena.h"

namespace zuv::xcdr {

// Nesting of types a program may hold, and of values a sample read from a
// stream may hold (each struct, union, sequence and array is a level).
constexpr int kMaxNesting = 256;
// Largest native footprint of one value of any type of a program: its
// record and the blocks its initialization allocates.
constexpr uint64_t kMaxSampleFootprint = uint64_t(256) << 20;
// Largest record of a sequence whose elements take no octets on the wire
// (empty structures): no input bounds their count, this does.
constexpr uint64_t kMaxWirelessElementsOctets = uint64_t(1) << 20;

enum class Kind : uint8_t {
    Boolean,
    Char,
    Octet,
    Short,
    UShort,
    Long,
    ULong,
    LongLong,
    ULongLong,
    Float,
    Double,
    LongDouble,
    WChar,
    Enum,
    String,
    WString,
    Sequence,
    Array,
    Struct,
    Union
};
enum class Ext : uint8_t { Final, Appendable, Mutable };

// How a required member held in place is written and read without the
// general walk: its wire size (primitives without a value check beyond
// a boolean's) or a string reached through its slot.  None: walked.
enum class Plain : uint8_t { None, Boolean, One, Two, Four, Eight, String };

inline bool isPrimitive(Kind k) { return k <= Kind::Enum; }

struct Type;

// The short road's layout of a struct whose members are all plain, for
// one largest alignment (8: XCDR1, 4: XCDR2).  Members of a fixed wire
// size that follow one another form a run: from a start aligned to the
// run's largest alignment, each one's place in the stream is known
// before reading, and the run is bounded once.  Strings stand alone.
struct PlainField {
    uint32_t offset = 0;      // native offset in the struct
    uint32_t wireOffset = 0;  // from the run's start
    uint8_t pad = 0;          // octets of padding before it
    Plain plain = Plain::None;
};
struct PlainPiece {
    const Type *string = nullptr;  // a string member's type, or null: a run
    uint32_t offset = 0;           // a string: its native offset
    uint32_t align = 1;            // a run: its start's alignment
    uint32_t octets = 0;           // a run: its wire octets
    uint32_t first = 0;            // a run: its fields (and the struct's members) [first, first + count)
    uint32_t count = 0;
};
struct PlainLayout {
    std::vector<PlainPiece> pieces;
    std::vector<PlainField> fields;  // by member index (strings' unused)
};

struct Member {
    std::string name;
    const Type *type = nullptr;
    uint32_t offset = 0;  // native offset in the enclosing record
    uint32_t id = 0;
    bool key = false;
    bool optional = false;
    bool mustUnderstand = false;
    bool external = false;        // value held through a pointer even when required
    std::vector<int64_t> labels;  // union branches, as the discriminator reads back
    bool isDefault = false;       // union default branch
    // Derived by Program::finish().
    bool pointer = false;         // the offset holds a pointer to the value
    bool reference = false;       // DynamicData: a reference reached through the type's callbacks
    bool extendedHeader = false;  // XCDR1 parameter id needs the long header
    bool skip = false;            // stepped over when read (access entry's skip flag)
    // The access information whose value-pointer callback resolves a
    // reference member.
    const ZUVXCdrSampleAccessInfo *referenceSai = nullptr;
    ZUVXCdrMemberAccessInfo info{};
    Plain plain = Plain::None;  // derived by Program::finish()
};

struct Type {
    Kind kind = Kind::Long;
    Ext ext = Ext::Final;
    std::string name;
    uint32_t size = 0;                         // native size of one value
    uint32_t align = 1;                        // native alignment
    uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE;  // strings and sequences
    std::vector<uint32_t> dims;                // arrays
    uint32_t count = 1;                        // arrays: total element count
    const Type *element = nullptr;             // sequences and arrays
    const Type *disc = nullptr;                // unions
    const Type *base = nullptr;                // structs
    std::vector<Member> members;               // own members or union branches
    std::vector<int32_t> enumerators;
    const ZUVXCdrSampleAccessInfo *sai = nullptr;
    const ZUVXCdrTypePlugin *plugin = nullptr;
    const ZUVCdrTypeCode *typeCode = nullptr;
    // Laid out by DynamicData (language ZUV_XCDR_LANGUAGE_DYNAMIC_DATA):
    // strings, wide strings and optional members are 4-octet references
    // reached only through the access callbacks, and nested values are
    // initialized through the type code's interpreter plug-in.
    bool dynamic = false;
    // Laid out by an arena (language ZUV_XCDR_LANGUAGE_ARENA): walked as a
    // DynamicData type, with the differences cdr_interpreter.h lists.
    bool arena = false;
    // Derived by Program::finish().
    std::vector<const Member *> all;   // base members first (structs)
    std::vector<const Member *> keys;  // key members, by id
    bool keyed = false;
    // A struct whose members (its bases' included) all take the short
    // road (see Plain) and none is stepped over when read.
    bool plainBody = false;
    // Its layouts with largest alignments 8 and 4 (see PlainLayout).
    PlainLayout plainLayout[2];
    bool callbacks = false;  // sequence reached through access callbacks
    bool finished = false;
    // Least octets a value takes in a stream the reader accepts, by XCDR
    // version (1, 2) and form (sample, key); alignment not counted.
    uint32_t leastWire[2][2] = {};
    // Discriminator an initial union value takes without and with the
    // compliance bit ZUV_XCDR_COMPLIANCE_UNION_DEFAULT_FROM_TYPE.
    int64_t initialDisc[2] = {};
    // A union whose branches each have room of their own (a record that
    // keeps them side by side): every branch stays initialized whichever
    // one the discriminator selects.
    bool disjoint = false;
};

// Owns the nodes of one type and the types it refers to.
class Program {
public:
    const Type *root = nullptr;

    const Type *findByTypeCode(const ZUVCdrTypeCode *tc) const {
        for (const auto &n : nodes_) {
            if (n->typeCode == tc) return n.get();
        }
        return nullptr;
    }
    Type *add(std::unique_ptr<Type> t) {
        nodes_.push_back(std::move(t));
        return nodes_.back().get();
    }
    std::vector<const Type *> types() const {
        std::vector<const Type *> out;
        for (const auto &n : nodes_) out.push_back(n.get());
        return out;
    }
    // Native layout (where not given) and derived fields of every node.
    void finish();
    // Whether every type has finite values that fit in memory and can be
    // told apart on the wire: no value contains itself in place or through
    // members it must have, no value needs more than kMaxSampleFootprint,
    // and the members of a mutable type have distinct ids that fit in a
    // member header.  Only after finish().
    bool sound() const;

private:
    std::vector<std::unique_ptr<Type>> nodes_;
};

// Builds types with the layout a C compiler gives the matching records.
class Builder {
public:
    explicit Builder(Program &p) : p_(p) {}
    const Type *primitive(Kind k);
    const Type *enumeration(std::initializer_list<int32_t> values);
    const Type *string(uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE);
    const Type *wstring(uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE);
    const Type *sequence(const Type *element, uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE);
    const Type *array(const Type *element, std::initializer_list<uint32_t> dims);
    // Members get ids 0, 1, ... in order unless given (id != UINT32_MAX).
    Type *structure(const std::string &name, Ext ext, std::vector<Member> members, const Type *base = nullptr);
    Type *unionType(const std::string &name, Ext ext, const Type *disc, std::vector<Member> branches);
    Program &program() { return p_; }

private:
    Program &p_;
};

Member member(const std::string &name, const Type *type, bool key = false, bool optional = false,
              uint32_t id = UINT32_MAX);
Member branch(const std::string &name, const Type *type, std::initializer_list<int32_t> labels, bool isDefault = false,
              uint32_t id = UINT32_MAX);

// C layout of a struct or union node from its members (offsets, size,
// alignment); ids not given are numbered on.
void layoutStruct(Type *t);
void layoutUnion(Type *t);
void nativeLayout(Kind k, uint32_t *size, uint32_t *align);

// Wire size and alignment of a primitive for an XCDR version.
uint32_t wireSize(Kind k, int version);

// Kinds a union discriminator may have.
bool discriminatorKind(Kind k);
// A union label as a discriminator of kind k reads back (a char label
// above 127 is its signed value, an unsigned long one its unsigned
// value); false when the kind cannot hold it.
bool labelValue(Kind k, int32_t label, int64_t *value);

// The compiled form behind a program set: the shared nodes and the node
// this set interprets.
struct Compiled {
    std::shared_ptr<Program> program;
    const Type *root = nullptr;
};

inline const Type *rootOf(const ZUVXCdrInterpreterPrograms *p) {
    if (p == nullptr || p->compiled == nullptr) return nullptr;
    return static_cast<const Compiled *>(p->compiled)->root;
}

// Compiles a type code; null when it holds a kind the interpreter does
// not handle (sparse, raw bytes) or cannot be read.
std::shared_ptr<Program> compileTypeCode(const ZUVCdrTypeCode *tc, const Type **root);

// Makes p run the given program (used by compilers and tests).
bool attachProgram(ZUVXCdrInterpreterPrograms *p, std::shared_ptr<Program> program, const Type *root, uint32_t kinds);

}  // namespace zuv::xcdr

#endif
