// Releasing, deleting, copying, cloning (plain and optimized) and moving
// type codes.
//
// A type may refer to itself through its members (a struct holding a
// sequence of itself), so every walk carries the chain of frames on its
// current path (struct ZUVCdrTypeCodeVisitNode: parent, the type code of
// the step, the result made for it) and stops where it meets one of them
// again: a copy then refers back to the copy of that enclosing type, and a
// release does not enter it a second time.
#include <vector>

#include "typecode/typecode_private.h"

// Holds two ways of copying a type code and the one release routine they share. copyTc duplicates
// a plain record and refuses streams, which streamClone copies separately; optimizedClone reads
// its source through accessors and builds new records, with an index where the kind has members
// and with aliases resolved on request. Ownership forms a tree: a record owns what it refers to,
// except shared built-ins and references back to a type on its own path. releaseRecord depends on
// both exceptions, so a failed copy must be released along the chain of copies, not along the
// chain of sources. The exported functions mainly check arguments, pick the kind of copy and
// report the exception code.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

// On a match `result` receives the copy recorded in that frame. Frames made by a release or by
// `retarget` carry no copy, so those walks ask only whether the type was met.
bool visited(const DDS_TypeCodeNode *node, const DDS_TypeCode *tc, void **result = nullptr) {
    return ZUVCdrTypeCode_isResourceVisited(node, tc, result) != 0;
}

// A chain whose frames are the results (copies) of `parent`'s frames: the
// path a release of a half-made copy must respect.
struct ResultChain {
    // Innermost frame first. The frames point into this vector, so it must not grow once they are
    // linked.
    std::vector<DDS_TypeCodeNode> frames;
    explicit ResultChain(const DDS_TypeCodeNode *parent) {
        for (const DDS_TypeCodeNode *n = parent; n != nullptr; n = n->parent) {
            // Frames without a result have no copy that could be referred to, so they are left out
            // and the chain closes over the gap.
            if (n->result != nullptr)
                frames.push_back(DDS_TypeCodeNode{nullptr, static_cast<DDS_TypeCode *>(n->result), nullptr});
        }
        // The links are set only after all frames are in place, since adding a frame may move the
        // earlier ones. With three frames, 0 gets 1 as parent and 1 gets 2, while 2 keeps null and
        // ends the chain.
        for (size_t k = 0; k + 1 < frames.size(); ++k) frames[k].parent = &frames[k + 1];
    }
    DDS_TypeCodeNode *top() { return frames.empty() ? nullptr : &frames[0]; }
};

// Releases everything the record owns, and the record too when `freeRecord` is set. Built-ins are
// not tested for here: deleteReference and the public delete do that first, and
// DDS_TypeCodeFactory_delete_builtin_tcI relies on its absence. Two sibling references to one
// non-shared record would release it twice, so each copy must own its own.
void releaseRecord(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node, bool freeRecord) {
    if (tc == nullptr || visited(node, tc)) return;
    // A stream has no fields to release one by one, so this test must come before the first field
    // access. Without `freeRecord` a stream is left untouched.
    if (isStream(tc)) {
        if (freeRecord) ZUVCdrTypeCodeStream_delete(tc);
        return;
    }
    // This frame is what stops a recursive type: a member that leads back to `tc` finds it on the
    // chain and returns at once, so the record is not freed while its members are still being
    // walked.
    DDS_TypeCodeNode me{node, tc, nullptr};
    strFree(tc->name);
    // The owned pointers are cleared as they are released, because with `freeRecord` false the
    // record lives on in the caller's hands and must not point at freed memory.
    tc->name = nullptr;
    deleteReference(factory, tc->content_type, &me);
    tc->content_type = nullptr;
    if (tc->dimensions != nullptr) ZUVOsapiHeap_freeArray(tc->dimensions);
    tc->dimensions = nullptr;
    ZUVXCdrTypeCodeAnnotations_finalize(&tc->annotations);
    if (tc->members != nullptr) {
        // Each member is released with this record's frame as parent. The array goes only
        // afterwards, since the members are stored in it.
        for (DDS_UnsignedLong i = 0; i < tc->member_count; ++i) finalizeMember(factory, &tc->members[i], &me);
        ZUVOsapiHeap_freeArray(tc->members);
    }
    tc->members = nullptr;
    tc->member_count = 0;
    void **slot = ZUVCdrTypeCode_get_index_reference(tc);
    // Records created without an index have no slot, so the slot itself may be null.
    if (slot != nullptr) {
        DDS_TypeCodeIndex_delete(static_cast<DDS_TypeCodeIndex *>(*slot));
        *slot = nullptr;
    }
    if (freeRecord) ZUVOsapiHeap_freeStructure(tc);
}

