// Compiles a type code (either form) into interpreter nodes.
#include <algorithm>
#include <map>

#include "cdr/xcdr_type.h"
#include "qolvcore/cdr_typecode.h"

namespace zuv::xcdr {

namespace {

// Turns a type code into a graph of Type nodes held by a Program, in two passes. The first walks
// the type code recursively, creates one node per type code that is not an alias and links it to
// its element, base, discriminator and members. The second computes sizes and offsets of arrays
// and aggregates, which must wait until the nodes are filled because recursive types refer back to
// unfinished ones. Both passes rely on maps that remember what was already visited, and a failure
// anywhere discards the whole Program.
class Compiler {
public:
    explicit Compiler(Program &p) : p_(p) {}

    const Type *compile(const ZUVCdrTypeCode *tc, int depth = 0) {
        if (tc == nullptr || depth >= kMaxNesting) return nullptr;
        auto it = memo_.find(tc);
        // The node found may still be being filled further up the call stack. A caller may keep
        // the pointer, but must not rely on its size before the layout pass.
        if (it != memo_.end()) return it->second;
        uint32_t kind;
        if (!ZUVCdrTypeCode_get_kindFunc(tc, &kind)) return nullptr;
        kind &= ZUV_CDR_TYPECODE_KIND_MASK;
        if (kind == ZUV_CDR_TK_ALIAS) {
            ZUVCdrTypeCode *content = nullptr;
            if (!ZUVCdrTypeCode_get_content_type(tc, &content)) return nullptr;
            // An alias gets no node of its own: it is remembered as the node of the type it names,
            // so a chain of aliases collapses to one node. It is recorded only afterwards, so an
            // alias that leads back to itself runs into the depth limit and yields null.
            const Type *t = compile(content, depth + 1);
            memo_[tc] = t;
            return t;
        }
        auto node = std::make_unique<Type>();
        Type *t = node.get();
        t->typeCode = tc;
        // The access information and the plugin are fields of the in-memory structure, so they are
        // read only when the type code is not in its CDR form.
        bool inMemory = !ZUVCdrTypeCode_hasCdrRepresentation(tc);
        if (inMemory) {
            t->sai = tc->sample_access_info;
            t->plugin = tc->type_plugin;
            t->arena = t->sai != nullptr && t->sai->languageBinding == ZUV_XCDR_LANGUAGE_ARENA;
            t->dynamic = t->arena || (t->sai != nullptr && t->sai->languageBinding == ZUV_XCDR_LANGUAGE_DYNAMIC_DATA);
        }
        const char *name = nullptr;
        if (ZUVCdrTypeCode_get_name(tc, &name) && name) t->name = name;
        p_.add(std::move(node));
        // Recorded before fill() runs, so that a member referring back to this type finds this
        // node instead of compiling it again until the depth limit. If fill() fails the entry
        // stays, which is harmless only because each caller passes the null on and the Program is
        // dropped.
        memo_[tc] = t;
        if (!fill(t, tc, kind, depth)) return nullptr;
        // The dynamic flag is set only when access information exists, so it needs no null test
        // here. This must follow fill(), which stores the ordinary native size: a sample size of
        // 12 gives alignment 4, a size of 1 gives alignment 1.
        if (t->dynamic && t->sai->sampleSize != 0) {
            // Values lie on 4-octet boundaries; a reference takes 4 octets.
            t->size = t->sai->sampleSize;
            t->align = std::min<uint32_t>(t->size, 4);
        }
        return t;
    }

    // Native layout of every aggregate and array, each after the types it
    // holds in place (a base, an element, a member or branch not held by
    // pointer), whatever order they were compiled in: a type reached again
    // while it is compiled is only known in full at the end.  False when a
    // type holds itself in place or an array is too large.
    bool layout() {
        for (const Type *t : p_.types()) {
            if (!layout(const_cast<Type *>(t))) return false;
        }
        return true;
    }

private:
    Program &p_;
    // Keyed by address: two equal type codes stored at different addresses get separate nodes.
    std::map<const ZUVCdrTypeCode *, const Type *> memo_;

