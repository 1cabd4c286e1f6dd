// Field paths: a name such as a.b[3].c, u._d, s[2] or @sample_identity...
// resolved against the dynamic type of the FilterSample type into a member
// symbol whose path of hops leads from the evaluation root (the pair of
// sample and sample-information addresses) to the field.  Every member on
// the way is marked referenced.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"

// DDS_SqlFilter_symbol_lookup chooses the root member by a leading @, steps into it and lets
// walkSegments alternate Walk::member for names and Walk::index for brackets until the name ends.
// The steps write hops into the symbol's path while position_ follows the offset inside the
// current memory block, so they have to run in the order of the text. operandKind then decides
// whether the field can be compared; a failure frees the symbol and yields null.
// DDS_SqlFilter_enum_lookup takes such a symbol and turns an enumerator name into a constant of
// its type.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

using Node = DDS_SqlTypeSupport_DynamicType;
using Member = DDS_SqlTypeSupport_DynamicTypeMember;

const char *const SYMBOL_LOOKUP_METHOD = "DDS_SqlFilter_symbol_lookup";

// A sample-information field under its two accepted spellings, and the id stored in the symbol for
// it.
struct InfoName {
    const char *longName;
    const char *shortName;
    int32_t id;
};
// infoMember tests these as prefixes and takes the first hit. No spelling is a prefix of one in
// another entry, so the order is free as long as that holds.
const InfoName kInfoNames[] = {{"related_sample_identity.sequence_number.high", "rsi.sn.h", SQL_INFO_RSI_SN_HIGH},
                               {"related_sample_identity.sequence_number.low", "rsi.sn.l", SQL_INFO_RSI_SN_LOW},
                               {"related_sample_identity.writer_guid.value", "rsi.wg.v", SQL_INFO_RSI_WRITER_GUID},
                               {"related_reader_guid.value", "rrg.v", SQL_INFO_RELATED_READER_GUID},
                               {"related_source_guid.value", "rsg.v", SQL_INFO_RELATED_SOURCE_GUID},
                               {"sample_identity.writer_guid.value", "si.wg.v", SQL_INFO_SI_WRITER_GUID},
                               {"sample_identity.sequence_number.high", "si.sn.h", SQL_INFO_SI_SN_HIGH},
                               {"sample_identity.sequence_number.low", "si.sn.l", SQL_INFO_SI_SN_LOW},
                               {"source_guid.value", "sg.v", SQL_INFO_SOURCE_GUID},
                               {"priority", "py", SQL_INFO_PRIORITY}};

// The length is tested first because the name is a slice of the expression; a prefix longer than
// the slice would compare characters that do not belong to it.
bool hasPrefix(const char *text, size_t length, const char *prefix) {
    size_t n = std::strlen(prefix);
    return length >= n && std::strncmp(text, prefix, n) == 0;
}

void logWithName(const ZUVLogMessageTemplate *tpl, const char *start, const char *end) {
    char name[256];
    // The slice has no terminating zero of its own, so it is copied, cut to 255 characters if
    // longer.
    size_t n = size_t(end - start) < sizeof name - 1 ? size_t(end - start) : sizeof name - 1;
    std::memcpy(name, start, n);
    name[n] = '\0';
    DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, tpl, name);
}

// Looks through aliases, so a typedef of octet counts as octet.
uint32_t containedKind(const Node *n) { return sqlKindOfType(DDS_TypeCode_get_content_no_alias(n->type_code)); }

// The walk over one name: the symbol being built, the position of the
// current address in its block, and the key mark so far.
class Walk {
public:
    Walk(DDS_SqlFilterSymbol *s, const char *end) : s_(s), end_(end) {}

