// Copy, clone (plain and optimized), move and delete, with recursive types,
// static type codes and the stream form.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "test_support.h"
#include "type_builders.h"

namespace {

using qolvtest::statelessTcf;

// Deletes a type the test owns and checks the outcome. Because ex starts at OK, the expectation
// holds both when a successful delete writes OK and when it leaves the code alone.
void deleteStatelessTc(DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(statelessTcf(), tc, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
}

// struct Node { long value; sequence<Node> children; }: the sequence's
// element refers back to the enclosing struct.
DDS_TypeCode *makeRecursiveStruct() {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The struct is created empty because the sequence can only refer to it once its record
    // exists. Its members are appended afterwards, "value" at index 0 and "children" at index 1.
    DDS_TypeCode *node = DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "Node",
                                                                     DDS_EXTENSIBILITY_EXTENSIBLE, nullptr, 0, &ex);
    EXPECT_EQ(DDS_TypeCode_add_member(node, "value", 0, &DDS_g_tc_long, 2, &ex), 0);
    // The built-in long is only a placeholder element. Built-ins are static records that cloning
    // hands back unchanged, so overwriting the element pointer on the next line loses no heap
    // record.
    DDS_TypeCode *seq = DDS_TypeCodeFactory_create_sequence_tc(statelessTcf(), 0, &DDS_g_tc_long, &ex);
    // This closes the cycle node -> member 1 -> seq -> node. It has to be a raw pointer
    // assignment: creating the sequence over node would clone the element and give a finite type
    // instead of a recursive one.
    seq->content_type = node;  // patched in place, as a loader resolves a forward reference
    // Handed over (not copied): the struct owns the sequence from now on.
    EXPECT_EQ(
        DDS_TypeCode_add_member_exI(node, DDS_String_dup("children"), 1, seq, 2, 1, 0, -1, DDS_BOOLEAN_FALSE, &ex), 1);
    // The caller owns only the struct. Deleting it must also release the sequence and the
    // duplicated name, and must stop at the back-reference instead of following it round again.
    return node;
}

// Clones one cyclic type at each optimization level and then into a caller's record. The inner
// reference must lead to the new outer record each time; if it still led to the source, it would
// dangle once the source was deleted.
TEST(TypeCodeClone, RecursiveStructPointsBackToItsCloneAtEveryLevel) {
    qolvtest::HeapCheck heap;
    DDS_TypeCode *node = makeRecursiveStruct();
    // Level 0 gives a plain clone, while 1 and 2 also build the member index. The source is cloned
    // three times, so this shows as well that cloning leaves it usable.
    for (DDS_Long level : {0, 1, 2}) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), node, level, &ex);
        // Asserted rather than expected, because the checks below go through the clone and a null
        // would make them meaningless.
        ASSERT_NE(clone, nullptr) << level;
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
        EXPECT_NE(clone, node);
        DDS_TypeCode *seq = DDS_TypeCode_member_type(clone, 1, &ex);
        ASSERT_NE(seq, nullptr);
        // The nested sequence must be a separate record too. If clone and source shared it, the
        // two deletes in this test would release it twice.
        EXPECT_NE(seq, DDS_TypeCode_member_type(node, 1, &ex));
        EXPECT_EQ(DDS_TypeCode_content_type(seq, &ex), clone) << level;
        // Both sides are reduced to true or false, so the check does not depend on which nonzero
        // value the indexed test returns. At level 0 both are false, at levels 1 and 2 both are
        // true.
        EXPECT_EQ(ZUVCdrTypeCode_is_indexed(clone) != 0, level != 0);
        // The lookup must give position 1 with or without an index, so callers need not know at
        // which level a type was cloned.
        EXPECT_EQ(DDS_TypeCode_find_member_by_name(clone, "children", &ex), 1);
        deleteStatelessTc(clone);  // the sanitizer build checks every record is freed once
    }
    // A plain copy into a caller record, released without freeing it.
    DDS_TypeCode record;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // record is passed in uninitialized, so the copy cannot rely on anything already in it.
    ASSERT_TRUE(DDS_TypeCodeFactory_copy_tcI(statelessTcf(), &record, node, &ex));
    // In a copy into caller memory, the back-reference has to be the address of that memory, here
    // a stack variable, and not node or some temporary record.
    EXPECT_EQ(DDS_TypeCode_content_type(DDS_TypeCode_member_type(&record, 1, &ex), &ex), &record);
    // Finalize releases what the record holds but not the record itself. The delete call would be
    // wrong here because record lives on the stack.
    DDS_TypeCodeFactory_finalize_tcI(statelessTcf(), &record, &ex);
    deleteStatelessTc(node);
}

