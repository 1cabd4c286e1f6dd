// Adding an XML element to the provider's loaded documents, removing one,
// and writing one back as text.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c_string.h"
#include "domain/qos_provider.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"

// Edits the provider's loaded tree in place: text is parsed into an existing parent, an object is
// taken out and freed, or an object is written to a save context. Names are resolved from the root
// that DDS_QosProvider_get_rootI returns, so pending built-in documents are parsed before a name
// is looked up. A load wraps the caller's text in a copy of the parent's tags and, when the parse
// fails, unloads the children it gained. An unload is refused while an object outside the subtree
// inherits from one inside it, and it clears the root's default marks before the memory goes.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Longest parent tag the definition pattern takes.
constexpr size_t kPatternMax = 523;

// The object a name designates for the element operations: the root for
// an empty name (or "::" where allowed), the root's first "types" child
// for "types", else the name resolved from the root.
DDS_XMLObject *objectNamed(const DDS_QosProvider *self, const char *name, bool rootForColons) {
    // A null name and an empty provider both end in null, so callers need only one check.
    DDS_XMLObject *root = name != nullptr ? DDS_QosProvider_get_rootI(self) : nullptr;
    if (root == nullptr) return nullptr;
    if (name[0] == '\0' || (rootForColons && std::strcmp(name, "::") == 0)) return root;
    if (std::strcmp(name, "types") == 0) {
        DDS_XMLObject *types = DDS_XMLObject_get_first_child_with_tag(root, "types");
        // Without a types element the root stands in for it, and a load under "types" then goes by
        // the root's tag.
        return types != nullptr ? types : root;
    }
    return DDS_XMLObject_lookup(root, name);
}

// The text of an attribute value in double quotes.
std::string escapedAttribute(const char *value) {
    // The value ends up between double quotes, where a raw quote would end it early. Each input
    // character is replaced once, so the ampersands written here are not escaped again: R&D
    // becomes R&amp;D.
    std::string out;
    for (const char *c = value; *c != '\0'; ++c) {
        switch (*c) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '&': out += "&amp;"; break;
            default: out += *c; break;
        }
    }
    return out;
}

// Where the comment, character data or instruction that starts at c
// ends, or null when none starts there.
const char *pastMarkup(const char *c) {
    // No opener is the beginning of another, so the order of the entries does not matter.
    static const struct {
        const char *open;
        const char *close;
    } kinds[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto &kind : kinds) {
        const size_t length = std::strlen(kind.open);
        if (std::strncmp(c, kind.open, length) != 0) continue;
        const char *end = std::strstr(c + length, kind.close);
        // Markup that is never closed runs to the end of the text, so nothing after its opener can
        // count as an element.
        return end != nullptr ? end + std::strlen(kind.close) : c + std::strlen(c);
    }
    return nullptr;
}

// Whether the text has an element: a "<" that opens a tag, outside
// comments, character data and instructions.
bool holdsElement(const char *text) {
    for (const char *c = std::strchr(text, '<'); c != nullptr; c = std::strchr(c + 1, '<')) {
        if (const char *past = pastMarkup(c)) {
            // The loop resumes at c + 1, so stepping back by one makes the search go on exactly at
            // past, even when another tag starts right there.
            c = past - 1;
            continue;
        }
        // The cast keeps bytes above 0x7F from reaching isalpha as negative values, for which its
        // behaviour is undefined.
        const auto next = static_cast<unsigned char>(c[1]);
        // These are the bytes that can start an XML name, those from 0x80 up being part of UTF-8
        // characters. The slash of an end tag and the exclamation mark of a declaration do not
        // pass.
        if (std::isalpha(next) || next == '_' || next == ':' || next >= 0x80) return true;
    }
    return false;
}

// Climbs the parent links from object. An object counts as inside its own subtree, and null is in
// no subtree, which lets the unload pass default marks that are not set.
bool inSubtree(const DDS_XMLObject *object, const DDS_XMLObject *top) {
    for (const DDS_XMLObject *o = object; o != nullptr; o = o->parent) {
        if (o == top) return true;
    }
    return false;
}

// The bases a profile or QoS element lists (<base_name><element>), or
// null for other objects.
const REDAInlineList *listedBases(const DDS_XMLObject *node) {
    if (DDS_XMLQosProfile_is_profile_object(node)) {
        // The kind has to be checked before the cast, because base_nodes exists only in the
        // profile and QoS records and not in a plain object.
        return &reinterpret_cast<const DDS_XMLQosProfile *>(node)->base_nodes;
    }
    if (DDS_XMLQos_is_qos_object(node)) return &reinterpret_cast<const DDS_XMLQos *>(node)->base_nodes;
    return nullptr;
}

// Checks the listed bases only; the single base pointer is tested by isUsedAsBase. Entries that
// hold no object are skipped.
bool listsBaseIn(const DDS_XMLObject *node, const DDS_XMLObject *top) {
    const REDAInlineList *bases = listedBases(node);
    if (bases == nullptr) return false;
    for (const REDAInlineListNode *n = REDAInlineList_getFirst(bases); n != nullptr; n = n->next) {
        const auto *entry = reinterpret_cast<const DDS_XMLObjectNode *>(n);
        if (entry->object != nullptr && inSubtree(entry->object, top)) return true;
    }
    return false;
}

