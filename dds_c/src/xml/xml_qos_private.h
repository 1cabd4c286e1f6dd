// What the QoS element, profile and handler files share inside the XML
// area: logging with the parse line, object tests, the field of the open
// policy, and the recursive walks over bases, which carry the chain of
// objects they are inside so that a cycle is reported instead of
// followed.
#ifndef DDS_C_XML_XML_QOS_PRIVATE_H
#define DDS_C_XML_XML_QOS_PRIVATE_H

#include <cstddef>
#include <vector>

#include "qolvcore/xml.h"
#include "runtime/log_private.h"
#include "xml/xml_dds.h"
#include "xml/xml_qos.h"
#include "xml/xml_qos_profile.h"

namespace qolv::xml {

inline int lineOf(const ZUVXMLContext *context) {
    return context != nullptr ? ZUVXMLContext_getCurrentLineNumber(context) : 0;
}

// A parse failure with the text: with the line when the context carries a
// parser, without it otherwise.  Sets the error flag.
void parseFailure(ZUVXMLContext *context, const char *method, const char *text);
// The same as a warning; the flag is not set.
void unsupportedTag(ZUVXMLContext *context, const char *method, const char *tag);

inline DDS_XMLQos *qosOf(DDS_XMLObject *object) { return reinterpret_cast<DDS_XMLQos *>(object); }
inline DDS_XMLQosProfile *profileOf(DDS_XMLObject *object) { return reinterpret_cast<DDS_XMLQosProfile *>(object); }

bool isQosObject(const DDS_XMLObject *object);
bool isProfileObject(const DDS_XMLObject *object);
bool hasTag(const DDS_XMLObject *object, const char *tag);
// The root "dds" object of the object's tree, or null.
DDS_XMLDds *ddsRootOf(const DDS_XMLObject *object);
// The tag with the aliases read as "reader_qos", "writer_qos" and
// "participant_qos".
const char *shortTag(const char *tag);
// The kind of a QoS tag (the ten tags), or -1.
int kindOfTag(const char *tag);

// Place of the open policy's field, as T.
template <class T>
T *policyField(DDS_XMLQos *self, size_t place) {
    return reinterpret_cast<T *>(reinterpret_cast<char *>(&self->qos) + self->policy_offset + place);
}

// The objects a recursive walk is inside.
using Chain = std::vector<const DDS_XMLObject *>;

// Enters object into the chain; false (logged as an inheritance loop of
// owner through object) when the walk is inside it already, or (logged)
// when the walk is deeper than any document may make it.
bool enterChain(Chain &chain, const DDS_XMLObject *owner, const DDS_XMLObject *object);

// How far a walk from an object reaches: the levels below it and the
// objects it visits, itself included.
struct InheritanceReach {
    DDS_Long depth;
    DDS_Long weight;
};

// The reach of an ended profile or QoS element (1, 1 for anything else).
InheritanceReach reachOf(const DDS_XMLObject *object);
// The reach of a walk over a list of bases: the deepest, and the sum.
InheritanceReach reachOver(const REDAInlineList *bases);
// Records the reach of owner (a profile or QoS element); false (logged
// with the owner's name, error set) when it goes beyond the limits.
bool recordReach(DDS_XMLObject *owner, InheritanceReach reach, ZUVXMLContext *context, const char *method);

// The recursive forms of the ancestor collections.
bool populateQosAncestors(DDS_XMLQos *self, REDAInlineList *ancestors, const char *tag, const char *topic,
                          bool useTopicQos, DDS_Long inherit, Chain &chain);
bool populateProfileAncestors(DDS_XMLQosProfile *self, REDAInlineList *ancestors, const char *tag, const char *topic,
                              bool useTopicQos, DDS_Long inherit, Chain &chain);

// The inheritance-loop message: owner refers to itself through base.
void reportLoop(int line, const DDS_XMLObject *owner, const DDS_XMLObject *base, const char *method);

// Appends a node for object at the back (or front) of list; false after
// a log when memory is exhausted.
bool appendNode(REDAInlineList *list, DDS_XMLObject *object, DDS_Long inherit, bool front = false);

// The end of a QoS element: built-in transport properties, the attribute
// base and the rebuild from the ancestors.
void endQosElement(DDS_XMLQos *self, ZUVXMLContext *context);
// A base named by a base_name/element child of a QoS element.
void addListedBase(DDS_XMLQos *self, const char *name, ZUVXMLContext *context);

}  // namespace qolv::xml

#endif
