// A participant QoS record that cleans up after itself, and its text.
#ifndef QOLV_TESTS_PARTICIPANT_QOS_FIXTURE_H
#define QOLV_TESTS_PARTICIPANT_QOS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../qos/qos_test_support.h"
#include "dds_c/dds_c.h"

namespace pqostest {

struct ParticipantQos {
    DDS_DomainParticipantQos q;
    // The defaults (system properties included) unless asked for the
    // initial record.
    explicit ParticipantQos(bool defaults = true) {
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&q), DDS_RETCODE_OK);
        if (defaults) {
            EXPECT_EQ(DDS_DomainParticipantQos_get_defaultI(&q), DDS_RETCODE_OK);
        }
    }
    ~ParticipantQos() { EXPECT_EQ(DDS_DomainParticipantQos_finalize(&q), DDS_RETCODE_OK); }
    ParticipantQos(const ParticipantQos &) = delete;
    ParticipantQos &operator=(const ParticipantQos &) = delete;

    void addProperty(const char *name, const char *value, bool propagate = false) {
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&q.property, name, value,
                                                              propagate ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
    }
    const char *property(const char *name) const {
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&q.property, name);
        return p != nullptr ? p->value : nullptr;
    }
};

// The members that differ from the initial record.
inline std::string toString(const DDS_DomainParticipantQos &q) {
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DomainParticipantQos_to_string(&q, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> text(size);
    EXPECT_EQ(DDS_DomainParticipantQos_to_string(&q, text.data(), &size), DDS_RETCODE_OK);
    return text.data();
}

// Replaces the sequence's strings.
inline void setStrings(DDS_StringSeq *seq, std::initializer_list<const char *> values) {
    ASSERT_TRUE(
        DDS_StringSeq_ensure_length(seq, static_cast<DDS_Long>(values.size()), static_cast<DDS_Long>(values.size())));
    DDS_Long i = 0;
    for (const char *v : values) {
        char **slot = DDS_StringSeq_get_reference(seq, i++);
        DDS_String_free(*slot);
        *slot = DDS_String_dup(v);
    }
}

// The QoS policy tests' text search: files that use both sets of helpers
// see one function.
using qostest::has;

// What is logged of a property whose value is not understood.
inline std::string invalidPropertyMessage(const char *name) {
    std::string message = "Invalid property \"";
    message.append(name).append("\" value.");
    return message;
}

// Core records start filled with a marker, so that what a conversion must
// not write is seen untouched.
template <class T>
T marked() {
    T t;
    std::memset(static_cast<void *>(&t), 0x5a, sizeof t);
    return t;
}

}  // namespace pqostest

#endif
