// The legacy reader of the SQL filter's sample copies: per-kind routines
// over the plug-in tree that prepare a copy (out-of-line blocks and
// initial values), fill it from an XCDR1 stream (plain CDR for final and
// appendable types, parameter lists for mutable types and optional
// members) and give its blocks back.  Every routine is reached through a
// kind's constant plug-in record; every block comes from the plug-in's
// arena (the type support's buffer manager).
#include <cstring>

#include "qolvcore/cdr_stream.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

using Plugin = DDS_SqlTypeSupportDynamicTypePlugin;
using PluginMember = DDS_SqlTypeSupportDynamicTypePluginMember;

// nextMember compares each parameter id with these two values: the first ends the walk, the second
// marks content that is stepped over without being offered to a reader.
constexpr uint32_t kListEnd = 0x3F02;
constexpr uint32_t kIgnore = 0x3F03;

// Initializers store the addresses of these two objects in samples, and freeString recognizes them
// by address. They are not arena memory, so they must not be given back, and nothing may write
// through a string pointer that still refers to them.
const char kEmptyString[1] = "";
const uint16_t kEmptyWstring[1] = {0};

// Follows the chain of aliases to the first plug-in of another kind. The union routines need this
// for a discriminator declared through an alias, since its storage width depends on the underlying
// kind.
const Plugin *resolveAlias(const Plugin *p) {
    while (p->kind == DDS_TK_ALIAS) p = p->param.plugin;
    return p;
}

// Counts the octets up to the end now in force, which readInParameter temporarily moves to the end
// of one parameter. The result is unsigned, so the position must not stand beyond that end: a
// negative difference would turn into a huge count.
uint32_t remaining(const ZUVCdrStream *s) { return uint32_t((s->buffer + s->bufferLength) - s->currentPosition); }

// Octets a primitive takes in the stream, which can differ from its size in the sample: a wide
// character takes 4 here, but readPrimitive stores 2. The result 0 stands for "not a primitive",
// and isPrimitiveKind is built on it.
uint32_t wireSize(uint32_t kind) {
    switch (kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: return 1;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT: return 2;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_ENUM:
        case DDS_TK_WCHAR: return 4;
        case DDS_TK_DOUBLE:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: return 8;
        case DDS_TK_LONGDOUBLE: return 16;
        // Aliases land here too, even those of a primitive. A sequence or array of such elements
        // therefore goes through the element-by-element path instead of skipPrimitives.
        default: return 0;
    }
}

bool isPrimitiveKind(uint32_t kind) { return wireSize(kind) != 0; }

// ---- Arena blocks ----------------------------------------------------------------

// A zeroed block; an empty one still takes an octet (an empty text is its
// NUL).
void *takeBlock(const Plugin *p, uint32_t size, uint32_t alignment) {
    uint32_t bytes = size == 0 ? 1 : size;
    void *b = REDABufferManager_getBuffer(p->buffer_manager, bytes, alignment);
    // Clearing makes the pointers inside a new block null. valueAt and the free routines rely on
    // that to tell a part that was not prepared from one that holds a block.
    if (b != nullptr) std::memset(b, 0, bytes);
    return b;
}

// Blocks handed out last come back to the arena; any other stays taken
// until the arena is reset before the next sample.
void giveBack(const Plugin *p, const void *block, uint32_t size) {
    // The size must be the one the block was taken with, so 0 becomes 1 here just as in takeBlock.
    // A null block is ignored, which lets callers pass the pointer of a value that was not
    // prepared.
    if (block != nullptr)
        (void)REDABufferManager_returnBuffer(p->buffer_manager, const_cast<void *>(block), size == 0 ? 1 : size);
}

char *addressOf(void *sample, uint32_t offset) { return static_cast<char *>(sample) + offset; }

// Where a value lives: in place, or behind the pointer stored there.
char *valueAt(void *sample, uint32_t offset, bool pointer) {
    char *at = addressOf(sample, offset);
    // With the pointer flag the result is null when no block was stored, so callers test it before
    // they touch the value.
    return pointer ? *reinterpret_cast<char **>(at) : at;
}

// Takes a block for a value stored behind a pointer and stores its
// address at sample + offset.
char *holderFor(const Plugin *p, void *sample, uint32_t offset, uint32_t size) {
    // Alignment 8 suits the pointers and the widest primitives that may be put in the block. The
    // address is stored even when it is null, so a later read or free finds a null pointer after
    // the arena ran out.
    auto *b = static_cast<char *>(takeBlock(p, size, 8));
    *reinterpret_cast<char **>(addressOf(sample, offset)) = b;
    return b;
}

// Where an initializer puts the value: a new block when it lives behind
// a pointer (null when the arena is exhausted).
char *storageFor(const Plugin *p, void *sample, uint32_t offset, bool pointer) {
    // The block is p->size octets, and the kinds' free routines return it with the same p->size.
    // Strings take an 8-octet holder through holderFor instead.
    return pointer ? holderFor(p, sample, offset, p->size) : addressOf(sample, offset);
}

