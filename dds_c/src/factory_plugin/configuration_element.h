// The configuration element a create-from-configuration operation names:
// the factory's documents are loaded if need be, and the element is found
// by its qualified name under the factory lock, with the factory's XML
// plug-in that creates from it.
#ifndef DDS_C_FACTORY_PLUGIN_CONFIGURATION_ELEMENT_H
#define DDS_C_FACTORY_PLUGIN_CONFIGURATION_ELEMENT_H

#include "dds_c/dds_c_domain_factory.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "xml/xml_object.h"

namespace qolv::factory_plugin {

// What the element must be, and the word for it in the refusal.
struct ElementKind {
    DDS_Boolean (*is)(const DDS_XMLObject *object);
    const char *what;  // "publisher", "data writer" ...
};

// The element of that name and kind with the plug-in, or null after a
// message: the documents cannot be loaded, none are, no element has the
// name, or it is of another kind.
DDS_XMLObject *findConfigurationElement(DDS_DomainParticipantFactory *factory, const char *name,
                                        const ElementKind &kind, unsigned int submodule, const char *method,
                                        DDS_FactoryXmlPlugin **plugin);

}  // namespace qolv::factory_plugin

#endif
