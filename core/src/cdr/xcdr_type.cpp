// Compiled type nodes: builder, layout and the checks a program must pass.
#include "cdr/xcdr_type.h"

#include <algorithm>
#include <map>

#include "cdr/xcdr_plain.h"
#include "cdr/xcdr_sample.h"

namespace zuv::xcdr {

namespace {

// Builds a graph of type nodes, gives each its native C layout, and derives what reading, writing
// and initializing a value need to know. Builder makes a node and hands it to the Program, which
// owns it; nodes refer to one another by plain pointers. Program::finish() then fills in member
// access details, flattened member and key lists, initial discriminators and least wire sizes.
// Program::sound() relies on those results, so it comes after finish(), and it rejects graphs
// whose values would be endless, too large or ambiguous on the wire. The lists point into the
// members vectors, so those must not grow or move once finish() has run.
uint32_t roundUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

void nativeOf(Kind k, uint32_t *size, uint32_t *align) {
    switch (k) {
        case Kind::Boolean:
        case Kind::Char:
        case Kind::Octet:
            *size = 1;
            *align = 1;
            return;
        case Kind::Short:
        case Kind::UShort:
        case Kind::WChar:
            *size = 2;
            *align = 2;
            return;
        case Kind::Long:
        case Kind::ULong:
        case Kind::Float:
        case Kind::Enum:
            *size = 4;
            *align = 4;
            return;
        case Kind::LongLong:
        case Kind::ULongLong:
        case Kind::Double:
            *size = 8;
            *align = 8;
            return;
        // Size and alignment differ here: after a single octet this member lands at offset 8, not
        // 16.
        case Kind::LongDouble:
            *size = 16;
            *align = 8;
            return;
        case Kind::String:
        case Kind::WString:
            *size = sizeof(void *);
            *align = alignof(void *);
            return;
        case Kind::Sequence:
            *size = sizeof(ZUVXCdrSequence);
            *align = alignof(ZUVXCdrSequence);
            return;
        // Arrays, structs and unions have no size of their own kind; theirs is worked out from
        // their parts in array(), layoutStruct() and layoutUnion().
        default:
            *size = 0;
            *align = 1;
            return;
    }
}

}  // namespace

// Gives 0 for kinds that are not primitive, so callers must treat those themselves. Only the wide
// character depends on the version.
uint32_t wireSize(Kind k, int version) {
    switch (k) {
        case Kind::Boolean:
        case Kind::Char:
        case Kind::Octet: return 1;
        case Kind::Short:
        case Kind::UShort: return 2;
        case Kind::WChar: return version == 2 ? 2 : 4;
        case Kind::Long:
        case Kind::ULong:
        case Kind::Float:
        case Kind::Enum: return 4;
        case Kind::LongLong:
        case Kind::ULongLong:
        case Kind::Double: return 8;
        case Kind::LongDouble: return 16;
        default: return 0;
    }
}

// A key member is also marked must-understand. An id of UINT32_MAX means "not given" and stays in
// place until layoutStruct() or layoutUnion() numbers it.
Member member(const std::string &name, const Type *type, bool key, bool optional, uint32_t id) {
    Member m;
    m.name = name;
    m.type = type;
    m.key = key;
    m.optional = optional;
    m.mustUnderstand = key;
    m.id = id;
    return m;
}

Member branch(const std::string &name, const Type *type, std::initializer_list<int32_t> labels, bool isDefault,
              uint32_t id) {
    Member m = member(name, type, false, false, id);
    m.labels.assign(labels.begin(), labels.end());
    m.isDefault = isDefault;
    return m;
}

const Type *Builder::primitive(Kind k) {
    auto t = std::make_unique<Type>();
    t->kind = k;
    nativeOf(k, &t->size, &t->align);
    return p_.add(std::move(t));
}

const Type *Builder::enumeration(std::initializer_list<int32_t> values) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Enum;
    t->enumerators = values;
    nativeOf(Kind::Enum, &t->size, &t->align);
    return p_.add(std::move(t));
}

// The bound is only recorded: the native slot is one pointer whatever the length allowed.
const Type *Builder::string(uint32_t bound) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::String;
    t->bound = bound;
    nativeOf(t->kind, &t->size, &t->align);
    return p_.add(std::move(t));
}

const Type *Builder::wstring(uint32_t bound) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::WString;
    t->bound = bound;
    nativeOf(t->kind, &t->size, &t->align);
    return p_.add(std::move(t));
}

