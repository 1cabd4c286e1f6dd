// The DynamicData engine's operations: layout of type codes, the engine
// object, the interpreter callbacks, member plug-ins, addressing and
// binding, value accessors, copy and clearing.  The public handle
// (dds_c_dynamicdata.h) forwards here.
#ifndef DDS_C_DYNAMICDATA2_H
#define DDS_C_DYNAMICDATA2_H

#include "dynamicdata/dynamic_data_private.h"

extern "C" {

// ---- Layout of type codes ---------------------------------------------------
DDS_DLLEXPORT void DDS_TypeCode_generate_offsets(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
// With a void return, the exception code is the one result a caller can check here.
DDS_DLLEXPORT void DDS_TypeCode_delete_sample_access_information(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
// Takes the node as an argument of its own, in addition to the type code; otherwise it has the
// form of the function above.
DDS_DLLEXPORT void DDS_TypeCode_delete_sample_access_information_with_node(DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                                                           DDS_ExceptionCode_t *ex);
// The type code is const, so printing cannot alter the offsets through this pointer.
DDS_DLLEXPORT void DDS_TypeCode_print_offsets(const DDS_TypeCode *tc, DDS_Long depth, DDS_ExceptionCode_t *ex);
// Reports through its DDS_Long return value and has no exception code, unlike the offset functions
// around it. The programs are const here.
DDS_DLLEXPORT DDS_Long DDS_TypeCodeSupport2_initializeTypePlugin(DDS_TypeCode *tc,
                                                                 const struct ZUVXCdrInterpreterPrograms *programs);
// The WNode form adds the type code node as a separate argument between the type and the programs.
DDS_DLLEXPORT DDS_Long DDS_TypeCodeSupport2_initializeTypePluginWNode(
    DDS_TypeCode *tc, DDS_TypeCodeNode *node, const struct ZUVXCdrInterpreterPrograms *programs);
// Has exactly the parameters and return type of initializeTypePluginWNode, so the compiler will
// not notice if one is called in place of the other.
DDS_DLLEXPORT DDS_Long DDS_TypeCodeSupport2_initializeMemberTypePlugins(
    DDS_TypeCode *tc, DDS_TypeCodeNode *node, const struct ZUVXCdrInterpreterPrograms *programs);
// The size goes through a pointer to a 64-bit value, so keep it in a DDS_UnsignedLongLong; a
// narrower variable could not be passed. The exception code is the way to learn of a failure.
DDS_DLLEXPORT void DDS_TypeCodeSupport2_generateContainerOffsetsWNode(DDS_TypeCode *tc, DDS_UnsignedLongLong *size,
                                                                      DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex);
// Works on one member of the container, chosen by index, and takes the size through the same kind
// of pointer as the container function. That lets one size variable be carried from member to
// member.
DDS_DLLEXPORT void DDS_TypeCodeSupport2_generateMemberOffset(DDS_TypeCode *container, DDS_UnsignedLong index,
                                                             DDS_UnsignedLongLong *size, DDS_TypeCodeNode *node,
                                                             DDS_ExceptionCode_t *ex);
// Success or failure comes back as a plain boolean, with no exception code to give a reason.
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeSupport2_sampleAccessInfoNew(DDS_TypeCode *tc, DDS_UnsignedLong entries);
// byReference is a boolean and sits directly after the type, so name its meaning at the call site
// when passing a literal.
DDS_DLLEXPORT void DDS_TypeCodeSupport2_setSequenceTypeOffset(DDS_TypeCode *seq, DDS_Boolean byReference,
                                                              DDS_ExceptionCode_t *ex);
// The answer is the return value and errors travel through ex, so look at ex before relying on a
// false result.
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeSupport_isMemberRepresentationPointer(const DDS_TypeCode *container,
                                                                            DDS_UnsignedLong index,
                                                                            DDS_ExceptionCode_t *ex);
// Destination comes before source in both pairs of arguments. The pointers are untyped and the two
// kinds have the same type, so swapped arguments still compile; copying from a short to a long
// needs the long's kind first.
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeSupport2_copyPrimitive(void *dst, const void *src, DDS_TCKind dstKind,
                                                             DDS_TCKind srcKind);
// Takes the kind as an unsigned number instead of a DDS_TCKind, and returns text the caller may
// not modify.
DDS_DLLEXPORT const char *DDS_TypeCodeSupport2_stringifyTypeKind(DDS_UnsignedLong kind);
// Takes a whole type code, whereas stringifyTypeKind above needs just the kind.
DDS_DLLEXPORT const char *DDS_TypeCodeSupport2_get_type_name_for_logging(const DDS_TypeCode *tc);
// The question is put by kind alone, so the answer cannot depend on the members or the name of a
// particular type.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_isTopLevelType(DDS_UnsignedLong kind);

// The static sample-access records shared by every laid-out type.
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_string;
// These records are not const although they are shared, so a write to one would show up in all
// types that refer to it. Treat them as read-only once they are set up.
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_wstring;
// From here to the sequence-of-sequences record, one line declares two objects: the plain sequence
// and its optional counterpart. Choosing the wrong one still compiles, as both have the same
// structure type.
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq1Byte, DDS_g_to_dyndata_optSeq1Byte;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq2Bytes, DDS_g_to_dyndata_optSeq2Bytes;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq4Bytes, DDS_g_to_dyndata_optSeq4Bytes;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq8Bytes, DDS_g_to_dyndata_optSeq8Bytes;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seq16Bytes, DDS_g_to_dyndata_optSeq16Bytes;
// The element classes named here, fixed widths, N bytes, pointers and sequences, come back in the
// names of the setSequenceMemberElementCount callbacks below. A new class would have to be
// considered in both places.
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seqNBytes, DDS_g_to_dyndata_optSeqNBytes;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seqPointers, DDS_g_to_dyndata_optSeqPointers;
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_seqSequences, DDS_g_to_dyndata_optSeqSequences;
// The optional records exist for the widths 1, 2, 4, 8 and 16; there is no N-byte one in this
// group.
extern DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo DDS_g_to_dyndata_optional1Byte, DDS_g_to_dyndata_optional2Bytes,
    DDS_g_to_dyndata_optional4Bytes, DDS_g_to_dyndata_optional8Bytes, DDS_g_to_dyndata_optional16Bytes;

// ---- The engine object --------------------------------------------------------
DDS_DLLEXPORT struct DDS_DynamicData2 *DDS_DynamicData2_new(const DDS_TypeCode *type,
                                                            const DDS_DynamicDataProperty_t *property);
// Takes the original type, the optimized type and the programs from the caller, in addition to the
// type and property that DDS_DynamicData2_new accepts. C linkage rules out overloading, so
// variants like this one need a name of their own.
DDS_DLLEXPORT struct DDS_DynamicData2 *DDS_DynamicData2_newI(
    const DDS_TypeCode *type, const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
    const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs, const DDS_DynamicDataProperty_t *property);
// Works on an object whose storage the caller provides and returns a boolean, where the new
// functions return a pointer. The type comes in as type code factory data, not as a plain
// DDS_TypeCode.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_initialize(struct DDS_DynamicData2 *self,
                                                      const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                                      const DDS_DynamicDataProperty_t *property);
// The long form of initialize: besides the original type data it takes the plain type, the
// optimized type and the programs. The last three pointers before the property belong to one type
// and should come from the same source.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_initialize_ex(struct DDS_DynamicData2 *self, const DDS_TypeCode *type,
                                                         const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                                         const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
                                                         struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                                                         const DDS_DynamicDataProperty_t *property);
// Takes the object without freeing its storage being part of the contract; the heap counterpart is
// DDS_DynamicData2_delete. Nothing is returned, so a failure cannot be seen by the caller.
DDS_DLLEXPORT void DDS_DynamicData2_finalize(struct DDS_DynamicData2 *self);
// resetOnly separates a reset from a full finalization, a choice the short form above does not
// offer.
DDS_DLLEXPORT void DDS_DynamicData2_finalize_ex(struct DDS_DynamicData2 *self, DDS_Boolean resetOnly);
// Ends the life of an object obtained from a new function; an object in caller storage goes
// through finalize instead.
DDS_DLLEXPORT void DDS_DynamicData2_delete(struct DDS_DynamicData2 *self);
// Binding applies to an object that exists already, so its type can be given after creation. It
// returns a return code, unlike initialize with its boolean.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_bind_type(struct DDS_DynamicData2 *self, const DDS_TypeCode *type);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_unbind_type(struct DDS_DynamicData2 *self);
// Takes the same group of type data and programs as newI, plus a flag that says whether values are
// to be initialized. A caller that will fill in the values by other means can say so here.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_bind_typeI(struct DDS_DynamicData2 *self, const DDS_TypeCode *type,
                                                           const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                                           const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
                                                           struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                                                           DDS_Boolean initializeValues);
