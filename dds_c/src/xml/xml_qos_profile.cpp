// QoS libraries and profiles: creation, base lists, the resolution of a
// profile's inheritance into its QoS elements when it ends, lookups of
// the QoS of an entity kind for a topic name, and saving.
#include "xml/xml_qos_profile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "qos/entity_qos.h"
#include "xml/xml_helper.h"
#include "xml/xml_parser.h"
#include "xml/xml_qos_private.h"
#include "xml/xml_save_helper.h"

// Builds QoS libraries and profiles while a document is parsed, and later answers which QoS an
// entity kind has for a topic. Each listed base joins the profile's base list as its element
// closes; the profile's own end tag puts the attribute base in front, checks the reach and merges
// the inherited values into the child elements. Lookups rely on that: they first scan the
// children, and otherwise collect the ancestors and add an artificial child with the merged
// result, which later lookups reuse. The typed getters fall back on default records of the parser,
// which is reached through the extension class.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// A boolean attribute of a profile; false (logged, error set) for a value
// that is no boolean word.
bool booleanAttribute(const char **attr, const char *name, DDS_Boolean &value, ZUVXMLContext *context,
                      const char *method) {
    // Cleared first, so a missing attribute gives false and counts as success. Only an attribute
    // that is present with an unknown word fails.
    value = DDS_BOOLEAN_FALSE;
    const char *text = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, name) : nullptr;
    if (text == nullptr || DDS_XMLHelper_match_boolean(text, &value)) return true;
    std::string message = std::string("boolean expected for attribute '") + name + "'";
    parseFailure(context, method, message.c_str());
    return false;
}

// A filter matches a topic (name or filter) as a shell pattern or equal
// ignoring case.
bool filterMatches(const char *filter, const char *topic) {
    // The second test is needed because topic can itself be a filter, as resolveChild passes the
    // child's own topic_filter. The pattern [ab] stands for one character and so does not match
    // the text [ab], but the two are equal as text.
    return REDAString_fnmatch(filter, topic, 0) == 0 || REDAString_iCompare(filter, topic) == 0;
}

// Writers and readers are the kinds for which a topic_qos element can stand in as a source of QoS.
bool isEndpointTag(const char *tag) { return DDS_XMLQos_is_writer_qos(tag) || DDS_XMLQos_is_reader_qos(tag); }

// The profile's QoS element that gives the QoS of tag for the topic.
DDS_XMLQos *chooseElement(DDS_XMLQosProfile *self, const char *tag, const char *topic, bool useTopicQos) {
    // Four candidates in falling order. The first two have the wanted tag: chosen is an exact fit,
    // remembered the first less specific one. The other two are topic_qos elements standing in for
    // an endpoint, strong being the exact fit and weak the general one.
    DDS_XMLQos *chosen = nullptr;
    DDS_XMLQos *remembered = nullptr;
    DDS_XMLQos *strong = nullptr;
    DDS_XMLQos *weak = nullptr;
    const bool endpoint = useTopicQos && isEndpointTag(tag);
    // An exact fit of the wanted tag ends the loop, as nothing later can beat it. The other
    // candidates have to wait for the full scan.
    for (DDS_XMLObject *c = self->object.firstChild; c != nullptr && chosen == nullptr; c = c->nextSibling) {
        // Artificial elements hold the merged result of an earlier lookup. Taking one as an
        // ancestor would make the outcome depend on which lookups had run before.
        if (!isQosObject(c) || DDS_XMLObject_isArtificiallyCreated(c)) continue;
        const char *filter = qosOf(c)->topic_filter;
        const char *childTag = ZUVXMLObject_getTagName(c);
        // Example for datawriter_qos and topic Square: with a topic_qos without filter and another
        // with the filter Sq*, the first becomes weak and the second strong. A datawriter_qos
        // without filter in the same profile would still win over both.
        if (endpoint && REDAString_iCompare(childTag, "topic_qos") == 0) {
            if (topic != nullptr) {
                if (filter == nullptr) {
                    if (weak == nullptr) weak = qosOf(c);
                } else if (filterMatches(filter, topic)) {
                    // No test for an earlier hit, so the last matching topic_qos wins, while weak
                    // keeps the first one.
                    strong = qosOf(c);
                }
            } else if (filter == nullptr) {
                // Without a topic the roles turn round: an element without filter is the exact
                // fit, and one with the filter * is the general one.
                strong = qosOf(c);
            } else if (std::strcmp(filter, "*") == 0 && weak == nullptr) {
                weak = qosOf(c);
            }
        }
        // Also drops the topic_qos elements just noted for an endpoint, so they cannot become
        // chosen or remembered.
        if (!DDS_XMLObject_is_matching_tag(childTag, tag)) continue;
        if (topic != nullptr) {
            if (filter != nullptr && filterMatches(filter, topic)) {
                chosen = qosOf(c);
            } else if (filter == nullptr && remembered == nullptr) {
                // Kept only as a second choice, since a later element may have a filter that fits
                // the topic.
                remembered = qosOf(c);
            }
        } else if (filter == nullptr) {
            chosen = qosOf(c);
        } else if (std::strcmp(filter, "*") == 0 && remembered == nullptr) {
            remembered = qosOf(c);
        }
    }
    if (chosen != nullptr) return chosen;
    if (remembered != nullptr) return remembered;
    return strong != nullptr ? strong : weak;
}

