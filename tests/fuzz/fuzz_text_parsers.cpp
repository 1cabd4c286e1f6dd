// The text parsers that read what users and configuration files give:
// peer descriptors, property lists and their validation, the compliance
// mask, the print formats' escaping, alias and delimited lists, versions
// and verbosities.
//
// Input: one octet choosing the parser, one octet of parameter, then the
// text (cut at its first zero octet).
#include <cstdlib>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/xml_save.h"
#include "sample_checks.h"

namespace {

using qolvfuzz::Bytes;

// Feeds arbitrary text to a set of library parsers and checks what they accept. The entry point at
// the end of the file takes one octet modulo 7 to choose a helper and hands it the text, in some
// cases with the parameter octet. A refused text is a normal outcome; where a parser accepts,
// several helpers check bounds on the result or read the written form back and compare. The
// helpers release what they create, and the compliance mask helper also puts back process-wide
// state, so that one input does not influence the next.
void peerDescriptor(const std::string &text, int8_t limit) {
    DDS_DiscoveryPeerDescriptor d;
    if (DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, text.c_str(), limit) != DDS_RETCODE_OK) return;
    // strnlen stops at the end of the array, so a locator left without its terminator shows up as
    // too long instead of being read past.
    QOLV_FUZZ_CHECK(strnlen(d.locator, sizeof d.locator) <= DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH);
    if (d.kind == DDS_DISCOVERY_PEER_KIND_RTPS) {
        QOLV_FUZZ_CHECK(d.port >= 0 && d.port < 0xffff);
        // This call rewrites the locator in place, so its length has to be checked a second time
        // afterwards.
        DDS_DiscoveryQosPolicy_appendLocatorPortString(&d);
        QOLV_FUZZ_CHECK(strnlen(d.locator, sizeof d.locator) <= DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH);
        return;
    }
    QOLV_FUZZ_CHECK(d.kind == DDS_DISCOVERY_PEER_KIND_PARTICIPANT_INDEX);
    QOLV_FUZZ_CHECK(0 <= d.min_participant_index && d.min_participant_index <= d.max_participant_index);
    // A limit applies to a descriptor with an index prefix, even an empty one.
    QOLV_FUZZ_CHECK(limit <= 0 || text.find('@') == std::string::npos || d.max_participant_index <= limit);
}

// Lines of "name=value" become a property list, which is then validated,
// looked up, compared for mutability and saved.
void propertyList(const std::string &text, uint8_t parameter) {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    DDS_PropertyQosPolicy_initialize(&policy);
    std::vector<std::string> names;
    size_t at = 0;
    // The comparison is <= so that the text after the last newline counts as a line even when
    // empty: "a=1\n" gives "a=1" and then "". The last line sets end to the text's size, which
    // moves at one past it and ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        size_t eq = line.find('=');
        // Only the first '=' separates, so "a=b=c" is name "a" with value "b=c". Without any '='
        // the whole line is the name and the value is empty.
        std::string name = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        if (DDS_PropertyQosPolicyHelper_add_property(&policy, name.c_str(), value.c_str(), parameter & 1) ==
            DDS_RETCODE_OK) {
            // Refused names stay out of this list, because the loop below requires each recorded
            // name to be found in the policy.
            names.push_back(name);
        }
        at = end + 1;
    }
    static const DDS_Long kinds[] = {DDS_PROPERTY_ENTITY_KIND_PARTICIPANT, DDS_PROPERTY_ENTITY_KIND_DATA_READER,
                                     DDS_PROPERTY_ENTITY_KIND_DATA_WRITER};
    DDS_Long action = 0;
    DDS_PropertyQosPolicy_parse_property_validation_action(&action, &policy);
    // The one parameter octet steers several choices: its lowest bit went to add_property, its
    // remainder by 3 picks the entity kind, and its second bit goes to the version query below.
    // With 5, the flag is 1, the kind is the data writer and the second bit is 0.
    DDS_PropertyQosPolicy_validate_property_names_per_entity(&policy, kinds[parameter % 3],
                                                             DDS_PROPERTY_VALIDATION_ACTION_WARNING);
    DDS_PropertyQosPolicy_is_consistentI(&policy, kinds[parameter % 3], 64, 256);
    for (const std::string &name : names) {
        DDS_Long l = 0;
        DDS_LongLong ll = 0;
        DDS_UnsignedLong ul = 0;
        DDS_Duration_t duration{};
        DDS_Boolean b = DDS_BOOLEAN_FALSE;
        // The typed lookups are run for their parsing alone. Their return codes are ignored, since
        // a value such as "abc" is no number and may rightly be refused.
        DDS_PropertyQosPolicyHelper_lookup_integer_property(&policy, &l, name.c_str());
        DDS_PropertyQosPolicyHelper_lookup_long_long_property(&policy, &ll, name.c_str());
        DDS_PropertyQosPolicyHelper_lookup_unsigned_integer_property(&policy, &ul, name.c_str());
        DDS_PropertyQosPolicyHelper_lookup_duration_property(&policy, &duration, name.c_str());
        DDS_PropertyQosPolicyHelper_lookup_boolean_property(&policy, &b, name.c_str(), DDS_BOOLEAN_FALSE);
        DDS_PropertyQosPolicyHelper_get_property_mutability(name.c_str(), &policy);
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&policy, name.c_str());
        QOLV_FUZZ_CHECK(p != nullptr);
        const char *shown = DDS_PropertyQosPolicy_displayValue(p->name, p->value);
        // A property with a secret name must not be displayed as its own value. The last
        // alternative covers a value that is itself the text "[redacted]", where the two strings
        // are equal without anything being revealed.
        QOLV_FUZZ_CHECK(!DDS_PropertyQosPolicy_isSecretPropertyName(p->name) || std::strcmp(shown, p->value) != 0 ||
                        std::strcmp(shown, "[redacted]") == 0);
    }
    DDS_PropertyQosPolicy empty = DDS_PropertyQosPolicy_INITIALIZER;
    DDS_PropertyQosPolicy_initialize(&empty);
    DDS_PropertyQosPolicy_isMutabilityConsistent(&policy, &empty, DDS_BOOLEAN_TRUE);
    DDS_ProductVersion_t version{};
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(&policy, &version, parameter & 2);
    ZUVXMLSaveContext ctx = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_PropertyQosPolicy_save(&policy, nullptr, &ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    DDS_PropertyQosPolicy_finalize(&empty);
    DDS_PropertyQosPolicy_finalize(&policy);
}

