// The objects of an XML configuration tree.
#include "xml/xml_object.h"

#include <cstdio>
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_element_helpers.h"

// Wraps the core XML object functions in checked DDS_XMLObject calls and adds searches, saving,
// object lists and type lookup on top. Objects form a tree through parent, first child and sibling
// links, and the searches here walk those links directly. Saving alternates between this code and
// the extension classes: saveWithClass calls the save function of an object's class, which may
// call DDS_XMLObject_save_children to reach the next level. The DDS_XMLObject calls that take an
// object log a null one and return a failure value, while the DDS_XMLHelper functions return
// quietly on null.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// Logs under the name of the calling function, so each caller passes its own and then returns its
// failure value.
bool checkSelf(const void *self, const char *method) {
    if (self != nullptr) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return false;
}

using qolv::xml::checkArgument;

// The tag a QoS alias stands for.
const char *normalizedTag(const char *tag) {
    // Returns either a literal or the pointer it was given, so there is nothing to free and the
    // result lives as long as the argument.
    if (REDAString_iCompare(tag, "writer_qos") == 0) return "datawriter_qos";
    if (REDAString_iCompare(tag, "reader_qos") == 0) return "datareader_qos";
    if (REDAString_iCompare(tag, "participant_qos") == 0) return "domain_participant_qos";
    return tag;
}

bool hasTagIgnoringCase(const DDS_XMLObject *o, const char *tag) {
    return REDAString_iCompare(ZUVXMLObject_getTagName(o), tag) == 0;
}

DDS_XMLObject *siblingWithTag(const DDS_XMLObject *self, const char *tag, bool forward) {
    // Starts beside self, so self is not a candidate, and the nearest match in the chosen
    // direction is returned.
    for (DDS_XMLObject *o = forward ? self->nextSibling : self->prevSibling; o != nullptr;
         o = forward ? o->nextSibling : o->prevSibling) {
        if (hasTagIgnoringCase(o, tag)) return o;
    }
    return nullptr;
}

void saveWithClass(DDS_XMLObject *object, ZUVXMLSaveContext *dst) {
    DDS_XMLExtensionClass *cls = ZUVXMLObject_getExtensionClass(object);
    // An object is passed over silently if it is marked doNotSave or its class has no save
    // function. Its children go with it, because they are reached just through that function.
    if (object->doNotSave == 0 && cls != nullptr && cls->save != nullptr) cls->save(object, dst);
}

}  // namespace

extern "C" {

// Defines one accessor that checks self before it calls the core function. For get_parent this
// gives DDS_XMLObject_get_parent, which logs that name and returns nullptr on a null self, and
// otherwise returns ZUVXMLObject_getParent(self).
#define DDS_XML_CHECKED_ACCESSOR(RESULT, NAME, CORE, FAILED)         \
    RESULT DDS_XMLObject_##NAME(const DDS_XMLObject *self) {         \
        if (!checkSelf(self, "DDS_XMLObject_" #NAME)) return FAILED; \
        return CORE(self);                                           \
    }

// For get_child_count the failure value is 0, so the result does not tell a null object from one
// without children.
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_parent, ZUVXMLObject_getParent, nullptr)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_first_child, ZUVXMLObject_getFirstChild, nullptr)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_last_child, ZUVXMLObject_getLastChild, nullptr)
DDS_XML_CHECKED_ACCESSOR(int, get_child_count, ZUVXMLObject_getChildCount, 0)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_next_sibling, ZUVXMLObject_getNextSibling, nullptr)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_prev_sibling, ZUVXMLObject_getPrevSibling, nullptr)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_root, ZUVXMLObject_getRoot, nullptr)
DDS_XML_CHECKED_ACCESSOR(DDS_XMLObject *, get_base, ZUVXMLObject_getBase, nullptr)
DDS_XML_CHECKED_ACCESSOR(const char *, get_tag_name, ZUVXMLObject_getTagName, nullptr)
DDS_XML_CHECKED_ACCESSOR(const char *, get_name, ZUVXMLObject_getName, nullptr)