    // Resolves the member `name` (`length` octets) of `container`; `written`
    // is where the expression spells it, which a failure logs up to the end
    // of the name (the member searched for may be spelled otherwise).
    Node *member(Node *container, const char *name, size_t length, const char *written);
    Node *member(Node *container, const char *name, size_t length) { return member(container, name, length, name); }
    Node *index(Node *type, const char **at);
    bool overflowed() const { return overflow_; }
    bool memberIsPointer() const { return pointer_; }
    // The key mark starts with the first member below the root.
    void startKey() { first_ = true; }

private:
    DDS_SqlFilterSymbol *s_;
    // End of the whole name, used as the end of the text that a failed member search logs.
    const char *end_;
    uint32_t position_ = 0;  // offset of the current address in its block
    // While true, the next member sets the key mark outright instead of combining it with the one
    // before.
    bool first_ = true;
    // Whether the last step reached its value through a pointer; operandKind needs this to decide
    // which fields may be compared with null.
    bool pointer_ = false;
    // Stays set once the path has run out of hops. The walk goes on, and the lookup tests this at
    // its end.
    bool overflow_ = false;

    DDS_SqlFilterPath &path() { return s_->value.path; }
    DDS_SqlFilterPathHop *lastHop() { return &path().hops[path().last_hop]; }
    DDS_SqlFilterPathHop *append(SqlHopKind kind);
    void addOffset(uint32_t target);
    void dereference();
    void typeHops(Node *type, bool pointer);
    // Offset of the union entered last, which is where its discriminator lies.
    uint32_t unionStart_ = 0;
    Node *search(Node *container, const char *name, size_t length, uint32_t *running);
    void unionCheck(const Node *u, const Member *m);
    Node *found(Node *container, Member *m, uint32_t offset);
    void markKey(const Node *container, const Member *m);
    Node *arrayIndex(Node *type, const char **at);
    Node *sequenceIndex(Node *type, const char **at);
};

DDS_SqlFilterPathHop *Walk::append(SqlHopKind kind) {
    DDS_SqlFilterPath &p = path();
    DDS_SqlFilterPathHop *hop = &p.hops[p.last_hop];
    // The first hop of a new symbol is marked fresh and is filled in place; after that each append
    // moves on to the next slot.
    if (sqlHopKind(hop->operation) != SQL_HOP_FRESH) {
        if (p.last_hop + 1 >= SQL_PATH_MAX_HOPS) {
            overflow_ = true;
            return hop;  // reused: the lookup fails when the walk ends
        }
        hop = &p.hops[++p.last_hop];
    }
    *hop = DDS_SqlFilterPathHop{};
    hop->operation = sqlHopOperation(kind);
    return hop;
}

// Moves the current address to `target` in the current block.
void Walk::addOffset(uint32_t target) {
    // The target is counted from the start of the block, the hop from the current address. With a
    // struct at 8 and its field at 12, the second call adds 4.
    int32_t delta = int32_t(target - position_);
    position_ = target;
    // Consecutive moves share one hop, 8 + 4 = 12 in that case, which saves slots. Other hop kinds
    // also use the offset field, so the kind has to be tested before adding to it.
    if (sqlHopKind(lastHop()->operation) == SQL_HOP_ADD_OFFSET) {
        lastHop()->offset += delta;
        return;
    }
    append(SQL_HOP_ADD_OFFSET)->offset = delta;
}

void Walk::dereference() {
    DDS_SqlFilterPathHop *hop = lastHop();
    // Dereferences in a row are counted in one hop. The count is limited to 0xFFF, after which a
    // new hop is started.
    if (sqlHopKind(hop->operation) == SQL_HOP_DEREFERENCE && sqlHopCount(hop->operation) < 0xFFF) {
        hop->operation = sqlHopOperation(SQL_HOP_DEREFERENCE, uint16_t(sqlHopCount(hop->operation) + 1));
    } else {
        append(SQL_HOP_DEREFERENCE)->operation = sqlHopOperation(SQL_HOP_DEREFERENCE, 1);
    }
    // The pointer leads to a new block, so offsets start again from 0.
    position_ = 0;
}

