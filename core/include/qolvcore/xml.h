/* The XML parser of the core: documents are read (libxml2), validated
 * against a document type definition given as text, and turned into a
 * tree of objects through extension classes registered per tag.
 *
 * Callback contract.  The elements of a document are visited in document
 * order:
 * - The root element must have a class with flag 2.  Given a parent tree,
 *   a root of the parent's own class is the parent itself (the document
 *   is merged into it); another root becomes a new child of the parent.
 * - An element directly inside an object's own element whose tag has a
 *   class (tags compare ignoring case) becomes a new object:
 *   new_object_fcn(class, parent object, attributes, context), linked as
 *   the parent's last child.  A named element of a class marked to
 *   reopen (ZUVXMLExtensionClass_setReopen) whose parent object already
 *   has a child of that class and name continues that child instead: no
 *   new object, the content goes to the existing one.
 * - Any other element goes to the nearest enclosing object:
 *   on_start_tag_fcn(object, tag, attributes, context) at its start and
 *   on_end_tag_fcn(object, tag, text, context) at its end.
 * - An object's own end tag calls its on_end_tag_fcn with its own tag.
 * - A null new object, or the context's error flag set by any callback,
 *   ends the parse: it fails, and every object it created is deleted.
 * Element text is the element's own character data (children excluded),
 * trimmed of blanks at both ends, never null.  Attributes are a
 * null-terminated array of name, value pairs as written (no namespace
 * processing: "xmlns:xsi" and "xsi:nil" are plain names).  In text and
 * attribute values "$(NAME)" is replaced by the variable NAME, from the
 * parser's variables first, then the environment; an undefined variable
 * fails the parse.  The instruction <?zuv-baseformat HEX?> (or DEC) sets
 * the context's base format from there on.
 *
 * Documents are outside input: no external entity, external document
 * type or network resource is ever read, and a document that declares
 * entities is refused. */
#ifndef QOLVCORE_XML_H
#define QOLVCORE_XML_H

#include "qolvcore/core_types.h"
#include "qolvcore/xml_save.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVXMLParser;
struct ZUVXMLObject;
struct ZUVXMLExtensionClass;
struct ZUVXMLContext;

/* Marker of an initialised parser, extension class or object. */
#define ZUV_XML_INITIALIZED_MARKER 0x584D4C49u

/* ---- Parse context ------------------------------------------------- */
#define ZUV_XML_BASE_FORMAT_NONE 0
#define ZUV_XML_BASE_FORMAT_HEX  1
#define ZUV_XML_BASE_FORMAT_DEC  2

struct ZUVXMLContext {
    /* The parser of the parse under way, or null for a context of no
     * parse (messages then carry no line). */
    struct ZUVXMLParser *parser;
    /* Set to 1 by a callback to fail the parse. */
    int32_t error;
    /* ZUV_XML_BASE_FORMAT_*, from the zuv-baseformat instruction. */
    int32_t base_format;
    /* Name of the entity element being read (topic, writer, reader), or
     * null; not owned. */
    const char *currentEntityName;
    /* Line of the tag being handled. */
    int32_t currentLine;
};

/* A context of no parse: no parser, no error, no base format. */
ZUV_CORE_EXPORT void ZUVXMLContext_initialize(struct ZUVXMLContext *self);
/* The line of the tag being handled; 0 outside a parse. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVXMLContext_getCurrentLineNumber(const struct ZUVXMLContext *self);
ZUV_CORE_EXPORT void ZUVXMLContext_setCurrentEntityName(struct ZUVXMLContext *self, const char *name);
ZUV_CORE_EXPORT const char *ZUVXMLContext_getCurrentEntityName(const struct ZUVXMLContext *self);

/* ---- Extension classes --------------------------------------------- */
typedef void (*ZUVXMLExtensionClass_OnStartTagFunction)(struct ZUVXMLObject *self, const char *tagName,
                                                        const char **attr, struct ZUVXMLContext *context);
typedef void (*ZUVXMLExtensionClass_OnEndTagFunction)(struct ZUVXMLObject *self, const char *tagName,
                                                      const char *elementText, struct ZUVXMLContext *context);
typedef struct ZUVXMLObject *(*ZUVXMLExtensionClass_NewObjectFunction)(struct ZUVXMLExtensionClass *extensionClass,
                                                                       struct ZUVXMLObject *parentObject,
                                                                       const char **attr,
                                                                       struct ZUVXMLContext *context);