// Resolves the profile's inheritance into one child element.
bool resolveChild(DDS_XMLQosProfile *self, DDS_XMLQos *child, ZUVXMLContext *context, const char *method) {
    const char *tag = ZUVXMLObject_getTagName(&child->object);
    REDAInlineList ancestors = REDA_INLINE_LIST_INITIALIZER;
    Chain chain;
    // The child's filter serves as the topic, so that bases contribute the elements that apply to
    // the same topics. The chain is fresh because each child is a walk of its own.
    if (!populateProfileAncestors(self, &ancestors, tag, child->topic_filter, true, child->inherit, chain)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s, tag);
        DDS_XMLObjectNode_cleanup_list(&ancestors);
        context->error = 1;
        return false;
    }
    bool ok = true;
    // The walk puts the profile's own element last. A list of one entry thus holds nothing
    // inherited, and the child stays as parsed.
    if (REDAInlineList_getSize(&ancestors) >= 2) {
        // With several elements of one tag, the walk may have chosen a sibling as the profile's
        // own entry. The last node is pointed at the child so that the merge ends with the values
        // of the element being resolved.
        reinterpret_cast<DDS_XMLObjectNode *>(REDAInlineList_getLast(&ancestors))->object = &child->object;
        DDS_XMLQos *cache = nullptr;
        // The child is itself in the ancestor list, so merging straight into it would change a
        // source while it is read. The merge goes to a separate record instead.
        if (!ZUVOsapiHeap_allocateStructure(&cache, struct DDS_XMLQos) ||
            !DDS_XMLQos_initializeQosOnly(cache, tag, child->inherit)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_ss, "create cache of type=", tag);
            // An allocation failure leaves nothing to free. When initialization failed, only the
            // block is released, without finalizing.
            if (cache != nullptr) ZUVOsapiHeap_freeStructure(cache);
            ok = false;
        } else {
            if (DDS_XMLQos_copyQosOnly(cache, child, DDS_BOOLEAN_FALSE) &&
                DDS_XMLQos_getResolvedQos(cache, &ancestors)) {
                // The child is overwritten only here, after the merge has succeeded; a failed
                // merge leaves its parsed values in place.
                ok = DDS_XMLQos_copyQosOnly(child, cache, DDS_BOOLEAN_TRUE) != 0;
            } else {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_RESOLVE_MULTIPLE_INHERITANCE_FAILURE_s, tag);
                ok = false;
            }
            // The contents go first, then the block. This runs for a failed merge as well as for a
            // good one.
            DDS_XMLQos_finalizeQosOnly(cache);
            ZUVOsapiHeap_freeStructure(cache);
        }
    }
    // The nodes were made for this walk and are released on success and failure alike.
    DDS_XMLObjectNode_cleanup_list(&ancestors);
    if (!ok) context->error = 1;
    return ok;
}

// A base of the profile given at the current line; false after a log.
bool acceptBase(DDS_XMLQosProfile *self, DDS_XMLObject *base, const char *shownName, ZUVXMLContext *context,
                const char *method) {
    // Used both for listed bases and for the attribute's base, so the two follow the same rules.
    // The caller passes the name to show in the log, since a listed base is better reported as it
    // was written.
    if (!DDS_XMLObject_check_valid_base_tag(base)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_INVALID_BASE_NAME_TYPE_FAILURE_ds, lineOf(context), shownName);
        context->error = 1;
        return false;
    }
    // This test catches a profile that names itself directly. A longer cycle is found by the chain
    // when a walk comes back to an object it is inside.
    if (DDS_XMLQosProfile_is_inheritance_loop(&self->object, base)) {
        reportLoop(lineOf(context), &self->object, base, method);
        context->error = 1;
        return false;
    }
    return true;
}

// A walk from the profile goes over its own bases, or over those of the
// element it chooses for the tag (the element itself included).
InheritanceReach profileReach(DDS_XMLQosProfile *self) {
    // Two bases with depth 1, weight 1 and depth 2, weight 3 give depth 2 and weight 4 together.
    // Adding the profile itself makes 3 and 5.
    const InheritanceReach own = reachOver(&self->base_nodes);
    InheritanceReach reach{own.depth + 1, own.weight + 1};
    for (DDS_XMLObject *c = self->object.firstChild; c != nullptr; c = c->nextSibling) {
        if (!isQosObject(c)) continue;
        const InheritanceReach element = reachOf(c);
        // Depth and weight are raised separately and may come from different elements, so the
        // result is an upper bound for any tag. Starting from 3 and 5, an element with depth 4 and
        // weight 4 gives 4 and 5.
        reach.depth = std::max(reach.depth, element.depth);
        reach.weight = std::max(reach.weight, element.weight);
    }
    return reach;
}