// The size is a signed DDS_Long, while set_cdr_buffer below takes an unsigned length. A size above
// 2147483647 therefore fits there but not here. preserveValues states whether the current values
// matter to the caller.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_buffer_ex(struct DDS_DynamicData2 *self, DDS_Octet *storage,
                                                              DDS_Long size, DDS_Boolean preserveValues);
// Same as the _ex form without the preserveValues choice, so use that form when the choice
// matters.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_buffer(struct DDS_DynamicData2 *self, DDS_Octet *storage,
                                                           DDS_Long size);
// The buffer is passed without const, so the signature does not promise that its bytes stay
// unchanged.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_cdr_buffer(struct DDS_DynamicData2 *self, char *buffer,
                                                               DDS_UnsignedLong length);
// The pointer is the return value and the length comes through the argument, so take both from the
// same call to keep them matched.
DDS_DLLEXPORT char *DDS_DynamicData2_get_cdr_buffer(struct DDS_DynamicData2 *self, DDS_UnsignedLong *length);
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData2_get_buffer_size(struct DDS_DynamicData2 *self);
// Has no size parameter: the amount has to follow from the object itself, and success is told by
// the return code.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_ensure_buffer_size(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_compact(struct DDS_DynamicData2 *self);
// The result is const, so a caller may read the type but not change it through this pointer.
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData2_get_type(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_TCKind DDS_DynamicData2_get_type_kind(struct DDS_DynamicData2 *self);
// Separate from get_type_kind, because a union has a kind of its own besides the kind of its
// discriminator.
DDS_DLLEXPORT DDS_TCKind DDS_DynamicData2_get_discriminator_type_kind(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_is_cdr(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_is_valid(struct DDS_DynamicData2 *self);
// One call gives two results: the type data as the return value and the programs through the
// pointer to a pointer. withOffsets sits between the type and the level.
DDS_DLLEXPORT struct DDS_TypeCodeFactoryTypeCodeData *DDS_DynamicData2_assert_typecode(
    struct DDS_TypeCodeFactoryTypeCodeProgramsData **programs, const DDS_TypeCode *type, DDS_Boolean withOffsets,
    DDS_Long level);
// The input is const and the result is not, which marks the result as a separate type code that
// the caller may change and must destroy.
DDS_DLLEXPORT DDS_TypeCode *DDS_DynamicData2_createTypeCodeWithOffsets(const DDS_TypeCode *type, DDS_Long level);
DDS_DLLEXPORT DDS_TypeCode *DDS_DynamicData2_createTypeCodeWithoutOffsets(const DDS_TypeCode *type, DDS_Long level);
// Takes a non-const pointer, so a const type used as input to the two create functions cannot be
// passed here by accident.
DDS_DLLEXPORT void DDS_DynamicData2_destroyTypeCode(DDS_TypeCode *type);
// The caller supplies the operation as text, which lets one check serve several operations.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_verify_propertiesI(const DDS_DynamicDataProperty_t *property,
                                                              const char *operation);
// First of two conversion steps: the public property becomes a manager property. The output comes
// first in the argument list.
DDS_DLLEXPORT void DDS_DynamicData2_getManagerProperty(struct DDS_DynamicData2ManagerProperty *out,
                                                       const DDS_DynamicDataProperty_t *property);
// Second step: takes the manager property filled in by getManagerProperty, together with the
// optimized type, and produces the property for inline memory. The first step has to run before
// it.
DDS_DLLEXPORT void DDS_DynamicData2_managerPropertyToInlineMemoryProperty(
    struct REDAInlineMemoryProperty *out, const struct DDS_DynamicData2ManagerProperty *managerProperty,
    const DDS_TypeCode *optimizedType);
// initializeValues separates making room for the members from giving them values. Failure is a
// false return, not a return code.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_allocateMembers(struct DDS_DynamicData2 *self, DDS_Boolean initializeValues);
// Counterpart of allocateMembers in form: it also works on the whole object and returns a boolean
// that the caller should check.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_finalizeValues(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT void DDS_DynamicData2_makePermanent(struct DDS_DynamicData2 *self);
// unbindFirst and freeName are neighbouring booleans, so swapping them compiles without a warning.
// The operation text is passed as in verify_propertiesI.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clearCache(struct DDS_DynamicData2 *self, DDS_Boolean unbindFirst,
                                                           DDS_Boolean freeName, const char *operation);

// ---- Interpreter callbacks and sequence members -------------------------------
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getStringValuePointer(
    struct ZUVXCdrMemberValue *result, void *sample, uint32_t *length, uint32_t offset, void *unused,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, ZUVBoolean allocate, void *memoryContext);
// Shares its parameter list with the string, optional and sequence getters, so the four fit one
// function pointer type. A change to one signature has to be made in the others as well.
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getWstringValuePointer(
    struct ZUVXCdrMemberValue *result, void *sample, uint32_t *length, uint32_t offset, void *unused,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, ZUVBoolean allocate, void *memoryContext);
// allocate tells the getter whether it may create the value, which matters for an optional member
// that has none yet.
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getOptionalMemberValuePointer(
    struct ZUVXCdrMemberValue *result, void *sample, uint32_t *length, uint32_t offset, void *unused,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, ZUVBoolean allocate, void *memoryContext);
// The member is addressed by the sample pointer and a byte offset; the length is passed separately
// through a pointer.
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getSequenceMemberValuePointer(
    struct ZUVXCdrMemberValue *result, void *sample, uint32_t *length, uint32_t offset, void *unused,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, ZUVBoolean allocate, void *memoryContext);
// Declares one length-setting callback under the given name, so the shared parameter list is
// written just once. The three unnamed booleans are there to keep the signature the callers
// expect. The macro ends without a semicolon, so a use has to add its own.
#define DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(NAME)                                                                     \
    DDS_DLLEXPORT struct ZUVXCdrMemberValue NAME(struct ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, \
                                                 uint32_t count, uint32_t offset, const DDS_TypeCode *tc,              \
                                                 const ZUVXCdrMemberInfo *info, ZUVBoolean, ZUVBoolean, ZUVBoolean,    \
                                                 void *memoryContext)
// Expands to a full exported declaration. The ten uses in this group differ in the function name
// and nothing else.
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setStringLength);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setWstringLength);
// The element width is part of the name from here on, as the shared signature has no parameter for
// it.
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCount1Byte);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCount2Bytes);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCount4Bytes);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCount8Bytes);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCount16Bytes);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCountPointers);
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCountSequences);
// N stands for no fixed number in the name, and the signature has no size argument either, so the
// width has to be derived from the type or member information passed in.
DDS_DYNAMIC_DATA2_DECLARE_SET_LENGTH(DDS_DynamicData2Interpreter_setSequenceMemberElementCountNBytes);
// Not declared with the macro because its signature differs: the three unnamed booleans are gone
// and elementSize is added at the end. For elements of four bytes a caller passes 4 there. It
// therefore cannot be installed where the width-specific callbacks are expected.
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_DynamicData2Interpreter_setSequenceMemberElementCount(
    struct ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count, uint32_t offset,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, void *memoryContext, DDS_UnsignedLong elementSize);
