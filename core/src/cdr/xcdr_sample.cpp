// Native sample operations: initialize, finalize, copy.  Two layouts are
// walked: the C layout of generated types (strings and optional members
// behind native pointers) and the DynamicData layout, whose strings,
// optional members and sequences live behind references that only the
// type's access callbacks resolve.
#include "cdr/xcdr_sample.h"

#include <cstring>

#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"

namespace zuv::xcdr {

namespace {

// Callers in this file pass a local slot holding null and publish the block only after true comes
// back, so a failed allocation leaves the sample's own pointer as it was.
bool allocBlock(void **slot, size_t size, ZUVOsapiHeapBlockKind kind, const char *type) {
    return ZUVOsapiHeap_reallocateMemoryInternal(slot, size, -1, 0, 0, "ZUVXCdrSampleInterpreter", kind, type) != 0;
}

// The kind repeats the one the block was allocated with: STRING for narrow strings, ARRAY for wide
// strings and sequence buffers, STRUCTURE for pointer members.
void freeBlock(void *p, ZUVOsapiHeapBlockKind kind) {
    ZUVOsapiHeap_freeMemoryInternal(p, 0, "ZUVXCdrSampleInterpreter", kind, -1);
}

// Going through memcpy keeps the store valid at an address that is not aligned for T or was
// declared with another type.
template <typename T>
void storeValue(char *p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// Zeroes exactly four bytes, the part of a DynamicData slot that marks it as holding no value;
// pointer slots of the C layout are set to nullptr instead.
void clearSlot(char *p) { storeValue<uint32_t>(p, 0); }

// What an arena's strings hold before a value is read: the arena cannot be
// asked for memory when nothing is read.
const char kArenaEmptyString[1] = "";
// Both arrays have static storage, so slots in any number of samples can point at them at once and
// they must not be handed to freeBlock.
const uint16_t kArenaEmptyWstring[1] = {0};

bool isText(Kind k) { return k == Kind::String || k == Kind::WString; }

// With create unset, a null pointer slot comes back as null, and the caller reads that as an
// absent sequence. With create set, the record is allocated on first use and stays in the slot for
// later calls.
ZUVXCdrSequence *plainSeq(char *container, uint32_t offset, bool viaPointer, bool create) {
    if (!viaPointer) return reinterpret_cast<ZUVXCdrSequence *>(container + offset);
    auto **slot = reinterpret_cast<ZUVXCdrSequence **>(container + offset);
    if (*slot == nullptr && create) {
        void *block = nullptr;
        if (!allocBlock(&block, sizeof(ZUVXCdrSequence), ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct ZUVXCdrSequence")) {
            return nullptr;
        }
        *slot = static_cast<ZUVXCdrSequence *>(block);
    }
    return *slot;
}

void releasePlainElements(const Type *e, ZUVXCdrSequence *q, const Ctx &ctx) {
    // The loop runs to maximum, not length, because shrinking only lowers length and leaves the
    // elements behind it initialized. A sequence grown to 5 and then cut to 2 still has five
    // elements to finalize.
    if (!isPrimitive(e->kind)) {
        for (uint32_t i = 0; i < q->maximum; ++i) {
            finalizeValue(e, static_cast<char *>(q->buffer) + size_t(i) * e->size, ctx);
        }
    }
    freeBlock(q->buffer, ZUV_OSAPI_HEAP_KIND_ARRAY);
    q->buffer = nullptr;
    q->maximum = q->length = 0;
}

// The interpreter plug-in a DynamicData container type carries (attached
// to its type code after the program was built).
const ZUVXCdrTypePlugin *dynamicPlugin(const Type *t) {
    // The type code's type_plugin field is consulted only after the representation check has
    // passed; a null result here sends initNested to the generic initValue walk.
    if (!t->dynamic || t->typeCode == nullptr || ZUVCdrTypeCode_hasCdrRepresentation(t->typeCode)) return nullptr;
    const ZUVXCdrTypePlugin *plugin = t->typeCode->type_plugin;
    return plugin != nullptr && plugin->initializeMember != nullptr ? plugin : nullptr;
}

// The text's own slot plays the container, at offset 0. Without a finalizing callback the slot is
// merely zeroed, so it reads as having no value.
void releaseDynamicText(const Type *t, char *slot, void *memctx) {
    if (t->sai != nullptr && t->sai->finalizeMember != nullptr) {
        t->sai->finalizeMember(slot, 0, nullptr, 1, memctx);
    } else {
        clearSlot(slot);
    }
}

// Elements of a DynamicData sequence give their own buffers back before
// the sequence's are released.
void finalizeDynamicElements(const Type *t, const char *container, uint32_t offset, const ZUVXCdrMemberInfo *info,
                             const Ctx &ctx) {
    const Type *e = t->element;
    if (isPrimitive(e->kind)) return;
    // A nil sequence yields a view of length 0, so the loop below does nothing for it. The view is
    // read-only, which is why the element address needs the const_cast.
    SeqView v = seqView(t, container, offset, info, false, ctx.memoryContext);
    for (uint32_t i = 0; i < v.length; ++i) finalizeValue(e, const_cast<char *>(v.buffer) + size_t(i) * e->size, ctx);
}

void finalizeDynamicSequence(const Type *t, char *container, uint32_t offset, const ZUVXCdrMemberInfo *info,
                             const Ctx &ctx) {
    finalizeDynamicElements(t, container, offset, info, ctx);
    if (t->sai->finalizeMember != nullptr) t->sai->finalizeMember(container, offset, info, 1, ctx.memoryContext);
}

// Only memberStorage passes a nonzero allocate; the presence, read and finalize paths pass 0, so
// looking at a member does not ask for it to be created. A member without an accessor is reported
// as nil.
ZUVXCdrMemberValue referencedValue(const Member &m, const char *container, ZUVBoolean allocate, void *memctx) {
    ZUVXCdrMemberValue r = ZUV_XCDR_MEMBER_VALUE_NIL;
    const ZUVXCdrSampleAccessInfo *sai = m.referenceSai;
    if (sai == nullptr || sai->getMemberValuePointer == nullptr) return r;
    return sai->getMemberValuePointer(&r, const_cast<char *>(container), nullptr, m.offset, nullptr, m.type->typeCode,
                                      &m.info, allocate, memctx);
}

}  // namespace

// Widens by the signedness of the kind so that the result compares directly with 64-bit labels:
// the byte 0xFF gives 255 for Octet but -1 for Char. An unsigned 64-bit value with its top bit set
// comes out negative, so labels have to use the same bit pattern. Kinds not listed read as 0.
int64_t readDisc(const Type *d, const void *p) {
    switch (d->kind) {
        case Kind::Boolean:
        case Kind::Octet: return *static_cast<const uint8_t *>(p);
        case Kind::Char: return *static_cast<const int8_t *>(p);
        case Kind::Short: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case Kind::UShort:
        case Kind::WChar: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case Kind::Long:
        case Kind::Enum: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case Kind::ULong: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case Kind::LongLong:
        case Kind::ULongLong: {
            int64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
        default: return 0;
    }
}

void writeDisc(const Type *d, void *p, int64_t v) {
    char *q = static_cast<char *>(p);
    // Signed and unsigned kinds of one width share a case because only the low bits are stored: -1
    // written to a Short becomes 0xFFFF, which readDisc turns back into -1. Kinds not listed write
    // nothing.
    switch (d->kind) {
        case Kind::Boolean:
        case Kind::Octet:
        case Kind::Char: storeValue(q, uint8_t(v)); break;
        case Kind::Short:
        case Kind::UShort:
        case Kind::WChar: storeValue(q, uint16_t(v)); break;
        case Kind::Long:
        case Kind::Enum:
        case Kind::ULong: storeValue(q, uint32_t(v)); break;
        case Kind::LongLong:
        case Kind::ULongLong: storeValue(q, v); break;
        default: break;
    }
}

// The default branch is only remembered while the labels are searched, so its position among the
// members does not matter. With labels {1, 2}, a default and {3}, the value 3 passes over the
// default and finds the last branch, while 9 ends at the default. Without a default the result is
// null, meaning no branch is selected.
const Member *selectBranch(const Type *u, int64_t d) {
    const Member *def = nullptr;
    for (const Member &m : u->members) {
        if (m.isDefault) def = &m;
        for (int64_t l : m.labels) {
            if (l == d) return &m;
        }
    }
    return def;
}

// Two initial discriminators are precomputed per union; the compliance bit picks entry 1, and its
// absence picks entry 0.
int64_t defaultDisc(const Type *u, uint32_t complianceMask) {
    return u->initialDisc[(complianceMask & ZUV_XCDR_COMPLIANCE_UNION_DEFAULT_FROM_TYPE) != 0 ? 1 : 0];
}

SeqView seqView(const Type *t, const char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer,
                void *memctx) {
    SeqView v;
    // Types with callbacks resolve the record themselves, so viaPointer counts only for the plain
    // record below.
    if (t->callbacks) {
        ZUVXCdrMemberValue r{};
        uint32_t n = 0;
        r = t->sai->getMemberValuePointer(&r, const_cast<char *>(container), &n, offset, nullptr, t->typeCode, info, 0,
                                          memctx);
        v.nil = r.isNil != 0;
        v.buffer = static_cast<const char *>(r.value);
        v.pointerArray = r.isPointerArray != 0;
        // Nil and empty stay distinct: an absent sequence has nil set, while an existing one with
        // no elements has length 0 and nil unset. A null buffer forces the length to 0, so callers
        // may loop without testing the pointer.
        v.length = v.nil ? 0 : n;
        if (v.buffer == nullptr) v.length = 0;
        return v;
    }
    const ZUVXCdrSequence *q = viaPointer ? *reinterpret_cast<ZUVXCdrSequence *const *>(container + offset)
                                          : reinterpret_cast<const ZUVXCdrSequence *>(container + offset);
    if (q == nullptr) {
        v.nil = true;
        return v;
    }
    v.buffer = static_cast<const char *>(q->buffer);
    v.length = q->buffer ? q->length : 0;
    return v;
}

bool seqResize(const Type *t, char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer,
               uint32_t count, const Ctx &ctx, char **buffer, bool *pointerArray) {
    // Checked before either layout is touched, so a count above the bound leaves the sequence
    // unchanged.
    if (count > t->bound) return false;
    const Type *e = t->element;
    if (t->callbacks) {
        ZUVXCdrMemberValue r{};
        // Starts as failed, so a callback that returns without clearing the flag is treated as an
        // error.
        ZUVBoolean failure = 1;
        bool exact = t->bound == ZUV_XCDR_UNBOUNDED_SIZE;
        r = t->sai->setMemberElementCount(&r, &failure, container, count, offset, t->typeCode, info, 1, exact ? 1 : 0,
                                          1, ctx.memoryContext);
        if (failure || r.isNil) return false;
        *buffer = static_cast<char *>(r.value);
        *pointerArray = r.isPointerArray != 0;
        // A null buffer is acceptable only for a count of 0, where no element will be addressed.
        return count == 0 || *buffer != nullptr;
    }
    ZUVXCdrSequence *q = plainSeq(container, offset, viaPointer, true);
    if (q == nullptr) return false;
    // Within capacity only length changes. With maximum 5, going from 2 to 4 brings back elements
    // 2 and 3 with their earlier contents, still initialized, and the caller overwrites them.
    if (count > q->maximum) {
        // The product is taken in 64 bits because it can pass 32: 0x10000000 elements of 16 octets
        // make 0x100000000, which would wrap to 0 and pass the limit.
        uint64_t bytes = uint64_t(count) * e->size;
        if (bytes > 0x7FFFFFFF) return false;
        void *block = nullptr;
        if (!allocBlock(&block, size_t(bytes), ZUV_OSAPI_HEAP_KIND_ARRAY, "ZUVXCdrSequence element")) {
            return false;
        }
        char *nb = static_cast<char *>(block);
        if (q->buffer != nullptr) {
            // Move the live elements; the old buffer's slots are dropped
            // without finalization since they moved.
            std::memcpy(nb, q->buffer, size_t(q->maximum) * e->size);
            freeBlock(q->buffer, ZUV_OSAPI_HEAP_KIND_ARRAY);
        }
        // Only the added slots need initializing, since the lower ones arrived with the memcpy:
        // growing from 3 to 5 initializes 3 and 4. Primitive elements are left unset, so the
        // caller has to write them.
        if (!isPrimitive(e->kind)) {
            for (uint32_t i = q->maximum; i < count; ++i) {
                if (!initValue(e, nb + size_t(i) * e->size, ctx)) {
                    for (uint32_t j = q->maximum; j < i; ++j) finalizeValue(e, nb + size_t(j) * e->size, ctx);
                    freeBlock(nb, ZUV_OSAPI_HEAP_KIND_ARRAY);
                    // A previous buffer has been freed by now, so the record is made empty;
                    // otherwise it would keep a dangling pointer.
                    q->buffer = nullptr;
                    q->maximum = q->length = 0;
                    return false;
                }
            }
        }
        q->buffer = nb;
        q->maximum = count;
    }
    q->length = count;
    *buffer = static_cast<char *>(q->buffer);
    *pointerArray = false;
    return true;
}

bool initNested(const Type *t, char *p, const Ctx &ctx) {
    // A DynamicData container type with a usable plug-in is set up by that plug-in; everything
    // else takes the generic walk.
    const ZUVXCdrTypePlugin *plugin = dynamicPlugin(t);
    if (plugin == nullptr) return initValue(t, p, ctx);
    // The room starts clean so that nothing stale is read as a value.
    std::memset(p, 0, t->size);
    return plugin->initializeMember(p, t->typeCode, nullptr, ctx.memoryContext, plugin->pluginData) != 0;
}

const char *readString(const Type *t, const char *slot, void *memctx) {
    // Arena strings keep a native pointer in the slot even in DynamicData types, so they are read
    // like the C layout and skip the callbacks.
    if (!t->dynamic || t->arena) return *reinterpret_cast<const char *const *>(slot);
    if (t->sai == nullptr || t->sai->getMemberValuePointer == nullptr) return nullptr;
    ZUVXCdrMemberValue r{};
    uint32_t n = 0;
    r = t->sai->getMemberValuePointer(&r, const_cast<char *>(slot), &n, 0, nullptr, t->typeCode, nullptr, 0, memctx);
    // The length reported in n is not used; callers measure the text by its terminator. Nil and a
    // missing accessor both come back as null, meaning no value.
    return r.isNil ? nullptr : static_cast<const char *>(r.value);
}

const uint16_t *readWstring(const Type *t, const char *slot, void *memctx) {
    if (!t->dynamic || t->arena) return *reinterpret_cast<const uint16_t *const *>(slot);
    // The access callback hands back an untyped pointer, so the narrow path serves wide text too
    // and only the pointer type changes.
    return reinterpret_cast<const uint16_t *>(readString(t, slot, memctx));
}

namespace {

// A null result covers a missing callback, a reported failure and a nil value alike, and the
// callers turn all three into a failed write.
void *dynamicTextRoom(const Type *t, char *slot, uint32_t count, const Ctx &ctx) {
    if (t->sai == nullptr || t->sai->setMemberElementCount == nullptr) return nullptr;
    ZUVXCdrMemberValue r{};
    ZUVBoolean failure = 1;
    r = t->sai->setMemberElementCount(&r, &failure, slot, count, 0, t->typeCode, nullptr, 0, 0, 0, ctx.memoryContext);
    return failure || r.isNil ? nullptr : r.value;
}

}  // namespace

char *growStringRoom(const Type *t, char *slot, uint32_t octets, const Ctx &ctx) {
    if (t->dynamic) return static_cast<char *>(dynamicTextRoom(t, slot, octets, ctx));
    char **s = reinterpret_cast<char **>(slot);
    // The old characters are not carried over, because callers rewrite the whole string. The new
    // block is obtained before the old one is freed, so a failed allocation keeps the previous
    // string intact.
    if (qolv::heap::blockRoom(*s) < octets) {
        void *block = nullptr;
        if (!allocBlock(&block, octets, ZUV_OSAPI_HEAP_KIND_STRING, "char")) return nullptr;
        freeBlock(*s, ZUV_OSAPI_HEAP_KIND_STRING);
        *s = static_cast<char *>(block);
    }
    return *s;
}

uint16_t *wstringRoom(const Type *t, char *slot, uint32_t chars, const Ctx &ctx) {
    if (t->dynamic) return static_cast<uint16_t *>(dynamicTextRoom(t, slot, chars, ctx));
    uint16_t **s = reinterpret_cast<uint16_t **>(slot);
    // Passing null characters makes assignWstring grow the block and set the terminator without
    // copying, leaving the caller to fill in the first chars units.
    return assignWstring(s, nullptr, chars) ? *s : nullptr;
}

// The order of the tests matters. Text is judged by its characters, so even a required string with
// a null pointer counts as absent. Optional and external sequences are judged by their view's nil
// flag, which separates absent from empty. Only then do references and pointers decide, and a
// value held in place is always present.
bool memberPresent(const Member &m, const char *container, void *memctx) {
    const Type *t = m.type;
    if (isText(t->kind)) return readString(t, container + m.offset, memctx) != nullptr;
    if (t->kind == Kind::Sequence && (m.optional || m.external)) {
        return !seqView(t, container, m.offset, &m.info, m.pointer, memctx).nil;
    }
    if (m.reference) return referencedValue(m, container, 0, memctx).isNil == 0;
    if (m.pointer) return *reinterpret_cast<void *const *>(container + m.offset) != nullptr;
    return true;
}

const char *memberValue(const Member &m, const char *container, void *memctx) {
    if (m.reference) {
        ZUVXCdrMemberValue r = referencedValue(m, container, 0, memctx);
        return r.isNil ? nullptr : static_cast<const char *>(r.value);
    }
    // The slot's content is returned unchecked, so an unallocated pointer member yields null, the
    // same answer as a nil reference.
    if (m.pointer) return *reinterpret_cast<const char *const *>(container + m.offset);
    return container + m.offset;
}

// Here n includes the terminator and must be at least 1, because n - 1 characters are copied and
// the last position is written separately. For "abc" n is 4: three characters are copied and index
// 3 becomes the terminator. With n at 1 the result is the empty string.
bool assignString(char **slot, const char *chars, uint32_t n) {
    if (qolv::heap::blockRoom(*slot) < n) {
        void *block = nullptr;
        if (!allocBlock(&block, n, ZUV_OSAPI_HEAP_KIND_STRING, "char")) return false;
        freeBlock(*slot, ZUV_OSAPI_HEAP_KIND_STRING);
        *slot = static_cast<char *>(block);
    }
    std::memcpy(*slot, chars, n - 1);
    (*slot)[n - 1] = '\0';
    return true;
}

bool assignWstring(uint16_t **slot, const uint16_t *chars, uint32_t len) {
    // Unlike assignString, len leaves the terminator out: 3 characters need (3 + 1) * 2 = 8
    // octets. Widening before the addition keeps the largest 32-bit length from wrapping where
    // size_t is wider.
    size_t need = (size_t(len) + 1) * 2;
    if (qolv::heap::blockRoom(*slot) < need) {
        void *block = nullptr;
        if (!allocBlock(&block, need, ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Wchar")) return false;
        freeBlock(*slot, ZUV_OSAPI_HEAP_KIND_ARRAY);
        *slot = static_cast<uint16_t *>(block);
    }
    if (len && chars) std::memcpy(*slot, chars, size_t(len) * 2);
    (*slot)[len] = 0;
    return true;
}

bool initValue(const Type *t, char *p, const Ctx &ctx) {
    switch (t->kind) {
        // An enum starts at its first enumerator, which need not be 0, so zeroing the memory would
        // not be enough.
        case Kind::Enum: storeValue<int32_t>(p, t->enumerators.empty() ? 0 : t->enumerators.front()); return true;
        case Kind::String:
            if (t->arena) {
                // The array decays to a pointer when passed by value, so the slot receives the
                // address of the static empty string, not its character.
                storeValue(p, kArenaEmptyString);
                return true;
            }
            if (t->dynamic) {
                clearSlot(p);  // no value reads as the empty string
                return true;
            }
            *reinterpret_cast<char **>(p) = nullptr;
            // With allocateMemory off the pointer stays null and the string reads as absent; with
            // it on, the string owns a one-octet block holding the terminator.
            return ctx.alloc.allocateMemory ? assignString(reinterpret_cast<char **>(p), "", 1) : true;
        case Kind::WString:
            if (t->arena) {
                storeValue(p, kArenaEmptyWstring);
                return true;
            }
            if (t->dynamic) {
                clearSlot(p);
                return true;
            }
            *reinterpret_cast<uint16_t **>(p) = nullptr;
            return ctx.alloc.allocateMemory ? assignWstring(reinterpret_cast<uint16_t **>(p), nullptr, 0) : true;
        case Kind::Sequence:
            // A C-layout sequence reached through callbacks is not cleared here. Its record relies
            // on the enclosing struct, union or branch having zeroed the room beforehand.
            if (!t->callbacks || t->dynamic) std::memset(p, 0, t->size);
            return true;
        case Kind::Array:
            // Enum elements are kept out of the bulk zeroing because each must receive the first
            // enumerator.
            if (isPrimitive(t->element->kind) && t->element->kind != Kind::Enum) {
                std::memset(p, 0, t->size);
                return true;
            }
            if (t->dynamic) std::memset(p, 0, t->size);
            for (uint32_t i = 0; i < t->count; ++i) {
                if (!initNested(t->element, p + size_t(i) * t->element->size, ctx)) {
                    // Only elements 0 to i - 1 are undone; the one that failed is not finalized
                    // here.
                    for (uint32_t j = 0; j < i; ++j) finalizeValue(t->element, p + size_t(j) * t->element->size, ctx);
                    return false;
                }
            }
            return true;
        case Kind::Struct: {
            // A type with its own initializer bypasses the member walk, and the finalizeSample
            // hook bypasses it likewise in finalizeValue.
            if (t->plugin && t->plugin->initializeSample) {
                return t->plugin->initializeSample(p, ctx.alloc.allocatePointers, ctx.alloc.allocateMemory) != 0;
            }
            std::memset(p, 0, t->size);
            for (size_t i = 0; i < t->all.size(); ++i) {
                if (!initMember(*t->all[i], p, ctx)) {
                    for (size_t j = 0; j < i; ++j) finalizeMember(*t->all[j], p, ctx);
                    return false;
                }
            }
            return true;
        }
        case Kind::Union: {
            std::memset(p, 0, t->size);
            int64_t d = defaultDisc(t, ctx.complianceMask);
            // The discriminator must agree with the branch initialized below, because
            // finalizeValue later reads it to decide what to release.
            writeDisc(t->disc, p, d);
            if (t->disjoint) {
                // Disjoint branches each have room of their own, so they are all initialized now
                // and switchBranch has nothing to do for them later.
                for (size_t i = 0; i < t->members.size(); ++i) {
                    if (!initMember(t->members[i], p, ctx)) {
                        for (size_t j = 0; j < i; ++j) finalizeMember(t->members[j], p, ctx);
                        return false;
                    }
                }
                return true;
            }
            // A discriminator that selects no branch is a valid initial state: with labels 1 and
            // 2, no default and an initial value of 0, nothing beyond the discriminator is set up.
            const Member *b = selectBranch(t, d);
            return b ? initMember(*b, p, ctx) : true;
        }
        default: std::memset(p, 0, t->size); return true;
    }
}

void finalizeValue(const Type *t, char *p, const Ctx &ctx) {
    switch (t->kind) {
        case Kind::String:
        case Kind::WString: {
            if (t->dynamic) {
                releaseDynamicText(t, p, ctx.memoryContext);
                return;
            }
            void **slot = reinterpret_cast<void **>(p);
            freeBlock(*slot, t->kind == Kind::String ? ZUV_OSAPI_HEAP_KIND_STRING : ZUV_OSAPI_HEAP_KIND_ARRAY);
            *slot = nullptr;
            return;
        }
        case Kind::Sequence:
            if (t->dynamic && t->callbacks) {
                finalizeDynamicSequence(t, p, 0, nullptr, ctx);
            } else if (t->callbacks) {
                char *buf;
                bool pa;
                // The count is brought to 0 before the record is given up. The outcome is ignored,
                // as finalizing has no way to report an error, and the two outputs exist only to
                // satisfy the signature.
                seqResize(t, p, 0, nullptr, false, 0, ctx, &buf, &pa);
                if (t->sai->finalizeMember) t->sai->finalizeMember(p, 0, nullptr, 1, ctx.memoryContext);
            } else {
                ZUVXCdrSequence *q = reinterpret_cast<ZUVXCdrSequence *>(p);
                releasePlainElements(t->element, q, ctx);
            }
            return;
        case Kind::Array:
            // Arrays hold their elements in place, so there is no buffer to free and primitive
            // elements need no work.
            if (isPrimitive(t->element->kind)) return;
            for (uint32_t i = 0; i < t->count; ++i) finalizeValue(t->element, p + size_t(i) * t->element->size, ctx);
            return;
        case Kind::Struct:
            if (t->plugin && t->plugin->finalizeSample) {
                t->plugin->finalizeSample(p);
                return;
            }
            for (const Member *m : t->all) finalizeMember(*m, p, ctx);
            return;
        case Kind::Union: {
            if (t->disjoint) {
                for (const Member &b : t->members) finalizeMember(b, p, ctx);
                return;
            }
            // The stored discriminator has to be the one the live branch was initialized under.
            // Changing it first would finalize another branch's view of the same memory, so
            // copyValue writes it only after switchBranch.
            const Member *b = selectBranch(t, readDisc(t->disc, p));
            if (b) finalizeMember(*b, p, ctx);
            return;
        }
        default: return;
    }
}

bool initMember(const Member &m, char *container, const Ctx &ctx) {
    const Type *t = m.type;
    // A reference starts out holding nothing, even for a required member; memberStorage has it
    // created on first write. Only an optional member with allocateOptionalMembers set is created
    // right away.
    if (m.reference) {
        clearSlot(container + m.offset);
        if (!m.optional || !ctx.alloc.allocateOptionalMembers) return true;
        return memberStorage(m, container, ctx) != nullptr;
    }
    if (t->kind == Kind::Sequence) {
        // The record behind a pointer is not made here: seqResize allocates it through plainSeq or
        // the callbacks when a count is first set.
        if (m.pointer) {
            *reinterpret_cast<void **>(container + m.offset) = nullptr;
            return true;
        }
        if (t->callbacks) return true;
        std::memset(container + m.offset, 0, sizeof(ZUVXCdrSequence));
        return true;
    }
    // For optional C-layout text a null pointer means absent. With allocateOptionalMembers set,
    // initValue decides from allocateMemory whether an empty string takes its place.
    if (m.optional && isText(t->kind) && !t->dynamic) {
        *reinterpret_cast<void **>(container + m.offset) = nullptr;
        if (!ctx.alloc.allocateOptionalMembers) return true;
        return initValue(t, container + m.offset, ctx);
    }
    if (m.pointer) {
        void **slot = reinterpret_cast<void **>(container + m.offset);
        *slot = nullptr;
        // Optional and required pointer members answer to different allocation options; when the
        // relevant one is off, the null slot stays until memberStorage fills it.
        if (m.optional && !ctx.alloc.allocateOptionalMembers) return true;
        if (!m.optional && !ctx.alloc.allocatePointers) return true;
        return memberStorage(m, container, ctx) != nullptr;
    }
    return initNested(t, container + m.offset, ctx);
}

bool initBranch(const Member &b, char *container, const Ctx &ctx) {
    // The room the previous branch used starts clean (a sequence record
    // reached through callbacks reads as never initialized).
    std::memset(container + b.offset, 0, b.info.skipOctets);
    return initMember(b, container, ctx);
}

bool switchBranch(const Type *u, const Member *old, const Member *next, char *container, const Ctx &ctx) {
    // Comparing branches rather than discriminators keeps the contents when two labels share a
    // branch: moving from 1 to 2 on a branch labelled {1, 2} releases nothing. The discriminator
    // itself is left to the caller.
    if (old == next || u->disjoint) return true;
    // This has to come first, since initBranch zeroes room the two branches may share and would
    // lose the old one's pointers.
    if (old) finalizeMember(*old, container, ctx);
    return next == nullptr || initBranch(*next, container, ctx);
}

void finalizeMember(const Member &m, char *container, const Ctx &ctx) {
    const Type *t = m.type;
    // Callback sequences are handled ahead of the reference and pointer cases because their
    // callbacks resolve the storage from the container and offset.
    if (t->kind == Kind::Sequence && t->dynamic && t->callbacks) {
        SeqView v = seqView(t, container, m.offset, &m.info, false, ctx.memoryContext);
        if (!v.nil) finalizeDynamicSequence(t, container, m.offset, &m.info, ctx);
        return;
    }
    if (t->kind == Kind::Sequence && t->callbacks) {
        SeqView v = seqView(t, container, m.offset, &m.info, m.pointer, ctx.memoryContext);
        // The count is set to 0 only when a record exists, whereas the finalizing callback after
        // it runs for a nil sequence as well.
        if (!v.nil) {
            ZUVXCdrMemberValue r{};
            ZUVBoolean failure = 1;
            t->sai->setMemberElementCount(&r, &failure, container, 0, m.offset, t->typeCode, &m.info, 0, 1, 0,
                                          ctx.memoryContext);
        }
        if (t->sai->finalizeMember) t->sai->finalizeMember(container, m.offset, &m.info, 1, ctx.memoryContext);
        return;
    }
    if (m.reference) {
        ZUVXCdrMemberValue r = referencedValue(m, container, 0, ctx.memoryContext);
        if (r.isNil) return;
        // The contents go first, while the reference still resolves to them; the callback then
        // releases the member itself.
        finalizeValue(t, static_cast<char *>(r.value), ctx);
        if (t->sai != nullptr && t->sai->finalizeMember != nullptr) {
            t->sai->finalizeMember(container, m.offset, &m.info, 1, ctx.memoryContext);
        }
        return;
    }
    if (m.pointer) {
        void **slot = reinterpret_cast<void **>(container + m.offset);
        // Contents, then block, then slot. Clearing the slot makes a second finalization a no-op
        // and lets memberStorage allocate afresh.
        if (*slot != nullptr) {
            finalizeValue(t, static_cast<char *>(*slot), ctx);
            freeBlock(*slot, ZUV_OSAPI_HEAP_KIND_STRUCTURE);
            *slot = nullptr;
        }
        return;
    }
    finalizeValue(t, container + m.offset, ctx);
}

bool clearMember(const Member &m, char *container, const Ctx &ctx) {
    const Type *t = m.type;
    if (t->dynamic) {
        // Released and, when it must have a value, initialized again; an
        // optional member is left absent.
        finalizeMember(m, container, ctx);
        return m.optional ? true : initMember(m, container, ctx);
    }
    if (t->kind == Kind::Sequence && !m.optional && !m.external) {
        // A required sequence is emptied: its record and capacity stay as a
        // fresh sample's would, whatever binding holds it.
        char *buffer = nullptr;
        bool pointerArray = false;
        return seqResize(t, container, m.offset, &m.info, m.pointer, 0, ctx, &buffer, &pointerArray);
    }
    finalizeMember(m, container, ctx);
    if (m.optional) {
        // Pointer members were already nulled by finalizeMember. A callback sequence is skipped
        // because its offset belongs to a record the callbacks manage, not to a plain pointer.
        if (!m.pointer && !(t->kind == Kind::Sequence && t->callbacks)) {
            *reinterpret_cast<void **>(container + m.offset) = nullptr;
        }
        return true;
    }
    return initMember(m, container, ctx);
}

char *memberStorage(const Member &m, char *container, const Ctx &ctx) {
    if (m.reference) {
        ZUVXCdrMemberValue r = referencedValue(m, container, 1, ctx.memoryContext);
        return r.isNil ? nullptr : static_cast<char *>(r.value);
    }
    if (!m.pointer) return container + m.offset;
    void **slot = reinterpret_cast<void **>(container + m.offset);
    if (*slot == nullptr) {
        void *block = nullptr;
        if (!allocBlock(&block, m.type->size, ZUV_OSAPI_HEAP_KIND_STRUCTURE, "ZUVXCdr member")) {
            return nullptr;
        }
        // The copied context forces allocateMemory on, so strings inside a member created on
        // demand get real blocks even when the caller's options withhold them.
        Ctx full = ctx;
        full.alloc.allocateMemory = 1;
        // The block enters the slot only after it is fully initialized, so on failure the slot
        // stays null and the member still reads as absent.
        if (!initValue(m.type, static_cast<char *>(block), full)) {
            freeBlock(block, ZUV_OSAPI_HEAP_KIND_STRUCTURE);
            return nullptr;
        }
        *slot = block;
    }
    return static_cast<char *>(*slot);
}

namespace {

bool copyText(const Type *t, char *dst, const char *src, const Ctx &ctx) {
    // The source is read through its own memory context, while room in the destination comes from
    // ctx; the two samples need not share memory.
    void *rmc = ctx.readContext();
    if (t->kind == Kind::String) {
        const char *s = readString(t, src, rmc);
        if (s == nullptr) {
            // A source without a value leaves the destination without one too, instead of turning
            // it into an empty string.
            finalizeValue(t, dst, ctx);
            return true;
        }
        auto n = uint32_t(std::strlen(s));
        // stringRoom counts the terminator and wstringRoom below does not: "abc" asks for 4 octets
        // here, while a wide string of 3 characters asks for 3.
        char *room = stringRoom(t, dst, n + 1, ctx);
        if (room == nullptr) return false;
        std::memcpy(room, s, n);
        room[n] = '\0';
        return true;
    }
    const uint16_t *s = readWstring(t, src, rmc);
    if (s == nullptr) {
        finalizeValue(t, dst, ctx);
        return true;
    }
    uint32_t n = 0;
    while (s[n]) ++n;
    uint16_t *room = wstringRoom(t, dst, n, ctx);
    if (room == nullptr) return false;
    std::memcpy(room, s, size_t(n) * 2);
    room[n] = 0;
    return true;
}

bool copyMember(const Member &m, char *dst, const char *src, const Ctx &ctx) {
    const Type *t = m.type;
    void *rmc = ctx.readContext();
    if (!memberPresent(m, src, rmc)) {
        // What the destination held is released here, so a reused sample does not keep a value its
        // source lacks.
        return clearMember(m, dst, ctx);
    }
    if (t->kind == Kind::Sequence) {
        SeqView v = seqView(t, src, m.offset, &m.info, m.pointer, rmc);
        char *buf = nullptr;
        bool pa = false;
        // Elements the destination already has stay initialized across the resize, so copyValue
        // can reuse their blocks. That is also why dst must be initialized before a copy starts.
        if (!seqResize(t, dst, m.offset, &m.info, m.pointer, v.length, ctx, &buf, &pa)) return false;
        const Type *e = t->element;
        for (uint32_t i = 0; i < v.length; ++i) {
            // Either side may hold an array of pointers to elements instead of the elements
            // themselves, so each address is worked out from its own side's flag.
            const char *s =
                v.pointerArray ? reinterpret_cast<const char *const *>(v.buffer)[i] : v.buffer + size_t(i) * e->size;
            char *d = pa ? reinterpret_cast<char **>(buf)[i] : buf + size_t(i) * e->size;
            if (!copyValue(e, d, s, ctx)) return false;
        }
        return true;
    }
    const char *s = memberValue(m, src, rmc);
    char *d = memberStorage(m, dst, ctx);
    // A null address on either side fails the copy. Members copied earlier keep their new values,
    // as nothing is rolled back.
    return s != nullptr && d != nullptr && copyValue(t, d, s, ctx);
}

}  // namespace

bool copyValue(const Type *t, char *dst, const char *src, const Ctx &ctx) {
    switch (t->kind) {
        case Kind::String:
        case Kind::WString: return copyText(t, dst, src, ctx);
        case Kind::Sequence: {
            // A bare sequence is wrapped as a member at offset 0, so nested sequences, such as the
            // elements of another one, share copyMember's resize and element loop.
            Member m;
            m.type = t;
            m.offset = 0;
            m.info.flags = ZUV_XCDR_MEMBER_FLAG_IN_PLACE;
            m.info.storage = t->size;
            return copyMember(m, dst, src, ctx);
        }
        case Kind::Array:
            if (isPrimitive(t->element->kind)) {
                std::memcpy(dst, src, t->size);
                return true;
            }
            for (uint32_t i = 0; i < t->count; ++i) {
                if (!copyValue(t->element, dst + size_t(i) * t->element->size, src + size_t(i) * t->element->size,
                               ctx)) {
                    return false;
                }
            }
            return true;
        case Kind::Struct:
            for (const Member *m : t->all) {
                if (!copyMember(*m, dst, src, ctx)) return false;
            }
            return true;
        case Kind::Union: {
            int64_t sd = readDisc(t->disc, src);
            const Member *sb = selectBranch(t, sd);
            const Member *db = selectBranch(t, readDisc(t->disc, dst));
            // With source discriminator 2 and destination 1, branch 1 is finalized and branch 2
            // initialized before 2 is stored, and only then is the value copied into initialized
            // room. The store is needed even when the branch stays the same, because several
            // labels may select it.
            if (!switchBranch(t, db, sb, dst, ctx)) return false;
            writeDisc(t->disc, dst, sd);
            // Only the selected branch is copied; in a disjoint union the destination's other
            // branches keep what they held.
            return sb ? copyMember(*sb, dst, src, ctx) : true;
        }
        default: std::memcpy(dst, src, t->size); return true;
    }
}

}  // namespace zuv::xcdr