// The order matters: the attribute's base must be in the list before the reach is computed and
// before the children are resolved, because both read base_nodes. Any failure stops the rest and
// leaves the context in error.
void endProfile(DDS_XMLQosProfile *self, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQosProfile_on_end_tag";
    if (DDS_XMLObject *base = ZUVXMLObject_getBase(&self->object)) {
        const char *fqn = ZUVXMLObject_getFullyQualifiedName(base);
        if (!acceptBase(self, base, fqn != nullptr ? fqn : "", context, METHOD)) return;
        // Put at the front, so that walks visit it before the listed bases, which were appended
        // earlier while the profile was still open. DDS_XMLQosProfile_save also relies on it being
        // the first node.
        if (!appendNode(&self->base_nodes, base, 1, true)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss,
                             "create entry for profile with name=", fqn != nullptr ? fqn : "");
            context->error = 1;
            return;
        }
        // Kept in step with the list; each place that adds a node raises it, and finalize resets
        // it with the list.
        ++self->base_node_count;
    }
    // Checked before any child is resolved, so a profile beyond the limits is refused without
    // paying for its walks.
    if (!recordReach(&self->object, profileReach(self), context, METHOD)) return;
    // Without bases there is nothing to merge, and the children stay as they were read.
    if (REDAInlineList_getSize(&self->base_nodes) == 0) return;
    for (DDS_XMLObject *c = self->object.firstChild; c != nullptr; c = c->nextSibling) {
        // An element with bases of its own takes those in place of the profile's, as
        // populateProfileAncestors does, so the profile's bases must not be merged into it here.
        if (!isQosObject(c) || REDAInlineList_getSize(&qosOf(c)->base_nodes) != 0) continue;
        // The first failure ends the loop. Children before it are already resolved, those after it
        // are not, and the error flag tells the parse so.
        if (!resolveChild(self, qosOf(c), context, METHOD)) return;
    }
}

// Adds one listed base when its element closes. The base has to exist by then, so a profile can
// name only what was read before it.
void addProfileBase(DDS_XMLQosProfile *self, const char *name, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQosProfile_on_end_tag";
    DDS_XMLObject *base = ZUVXMLObject_lookUp(&self->object, name);
    // A second search starts from the parent, so that a name not found from the profile can still
    // be found from the library around it.
    if (base == nullptr && self->object.parent != nullptr) base = ZUVXMLObject_lookUp(self->object.parent, name);
    if (base == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_BASE_NAME_NOT_FOUND_FAILURE_ds, lineOf(context), name);
        context->error = 1;
        return;
    }
    if (!acceptBase(self, base, name, context, METHOD)) return;
    // Appended at the back, which keeps the order of the document. That order decides the order of
    // ancestors in later walks.
    if (!appendNode(&self->base_nodes, base, 1)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create entry for profile with name=", name);
        context->error = 1;
        return;
    }
    ++self->base_node_count;
}

// May give null, since the class need not carry a parser. createArtificial and checkedProfile test
// for that, and code that dereferences the result must run after such a test.
DDS_XMLParser *parserOf(DDS_XMLQosProfile *self) {
    return static_cast<DDS_XMLParser *>(
        ZUVXMLExtensionClass_getUserData(ZUVXMLObject_getExtensionClass(&self->object)));
}

// A profile of that name read into the library by the same document
// already: a second one would hide the first from lookups and list the
// name twice.  A later document may redefine a profile: sources are read
// in order, the later one meant to win.
bool isDuplicateProfile(DDS_XMLObject *library, const char *name, DDS_UnsignedLong parseSerial, ZUVXMLContext *context,
                        const char *method) {
    // Without a name or a library there is nothing to compare with, so an unnamed profile is never
    // a duplicate.
    if (library == nullptr || name == nullptr) return false;
    DDS_XMLObject *other = ZUVXMLObject_lookUpChild(library, name);
    // The serial marks the parse that made a profile. The same name with another serial is a
    // redefinition by a later document and is let through, as is an object of another type.
    if (other == nullptr || !isProfileObject(other) || profileOf(other)->parse_serial != parseSerial) return false;
    const char *libraryName = ZUVXMLObject_getName(library);
    const std::string message = std::string("duplicate profile '") + name + "' in library '" +
                                (libraryName != nullptr ? libraryName : "") + "'";
    parseFailure(context, method, message.c_str());
    return true;
}