// What reaching a value of the type takes: a pointer member's pointer, one
// pointer per pointer alias, a sequence's length check and buffer.
void Walk::typeHops(Node *type, bool pointer) {
    // The order follows memory: the member's own pointer comes first, then those of the aliases
    // from the outside in, and the sequence itself last.
    if (pointer) dereference();
    for (Node *t = type; sqlKindOfType(t->type_code) == DDS_TK_ALIAS; t = t->contained_type) {
        if (t->is_pointer) dereference();
    }
    Node *resolved = type;
    while (sqlKindOfType(resolved->type_code) == DDS_TK_ALIAS) resolved = resolved->contained_type;
    if (sqlKindOfType(resolved->type_code) == DDS_TK_SEQUENCE) {
        // sequenceIndex looks for this check directly before the buffer hop, so nothing may be
        // appended between the two.
        append(SQL_HOP_SEQUENCE_CHECK);
        append(SQL_HOP_LOAD_POINTER)->aux_offset = 0;
        position_ = 0;
    }
}

void Walk::markKey(const Node *container, const Member *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    bool key = DDS_TypeCode_is_member_key(container->type_code, m->type_code_index, &ex) != 0;
    if (first_) {
        // Set for the root member and, after startKey, again for the first member below it, so the
        // root's own mark does not carry over.
        s_->key_mark = key ? 1 : -1;
        first_ = false;
    } else if (s_->key_mark == 1) {
        // Below a key member, a type with no key of its own counts as key in full. If it has key
        // members, only those keep the mark; once the mark is -1, further members leave it so.
        bool parentKeyless = DDS_TypeCode_is_keyed(container->type_code, &ex) == 0;
        s_->key_mark = key || parentKeyless ? 1 : -1;
    }
}

Node *Walk::found(Node *container, Member *m, uint32_t offset) {
    // The mark is set as the walk passes and is not taken back if a later segment fails.
    m->is_referenced = DDS_BOOLEAN_TRUE;
    markKey(container, m);
    addOffset(offset);
    // The pointer flag has to be known before typeHops, which turns it into a dereference ahead of
    // those of the aliases.
    pointer_ = sqlMemberHasBlock(m);
    typeHops(m->type, pointer_);
    return m->type;
}

// *running enters as the offset where the container starts and moves over each member passed, so
// the offset given to found is counted from the start of the block.
Node *Walk::search(Node *container, const char *name, size_t length, uint32_t *running) {
    uint32_t kind = sqlKindOfType(container->type_code);
    if (kind == DDS_TK_VALUE && container->base_type != nullptr) {
        // The search in the base type works on a copy, because a failed search leaves it moved.
        // *running is then advanced over the base from its original value.
        uint32_t base = *running;
        if (Node *t = search(container->base_type, name, length, &base)) return t;
        DDS_TypeCode_get_member_size_internal(container->base_type, nullptr, running);
    }
    for (uint32_t i = 0; i < container->member_count; ++i) {
        Member *m = container->members[i];
        *running = sqlAlignUp(*running, m->alignment);
        const char *mine = DDS_TypeCode_member_name(container->type_code, m->type_code_index, nullptr);
        // Lengths are compared first since name is a slice. The match is exact and depends on
        // letter case.
        if (mine != nullptr && std::strlen(mine) == length && std::strncmp(mine, name, length) == 0) {
            // The check has to precede the hops of found, so that the discriminator is tested
            // before the member's memory is followed.
            if (kind == DDS_TK_UNION) unionCheck(container, m);
            return found(container, m, *running);
        }
        // The size is added for union members as well: they are laid out one after another here,
        // not on top of each other.
        uint32_t size = 0;
        DDS_TypeCode_get_member_size(container, m, &size);
        *running += size;
    }
    return nullptr;
}

// The member must be the one the union's discriminator selects.
void Walk::unionCheck(const Node *u, const Member *m) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_SqlFilterPathHop *check = append(SQL_HOP_UNION_CHECK);
    check->index = int32_t(m->type_code_index);
    // Marks the member the union falls back on when no label matches the discriminator.
    check->default_allowed = DDS_TypeCode_default_index(u->type_code, &ex) == check->index ? 1 : 0;
    check->type = u->labels;
    // In this hop the field holds the kind of the discriminator, not a distance.
    check->offset = int32_t(containedKind(u->contained_type));
    // The distance back from the current address to the discriminator. For a union at 16 with a
    // 4-byte discriminator and alignment 8, the members start at 24 and this is 8.
    check->aux_offset = uint16_t(position_ - unionStart_);
}