void complianceMask(const std::string &text) {
    // The mask is loaded through the environment, so the variable is set first, and the resulting
    // mask is read before the two calls below undo the change. Leaving either behind would carry
    // this input's setting into later ones.
    setenv(ZUV_XCDR_COMPLIANCE_MASK_ENV, text.c_str(), 1);
    bool loaded = ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask() != 0;
    uint32_t mask = ZUVXCdrInterpreter_getGlobalXtypeComplianceMask();
    unsetenv(ZUV_XCDR_COMPLIANCE_MASK_ENV);
    ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(ZUV_XCDR_COMPLIANCE_MASK_DEFAULT);
    // Plain digits are a decimal number.
    if (!text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos) {
        // Nine digits reach at most 999999999, which fits in 32 bits, so neither side can
        // overflow. Base 10 matters for leading zeros: "010" must load as 10, not as octal 8.
        QOLV_FUZZ_CHECK(loaded && mask == std::strtoul(text.c_str(), nullptr, 10));
    }
}

// Escaped text of each print format: XML and JSON output never carries a
// raw control character, XML never a raw '<'.
void printFormats(const std::string &text, Bytes raw) {
    std::vector<DDS_Wchar> wide;
    // Octet pairs are joined low octet first, so 0x41 0x00 becomes 0x0041. Writing the bound as i
    // + 1 < raw.size drops an odd last octet and avoids the unsigned wrap that raw.size - 1 would
    // have on empty input.
    for (size_t i = 0; i + 1 < raw.size; i += 2) wide.push_back(DDS_Wchar(raw.data[i] | raw.data[i + 1] << 8));
    for (DDS_PrintFormatKind kind :
         {DDS_PRINT_FORMAT_KIND_DEFAULT, DDS_PRINT_FORMAT_KIND_XML, DDS_PRINT_FORMAT_KIND_JSON}) {
        DDS_PrintFormat format;
        if (DDS_PrintFormat_initialize(&format, kind) != DDS_RETCODE_OK) continue;
        ZUVXMLSaveContext ctx = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
        ZUVXMLSaveContext_initializeOwned(&ctx);
        format.printEscapedString(&format, &ctx, text.c_str());
        // The length is passed explicitly because the wide text has no terminator and may hold
        // zero characters; raw, unlike text, is not cut at a zero octet.
        format.printEscapedWString(&format, &ctx, wide.data(), DDS_UnsignedLong(wide.size()));
        for (DDS_Wchar c : wide) format.printEscapedWChar(&format, &ctx, c);
        for (char c : text) format.printEscapedChar(&format, &ctx, c);
        if (kind != DDS_PRINT_FORMAT_KIND_DEFAULT) {
            for (const char *p = ZUVXMLSaveContext_getOutput(&ctx); *p != '\0'; ++p) {
                // Where char is signed, an octet such as 0xC3 would compare as -61 and fail the
                // test, hence the cast.
                QOLV_FUZZ_CHECK(static_cast<unsigned char>(*p) >= 0x20);
                QOLV_FUZZ_CHECK(kind != DDS_PRINT_FORMAT_KIND_XML || *p != '<');
            }
        }
        ZUVXMLSaveContext_finalize(&ctx);
        DDS_PrintFormat_finalize(&format, kind);
    }
}