// Releases a half-made copy whose back-references point at itself or at
// the copies of the enclosing frames (`parent` and up).
void discardCopy(DDS_TypeCodeFactory *factory, DDS_TypeCode *copy, const DDS_TypeCodeNode *parent, bool freeRecord) {
    // The source chain would not do: it holds the original types, while the references in the
    // half-made copy point at copies. Releasing without the converted chain would free an
    // enclosing copy that is still being built and that its own caller releases later.
    ResultChain chain(parent);
    releaseRecord(factory, copy, chain.top(), freeRecord);
}

// Gives a record of the plain size, with no room for an index. Its contents are for the caller to
// fill; copyTc overwrites the whole record first.
DDS_TypeCode *allocPlain(const char *method, DDS_ExceptionCode_t *ex) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, sizeof(DDS_TypeCode), -1, 0, 0, method,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_TypeCode")) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating type code");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return nullptr;
    }
    return static_cast<DDS_TypeCode *>(block);
}

// Fills `dst`, whose storage belongs to the caller and is not freed here even on failure. The
// contents of `dst` are overwritten without being released, so it must own nothing on entry.
bool copyTc(DDS_TypeCodeFactory *factory, DDS_TypeCode *dst, const DDS_TypeCode *src, DDS_TypeCodeNode *parent,
            DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_copy_tcI";
    if (isStream(src)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "bad type code");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TCKind kind = DDS_TypeCode_kind(src, &local);
    if (local != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "typecode kind");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    // The plain record only: an index (in the larger record) is not read.
    *dst = *src;
    dst->kind = static_cast<DDS_UnsignedLong>(kind);
    // The assignment above also copied the source's pointers. They are cleared before anything can
    // fail, since a release of `dst` would otherwise free memory that still belongs to `src`.
    dst->name = nullptr;
    dst->content_type = nullptr;
    dst->dimensions = nullptr;
    dst->members = nullptr;
    dst->member_count = 0;
    dst->is_copyable = 1;
    dst->sample_access_info = nullptr;
    dst->type_plugin = nullptr;
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&dst->annotations);
    DDS_ExceptionCode_t flagsEx = DDS_TypeCode_copyAnnotationFlags(dst, src);
    if (flagsEx != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "type code annotation flags");
        setEx(ex, flagsEx);
        return false;
    }

    // Recording `dst` as the result for `src` closes recursive types: when a member below refers
    // to `src` again, copyReference finds this frame and returns `dst` instead of copying without
    // end.
    DDS_TypeCodeNode me{parent, src, dst};
    bool ok = true;
    if (src->name != nullptr) {
        dst->name = strDup(src->name);
        if (dst->name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating name");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        }
    }
    if (ok && src->content_type != nullptr) {
        // The reference comes back shared, as an enclosing copy or as a new copy. Null can only
        // mean failure here, because a null source was ruled out by the condition.
        dst->content_type = copyReference(factory, src->content_type, &me, ex);
        if (dst->content_type == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "cloning type code");
            ok = false;
        }
    }
    // A one-dimensional array can keep its size in `length`, which the record assignment has
    // already copied. Only a separate dimension list needs memory: for 2 by 3, two 32-bit values,
    // so 8 bytes.
    if (ok && src->dimensions != nullptr && src->dimension_count > 0) {
        if (!ZUVOsapiHeap_allocateArray(&dst->dimensions, src->dimension_count, uint32_t)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating dimensions");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        } else {
            std::memcpy(dst->dimensions, src->dimensions, src->dimension_count * sizeof(uint32_t));
        }
    }
    if (ok && src->members != nullptr && src->member_count > 0) {
        void *block = nullptr;
        // A null block makes this a fresh allocation. It goes through the internal call so that
        // the block is labelled as an array of members, matching the array release in
        // releaseRecord.
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, src->member_count * sizeof(DDS_TypeCodeMember), -1, 0, 0,
                                                   method, ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_TypeCode_Member")) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating members");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        } else {
            dst->members = static_cast<DDS_TypeCodeMember *>(block);
            for (DDS_UnsignedLong i = 0; ok && i < src->member_count; ++i) {
                DDS_TypeCodeFactory_initialize_memberI(&dst->members[i]);
                ok = copyMember(factory, &dst->members[i], &src->members[i], &me, ex);
                // The count rises only after a member is complete, so after a failure at member 2
                // the release below visits members 0 and 1 only. cloneMembers does it the other
                // way round and counts a member before filling it.
                if (ok) dst->member_count = i + 1;
            }
        }
    }
    if (ok && !ZUVXCdrTypeCodeAnnotations_copy(&dst->annotations, &src->annotations)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "typecode annotations");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        ok = false;
    }
    // Contents only: cloneAllocating frees the record it allocated, and a record passed to
    // DDS_TypeCodeFactory_copy_tcI remains the caller's.
    if (!ok) discardCopy(factory, dst, parent, false);
    return ok;
}

