// The XML save context: a bounded or growing text builder with a depth
// and a sticky error flag.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "qolvcore/osapi.h"
#include "qolvcore/xml_save.h"

namespace {

// Makes room for n more characters plus the terminator; false sets the
// error flag.
bool reserve(ZUVXMLSaveContext *ctx, uint32_t n) {
    // With no buffer of either kind there is no limit to check: append and freeform_v then only
    // advance outputStringLength, so a dry run yields the length the text needs.
    if (ctx->sout == nullptr && ctx->ownedBuffer == nullptr && ctx->ownedCapacity == 0) {
        return true;  // counting only
    }
    // Summed in 64 bits, because a long text plus n could wrap a 32-bit sum and pass the checks
    // below.
    uint64_t need = static_cast<uint64_t>(ctx->outputStringLength) + n + 1;
    if (ctx->ownedCapacity != 0 || ctx->ownedBuffer != nullptr) {
        if (need <= ctx->ownedCapacity) return true;
        // Doubling keeps reallocations rare: at capacity 256, length 250 and n 300, need is 551
        // and cap goes 256, 512, 1024.
        uint64_t cap = ctx->ownedCapacity;
        while (cap < need) cap = cap * 2;
        // Starting from 256 the capacity stays a power of two, so 0x40000000 is the largest that
        // passes.
        if (cap > 0x7fffffffu) {
            ctx->error = 1;
            return false;
        }
        // A local copy of the pointer goes in, so the context's fields change only once the call
        // has succeeded.
        void *p = ctx->ownedBuffer;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&p, cap, -1, 1, 0, "ZUVXMLSaveContext", ZUV_OSAPI_HEAP_KIND_STRING,
                                                   "char")) {
            ctx->error = 1;
            return false;
        }
        ctx->ownedBuffer = static_cast<char *>(p);
        ctx->ownedCapacity = static_cast<uint32_t>(cap);
        // The block may have moved, so sout has to follow it; pointers taken earlier from
        // getOutput may no longer be valid.
        ctx->sout = ctx->ownedBuffer;
        ctx->soutSize = ctx->ownedCapacity;
        return true;
    }
    // A caller's buffer never grows. With soutSize 10 and length 6, three more characters fit with
    // the terminator, while four set the error and nothing of them is written.
    if (need > ctx->soutSize) {
        ctx->error = 1;
        return false;
    }
    return true;
}

// Appends text as it is.
void append(ZUVXMLSaveContext *ctx, const char *text, uint32_t n) {
    if (!reserve(ctx, n)) return;
    if (ctx->sout != nullptr) {
        std::memcpy(ctx->sout + ctx->outputStringLength, text, n);
        ctx->sout[ctx->outputStringLength + n] = '\0';
    }
    ctx->outputStringLength += n;
}

// Text inside a comment: a '-' right after another one gets a space
// before it.
void appendInComment(ZUVXMLSaveContext *ctx, const char *text, size_t n) {
    std::string out;
    out.reserve(n + 8);
    // Starting from the last character of the previous call catches a pair split over two calls:
    // "a-" followed by "-b" comes out as "a- -b".
    char last = static_cast<char>(ctx->commentLast);
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '-' && last == '-') out.push_back(' ');
        out.push_back(text[i]);
        last = text[i];
    }
    if (out.size() > 0x7fffffffu) {
        ctx->error = 1;
        return;
    }
    ctx->commentLast = static_cast<unsigned char>(last);
    append(ctx, out.data(), static_cast<uint32_t>(out.size()));
}

}  // namespace