// A list read, written back and read again gives the same list.
void aliasList(const std::string &text) {
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER, again = DDS_SEQUENCE_INITIALIZER;
    if (DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(&seq, text.c_str()) == DDS_RETCODE_OK) {
        char list[DDS_TRANSPORT_ALIAS_LIST_SIZE + 1] = "";
        if (DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(list, &seq) == DDS_RETCODE_OK) {
            // strnlen returns the full array size when no terminator is found, so this must hold
            // before the list is read back as a string.
            QOLV_FUZZ_CHECK(strnlen(list, sizeof list) < sizeof list);
            QOLV_FUZZ_CHECK(DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(&again, list) == DDS_RETCODE_OK);
            QOLV_FUZZ_CHECK(DDS_StringSeq_equals(&seq, &again));
        }
    }
    DDS_StringSeq_finalize(&seq);
    DDS_StringSeq_finalize(&again);
}

void delimitedList(const std::string &text, char delimiter) {
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER, again = DDS_SEQUENCE_INITIALIZER;
    if (DDS_StringSeq_from_delimited_string(&seq, text.c_str(), delimiter) == DDS_RETCODE_OK) {
        char *joined = nullptr;
        DDS_UnsignedLongLong size = 0;
        if (DDS_StringSeq_to_delimited_string_w_alloc(&seq, &joined, &size, delimiter) == DDS_RETCODE_OK) {
            // The reported size has to leave room for the terminator: a joined text of 3
            // characters needs a size of at least 4.
            QOLV_FUZZ_CHECK(joined != nullptr && std::strlen(joined) < size);
            QOLV_FUZZ_CHECK(DDS_StringSeq_from_delimited_string(&again, joined, delimiter) == DDS_RETCODE_OK);
            QOLV_FUZZ_CHECK(DDS_StringSeq_equals(&seq, &again));
            DDS_String_free(joined);
        }
    }
    DDS_StringSeq_finalize(&seq);
    DDS_StringSeq_finalize(&again);
}

void smallParsers(const std::string &text) {
    DDS_ProductVersion_t version{};
    DDS_ProductVersion_from_string(&version, text.c_str());
    // This variable and removal below are plain output slots that are not read here, so a parser
    // that refuses the text may leave them unset.
    QOLV_Config_SyslogVerbosity verbosity;
    QOLV_Config_SyslogVerbosity_from_string(&verbosity, text.c_str());
    DDS_Boolean b = DDS_BOOLEAN_FALSE;
    DDSPropertyQosPolicy_propertyValueToBoolean(text.c_str(), &b);
    DDS_DataReaderInstanceRemovalKind removal;
    DDS_DataReaderInstanceRemovalKind_parse(&removal, text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = (qolvfuzz::quietLogs(), true);
    (void)quiet;
    // Both leading octets are read unconditionally below. An input of exactly two octets passes
    // and gives the chosen parser an empty text.
    if (size < 2) return 0;
    const uint8_t which = data[0], parameter = data[1];
    Bytes raw{data + 2, size - 2};
    // The input carries no terminator of its own, so the length is bounded by raw.size; the copy
    // into a string then gives the parsers a terminated text.
    std::string text(reinterpret_cast<const char *>(raw.data),
                     strnlen(reinterpret_cast<const char *>(raw.data), raw.size));
    switch (which % 7) {
        // The cast makes limits above 127 negative: 200 becomes -56, for which the helper skips
        // its last check.
        case 0: peerDescriptor(text, int8_t(parameter)); break;
        case 1: propertyList(text, parameter); break;
        case 2: complianceMask(text); break;
        case 3: printFormats(text, raw); break;
        case 4: aliasList(text); break;
        // A zero delimiter could not occur within a terminated string, so a comma stands in for
        // it.
        case 5: delimitedList(text, char(parameter == 0 ? ',' : parameter)); break;
        default: smallParsers(text); break;
    }
    return 0;
}