// The element's size is not read, since the record is the same for every element type. The element
// may therefore still be waiting for its layout, which array() does not allow.
const Type *Builder::sequence(const Type *element, uint32_t bound) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Sequence;
    t->bound = bound;
    t->element = element;
    nativeOf(t->kind, &t->size, &t->align);
    return p_.add(std::move(t));
}

// The element must already be laid out, because its size and alignment are copied into the array
// now and not updated later.
const Type *Builder::array(const Type *element, std::initializer_list<uint32_t> dims) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Array;
    t->element = element;
    t->dims = dims;
    uint64_t n = 1;
    for (uint32_t d : dims) n *= d;
    // The product is held in 64 bits and clamped, not truncated: dimensions 65536 x 65536 give
    // 4294967296, stored as 4294967295 where a plain cast would give 0. A size clamped this way is
    // far above kMaxSampleFootprint, so sound() refuses the type.
    t->count = uint32_t(std::min<uint64_t>(n, UINT32_MAX));
    t->size = uint32_t(std::min<uint64_t>(n * element->size, UINT32_MAX));
    t->align = element->align;
    return p_.add(std::move(t));
}

// Own members start after the whole base record, its tail padding included. Types held in place
// must have their final size by now; for a member held by pointer only the kind is read.
void layoutStruct(Type *t) {
    const Type *base = t->base;
    uint32_t off = base ? base->size : 0;
    uint32_t align = base ? base->align : 1;
    uint32_t nextId = 0;
    // Numbering goes on after the highest id in the whole base chain: with base ids 0, 1 and 7,
    // the first own member without an id gets 8.
    for (const Type *b = base; b != nullptr; b = b->base) {
        for (const Member &m : b->members) nextId = std::max(nextId, m.id + 1);
    }
    for (Member &m : t->members) {
        // A given id also moves the counter: members with ids (none, 10, none) become 0, 10, 11.
        // Clashes are not looked for here; distinctWireIds() does that for mutable types.
        if (m.id == UINT32_MAX) m.id = nextId;
        nextId = m.id + 1;
        // A string's slot is already a pointer that can stand for absence, so being optional or
        // external adds no second pointer to it.
        bool viaPointer = (m.optional || m.external) && m.type->kind != Kind::String && m.type->kind != Kind::WString;
        uint32_t s = viaPointer ? sizeof(void *) : m.type->size;
        uint32_t a = viaPointer ? alignof(void *) : m.type->align;
        // For an octet, a long and a short the offsets are 0, 4 and 8; the end at 10 is then
        // rounded up to the alignment of 4, giving size 12.
        off = roundUp(off, a);
        m.offset = off;
        off += s;
        align = std::max(align, a);
    }
    t->align = align;
    // An empty struct still takes one octet, so elements of an array of them have distinct
    // addresses.
    t->size = off == 0 ? 1 : roundUp(off, align);
}

void layoutUnion(Type *t) {
    uint32_t align = t->disc->align, biggest = 0;
    // Numbering starts at 1 because id 0 belongs to the discriminator, as distinctWireIds()
    // assumes.
    uint32_t nextId = 1;
    for (Member &m : t->members) {
        if (m.id == UINT32_MAX) m.id = nextId;
        nextId = m.id + 1;
        // A branch held by pointer takes a pointer's room, as in structs.
        bool viaPointer = (m.optional || m.external) && m.type->kind != Kind::String && m.type->kind != Kind::WString;
        align = std::max(align, viaPointer ? uint32_t(alignof(void *)) : m.type->align);
        biggest = std::max(biggest, viaPointer ? uint32_t(sizeof(void *)) : m.type->size);
    }
    // The shared offset is known only once the strictest branch alignment is, hence the second
    // pass. A long discriminator with a double and an octet branch gives alignment 8, offset 8 and
    // size 16.
    uint32_t off = roundUp(t->disc->size, align);
    for (Member &m : t->members) m.offset = off;
    t->align = align;
    t->size = roundUp(off + biggest, align);
}

// Ids and offsets are settled here, from the member types as they are now. Whoever changes the
// members through the returned pointer must run layoutStruct() again, and nodes that already embed
// this one keep the old size.
Type *Builder::structure(const std::string &name, Ext ext, std::vector<Member> members, const Type *base) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Struct;
    t->ext = ext;
    t->name = name;
    t->base = base;
    t->members = std::move(members);
    layoutStruct(t.get());
    return p_.add(std::move(t));
}