// Locates the member by sample and offset, like the getters, and returns a boolean. release is a
// choice of the caller and has to be passed on unchanged by code that forwards the call.
DDS_DLLEXPORT ZUVBoolean DDS_DynamicData2Interpreter_finalizeMember(void *sample, uint32_t offset,
                                                                    const ZUVXCdrMemberInfo *info, ZUVBoolean release,
                                                                    void *memoryContext);
// Same signature as finalizeMember, so it can be installed in the same place; the compiler will
// not tell the two apart.
DDS_DLLEXPORT ZUVBoolean DDS_DynamicData2Interpreter_finalizeSequence(void *sample, uint32_t offset,
                                                                      const ZUVXCdrMemberInfo *info, ZUVBoolean release,
                                                                      void *memoryContext);
// Works on a sample and its type with no offset, unlike the finalizers. The discriminator pair is
// part of the signature even for types that are not unions.
DDS_DLLEXPORT ZUVBoolean DDS_DynamicData2Interpreter_initializeMember(void *sample, const DDS_TypeCode *tc,
                                                                      const struct ZUVXCdrUnionDiscriminatorPair *disc,
                                                                      void *memoryContext, void *pluginData);
// Same signature as initializeMember, so the right function has to be chosen by the kind of the
// type, not by the compiler.
DDS_DLLEXPORT ZUVBoolean DDS_DynamicData2Interpreter_initializeUnion(void *sample, const DDS_TypeCode *tc,
                                                                     const struct ZUVXCdrUnionDiscriminatorPair *disc,
                                                                     void *memoryContext, void *pluginData);

