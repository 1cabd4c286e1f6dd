// Assignability: whether data of a source (writer) type can be read as a
// target (reader) type.  The rules follow the XTypes type-compatibility
// rules:
//
//  - aliases are resolved on both sides first;
//  - primitives: the same kind;
//  - strings and wide strings: the same kind; with ignore_string_bounds
//    off, the target bound must hold the source bound;
//  - sequences: element types assignable; with ignore_sequence_bounds off,
//    the target bound must hold the source bound (raw byte kinds alike);
//  - arrays: the same dimensions and assignable element types;
//  - enums: the same extensibility; literals with the same name carry the
//    same value (and the same value the same name unless names are
//    ignored); a final enum needs the same literals on both sides;
//  - structs and value types (bases flattened first): the same
//    extensibility, and at least one member in common when either side
//    has members;
//      final: the same members in the same order;
//      appendable: members matched by position up to the shorter list
//        (the longer may only add non-key members at its end);
//      mutable (and sparse types): members matched by id, in any order;
//        members missing on one side must not be keys; members with the
//        same name must have the same id;
//    matched members have equal ids, equal names (unless names are
//    ignored), the same key flag and assignable types; with
//    prevent_type_widening the source may not have members the target
//    lacks;
//  - unions: the same extensibility and discriminator kind; cases with a
//    common label (or both default) have assignable types; a final union
//    needs the same cases and labels; otherwise at least one case in
//    common;
//  - a pair met again while comparing recursive types is assignable.
#include <cstring>
#include <utility>
#include <vector>

#include "typecode_walk.h"
#include "typeobject_private.h"

namespace zuvcdr {
namespace {

constexpr uint32_t UNBOUNDED = 0x7FFFFFFFu;

bool isPrimitive(uint32_t k) { return (k >= ZUV_CDR_TK_SHORT && k <= ZUV_CDR_TK_OCTET) || (k >= 17 && k <= 20); }

uint32_t boundOf(const ZUVCdrTypeCode *tc) {
    uint32_t b = 0;
    if (!ZUVCdrTypeCode_get_length(tc, &b) || b == 0 || b >= UNBOUNDED) return UINT32_MAX;
    return b;
}

bool sameName(const char *a, const char *b) { return a != nullptr && b != nullptr ? std::strcmp(a, b) == 0 : a == b; }

struct Member {
    const char *name = nullptr;
    int32_t id = 0;
    bool key = false;
    ZUVCdrTypeCode *type = nullptr;
};

class Assigner {
public:
    explicit Assigner(const ZUVCdrTypeObjectAssignabilityProperty &p) : p_(p) {}

    bool assignable(const ZUVCdrTypeCode *target, const ZUVCdrTypeCode *source) {
        target = zuvcdr::resolveAliases(target);
        source = zuvcdr::resolveAliases(source);
        if (target == nullptr || source == nullptr) return false;
        for (const auto &pair : path_) {
            if (pair.first == target && pair.second == source) return true;
        }
        uint32_t kt = 0, ks = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(target, &kt) || !ZUVCdrTypeCode_get_kindFunc(source, &ks)) return false;
        if (isPrimitive(kt) || kt == ZUV_CDR_TK_NULL) return kt == ks;
        path_.emplace_back(target, source);
        bool result = byKind(target, source, kt, ks);
        path_.pop_back();
        return result;
    }

private:
    static uint32_t extensibility(const ZUVCdrTypeCode *tc) {
        uint32_t e = ZUV_CDR_EXTENSIBILITY_EXTENSIBLE;
        (void)ZUVCdrTypeCode_get_extensibility_kind(tc, &e);
        return e;
    }

    static ZUVCdrTypeCode *content(const ZUVCdrTypeCode *tc) {
        ZUVCdrTypeCode *c = nullptr;
        (void)ZUVCdrTypeCode_get_content_type(tc, &c);
        return c;
    }

    bool byKind(const ZUVCdrTypeCode *t, const ZUVCdrTypeCode *s, uint32_t kt, uint32_t ks) {
        switch (kt) {
            case ZUV_CDR_TK_STRING:
            case ZUV_CDR_TK_WSTRING: return kt == ks && (p_.ignore_string_bounds || boundOf(t) >= boundOf(s));
            case ZUV_CDR_TK_RAW_BYTES:
            case ZUV_CDR_TK_RAW_BYTES_KEYED: return kt == ks && (p_.ignore_sequence_bounds || boundOf(t) >= boundOf(s));
            case ZUV_CDR_TK_SEQUENCE:
                return kt == ks && (p_.ignore_sequence_bounds || boundOf(t) >= boundOf(s)) &&
                       assignable(content(t), content(s));
            case ZUV_CDR_TK_ARRAY: return kt == ks && sameDimensions(t, s) && assignable(content(t), content(s));
            case ZUV_CDR_TK_ENUM: return kt == ks && enums(t, s);
            case ZUV_CDR_TK_STRUCT:
            case ZUV_CDR_TK_VALUE: return (ks == ZUV_CDR_TK_STRUCT || ks == ZUV_CDR_TK_VALUE) && aggregates(t, s);
            case ZUV_CDR_TK_SPARSE: return ks == ZUV_CDR_TK_SPARSE && aggregates(t, s);
            case ZUV_CDR_TK_UNION: return ks == ZUV_CDR_TK_UNION && unions(t, s);
            default: return false;
        }
    }