Type *Builder::unionType(const std::string &name, Ext ext, const Type *disc, std::vector<Member> branches) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Union;
    t->ext = ext;
    t->name = name;
    t->disc = disc;
    t->members = std::move(branches);
    layoutUnion(t.get());
    return p_.add(std::move(t));
}

void nativeLayout(Kind k, uint32_t *size, uint32_t *align) { nativeOf(k, size, align); }

bool discriminatorKind(Kind k) {
    switch (k) {
        case Kind::Boolean:
        case Kind::Char:
        case Kind::Octet:
        case Kind::Short:
        case Kind::UShort:
        case Kind::Long:
        case Kind::ULong:
        case Kind::LongLong:
        case Kind::ULongLong:
        case Kind::WChar:
        case Kind::Enum: return true;
        default: return false;
    }
}

// On failure *value is left untouched.
bool labelValue(Kind k, int32_t label, int64_t *value) {
    int64_t v = label;
    switch (k) {
        case Kind::Boolean:
            if (v < 0 || v > 1) return false;
            break;
        case Kind::Char:
            // Both spellings of a char above 127 are accepted and end as one value: 200 and -56
            // both give -56.
            if (v < -128 || v > 255) return false;
            if (v > 127) v -= 256;
            break;
        case Kind::Octet:
            if (v < 0 || v > 255) return false;
            break;
        case Kind::Short:
            if (v < INT16_MIN || v > INT16_MAX) return false;
            break;
        case Kind::UShort:
        case Kind::WChar:
            if (v < 0 || v > 0xFFFF) return false;
            break;
        // The 32 bits are reread as unsigned, so a label of -1 becomes 4294967295.
        case Kind::ULong: v = int64_t(uint32_t(label)); break;
        case Kind::Long:
        case Kind::Enum:
        case Kind::LongLong:
        case Kind::ULongLong: break;
        default: return false;
    }
    *value = v;
    return true;
}

namespace {

// Values a discriminator of kind k can take.
void discriminatorRange(Kind k, int64_t *lo, int64_t *hi) {
    switch (k) {
        case Kind::Boolean:
            *lo = 0;
            *hi = 1;
            return;
        case Kind::Char:
            *lo = -128;
            *hi = 127;
            return;
        case Kind::Octet:
            *lo = 0;
            *hi = 255;
            return;
        case Kind::Short:
            *lo = INT16_MIN;
            *hi = INT16_MAX;
            return;
        case Kind::UShort:
        case Kind::WChar:
            *lo = 0;
            *hi = 0xFFFF;
            return;
        case Kind::ULong:
            *lo = 0;
            *hi = UINT32_MAX;
            return;
        case Kind::Long:
        case Kind::Enum:
            *lo = INT32_MIN;
            *hi = INT32_MAX;
            return;
        // The unsigned 64-bit kind shares this signed range because discriminators are carried as
        // int64_t; initialDiscriminator() searches only from 0 to 0xFFFF, well inside it.
        default:
            *lo = INT64_MIN;
            *hi = INT64_MAX;
            return;
    }
}

// The discriminator of a union's initial value: with a default branch, the
// first value from 0 that no label uses (it selects that branch); without,
// the first label; an enum discriminator starts at its first enumerator
// when the compliance bit says so or when there is nothing else.
int64_t initialDiscriminator(const Type *u, bool fromType) {
    const Member *def = nullptr;
    for (const Member &m : u->members) {
        if (m.isDefault) def = &m;
    }
    if (def == nullptr || fromType) {
        if (u->disc->kind == Kind::Enum && !u->disc->enumerators.empty()) {
            int64_t first = u->disc->enumerators.front();
            // With a default branch the first enumerator wins even if some label uses it, so the
            // value may select a labelled branch. Without a default it serves only a union that
            // has no branches.
            if (def != nullptr || u->members.empty()) return first;
        }
        if (def == nullptr) {
            if (!u->members.empty() && !u->members.front().labels.empty()) return u->members.front().labels.front();
            return 0;
        }
    }
    std::vector<int64_t> used;
    for (const Member &m : u->members) used.insert(used.end(), m.labels.begin(), m.labels.end());
    std::sort(used.begin(), used.end());
    int64_t lo = 0, hi = 0;
    discriminatorRange(u->disc->kind, &lo, &hi);
    int64_t v = std::max<int64_t>(lo, 0);
    // One pass over the sorted labels finds the first gap: 0, 1, 3 gives 2. Negative labels and
    // duplicates never equal v once it has moved past them, so they do no harm.
    for (int64_t l : used) {
        if (l == v) ++v;
    }
    // When the labels use up the range, as 0 and 1 do for a boolean, v ends beyond it and 0 is
    // returned, although a label already has it.
    return v <= std::min<int64_t>(hi, 0xFFFF) ? v : 0;
}

constexpr uint64_t kLeastCap = UINT32_MAX;

// Keeps totals within 32 bits, so the cast into leastWire in finish() loses nothing.
uint64_t capped(uint64_t v) { return std::min(v, kLeastCap); }

// Least octets of a value in a stream the reader accepts (see
// Type::leastWire).  Types met again on the way count nothing.
class Least {
public:
    Least(int version, bool key) : ver_(version), key_(key) {}

