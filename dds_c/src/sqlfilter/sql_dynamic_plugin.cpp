// The plug-in tree: from a dynamic type, the sizes and member offsets of
// the filter-side layout, union label copies and defaults, and the most
// out-of-line memory one sample may need.
#include <algorithm>
#include <cstring>

#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"

// Walks a dynamic type recursively and builds a parallel tree of plugin records. A running offset
// passes down through inline members, so alignment is worked out within the enclosing block, while
// content with its own block starts again from zero. Stack-linked visit frames let recursive types
// point back to a plugin still under construction, and the deletion and size walks use the same
// kind of chain to stop at such links. Union defaults are chosen after the members and their
// labels are in place. The heap bound is computed separately on a finished tree.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

using Plugin = DDS_SqlTypeSupportDynamicTypePlugin;
using PluginMember = DDS_SqlTypeSupportDynamicTypePluginMember;
using Node = DDS_SqlTypeSupport_DynamicType;

const char *const CREATE_PLUGIN_METHOD = "DDS_SqlTypeSupport_create_dynamic_plugin";

void logPluginError(const char *what) {
    DDSLog_exception(SUBMODULE, CREATE_PLUGIN_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, what);
}

// The discriminator is part of the union's block, so its alignment counts as well: with members
// aligned to 2 and a discriminator aligned to 4 the result is 4.
uint32_t unionAlignment(const Node *n) {
    uint32_t disc = n->contained_type->alignment;
    return n->alignment > disc ? n->alignment : disc;
}

// Multiplies the dimensions in 64 bits, so 3 by 4 gives 12. A typecode exception ends the loop and
// gives 0.
uint32_t elementCount(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint64_t n = 1;
    uint32_t dims = DDS_TypeCode_array_dimension_count(tc, &ex);
    for (uint32_t i = 0; i < dims && ex == DDS_EXCEPTION_CODE_OK; ++i) n *= DDS_TypeCode_array_dimension(tc, i, &ex);
    return ex == DDS_EXCEPTION_CODE_OK && n <= 0xFFFFFFFFull ? uint32_t(n) : 0;
}

// Whether a member of the union carries the label value.  A member without
// a label of its own (a default member) keeps the default-label marker.
bool carries(const PluginMember *m, int64_t value) {
    // The label field has two meanings: with no labels array it is the single label value or the
    // default marker, and with an array it is the number of entries.
    if (m->labels == nullptr) return m->label != ZUV_CDR_UNION_DEFAULT_LABEL && m->label == value;
    for (int32_t i = 0; i < m->label; ++i) {
        if (m->labels[i] == value) return true;
    }
    return false;
}

// Returns the position of the first member that carries the value, or -1 when none does.
int32_t memberCarrying(const Plugin *u, int64_t value) {
    for (uint32_t i = 0; i < u->param.count; ++i) {
        if (carries(u->members[i], value)) return int32_t(i);
    }
    return -1;
}

class TreeBuilder {
public:
    explicit TreeBuilder(REDABufferManager *manager) : manager_(manager) {}

    Plugin *plugin(Node *n, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain);

private:
    REDABufferManager *manager_;

    bool content(Plugin *p, Node *n, uint32_t kind, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain);
    bool members(Plugin *p, Node *n, uint32_t start, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain);
    PluginMember *member(DDS_SqlTypeSupport_DynamicTypeMember *m, uint32_t start, uint32_t *offset,
                         const ZUVCdrTypeCodeVisitNode *chain);
    bool copyLabels(PluginMember *pm, const DDS_TypeCode *tc, uint32_t index);
};