#undef DDS_XML_CHECKED_ACCESSOR

const char *DDS_XMLObject_get_fully_qualified_name(DDS_XMLObject *self) {
    // Written out by hand because it takes a non-const object, while the macro declares const
    // ones.
    if (!checkSelf(self, "DDS_XMLObject_get_fully_qualified_name")) return nullptr;
    return ZUVXMLObject_getFullyQualifiedName(self);
}

DDS_XMLObject *DDS_XMLObject_lookup(DDS_XMLObject *self, const char *name) {
    static const char *const METHOD = "DDS_XMLObject_lookup";
    // The checks stop at the first bad argument, so one call logs one of them at most.
    if (!checkSelf(self, METHOD) || !checkArgument(name, METHOD, "name")) return nullptr;
    return ZUVXMLObject_lookUp(self, name);
}

DDS_XMLObject *DDS_XMLObject_lookup_child(DDS_XMLObject *self, const char *child_name) {
    static const char *const METHOD = "DDS_XMLObject_lookup_child";
    if (!checkSelf(self, METHOD) || !checkArgument(child_name, METHOD, "child_name")) return nullptr;
    return ZUVXMLObject_lookUpChild(self, child_name);
}

DDS_XMLObject *DDS_XMLObject_get_first_child_with_tag(const DDS_XMLObject *self, const char *tag) {
    static const char *const METHOD = "DDS_XMLObject_get_first_child_with_tag";
    if (!checkSelf(self, METHOD) || !checkArgument(tag, METHOD, "child_tag_ame")) return nullptr;
    // Looks at direct children in document order. Case is ignored but aliases are not resolved: a
    // search for "writer_qos" does not find a "datawriter_qos" child.
    for (DDS_XMLObject *o = self->firstChild; o != nullptr; o = o->nextSibling) {
        if (hasTagIgnoringCase(o, tag)) return o;
    }
    return nullptr;
}

DDS_XMLObject *DDS_XMLObject_get_next_sibling_with_tag(const DDS_XMLObject *self, const char *tag) {
    static const char *const METHOD = "DDS_XMLObject_get_next_sibling_with_tag";
    if (!checkSelf(self, METHOD) || !checkArgument(tag, METHOD, "sibling_tag_name")) return nullptr;
    return siblingWithTag(self, tag, true);
}

DDS_XMLObject *DDS_XMLObject_get_prev_sibling_with_tag(const DDS_XMLObject *self, const char *tag) {
    static const char *const METHOD = "DDS_XMLObject_get_prev_sibling_with_tag";
    if (!checkSelf(self, METHOD) || !checkArgument(tag, METHOD, "sibling_tag_name")) return nullptr;
    return siblingWithTag(self, tag, false);
}

