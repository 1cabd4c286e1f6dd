// Where the QoS of entities created from configuration come from: the
// configuration when either name is the QoS marker (its text, so a copy
// serves), else the named profile; and the default creation parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c_factory_plugin.h"
#include "dds_c/dds_c_log.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "test_support.h"

namespace {

// Lets local-status notes through the log masks while it lives.
class NotesOn {
public:
    // The member initialiser runs before the body, so saved_ holds the mask as it was before the
    // local bit went in. The destructor can then restore exactly that value, also when the bit was
    // already set.
    NotesOn() : saved_(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL; }
    ~NotesOn() { DDSLog_g_instrumentationMask = saved_; }

private:
    unsigned int saved_;
};

// Being a std::string, it makes comparisons with a char pointer go by text, which the test of the
// defaults relies on.
const std::string kMarker = DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG;

struct SourceCase {
    const char *library;
    const char *profile;
    bool from_configuration;
    const char *note;  // null when none is expected
};

TEST(QosSource, EitherMarkerNameTakesTheConfigurationWithANoteWhenAlone) {
    const std::string copy = kMarker;
    // The copy has the marker's text at another address, so its rows pass only if names are
    // compared by content. A note is expected where just one of the two names is the marker; two
    // markers, two plain names or two nulls stay silent.
    const std::vector<SourceCase> cases = {
        {copy.c_str(), copy.c_str(), true, nullptr},
        {copy.c_str(), "P", true, "domain_entity_qos_library_name indicates to use the QoS specified"},
        {"L", copy.c_str(), true, "domain_qos_profile_name indicates to use the QoS specified"},
        {"L", "P", false, nullptr},
        {nullptr, nullptr, false, nullptr},
    };
    NotesOn notes;
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(std::string(c.library != nullptr ? c.library : "null") + " / " +
                     (c.profile != nullptr ? c.profile : "null"));
        DDS_DomainParticipantConfigParams_t params = DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT;
        // The same pair goes into the domain entity fields and the participant fields, so one row
        // drives both functions. The casts only fit the struct's non-const pointers.
        params.domain_entity_qos_library_name = const_cast<char *>(c.library);
        params.domain_entity_qos_profile_name = const_cast<char *>(c.profile);
        params.participant_qos_library_name = const_cast<char *>(c.library);
        params.participant_qos_profile_name = const_cast<char *>(c.profile);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(&params) != 0, c.from_configuration);
        EXPECT_EQ(DDS_FactoryXmlPlugin_isParticipantQosFromConfigurationRequired(&params) != 0, c.from_configuration);
        // Both functions are called once and each logs one note, hence 2 for a row with a note and
        // 0 otherwise. The capture is made anew in each pass, so counts do not add up across rows.
        EXPECT_EQ(log.size(), c.note != nullptr ? 2u : 0u);
        if (c.note != nullptr) {
            EXPECT_TRUE(log.contains(c.note));
        }
    }
}

TEST(QosSource, TheDefaultParametersTakeEverythingFromTheConfiguration) {
    const DDS_DomainParticipantConfigParams_t &d = DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT;
    EXPECT_EQ(DDS_DOMAIN_ID_USE_XML_CONFIG, -1);
    EXPECT_EQ(d.domain_id, DDS_DOMAIN_ID_USE_XML_CONFIG);
    EXPECT_STREQ(d.participant_name, DDS_ENTITY_NAME_USE_XML_CONFIG);
    for (const char *name : {d.participant_qos_library_name, d.participant_qos_profile_name,
                             d.domain_entity_qos_library_name, d.domain_entity_qos_profile_name}) {
        EXPECT_EQ(name, kMarker);
    }
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(&d));
    EXPECT_EQ(log.size(), 0u);
}

}  // namespace