Node *Walk::member(Node *container, const char *name, size_t length, const char *written) {
    uint32_t kind = sqlKindOfType(container->type_code);
    // Offsets continue from the current address, since a nested aggregate lies in the same block
    // as its parent.
    uint32_t running = position_;
    if (kind == DDS_TK_UNION) {
        unionStart_ = position_;
        Node *disc = container->contained_type;
        // The discriminator lies at the start of the union, so no hop is needed, and the key mark
        // stays that of the union.
        if (length == 2 && std::strncmp(name, "_d", 2) == 0) {
            pointer_ = false;
            return disc;
        }
        uint32_t discSize = 0;
        DDS_TypeCode_get_size(disc, &discSize);
        running = sqlAlignUp(position_ + discSize, container->alignment);
        // Moves past the discriminator before the search, because unionCheck measures its way back
        // from this position.
        addOffset(running);
    }
    // An empty segment, as in a..b or after a trailing point, is treated as a member that was not
    // found.
    Node *t = length == 0 ? nullptr : search(container, name, length, &running);
    if (t == nullptr && !overflow_) logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_MEMBER_NOT_FOUND_s, written, end_);
    return t;
}

// One index per dimension, each in its own brackets; the element number
// is the row-major combination.
Node *Walk::arrayIndex(Node *type, const char **at) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t dims = DDS_TypeCode_array_dimension_count(type->type_code, &ex);
    uint64_t element = 0;
    for (uint32_t d = 0; d < dims; ++d) {
        if (**at != '[' && **at != '(') break;
        int32_t bound = int32_t(DDS_TypeCode_array_dimension(type->type_code, d, &ex));
        const char *next = nullptr;
        // The index starts after the opening bracket, and next is left on the character after the
        // number and its blanks, which has to be the closing one.
        int32_t i = DDS_TypeCode_get_array_index(*at + 1, &next);
        if (i < 0 || i > bound - 1) {
            DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_INDEX_OUT_OF_RANGE_d,
                             bound - 1);
            return nullptr;
        }
        if (*next != ']' && *next != ')') {
            DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_MISSING_R_PARENTHESES);
            return nullptr;
        }
        // For an array [2][3], the indices [1][2] give 1 * 3 + 2 = 5. The accumulation is 64-bit,
        // and each index has been checked against its own bound before.
        element = element * uint32_t(bound) + uint32_t(i);
        *at = next + 1;
    }
    Node *e = type->contained_type;
    bool pointers = type->is_pointer != 0;
    // An array of pointers has elements of 8 bytes whatever they point to; otherwise the size
    // comes from the element type, and element 5 of a 4-byte type lies 20 bytes in.
    uint32_t size = 8;
    if (!pointers && DDS_TypeCode_get_size(e, &size) != 0) return nullptr;
    addOffset(uint32_t(position_ + element * size));
    // An element can itself be an alias, a pointer or a sequence, so it needs the same hops as a
    // member. This is what lets another bracket follow.
    typeHops(e, pointers);
    pointer_ = pointers;
    return e;
}

