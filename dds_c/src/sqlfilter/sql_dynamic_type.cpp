// The dynamic type: one node per type occurrence of a FilterSample type,
// recording the alignment and the pointer and optional marks that fix the
// filter-side layout, the label tables of unions, and which members an
// expression references.  A recursive type gives a cyclic tree: the inner
// occurrence shares its ancestor's node.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"

// Turns a type code into a tree of nodes and takes such a tree down again. The create call checks
// the root type, then a Builder recurses: a node is made, its base, content or discriminator is
// attached, its members are appended, and alignments are worked out on the way back up. A chain of
// visit frames on the call stack lets both building and deleting recognise a node that is still
// open further up. Union label tables are allocated from the global union map, which owns them, so
// the map has to outlive the use of the trees built with it. The last functions read a
// discriminator and search those tables.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const CREATE_TYPE_METHOD = "DDS_SqlTypeSupport_create_dynamic_type";

void logTypeError(const char *what) {
    DDSLog_exception(SUBMODULE, CREATE_TYPE_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, what);
}
void logCheck(const char *what) {
    DDSLog_exception(SUBMODULE, CREATE_TYPE_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_s, what);
}

uint32_t maxOf(uint32_t a, uint32_t b) { return a > b ? a : b; }

// The alignment a container gives a content node.
uint32_t contentAlignment(const DDS_SqlTypeSupport_DynamicType *c, const DDS_UnsignedShort *align) {
    // A sequence answers with pointer alignment whatever its node holds. A union's node covers its
    // members alone, so the discriminator, kept in contained_type, is added here: members aligned
    // to 1 with a discriminator aligned to 4 give 4.
    uint32_t kind = sqlKindOfType(c->type_code);
    if (kind == DDS_TK_SEQUENCE) return align[SQL_ALIGN_POINTER];
    if (kind == DDS_TK_UNION && c->contained_type != nullptr) return maxOf(c->alignment, c->contained_type->alignment);
    return c->alignment;
}

// Members that get an entry: all of them, but in a sparse type only the
// required ones with one representation.
bool memberCounts(const DDS_TypeCode *tc, uint32_t kind, uint32_t i) {
    if (kind != DDS_TK_SPARSE) return true;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    bool required = DDS_TypeCode_get_member_flags(tc, i, &ex) != DDS_TYPECODE_MEMBER_OPTIONAL;
    // The exception code is local, so a failed lookup makes the member not count instead of
    // failing the build.
    return ex == DDS_EXCEPTION_CODE_OK && required && DDS_TypeCode_member_representation_count(tc, i, &ex) == 1 &&
           ex == DDS_EXCEPTION_CODE_OK;
}

// The settings of one build and the recursion that uses them: node() makes a record, fill() and
// fillMembers() complete it, and both come back to node() for the types below.
struct Builder {
    const DDS_UnsignedShort *align;
    DDS_SqlTypeSupportGlobalUnionMap *map;
    // Copied unchanged into the members made during the build, as their initial reference mark.
    DDS_Boolean referenced;

    DDS_SqlTypeSupport_DynamicType *node(const DDS_TypeCode *tc, const ZUVCdrTypeCodeVisitNode *chain);
    DDS_SqlTypeSupport_DynamicTypeMember *member(DDS_TypeCode *tc, bool pointer, bool optional, int32_t id,
                                                 uint32_t index, const ZUVCdrTypeCodeVisitNode *chain);
    bool fill(DDS_SqlTypeSupport_DynamicType *n, uint32_t kind, const ZUVCdrTypeCodeVisitNode *chain);
    bool fillMembers(DDS_SqlTypeSupport_DynamicType *n, uint32_t kind, const ZUVCdrTypeCodeVisitNode *chain);
    bool labels(DDS_SqlTypeSupport_DynamicType *n);
};

