// Registering the built-in types: the property that switches automatic
// registration off, and the refusals that need no participant.
#include "dds_c/dds_c_builtin_type_registration.h"
#include "test_support.h"

namespace {

// Registration is on unless a value plainly says no. "off" and the empty string are not among the
// words that switch it off, so they leave it on, just like an absent property. A null policy also
// counts as on.
TEST(BuiltinTypeRegistration, AutoRegisterPropertyValues) {
    struct Case {
        const char *value;  // null: the property is absent
        bool enabled;
    } cases[] = {{nullptr, true}, {"FALSE", false}, {"false", false}, {"No", false}, {"0", false},
                 {"off", true},   {"1", true},      {"true", true},   {"", true}};
    for (const Case &c : cases) {
        DDS_PropertyQosPolicy policy;
        DDS_PropertyQosPolicy_initialize(&policy);
        if (c.value != nullptr) {
            ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&policy, DDS_BUILTIN_TYPE_AUTO_REGISTER_PROPERTY,
                                                               c.value, DDS_BOOLEAN_FALSE),
                      DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_BuiltinTypes_auto_register_enabledI(&policy) != 0, c.enabled) << (c.value ? c.value : "absent");
        DDS_PropertyQosPolicy_finalize(&policy);
    }
    EXPECT_TRUE(DDS_BuiltinTypes_auto_register_enabledI(nullptr));
}

// All four calls return an error and write nothing to the log, so a caller who wants a message has
// to log one. The heap check covers the failing paths too.
TEST(BuiltinTypeRegistration, NullParticipantIsAnErrorWithoutMessage) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_KeyedOctetsTypeSupport_register_type(nullptr, "DDS::KeyedOctets"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_StringTypeSupport_register_type(nullptr, "DDS::String"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_OctetsTypeSupport_unregister_type(nullptr, "DDS::Octets"), DDS_RETCODE_ERROR);
    // This call registers the whole set of types and has to refuse before it tries the first of
    // them.
    EXPECT_EQ(DDS_BuiltinTypes_register_typesI(nullptr), DDS_RETCODE_ERROR);
    EXPECT_EQ(log.size(), 0u);
}

}  // namespace
