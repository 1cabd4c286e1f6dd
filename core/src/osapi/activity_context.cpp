// The per-thread activity context: a small stack of entity and activity
// entries plus a category mask.
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_activity_entry.h"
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
// push stores the address of an entry its entity made once (its kind,
// name and activity outlive the pushes): the text is made when a log line
// asks.
struct Entry {
    // What the entry prints when it is kept by reference (`own`, or an
    // entry its owner made); null for a copied one.
    const ZUVOsapiActivityEntry *ref;
    const char *fixed;  // a copied activity's text when it needs no formatting
    ZUVOsapiActivityEntry own;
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
    e.ref = nullptr;
    e.fixed = nullptr;
    e.own.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY;
    e.own.object = entity;
    entityText(e.text, kindName, name);
}

void initEntity(ZUVOsapiActivityEntry &e, const void *entity, const char *kindName, const char *name) {
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY;
    e.object = entity;
    e.kindName = kindName;
    e.name = name;
    e.format = nullptr;
}

// An activity without arguments: its format, cut to an entry's text when
// a log line asks.
void initActivity(ZUVOsapiActivityEntry &e, const ZUVLogMessageTemplate *activity) {
    e.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ACTIVITY;
    e.object = activity;
    e.kindName = nullptr;
    e.name = nullptr;
    e.format = activity != nullptr && activity->format != nullptr ? activity->format : "";
}

// What the entry prints; `scratch` holds the text of one kept by reference.
const char *textOf(const Entry &e, EntryText &scratch) {
    if (e.ref == nullptr) return e.fixed != nullptr ? e.fixed : e.text;
    const ZUVOsapiActivityEntry &r = *e.ref;
    if (r.kind == ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY) {
        entityText(scratch, r.kindName, r.name);
    } else {
        size_t at = 0;
        scratch[0] = '\0';
        append(scratch, &at, r.format != nullptr ? r.format : "");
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

// Two entries kept by reference pushed in one go: the depth is read and
// written once.
inline unsigned int pushEntriesInto(Context *c, const ZUVOsapiActivityEntry *entity,
                                    const ZUVOsapiActivityEntry *activity) {
    const unsigned int depth = c->depth;
    if (depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    Entry *e = &c->entries[depth];
    e[0].ref = entity;
    if (activity == nullptr || depth + 1 >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) {
        c->depth = depth + 1;
        return 1;
    }
    e[1].ref = activity;
    c->depth = depth + 2;
    return 2;
}

__attribute__((noinline)) unsigned int pushEntriesFirst(const ZUVOsapiActivityEntry *entity,
                                                        const ZUVOsapiActivityEntry *activity) {
    Context *c = context();
    return c != nullptr ? pushEntriesInto(c, entity, activity) : 0;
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

// The entries are made in the slots they are pushed to (their own
// record), then pushed by reference.
unsigned int ZUVOsapiActivityContext_pushEntityActivity(const void *entity, const char *kindName, const char *name,
                                                        const ZUVLogMessageTemplate *activity) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 0;
    Context *c = context();
    if (c == nullptr) return 0;
    const unsigned int depth = c->depth;
    if (depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    Entry *e = &c->entries[depth];
    initEntity(e[0].own, entity, kindName, name);
    const bool both = activity != nullptr && depth + 1 < ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH;
    if (both) initActivity(e[1].own, activity);
    return pushEntriesInto(c, &e[0].own, both ? &e[1].own : nullptr);
}

unsigned int ZUVOsapiActivityContext_pushEntries(const ZUVOsapiActivityEntry *entity,
                                                 const ZUVOsapiActivityEntry *activity) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 0;
    // A thread's first push makes its context out of line: the data
    // road's pushes save no registers for it.
    Context *c = t_context;
    if (c == nullptr) return pushEntriesFirst(entity, activity);
    return pushEntriesInto(c, entity, activity);
}

void ZUVOsapiActivityEntry_initEntity(ZUVOsapiActivityEntry *self, const void *entity, const char *kindName,
                                      const char *name) {
    if (self != nullptr) initEntity(*self, entity, kindName, name);
}

void ZUVOsapiActivityEntry_initActivity(ZUVOsapiActivityEntry *self, const ZUVLogMessageTemplate *activity) {
    if (self != nullptr) initActivity(*self, activity);
}

int ZUVOsapiActivityContext_vpushActivity(const ZUVLogMessageTemplate *activity, va_list args) {
    if (!ZUVOsapiContextSupport_isEnabled()) return 1;
    if (activity == nullptr) return 0;
    Context *c = context();
    if (c == nullptr || c->depth >= ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH) return 0;
    Entry &e = c->entries[c->depth++];
    e.ref = nullptr;
    e.own.kind = ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ACTIVITY;
    e.own.object = activity;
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
