// The types and type_library containers, their queued symbols and their
// enumerations, the detached container of the document root, and the
// placeholder type that stands for a type defined further down.
#include "xml/xml_types.h"

#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_element_helpers.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_code.h"
#include "xml/xml_type_elements.h"

// Keeps two lists for each container while a document is read: symbols for references that cannot
// be resolved yet, and nodes for enumerations. A symbol is created for an owner element and put on
// the queue of the container found by climbing from that owner, which then remembers the queue.
// The container's end tag passes the queue on to be resolved. Whatever is still listed when the
// container is deleted is removed then: symbols are freed, enum nodes only unlinked.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

DDS_XMLTypes *typesOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLTypes *>(self); }

using qolv::xml::tagIs;

// The container whose lists the object's elements use, or null.
DDS_XMLTypes *containerOf(DDS_XMLObject *object) {
    // The walk starts at the object itself, so a container passed in yields its own lists, and the
    // nearest container wins over outer ones. Reaching the document root means no container lies
    // between, and the root's own one is used.
    for (DDS_XMLObject *o = object; o != nullptr; o = ZUVXMLObject_getParent(o)) {
        if (tagIs(o, "types") || tagIs(o, "type_library")) return typesOf(o);
        if (tagIs(o, "dds")) return DDS_XMLDds_getTypesObject(reinterpret_cast<DDS_XMLDds *>(o));
    }
    return nullptr;
}

// The successor is read before the symbol is deleted, because the list node lies inside the symbol
// and is freed with it. The cast relies on the node being the symbol's first field.
void deleteSymbols(REDAInlineList *list) {
    REDAInlineListNode *node = REDAInlineList_getFirst(list);
    while (node != nullptr) {
        REDAInlineListNode *next = node->next;
        (void)REDAInlineList_removeNode(list, node);
        DDS_XMLSymbol_delete(reinterpret_cast<DDS_XMLSymbol *>(node));
        node = next;
    }
}

// Unlinks the nodes without freeing them, unlike deleteSymbols.
void releaseEnums(REDAInlineList *list) {
    REDAInlineListNode *node = REDAInlineList_getFirst(list);
    while (node != nullptr) {
        REDAInlineListNode *next = node->next;
        (void)REDAInlineList_removeNode(list, node);
        node = next;
    }
}

// The placeholder record: a static structure with one long member, shared
// and never freed (clones share it, deletes leave it).
DDS_TypeCode *buildPlaceholder() {
    // Everything here is static because the returned pointer, and the name and member pointers
    // stored in the record, must stay valid after the function returns.
    static char typeName[] = DDS_XML_UNRESOLVED_TYPE_NAME;
    static char memberName[] = "dummy";
    static DDS_TypeCodeMember member;
    static DDS_TypeCode placeholder = DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRUCT, 0);
    // The defaults go in first, so that the fields set below are laid over them and not
    // overwritten.
    DDS_TypeCodeFactory_initialize_memberI(&member);
    member.name = memberName;
    member.id = 0;
    member.type = &DDS_g_tc_long;
    member.representation_count = 1;
    placeholder.name = typeName;
    placeholder.members = &member;
    placeholder.member_count = 1;
    return &placeholder;
}

}  // namespace

extern "C" {

// ---- Symbols ---------------------------------------------------------------------------

DDS_XMLSymbol *DDS_XMLSymbol_new(DDS_Long kind, DDS_XMLObject *owner, const char *text,
                                 DDS_XMLSymbol_CheckFunction check, DDS_XMLSymbol_ReportFunction report,
                                 ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLSymbol_new";
    DDS_XMLSymbol *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLSymbol)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLSymbol)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    // A null text is treated as an empty one. Otherwise the copy below takes length + 1 bytes, so
    // that the terminator comes along.
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (!ZUVOsapiHeap_allocateString(&self->name, length)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d, static_cast<int>(length));
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (length > 0) std::memcpy(self->name, text, length + 1);
    self->kind = kind;
    self->owner = owner;
    self->check = check;
    self->report = report;
    // The line is taken now because the symbol is resolved at the container's end tag, when the
    // parser has moved on and error messages still have to point at the reference.
    self->line = DDS_XMLContext_get_current_line_number(context);
    // An index of -1 means not applicable. The resolver reads a member index of -1 as the content
    // of a typedef and a negative label index as no label, so a symbol for a member or label needs
    // its index set before resolution.
    self->memberIndex = -1;
    self->dimensionIndex = -1;
    self->labelIndex = -1;
    return self;
}

void DDS_XMLSymbol_delete(DDS_XMLSymbol *self) {
    if (self == nullptr) return;
    ZUVOsapiHeap_freeString(self->name);
    ZUVOsapiHeap_freeStructure(self);
}