    static bool sameDimensions(const ZUVCdrTypeCode *t, const ZUVCdrTypeCode *s) {
        uint32_t ct = 0, cs = 0;
        if (!ZUVCdrTypeCode_get_array_dimension_count(t, &ct) || !ZUVCdrTypeCode_get_array_dimension_count(s, &cs) ||
            ct != cs) {
            return false;
        }
        for (uint32_t d = 0; d < ct; ++d) {
            uint32_t dt = 0, ds = 0;
            if (!ZUVCdrTypeCode_get_array_dimension(t, d, &dt) || !ZUVCdrTypeCode_get_array_dimension(s, d, &ds) ||
                dt != ds) {
                return false;
            }
        }
        return true;
    }

    bool enums(const ZUVCdrTypeCode *t, const ZUVCdrTypeCode *s) {
        uint32_t e = extensibility(t);
        if (e != extensibility(s)) return false;
        uint32_t nt = 0, ns = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(t, &nt) || !ZUVCdrTypeCode_get_member_countFunc(s, &ns)) return false;
        if (e == ZUV_CDR_EXTENSIBILITY_FINAL && nt != ns) return false;
        uint32_t common = 0;
        for (uint32_t i = 0; i < ns; ++i) {
            const char *sn = nullptr;
            int32_t so = 0;
            if (!ZUVCdrTypeCode_get_member_nameFunc(s, i, &sn) || !ZUVCdrTypeCode_get_member_ordinal(s, i, &so))
                return false;
            bool found = false;
            for (uint32_t j = 0; j < nt; ++j) {
                const char *tn = nullptr;
                int32_t to = 0;
                if (!ZUVCdrTypeCode_get_member_nameFunc(t, j, &tn) || !ZUVCdrTypeCode_get_member_ordinal(t, j, &to))
                    return false;
                bool nameMatch = sameName(sn, tn);
                if (nameMatch != (so == to) && (nameMatch || !p_.ignore_member_names)) return false;
                if (so == to) found = true;
            }
            if (found)
                ++common;
            else if (e == ZUV_CDR_EXTENSIBILITY_FINAL || p_.prevent_type_widening)
                return false;
        }
        return common > 0 || (nt == 0 && ns == 0);
    }