// Lays the type out from the offset passed in and puts that offset back before a normal return;
// the caller advances it by the plugin's size or by 8 for a pointer.
Plugin *TreeBuilder::plugin(Node *n, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain) {
    void *seen = nullptr;
    // The type is one of its own ancestors in this walk, so the link goes to the ancestor's
    // plugin. Its size may not be final yet. The same type reached along separate branches gets a
    // plugin for each.
    if (sqlVisited(chain, n, &seen)) return static_cast<Plugin *>(seen);
    uint32_t kind = sqlKindOfType(n->type_code);
    auto *p = sqlNewRecord<Plugin>("DDS_SqlTypeSupportDynamicTypePlugin");
    if (p == nullptr || (n->member_count != 0 && !sqlResizeArray(&p->members, n->member_count, "PluginMember *"))) {
        logPluginError("type->type_plugin: out of memory");
        sqlDeleteRecord(p);
        return nullptr;
    }
    // Must exist before the first recursive call, so that a nested reference to this type finds p
    // instead of recursing without end.
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, n, p);
    uint32_t start = *offset;
    p->kind = kind;
    p->is_pointer = n->is_pointer;
    p->buffer_manager = manager_;
    p->default_index = -1;
    p->initial_member_index = -1;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    p->extensibility = uint32_t(DDS_TypeCode_extensibility_kind(n->type_code, &ex));
    // Kinds the reader has no routines for (a sparse type) cannot be built.
    bool ok = DDS_SqlTypeSupport_get_dynamic_typecode(kind, p) != 0;
    if (!ok) logPluginError("failed to get type information");
    if (ok && n->base_type != nullptr) {
        // The base part starts at the same offset as the derived type, and its size, tail padding
        // included, becomes the starting size here.
        p->parent = plugin(n->base_type, offset, &frame);
        ok = p->parent != nullptr;
        if (!ok) logPluginError("failed to create parent plugin");
        if (ok) p->size = p->parent->size;
    }
    // Own members follow the base part. For a base of 16 bytes at offset 8 they start at 24, and
    // member offsets are counted from there.
    uint32_t membersStart = start + p->size;
    uint32_t running = membersStart;
    // Content comes first because for a union it moves the running offset past the discriminator,
    // while membersStart stays in front of it.
    ok = ok && content(p, n, kind, &running, &frame) && members(p, n, membersStart, &running, &frame);
    *offset = start;
    if (!ok) {
        // Releases the partly built tree, including the parent and members already attached to it.
        DDS_SqlTypeSupport_delete_dynamic_plugin(p);
        return nullptr;
    }
    return p;
}

bool TreeBuilder::content(Plugin *p, Node *n, uint32_t kind, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Plugin *inner = nullptr;
    if (kind == DDS_TK_ALIAS || kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_UNION) {
        // The contained type is measured on its own from offset zero.
        uint32_t zero = 0;
        inner = plugin(n->contained_type, &zero, chain);
        if (inner == nullptr) return logPluginError("contained_plugin"), false;
    }
    switch (kind) {
        case DDS_TK_ENUM:
            // Keeps the ordinal of the first enum member.
            p->param.ordinal = DDS_TypeCode_member_ordinal(n->type_code, 0, &ex);
            if (ex != DDS_EXCEPTION_CODE_OK) return logPluginError("failed to get enum member ordinal"), false;
            p->size = 4;
            return true;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
            p->param.bound = DDS_TypeCode_length(n->type_code, &ex);
            // The string takes 8 bytes in the layout; heapMax counts its characters separately.
            p->size = 8;
            return true;
        case DDS_TK_SEQUENCE:
            p->param.bound = DDS_TypeCode_length(n->type_code, &ex);
            p->param2.plugin = inner;
            // Just the sequence header is inline, whatever the bound; the elements are counted by
            // heapMax.
            p->size = uint32_t(sizeof(DDS_StringSeq));
            return true;
        case DDS_TK_ALIAS:
            p->param.plugin = inner;
            p->size = n->is_pointer ? 8 : inner->size;
            return true;
        case DDS_TK_ARRAY: {
            p->param.plugin = inner;
            p->param2.count = elementCount(n->type_code);
            // Elements behind pointers take 8 bytes each, otherwise they lie inline. Three inline
            // elements of 12 bytes give 36. The product is formed in 64 bits so that a size beyond
            // 32 bits is caught instead of wrapping.
            uint64_t bytes = uint64_t(p->param2.count) * (n->is_pointer ? 8 : inner->size);
            if (bytes > 0xFFFFFFFFull) return false;
            p->size = uint32_t(bytes);
            return true;
        }
        case DDS_TK_UNION:
            p->param2.plugin = inner;
            // The size is not set here; members() derives it from the end of the last member, so
            // it covers the discriminator as well.
            p->default_index = DDS_TypeCode_default_index(n->type_code, &ex);
            if (ex != DDS_EXCEPTION_CODE_OK) return logPluginError("failed to get default union index"), false;
            *offset = sqlAlignUp(*offset + inner->size, n->alignment);
            return true;
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: return true;
        default: return DDS_SqlTypeSupportTypeCodeHelper_get_primitive_size(kind, &p->size) == 0;
    }
}

