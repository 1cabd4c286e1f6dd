// The test's security plug-in set: a complete suite of stubs that count
// their calls, and a create function that records what it was given.
#include "fake_trust_suite.h"

#include <cstdio>
#include <cstring>

namespace sectest {

std::function<void(DDS_TrustPluginSuite &)> FakeTrustSuite::edit;
bool FakeTrustSuite::refuse = false;
bool FakeTrustSuite::acceptProperties = true;
DDS_Long FakeTrustSuite::refusalCode = 0;
std::map<std::string, int> FakeTrustSuite::calls;
std::map<std::string, std::string> FakeTrustSuite::properties;

namespace {

DDS_TrustPluginSuite theSuite;

void count(const char *name) { ++FakeTrustSuite::calls[name]; }

void untypedStub() { count("untyped"); }

DDS_Boolean log(DDS_TrustLoggingPlugin *, DDS_Long, const char *, const char *, DDS_TrustPluginException *) {
    count("log");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean loggingParticipant(DDS_TrustLoggingPlugin *, DDS_DomainParticipantImpl *, DDS_TrustPluginException *) {
    count("logging.set_domain_participant");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean loggingDelete(DDS_TrustLoggingPlugin *) {
    count("logging.delete_function");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean authenticationParticipant(DDS_TrustAuthenticationPlugin *, DDS_DomainParticipantImpl *,
                                      DDS_TrustPluginException *) {
    count("authentication.set_domain_participant");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setProperties(const char *name, DDS_TrustPluginException *ex) {
    count(name);
    if (FakeTrustSuite::acceptProperties) return DDS_BOOLEAN_TRUE;
    ex->code = FakeTrustSuite::refusalCode;
    ex->message = "refused by the test";
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean authenticationProperties(DDS_TrustAuthenticationPlugin *, const DDS_PropertyQosPolicy *,
                                     DDS_TrustPluginException *ex) {
    return setProperties("authentication.set_properties", ex);
}

DDS_Boolean interceptorProperties(DDS_TrustInterceptorPlugin *, const DDS_PropertyQosPolicy *,
                                  DDS_TrustPluginException *ex) {
    return setProperties("interceptor.set_properties", ex);
}

DDS_Boolean returnCredentialToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *, DDS_TrustPluginException *) {
    count("return_permissions_credential_token");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean suiteShutdown(DDS_TrustPluginSuite *, REDAWorker *) {
    count("shutdown");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean suiteDelete(DDS_TrustPluginSuite *) {
    count("delete_function");
    return DDS_BOOLEAN_TRUE;
}

}  // namespace

DDS_TrustPluginSuite completeSuite() {
    DDS_TrustPluginSuite suite;
    void *slots[sizeof suite / sizeof(void *)];
    void (*stub)() = untypedStub;
    for (void *&slot : slots) std::memcpy(&slot, &stub, sizeof slot);
    std::memcpy(&suite, slots, sizeof suite);
    suite.logging.log = log;
    suite.logging.set_domain_participant = loggingParticipant;
    suite.logging.delete_function = loggingDelete;
    suite.authentication.set_domain_participant = authenticationParticipant;
    suite.authentication.set_properties = authenticationProperties;
    suite.interceptor.set_properties = interceptorProperties;
    suite.access_control.return_permissions_credential_token = returnCredentialToken;
    suite.shutdown = suiteShutdown;
    suite.delete_function = suiteDelete;
    return suite;
}

void FakeTrustSuite::reset() {
    edit = nullptr;
    refuse = false;
    acceptProperties = true;
    refusalCode = 0;
    calls.clear();
    properties.clear();
}

int FakeTrustSuite::totalCalls() {
    int total = 0;
    for (const auto &[name, n] : calls) total += n;
    return total;
}

DDS_Boolean FakeTrustSuite::create(DDS_TrustPluginSuite **suite, const DDS_PropertyQosPolicy *given) {
    count("create");
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&given->value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&given->value, i);
        properties[p->name] = p->value != nullptr ? p->value : "";
    }
    if (refuse) return DDS_BOOLEAN_FALSE;
    theSuite = completeSuite();
    if (edit) edit(theSuite);
    *suite = &theSuite;
    return DDS_BOOLEAN_TRUE;
}

std::string FakeTrustSuite::createAddress() {
    char text[32];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void *>(&FakeTrustSuite::create));
    return text;
}

}  // namespace sectest