    static bool primitiveKind(uint32_t k, Kind *out) {
        switch (k) {
            case ZUV_CDR_TK_SHORT: *out = Kind::Short; return true;
            case ZUV_CDR_TK_LONG: *out = Kind::Long; return true;
            case ZUV_CDR_TK_USHORT: *out = Kind::UShort; return true;
            case ZUV_CDR_TK_ULONG: *out = Kind::ULong; return true;
            case ZUV_CDR_TK_FLOAT: *out = Kind::Float; return true;
            case ZUV_CDR_TK_DOUBLE: *out = Kind::Double; return true;
            case ZUV_CDR_TK_BOOLEAN: *out = Kind::Boolean; return true;
            case ZUV_CDR_TK_CHAR: *out = Kind::Char; return true;
            case ZUV_CDR_TK_OCTET: *out = Kind::Octet; return true;
            case ZUV_CDR_TK_LONGLONG: *out = Kind::LongLong; return true;
            case ZUV_CDR_TK_ULONGLONG: *out = Kind::ULongLong; return true;
            case ZUV_CDR_TK_LONGDOUBLE: *out = Kind::LongDouble; return true;
            case ZUV_CDR_TK_WCHAR: *out = Kind::WChar; return true;
            default: return false;
        }
    }

    // A length that is zero or cannot be read counts as unbounded.
    static uint32_t boundOf(const ZUVCdrTypeCode *tc) {
        uint32_t len = 0;
        if (!ZUVCdrTypeCode_get_length(tc, &len) || len == 0) return ZUV_XCDR_UNBOUNDED_SIZE;
        return len;
    }

    static Ext extOf(const ZUVCdrTypeCode *tc) {
        uint32_t e = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
        (void)ZUVCdrTypeCode_get_extensibility_kind(tc, &e);
        return e == ZUV_CDR_EXTENSIBILITY_FINAL     ? Ext::Final
               : e == ZUV_CDR_EXTENSIBILITY_MUTABLE ? Ext::Mutable
                                                    : Ext::Appendable;
    }

    // Sets the kind and whatever follows from it. Scalars, strings and sequences get their size
    // here, while arrays and aggregates stay unsized until the layout pass. A false result makes
    // compile() return null, which refuses every type that contains this one.
    bool fill(Type *t, const ZUVCdrTypeCode *tc, uint32_t kind, int depth) {
        Kind pk;
        if (primitiveKind(kind, &pk)) {
            t->kind = pk;
            nativeLayout(pk, &t->size, &t->align);
            return true;
        }
        switch (kind) {
            case ZUV_CDR_TK_ENUM: {
                t->kind = Kind::Enum;
                nativeLayout(Kind::Enum, &t->size, &t->align);
                uint32_t n = 0;
                if (!ZUVCdrTypeCode_get_member_countFunc(tc, &n)) return false;
                for (uint32_t i = 0; i < n; ++i) {
                    int32_t ord;
                    if (!ZUVCdrTypeCode_get_member_ordinal(tc, i, &ord)) return false;
                    t->enumerators.push_back(ord);
                }
                return true;
            }
            case ZUV_CDR_TK_STRING:
            case ZUV_CDR_TK_WSTRING:
                t->kind = kind == ZUV_CDR_TK_STRING ? Kind::String : Kind::WString;
                t->bound = boundOf(tc);
                nativeLayout(t->kind, &t->size, &t->align);
                return true;
            case ZUV_CDR_TK_SEQUENCE: {
                t->kind = Kind::Sequence;
                t->bound = boundOf(tc);
                // The record's size does not depend on the element: known before
                // the element, which may refer back to a type holding this one.
                nativeLayout(Kind::Sequence, &t->size, &t->align);
                // When the access information can set an element count and states a sample size,
                // that size replaces the default sequence record size.
                if (t->sai && t->sai->setMemberElementCount && t->sai->sampleSize) t->size = t->sai->sampleSize;
                ZUVCdrTypeCode *content = nullptr;
                if (!ZUVCdrTypeCode_get_content_type(tc, &content)) return false;
                t->element = compile(content, depth + 1);
                return t->element != nullptr;
            }
            case ZUV_CDR_TK_ARRAY: {
                t->kind = Kind::Array;
                ZUVCdrTypeCode *content = nullptr;
                if (!ZUVCdrTypeCode_get_content_type(tc, &content)) return false;
                t->element = compile(content, depth + 1);
                if (t->element == nullptr) return false;
                uint32_t dims = 0;
                if (!ZUVCdrTypeCode_get_array_dimension_count(tc, &dims) || dims == 0) return false;
                // Checked after each factor, so the product stays within 64 bits: the count so far
                // is at most 0x7FFFFFFF and a dimension is below 2^32. Dimensions 3 and 4 give 12
                // elements; 65536 by 65536 is refused.
                uint64_t count = 1;
                for (uint32_t i = 0; i < dims; ++i) {
                    uint32_t d;
                    if (!ZUVCdrTypeCode_get_array_dimension(tc, i, &d)) return false;
                    t->dims.push_back(d);
                    count *= d;
                    if (count > 0x7FFFFFFF) return false;
                }
                t->count = uint32_t(count);
                return true;  // sized by layout() once its element is
            }
            case ZUV_CDR_TK_STRUCT:
            case ZUV_CDR_TK_VALUE: return aggregate(t, tc, false, depth);
            case ZUV_CDR_TK_UNION: return aggregate(t, tc, true, depth);
            default: return false;  // sparse, raw bytes and null are not interpreted
        }
    }