// Whether an object outside the subtree of top inherits from an object
// inside it, by its base_name attribute or its list of bases (it would
// keep a reference to freed memory).
bool isUsedAsBase(const DDS_XMLObject *node, const DDS_XMLObject *top) {
    // Stopping at top leaves out its whole subtree, since objects that are freed together may
    // inherit from each other. If profile B inherits from A in the same library, removing the
    // library passes this check, while removing A alone is refused.
    if (node == top) return false;
    if (node->base != nullptr && inSubtree(node->base, top)) return true;
    if (listsBaseIn(node, top)) return true;
    for (const DDS_XMLObject *c = node->firstChild; c != nullptr; c = c->nextSibling) {
        if (isUsedAsBase(c, top)) return true;
    }
    return false;
}

// Shared by the two save calls; children chooses between the object's contents and the object
// itself. An empty name saves from the root, but "::" gets no special treatment here and goes
// through the ordinary lookup.
DDS_ReturnCode_t saveNamed(DDS_QosProvider *self, ZUVXMLSaveContext *context, const char *name, bool children,
                           const char *method) {
    if (self == nullptr || context == nullptr || name == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr      ? "self"
                         : context == nullptr ? "context"
                                              : "name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_XMLObject *object = objectNamed(self, name, false);
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_FOUND_s, name);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (children) {
        DDS_XMLObject_save_children(object, context);
    } else {
        DDS_XMLObject_save(object, context);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// The parent must already be in the tree; an empty name or "::" means the root. The name handed
// back is that of the parent's last child after the parse. *qualified_name is replaced only on
// success.
DDS_ReturnCode_t DDS_QosProvider_load_xml_element(DDS_QosProvider *self, char **qualified_name, const char *parent_name,
                                                  const char *xml_element_str) {
    static const char *const METHOD = "DDS_QosProvider_load_xml_element";
    if (self == nullptr || qualified_name == nullptr || parent_name == nullptr || xml_element_str == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr             ? "self"
                         : qualified_name == nullptr ? "qualified_name"
                         : parent_name == nullptr    ? "parent_name"
                                                     : "xml_element_str");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Without an element the parse would add nothing, and the name of an
    // element already there would be handed back as if it were new.
    if (!holdsElement(xml_element_str)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "xml_element_str (empty document)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_XMLObject *parent = objectNamed(self, parent_name, true);
    if (parent == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, parent_name);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const std::string tag = DDS_XMLObject_get_tag_name(parent);
    // The literal holds 11 characters, counting the spaces on both sides of the tag, so a tag of
    // 512 characters still fits and one of 513 is refused.
    if (tag.size() + std::strlen("<!ELEMENT  ") > kPatternMax) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s",
                                 "Parent tag name is too large");
        return DDS_RETCODE_ERROR;
    }
    // The space at the end keeps the search from stopping at a longer tag that merely begins with
    // this one.
    const std::string pattern = "<!ELEMENT " + tag + " ";

    // The element goes inside a copy of its parent's start and end tags.
    std::vector<std::string> pieces;
    if (tag == "dds") {
        // The root's tags are copied without a name attribute, unlike those of other parents.
        pieces = {"<", tag, ">\n", xml_element_str, "\n</", tag, ">"};
    } else if (tag == "types") {
        // The exception to the wrapping: text for a types parent is parsed as it was given.
        pieces = {xml_element_str};
    } else {
        const char *name = DDS_XMLObject_get_name(parent);
        pieces = {"<",    tag, " name=\"", escapedAttribute(name != nullptr ? name : ""), "\">\n", xml_element_str,
                  "\n</", tag, ">"};
    }
    std::vector<const char *> text;
    // These pointers lead into the strings of pieces, so pieces must stay unchanged until the
    // parse is over.
    for (const std::string &piece : pieces) text.push_back(piece.c_str());

    // The document type definition from the pattern on, when the policy
    // gives one that declares the parent; else the built-in one.
    std::string dtdHead;
    std::vector<const char *> dtd;
    const DDS_StringSeq &policyDtd = self->profile_qos.string_profile_dtd;
    const DDS_Long dtdCount = DDS_StringSeq_get_length(&policyDtd);
    if (dtdCount > 0) {
        char **chunks = DDS_StringSeq_get_contiguous_buffer(&policyDtd);
        if (chunks == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "profileQos.string_profile_dtd");
            return DDS_RETCODE_ERROR;
        }
        for (DDS_Long i = 0; i < dtdCount; ++i) {
            const char *chunk = chunks[i] != nullptr ? chunks[i] : "";
            if (dtd.empty()) {
                // Chunks before the match are dropped, the matching one is cut to begin at the
                // parent's declaration, and the later ones go in whole. With a match in the middle
                // of chunk 1 of four, dtd holds the tail of chunk 1, then chunks 2 and 3. If no
                // single chunk contains the pattern, dtd stays empty.
                const char *at = std::strstr(chunk, pattern.c_str());
                if (at == nullptr) continue;
                dtdHead = at;
                dtd.push_back(dtdHead.c_str());
            } else {
                dtd.push_back(chunk);
            }
        }
    }

    DDS_XMLExtensionClass *cls = DDS_XMLParser_find_extension_class(self->parser, tag.c_str());
    if (cls == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, tag.c_str());
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The count marks how far a failed parse has to be undone.
    const int before = DDS_XMLObject_get_child_count(parent);
    // The class belongs to the parser and outlives this call, so the old setting is put back right
    // after the parse, before the result is looked at.
    const ZUVBoolean previous = ZUVXMLExtensionClass_setRootFragment(cls, ZUV_TRUE);
    DDS_XMLObject *parsed =
        DDS_XMLParser_parse_from_string(self->parser, dtd.empty() ? nullptr : dtd.data(), static_cast<int>(dtd.size()),
                                        text.data(), static_cast<int>(text.size()), parent);
    (void)ZUVXMLExtensionClass_setRootFragment(cls, previous);
    if (parsed == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "xml_element_str");
        // Children come off from the end: with 3 before and 5 now, two are unloaded. That way an
        // element goes before an earlier sibling it inherits from, which could not be unloaded
        // first.
        while (DDS_XMLObject_get_child_count(parent) > before) {
            DDS_QosProvider_unload_xml_elementI(self, DDS_XMLObject_get_last_child(parent));
        }
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_XMLObject *added = DDS_XMLObject_get_last_child(parent);
    const char *full = added != nullptr ? DDS_XMLObject_get_fully_qualified_name(added) : nullptr;
    if (full == nullptr) full = "";
    // The name is returned without its leading colons, so "::Lib::Prof" becomes "Lib::Prof".
    if (std::strncmp(full, "::", 2) == 0) full += 2;
    char *copy = DDS_String_dup(full);
    if (copy == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "qualified name");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The old string is freed here, so on entry *qualified_name must hold something
    // DDS_String_free accepts, not an uninitialized pointer.
    DDS_String_free(*qualified_name);
    *qualified_name = copy;
    return DDS_RETCODE_OK;
}