// Makes the element that holds the QoS of kind inherited for the topic.
DDS_XMLQos *createArtificial(DDS_XMLQosProfile *self, DDS_XMLQosKind kind, const char *topic,
                             REDAInlineList *ancestors) {
    static const char *const METHOD = "DDS_XMLQosProfile_get_generic_dds_qos_filtered";
    const char *tag = DDS_XML_QOS_KIND_NAMES[kind];
    DDS_XMLParser *parser = parserOf(self);
    if (parser == nullptr) return nullptr;
    // Raised before the name is made, so that each artificial element of a parser gets its own
    // number. Each failure path below lowers it again, which a new early return must do as well.
    ++parser->artificialQosCount;
    char name[256];
    if (ZUVOsapiUtility_snprintf(name, sizeof name - 1, "%s%p_%d", DDS_XML_ARTIFICIAL_OBJECT_NAME_PREFIX,
                                 static_cast<void *>(parser), parser->artificialQosCount) < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "Artificial object name");
        --parser->artificialQosCount;
        return nullptr;
    }
    // Name and value pairs ended by a null. Without a topic the third entry is null and ends the
    // list early, so the element gets a name but no filter.
    const char *attr[] = {"name", name, topic != nullptr ? "topic_filter" : nullptr, topic, nullptr};
    DDS_XMLExtensionClass *cls = ZUVXMLParser_findExtensionClass(&parser->base, tag);
    // Goes through the ordinary constructor of QoS elements, so the artificial element is built
    // like a parsed one. A missing class and a failed construction end in the same branch.
    DDS_XMLObject *object = cls != nullptr ? DDS_XMLQos_new(cls, &self->object, attr, &parser->context) : nullptr;
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLQos)));
        --parser->artificialQosCount;
        return nullptr;
    }
    DDS_XMLQos *element = qosOf(object);
    element->inherit = 1;
    if (!DDS_XMLQos_getResolvedQos(element, ancestors)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_RESOLVE_MULTIPLE_INHERITANCE_FAILURE_s, tag);
        --parser->artificialQosCount;
        // Until it is added to the profile, the object has no parent that would release it, so it
        // is deleted here.
        DDS_XMLQos_delete(object);
        return nullptr;
    }
    // Adding it makes the element a cache entry: lookupQos finds it on the next call with the same
    // topic and does not merge again. A lookup can therefore change the profile's children and
    // must not be treated as read only.
    if (!ZUVXMLObject_addChild(&self->object, object)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_ADD_CHILD_FAILURE_s, tag);
        --parser->artificialQosCount;
        DDS_XMLQos_delete(object);
        return nullptr;
    }
    return element;
}

// Tries in order a cached or exact child, then a more general child, then the bases. Children that
// were read from the document need no merge here, because the end of the profile already put the
// inherited values into them.
DDS_XMLQos *lookupQos(DDS_XMLQosProfile *self, DDS_XMLQosKind kind, DDS_Boolean *usedDefault, const char *topic,
                      Chain &chain) {
    static const char *const METHOD = "DDS_XMLQosProfile_get_generic_dds_qos_filtered";
    // The two helpers keep the result and the flag together, so that an exit through them cannot
    // forget the flag. The caller may pass null when it does not want it.
    auto none = [usedDefault]() -> DDS_XMLQos * {
        if (usedDefault != nullptr) *usedDefault = DDS_BOOLEAN_TRUE;
        return nullptr;
    };
    auto found = [usedDefault](DDS_XMLQos *qos) {
        if (usedDefault != nullptr) *usedDefault = DDS_BOOLEAN_FALSE;
        return qos;
    };
    // The chain is carried through the recursion over base profiles below, so a cycle of base
    // attributes ends as not found instead of running on.
    if (!enterChain(chain, &self->object, &self->object)) return none();
    DDS_XMLQos *remembered = nullptr;
    for (DDS_XMLObject *c = self->object.firstChild; c != nullptr; c = c->nextSibling) {
        if (!isQosObject(c) || qosOf(c)->kind != kind) continue;
        const char *filter = qosOf(c)->topic_filter;
        if (DDS_XMLObject_isArtificiallyCreated(c)) {
            // An artificial element was made for one topic, so its filter is compared as plain
            // text. Used as a pattern, it could answer for topics whose own result differs.
            if (REDAString_compare(filter, topic) == 0) return found(qosOf(c));
            continue;
        }
        if (topic != nullptr) {
            // The first child whose filter fits ends the search, so the order of elements in the
            // document decides between overlapping filters.
            if (filter != nullptr && REDAString_fnmatch(filter, topic, 0) == 0) return found(qosOf(c));
            // Kept while the scan goes on, since a later child may have a filter that fits.
            if (filter == nullptr && remembered == nullptr) remembered = qosOf(c);
        } else {
            if (filter == nullptr) return found(qosOf(c));
            if (std::strcmp(filter, "*") == 0 && remembered == nullptr) remembered = qosOf(c);
        }
    }
    // A general child of this profile comes before anything from the bases; its values already
    // include what the profile inherits.
    if (remembered != nullptr) return found(remembered);
    if (REDAInlineList_getSize(&self->base_nodes) == 0) {
        // The end of the profile moves the attribute's base into the list, so a base with an empty
        // list belongs to a profile for which that step has not been done. The base is then
        // followed directly.
        DDS_XMLObject *base = ZUVXMLObject_getBase(&self->object);
        if (base != nullptr && isProfileObject(base))
            return lookupQos(profileOf(base), kind, usedDefault, topic, chain);
        if (base != nullptr && isQosObject(base) && qosOf(base)->kind == kind) return qosOf(base);
        return none();
    }
    const char *tag = DDS_XML_QOS_KIND_NAMES[kind];
    REDAInlineList ancestors = REDA_INLINE_LIST_INITIALIZER;
    // A second chain is needed because the first already contains this profile; entering it again
    // there would be reported as a loop.
    Chain walk;
    // Topic elements do not stand in for endpoints in this walk, unlike in resolveChild, which
    // passes true for the same argument.
    if (!populateProfileAncestors(self, &ancestors, tag, topic, false, 1, walk)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s, tag);
        DDS_XMLObjectNode_cleanup_list(&ancestors);
        return none();
    }
    DDS_XMLQos *artificial = nullptr;
    // An empty list means that no base has an element of the kind. No artificial element is made
    // then, and the caller uses the default.
    if (REDAInlineList_getSize(&ancestors) > 0) artificial = createArtificial(self, kind, topic, &ancestors);
    DDS_XMLObjectNode_cleanup_list(&ancestors);
    // A failed creation is reported like an absent QoS, so callers then get the parser's default
    // and a log entry.
    return artificial != nullptr ? found(artificial) : none();
}