Node *Walk::sequenceIndex(Node *type, const char **at) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t bound = DDS_TypeCode_length(type->type_code, &ex);
    // The bound is tested before the index because bound - 1 is logged below and would wrap for 0.
    if (bound == 0) {
        DDSLog_message(DDS_LOG_LEVEL_FATAL_ERROR, SUBMODULE, SYMBOL_LOOKUP_METHOD, ZUV_LOG_PRECONDITION_TEMPLATE,
                       "TypeCode length is 0.");
        return nullptr;
    }
    const char *next = nullptr;
    int32_t i = DDS_TypeCode_get_array_index(*at + 1, &next);
    // This tests the declared maximum. The length a sample really has is known only at evaluation,
    // hence the index stored in the check hop below.
    if (i < 0 || uint32_t(i) >= bound) {
        DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_SEQLENGTH_INVALID_dd, i,
                         int32_t(bound - 1));
        return nullptr;
    }
    if (*next != ']' && *next != ')') {
        DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_MISSING_R_PARENTHESES);
        return nullptr;
    }
    *at = next + 1;
    // The length check that reaching the sequence appended, before its buffer.
    DDS_SqlFilterPath &p = path();
    if (p.last_hop >= 1 && sqlHopKind(p.hops[p.last_hop - 1].operation) == SQL_HOP_SEQUENCE_CHECK) {
        // Evaluation can then compare the sample's length with this index before it uses the
        // buffer. For s[3] with 4-byte elements the check gets 3 and the offset is 12.
        p.hops[p.last_hop - 1].index = i;
    }
    Node *e = type->contained_type;
    uint32_t size = 0;
    if (DDS_TypeCode_get_size(e, &size) != 0) return nullptr;
    addOffset(position_ + uint32_t(i) * size);
    // For a sequence of sequences this appends a new check and buffer hop, which the next bracket
    // finds in the same place.
    typeHops(e, false);
    pointer_ = false;
    return e;
}

Node *Walk::index(Node *type, const char **at) {
    // Aliases are removed here, as both functions ask the type code for bounds that an alias does
    // not state itself. The alias pointers were already followed by typeHops.
    Node *resolved = type;
    while (sqlKindOfType(resolved->type_code) == DDS_TK_ALIAS) resolved = resolved->contained_type;
    uint32_t kind = sqlKindOfType(resolved->type_code);
    if (kind == DDS_TK_ARRAY) return arrayIndex(resolved, at);
    if (kind == DDS_TK_SEQUENCE) return sequenceIndex(resolved, at);
    DDS_SqlTypeSupport_DynamicType *none = nullptr;
    DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                     "Neither array or sequence being indexed");
    return none;
}

bool endsSegment(char c) { return c == '\0' || c == ' ' || c == '(' || c == '.' || c == '['; }

// The sample-information member the text after "@" names, and the text
// the walk resolves ("py" is the short type's "prio").
int32_t infoMember(const char *text, size_t length) {
    for (const InfoName &n : kInfoNames) {
        // A prefix is enough, so a name with an index after it, such as @sg.v[2], still finds its
        // id.
        if (hasPrefix(text, length, n.longName) || hasPrefix(text, length, n.shortName)) return n.id;
    }
    return SQL_INFO_NONE;
}

// True when the first segment of [name, end) is the priority's short name
// "py" itself, not a longer name that starts with it.
bool isPrioritySegment(const char *name, const char *end) {
    // The end is tested before the third character is read, because at the end of the slice that
    // character is not part of the name. For pyx the result is false.
    return hasPrefix(name, size_t(end - name), "py") && (name + 2 == end || endsSegment(name[2]));
}

// Walks every segment of [name, end) from the type `type`.
Node *walkSegments(Walk &walk, Node *type, const char *name, const char *end, const char *whole) {
    const char *at = name;
    for (;;) {
        const char *segment = at;
        while (at < end && !endsSegment(*at)) ++at;
        type = walk.member(type, segment, size_t(at - segment));
        if (type == nullptr) return nullptr;
        // Handles repeated brackets on one segment: the dimensions of an array are used up in one
        // call, and a sequence inside an element takes another.
        while (at < end && (*at == '[' || *at == '(')) {
            type = walk.index(type, &at);
            if (type == nullptr) return nullptr;
        }
        if (at >= end || *at == ' ') return type;
        if (*at != '.') return type;
        ++at;
        Node *resolved = type;
        while (sqlKindOfType(resolved->type_code) == DDS_TK_ALIAS) resolved = resolved->contained_type;
        // Only a type with members can stand before a point. The alias has to be removed first,
        // since Walk::member reads the kind of its container directly.
        if (!sqlIsDenseAggregateKind(sqlKindOfType(resolved->type_code))) {
            logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_UNION_STRUCT_s, whole, end);
            return nullptr;
        }
        type = resolved;
    }
}

