// What the XML plug-in's creations share: the composed names of an
// element's entities (N, N#1, N#2 ...), the memory properties asserted
// from the configuration's sample-buffer minimum, and the "%s:" messages
// that name the operation first.
#ifndef DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_CREATE_H
#define DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_CREATE_H

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_sequence.h"
#include "factory_plugin/factory_xml_plugin.h"

namespace qolv::factory_plugin {

// Logs format with the operation's name, then the texts (null ones as
// empty texts).
void logStep(const char *method, const char *format, const char *a = "", const char *b = "", const char *c = "");

// The names of the entities of one element, released with the record.
class ComposedNames {
public:
    ComposedNames();
    ~ComposedNames();
    ComposedNames(const ComposedNames &) = delete;
    ComposedNames &operator=(const ComposedNames &) = delete;

    // The texts logged when the sequence cannot be sized or a name not
    // allocated.
    struct Texts {
        const char *ensure;
        const char *allocate;
    };
    // N for index 0, N#i after it.  DDS_RETCODE_ERROR when the sequence
    // cannot be sized, DDS_RETCODE_OUT_OF_RESOURCES when a name cannot be
    // allocated.
    DDS_ReturnCode_t compose(const char *name, DDS_Long count, const Texts &texts, const char *method);
    const char *at(DDS_Long index) const;

private:
    DDS_StringSeq names_;
};

// The most entities one element may stand for: its multiplicity, times its
// publisher's or subscriber's for a writer or reader element inside one.
inline constexpr DDS_Long kMultiplicityMax = 10000;

// Whether an element's multiplicity is one the plug-in creates (0 to
// kMultiplicityMax; 0 creates nothing); a refusal is logged naming the
// element of that kind ("XML DataWriter" ...), the value and the range.
bool multiplicityAllowed(const char *method, const char *kind, const char *element, DDS_Long multiplicity);
// Whether a group element's multiplicity times a child element's stays
// within kMultiplicityMax; a refusal is logged naming both.
bool multipliedCountAllowed(const char *method, const char *groupKind, const char *group, DDS_Long groupMultiplicity,
                            const char *childKind, const char *child, DDS_Long childMultiplicity);

// A heap string N, or the first of N#1, N#2 ... that no participant of the
// factory is named; null when out of memory.
char *composeParticipantName(DDS_DomainParticipantFactory *factory, const char *name);

// Asserts property = size in decimal, not propagated; nothing when size is
// DDS_LENGTH_UNLIMITED (not configured).
bool assertSizeProperty(DDS_PropertyQosPolicy *policy, const char *property, DDS_Long size);

inline constexpr const char *kWriterPoolBufferProperty =
    "dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size";
inline constexpr const char *kReaderPoolBufferProperty =
    "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size";

}  // namespace qolv::factory_plugin

#endif
