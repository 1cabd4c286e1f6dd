// The object tree of the XML parser, extension classes, the parse
// context and small helpers.
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_private.h"

namespace {

// One slot per thread, so parses on different threads each see their own context.
// ActiveContextGuard sets and restores it, and ZUVXMLObject_initialize reads it to stamp an object
// with the line being parsed.
thread_local ZUVXMLContext *t_activeContext = nullptr;

// Replaces *slot with a heap copy of text (null for null).
bool replaceString(char **slot, const char *text) {
    // The copy is made before the old string is freed: a failed copy leaves *slot as it was, and
    // text may even be the string *slot holds.
    char *copy = nullptr;
    if (text != nullptr && (copy = REDAString_duplicate(text)) == nullptr) return false;
    ZUVOsapiHeap_freeString(*slot);
    *slot = copy;
    return true;
}

// An unnamed object of a flag-1 class is a container that lookups look
// through (an unnamed "types" element).
bool isTransparent(const ZUVXMLObject *o) {
    // Both the name and the class's flag1 decide this, and the parent's transparentChildCount
    // relies on the answer being the same when a child is added and when it is removed. Neither
    // may change while the object is linked.
    return o->name == nullptr && o->extensionClass != nullptr && o->extensionClass->flag1 != 0;
}

// The last named child of each name of an object.
using ChildIndex = std::unordered_map<std::string_view, ZUVXMLObject *>;

// The object holds its index as an untyped pointer, null until its first named child is added.
ChildIndex *indexOf(const ZUVXMLObject *o) { return static_cast<ChildIndex *>(o->childIndex); }

// Records child as the last of its name; false when memory is exhausted.
bool indexChild(ZUVXMLObject *self, ZUVXMLObject *child) {
    if (isTransparent(child)) {
        // A container has no name to index. It is counted instead, and a count above zero makes
        // findChild walk the children rather than trust the index.
        ++self->transparentChildCount;
        return true;
    }
    // An unnamed child of any other class is linked like the rest, but no lookup by name can
    // return it or see what is below it.
    if (child->name == nullptr) return true;
    try {
        if (self->childIndex == nullptr) self->childIndex = new ChildIndex;
        // The key views the name of the child it gives.
        ChildIndex *index = indexOf(self);
        // The erase is needed twice over: emplace would leave an existing entry alone, and the old
        // key views the name of the earlier child, which may be freed while this one lives.
        index->erase(child->name);
        index->emplace(child->name, child);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Forgets child (still linked): the previous child of its name becomes
// the last one.
void unindexChild(ZUVXMLObject *self, ZUVXMLObject *child) {
    if (isTransparent(child)) {
        --self->transparentChildCount;
        return;
    }
    ChildIndex *index = indexOf(self);
    if (child->name == nullptr || index == nullptr) return;
    auto it = index->find(child->name);
    // A later sibling of the same name holds the entry, so removing this child changes nothing in
    // the index.
    if (it == index->end() || it->second != child) return;
    // With children A1, B, A2 where both A's share a name, removing A2 walks back over B and makes
    // A1 the entry again. The walk uses child's own sibling link, hence the need for it to be
    // still linked.
    ZUVXMLObject *previous = child->prevSibling;
    while (previous != nullptr && (previous->name == nullptr || std::strcmp(previous->name, child->name) != 0)) {
        previous = previous->prevSibling;
    }
    // The old entry goes first, since its key views the name of the child being removed; the new
    // key views the name of the previous one.
    index->erase(it);
    if (previous != nullptr) index->emplace(previous->name, previous);
}

// The last child of scope with that name, looking through transparent
// children.  pending, when given, counts as the last child of scope.
ZUVXMLObject *findChild(const ZUVXMLObject *scope, std::string_view name, const ZUVXMLObject *pending) {
    // The pending object is not linked yet, so neither the index nor the sibling list knows it. It
    // is tested first because a last child wins over earlier ones of its name.
    if (pending != nullptr && pending->name != nullptr && name == pending->name) {
        return const_cast<ZUVXMLObject *>(pending);
    }
    // Without transparent children the index alone gives the answer, at the cost of one hash
    // lookup.
    if (scope->transparentChildCount == 0) {
        const ChildIndex *index = indexOf(scope);
        if (index == nullptr) return nullptr;
        auto it = index->find(name);
        return it != index->end() ? it->second : nullptr;
    }
    // The index cannot tell whether a named child comes before or after a match inside a
    // container, so the children are walked from the last. Given a child "A" followed by an
    // unnamed container holding another "A", the one in the container is found.
    for (ZUVXMLObject *c = scope->lastChild; c != nullptr; c = c->prevSibling) {
        if (c->name != nullptr && name == c->name) return c;
        if (isTransparent(c)) {
            if (ZUVXMLObject *found = findChild(c, name, nullptr); found != nullptr) return found;
        }
    }
    return nullptr;
}

// "A::B" gives {"A", "B"}, "::A" gives {"", "A"} and "A::" gives {"A", ""}. There is always at
// least one part, so callers may read parts[0]. The parts are views into name, which must outlive
// them.
std::vector<std::string_view> splitName(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = name.find("::", start);
        // When no separator is left, npos as the length takes the rest of the name.
        parts.push_back(name.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 2;
    }
    return parts;
}

// Follows the parts from first downwards, each looked up among the children of the object found
// before it. With no parts left from first on it would return scope itself.
ZUVXMLObject *resolvePath(const ZUVXMLObject *scope, const std::vector<std::string_view> &parts, size_t first,
                          const ZUVXMLObject *pending) {
    const ZUVXMLObject *current = scope;
    for (size_t i = first; i < parts.size() && current != nullptr; ++i) {
        // An empty part, as in "A::" or "A::::B", makes the whole path fail.
        if (parts[i].empty()) return nullptr;
        // The pending object counts as a child of the starting scope only, so it is offered for
        // the first part and not further down.
        current = findChild(current, parts[i], i == first ? pending : nullptr);
    }
    return const_cast<ZUVXMLObject *>(current);
}

// Lookup from self; pending is an object being initialized under self,
// visible as self's last child.
ZUVXMLObject *lookUp(ZUVXMLObject *self, const char *name, const ZUVXMLObject *pending) {
    if (self == nullptr || name == nullptr || *name == '\0') return nullptr;
    std::vector<std::string_view> parts = splitName(name);
    if (parts[0].empty()) {  // "::A::B": from the root
        if (parts.size() < 2) return nullptr;
        ZUVXMLObject *root = ZUVXMLObject_getRoot(self);
        return resolvePath(root, parts, 1, root == self ? pending : nullptr);
    }
    // The whole path must resolve within one scope, from the innermost outwards. If the nearest
    // scope has an "A" without a "B", "A::B" is still searched for in the parent, and so on to the
    // root.
    for (ZUVXMLObject *scope = self; scope != nullptr; scope = scope->parent) {
        if (ZUVXMLObject *found = resolvePath(scope, parts, 0, scope == self ? pending : nullptr)) {
            return found;
        }
    }
    return nullptr;
}

// The parent pointer alone proves nothing, as ZUVXMLObject_initialize sets it before the child is
// in the list. A linked child either has a previous sibling or is the first child.
bool isLinked(const ZUVXMLObject *parent, const ZUVXMLObject *child) {
    return child->parent == parent && (child->prevSibling != nullptr || parent->firstChild == child);
}

}  // namespace

namespace zuvxml {

ZUVXMLContext *activeContext() { return t_activeContext; }

// Guards nest: each remembers the context it displaced, so an inner parse on the same thread gives
// the outer one its context back. They must end in reverse order on the thread that made them.
ActiveContextGuard::ActiveContextGuard(ZUVXMLContext *context) : previous_(t_activeContext) {
    t_activeContext = context;
}

ActiveContextGuard::~ActiveContextGuard() { t_activeContext = previous_; }

}  // namespace zuvxml

extern "C" {

// ---- Parse context -------------------------------------------------------

void ZUVXMLContext_initialize(ZUVXMLContext *self) {
    if (self != nullptr) *self = ZUVXMLContext{};
}

// The line counts only while a parser is attached; otherwise the answer is 0.
int ZUVXMLContext_getCurrentLineNumber(const ZUVXMLContext *self) {
    return self != nullptr && self->parser != nullptr ? self->currentLine : 0;
}

// Only the pointer is stored, so the string must live as long as the context may be asked for it.
void ZUVXMLContext_setCurrentEntityName(ZUVXMLContext *self, const char *name) {
    if (self != nullptr) self->currentEntityName = name;
}

const char *ZUVXMLContext_getCurrentEntityName(const ZUVXMLContext *self) {
    return self != nullptr ? self->currentEntityName : nullptr;
}

// ---- Extension classes ---------------------------------------------------

ZUVBoolean ZUVXMLExtensionClass_initialize(ZUVXMLExtensionClass *self, const char *tagName, void *userData, int flag1,
                                           int flag2, ZUVXMLExtensionClass_OnStartTagFunction onStartTag,
                                           ZUVXMLExtensionClass_OnEndTagFunction onEndTag,
                                           ZUVXMLExtensionClass_NewObjectFunction newObject,
                                           ZUVXMLExtensionClass_DeleteObjectFunction deleteObject,
                                           ZUVXMLExtensionClass_SaveFunction save) {
    // The save function is the one callback that may be null.
    if (self == nullptr || tagName == nullptr || onStartTag == nullptr || onEndTag == nullptr || newObject == nullptr ||
        deleteObject == nullptr) {
        return ZUV_FALSE;
    }
    // A class initialized again keeps the note of whether it came from the heap, so that delete
    // still frees it. Without the marker the field may hold anything and is not read.
    int32_t allocated = self->initialized == ZUV_XML_INITIALIZED_MARKER ? self->allocated : 0;
    // Duplicated before the old tag name is freed, so a failure leaves an initialized class as it
    // was and tagName may be the class's own.
    char *tag = REDAString_duplicate(tagName);
    if (tag == nullptr) return ZUV_FALSE;
    if (self->initialized == ZUV_XML_INITIALIZED_MARKER) ZUVOsapiHeap_freeString(self->tagName);
    *self = ZUVXMLExtensionClass{};
    // The reset just above also cleared the reopen and root fragment settings, so they must be set
    // again after a class is initialized anew.
    self->initialized = ZUV_XML_INITIALIZED_MARKER;
    self->allocated = allocated;
    self->tagName = tag;
    self->userData = userData;
    self->flag1 = flag1 != 0 ? 1 : 0;
    self->flag2 = flag2 != 0 ? 1 : 0;
    self->onStartTag = onStartTag;
    self->onEndTag = onEndTag;
    self->newObject = newObject;
    self->deleteObject = deleteObject;
    self->save = save;
    return ZUV_TRUE;
}

ZUVXMLExtensionClass *ZUVXMLExtensionClass_new(const char *tagName, void *userData, int flag1, int flag2,
                                               ZUVXMLExtensionClass_OnStartTagFunction onStartTag,
                                               ZUVXMLExtensionClass_OnEndTagFunction onEndTag,
                                               ZUVXMLExtensionClass_NewObjectFunction newObject,
                                               ZUVXMLExtensionClass_DeleteObjectFunction deleteObject,
                                               ZUVXMLExtensionClass_SaveFunction save) {
    ZUVXMLExtensionClass *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct ZUVXMLExtensionClass)) return nullptr;
    if (!ZUVXMLExtensionClass_initialize(self, tagName, userData, flag1, flag2, onStartTag, onEndTag, newObject,
                                         deleteObject, save)) {
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // Set after initialization, which would otherwise write over it. It tells
    // ZUVXMLExtensionClass_delete to free the structure too.
    self->allocated = 1;
    return self;
}

void ZUVXMLExtensionClass_setReopen(ZUVXMLExtensionClass *self, ZUVBoolean on) {
    if (self != nullptr) self->reopen = on ? 1 : 0;
}

// Returns the earlier setting so that a caller can put it back; a null class reads as false.
ZUVBoolean ZUVXMLExtensionClass_setRootFragment(ZUVXMLExtensionClass *self, ZUVBoolean on) {
    if (self == nullptr) return ZUV_FALSE;
    const ZUVBoolean previous = self->rootFragment != 0 ? ZUV_TRUE : ZUV_FALSE;
    self->rootFragment = on ? 1 : 0;
    return previous;
}

void ZUVXMLExtensionClass_finalize(ZUVXMLExtensionClass *self) {
    if (self == nullptr || self->initialized != ZUV_XML_INITIALIZED_MARKER) return;
    ZUVOsapiHeap_freeString(self->tagName);
    self->tagName = nullptr;
    // With the marker cleared, a second finalize does nothing.
    self->initialized = 0;
}

// A class in the caller's own storage is only finalized; one from ZUVXMLExtensionClass_new is
// freed as well.
void ZUVXMLExtensionClass_delete(ZUVXMLExtensionClass *self) {
    if (self == nullptr) return;
    bool allocated = self->allocated != 0;
    ZUVXMLExtensionClass_finalize(self);
    if (allocated) ZUVOsapiHeap_freeStructure(self);
}

const char *ZUVXMLExtensionClass_getTagName(const ZUVXMLExtensionClass *self) {
    return self != nullptr ? self->tagName : nullptr;
}

void *ZUVXMLExtensionClass_getUserData(const ZUVXMLExtensionClass *self) {
    return self != nullptr ? self->userData : nullptr;
}

// ---- Objects ---------------------------------------------------------

ZUVBoolean ZUVXMLObject_initialize(ZUVXMLObject *self, ZUVXMLExtensionClass *extensionClass, ZUVXMLObject *parent,
                                   const char *name, const char *baseName) {
    static const char *const METHOD = "ZUVXMLObject_initialize";
    if (self == nullptr || extensionClass == nullptr) return ZUV_FALSE;
    // An object already initialized is left as it is and reported as a success, whatever the other
    // arguments say.
    if (self->initialized == ZUV_XML_INITIALIZED_MARKER) return ZUV_TRUE;
    *self = ZUVXMLObject{};
    self->extensionClass = extensionClass;
    // Only the upward pointer is set here. The parent does not list the object until
    // ZUVXMLObject_addChild, which accepts a child whose parent is already itself.
    self->parent = parent;
    if (!replaceString(&self->name, name) || !replaceString(&self->baseName, baseName)) {
        ZUVOsapiHeap_freeString(self->name);
        ZUVOsapiHeap_freeString(self->baseName);
        *self = ZUVXMLObject{};
        return ZUV_FALSE;
    }
    ZUVXMLContext *active = zuvxml::activeContext();
    self->lineNumber = active != nullptr ? active->currentLine : 0;
    if (baseName != nullptr) {
        // The search starts in the parent and goes outwards, with this object standing in as the
        // parent's last child. Without a parent it starts in the object itself, which has no
        // children yet, so a base name then fails the initialization.
        self->base = parent != nullptr ? lookUp(parent, baseName, self) : lookUp(self, baseName, nullptr);
        if (self->base == nullptr) {
            std::string text = "base_name '" + std::string(baseName) + "' could not be found";
            ZUVXMLLog_exception(METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, self->lineNumber, text.c_str());
            ZUVOsapiHeap_freeString(self->name);
            ZUVOsapiHeap_freeString(self->baseName);
            *self = ZUVXMLObject{};
            return ZUV_FALSE;
        }
    }
    // The marker comes last: an object that failed on the way is left zeroed, and finalizing it
    // does nothing.
    self->initialized = ZUV_XML_INITIALIZED_MARKER;
    return ZUV_TRUE;
}

// Releases what the object itself owns: its index and strings, not its children or its base. It
// should be unlinked first, because the parent's index views the name freed here.
void ZUVXMLObject_finalize(ZUVXMLObject *self) {
    if (self == nullptr || self->initialized != ZUV_XML_INITIALIZED_MARKER) return;
    delete indexOf(self);
    self->childIndex = nullptr;
    self->transparentChildCount = 0;
    ZUVOsapiHeap_freeString(self->name);
    ZUVOsapiHeap_freeString(self->baseName);
    ZUVOsapiHeap_freeString(self->fullyQualifiedName);
    self->name = nullptr;
    self->baseName = nullptr;
    self->fullyQualifiedName = nullptr;
    self->base = nullptr;
    self->initialized = 0;
}

ZUVBoolean ZUVXMLObject_isInitialized(const ZUVXMLObject *self) {
    return self != nullptr && self->initialized == ZUV_XML_INITIALIZED_MARKER ? ZUV_TRUE : ZUV_FALSE;
}

const char *ZUVXMLObject_getTagName(const ZUVXMLObject *self) {
    return self != nullptr ? ZUVXMLExtensionClass_getTagName(self->extensionClass) : nullptr;
}

const char *ZUVXMLObject_getName(const ZUVXMLObject *self) { return self != nullptr ? self->name : nullptr; }

// Joins the names from the root down. An unnamed object contributes an empty part, so "Point" in
// "lib" under an unnamed root gives "::lib::Point", which a lookup reads as starting from the
// root. The object owns the returned text.
const char *ZUVXMLObject_getFullyQualifiedName(ZUVXMLObject *self) {
    if (self == nullptr) return nullptr;
    std::vector<const ZUVXMLObject *> path;
    for (const ZUVXMLObject *o = self; o != nullptr; o = o->parent) path.push_back(o);
    std::string fqn;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it != path.rbegin()) fqn += "::";
        if ((*it)->name != nullptr) fqn += (*it)->name;
    }
    // The text handed out earlier stays valid while the name is the same.
    if (self->fullyQualifiedName == nullptr || fqn != self->fullyQualifiedName) {
        // On failure the earlier text is still held and valid, though this call returns null.
        if (!replaceString(&self->fullyQualifiedName, fqn.c_str())) return nullptr;
    }
    return self->fullyQualifiedName;
}