// The three readers take a const sequence member, so they can be used from code that may not
// modify it.
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData2SequenceMember_getLength(const struct DDS_DynamicData2SequenceMember *s);
DDS_DLLEXPORT DDS_UnsignedLong
DDS_DynamicData2SequenceMember_getMaximum(const struct DDS_DynamicData2SequenceMember *s);
DDS_DLLEXPORT DDS_UnsignedLong
DDS_DynamicData2SequenceMember_getMemberSize(const struct DDS_DynamicData2SequenceMember *s);
// The three writers return nothing and take no memory manager, so none of them can report that
// memory ran out. Growing a sequence is the task of ensureLength, which takes the manager and
// returns a code.
DDS_DLLEXPORT void DDS_DynamicData2SequenceMember_setLength(struct DDS_DynamicData2SequenceMember *s,
                                                            DDS_UnsignedLong length);
DDS_DLLEXPORT void DDS_DynamicData2SequenceMember_setMaximum(struct DDS_DynamicData2SequenceMember *s,
                                                             DDS_UnsignedLong maximum);
// Length, maximum and member size are all DDS_UnsignedLong, so a value passed to the wrong setter
// still compiles.
DDS_DLLEXPORT void DDS_DynamicData2SequenceMember_setMemberSize(struct DDS_DynamicData2SequenceMember *s,
                                                                DDS_UnsignedLong size);
// The manager has to be supplied to find the buffer, so pass the one that currently holds the
// sequence. The returned pointer is untyped; the element size tells how far apart the elements
// are.
DDS_DLLEXPORT void *DDS_DynamicData2SequenceMember_getBuffer(const struct DDS_DynamicData2SequenceMember *s,
                                                             struct REDAInlineMemory *manager);