DDS_TypeCode *streamClone(const DDS_TypeCode *src, const char *method, DDS_ExceptionCode_t *ex) {
    int32_t length = ZUVCdrTypeCode_get_stream_length(src);
    // A length of 5 or less is refused and 6 is the smallest that passes. The test comes before
    // the allocation, so a stream that is too short costs nothing.
    if (length <= 5) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "bad type code");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return nullptr;
    }
    // The size comes from the copy length, not from the length tested above; clone_tc_no_mem
    // measures a caller's buffer by the same value.
    DDS_TypeCode *copy = ZUVCdrTypeCodeStream_new(ZUVCdrTypeCodeStream_get_copy_length(src));
    if (copy == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating type code");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return nullptr;
    }
    if (!ZUVCdrTypeCodeStream_copy(copy, src)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "copying stream");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        // The copy is not yet known to anyone else, so it must be deleted here with the stream
        // release, not with the one for ordinary records.
        ZUVCdrTypeCodeStream_delete(copy);
        return nullptr;
    }
    return copy;
}

// Re-points references equal to `from` (back-references of a recursive
// type) at `to`, below `tc`.
void retarget(DDS_TypeCode *tc, const DDS_TypeCode *from, DDS_TypeCode *to, DDS_TypeCodeNode *node) {
    // Streams and built-ins are not entered: a stream has no pointers to follow, and a built-in is
    // shared and must not be changed. The chain ends the walk on recursive types nested below.
    if (tc == nullptr || isStream(tc) || isBuiltin(tc) || visited(node, tc)) return;
    DDS_TypeCodeNode me{node, tc, nullptr};
    auto fix = [&](DDS_TypeCode *&ref) {
        // A reference that matches is replaced and not followed, because `to` is where the walk
        // started. Any other reference is searched in turn.
        if (ref == from) {
            ref = to;
        } else {
            retarget(ref, from, to, &me);
        }
    };
    fix(tc->content_type);
    for (DDS_UnsignedLong i = 0; tc->members != nullptr && i < tc->member_count; ++i) {
        DDS_TypeCodeMember &m = tc->members[i];
        DDS_TypeCode *before = m.type;
        fix(m.type);
        for (DDS_UnsignedLong j = 0; m.representations != nullptr && j < m.representation_count; ++j) {
            // A representation may share its pointer with the member, as cloneMembers arranges for
            // the first one. It then simply follows the member's new value, which also avoids
            // walking the same type twice.
            if (m.representations[j].type == before) {
                m.representations[j].type = m.type;
            } else {
                fix(m.representations[j].type);
            }
        }
    }
}

bool needsIndex(DDS_UnsignedLong kind) { return isMemberBearing(kind); }

DDS_TypeCode *optimizedClone(DDS_TypeCodeFactory *factory, const DDS_TypeCode *src, bool resolve,
                             DDS_TypeCodeNode *parent, DDS_ExceptionCode_t *ex);

// A referenced type of an optimized clone: shared when a universal
// reference, else cloned within the walk.
DDS_TypeCode *optimizedReference(DDS_TypeCodeFactory *factory, DDS_TypeCode *ref, bool resolve, DDS_TypeCodeNode *me,
                                 DDS_ExceptionCode_t *ex) {
    // Shared references are returned as they are and not owned by the clone. A new clone belongs
    // to the record that receives it, and a back-reference gives the enclosing clone.
    if (DDS_TypeCodeFactory_isTypeCodeUniversalReference(ref)) return ref;
    return optimizedClone(factory, ref, resolve, me, ex);
}