ZUVXMLExtensionClass *ZUVXMLObject_getExtensionClass(const ZUVXMLObject *self) {
    return self != nullptr ? self->extensionClass : nullptr;
}

ZUVXMLObject *ZUVXMLObject_getParent(const ZUVXMLObject *self) { return self != nullptr ? self->parent : nullptr; }

ZUVXMLObject *ZUVXMLObject_getRoot(const ZUVXMLObject *self) {
    if (self == nullptr) return nullptr;
    while (self->parent != nullptr) self = self->parent;
    return const_cast<ZUVXMLObject *>(self);
}

ZUVXMLObject *ZUVXMLObject_getBase(const ZUVXMLObject *self) { return self != nullptr ? self->base : nullptr; }

ZUVXMLObject *ZUVXMLObject_getFirstChild(const ZUVXMLObject *self) {
    return self != nullptr ? self->firstChild : nullptr;
}

ZUVXMLObject *ZUVXMLObject_getLastChild(const ZUVXMLObject *self) {
    return self != nullptr ? self->lastChild : nullptr;
}

// Counts direct children, unnamed ones and containers included, but not what the containers hold.
int ZUVXMLObject_getChildCount(const ZUVXMLObject *self) { return self != nullptr ? self->childCount : 0; }

ZUVXMLObject *ZUVXMLObject_getNextSibling(const ZUVXMLObject *self) {
    return self != nullptr ? self->nextSibling : nullptr;
}

