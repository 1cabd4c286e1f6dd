// The test's security plug-in set: a complete suite of stubs that count
// their calls, and a create function that records what it was given.
#include "fake_trust_suite.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sectest {

// Changes a test makes to the finished suite; create runs it last, so it can replace a slot set
// before it.
std::function<void(DDS_TrustPluginSuite &)> FakeTrustSuite::edit;
bool FakeTrustSuite::refuse = false;
// Read by the set_properties slots of both the authentication and the interceptor plug-in; when
// false, both refuse with refusalCode.
bool FakeTrustSuite::acceptProperties = true;
DDS_Long FakeTrustSuite::refusalCode = 0;
// Call counts by slot name. A name not called yet has no entry, and counting creates it at zero
// first.
std::map<std::string, int> FakeTrustSuite::calls;
// What create was given, by property name, with a null value kept as an empty string. Entries add
// up over several creates until reset.
std::map<std::string, std::string> FakeTrustSuite::properties;
// Name of the one step that is to fail, spelled as it is counted. Slots that do not compare their
// name with it ignore it.
std::string FakeTrustSuite::failing;
// Permissions and protection by topic name; a topic without an entry gets a default-made
// TopicRule.
std::map<std::string, TopicRule> FakeTrustSuite::rules;
// Makes validateIdentity answer with the first 12 octets of the GUID zeroed.
bool FakeTrustSuite::zeroGuid = false;
// Copied with the two flags below into the participant attributes on request.
bool FakeTrustSuite::allowUnauthenticated = false;
bool FakeTrustSuite::rtpsProtected = false;
bool FakeTrustSuite::accessProtected = false;