    bool aggregate(Type *t, const ZUVCdrTypeCode *tc, bool isUnion, int depth) {
        t->kind = isUnion ? Kind::Union : Kind::Struct;
        t->ext = extOf(tc);
        if (isUnion) {
            ZUVCdrTypeCode *disc = nullptr;
            if (!ZUVCdrTypeCode_get_discriminator_type(tc, &disc)) return false;
            // The discriminator is compiled before the members because their labels are converted
            // according to its kind.
            t->disc = compile(disc, depth + 1);
            if (t->disc == nullptr || !discriminatorKind(t->disc->kind)) return false;
        } else {
            ZUVCdrTypeCode *base = nullptr;
            // A base that cannot be fetched, is null or is of the null kind means there is no
            // base; a real base that fails to compile refuses the type.
            if (ZUVCdrTypeCode_get_concrete_base_type(tc, &base) && base != nullptr) {
                uint32_t bk = 0;
                if (ZUVCdrTypeCode_get_kindFunc(base, &bk) && (bk & ZUV_CDR_TYPECODE_KIND_MASK) != ZUV_CDR_TK_NULL) {
                    t->base = compile(base, depth + 1);
                    if (t->base == nullptr) return false;
                }
            }
        }
        // Stays -1 for a struct, and -1 equals no member index, so it marks no branch as the
        // default.
        int32_t defaultIndex = -1;
        if (isUnion) (void)ZUVCdrTypeCode_get_default_index(tc, &defaultIndex);
        uint32_t n = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(tc, &n)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            Member m;
            const char *name = nullptr;
            ZUVCdrTypeCode *mt = nullptr;
            if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &name) || !ZUVCdrTypeCode_get_member_typeFunc(tc, i, &mt)) {
                return false;
            }
            m.name = name ? name : "";
            m.type = compile(mt, depth + 1);
            if (m.type == nullptr) return false;
            int32_t id = 0;
            if (ZUVCdrTypeCode_get_representation_id(tc, i, 0, &id) && id >= 0 && id != ZUV_CDR_MEMBER_ID_INVALID) {
                m.id = uint32_t(id);
            } else {
                // Negative or invalid ids, and ids that cannot be read, all become UINT32_MAX.
                m.id = UINT32_MAX;
            }
            ZUVBoolean flag = 0;
            if (ZUVCdrTypeCode_is_member_key(tc, i, &flag)) m.key = flag != 0;
            if (!isUnion && ZUVCdrTypeCode_is_member_required(tc, i, &flag)) {
                // A key member is not treated as optional even when it is not flagged as required,
                // so the key flag has to be read first.
                m.optional = flag == 0 && !m.key;
            }
            // The pointer flag is ignored for dynamic types, so only the optional flag can take
            // their members out of place.
            if (!t->dynamic && ZUVCdrTypeCode_is_member_pointer(tc, i, &flag)) m.external = flag != 0;
            m.mustUnderstand = m.key;
            if (isUnion) {
                uint32_t labels = 0;
                (void)ZUVCdrTypeCode_get_member_label_count(tc, i, &labels);
                for (uint32_t j = 0; j < labels; ++j) {
                    int32_t l;
                    // The default label is not stored among the labels; the default branch is
                    // recognized by isDefault, which comes from the default index.
                    if (ZUVCdrTypeCode_get_member_label(tc, i, j, &l) && l != ZUV_CDR_UNION_DEFAULT_LABEL) {
                        // A label the discriminator cannot hold selects
                        // nothing it reads back: the type is refused.
                        int64_t value = 0;
                        if (!labelValue(t->disc->kind, l, &value)) return false;
                        m.labels.push_back(value);
                    }
                }
                m.isDefault = int32_t(i) == defaultIndex;
            }
            t->members.push_back(std::move(m));
        }
        return true;  // laid out by layout() once what it holds in place is
    }

    // Open marks a type whose layout has begun but not succeeded, Done one whose size and offsets
    // are final.
    enum class Step : uint8_t { Open, Done };
    std::map<const Type *, Step> laidOut_;

    // An optional or external member takes up just a pointer, so its type's size is not needed
    // first. Strings are the exception: they count with their own size either way.
    static bool heldInPlace(const Member &m) {
        return !((m.optional || m.external) && m.type->kind != Kind::String && m.type->kind != Kind::WString);
    }

    // A record laid out by the application (C language, its size given):
    // every member, the discriminator and the base lie within that size,
    // so that no walk of a sample reaches past the memory it was given.
    static bool fitsSample(const Type &t) {
        // The caller must make sure that the access information is present, since it is read here
        // without a test.
        if (t.dynamic || t.sai->languageBinding != ZUV_XCDR_LANGUAGE_C || t.sai->sampleSize == 0) return true;
        const uint64_t size = t.sai->sampleSize;
        if (t.disc != nullptr && t.disc->size > size) return false;
        if (t.base != nullptr && t.base->size > size) return false;
        for (const Member &m : t.members) {
            // Added in 64 bits so that a large offset cannot wrap around. In a sample of 16
            // octets, a 4-octet member at offset 12 ends at 16 and fits, while an 8-octet one
            // there would end at 24 - 4 = 20 and is refused.
            const uint64_t footprint = heldInPlace(m) ? m.type->size : sizeof(void *);
            if (uint64_t(m.offset) + footprint > size) return false;
        }
        return true;
    }

    bool layout(Type *t) {
        // Other kinds were sized while compiling. Stopping at a sequence also lets a struct hold a
        // sequence of itself, since the element is not followed from here.
        if (t->kind != Kind::Array && t->kind != Kind::Struct && t->kind != Kind::Union) return true;
        auto [it, fresh] = laidOut_.emplace(t, Step::Open);
        // Finding an Open entry means the type was reached again through parts held in place, so
        // its size would have no end. A struct A with a plain member of type A ends here: the
        // inner call sees A still Open and returns false.
        if (!fresh) return it->second == Step::Done;
        if (t->kind == Kind::Array) {
            if (!layout(const_cast<Type *>(t->element))) return false;
            // Neither factor reaches 2^32, so the 64-bit product cannot overflow: 1000 elements of
            // 24 octets give 24000. The limit applies even when a dynamic sample size replaces the
            // product below.
            uint64_t bytes = uint64_t(t->count) * t->element->size;
            if (bytes > 0x7FFFFFFF) return false;
            t->size = t->dynamic && t->sai->sampleSize != 0 ? t->sai->sampleSize : uint32_t(bytes);
            t->align = t->element->align;
        } else {
            if (t->base != nullptr && !layout(const_cast<Type *>(t->base))) return false;
            for (const Member &m : t->members) {
                // Members held by pointer are skipped, which lets a type point to itself. Their
                // types are still laid out, by the public layout() that visits every node.
                if (heldInPlace(m) && !layout(const_cast<Type *>(m.type))) return false;
            }
            if (t->kind == Kind::Union) {
                layoutUnion(t);
            } else {
                layoutStruct(t);
            }
            // The type's own access information gives the real native layout
            // (a DynamicData union lists its discriminator first).
            if (t->sai != nullptr) {
                if (t->sai->sampleSize) t->size = t->sai->sampleSize;
                if (t->sai->memberAccessInfos != nullptr) {
                    // With the discriminator at entry 0, branch i of a dynamic union is described
                    // by entry i + 1. The table must therefore hold one entry more than there are
                    // members; for other types entry i describes member i.
                    size_t first = t->dynamic && t->kind == Kind::Union ? 1 : 0;
                    for (uint32_t i = 0; i < t->members.size(); ++i) {
                        const ZUVXCdrMemberAccessInfo &entry = t->sai->memberAccessInfos[first + i];
                        t->members[i].offset = entry.bindingMemberValueOffset;
                        t->members[i].skip = (entry.flags & ZUV_XCDR_MEMBER_FLAG_SKIP) != 0;
                    }
                }
                // Checked after the given size and offsets have replaced the computed ones, since
                // those are the values the node keeps.
                if (!fitsSample(*t)) return false;
            }
        }
        // The iterator is still valid after the recursive calls because inserting into a std::map
        // does not invalidate iterators.
        it->second = Step::Done;
        return true;
    }
};

}  // namespace

// The root handed out is a bare pointer into the returned Program and lives only as long as that
// does. On failure the result is null and the caller's root pointer is left untouched.
std::shared_ptr<Program> compileTypeCode(const ZUVCdrTypeCode *tc, const Type **root) {
    auto p = std::make_shared<Program>();
    Compiler c(*p);
    const Type *t = c.compile(tc);
    // Layout runs only once the whole graph is compiled, and finish() and sound() come after it,
    // when sizes and offsets are set.
    if (t == nullptr || !c.layout()) return nullptr;
    p->root = t;
    p->finish();
    if (!p->sound()) return nullptr;
    *root = t;
    return p;
}

}  // namespace zuv::xcdr