// The manager is passed as a pointer to a pointer, so the call can hand back a different one.
// Afterwards, read the caller's manager variable again and fetch the buffer anew instead of using
// pointers taken earlier. length and maximum are neighbours of the same type, in that order.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2SequenceMember_ensureLength(
    struct DDS_DynamicData2SequenceMember *s, const DDS_TypeCode *seqType,
    const struct ZUVXCdrInterpreterPrograms *initializationProgram, struct REDAInlineMemory **manager,
    DDS_UnsignedLong length, DDS_UnsignedLong maximum, DDS_Boolean initialize);
// The request is const, so it describes the transfer and is not where results are stored directly.
// The sequence member is writable here, unlike in the get function.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2SequenceMember_set(struct DDS_DynamicData2SequenceMember *s,
                                                             struct DDS_DynamicData2 *object,
                                                             const struct DDS_DynamicData2MemberAccess *request);
// Mirrors the set function but with a const sequence member. A value can reach the caller just
// through what the request points to, as the return value is a boolean.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2SequenceMember_get(const struct DDS_DynamicData2SequenceMember *s,
                                                             struct DDS_DynamicData2 *object,
                                                             const struct DDS_DynamicData2MemberAccess *request);
// Returns the address of an element instead of copying it, so growing or replacing the sequence's
// storage can make the pointer stale.
DDS_DLLEXPORT void *DDS_DynamicData2SequenceMember_getReference(const struct DDS_DynamicData2SequenceMember *s,
                                                                struct DDS_DynamicData2 *object,
                                                                DDS_UnsignedLong index);

// ---- Member plug-ins and their common path --------------------------------------
DDS_DLLEXPORT void DDS_DynamicData2NoTypePlugin_initialize(struct DDS_DynamicData2MemberPlugin *table);
// Fills a table supplied by the caller. The kind is an extra argument that the no-type version
// does not have, and it lets one initializer serve more than one kind.
DDS_DLLEXPORT void DDS_DynamicData2StructPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table,
                                                           DDS_UnsignedLong kind);
// Shares its signature with the struct, sequence and union initializers, so a wrong pairing of
// kind and initializer is not caught at compile time.
DDS_DLLEXPORT void DDS_DynamicData2ArrayPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table,
                                                          DDS_UnsignedLong kind);
DDS_DLLEXPORT void DDS_DynamicData2SequencePlugin_initialize(struct DDS_DynamicData2MemberPlugin *table,
                                                             DDS_UnsignedLong kind);
DDS_DLLEXPORT void DDS_DynamicData2UnionPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table,
                                                          DDS_UnsignedLong kind);
// The access is const and the location is writable, so the request goes in and the place found
// comes out. As slot is untyped, isReference has to tell how it is to be read, and a wrong flag
// would make the same address mean something else.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_locateMemberCommon(struct DDS_DynamicData2 *self,
                                                                   struct DDS_DynamicData2MemberLocation *location,
                                                                   const struct DDS_DynamicData2MemberAccess *access,
                                                                   void *slot, DDS_Boolean isReference,
                                                                   const struct DDS_DynamicData2LocateFlags *flags);
// The selector says which member is meant and the access carries the rest of the request. required
// and loan are neighbouring booleans, so check their order at a call. requestedKind is what the
// caller asks for, which need not be the kind of the member.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveCommon(const DDS_DynamicData2Selector *selector,
                                                                   struct DDS_DynamicData2 *self,
                                                                   struct DDS_DynamicData2MemberAccess *access,
                                                                   DDS_TCKind requestedKind, DDS_Boolean required,
                                                                   DDS_Boolean loan, const char *operation);
// Has no kind, required or loan argument, so what the setter needs to know about the value has to
// be in the access before the call.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveCommon(const DDS_DynamicData2Selector *selector,
                                                                   struct DDS_DynamicData2 *self,
                                                                   struct DDS_DynamicData2MemberAccess *access,
                                                                   const char *operation);
// The information structure is supplied by the caller and is writable; rely on its contents only
// if the return code is OK.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_getMemberElementInfo(struct DDS_DynamicData2 *self,
                                                                     struct DDS_DynamicData2MemberInfo *info);
// Takes name, id and kind directly and answers with a boolean, without a reason for a false
// result. valueOut is untyped, so its storage has to match the kind.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2StructPlugin_getInPlace(struct DDS_DynamicData2 *self, void *valueOut,
                                                                  const char *name, DDS_DynamicDataMemberId id,
                                                                  DDS_TCKind kind);
// runningCount is passed by pointer, so the count carries over from one call to the next. The
// caller has to give it a starting value before the first call.
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData2StructPlugin_getMemberTypeI(const DDS_TypeCode *tc,
                                                                              DDS_UnsignedLong id,
                                                                              DDS_UnsignedLong *runningCount);
// Delivers the discriminator through value and its place through location, leaving the return
// value free for the error code.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2UnionPlugin_getCurrentDiscValue(
    struct DDS_DynamicData2 *self, DDS_Long *value, struct DDS_DynamicData2MemberLocation *location);