DDS_Boolean DDS_XMLObject_is_matching_tag(const char *tag, const char *other_tag) {
    // Null matches nothing, not even another null.
    if (tag == nullptr || other_tag == nullptr) return DDS_BOOLEAN_FALSE;
    // Both sides are normalized, so an alias matches its full form in either position:
    // "writer_qos" and "DataWriter_QoS" both come down to datawriter_qos and are equal.
    return REDAString_iCompare(normalizedTag(tag), normalizedTag(other_tag)) == 0 ? DDS_BOOLEAN_TRUE
                                                                                  : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLObject_check_valid_base_tag(const DDS_XMLObject *self) {
    // Aliases are listed next to the full names because the comparison below does not normalize
    // tags. A new alias has to be added here as well as in normalizedTag.
    static const char *const kBaseTags[] = {
        "qos_profile",
        "reader_qos",
        "writer_qos",
        "datareader_qos",
        "datawriter_qos",
        "topic_qos",
        "publisher_qos",
        "subscriber_qos",
        "domain_participant_qos",
        "participant_qos",
        "participant_factory_qos",
    };
    if (!checkSelf(self, "DDS_XMLObject_check_valid_base_tag")) return DDS_BOOLEAN_FALSE;
    for (const char *tag : kBaseTags) {
        if (hasTagIgnoringCase(self, tag)) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLObject_isArtificiallyCreated(const DDS_XMLObject *self) {
    if (!checkSelf(self, "DDS_XMLObject_isArtificiallyCreated")) return DDS_BOOLEAN_FALSE;
    const char *name = ZUVXMLObject_getName(self);
    // sizeof counts the terminator of the literal, hence the minus one; a prefix of 4 characters
    // has size 5 and 4 are compared. This works while the macro is a string literal, not a
    // pointer.
    const size_t n = sizeof DDS_XML_ARTIFICIAL_OBJECT_NAME_PREFIX - 1;
    return name != nullptr && std::strncmp(name, DDS_XML_ARTIFICIAL_OBJECT_NAME_PREFIX, n) == 0 ? DDS_BOOLEAN_TRUE
                                                                                                : DDS_BOOLEAN_FALSE;
}

// Element types call this on their embedded base before they fill in their own fields. After a
// false result the element's creator just frees the storage, as the include and module elements
// do.
DDS_Boolean DDS_XMLObject_initialize(DDS_XMLObject *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                     const char *name, const char *base_name) {
    static const char *const METHOD = "DDS_XMLObject_initialize";
    if (!checkSelf(self, METHOD) || !checkArgument(extension_class, METHOD, "extension_class")) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVXMLObject_initialize(self, extension_class, parent, name, base_name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML object");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLObject_finalize(DDS_XMLObject *self) {
    if (!checkSelf(self, "DDS_XMLObject_finalize")) return;
    ZUVXMLObject_finalize(self);
}

void DDS_XMLObject_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    static const char *const METHOD = "DDS_XMLObject_save";
    if (!checkSelf(self, METHOD) || !checkArgument(dst, METHOD, "dst")) return;
    // Goes through the same filter as children do, so an object marked doNotSave writes nothing
    // even when saved directly.
    saveWithClass(self, dst);
}

void DDS_XMLObject_save_children(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    static const char *const METHOD = "DDS_XMLObject_save_children";
    if (!checkSelf(self, METHOD) || !checkArgument(dst, METHOD, "dst")) return;
    // The depth belongs to the save context and sets the indent of what the children write, so the
    // decrement after the loop must be reached on every path.
    ++dst->depth;
    for (DDS_XMLObject *child = self->firstChild; child != nullptr; child = child->nextSibling) {
        // The loop does not look at dst->error; the include and module save functions return at
        // once when it is set.
        saveWithClass(child, dst);
    }
    --dst->depth;
}

struct DDS_XMLObjectNode *DDS_XMLObjectNode_new(DDS_XMLObject *object) {
    struct DDS_XMLObjectNode *node = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&node, struct DDS_XMLObjectNode)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLObjectNode_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(struct DDS_XMLObjectNode)));
        return nullptr;
    }
    node->object = object;
    // Nodes start out with inherit on; a caller that wants otherwise changes it afterwards.
    node->inherit = 1;
    return node;
}

// Frees the node alone. The object it refers to is not released and must be managed elsewhere.
void DDS_XMLObjectNode_delete(struct DDS_XMLObjectNode *self) { ZUVOsapiHeap_freeStructure(self); }

void DDS_XMLObjectNode_cleanup_list(REDAInlineList *list) {
    if (list == nullptr) return;
    // Takes the first node anew each round, since the previous one has been freed. Unlinking comes
    // before the delete, and the list ends up empty.
    while (REDAInlineListNode *first = REDAInlineList_getFirst(list)) {
        (void)REDAInlineList_removeNode(list, first);
        // The cast relies on the list node lying at the very start of DDS_XMLObjectNode.
        DDS_XMLObjectNode_delete(reinterpret_cast<struct DDS_XMLObjectNode *>(first));
    }
}

