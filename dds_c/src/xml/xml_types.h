// The types and type_library containers: while a document is read, every
// reference to a type or constant defined further down becomes a queued
// symbol and the element uses a stand-in (the placeholder type, a bound or
// dimension of 1); the container resolves its queue at its end tag.
#ifndef DDS_C_XML_XML_TYPES_H
#define DDS_C_XML_XML_TYPES_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/xml.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

/* What a symbol refers to. */
#define DDS_XML_SYMBOL_MEMBER_TYPE        0 /* the type of a member or typedef */
#define DDS_XML_SYMBOL_BASE_TYPE          1 /* the base of a value type */
#define DDS_XML_SYMBOL_DISCRIMINATOR_TYPE 2 /* the discriminator of a union */
#define DDS_XML_SYMBOL_CONST_TYPE         3 /* the type of a const */
#define DDS_XML_SYMBOL_EXPRESSION         4 /* a bound, dimension, label or const value */

struct DDS_XMLSymbol;
typedef DDS_Boolean (*DDS_XMLSymbol_CheckFunction)(struct DDS_XMLSymbol *symbol);
typedef void (*DDS_XMLSymbol_ReportFunction)(struct DDS_XMLSymbol *symbol);

struct DDS_XMLSymbol {
    struct REDAInlineListNode node;
    DDS_Long kind;
    DDS_XMLObject *owner;
    char *name; /* owned: the name, or the expression */
    DDS_Long line;
    DDS_XMLSymbol_ReportFunction report;
    DDS_XMLSymbol_CheckFunction check;
    /* Expressions: DDS_TK_STRING, DDS_TK_SEQUENCE (bounds),
     * DDS_TK_ARRAY (dimension), else 0. */
    DDS_Long boundKind;
    DDS_Long memberIndex;
    DDS_Long dimensionIndex;
    DDS_Long labelIndex;
    DDS_XMLObject *resolved;
};

DDS_DLLEXPORT struct DDS_XMLSymbol *DDS_XMLSymbol_new(DDS_Long kind, DDS_XMLObject *owner, const char *text,
                                                      DDS_XMLSymbol_CheckFunction check,
                                                      DDS_XMLSymbol_ReportFunction report,
                                                      struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLSymbol_delete(struct DDS_XMLSymbol *self);
/* Puts the symbol at the front of the queue of the owner's container;
 * FALSE (logged, symbol deleted) when the owner is in none. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLSymbol_enqueue(struct DDS_XMLSymbol *self);
/* Deletes the queued symbols of an owner that goes away (a document that
 * failed inside a container that outlives it). */
DDS_DLLEXPORT void DDS_XMLSymbol_forgetOwner(struct REDAInlineList *queue, DDS_XMLObject *owner);

/* The enum objects of a container, in document order. */
struct DDS_XMLEnumNode {
    struct REDAInlineListNode node;
    DDS_XMLObject *enumObject;
};

struct DDS_XMLTypes {
    DDS_XMLObject base; /* never initialised in the detached container */
    struct REDAInlineList unresolvedSymbols;
    struct REDAInlineList enumList;
};

/* The placeholder type: a process-wide structure "ZUV_UnresolvedType". */
#define DDS_XML_UNRESOLVED_TYPE_NAME "ZUV_UnresolvedType"
DDS_DLLEXPORT DDS_TypeCode *ZUV_UnresolvedType_get_typecode(void);

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTypes_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                              const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypes_initialize(struct DDS_XMLTypes *self, DDS_XMLExtensionClass *extension_class,
                                                  DDS_XMLObject *parent, const char *name);
DDS_DLLEXPORT void DDS_XMLTypes_finalize(struct DDS_XMLTypes *self);
DDS_DLLEXPORT void DDS_XMLTypes_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLTypes_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                             struct ZUVXMLContext *context);
/* At the container's own end tag: resolves the queue. */
DDS_DLLEXPORT void DDS_XMLTypes_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                           struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLTypes_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT void DDS_XMLTypes_resolveSymbols(struct DDS_XMLTypes *self, struct ZUVXMLContext *context);

/* The detached container the document root keeps. */
DDS_DLLEXPORT struct DDS_XMLTypes *DDS_XMLTypes_newDetached(void);
DDS_DLLEXPORT void DDS_XMLTypes_deleteDetached(struct DDS_XMLTypes *self);

/* The lists of the container an object belongs to: the nearest types or
 * type_library element above it, else the root's detached container. */
DDS_DLLEXPORT struct REDAInlineList *DDS_XMLTypes_getUnresolvedSymbolsList(DDS_XMLObject *object);
DDS_DLLEXPORT struct REDAInlineList *DDS_XMLTypes_getEnumList(DDS_XMLObject *object);

DDS_C_END_DECLS

#endif
