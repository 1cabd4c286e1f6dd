// The tag test, the type-element cast and the argument check that several
// element sources of the XML parser use: one definition for all of them.
#ifndef DDS_C_XML_XML_ELEMENT_HELPERS_H
#define DDS_C_XML_XML_ELEMENT_HELPERS_H

#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_object.h"
#include "xml/xml_type_code.h"

namespace qolv::xml {

// The object's tag is tag, ignoring case (an object without a tag has
// none).
inline bool tagIs(const DDS_XMLObject *object, const char *tag) {
    const char *own = ZUVXMLObject_getTagName(object);
    return own != nullptr && REDAString_iCompare(own, tag) == 0;
}

inline DDS_XMLTypeCode *typeCodeOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLTypeCode *>(self); }

// False (and logged as a bad parameter named name) when argument is null.
inline bool checkArgument(const void *argument, const char *method, const char *name) {
    if (argument != nullptr) return true;
    DDSLog_exception(DDS_SUBMODULE_MASK_XML, method, DDS_LOG_BAD_PARAMETER_s, name);
    return false;
}

}  // namespace qolv::xml

#endif