    uint64_t of(const Type *t) {
        if (isPrimitive(t->kind)) return wireSize(t->kind, ver_);
        switch (t->kind) {
            // The 4-octet length and the terminating null, which even an empty string carries.
            case Kind::String: return 5;
            case Kind::WString: return ver_ == 2 ? 4 : 8;
            // An empty sequence is just its 4-octet length; in version 2 a delimiter header of 4
            // more goes before elements that are not primitive. The element type is not visited,
            // so recursion through a sequence stops here.
            case Kind::Sequence: return ver_ == 2 && !isPrimitive(t->element->kind) ? 8 : 4;
            case Kind::Array: {
                uint64_t head = ver_ == 2 && !isPrimitive(t->element->kind) ? 4 : 0;
                // Both factors are at most UINT32_MAX, so the product and the header fit in 64
                // bits before the cap is applied.
                return capped(head + uint64_t(t->count) * of(t->element));
            }
            default: break;
        }
        auto it = memo_.find(t);
        if (it != memo_.end()) return it->second;
        // The zero ends the recursion of a type that reaches itself. Types computed meanwhile keep
        // a result based on it, which may be too low but never too high, as a least size must be.
        memo_[t] = 0;  // met again on the way: counts nothing
        uint64_t n = t->kind == Kind::Struct ? structure(t) : unionType(t);
        memo_[t] = n;
        return n;
    }

private:
    int ver_;
    bool key_;
    // Results hold for one version and one form only, so finish() makes a new Least for each
    // combination.
    std::map<const Type *, uint64_t> memo_;

    uint64_t structure(const Type *t) {
        // Members of mutable types and the tail of appendable ones (XCDR2)
        // may be left out: only the header remains.
        if (t->ext == Ext::Mutable || (ver_ == 2 && t->ext == Ext::Appendable)) return 4;
        // In key form a struct without key members counts all of them, as a nested one stands
        // whole in its parent's key.
        const auto &list = key_ && t->keyed ? t->keys : t->all;
        uint64_t n = 0;
        for (const Member *m : list) {
            // An absent optional member still leaves a 4-octet parameter header in version 1 and a
            // one-octet presence flag in version 2. A final struct of a long, an optional double
            // and a string thus needs 4 + 4 + 5 = 13 octets, or 4 + 1 + 5 = 10.
            n += m->optional ? (ver_ == 1 ? 4 : 1) : of(m->type);
            n = capped(n);
        }
        return n;
    }

