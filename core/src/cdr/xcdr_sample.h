// Native sample operations of the interpreter (initialize, finalize, copy)
// and the access helpers the encoders share.
#ifndef QOLVCORE_XCDR_SAMPLE_H
#define QOLVCORE_XCDR_SAMPLE_H

#include <cstring>

#include "cdr/xcdr_type.h"
#include "osapi/heap_block.h"

namespace zuv::xcdr {

struct Ctx {
    void *memoryContext = nullptr;
    // A copy reads its source through this one when it is set (the
    // source's memory is not the destination's).
    void *readMemoryContext = nullptr;
    ZUVXCdrAllocationOptions alloc{1, 0, 1};
    uint32_t complianceMask = 0;
    // Arena strings read from a stream point into it (see
    // cdr_interpreter_arena.h).
    bool borrowStrings = false;

    void *readContext() const { return readMemoryContext != nullptr ? readMemoryContext : memoryContext; }
};

// Discriminator value of a union record (read from offset 0).
int64_t readDisc(const Type *disc, const void *p);
void writeDisc(const Type *disc, void *p, int64_t v);
// Branch selected by a discriminator value, or null.
const Member *selectBranch(const Type *u, int64_t d);
// Discriminator of a union's initial value under a compliance mask (see
// Type::initialDisc; the program must be finished).
int64_t defaultDisc(const Type *u, uint32_t complianceMask);

// Read-only view of a sequence member.
struct SeqView {
    const char *buffer = nullptr;
    uint32_t length = 0;
    bool pointerArray = false;
    bool nil = false;
};
SeqView seqView(const Type *t, const char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer,
                void *memctx);
// Sets a sequence's element count (0 empties it); returns its elements.
bool seqResize(const Type *t, char *container, uint32_t offset, const ZUVXCdrMemberInfo *info, bool viaPointer,
               uint32_t count, const Ctx &ctx, char **buffer, bool *pointerArray);

// Member presence: optional members may be absent.
bool memberPresent(const Member &m, const char *container, void *memctx);
// Where a member's value is read from: null when it has none.  Not for
// sequences.
const char *memberValue(const Member &m, const char *container, void *memctx);

// String values of either layout.  The characters of the string held at
// slot (null: no value), and room for a new value: octets counts the
// terminator, chars does not; the terminator is not written.
const char *readString(const Type *t, const char *slot, void *memctx);
const uint16_t *readWstring(const Type *t, const char *slot, void *memctx);
// stringRoom when the slot's block is missing or too small, or the
// string is not a heap string of the C layout.
char *growStringRoom(const Type *t, char *slot, uint32_t octets, const Ctx &ctx);
// A heap string whose block already has the room is refilled in place:
// its room is read from the block's header, without a call.
inline char *stringRoom(const Type *t, char *slot, uint32_t octets, const Ctx &ctx) {
    if (!t->dynamic) {
        char *s = *reinterpret_cast<char **>(slot);
        if (qolv::heap::blockRoom(s) >= octets) return s;
    }
    return growStringRoom(t, slot, octets, ctx);
}
uint16_t *wstringRoom(const Type *t, char *slot, uint32_t chars, const Ctx &ctx);

bool initValue(const Type *t, char *p, const Ctx &ctx);
// Initializes a value held in place inside another one (a member, an
// element, a branch): through the type's plug-in when it has one.
bool initNested(const Type *t, char *p, const Ctx &ctx);
void finalizeValue(const Type *t, char *p, const Ctx &ctx);
bool initMember(const Member &m, char *container, const Ctx &ctx);
void finalizeMember(const Member &m, char *container, const Ctx &ctx);
// Initializes a union branch that was not the selected one.
bool initBranch(const Member &b, char *container, const Ctx &ctx);
// The union's selected branch moves from old to next (either may be null):
// the old one is finalized and the new one initialized, unless every
// branch keeps room of its own.
bool switchBranch(const Type *u, const Member *old, const Member *next, char *container, const Ctx &ctx);
// Makes an optional member absent, or resets a required one to its
// initial value.
bool clearMember(const Member &m, char *container, const Ctx &ctx);
// Ensures the member has storage (allocating a pointer member) and
// returns where its value lives; null on failure.  Not for sequences.
char *memberStorage(const Member &m, char *container, const Ctx &ctx);
// Deep copy of src into an initialized dst.
bool copyValue(const Type *t, char *dst, const char *src, const Ctx &ctx);

// Gives the string at slot the n octets at chars, whose last is the
// terminator: pointed at when the sample's strings borrow the stream's
// characters, copied otherwise.
inline bool placeString(const Type *t, char *slot, const char *chars, uint32_t n, const Ctx &ctx) {
    if (ctx.borrowStrings && t->arena) {
        *reinterpret_cast<const char **>(slot) = chars;
        return true;
    }
    char *room = stringRoom(t, slot, n, ctx);
    if (room == nullptr) return false;
    std::memcpy(room, chars, n);
    return true;
}

// Heap strings of the samples.
bool assignString(char **slot, const char *chars, uint32_t lengthWithNul);
bool assignWstring(uint16_t **slot, const uint16_t *chars, uint32_t length);

}  // namespace zuv::xcdr

#endif