// Works on the union type alone, without an object, so the answer cannot depend on current data.
// The index comes back through a pointer, separately from the return code.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2UnionPlugin_findMemberIndex(const DDS_TypeCode *unionType,
                                                                           DDS_Long *index, const char *name,
                                                                           DDS_Long value);

// Takes a number of elements, not of bytes.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_reserveSequenceElements(struct DDS_DynamicData2 *self,
                                                                        DDS_UnsignedLong count);

// ---- Addressing, binding, member information ---------------------------------------
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_initialize_plugin(struct DDS_DynamicData2 *self, const DDS_TypeCode *type);
// Delivers three results that belong together: the object reached, the remaining text and the
// member id. The lookup has to continue in the returned member, as the rest of the path means
// nothing to self once a step has been taken.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_resolveComplexPath(struct DDS_DynamicData2 *self,
                                                                   struct DDS_DynamicData2 **member, const char **rest,
                                                                   DDS_DynamicDataMemberId *id, const char *path);
// value is a pointer to a pointer, so this form hands back an object, while the public form below
// takes one that the caller provides. allowUnset exists here alone, so code that has to accept an
// unset member must use this form.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_bind_complex_memberI(struct DDS_DynamicData2 *self,
                                                                     struct DDS_DynamicData2 **value, const char *name,
                                                                     DDS_DynamicDataMemberId id,
                                                                     DDS_Boolean allowUnset);
// The output comes before the name and id, as in the other getters of this header.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_bind_complex_member(struct DDS_DynamicData2 *self,
                                                                    struct DDS_DynamicData2 *value_out,
                                                                    const char *name, DDS_DynamicDataMemberId id);
// Takes the owner and the bound object but no name or id, so the member has to be known from the
// binding itself.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_unbind_complex_member(struct DDS_DynamicData2 *self,
                                                                      struct DDS_DynamicData2 *value);
// Same parameters as bind_complex_member, so one can replace the other without a compiler message,
// though a get and a binding are different operations.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_complex_member(struct DDS_DynamicData2 *self,
                                                                   struct DDS_DynamicData2 *value_out, const char *name,
                                                                   DDS_DynamicDataMemberId id);
// Here the value comes last, after name and id, the reverse of the get order.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_complex_member(struct DDS_DynamicData2 *self, const char *name,
                                                                   DDS_DynamicDataMemberId id,
                                                                   struct DDS_DynamicData2 *value);
// Returns nothing, so the caller cannot learn from the call whether the structure was filled in.
DDS_DLLEXPORT void DDS_DynamicData2_get_info(struct DDS_DynamicData2 *self, DDS_DynamicDataInfo *info_out);
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData2_get_member_count(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_member_exists(struct DDS_DynamicData2 *self, const char *name,
                                                         DDS_DynamicDataMemberId id);
// Asks about the type, while member_exists asks about the object. The signatures are identical, so
// pick by meaning: an optional member can be part of the type without being present in the data.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_member_exists_in_type(struct DDS_DynamicData2 *self, const char *name,
                                                                 DDS_DynamicDataMemberId id);
// Finds the member by name or id; the by_index form below takes a position instead.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_member_info(struct DDS_DynamicData2 *self,
                                                                DDS_DynamicDataMemberInfo *info, const char *name,
                                                                DDS_DynamicDataMemberId id);
// A position is not a member id, although both are numbers; do not pass one for the other.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_member_info_by_index(struct DDS_DynamicData2 *self,
                                                                         DDS_DynamicDataMemberInfo *info,
                                                                         DDS_UnsignedLong index);
// The type is handed back as a const pointer, so the caller may not modify it or pass it to
// destroyTypeCode.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_member_type(struct DDS_DynamicData2 *self,
                                                                const DDS_TypeCode **type_out, const char *name,
                                                                DDS_DynamicDataMemberId id);
// The return code and the answer are separate: read is_key_out just after the call has returned
// OK.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_is_member_key(struct DDS_DynamicData2 *self, DDS_Boolean *is_key_out,
                                                              const char *name, DDS_DynamicDataMemberId id);
// Gives the size of a collection member through length, with failures reported separately, so a
// length of zero can be told from an error.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_collection_size(struct DDS_DynamicData2 *self,
                                                                    DDS_UnsignedLong *length, const char *name,
                                                                    DDS_DynamicDataMemberId id);
// The setting is made on one object, so code that receives a DynamicData2 from elsewhere cannot
// assume which base its indexes use.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_one_based_indexing(struct DDS_DynamicData2 *self, DDS_Boolean enable);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_string_encoding_kind(struct DDS_DynamicData2 *self,
                                                                         DDS_Long *kind_out);
// The flag is phrased negatively: true asks for the type code without offsets.
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData2_get_typecode_for_test(struct DDS_DynamicData2 *self,
                                                                         DDS_Boolean withoutOffsets);