// Returns the node for a type. A type already open on the chain yields the ancestor's node,
// possibly unfinished; two sibling members of one type still get a node each, since siblings are
// not on each other's chain.
DDS_SqlTypeSupport_DynamicType *Builder::node(const DDS_TypeCode *tc, const ZUVCdrTypeCodeVisitNode *chain) {
    void *seen = nullptr;
    if (sqlVisited(chain, tc, &seen)) return static_cast<DDS_SqlTypeSupport_DynamicType *>(seen);
    uint32_t kind = sqlKindOfType(tc);
    if (kind == DDS_TK_NULL) return nullptr;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Room is made for the full member count, though a sparse type may fill fewer entries;
    // member_count tells how many are in use.
    uint32_t total = sqlIsAggregateKind(kind) ? DDS_TypeCode_member_count(tc, &ex) : 0;
    if (ex != DDS_EXCEPTION_CODE_OK) return nullptr;
    auto *n = sqlNewRecord<DDS_SqlTypeSupport_DynamicType>("DDS_SqlTypeSupport_DynamicType");
    if (n == nullptr || (total != 0 && !sqlResizeArray(&n->members, total, "DynamicTypeMember *"))) {
        logTypeError("type: out of memory");
        sqlDeleteRecord(n);
        return nullptr;
    }
    n->type_code = const_cast<DDS_TypeCode *>(tc);
    // The frame must exist before the children are built: it is how an inner occurrence of this
    // type finds n and ends the recursion.
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, tc, n);
    if (!fill(n, kind, &frame) || !fillMembers(n, kind, &frame)) {
        DDS_SqlTypeSupport_delete_dynamic_type(n);
        return nullptr;
    }
    return n;
}

// Sets what does not depend on the members: base, content, pointer mark, label table and a first
// alignment. Struct and union alignments are left to fillMembers().
bool Builder::fill(DDS_SqlTypeSupport_DynamicType *n, uint32_t kind, const ZUVCdrTypeCodeVisitNode *chain) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = n->type_code;
    DDS_TypeCode *content = nullptr;
    switch (kind) {
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE: {
            DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
            // A base whose kind is null counts as no base at all.
            if (base != nullptr && sqlKindOfType(base) != DDS_TK_NULL) {
                n->base_type = node(base, chain);
                if (n->base_type == nullptr) return logTypeError("mtype: out of memory"), false;
                // Inherited members belong to the layout too, so the base's alignment is the floor
                // that fillMembers() can only raise.
                n->alignment = n->base_type->alignment;
            }
            return true;
        }
        case DDS_TK_STRUCT: return true;
        case DDS_TK_ALIAS:
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY:
        case DDS_TK_UNION:
            // For a union, contained_type holds the discriminator's type, not that of a member.
            content =
                kind == DDS_TK_UNION ? DDS_TypeCode_discriminator_type(tc, &ex) : DDS_TypeCode_content_type(tc, &ex);
            n->contained_type = content != nullptr ? node(content, chain) : nullptr;
            if (n->contained_type == nullptr) return logTypeError("mtype: out of memory"), false;
            break;
        default: {
            uint32_t a = 0;
            // A kind that is neither compound nor known to the alignment lookup ends up here and
            // fails the build.
            if (!DDS_TypeCode_get_primitive_alignment(align, kind, &a)) return false;
            n->alignment = a;
            return true;
        }
    }
    if (kind == DDS_TK_ALIAS) {
        n->is_pointer = DDS_TypeCode_is_alias_pointer(tc, &ex);
        // A pointer alias is laid out as a pointer, so the alignment of what it points to does not
        // matter.
        n->alignment = n->is_pointer ? align[SQL_ALIGN_POINTER] : contentAlignment(n->contained_type, align);
    } else if (kind == DDS_TK_SEQUENCE) {
        // The element's alignment is left out on purpose of the result: in a recursive type the
        // element can be an ancestor whose alignment is not final yet.
        n->alignment = align[SQL_ALIGN_POINTER];
    } else if (kind == DDS_TK_ARRAY) {
        n->alignment = contentAlignment(n->contained_type, align);
    } else {
        return labels(n);
    }
    return ex == DDS_EXCEPTION_CODE_OK;
}

// Appends the members that count and raises the type's alignment to the largest of theirs. Kinds
// without members succeed at once.
bool Builder::fillMembers(DDS_SqlTypeSupport_DynamicType *n, uint32_t kind, const ZUVCdrTypeCodeVisitNode *chain) {
    if (!sqlIsAggregateKind(kind)) return true;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = n->type_code;
    uint32_t total = DDS_TypeCode_member_count(tc, &ex);
    for (uint32_t i = 0; i < total && ex == DDS_EXCEPTION_CODE_OK; ++i) {
        // Skipping packs the entries, so position and type code index can differ: with member 1 of
        // three skipped, members[1] has type_code_index 2.
        if (!memberCounts(tc, kind, i)) continue;
        int32_t id = DDS_TypeCode_member_id(tc, i, &ex);
        DDS_TypeCode *type = DDS_TypeCode_member_type(tc, i, &ex);
        bool pointer = DDS_SqlTypeSupport_DynamicType_is_member_pointer(tc, i, &ex) != 0;
        // A union member is present or not by the discriminator, so it is not marked optional.
        bool optional = kind != DDS_TK_UNION && sqlIsOptionalMember(tc, i);
        if (ex != DDS_EXCEPTION_CODE_OK || type == nullptr) return false;
        DDS_SqlTypeSupport_DynamicTypeMember *m = member(type, pointer, optional, id, i, chain);
        if (m == nullptr) return logTypeError("out of memory"), false;
        // The count grows after the member is complete, so deleteNode() finds no half-built entry
        // within it.
        n->members[n->member_count++] = m;
        n->alignment = maxOf(n->alignment, m->alignment);
    }
    return ex == DDS_EXCEPTION_CODE_OK;
}

