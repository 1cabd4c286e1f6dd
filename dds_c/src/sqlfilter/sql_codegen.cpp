// Code generation: the parse tree becomes a program of 8-byte slots.  Nodes
// are visited depth first; comparisons emit their instruction, AND and OR
// nodes the branches that join their children, jumping to labels that are
// resolved into forward distances at the end.
#include <cstring>

#include "qolvcore/reda_string_match.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_generator.h"
#include "sqlfilter/sql_heap.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

// Shared by the log messages and by the allocation of the program block.
const char *const GENERATE_METHOD = "DDS_SqlFilterGenerator_generate_code";

// Writes into a program block that is already allocated and checks no bounds, so sizeProgram must
// have reserved enough room. The write positions live in the generator, and a second emitter on
// the same generator carries on where the first stopped.
struct Emitter {
    DDS_SqlFilterGenerator *g;
    char *code;  // the code area
    // Receives the path records; the code refers to them by their offset in this area.
    char *paths;
    char *data;

    void word(uint32_t value) {
        char *slot = code + g->code_position;
        // The word fills four of the slot's eight octets. Clearing the slot first gives the
        // remainder a defined value, and emitCompare later puts its hint there.
        std::memset(slot, 0, SQL_SLOT);
        std::memcpy(slot, &value, sizeof value);
        g->code_position += SQL_SLOT;
    }
    // For values of at most eight octets; a larger one would run into the next slot. Copying by
    // memcpy avoids any demand on alignment.
    template <class T>
    void slot(const T &value) {
        char *at = code + g->code_position;
        std::memset(at, 0, SQL_SLOT);
        std::memcpy(at, &value, sizeof value);
        g->code_position += SQL_SLOT;
    }
};

// Returns -1, which would count as true in a bool function. That is why callers write fail(...),
// false and let the comma drop the number.
int32_t fail(DDS_SqlFilterGenerator *g, int32_t code) {
    g->error = code;
    return -1;
}

// Room for the head, the data, the estimated code and the paths.
bool sizeProgram(DDS_SqlFilterGenerator *g, uint32_t *codeOffset, uint32_t *pathOffset) {
    uint64_t code = sqlAlignUp(SQL_PROGRAM_HEAD_SIZE + g->data_size, 8);
    // The code area gets the estimate plus 16 octets, rounded up to a multiple of 8: an estimate
    // of 20 gives 43 before masking and 40 after it.
    uint64_t path = code + ((uint64_t(g->code_size) + 16 + 7) & ~uint64_t(7));
    uint64_t total = path + g->path_size;
    // The sums are made in 64 bits, so they can be compared with the 31-bit limit before they are
    // narrowed.
    if (total > 0x7FFFFFFFu) return false;
    // The block only grows, and a large enough one is used again. It may move when it grows, so
    // offsets are returned here and the caller forms pointers afterwards.
    if (total > g->program_capacity) {
        void *block = g->program;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, size_t(total), -1, 1, 0, GENERATE_METHOD,
                                                   ZUV_OSAPI_HEAP_KIND_MEMORY, "DDS_SqlFilterProgram")) {
            return false;
        }
        g->program = static_cast<DDS_SqlFilterProgram *>(block);
        g->program_capacity = uint32_t(total);
    }
    *codeOffset = uint32_t(code);
    *pathOffset = uint32_t(path);
    return true;
}

bool defineLabel(DDS_SqlFilterGenerator *g, int32_t label) {
    if (label >= g->label_capacity) {
        int64_t step = g->qos.label_table_increment;
        // Grows in whole steps, enough to include the label: with capacity 32 and step 32, label
        // 40 gives 64 and label 64 gives 96. The increment must be positive, since it is a
        // divisor.
        int64_t grown = g->label_capacity + (label - g->label_capacity + step) / step * step;
        if (grown > 0x7FFFFFFF || !sqlResizeArray(&g->labels, size_t(grown), "uint32_t")) {
            return fail(g, DDS_SQLFILTER_ERROR_LABEL_EXHAUSTED), false;
        }
        g->label_capacity = int32_t(grown);
    }
    // A label stands for the position of the slot that is emitted next, counted in octets from the
    // start of the code.
    g->labels[label] = g->code_position;
    return true;
}