PluginMember *TreeBuilder::member(DDS_SqlTypeSupport_DynamicTypeMember *m, uint32_t start, uint32_t *offset,
                                  const ZUVCdrTypeCodeVisitNode *chain) {
    auto *pm = sqlNewRecord<PluginMember>("DDS_SqlTypeSupportDynamicTypePluginMember");
    if (pm == nullptr) return logPluginError("member_plugin: out of memory"), nullptr;
    *offset = sqlAlignUp(*offset, m->alignment);
    // Relative to the start of the type's own members, after any base part. In a union the
    // discriminator lies between that start and the first member, so a 4-byte discriminator
    // followed by an 8-aligned member gives offset 8.
    pm->offset = *offset - start;
    pm->is_pointer = m->is_pointer;
    pm->is_optional = m->is_optional;
    pm->id = m->id;
    // Members the filter type does not mark as referenced are flagged to be skipped.
    pm->skip = m->is_referenced ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    // A member with its own block is laid out from zero, and the parent advances by 8 for the
    // pointer alone. Its plugin's size is not read here, which matters for a recursive member
    // whose plugin is unfinished.
    bool ownBlock = sqlMemberHasBlock(m);
    uint32_t zero = 0;
    pm->plugin = plugin(m->type, ownBlock ? &zero : offset, chain);
    if (pm->plugin == nullptr) {
        logPluginError("member_plugin->type_plugin: out of memory");
        // The record is not in the parent's array yet, so deleting the tree would not reach it.
        sqlDeleteRecord(pm);
        return nullptr;
    }
    *offset += ownBlock ? 8 : pm->plugin->size;
    return pm;
}

// Stores the labels in the form carries() reads. Labels 1 and 3 give an array with label 2 as its
// count; the default marker plus 5 gives no array and label 5; the marker alone leaves the marker.
bool TreeBuilder::copyLabels(PluginMember *pm, const DDS_TypeCode *tc, uint32_t index) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t count = DDS_TypeCode_member_label_count(tc, index, &ex);
    int32_t kept = 0;
    int32_t *labels = nullptr;
    // An array is needed only for more than one label; a single one fits in the label field.
    if (count > 1 && !sqlResizeArray(&labels, count, "int32_t"))
        return logPluginError("plugin->member: out of memory"), false;
    int32_t single = 0;
    for (uint32_t j = 0; j < count; ++j) {
        int32_t value = DDS_TypeCode_member_label(tc, index, j, &ex);
        // The default marker is not a value the discriminator can be matched against, so it is
        // left out of the kept labels.
        if (value == ZUV_CDR_UNION_DEFAULT_LABEL) continue;
        if (labels != nullptr) labels[kept] = value;
        single = value;
        ++kept;
    }
    if (labels != nullptr && kept > 1) {
        pm->labels = labels;
        pm->label = kept;
    } else {
        // One or no real label remained, so the array is dropped and the label field holds the
        // value itself.
        sqlDeleteArray(labels);
        pm->label = kept == 1 ? single : ZUV_CDR_UNION_DEFAULT_LABEL;
    }
    return true;
}

// ---- Union defaults ----------------------------------------------------------

bool labelUsed(const Plugin *u, int64_t value) { return memberCarrying(u, value) >= 0; }

// The smallest label and the member carrying it (the first one on a tie).
bool smallestLabel(const Plugin *u, int64_t *value, int32_t *index) {
    bool found = false;
    for (uint32_t i = 0; i < u->param.count; ++i) {
        const PluginMember *m = u->members[i];
        // A member with just the default marker has no labels to compare, so it contributes
        // nothing.
        int32_t n = m->labels != nullptr ? m->label : (m->label != ZUV_CDR_UNION_DEFAULT_LABEL ? 1 : 0);
        for (int32_t j = 0; j < n; ++j) {
            int32_t label = m->labels != nullptr ? m->labels[j] : m->label;
            // The strict comparison keeps the first member on a tie. With labels 3 and 7 on one
            // member and 1 on the next, the result is 1 at index 1.
            if (!found || label < *value) {
                *value = label;
                *index = int32_t(i);
                found = true;
            }
        }
    }
    return found;
}

