// The generator's records and the operations the parser calls while it
// reduces rules: symbols for literals and parameters, comparison nodes
// with their type rules, AND/OR nodes, and negation.
#include "sqlfilter/sql_generator.h"

#include <cstring>

#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_scanner.h"

namespace {

// Turns the parser's reductions into a tree of comparison and AND/OR nodes, held with its tables
// and the growing program block in one generator record. Literals become symbols in rotating
// temporary slots or bytes in the program's data area, and parameters must be stored before an
// expression refers to them. Comparisons check types on copies of their operands, place member
// paths and append a node; parents join nodes by index, and negation rewrites them in place. Code,
// data and path sizes accumulate along the way. Failures leave a code in the record and return -1,
// null or false.
const int32_t kNegatedRelation[8] = {0, 6, 5, 4, 3, 2, 1, 7};

// The increments must be positive because the growth formulas divide by them. The parameter table
// and the program's data area may start at zero and grow on demand.
bool qosIsValid(const DDS_SqlFilterGeneratorQos &q) {
    return q.parse_tree_initial_size > 7 && q.parse_tree_increment > 0 && q.label_table_initial_size > 1 &&
           q.label_table_increment > 0 && q.parameter_table_initial_size >= 0 && q.parameter_table_increment > 0 &&
           q.program_initial_size >= 0 && q.program_increment > 7;
}

// Returns -1 so that functions yielding an index can return the failure directly; those yielding a
// pointer or a boolean use the comma operator to replace it.
int32_t fail(DDS_SqlFilterGenerator *g, int32_t code) {
    g->error = code;
    return -1;
}

// Frees the three tables but not the program block, which can outlive the generator.
void releaseArrays(DDS_SqlFilterGenerator *g) {
    sqlDeleteArray(g->nodes);
    sqlDeleteArray(g->labels);
    sqlDeleteArray(g->parameters);
    g->nodes = nullptr;
    g->labels = nullptr;
    g->parameters = nullptr;
}

bool allocateProgram(DDS_SqlFilterGenerator *g) {
    void *block = nullptr;
    uint32_t capacity = SQL_PROGRAM_HEAD_SIZE + uint32_t(g->qos.program_initial_size);
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, capacity, -1, 0, 0, "DDS_SqlFilterGenerator_init_compiler",
                                               ZUV_OSAPI_HEAP_KIND_MEMORY, "DDS_SqlFilterProgram")) {
        return false;
    }
    g->program = static_cast<DDS_SqlFilterProgram *>(block);
    g->program_capacity = capacity;
    DDS_SqlFilterProgram *p = g->program;
    // Both flags start at 1 and are only ever lowered, by trackFlags, as comparisons are added. A
    // guid_member_id of 0 means that no member has been recorded yet.
    p->key_only = 1;
    p->guid_only = 1;
    p->guid_member_id = 0;
    p->character_encoding_kind = g->qos.character_encoding_kind;
    p->unicode_normalization_kind = g->qos.unicode_normalization_kind;
    p->escaped_characters = g->qos.escaped_characters;
    return true;
}