void emitOperand(Emitter &e, const DDS_SqlFilterSymbol &s) {
    uint32_t kind = sqlKindOf(&s);
    switch (s.storage_class) {
        case SQL_STORAGE_IMMEDIATE:
            // Both floating-point kinds are held as double, and the integers that are not 64 bits
            // wide as a long, so each constant fits one slot.
            if (kind == DDS_TK_FLOAT || kind == DDS_TK_DOUBLE) {
                e.slot(s.value.double_value);
            } else if (kind == DDS_TK_LONGLONG || kind == DDS_TK_ULONGLONG) {
                e.slot(s.value.longlong_value);
            } else {
                e.slot(s.value.long_value);
            }
            break;
        case SQL_STORAGE_ROOT_OFFSET: e.slot(s.value.long_value); break;
        case SQL_STORAGE_ADDRESS: e.slot(s.value.data_offset); break;
        // The slot holds a real address inside the block, not an offset. A program whose block
        // moves after this point would be left with stale pointers.
        case SQL_STORAGE_DATA: e.slot(static_cast<const void *>(e.data + s.value.data_offset)); break;
        case SQL_STORAGE_PATH: {
            // Only the hops in use are copied: a last_hop of 2 means three hops. The slot receives
            // the offset at which the record starts, and the position then moves past it.
            uint32_t size = sqlPathRecordSize(s.value.path.last_hop + 1);
            std::memcpy(e.paths + e.g->path_position, &s.value.path, size);
            e.slot(e.g->path_position);
            e.g->path_position += size;
            break;
        }
        // An unknown storage class still takes up a slot, because the walk in resolveLabels counts
        // slots by operand kind alone.
        default: e.slot(uint64_t(0)); break;
    }
    // Octet arrays carry their length in a second slot. operandSlots has to agree with this, or
    // resolveLabels would take operands for instructions.
    if (kind == SQL_KIND_OCTET_ARRAY) e.slot(int64_t(s.length));
}

}  // namespace

// Appends one operand at the generator's current positions. The program must already have been
// sized and its three area pointers set.
extern "C" void DDS_SqlFilterGenerator_output_operand(DDS_SqlFilterGenerator *g, const DDS_SqlFilterSymbol *operand) {
    DDS_SqlFilterProgram *p = g->program;
    Emitter e{g, p->code_start, p->path_start, p->data_start};
    emitOperand(e, *operand);
}