// The operand kind of the field reached, or 0 after logging why not.
uint32_t operandKind(Node *type, bool nullComparison, bool pointerMember, DDS_SqlFilterSymbol *s, const char *start,
                     const char *end) {
    Node *resolved = type;
    while (sqlKindOfType(resolved->type_code) == DDS_TK_ALIAS) resolved = resolved->contained_type;
    uint32_t kind = sqlKindOfType(resolved->type_code);
    // An octet array is compared as a whole, with its element count kept in the symbol. In a null
    // comparison that needs a pointer member, since an array stored in place cannot be null.
    if ((!nullComparison || pointerMember) && kind == DDS_TK_ARRAY &&
        containedKind(resolved->contained_type) == DDS_TK_OCTET) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        s->length = int32_t(DDS_TypeCode_element_count(resolved->type_code, &ex));
        if (ex != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_s,
                             "Error retireving typecode length");
            return 0;
        }
        return SQL_KIND_OCTET_ARRAY;
    }
    if (nullComparison && !pointerMember) {
        // Without a pointer member, strings and wide strings are the kinds that may still be
        // compared with null.
        if (kind == DDS_TK_STRING || kind == DDS_TK_WSTRING) return kind;
        logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_CANT_CMP_NULL_s, start, end);
        return 0;
    }
    // Behind a pointer the kind does not matter, because the comparison concerns the pointer.
    if (nullComparison) return kind;
    if (DDS_SqlTypeSupportTypeCodeHelper_is_primitive(kind)) return kind;
    logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_PRIMITIVE_s, start, end);
    return 0;
}

DDS_SqlFilterSymbol *newMemberSymbol() {
    auto *s = sqlNewRecord<DDS_SqlFilterSymbol>("DDS_SqlFilterSymbol");
    if (s == nullptr) {
        DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, "out of memory");
        return nullptr;
    }
    // -1 stands for not part of the key and remains if no member sets the mark.
    s->key_mark = -1;
    s->storage_class = SQL_STORAGE_PATH;
    // Walk::append recognizes an unused path by this mark and overwrites the hop.
    s->value.path.hops[0].operation = sqlHopOperation(SQL_HOP_FRESH);
    return s;
}

Member *rootMember(Node *filterSample, const char *name) {
    for (uint32_t i = 0; i < filterSample->member_count; ++i) {
        Member *m = filterSample->members[i];
        const char *mine = DDS_TypeCode_member_name(filterSample->type_code, m->type_code_index, nullptr);
        if (mine != nullptr && std::strcmp(mine, name) == 0) return m;
    }
    return nullptr;
}

}  // namespace

extern "C" {

int32_t DDS_TypeCode_get_array_index(const char *text, const char **end) {
    while (*text == ' ' || *text == '\t') ++text;
    char *stop = nullptr;
    // Just decimal and 0x are recognized. Passing base 10 explicitly makes 010 ten, where
    // automatic detection would read it as octal.
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    long long value = std::strtoll(text, &stop, hex ? 16 : 10);
    while (*stop == ' ' || *stop == '\t') ++stop;
    *end = stop;
    // Values outside 32 bits become -1, which both index functions refuse as negative. A number
    // too long for strtoll is clamped to its limits and ends here as well.
    return value < INT32_MIN || value > INT32_MAX ? -1 : int32_t(value);
}

uint32_t DDS_TypeCode_get_contained_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_TCKind kind = DDS_TypeCode_resolve_alias_kind(tc, ex);
    // A failed resolution yields 0, which can be noticed only if the caller passed ex or treats 0
    // as a failure.
    return ex != nullptr && *ex != DDS_EXCEPTION_CODE_OK ? 0 : uint32_t(kind);
}