// Built-in types are never allocated, so a clone is the very same pointer and deleting it must be
// harmless. That lets callers pair each clone with a delete without asking whether the type was
// built-in.
TEST(TypeCodeClone, StaticPrimitivesAreReturnedUnchanged) {
    qolvtest::HeapCheck heap;
    for (DDS_TypeCode *tc : {&DDS_g_tc_double, &DDS_g_tc_long, &DDS_g_tc_octet, &DDS_g_tc_wchar}) {
        for (DDS_Long level : {0, 1, 2}) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            EXPECT_EQ(DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), tc, level, &ex), tc);
            EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
        }
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(statelessTcf(), &DDS_g_tc_long, &ex);  // changes nothing
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    // The kind can still be read after the delete, so the shared record was not reset. Passing
    // null for the exception code is allowed here.
    EXPECT_EQ(DDS_TypeCode_kind(&DDS_g_tc_long, nullptr), DDS_TK_LONG);
    qolvtest::LogCapture log;
    // Unlike deleting a built-in, deleting null is reported as an error, so callers that check the
    // code must not pass null.
    DDS_TypeCodeFactory_delete_tc(statelessTcf(), nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    // The code is preset to a value that a rejected level would not produce. Level 3 lies outside
    // 0 to 2: the call returns null and leaves the preset in place, so a caller has to test the
    // pointer and not the code alone.
    ex = DDS_EXCEPTION_CODE_NO_MEMORY;
    EXPECT_EQ(DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), &DDS_g_tc_long, 3, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY);  // left as it was
}

// A generated static type code: in memory, not built-in (is_copyable set).
DDS_TypeCodeMember g_pointMembers[2];
// Only the kind is set by the initializer. The name, members and member count are filled in by the
// test below, before the record is first used.
DDS_TypeCode g_pointTc = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRUCT, 1);

// A static record that is not a built-in has to be cloned, since sharing it would let a delete
// reach memory that never came from the heap. The test takes it through a sequence element and
// through direct clones, then checks that the original is intact.
TEST(TypeCodeClone, GeneratedStaticTypeCodeIsClonedAndNeverFreed) {
    // The defaults go in first, and the fields this type needs are then written over them; in the
    // opposite order the defaults could wipe them out.
    DDS_TypeCodeFactory_initialize_memberI(&g_pointMembers[0]);
    DDS_TypeCodeFactory_initialize_memberI(&g_pointMembers[1]);
    // The field is a plain char pointer, hence the cast. It points at a literal, which must be
    // neither written nor freed, so clones need their own copy of the name.
    g_pointMembers[0].name = const_cast<char *>("x");
    g_pointMembers[0].id = 0;
    g_pointMembers[0].type = &DDS_g_tc_long;
    g_pointMembers[0].representation_count = 1;
    g_pointMembers[1].name = const_cast<char *>("y");
    g_pointMembers[1].id = 1;
    g_pointMembers[1].type = &DDS_g_tc_long;
    g_pointMembers[1].representation_count = 1;
    g_pointTc.name = const_cast<char *>("Point");
    g_pointTc.members = g_pointMembers;
    g_pointTc.member_count = 2;

    qolvtest::HeapCheck heap;
    EXPECT_FALSE(DDS_TypeCodeFactory_is_builtin_typecodeI(&g_pointTc));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *seq = DDS_TypeCodeFactory_create_sequence_tc(statelessTcf(), 4, &g_pointTc, &ex);
    ASSERT_NE(seq, nullptr);
    DDS_TypeCode *element = DDS_TypeCode_content_type(seq, &ex);
    // Creating a sequence clones a non-built-in element, so the sequence owns what it points to
    // and g_pointTc stays outside its ownership.
    EXPECT_NE(element, &g_pointTc);
    EXPECT_STREQ(DDS_TypeCode_name(element, &ex), "Point");
    // Within the cloned struct the built-in member type is still the shared static record, not a
    // copy of it.
    EXPECT_EQ(DDS_TypeCode_member_type(element, 1, &ex), &DDS_g_tc_long);
    deleteStatelessTc(seq);
    for (DDS_Long level : {0, 1, 2}) {
        DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), &g_pointTc, level, &ex);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, &g_pointTc);
        EXPECT_EQ(DDS_TypeCode_member_count(clone, &ex), 2u);
        deleteStatelessTc(clone);
    }
    // After four clones and four deletes the static record still has its name and both members,
    // which a delete reaching the original would have destroyed.
    EXPECT_STREQ(g_pointTc.name, "Point");
    EXPECT_EQ(g_pointTc.member_count, 2u);
}