namespace {

// Prefix length plus one when the pattern of a MATCH is a literal prefix and
// a single trailing '*'; 0 for every other comparison.
uint32_t plainPrefixHint(const Emitter &e, const DDS_SqlFilterNode &n) {
    uint32_t word = n.compare_word;
    // Only a string constant stored in the data area has a pattern that can be inspected while the
    // code is being generated.
    if (sqlOpcode(word) != SQL_OP_PATTERN_COMPARE || sqlKindOf(&n.right) != DDS_TK_STRING ||
        n.right.storage_class != SQL_STORAGE_DATA) {
        return 0;
    }
    int32_t length = REDAString_plainPrefixLength(e.data + n.right.value.data_offset, ',');
    // Adding one keeps 0 free for "no hint": a prefix of three characters, as in abc*, gives 4,
    // and an empty prefix gives 1.
    return length < 0 ? 0 : uint32_t(length) + 1;
}

void emitCompare(Emitter &e, const DDS_SqlFilterNode &n) {
    // The address is taken before word() moves the position on. The hint can be written only after
    // that call, since it clears the whole slot.
    char *slot = e.code + e.g->code_position;
    e.word(n.compare_word);
    uint32_t hint = plainPrefixHint(e, n);
    std::memcpy(slot + SQL_PREFIX_HINT_OFFSET, &hint, sizeof hint);
    // The order of instruction, left operand, right operand is the one resolveLabels assumes when
    // it steps over a comparison.
    emitOperand(e, n.left);
    emitOperand(e, n.right);
}

// Hands a child the labels to jump to when it is true or false, gives it a label of its own and
// restarts its visit count. The stack is not checked for room; it holds one entry per node, and
// each node of the tree is pushed once.
void pushChild(DDS_SqlFilterGenerator *g, int32_t *stack, int32_t *depth, int32_t child, int32_t t, int32_t f) {
    DDS_SqlFilterNode &c = g->nodes[child];
    c.true_label = t;
    c.false_label = f;
    c.own_label = g->next_label++;
    c.visit = 0;
    stack[(*depth)++] = child;
}

bool isCompare(const DDS_SqlFilterGenerator *g, int32_t index) { return g->nodes[index].type == SQL_NODE_COMPARE; }

// One step of the walk at the node on top of the stack.
bool visit(DDS_SqlFilterGenerator *g, Emitter &e, int32_t *stack, int32_t *depth) {
    // AND and OR nodes stay on the stack for three visits: before the left child, between the
    // children and after the right one. A comparison is done in a single visit and leaves its
    // branch to the parent.
    int32_t index = stack[*depth - 1];
    DDS_SqlFilterNode &n = g->nodes[index];
    if (n.type == SQL_NODE_COMPARE) {
        emitCompare(e, n);
        --*depth;
        return true;
    }
    bool isAnd = n.type == SQL_NODE_AND;
    int32_t left = n.left_child;
    int32_t right = n.right_child;
    int32_t t = n.true_label;
    int32_t f = n.false_label;
    int32_t m = n.own_label;
    switch (n.visit++) {
        case 0:
            // The left child may decide the result alone: false ends an AND, true ends an OR. In
            // the other case control goes to this node's own label, where the right child's code
            // begins.
            if (isAnd) {
                pushChild(g, stack, depth, left, m, f);
            } else {
                pushChild(g, stack, depth, left, t, m);
            }
            return true;
        case 1:
            // A comparison has emitted no branch yet, so it is added here. For a < b under AND the
            // relation is negated: the code jumps to the false label on a >= b and otherwise falls
            // through. A left child that is itself AND or OR has already branched.
            if (isCompare(g, left)) {
                int32_t rel = g->nodes[left].relation;
                e.word(isAnd ? sqlBranchWord(SQL_OP_AND_BRANCH, sqlNegateRelation(rel), uint32_t(f))
                             : sqlBranchWord(SQL_OP_OR_BRANCH, rel, uint32_t(t)));
            }
            // Must come after the branch above and before the right child emits anything, so that
            // the label marks the first slot of the right side.
            if (!defineLabel(g, m)) return false;
            pushChild(g, stack, depth, right, t, f);
            return true;
        default:
            // After the right side both outcomes need a jump, since the code that follows may
            // belong to another part of the tree. For x AND y this gives: compare x, branch if not
            // x to false, compare y, branch if not y to false, branch always to true.
            if (isCompare(g, right)) {
                int32_t rel = g->nodes[right].relation;
                if (isAnd) {
                    e.word(sqlBranchWord(SQL_OP_AND_BRANCH, sqlNegateRelation(rel), uint32_t(f)));
                    e.word(sqlBranchWord(SQL_OP_OR_BRANCH, SQL_REL_ALWAYS, uint32_t(t)));
                } else {
                    e.word(sqlBranchWord(SQL_OP_OR_BRANCH, rel, uint32_t(t)));
                    e.word(sqlBranchWord(SQL_OP_OR_BRANCH, SQL_REL_ALWAYS, uint32_t(f)));
                }
            }
            --*depth;
            return true;
    }
}

bool walkTree(DDS_SqlFilterGenerator *g, Emitter &e) {
    int32_t *stack = nullptr;
    // An explicit stack sized by the node count replaces recursion, so a deeply nested expression
    // does not use up the thread's stack.
    if (!sqlResizeArray(&stack, size_t(g->node_count), "int32_t")) {
        DDSLog_exception(SUBMODULE, GENERATE_METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "stack value");
        return fail(g, DDS_SQLFILTER_ERROR_OUT_OF_MEMORY), false;
    }
    int32_t depth = 0;
    DDS_SqlFilterNode &root = g->nodes[g->root];
    // Labels 1 and 0 are the two final returns that generate_code places. next_label must
    // therefore already be above 1 when the walk starts.
    root.true_label = 1;
    root.false_label = 0;
    root.own_label = g->next_label++;
    root.visit = 0;
    stack[depth++] = g->root;
    bool ok = true;
    while (ok && depth > 0) ok = visit(g, e, stack, &depth);
    // Reached after success and failure alike, so the stack is freed in both cases.
    sqlDeleteArray(stack);
    return ok;
}

// Must match the number of slots emitOperand writes for the kind.
uint32_t operandSlots(uint32_t kind) { return kind == SQL_KIND_OCTET_ARRAY ? 2 : 1; }

// Replaces the label id of every branch by its distance in slots.
bool resolveLabels(DDS_SqlFilterGenerator *g, char *code) {
    uint32_t at = 0;
    for (;;) {
        uint32_t word = 0;
        std::memcpy(&word, code + at, sizeof word);
        // The false return is emitted once, behind all branches, so it marks the end of the walk.
        // The true return after it needs no change.
        if (word == SQL_RETURN_FALSE) return true;
        switch (sqlOpcode(word)) {
            case SQL_OP_RETURN: at += SQL_SLOT; break;
            case SQL_OP_COMPARE:
            case SQL_OP_PATTERN_COMPARE:
                // A comparison of an octet array with a plain value takes 1 + 2 + 1 = 4 slots, or
                // 32 octets.
                at += SQL_SLOT * (1 + operandSlots(sqlCompareLeftKind(word)) + operandSlots(sqlCompareRightKind(word)));
                break;
            case SQL_OP_OR_BRANCH:
            case SQL_OP_AND_BRANCH: {
                uint32_t label = sqlBranchTarget(word);
                // The distance counts from the branch itself: a branch at octet 40 whose label
                // stands at 72 gets 4. Labels are defined behind the branches that use them, so
                // the subtraction does not go below zero.
                uint32_t distance = (g->labels[label] - at) / SQL_SLOT;
                // The target fills the low 25 bits, where the label id was; the opcode and
                // relation above them are kept.
                word = (word & ~0x1FFFFFFu) | distance;
                std::memcpy(code + at, &word, sizeof word);
                at += SQL_SLOT;
                break;
            }
            default:
                // The length of an unknown instruction cannot be told, so the walk cannot go on
                // and the program is given up.
                DDSLog_exception(SUBMODULE, GENERATE_METHOD, DDS_LOG_ILLEGAL_OPERATION);
                return fail(g, DDS_SQLFILTER_ERROR_EXPRESSION), false;
        }
    }
}

}  // namespace