// Fills the members of `clone` from `src`, read through accessors only. `ex` must not be null,
// because its value is read after each accessor. On failure nothing is undone here: what was made
// so far hangs on `clone`, and the caller releases it from there.
bool cloneMembers(DDS_TypeCodeFactory *factory, DDS_TypeCode *clone, const DDS_TypeCode *src, DDS_UnsignedLong kind,
                  bool resolve, DDS_TypeCodeNode *me, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_clone_tc_optimizedI";
    DDS_UnsignedLong n = DDS_TypeCode_member_count(src, ex);
    if (*ex != DDS_EXCEPTION_CODE_OK) return false;
    // A type without members is valid and keeps a null member array with a count of 0.
    if (n == 0) return true;
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, n * sizeof(DDS_TypeCodeMember), -1, 0, 0, method,
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_TypeCode_Member")) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating members");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return false;
    }
    clone->members = static_cast<DDS_TypeCodeMember *>(block);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        DDS_TypeCodeMember &m = clone->members[i];
        // The block is not assumed to hold usable members. Each one is initialized before it is
        // counted, so a release after a failure in this round finds defined fields.
        DDS_TypeCodeFactory_initialize_memberI(&m);
        clone->member_count = i + 1;  // released with the clone from now on
        const char *name = nullptr;
        if (!ZUVCdrTypeCode_get_member_nameFunc(src, i, &name) || name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "members");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
            return false;
        }
        m.name = strDup(name);
        if (m.name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member name");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return false;
        }
        // An enumerator has an ordinal and nothing else to copy but its name and annotations;
        // type, id, flags and representations apply to the other kinds.
        if (kind == DDS_TK_ENUM) {
            m.ordinal = DDS_TypeCode_member_ordinal(src, i, ex);
            if (*ex != DDS_EXCEPTION_CODE_OK) return false;
        } else {
            if (kind == DDS_TK_UNION) {
                DDS_UnsignedLong labels = DDS_TypeCode_member_label_count(src, i, ex);
                if (*ex != DDS_EXCEPTION_CODE_OK) return false;
                // Two or more labels get an array, while a single one is stored in the member
                // itself. With 3 labels `labels` holds all three and `label` is not set; with 1
                // label `label` holds it and `labels` is not allocated.
                if (labels >= 2) {
                    if (!ZUVOsapiHeap_allocateArray(&m.labels, labels, int32_t)) {
                        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member labels");
                        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
                        return false;
                    }
                }
                // Set only after the array exists, so that a failed allocation does not leave a
                // count without labels behind it.
                m.label_count = labels;
                for (DDS_UnsignedLong j = 0; j < labels; ++j) {
                    DDS_Long label = DDS_TypeCode_member_label(src, i, j, ex);
                    if (*ex != DDS_EXCEPTION_CODE_OK) return false;
                    if (labels >= 2) {
                        m.labels[j] = label;
                    } else {
                        m.label = label;
                    }
                }
            } else {
                m.flags = DDS_TypeCode_get_member_flags(src, i, ex);
                if (*ex != DDS_EXCEPTION_CODE_OK) return false;
                // Visibility is read for value and sparse members; struct members have only the
                // flags copied.
                if (kind != DDS_TK_STRUCT) {
                    m.visibility = DDS_TypeCode_member_visibility(src, i, ex);
                    if (*ex != DDS_EXCEPTION_CODE_OK) return false;
                }
            }
            uint32_t reps = 1;
            if (kind == DDS_TK_SPARSE && !ZUVCdrTypeCode_get_representation_count(src, i, &reps)) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return false;
            }
            // At least one round of the loop below must run, since that is where the member gets
            // its id, type and bits. A reported count of 0 is therefore treated as 1.
            if (reps == 0) reps = 1;
            m.representation_count = static_cast<uint16_t>(reps);
            // A single representation lives in the member's own fields. An array is allocated only
            // from two upwards, in the same way as for labels.
            if (reps > 1) {
                void *repBlock = nullptr;
                if (!ZUVOsapiHeap_reallocateMemoryInternal(&repBlock, reps * sizeof(DDS_TypeCode_Representation), -1, 0,
                                                           0, method, ZUV_OSAPI_HEAP_KIND_ARRAY,
                                                           "DDS_TypeCode_Representation")) {
                    DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating representations");
                    setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
                    return false;
                }
                m.representations = static_cast<DDS_TypeCode_Representation *>(repBlock);
            }
            for (uint32_t j = 0; j < reps; ++j) {
                DDS_TypeCode_Representation rep{};
                int32_t id = 0;
                ZUVBoolean pointer = 0, bitfield = 0;
                int16_t bits = -1;
                DDS_TypeCode *type = nullptr;
                if (!ZUVCdrTypeCode_get_representation_id(src, i, j, &id) ||
                    !ZUVCdrTypeCode_is_representation_pointer(src, i, j, &pointer) ||
                    !ZUVCdrTypeCode_is_representation_bitfield(src, i, j, &bitfield) ||
                    !ZUVCdrTypeCode_get_representation_bitfield_bits(src, i, j, &bits) ||
                    !ZUVCdrTypeCode_get_representation_type(src, i, j, &type)) {
                    setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                    return false;
                }
                rep.id = id;
                // Resolving aliases also drops the pointer property: a pointer member keeps the
                // value 1 in a clone that keeps aliases and gets 0 in one that resolves them.
                rep.is_pointer = resolve ? 0 : static_cast<uint8_t>(pointer != 0);
                // Union members are never marked as bit fields here, whatever the source reports.
                // For other kinds the width is taken only if the source says the member is one.
                rep.bits = bitfield && kind != DDS_TK_UNION ? bits : DDS_TYPECODE_NOT_BITFIELD;
                if (type == nullptr) {
                    setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
                    return false;
                }
                // `me` is the frame of the type that owns the members, so a member type that leads
                // back to it yields the clone under construction instead of a second one.
                rep.type = optimizedReference(factory, type, resolve, me, ex);
                if (rep.type == nullptr) {
                    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "cloning member type code");
                    return false;
                }
                // The first representation also fills the member's own fields. When there is an
                // array, its entry 0 then holds the same type pointer as `m.type`: one object seen
                // from two places, not two copies.
                if (j == 0) {
                    m.id = rep.id;
                    m.is_pointer = rep.is_pointer;
                    m.bits = rep.bits;
                    m.type = rep.type;
                }
                if (m.representations != nullptr) m.representations[j] = rep;
            }
        }
        // Done for every kind, enumerators included. A member without annotations gives null and
        // keeps those from its initialization.
        const ZUVXCdrTypeCodeAnnotations *annotations = ZUVCdrTypeCode_get_memberAnnotations(src, i);
        if (annotations != nullptr && !ZUVXCdrTypeCodeAnnotations_copy(&m.annotations, annotations)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "memberAnnotations");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
    }
    return true;
}