// Largest value of an integral discriminator kind that a label can hold.
bool integralMaximum(uint32_t kind, int64_t *maximum) {
    switch (kind) {
        case DDS_TK_BOOLEAN: *maximum = 1; return true;
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: *maximum = 0xFF; return true;
        case DDS_TK_SHORT: *maximum = 0x7FFF; return true;
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: *maximum = 0xFFFF; return true;
        // The wider kinds share one limit because labels are stored as int32_t.
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: *maximum = 0x7FFFFFFF; return true;
        default: return false;
    }
}

// A value no label uses, so that the default member is selected.  Values
// that cannot be chosen leave 0.
void setDefaultDiscriminator(const Node *unionNode, Plugin *u, const Plugin *disc) {
    while (disc->kind == DDS_TK_ALIAS) disc = disc->param.plugin;
    const char *method = "DDS_SqlTypeSupport_setDefaultDiscriminator";
    if (disc->kind == DDS_TK_ENUM) {
        const DDS_TypeCode *enumTc = DDS_TypeCode_get_content_no_alias(unionNode->contained_type->type_code);
        uint32_t count = 0;
        if (!ZUVCdrTypeCode_get_member_countFunc(enumTc, &count)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                             "error retrieving member count");
            return;
        }
        int32_t smallest = 0;
        // Takes the first ordinal, in declaration order, that no label uses. With ordinals 0, 1, 2
        // and labels on 0 and 1 it settles on 2.
        for (uint32_t i = 0; i < count; ++i) {
            int32_t ordinal = 0;
            if (!ZUVCdrTypeCode_get_member_ordinal(enumTc, i, &ordinal)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                                 "error retrieving member ordinal");
                return;
            }
            if (!labelUsed(u, ordinal)) {
                u->default_discriminator = ordinal;
                return;
            }
            if (i == 0 || ordinal < smallest) smallest = ordinal;
        }
        // Every ordinal has a label, so the default member cannot be selected by a valid enum
        // value. The smallest ordinal is used and the initial member becomes the one carrying it.
        u->default_discriminator = smallest;
        u->initial_member_index = count == 0 ? 0 : memberCarrying(u, smallest);
        return;
    }
    int64_t maximum = 0;
    if (!integralMaximum(disc->kind, &maximum)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                         "error retrieving min and max values");
        return;
    }
    // Counts up from zero to the first free value: labels 0, 1 and 3 give 2. The search stops
    // after at most one step more than there are distinct labels, so the large upper limit costs
    // nothing.
    for (int64_t v = 0; v <= maximum; ++v) {
        if (!labelUsed(u, v)) {
            u->default_discriminator = v;
            return;
        }
    }
    // The whole range is taken, as with a boolean discriminator that has labels for both 0 and 1,
    // so the member carrying 0 becomes the initial one.
    u->default_discriminator = 0;
    u->initial_member_index = memberCarrying(u, 0);
}

// The value the discriminator type's default annotation gives (0 unset).
int64_t annotatedDefault(const Node *unionNode) {
    // Looks through aliases first, so the annotation read is that of the resolved type.
    const DDS_TypeCode *tc = DDS_TypeCode_get_content_no_alias(unionNode->contained_type->type_code);
    const ZUVXCdrTypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    if (a == nullptr || a->default_value.kind == DDS_TK_NULL) return 0;
    const ZUVXCdrAnnotationParameterValue &v = a->default_value;
    switch (v.kind) {
        case DDS_TK_BOOLEAN: return v.value.boolean_value;
        case DDS_TK_CHAR: return v.value.char_value;
        case DDS_TK_OCTET: return v.value.octet_value;
        case DDS_TK_SHORT: return v.value.short_value;
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: return v.value.ushort_value;
        case DDS_TK_ULONG: return v.value.ulong_value;
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: return v.value.longlong_value;
        // Reads the value as a long for the remaining kinds, among them enums.
        default: return v.value.long_value;
    }
}