extern "C" DDS_SqlFilterProgram *DDS_SqlFilterGenerator_generate_code(DDS_SqlFilterGenerator *g) {
    if (g == nullptr) return nullptr;
    uint32_t codeOffset = 0;
    uint32_t pathOffset = 0;
    // Sizing comes first because the block may move; the area pointers below are taken from its
    // final address.
    if (!sizeProgram(g, &codeOffset, &pathOffset)) return fail(g, DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED), nullptr;
    DDS_SqlFilterProgram *p = g->program;
    char *block = reinterpret_cast<char *>(p);
    p->data_start = block + SQL_PROGRAM_HEAD_SIZE;
    p->code_start = block + codeOffset;
    p->path_start = block + pathOffset;
    g->code_position = 0;
    g->path_position = 0;
    Emitter e{g, p->code_start, p->path_start, p->data_start};
    // Without an expression each sample matches: the program is a single true return, with no
    // labels to resolve.
    if (g->root < 0) {
        e.word(SQL_RETURN_TRUE);
        return p;
    }
    if (!walkTree(g, e)) return nullptr;
    const DDS_SqlFilterNode &root = g->nodes[g->root];
    // A lone comparison has no parent to emit its branch. It jumps to label 1 when its relation
    // holds and otherwise falls through to the false return that comes next.
    if (root.type == SQL_NODE_COMPARE) e.word(sqlBranchWord(SQL_OP_OR_BRANCH, root.relation, 1));
    // The false return must come first: a lone comparison falls through to it, and resolveLabels
    // stops there.
    if (!defineLabel(g, 0)) return nullptr;
    e.word(SQL_RETURN_FALSE);
    if (!defineLabel(g, 1)) return nullptr;
    e.word(SQL_RETURN_TRUE);
    // The block belongs to the generator in either case; null only tells the caller that its
    // contents cannot be used, with the reason in g->error.
    return resolveLabels(g, p->code_start) ? p : nullptr;
}