// Wraps struct S in alias A and compares levels 1 and 2. Level 1 keeps the alias on top of the
// struct, while level 2 replaces it by the struct it stands for, under the alias's name.
TEST(TypeCodeClone, AliasResolutionAtLevelTwo) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The first flag marks "p" as a pointer member. It is set so that the checks below can see
    // which level drops it.
    DDS_StructMember members[] = {{const_cast<char *>("p"), &DDS_g_tc_long, DDS_BOOLEAN_TRUE, -1, 0, 0, 0}};
    DDS_TypeCode *s =
        DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "S", DDS_EXTENSIBILITY_FINAL, members, 1, &ex);
    ASSERT_NE(s, nullptr);
    DDS_TypeCode *a = DDS_TypeCodeFactory_create_alias_tc(statelessTcf(), "A", s, 0, &ex);
    DDS_TypeCode *kept = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), a, 1, &ex);
    DDS_TypeCode *resolved = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), a, 2, &ex);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(DDS_TypeCode_kind(kept, &ex), DDS_TK_ALIAS);
    EXPECT_EQ(DDS_TypeCode_kind(resolved, &ex), DDS_TK_STRUCT);
    EXPECT_TRUE(ZUVCdrTypeCode_is_indexed(resolved));
    // The resolved struct answers to "A", the name by which users of the alias know the type, and
    // not to "S".
    EXPECT_STREQ(DDS_TypeCode_name(resolved, &ex), "A");
    // Level 2 also removes the pointer mark from the member, whereas at level 1 it is still there
    // in the struct beneath the alias. Code that needs the mark must not use a level 2 clone.
    EXPECT_FALSE(DDS_TypeCode_is_member_pointer(resolved, 0, &ex));
    EXPECT_TRUE(DDS_TypeCode_is_member_pointer(DDS_TypeCode_content_type(kept, &ex), 0, &ex));
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(resolved, &ex), DDS_EXTENSIBILITY_FINAL);
    // Each of the four is a separate tree, since creating the alias and cloning it both copy s, so
    // each needs its own delete.
    for (DDS_TypeCode *tc : {resolved, kept, a, s}) deleteStatelessTc(tc);
}

// A move hands the contents to a new record and leaves the source as a valid, empty-handed long.
// The source record itself still belongs to the caller, so both records have to be deleted.
TEST(TypeCodeMove, MovedFromReportsLongAndTheIndexMovesAlong) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_StructMember members[] = {{const_cast<char *>("a"), &DDS_g_tc_long, 0, -1, 0, 4, 0},
                                  {const_cast<char *>("b"), &DDS_g_tc_double, 0, -1, 0, 9, 0}};
    DDS_TypeCode *s =
        DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "S", DDS_EXTENSIBILITY_EXTENSIBLE, members, 2, &ex);
    ASSERT_TRUE(ZUVCdrTypeCode_is_indexed(s));
    DDS_TypeCode *moved = DDS_TypeCodeFactory_move_tc(s);
    ASSERT_NE(moved, nullptr);
    // With its kind back at long, the source no longer claims any members, so deleting it later
    // cannot release what the new record now owns.
    EXPECT_EQ(DDS_TypeCode_kind(s, &ex), DDS_TK_LONG);
    // The index changes hands with the members. If both records kept it, it would be freed twice.
    EXPECT_FALSE(ZUVCdrTypeCode_is_indexed(s));
    EXPECT_TRUE(ZUVCdrTypeCode_is_indexed(moved));
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(moved, "b", &ex), 1);
    // Id 9 belongs to "b" at position 1, so the transferred index still answers with the right
    // positions.
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(moved, 9, &ex), 1);
    deleteStatelessTc(moved);
    deleteStatelessTc(s);

    // Moving a recursive type keeps its back-reference on the moved record.
    DDS_TypeCode *node = makeRecursiveStruct();
    // The sequence inside node points at node's address. A plain transfer of fields would leave it
    // pointing at what is now a long, so the move has to redirect it to the new record.
    DDS_TypeCode *movedNode = DDS_TypeCodeFactory_move_tc(node);
    EXPECT_EQ(DDS_TypeCode_content_type(DDS_TypeCode_member_type(movedNode, 1, &ex), &ex), movedNode);
    deleteStatelessTc(movedNode);
    deleteStatelessTc(node);

    // Moving as the sequence initializer does when asked not to clone.
    DDS_TypeCode *elem =
        DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "E", DDS_EXTENSIBILITY_EXTENSIBLE, members, 1, &ex);
    DDS_TypeCode record;
    // The false flag asks for a move instead of a clone: the element's contents end up in the
    // sequence and elem is left as a long, which the caller still deletes below.
    ASSERT_TRUE(DDS_TypeCodeFactory_initialize_sequence_tcI(statelessTcf(), &record, 3, elem, DDS_BOOLEAN_FALSE, &ex));
    EXPECT_EQ(DDS_TypeCode_kind(elem, &ex), DDS_TK_LONG);
    EXPECT_STREQ(DDS_TypeCode_name(DDS_TypeCode_content_type(&record, &ex), &ex), "E");
    DDS_TypeCodeFactory_finalize_tcI(statelessTcf(), &record, &ex);
    deleteStatelessTc(elem);
}