namespace {

// The single suite that create hands out by address. It has static storage, so the shutdown and
// delete slots free nothing, and each accepted create overwrites it for the holders of earlier
// pointers too.
DDS_TrustPluginSuite theSuite;

void count(const char *name) { ++FakeTrustSuite::calls[name]; }

// A slot the test gives no behaviour of its own: counts the call and
// answers zero (false, a null handle), with the slot's exact type.
template <typename Result, typename... Args>
void stubSlot(Result (*&slot)(Args...)) {
    // Result and Args are deduced from the slot's own type, and a lambda without captures converts
    // to exactly that function pointer. The shared name "untyped" tells a test that some
    // unscripted slot was reached, though not which one.
    slot = [](Args...) -> Result {
        count("untyped");
        return Result();
    };
}

// The identity-matches-subject slot is stored untyped and called back
// through its real signature.
DDS_Boolean untypedSubjectMatch(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                                DDS_TrustPluginException *) {
    count("untyped");
    return DDS_BOOLEAN_FALSE;
}

// Every function slot of the suite, so that none is left unset.
void stubEverySlot(DDS_TrustPluginSuite &suite) {
    std::size_t stubbed = 0;
    // Generic over the slot type, so that one call both fills a slot and counts it for the size
    // check at the end.
    const auto stub = [&stubbed](auto &slot) {
        stubSlot(slot);
        ++stubbed;
    };
    stub(suite.logging.log);
    stub(suite.logging.set_domain_participant);
    stub(suite.logging.delete_function);
    stub(suite.interceptor.register_local_participant);
    stub(suite.interceptor.register_matched_remote_participant);
    stub(suite.interceptor.register_local_datawriter);
    stub(suite.interceptor.register_matched_remote_datareader);
    stub(suite.interceptor.register_local_datareader);
    stub(suite.interceptor.register_matched_remote_datawriter);
    stub(suite.interceptor.preunregister_datawriter);
    stub(suite.interceptor.preunregister_datareader);
    stub(suite.interceptor.unregister_participant);
    stub(suite.interceptor.unregister_datawriter);
    stub(suite.interceptor.unregister_datareader);
    stub(suite.interceptor.create_local_participant_interceptor_state);
    stub(suite.interceptor.set_remote_participant_interceptor_state);
    stub(suite.interceptor.create_local_datawriter_interceptor_state);
    stub(suite.interceptor.set_remote_datawriter_interceptor_state);
    stub(suite.interceptor.create_local_datareader_interceptor_state);
    stub(suite.interceptor.set_remote_datareader_interceptor_state);
    stub(suite.interceptor.set_local_datawriter_interceptor_state);
    stub(suite.interceptor.return_interceptor_state);
    stub(suite.interceptor.transform_outgoing_local_datawriter_interceptor_state);
    stub(suite.interceptor.transform_incoming_local_datawriter_interceptor_state);
    stub(suite.interceptor.transform_outgoing_serialized_data);
    stub(suite.interceptor.transform_outgoing_datawriter_submessage);
    stub(suite.interceptor.transform_outgoing_datareader_submessage);
    stub(suite.interceptor.transform_outgoing_rtps_message);
    stub(suite.interceptor.transform_outgoing_rtps_message_with_preshared_secret);
    stub(suite.interceptor.preprocess_interceptor_submsg);
    stub(suite.interceptor.transform_incoming_rtps_message_with_preshared_secret);
    stub(suite.interceptor.transform_incoming_rtps_message);
    stub(suite.interceptor.transform_incoming_datawriter_submessage);
    stub(suite.interceptor.transform_incoming_datareader_submessage);
    stub(suite.interceptor.transform_incoming_serialized_data);
    stub(suite.interceptor.get_transformed_outgoing_serialized_sample_size);
    stub(suite.interceptor.get_metadata_protection_overhead);
    stub(suite.interceptor.get_metadata_protection_overhead_2);
    stub(suite.interceptor.get_rtps_protection_overhead);
    stub(suite.interceptor.get_transformed_rtps_message_with_preshared_secret_max_serialized_size);
    stub(suite.interceptor.create_local_key_revision);
    stub(suite.interceptor.create_local_key_revision_tokens);
    stub(suite.interceptor.set_remote_key_revision_tokens);
    stub(suite.interceptor.return_local_key_revision_tokens);
    stub(suite.interceptor.activate_local_key_revision);
    stub(suite.interceptor.retransform_outgoing_serialized_data);
    stub(suite.interceptor.retransform_outgoing_serialized_data_from_durable_writer_history);
    stub(suite.interceptor.set_properties);
    stub(suite.authentication.validate_local_identity);
    stub(suite.authentication.get_identity_token);
    stub(suite.authentication.set_permissions_credential_and_token);
    stub(suite.authentication.validate_remote_identity);
    stub(suite.authentication.validate_identity_status);
    stub(suite.authentication.begin_handshake_request);
    stub(suite.authentication.begin_handshake_reply);
    stub(suite.authentication.process_handshake);
    stub(suite.authentication.return_handshake_message_token);
    stub(suite.authentication.get_authenticated_peer_credential_token);
    stub(suite.authentication.get_local_credential_token);
    stub(suite.authentication.get_shared_secret);
    stub(suite.authentication.return_sharedsecret_handle);
    stub(suite.authentication.return_authenticated_peer_credential_token);
    stub(suite.authentication.return_identity_token);
    stub(suite.authentication.return_handshake_handle);
    stub(suite.authentication.return_identity_handle);
    stub(suite.authentication.set_local_participant_trusted_state);
    stub(suite.authentication.verify_remote_participant_trusted_state);
    stub(suite.authentication.get_max_private_signature_size);
    stub(suite.authentication.private_sign);
    stub(suite.authentication.verify_private_signature);
    stub(suite.authentication.set_remote_participant_info);
    stub(suite.authentication.set_properties);
    stub(suite.authentication.set_participant_sec_attributes);
    stub(suite.authentication.get_subject_name_string_from_subject_name_handle);
    stub(suite.authentication.get_subject_name_handle_from_subject_name_string);
    stub(suite.authentication.return_subject_name_handle);
    stub(suite.authentication.get_subject_name_handle_from_identity_handle);
    // This slot has the general function type, from which stubSlot would deduce the wrong
    // signature, so it is filled by a cast. That bypasses the lambda, hence the count by hand.
    suite.authentication.check_identity_matches_subject_name =
        reinterpret_cast<DDS_TrustPluginFunction>(untypedSubjectMatch);
    ++stubbed;
    stub(suite.authentication.set_domain_participant);
    stub(suite.authentication.get_domain_participant);
    stub(suite.authentication.set_remote_credential_token);
    stub(suite.access_control.validate_local_permissions);
    stub(suite.access_control.return_permission_handle);
    stub(suite.access_control.check_create_participant);
    stub(suite.access_control.get_permissions_token);
    stub(suite.access_control.get_permissions_credential_token);
    stub(suite.access_control.return_permissions_token);
    stub(suite.access_control.return_permissions_credential_token);
    stub(suite.access_control.validate_remote_permissions);
    stub(suite.access_control.check_remote_participant);
    stub(suite.access_control.check_create_datawriter);
    stub(suite.access_control.check_create_datareader);
    stub(suite.access_control.check_create_topic);
    stub(suite.access_control.check_remote_datawriter);
    stub(suite.access_control.check_remote_datareader);
    stub(suite.access_control.check_local_datawriter_match);
    stub(suite.access_control.check_local_datareader_match);
    stub(suite.access_control.get_participant_sec_attributes);
    stub(suite.access_control.get_topic_sec_attributes);
    stub(suite.access_control.get_datawriter_sec_attributes);
    stub(suite.access_control.get_datareader_sec_attributes);
    stub(suite.access_control.return_participant_sec_attributes);
    stub(suite.access_control.return_datawriter_sec_attributes);
    stub(suite.access_control.return_datareader_sec_attributes);
    stub(suite.shutdown);
    stub(suite.delete_function);
    // The rest of the suite is its 10 reserved pointers: a slot added to
    // the suite and missing here fails this check.
    constexpr std::size_t reservedSlots = 10;
    // With 8-byte pointers the 106 slots stubbed above and the 10 reserved ones make 116 * 8 = 928
    // bytes, which must be the size of the suite. This rests on the suite being made up of
    // pointer-sized members.
    if ((stubbed + reservedSlots) * sizeof(void *) != sizeof suite) {
        std::fprintf(stderr, "the test suite stubs %zu of the plug-in set's slots\n", stubbed);
        std::abort();
    }
}

DDS_Boolean log(DDS_TrustLoggingPlugin *, DDS_Long, const char *, const char *, DDS_TrustPluginException *) {
    count("log");
    return DDS_BOOLEAN_TRUE;
}

// Given null, the log lets go of the participant ("logging.release").
DDS_Boolean loggingParticipant(DDS_TrustLoggingPlugin *, DDS_DomainParticipantImpl *participant,
                               DDS_TrustPluginException *ex) {
    // Attaching and letting go are counted under separate names, and failing can pick one: set to
    // "logging.release", the participant is attached and the release is refused.
    const char *name = participant != nullptr ? "logging.set_domain_participant" : "logging.release";
    count(name);
    if (FakeTrustSuite::failing != name) return DDS_BOOLEAN_TRUE;
    // The message is a string literal, so it outlives the call and is not to be freed. The code is
    // left as the caller had it.
    ex->message = "refused by the test";
    return DDS_BOOLEAN_FALSE;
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

// Shared by the two set_properties slots, which differ in the name counted. The properties
// themselves are not looked at; a refusal fills in code and message before it returns false.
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

// Just the addresses of these three are used, as handles that are non-null and differ from one
// another. Their values are not read, and as statics they need no release.
int identityHandle;
int permissionsHandle;
int cryptoHandle;

DDS_Long validateIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *identity, DDS_GUID_t *adjusted, DDS_Long,
                          const DDS_DomainParticipantQos *, const DDS_GUID_t *candidate, DDS_TrustPluginException *) {
    count("validate_local_identity");
    *adjusted = *candidate;
    // Sets the top bit of the first octet, as in 0x01 becoming 0x81, so that the adjusted GUID can
    // be told from a candidate that had it clear.
    adjusted->value[0] |= 0x80;
    // Clears the prefix, octets 0 to 11, and keeps the 4 octets of the entity id copied from the
    // candidate. It has to come after the line above, which would set a bit in the cleared prefix
    // again.
    if (FakeTrustSuite::zeroGuid) std::memset(adjusted->value, 0, 12);
    *identity = &identityHandle;
    return 0;
}

// Common part of the three token getters. The holder is not filled, so the caller keeps the token
// it passed in, and a test can make one getter fail by giving its name to failing.
template <const char *Name>
DDS_Boolean tokenOut(DDS_DataHolder *, DDS_TrustHandle, DDS_TrustPluginException *ex) {
    count(Name);
    if (FakeTrustSuite::failing != Name) return DDS_BOOLEAN_TRUE;
    ex->message = "told to fail";
    return DDS_BOOLEAN_FALSE;
}

// Named arrays because a string literal cannot be a template argument. Their text is also the key
// in calls and the value to put in failing.
constexpr char kIdentityToken[] = "get_identity_token";
constexpr char kPermissionsToken[] = "get_permissions_token";
constexpr char kCredentialToken[] = "get_permissions_credential_token";

// The wrappers give tokenOut the plug-in type of their slot: authentication here, access control
// for the next two.
DDS_Boolean identityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *t, DDS_TrustHandle h,
                          DDS_TrustPluginException *ex) {
    return tokenOut<kIdentityToken>(t, h, ex);
}
DDS_Boolean permissionsToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *t, DDS_TrustHandle h,
                             DDS_TrustPluginException *ex) {
    return tokenOut<kPermissionsToken>(t, h, ex);
}
DDS_Boolean credentialToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *t, DDS_TrustHandle h,
                            DDS_TrustPluginException *ex) {
    return tokenOut<kCredentialToken>(t, h, ex);
}