ZUVXMLObject *ZUVXMLObject_getPrevSibling(const ZUVXMLObject *self) {
    return self != nullptr ? self->prevSibling : nullptr;
}

ZUVXMLObject *ZUVXMLObject_lookUp(ZUVXMLObject *self, const char *name) { return lookUp(self, name, nullptr); }

// Looks at children only, never at ancestors, and takes the name whole: "A::B" is not split into a
// path.
ZUVXMLObject *ZUVXMLObject_lookUpChild(ZUVXMLObject *self, const char *name) {
    if (self == nullptr || name == nullptr) return nullptr;
    return findChild(self, name, nullptr);
}

ZUVBoolean ZUVXMLObject_addChild(ZUVXMLObject *self, ZUVXMLObject *child) {
    if (self == nullptr || child == nullptr || child == self) return ZUV_FALSE;
    // A child of another parent must be removed there first, and one already in this list is
    // refused. A child that merely names this parent since its initialization passes.
    if (child->parent != nullptr && (child->parent != self || isLinked(self, child))) return ZUV_FALSE;
    // Indexed before any link changes, so that a failure leaves the sibling list untouched.
    if (!indexChild(self, child)) return ZUV_FALSE;
    child->parent = self;
    child->nextSibling = nullptr;
    child->prevSibling = self->lastChild;
    if (self->lastChild != nullptr) {
        self->lastChild->nextSibling = child;
    } else {
        self->firstChild = child;
    }
    self->lastChild = child;
    ++self->childCount;
    return ZUV_TRUE;
}