// Writes a recursive keyed struct with a union member into a flat buffer and puts the usual
// accessor calls to it. The stream is then cloned, moved, partly cloned and turned back into the
// in-memory form.
TEST(TypeCodeStream, SerializedFormAnswersTheSameAccessors) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_Long l1[] = {1, 2}, l2[] = {7};
    DDS_UnionMemberDesc cases[] = {{"a", 0, l1, 2, &DDS_g_tc_long}, {"b", 0, l2, 1, &DDS_g_tc_double}};
    DDS_TypeCode *u = DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_MUTABLE,
                                                                 &DDS_g_tc_long, -1, cases, 2, &ex);
    DDS_TypeCode *node = makeRecursiveStruct();
    DDS_TypeCode_add_member(node, "u", 5, u, DDS_TYPECODE_MEMBER_KEY, &ex);

    // The buffer is read as a type code through a cast pointer, hence the 8-byte alignment.
    alignas(8) unsigned char buffer[1024];
    DDS_TypeCode *stream = reinterpret_cast<DDS_TypeCode *>(buffer);
    {
        // Too small a buffer is refused, never overrun.
        qolvtest::LogCapture log;
        DDS_TypeCodeFactory_clone_tc_no_mem(statelessTcf(), node, DDS_BOOLEAN_FALSE, &stream, 16, &ex);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        EXPECT_TRUE(log.contains("type code"));
    }
    // ex still holds the error from the refused call, so the assertion that follows also shows
    // that success resets it to OK.
    DDS_TypeCodeFactory_clone_tc_no_mem(statelessTcf(), node, DDS_BOOLEAN_FALSE, &stream, sizeof(buffer), &ex);
    ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    ASSERT_TRUE(ZUVCdrTypeCode_hasCdrRepresentation(stream));
    EXPECT_GT(ZUVCdrTypeCode_get_stream_length(stream), 8);
    EXPECT_EQ(DDS_TypeCode_kind(stream, &ex), DDS_TK_STRUCT);
    EXPECT_STREQ(DDS_TypeCode_name(stream, &ex), "Node");
    EXPECT_EQ(DDS_TypeCode_member_count(stream, &ex), 3u);
    EXPECT_STREQ(DDS_TypeCode_member_name(stream, 2, &ex), "u");
    EXPECT_EQ(DDS_TypeCode_member_id(stream, 2, &ex), 5);
    EXPECT_TRUE(DDS_TypeCode_is_member_key(stream, 2, &ex));
    EXPECT_TRUE(DDS_TypeCode_is_keyed(stream, &ex));
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(stream, "children", &ex), 1);
    // seq and su are nested parts of the stream in the stack buffer. They are not among the types
    // deleted at the end, and they are usable only while the buffer exists.
    DDS_TypeCode *seq = DDS_TypeCode_member_type(stream, 1, &ex);
    EXPECT_EQ(DDS_TypeCode_content_type(seq, &ex), stream);  // the back-reference
    DDS_TypeCode *su = DDS_TypeCode_member_type(stream, 2, &ex);
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(su, &ex), DDS_EXTENSIBILITY_MUTABLE);
    // For a union, lookup by id goes by label. Label 2 belongs to case "a" at position 0; a search
    // by member id would have given "b", whose id is 2.
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(su, 2, &ex), 0);
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(su, 7, &ex), 1);
    EXPECT_EQ(DDS_TypeCode_member_label(su, 0, 1, &ex), 2);

    // Clones of a stream: a copied block, or a closed copy of a nested one.
    DDS_TypeCode *copy = DDS_TypeCodeFactory_clone_tc(statelessTcf(), stream, &ex);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DDS_TypeCode_content_type(DDS_TypeCode_member_type(copy, 1, &ex), &ex), copy);
    // A stream is moved by copying it, so the source remains a complete stream. Both results are
    // separate blocks and both are deleted below.
    DDS_TypeCode *moved = DDS_TypeCodeFactory_move_tc(copy);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, copy);
    EXPECT_TRUE(ZUVCdrTypeCode_hasCdrRepresentation(copy));  // the source stream is untouched
    // The nested sequence refers to its enclosing struct: its copy carries it.
    DDS_TypeCode *seqCopy = DDS_TypeCodeFactory_clone_tc(statelessTcf(), seq, &ex);
    ASSERT_NE(seqCopy, nullptr);
    DDS_TypeCode *carried = DDS_TypeCode_content_type(seqCopy, &ex);
    ASSERT_NE(carried, nullptr);
    EXPECT_STREQ(DDS_TypeCode_name(carried, &ex), "Node");
    // The copied sequence closes on itself: its element is Node, and Node's member 1 is the copied
    // sequence again. The result therefore depends on neither buffer nor stream.
    EXPECT_EQ(DDS_TypeCode_member_type(carried, 1, &ex), seqCopy);
    DDS_TypeCode *unionCopy = DDS_TypeCodeFactory_clone_tc(statelessTcf(), su, &ex);
    ASSERT_NE(unionCopy, nullptr);
    EXPECT_EQ(DDS_TypeCode_member_count(unionCopy, &ex), 2u);
    // An optimized clone of the stream is in memory and indexed.
    DDS_TypeCode *mem = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), stream, 1, &ex);
    ASSERT_NE(mem, nullptr);
    EXPECT_FALSE(ZUVCdrTypeCode_hasCdrRepresentation(mem));
    EXPECT_EQ(DDS_TypeCode_content_type(DDS_TypeCode_member_type(mem, 1, &ex), &ex), mem);
    EXPECT_EQ(DDS_TypeCode_find_member_by_label(DDS_TypeCode_member_type(mem, 2, &ex), 7, &ex), 1);

    // A stream too short to be one is refused.
    alignas(8) unsigned char tiny[8] = {};
    ASSERT_TRUE(ZUVCdrTypeCodeStream_initialize(tiny, 8));
    // The block is first initialized properly, so the length is the only thing wrong with it: 4 is
    // less than the 8 bytes it was initialized with.
    reinterpret_cast<ZUVCdrTypeCodeStreamHeader *>(tiny)->length = 4;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TypeCodeFactory_clone_tc(statelessTcf(), reinterpret_cast<DDS_TypeCode *>(tiny), &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);

    // The stream is missing from this list because it lives in the stack buffer. node and u are
    // separate as well, since adding u to node copied it.
    for (DDS_TypeCode *tc : {mem, unionCopy, seqCopy, moved, copy, node, u}) deleteStatelessTc(tc);
}

}  // namespace