extern "C" {

void ZUVXMLSaveContext_initialize(ZUVXMLSaveContext *ctx, char *buffer, uint32_t size) {
    if (ctx == nullptr) return;
    // This also forgets an owned buffer without freeing it, so a context in use needs finalize
    // first.
    std::memset(ctx, 0, sizeof *ctx);
    ctx->indentUnit = 4;
    ctx->sout = size != 0 ? buffer : nullptr;
    ctx->soutSize = buffer != nullptr ? size : 0;
    if (ctx->sout != nullptr) ctx->sout[0] = '\0';
}

void ZUVXMLSaveContext_initializeOwned(ZUVXMLSaveContext *ctx) {
    if (ctx == nullptr) return;
    ZUVXMLSaveContext_initialize(ctx, nullptr, 0);
    ctx->ownedCapacity = 256;
    void *p = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&p, ctx->ownedCapacity, -1, 0, 0, "ZUVXMLSaveContext",
                                               ZUV_OSAPI_HEAP_KIND_STRING, "char")) {
        // Back to zero, so that no capacity is recorded without a block behind it.
        ctx->ownedCapacity = 0;
        ctx->error = 1;
        return;
    }
    ctx->ownedBuffer = static_cast<char *>(p);
    ctx->sout = ctx->ownedBuffer;
    ctx->soutSize = ctx->ownedCapacity;
}

void ZUVXMLSaveContext_finalize(ZUVXMLSaveContext *ctx) {
    if (ctx == nullptr) return;
    if (ctx->ownedBuffer != nullptr) ZUVOsapiHeap_freeString(ctx->ownedBuffer);
    ctx->ownedBuffer = nullptr;
    ctx->ownedCapacity = 0;
    ctx->sout = nullptr;
    ctx->soutSize = 0;
}

const char *ZUVXMLSaveContext_getOutput(const ZUVXMLSaveContext *ctx) {
    return ctx != nullptr && ctx->sout != nullptr ? ctx->sout : "";
}

void ZUVXMLSaveContext_freeform_v(ZUVXMLSaveContext *ctx, const char *fmt, va_list ap) {
    if (ctx == nullptr || fmt == nullptr || ctx->error != 0) return;
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves ap for the real
    // formatting.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        ctx->error = 1;
        return;
    }
    // Inserted spaces can make the text longer than n, so it is formatted aside before room is
    // reserved.
    if (ctx->commentDepth > 0) {
        std::string text(static_cast<size_t>(n), '\0');
        std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
        appendInComment(ctx, text.data(), text.size());
        return;
    }
    if (!reserve(ctx, static_cast<uint32_t>(n))) return;
    if (ctx->sout != nullptr) {
        std::vsnprintf(ctx->sout + ctx->outputStringLength, ctx->soutSize - ctx->outputStringLength, fmt, ap);
    }
    ctx->outputStringLength += static_cast<uint32_t>(n);
}

void ZUVXMLSaveContext_freeform(ZUVXMLSaveContext *ctx, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ZUVXMLSaveContext_freeform_v(ctx, fmt, ap);
    va_end(ap);
}

void ZUVXMLSaveContext_indent(ZUVXMLSaveContext *ctx) {
    if (ctx == nullptr || ctx->depth <= 0) return;
    // An empty string padded to the width gives the blanks: depth 2 with unit 4 writes eight.
    ZUVXMLSaveContext_freeform(ctx, "%*s", ctx->depth * ctx->indentUnit, "");
}

void ZUVXMLSaveContext_openComment(ZUVXMLSaveContext *ctx) {
    if (ctx == nullptr) return;
    // XML comments cannot nest, so inner ones are only counted and the outermost pair writes the
    // delimiters.
    if (ctx->commentDepth > 0) {
        ++ctx->commentDepth;
        return;
    }
    ZUVXMLSaveContext_indent(ctx);
    ZUVXMLSaveContext_freeform(ctx, "<!--\n");
    // Set only after the delimiter is out; otherwise appendInComment would turn "<!--" into "<!-
    // -".
    ctx->commentDepth = 1;
    ctx->commentLast = '\n';
}

void ZUVXMLSaveContext_closeComment(ZUVXMLSaveContext *ctx) {
    if (ctx == nullptr || ctx->commentDepth <= 0) return;
    // The text may not end in '-' right before the closing delimiter.
    bool dashLast = ctx->commentLast == '-';
    // At zero the writes below bypass appendInComment, which would otherwise split the dashes of
    // "-->".
    if (--ctx->commentDepth > 0) return;
    if (dashLast) ZUVXMLSaveContext_freeform(ctx, "\n");
    ZUVXMLSaveContext_indent(ctx);
    ZUVXMLSaveContext_freeform(ctx, "-->\n");
}

}  // extern "C"
