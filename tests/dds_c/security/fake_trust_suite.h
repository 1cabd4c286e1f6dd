// A security plug-in set linked into the test and named by the address of
// its create function: every slot filled unless a test clears it, and a
// count of the calls the participant makes into it.
#ifndef TESTS_DDS_C_SECURITY_FAKE_TRUST_SUITE_H
#define TESTS_DDS_C_SECURITY_FAKE_TRUST_SUITE_H

#include <functional>
#include <map>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_trust_plugins.h"

namespace sectest {

// The property prefix the test participants load the suite under.
inline constexpr const char *kSuitePrefix = "com.zuv.serv.test";

// One of the suite's properties: the prefix, a dot and the name.
inline std::string suiteProperty(const char *name) {
    std::string property = kSuitePrefix;
    property.append(".").append(name);
    return property;
}

// What access control says of one topic; a topic without a rule is open.
struct TopicRule {
    bool readProtected = false;
    bool writeProtected = false;
    bool payload = false;
    bool key = false;
    bool discoveryProtected = false;
    bool mayCreate = true;
    bool mayPublish = true;
    bool maySubscribe = true;
    // The reader's attributes disagree with the topic's on discovery.
    bool readerDisagrees = false;
};

struct FakeTrustSuite {
    static std::map<std::string, TopicRule> rules;
    // Applied to the complete suite before it is handed out.
    static std::function<void(DDS_TrustPluginSuite &)> edit;
    // When set, the create function leaves the suite null.
    static bool refuse;
    // The answer and exception code of both set_properties operations.
    static bool acceptProperties;
    static DDS_Long refusalCode;
    // The operation told to fail (its name), if any.
    static std::string failing;
    // validate_local_identity adjusts the GUID prefix to zeros.
    static bool zeroGuid;
    // The participant attributes access control gives out.
    static bool allowUnauthenticated;
    static bool rtpsProtected;
    // Joining the domain is under access control.
    static bool accessProtected;
    // Calls by operation name.
    static std::map<std::string, int> calls;
    // The properties the create function was given, by name.
    static std::map<std::string, std::string> properties;

    static void reset();
    static int callsTo(const std::string &name) { return calls.count(name) != 0 ? calls.at(name) : 0; }
    static int totalCalls();
    static DDS_Boolean create(DDS_TrustPluginSuite **suite, const DDS_PropertyQosPolicy *properties);
    static std::string createAddress();
};

// A disabled participant of the domain that loads the fake suite, with
// the further properties; null on failure.  It meets only participants of
// this process (a domain tag of the process's own), so that test programs
// running at once never discover each other's participants.
// The QoS may be adjusted further before the participant is created.
DDS_DomainParticipant *createSecureParticipant(DDS_Long domain,
                                               const std::map<std::string, std::string> &properties = {},
                                               const std::function<void(DDS_DomainParticipantQos &)> &adjust = {});
// A participant without security that meets those of createSecureParticipant.
DDS_DomainParticipant *createPlainParticipant(DDS_Long domain);

// A suite with every slot set (the overhead operations to stubs that must
// not be called).
DDS_TrustPluginSuite completeSuite();

}  // namespace sectest

#endif