void freeProgram(DDS_SqlFilterProgram *program) {
    ZUVOsapiHeap_freeMemoryInternal(program, 0, "DDS_SqlFilterGenerator_delete_compiler_and_program",
                                    ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

// The next temporary symbol, reset to a literal of the kind.
DDS_SqlFilterSymbol *temporary(DDS_SqlFilterGenerator *g, uint32_t kind) {
    // The three slots are reused in turn (0, 1, 2, 0), so a symbol is overwritten by the third
    // request after its own. Comparisons copy their operands into the node, which is what allows
    // the reuse.
    DDS_SqlFilterSymbol *s = &g->temporaries[g->next_temporary];
    g->next_temporary = (g->next_temporary + 1) % 3;
    s->kind_word = kind | SQL_LITERAL_MARK;
    s->length = 0;
    s->storage_class = SQL_STORAGE_IMMEDIATE;
    // Clears the full 64 bits, since the caller may then store a narrower value.
    s->value.longlong_value = 0;
    s->range_high = nullptr;
    s->member_type = nullptr;
    s->key_mark = -1;
    s->info_member_id = SQL_INFO_NONE;
    return s;
}

// Room for `bytes` more in the data area; the offset they start at, or -1.
int64_t reserveData(DDS_SqlFilterGenerator *g, uint32_t bytes) {
    // The sum is formed in 64 bits so that it cannot wrap before it is compared with the limit of
    // 2^31 - 1.
    uint64_t needed = uint64_t(SQL_PROGRAM_HEAD_SIZE) + g->data_size + bytes;
    if (needed > 0x7FFFFFFFu) return fail(g, DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED);
    if (needed > g->program_capacity) {
        uint64_t step = uint64_t(g->qos.program_increment);
        // Grows by whole increments. With capacity 1000, needed 1010 and step 64, the shortfall of
        // 10 rounds up to 64 and the new capacity is 1064.
        uint64_t grown = g->program_capacity + (needed - g->program_capacity + step - 1) / step * step;
        void *block = g->program;
        if (grown > 0x7FFFFFFFu ||
            !ZUVOsapiHeap_reallocateMemoryInternal(&block, size_t(grown), -1, 1, 0, "DDS_SqlFilterGenerator",
                                                   ZUV_OSAPI_HEAP_KIND_MEMORY, "DDS_SqlFilterProgram")) {
            return fail(g, DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED);
        }
        // The block may have moved, so addresses taken earlier in the data area are stale. This is
        // why symbols keep offsets instead of pointers.
        g->program = static_cast<DDS_SqlFilterProgram *>(block);
        g->program_capacity = uint32_t(grown);
    }
    // The offset counts from the start of the data area, not of the program, and no alignment
    // padding is added.
    uint32_t offset = g->data_size;
    g->data_size += bytes;
    return offset;
}

char *dataAt(DDS_SqlFilterGenerator *g, uint64_t offset) {
    // The address holds only until the next reserveData call, which may move the program.
    return reinterpret_cast<char *>(g->program) + SQL_PROGRAM_HEAD_SIZE + offset;
}

// A string symbol of the characters [start, end) in the data area.
bool fillString(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *s, const char *start, const char *end) {
    uint32_t length = uint32_t(end - start);
    // One byte more than the text is reserved for the terminator, so an empty string still takes
    // one byte. The length is not stored in the symbol; readers rely on the terminator.
    int64_t offset = reserveData(g, length + 1);
    if (offset < 0) return false;
    char *at = dataAt(g, uint64_t(offset));
    std::memcpy(at, start, length);
    at[length] = '\0';
    s->storage_class = SQL_STORAGE_DATA;
    s->value.data_offset = uint64_t(offset);
    return true;
}

int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- Parameters ------------------------------------------------------------

bool storeParameter(DDS_SqlFilterGenerator *g, int32_t index, const DDS_SqlFilterSymbol &symbol) {
    if (index >= g->parameter_capacity) {
        int64_t step = g->qos.parameter_table_increment;
        // Rounds up to the first whole step that makes the index fit. With capacity 8, step 4 and
        // index 10 this gives 8 + 6 / 4 * 4 = 12; index 12 gives 8 + 8 / 4 * 4 = 16.
        int64_t grown = g->parameter_capacity + (index - g->parameter_capacity + step) / step * step;
        if (grown > 0x7FFFFFFF || !sqlResizeArray(&g->parameters, size_t(grown), "DDS_SqlFilterSymbol")) {
            g->error = DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED;
            return false;
        }
        g->parameter_capacity = int32_t(grown);
    }
    // A later value for the same index replaces the earlier one.
    g->parameters[index] = symbol;
    if (index > g->highest_parameter) g->highest_parameter = index;
    return true;
}

// The symbol of one literal token of a parameter text, or false when the
// token is not a literal.
bool parameterLiteral(DDS_SqlFilterGenerator *g, SqlScanner &scanner, int token, const DDS_SqlFilterTokenValue &v,
                      DDS_SqlFilterSymbol *s) {
    // The caller's symbol arrives uninitialized, so its fields are set here before the token
    // decides the kind and value.
    s->length = 0;
    s->storage_class = SQL_STORAGE_IMMEDIATE;
    s->value.longlong_value = 0;
    s->range_high = nullptr;
    s->member_type = nullptr;
    s->key_mark = -1;
    s->info_member_id = SQL_INFO_NONE;
    uint32_t kind = 0;
    switch (token) {
        case SQL_TOKEN_INTEGER:
            kind = DDS_TK_LONG;
            s->value.long_value = v.long_value;
            break;
        case SQL_TOKEN_LONG_INTEGER:
            kind = DDS_TK_LONGLONG;
            s->value.longlong_value = v.longlong_value;
            break;
        case SQL_TOKEN_UNSIGNED_LONG_INTEGER:
            kind = DDS_TK_ULONGLONG;
            // The unsigned value is kept as the same 64 bits in the signed field; the kind tells
            // how to read them.
            s->value.longlong_value = int64_t(v.ulonglong_value);
            break;
        case SQL_TOKEN_INTEGER_OUT_OF_RANGE: sqlLogIntegerOutOfRange(v.position); return false;
        case SQL_TOKEN_FLOAT:
            kind = DDS_TK_DOUBLE;
            s->value.double_value = v.double_value;
            break;
        case SQL_TOKEN_TRUE:
        case SQL_TOKEN_FALSE:
            kind = DDS_TK_BOOLEAN;
            s->value.long_value = token == SQL_TOKEN_TRUE ? 1 : 0;
            break;
        case SQL_TOKEN_NULL: kind = DDS_TK_NULL; break;
        case SQL_TOKEN_STRING_START: {
            // A separate token value is needed, because v still holds where the string starts.
            DDS_SqlFilterTokenValue end{};
            if (scanner.next(&end) != SQL_TOKEN_STRING_END) return false;
            kind = DDS_TK_STRING;
            if (!fillString(g, s, v.position, end.position)) return false;
            break;
        }
        default: return false;
    }
    // This mark is what parameterStored looks for, so it must be set on each literal accepted as a
    // parameter.
    s->kind_word = kind | SQL_PARAMETER_MARK;
    return true;
}

bool parameterStored(const DDS_SqlFilterGenerator *g, int32_t index) {
    // The first test keeps the access within the table, since the highest index rises only after a
    // store; it starts at -1, which refuses every index while nothing is stored. The mark then
    // tells a stored value from a gap. Negative indexes are left to the caller.
    return index <= g->highest_parameter && (g->parameters[index].kind_word & SQL_PARAMETER_MARK) != 0;
}

// ---- Comparison type rules ----------------------------------------------------

bool isSigned32(uint32_t k) { return k == DDS_TK_SHORT || k == DDS_TK_LONG; }
// Octets and enumerations count as unsigned 32-bit operands in the type rules.
bool isUnsigned32(uint32_t k) {
    return k == DDS_TK_USHORT || k == DDS_TK_ULONG || k == DDS_TK_OCTET || k == DDS_TK_ENUM;
}
bool isText(uint32_t k) { return k == DDS_TK_CHAR || k == DDS_TK_STRING || k == DDS_TK_WCHAR || k == DDS_TK_WSTRING; }
bool isFloating(uint32_t k) { return k == DDS_TK_FLOAT || k == DDS_TK_DOUBLE; }
bool is64(uint32_t k) { return k == DDS_TK_LONGLONG || k == DDS_TK_ULONGLONG; }

// Accepted (either order) unless listed otherwise.
bool compatiblePair(uint32_t l, uint32_t r) {
    if (l == r || l == DDS_TK_NULL || r == DDS_TK_NULL) return true;
    if (isText(l) && isText(r)) return true;
    // Each pair is tried in both orders, so one listing is enough. SHORT with DOUBLE passes
    // through the signed rule; ULONG with DOUBLE fails both ways, as do LONGLONG with DOUBLE and
    // ULONG with LONGLONG. A BOOLEAN matches only another BOOLEAN or NULL, which is accepted
    // earlier.
    auto oneWay = [](uint32_t a, uint32_t b) {
        if (isSigned32(a)) return isSigned32(b) || isUnsigned32(b) || isFloating(b) || is64(b);
        if (isUnsigned32(a)) return isUnsigned32(b) || b == DDS_TK_ULONGLONG;
        if (isFloating(a)) return isFloating(b);
        if (is64(a)) return is64(b);
        return false;
    };
    return oneWay(l, r) || oneWay(r, l);
}

const char *typeNameOf(const DDS_SqlFilterSymbol &s) {
    if (s.member_type == nullptr) return nullptr;
    // Aliases are removed first, so two members declared through different aliases of one
    // enumeration give the same name.
    DDS_TypeCode *tc = DDS_TypeCode_get_content_no_alias(s.member_type->type_code);
    return DDS_TypeCode_name(tc, nullptr);
}

bool isLiteralOrParameter(const DDS_SqlFilterSymbol &s) { return !sqlIsMember(&s); }

// Rule 3: an enumerator written as a string becomes its value.
bool resolveEnumerator(DDS_SqlFilterGenerator *g, const DDS_SqlFilterSymbol &member, DDS_SqlFilterSymbol *text) {
    const char *start = nullptr;
    // Only text in the data area can be resolved; any other storage class leaves start null and is
    // refused.
    if (text->storage_class == SQL_STORAGE_DATA) start = dataAt(g, text->value.data_offset);
    if (start == nullptr) return false;
    DDS_SqlFilterSymbol *found = g->enum_lookup(start, start + std::strlen(start), &member);
    if (found == nullptr) return false;
    // The value is copied out before the looked-up symbol is freed, since that symbol is handed
    // back to the lookup's own free function.
    int32_t value = found->value.long_value;
    g->symbol_free(found);
    text->kind_word = DDS_TK_LONG | SQL_PARAMETER_MARK;
    text->storage_class = SQL_STORAGE_IMMEDIATE;
    // The whole 64-bit value, which held the text's offset, is cleared before the 32-bit
    // enumerator is stored.
    text->value.longlong_value = 0;
    text->value.long_value = value;
    return true;
}

// A literal or parameter that needs a signed 64-bit value (an integer
// beyond the 32-bit range) against an unsigned 32-bit operand: the
// evaluator compares the two as the numbers they are.
bool isWideIntegerLiteralWithUnsigned(const DDS_SqlFilterSymbol &literal, uint32_t literalKind, uint32_t otherKind) {
    // Applies to literals and parameters only. A ULONG member compared with 5000000000 is accepted
    // through this rule, while a ULONG member against a LONGLONG member is still refused by
    // compatiblePair.
    return literalKind == DDS_TK_LONGLONG && isLiteralOrParameter(literal) && isUnsigned32(otherKind);
}

// The type rules; 0 when the operands may be compared, else the error.
int32_t checkTypes(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *l, DDS_SqlFilterSymbol *r, int32_t relation) {
    // The special cases must precede the general pair test: it accepts any two equal kinds, so it
    // would let through ordered booleans and enumerations of different types.
    uint32_t lk = sqlKindOf(l);
    uint32_t rk = sqlKindOf(r);
    // Booleans can be tested for equality or inequality but have no order, so a relation such as
    // "less than" is an expression error.
    if (lk == DDS_TK_BOOLEAN && rk == DDS_TK_BOOLEAN && relation != SQL_REL_EQUAL && relation != SQL_REL_NOT_EQUAL) {
        return DDS_SQLFILTER_ERROR_EXPRESSION;
    }
    // A string literal or parameter against an enumeration is taken as an enumerator name and
    // rewritten to its number. A string member is not, and falls to the pair test, which refuses
    // it.
    if (lk == DDS_TK_ENUM && rk == DDS_TK_STRING && isLiteralOrParameter(*r)) {
        return resolveEnumerator(g, *l, r) ? 0 : DDS_SQLFILTER_ERROR_EXPRESSION;
    }
    if (lk == DDS_TK_STRING && rk == DDS_TK_ENUM && isLiteralOrParameter(*l)) {
        return resolveEnumerator(g, *r, l) ? 0 : DDS_SQLFILTER_ERROR_EXPRESSION;
    }
    if (lk == DDS_TK_ENUM && rk == DDS_TK_ENUM) {
        const char *ln = typeNameOf(*l);
        const char *rn = typeNameOf(*r);
        // A missing name counts as different, so enumerations are comparable only when both names
        // are known and equal.
        bool same = ln != nullptr && rn != nullptr && std::strcmp(ln, rn) == 0;
        return same ? 0 : DDS_SQLFILTER_ERROR_TYPES;
    }
    if (isWideIntegerLiteralWithUnsigned(*l, lk, rk) || isWideIntegerLiteralWithUnsigned(*r, rk, lk)) return 0;
    return compatiblePair(lk, rk) ? 0 : DDS_SQLFILTER_ERROR_TYPES;
}

// A member operand reached in one hop is read at a fixed offset; any other
// path needs room in the path area.
int32_t placeOperand(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *s) {
    if (s->storage_class != SQL_STORAGE_PATH) return 0;
    int32_t last = s->value.path.last_hop;
    if (last == 0 && sqlHopKind(s->value.path.hops[0].operation) == SQL_HOP_ADD_OFFSET) {
        // The offset is read out first, because the lines below overwrite the symbol's value,
        // where the path was held.
        int32_t offset = s->value.path.hops[0].offset;
        s->storage_class = SQL_STORAGE_ROOT_OFFSET;
        s->value.longlong_value = 0;
        s->value.long_value = offset;
        return 0;
    }
    // last_hop is an index, so a path has last_hop + 1 hops; a path of three hops has last_hop 2
    // and reserves a record for 3.
    if (last < 0 || last >= SQL_PATH_MAX_HOPS) return DDS_SQLFILTER_ERROR_MEMORY_ACCESS;
    uint64_t size = uint64_t(g->path_size) + sqlPathRecordSize(last + 1);
    if (size > 0x7FFFFFFFu) return DDS_SQLFILTER_ERROR_MEMORY_ACCESS;
    g->path_size = uint32_t(size);
    return 0;
}

int32_t newNode(DDS_SqlFilterGenerator *g, int32_t failureCode) {
    if (g->node_count == g->node_capacity) {
        // The capacity grows in 64-bit arithmetic, so an initial size near the limit is refused
        // instead of wrapping.
        int64_t grown = int64_t(g->node_capacity) + g->qos.parse_tree_increment;
        if (grown > 0x7FFFFFFF || !sqlResizeArray(&g->nodes, size_t(grown), "DDS_SqlFilterNode")) {
            return fail(g, failureCode);
        }
        g->node_capacity = int32_t(grown);
    }
    // Growth may have moved the array, so the node is addressed only now. Callers receive an index
    // for the same reason and must not keep node pointers across a call.
    DDS_SqlFilterNode *n = &g->nodes[g->node_count];
    n->type = SQL_NODE_UNSET;
    n->left_child = -1;
    n->right_child = -1;
    n->visit = 0;
    return g->node_count++;
}

// True for an information member id that trackFlags treats as a GUID member; the six ids listed
// are those that do not count.
bool outsideNonGuid(int32_t id) { return !(id == 0 || id == 2 || id == 3 || id == 5 || id == 6 || id == 10); }

void trackFlags(DDS_SqlFilterGenerator *g, const DDS_SqlFilterSymbol &l, const DDS_SqlFilterSymbol &r) {
    DDS_SqlFilterProgram *p = g->program;
    // Runs after placeOperand, so a member can appear with either a fixed root offset or a path,
    // and both must be tested. A member whose key mark is not 1 makes the whole program depend on
    // more than the key.
    auto nonKeyMember = [](const DDS_SqlFilterSymbol &s) {
        bool member = s.storage_class == SQL_STORAGE_ROOT_OFFSET || s.storage_class == SQL_STORAGE_PATH;
        return member && s.key_mark != 1;
    };
    if (nonKeyMember(l) || nonKeyMember(r)) p->key_only = 0;
    bool lGuid = outsideNonGuid(l.info_member_id);
    bool rGuid = outsideNonGuid(r.info_member_id);
    // A single comparison without a GUID member clears the flag for good, because later
    // comparisons can only lower it.
    if (!lGuid && !rGuid) {
        p->guid_only = 0;
    } else if (p->guid_only) {
        // The first comparison with a GUID member fixes the id, and each later one must name the
        // same member. An expression that tests one id and then a different one ends with
        // guid_only 0.
        if (p->guid_member_id == 0) {
            if (rGuid) p->guid_member_id = r.info_member_id;
            if (lGuid) p->guid_member_id = l.info_member_id;
            // Two different GUID members in one comparison are not "the same one".
            if (lGuid && rGuid && l.info_member_id != r.info_member_id) p->guid_only = 0;
        } else if ((lGuid && l.info_member_id != p->guid_member_id) ||
                   (rGuid && r.info_member_id != p->guid_member_id)) {
            p->guid_only = 0;
        }
    }
}

int32_t buildComparison(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol &l, DDS_SqlFilterSymbol &r, int32_t relation,
                        bool pattern) {
    // Placement comes before the node is created, so a path that cannot be placed adds no node. It
    // rewrites l and r, which are the caller's copies, and the rewritten storage classes go into
    // the node.
    int32_t placed = placeOperand(g, &l);
    if (placed == 0) placed = placeOperand(g, &r);
    if (placed != 0) return fail(g, placed);
    int32_t index = newNode(g, DDS_SQLFILTER_ERROR_COMPARISON);
    if (index < 0) return -1;
    uint32_t lk = sqlKindOf(&l);
    uint32_t rk = sqlKindOf(&r);
    // Taken after newNode, which may have moved the array.
    DDS_SqlFilterNode *n = &g->nodes[index];
    n->type = SQL_NODE_COMPARE;
    n->relation = relation;
    // Packs the comparison into one word: the pattern or ordinary code in the top bits, the left
    // kind from bit 17, the right kind from bit 6, the left storage class from bit 3 and the right
    // one from bit 0. Kinds 2 and 6 with classes 1 and 0 add 262144 + 384 + 8 to the top code.
    n->compare_word =
        (pattern ? 0x40000000u : 0x30000000u) | (lk << 17) | (rk << 6) | (l.storage_class << 3) | r.storage_class;
    n->left = l;
    n->right = r;
    // The node keeps the bare kinds, without the literal or parameter marks that the symbols
    // carried.
    n->left.kind_word = lk;
    n->right.kind_word = rk;
    // The latest node becomes the root. As the parser reduces from the bottom up, the last node
    // made is the top of the tree.
    g->root = index;
    // Adds to the running code size; the left operand's kind alone decides between the two
    // amounts.
    g->code_size += lk == SQL_KIND_OCTET_ARRAY ? 56 : 40;
    trackFlags(g, l, r);
    return index;
}

}  // namespace

// Only member symbols came from the lookup and go back to it. Temporaries and parameters live
// inside the generator and must not reach symbol_free.
void sqlReleaseMember(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *symbol) {
    if (symbol != nullptr && sqlIsMember(symbol) && g->symbol_free != nullptr) g->symbol_free(symbol);
}

// The table pairs 1 with 6, 2 with 5 and 3 with 4, and maps 0 and 7 to themselves, so negating
// twice restores the relation. The mask keeps the index within its eight entries.
int32_t sqlNegateRelation(int32_t relation) { return kNegatedRelation[relation & 7]; }

extern "C" {

// Checks the settings and callbacks before anything is allocated, with a separate error code for
// each. The record must arrive with null table pointers, because the tables are created by
// resizing from what is there.
DDS_Boolean DDS_SqlFilterGenerator_init_compiler(DDS_SqlFilterGenerator *g, const DDS_SqlFilterGeneratorQos *qos,
                                                 void *lookup_context) {
    if (g == nullptr) return DDS_BOOLEAN_FALSE;
    if (qos == nullptr || !qosIsValid(*qos)) return fail(g, DDS_SQLFILTER_ERROR_QOS), DDS_BOOLEAN_FALSE;
    if (qos->symbol_lookup == nullptr || qos->enum_lookup == nullptr) {
        return fail(g, DDS_SQLFILTER_ERROR_LOOKUP), DDS_BOOLEAN_FALSE;
    }
    if (qos->symbol_free == nullptr) return fail(g, DDS_SQLFILTER_ERROR_FREE), DDS_BOOLEAN_FALSE;
    // The settings are copied, so the caller's structure need not outlive this call.
    g->qos = *qos;
    g->lookup_context = lookup_context;
    g->symbol_lookup = qos->symbol_lookup;
    g->enum_lookup = qos->enum_lookup;
    g->symbol_free = qos->symbol_free;
    g->next_temporary = 0;
    g->highest_parameter = -1;
    g->root = -1;
    g->next_label = 2;
    g->node_count = 0;
    g->code_size = g->data_size = g->path_size = 0;
    int32_t code = 0;
    // The chain stops at the first failure, and its code names the table that could not be made.
    // The program comes last, so the failure path has only the tables to release.
    if (!sqlResizeArray(&g->nodes, size_t(qos->parse_tree_initial_size), "DDS_SqlFilterNode")) {
        code = DDS_SQLFILTER_ERROR_PARSE_EXHAUSTED;
    } else if (!sqlResizeArray(&g->labels, size_t(qos->label_table_initial_size), "uint32_t")) {
        code = DDS_SQLFILTER_ERROR_LABEL_EXHAUSTED;
    } else if (!sqlResizeArray(&g->parameters, size_t(qos->parameter_table_initial_size), "DDS_SqlFilterSymbol")) {
        code = DDS_SQLFILTER_ERROR_PARAM_EXHAUSTED;
    } else if (!allocateProgram(g)) {
        code = DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED;
    }
    if (code != 0) {
        releaseArrays(g);
        return fail(g, code), DDS_BOOLEAN_FALSE;
    }
    // The capacities are recorded only once every allocation has succeeded.
    g->node_capacity = qos->parse_tree_initial_size;
    g->label_capacity = qos->label_table_initial_size;
    g->parameter_capacity = qos->parameter_table_initial_size;
    return DDS_BOOLEAN_TRUE;
}

DDS_SqlFilterGenerator *DDS_SqlFilterGenerator_create_compiler(const DDS_SqlFilterGeneratorQos *qos,
                                                               void *lookup_context, int32_t *error) {
    if (error != nullptr) *error = 0;
    if (qos == nullptr) {
        if (error != nullptr) *error = DDS_SQLFILTER_ERROR_QOS;
        return nullptr;
    }
    auto *g = sqlNewRecord<DDS_SqlFilterGenerator>("DDS_SqlFilterGenerator");
    if (g == nullptr) {
        if (error != nullptr) *error = DDS_SQLFILTER_ERROR_PARSE_EXHAUSTED;
        return nullptr;
    }
    if (!DDS_SqlFilterGenerator_init_compiler(g, qos, lookup_context)) {
        // The code must be read before the record that holds it is deleted.
        if (error != nullptr) *error = g->error;
        sqlDeleteRecord(g);
        return nullptr;
    }
    return g;
}

// Leaves the program block allocated. A caller that wants to keep the program must take its
// pointer from the generator before this call.
DDS_Boolean DDS_SqlFilterGenerator_delete_compiler(DDS_SqlFilterGenerator *g, int32_t *error) {
    if (g == nullptr) {
        if (error != nullptr) *error = DDS_SQLFILTER_ERROR_COMPILER;
        return DDS_BOOLEAN_FALSE;
    }
    releaseArrays(g);
    sqlDeleteRecord(g);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SqlFilterGenerator_delete_compiler_and_program(DDS_SqlFilterGenerator *g, int32_t *error) {
    if (g != nullptr) {
        // The program is freed first, while the generator that points to it still exists. A null
        // generator skips this and is reported by the call below.
        freeProgram(g->program);
        g->program = nullptr;
    }
    return DDS_SqlFilterGenerator_delete_compiler(g, error);
}

int32_t DDS_SqlFilterGenerator_get_error_code(const DDS_SqlFilterGenerator *g) {
    return g == nullptr ? DDS_SQLFILTER_ERROR_COMPILER : g->error;
}

DDS_Boolean DDS_SqlFilterGenerator_parse_parameter(DDS_SqlFilterGenerator *g, int32_t index, const char *text) {
    if (g == nullptr || text == nullptr || index < 0) return DDS_BOOLEAN_FALSE;
    SqlScanner scanner(text);
    if (!scanner.valid()) return DDS_BOOLEAN_FALSE;
    DDS_SqlFilterTokenValue v{};
    int token = scanner.next(&v);
    if (token == SQL_TOKEN_END) return DDS_BOOLEAN_TRUE;  // no value: a reference to it is refused
    DDS_SqlFilterSymbol s;
    // The text must hold exactly one literal: "5" is stored, while "5 6" is refused because the
    // second scan does not reach the end.
    if (!parameterLiteral(g, scanner, token, v, &s) || scanner.next(&v) != SQL_TOKEN_END) return DDS_BOOLEAN_FALSE;
    return storeParameter(g, index, s) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Reads literals separated by colons into consecutive indexes starting at 0. The count output is
// the last index reached, not the number of values: "1:2:3" gives 2. A position may be empty, so
// "1::3" stores indexes 0 and 2 and leaves 1 unset.
DDS_Boolean DDS_SqlFilterGenerator_parse_parameter_string(DDS_SqlFilterGenerator *g, int32_t *count, const char *text) {
    int32_t index = 0;
    if (count != nullptr) *count = 0;
    if (g == nullptr || text == nullptr) return DDS_BOOLEAN_FALSE;
    SqlScanner scanner(text);
    if (!scanner.valid()) return DDS_BOOLEAN_FALSE;
    bool filled = false;
    DDS_SqlFilterTokenValue v{};
    for (int token = scanner.next(&v); token != SQL_TOKEN_END; token = scanner.next(&v)) {
        if (token == SQL_TOKEN_COLON) {
            ++index;
            filled = false;
            continue;
        }
        DDS_SqlFilterSymbol s;
        // Set before the literal is examined, so that after a failure the output names the
        // position that was refused.
        if (count != nullptr) *count = index;
        // The flag refuses a second literal in one position, as in "1 2:3"; a colon clears it
        // again. Scanner error tokens also end here, because parameterLiteral accepts literals
        // only.
        if (filled || !parameterLiteral(g, scanner, token, v, &s) || !storeParameter(g, index, s)) {
            return DDS_BOOLEAN_FALSE;
        }
        filled = true;
    }
    if (count != nullptr) *count = index;
    return DDS_BOOLEAN_TRUE;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_int(DDS_SqlFilterGenerator *g, int32_t value) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_LONG);
    s->value.long_value = value;
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_longint(DDS_SqlFilterGenerator *g, int64_t value) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_LONGLONG);
    s->value.longlong_value = value;
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_ulongint(DDS_SqlFilterGenerator *g, uint64_t value) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_ULONGLONG);
    // Keeps the bit pattern; the ULONGLONG kind makes readers take it as unsigned.
    s->value.longlong_value = int64_t(value);
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_float(DDS_SqlFilterGenerator *g, double value) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_DOUBLE);
    s->value.double_value = value;
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_boolean_symbol(DDS_SqlFilterGenerator *g, int32_t flag) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_BOOLEAN);
    // Any nonzero flag is stored as 1, so two true values compare equal.
    s->value.long_value = flag != 0 ? 1 : 0;
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_null_symbol(DDS_SqlFilterGenerator *g) {
    return temporary(g, DDS_TK_NULL);
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_string(DDS_SqlFilterGenerator *g, const char *start,
                                                              const char *end) {
    DDS_SqlFilterSymbol *s = temporary(g, DDS_TK_STRING);
    // When the data area cannot grow the result is null, and the error code has been set by
    // reserveData.
    return fillString(g, s, start, end) ? s : nullptr;
}

// Decodes the hexadecimal text up to the closing parenthesis in two passes, the first to validate
// and count, the second to write. "0A 1)" has three nibbles and becomes the two bytes 0x0A and
// 0x10; "F)" becomes sixteen bytes of 0xFF.
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_hex_function_symbol(DDS_SqlFilterGenerator *g, const char *text) {
    const char *close = text != nullptr ? std::strchr(text, ')') : nullptr;
    if (close == nullptr) return fail(g, DDS_SQLFILTER_ERROR_SYNTAX), nullptr;
    // Nibbles, high half first; one character alone stands for 32 of them.
    uint32_t nibbles = 0;
    for (const char *p = text; p < close; ++p) {
        if (*p == ' ' || *p == '\t') continue;
        if (hexNibble(*p) < 0) return fail(g, DDS_SQLFILTER_ERROR_SYNTAX), nullptr;
        ++nibbles;
    }
    bool repeated = close - text == 1;
    if (repeated) nibbles = 32;
    if (nibbles == 0) return fail(g, DDS_SQLFILTER_ERROR_SYNTAX), nullptr;
    // An odd count rounds up to a whole byte, whose low half stays zero.
    uint32_t bytes = (nibbles + 1) / 2;
    int64_t offset = reserveData(g, bytes);
    if (offset < 0) return nullptr;
    auto *out = reinterpret_cast<uint8_t *>(dataAt(g, uint64_t(offset)));
    // The bytes must start at zero, because the nibbles are combined into them with OR.
    std::memset(out, 0, bytes);
    uint32_t n = 0;
    int only = repeated ? (hexNibble(*text) < 0 ? 0 : hexNibble(*text)) : 0;
    // The count ends this loop, not the text: with a repeated digit p is advanced but never read,
    // and otherwise the counted nibbles run out before the closing parenthesis.
    for (const char *p = text; n < nibbles; ++p) {
        int nibble = repeated ? only : hexNibble(*p);
        if (nibble < 0) continue;
        out[n / 2] |= uint8_t(n % 2 == 0 ? nibble << 4 : nibble);
        ++n;
    }
    DDS_SqlFilterSymbol *s = temporary(g, SQL_KIND_OCTET_ARRAY);
    s->storage_class = SQL_STORAGE_DATA;
    s->value.data_offset = uint64_t(offset);
    // An octet array has no terminator, so its length must travel in the symbol.
    s->length = int32_t(bytes);
    return s;
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_parameter_symbol(DDS_SqlFilterGenerator *g, int32_t index) {
    if (index < 0 || !parameterStored(g, index)) return fail(g, DDS_SQLFILTER_ERROR_UNKNOWN_PARAM), nullptr;
    // Points into the parameter table itself, so it is valid only until the table grows.
    return &g->parameters[index];
}

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_range_symbol(DDS_SqlFilterSymbol *low, DDS_SqlFilterSymbol *high) {
    if (low == nullptr || high == nullptr) return nullptr;
    // Chains the upper bound to the lower one, so the parser can carry a range as one symbol until
    // compare_range takes it apart.
    low->range_high = high;
    return low;
}

// Accepts every pattern; neither argument is examined.
int32_t DDS_SqlFilterGenerator_check_pattern(const char *, const char *) { return 1; }

int32_t DDS_SqlFilterGenerator_compare_symbols(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *left,
                                               DDS_SqlFilterSymbol *right, int32_t relation, DDS_Boolean release,
                                               DDS_Boolean pattern) {
    int32_t result = -1;
    if (left == nullptr || right == nullptr) {
        fail(g, DDS_SQLFILTER_ERROR_SYMBOL);
    } else {
        // The rules may rewrite an operand (an enumerator name becomes its
        // value): they work on copies, so a parameter keeps its text.
        DDS_SqlFilterSymbol l = *left;
        DDS_SqlFilterSymbol r = *right;
        // May turn a copied operand into an enumerator's number, so it must run before
        // buildComparison reads the kinds.
        int32_t code = checkTypes(g, &l, &r, relation);
        result = code != 0 ? fail(g, code) : buildComparison(g, l, r, relation, pattern != 0);
    }
    // Releases the original operands on failure as well as success, so a caller that asks for
    // release must not use them afterwards.
    if (release) {
        sqlReleaseMember(g, left);
        sqlReleaseMember(g, right);
    }
    return result;
}

// Expands a range into two comparisons under an AND node: "x BETWEEN 1 AND 5" becomes x >= 1 AND x
// <= 5.
int32_t DDS_SqlFilterGenerator_compare_range(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *member,
                                             DDS_SqlFilterSymbol *low) {
    DDS_SqlFilterSymbol *high = low != nullptr ? low->range_high : nullptr;
    int32_t result = -1;
    if (member == nullptr || low == nullptr || high == nullptr) {
        fail(g, DDS_SQLFILTER_ERROR_SYMBOL);
    } else {
        // The member takes part in both comparisons, so neither may release it; all three operands
        // are released once at the end. Each comparison places its own copy, so a member with a
        // path takes room in the path area twice.
        int32_t above = DDS_SqlFilterGenerator_compare_symbols(g, member, low, SQL_REL_GREATER_EQUAL, DDS_BOOLEAN_FALSE,
                                                               DDS_BOOLEAN_FALSE);
        int32_t below = above < 0 ? -1
                                  : DDS_SqlFilterGenerator_compare_symbols(g, member, high, SQL_REL_LESS_EQUAL,
                                                                           DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
        // Whichever half failed, its own code is replaced by the general comparison error.
        result = below < 0 ? fail(g, DDS_SQLFILTER_ERROR_COMPARISON)
                           : DDS_SqlFilterGenerator_create_parent(g, above, below, SQL_NODE_AND);
    }
    sqlReleaseMember(g, member);
    sqlReleaseMember(g, low);
    sqlReleaseMember(g, high);
    return result;
}

int32_t DDS_SqlFilterGenerator_create_parent(DDS_SqlFilterGenerator *g, int32_t left, int32_t right, int32_t type) {
    // A negative child is the result of an earlier failure; passing it on is refused here, and the
    // error becomes the node error.
    if (left < 0 || right < 0) return fail(g, DDS_SQLFILTER_ERROR_NODE);
    int32_t index = newNode(g, DDS_SQLFILTER_ERROR_PARSE_EXHAUSTED);
    if (index < 0) return -1;
    DDS_SqlFilterNode *n = &g->nodes[index];
    n->type = type;
    n->left_child = left;
    n->right_child = right;
    g->root = index;
    g->code_size += 24;
    return index;
}

// Applies De Morgan's laws in place, so no NOT node is needed: NOT (a < 1 AND b = 2) becomes a >=
// 1 OR b <> 2. The index returned is the one passed in.
int32_t DDS_SqlFilterGenerator_negate_subtree(DDS_SqlFilterGenerator *g, int32_t index) {
    if (index < 0 || index >= g->node_count) return fail(g, DDS_SQLFILTER_ERROR_NODE);
    // Every node below is negated once: walk the tree with an explicit
    // stack (its depth is the node count at most).
    int32_t *stack = nullptr;
    // One slot per node is enough, because each node of a tree is pushed at most once.
    if (!sqlResizeArray(&stack, size_t(g->node_count), "int32_t")) return fail(g, DDS_SQLFILTER_ERROR_OUT_OF_MEMORY);
    int32_t depth = 0;
    stack[depth++] = index;
    while (depth > 0) {
        DDS_SqlFilterNode *n = &g->nodes[stack[--depth]];
        if (n->type == SQL_NODE_COMPARE) {
            // Only the relation changes; the packed compare word does not contain it and stays
            // valid.
            n->relation = sqlNegateRelation(n->relation);
        } else if (n->type == SQL_NODE_AND || n->type == SQL_NODE_OR) {
            n->type = n->type == SQL_NODE_AND ? SQL_NODE_OR : SQL_NODE_AND;
            // Both children must be visited, since swapping AND and OR is correct only when each
            // side is negated too.
            stack[depth++] = n->left_child;
            stack[depth++] = n->right_child;
        }
    }
    sqlDeleteArray(stack);
    return index;
}

}  // extern "C"
