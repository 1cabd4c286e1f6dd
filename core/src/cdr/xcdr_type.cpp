// Compiled type nodes: builder and layout.
#include "cdr/xcdr_type.h"

#include <algorithm>

namespace zuv::xcdr {

namespace {

uint32_t roundUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

void nativeOf(Kind k, uint32_t *size, uint32_t *align) {
    switch (k) {
    case Kind::Boolean: case Kind::Char: case Kind::Octet: *size = 1; *align = 1; return;
    case Kind::Short: case Kind::UShort: case Kind::WChar: *size = 2; *align = 2; return;
    case Kind::Long: case Kind::ULong: case Kind::Float: case Kind::Enum: *size = 4; *align = 4; return;
    case Kind::LongLong: case Kind::ULongLong: case Kind::Double: *size = 8; *align = 8; return;
    case Kind::LongDouble: *size = 16; *align = 8; return;
    case Kind::String: case Kind::WString: *size = sizeof(void *); *align = alignof(void *); return;
    case Kind::Sequence: *size = sizeof(ZUVXCdrSequence); *align = alignof(ZUVXCdrSequence); return;
    default: *size = 0; *align = 1; return;
    }
}

}  // namespace

uint32_t wireSize(Kind k, int version) {
    switch (k) {
    case Kind::Boolean: case Kind::Char: case Kind::Octet: return 1;
    case Kind::Short: case Kind::UShort: return 2;
    case Kind::WChar: return version == 2 ? 2 : 4;
    case Kind::Long: case Kind::ULong: case Kind::Float: case Kind::Enum: return 4;
    case Kind::LongLong: case Kind::ULongLong: case Kind::Double: return 8;
    case Kind::LongDouble: return 16;
    default: return 0;
    }
}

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

Member branch(const std::string &name, const Type *type, std::initializer_list<int32_t> labels,
              bool isDefault, uint32_t id) {
    Member m = member(name, type, false, false, id);
    m.labels = labels;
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

const Type *Builder::sequence(const Type *element, uint32_t bound) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Sequence;
    t->bound = bound;
    t->element = element;
    nativeOf(t->kind, &t->size, &t->align);
    return p_.add(std::move(t));
}

const Type *Builder::array(const Type *element, std::initializer_list<uint32_t> dims) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Array;
    t->element = element;
    t->dims = dims;
    uint64_t n = 1;
    for (uint32_t d : dims) n *= d;
    t->count = uint32_t(std::min<uint64_t>(n, UINT32_MAX));
    t->size = uint32_t(std::min<uint64_t>(n * element->size, UINT32_MAX));
    t->align = element->align;
    return p_.add(std::move(t));
}

void layoutStruct(Type *t) {
    const Type *base = t->base;
    uint32_t off = base ? base->size : 0;
    uint32_t align = base ? base->align : 1;
    uint32_t nextId = 0;
    for (const Type *b = base; b != nullptr; b = b->base) {
        for (const Member &m : b->members) nextId = std::max(nextId, m.id + 1);
    }
    for (Member &m : t->members) {
        if (m.id == UINT32_MAX) m.id = nextId;
        nextId = m.id + 1;
        bool viaPointer = (m.optional || m.external) && m.type->kind != Kind::String &&
                          m.type->kind != Kind::WString;
        uint32_t s = viaPointer ? sizeof(void *) : m.type->size;
        uint32_t a = viaPointer ? alignof(void *) : m.type->align;
        off = roundUp(off, a);
        m.offset = off;
        off += s;
        align = std::max(align, a);
    }
    t->align = align;
    t->size = off == 0 ? 1 : roundUp(off, align);
}

void layoutUnion(Type *t) {
    uint32_t align = t->disc->align, biggest = 0;
    uint32_t nextId = 1;
    for (Member &m : t->members) {
        if (m.id == UINT32_MAX) m.id = nextId;
        nextId = m.id + 1;
        align = std::max(align, m.type->align);
        biggest = std::max(biggest, m.type->size);
    }
    uint32_t off = roundUp(t->disc->size, align);
    for (Member &m : t->members) m.offset = off;
    t->align = align;
    t->size = roundUp(off + biggest, align);
}

Type *Builder::structure(const std::string &name, Ext ext, std::vector<Member> members,
                         const Type *base) {
    auto t = std::make_unique<Type>();
    t->kind = Kind::Struct;
    t->ext = ext;
    t->name = name;
    t->base = base;
    t->members = std::move(members);
    layoutStruct(t.get());
    return p_.add(std::move(t));
}

Type *Builder::unionType(const std::string &name, Ext ext, const Type *disc,
                         std::vector<Member> branches) {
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

void Program::finish() {
    for (auto &node : nodes_) {
        Type *t = node.get();
        t->callbacks = t->kind == Kind::Sequence && t->sai != nullptr &&
                       t->sai->setMemberElementCount != nullptr &&
                       t->sai->getMemberValuePointer != nullptr;
        for (Member &m : t->members) {
            Kind k = m.type->kind;
            bool viaPointer = (m.optional || m.external) && k != Kind::String && k != Kind::WString;
            // A callback sequence decides pointer-ness itself from info.
            m.pointer = viaPointer && !(k == Kind::Sequence && m.type->sai &&
                                        m.type->sai->setMemberElementCount);
            m.info.bindingMemberValueOffset = m.offset;
            m.info.skipOctets = viaPointer ? uint32_t(sizeof(void *)) : m.type->size;
            m.info.flags = viaPointer ? 0 : ZUV_XCDR_MEMBER_FLAG_IN_PLACE;
            m.info.storage = viaPointer ? 0 : m.type->size;
            m.extendedHeader = m.id > ZUV_CDR_PID_MAX_SHORT_ID;
        }
    }
    // Member lists and keys need the base finished first: iterate until
    // every struct is done (bases form a chain without cycles).
    bool progress = true;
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
                std::stable_sort(t->keys.begin(), t->keys.end(),
                                 [](const Member *a, const Member *b) { return a->id < b->id; });
                t->keyed = !t->keys.empty();
            } else {
                for (const Member &m : t->members) t->all.push_back(&m);
            }
            t->finished = true;
            progress = true;
        }
    }
}

}  // namespace zuv::xcdr