namespace {

// Every allocation of a clone may fail: the clone then returns null with
// the out-of-memory code and leaves nothing behind (checked by the heap
// count and, in the sanitizer build, by the absence of double frees).
TEST(TypeCodeClone, EveryAllocationFailureIsCleanedUp) {
    DDS_TypeCode *node = makeRecursiveStruct();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_Long labels[] = {1, 2};
    DDS_UnionMemberDesc cases[] = {{"a", 0, labels, 2, node}, {"b", 0, labels + 1, 0, nullptr}};
    DDS_TypeCode *u = DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                                 &DDS_g_tc_long, -1, cases, 1, &ex);
    ASSERT_NE(u, nullptr);
    // u already holds a copy of node, taken before this member existed. Each clone thus has to
    // cope with one recursive struct nested inside another, with a union in between.
    DDS_TypeCode_add_member(node, "alt", 7, u, 2, &ex);
    qolvtest::LogCapture log;
    for (DDS_Long level : {0, 1, 2}) {
        int failures = 0;
        // Fails the n-th allocation, for n counting up until the clone gets through. If a clone
        // makes 12 allocations, n = 1 to 12 fail and n = 13 succeeds, which ends the loop with
        // failures at 12.
        for (uint64_t n = 1; n < 200; ++n) {
            // A new check for each n ties a leak to the one allocation that caused it.
            qolvtest::HeapCheck heap;
            DDS_TypeCode *clone = nullptr;
            {
                // The injected failure is confined to this block, so the expectations and the
                // delete below can allocate normally.
                qolvtest::FailAllocation fail(n);
                clone = DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), node, level, &ex);
            }
            if (clone != nullptr) {
                EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
                deleteStatelessTc(clone);
                break;
            }
            ++failures;
            EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY) << "level " << level << " allocation " << n;
        }
        // Guards against a loop that proves nothing: if the injection never took effect, the first
        // clone would succeed and none of the cleanup paths would have run.
        EXPECT_GT(failures, 5) << level;
    }
    deleteStatelessTc(u);
    deleteStatelessTc(node);
}

