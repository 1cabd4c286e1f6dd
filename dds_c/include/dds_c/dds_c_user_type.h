/* Sample types of the application's own.
 *
 * A C struct becomes a sample type by describing its members in a table;
 * the library then serializes, sizes, key-hashes, initializes, finalizes,
 * copies and prints it, and gives it the operation set every generated
 * type has (DDS_GENERATED_TYPE_DECLARE_ALL and _PLUGIN), its sequence
 * (DDS_SEQUENCE_DECLARE) and its typed reader and writer
 * (DDS_DATAREADER_DECLARE, DDS_DATAWRITER_DECLARE).
 *
 * In a header:
 *
 *     typedef struct Shape { DDS_Long id; char *color; DDS_Long x, y; } Shape;
 *     DDS_USER_TYPE_DECLARE(Shape);
 *
 * and in one source file:
 *
 *     static const DDS_UserTypeMember ShapeMembers[] = {
 *         DDS_USER_TYPE_KEY(Shape, id, DDS_USER_TYPE_LONG),
 *         DDS_USER_TYPE_MEMBER(Shape, color, DDS_USER_TYPE_STRING),
 *         DDS_USER_TYPE_MEMBER(Shape, x, DDS_USER_TYPE_LONG),
 *         DDS_USER_TYPE_MEMBER(Shape, y, DDS_USER_TYPE_LONG)};
 *     DDS_USER_TYPE_DEFINE(Shape, "Example::Shape", ShapeMembers);
 *
 * The type is registered with a participant through its plug-in:
 *
 *     struct PRESTypePlugin *plugin = ShapePlugin_new();
 *     DDS_DomainParticipant_register_type(participant, ShapeTYPENAME, plugin, NULL);
 *     ShapePlugin_delete(plugin);
 *
 * String members are strings of the library's heap (DDS_String_dup);
 * samples made by create_data, initialize or the sequences own them. */
#ifndef DDS_C_USER_TYPE_H
#define DDS_C_USER_TYPE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typed_endpoint.h"

/* Turns a C struct and a table of its members into a complete DDS sample type by generating thin
   typed functions over one shared, untyped library interface. DDS_USER_TYPE_DECLARE has to be seen
   before DDS_USER_TYPE_DEFINE, which creates T##_user_type, the description that the typed
   wrappers pass wherever the library needs to know the type. A take, for instance, goes from the
   typed reader function into a DDS_UserTypeReadSelection and on to
   DDS_UserTypeDataReader_read_or_take. The callbacks in the description run the other way, from
   the library back into the typed functions. The description's runtime pointer is state shared by
   the calls made for one type. */
DDS_C_BEGIN_DECLS

/* What a member is in the native struct. */
typedef enum DDS_UserTypeMemberKind {
    /* Has the value 0, so a table entry whose kind was left out of a hand-written initializer
       reads as this kind. The member macros do not compare KIND with the field: they compile just
       as well when the field is not a DDS_Long, and the table then describes the struct wrongly. */
    DDS_USER_TYPE_LONG,          /* DDS_Long */
    /* As wide as DDS_USER_TYPE_LONG, so the recorded size cannot reveal a mix-up of the two; only
       the kind carries the signedness. The 32 bits that mean 4294967295 here mean -1 in a
       DDS_Long. */
    DDS_USER_TYPE_UNSIGNED_LONG, /* DDS_UnsignedLong */
    /* Eight octets wide, so the compiler may put padding in front of it. After a single DDS_Long
       at offset 0 it usually lands at offset 8 and not 4 on a 64-bit platform, which is why
       offsets are taken from the compiler and not added up from member sizes. */
    DDS_USER_TYPE_LONG_LONG,     /* DDS_LongLong */
    /* The length n has no field of its own in the table. It is found in the member's size, because
       an octet takes one byte: a DDS_Octet[16] field is recorded with size 16. The field has to be
       a true array in the struct, since a pointer would record the size of the pointer. */
    DDS_USER_TYPE_OCTET_ARRAY,   /* DDS_Octet[n] */
    /* The struct holds only the pointer, so the recorded size is that of a char * (8 on a 64-bit
       platform), whatever the length of the text. A plain struct assignment therefore shares the
       text between two samples, and finalizing both would release the same string twice; use
       T##_copy to duplicate a sample. */
    DDS_USER_TYPE_STRING,        /* char *, unbounded */
    /* The recorded size is that of the sequence record and not of the octets it refers to, which
       live in a separate buffer. As with strings, assigning the struct copies the record and
       leaves two samples referring to one buffer. */
    DDS_USER_TYPE_OCTET_SEQUENCE /* struct DDS_OctetSeq */
} DDS_UserTypeMemberKind;

/* One row of the member table. DDS_USER_TYPE_MEMBER and DDS_USER_TYPE_KEY fill it with a
   positional initializer, so the order name, kind, offset, size, key is part of the contract:
   moving or inserting a field here means changing both macros as well. A row owns nothing and is
   constant data in normal use. */
typedef struct DDS_UserTypeMember {
    /* Made from the field name by the preprocessor's # operator, so it is a string literal that
       lives as long as the program. Renaming a field in the struct and in its table row therefore
       also changes the name that the description gives to the library. */
    const char *name;
    /* The only statement of the member's native type; offset and size tell where the bytes are but
       not what they mean. A DDS_Long and a DDS_UnsignedLong at the same place would give rows that
       differ in nothing else but the name. */
    DDS_UserTypeMemberKind kind;
    /* Byte distance from the start of the struct, padding included, as computed by offsetof. The
       untyped functions get samples as void *, so they need this to reach a member: its address is
       the sample's address plus this offset. */
    DDS_UnsignedLong offset;
    /* The sizeof of the field itself, taken without evaluating the expression, so the null pointer
       in the macro is never followed. For strings and octet sequences it measures the handle
       inside the struct and not the contents, and for octet arrays it doubles as the element
       count. */
    DDS_UnsignedLong size;
    /* Set by the choice of macro, member by member, so a key can consist of several members. In
       the Shape example only id carries the flag: two samples with the same id and different x
       belong to the same instance. */
    DDS_Boolean key;
} DDS_UserTypeMember;

