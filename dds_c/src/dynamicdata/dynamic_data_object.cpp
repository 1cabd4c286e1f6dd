// The engine object: construction from a type and a property, the shared
// type codes and programs it binds (cached by the type-code factory),
// binding and unbinding a type, finalization and deletion, and the
// permanence of member views.
#include "dynamicdata/dynamic_data2.h"
#include "qolvcore/osapi.h"

#include <cstring>

namespace {

const char *const METHOD_NEW = "DDS_DynamicData2_newI";
const char *const METHOD_INITIALIZE = "DDS_DynamicData2_initialize_ex";
const char *const METHOD_FINALIZE = "DDS_DynamicData2_finalize_ex";
const char *const METHOD_BIND_TYPE = "DDS_DynamicData2_bind_typeI";
// Also used by the type code creators and by assertPrograms, because they work on behalf of
// DDS_DynamicData2_assert_typecode.
const char *const METHOD_ASSERT = "DDS_DynamicData2_assert_typecode";
const char *const METHOD_ALLOCATE = "DDS_DynamicData2_allocateMembers";

// An entry with a null type code stands for no type; clearTypes copies it into both type fields.
const DDS_TypeCodeFactoryTypeCodeData kNoType{};

// A sample keeps its own copy of the shared entry's identity; the entry's
// reference count belongs to the factory (changed under its lock by other
// threads) and is not copied.
DDS_TypeCodeFactoryTypeCodeData typeEntryView(const DDS_TypeCodeFactoryTypeCodeData &entry) {
    DDS_TypeCodeFactoryTypeCodeData view{};
    // Only the pointer is copied. The type code still belongs to the shared entry, so a sample
    // must not destroy it through its view.
    view.typeCode = entry.typeCode;
    std::memcpy(view.key, entry.key, sizeof(view.key));
    view.keyLength = entry.keyLength;
    view.keyFlags = entry.keyFlags;
    view.category = entry.category;
    view.optimizationLevel = entry.optimizationLevel;
    view.destroyFunction = entry.destroyFunction;
    return view;
}

// Puts the object back into the untyped state. Programs, both types and the plug-in change
// together, because a plug-in for one type would misread a sample laid out for another. The sample
// and the memory manager are not touched.
void clearTypes(DDS_DynamicData2 *self) {
    self->_programs = nullptr;
    self->_optimizedType = kNoType;
    self->_originalType = kNoType;
    DDS_DynamicData2NoTypePlugin_initialize(&self->_memberPlugin);
}

// The programs every DynamicData type uses: every option, alignment 8,
// unbounded sizes left unbounded.
ZUVXCdrInterpreterProgramsGenerationProperty programProperty() {
    ZUVXCdrInterpreterProgramsGenerationProperty p{};
    for (uint8_t &flag : p.flags) flag = 1;
    p.reserved1[0] = 1;
    p.maxAlignment = 8;
    p.unboundedSize = 0x7fffffffu;
    return p;
}

// Finds or generates the programs for a shared type entry. DDS_DynamicData2_assert_typecode calls
// it with the factory locked, which keeps other threads from picking the entry up half prepared.
DDS_TypeCodeFactoryTypeCodeProgramsData *assertPrograms(DDS_TypeCodeFactory *factory,
                                                        DDS_TypeCodeFactoryTypeCodeData *entry, bool created) {
    ZUVXCdrInterpreterProgramsGenerationProperty property = programProperty();
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs = DDS_TypeCodeFactory_assert_programs_in_global_list(
        factory, entry->typeCode, &property, ZUV_XCDR_PROGRAM_KIND_ALL);
    if (programs == nullptr) {
        DDDLog_exception(METHOD_ASSERT, ZUV_LOG_ASSERT_FAILURE_s, "programs");
        return nullptr;
    }
    // The type plug-in is attached once, by the call that created the entry. An entry that already
    // existed went through this step when it was made.
    if (created && DDS_TypeCodeSupport2_initializeTypePlugin(entry->typeCode, &programs->programs) != 0) {
        DDDLog_exception(METHOD_ASSERT, DDS_LOG_INITIALIZE_FAILURE_s, "typecode type plugin");
        // Takes back what was asserted above. The caller sees the null result and removes the type
        // entry as well.
        DDS_TypeCodeFactory_remove_programs_from_global_list(factory, programs);
        return nullptr;
    }
    return programs;
}

// Gives up the object's memory, and with it the values stored there. The CDR flag is read here, so
// the caller must not clear _flags before this call.
void releaseManager(DDS_DynamicData2 *self) {
    REDAInlineMemory *m = self->_memoryManager;
    // The field is cleared before anything is released, so the object does not keep a pointer to a
    // manager that is gone.
    self->_memoryManager = nullptr;
    if (m == nullptr) return;
    // A manager placed in the caller's storage must not be deleted, since its block was not
    // allocated by the object. It is finalized at most, and in CDR format not even that.
    if (REDAInlineMemory_isInCallerStorage(m)) {
        if (!ddd::hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT)) REDAInlineMemory_finalize(m);
        return;
    }
    REDAInlineMemory_reset(m);
    (void)REDAInlineMemory_delete(m);
}