    uint64_t unionType(const Type *t) {
        // A discriminator may select no branch: only it is certain.
        uint64_t disc = wireSize(t->disc->kind, ver_);
        // A mutable union in version 1 has a parameter header, the discriminator and an end
        // marker: 12 octets with a long. In version 2 a long costs 4 when final, 8 with the
        // delimiter header, and 12 with a member header as well.
        if (ver_ == 1) return t->ext == Ext::Mutable ? 4 + disc + 4 : disc;
        if (t->ext == Ext::Final) return disc;
        return t->ext == Ext::Mutable ? 8 + disc : 4 + disc;
    }
};

// Member room a value must fill: held in place, or by pointer but never
// absent.  Optional members and sequences (which may be empty) end a value.
bool inPlace(const Member &m) {
    return !((m.optional || m.external) && m.type->kind != Kind::String && m.type->kind != Kind::WString);
}

// Index 0 is the initial value without the compliance bit, 1 with it. Needs initialDisc from
// finish(); the result is null when the value selects no branch.
const Member *initialBranch(const Type *u, int which) { return selectBranch(u, u->initialDisc[which]); }

// Types a value of t cannot exist without: its base, its array element,
// the members it must have and the branches its union room or initial
// value need.
void requiredTypes(const Type *t, std::vector<const Type *> &out) {
    switch (t->kind) {
        case Kind::Array: out.push_back(t->element); return;
        case Kind::Struct:
            if (t->base != nullptr) out.push_back(t->base);
            for (const Member &m : t->members) {
                // An external member counts although it sits behind a pointer, because it must
                // exist. Sequences are listed too but require nothing themselves, so a type may
                // contain itself through one.
                if (!m.optional) out.push_back(m.type);
            }
            return;
        case Kind::Union:
            for (const Member &m : t->members) {
                if (inPlace(m) || &m == initialBranch(t, 0) || &m == initialBranch(t, 1)) out.push_back(m.type);
            }
            return;
        default: return;
    }
}

// Whether no two branches of a union share octets (two at least).
bool branchesDisjoint(const Type &u) {
    if (u.members.size() < 2) return false;
    for (size_t i = 0; i < u.members.size(); ++i) {
        const ZUVXCdrMemberInfo &a = u.members[i].info;
        for (size_t j = i + 1; j < u.members.size(); ++j) {
            const ZUVXCdrMemberInfo &b = u.members[j].info;
            const uint64_t aEnd = uint64_t(a.bindingMemberValueOffset) + a.skipOctets;
            const uint64_t bEnd = uint64_t(b.bindingMemberValueOffset) + b.skipOctets;
            // Ranges are half-open, so [8,16) and [16,20) do not clash. Branches placed by
            // layoutUnion() share one offset and overlap as soon as they have a size; only records
            // laid out side by side pass.
            if (a.bindingMemberValueOffset < bEnd && b.bindingMemberValueOffset < aEnd) return false;
        }
    }
    return true;
}

// What one heap block costs beyond its octets, roughly.
constexpr uint64_t kHeapBlockCost = 64;

// One past the limit is enough to fail the check in sound(), and holding totals there keeps the
// array product, below 2^32 times about 2^28, inside 64 bits.
uint64_t saturate(uint64_t v) { return std::min(v, kMaxSampleFootprint + 1); }

// Heap octets the initialization of a value allocates (its own record
// not counted).  The type graph is known to be sound.
class InitHeap {
public:
    // Unlike Least, this sets no mark while a type is being worked out, so a cycle of required
    // types would recurse without end. sound() rules those out first.
    uint64_t of(const Type *t) {
        auto it = memo_.find(t);
        if (it != memo_.end()) return it->second;
        uint64_t n = 0;
        switch (t->kind) {
            case Kind::String:
            case Kind::WString: n = kHeapBlockCost; break;
            case Kind::Array: n = saturate(uint64_t(t->count) * of(t->element)); break;
            case Kind::Struct:
                // A type with its own initializer counts nothing, since what that allocates cannot
                // be told from the type.
                if (t->plugin != nullptr && t->plugin->initializeSample != nullptr) break;
                for (const Member *m : t->all) n = saturate(n + member(*m));
                break;
            case Kind::Union:
                // Side-by-side branches are all initialized, so their costs add up. Otherwise only
                // one branch is live, and the dearer of the two possible initial ones is taken.
                if (t->disjoint) {
                    for (const Member &b : t->members) n = saturate(n + member(b));
                    break;
                }
                for (int which = 0; which < 2; ++which) {
                    if (const Member *b = initialBranch(t, which)) n = std::max(n, member(*b));
                }
                break;
            default: break;
        }
        memo_[t] = n;
        return n;
    }

private:
    std::map<const Type *, uint64_t> memo_;