/* A member, or a key member, of struct T. */
#define DDS_USER_TYPE_MEMBER(T, FIELD, KIND) \
    { #FIELD, KIND, (DDS_UnsignedLong)offsetof(T, FIELD), (DDS_UnsignedLong)sizeof(((T *)0)->FIELD), DDS_BOOLEAN_FALSE }
/* Differs from DDS_USER_TYPE_MEMBER only in the last initializer. Traced for the Shape example on
   a usual 64-bit platform: id gives offset 0 and size 4, color gives offset 8 and size 8 after
   four bytes of padding, x gives offset 16 and y offset 20, both of size 4, and the whole struct
   takes 24 bytes. FIELD has to be the plain name of a direct member, because it is also turned
   into the name string. */
#define DDS_USER_TYPE_KEY(T, FIELD, KIND) \
    { #FIELD, KIND, (DDS_UnsignedLong)offsetof(T, FIELD), (DDS_UnsignedLong)sizeof(((T *)0)->FIELD), DDS_BOOLEAN_TRUE }

/* The description of a type; DDS_USER_TYPE_DEFINE makes one (T##_user_type).
 * The three callbacks are the type's own initialize_ex, finalize_w_return
 * and print_data; runtime is the library's, null until first use. */
typedef struct DDS_UserType {
    /* The NAME argument of DDS_USER_TYPE_DEFINE, the same literal that T##TYPENAME points to. The
       two come from a single argument, so the name used to register the type agrees with the one
       in the description as long as nobody reassigns either pointer. */
    const char *type_name;
    /* The C identifier of the struct, made with #T. It differs from type_name whenever the latter
       is qualified: the Shape example has "Shape" here and "Example::Shape" there. */
    const char *native_name;
    /* Size of one sample with its padding, including any at the end, which makes it the distance
       between neighbouring elements of a contiguous array. The Shape struct takes 24 bytes on a
       usual 64-bit platform, so element 2 of a Shape array starts at byte 48. */
    DDS_UnsignedLong size;
    /* Points at the caller's table and does not copy it. T##_user_type is a static object, so in C
       its initializer needs a constant address: the table has to be a file-scope or static array,
       and it has to stay in place as long as the type is used. */
    const DDS_UserTypeMember *members;
    /* Computed as sizeof(MEMBERS) / sizeof((MEMBERS)[0]), which works only for a real array: four
       rows give 4. A pointer passed as MEMBERS would still compile but give 0, because a pointer
       is smaller than a row that contains one, and the type would then count as having no member. */
    DDS_UnsignedLong member_count;
    /* Leads back into the typed layer: the generated function turns the two flags into DDS_Boolean
       values with != 0, then goes through T##_initialize_ex and T##_initialize_w_params to
       DDS_UserType_initialize. That function is the end of the chain, so it must not call this
       callback for the same sample, or the two would call each other without end. */
    ZUVBoolean (*initialize_sample)(void *sample, ZUVBoolean allocate_pointers, ZUVBoolean allocate_memory);
    /* Runs T##_finalize_w_return, which finalizes with pointer deletion switched on and then
       returns true whatever happened, since DDS_UserType_finalize reports nothing. A true result
       therefore does not prove that there was anything to release. */
    ZUVBoolean (*finalize_sample)(void *sample);
    /* Forwards to T##PluginSupport_print_data, which ends in DDS_UserType_print_data. The argument
       order stays sample, name, indent along the whole way; name arrives there as desc, the label
       of the printed value. */
    void (*print_sample)(const void *sample, const char *name, uint32_t indent);
    /* Starts as NULL in the generated initializer and is filled in by the library, which is why
       the description is a writable global and the functions below take a DDS_UserType * without
       const. Do not put the description in read-only storage, and do not copy it by value: a copy
       would carry its own runtime pointer, separate from the original's. */
    void *runtime;
} DDS_UserType;

/* ---- What the defined operations forward to -------------------------------
 * Every operation takes the type's description first; a description the
 * library cannot use (an unknown member kind, members out of the struct,
 * no member) makes them fail. */
DDS_DLLEXPORT DDS_TypeCode *DDS_UserType_get_typecode(DDS_UserType *type);
/* Reached through T##_get_sample_access_info, which adds nothing but the address of the
   description. The result is a pointer handed out by the library, and no function declared here
   releases it, so callers should treat it as borrowed. */
DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo *DDS_UserType_get_sample_access_info(DDS_UserType *type);
/* Follows the same pattern as DDS_UserType_get_sample_access_info: the generated function takes no
   argument and supplies the description. The result is the record that describes the type's
   plug-in to the CDR layer and is not the struct PRESTypePlugin that registration needs; that one
   comes from T##Plugin_new. */
DDS_DLLEXPORT struct ZUVXCdrTypePlugin *DDS_UserType_get_type_plugin_info(DDS_UserType *type);
/* The one place where all the generated initializers meet. T##_initialize asks for pointers and
   memory both, while T##_initialize_ex lets the caller choose; the second field of the parameters
   is false in either case. In that path params points at a local variable of the wrapper, so its
   values must be used during the call and the address must not be kept. */
DDS_DLLEXPORT DDS_Boolean DDS_UserType_initialize(DDS_UserType *type, void *sample,
                                                  const DDS_TypeAllocationParams_t *params);
/* Ends the chain of T##_finalize, T##_finalize_ex and T##_finalize_w_return. It has no result, so
   a caller cannot learn of a failure here. It deals with what the sample holds and not with the
   sample's own storage, which makes it the right partner for a struct on the stack; heap samples
   from create_data go to DDS_UserType_destroy_data. As with initialize, params may be a local of
   the wrapper. */
DDS_DLLEXPORT void DDS_UserType_finalize(DDS_UserType *type, void *sample, const DDS_TypeDeallocationParams_t *params);
/* Destination first, source second, in the order of memcpy. T##_copy, T##PluginSupport_copy_data
   and T##Plugin_copy_sample all end here, so a change in its behaviour shows in application copies
   and in the plug-in alike. Since dst and src are both void *, the compiler notices a swap only
   when src is a pointer to const. */
DDS_DLLEXPORT DDS_Boolean DDS_UserType_copy(DDS_UserType *type, void *dst, const void *src);
/* Gives a new sample as void *, which the generated function casts to T *.
   T##PluginSupport_create_data asks for memory and pointers, and the _ex form leaves only the
   pointers open. The typed writer's create_data functions come here too: they check the writer for
   null but do not pass it on, so the new sample is not tied to that writer. */
DDS_DLLEXPORT void *DDS_UserType_create_data(DDS_UserType *type, const DDS_TypeAllocationParams_t *params);
/* Counterpart of DDS_UserType_create_data; it must not be given a sample that lives on the stack
   or inside a sequence, because the sample's own storage goes as well. The typed writer's
   delete_data functions check their arguments for null first and return false in that case, and
   return true after this call without any further check. */
DDS_DLLEXPORT void DDS_UserType_destroy_data(DDS_UserType *type, void *sample,
                                             const DDS_TypeDeallocationParams_t *params);
/* Takes the label and the indentation from the caller, so that nested values can be printed with a
   deeper indent. It is the end of the print_sample chain in the description, so calling that
   callback from here with the same sample would never finish. */
DDS_DLLEXPORT void DDS_UserType_print_data(DDS_UserType *type, const void *sample, const char *desc,
                                           DDS_UnsignedLong indent);
/* Takes only the description, since whether a type has a key is a property of its member table and
   not of a sample. The generated T##Plugin_get_key_kind returns DDS_Long and is cast to
   PRESTypePluginGetKeyKindFunction when the plug-in is built, so its signature must stay
   compatible with that function type. */
DDS_DLLEXPORT DDS_Long DDS_UserType_get_key_kind(DDS_UserType *type);
/* which: 0 a sample, 1 a key, 2 a key for the key hash. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_UserType_get_serialized_max_size(DDS_UserType *type, int which,
                                                                    DDS_Boolean include_encapsulation,
                                                                    DDS_UnsignedShort encapsulation_id,
                                                                    DDS_UnsignedLong current_alignment);
/* Like the other getters, it hands out a record of the library for the whole type and not one per
   endpoint, as the description is its only input. The generated T##Plugin_get_programs is a plain
   forward. */
DDS_DLLEXPORT struct ZUVXCdrInterpreterPrograms *DDS_UserType_get_programs(DDS_UserType *type);
/* The length is a pointer, so the call can report a size back, whereas deserializing takes it by
   value. T##Plugin_serialize_to_cdr_buffer passes DDS_AUTO_DATA_REPRESENTATION and leaves the
   choice of representation to the library; use the _ex form when the reader of the buffer expects
   a certain one. The result is a DDS_Boolean and not a return code, so it must not be compared
   with DDS_RETCODE_OK. */
DDS_DLLEXPORT DDS_Boolean DDS_UserType_serialize_to_cdr_buffer(DDS_UserType *type, char *buffer,
                                                               DDS_UnsignedLong *length, const void *sample,
                                                               DDS_Short representation);
/* Works on a sample that already exists: it gets a plain pointer and so cannot hand back a new
   one. Prepare the sample with T##_initialize or create_data first, so that its string and
   sequence members hold valid values and not whatever was in memory. No representation is passed,
   unlike when serializing. */
DDS_DLLEXPORT DDS_Boolean DDS_UserType_deserialize_from_cdr_buffer(DDS_UserType *type, void *sample, const char *buffer,
                                                                   DDS_UnsignedLong length);
/* The plug-in entry receives a T **, but this function gets the pointer inside it, or null when
   the outer pointer is null, so a null sample can arrive here. The two flags are separate: one
   says whether the encapsulation is read from the stream, the other whether the key is. The
   wrapper does not pass on the drop argument, which keeps the value the caller gave it. */
DDS_DLLEXPORT DDS_Boolean DDS_UserType_deserialize_key(DDS_UserType *type, void *sample, struct ZUVCdrStream *stream,
                                                       DDS_Boolean deserialize_encapsulation,
                                                       DDS_Boolean deserialize_key, void *endpoint_plugin_qos);
/* Takes the size by pointer next to the text buffer, so a size can be returned through it. Unlike
   its neighbours it gives a DDS_ReturnCode_t, whose success value DDS_RETCODE_OK is 0: testing the
   result as if it were a DDS_Boolean would turn success and failure round. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserType_data_to_string(DDS_UserType *type, const void *sample, char *text,
                                                           DDS_UnsignedLong *size,
                                                           const DDS_PrintFormatProperty *property);
/* The plug-in callback has no argument for a DDS_UserType, so each type gets its own small
   T##Plugin_on_participant_attached that supplies the address of its description. Of the
   callback's five arguments only the participant information goes on; the registration data, the
   top-level flag, the container context and the type code are dropped. */
DDS_DLLEXPORT PRESTypePluginParticipantData
DDS_UserType_on_participant_attached(DDS_UserType *type, const struct PRESTypePluginParticipantInfo *participant_info);
/* A new plug-in record whose two per-type entries are the type's own. */
DDS_DLLEXPORT struct PRESTypePlugin *DDS_UserType_new_plugin(DDS_UserType *type,
                                                             PRESTypePluginOnParticipantAttachedCallback attach,
                                                             PRESTypePluginGetKeyKindFunction get_key_kind);
/* Takes no description, so everything needed to release the record has to be found in the record
   itself. Pass only plug-ins made by DDS_UserType_new_plugin, which T##Plugin_new calls, and
   delete each of them once. Neither T##_user_type nor the member table is handed over here. */
DDS_DLLEXPORT void DDS_UserType_delete_plugin(struct PRESTypePlugin *plugin);

/* ---- The sequence of a user type ------------------------------------------
 * Every sequence record has the same layout (DDS_SEQUENCE_STRUCT); these
 * work on any of them with the element type given. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_initialize(DDS_UserType *type, void *self);
/* Gets the element type along with the record, because the elements may own strings and octet
   buffers that have to be released one by one; the untyped record alone could not tell. The result
   is a flag, so a sequence that could not be finalized can be noticed by the caller. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_finalize(DDS_UserType *type, void *self);
/* The maximum is the capacity and not the number of valid elements, which
   DDS_UserTypeSeq_get_length gives; the length stays at or below it. Loops over received samples
   should therefore run to the length. */
DDS_DLLEXPORT DDS_Long DDS_UserTypeSeq_get_maximum(DDS_UserType *type, const void *self);
/* Changes the capacity, which for an owned buffer means moving to another allocation. Pointers
   obtained earlier from get_reference or get_contiguous_buffer should be fetched again afterwards.
   Check the result before relying on the new room. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_set_maximum(DDS_UserType *type, void *self, DDS_Long new_max);
/* Sets a bound for the capacity and not the capacity itself, so a call to it does not make room
   for elements. Use DDS_UserTypeSeq_set_maximum or DDS_UserTypeSeq_ensure_length for that. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_set_absolute_maximum(DDS_UserType *type, void *self, DDS_Long new_max);
/* Counts elements and not bytes, and returns a signed DDS_Long like the index taken by
   get_reference. The valid indices are 0 to the length minus 1, so a length of 3 allows 0, 1 and
   2. */
DDS_DLLEXPORT DDS_Long DDS_UserTypeSeq_get_length(DDS_UserType *type, const void *self);
/* Changes how many elements count as valid within the capacity that is there;
   DDS_UserTypeSeq_ensure_length is the call that takes a capacity too. Going from length 5 to 2
   leaves the maximum as it was. The result has to be checked, because a length beyond the maximum
   does not fit. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_set_length(DDS_UserType *type, void *self, DDS_Long new_length);
/* Sets a length and names the capacity to use if the present one is too small, in one call. The
   two numbers have the same type, so swapping them compiles without a warning: with length 10 and
   max 16 the sequence holds 10 elements and has room for 6 more. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_ensure_length(DDS_UserType *type, void *self, DDS_Long length, DDS_Long max);
/* Gives the address of the element itself, so writing through the result changes the sequence even
   though self is const. The result can be null, which SEQ##_get handles by returning a zero-filled
   T. When it is not null, SEQ##_get returns a plain struct copy whose strings and octet buffers
   still belong to the element, so that copy must not be finalized. */
DDS_DLLEXPORT void *DDS_UserTypeSeq_get_reference(DDS_UserType *type, const void *self, DDS_Long i);
/* Tells an owned buffer from one that was lent with a loan function. The difference decides who
   releases the elements: the sequence does so for its own buffer, while lent memory stays with the
   lender and is detached with unloan, or with return_loan when a typed reader supplied it. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_has_ownership(DDS_UserType *type, const void *self);
/* Returns a pointer and not a DDS_Boolean like its neighbours, so test it against null and not
   against DDS_BOOLEAN_TRUE. The generated SEQ##_copy casts it back to the sequence type. Both
   records must hold elements of the given type, which void * arguments leave to the caller. */
DDS_DLLEXPORT void *DDS_UserTypeSeq_copy(DDS_UserType *type, void *self, const void *src);
/* Copies into the capacity that self already has, so prepare the destination with set_maximum or
   ensure_length first: four elements cannot go into a sequence with a maximum of 3.
   SEQ##_copy_no_allocI is just another name for the same call. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_copy_no_alloc(DDS_UserType *type, void *self, const void *src);
/* The array arrives as void *, so the elements can be found only with the size from the
   description: element i starts at i times that size. The length counts elements, so for three
   24-byte structs pass 3 and not 72. The array is const here and remains the caller's. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_from_array(DDS_UserType *type, void *self, const void *array,
                                                     DDS_Long length);
/* Writes into memory supplied by the caller, which must have room for length elements. Prepare
   those elements as initialized samples beforehand, since copying a string or an octet sequence
   into a struct works on the member that is already there. Unlike in from_array, the array is not
   const. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_to_array(DDS_UserType *type, const void *self, void *array, DDS_Long length);
/* Puts the sequence on top of the caller's array without copying the elements, so the array has to
   outlive the loan. Length and capacity follow each other and share one type: for a buffer of 8
   elements with 3 filled in, pass 3 and then 8. End the loan with DDS_UserTypeSeq_unloan before
   the memory goes away. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_loan_contiguous(DDS_UserType *type, void *self, void *buffer,
                                                          DDS_Long new_length, DDS_Long new_max);
/* Here the buffer is an array of pointers, one for each element, so the samples may lie anywhere
   in memory and the step through the array is the size of a pointer and not that of T. The
   generated function casts T ** to void **. Both the pointer array and the samples have to stay in
   place until the loan ends. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_loan_discontiguous(DDS_UserType *type, void *self, void **buffer,
                                                             DDS_Long new_length, DDS_Long new_max);
/* Ends a loan made with one of the two loan functions, after which the lender may reuse or release
   the memory. Samples lent by a reader go back through DDS_UserTypeDataReader_return_loan instead,
   because the reader has to know of it too. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_unloan(DDS_UserType *type, void *self);
/* Makes sense only for a sequence whose elements lie in one block; with a discontiguous loan the
   elements have to be reached through get_reference, which works for both layouts. The result is
   the sequence's own storage and not a copy, and must not be freed by the caller.
   SEQ##_get_contiguous_bufferI is the same call under a second name. */
DDS_DLLEXPORT void *DDS_UserTypeSeq_get_contiguous_buffer(DDS_UserType *type, const void *self);
/* Counterpart of get_contiguous_buffer for a sequence that holds an array of element pointers. The
   outer pointer leads to that array and the inner ones to the samples, and none of them passes to
   the caller. SEQ##_get_discontiguous_bufferI simply calls it. */
DDS_DLLEXPORT void **DDS_UserTypeSeq_get_discontiguous_buffer(DDS_UserType *type, const void *self);
/* Returns two opaque pointers through its last arguments, so both must point at valid void *
   variables. The tokens travel as a pair: DDS_UserTypeDataReader_return_loan has no argument for
   them, so whatever identifies a loan has to come with the reader and the two sequences. */
DDS_DLLEXPORT void DDS_UserTypeSeq_get_read_token(DDS_UserType *type, const void *self, void **token1, void **token2);
/* Stores both tokens in one call, in the same order in which get_read_token returns them. They are
   plain pointers of the same type, so nothing reports a swap. It gives no result and is meant for
   the reader's side; application code has no reason to change the pair. */
DDS_DLLEXPORT void DDS_UserTypeSeq_set_read_token(DDS_UserType *type, void *self, void *token1, void *token2);
/* The values have to be taken over during the call, because SEQ##_set_element_pointers_allocation
   passes the address of a local variable. These settings govern how elements are made later, so
   set them before the sequence gets its capacity. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_set_element_allocation_params(DDS_UserType *type, void *self,
                                                                        const DDS_TypeAllocationParams_t *params);
/* Has to fill in the whole structure, because the generated helpers pass an uninitialized local
   variable. SEQ##_set_element_pointers_allocation reads the current settings with it, changes
   allocate_pointer_members and writes everything back; without the read first, the other fields
   would hold garbage. */
DDS_DLLEXPORT void DDS_UserTypeSeq_get_element_allocation_params(DDS_UserType *type, const void *self,
                                                                 DDS_TypeAllocationParams_t *params);
/* Belongs with the allocation settings: what is allocated for the elements should also be
   released, so change the two together. There is no generated shortcut for a single field here, so
   a caller who wants to change one should read the present values first and then write the full
   structure. */
DDS_DLLEXPORT DDS_Boolean DDS_UserTypeSeq_set_element_deallocation_params(DDS_UserType *type, void *self,
                                                                          const DDS_TypeDeallocationParams_t *params);
/* Writes the current settings into the caller's structure, which makes it the first half of the
   read, change and write back sequence that DDS_UserTypeSeq_set_element_deallocation_params calls
   for. */
DDS_DLLEXPORT void DDS_UserTypeSeq_get_element_deallocation_params(DDS_UserType *type, const void *self,
                                                                   DDS_TypeDeallocationParams_t *params);
/* Gets the element count explicitly and as an unsigned number, whereas lengths elsewhere in the
   sequence functions are signed, so a negative DDS_Long passed here would turn into a huge count.
   The sequence is passed along with the buffer. The generated SEQ##_delete_bufferI also takes a
   from_memory_manager flag, which it ignores. */
DDS_DLLEXPORT void DDS_UserTypeSeq_delete_buffer(DDS_UserType *type, void *self, void *buffer, DDS_UnsignedLong count);

/* ---- The typed reader and writer of a user type ---------------------------
 * A typed reader or writer is the DDS_DataReader or DDS_DataWriter itself;
 * these do what every typed one does, for any user type. */
DDS_DLLEXPORT DDS_DataReader *DDS_UserTypeDataReader_narrow(DDS_UserType *type, DDS_DataReader *reader);
/* The typed writer and the general one are the same object, so the result is the pointer that came
   in, seen as another type, and not something to delete separately. The description is passed
   because the type matters in this direction; TWriter##_as_datawriter goes the other way with a
   bare cast and needs no type. */
DDS_DLLEXPORT DDS_DataWriter *DDS_UserTypeDataWriter_narrow(DDS_UserType *type, DDS_DataWriter *writer);
/* How a read or take selects: by state (0), with a condition (1), of an
 * instance (2), of an instance with a condition (3), of the next
 * instance (4), of the next instance with a condition (5). */
typedef struct DDS_UserTypeReadSelection {
    /* Decides which of the other fields count. Kinds 0, 2 and 4 use the three state masks, while
       1, 3 and 5 use the condition; kinds 2 to 5 also use the handle. The library has to go by
       this number, because the generated functions fill unused fields with 0 or null, and a mask
       of 0 in kind 1 does not mean that no state was wanted. */
    int kind;
    /* First of the three masks, taken from element 0 of the states_ array in the generated
       functions. It travels there as a DDS_UnsignedLong together with the other two, so only the
       position tells them apart: the order has to stay sample, view, instance in the array and in
       DDS_USER_TYPE_READ. */
    DDS_SampleStateMask sample_states;
    /* Taken from element 1 of the states_ array. It speaks about the instance as this reader has
       seen it, new or not new, and combines with the other two masks: a sample has to satisfy all
       three. */
    DDS_ViewStateMask view_states;
    /* Taken from element 2 of the states_ array. It selects by the life of the instance, alive or
       not, which lets a reader ask for the samples that announce a disposed instance. For the
       kinds with a condition it is 0, like the other masks. */
    DDS_InstanceStateMask instance_states;
    /* Borrowed from the caller for the length of the call and null for kinds 0, 2 and 4. A
       condition carries its own state masks, which is why the generated functions for kinds 1, 3
       and 5 set the masks here to 0. */
    DDS_ReadCondition *condition;
    /* Means different things by kind: for 2 and 3 it names the wanted instance, for 4 and 5 it is
       the previous one, after which the search goes on. To walk through all instances, start with
       the nil handle and pass the handle of the samples just received to the next call. It is null
       for kinds 0 and 1. */
    const DDS_InstanceHandle_t *handle;
} DDS_UserTypeReadSelection;
/* All twelve generated read and take functions with a sequence end here; they differ only in the
   selection and the take flag. T##DataReader_take_instance_w_condition, for example, arrives with
   kind 3, masks of 0, its condition and handle, and take true. The selection is a local variable
   of the wrapper, so its address must not outlive the call. received_data is the typed sequence as
   void *, which is why the description has to come along. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataReader_read_or_take(DDS_UserType *type, DDS_DataReader *reader,
                                                                   void *received_data, DDS_SampleInfoSeq *info_seq,
                                                                   DDS_Long max_samples,
                                                                   const DDS_UserTypeReadSelection *selection,
                                                                   DDS_Boolean take);
/* Fills one sample supplied by the caller, so there is no sequence and no loan to return. The
   sample should have been initialized, because its string and sequence members receive data. There
   is no description among the arguments, so the type has to be known from the reader alone. With
   take false the sample stays in the reader's cache, and with take true it is removed. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataReader_read_or_take_next_sample(DDS_DataReader *reader, void *sample,
                                                                               DDS_SampleInfo *sample_info,
                                                                               DDS_Boolean take);
/* Has to follow each read or take that lent samples, with the same reader and the same two
   sequences, which belong together as a pair. References to the received elements are no longer
   valid afterwards, so copy with T##_copy whatever is needed longer. The description is passed
   because received_data comes untyped. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataReader_return_loan(DDS_UserType *type, DDS_DataReader *reader,
                                                                  void *received_data, DDS_SampleInfoSeq *info_seq);
/* Goes from handle to key: the handle is the input and key_holder, an existing sample of the
   caller's, receives the key members. Do not rely on the other members of key_holder after the
   call, as they are no part of the key. In the Shape example only id is meaningful. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataReader_get_key_value(DDS_DataReader *reader, void *key_holder,
                                                                    const DDS_InstanceHandle_t *handle);
/* Goes the other way from get_key_value: the key members of key_holder are the input, and the
   handle is returned by value. There is no room for a return code, so compare the result with the
   nil handle to find out whether the instance is known to this reader. */
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_UserTypeDataReader_lookup_instance(DDS_DataReader *reader,
                                                                          const void *key_holder);
/* kind: 0 a sample, 1 an unregister, 2 a dispose. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataReader_add_to_remote_writer_queue(DDS_DataReader *reader, int kind,
                                                                                 const void *sample,
                                                                                 const DDS_GUID_t *queue_writer_guid,
                                                                                 const DDS_WriteParams_t *params);
/* op: 0 write, 1 dispose, 2 unregister; timestamp and params may be null
 * (params wins over the handle and timestamp). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataWriter_change(DDS_DataWriter *writer, int op, const void *sample,
                                                             const DDS_InstanceHandle_t *handle,
                                                             const DDS_Time_t *timestamp, DDS_WriteParams_t *params);
/* The three generated forms pass null for both extra arguments, or a timestamp, or params, but
   never a timestamp and params together. The handle it returns can be given to later writes of the
   same instance to spare a lookup by key. Since there is no return code, a nil handle is the only
   sign that nothing was registered. */
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_UserTypeDataWriter_register_instance(DDS_DataWriter *writer, const void *sample,
                                                                            const DDS_Time_t *timestamp,
                                                                            DDS_WriteParams_t *params);
/* The writer's counterpart of the reader function of the same purpose, with the same argument
   order: output sample first, then the handle to look up. Handles are local to the entity that
   gave them, so pass one that came from this writer and not one found in a reader's sample
   information. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataWriter_get_key_value(DDS_DataWriter *writer, void *key_holder,
                                                                    const DDS_InstanceHandle_t *handle);
/* Only looks an instance up and does not register it, so an unknown key gives the nil handle and
   leaves the writer as it was; DDS_UserTypeDataWriter_register_instance is the call that creates
   an entry. Only the key members of key_holder have to be set. */
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_UserTypeDataWriter_lookup_instance(DDS_DataWriter *writer,
                                                                          const void *key_holder);
/* Shared ending of the generated get_loan and discard_loan, which pass neither the writer nor the
   sample, so the outcome does not depend on them. The argument is the full message text and not
   just the name of the operation. The sample pointer given to get_loan is not written, so the
   caller must look at the return code before using it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserTypeDataWriter_unsupported_loan(const char *operation);

/* ---- Declaring a user type --------------------------------------------------
 * The name constant, the operation set, the plug-in, the sequence T##Seq
 * and the typed reader and writer. */
#define DDS_USER_TYPE_DECLARE(T)                     \
    extern DDS_DLLEXPORT const char *T##TYPENAME;    \
    extern DDS_DLLEXPORT DDS_UserType T##_user_type; \
    DDS_GENERATED_TYPE_DECLARE_ALL(T);               \
    DDS_GENERATED_TYPE_DECLARE_PLUGIN(T);            \
    DDS_SEQUENCE_DECLARE(T##Seq, T);                 \
    DDS_DATAREADER_DECLARE(T);                       \
    DDS_DATAWRITER_DECLARE(T)

/* ---- Defining a user type ----------------------------------------------------
 * In one source file: the type described by NAME (its type-code name, also
 * the name its topics are registered with by default) and the member table
 * MEMBERS (an array of DDS_USER_TYPE_MEMBER and DDS_USER_TYPE_KEY entries,
 * in the struct's order). */
#define DDS_USER_TYPE_DEFINE(T, NAME, MEMBERS)                \
    DDS_USER_TYPE_DEFINE_OPERATIONS(T, NAME, MEMBERS)         \
    DDS_USER_TYPE_DEFINE_SEQUENCE(T##Seq, T)                  \
    DDS_USER_TYPE_DEFINE_DATAREADER(T##DataReader, T, T##Seq) \
    DDS_USER_TYPE_DEFINE_DATAWRITER(T##DataWriter, T)         \
    extern DDS_UserType T##_user_type

/* The three static callbacks call typed functions defined further down in the same expansion, so
   the prototypes from DDS_USER_TYPE_DECLARE must be in view. The description is initialized by
   position, in the order of the fields of DDS_UserType. The parameter structures are positional
   too, as in {pointers, false, memory} for allocation and {pointers, true} for deallocation. The
   functions are not static, so a second expansion for the same T in another source file would give
   duplicate symbols. T##_finalize_optional_members does nothing, as the member kinds include no
   optional ones. */
#define DDS_USER_TYPE_DEFINE_OPERATIONS(T, NAME, MEMBERS)                                                             \
    const char *T##TYPENAME = NAME;                                                                                   \
    static ZUVBoolean T##_user_initialize_sample(void *s, ZUVBoolean pointers, ZUVBoolean memory) {                   \
        return T##_initialize_ex((T *)s, (DDS_Boolean)(pointers != 0), (DDS_Boolean)(memory != 0));                   \
    }                                                                                                                 \
    static ZUVBoolean T##_user_finalize_sample(void *s) { return T##_finalize_w_return((T *)s); }                     \
    static void T##_user_print_sample(const void *s, const char *name, uint32_t indent) {                             \
        T##PluginSupport_print_data((const T *)s, name, indent);                                                      \
    }                                                                                                                 \
    DDS_UserType T##_user_type = {NAME,                                                                               \
                                  #T,                                                                                 \
                                  (DDS_UnsignedLong)sizeof(T),                                                        \
                                  MEMBERS,                                                                            \
                                  (DDS_UnsignedLong)(sizeof(MEMBERS) / sizeof((MEMBERS)[0])),                         \
                                  T##_user_initialize_sample,                                                         \
                                  T##_user_finalize_sample,                                                           \
                                  T##_user_print_sample,                                                              \
                                  NULL};                                                                              \
    DDS_TypeCode *T##_get_typecode(void) { return DDS_UserType_get_typecode(&T##_user_type); }                        \
    struct ZUVXCdrSampleAccessInfo *T##_get_sample_access_info(void) {                                                \
        return DDS_UserType_get_sample_access_info(&T##_user_type);                                                   \
    }                                                                                                                 \
    struct ZUVXCdrTypePlugin *T##_get_type_plugin_info(void) {                                                        \
        return DDS_UserType_get_type_plugin_info(&T##_user_type);                                                     \
    }                                                                                                                 \
    DDS_Boolean T##_initialize_w_params(T *s, const DDS_TypeAllocationParams_t *p) {                                  \
        return DDS_UserType_initialize(&T##_user_type, s, p);                                                         \
    }                                                                                                                 \
    DDS_Boolean T##_initialize_ex(T *s, DDS_Boolean pointers, DDS_Boolean memory) {                                   \
        DDS_TypeAllocationParams_t p = {pointers, DDS_BOOLEAN_FALSE, memory};                                         \
        return T##_initialize_w_params(s, &p);                                                                        \
    }                                                                                                                 \
    DDS_Boolean T##_initialize(T *s) { return T##_initialize_ex(s, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE); }             \
    void T##_finalize_w_params(T *s, const DDS_TypeDeallocationParams_t *p) {                                         \
        DDS_UserType_finalize(&T##_user_type, s, p);                                                                  \
    }                                                                                                                 \
    void T##_finalize_ex(T *s, DDS_Boolean pointers) {                                                                \
        DDS_TypeDeallocationParams_t p = {pointers, DDS_BOOLEAN_TRUE};                                                \
        T##_finalize_w_params(s, &p);                                                                                 \
    }                                                                                                                 \
    void T##_finalize(T *s) { T##_finalize_ex(s, DDS_BOOLEAN_TRUE); }                                                 \
    DDS_Boolean T##_finalize_w_return(T *s) {                                                                         \
        T##_finalize(s);                                                                                              \
        return DDS_BOOLEAN_TRUE;                                                                                      \
    }                                                                                                                 \
    void T##_finalize_optional_members(T *s, DDS_Boolean pointers) {                                                  \
        (void)s;                                                                                                      \
        (void)pointers;                                                                                               \
    }                                                                                                                 \
    DDS_Boolean T##_copy(T *d, const T *s) { return DDS_UserType_copy(&T##_user_type, d, s); }                        \
    T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *p) {                                   \
        return (T *)DDS_UserType_create_data(&T##_user_type, p);                                                      \
    }                                                                                                                 \
    T *T##PluginSupport_create_data_ex(DDS_Boolean pointers) {                                                        \
        DDS_TypeAllocationParams_t p = {pointers, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE};                               \
        return T##PluginSupport_create_data_w_params(&p);                                                             \
    }                                                                                                                 \
    T *T##PluginSupport_create_data(void) { return T##PluginSupport_create_data_ex(DDS_BOOLEAN_TRUE); }               \
    void T##PluginSupport_destroy_data_w_params(T *s, const DDS_TypeDeallocationParams_t *p) {                        \
        DDS_UserType_destroy_data(&T##_user_type, s, p);                                                              \
    }                                                                                                                 \
    void T##PluginSupport_destroy_data_ex(T *s, DDS_Boolean pointers) {                                               \
        DDS_TypeDeallocationParams_t p = {pointers, DDS_BOOLEAN_TRUE};                                                \
        T##PluginSupport_destroy_data_w_params(s, &p);                                                                \
    }                                                                                                                 \
    void T##PluginSupport_destroy_data(T *s) { T##PluginSupport_destroy_data_ex(s, DDS_BOOLEAN_TRUE); }               \
    DDS_Boolean T##PluginSupport_copy_data(T *d, const T *s) { return T##_copy(d, s); }                               \
    void T##PluginSupport_print_data(const T *s, const char *desc, DDS_UnsignedLong indent) {                         \
        DDS_UserType_print_data(&T##_user_type, s, desc, indent);                                                     \
    }                                                                                                                 \
    DDS_Boolean T##Plugin_copy_sample(void *endpoint_data, T *d, const T *s) {                                        \
        (void)endpoint_data;                                                                                          \
        return T##_copy(d, s);                                                                                        \
    }                                                                                                                 \
    DDS_Long T##Plugin_get_key_kind(void) { return DDS_UserType_get_key_kind(&T##_user_type); }                       \
    DDS_UnsignedLong T##Plugin_get_serialized_sample_max_size(void *endpoint_data, DDS_Boolean include,               \
                                                              DDS_UnsignedShort id, DDS_UnsignedLong align) {         \
        (void)endpoint_data;                                                                                          \
        return DDS_UserType_get_serialized_max_size(&T##_user_type, 0, include, id, align);                           \
    }                                                                                                                 \
    DDS_UnsignedLong T##Plugin_get_serialized_key_max_size(void *endpoint_data, DDS_Boolean include,                  \
                                                           DDS_UnsignedShort id, DDS_UnsignedLong align) {            \
        (void)endpoint_data;                                                                                          \
        return DDS_UserType_get_serialized_max_size(&T##_user_type, 1, include, id, align);                           \
    }                                                                                                                 \
    DDS_UnsignedLong T##Plugin_get_serialized_key_max_size_for_keyhash(void *endpoint_data, DDS_UnsignedShort id,     \
                                                                       DDS_UnsignedLong align) {                      \
        (void)endpoint_data;                                                                                          \
        return DDS_UserType_get_serialized_max_size(&T##_user_type, 2, DDS_BOOLEAN_FALSE, id, align);                 \
    }                                                                                                                 \
    struct ZUVXCdrInterpreterPrograms *T##Plugin_get_programs(void) {                                                 \
        return DDS_UserType_get_programs(&T##_user_type);                                                             \
    }                                                                                                                 \
    DDS_Boolean T##Plugin_serialize_to_cdr_buffer_ex(char *b, DDS_UnsignedLong *n, const T *s, DDS_Short repr) {      \
        return DDS_UserType_serialize_to_cdr_buffer(&T##_user_type, b, n, s, repr);                                   \
    }                                                                                                                 \
    DDS_Boolean T##Plugin_serialize_to_cdr_buffer(char *b, DDS_UnsignedLong *n, const T *s) {                         \
        return T##Plugin_serialize_to_cdr_buffer_ex(b, n, s, DDS_AUTO_DATA_REPRESENTATION);                           \
    }                                                                                                                 \
    DDS_Boolean T##Plugin_deserialize_from_cdr_buffer(T *s, const char *b, DDS_UnsignedLong n) {                      \
        return DDS_UserType_deserialize_from_cdr_buffer(&T##_user_type, s, b, n);                                     \
    }                                                                                                                 \
    DDS_Boolean T##Plugin_deserialize_key(void *endpoint_data, T **s, DDS_Boolean *drop, struct ZUVCdrStream *stream, \
                                          DDS_Boolean encapsulation, DDS_Boolean key, void *qos) {                    \
        (void)endpoint_data;                                                                                          \
        (void)drop;                                                                                                   \
        return DDS_UserType_deserialize_key(&T##_user_type, s != NULL ? *s : NULL, stream, encapsulation, key, qos);  \
    }                                                                                                                 \
    DDS_ReturnCode_t T##Plugin_data_to_string(const T *s, char *text, DDS_UnsignedLong *size,                         \
                                              const DDS_PrintFormatProperty *p) {                                     \
        return DDS_UserType_data_to_string(&T##_user_type, s, text, size, p);                                         \
    }                                                                                                                 \
    PRESTypePluginParticipantData T##Plugin_on_participant_attached(                                                  \
        void *registration_data, const struct PRESTypePluginParticipantInfo *info, ZUVBoolean top_level,              \
        void *container_context, const struct ZUVCdrTypeCode *type_code) {                                            \
        (void)registration_data;                                                                                      \
        (void)top_level;                                                                                              \
        (void)container_context;                                                                                      \
        (void)type_code;                                                                                              \
        return DDS_UserType_on_participant_attached(&T##_user_type, info);                                            \
    }                                                                                                                 \
    struct PRESTypePlugin *T##Plugin_new(void) {                                                                      \
        return DDS_UserType_new_plugin(&T##_user_type, T##Plugin_on_participant_attached,                             \
                                       (PRESTypePluginGetKeyKindFunction)T##Plugin_get_key_kind);                     \
    }                                                                                                                 \
    void T##Plugin_delete(struct PRESTypePlugin *plugin) { DDS_UserType_delete_plugin(plugin); }

/* The sequence SEQ of user type T. */
#define DDS_USER_TYPE_DEFINE_SEQUENCE(SEQ, T)                                                                        \
    DDS_Boolean SEQ##_initialize(SEQ *self) { return DDS_UserTypeSeq_initialize(&T##_user_type, self); }             \
    DDS_Boolean SEQ##_finalize(SEQ *self) { return DDS_UserTypeSeq_finalize(&T##_user_type, self); }                 \
    DDS_Long SEQ##_get_maximum(const SEQ *self) { return DDS_UserTypeSeq_get_maximum(&T##_user_type, self); }        \
    DDS_Boolean SEQ##_set_maximum(SEQ *self, DDS_Long n) {                                                           \
        return DDS_UserTypeSeq_set_maximum(&T##_user_type, self, n);                                                 \
    }                                                                                                                \
    DDS_Boolean SEQ##_set_absolute_maximum(SEQ *self, DDS_Long n) {                                                  \
        return DDS_UserTypeSeq_set_absolute_maximum(&T##_user_type, self, n);                                        \
    }                                                                                                                \
    DDS_Long SEQ##_get_length(const SEQ *self) { return DDS_UserTypeSeq_get_length(&T##_user_type, self); }          \
    DDS_Boolean SEQ##_set_length(SEQ *self, DDS_Long n) {                                                            \
        return DDS_UserTypeSeq_set_length(&T##_user_type, self, n);                                                  \
    }                                                                                                                \
    DDS_Boolean SEQ##_ensure_length(SEQ *self, DDS_Long length, DDS_Long max) {                                      \
        return DDS_UserTypeSeq_ensure_length(&T##_user_type, self, length, max);                                     \
    }                                                                                                                \
    T *SEQ##_get_reference(const SEQ *self, DDS_Long i) {                                                            \
        return (T *)DDS_UserTypeSeq_get_reference(&T##_user_type, self, i);                                          \
    }                                                                                                                \
    T SEQ##_get(const SEQ *self, DDS_Long i) {                                                                       \
        T value;                                                                                                     \
        T *at = SEQ##_get_reference(self, i);                                                                        \
        if (at != NULL) return *at;                                                                                  \
        memset(&value, 0, sizeof value);                                                                             \
        return value;                                                                                                \
    }                                                                                                                \
    DDS_Boolean SEQ##_has_ownership(const SEQ *self) { return DDS_UserTypeSeq_has_ownership(&T##_user_type, self); } \
    SEQ *SEQ##_copy(SEQ *self, const SEQ *src) { return (SEQ *)DDS_UserTypeSeq_copy(&T##_user_type, self, src); }    \
    DDS_Boolean SEQ##_copy_no_alloc(SEQ *self, const SEQ *src) {                                                     \
        return DDS_UserTypeSeq_copy_no_alloc(&T##_user_type, self, src);                                             \
    }                                                                                                                \
    DDS_Boolean SEQ##_copy_no_allocI(SEQ *self, const SEQ *src) { return SEQ##_copy_no_alloc(self, src); }           \
    DDS_Boolean SEQ##_from_array(SEQ *self, const SEQ##_Element array[], DDS_Long length) {                          \
        return DDS_UserTypeSeq_from_array(&T##_user_type, self, array, length);                                      \
    }                                                                                                                \
    DDS_Boolean SEQ##_to_array(const SEQ *self, T array[], DDS_Long length) {                                        \
        return DDS_UserTypeSeq_to_array(&T##_user_type, self, array, length);                                        \
    }                                                                                                                \
    DDS_Boolean SEQ##_loan_contiguous(SEQ *self, T *buffer, DDS_Long length, DDS_Long max) {                         \
        return DDS_UserTypeSeq_loan_contiguous(&T##_user_type, self, buffer, length, max);                           \
    }                                                                                                                \
    DDS_Boolean SEQ##_loan_discontiguous(SEQ *self, T **buffer, DDS_Long length, DDS_Long max) {                     \
        return DDS_UserTypeSeq_loan_discontiguous(&T##_user_type, self, (void **)buffer, length, max);               \
    }                                                                                                                \
    DDS_Boolean SEQ##_unloan(SEQ *self) { return DDS_UserTypeSeq_unloan(&T##_user_type, self); }                     \
    T *SEQ##_get_contiguous_buffer(const SEQ *self) {                                                                \
        return (T *)DDS_UserTypeSeq_get_contiguous_buffer(&T##_user_type, self);                                     \
    }                                                                                                                \
    T *SEQ##_get_contiguous_bufferI(const SEQ *self) { return SEQ##_get_contiguous_buffer(self); }                   \
    T **SEQ##_get_discontiguous_buffer(const SEQ *self) {                                                            \
        return (T **)DDS_UserTypeSeq_get_discontiguous_buffer(&T##_user_type, self);                                 \
    }                                                                                                                \
    T **SEQ##_get_discontiguous_bufferI(const SEQ *self) { return SEQ##_get_discontiguous_buffer(self); }            \
    void SEQ##_get_read_tokenI(const SEQ *self, void **token1, void **token2) {                                      \
        DDS_UserTypeSeq_get_read_token(&T##_user_type, self, token1, token2);                                        \
    }                                                                                                                \
    void SEQ##_set_read_tokenI(SEQ *self, void *token1, void *token2) {                                              \
        DDS_UserTypeSeq_set_read_token(&T##_user_type, self, token1, token2);                                        \
    }                                                                                                                \
    void SEQ##_get_element_allocation_params(const SEQ *self, DDS_TypeAllocationParams_t *params) {                  \
        DDS_UserTypeSeq_get_element_allocation_params(&T##_user_type, self, params);                                 \
    }                                                                                                                \
    DDS_Boolean SEQ##_set_element_allocation_params(SEQ *self, const DDS_TypeAllocationParams_t *params) {           \
        return DDS_UserTypeSeq_set_element_allocation_params(&T##_user_type, self, params);                          \
    }                                                                                                                \
    DDS_Boolean SEQ##_get_element_pointers_allocation(const SEQ *self) {                                             \
        DDS_TypeAllocationParams_t p;                                                                                \
        SEQ##_get_element_allocation_params(self, &p);                                                               \
        return p.allocate_pointer_members;                                                                           \
    }                                                                                                                \
    DDS_Boolean SEQ##_set_element_pointers_allocation(SEQ *self, DDS_Boolean allocate_pointers) {                    \
        DDS_TypeAllocationParams_t p;                                                                                \
        SEQ##_get_element_allocation_params(self, &p);                                                               \
        p.allocate_pointer_members = allocate_pointers;                                                              \
        return SEQ##_set_element_allocation_params(self, &p);                                                        \
    }                                                                                                                \
    void SEQ##_get_element_deallocation_params(const SEQ *self, DDS_TypeDeallocationParams_t *params) {              \
        DDS_UserTypeSeq_get_element_deallocation_params(&T##_user_type, self, params);                               \
    }                                                                                                                \
    DDS_Boolean SEQ##_set_element_deallocation_params(SEQ *self, const DDS_TypeDeallocationParams_t *params) {       \
        return DDS_UserTypeSeq_set_element_deallocation_params(&T##_user_type, self, params);                        \
    }                                                                                                                \
    void SEQ##_delete_bufferI(SEQ *self, T *buffer, DDS_UnsignedLong count, DDS_Boolean from_memory_manager) {       \
        (void)from_memory_manager;                                                                                   \
        DDS_UserTypeSeq_delete_buffer(&T##_user_type, self, buffer, count);                                          \
    }

