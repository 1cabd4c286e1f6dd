// Steps the application objects share: copies, narrowing, integer
// attributes and the base chain of domains and participants.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dds_c/dds_c_string.h"
#include "xml/xml_application_private.h"
#include "xml/xml_helper.h"

// Gives the application objects their shared text handling, tag tests and lookups along a chain of
// base objects. A caller builds the chain once with baseChain and then passes it to findByName, or
// to firstWithTag followed by repeated nextWithTag. The two iteration calls share scanFrom, which
// hides an element when a nearer object holds a child of the same name and tag. No iterator state
// is kept: the current element is itself the position, so it must still be linked to its parent
// when the next one is asked for.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace qolv::xml::app {

namespace {

// The objects of the chain nearer than level that have a child of the
// element's name and tag.
bool shadowed(const std::vector<DDS_XMLObject *> &chain, size_t level, const DDS_XMLObject *element, const char *tag) {
    const char *name = ZUVXMLObject_getName(element);
    // An element without a name cannot be hidden, so the scan yields it at whatever level it
    // stands.
    if (name == nullptr) return false;
    for (size_t i = 0; i < level; ++i) {
        if (DDS_XMLHelper_get_child_by_name_and_tag(chain[i], name, tag) != nullptr) return true;
    }
    return false;
}

// The level of the chain whose object is the element's parent, or the
// chain's size.
size_t levelOf(const std::vector<DDS_XMLObject *> &chain, const DDS_XMLObject *element) {
    const auto at = std::find(chain.begin(), chain.end(), ZUVXMLObject_getParent(element));
    // When the parent is not in the chain, find gives end and the difference is the chain's size,
    // which nextWithTag tests for.
    return static_cast<size_t>(at - chain.begin());
}

// From level on, starting with child (or the level's first child), the
// first element with the tag that no nearer level shadows.
DDS_XMLObject *scanFrom(const std::vector<DDS_XMLObject *> &chain, size_t level, DDS_XMLObject *child,
                        const char *tag) {
    // The given child counts only for the starting level; resetting it to null makes every further
    // level begin at its first child.
    for (; level < chain.size(); ++level, child = nullptr) {
        if (child == nullptr) child = ZUVXMLObject_getFirstChild(chain[level]);
        for (; child != nullptr; child = ZUVXMLObject_getNextSibling(child)) {
            // With a chain {P, B} where P holds topic A and B holds topics A and C, the scan gives
            // P's A, skips B's A and then gives B's C.
            if (hasTag(child, tag) && !shadowed(chain, level, child, tag)) return child;
        }
    }
    return nullptr;
}

}  // namespace

bool copyText(char **target, const char *text) {
    // The old text is freed before the new one is read, so text must not point into *target. After
    // a failed copy *target is null, not the old text.
    freeText(target);
    if (text == nullptr) return true;
    *target = DDS_String_dup(text);
    return *target != nullptr;
}

void freeText(char **target) {
    if (*target != nullptr) DDS_String_free(*target);
    *target = nullptr;
}

bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

const char *attribute(const char **attr, const char *name) {
    return attr != nullptr ? ZUVXMLHelper_getAttribute(attr, name) : nullptr;
}

bool hasTag(const DDS_XMLObject *object, const char *tag) {
    return object != nullptr && std::strcmp(ZUVXMLObject_getTagName(object), tag) == 0;
}

const char *nameOf(const DDS_XMLObject *object) {
    const char *name = object != nullptr ? ZUVXMLObject_getName(object) : nullptr;
    return name != nullptr ? name : "";
}

void warn(const char *method, const char *format, ...) {
    // Testing the level first spares the formatting when warnings are off.
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_WARN, SUBMODULE)) return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and still ends in a null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes in as an argument, so a percent sign in an element's name is not read
    // as a format.
    DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, "%s:%s", method, text);
}

DDS_XMLObject *narrow(DDS_XMLObject *object, const char *tag, const char *kind, const char *method) {
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "xml_object");
        return nullptr;
    }
    if (hasTag(object, tag)) return object;
    warn(method, "Element \"%s\" is not a XML %s object", nameOf(object), kind);
    return nullptr;
}

bool parseLong(DDS_Long *value, const char *text, ZUVXMLContext *context, const char *method) {
    if (context != nullptr) return DDS_XMLHelper_parse_int(value, text, context, method) != 0;
    // Without a caller's context a local one takes the error flag, and the failure shows only in
    // the return value.
    ZUVXMLContext none;
    ZUVXMLContext_initialize(&none);
    return DDS_XMLHelper_parse_int(value, text, &none, method) != 0;
}

std::vector<DDS_XMLObject *> baseChain(DDS_XMLObject *self) {
    std::vector<DDS_XMLObject *> chain;
    const char *tag = ZUVXMLObject_getTagName(self);
    for (DDS_XMLObject *o = self; o != nullptr && hasTag(o, tag); o = ZUVXMLObject_getBase(o)) {
        // Bases that lead back to an earlier object end the chain here: A with base B, whose base
        // is A again, gives {A, B}.
        if (std::find(chain.begin(), chain.end(), o) != chain.end()) break;
        chain.push_back(o);
    }
    return chain;
}

DDS_XMLObject *findByName(const std::vector<DDS_XMLObject *> &chain, const char *name) {
    for (DDS_XMLObject *o : chain) {
        // The nearest object wins whatever the child's tag, so callers that need a certain tag
        // must test the result.
        if (DDS_XMLObject *child = DDS_XMLHelper_get_child_by_name(o, name)) return child;
    }
    return nullptr;
}

DDS_XMLObject *firstWithTag(const std::vector<DDS_XMLObject *> &chain, const char *tag) {
    return scanFrom(chain, 0, nullptr, tag);
}

DDS_XMLObject *nextWithTag(const std::vector<DDS_XMLObject *> &chain, const DDS_XMLObject *current, const char *tag) {
    const size_t level = levelOf(chain, current);
    if (level == chain.size()) return nullptr;
    DDS_XMLObject *after = ZUVXMLObject_getNextSibling(current);
    // After the last sibling the scan has to start one level on. scanFrom takes a null child to
    // mean the level's first child, so passing null with the same level would go through that
    // level again without end.
    return after != nullptr ? scanFrom(chain, level, after, tag) : scanFrom(chain, level + 1, nullptr, tag);
}

DDS_XMLObject *firstChildTagged(const DDS_XMLObject *self, const char *tag, const char *other_tag) {
    for (DDS_XMLObject *o = ZUVXMLObject_getFirstChild(self); o != nullptr; o = ZUVXMLObject_getNextSibling(o)) {
        // Document order decides between the two tags; neither has precedence.
        if (hasTag(o, tag) || (other_tag != nullptr && hasTag(o, other_tag))) return o;
    }
    return nullptr;
}

}  // namespace qolv::xml::app