// The parser is required as well as the type, because the fallback of the getters is read from it.
// Once this has passed, the getters can dereference parserOf without a further test.
DDS_XMLQosProfile *checkedProfile(DDS_XMLQosProfile *self, DDS_Boolean *usedDefault, const char *method) {
    if (self == nullptr || !isProfileObject(&self->object) || parserOf(self) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        if (usedDefault != nullptr) *usedDefault = DDS_BOOLEAN_TRUE;
        return nullptr;
    }
    return self;
}

// The accessors: the element's record, or the parser's default.
template <class Q>
Q *profileQos(DDS_XMLQosProfile *self, DDS_XMLQosKind kind, DDS_Boolean *usedDefault, const char *topic,
              Q *(*accessor)(DDS_XMLObject *), Q DDS_XMLParser::*fallback, const char *method) {
    // Null is returned only for a bad profile or by the accessor itself. When no element is found,
    // the result is the address of the parser's own record, not a copy, so a caller that changes
    // it changes the default for others.
    if (checkedProfile(self, usedDefault, method) == nullptr) return nullptr;
    DDS_XMLQos *qos = DDS_XMLQosProfile_get_generic_dds_qos_filtered(self, kind, usedDefault, topic);
    return qos != nullptr ? accessor(&qos->object) : &(parserOf(self)->*fallback);
}

// Both attribute values are escaped, so quotes and similar characters in a name survive a reload.
// A missing name or base leaves its attribute out altogether.
void writeOpenTag(const char *tag, const DDS_XMLObject *object, const char *baseName, ZUVXMLSaveContext *dst) {
    std::string attributes;
    if (const char *name = ZUVXMLObject_getName(object)) {
        attributes = " name=\"" + qolv::qos::escapedAttribute(name) + "\"";
    }
    if (baseName != nullptr) attributes += " base_name=\"" + qolv::qos::escapedAttribute(baseName) + "\"";
    ZUVXMLSaveContext_indent(dst);
    // The text is passed as an argument and not as the format, so a percent sign in a name is
    // written as it stands.
    ZUVXMLSaveContext_freeform(dst, "<%s%s>\n", tag, attributes.c_str());
}

// Takes no state from the opening call; the caller must pass the same tag and the same depth for
// the pair to match.
void writeCloseTag(const char *tag, ZUVXMLSaveContext *dst) {
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", tag);
}

}  // namespace

namespace qolv::xml {

bool populateProfileAncestors(DDS_XMLQosProfile *self, REDAInlineList *ancestors, const char *tag, const char *topic,
                              bool useTopicQos, DDS_Long inherit, Chain &chain) {
    static const char *const METHOD = "DDS_XMLQosProfile_populate_ancestors";
    // Enters the profile for the time of this call. The chain holds the path from the start, not
    // all that was visited, so a base reached on two separate paths is no loop and contributes
    // twice.
    if (!enterChain(chain, &self->object, &self->object)) return false;
    DDS_XMLQos *element = chooseElement(self, tag, topic, useTopicQos);
    // The bases of the chosen element replace those of the profile; the two lists are never
    // combined. An element without bases, or no element at all, falls back on the profile's list.
    REDAInlineList *bases = element != nullptr && REDAInlineList_getSize(&element->base_nodes) > 0
                                ? &element->base_nodes
                                : &self->base_nodes;
    // Turning inheritance off is passed down: once the caller's value or the chosen element's own
    // is 0, everything below gets 0. A profile without a matching element passes the caller's
    // value on.
    const DDS_Long handedOn = (element == nullptr || element->inherit != 0) && inherit != 0 ? 1 : 0;
    bool ok = true;
    for (REDAInlineListNode *n = REDAInlineList_getFirst(bases); ok && n != nullptr; n = n->next) {
        DDS_XMLObject *base = reinterpret_cast<DDS_XMLObjectNode *>(n)->object;
        if (isProfileObject(base)) {
            // The same tag and topic go down unchanged, so each base makes its own choice among
            // its elements.
            ok = populateProfileAncestors(profileOf(base), ancestors, tag, topic, useTopicQos, handedOn, chain);
        } else if (isQosObject(base) && (DDS_XMLObject_is_matching_tag(ZUVXMLObject_getTagName(base), tag) ||
                                         (hasTag(base, "topic_qos") && isEndpointTag(tag)))) {
            // A single QoS element as base counts only when it has the wanted tag, or is a
            // topic_qos while an endpoint is wanted. Other bases are passed over without an error.
            ok = populateQosAncestors(qosOf(base), ancestors, tag, topic, useTopicQos, handedOn, chain);
        }
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s, tag);
    }
    // Done before the failure is returned, so the chain is balanced on both ways out of the loop.
    chain.pop_back();
    if (!ok) return false;
    // Appended after the bases, which puts the farthest ancestors first. With bases A and B, each
    // holding a matching element, the list for profile C is A, B, C, and resolveChild depends on
    // the own element being last. The node carries the caller's inherit value, not the one handed
    // to the bases.
    if (element != nullptr && !appendNode(ancestors, &element->object, inherit)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_ss, "create an ancestor entry for tag=", tag);
        return false;
    }
    return true;
}

}  // namespace qolv::xml

