// What the SQL filter tests share: compiling an expression against a type,
// and reading a compiled program back as a list of instructions.
#ifndef QOLV_TESTS_SQL_FIXTURE_H
#define QOLV_TESTS_SQL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../typecode/type_builders.h"
#include "dds_c/dds_c.h"
#include "sqlfilter/sql_types.h"

namespace qolvtest {

// A compiled filter, finalized with the record.
class Compiled {
public:
    // Compiles at once and keeps the return code instead of asserting, so that tests can also
    // check expressions that must be refused.
    Compiled(const DDS_TypeCode *type, const char *expression, std::initializer_list<const char *> parameters = {},
             const DDS_SqlFilterGeneratorQos *qos = nullptr) {
        DDS_StringSeq params = DDS_SEQUENCE_INITIALIZER;
        // The sequence borrows this array of pointers, so the array has to outlive the call to
        // compile. The cast only satisfies the element type of the sequence.
        std::vector<char *> texts;
        for (const char *p : parameters) texts.push_back(const_cast<char *>(p));
        if (!texts.empty()) DDS_StringSeq_loan_contiguous(&params, texts.data(), texts.size(), texts.size());
        retcode_ = DDS_SqlFilter_compile(const_cast<DDS_SqlFilterGeneratorQos *>(qos), &compiled_, expression, &params,
                                         type, nullptr, nullptr);
        // The loan ends before texts is destroyed. Evaluation later passes no parameters, so the
        // compiled filter has to work without this sequence.
        if (!texts.empty()) DDS_StringSeq_unloan(&params);
    }
    // Runs after a failed compile too, with whatever value compiled_ then has.
    ~Compiled() { DDS_SqlFilter_finalize(nullptr, compiled_); }
    // A copy would hold the same pointer and finalize the filter a second time.
    Compiled(const Compiled &) = delete;
    Compiled &operator=(const Compiled &) = delete;

    DDS_ReturnCode_t retcode() const { return retcode_; }
    bool ok() const { return retcode_ == DDS_RETCODE_OK && compiled_ != nullptr; }
    void *get() const { return compiled_; }
    DDS_SqlFilterProgram *program() const { return static_cast<DDS_SqlFilterProgram *>(compiled_); }
    // The sample is untyped: its memory layout has to fit the type given to the constructor.
    bool passes(const void *sample, const DDS_FilterSampleInfo *info = &DDS_FILTERSAMPLEINFO_DEFAULT) const {
        return DDS_SqlFilter_evaluate(nullptr, compiled_, sample, info) != 0;
    }

private:
    // Starts as a non-null value that is no real address, so a null found after compiling was
    // written by the compile call.
    void *compiled_ = reinterpret_cast<void *>(1);
    DDS_ReturnCode_t retcode_ = DDS_RETCODE_ERROR;
};

// One decoded instruction.
struct Instr {
    // Fields that do not apply to the kind of instruction stay zero.
    uint32_t op;
    int32_t relation;   // branches
    uint32_t distance;  // branches, in slots
    uint32_t leftKind;  // comparisons
    uint32_t rightKind;
    uint32_t leftClass;
    uint32_t rightClass;
    int64_t rightImmediate;
    uint32_t word;
    uint32_t slot;  // where it starts, in 8-byte slots
};

// The index of the instruction a branch jumps to (-1: none).
inline int targetOf(const std::vector<Instr> &code, const Instr &branch) {
    // The distance counts from the start of the branch itself: a branch in slot 3 with distance 4
    // leads to the instruction starting in slot 7. A distance that ends inside an instruction
    // finds nothing.
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i].slot == branch.slot + branch.distance) return int(i);
    }
    return -1;
}

inline std::vector<Instr> instructions(const DDS_SqlFilterProgram *p) {
    std::vector<Instr> out;
    const char *pc = p->code_start;
    bool sawFalse = false;
    for (;;) {
        uint32_t word = 0;
        std::memcpy(&word, pc, 4);
        Instr in{};
        in.word = word;
        in.slot = uint32_t((pc - p->code_start) / 8);
        // The top four bits hold the operation. In a branch, three bits of relation and 25 bits of
        // distance fill the rest of the word.
        in.op = word >> 28;
        if (in.op == SQL_OP_OR_BRANCH || in.op == SQL_OP_AND_BRANCH) {
            in.relation = int32_t((word >> 25) & 7);
            in.distance = word & 0x1FFFFFF;
            pc += 8;
        } else if (in.op == SQL_OP_COMPARE || in.op == SQL_OP_PATTERN_COMPARE) {
            in.leftKind = sqlCompareLeftKind(word);
            in.rightKind = sqlCompareRightKind(word);
            in.leftClass = sqlCompareLeftClass(word);
            in.rightClass = sqlCompareRightClass(word);
            // Skips the header slot and the left operand, which takes two slots for an octet array
            // and one otherwise. The position is then at the right operand, where the immediate is
            // read. A comparison without octet arrays takes 2 + 1 = 3 slots.
            pc += 8 * (in.leftKind == SQL_KIND_OCTET_ARRAY ? 3 : 2);
            if (in.rightClass == SQL_STORAGE_IMMEDIATE) {
                int32_t v32 = 0;
                std::memcpy(&v32, pc, 4);
                // Read as a signed 32-bit value, so a negative immediate stays negative when
                // widened.
                in.rightImmediate = v32;
            }
            pc += 8 * (in.rightKind == SQL_KIND_OCTET_ARRAY ? 2 : 1);
        } else {
            pc += 8;
        }
        out.push_back(in);
        // Checked before the flag is set, so the first false return does not end the list, but the
        // next return does.
        if (in.op == SQL_OP_RETURN && sawFalse) break;
        if (word == SQL_RETURN_FALSE) sawFalse = true;
        // Stops the walk if the closing returns are not found.
        if (out.size() > 1000) break;
    }
    return out;
}

}  // namespace qolvtest

#endif