ZUVBoolean ZUVXMLObject_removeChild(ZUVXMLObject *self, ZUVXMLObject *child) {
    if (self == nullptr || child == nullptr || !isLinked(self, child)) return ZUV_FALSE;
    // Must precede the unlinking, as it searches back through the child's previous siblings.
    unindexChild(self, child);
    if (child->prevSibling != nullptr) {
        child->prevSibling->nextSibling = child->nextSibling;
    } else {
        self->firstChild = child->nextSibling;
    }
    if (child->nextSibling != nullptr) {
        child->nextSibling->prevSibling = child->prevSibling;
    } else {
        self->lastChild = child->prevSibling;
    }
    // With its links cleared the child can be added to another parent. It is not freed: that is up
    // to the caller.
    child->parent = nullptr;
    child->nextSibling = nullptr;
    child->prevSibling = nullptr;
    --self->childCount;
    return ZUV_TRUE;
}

// Frees a subtree, children before their parent. Each recursive call first takes its object out of
// the parent's list, which moves firstChild on and ends the loop. Objects elsewhere whose base
// lies in the subtree must not use it afterwards.
void ZUVXMLParser_freeDOM(ZUVXMLObject *root) {
    if (root == nullptr) return;
    // The result is ignored because an object may name a parent that never listed it; it is
    // deleted all the same.
    if (root->parent != nullptr) (void)ZUVXMLObject_removeChild(root->parent, root);
    while (root->firstChild != nullptr) ZUVXMLParser_freeDOM(root->firstChild);
    ZUVXMLExtensionClass *cls = root->extensionClass;
    // The class's callback disposes of the object, so the class must outlive every object made
    // with it.
    if (cls != nullptr && cls->deleteObject != nullptr) cls->deleteObject(root);
}

// ---- Helpers -------------------------------------------------------------

const char *ZUVXMLHelper_getAttribute(const char **attr, const char *name) {
    if (attr == nullptr || name == nullptr) return nullptr;
    // The array alternates names and values and ends with a null name. The comparison is exact,
    // and the first match wins.
    for (; attr[0] != nullptr; attr += 2) {
        if (std::strcmp(attr[0], name) == 0) return attr[1];
    }
    return nullptr;
}

// Works in place and returns the pointer it was given, so the caller can still free it. For "  ab
// " start skips 2, n drops from 3 to 2 and the text becomes "ab"; text of blanks alone becomes
// empty.
char *ZUVXMLHelper_strTrim(char *text) {
    if (text == nullptr) return nullptr;
    char *start = text;
    while (zuvxml::isBlank(*start)) ++start;
    size_t n = std::strlen(start);
    while (n > 0 && zuvxml::isBlank(start[n - 1])) --n;
    // Source and target overlap when leading blanks were skipped, which memmove allows and memcpy
    // does not.
    std::memmove(text, start, n);
    text[n] = '\0';
    return text;
}

}  // extern "C"
