// Strings and wide strings kept in buffers of an inline memory manager:
// a buffer that is large enough is reused, else replaced.
#include <cstring>

#include "qolvcore/reda_inline_memory.h"

namespace {

template <class C>
size_t lengthOf(const C *text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Returns 1 when the slot now reflects src, and 0 when it was left untouched: a null slot, a text
// over the limit or no memory for a larger buffer.
template <class C>
int copyText(C **slot, REDAInlineMemory *self, const C *src, int maxLength) {
    if (slot == nullptr) {
        return 0;
    }
    if (src == nullptr) {
        REDAInlineMemBuffer_release(*slot);
        *slot = nullptr;
        return 1;
    }
    size_t length = lengthOf(src);
    // A negative maxLength means no limit; otherwise it counts characters without the terminator.
    if (maxLength >= 0 && length > static_cast<size_t>(maxLength)) {
        return 0;
    }
    // The terminator is copied too: "abc" takes 4 bytes as char and 8 as uint16_t.
    size_t bytes = (length + 1) * sizeof(C);
    if (*slot == nullptr || REDAInlineMemBuffer_getSize(*slot) < bytes) {
        // Reserved before the old buffer is released, so a failed reservation keeps the old text.
        void *fresh = REDAInlineMemory_reserveBufferI(self, bytes, 0);
        if (fresh == nullptr) {
            return 0;
        }
        REDAInlineMemBuffer_release(*slot);
        *slot = static_cast<C *>(fresh);
    }
    std::memcpy(*slot, src, bytes);
    return 1;
}

}  // namespace

extern "C" int REDAInlineMemory_copyString(char **slot, REDAInlineMemory *self, const char *src, int maxLength) {
    return copyText(slot, self, src, maxLength);
}

extern "C" int REDAInlineMemory_copyWstring(uint16_t **slot, REDAInlineMemory *self, const uint16_t *src,
                                            int maxLength) {
    return copyText(slot, self, src, maxLength);
}