typedef void (*ZUVXMLExtensionClass_DeleteObjectFunction)(struct ZUVXMLObject *self);
typedef void (*ZUVXMLExtensionClass_SaveFunction)(struct ZUVXMLObject *self, struct ZUVXMLSaveContext *dst);

struct ZUVXMLExtensionClass {
    uint32_t initialized;
    int32_t allocated; /* made by ZUVXMLExtensionClass_new */
    char *tagName;     /* owned copy */
    void *userData;
    int32_t flag1;  /* unnamed objects are looked through by lookups */
    int32_t flag2;  /* may be the root of a document */
    int32_t reopen; /* same-named siblings continue the first one */
    ZUVXMLExtensionClass_OnStartTagFunction onStartTag;
    ZUVXMLExtensionClass_OnEndTagFunction onEndTag;
    ZUVXMLExtensionClass_NewObjectFunction newObject;
    ZUVXMLExtensionClass_DeleteObjectFunction deleteObject;
    ZUVXMLExtensionClass_SaveFunction save; /* may be null */
    /* A document parsed into an object of this class may have as its
     * root element that object's own tag: the fragment then fills the
     * existing object (see ZUVXMLExtensionClass_setRootFragment). */
    int32_t rootFragment;
};

/* The tag and the four first callbacks are required; flags are read as
 * 0 or 1.  Null on a missing argument or when memory is exhausted. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVXMLExtensionClass *ZUVXMLExtensionClass_new(
    const char *tagName, void *userData, int flag1, int flag2, ZUVXMLExtensionClass_OnStartTagFunction onStartTag,
    ZUVXMLExtensionClass_OnEndTagFunction onEndTag, ZUVXMLExtensionClass_NewObjectFunction newObject,
    ZUVXMLExtensionClass_DeleteObjectFunction deleteObject, ZUVXMLExtensionClass_SaveFunction save);
/* The same on a caller's record. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLExtensionClass_initialize(
    struct ZUVXMLExtensionClass *self, const char *tagName, void *userData, int flag1, int flag2,
    ZUVXMLExtensionClass_OnStartTagFunction onStartTag, ZUVXMLExtensionClass_OnEndTagFunction onEndTag,
    ZUVXMLExtensionClass_NewObjectFunction newObject, ZUVXMLExtensionClass_DeleteObjectFunction deleteObject,
    ZUVXMLExtensionClass_SaveFunction save);
/* Marks the class so that a named element whose parent object already
 * has a child of this class and name reopens that child (libraries read
 * from several documents form one scope).  Off by default. */
ZUV_CORE_EXPORT void ZUVXMLExtensionClass_setReopen(struct ZUVXMLExtensionClass *self, ZUVBoolean on);
/* While on, a document parsed into an object of this class whose root
 * element has this class's tag is read into that object, as if the
 * object's own element went on; the class need not be a root class.
 * Returns the previous setting.  Off by default. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLExtensionClass_setRootFragment(struct ZUVXMLExtensionClass *self,
                                                                              ZUVBoolean on);
ZUV_CORE_EXPORT void ZUVXMLExtensionClass_finalize(struct ZUVXMLExtensionClass *self);
/* Finalizes, and frees a class made by ZUVXMLExtensionClass_new. */
ZUV_CORE_EXPORT void ZUVXMLExtensionClass_delete(struct ZUVXMLExtensionClass *self);
ZUV_CORE_EXPORT const char *ZUVXMLExtensionClass_getTagName(const struct ZUVXMLExtensionClass *self);
ZUV_CORE_EXPORT void *ZUVXMLExtensionClass_getUserData(const struct ZUVXMLExtensionClass *self);

/* ---- Objects ------------------------------------------------------- */
/* Every object of every class begins with this record. */
struct ZUVXMLObject {
    uint32_t initialized;
    struct ZUVXMLExtensionClass *extensionClass;
    char *name;     /* owned; null for an unnamed element */
    char *baseName; /* owned; as given */
    struct ZUVXMLObject *base;
    struct ZUVXMLObject *parent;
    struct ZUVXMLObject *firstChild;
    struct ZUVXMLObject *lastChild;
    struct ZUVXMLObject *nextSibling;
    struct ZUVXMLObject *prevSibling;
    int32_t childCount;
    int32_t doNotSave;        /* not written when the tree is saved */
    int32_t included;         /* created while the parser's include mark was on */
    int32_t skip;             /* for the class's own use */
    int32_t lineNumber;       /* line of the start tag, 0 outside a parse */
    char *fullyQualifiedName; /* built on demand; owned */
    /* Kept by addChild and removeChild, so that a lookup does not read
     * every child: the last named child of each name (owned by the core),
     * and the number of unnamed children that lookups look through. */
    void *childIndex;
    int32_t transparentChildCount;
};