// Takes over the symbol in both outcomes: the queue owns it after TRUE, and after FALSE it is
// already freed, so the caller must not touch it again.
DDS_Boolean DDS_XMLSymbol_enqueue(DDS_XMLSymbol *self) {
    REDAInlineList *queue = DDS_XMLTypes_getUnresolvedSymbolsList(self->owner);
    if (queue == nullptr || !REDAInlineList_addNodeToFront(queue, &self->node)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLSymbol_enqueue", ZUV_LOG_GET_FAILURE_s, "unresolved symbols list");
        DDS_XMLSymbol_delete(self);
        return DDS_BOOLEAN_FALSE;
    }
    // The owner keeps the queue pointer, which is what DDS_XMLSymbol_forgetOwner takes, so its
    // symbols can be found again without climbing the parents. Owners of other kinds record
    // nothing.
    if (tagIs(self->owner, "const")) {
        reinterpret_cast<DDS_XMLConst *>(self->owner)->symbolQueue = queue;
    } else if (DDS_XMLTypeCode_is_type_element(self->owner)) {
        reinterpret_cast<DDS_XMLTypeCode *>(self->owner)->symbolQueue = queue;
    }
    return DDS_BOOLEAN_TRUE;
}

// Symbols hold a bare pointer to their owner, and the resolver follows it; one left queued after
// its owner is freed would dangle. The whole queue is scanned, since one owner can have several
// symbols, for instance a type and a bound.
void DDS_XMLSymbol_forgetOwner(REDAInlineList *queue, DDS_XMLObject *owner) {
    if (queue == nullptr) return;
    REDAInlineListNode *node = REDAInlineList_getFirst(queue);
    while (node != nullptr) {
        REDAInlineListNode *next = node->next;
        auto *symbol = reinterpret_cast<DDS_XMLSymbol *>(node);
        if (symbol->owner == owner) {
            (void)REDAInlineList_removeNode(queue, node);
            DDS_XMLSymbol_delete(symbol);
        }
        node = next;
    }
}

DDS_TypeCode *ZUV_UnresolvedType_get_typecode(void) {
    // Built once, on the first call, so later calls return the same pointer and do not rewrite the
    // shared record.
    static DDS_TypeCode *placeholder = buildPlaceholder();
    return placeholder;
}

// ---- Containers ------------------------------------------------------------------------

DDS_Boolean DDS_XMLTypes_initialize(DDS_XMLTypes *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                    const char *name) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // A repeated call has to return before the memset, which would wipe the lists and the links to
    // the children. The test reads the object, so its memory must not be raw.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(self, 0, sizeof *self);
    REDAInlineList_init(&self->unresolvedSymbols);
    REDAInlineList_init(&self->enumList);
    return DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr);
}

// Finalizes the element part only; the two lists are left for DDS_XMLTypes_delete to empty.
void DDS_XMLTypes_finalize(DDS_XMLTypes *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLTypes_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLTypes_new";
    DDS_XMLTypes *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLTypes)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLTypes)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    const char *name = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, "name") : nullptr;
    if (!DDS_XMLTypes_initialize(self, extension_class, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML types object");
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    return &self->base;
}

void DDS_XMLTypes_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLTypes *types = typesOf(self);
    // The structure is freed last because owners hold symbolQueue pointers into it, and both lists
    // are still intact while the element part is finalized.
    DDS_XMLTypes_finalize(types);
    deleteSymbols(&types->unresolvedSymbols);
    releaseEnums(&types->enumList);
    ZUVOsapiHeap_freeStructure(types);
}

void DDS_XMLTypes_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLTypes_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *, ZUVXMLContext *context) {
    if (self == nullptr || tag_name == nullptr) return;
    // End tags of other elements are ignored: resolving there would run before the definitions
    // further down had been read.
    if (REDAString_iCompare(tag_name, "types") != 0 && REDAString_iCompare(tag_name, "type_library") != 0) return;
    DDS_XMLTypes_resolveSymbols(typesOf(self), context);
}

void DDS_XMLTypes_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    if (self == nullptr || dst == nullptr || dst->error != 0) return;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<%s>\n", "types");
    DDS_XMLObject_save_children(self, dst);
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", "types");
}

DDS_XMLTypes *DDS_XMLTypes_newDetached(void) {
    DDS_XMLTypes *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLTypes)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLTypes_newDetached", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLTypes)));
        return nullptr;
    }
    // The base stays uninitialised, which DDS_XMLTypes_resolveSymbols tests before it looks for
    // child elements. There is no context here, so null is the only sign of failure.
    REDAInlineList_init(&self->unresolvedSymbols);
    REDAInlineList_init(&self->enumList);
    return self;
}

// Empties the lists as DDS_XMLTypes_delete does, but has no element part to finalize.
void DDS_XMLTypes_deleteDetached(DDS_XMLTypes *self) {
    if (self == nullptr) return;
    deleteSymbols(&self->unresolvedSymbols);
    releaseEnums(&self->enumList);
    ZUVOsapiHeap_freeStructure(self);
}

// The list returned lies inside the container and is valid only as long as that container lives.
// Null means that the climb met neither a container nor the document root.
REDAInlineList *DDS_XMLTypes_getUnresolvedSymbolsList(DDS_XMLObject *object) {
    DDS_XMLTypes *container = containerOf(object);
    return container != nullptr ? &container->unresolvedSymbols : nullptr;
}

REDAInlineList *DDS_XMLTypes_getEnumList(DDS_XMLObject *object) {
    DDS_XMLTypes *container = containerOf(object);
    return container != nullptr ? &container->enumList : nullptr;
}

}  // extern "C"