// Builds an index directly and checks which tables it has: names for both kinds tested, ids for
// structs but not for values, and a separate mutable-id table that has entries only for mutable
// structs.
TEST(TypeCodeIndex, TablesByKindAndExtensibility) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Names and ids are deliberately out of order, and two names differ only in case. A lookup
    // that returned the place in a sorted table instead of the member's position would show up
    // here.
    DDS_StructMember members[] = {{const_cast<char *>("b"), &DDS_g_tc_long, 0, -1, 0, 30, 0},
                                  {const_cast<char *>("B"), &DDS_g_tc_long, 0, -1, 0, 10, 0},
                                  {const_cast<char *>("a"), &DDS_g_tc_long, 0, -1, 0, 20, 0}};
    for (DDS_ExtensibilityKind ext : {DDS_EXTENSIBILITY_FINAL, DDS_EXTENSIBILITY_MUTABLE}) {
        DDS_TypeCode *s = DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "S", ext, members, 3, &ex);
        ASSERT_NE(s, nullptr);
        // This index is separate from any that s carries, so the test deletes it itself, before
        // the type.
        DDS_TypeCodeIndex *index = DDS_TypeCodeIndex_new(s);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(DDS_TypeCodeIndex_find_by_name(index, "B"), 1);
        EXPECT_EQ(DDS_TypeCodeIndex_find_by_name(index, "b"), 0);
        EXPECT_EQ(DDS_TypeCodeIndex_find_by_name(index, "c"), -1);
        EXPECT_EQ(DDS_TypeCodeIndex_find_by_id(index, 20), 2);
        for (DDS_Long id : {10, 20, 30}) {
            // For a mutable struct the ids 10, 20 and 30 lead to positions 1, 2 and 0. For a final
            // one each of them gives -1, although the ordinary id lookup above finds id 20.
            DDS_Long expected = ext == DDS_EXTENSIBILITY_MUTABLE ? (id == 10 ? 1 : id == 20 ? 2 : 0) : -1;
            EXPECT_EQ(DDS_TypeCodeIndex_find_by_mutable_id(index, id), expected);
            EXPECT_EQ(DDS_TypeCode_find_member_by_mutable_id(s, id), expected);
        }
        DDS_TypeCodeIndex_delete(index);
        deleteStatelessTc(s);
    }
    DDS_ValueMember vm[] = {{const_cast<char *>("v"), &DDS_g_tc_long, 0, -1, 0, 1, 5, 0}};
    DDS_TypeCode *v = DDS_TypeCodeFactory_create_value_tc_arrayI(statelessTcf(), "V", 0, nullptr, vm, 1, &ex);
    ASSERT_NE(v, nullptr);
    DDS_TypeCodeIndex *index = DDS_TypeCodeIndex_new(v);
    EXPECT_EQ(DDS_TypeCodeIndex_find_by_id(index, 5), -1);  // no id table for value types
    EXPECT_EQ(DDS_TypeCodeIndex_find_by_name(index, "v"), 0);
    DDS_TypeCodeIndex_delete(index);
    // Deleting a null index is accepted, so cleanup code needs no check of its own.
    DDS_TypeCodeIndex_delete(nullptr);
    deleteStatelessTc(v);
}

}  // namespace
