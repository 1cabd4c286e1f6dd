// The per-thread activity context: a small stack of entity and activity
// entries plus a category mask.
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace {

// Pushing is on every operation's path and reading only on a log line,
// so a push copies without formatting: an entity entry copies its kind and
// name (they may not outlive the entry), an activity entry keeps a format
// without conversions (a static template) as it is and formats the others
// at once (their arguments are gone after the push).  The data road's
// push stores pointers only (its kind and name outlive the entries, its
// activity is a static template): the text is made when a log line asks.
struct Entry {
    ZUVOsapiActivityContextEntryKind kind;
    bool byReference;
    const void *object;
    const char *fixed;     // an activity's text when it needs no formatting
    const char *kindName;  // an entity kept by reference
    const char *name;
    char text[ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX];
};
using EntryText = char[ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX];

// Copies what fits of src after text[*at], keeping room for the
// terminator.  (A plain loop: the texts are a few characters, shorter
// than a call into the C library's string routines costs.)
void append(EntryText &text, size_t *at, const char *src) {
    size_t i = *at;
    while (i < sizeof(text) - 1 && *src != '\0') text[i++] = *src++;
    text[i] = '\0';
    *at = i;
}

// True when format has no conversion and fits an entry's text: it can be
// kept as it is.  One pass over the format.
bool isFixedText(const char *format) {
    for (size_t n = 0; n < ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX; ++n) {
        if (format[n] == '\0') return true;
        if (format[n] == '%') return false;
    }
    return false;
}

// "kind=name", or the kind alone when there is no name; cut to fit.
void entityText(EntryText &text, const char *kindName, const char *name) {
    size_t at = 0;
    text[0] = '\0';
    append(text, &at, kindName != nullptr ? kindName : "");
    if (name != nullptr && name[0] != '\0') {
        append(text, &at, "=");
        append(text, &at, name);
    }
}

void fillEntity(Entry &e, const void *entity, const char *kindName, const char *name) {
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY;
    e.byReference = false;
    e.object = entity;
    e.fixed = nullptr;
    entityText(e.text, kindName, name);
}

void referEntity(Entry &e, const void *entity, const char *kindName, const char *name) {
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY;
    e.byReference = true;
    e.object = entity;
    e.kindName = kindName;
    e.name = name;
}

// An activity without arguments: its format, cut to an entry's text when
// a log line asks.
void referActivity(Entry &e, const ZUVLogMessageTemplate *activity) {
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ACTIVITY;
    e.byReference = true;
    e.object = activity;
    e.fixed = activity->format != nullptr ? activity->format : "";
}

// What the entry prints; `scratch` holds the text of one kept by reference.
const char *textOf(const Entry &e, EntryText &scratch) {
    if (!e.byReference) return e.fixed != nullptr ? e.fixed : e.text;
    if (e.kind == ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY) {
        entityText(scratch, e.kindName, e.name);
    } else {
        size_t at = 0;
        scratch[0] = '\0';
        append(scratch, &at, e.fixed);
    }
    return scratch;
}

struct Context {
    unsigned int depth = 0;
    uint32_t categoryMask = 0;
    Entry entries[ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH];
};

std::atomic<int> g_supportRefs{0};
// Initial-exec: every operation reaches it, and the general model costs a
// call into the dynamic linker per access; one pointer of static TLS.  A
// plain pointer: a thread-local with a destructor is reached through a
// guard in the general model on every access, so the thread's context is
// freed by a separate owner, touched only when the context is made.
thread_local Context *t_context __attribute__((tls_model("initial-exec"))) = nullptr;

struct ContextOwner {
    bool armed = false;
    ~ContextOwner() { releaseContext(); }
    static void releaseContext() {
        delete t_context;
        t_context = nullptr;
    }
};
thread_local ContextOwner t_contextOwner;

Context *context() {
    if (t_context != nullptr) return t_context;
    t_context = new (std::nothrow) Context();
    // Registers the owner's destructor for this thread.
    if (t_context != nullptr) t_contextOwner.armed = true;
    return t_context;
}

// The entity and its activity pushed in one go: the depth is read and
// written once.
inline unsigned int pushEntityActivityInto(Context *c, const void *entity, const char *kindName, const char *name,
                                           const ZUVLogMessageTemplate *activity) {
    const unsigned int depth = c->depth;
    if (depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    Entry *e = &c->entries[depth];
    referEntity(e[0], entity, kindName, name);
    if (activity == nullptr || depth + 1 >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) {
        c->depth = depth + 1;
        return 1;
    }
    referActivity(e[1], activity);
    c->depth = depth + 2;
    return 2;
}

__attribute__((noinline)) unsigned int pushEntityActivityFirst(const void *entity, const char *kindName,
                                                               const char *name,
                                                               const ZUVLogMessageTemplate *activity) {
    Context *c = context();
    return c != nullptr ? pushEntityActivityInto(c, entity, kindName, name, activity) : 0;
}

}  // namespace

extern "C" {

int ZUVOsapiContextSupport_enable(ZUVOsapiThreadTssFactory *factory) {
    if (factory == nullptr) return 0;
    g_supportRefs.fetch_add(1, std::memory_order_acq_rel);
    return 1;
}

void ZUVOsapiContextSupport_disable(void) {
    int refs = g_supportRefs.load(std::memory_order_acquire);
    while (refs > 0 && !g_supportRefs.compare_exchange_weak(refs, refs - 1, std::memory_order_acq_rel)) {}
}

int ZUVOsapiContextSupport_isEnabled(void) { return g_supportRefs.load(std::memory_order_acquire) > 0; }

int ZUVOsapiActivityContext_pushEntity(const void *entity, const char *kindName, const char *name) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 1;
    Context *c = context();
    if (c == nullptr || c->depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    fillEntity(c->entries[c->depth++], entity, kindName, name);
    return 1;
}

unsigned int ZUVOsapiActivityContext_pushEntityActivity(const void *entity, const char *kindName, const char *name,
                                                        const ZUVLogMessageTemplate *activity) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 0;
    // A thread's first push makes its context out of line: the data
    // road's pushes save no registers for it.
    Context *c = t_context;
    if (c == nullptr) return pushEntityActivityFirst(entity, kindName, name, activity);
    return pushEntityActivityInto(c, entity, kindName, name, activity);
}

int ZUVOsapiActivityContext_vpushActivity(const ZUVLogMessageTemplate *activity, va_list args) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 1;
    if (activity == nullptr) return 0;
    Context *c = context();
    if (c == nullptr || c->depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    Entry &e = c->entries[c->depth++];
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ACTIVITY;
    e.byReference = false;
    e.object = activity;
    const char *format = activity->format != nullptr ? activity->format : "";
    if (isFixedText(format)) {
        e.fixed = format;
    } else {
        e.fixed = nullptr;
        std::vsnprintf(e.text, sizeof(e.text), format, args);
    }
    return 1;
}

int ZUVOsapiActivityContext_pushActivity(const ZUVLogMessageTemplate *activity, ...) {
    va_list args;
    va_start(args, activity);
    const int ok = ZUVOsapiActivityContext_vpushActivity(activity, args);
    va_end(args);
    return ok;
}

void ZUVOsapiActivityContext_pop(unsigned int count) {
    Context *c = t_context;
    if (c == nullptr || count == 0) return;
    const unsigned int depth = c->depth;
    c->depth = count >= depth ? 0 : depth - count;
}

unsigned int ZUVOsapiActivityContext_getDepth(void) { return t_context ? t_context->depth : 0; }

int ZUVOsapiActivityContext_toString(char *buffer, size_t size) {
    if (buffer == nullptr || size == 0) return -1;
    buffer[0] = '\0';
    size_t length = 0;
    const unsigned int depth = ZUVOsapiActivityContext_getDepth();
    EntryText scratch;
    for (unsigned int i = 0; i < depth; ++i) {
        const Entry &e = t_context->entries[i];
        const int n = std::snprintf(buffer + length, size - length, "%s%s", i == 0 ? "" : "|", textOf(e, scratch));
        if (n < 0 || static_cast<size_t>(n) >= size - length) return -1;
        length += static_cast<size_t>(n);
    }
    return static_cast<int>(length);
}

uint32_t ZUVOsapiActivityContext_getCategoryMask(void) { return t_context ? t_context->categoryMask : 0; }

void ZUVOsapiActivityContext_setCategoryMask(uint32_t mask) {
    Context *c = context();
    if (c != nullptr) c->categoryMask = mask;
}

void ZUVOsapiActivityContext_releaseThreadStorage(void) { ContextOwner::releaseContext(); }

}  // extern "C"