bool isUnionObject(const DDS_DynamicData2 *self) { return self->_memberPlugin.kind == DDS_TK_UNION; }

}  // namespace

namespace ddd {

const ZUVXCdrAllocationOptions kInitializeOptions{1, 0, 1};

// The result is always true, so a caller can log and refuse in one expression.
bool logCdrRefusal(const char *method) {
    DDDLog_exceptionTemplate(method, ZUV_LOG_PRECONDITION_TEMPLATE, "%s", DDS_DYNAMIC_DATA2_CDR_FORMAT_MESSAGE);
    return true;
}

// Run by operations that need the object free of bound members. Every failure is reported as
// PRECONDITION_NOT_MET, whatever clearing the cache returned.
DDS_ReturnCode_t prepareForChange(DDS_DynamicData2 *self, const char *method) {
    if (DDS_DynamicData2_clearCache(self, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, method) != DDS_RETCODE_OK) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Tested after the cache has been cleared, because the cached view is a bound member too. If
    // the flag is still set, the caller bound a member and has to unbind it first.
    if (hasFlag(self, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd, "self", int(self->_boundMemberId));
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

}  // namespace ddd

extern "C" {

// Hands the clone to its caller, which owns it. DDS_DynamicData2_assert_typecode passes this
// function to the factory as the way to create an entry.
DDS_TypeCode *DDS_DynamicData2_createTypeCodeWithoutOffsets(const DDS_TypeCode *type, DDS_Long level) {
    DDS_TypeCode *clone = DDS_TypeCodeFactory_create_tc(type, level);
    if (clone == nullptr) DDDLog_exception(METHOD_ASSERT, DDS_LOG_CREATE_FAILURE_s, "typecode");
    return clone;
}

DDS_TypeCode *DDS_DynamicData2_createTypeCodeWithOffsets(const DDS_TypeCode *type, DDS_Long level) {
    DDS_TypeCode *clone = DDS_DynamicData2_createTypeCodeWithoutOffsets(type, level);
    if (clone == nullptr) return nullptr;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_generate_offsets(clone, &ex);
    // The exception code is how a failure to generate offsets shows itself. The clone is destroyed
    // then, so a type without its offsets is not handed out.
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDS_DynamicData2_destroyTypeCode(clone);
        DDDLog_exception(METHOD_ASSERT, DDS_LOG_CREATE_FAILURE_s, "typecode");
        return nullptr;
    }
    return clone;
}

void DDS_DynamicData2_destroyTypeCode(DDS_TypeCode *type) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The sample access information hangs on the type code, so it has to go first. If that fails
    // it is only logged, and the type code is destroyed all the same.
    DDS_TypeCode_delete_sample_access_information(type, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception("DDS_DynamicData2_destroyTypeCode", DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds, int(ex),
                         "DDS_TypeCode_delete_sample_access_information");
    }
    DDS_TypeCodeFactory_destroy_tc(type);
}

// Returns the shared factory entry for a type, creating it when there is none. Programs are
// produced only for a type with offsets; otherwise *programs stays null.
struct DDS_TypeCodeFactoryTypeCodeData *DDS_DynamicData2_assert_typecode(
    struct DDS_TypeCodeFactoryTypeCodeProgramsData **programs, const DDS_TypeCode *type, DDS_Boolean withOffsets,
    DDS_Long level) {
    *programs = nullptr;
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (factory == nullptr) {
        DDDLog_exception(METHOD_ASSERT, ZUV_LOG_ASSERT_FAILURE_s, "TypeCode in global list");
        return nullptr;
    }
    // The plug-ins are attached before anyone else can bind the new entry.
    DDS_TypeCodeFactory_lock(factory);
    // Tells whether the entry was already there. It decides below whether the type plug-in still
    // has to be attached.
    DDS_Boolean existed = DDS_BOOLEAN_FALSE;
    DDS_TypeCodeFactoryTypeCodeData *entry = DDS_TypeCodeFactory_assert_tc_in_global_list(
        factory, &existed, DDS_TYPECODE_CACHE_CATEGORY_DYNAMIC_DATA, level, nullptr, type,
        withOffsets ? DDS_DynamicData2_createTypeCodeWithOffsets : DDS_DynamicData2_createTypeCodeWithoutOffsets,
        DDS_DynamicData2_destroyTypeCode);
    if (entry == nullptr) {
        DDDLog_exception(METHOD_ASSERT, ZUV_LOG_ASSERT_FAILURE_s, "TypeCode in global list");
    } else if (withOffsets) {
        *programs = assertPrograms(factory, entry, existed == DDS_BOOLEAN_FALSE);
        if (*programs == nullptr) {
            // An entry without programs would be no use to the next caller, so the assertion is
            // undone before the lock is released.
            DDS_TypeCodeFactory_remove_tc_from_global_list(factory, entry);
            entry = nullptr;
        }
    }
    // Each path taken after the lock ends here. A return added in between would leave the factory
    // locked.
    DDS_TypeCodeFactory_unlock(factory);
    return entry;
}

// Reserves the sample for the bound type and, if asked, fills in the default values. The types and
// programs must be set before this call, because both the size and the initialization come from
// them.
DDS_Boolean DDS_DynamicData2_allocateMembers(struct DDS_DynamicData2 *self, DDS_Boolean initializeValues) {
    // The manager is created at the first need and kept. When a new type is bound,
    // DDS_DynamicData2_bind_type has emptied the existing manager and it is used again here.
    if (self->_memoryManager == nullptr) {
        REDAInlineMemoryProperty p;
        DDS_DynamicData2_managerPropertyToInlineMemoryProperty(&p, &self->_managerProperty, ddd::optimizedType(self));
        self->_memoryManager = REDAInlineMemory_newWithProperty(&p);
        if (self->_memoryManager == nullptr) {
            DDDLog_exception(METHOD_ALLOCATE, DDS_LOG_CREATE_FAILURE_s, "DynamicData memory manager");
            return DDS_BOOLEAN_FALSE;
        }
    }
    // The size is that of the optimized type, since the sample is laid out according to it and not
    // according to the original.
    DDS_UnsignedLong size = ddd::valueSizeOf(ddd::optimizedType(self));
    void *sample = REDAInlineMemory_reserveBufferI(self->_memoryManager, size, 1);
    if (sample == nullptr) {
        DDDLog_exception(METHOD_ALLOCATE, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds, int(size), "values");
        return DDS_BOOLEAN_FALSE;
    }
    self->_sample = sample;
    if (!initializeValues) return DDS_BOOLEAN_TRUE;
    // The interpreter gets the address of the manager field, so buffers for the default values
    // come from this object's own memory.
    ddd::InterpreterCall call(&self->_memoryManager);
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, ddd::programsOf(self), &ddd::kInitializeOptions,
                                                               -1, -1, &call.params)) {
        DDDLog_exception("DDS_DynamicData2_initializeValues", DDS_LOG_INITIALIZE_FAILURE_s, "default values");
        DDDLog_exception(METHOD_ALLOCATE, DDS_LOG_INITIALIZE_FAILURE_s, "values");
        // A sample that was only partly initialized is given back and forgotten, so later calls
        // find no sample instead of a broken one. The manager remains for the next attempt.
        REDAInlineMemBuffer_release(sample);
        self->_sample = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Runs the type's finalization over the sample. An object without a sample counts as a failure,
// and _sample stays set afterwards, so the caller decides what happens to the memory.
DDS_Boolean DDS_DynamicData2_finalizeValues(struct DDS_DynamicData2 *self) {
    ddd::InterpreterCall call(&self->_memoryManager);
    if (self->_sample == nullptr ||
        !ZUVXCdrSampleInterpreter_finalizeSample(self->_sample, ddd::programsOf(self), &call.params)) {
        DDDLog_exception("DDS_DynamicData2_finalizeValues", DDS_LOG_FINALIZE_FAILURE_s, "values");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Binds a type in one of three ways: from ready-made entries, from a bare type code that the
// factory has to process, or not at all. Any earlier type is cleared first, so a failure leaves
// the object untyped.
DDS_ReturnCode_t DDS_DynamicData2_bind_typeI(struct DDS_DynamicData2 *self, const DDS_TypeCode *type,
                                             const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                             const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
                                             struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                                             DDS_Boolean initializeValues) {
    if (self == nullptr) {
        DDDLog_exception(METHOD_BIND_TYPE, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, METHOD_BIND_TYPE)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    clearTypes(self);
    // The original entry wins over the bare type code when both are given. If neither gives a
    // type, the object stays untyped and the call still succeeds.
    const DDS_TypeCode *bound = originalType != nullptr ? originalType->typeCode : type;
    if (bound == nullptr) return DDS_RETCODE_OK;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!DDS_DynamicData2_initialize_plugin(self, bound)) {
        DDDLog_exception(METHOD_BIND_TYPE, DDS_LOG_INITIALIZE_FAILURE_s, "plugin");
        rc = DDS_RETCODE_ERROR;
    } else if (optimizedType != nullptr && optimizedType->typeCode != nullptr) {
        // The caller has already been through the factory, so the entries are taken over as they
        // are. The programs must belong to the optimized type, because nothing checks that here.
        self->_optimizedType = typeEntryView(*optimizedType);
        // Without a separate original entry the optimized one serves as both.
        self->_originalType = typeEntryView(originalType != nullptr ? *originalType : *optimizedType);
        self->_programs = programs;
    } else {
        // Asserts the version with offsets, and with it the programs.
        DDS_TypeCodeFactoryTypeCodeData *optimized = DDS_DynamicData2_assert_typecode(&programs, bound, 1, 2);
        DDS_TypeCodeFactoryTypeCodeData *original = optimized;
        // If the optimized type still equals the bound one, a single shared entry serves both
        // purposes. Otherwise a second entry is asserted without offsets, so that users see the
        // type they passed in and not the optimized form.
        if (optimized != nullptr && !DDS_TypeCode_equal(bound, optimized->typeCode, nullptr)) {
            // Receives no programs, since they are made only for types with offsets. The separate
            // variable keeps the second call from overwriting the programs obtained above.
            DDS_TypeCodeFactoryTypeCodeProgramsData *none = nullptr;
            original =
                DDS_DynamicData2_assert_typecode(&none, bound, 0, ZUVCdrTypeCode_hasCdrRepresentation(bound) ? 1 : 0);
        }
        if (optimized == nullptr || original == nullptr) {
            DDDLog_exception(METHOD_BIND_TYPE, DDS_LOG_INITIALIZE_FAILURE_s,
                             optimized == nullptr ? "optimized type" : "original type");
            rc = DDS_RETCODE_ERROR;
        } else {
            self->_optimizedType = typeEntryView(*optimized);
            self->_originalType = typeEntryView(*original);
            self->_programs = programs;
        }
    }
    // Comes after both branches because the size of the sample is taken from the optimized type
    // they have just set.
    if (rc == DDS_RETCODE_OK && !DDS_DynamicData2_allocateMembers(self, initializeValues)) {
        DDDLog_exception(METHOD_BIND_TYPE, ZUV_LOG_ANY_FAILURE_s, "Cannot allocate space for members");
        rc = DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // Covers every failure above, including one after the types were stored, so a non-OK result
    // never leaves a type on an object without a sample.
    if (rc != DDS_RETCODE_OK) clearTypes(self);
    return rc;
}

// Sets up raw memory as an object. A null property has to be ruled out by the caller, as both
// DDS_DynamicData2_initialize and DDS_DynamicData2_newI do.
DDS_Boolean DDS_DynamicData2_initialize_ex(struct DDS_DynamicData2 *self, const DDS_TypeCode *type,
                                           const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                           const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
                                           struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                                           const DDS_DynamicDataProperty_t *property) {
    // Overwrites the object without releasing anything, so an object in use must be finalized
    // first. From here on all pointers are null, which lets the failure paths below call
    // DDS_DynamicData2_finalize at any stage.
    std::memset(static_cast<void *>(self), 0, sizeof(*self));
    // Default settings that hold until the property has been verified; the property's values
    // replace them afterwards.
    self->_managerProperty = DDS_DynamicData2ManagerProperty{0, -1, 50};
    self->_stringEncodingKind = 1;
    clearTypes(self);
    if (!DDS_DynamicData2_verify_propertiesI(property, METHOD_INITIALIZE)) {
        DDS_DynamicData2_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    DDS_DynamicData2_getManagerProperty(&self->_managerProperty, property);
    self->_stringEncodingKind = property->string_encoding_kind;
    if (DDS_DynamicData2_bind_typeI(self, type, originalType, optimizedType, programs, DDS_BOOLEAN_TRUE) !=
        DDS_RETCODE_OK) {
        DDS_DynamicData2_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    // Set after binding, so the flag plays no part while the default values are written.
    if (property->one_based_indexing) self->_flags |= DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING;
    // A top-level object has no parent to be attached to, so it counts as permanent from the start
    // and DDS_DynamicData2_makePermanent returns at once for it.
    self->_flags |= DDS_DYNAMIC_DATA2_PERMANENT;
    return DDS_BOOLEAN_TRUE;
}

// Initializes an object whose structure the caller provides. Only the original entry is passed on,
// so the optimized type and the programs are looked up while binding.
DDS_Boolean DDS_DynamicData2_initialize(struct DDS_DynamicData2 *self,
                                        const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                        const DDS_DynamicDataProperty_t *property) {
    if (self == nullptr || property == nullptr) {
        DDDLog_exception("DDS_DynamicData2_initialize", DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_DynamicData2_initialize_ex(self, nullptr, originalType, nullptr, nullptr, property);
}

// Allocates the structure and initializes it. The result is released with DDS_DynamicData2_delete,
// which finalizes the object and frees the structure.
struct DDS_DynamicData2 *DDS_DynamicData2_newI(const DDS_TypeCode *type,
                                               const struct DDS_TypeCodeFactoryTypeCodeData *originalType,
                                               const struct DDS_TypeCodeFactoryTypeCodeData *optimizedType,
                                               struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                                               const DDS_DynamicDataProperty_t *property) {
    if (property == nullptr) {
        DDDLog_exception(METHOD_NEW, DDS_LOG_BAD_PARAMETER_s, "property");
        return nullptr;
    }
    DDS_DynamicData2 *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof(DDS_DynamicData2), -1, 0, 0,
                                               METHOD_NEW, ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_DynamicData2")) {
        DDDLog_exception(METHOD_NEW, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, int(sizeof(DDS_DynamicData2)));
        return nullptr;
    }
    if (!DDS_DynamicData2_initialize_ex(self, type, originalType, optimizedType, programs, property)) {
        DDDLog_exception(METHOD_NEW, DDS_LOG_INITIALIZE_FAILURE_s, "DDS_DynamicData2");
        // A failed initialization has already finalized the object, so only the structure itself
        // is left to free.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

struct DDS_DynamicData2 *DDS_DynamicData2_new(const DDS_TypeCode *type, const DDS_DynamicDataProperty_t *property) {
    if (property == nullptr) {
        DDDLog_exception("DDS_DynamicData2_new", DDS_LOG_BAD_PARAMETER_s, "property");
        return nullptr;
    }
    return DDS_DynamicData2_newI(type, nullptr, nullptr, nullptr, property);
}

// Takes the object down from the outside in: the cached view, the tie to a parent, the types, then
// the memory. It returns nothing, so a refusal shows only in the log and leaves the memory in
// place.
void DDS_DynamicData2_finalize_ex(struct DDS_DynamicData2 *self, DDS_Boolean resetOnly) {
    if (self == nullptr) return;
    if (DDS_DynamicData2_clearCache(self, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, METHOD_FINALIZE) != DDS_RETCODE_OK)
        return;
    // A bound member is a view into this object's memory, which must not be released while the
    // view is in use.
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) {
        DDDLog_exception(METHOD_FINALIZE, DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd, "self",
                         int(self->_boundMemberId));
        return;
    }
    // The object is itself a view, so the parent has to be told before the view disappears. The
    // caller gets a warning because unbinding was its task.
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_warn(METHOD_FINALIZE, DDS_LOG_DYNAMICDATA2_AUTO_UNBIND);
        if (DDS_DynamicData2_unbind_complex_member(self->_parent, self) != DDS_RETCODE_OK) {
            DDDLog_exception(METHOD_FINALIZE, DDS_LOG_DYNAMICDATA2_UNBIND_COMPLEX_MEMBER);
            return;
        }
    }
    clearTypes(self);
    if (resetOnly) {
        // A reset empties the manager but keeps it, so the object can be bound again without
        // creating a new one.
        REDAInlineMemory_reset(self->_memoryManager);
        // Only the user buffer flag survives, because it describes the memory that was kept; the
        // other flags described the old contents.
        self->_flags &= DDS_DYNAMIC_DATA2_USER_BUFFER;
    } else {
        releaseManager(self);
        // Cleared after releaseManager, which still needs the CDR flag to decide how the memory is
        // given up.
        self->_flags = 0;
    }
    // The sample lay in the memory that has just been reset or released, so its address is no
    // longer valid in either case.
    self->_sample = nullptr;
}

void DDS_DynamicData2_finalize(struct DDS_DynamicData2 *self) { DDS_DynamicData2_finalize_ex(self, DDS_BOOLEAN_FALSE); }

void DDS_DynamicData2_delete(struct DDS_DynamicData2 *self) {
    if (self == nullptr) return;
    // DDS_DynamicData2_finalize tests the same two conditions but cannot report a refusal. Without
    // the tests here the structure would be freed although finalize had kept the object for a
    // member still bound to it.
    if (DDS_DynamicData2_clearCache(self, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, "DDS_DynamicData2_delete") !=
        DDS_RETCODE_OK) {
        return;
    }
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) {
        DDDLog_exception("DDS_DynamicData2_delete", DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd, "self",
                         int(self->_boundMemberId));
        return;
    }
    DDS_DynamicData2_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

// Makes a view's value a lasting part of its parent, and does the same for each parent above it.
// DDS_DynamicData2_setPrimitiveCommon calls it after a successful write.
void DDS_DynamicData2_makePermanent(struct DDS_DynamicData2 *self) {
    if (self == nullptr || ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT)) return;
    DDS_DynamicData2 *parent = self->_parent;
    if (parent != nullptr) {
        // A view can stand for an element beyond the current end of a sequence. The length is
        // raised just far enough to take it in: with length 2 and bound member id 5 it becomes 5.
        // A sequence that already reaches that far is not shortened.
        if (parent->_memberPlugin.kind == DDS_TK_SEQUENCE && parent->_sample != nullptr &&
            DDS_DynamicData2SequenceMember_getLength(ddd::sequenceRecordOf(parent)) < parent->_boundMemberId) {
            DDS_DynamicData2SequenceMember_setLength(ddd::sequenceRecordOf(parent), parent->_boundMemberId);
        } else if (parent->_boundMemberSlot != nullptr) {
            // The parent's slot may still be empty because the reference was held back when the
            // member was reserved. Storing it now makes the member exist in the parent.
            ddd::store(parent->_boundMemberSlot,
                       REDAInlineMemory_getReferenceFromBuffer(self->_memoryManager, self->_sample));
        }
        // The parent may be a view that is not permanent yet. The walk upwards stops at the first
        // object with the flag, and a top-level object gets it at initialization.
        DDS_DynamicData2_makePermanent(parent);
    }
    self->_flags |= DDS_DYNAMIC_DATA2_PERMANENT;
}

// Removes the view that path lookups leave behind. With unbindFirst unset the caller must already
// have unbound it; with freeName unset the caller keeps the ownership of the name.
DDS_ReturnCode_t DDS_DynamicData2_clearCache(struct DDS_DynamicData2 *self, DDS_Boolean unbindFirst,
                                             DDS_Boolean freeName, const char *operation) {
    DDS_DynamicData2 *cache = self->_cachedMember;
    // Having no cached view is the normal case and counts as success, so callers need not check
    // beforehand.
    if (cache == nullptr) return DDS_RETCODE_OK;
    if (unbindFirst) {
        DDS_ReturnCode_t rc = DDS_DynamicData2_unbind_complex_member(self, cache);
        // On failure the cache is left in place, so the view is not deleted while it is still tied
        // to this object.
        if (rc != DDS_RETCODE_OK) {
            DDDLog_exception(operation, DDS_LOG_DYNAMICDATA2_UNBINDING_CACHED_MEMBER_FAILED);
            return rc;
        }
    }
    // The object forgets the view before it is deleted. The view's own cached member is cleared
    // within that delete, so a whole chain of nested views is taken down.
    self->_cachedMember = nullptr;
    DDS_DynamicData2_delete(cache);
    if (freeName) DDS_String_free(self->_cachedMemberName);
    self->_cachedMemberName = nullptr;
    self->_cachedMemberId = 0;
    return DDS_RETCODE_OK;
}

// Gives an existing object a new type; its old values are lost. The type must not be null here,
// and DDS_DynamicData2_unbind_type is the way to remove one.
DDS_ReturnCode_t DDS_DynamicData2_bind_type(struct DDS_DynamicData2 *self, const DDS_TypeCode *type) {
    const char *method = "DDS_DynamicData2_bind_type";
    if (self == nullptr || type == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "type");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A bound object is a view of its parent's member, so its type is settled by the parent and
    // cannot be changed on its own.
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_IS_BOUND_s, "self");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    // The old values were laid out for the previous type, so all of the memory is emptied. The
    // sample pointer is cleared with it, because it pointed into that memory.
    REDAInlineMemory_reset(self->_memoryManager);
    self->_sample = nullptr;
    return DDS_DynamicData2_bind_typeI(self, type, nullptr, nullptr, nullptr, DDS_BOOLEAN_TRUE);
}

// Removes only the type information. The memory manager and its contents stay until another type
// is bound or the object is finalized.
DDS_ReturnCode_t DDS_DynamicData2_unbind_type(struct DDS_DynamicData2 *self) {
    const char *method = "DDS_DynamicData2_unbind_type";
    if (self == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_IS_BOUND_s, "self");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    clearTypes(self);
    return DDS_RETCODE_OK;
}

// Returns the original type, not the optimized one. Null means either a null object or an object
// without a type.
const DDS_TypeCode *DDS_DynamicData2_get_type(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_type", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return ddd::originalType(self);
}

DDS_TCKind DDS_DynamicData2_get_type_kind(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_type_kind", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_TK_NULL;
    }
    // An object without a type has a null type code, which must not be handed to maskedKind, so it
    // answers DDS_TK_NULL directly.
    return ddd::originalType(self) != nullptr ? ddd::maskedKind(ddd::originalType(self)) : DDS_TK_NULL;
}

DDS_TCKind DDS_DynamicData2_get_discriminator_type_kind(struct DDS_DynamicData2 *self) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A null object, an object that is not a union and a failed query all end up as a null type,
    // so one check below covers the three.
    const DDS_TypeCode *disc = self != nullptr && isUnionObject(self)
                                   ? DDS_TypeCode_discriminator_type(ddd::optimizedType(self), &ex)
                                   : nullptr;
    if (disc == nullptr) {
        DDDLog_exceptionTemplate("DDS_DynamicData2_get_discriminator_type_kind", ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "union discriminator type");
        return DDS_TK_NULL;
    }
    return ddd::resolvedKind(disc);
}

// A null object also answers false, so only the log separates it from an object that is not in CDR
// format.
DDS_Boolean DDS_DynamicData2_is_cdr(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_is_cdr", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    return ddd::hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Answers true for any argument, null included, without looking at the object.
DDS_Boolean DDS_DynamicData2_is_valid(struct DDS_DynamicData2 *) { return DDS_BOOLEAN_TRUE; }

}  // extern "C"