// Returns a shared primitive, an enclosing clone or a new clone that the caller owns. `ex` must
// not be null and should start as OK, since it is read at each step; the exported wrapper passes a
// local one. The steps run from name and flags through content, dimensions and members to the
// index.
DDS_TypeCode *optimizedClone(DDS_TypeCodeFactory *factory, const DDS_TypeCode *src, bool resolve,
                             DDS_TypeCodeNode *parent, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_clone_tc_optimizedI";
    if (factory == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, factory == nullptr ? "self" : "tc_in");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return nullptr;
    }
    void *recorded = nullptr;
    // A back-reference returns the clone recorded for the enclosing type, even though that clone
    // is still incomplete. Its address is already final, and that is all a reference needs.
    if (visited(parent, src, &recorded)) return static_cast<DDS_TypeCode *>(recorded);

    DDS_UnsignedLong kind = DDS_TypeCode_kind(src, ex);
    if (*ex != DDS_EXCEPTION_CODE_OK) return nullptr;
    const char *name = nullptr;
    if (kind == DDS_TK_STRUCT || kind == DDS_TK_UNION || kind == DDS_TK_ENUM || kind == DDS_TK_ALIAS ||
        kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) {
        // Read from `src` before aliases are resolved. A clone made through an alias therefore
        // bears the name of the alias with the kind of its target.
        name = DDS_TypeCode_name(src, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return nullptr;
    }
    const DDS_TypeCode *source = src;
    if (resolve && kind == DDS_TK_ALIAS) {
        source = DDS_TypeCode_resolve_alias(src, ex);
        if (source == nullptr) return nullptr;
        // The chain is searched again because frames record the resolved type. If a struct A holds
        // a sequence of B and B is an alias of A, the first search misses B, and only the resolved
        // A is found here.
        if (visited(parent, source, &recorded)) return static_cast<DDS_TypeCode *>(recorded);
        kind = DDS_TypeCode_kind(source, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return nullptr;
    }
    if (isPrimitiveWord(kind)) {
        // Primitives are shared records of the factory. This also covers an alias of a primitive
        // once it has been resolved, so such an alias leaves nothing to allocate.
        return DDS_TypeCodeFactory_get_primitive_tc(factory, static_cast<DDS_TCKind>(kind));
    }
    DDS_TypeCode *clone = DDS_TypeCodeFactory_create_typecodeI(kind, needsIndex(kind));
    if (clone == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating type code");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return nullptr;
    }
    // From here on a failure must go through `fail`, since the clone exists and may already own
    // parts. The frame names `source`, not `src`, to match the second search above.
    DDS_TypeCodeNode me{parent, source, clone};
    auto fail = [&]() -> DDS_TypeCode * {
        // Some helpers return null or false without setting a code. Filling in a default keeps a
        // failed clone from being reported as OK.
        if (*ex == DDS_EXCEPTION_CODE_OK) setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        discardCopy(factory, clone, parent, true);
        return nullptr;
    };
    if (name != nullptr) {
        clone->name = strDup(name);
        if (clone->name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating name");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return fail();
        }
    }
    DDS_ExceptionCode_t flagsEx = DDS_TypeCode_copyAnnotationFlags(clone, source);
    if (flagsEx != DDS_EXCEPTION_CODE_OK) {
        setEx(ex, flagsEx);
        return fail();
    }
    if (kind == DDS_TK_ALIAS) {
        clone->is_pointer = DDS_TypeCode_is_alias_pointer(source, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
    }
    DDS_TypeCode *content = nullptr;
    bool hasContent = false;
    switch (kind) {
        case DDS_TK_UNION:
            clone->default_index = DDS_TypeCode_default_index(source, ex);
            if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
            // The slot for the content type serves several purposes: discriminator for a union,
            // element or target for collections and aliases, base for value and sparse types.
            // Release and `retarget` can thus treat all kinds alike.
            content = DDS_TypeCode_discriminator_type(source, ex);
            hasContent = true;
            break;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
        case DDS_TK_RAW_BYTES:
        case DDS_TK_RAW_BYTES_KEYED: clone->length = DDS_TypeCode_length(source, ex); break;
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY:
        case DDS_TK_ALIAS:
            content = DDS_TypeCode_content_type(source, ex);
            hasContent = true;
            break;
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE:
            content = DDS_TypeCode_concrete_base_type(source, ex);
            // A missing base is replaced by the static null type. The content pointer must not
            // stay null, because null is taken for a failure further down.
            if (content == nullptr && *ex == DDS_EXCEPTION_CODE_OK) content = &DDS_g_tc_null;
            hasContent = true;
            break;
        default: break;
    }
    // One check for all the cases above that left the switch without looking at the code
    // themselves.
    if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
    if (hasContent) {
        clone->content_type = optimizedReference(factory, content, resolve, &me, ex);
        if (clone->content_type == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "cloning type code");
            return fail();
        }
        if (resolve && kind == DDS_TK_UNION && DDS_TypeCode_kind(content, nullptr) == DDS_TK_ALIAS &&
            isBuiltin(clone->content_type)) {
            // Keeps the alias discriminator's annotations on a type of the
            // resolved kind owned by the clone.
            DDS_TypeCode *own = DDS_TypeCodeFactory_create_typecodeI(plainKind(clone->content_type->kind), false);
            const ZUVXCdrTypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(content);
            if (own == nullptr) {
                setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
                return fail();
            }
            // Attached before its annotations are copied, so that `fail` releases it together with
            // the clone if the copy goes wrong.
            clone->content_type = own;
            if (a != nullptr && !ZUVXCdrTypeCodeAnnotations_copy(&own->annotations, a)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "typecode annotations");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return fail();
            }
        }
    }
    if (kind == DDS_TK_SEQUENCE) {
        clone->length = DDS_TypeCode_length(source, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
    } else if (kind == DDS_TK_ARRAY) {
        DDS_UnsignedLong dims = DDS_TypeCode_array_dimension_count(source, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
        // One dimension is stored in `length`, more in a list of their own: [4] gives length 4 and
        // no list, [2][3] gives the list 2, 3. `dimension_count` is set in both cases and tells
        // readers which form applies.
        if (dims == 1) {
            clone->length = DDS_TypeCode_array_dimension(source, 0, ex);
        } else if (dims > 1) {
            if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&clone->dimensions),
                                                       dims * sizeof(uint32_t), -1, 0, 0, method,
                                                       ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_UnsignedLong")) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating dimensions array");
                setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
                return fail();
            }
            // The loop stops at the first dimension that cannot be read; the check after it turns
            // that into a failure.
            for (DDS_UnsignedLong d = 0; d < dims && *ex == DDS_EXCEPTION_CODE_OK; ++d) {
                clone->dimensions[d] = DDS_TypeCode_array_dimension(source, d, ex);
            }
        }
        clone->dimension_count = dims;
        if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
    }
    // Comes after the content type is in place. The frame passed along lets members refer back to
    // this clone.
    if (isMemberBearing(kind) && !cloneMembers(factory, clone, source, kind, resolve, &me, ex)) return fail();
    if (kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) {
        clone->type_modifier = DDS_TypeCode_type_modifier(source, ex);
        if (*ex != DDS_EXCEPTION_CODE_OK) return fail();
    }
    // The annotations of the type itself (an alias kept carries its own).
    const ZUVXCdrTypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(resolve ? source : src);
    if (a != nullptr && !ZUVXCdrTypeCodeAnnotations_copy(&clone->annotations, a)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "typecode annotations");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return fail();
    }
    // The index is built last, when the names, ids and labels of all members are final. Building
    // it earlier would leave out members added afterwards.
    if (ZUVCdrTypeCode_is_indexed(clone)) rebuildIndex(clone, method);
    return clone;
}

}  // namespace