// Makes one member entry with the node of its type. The entry keeps the declared type code and its
// index there, because its place in the members array may be another.
DDS_SqlTypeSupport_DynamicTypeMember *Builder::member(DDS_TypeCode *tc, bool pointer, bool optional, int32_t id,
                                                      uint32_t index, const ZUVCdrTypeCodeVisitNode *chain) {
    auto *m = sqlNewRecord<DDS_SqlTypeSupport_DynamicTypeMember>("DDS_SqlTypeSupport_DynamicTypeMember");
    if (m == nullptr) return nullptr;
    m->type = node(tc, chain);
    if (m->type == nullptr) {
        logTypeError("failed to create dynamic type");
        sqlDeleteRecord(m);
        return nullptr;
    }
    m->is_pointer = pointer ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    m->is_optional = optional ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    m->id = id;
    m->type_code = tc;
    m->type_code_index = index;
    m->is_referenced = referenced;
    uint32_t kind = sqlKindOfType(tc);
    // An array node takes over the member's pointer mark; for other kinds the node keeps the mark
    // that fill() gave it, as an alias does.
    if (kind == DDS_TK_ARRAY) m->type->is_pointer = m->is_pointer;
    m->type->is_optional = m->is_optional;
    // The pointer and sequence cases come first, so a member that leads back to an ancestor this
    // way does not read that ancestor's unfinished alignment.
    m->alignment = pointer || kind == DDS_TK_SEQUENCE ? align[SQL_ALIGN_POINTER] : contentAlignment(m->type, align);
    return m;
}

// The union's labels with the member carrying each, sorted by value.
bool Builder::labels(DDS_SqlTypeSupport_DynamicType *n) {
    // Works in two passes, counting the labels and then storing them. With labels 1 and 2 on
    // member 0, 5 on member 1 and a default member 2, the table is {3,0}, {1,0}, {2,0}, {5,1}. The
    // default label is not stored; a failed search stands for it.
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = n->type_code;
    uint32_t members = DDS_TypeCode_member_count(tc, &ex);
    uint64_t count = 0;
    for (uint32_t i = 0; i < members && ex == DDS_EXCEPTION_CODE_OK; ++i) {
        uint32_t labels = DDS_TypeCode_member_label_count(tc, i, &ex);
        for (uint32_t j = 0; j < labels && ex == DDS_EXCEPTION_CODE_OK; ++j) {
            if (DDS_TypeCode_member_label(tc, i, j, &ex) != ZUV_CDR_UNION_DEFAULT_LABEL) ++count;
        }
    }
    // The count goes into a signed 32-bit header and one more entry is allocated, so both numbers
    // must fit.
    if (ex != DDS_EXCEPTION_CODE_OK || count > 0x7FFFFFFE) return false;
    DDS_SqlTypeSupport_DynamicTypeLabel *table =
        DDS_SqlTypeSupport_GlobalUnionMap_allocate_map(map, uint32_t(count) + 1);
    if (table == nullptr) return logTypeError("out of memory"), false;
    // Entry 0 is the header: the number of labels after it. The search depends on it to find the
    // end.
    table[0] = {int32_t(count), 0};
    uint32_t at = 1;
    for (uint32_t i = 0; i < members; ++i) {
        uint32_t labels = DDS_TypeCode_member_label_count(tc, i, &ex);
        for (uint32_t j = 0; j < labels; ++j) {
            int32_t value = DDS_TypeCode_member_label(tc, i, j, &ex);
            if (value != ZUV_CDR_UNION_DEFAULT_LABEL) table[at++] = {value, int32_t(i)};
        }
    }
    // The search by get_label_index is a binary one and needs this order. The header stays outside
    // the sort.
    std::qsort(table + 1, count, sizeof *table, DDS_SqlTypeSupport_DynamicType_label_compare);
    n->labels = table;
    return true;
}