// The name is the slice from name_start up to name_end, and context is the type node whose members
// are __info and __data. The symbol returned belongs to the caller, who releases it with
// DDS_SqlFilter_symbol_free.
DDS_SqlFilterSymbol *DDS_SqlFilter_symbol_lookup(const char *name_start, const char *name_end, void *context,
                                                 DDS_Boolean null_comparison) {
    auto *filterSample = static_cast<Node *>(context);
    if (name_start == nullptr || name_end == nullptr || filterSample == nullptr) return nullptr;
    DDS_SqlFilterSymbol *s = newMemberSymbol();
    if (s == nullptr) return nullptr;
    Walk walk(s, name_end);
    bool info = *name_start == '@';
    const char *name = info ? name_start + 1 : name_start;
    Member *root = rootMember(filterSample, info ? "__info" : "__data");
    Node *type = nullptr;
    if (root != nullptr) {
        s->info_member_id = info ? infoMember(name, size_t(name_end - name)) : SQL_INFO_NONE;
        const char *rootName = info ? "__info" : "__data";
        // The root is entered like any other member, so its hops open the path. name_start is
        // passed along so that a failure logs the user's spelling and not the internal name.
        type = walk.member(filterSample, rootName, std::strlen(rootName), name_start);
        walk.startKey();
    }
    if (type != nullptr && info && isPrioritySegment(name, name_end)) {
        // The short name of the priority: the member is "prio".
        static const char kPrio[] = "prio";
        type = walk.member(type, kPrio, 4, name);
        name += 2;
        // The priority has no members, so a point after it is an error, logged with the whole
        // name.
        if (type != nullptr && name < name_end && *name == '.') {
            logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_UNION_STRUCT_s, name_start, name_end);
            type = nullptr;
        }
        name = name_end;
    } else if (type != nullptr) {
        type = walkSegments(walk, type, name, name_end, name_start);
    }
    // Once the hops ran out, the last one was overwritten repeatedly and the path no longer leads
    // to the field, so the result is dropped even if each name was found.
    if (walk.overflowed()) {
        DDSLog_exception(SUBMODULE, SYMBOL_LOOKUP_METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                         "member path longer than 32 steps");
        type = nullptr;
    }
    uint32_t kind =
        type != nullptr ? operandKind(type, null_comparison != 0, walk.memberIsPointer(), s, name_start, name_end) : 0;
    // 0 covers both a failed walk and a field that cannot be compared, so the symbol is released
    // in one place.
    if (kind == 0) {
        sqlDeleteRecord(s);
        return nullptr;
    }
    s->kind_word = kind;
    // Kept as reached, possibly an alias; DDS_SqlFilter_enum_lookup removes aliases when it needs
    // the enum.
    s->member_type = type;
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilter_enum_lookup(const char *name_start, const char *name_end,
                                               const DDS_SqlFilterSymbol *member) {
    if (name_start == nullptr || name_end == nullptr || member == nullptr || member->member_type == nullptr) {
        return nullptr;
    }
    const DDS_TypeCode *tc = DDS_TypeCode_get_content_no_alias(member->member_type->type_code);
    if (sqlKindOfType(tc) != DDS_TK_ENUM) {
        logWithName(DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_ENUM_s, name_start, name_end);
        return nullptr;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t count = DDS_TypeCode_member_count(tc, &ex);
    size_t length = size_t(name_end - name_start);
    for (uint32_t i = 0; i < count; ++i) {
        const char *name = DDS_TypeCode_member_name(tc, i, &ex);
        // An enumerator has to match in full and in letter case. If none does, the result is null
        // without a log entry, unlike the case of a member that is no enum.
        if (name == nullptr || std::strlen(name) != length || std::strncmp(name, name_start, length) != 0) continue;
        auto *s = sqlNewRecord<DDS_SqlFilterSymbol>("DDS_SqlFilterSymbol");
        if (s == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_SqlFilter_enum_lookup", DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s,
                             "out of memory");
            return nullptr;
        }
        s->kind_word = DDS_TK_LONG;
        s->storage_class = SQL_STORAGE_IMMEDIATE;
        // The symbol holds the enumerator's declared value, not its position in the list: with RED
        // = 10 as the first entry, i is 0 and the constant is 10.
        s->value.long_value = DDS_TypeCode_member_ordinal(tc, i, &ex);
        s->key_mark = -1;
        return s;
    }
    return nullptr;
}

void DDS_SqlFilter_symbol_free(DDS_SqlFilterSymbol *symbol) { sqlDeleteRecord(symbol); }

}  // extern "C"