    uint64_t member(const Member &m) {
        // Optional members start absent and sequences start empty, so neither allocates at first.
        if (m.optional || m.type->kind == Kind::Sequence) return 0;
        // A required external struct of 40 octets holding one string costs 64 + 40 + 64 = 168.
        if (m.pointer) return saturate(kHeapBlockCost + m.type->size + of(m.type));
        return of(m.type);
    }
};

// A member of a DynamicData container: never a native pointer; an
// optional member other than a string is a 4-octet reference (a sequence
// tells its callbacks so through the member description).
void finishDynamicMember(const Type *container, Member &m) {
    Kind k = m.type->kind;
    // An arena reaches optional strings through a reference as well; in other dynamic containers a
    // string is already a reference and gets no second one.
    bool viaReference = m.optional && (container->arena || (k != Kind::String && k != Kind::WString));
    m.pointer = false;
    m.reference = viaReference && k != Kind::Sequence;
    m.referenceSai = m.type->sai;
    // An arena member whose type offers no value-pointer callback is resolved through the
    // container's access information.
    if (container->arena && (m.referenceSai == nullptr || m.referenceSai->getMemberValuePointer == nullptr)) {
        m.referenceSai = container->sai;
    }
    m.info.bindingMemberValueOffset = m.offset;
    m.info.skipOctets = viaReference ? (container->arena ? uint32_t(sizeof(void *)) : 4u) : m.type->size;
    m.info.flags = viaReference ? 0 : ZUV_XCDR_MEMBER_FLAG_IN_PLACE;
    m.info.storage = viaReference ? 0 : m.type->size;
    m.extendedHeader = m.id > ZUV_CDR_PID_MAX_SHORT_ID;
}

}  // namespace

namespace {

// The short road a member may take (see Plain); only members of records
// laid out in native memory, required and held in place.
Plain plainOf(const Member &m) {
    // Reads the pointer flag, so finish() must have set it before calling this.
    if (m.optional || m.external || m.pointer || m.reference) return Plain::None;
    switch (m.type->kind) {
        case Kind::Boolean: return Plain::Boolean;
        case Kind::Char:
        case Kind::Octet: return Plain::One;
        case Kind::Short:
        case Kind::UShort: return Plain::Two;
        case Kind::Long:
        case Kind::ULong:
        case Kind::Float: return Plain::Four;
        case Kind::LongLong:
        case Kind::ULongLong:
        case Kind::Double: return Plain::Eight;
        // In a DynamicData record a string slot is a 4-octet reference, not a pointer, so the
        // short road cannot follow it; an arena's string can take it.
        case Kind::String: return m.type->dynamic && !m.type->arena ? Plain::None : Plain::String;
        default: return Plain::None;
    }
}

}  // namespace

void Program::finish() {
    for (auto &node : nodes_) {
        Type *t = node.get();
        t->callbacks = t->kind == Kind::Sequence && t->sai != nullptr && t->sai->setMemberElementCount != nullptr &&
                       t->sai->getMemberValuePointer != nullptr;
        for (Member &m : t->members) {
            Kind k = m.type->kind;
            if (t->dynamic) {
                finishDynamicMember(t, m);
                // The plain mark is not set on this path and keeps its default None, so members of
                // dynamic containers are walked in general.
                continue;
            }
            bool viaPointer = (m.optional || m.external) && k != Kind::String && k != Kind::WString;
            // A callback sequence decides pointer-ness itself from info.
            m.pointer = viaPointer && !(k == Kind::Sequence && m.type->sai && m.type->sai->setMemberElementCount);
            m.info.bindingMemberValueOffset = m.offset;
            m.info.skipOctets = viaPointer ? uint32_t(sizeof(void *)) : m.type->size;
            m.info.flags = viaPointer ? 0 : ZUV_XCDR_MEMBER_FLAG_IN_PLACE;
            m.info.storage = viaPointer ? 0 : m.type->size;
            m.extendedHeader = m.id > ZUV_CDR_PID_MAX_SHORT_ID;
            m.plain = plainOf(m);
        }
    }
    // Member lists and keys need the base finished first: iterate until
    // every struct is done (bases form a chain without cycles).
    bool progress = true;
    // Each pass finishes the structs whose base is done, so a chain stored derived-first takes one
    // pass per level. The loop stops after a pass that finishes nothing.
    while (progress) {
        progress = false;
        for (auto &node : nodes_) {
            Type *t = node.get();
            if (t->finished) continue;
            if (t->kind == Kind::Struct && t->base && !t->base->finished) continue;
            t->all.clear();
            t->keys.clear();
            if (t->kind == Kind::Struct) {
                if (t->base) t->all = t->base->all;
                for (const Member &m : t->members) t->all.push_back(&m);
                for (const Member *m : t->all) {
                    if (m->key) t->keys.push_back(m);
                }
                // Keys with ids 5 and 2 are listed as 2, 5. The sort is stable, so equal ids keep
                // their order, base members first.
                std::stable_sort(t->keys.begin(), t->keys.end(),
                                 [](const Member *a, const Member *b) { return a->id < b->id; });
                t->keyed = !t->keys.empty();
                // all_of is true for an empty list, so a struct without members has to be excluded
                // explicitly.
                t->plainBody = !t->all.empty() && std::all_of(t->all.begin(), t->all.end(), [](const Member *m) {
                    return m->plain != Plain::None && !m->skip;
                });
                if (t->plainBody) layOutPlainBody(t);
            } else {
                for (const Member &m : t->members) t->all.push_back(&m);
            }
            t->finished = true;
            progress = true;
        }
    }
    for (auto &node : nodes_) {
        Type *t = node.get();
        if (t->kind == Kind::Union && t->disc != nullptr) {
            t->initialDisc[0] = initialDiscriminator(t, false);
            t->initialDisc[1] = initialDiscriminator(t, true);
            // Compares the offsets and sizes that the first loop stored in each member's info, so
            // it cannot run before it.
            t->disjoint = branchesDisjoint(*t);
        }
    }
    // Least reads the member lists, the key lists and the keyed flag, so every node must be
    // through the loops above.
    for (int ver = 1; ver <= 2; ++ver) {
        for (int key = 0; key < 2; ++key) {
            Least least(ver, key != 0);
            for (auto &node : nodes_) node->leastWire[ver - 1][key] = uint32_t(least.of(node.get()));
        }
    }
}