// Frees a node after its children. A link back to an open ancestor is left alone, since that
// ancestor is freed by its own call further up. Label tables are not touched: the union map owns
// them.
void deleteNode(DDS_SqlTypeSupport_DynamicType *n, const ZUVCdrTypeCodeVisitNode *chain) {
    if (n == nullptr || sqlVisited(chain, n, nullptr)) return;
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, n, n);
    deleteNode(n->contained_type, &frame);
    deleteNode(n->base_type, &frame);
    for (uint32_t i = 0; i < n->member_count; ++i) {
        deleteNode(n->members[i]->type, &frame);
        sqlDeleteRecord(n->members[i]);
    }
    sqlDeleteArray(n->members);
    sqlDeleteRecord(n);
}

// A struct or union needs members; a value or sparse type may take them
// from its chain of bases.
bool hasMembersSomewhere(const DDS_TypeCode *tc, uint32_t kind) {
    // Returns at the first type in the chain with members, so the bases of a type with members of
    // its own are not looked at. The limit of 256 levels ends the walk on a circular chain.
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    for (int depth = 0; depth < 256; ++depth) {
        uint32_t count = DDS_TypeCode_member_count(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            logCheck(depth == 0 ? "unable to onbtain member count"
                                : "unable to onbtain member count of VALUE or SPARSE base type");
            return false;
        }
        if (count != 0) return true;
        if (kind != DDS_TK_VALUE && kind != DDS_TK_SPARSE) break;
        tc = DDS_TypeCode_concrete_base_type(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return logCheck("unable to obtain base of VALUE or SPARSE type"), false;
        if (tc == nullptr) break;
        kind = sqlKindOfType(tc);
        if (kind == DDS_TK_NULL) return logCheck("base kind == NULL"), false;
    }
    logCheck("structure has no members");
    return false;
}

}  // namespace

extern "C" {

// Says whether the member is stored behind a pointer: when declared so, or when it is an optional
// member of a struct or value type.
DDS_Boolean DDS_SqlTypeSupport_DynamicType_is_member_pointer(const DDS_TypeCode *tc, uint32_t index,
                                                             DDS_ExceptionCode_t *ex) {
    if (DDS_TypeCode_is_member_pointer(tc, index, ex)) return DDS_BOOLEAN_TRUE;
    uint32_t kind = sqlKindOfType(tc);
    if (kind != DDS_TK_STRUCT && kind != DDS_TK_VALUE) return DDS_BOOLEAN_FALSE;
    // Aliases are resolved first, so an alias of a string is treated as a string.
    DDS_TypeCode *type = DDS_TypeCode_get_content_no_alias(DDS_TypeCode_member_type(tc, index, ex));
    uint32_t content = sqlKindOfType(type);
    // A string member is already a pointer to its text, so being optional adds no second one.
    if (content == DDS_TK_STRING || content == DDS_TK_WSTRING) return DDS_BOOLEAN_FALSE;
    return sqlIsOptionalMember(tc, index) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Builds the tree for an aggregate type; the caller frees it with the delete function below. A
// null union_map is not refused here, but the build fails as soon as a union needs a table.
DDS_SqlTypeSupport_DynamicType *DDS_SqlTypeSupport_create_dynamic_type(const DDS_TypeCode *type_code,
                                                                       const DDS_UnsignedShort *align_qos,
                                                                       DDS_SqlTypeSupportGlobalUnionMap *union_map,
                                                                       DDS_Boolean referenced) {
    if (type_code == nullptr || align_qos == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_TYPE_METHOD, DDS_LOG_BAD_PARAMETER_s,
                         type_code == nullptr ? "type_code" : "align_qos");
        return nullptr;
    }
    uint32_t kind = sqlKindOfType(type_code);
    if (kind == DDS_TK_NULL) return logCheck("kind == NULL"), nullptr;
    if (!sqlIsAggregateKind(kind)) {
        logCheck("kind != DDS_TK_STRUCT && kind != DDS_TK_UNION && kind != DDS_TK_VALUE && kind != DDS_TK_SPARSE");
        return nullptr;
    }
    if (!hasMembersSomewhere(type_code, kind)) return nullptr;
    Builder builder{align_qos, union_map, referenced};
    DDS_SqlTypeSupport_DynamicType *n = builder.node(type_code, nullptr);
    if (n == nullptr) logTypeError("failed to create dynamic type");
    return n;
}

void DDS_SqlTypeSupport_delete_dynamic_type(DDS_SqlTypeSupport_DynamicType *type) {
    if (type == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SqlTypeSupport_delete_dynamic_type", DDS_LOG_BAD_PARAMETER_s, "type");
        return;
    }
    deleteNode(type, nullptr);
}

// No field is set here: allocate_map relies on count, reserved and tables starting at zero.
DDS_SqlTypeSupportGlobalUnionMap *DDS_SqlTypeSupport_GlobalUnionMap_new(void) {
    return sqlNewRecord<DDS_SqlTypeSupportGlobalUnionMap>("DDS_SqlTypeSupportGlobalUnionMap");
}

// Frees the label tables along with the map, which leaves the labels pointers of trees built with
// it dangling.
void DDS_SqlTypeSupport_GlobalUnionMap_delete(DDS_SqlTypeSupportGlobalUnionMap *map) {
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->count; ++i) sqlDeleteArray(map->tables[i]);
    sqlDeleteArray(map->tables);
    sqlDeleteRecord(map);
}