DDS_Boolean toBoolean(bool value) { return value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

// This wrapper and the next two are how containers reach their parts: each call goes through the
// part's own plug-in record, so nested structs, unions, sequences and aliases recurse without a
// switch on the kind.
bool initializeValue(const Plugin *p, void *sample, uint32_t offset, bool pointer, bool skip) {
    return p->initialize(p, sample, offset, toBoolean(pointer), toBoolean(skip)) != 0;
}

bool deserializeValue(const Plugin *p, ZUVCdrStream *s, void *sample, uint32_t offset, bool pointer, bool skip) {
    return p->deserialize(p, s, sample, offset, toBoolean(pointer), toBoolean(skip)) != 0;
}

void freeValue(const Plugin *p, void *sample, uint32_t offset, bool pointer, bool skip) {
    p->free(p, sample, offset, toBoolean(pointer), toBoolean(skip));
}

// ---- Primitives --------------------------------------------------------------------

bool initializePrimitive(const Plugin *p, void *sample, uint32_t offset, bool pointer) {
    char *at = storageFor(p, sample, offset, pointer);
    if (at == nullptr) return false;
    // Enums share the routines of Long, so the kind stored in the plug-in tells them apart here.
    // Their initial value is the ordinal kept in the plug-in, which need not be 0.
    if (p->kind == DDS_TK_ENUM) {
        std::memcpy(at, &p->param.ordinal, 4);
    } else {
        std::memset(at, 0, p->size);
    }
    return true;
}

// Copies one value from the stream to the sample, reversing its octets when the stream's byte
// order differs. The result is false for a missing destination, too few octets or a value out of
// range.
bool readPrimitive(const Plugin *p, ZUVCdrStream *s, char *at) {
    uint32_t n = wireSize(p->kind);
    // Alignment stops at 8, so a 16-octet long double is aligned like a double.
    uint32_t alignment = n > 8 ? 8 : n;
    // Alignment comes before the length check because padding uses up octets too. With 5 octets
    // left and 2 of them padding, a 4-octet value finds 3 and is refused.
    if (at == nullptr || !ZUVCdrStream_align(s, alignment) || remaining(s) < n) return false;
    const char *from = s->currentPosition;
    s->currentPosition += n;
    if (p->kind == DDS_TK_WCHAR) {
        // A wide character takes four octets in this encoding.
        uint32_t v = 0;
        // The four octets are put together in native order first, so that the range test and the
        // narrowing to 16 bits work on the number and not on its octets.
        for (int i = 0; i < 4; ++i) reinterpret_cast<char *>(&v)[i] = s->needByteSwap ? from[3 - i] : from[i];
        uint16_t unit = uint16_t(v);
        std::memcpy(at, &unit, 2);
        // A value that does not fit 16 bits fails the read: 0x10041 would otherwise pass as
        // 0x0041.
        return v <= 0xFFFF;
    }
    // With swapping, a 4-octet value takes from[3], from[2], from[1], from[0]. For one octet both
    // forms copy the same octet.
    for (uint32_t i = 0; i < n; ++i) at[i] = s->needByteSwap ? from[n - 1 - i] : from[i];
    // A Boolean must be 0 or 1 on the wire; an octet of 2 makes the whole read fail.
    return p->kind != DDS_TK_BOOLEAN || uint8_t(*at) <= 1;
}

// There is no skip flag here. A primitive marked as skipped is read into its place like the
// others, which also moves the stream past it.
bool deserializePrimitive(const Plugin *p, ZUVCdrStream *s, void *sample, uint32_t offset, bool pointer) {
    return readPrimitive(p, s, valueAt(sample, offset, pointer));
}

void freePrimitive(const Plugin *p, void *sample, uint32_t offset, bool pointer) {
    // A value stored in place owns no block, so there is something to return only when it lives
    // behind a pointer.
    if (pointer) giveBack(p, valueAt(sample, offset, true), p->size);
}

// ---- Strings ------------------------------------------------------------------------

// The string pointer's slot: in place, or in an 8-byte holder.
char *stringSlot(const Plugin *p, void *sample, uint32_t offset, bool pointer) {
    if (!pointer) return addressOf(sample, offset);
    char *holder = valueAt(sample, offset, true);
    // A holder that was not prepared is taken now, so a string can be read into a slot whose
    // pointer is still null. The result is null if the arena has no room for it.
    return holder != nullptr ? holder : holderFor(p, sample, offset, 8);
}

bool initializeString(const Plugin *p, void *sample, uint32_t offset, bool pointer, const void *empty) {
    // With the pointer flag there are two levels: the sample points to an 8-octet holder, and the
    // holder points to the text. No block is taken for the text itself, because the shared empty
    // one serves until a read replaces it.
    char *slot = pointer ? holderFor(p, sample, offset, 8) : addressOf(sample, offset);
    if (slot == nullptr) return false;
    *reinterpret_cast<const void **>(slot) = empty;
    return true;
}

// The declared bound of a string is not checked; a length the stream
// cannot hold is refused before anything is taken from the arena (a
// length of 0xFFFFFFFF would otherwise ask for 0 octets).
bool readString(const Plugin *p, ZUVCdrStream *s, void *sample, uint32_t offset, bool pointer, bool skip) {
    uint32_t length = 0;
    // This test must come before the next one, which looks at the last octet of the text and so
    // needs all of it to be in the stream.
    if (!ZUVCdrStream_deserializeLong(s, &length) || length > remaining(s)) return false;
    // The text "abc" arrives with length 4 and its fourth octet must be NUL. Length 0 has no octet
    // to check and is accepted as an empty text.
    if (length != 0 && s->currentPosition[length - 1] != '\0') return false;
    // The length and the terminator were checked first, so a skipped text that is malformed still
    // fails the sample.
    if (skip) {
        s->currentPosition += length;
        return true;
    }
    // The length counts the terminating NUL (checked above); the text
    // takes exactly that, so that its block can be given back by it.
    char *slot = stringSlot(p, sample, offset, pointer);
    // For length 0 takeBlock still returns one zeroed octet, so the slot gets a proper empty text
    // of its own. The slot is set only after the copy, and a failed request leaves it with its
    // earlier pointer.
    auto *text = slot != nullptr ? static_cast<char *>(takeBlock(p, length, 1)) : nullptr;
    if (text == nullptr) return false;
    std::memcpy(text, s->currentPosition, length);
    *reinterpret_cast<char **>(slot) = text;
    s->currentPosition += length;
    return true;
}

bool readWstring(const Plugin *p, ZUVCdrStream *s, void *sample, uint32_t offset, bool pointer, bool skip) {
    uint32_t units = 0;
    // The count is in characters of four octets each and includes no terminator. The product is
    // taken in 64 bits: 0x40000000 characters would give 0 in 32 bits and pass the test.
    if (!ZUVCdrStream_deserializeLong(s, &units) || uint64_t(units) * 4 > remaining(s)) return false;
    if (skip) {
        s->currentPosition += units * 4;
        return true;
    }
    char *slot = stringSlot(p, sample, offset, pointer);
    // Characters shrink from four octets to two, and one is added for the terminator: 3 characters
    // take 12 octets of the stream and a block of 8. The check above keeps this 32-bit size from
    // wrapping.
    auto *text = slot != nullptr ? static_cast<uint16_t *>(takeBlock(p, (units + 1) * 2, 2)) : nullptr;
    if (text == nullptr) return false;
    for (uint32_t i = 0; i < units; ++i) {
        uint32_t c = 0;
        // Reading each character as a 32-bit number leaves the byte order to the stream. A
        // character beyond 16 bits fails the read before the slot is set, so an incomplete text
        // does not become visible in the sample.
        if (!ZUVCdrStream_deserializeLong(s, &c) || c > 0xFFFF) return false;
        text[i] = uint16_t(c);
    }
    text[units] = 0;
    *reinterpret_cast<uint16_t **>(slot) = text;
    return true;
}

// Recomputes the size readWstring asked for, since the sample stores no length. For two characters
// n ends at 2 and the result is (2 + 1) * 2 = 6 octets.
uint32_t wstringBytes(const uint16_t *text) {
    uint32_t n = 0;
    while (text[n] != 0) ++n;
    return (n + 1) * 2;
}

// Gives back the text (never the shared empty one) and the holder.
void freeString(const Plugin *p, void *sample, uint32_t offset, bool pointer, bool wide) {
    char *slot = valueAt(sample, offset, pointer);
    // The holder itself is missing, so there can be no text behind it either.
    if (slot == nullptr) return;
    const void *text = *reinterpret_cast<const void **>(slot);
    // A null text belongs to a string that was cleared but not prepared. The two shared texts are
    // told apart by address, not by content, because an empty text that was read has its own
    // block.
    if (text != nullptr && text != kEmptyString && text != kEmptyWstring) {
        uint32_t bytes = wide ? wstringBytes(static_cast<const uint16_t *>(text))
                              : uint32_t(std::strlen(static_cast<const char *>(text)) + 1);
        giveBack(p, text, bytes);
    }
    // The holder was taken before the text, so it goes back after it, in the order the arena can
    // accept.
    if (pointer) giveBack(p, slot, 8);
}

// ---- Sequences and arrays ---------------------------------------------------------

bool skipPrimitives(ZUVCdrStream *s, uint32_t kind, uint64_t count) {
    // Passes over a run of primitive elements without storing them. It is used for skipped
    // sequences and arrays, whose elements follow one another without gaps once the first is
    // aligned.
    uint32_t n = wireSize(kind);
    // Returning before the alignment matters: an empty run has no padding of its own. Behind the
    // 4-octet count of an empty sequence of doubles, the next member may start at once.
    if (count == 0) return true;
    // The product is in 64 bits, so a large count cannot wrap below the octets that are left.
    // Three doubles at position 12 align to 16 and end at 40.
    if (!ZUVCdrStream_align(s, n > 8 ? 8 : n) || count * n > remaining(s)) return false;
    s->currentPosition += count * n;
    return true;
}

// Reads the element count, takes one block for all the elements and then prepares and fills them
// one after another. The record at seqAt describes the block, so freeSequence can later undo the
// work from it alone.
bool readSequence(const Plugin *p, ZUVCdrStream *s, char *seqAt, bool skip) {
    const Plugin *e = p->param2.plugin;
    uint32_t count = 0;
    if (seqAt == nullptr || !ZUVCdrStream_deserializeLong(s, &count)) return false;
    // A bound of 0, or one at or above the unbounded size, means that there is no limit. Otherwise
    // a larger count is refused and not cut down to the bound.
    bool bounded = p->param.bound != 0 && p->param.bound < ZUV_XCDR_UNBOUNDED_SIZE;
    if (bounded && count > p->param.bound) return false;
    // Only primitive elements can be passed over in one step. Elements of other kinds have sizes
    // that show only while reading, so a skipped sequence of them is still read and stored in
    // full.
    if (skip && isPrimitiveKind(e->kind)) return skipPrimitives(s, e->kind, count);
    // Computed in 64 bits: 0x10000000 elements of 16 octets would wrap to 0 in 32 bits and get a
    // block far too small.
    uint64_t bytes = uint64_t(count) * e->size;
    // Every element takes at least one octet: a count the stream cannot
    // hold is refused before memory is taken for it.
    if (bytes > 0xFFFFFFFFull || count > remaining(s)) return false;
    // An empty sequence gets a one-octet block, so its buffer pointer is not null after a
    // successful read.
    auto *buffer = static_cast<char *>(takeBlock(p, uint32_t(bytes), 8));
    if (buffer == nullptr) return false;
    // The string sequence type serves as the record's layout for elements of whatever kind. Its
    // pointer type says nothing about the elements, which are addressed by e->size in octets.
    auto *seq = reinterpret_cast<DDS_StringSeq *>(seqAt);
    seq->contiguous_buffer = reinterpret_cast<char **>(buffer);
    // freeSequence works out the size of the buffer from this field, so it must stay equal to the
    // count the block was taken for.
    seq->maximum = count;
    seq->length = 0;
    // The buffer belongs to the arena, so the sequence must not be marked as the owner of its
    // memory.
    seq->owned = DDS_BOOLEAN_FALSE;
    for (uint32_t i = 0; i < count; ++i) {
        // The element is prepared before it is read, because reading expects its pointers and
        // initial values to be in place already.
        if (!initializeValue(e, buffer, i * e->size, false, false) ||
            !deserializeValue(e, s, buffer, i * e->size, false, false)) {
            return false;
        }
        // The length grows only after an element is complete. If the third of five fails, it stays
        // 2, and freeSequence goes through just the two finished elements.
        seq->length = i + 1;
    }
    return true;
}

// Elements last to first, then the buffer and the record's block, so that
// each comes back in the reverse of the order it was taken.
void freeSequence(const Plugin *p, void *sample, uint32_t offset, bool pointer) {
    char *at = valueAt(sample, offset, pointer);
    if (at == nullptr) return;
    auto *seq = reinterpret_cast<DDS_StringSeq *>(at);
    auto *buffer = reinterpret_cast<char *>(seq->contiguous_buffer);
    if (buffer == nullptr) {
        sqlLogInternalError("DDS_SqlTypeSupport_free_Sequence", "failed to get sequence buffer");
        return;
    }
    const Plugin *e = p->param2.plugin;
    for (uint32_t i = seq->length; i > 0; --i) freeValue(e, buffer, (i - 1) * e->size, false, false);
    // readSequence refused products beyond 32 bits, so this one gives back exactly the size that
    // was taken.
    giveBack(p, buffer, seq->maximum * e->size);
    // Clearing the record keeps it from pointing at memory the arena may hand out again.
    seq->contiguous_buffer = nullptr;
    seq->length = 0;
    seq->maximum = 0;
    if (pointer) giveBack(p, at, p->size);
}

// Distance between neighbouring elements: a pointer's 8 octets when the elements live in their own
// blocks, otherwise the element's size. An array keeps its element plug-in in param, whereas a
// sequence keeps it in param2.
uint32_t arrayStride(const Plugin *p) { return p->is_pointer ? 8 : p->param.plugin->size; }

bool initializeArray(const Plugin *p, void *sample, uint32_t offset, bool skip) {
    const Plugin *e = p->param.plugin;
    // readArray passes over such an array without storing it, so it needs no blocks. Skipped
    // arrays of other kinds are read in full and must be prepared.
    if (skip && isPrimitiveKind(e->kind)) return true;
    for (uint32_t i = 0; i < p->param2.count; ++i) {
        // Each element is prepared at its own place: with offset 16 and a stride of 12, three
        // elements stand at 16, 28 and 40. The first failure ends the work and leaves the earlier
        // elements prepared.
        if (!initializeValue(e, sample, offset + i * arrayStride(p), p->is_pointer != 0, false)) return false;
    }
    return true;
}

bool readArray(const Plugin *p, ZUVCdrStream *s, void *sample, uint32_t offset, bool skip) {
    const Plugin *e = p->param.plugin;
    // No count comes from the stream: the type fixes it, and an array with fewer elements on the
    // wire fails for lack of octets.
    if (skip && isPrimitiveKind(e->kind)) return skipPrimitives(s, e->kind, p->param2.count);
    for (uint32_t i = 0; i < p->param2.count; ++i) {
        if (!deserializeValue(e, s, sample, offset + i * arrayStride(p), p->is_pointer != 0, false)) return false;
    }
    return true;
}

void freeArray(const Plugin *p, void *sample, uint32_t offset, bool skip) {
    const Plugin *e = p->param.plugin;
    // Matches the same test in initializeArray, which took no blocks in this case.
    if (skip && isPrimitiveKind(e->kind)) return;
    // Runs backwards so that the blocks of the last element, which were taken last, are returned
    // first. Counting from count down to 1 also keeps the unsigned index from passing below 0.
    for (uint32_t i = p->param2.count; i > 0; --i) {
        freeValue(e, sample, offset + (i - 1) * arrayStride(p), p->is_pointer != 0, false);
    }
}

// ---- Parameter lists -----------------------------------------------------------------

// One parameter of a parameter list: its id, its content and length.
struct ParameterWalk {
    uint32_t id = 0;
    uint32_t length = 0;
    // First octet after the parameter's header. It points into the stream's own buffer and is
    // valid only as long as that buffer is.
    char *content = nullptr;
    bool found = false;
    // Set only when the list's end was seen. If found and end are both false, the stream ran out
    // or a header could not be read, a difference readMutableUnion depends on.
    bool end = false;
};

// Moves to the next member parameter, stepping over ignorable ones; end is
// set at the end of the list.
void nextMember(ZUVCdrStream *s, ParameterWalk *w, bool first) {
    w->found = false;
    // Jumps to the end of the current content, however much of it was read, so callers can ignore
    // a parameter by simply asking for the next one. On the first call there is no content to
    // leave yet.
    if (!first) s->currentPosition = w->content + w->length;
    // Tested after the jump, so that a walk already at its end still moves the stream past the
    // content of the closing parameter.
    if (w->end) return;
    while (remaining(s) > 0 && !w->found && !w->end) {
        ZUVBoolean mustUnderstand = 0;
        if (!ZUVCdrStream_deserializeParameterHeader(s, &w->id, &w->length, &mustUnderstand)) break;
        w->content = s->currentPosition;
        if (w->id == kIgnore) {
            // The loop goes on from behind the ignorable content, because found is still false.
            s->currentPosition += w->length;
        } else if (w->id == kListEnd) {
            w->end = true;
        } else {
            w->found = true;
        }
    }
}

// After a member read from the current parameter, the walk goes on from
// where the stream stands.
void consumed(const ZUVCdrStream *s, ParameterWalk *w) {
    // With length 0 and the content set to the present position, the jump at the start of
    // nextMember moves nothing.
    w->length = 0;
    w->content = s->currentPosition;
}

// Reads a member from its parameter's content: reads stay inside it and
// alignment restarts at its first octet.
bool readInParameter(const Plugin *p, ZUVCdrStream *s, char *base, uint32_t offset, bool pointer,
                     const ParameterWalk &w) {
    ZUVCdrStream saved;
    ZUVCdrStream_saveState(s, &saved);
    // The end is expressed as a length from the start of the buffer: content at octet 20 with
    // length 12 gives 32. While the member is read, remaining() counts only the 12 octets of this
    // parameter.
    s->bufferLength = uint32_t(w.content + w.length - s->buffer);
    // With content at octet 20, a double at its start needs no padding, although 20 is not a
    // multiple of 8 in the whole buffer.
    s->alignBase = w.content;
    bool ok = deserializeValue(p, s, base, offset, pointer, false);
    // The limits are restored on failure as well. The position is not taken from the saved state:
    // it moves to the parameter's end, even if the member used fewer octets than its header
    // announced.
    s->bufferLength = saved.bufferLength;
    s->alignBase = saved.alignBase;
    s->currentPosition = w.content + w.length;
    return ok;
}

// Binary search over the half-open range from low to high, so the members must be sorted by
// ascending id, compared as signed numbers. With ids 1, 3, 7 and 9, a search for 9 tries 7 first
// and then hits. Null means that the type has no such member.
const PluginMember *findMember(const Plugin *p, uint32_t id) {
    uint32_t low = 0, high = p->param.count;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        int32_t midId = p->members[mid]->id;
        if (midId == int32_t(id)) return p->members[mid];
        if (midId < int32_t(id)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}

// ---- Structs ---------------------------------------------------------------------------

bool isMutable(const Plugin *p) { return p->extensibility == DDS_EXTENSIBILITY_MUTABLE; }

// The members an initializer prepares (and the free family gives back):
// not optional ones, nor, in a mutable type, those the filter skips.
bool preparedMember(const Plugin *p, const PluginMember *m) { return !m->is_optional && !(isMutable(p) && m->skip); }

// The skip mark is passed on, so a skipped string or primitive array in a final or appendable type
// takes no blocks. A failure stops at once and leaves the members before it prepared.
bool initializeMembers(const Plugin *p, char *base) {
    for (uint32_t i = 0; i < p->param.count; ++i) {
        const PluginMember *m = p->members[i];
        if (preparedMember(p, m) && !initializeValue(m->plugin, base, m->offset, m->is_pointer != 0, m->skip != 0)) {
            return false;
        }
    }
    return true;
}

// Parameters may come in any order, because each is matched by its id. Members that do not arrive
// keep the values the initializer gave them; unknown and skipped ones are passed over by the next
// call of nextMember.
bool readMutable(const Plugin *p, ZUVCdrStream *s, char *base) {
    ParameterWalk w;
    nextMember(s, &w, true);
    while (w.found) {
        const PluginMember *m = findMember(p, w.id);
        if (m != nullptr && !m->skip) {
            // Optional members were left out by the initializer, so one is prepared only when its
            // parameter is present. For a member behind a pointer, that is when its block is
            // taken.
            if (m->is_optional && !initializeValue(m->plugin, base, m->offset, m->is_pointer != 0, false)) return false;
            if (!readInParameter(m->plugin, s, base, m->offset, m->is_pointer != 0, w)) return false;
            consumed(s, &w);
        }
        nextMember(s, &w, false);
    }
    return true;
}

// An optional member of a final or appendable struct: a parameter of its
// own, absent when its length is 0.
bool readOptional(const PluginMember *m, ZUVCdrStream *s, char *base) {
    ParameterWalk w;
    nextMember(s, &w, true);
    // The header is expected even for an absent member, which announces length 0. No header at
    // all, or the end of a list, is therefore an error here.
    if (!w.found) return false;
    if (w.length != 0 && !m->skip) {
        // A failure to prepare the member fails the read, since there would be no place to put the
        // value.
        if (!initializeValue(m->plugin, base, m->offset, m->is_pointer != 0, false)) return false;
        return readInParameter(m->plugin, s, base, m->offset, m->is_pointer != 0, w);
    }
    // Reached for absent and skipped members. Moving by the announced length puts the stream at
    // the next member in both cases.
    s->currentPosition = w.content + w.length;
    return true;
}

bool readMembersInOrder(const Plugin *p, ZUVCdrStream *s, char *base) {
    bool appendable = p->extensibility == DDS_EXTENSIBILITY_EXTENSIBLE;
    for (uint32_t i = 0; i < p->param.count; ++i) {
        // A writer that knows fewer members ends the sample early: the
        // rest keep their initial values.
        if (remaining(s) == 0) return true;
        const PluginMember *m = p->members[i];
        bool ok = m->is_optional ? readOptional(m, s, base)
                                 : deserializeValue(m->plugin, s, base, m->offset, m->is_pointer != 0, m->skip != 0);
        // An appendable sample may end in up to three padding octets, which are not a member. If a
        // shorter sample leaves 3 octets and a 4-octet member is next, its read fails and the
        // sample is still accepted. For a final type the same failure is an error.
        if (!ok) return appendable && remaining(s) <= 3;
    }
    return true;
}

// ---- Unions ------------------------------------------------------------------------------

bool writeDefaultDiscriminator(const Plugin *u, char *at) {
    // The discriminator is stored in the width of its underlying kind, so an alias must be
    // resolved before the switch. The value is cut to that width, and a kind that cannot be a
    // discriminator makes the initializer fail.
    const Plugin *disc = resolveAlias(u->param2.plugin);
    int64_t v = u->default_discriminator;
    switch (disc->kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: *reinterpret_cast<uint8_t *>(at) = uint8_t(v); return true;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: *reinterpret_cast<uint16_t *>(at) = uint16_t(v); return true;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: *reinterpret_cast<uint32_t *>(at) = uint32_t(v); return true;
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: std::memcpy(at, &v, 8); return true;
        default: return false;
    }
}

// Widens the stored discriminator for comparison with the labels, keeping the sign of signed
// kinds: the octet 0xFF gives 255 for an octet but -1 for a char. The 32-bit kinds are all read as
// signed, so an unsigned 0xFFFFFFFF compares as -1.
int64_t storedDiscriminator(const Plugin *disc, const char *at) {
    switch (resolveAlias(disc)->kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_OCTET: return *reinterpret_cast<const uint8_t *>(at);
        case DDS_TK_CHAR: return *reinterpret_cast<const int8_t *>(at);
        case DDS_TK_SHORT: return *reinterpret_cast<const int16_t *>(at);
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: return *reinterpret_cast<const uint16_t *>(at);
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: return *reinterpret_cast<const int32_t *>(at);
        default: return 0;
    }
}

// Without a label array, label is the member's single label; with one, it is the number of
// entries. For labels 1, 2 and 5 label is 3, and the value 5 matches the last entry.
bool carries(const PluginMember *m, int64_t value) {
    // The default member's marker is no real label. Leaving it out keeps a discriminator that
    // happens to equal the marker from selecting that member as if it were labelled so.
    if (m->labels == nullptr) return m->label != ZUV_CDR_UNION_DEFAULT_LABEL && m->label == value;
    for (int32_t i = 0; i < m->label; ++i) {
        if (m->labels[i] == value) return true;
    }
    return false;
}

// Finds the member by its address, not by its id. The result -1 covers both a null member and one
// that is not in this plug-in.
int32_t indexOf(const Plugin *p, const PluginMember *m) {
    for (uint32_t i = 0; m != nullptr && i < p->param.count; ++i) {
        if (p->members[i] == m) return int32_t(i);
    }
    return -1;
}

// A mutable union: the discriminator's parameter, then at most one member
// parameter before the end of the list.
bool readMutableUnion(const Plugin *p, ZUVCdrStream *s, char *at) {
    ParameterWalk w;
    nextMember(s, &w, true);
    // The first member parameter is taken as the discriminator, and it is stored at the start of
    // the union. Without it the union cannot be read.
    if (!w.found || !readInParameter(p->param2.plugin, s, at, 0, false, w)) return false;
    consumed(s, &w);
    nextMember(s, &w, false);
    // A union may consist of its discriminator alone, when no member is selected.
    if (!w.found) return true;
    // The member is chosen by the parameter's id, not by the discriminator's value. An unknown id
    // is no error: the next step of the walk passes over its content.
    const PluginMember *selected = findMember(p, w.id);
    if (selected != nullptr) {
        // The initial member was already prepared along with the union. Preparing it again would
        // take a second block for a member behind a pointer and lose the address of the first.
        if (indexOf(p, selected) != p->initial_member_index &&
            !initializeValue(selected->plugin, at, selected->offset, selected->is_pointer != 0, false)) {
            return false;
        }
        if (!readInParameter(selected->plugin, s, at, selected->offset, selected->is_pointer != 0, w)) return false;
        consumed(s, &w);
    }
    // Only the end of the list may follow the selected member.
    nextMember(s, &w, false);
    // The end must really have been seen. A second member, or a stream that stops without the
    // closing parameter, fails the read.
    return w.end && !w.found;
}

// Reads the discriminator, finds the member whose labels carry its value and reads that member
// right behind it. A value that no label carries falls back to the default member.
bool readPlainUnion(const Plugin *p, ZUVCdrStream *s, char *at) {
    const Plugin *disc = p->param2.plugin;
    if (!deserializeValue(disc, s, at, 0, false, false)) return false;
    int64_t value = storedDiscriminator(disc, at);
    int32_t index = -1;
    // The search stops at the first match, so the order of the members decides if two carry the
    // same label.
    for (uint32_t i = 0; i < p->param.count && index < 0; ++i) {
        if (carries(p->members[i], value)) index = int32_t(i);
    }
    if (index < 0) index = p->default_index;
    // There is neither a label nor a default member for this value, so nothing follows the
    // discriminator and the union is complete.
    if (index < 0) return true;
    const PluginMember *m = p->members[index];
    // As in a mutable union, only a member the initializer did not prepare is prepared now.
    if (index != p->initial_member_index && !initializeValue(m->plugin, at, m->offset, m->is_pointer != 0, false)) {
        return false;
    }
    return deserializeValue(m->plugin, s, at, m->offset, m->is_pointer != 0, m->skip != 0);
}

// The type support's top plug-in wraps the sample's type: its first member supplies the plug-in
// that reads the sample. Null means that there is no plug-in or that it has no members.
const Plugin *rootOf(const DDS_SqlTypeSupport *self) {
    if (self->plugin == nullptr || self->plugin->param.count == 0) return nullptr;
    return self->plugin->members[0]->plugin;
}

}  // namespace

extern "C" {

// ---- Primitive kinds ---------------------------------------------------------------------
#define SQL_DEFINE_PRIMITIVE_ROUTINES(KIND)                                                                           \
    DDS_Boolean DDS_SqlTypeSupport_initialize_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample, \
                                                     DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {     \
        return toBoolean(initializePrimitive(plugin, sample, offset, pointer != 0));                                  \
    }                                                                                                                 \
    DDS_Boolean DDS_SqlTypeSupport_deserialize_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,              \
                                                      ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,    \
                                                      DDS_Boolean pointer, DDS_Boolean) {                             \
        return toBoolean(deserializePrimitive(plugin, stream, sample, offset, pointer != 0));                         \
    }                                                                                                                 \
    void DDS_SqlTypeSupport_free_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,              \
                                        DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {                  \
        freePrimitive(plugin, sample, offset, pointer != 0);                                                          \
    }
// Each use defines the initialize, deserialize and free routines of one kind, all with the same
// shared bodies. The kinds differ only through the plug-in passed at run time. Enums have no set
// of their own, since recordOf gives them that of Long.
SQL_DEFINE_PRIMITIVE_ROUTINES(Boolean)
SQL_DEFINE_PRIMITIVE_ROUTINES(Char)
SQL_DEFINE_PRIMITIVE_ROUTINES(Wchar)
SQL_DEFINE_PRIMITIVE_ROUTINES(Double)
SQL_DEFINE_PRIMITIVE_ROUTINES(LongDouble)
SQL_DEFINE_PRIMITIVE_ROUTINES(Float)
SQL_DEFINE_PRIMITIVE_ROUTINES(Long)
SQL_DEFINE_PRIMITIVE_ROUTINES(LongLong)
SQL_DEFINE_PRIMITIVE_ROUTINES(UnsignedLongLong)
SQL_DEFINE_PRIMITIVE_ROUTINES(Octet)
SQL_DEFINE_PRIMITIVE_ROUTINES(Short)
SQL_DEFINE_PRIMITIVE_ROUTINES(UnsignedShort)
SQL_DEFINE_PRIMITIVE_ROUTINES(UnsignedLong)
#undef SQL_DEFINE_PRIMITIVE_ROUTINES

// ---- Strings and wide strings ------------------------------------------------------------
// Prepared strings point at a shared empty text until they are read.

DDS_Boolean DDS_SqlTypeSupport_initialize_String(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                 DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    // A skipped string succeeds without its pointer being written; readString moves past its text
    // in turn without needing a slot.
    return toBoolean(skip || initializeString(plugin, sample, offset, pointer != 0, kEmptyString));
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_String(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                  ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                  DDS_Boolean pointer, DDS_Boolean skip) {
    return toBoolean(readString(plugin, stream, sample, offset, pointer != 0, skip != 0));
}

void DDS_SqlTypeSupport_free_String(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                    DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    // A string that was skipped has neither text nor holder of its own, so there is nothing to
    // look at.
    if (!skip) freeString(plugin, sample, offset, pointer != 0, false);
}

DDS_Boolean DDS_SqlTypeSupport_initialize_Wstring(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                  DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    return toBoolean(skip || initializeString(plugin, sample, offset, pointer != 0, kEmptyWstring));
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_Wstring(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                   ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                   DDS_Boolean pointer, DDS_Boolean skip) {
    return toBoolean(readWstring(plugin, stream, sample, offset, pointer != 0, skip != 0));
}

void DDS_SqlTypeSupport_free_Wstring(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                     DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    if (!skip) freeString(plugin, sample, offset, pointer != 0, true);
}

// ---- Sequences and arrays -------------------------------------------------------------------

DDS_Boolean DDS_SqlTypeSupport_initialize_Sequence(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                   DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    char *at = storageFor(plugin, sample, offset, pointer != 0);
    // A new block is already zeroed, but a record inside the sample is not. Either way the
    // sequence starts with no buffer and length 0 until readSequence fills it.
    if (at != nullptr) std::memset(at, 0, plugin->size);
    return toBoolean(at != nullptr);
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_Sequence(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                    ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                    DDS_Boolean pointer, DDS_Boolean skip) {
    // If the record's block is missing, valueAt gives null and readSequence refuses it before
    // reading the count.
    return toBoolean(readSequence(plugin, stream, valueAt(sample, offset, pointer != 0), skip != 0));
}

void DDS_SqlTypeSupport_free_Sequence(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                      DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    freeSequence(plugin, sample, offset, pointer != 0);
}

// An array is never behind a pointer of its own: with the pointer flag its
// elements are.
DDS_Boolean DDS_SqlTypeSupport_initialize_Array(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                DDS_UnsignedLong offset, DDS_Boolean, DDS_Boolean skip) {
    return toBoolean(initializeArray(plugin, sample, offset, skip != 0));
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_Array(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                 ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                 DDS_Boolean, DDS_Boolean skip) {
    return toBoolean(readArray(plugin, stream, sample, offset, skip != 0));
}

void DDS_SqlTypeSupport_free_Array(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                   DDS_UnsignedLong offset, DDS_Boolean, DDS_Boolean skip) {
    freeArray(plugin, sample, offset, skip != 0);
}

// ---- Aliases --------------------------------------------------------------------------------

DDS_Boolean DDS_SqlTypeSupport_initialize_Alias(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    // Two pointer levels can meet here: the caller's flag says whether the alias's own storage is
    // a block, and plugin->is_pointer says whether the target lives behind a pointer inside that
    // storage. The target therefore starts at offset 0.
    char *at = storageFor(plugin, sample, offset, pointer != 0);
    return toBoolean(at != nullptr && initializeValue(plugin->param.plugin, at, 0, plugin->is_pointer != 0, skip != 0));
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_Alias(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                 ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                 DDS_Boolean pointer, DDS_Boolean skip) {
    // The alias adds nothing to the stream. Its target is read directly, with the skip mark passed
    // on unchanged.
    char *at = valueAt(sample, offset, pointer != 0);
    return toBoolean(at != nullptr &&
                     deserializeValue(plugin->param.plugin, stream, at, 0, plugin->is_pointer != 0, skip != 0));
}

void DDS_SqlTypeSupport_free_Alias(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                   DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip) {
    char *at = valueAt(sample, offset, pointer != 0);
    if (at == nullptr) return;
    // The target goes first, because its pointer lies in the alias's own block, which is given
    // back on the next line.
    freeValue(plugin->param.plugin, at, 0, plugin->is_pointer != 0, skip != 0);
    if (pointer) giveBack(plugin, at, plugin->size);
}

// ---- Structs and value types ----------------------------------------------------------------

DDS_Boolean DDS_SqlTypeSupport_initialize_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent, void *sample,
                                                        DDS_UnsignedLong *offset) {
    // The base part is handled through its own plug-in record, so a base that has a base recurses.
    // The offset moves past the base part only on success, and the caller then finds its own
    // members there.
    if (!initializeValue(parent, sample, *offset, false, false)) return DDS_BOOLEAN_FALSE;
    *offset += parent->size;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent,
                                                         ZUVCdrStream *stream, void *sample, DDS_UnsignedLong *offset) {
    if (!deserializeValue(parent, stream, sample, *offset, false, false)) return DDS_BOOLEAN_FALSE;
    *offset += parent->size;
    return DDS_BOOLEAN_TRUE;
}

void DDS_SqlTypeSupport_free_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent, void *sample,
                                           DDS_UnsignedLong *offset) {
    freeValue(parent, sample, *offset, false, false);
    *offset += parent->size;
}

DDS_Boolean DDS_SqlTypeSupport_initialize_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                 DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    char *at = storageFor(plugin, sample, offset, pointer != 0);
    if (at == nullptr) return DDS_BOOLEAN_FALSE;
    // Member offsets count from the end of the base part. With a base of 24 octets, an own member
    // with offset 8 lies at octet 32 of the struct; without a base this stays 0.
    DDS_UnsignedLong membersAt = 0;
    if (plugin->parent != nullptr && !DDS_SqlTypeSupport_initialize_parent_Struct(plugin->parent, at, &membersAt)) {
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(initializeMembers(plugin, at + membersAt));
}

// The struct's own skip mark is not used: its members carry their own.
DDS_Boolean DDS_SqlTypeSupport_deserialize_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                  ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                  DDS_Boolean pointer, DDS_Boolean) {
    char *at = valueAt(sample, offset, pointer != 0);
    if (at == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_UnsignedLong membersAt = 0;
    if (plugin->parent != nullptr) {
        // In a mutable type the base's members share the parameter list:
        // the own members are looked for from its beginning again.
        char *start = stream->currentPosition;
        // In final and appendable types the base's members come first in the stream, and the own
        // members go on from where this call stops.
        if (!DDS_SqlTypeSupport_deserialize_parent_Struct(plugin->parent, stream, at, &membersAt)) {
            return DDS_BOOLEAN_FALSE;
        }
        if (isMutable(plugin)) stream->currentPosition = start;
    }
    char *base = at + membersAt;
    // Mutable types are read by parameter id, final and appendable ones in the order of
    // declaration.
    return toBoolean(isMutable(plugin) ? readMutable(plugin, stream, base) : readMembersInOrder(plugin, stream, base));
}

// Members last to first, then the base part and the struct's own block.
void DDS_SqlTypeSupport_free_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                    DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    char *at = valueAt(sample, offset, pointer != 0);
    if (at == nullptr) return;
    // Worked out from the base's size, since the base part itself is handled last here and so
    // cannot supply the offset as it does while reading.
    char *base = at + (plugin->parent != nullptr ? plugin->parent->size : 0);
    for (uint32_t i = plugin->param.count; i > 0; --i) {
        const PluginMember *m = plugin->members[i - 1];
        // Uses the same test as the initializer. Blocks of optional members are not returned here
        // and stay taken until the arena is reset.
        if (preparedMember(plugin, m)) freeValue(m->plugin, base, m->offset, m->is_pointer != 0, false);
    }
    DDS_UnsignedLong parentAt = 0;
    if (plugin->parent != nullptr) DDS_SqlTypeSupport_free_parent_Struct(plugin->parent, at, &parentAt);
    if (pointer) giveBack(plugin, at, plugin->size);
}

// ---- Unions ------------------------------------------------------------------------------------

DDS_Boolean DDS_SqlTypeSupport_initialize_Union(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    char *at = storageFor(plugin, sample, offset, pointer != 0);
    // The discriminator is written at the start of the union, so an unread sample already names a
    // definite case.
    if (at == nullptr || !writeDefaultDiscriminator(plugin, at)) return DDS_BOOLEAN_FALSE;
    // A negative index means that the default discriminator selects no member, so nothing more
    // needs preparing.
    if (plugin->initial_member_index < 0) return DDS_BOOLEAN_TRUE;
    const PluginMember *m = plugin->members[plugin->initial_member_index];
    return toBoolean(initializeValue(m->plugin, at, m->offset, m->is_pointer != 0, false));
}

// The union's own skip mark is not used: its members carry their own.
DDS_Boolean DDS_SqlTypeSupport_deserialize_Union(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                 ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,
                                                 DDS_Boolean pointer, DDS_Boolean) {
    char *at = valueAt(sample, offset, pointer != 0);
    if (at == nullptr) return DDS_BOOLEAN_FALSE;
    return toBoolean(isMutable(plugin) ? readMutableUnion(plugin, stream, at) : readPlainUnion(plugin, stream, at));
}

// Members never prepared hold null pointers or the shared empty texts,
// which their free routines leave alone.
void DDS_SqlTypeSupport_free_Union(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                   DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean) {
    char *at = valueAt(sample, offset, pointer != 0);
    if (at == nullptr) return;
    // The stored discriminator is not consulted. The members are all gone through, last to first,
    // because a read may have prepared a second one besides the initial member.
    for (uint32_t i = plugin->param.count; i > 0; --i) {
        const PluginMember *m = plugin->members[i - 1];
        freeValue(m->plugin, at, m->offset, m->is_pointer != 0, false);
    }
    if (pointer) giveBack(plugin, at, plugin->size);
}

// ---- The kinds' records ------------------------------------------------------------------------
#define SQL_DEFINE_KIND_RECORD(KIND)                                                    \
    const DDS_SqlTypeSupportDynamicTypePlugin DDS_SqlTypeSupport_DynamicType_##KIND = { \
        DDS_SqlTypeSupport_deserialize_##KIND,                                          \
        DDS_SqlTypeSupport_free_##KIND,                                                 \
        DDS_SqlTypeSupport_initialize_##KIND,                                           \
        0,                                                                              \
        {},                                                                             \
        {},                                                                             \
        0,                                                                              \
        0,                                                                              \
        0,                                                                              \
        nullptr,                                                                        \
        DDS_BOOLEAN_FALSE,                                                              \
        0,                                                                              \
        0,                                                                              \
        nullptr,                                                                        \
        nullptr};
// Each record carries just the kind's three routines, and its other fields are empty. The order of
// the initializers must follow the field order of the plug-in structure, with deserialize first,
// then free, then initialize.
SQL_DEFINE_KIND_RECORD(Boolean)
SQL_DEFINE_KIND_RECORD(Char)
SQL_DEFINE_KIND_RECORD(Wchar)
SQL_DEFINE_KIND_RECORD(Double)
SQL_DEFINE_KIND_RECORD(LongDouble)
SQL_DEFINE_KIND_RECORD(Float)
SQL_DEFINE_KIND_RECORD(Long)
SQL_DEFINE_KIND_RECORD(LongLong)
SQL_DEFINE_KIND_RECORD(UnsignedLongLong)
SQL_DEFINE_KIND_RECORD(Octet)
SQL_DEFINE_KIND_RECORD(Short)
SQL_DEFINE_KIND_RECORD(UnsignedShort)
SQL_DEFINE_KIND_RECORD(UnsignedLong)
SQL_DEFINE_KIND_RECORD(String)
SQL_DEFINE_KIND_RECORD(Wstring)
SQL_DEFINE_KIND_RECORD(Sequence)
SQL_DEFINE_KIND_RECORD(Array)
SQL_DEFINE_KIND_RECORD(Alias)
SQL_DEFINE_KIND_RECORD(Union)
SQL_DEFINE_KIND_RECORD(Struct)
#undef SQL_DEFINE_KIND_RECORD

}  // extern "C"

namespace {

// Maps a type kind to the record with its routines. Enums share those of Long and value types
// those of structs, while a kind the reader does not handle gives null.
const DDS_SqlTypeSupportDynamicTypePlugin *recordOf(uint32_t kind) {
    switch (kind) {
        case DDS_TK_SHORT: return &DDS_SqlTypeSupport_DynamicType_Short;
        case DDS_TK_LONG:
        case DDS_TK_ENUM: return &DDS_SqlTypeSupport_DynamicType_Long;
        case DDS_TK_USHORT: return &DDS_SqlTypeSupport_DynamicType_UnsignedShort;
        case DDS_TK_ULONG: return &DDS_SqlTypeSupport_DynamicType_UnsignedLong;
        case DDS_TK_FLOAT: return &DDS_SqlTypeSupport_DynamicType_Float;
        case DDS_TK_DOUBLE: return &DDS_SqlTypeSupport_DynamicType_Double;
        case DDS_TK_BOOLEAN: return &DDS_SqlTypeSupport_DynamicType_Boolean;
        case DDS_TK_CHAR: return &DDS_SqlTypeSupport_DynamicType_Char;
        case DDS_TK_OCTET: return &DDS_SqlTypeSupport_DynamicType_Octet;
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: return &DDS_SqlTypeSupport_DynamicType_Struct;
        case DDS_TK_UNION: return &DDS_SqlTypeSupport_DynamicType_Union;
        case DDS_TK_STRING: return &DDS_SqlTypeSupport_DynamicType_String;
        case DDS_TK_SEQUENCE: return &DDS_SqlTypeSupport_DynamicType_Sequence;
        case DDS_TK_ARRAY: return &DDS_SqlTypeSupport_DynamicType_Array;
        case DDS_TK_ALIAS: return &DDS_SqlTypeSupport_DynamicType_Alias;
        case DDS_TK_LONGLONG: return &DDS_SqlTypeSupport_DynamicType_LongLong;
        case DDS_TK_ULONGLONG: return &DDS_SqlTypeSupport_DynamicType_UnsignedLongLong;
        case DDS_TK_LONGDOUBLE: return &DDS_SqlTypeSupport_DynamicType_LongDouble;
        case DDS_TK_WCHAR: return &DDS_SqlTypeSupport_DynamicType_Wchar;
        case DDS_TK_WSTRING: return &DDS_SqlTypeSupport_DynamicType_Wstring;
        default: return nullptr;
    }
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SqlTypeSupport_get_dynamic_typecode(uint32_t kind, DDS_SqlTypeSupportDynamicTypePlugin *plugin) {
    const DDS_SqlTypeSupportDynamicTypePlugin *record = recordOf(kind);
    if (record == nullptr || plugin == nullptr) return DDS_BOOLEAN_FALSE;
    // Only the three routines are copied. The kind, sizes, parameters and members of the caller's
    // plug-in are left as they are, and the routines need them at run time.
    plugin->deserialize = record->deserialize;
    plugin->free = record->free;
    plugin->initialize = record->initialize;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SqlTypeSupport_release(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                       DDS_UnsignedLong offset) {
    // Gives back the blocks behind a value that lies in place at the offset. Its own storage is
    // not returned, since the pointer flag is false.
    freeValue(plugin, sample, offset, false, false);
    return DDS_BOOLEAN_TRUE;
}

// Prepares the type support's own sample. This must come before reading into it, because the
// reader looks for the blocks of pointer members and fails on those that are null.
DDS_Boolean DDS_SqlTypeSupport_initialize_legacy_sample(DDS_SqlTypeSupport *self) {
    const Plugin *root = rootOf(self);
    if (root == nullptr || self->sample == nullptr) return DDS_BOOLEAN_FALSE;
    return root->initialize(root, self->sample, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_legacy(DDS_SqlTypeSupport *self, ZUVCdrStream *stream, void *sample) {
    const Plugin *root = rootOf(self);
    // The encapsulation header comes first in the stream. It has to be read before the version is
    // tested below and before the first member is read.
    if (root == nullptr || !ZUVCdrStream_deserializeCdrEncapsulation(stream)) return DDS_BOOLEAN_FALSE;
    // The legacy reader knows the first encoding only.
    if (stream->xcdrVersion != 1) return DDS_BOOLEAN_FALSE;
    // Fills the sample passed in, which need not be the type support's own but must have been
    // prepared for the same type. On failure it may be partly filled, as nothing is rolled back
    // here.
    return root->deserialize(root, stream, sample, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
}

}  // extern "C"