DDS_DLLEXPORT const struct ZUVXCdrInterpreterPrograms *DDS_DynamicData2_get_programs_for_test(
    struct DDS_DynamicData2 *self);

// ---- Value accessors -----------------------------------------------------------------
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_getPrimitive(struct DDS_DynamicData2 *self, void *valueOut,
                                                             const char *name, DDS_DynamicDataMemberId id,
                                                             DDS_TCKind kind, DDS_Boolean signedTwin, DDS_Boolean loan,
                                                             const char *operation);
// value is untyped, so kind alone tells how many bytes are read. The variable behind the pointer
// must have the width of that kind, since the compiler cannot check it.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_setPrimitive(struct DDS_DynamicData2 *self, const char *name,
                                                             DDS_DynamicDataMemberId id, const void *value,
                                                             DDS_TCKind kind, DDS_Boolean signedTwin,
                                                             const char *operation);
// length is a pointer here and a plain number in the setter below. The array is untyped, so the
// number counts something whose width follows from kind.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveArray(struct DDS_DynamicData2 *self, void *array,
                                                                  DDS_UnsignedLong *length, const char *name,
                                                                  DDS_DynamicDataMemberId id, DDS_TCKind kind,
                                                                  DDS_Boolean signedTwin, const char *operation);
// The array comes before the length here, while the typed set functions declared below take the
// length first. A wrapper has to swap the two when it forwards.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveArray(struct DDS_DynamicData2 *self, const char *name,
                                                                  DDS_DynamicDataMemberId id, const void *array,
                                                                  DDS_UnsignedLong length, DDS_TCKind kind,
                                                                  DDS_Boolean signedTwin, const char *operation);
// The sequence is described by an access structure that the caller prepares. lookUp and signedTwin
// are neighbouring booleans, so take care with literals.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveSeq(struct DDS_DynamicData2 *self,
                                                                struct DDS_DynamicData2MemberAccess *access,
                                                                const char *name, DDS_DynamicDataMemberId id,
                                                                DDS_TCKind kind, DDS_Boolean lookUp,
                                                                DDS_Boolean signedTwin, const char *operation);
// Takes a plain buffer and its length instead of a sequence structure, so a typed wrapper has to
// take both out of its sequence first.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveSeq(struct DDS_DynamicData2 *self, const char *name,
                                                                DDS_DynamicDataMemberId id, const void *buffer,
                                                                DDS_UnsignedLong length, DDS_TCKind kind,
                                                                DDS_Boolean signedTwin, const char *operation);
// Declares six functions for one value kind: get and set for a single value, an array and a
// sequence. With a NAME of foo it produces DDS_DynamicData2_get_foo, set_foo, get_foo_array,
// set_foo_array, get_foo_seq and set_foo_seq. KIND is not used in a declaration, but it has to
// stay a parameter because the list macro passes four arguments. Getters take the output before
// name and id, setters take the value after them.
#define DDS_DYNAMIC_DATA2_DECLARE_ACCESSORS(NAME, T, SEQ, KIND)                                                       \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME(struct DDS_DynamicData2 *self, T *value_out,           \
                                                               const char *name, DDS_DynamicDataMemberId id);         \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME(struct DDS_DynamicData2 *self, const char *name,       \
                                                               DDS_DynamicDataMemberId id, T value);                  \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_array(struct DDS_DynamicData2 *self, T *array,       \
                                                                       DDS_UnsignedLong *length, const char *name,    \
                                                                       DDS_DynamicDataMemberId id);                   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_array(struct DDS_DynamicData2 *self,                 \
                                                                       const char *name, DDS_DynamicDataMemberId id,  \
                                                                       DDS_UnsignedLong length, const T *array);      \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_seq(struct DDS_DynamicData2 *self, SEQ *seq,         \
                                                                     const char *name, DDS_DynamicDataMemberId id);   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_seq(struct DDS_DynamicData2 *self, const char *name, \
                                                                     DDS_DynamicDataMemberId id, const SEQ *seq);
// No semicolon follows, because the macro body ends its own declarations with one. The list macro
// decides which kinds get the six functions.
DDS_DYNAMIC_DATA2_VALUE_KINDS(DDS_DYNAMIC_DATA2_DECLARE_ACCESSORS)

#define DDS_DYNAMIC_DATA2_DECLARE_JAVA_ACCESSORS(NAME, T, SEQ, KIND)                                                   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_java(struct DDS_DynamicData2 *self, T *value_out,     \
                                                                      const char *name, DDS_DynamicDataMemberId id);   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_java(struct DDS_DynamicData2 *self, const char *name, \
                                                                      DDS_DynamicDataMemberId id, T value);            \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_array_java(                                           \
        struct DDS_DynamicData2 *self, T *array, DDS_UnsignedLong *length, const char *name,                           \
        DDS_DynamicDataMemberId id);                                                                                   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_array_java(                                           \
        struct DDS_DynamicData2 *self, const char *name, DDS_DynamicDataMemberId id, DDS_UnsignedLong length,          \
        const T *array);                                                                                               \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_seq_java(                                             \
        struct DDS_DynamicData2 *self, SEQ *seq, const char *name, DDS_DynamicDataMemberId id);                        \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_seq_java(                                             \
        struct DDS_DynamicData2 *self, const char *name, DDS_DynamicDataMemberId id, const SEQ *seq);