DDS_SqlTypeSupport_DynamicTypeLabel *DDS_SqlTypeSupport_GlobalUnionMap_allocate_map(
    DDS_SqlTypeSupportGlobalUnionMap *map, uint32_t entries) {
    if (map == nullptr) return nullptr;
    if (map->count == map->reserved) {
        // The list of tables may move when it grows, but the tables are separate blocks, so labels
        // pointers handed out earlier stay valid.
        if (!sqlResizeArray(&map->tables, size_t(map->reserved) + 1, "DynamicTypeLabel *")) return nullptr;
        ++map->reserved;
    }
    DDS_SqlTypeSupport_DynamicTypeLabel *table = nullptr;
    // If this fails, count is unchanged and the slot reserved above serves the next call.
    if (!sqlResizeArray(&table, entries, "DDS_SqlTypeSupport_DynamicTypeLabel")) return nullptr;
    map->tables[map->count++] = table;
    return table;
}

int DDS_SqlTypeSupport_DynamicType_label_compare(const void *left, const void *right) {
    int32_t l = static_cast<const DDS_SqlTypeSupport_DynamicTypeLabel *>(left)->value;
    int32_t r = static_cast<const DDS_SqlTypeSupport_DynamicTypeLabel *>(right)->value;
    // Compared instead of subtracted, because a difference such as INT32_MIN - 1 overflows.
    return l < r ? -1 : (l > r ? 1 : 0);
}

// Widens the discriminator at address to 64 bits. Values are copied out bytewise, so the address
// needs no alignment; a kind that cannot be a discriminator here gives false and leaves *value
// alone.
DDS_Boolean DDS_SqlTypeSupport_DynamicType_get_label(uint32_t kind, const void *address, int64_t *value) {
    const auto *p = static_cast<const unsigned char *>(address);
    switch (kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_OCTET: *value = *p; return DDS_BOOLEAN_TRUE;
        // Signed on any platform: the byte 0xFF reads as -1.
        case DDS_TK_CHAR: *value = static_cast<signed char>(*p); return DDS_BOOLEAN_TRUE;
        case DDS_TK_SHORT: {
            int16_t v;
            std::memcpy(&v, p, sizeof v);
            *value = v;
            return DDS_BOOLEAN_TRUE;
        }
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            *value = v;
            return DDS_BOOLEAN_TRUE;
        }
        case DDS_TK_LONG:
        case DDS_TK_ENUM: {
            int32_t v;
            std::memcpy(&v, p, sizeof v);
            *value = v;
            return DDS_BOOLEAN_TRUE;
        }
        case DDS_TK_ULONG: {
            // Labels are 32-bit: an unsigned value carries its bit pattern.
            int32_t v;
            std::memcpy(&v, p, sizeof v);
            *value = v;
            return DDS_BOOLEAN_TRUE;
        }
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: {
            int64_t v;
            std::memcpy(&v, p, sizeof v);
            *value = v;
            return DDS_BOOLEAN_TRUE;
        }
        default: return DDS_BOOLEAN_FALSE;
    }
}

// Finds the index of the member that carries the label, or -1 when none does, which callers take
// as the default case.
int32_t DDS_SqlTypeSupport_DynamicType_get_label_index(const DDS_SqlTypeSupport_DynamicTypeLabel *labels,
                                                       int64_t value) {
    // Checked before narrowing to 32 bits: 4294967297 would otherwise become 1 and match label 1.
    if (labels == nullptr || value < INT32_MIN || value > INT32_MAX) return -1;
    const DDS_SqlTypeSupport_DynamicTypeLabel *first = labels + 1;
    const DDS_SqlTypeSupport_DynamicTypeLabel *last = first + labels[0].value;
    auto it = std::lower_bound(first, last, int32_t(value),
                               [](const DDS_SqlTypeSupport_DynamicTypeLabel &l, int32_t v) { return l.value < v; });
    // lower_bound gives the first label not below the value, which need not be equal: among 1, 2,
    // 5 a search for 3 stops at 5 and returns -1.
    return it != last && it->value == int32_t(value) ? it->index : -1;
}

}  // extern "C"