DDS_Boolean setCredentialAndToken(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, const DDS_DataHolder *,
                                  const DDS_DataHolder *, DDS_TrustPluginException *) {
    count("set_permissions_credential_and_token");
    return DDS_BOOLEAN_TRUE;
}

// The getters allocate nothing, so this and the next returns have nothing to release; the counts
// let a test match what was obtained with what was handed back.
DDS_Boolean returnIdentityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *, DDS_TrustPluginException *) {
    count("return_identity_token");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean returnPermissionsToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *, DDS_TrustPluginException *) {
    count("return_permissions_token");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean returnIdentityHandle(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustPluginException *) {
    count("return_identity_handle");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean returnPermissionHandle(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_TrustPluginException *) {
    count("return_permission_handle");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean unregisterParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustPluginException *) {
    count("unregister_participant");
    return DDS_BOOLEAN_TRUE;
}

// Accepts by returning a non-null handle, which does not depend on the identity, domain or QoS
// given.
DDS_TrustHandle validatePermissions(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                                    const DDS_DomainParticipantQos *, DDS_TrustPluginException *) {
    count("validate_local_permissions");
    return &permissionsHandle;
}

DDS_Boolean participantAttributes(DDS_TrustAccessControlPlugin *, DDS_ParticipantTrustAttributes *a, DDS_TrustHandle,
                                  DDS_Long, DDS_TrustPluginException *) {
    count("get_participant_sec_attributes");
    // Three fields are written; others keep the value the caller put in the struct.
    a->allow_unauthenticated_participants = FakeTrustSuite::allowUnauthenticated;
    a->is_rtps_protected = FakeTrustSuite::rtpsProtected;
    a->is_access_protected = FakeTrustSuite::accessProtected;
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean returnParticipantAttributes(DDS_TrustAccessControlPlugin *, DDS_ParticipantTrustAttributes *,
                                        DDS_TrustPluginException *) {
    count("return_participant_sec_attributes");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean adjustAttributes(DDS_TrustAuthenticationPlugin *, DDS_ParticipantTrustAttributes *,
                             DDS_TrustPluginException *) {
    count("set_participant_sec_attributes");
    return DDS_BOOLEAN_TRUE;
}
DDS_Boolean checkCreateParticipant(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                                   const DDS_DomainParticipantQos *, DDS_TrustPluginException *) {
    count("check_create_participant");
    return DDS_BOOLEAN_TRUE;
}
DDS_TrustHandle registerParticipant(DDS_TrustInterceptorPlugin *, DDS_ParticipantTrustInterceptorAlgorithmInfo *,
                                    DDS_TrustHandle, DDS_TrustHandle, const DDS_PropertyQosPolicy *,
                                    const DDS_ParticipantTrustAttributes *, DDS_TrustPluginException *ex) {
    count("register_local_participant");
    // A handle is the result here, so failure is a null handle with a message, not a false.
    if (FakeTrustSuite::failing != std::string("register_local_participant")) return &cryptoHandle;
    ex->message = "told to fail";
    return nullptr;
}

TopicRule ruleOf(const char *topic) {
    // find does not insert, as operator[] would, so asking about a topic leaves the rules as the
    // test wrote them. The topic must not be null, since a std::string key is made from it.
    const auto found = FakeTrustSuite::rules.find(topic);
    return found != FakeTrustSuite::rules.end() ? found->second : TopicRule{};
}

DDS_Boolean topicAttributes(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, const char *topic,
                            DDS_TopicTrustAttributes *a, DDS_TrustPluginException *) {
    count("get_topic_sec_attributes");
    const TopicRule rule = ruleOf(topic);
    a->is_read_protected = rule.readProtected;
    a->is_write_protected = rule.writeProtected;
    a->is_discovery_protected = rule.discoveryProtected;
    return DDS_BOOLEAN_TRUE;
}

// Used for writers and readers alike, so both sides of a topic start from the same answer.
void endpointAttributes(const char *topic, DDS_EndpointTrustAttributes *a) {
    const TopicRule rule = ruleOf(topic);
    a->is_read_protected = rule.readProtected;
    a->is_write_protected = rule.writeProtected;
    a->is_payload_protected = rule.payload;
    a->is_key_protected = rule.key;
    a->is_discovery_protected = rule.discoveryProtected;
}

DDS_Boolean writerAttributes(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, const char *topic,
                             DDS_EndpointTrustAttributes *a, DDS_TrustPluginException *) {
    count("get_datawriter_sec_attributes");
    endpointAttributes(topic, a);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean readerAttributes(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, const char *topic,
                             DDS_EndpointTrustAttributes *a, DDS_TrustPluginException *) {
    count("get_datareader_sec_attributes");
    endpointAttributes(topic, a);
    // Applied after the shared values, which would otherwise overwrite it. With discoveryProtected
    // false the writer reports false and the reader true; with discoveryProtected true they agree
    // and this changes nothing.
    if (ruleOf(topic).readerDisagrees) a->is_discovery_protected = DDS_BOOLEAN_TRUE;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnWriterAttributes(DDS_TrustAccessControlPlugin *, DDS_EndpointTrustAttributes *,
                                   DDS_TrustPluginException *) {
    count("return_datawriter_sec_attributes");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnReaderAttributes(DDS_TrustAccessControlPlugin *, DDS_EndpointTrustAttributes *,
                                   DDS_TrustPluginException *) {
    count("return_datareader_sec_attributes");
    return DDS_BOOLEAN_TRUE;
}

// Turns a yes or no into a slot's answer. On yes the exception is left untouched; on no it gets
// the security code and a literal message, also when the no comes from failing and not from a
// topic rule.
DDS_Boolean decide(bool allowed, DDS_TrustPluginException *ex) {
    if (allowed) return DDS_BOOLEAN_TRUE;
    ex->code = DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY;
    ex->message = "not in the permissions";
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean checkCreateTopic(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long, const char *topic,
                             const DDS_TopicQos *, DDS_TrustPluginException *ex) {
    count("check_create_topic");
    // Topic, writer and reader creation have separate permissions, so a test can allow the topic
    // and still refuse the writer on it.
    return decide(ruleOf(topic).mayCreate, ex);
}

DDS_Boolean checkCreateWriter(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long, const char *topic,
                              const DDS_DataWriterQos *, const DDS_PartitionQosPolicy *, DDS_TrustPluginException *ex) {
    count("check_create_datawriter");
    return decide(ruleOf(topic).mayPublish, ex);
}

DDS_Boolean checkCreateReader(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long, const char *topic,
                              const DDS_DataReaderQos *, const DDS_PartitionQosPolicy *, DDS_TrustPluginException *ex) {
    count("check_create_datareader");
    return decide(ruleOf(topic).maySubscribe, ex);
}

DDS_Boolean suiteShutdown(DDS_TrustPluginSuite *, REDAWorker *) {
    // Frees nothing, because theSuite is static; a test can check the counts of shutdown and
    // delete_function.
    count("shutdown");
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean suiteDelete(DDS_TrustPluginSuite *) {
    count("delete_function");
    return DDS_BOOLEAN_TRUE;
}

// Tokens handed back by the channel: counted, refused when told.
DDS_Boolean returnHandshakeToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *ex) {
    count("return_handshake_message_token");
    // As a plug-in does, what the token holds is released.
    DDS_String_free(token->class_id);
    // Cleared after the free so that a later release of the same token does not free the string
    // again. Both happen before the decision, so a refusal leaves the token released too.
    token->class_id = nullptr;
    return decide(FakeTrustSuite::failing != "return_handshake_message_token", ex);
}

DDS_Boolean returnPeerCredentialToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *, DDS_TrustPluginException *ex) {
    count("return_authenticated_peer_credential_token");
    return decide(FakeTrustSuite::failing != "return_authenticated_peer_credential_token", ex);
}

DDS_Boolean returnInterceptorState(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *, DDS_TrustPluginException *ex) {
    count("return_interceptor_state");
    return decide(FakeTrustSuite::failing != "return_interceptor_state", ex);
}

DDS_Boolean returnKeyRevisionTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *, DDS_TrustPluginException *) {
    // Does not look at failing, so it succeeds whatever a test puts there.
    count("return_local_key_revision_tokens");
    return DDS_BOOLEAN_TRUE;
}

// Unless a test scripts a handshake, no remote identity is accepted.
DDS_Long refuseRemoteIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *remote, DDS_DataHolder *,
                              const DDS_DataHolder *, DDS_TrustHandle, const DDS_DataHolder *, const DDS_GUID_t *,
                              DDS_TrustPluginException *) {
    // The handle is cleared before the failure is returned, so the caller is not left with an old
    // one. A test that needs a handshake replaces this slot through edit.
    count("validate_remote_identity");
    *remote = nullptr;
    return DDS_TRUST_VALIDATION_FAILED;
}

}  // namespace

DDS_TrustPluginSuite completeSuite() {
    DDS_TrustPluginSuite suite{};
    // First each function slot gets a counting stub, then the assignments below replace those with
    // a behaviour of their own; the other way round the stubs would wipe them out. What stays
    // stubbed answers zero: check_remote_participant, for one, counts "untyped" and returns false.
    stubEverySlot(suite);
    suite.logging.log = log;
    suite.logging.set_domain_participant = loggingParticipant;
    suite.logging.delete_function = loggingDelete;
    suite.authentication.set_domain_participant = authenticationParticipant;
    suite.authentication.set_properties = authenticationProperties;
    suite.interceptor.set_properties = interceptorProperties;
    suite.access_control.return_permissions_credential_token = returnCredentialToken;
    suite.authentication.validate_local_identity = validateIdentity;
    suite.authentication.get_identity_token = identityToken;
    suite.authentication.set_permissions_credential_and_token = setCredentialAndToken;
    suite.authentication.return_identity_token = returnIdentityToken;
    suite.authentication.return_identity_handle = returnIdentityHandle;
    suite.authentication.set_participant_sec_attributes = adjustAttributes;
    suite.access_control.validate_local_permissions = validatePermissions;
    suite.access_control.return_permission_handle = returnPermissionHandle;
    suite.access_control.check_create_participant = checkCreateParticipant;
    suite.access_control.get_permissions_token = permissionsToken;
    suite.access_control.get_permissions_credential_token = credentialToken;
    suite.access_control.return_permissions_token = returnPermissionsToken;
    suite.access_control.get_participant_sec_attributes = participantAttributes;
    suite.access_control.return_participant_sec_attributes = returnParticipantAttributes;
    suite.access_control.get_topic_sec_attributes = topicAttributes;
    suite.access_control.get_datawriter_sec_attributes = writerAttributes;
    suite.access_control.get_datareader_sec_attributes = readerAttributes;
    suite.access_control.return_datawriter_sec_attributes = returnWriterAttributes;
    suite.access_control.return_datareader_sec_attributes = returnReaderAttributes;
    suite.access_control.check_create_topic = checkCreateTopic;
    suite.access_control.check_create_datawriter = checkCreateWriter;
    suite.access_control.check_create_datareader = checkCreateReader;
    suite.interceptor.register_local_participant = registerParticipant;
    suite.interceptor.unregister_participant = unregisterParticipant;
    suite.authentication.return_handshake_message_token = returnHandshakeToken;
    suite.authentication.validate_remote_identity = refuseRemoteIdentity;
    suite.authentication.return_authenticated_peer_credential_token = returnPeerCredentialToken;
    suite.interceptor.return_interceptor_state = returnInterceptorState;
    suite.interceptor.return_local_key_revision_tokens = returnKeyRevisionTokens;
    suite.shutdown = suiteShutdown;
    suite.delete_function = suiteDelete;
    return suite;
}

// The settings and records are static and outlive a test, so this has to run between tests.
// theSuite is not touched, as create builds it anew.
void FakeTrustSuite::reset() {
    edit = nullptr;
    refuse = false;
    acceptProperties = true;
    refusalCode = 0;
    calls.clear();
    properties.clear();
    failing.clear();
    rules.clear();
    zeroGuid = false;
    allowUnauthenticated = false;
    rtpsProtected = false;
    accessProtected = false;
}

int FakeTrustSuite::totalCalls() {
    int total = 0;
    // Includes the entries "create" and "untyped", so the sum is zero just when nothing was called
    // since reset.
    for (const auto &[name, n] : calls) total += n;
    return total;
}

DDS_Boolean FakeTrustSuite::create(DDS_TrustPluginSuite **suite, const DDS_PropertyQosPolicy *given) {
    count("create");
    // Recorded before refuse is looked at, so a refused creation still shows what it was given.
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&given->value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&given->value, i);
        // A std::string cannot be made from a null pointer, hence the empty string. If a name
        // occurs twice, the later value stays.
        properties[p->name] = p->value != nullptr ? p->value : "";
    }
    if (refuse) return DDS_BOOLEAN_FALSE;
    // Built from scratch, so the edits made for an earlier participant do not carry over.
    theSuite = completeSuite();
    // No overhead operations: the participant computes its defaults.
    DDS_TrustInterceptorPlugin &crypto = theSuite.interceptor;
    // Cleared after completeSuite, whose size check counts these slots as stubbed. Null marks an
    // operation as not offered, whereas a stub left in place would answer zero.
    crypto.get_metadata_protection_overhead = nullptr;
    crypto.get_metadata_protection_overhead_2 = nullptr;
    crypto.get_rtps_protection_overhead = nullptr;
    crypto.get_transformed_rtps_message_with_preshared_secret_max_serialized_size = nullptr;
    crypto.transform_outgoing_rtps_message_with_preshared_secret = nullptr;
    crypto.transform_incoming_rtps_message_with_preshared_secret = nullptr;
    // Last, so a test can override the slots set here, the null ones included. Calling an empty
    // std::function would throw, hence the check.
    if (edit) edit(theSuite);
    *suite = &theSuite;
    return DDS_BOOLEAN_TRUE;
}

namespace {

bool tagWithThisProcess(DDS_DomainParticipantQos *qos) {
    // The process id sets test processes apart when they run at once: process 4321 uses
    // "qolvtest-security-4321". Participants with different domain tags do not discover each
    // other, while those made in one process share the tag and can.
    const std::string tag = "qolvtest-security-" + std::to_string(::getpid());
    return DDS_PropertyQosPolicyHelper_assert_property(&qos->property, "dds.domain_participant.domain_tag", tag.c_str(),
                                                       DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
}

}  // namespace

// The peer without a security suite: same tag as the secure ones, no plug-in properties. Null
// comes back if the QoS cannot be prepared or the factory refuses.
DDS_DomainParticipant *createPlainParticipant(DDS_Long domain) {
    DDS_DomainParticipantQos qos;
    if (DDS_DomainParticipantQos_initialize(&qos) != DDS_RETCODE_OK) return nullptr;
    DDS_DomainParticipant *participant = tagWithThisProcess(&qos) ? DDS_DomainParticipantFactory_create_participant(
                                                                        DDS_DomainParticipantFactory_get_instance(),
                                                                        domain, &qos, nullptr, DDS_STATUS_MASK_NONE)
                                                                  : nullptr;
    DDS_DomainParticipantQos_finalize(&qos);
    return participant;
}

DDS_DomainParticipant *createSecureParticipant(DDS_Long domain, const std::map<std::string, std::string> &properties,
                                               const std::function<void(DDS_DomainParticipantQos &)> &adjust) {
    DDS_DomainParticipantQos qos;
    if (DDS_DomainParticipantQos_initialize(&qos) != DDS_RETCODE_OK) return nullptr;
    // Runs on the default QoS before the tag and the properties are added, so adjust does not see
    // them.
    if (adjust) adjust(qos);
    DDS_DomainParticipant *participant = nullptr;
    bool ok = tagWithThisProcess(&qos);
    for (const auto &[name, value] : properties) {
        // After a first failure ok stays false: the remaining properties are skipped and no
        // participant is made.
        ok = ok && DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name.c_str(), value.c_str(),
                                                               DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
    }
    // The first property names the plug-in's prefix, com.zuv.serv.test, and the second hangs on
    // that prefix to give the address of create.
    if (ok &&
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.load_plugin", "com.zuv.serv.test",
                                                    DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.test.create_function_ptr",
                                                    FakeTrustSuite::createAddress().c_str(),
                                                    DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
        // Created through the disabled variant, so the caller can work on the participant before
        // enabling it.
        participant = DDS_DomainParticipantFactory_create_participant_disabled(
            DDS_DomainParticipantFactory_get_instance(), domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    }
    // Reached whether or not a participant was made; just a failed initialize returns earlier,
    // with nothing to finalize.
    DDS_DomainParticipantQos_finalize(&qos);
    return participant;
}

std::string FakeTrustSuite::createAddress() {
    char text[32];
    // The create function is handed over as text, which works because its address is used in this
    // same process. On a 64-bit platform "0x", 16 digits and the end mark take 19 of the 32
    // characters.
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void *>(&FakeTrustSuite::create));
    return text;
}

}  // namespace sectest