// The name goes straight to the lookup, without the special meanings objectNamed gives to "types"
// and the empty name.
DDS_ReturnCode_t DDS_QosProvider_unload_xml_element(DDS_QosProvider *self, const char *qualified_name) {
    static const char *const METHOD = "DDS_QosProvider_unload_xml_element";
    if (self == nullptr || qualified_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qualified_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_XMLObject *root = DDS_QosProvider_get_rootI(self);
    DDS_XMLObject *object = root != nullptr ? DDS_XMLObject_lookup(root, qualified_name) : nullptr;
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, qualified_name);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_QosProvider_unload_xml_elementI(self, object);
}

// Checks for inheritors, detaches, clears the marks and then frees, in that order. The root has no
// parent and is therefore refused. After success, pointers to the object are dead.
DDS_ReturnCode_t DDS_QosProvider_unload_xml_elementI(DDS_QosProvider *self, DDS_XMLObject *object) {
    static const char *const METHOD = "DDS_QosProvider_unload_xml_elementI";
    if (self == nullptr || object == nullptr || DDS_XMLObject_get_parent(object) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "object");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Another element inheriting from this one would be left pointing at
    // freed memory.
    DDS_XMLObject *root = DDS_XMLObject_get_root(object);
    // The search starts at the root because an inheritor may sit in another library.
    if (root != nullptr && isUsedAsBase(root, object)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE, "%s: %s",
                                 DDS_XMLObject_get_fully_qualified_name(object), "other elements inherit from it");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (!ZUVXMLObject_removeChild(object->parent, object)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE, "%s", "object from its parent");
        return DDS_RETCODE_ERROR;
    }
    // The root's default marks must not outlive the objects they name.
    if (root != nullptr && qolv::qos_provider::tagIs(root, "dds")) {
        auto *dds = reinterpret_cast<DDS_XMLDds *>(root);
        // The test climbs from the marked object to the removed one, so it still works after the
        // detaching and also catches a mark on a profile inside a removed library.
        if (inSubtree(dds->defaultQosProfile, object)) dds->defaultQosProfile = nullptr;
        if (inSubtree(dds->defaultParticipantFactoryProfile, object)) dds->defaultParticipantFactoryProfile = nullptr;
    }
    DDS_XMLParser_free_dom(self->parser, object);
    return DDS_RETCODE_OK;
}

// Writes the named object itself, not only what it contains.
DDS_ReturnCode_t DDS_QosProvider_save_xml_element(DDS_QosProvider *self, ZUVXMLSaveContext *context, const char *name) {
    return saveNamed(self, context, name, false, "DDS_QosProvider_save_xml_element");
}

// Writes the contents of the named object without the object's own element.
DDS_ReturnCode_t DDS_QosProvider_save_xml_element_children(DDS_QosProvider *self, ZUVXMLSaveContext *context,
                                                           const char *name) {
    return saveNamed(self, context, name, true, "DDS_QosProvider_save_xml_element_children");
}

}  // extern "C"