DDS_XMLObject *DDS_XMLHelper_get_child_by_name(const DDS_XMLObject *self, const char *name) {
    if (self == nullptr || name == nullptr) return nullptr;
    for (DDS_XMLObject *o = self->firstChild; o != nullptr; o = o->nextSibling) {
        // Names are compared with case, unlike tags in the searches above, and children without a
        // name are passed over.
        if (o->name != nullptr && std::strcmp(o->name, name) == 0) return o;
    }
    return nullptr;
}

DDS_XMLObject *DDS_XMLHelper_get_child_by_name_and_tag(const DDS_XMLObject *self, const char *name, const char *tag) {
    DDS_XMLObject *o = DDS_XMLHelper_get_child_by_name(self, name);
    // A null tag yields nullptr; it does not mean that the tag is unimportant.
    if (o == nullptr || tag == nullptr) return nullptr;
    return std::strcmp(ZUVXMLObject_getTagName(o), tag) == 0 ? o : nullptr;
}

DDS_Boolean DDS_XMLHelper_is_parent_and_child(const DDS_XMLObject *parent, const DDS_XMLObject *child) {
    // True for a direct child; a grandchild gives false.
    return parent != nullptr && child != nullptr && child->parent == parent ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLObject *DDS_XMLHelper_lookupXmlTypeCode(DDS_XMLObject *root, const char *type_name) {
    static const char *const METHOD = "DDS_XMLHelper_lookupXmlTypeCode";
    static const char *const kTypeTags[] = {"struct", "union", "enum", "valuetype", "sparse_valuetype"};
    if (root == nullptr || type_name == nullptr) return nullptr;
    DDS_XMLObject *found = nullptr;
    // The lookup starts from each child of the root in turn, not from the root itself, and stops
    // at the first hit.
    for (DDS_XMLObject *child = root->firstChild; child != nullptr && found == nullptr; child = child->nextSibling) {
        found = ZUVXMLObject_lookUp(child, type_name);
    }
    if (found == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "XMLTypeCode");
        return nullptr;
    }
    // A name can also lead to an element that is no type, such as a module. The tag is compared
    // with case, and an object with another tag is logged and refused.
    for (const char *tag : kTypeTags) {
        if (std::strcmp(ZUVXMLObject_getTagName(found), tag) == 0) return found;
    }
    DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                             "%s: Type element with name \"%s\" is not a type definition", METHOD, type_name);
    return nullptr;
}

const char *DDS_XMLHelper_get_qualified_base_name(const DDS_XMLObject *self) {
    DDS_XMLObject *base = self != nullptr ? ZUVXMLObject_getBase(self) : nullptr;
    if (base == nullptr) return nullptr;
    const char *name = ZUVXMLObject_getFullyQualifiedName(base);
    // Drops the leading scope mark, so "::A::B" becomes "A::B". The pointer just moves forward
    // inside the same string; it is not a new copy for the caller to free.
    if (name != nullptr && std::strncmp(name, "::", 2) == 0) name += 2;
    return name;
}

void DDS_XMLHelper_print_xml_tree(const DDS_XMLObject *self, int depth) {
    static const char *const INDENT = "  ";
    if (self == nullptr) return;
    const char *tag = ZUVXMLObject_getTagName(self);
    const char *name = ZUVXMLObject_getName(self);
    // Two spaces for each level, so depth 2 indents by four; a depth of zero or less prints no
    // indent.
    for (int i = 0; i < depth; ++i) std::fputs(INDENT, stdout);
    // Missing tags and names are printed as empty strings, because passing null for a %s is
    // undefined.
    std::printf("<%s name=\"%s\">\n", tag != nullptr ? tag : "", name != nullptr ? name : "");
    for (const DDS_XMLObject *child = self->firstChild; child != nullptr; child = child->nextSibling) {
        // Recurses once per level of the tree, so stack use grows with nesting and not with the
        // number of siblings.
        DDS_XMLHelper_print_xml_tree(child, depth + 1);
    }
    for (int i = 0; i < depth; ++i) std::fputs(INDENT, stdout);
    std::printf("</%s>\n", tag != nullptr ? tag : "");
}

}  // extern "C"
