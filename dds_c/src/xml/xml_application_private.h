// Steps the application objects share: text copies, tag tests and
// narrowing, integer attributes, the base chain of a domain or
// participant with its lookups and its iteration in inheritance order,
// and the copy of an element's QoS with its fall-backs.
#ifndef DDS_C_XML_XML_APPLICATION_PRIVATE_H
#define DDS_C_XML_XML_APPLICATION_PRIVATE_H

#include <cstring>
#include <vector>

#include "dds_c/dds_c_basic_types.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "xml/xml_object.h"

struct DDS_XMLDataReader;
struct DDS_XMLDds;

namespace qolv::xml::app {

// Replaces *target by a copy of text (null gives null); false when the
// copy failed.
bool copyText(char **target, const char *text);
void freeText(char **target);

// A null self logs a bad parameter ("self").
bool badSelf(const void *self, const char *method);
// The attribute's value, or null (also for null attributes).
const char *attribute(const char **attr, const char *name);

// The object's class tag is exactly tag (a null object has no tag).
bool hasTag(const DDS_XMLObject *object, const char *tag);
const char *nameOf(const DDS_XMLObject *object);

// The object when its tag is tag; else a warning "<method>:Element
// "<name>" is not a XML <kind> object" and null.  A null object is a bad
// parameter ("xml_object").
DDS_XMLObject *narrow(DDS_XMLObject *object, const char *tag, const char *kind, const char *method);

// Logs a warning made of method, ":" and the formatted text.
void warn(const char *method, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A 32-bit integer attribute: a symbolic constant, a decimal or a
// hexadecimal number.  A bad text logs "No valid digit found" (with the
// line under a parse), sets the context's error flag and gives false.
bool parseLong(DDS_Long *value, const char *text, struct ZUVXMLContext *context, const char *method);

// A domain or participant followed by its bases: each object's base while
// it has the same tag, never an object twice.
std::vector<DDS_XMLObject *> baseChain(DDS_XMLObject *self);

// The first child of that name of the objects of the chain (any tag), or
// null.
DDS_XMLObject *findByName(const std::vector<DDS_XMLObject *> &chain, const char *name);
// The first child with the tag along the chain, or null.
DDS_XMLObject *firstWithTag(const std::vector<DDS_XMLObject *> &chain, const char *tag);
// The element after current in the chain's inheritance order for the
// tag, or null.
DDS_XMLObject *nextWithTag(const std::vector<DDS_XMLObject *> &chain, const DDS_XMLObject *current, const char *tag);

// The first child whose tag is one of the two given exactly (the second
// may be null), or null.
DDS_XMLObject *firstChildTagged(const DDS_XMLObject *self, const char *tag, const char *other_tag);

// A zeroed record from the heap under its type name, filled by init (a
// callable taking the record); null after the out-of-heap message, or
// after "init failure: <what>" when init fails.
template <class R, class Init>
R *newRecord(const char *type_name, const char *what, const char *method, Init init) {
    void *memory = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(R), -1, 0, 0, method, ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               type_name)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_XML, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(R)));
        return nullptr;
    }
    R *self = static_cast<R *>(memory);
    std::memset(memory, 0, sizeof(R));
    if (!init(self)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_XML, method, ZUV_LOG_INIT_FAILURE_s, what);
        ZUVOsapiHeap_freeStructure(memory);
        return nullptr;
    }
    return self;
}

// The reader's filter element at its start tag (content_filter or
// filter, any letter case), and the filter's children at their end tag
// (expression, param, element); other tags are left alone.
void startReaderFilter(struct DDS_XMLDataReader *self, const char *tag_name, const char **attr,
                       struct ZUVXMLContext *context);
void endReaderFilterChild(struct DDS_XMLDataReader *self, const char *tag_name, const char *text,
                          struct ZUVXMLContext *context);

// A QoS as an element gives it: copy (with its failure message), else the
// document's default profile's (after a note), else the built-in default.
template <class Q>
struct QosRoad {
    const char *method;
    const char *kind_name;  // "DataWriterQos": names the failures
    Q *(*element_qos)(DDS_XMLObject *);
    Q *(*root_default)(struct DDS_XMLDds *root, const char *topic_name);
    DDS_ReturnCode_t (*copy)(Q *, const Q *);
    DDS_ReturnCode_t (*finalize)(Q *);
    DDS_ReturnCode_t (*initialize)(Q *);
    DDS_ReturnCode_t (*builtin_default)(Q *);
};

template <class Q>
DDS_Boolean copyElementQos(const QosRoad<Q> &road, DDS_XMLObject *self, DDS_XMLObject *qos_element,
                           const char *topic_name, Q *qos);

}  // namespace qolv::xml::app

#include "xml/xml_application_qos.inl"

#endif