extern "C" {

// ---- qos_library -------------------------------------------------------------------

DDS_Boolean DDS_XMLQosLibrary_is_builtin_libraryI(const char *name) {
    // An exact comparison, case included, so a user library whose name differs only in case is not
    // taken for a built-in one. Null is simply no match.
    return name != nullptr && (std::strcmp(name, DDS_XML_BUILTIN_QOS_LIBRARY) == 0 ||
                               std::strcmp(name, DDS_XML_BUILTIN_QOS_LIBRARY_EXP) == 0 ||
                               std::strcmp(name, DDS_XML_BUILTIN_QOS_SNIPPET_LIBRARY) == 0)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The caller must pass memory that is zeroed or already initialized, because the state is read
// before anything is written.
DDS_Boolean DDS_XMLQosLibrary_initialize(DDS_XMLQosLibrary *self, DDS_XMLExtensionClass *extension_class,
                                         DDS_XMLObject *parent, const char *name) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQosLibrary_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // A second call succeeds and changes nothing; clearing the object here would lose its children
    // and name.
    if (ZUVXMLObject_isInitialized(&self->object)) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    return DDS_XMLObject_initialize(&self->object, extension_class, parent, name, nullptr);
}

DDS_XMLObject *DDS_XMLQosLibrary_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                     ZUVXMLContext *) {
    static const char *const METHOD = "DDS_XMLQosLibrary_new";
    DDS_XMLQosLibrary *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLQosLibrary)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLQosLibrary)));
        return nullptr;
    }
    // Needed before the initialize call, which inspects the object; uninitialized memory could
    // look like a finished object and skip the setup.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    const char *name = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "name") : nullptr;
    if (!DDS_XMLQosLibrary_initialize(self, extension_class, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML QosLibrary object");
        // Only the block is released, since the object did not become initialized.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return &self->object;
}

// Skips an object that was never initialized, so delete can be used on one that did not get that
// far.
void DDS_XMLQosLibrary_finalize(DDS_XMLQosLibrary *self) {
    if (self != nullptr && ZUVXMLObject_isInitialized(&self->object)) ZUVXMLObject_finalize(&self->object);
}

void DDS_XMLQosLibrary_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLQosLibrary_finalize(reinterpret_cast<DDS_XMLQosLibrary *>(self));
    // The object is the start of the library structure, so the cast gives back the block that the
    // constructor allocated.
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLQosLibrary *>(self));
}

// Nothing to do: the name was read from the attributes when the object was made.
void DDS_XMLQosLibrary_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLQosLibrary_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

void DDS_XMLQosLibrary_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // An error from an earlier object stops all further output, so nothing is appended after the
    // failed part.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->doNotSave != 0) return;
    // Built-in libraries do not come from the user's document, so they are left out of what is
    // saved, with their children.
    if (DDS_XMLQosLibrary_is_builtin_libraryI(ZUVXMLObject_getName(self))) return;
    writeOpenTag("qos_library", self, nullptr, dst);
    DDS_XMLObject_save_children(self, dst);
    writeCloseTag("qos_library", dst);
}

// ---- qos_profile ---------------------------------------------------------------------

DDS_Boolean DDS_XMLQosProfile_is_profile_object(const DDS_XMLObject *object) {
    return isProfileObject(object) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Sets up an empty base list; the base given by name is kept by the object and enters that list
// only at the end tag.
DDS_Boolean DDS_XMLQosProfile_initialize(DDS_XMLQosProfile *self, DDS_XMLExtensionClass *extension_class,
                                         DDS_XMLObject *parent, const char *name, const char *base_name,
                                         DDS_Boolean is_default_qos,
                                         DDS_Boolean is_default_participant_factory_profile) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_XMLQosProfile_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    if (ZUVXMLObject_isInitialized(&self->object)) return DDS_BOOLEAN_TRUE;
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->object, extension_class, parent, name, base_name)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Has to follow the clearing of the structure, which would undo the list's setup.
    REDAInlineList_init(&self->base_nodes);
    self->base_node_count = 0;
    // Each profile with a flag overwrites the pointer, so the last one read is the default. In a
    // tree without a dds root the flags have no effect.
    if (DDS_XMLDds *root = ddsRootOf(&self->object)) {
        if (is_default_qos) root->defaultQosProfile = &self->object;
        if (is_default_participant_factory_profile) root->defaultParticipantFactoryProfile = &self->object;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_XMLObject *DDS_XMLQosProfile_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                     ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQosProfile_new";
    DDS_Boolean isDefault = DDS_BOOLEAN_FALSE;
    DDS_Boolean isDefaultFactory = DDS_BOOLEAN_FALSE;
    // The attributes and the duplicate test come before the allocation, so that these refusals
    // have nothing to release.
    if (!booleanAttribute(attr, "is_default_qos", isDefault, context, METHOD) ||
        !booleanAttribute(attr, "is_default_participant_factory_profile", isDefaultFactory, context, METHOD)) {
        return nullptr;
    }
    const char *name = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "name") : nullptr;
    // Taken from the class, as the object that parserOf needs does not exist yet. Without a parser
    // the serial is 0.
    auto *parser = static_cast<DDS_XMLParser *>(ZUVXMLExtensionClass_getUserData(extension_class));
    const DDS_UnsignedLong parseSerial = parser != nullptr ? parser->parse_serial : 0;
    if (isDuplicateProfile(parent, name, parseSerial, context, METHOD)) return nullptr;
    DDS_XMLQosProfile *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLQosProfile)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLQosProfile)));
        return nullptr;
    }
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    const char *baseName = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "base_name") : nullptr;
    if (!DDS_XMLQosProfile_initialize(self, extension_class, parent, name, baseName, isDefault, isDefaultFactory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML QosProfile object");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // Set after initialize, which clears the whole structure and would wipe an earlier value.
    // Later constructions compare it to find duplicates.
    self->parse_serial = parseSerial;
    return &self->object;
}

void DDS_XMLQosProfile_finalize(DDS_XMLQosProfile *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->object)) return;
    // The list is emptied while the object is still initialized. The test above makes the call
    // harmless for a profile that never got its list set up.
    DDS_XMLObjectNode_cleanup_list(&self->base_nodes);
    self->base_node_count = 0;
    ZUVXMLObject_finalize(&self->object);
}