/* The typed reader TReader over T and its sequence TSeq. */
#define DDS_USER_TYPE_READ(TReader, TSeq, KIND, STATES, CONDITION, HANDLE, TAKE)                           \
    do {                                                                                                   \
        DDS_UserTypeReadSelection selection_;                                                              \
        selection_.kind = KIND;                                                                            \
        selection_.sample_states = (STATES)[0];                                                            \
        selection_.view_states = (STATES)[1];                                                              \
        selection_.instance_states = (STATES)[2];                                                          \
        selection_.condition = CONDITION;                                                                  \
        selection_.handle = HANDLE;                                                                        \
        return DDS_UserTypeDataReader_read_or_take(type_, (DDS_DataReader *)self, received_data, info_seq, \
                                                   max_samples, &selection_, TAKE);                        \
    } while (0)

/* Each read or take function sets up type_ and states_ and then expands DDS_USER_TYPE_READ, which
   contains the return statement and also uses self, received_data, info_seq and max_samples by
   name; renaming one of these breaks the expansion. In the queue functions, kind 1 is an
   unregister and 2 a dispose, the reverse of the op numbers of DDS_UserTypeDataWriter_change, so
   the two sets of numbers must not be mixed. TReader##_is_data_consistent answers true for any
   sample and never looks at it. */