void chooseUnionDefaults(const Node *n, Plugin *u) {
    u->default_discriminator = 0;
    // With this compliance bit the discriminator type's own default decides, and the member
    // follows from it: the carrier of that value or, if there is none, the default index.
    if ((ZUVXCdrInterpreter_getComplianceMaskInForce() & ZUV_XCDR_COMPLIANCE_UNION_DEFAULT_FROM_TYPE) != 0) {
        u->default_discriminator = annotatedDefault(n);
        int32_t carrier = memberCarrying(u, u->default_discriminator);
        u->initial_member_index = carrier >= 0 ? carrier : u->default_index;
        return;
    }
    // Without a default member the smallest label wins. A union with no labels keeps discriminator
    // 0 and index -1.
    if (u->default_index < 0) {
        int64_t smallest = 0;
        int32_t index = -1;
        if (smallestLabel(u, &smallest, &index)) u->default_discriminator = smallest;
        u->initial_member_index = index;
        return;
    }
    // Set before the search, which overrides it only when no unused value is left.
    u->initial_member_index = u->default_index;
    setDefaultDiscriminator(n, u, u->param2.plugin);
}

bool TreeBuilder::members(Plugin *p, Node *n, uint32_t start, uint32_t *offset, const ZUVCdrTypeCodeVisitNode *chain) {
    uint32_t kind = p->kind;
    if (!sqlIsAggregateKind(kind)) return true;
    p->param.count = n->member_count;
    for (uint32_t i = 0; i < n->member_count; ++i) {
        // Offsets advance from member to member for unions too, so union members do not overlay
        // one another.
        PluginMember *pm = member(n->members[i], start, offset, chain);
        if (pm == nullptr) return false;
        // Attached before the labels are copied, so that a failure there still releases the member
        // with the tree.
        p->members[i] = pm;
        if (kind == DDS_TK_UNION && !copyLabels(pm, n->type_code, n->members[i]->type_code_index)) return false;
    }
    // Mutable types end up ordered by member id. Offsets were fixed in the original order above,
    // so sorting changes the order of the records but not the layout. It must come before the
    // union defaults, which store positions in this array.
    if (p->extensibility == DDS_EXTENSIBILITY_MUTABLE && n->member_count >= 2) {
        std::stable_sort(p->members, p->members + n->member_count,
                         [](const PluginMember *a, const PluginMember *b) { return a->id < b->id; });
    }
    if (kind == DDS_TK_UNION) chooseUnionDefaults(n, p);
    // Tail padding brings the end up to the type's alignment: an octet and then a long end at 8,
    // and a long followed by an octet also grows from 5 to 8.
    uint32_t end = sqlAlignUp(*offset, kind == DDS_TK_UNION ? unionAlignment(n) : n->alignment);
    p->size += end - start;
    return true;
}

// ---- Deletion and out-of-line size ---------------------------------------------

void deletePlugin(Plugin *p, const ZUVCdrTypeCodeVisitNode *chain) {
    // A plugin already on the chain is an ancestor whose deletion is under way, reached again
    // through a recursive type. Skipping it prevents a double free.
    if (p == nullptr || sqlVisited(chain, p, nullptr)) return;
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, p, p);
    // These fields mirror content(), which puts the contained plugin in param for arrays and
    // aliases and in param2 for sequences and unions.
    if (p->kind == DDS_TK_ARRAY || p->kind == DDS_TK_ALIAS) deletePlugin(p->param.plugin, &frame);
    if (p->kind == DDS_TK_SEQUENCE || p->kind == DDS_TK_UNION) deletePlugin(p->param2.plugin, &frame);
    deletePlugin(p->parent, &frame);
    if (sqlIsAggregateKind(p->kind) && p->members != nullptr) {
        for (uint32_t i = 0; i < p->param.count; ++i) {
            PluginMember *m = p->members[i];
            // Building may have stopped partway, so slots without a member are passed over.
            if (m == nullptr) continue;
            deletePlugin(m->plugin, &frame);
            sqlDeleteArray(m->labels);
            sqlDeleteRecord(m);
        }
    }
    sqlDeleteArray(p->members);
    sqlDeleteRecord(p);
}

uint64_t saturate(uint64_t v) { return v > SQL_HEAP_MAX ? SQL_HEAP_MAX : v; }

// A bound of zero counts as no bound at all.
bool unbounded(uint32_t bound) { return bound == 0 || bound >= ZUV_XCDR_UNBOUNDED_SIZE; }