void DDS_XMLQosProfile_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLQosProfile_finalize(profileOf(self));
    ZUVOsapiHeap_freeStructure(profileOf(self));
}

// The attributes were already handled by the constructor, and nested elements matter only when
// they close.
void DDS_XMLQosProfile_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

// Receives the end of elements inside the profile and of the profile itself. An element tag adds a
// listed base and the own tag finishes the profile; the rest, such as the closing base_name around
// the list, is ignored.
void DDS_XMLQosProfile_on_end_tag(DDS_XMLObject *object, const char *tag, const char *text, ZUVXMLContext *context) {
    if (object == nullptr || tag == nullptr || context == nullptr) return;
    DDS_XMLQosProfile *self = profileOf(object);
    if (REDAString_iCompare(tag, "element") == 0) {
        addProfileBase(self, text != nullptr ? text : "", context);
    } else if (REDAString_iCompare(tag, ZUVXMLObject_getTagName(object)) == 0) {
        endProfile(self, context);
    }
}

void DDS_XMLQosProfile_save(DDS_XMLObject *object, ZUVXMLSaveContext *dst) {
    if (object == nullptr || dst == nullptr || dst->error != 0 || object->doNotSave != 0) return;
    DDS_XMLQosProfile *self = profileOf(object);
    writeOpenTag("qos_profile", object, DDS_XMLHelper_get_qualified_base_name(object), dst);
    // The listed bases, so that the profile reloads with them; the first
    // node is the attribute's base once the profile has ended.
    REDAInlineListNode *n = REDAInlineList_getFirst(&self->base_nodes);
    // That node's base is already written as an attribute of the opening tag. Writing it again in
    // the list would give the reloaded profile the same base twice.
    if (n != nullptr && ZUVXMLObject_getBase(object) != nullptr &&
        reinterpret_cast<DDS_XMLObjectNode *>(n)->object == ZUVXMLObject_getBase(object)) {
        n = n->next;
    }
    if (n != nullptr) {
        // One level deeper for the list, and put back after it, so that the children and the
        // closing tag keep their indentation.
        ++dst->depth;
        DDS_XMLHelper_save_tag("base_name", DDS_XML_TAG_CONTAINER_OPEN, dst);
        for (; n != nullptr; n = n->next) {
            DDS_XMLObject *base = reinterpret_cast<DDS_XMLObjectNode *>(n)->object;
            const char *fqn = ZUVXMLObject_getFullyQualifiedName(base);
            // Drops the leading separator, so ::Lib::Base is written as Lib::Base.
            if (fqn != nullptr && std::strncmp(fqn, "::", 2) == 0) fqn += 2;
            DDS_XMLHelper_save_string("element", fqn, nullptr, DDS_BOOLEAN_FALSE, dst);
        }
        DDS_XMLHelper_save_tag("base_name", DDS_XML_TAG_CONTAINER_CLOSE, dst);
        --dst->depth;
    }
    DDS_XMLObject_save_children(object, dst);
    writeCloseTag("qos_profile", dst);
}