namespace ddstc {

void deleteReference(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node) {
    // Built-ins are shared by many types and must outlive each of them, so a reference to one is
    // simply dropped.
    if (tc == nullptr || isBuiltin(tc)) return;
    releaseRecord(factory, tc, node, true);
}

// Expects `tc` not to be null. The result may be a stream copy, an enclosing copy, a shared
// primitive or a new plain record, so a caller must release it through the delete functions, which
// tell these apart, and not free it directly.
DDS_TypeCode *cloneAllocating(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                              DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_clone_tc_no_mem";
    // Streams are handled first, because the lines below read `kind` as a field of an ordinary
    // record.
    if (isStream(tc)) return streamClone(tc, method, ex);
    void *recorded = nullptr;
    if (visited(node, tc, &recorded)) return static_cast<DDS_TypeCode *>(recorded);
    if (isPrimitiveWord(tc->kind)) {
        return DDS_TypeCodeFactory_get_primitive_tc(factory, static_cast<DDS_TCKind>(tc->kind));
    }
    DDS_TypeCode *copy = allocPlain(method, ex);
    if (copy == nullptr) return nullptr;
    if (!copyTc(factory, copy, tc, node, ex)) {
        // copyTc never frees the record it fills, so what is left to do after its failure is to
        // free the bare record.
        ZUVOsapiHeap_freeStructure(copy);
        return nullptr;
    }
    return copy;
}

DDS_TypeCode *copyReference(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                            DDS_ExceptionCode_t *ex) {
    if (tc == nullptr) return nullptr;
    // Shared references are passed through without a copy, which is why a copy and its source may
    // point at the same record here. A null argument gives null without a code; copyTc rules that
    // case out before calling.
    if (DDS_TypeCodeFactory_isTypeCodeUniversalReference(tc)) return tc;
    void *recorded = nullptr;
    if (visited(node, tc, &recorded)) return static_cast<DDS_TypeCode *>(recorded);
    return cloneAllocating(factory, tc, node, ex);
}

}  // namespace ddstc