/* Sets the marker, copies the name and base name and resolves the base
 * name: looked up (ZUVXMLObject_lookUp) from the parent as if the object
 * were already its last child, so a name can designate the object
 * itself.  An initialised object is left as it is (ZUV_TRUE).  A base
 * name that designates nothing fails with a message. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLObject_initialize(struct ZUVXMLObject *self,
                                                                 struct ZUVXMLExtensionClass *extensionClass,
                                                                 struct ZUVXMLObject *parent, const char *name,
                                                                 const char *baseName);
/* Frees what initialize made and clears the marker; the object must not
 * be in a tree any more (ZUVXMLParser_freeDOM unlinks before deleting). */
ZUV_CORE_EXPORT void ZUVXMLObject_finalize(struct ZUVXMLObject *self);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLObject_isInitialized(const struct ZUVXMLObject *self);

/* The class's tag name. */
ZUV_CORE_EXPORT const char *ZUVXMLObject_getTagName(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT const char *ZUVXMLObject_getName(const struct ZUVXMLObject *self);
/* The names from the root to the object joined with "::", an unnamed
 * object giving an empty name: "::Lib::Profile" under an unnamed root.
 * Valid until the object changes place or is finalized. */
ZUV_CORE_EXPORT const char *ZUVXMLObject_getFullyQualifiedName(struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLExtensionClass *ZUVXMLObject_getExtensionClass(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getParent(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getRoot(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getBase(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getFirstChild(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getLastChild(const struct ZUVXMLObject *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVXMLObject_getChildCount(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getNextSibling(const struct ZUVXMLObject *self);
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_getPrevSibling(const struct ZUVXMLObject *self);

/* Resolves a name from the object.  "A::B" names B inside A; a leading
 * "::" starts at the root; otherwise the first part is looked for among
 * the children of the object, then of its parent, and so on up to the
 * root.  Among children of one name the last defined wins, and unnamed
 * children of a flag-1 class (a "types" container) are looked through.
 * Null when nothing matches. */
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_lookUp(struct ZUVXMLObject *self, const char *name);
/* The last direct child of that name (unnamed containers looked
 * through), or null. */
ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLObject_lookUpChild(struct ZUVXMLObject *self, const char *name);
/* Appends child (not in a tree) as the last child of self. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLObject_addChild(struct ZUVXMLObject *self, struct ZUVXMLObject *child);
/* Unlinks child from self; its subtree stays with it. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLObject_removeChild(struct ZUVXMLObject *self,
                                                                  struct ZUVXMLObject *child);

/* ---- Parser -------------------------------------------------------- */
/* The parser record; the private state hangs from impl. */
struct ZUVXMLParser {
    uint32_t initialized;
    /* After a failed parse: 1 when no document was read (missing file,
     * memory, a bad document type definition), 2 when a document was read
     * but was malformed, invalid or refused by a callback. 0 otherwise. */
    int32_t errorState;
    void *impl;
};

#define ZUV_XML_PARSER_ERROR_NONE     0
#define ZUV_XML_PARSER_ERROR_NOT_READ 1
#define ZUV_XML_PARSER_ERROR_DOCUMENT 2

/* Initialises a zeroed or finalized record; an initialised one is left
 * as it is (ZUV_TRUE). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLParser_initialize(struct ZUVXMLParser *self);
/* Releases the parser's state; registered classes are not deleted. */
ZUV_CORE_EXPORT void ZUVXMLParser_finalize(struct ZUVXMLParser *self);

/* Non-zero on success; a class whose tag is registered already (ignoring
 * case) is refused. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVXMLParser_registerExtensionClass(struct ZUVXMLParser *self,
                                                                      struct ZUVXMLExtensionClass *extensionClass);
/* The class registered for the tag (ignoring case), now unregistered, or
 * null. */
ZUV_CORE_EXPORT struct ZUVXMLExtensionClass *ZUVXMLParser_unregisterExtensionClass(struct ZUVXMLParser *self,
                                                                                   const char *tagName);
ZUV_CORE_EXPORT struct ZUVXMLExtensionClass *ZUVXMLParser_findExtensionClass(struct ZUVXMLParser *self,
                                                                             const char *tagName);

/* Parses a file, or the concatenation of textCount text chunks, into a
 * new tree (parent null) or into the tree whose root is parent, and
 * returns the root, or null on failure.  The document is validated
 * against the concatenation of the dtdCount chunks of dtd unless the
 * text is empty or validation is off.  currentEntityName is the
 * context's current entity name at the start. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLParser_parseFromFile(struct ZUVXMLParser *self,
                                                                              const char *const *dtd, int dtdCount,
                                                                              const char *path,
                                                                              struct ZUVXMLObject *parent,
                                                                              const char *currentEntityName);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVXMLObject *ZUVXMLParser_parseFromString(struct ZUVXMLParser *self,
                                                                                const char *const *dtd, int dtdCount,
                                                                                const char *const *text, int textCount,
                                                                                struct ZUVXMLObject *parent,
                                                                                const char *currentEntityName);

/* Limits checked before a document is parsed, so that a hostile document
 * is refused before it costs memory and time: its size in bytes (the
 * concatenated text, or the file) and the attributes of any one element.
 * 0 means no limit.  A document beyond a limit fails the parse with a
 * message naming the limit. */
struct ZUVXMLParserLimits {
    size_t maxDocumentSize;
    int32_t maxAttributesPerElement;
};

#define ZUV_XML_DEFAULT_MAX_DOCUMENT_SIZE          ((size_t)32 * 1024 * 1024)
#define ZUV_XML_DEFAULT_MAX_ATTRIBUTES_PER_ELEMENT 1024

/* A parser starts with the default limits. */
ZUV_CORE_EXPORT void ZUVXMLParser_setLimits(struct ZUVXMLParser *self, const struct ZUVXMLParserLimits *limits);
ZUV_CORE_EXPORT void ZUVXMLParser_getLimits(struct ZUVXMLParser *self, struct ZUVXMLParserLimits *limits);

/* The "version" attribute of the root element of the last document read
 * (also by a failed parse), or null. */
ZUV_CORE_EXPORT const char *ZUVXMLParser_getLastXmlVersion(struct ZUVXMLParser *self);

/* Deletes the subtree: unlinked from its parent, children before their
 * parent, each through its class's delete_object_fcn. */
ZUV_CORE_EXPORT void ZUVXMLParser_freeDOM(struct ZUVXMLObject *root);

/* Configuration variables: a later definition of a name replaces the
 * earlier one.  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVXMLParser_addUserEnvironmentVariable(struct ZUVXMLParser *self, const char *name,
                                                                          const char *value);
/* The value a document defined for the name, or null. */
ZUV_CORE_EXPORT const char *ZUVXMLParser_getUserEnvironmentVariable(struct ZUVXMLParser *self, const char *name);

/* Document type validation; on by default. */
ZUV_CORE_EXPORT void ZUVXMLParser_setValidation(struct ZUVXMLParser *self, ZUVBoolean enabled);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXMLParser_getValidation(struct ZUVXMLParser *self);
/* While set, objects this parser creates bear the included mark. */
ZUV_CORE_EXPORT void ZUVXMLParser_setIncludeMark(struct ZUVXMLParser *self, ZUVBoolean on);
/* While set, a document parsed into a parent tree is read as if its root
 * element's content were written inside the parent: the root element
 * (still one of a root class) makes no object and its end tag is handed
 * to no one; its children become children of the parent.  The including
 * parse keeps its own context and lines. */
ZUV_CORE_EXPORT void ZUVXMLParser_setMergeRoot(struct ZUVXMLParser *self, ZUVBoolean on);

/* ---- Helpers ------------------------------------------------------- */
/* The value of the attribute of that exact name, or null. */
ZUV_CORE_EXPORT const char *ZUVXMLHelper_getAttribute(const char **attr, const char *name);
/* Removes blanks at both ends of text in place; returns text (null for
 * null). */
ZUV_CORE_EXPORT char *ZUVXMLHelper_strTrim(char *text);

ZUV_CORE_END_DECLS

#endif