DDS_Boolean DDS_XMLQosProfile_populate_ancestors(DDS_XMLQosProfile *self, REDAInlineList *ancestors, const char *tag,
                                                 const char *topic, DDS_Boolean use_topic_qos, DDS_Long inherit) {
    if (self == nullptr || ancestors == nullptr || tag == nullptr) return DDS_BOOLEAN_FALSE;
    // Starts a walk of its own. A caller that is already inside one must use the internal form
    // with its chain, or a cycle through both would go unnoticed.
    Chain chain;
    return populateProfileAncestors(self, ancestors, tag, topic, use_topic_qos != 0, inherit, chain)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_XMLQosProfile_is_inheritance_loop(const DDS_XMLObject *a, const DDS_XMLObject *b) {
    // Compares identity only and follows no bases; cycles through other objects are left to
    // enterChain.
    return a == b ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLQos *DDS_XMLQosProfile_get_generic_dds_qos_filtered(DDS_XMLQosProfile *self, DDS_XMLQosKind kind,
                                                           DDS_Boolean *used_default, const char *topic_name) {
    static const char *const METHOD = "DDS_XMLQosProfile_get_generic_dds_qos_filtered";
    // The kind is used as an index into the table of tag names further on, so its range is checked
    // before the lookup starts.
    if (self == nullptr || !isProfileObject(&self->object) || kind < 0 || kind >= DDS_XML_QOS_KIND_COUNT) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr || !isProfileObject(&self->object) ? "self" : "kind");
        if (used_default != nullptr) *used_default = DDS_BOOLEAN_TRUE;
        return nullptr;
    }
    Chain chain;
    return lookupQos(self, kind, used_default, topic_name, chain);
}

// Makes a pair of getters for one kind. The form without a topic passes null, which prefers
// elements without a filter. The accessor and the default must yield the same record type, which
// the compiler checks; that the kind belongs to them it cannot check.
#define QOLV_PROFILE_ACCESSORS(NAME, TYPE, KIND, ACCESSOR, DEFAULT)                                           \
    TYPE *DDS_XMLQosProfile_get_##NAME##_dds_qos(DDS_XMLQosProfile *self, DDS_Boolean *used_default) {        \
        return profileQos<TYPE>(self, KIND, used_default, nullptr, ACCESSOR, &DDS_XMLParser::DEFAULT,         \
                                "DDS_XMLQosProfile_get_" #NAME "_dds_qos");                                   \
    }                                                                                                         \
    TYPE *DDS_XMLQosProfile_get_##NAME##_dds_qos_filtered(DDS_XMLQosProfile *self, DDS_Boolean *used_default, \
                                                          const char *topic_name) {                           \
        return profileQos<TYPE>(self, KIND, used_default, topic_name, ACCESSOR, &DDS_XMLParser::DEFAULT,      \
                                "DDS_XMLQosProfile_get_" #NAME "_dds_qos_filtered");                          \
    }

// The participant factory is not made this way, because its accessor takes a further argument for
// the set flags.
QOLV_PROFILE_ACCESSORS(participant, DDS_DomainParticipantQos, DDS_XML_PARTICIPANT_QOS_KIND,
                       DDS_XMLParticipantQos_get_dds_qos, defaultParticipantQos)
QOLV_PROFILE_ACCESSORS(topic, DDS_TopicQos, DDS_XML_TOPIC_QOS_KIND, DDS_XMLTopicQos_get_dds_qos, defaultTopicQos)
QOLV_PROFILE_ACCESSORS(publisher, DDS_PublisherQos, DDS_XML_PUBLISHER_QOS_KIND, DDS_XMLPublisherQos_get_dds_qos,
                       defaultPublisherQos)
QOLV_PROFILE_ACCESSORS(subscriber, DDS_SubscriberQos, DDS_XML_SUBSCRIBER_QOS_KIND, DDS_XMLSubscriberQos_get_dds_qos,
                       defaultSubscriberQos)
QOLV_PROFILE_ACCESSORS(datawriter, DDS_DataWriterQos, DDS_XML_DATAWRITER_QOS_KIND, DDS_XMLDataWriterQos_get_dds_qos,
                       defaultDataWriterQos)
QOLV_PROFILE_ACCESSORS(datareader, DDS_DataReaderQos, DDS_XML_DATAREADER_QOS_KIND, DDS_XMLDataReaderQos_get_dds_qos,
                       defaultDataReaderQos)

#undef QOLV_PROFILE_ACCESSORS

DDS_DomainParticipantFactoryQos *DDS_XMLQosProfile_get_participant_factory_dds_qos_filtered(
    DDS_XMLQosProfile *self, DDS_XMLParticipantFactoryQosSetFlags *flags, DDS_Boolean *used_default,
    const char *topic_name) {
    static const char *const METHOD = "DDS_XMLQosProfile_get_participant_factory_dds_qos_filtered";
    // Must come first: the fallback below dereferences the parser without testing it.
    if (checkedProfile(self, used_default, METHOD) == nullptr) return nullptr;
    DDS_XMLQos *qos = DDS_XMLQosProfile_get_generic_dds_qos_filtered(self, DDS_XML_PARTICIPANT_FACTORY_QOS_KIND,
                                                                     used_default, topic_name);
    // The flags are handed only to the accessor, so with the default they stay as the caller set
    // them; used_default tells the two cases apart.
    if (qos == nullptr) return &parserOf(self)->defaultParticipantFactoryQos;
    return DDS_XMLParticipantFactoryQos_get_dds_qos(&qos->object, flags);
}

DDS_DomainParticipantFactoryQos *DDS_XMLQosProfile_get_participant_factory_dds_qos(
    DDS_XMLQosProfile *self, DDS_XMLParticipantFactoryQosSetFlags *flags, DDS_Boolean *used_default) {
    return DDS_XMLQosProfile_get_participant_factory_dds_qos_filtered(self, flags, used_default, nullptr);
}

}  // extern "C"