extern "C" {

// For callers already inside a walk: `node` is their chain, and types on it are not entered.
// DDS_TypeCodeFactory_finalize_tcI below starts without a chain and keeps the record itself.
void DDS_TypeCodeFactory_finalize_tc_with_nodeI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                                DDS_Boolean free_record, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    releaseRecord(factory, tc, node, free_record != 0);
}

void DDS_TypeCodeFactory_finalize_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    releaseRecord(factory, tc, nullptr, false);
}

void DDS_TypeCodeFactory_delete_tc_with_node(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_TypeCodeNode *node,
                                             DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_delete_tc";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (factory == nullptr || tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, factory == nullptr ? "self" : "tc");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    if (isBuiltin(tc)) return;  // static built-ins are shared
    releaseRecord(factory, tc, node, true);
}

void DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_TypeCodeFactory_delete_tc_with_node(factory, tc, nullptr, ex);
}

void DDS_TypeCodeFactory_delete_builtin_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_delete_builtin_tcI";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (factory == nullptr || tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, factory == nullptr ? "self" : "tc");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    // Differs from the ordinary delete in one point: there is no built-in test, so a record that
    // DDS_TypeCodeFactory_delete_tc would leave alone is released here. The caller must know that
    // nothing refers to it any more.
    releaseRecord(factory, tc, nullptr, true);
}

DDS_Boolean DDS_TypeCodeFactory_copy_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *result, const DDS_TypeCode *tc_in,
                                         DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_copy_tcI";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (factory == nullptr || result == nullptr || tc_in == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr  ? "self"
                         : result == nullptr ? "result"
                                             : "tc_in");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    // `result` must not own anything yet, because it is overwritten without a release. The copy
    // has no enclosing types, hence the null chain.
    return copyTc(factory, result, tc_in, nullptr, ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// With `allocate` set, the result is a new type code and `buffer_size` is ignored. Otherwise
// `*tc_out` must already point at the caller's memory, which receives a stream: a copy if the
// source is one, a serialized form if it is an ordinary record.
void DDS_TypeCodeFactory_clone_tc_no_mem(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc_in, DDS_Boolean allocate,
                                         DDS_TypeCode **tc_out, DDS_UnsignedLong buffer_size, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_clone_tc_no_mem";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (factory == nullptr || tc_in == nullptr || tc_out == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr ? "self"
                         : tc_in == nullptr ? "tc_in"
                                            : "tc_out");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    if (allocate) {
        *tc_out = cloneAllocating(factory, tc_in, nullptr, ex);
        return;
    }
    if (*tc_out == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "*tc_out");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    // Caller memory of buffer_size bytes: nothing is written past it.
    if (isStream(tc_in)) {
        int32_t length = ZUVCdrTypeCodeStream_get_copy_length(tc_in);
        // The sign is tested before the conversion to unsigned, where -1 would become 4294967295.
        // The stream is initialized only after its length is known to fit, as that already writes
        // to the buffer.
        if (length <= 0 || static_cast<DDS_UnsignedLong>(length) > buffer_size ||
            !ZUVCdrTypeCodeStream_initialize(*tc_out, length)) {
            DDSLog_exception(SUBMODULE, method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "type code");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return;
        }
        if (!ZUVCdrTypeCodeStream_copy(*tc_out, tc_in)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "copying stream");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        }
        return;
    }
    uint32_t written = 0;
    // The buffer size is the limit handed to the serializer. The number of bytes written is not
    // passed back to the caller.
    if (!ZUVCdrTypeCode_serialize(tc_in, *tc_out, buffer_size, &written)) {
        DDSLog_exception(SUBMODULE, method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "type code");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    }
}