DDS_DYNAMIC_DATA2_JAVA_KINDS(DDS_DYNAMIC_DATA2_DECLARE_JAVA_ACCESSORS)
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_wchar_array_java(struct DDS_DynamicData2 *self, DDS_Wchar *array,
                                                                     DDS_UnsignedLong *length, const char *name,
                                                                     DDS_DynamicDataMemberId id);
// There is no output parameter and no member name, so the return code is the whole result.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_serialized_member(struct DDS_DynamicData2 *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_loan_serialized_bufferI(struct DDS_DynamicData2 *self);
// The count comes back directly, without a return code, and gives the range for the index of
// get_member_representation_info.
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData2_get_member_representation_count(struct DDS_DynamicData2 *self,
                                                                                const char *name,
                                                                                DDS_DynamicDataMemberId id);
// Needs the member by name or id and, in addition, the index of one of its representations, which
// comes last.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_member_representation_info(struct DDS_DynamicData2 *self,
                                                                               DDS_DynamicDataMemberInfo *info,
                                                                               const char *name,
                                                                               DDS_DynamicDataMemberId id,
                                                                               DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_is_native_format(struct DDS_DynamicData2 *self);

// Answers yes or no without changing the member information, which is const. The collection and
// the kind are both numbers that describe the request, not the member.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_checkMemberTypeToGet(const struct DDS_DynamicData2MemberInfo *info,
                                                                DDS_UnsignedLong collection, DDS_TCKind kind,
                                                                DDS_Boolean signedTwin);
// Has the same signature as the check for getting, so calling the wrong one compiles. Keep the two
// apart, since a type acceptable for reading need not be acceptable for writing.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_checkMemberTypeToSet(const struct DDS_DynamicData2MemberInfo *info,
                                                                DDS_UnsignedLong collection, DDS_TCKind kind,
                                                                DDS_Boolean signedTwin);
// Everything the check uses has to be in the access, as neither the object nor the length is
// passed.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_checkBounds(const struct DDS_DynamicData2MemberAccess *access);
// One routine covers four cases: get or loan, chosen by loan, and string or wide string, chosen by
// kind. value is a void ** because char and DDS_Wchar buffers go through the same parameter, so
// the caller casts and must keep the kind in line with its real type.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_or_loan_string_or_wstringI(
    struct DDS_DynamicData2 *self, void **value, DDS_UnsignedLong *size, const char *name, DDS_DynamicDataMemberId id,
    DDS_TCKind kind, DDS_Boolean loan, const char *operation);
// There is no length argument, so the end of the text has to be found from its terminator.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_string(struct DDS_DynamicData2 *self, const char *name,
                                                           DDS_DynamicDataMemberId id, const char *value);
// The wide form also has no length, so the array must end with a zero DDS_Wchar, not just a zero
// byte.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_wstring(struct DDS_DynamicData2 *self, const char *name,
                                                            DDS_DynamicDataMemberId id, const DDS_Wchar *value);
// The value is a DDS_Long whatever the discriminator's own kind is, so callers convert
// enumeration, boolean or character labels first.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_set_discriminator(struct DDS_DynamicData2 *self, DDS_Long value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_discriminator(struct DDS_DynamicData2 *self, DDS_Long *value_out);
// Describes the discriminator with the same structure that get_member_info fills in for a member.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_discriminator_info(struct DDS_DynamicData2 *self,
                                                                       DDS_DynamicDataMemberInfo *info);

// ---- Copy and clearing ------------------------------------------------------------------
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_copy(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clear_all_members(struct DDS_DynamicData2 *self);
// Same signature as clear_all_members, so the choice between them rests on the name alone; use
// this one when key values have to survive.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clear_nonkey_members(struct DDS_DynamicData2 *self);
// Finds the member by name and id. clear_optional_member takes the same arguments, so the compiler
// does not separate the two.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clear_member(struct DDS_DynamicData2 *self, const char *name,
                                                             DDS_DynamicDataMemberId id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clear_optional_member(struct DDS_DynamicData2 *self, const char *name,
                                                                      DDS_DynamicDataMemberId id);
// Takes a prepared access instead of a name and an id. The access is not const, so do not assume
// that it is unchanged after the call.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_clear_memberI(struct DDS_DynamicData2 *self,
                                                              struct DDS_DynamicData2MemberAccess *access);

}  // extern "C"

#endif
