// Names of entities created from configuration: the composed names of an
// element of multiplicity M, participant names made unique within the
// factory, and the decimal memory properties.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "factory_plugin/factory_xml_plugin_create.h"
#include "runtime/log_private.h"

// Composes the entity names and the size text used when entities are created from configuration,
// and checks how many entities an element may ask for. One helper builds the names for both uses,
// so index 0 keeps the bare name and later indexes get "#1", "#2" and so on, in the sequence of a
// multiplied element as in the search for a free participant name. The two count checks only log
// and return false, so they can run before anything is created.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace qolv::factory_plugin {

namespace {

// Room for "#", the decimal digits of any index and a sign.
constexpr size_t kSuffixRoom = 11;

// A heap string with room for name and a suffix, holding name, "#" and
// index (name alone for index 0); null when out of memory.
char *nameWithIndex(const char *name, DDS_Long index) {
    // The allocator takes a length without the terminator and reserves one byte more, hence the +
    // 1 in the snprintf bound. The suffix room is there even for index 0, so that
    // composeParticipantName can lengthen the text in place.
    const size_t length = std::strlen(name);
    char *text = DDS_String_alloc(length + kSuffixRoom);
    if (text == nullptr) return nullptr;
    if (index == 0) {
        std::memcpy(text, name, length + 1);
    } else {
        std::snprintf(text, length + kSuffixRoom + 1, "%s#%d", name, static_cast<int>(index));
    }
    return text;
}

}  // namespace

void logStep(const char *method, const char *format, const char *a, const char *b, const char *c) {
    // The method goes in twice: once for the log call itself and once for the "%s" that opens each
    // format. Null texts become empty, since "%s" must not receive null; arguments beyond those
    // the format names are ignored.
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, format, method, a != nullptr ? a : "",
                             b != nullptr ? b : "", c != nullptr ? c : "");
}

bool multiplicityAllowed(const char *method, const char *kind, const char *element, DDS_Long multiplicity) {
    if (multiplicity >= 0 && multiplicity <= kMultiplicityMax) return true;
    DDSLog_exceptionTemplate(
        SUBMODULE, method, ZUV_LOG_ANY_s, "%s:%s \"%s\" has multiplicity %d: a multiplicity is 0 to %d", method, kind,
        element != nullptr ? element : "", static_cast<int>(multiplicity), static_cast<int>(kMultiplicityMax));
    return false;
}

bool multipliedCountAllowed(const char *method, const char *groupKind, const char *group, DDS_Long groupMultiplicity,
                            const char *childKind, const char *child, DDS_Long childMultiplicity) {
    // Widened before multiplying, because 50000 times 50000 is 2500000000 and does not fit 32
    // bits. Only the upper limit is tested, so both factors must already be known to be
    // non-negative.
    const long long count = static_cast<long long>(groupMultiplicity) * childMultiplicity;
    if (count <= kMultiplicityMax) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s,
                             "%s:%s \"%s\" of multiplicity %d holds %s \"%s\" of multiplicity %d: %lld entities "
                             "pass the limit of %d per element",
                             method, groupKind, group != nullptr ? group : "", static_cast<int>(groupMultiplicity),
                             childKind, child != nullptr ? child : "", static_cast<int>(childMultiplicity), count,
                             static_cast<int>(kMultiplicityMax));
    return false;
}

ComposedNames::ComposedNames() { DDS_StringSeq_initialize(&names_); }

ComposedNames::~ComposedNames() { DDS_StringSeq_finalize(&names_); }

DDS_ReturnCode_t ComposedNames::compose(const char *name, DDS_Long count, const Texts &texts, const char *method) {
    // A negative count is treated as 0 and gives an empty sequence with an OK result.
    const DDS_Long length = count > 0 ? count : 0;
    if (!DDS_StringSeq_ensure_length(&names_, length, length)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, texts.ensure);
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < length; ++i) {
        char **slot = DDS_StringSeq_get_reference(&names_, i);
        *slot = nameWithIndex(name, i);
        if (*slot == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, texts.allocate);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    return DDS_RETCODE_OK;
}

// The text stays the property of the sequence; the caller must not free it or keep it beyond this
// object.
const char *ComposedNames::at(DDS_Long index) const { return DDS_StringSeq_get(&names_, index); }

char *composeParticipantName(DDS_DomainParticipantFactory *factory, const char *name) {
    // The name is tried bare, then with rising indexes written over the same buffer: with "P" and
    // "P#1" taken, the result is "P#2". The caller frees it with DDS_String_free; null means out
    // of memory.
    char *text = nameWithIndex(name, 0);
    for (DDS_Long i = 1; text != nullptr && DDS_DomainParticipantFactory_lookup_participant_by_name(factory, text);
         ++i) {
        std::snprintf(text, std::strlen(name) + kSuffixRoom + 1, "%s#%d", name, static_cast<int>(i));
    }
    return text;
}

bool assertSizeProperty(DDS_PropertyQosPolicy *policy, const char *property, DDS_Long size) {
    // Unlimited leaves the policy untouched and counts as success, so the property is simply
    // absent.
    if (size == DDS_LENGTH_UNLIMITED) return true;
    // Fits the longest 32-bit value, "-2147483648", which is 11 characters and the terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(size));
    return DDS_PropertyQosPolicyHelper_assert_property(policy, property, text, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
}

}  // namespace qolv::factory_plugin