uint64_t heapMax(const Plugin *p, bool pointer, const ZUVCdrTypeCodeVisitNode *chain) {
    // A type that contains itself can nest to any depth, so it has no finite maximum.
    if (sqlVisited(chain, p, nullptr)) return SQL_HEAP_MAX;
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, p, nullptr);
    // Content behind a pointer needs its own block, with up to 7 bytes more to align it to 8.
    uint64_t total = pointer && p->kind != DDS_TK_ARRAY ? uint64_t(p->size) + 7 : 0;
    switch (p->kind) {
        case DDS_TK_STRUCT:
        case DDS_TK_UNION:
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE:
            if (p->parent != nullptr) total += heapMax(p->parent, false, &frame);
            // Stops as soon as the cap is reached, since further members cannot change the result.
            for (uint32_t i = 0; i < p->param.count && total < SQL_HEAP_MAX; ++i) {
                const PluginMember *m = p->members[i];
                // An optional member has a block of its own too, unless the legacy implementation
                // is on.
                bool own = m->is_pointer || (m->is_optional && !DDS_SqlTypeSupport_legacy_impl_is_enabled());
                total += heapMax(m->plugin, own, &frame);
            }
            break;
        // A bound of 10 gives 12 bytes; for a wide string of the same bound the next case gives
        // 24.
        case DDS_TK_STRING: total += unbounded(p->param.bound) ? SQL_HEAP_MAX : uint64_t(p->param.bound) + 2; break;
        case DDS_TK_WSTRING:
            total += unbounded(p->param.bound) ? SQL_HEAP_MAX : 2 * uint64_t(p->param.bound) + 4;
            break;
        case DDS_TK_SEQUENCE: {
            const Plugin *e = p->param2.plugin;
            // The header is already part of the owner's size, so this covers the elements and
            // whatever they hold out of line. Five inline 4-byte values give 5 * 4 + 7 = 27.
            uint64_t element = heapMax(e, false, &frame) + e->size;
            total += unbounded(p->param.bound) ? SQL_HEAP_MAX : saturate(element * p->param.bound + 7);
            break;
        }
        case DDS_TK_ARRAY:
            // The array's pointer flag describes its elements: three 12-byte elements behind
            // pointers, with nothing further out of line, give 3 * (12 + 7) = 57.
            total += saturate(uint64_t(p->param2.count) * heapMax(p->param.plugin, p->is_pointer != 0, &frame));
            break;
        case DDS_TK_ALIAS: total += heapMax(p->param.plugin, p->is_pointer != 0, &frame); break;
        default: break;
    }
    return saturate(total);
}

}  // namespace

extern "C" {

DDS_SqlTypeSupportDynamicTypePlugin *DDS_SqlTypeSupport_create_dynamic_plugin(DDS_SqlTypeSupport_DynamicType *type,
                                                                              REDABufferManager *buffer_manager) {
    if (type == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_PLUGIN_METHOD, DDS_LOG_BAD_PARAMETER_s, "type");
        return nullptr;
    }
    uint32_t offset = 0;
    // The root starts at offset zero with no ancestors on its chain.
    Plugin *p = TreeBuilder(buffer_manager).plugin(type, &offset, nullptr);
    if (p == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_PLUGIN_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_s,
                         "failed to create type-plugin");
    }
    return p;
}

void DDS_SqlTypeSupport_delete_dynamic_plugin(DDS_SqlTypeSupportDynamicTypePlugin *plugin) {
    // A null plugin is logged at this entry point, whereas the recursive deletion below accepts
    // null silently for absent children.
    if (plugin == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SqlTypeSupport_delete_dynamic_plugin", DDS_LOG_BAD_PARAMETER_s, "plugin");
        return;
    }
    deletePlugin(plugin, nullptr);
}

uint32_t DDS_SqlTypeSupport_DynamicType_calculate_heap_max_size(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                                DDS_Boolean pointer) {
    // The sum is already capped at SQL_HEAP_MAX before it is narrowed to 32 bits. The pointer flag
    // adds the block for the sample itself.
    return plugin != nullptr ? uint32_t(heapMax(plugin, pointer != 0, nullptr)) : 0;
}

uint32_t DDS_SqlTypeSupport_get_max_deserialized_size(const DDS_SqlTypeSupportDynamicTypePlugin *plugin) {
    // The inline size alone; out-of-line memory comes from the heap calculation above.
    return plugin != nullptr ? plugin->size : 0;
}

}  // extern "C"