    // Members of an aggregated type, those of its bases first.
    static bool flatten(const ZUVCdrTypeCode *tc, std::vector<Member> &out, int depth = 0) {
        if (depth > 100) return false;
        uint32_t k = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(tc, &k)) return false;
        ZUVCdrTypeCode *base = nullptr;
        uint32_t baseKind = ZUV_CDR_TK_NULL;
        if (k != ZUV_CDR_TK_UNION && ZUVCdrTypeCode_get_concrete_base_type(tc, &base) && base != nullptr &&
            ZUVCdrTypeCode_get_kindFunc(base, &baseKind) && baseKind != ZUV_CDR_TK_NULL) {
            const ZUVCdrTypeCode *resolved = zuvcdr::resolveAliases(base);
            if (resolved == nullptr || !flatten(resolved, out, depth + 1)) return false;
        }
        uint32_t n = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(tc, &n)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            Member m;
            ZUVBoolean key = 0;
            if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &m.name) ||
                !ZUVCdrTypeCode_get_representation_id(tc, i, 0, &m.id) || !ZUVCdrTypeCode_is_member_key(tc, i, &key) ||
                !ZUVCdrTypeCode_get_member_typeFunc(tc, i, &m.type)) {
                return false;
            }
            m.key = key != 0;
            out.push_back(m);
        }
        return true;
    }

    bool matched(const Member &t, const Member &s) {
        return t.id == s.id && (p_.ignore_member_names || sameName(t.name, s.name)) && t.key == s.key &&
               assignable(t.type, s.type);
    }

    bool aggregates(const ZUVCdrTypeCode *t, const ZUVCdrTypeCode *s) {
        uint32_t kt = 0;
        (void)ZUVCdrTypeCode_get_kindFunc(t, &kt);
        uint32_t e = extensibility(t);
        if (e != extensibility(s)) return false;
        std::vector<Member> tm, sm;
        if (!flatten(t, tm) || !flatten(s, sm)) return false;
        if (tm.empty() && sm.empty()) return true;
        if (e == ZUV_CDR_EXTENSIBILITY_FINAL && kt != ZUV_CDR_TK_SPARSE) {
            if (tm.size() != sm.size()) return false;
            for (size_t i = 0; i < tm.size(); ++i) {
                if (!matched(tm[i], sm[i])) return false;
            }
            return true;
        }
        if (e == ZUV_CDR_EXTENSIBILITY_EXTENSIBLE && kt != ZUV_CDR_TK_SPARSE) {
            size_t n = tm.size() < sm.size() ? tm.size() : sm.size();
            if (n == 0 || (p_.prevent_type_widening && sm.size() > tm.size())) return false;
            for (size_t i = 0; i < n; ++i) {
                if (!matched(tm[i], sm[i])) return false;
            }
            for (size_t i = n; i < tm.size(); ++i) {
                if (tm[i].key) return false;
            }
            for (size_t i = n; i < sm.size(); ++i) {
                if (sm[i].key) return false;
            }
            return true;
        }
        // Mutable and sparse: by id.
        size_t common = 0;
        for (const Member &s1 : sm) {
            const Member *byId = nullptr;
            for (const Member &t1 : tm) {
                if (t1.id == s1.id) byId = &t1;
                if (!p_.ignore_member_names && sameName(t1.name, s1.name) && t1.id != s1.id) return false;
            }
            if (byId == nullptr) {
                if (s1.key || p_.prevent_type_widening) return false;
                continue;
            }
            if (!matched(*byId, s1)) return false;
            ++common;
        }
        for (const Member &t1 : tm) {
            if (!t1.key) continue;
            bool found = false;
            for (const Member &s1 : sm) found = found || s1.id == t1.id;
            if (!found) return false;
        }
        return common > 0;
    }

    struct Case {
        std::vector<int32_t> labels;
        bool isDefault = false;
        ZUVCdrTypeCode *type = nullptr;
    };

    static bool cases(const ZUVCdrTypeCode *u, std::vector<Case> &out) {
        uint32_t n = 0;
        int32_t defaultIndex = -1;
        if (!ZUVCdrTypeCode_get_member_countFunc(u, &n) || !ZUVCdrTypeCode_get_default_index(u, &defaultIndex))
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            Case c;
            uint32_t labels = 0;
            if (!ZUVCdrTypeCode_get_member_typeFunc(u, i, &c.type) ||
                !ZUVCdrTypeCode_get_member_label_count(u, i, &labels)) {
                return false;
            }
            for (uint32_t j = 0; j < labels; ++j) {
                int32_t label = 0;
                if (!ZUVCdrTypeCode_get_member_label(u, i, j, &label)) return false;
                c.labels.push_back(label);
            }
            c.isDefault = static_cast<int32_t>(i) == defaultIndex;
            out.push_back(std::move(c));
        }
        return true;
    }

    bool unions(const ZUVCdrTypeCode *t, const ZUVCdrTypeCode *s) {
        uint32_t e = extensibility(t);
        if (e != extensibility(s)) return false;
        const ZUVCdrTypeCode *dt = zuvcdr::resolveAliases(content(t)), *ds = zuvcdr::resolveAliases(content(s));
        uint32_t kdt = 0, kds = 0;
        if (dt == nullptr || ds == nullptr || !ZUVCdrTypeCode_get_kindFunc(dt, &kdt) ||
            !ZUVCdrTypeCode_get_kindFunc(ds, &kds) || kdt != kds) {
            return false;
        }
        if (kdt == ZUV_CDR_TK_ENUM && !assignable(dt, ds)) return false;
        std::vector<Case> tc, sc;
        if (!cases(t, tc) || !cases(s, sc)) return false;
        if (e == ZUV_CDR_EXTENSIBILITY_FINAL) {
            if (tc.size() != sc.size()) return false;
            for (size_t i = 0; i < tc.size(); ++i) {
                if (tc[i].labels != sc[i].labels || tc[i].isDefault != sc[i].isDefault ||
                    !assignable(tc[i].type, sc[i].type)) {
                    return false;
                }
            }
            return true;
        }
        size_t common = 0;
        for (const Case &c2 : sc) {
            for (const Case &c1 : tc) {
                bool shared = c1.isDefault && c2.isDefault;
                for (int32_t l : c2.labels) {
                    for (int32_t m : c1.labels) shared = shared || l == m;
                }
                if (!shared) continue;
                if (!assignable(c1.type, c2.type)) return false;
                ++common;
            }
        }
        return common > 0 || (tc.empty() && sc.empty());
    }

    ZUVCdrTypeObjectAssignabilityProperty p_;
    std::vector<std::pair<const ZUVCdrTypeCode *, const ZUVCdrTypeCode *>> path_;
};

}  // namespace

bool isAssignable(const ZUVCdrTypeCode *target, const ZUVCdrTypeCode *source,
                  const ZUVCdrTypeObjectAssignabilityProperty &property) {
    try {
        Assigner a(property);
        return a.assignable(target, source);
    } catch (...) {
        return false;
    }
}

}  // namespace zuvcdr