DDS_TypeCode *DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                           DDS_ExceptionCode_t *ex) {
    // A local code lets the outcome be tested here even when the caller is not interested in it
    // and passes no `ex`.
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *clone = nullptr;
    DDS_TypeCodeFactory_clone_tc_no_mem(factory, tc, DDS_BOOLEAN_TRUE, &clone, 0, &local);
    setEx(ex, local);
    if (local != DDS_EXCEPTION_CODE_OK || clone == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_TypeCodeFactory_clone_tc", ZUV_LOG_ANY_FAILURE_s,
                                 "clone typecode (%p)", static_cast<const void *>(tc));
        return nullptr;
    }
    return clone;
}

DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_optimized_with_nodeI(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                                                DDS_Boolean resolve_aliases, DDS_TypeCodeNode *node,
                                                                DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    // optimizedClone reads its code after each step, so it gets a real variable that starts as OK;
    // the caller's `ex` is set once at the end.
    DDS_TypeCode *clone = optimizedClone(factory, tc, resolve_aliases != 0, node, &local);
    setEx(ex, local);
    return clone;
}

DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_optimizedI(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                                      DDS_Boolean resolve_aliases, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCodeFactory_clone_tc_optimized_with_nodeI(factory, tc, resolve_aliases, nullptr, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_w_optimization_level(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                                                DDS_Long level, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeFactory_clone_tc_w_optimization_level";
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *clone = nullptr;
    // Level 0 makes a plain copy, level 1 an optimized clone that keeps aliases and level 2 one
    // with aliases resolved. Any other level is logged and gives null.
    switch (level) {
        case 0: clone = DDS_TypeCodeFactory_clone_tc(factory, tc, &local); break;
        case 1: clone = DDS_TypeCodeFactory_clone_tc_optimizedI(factory, tc, DDS_BOOLEAN_FALSE, &local); break;
        case 2: clone = DDS_TypeCodeFactory_clone_tc_optimizedI(factory, tc, DDS_BOOLEAN_TRUE, &local); break;
        default:
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "invalid optimization level");
            return nullptr;
    }
    setEx(ex, local);
    if (clone == nullptr || local != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "clone typecode");
        // A clone that comes with an error code is not handed out but deleted, so a caller that
        // gets a pointer can rely on the code being OK.
        if (clone != nullptr && factory != nullptr) DDS_TypeCodeFactory_delete_tc(factory, clone, nullptr);
        return nullptr;
    }
    return clone;
}

// Takes over the contents of `tc` without copying names, members or nested types. For an ordinary
// record `tc` is afterwards a plain long that owns nothing, and the caller still has to dispose of
// its storage. Streams and built-ins leave `tc` unchanged.
DDS_TypeCode *DDS_TypeCodeFactory_move_tc(DDS_TypeCode *tc) {
    const char *const method = "DDS_TypeCodeFactory_move_tc";
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "tc");
        return nullptr;
    }
    // A stream is never emptied: the caller keeps it, the result is a copy.
    if (isStream(tc)) {
        DDS_TypeCode *copy = streamClone(tc, method, nullptr);
        if (copy == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "allocate typecode");
        return copy;
    }
    // A static built-in is shared, never moved out of its storage.
    if (isBuiltin(tc)) return tc;
    // Read before the move, since `tc` is reset at the end. The new record must be of the same
    // form, or there would be no slot to receive the index.
    const bool indexed = ZUVCdrTypeCode_is_indexed(tc) != 0;
    DDS_TypeCode *moved =
        DDS_TypeCodeFactory_create_typecodeI(DDS_TK_NULL, indexed ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    if (moved == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "allocate typecode");
        return nullptr;
    }
    *moved = *tc;  // the plain record; the index pointer moves below
    // The index has one owner. It is handed over and cleared in the old record, because
    // releaseRecord would otherwise delete it once for each of the two records.
    if (indexed) {
        void **from = ZUVCdrTypeCode_get_index_reference(tc);
        *ZUVCdrTypeCode_get_index_reference(moved) = *from;
        *from = nullptr;
    }
    // A recursive type refers back to its own record: point it at the new one.
    retarget(moved, tc, moved, nullptr);
    *tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_LONG, 1);
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&tc->annotations);
    return moved;
}

DDS_TypeCode *DDS_TypeCodeFactory_create_tc(const DDS_TypeCode *tc, DDS_Long level) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The exception code is dropped, so null is the only sign of failure. The result is meant to
    // be given back through DDS_TypeCodeFactory_destroy_tc, which leaves a shared built-in alone.
    return DDS_TypeCodeFactory_clone_tc_w_optimization_level(DDS_TypeCodeFactory_get_instance(), tc, level, &ex);
}

void DDS_TypeCodeFactory_destroy_tc(DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance_for_releaseI(), tc, &ex);
}

}  // extern "C"