namespace {

// Members of a mutable type are told apart by id on the wire: the ids must
// differ (a union's also from its discriminator's, 0) and fit in a member
// header.
bool distinctWireIds(const Type *t) {
    if (t->ext != Ext::Mutable || (t->kind != Kind::Struct && t->kind != Kind::Union)) return true;
    std::vector<uint32_t> ids;
    if (t->kind == Kind::Union) ids.push_back(0);
    // The flattened list includes base members, so an own id that repeats an inherited one is
    // caught too.
    for (const Member *m : t->all) ids.push_back(m->id);
    std::sort(ids.begin(), ids.end());
    if (!ids.empty() && ids.back() > ZUV_XCDR2_EMHEADER_ID_MASK) return false;
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

}  // namespace

bool Program::sound() const {
    for (const auto &node : nodes_) {
        if (!distinctWireIds(node.get())) return false;
    }
    // A value that needs a value of its own type again has no end: look
    // for a cycle among the types each one requires.
    enum : uint8_t { kNew, kOpen, kDone };
    std::map<const Type *, uint8_t> state;
    // The search keeps its own stack instead of recursing, so a long chain of types cannot exhaust
    // the call stack. Each entry holds a type and the required types still to visit.
    std::vector<std::pair<const Type *, std::vector<const Type *>>> stack;
    for (const auto &node : nodes_) {
        if (state[node.get()] != kNew) continue;
        stack.emplace_back(node.get(), std::vector<const Type *>{});
        requiredTypes(node.get(), stack.back().second);
        state[node.get()] = kOpen;
        while (!stack.empty()) {
            auto &[t, next] = stack.back();
            if (next.empty()) {
                // t refers into the top entry, so the state must be written before the pop.
                state[t] = kDone;
                stack.pop_back();
                continue;
            }
            const Type *n = next.back();
            next.pop_back();
            uint8_t &st = state[n];
            // Open means the type is on the current path: a struct with a required external member
            // of its own type finds itself here and fails. A type already done was reached by
            // another path and is fine.
            if (st == kOpen) return false;
            if (st == kDone) continue;
            st = kOpen;
            // Growing the stack may move its entries, so t and next must not be used after this; n
            // is a copy and stays valid.
            stack.emplace_back(n, std::vector<const Type *>{});
            requiredTypes(n, stack.back().second);
        }
    }
    // Every type may be instantiated on its own (an element, an optional
    // member): none may need more than the footprint allowed.
    InitHeap heap;
    for (const auto &node : nodes_) {
        // The record and its initial blocks count together, and a total exactly at the limit still
        // passes.
        if (uint64_t(node->size) + heap.of(node.get()) > kMaxSampleFootprint) return false;
    }
    return true;
}

}  // namespace zuv::xcdr