#define DDS_USER_TYPE_DEFINE_DATAREADER(TReader, T, TSeq)                                                              \
    TReader *TReader##_narrow(DDS_DataReader *reader) {                                                                \
        return (TReader *)DDS_UserTypeDataReader_narrow(&T##_user_type, reader);                                       \
    }                                                                                                                  \
    DDS_DataReader *TReader##_as_datareader(TReader *reader) { return (DDS_DataReader *)reader; }                      \
    DDS_ReturnCode_t TReader##_read_or_takeI(TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq,          \
                                             DDS_Long max_samples, DDS_SampleStateMask sample_states,                  \
                                             DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,     \
                                             DDS_Boolean take) {                                                       \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {sample_states, view_states, instance_states};                             \
        DDS_USER_TYPE_READ(TReader, TSeq, 0, states_, NULL, NULL, take);                                               \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_or_take_w_conditionI(TReader *self, TSeq *received_data,                           \
                                                         DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,            \
                                                         DDS_ReadCondition *condition, DDS_Boolean take) {             \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {0, 0, 0};                                                                 \
        DDS_USER_TYPE_READ(TReader, TSeq, 1, states_, condition, NULL, take);                                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_or_take_instanceI(                                                                 \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,        \
        DDS_InstanceStateMask instance_states, DDS_Boolean take) {                                                     \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {sample_states, view_states, instance_states};                             \
        DDS_USER_TYPE_READ(TReader, TSeq, 2, states_, NULL, a_handle, take);                                           \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_or_take_instance_w_conditionI(                                                     \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take) {                        \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {0, 0, 0};                                                                 \
        DDS_USER_TYPE_READ(TReader, TSeq, 3, states_, condition, a_handle, take);                                      \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_or_take_next_instanceI(                                                            \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, \
        DDS_InstanceStateMask instance_states, DDS_Boolean take) {                                                     \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {sample_states, view_states, instance_states};                             \
        DDS_USER_TYPE_READ(TReader, TSeq, 4, states_, NULL, previous_handle, take);                                    \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_or_take_next_instance_w_conditionI(                                                \
        TReader *self, TSeq *received_data, DDS_SampleInfoSeq *info_seq, DDS_Long max_samples,                         \
        const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take) {                 \
        DDS_UserType *type_ = &T##_user_type;                                                                          \
        const DDS_UnsignedLong states_[3] = {0, 0, 0};                                                                 \
        DDS_USER_TYPE_READ(TReader, TSeq, 5, states_, condition, previous_handle, take);                               \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n, DDS_SampleStateMask ss,  \
                                    DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                                  \
        return TReader##_read_or_takeI(self, d, i, n, ss, vs, is, DDS_BOOLEAN_FALSE);                                  \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n, DDS_SampleStateMask ss,  \
                                    DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                                  \
        return TReader##_read_or_takeI(self, d, i, n, ss, vs, is, DDS_BOOLEAN_TRUE);                                   \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,              \
                                                DDS_ReadCondition *c) {                                                \
        return TReader##_read_or_take_w_conditionI(self, d, i, n, c, DDS_BOOLEAN_FALSE);                               \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,              \
                                                DDS_ReadCondition *c) {                                                \
        return TReader##_read_or_take_w_conditionI(self, d, i, n, c, DDS_BOOLEAN_TRUE);                                \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_instance(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,                 \
                                             const DDS_InstanceHandle_t *h, DDS_SampleStateMask ss,                    \
                                             DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                         \
        return TReader##_read_or_take_instanceI(self, d, i, n, h, ss, vs, is, DDS_BOOLEAN_FALSE);                      \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_instance(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,                 \
                                             const DDS_InstanceHandle_t *h, DDS_SampleStateMask ss,                    \
                                             DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                         \
        return TReader##_read_or_take_instanceI(self, d, i, n, h, ss, vs, is, DDS_BOOLEAN_TRUE);                       \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_instance_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,     \
                                                         const DDS_InstanceHandle_t *h, DDS_ReadCondition *c) {        \
        return TReader##_read_or_take_instance_w_conditionI(self, d, i, n, h, c, DDS_BOOLEAN_FALSE);                   \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_instance_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,     \
                                                         const DDS_InstanceHandle_t *h, DDS_ReadCondition *c) {        \
        return TReader##_read_or_take_instance_w_conditionI(self, d, i, n, h, c, DDS_BOOLEAN_TRUE);                    \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_next_instance(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,            \
                                                  const DDS_InstanceHandle_t *h, DDS_SampleStateMask ss,               \
                                                  DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                    \
        return TReader##_read_or_take_next_instanceI(self, d, i, n, h, ss, vs, is, DDS_BOOLEAN_FALSE);                 \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_next_instance(TReader *self, TSeq *d, DDS_SampleInfoSeq *i, DDS_Long n,            \
                                                  const DDS_InstanceHandle_t *h, DDS_SampleStateMask ss,               \
                                                  DDS_ViewStateMask vs, DDS_InstanceStateMask is) {                    \
        return TReader##_read_or_take_next_instanceI(self, d, i, n, h, ss, vs, is, DDS_BOOLEAN_TRUE);                  \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_next_instance_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i,            \
                                                              DDS_Long n, const DDS_InstanceHandle_t *h,               \
                                                              DDS_ReadCondition *c) {                                  \
        return TReader##_read_or_take_next_instance_w_conditionI(self, d, i, n, h, c, DDS_BOOLEAN_FALSE);              \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_next_instance_w_condition(TReader *self, TSeq *d, DDS_SampleInfoSeq *i,            \
                                                              DDS_Long n, const DDS_InstanceHandle_t *h,               \
                                                              DDS_ReadCondition *c) {                                  \
        return TReader##_read_or_take_next_instance_w_conditionI(self, d, i, n, h, c, DDS_BOOLEAN_TRUE);               \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_read_next_sample(TReader *self, T *sample, DDS_SampleInfo *info) {                      \
        return DDS_UserTypeDataReader_read_or_take_next_sample((DDS_DataReader *)self, sample, info,                   \
                                                               DDS_BOOLEAN_FALSE);                                     \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_take_next_sample(TReader *self, T *sample, DDS_SampleInfo *info) {                      \
        return DDS_UserTypeDataReader_read_or_take_next_sample((DDS_DataReader *)self, sample, info,                   \
                                                               DDS_BOOLEAN_TRUE);                                      \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_return_loan(TReader *self, TSeq *d, DDS_SampleInfoSeq *i) {                             \
        return DDS_UserTypeDataReader_return_loan(&T##_user_type, (DDS_DataReader *)self, d, i);                       \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_get_key_value(TReader *self, T *key_holder, const DDS_InstanceHandle_t *handle) {       \
        return DDS_UserTypeDataReader_get_key_value((DDS_DataReader *)self, key_holder, handle);                       \
    }                                                                                                                  \
    DDS_InstanceHandle_t TReader##_lookup_instance(TReader *self, const T *key_holder) {                               \
        return DDS_UserTypeDataReader_lookup_instance((DDS_DataReader *)self, key_holder);                             \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_add_sample_to_remote_writer_queue(                                                      \
        TReader *self, const T *sample, const DDS_GUID_t *guid, const DDS_WriteParams_t *params) {                     \
        return DDS_UserTypeDataReader_add_to_remote_writer_queue((DDS_DataReader *)self, 0, sample, guid, params);     \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_add_unregister_to_remote_writer_queue(TReader *self, const DDS_GUID_t *guid,            \
                                                                     const DDS_WriteParams_t *params) {                \
        return DDS_UserTypeDataReader_add_to_remote_writer_queue((DDS_DataReader *)self, 1, NULL, guid, params);       \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_add_dispose_to_remote_writer_queue(TReader *self, const DDS_GUID_t *guid,               \
                                                                  const DDS_WriteParams_t *params) {                   \
        return DDS_UserTypeDataReader_add_to_remote_writer_queue((DDS_DataReader *)self, 2, NULL, guid, params);       \
    }                                                                                                                  \
    DDS_ReturnCode_t TReader##_is_data_consistent(TReader *self, DDS_Boolean *is_data_consistent, const T *sample,     \
                                                  const DDS_SampleInfo *sample_info) {                                 \
        (void)self;                                                                                                    \
        (void)sample;                                                                                                  \
        (void)sample_info;                                                                                             \
        if (is_data_consistent != NULL) *is_data_consistent = DDS_BOOLEAN_TRUE;                                        \
        return DDS_RETCODE_OK;                                                                                         \
    }

/* The typed writer TWriter over T. */
#define DDS_USER_TYPE_DEFINE_DATAWRITER(TWriter, T)                                                                    \
    TWriter *TWriter##_narrow(DDS_DataWriter *writer) {                                                                \
        return (TWriter *)DDS_UserTypeDataWriter_narrow(&T##_user_type, writer);                                       \
    }                                                                                                                  \
    DDS_DataWriter *TWriter##_as_datawriter(TWriter *writer) { return (DDS_DataWriter *)writer; }                      \
    T *TWriter##_create_data_w_params(TWriter *self, const DDS_TypeAllocationParams_t *params) {                       \
        if (self == NULL || params == NULL) return NULL;                                                               \
        return T##PluginSupport_create_data_w_params(params);                                                          \
    }                                                                                                                  \
    T *TWriter##_create_data(TWriter *self) { return self != NULL ? T##PluginSupport_create_data() : NULL; }           \
    DDS_Boolean TWriter##_delete_data_w_params(TWriter *self, T *sample, const DDS_TypeDeallocationParams_t *params) { \
        if (self == NULL || sample == NULL || params == NULL) return DDS_BOOLEAN_FALSE;                                \
        T##PluginSupport_destroy_data_w_params(sample, params);                                                        \
        return DDS_BOOLEAN_TRUE;                                                                                       \
    }                                                                                                                  \
    DDS_Boolean TWriter##_delete_data(TWriter *self, T *sample) {                                                      \
        if (self == NULL || sample == NULL) return DDS_BOOLEAN_FALSE;                                                  \
        T##PluginSupport_destroy_data(sample);                                                                         \
        return DDS_BOOLEAN_TRUE;                                                                                       \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_get_loan(TWriter *self, T **sample) {                                                   \
        (void)self;                                                                                                    \
        (void)sample;                                                                                                  \
        return DDS_UserTypeDataWriter_unsupported_loan(                                                                \
            "get_loan() only supported for topic-types with transfer mode shmem-ref");                                 \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_discard_loan(TWriter *self, T *sample) {                                                \
        (void)self;                                                                                                    \
        (void)sample;                                                                                                  \
        return DDS_UserTypeDataWriter_unsupported_loan(                                                                \
            "discard_loan() only supported for topic-types with transfer mode shmem-ref");                             \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_register_instance(TWriter *self, const T *data) {                                   \
        return DDS_UserTypeDataWriter_register_instance((DDS_DataWriter *)self, data, NULL, NULL);                     \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_register_instance_w_timestamp(TWriter *self, const T *data,                         \
                                                                 const DDS_Time_t *timestamp) {                        \
        return DDS_UserTypeDataWriter_register_instance((DDS_DataWriter *)self, data, timestamp, NULL);                \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_register_instance_w_params(TWriter *self, const T *data,                            \
                                                              DDS_WriteParams_t *params) {                             \
        return DDS_UserTypeDataWriter_register_instance((DDS_DataWriter *)self, data, NULL, params);                   \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance(TWriter *self, const T *data, const DDS_InstanceHandle_t *h) {      \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 2, data, h, NULL, NULL);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_timestamp(TWriter *self, const T *data,                           \
                                                               const DDS_InstanceHandle_t *h, const DDS_Time_t *t) {   \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 2, data, h, t, NULL);                             \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_params(TWriter *self, const T *data, DDS_WriteParams_t *p) {      \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 2, data, NULL, NULL, p);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write(TWriter *self, const T *data, const DDS_InstanceHandle_t *h) {                    \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 0, data, h, NULL, NULL);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write_w_timestamp(TWriter *self, const T *data, const DDS_InstanceHandle_t *h,          \
                                                 const DDS_Time_t *t) {                                                \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 0, data, h, t, NULL);                             \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_write_w_params(TWriter *self, const T *data, DDS_WriteParams_t *p) {                    \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 0, data, NULL, NULL, p);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose(TWriter *self, const T *data, const DDS_InstanceHandle_t *h) {                  \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 1, data, h, NULL, NULL);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose_w_timestamp(TWriter *self, const T *data, const DDS_InstanceHandle_t *h,        \
                                                   const DDS_Time_t *t) {                                              \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 1, data, h, t, NULL);                             \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_dispose_w_params(TWriter *self, const T *data, DDS_WriteParams_t *p) {                  \
        return DDS_UserTypeDataWriter_change((DDS_DataWriter *)self, 1, data, NULL, NULL, p);                          \
    }                                                                                                                  \
    DDS_ReturnCode_t TWriter##_get_key_value(TWriter *self, T *key_holder, const DDS_InstanceHandle_t *h) {            \
        return DDS_UserTypeDataWriter_get_key_value((DDS_DataWriter *)self, key_holder, h);                            \
    }                                                                                                                  \
    DDS_InstanceHandle_t TWriter##_lookup_instance(TWriter *self, const T *key_holder) {                               \
        return DDS_UserTypeDataWriter_lookup_instance((DDS_DataWriter *)self, key_holder);                             \
    }

/* Closes the linkage block for the prototypes above. The DEFINE macros are only text at this
   point, and their functions come into being where a source file expands them, so this block does
   not cover them: their linkage follows from the declarations in view there, which is one more
   reason to include the header with DDS_USER_TYPE_DECLARE first. */
DDS_C_END_DECLS

#endif
