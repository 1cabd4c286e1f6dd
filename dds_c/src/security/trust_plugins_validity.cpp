// Whether a plug-in set's suite is complete before the participant relies
// on it: every missing mandatory operation is logged (all checks run, even
// after a failure), and the interceptor's optional groups must come whole.
#include <cstddef>
#include <string>

#include "runtime/log_private.h"
#include "security/trust_plugins.h"

// Tests the function pointers of a plug-in suite for null and logs the gaps by name, without
// calling any of them. Most operations are listed as name-and-flag pairs, which allSet or
// wholeGroup then walks; a few with their own wording are tested singly. checkValidity runs the
// four table checks in turn and follows the details of a failed table with one line naming that
// table. Nothing is stored, so the verdict is only the return value. A true result says that the
// required pointers are set, not that the operations work.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

// These sizes pin the layout that plug-ins are built against: adding or removing a slot stops the
// build here. With 8-byte pointers, the interceptor's 47 slots are 376 bytes.
static_assert(sizeof(DDS_TrustLoggingPlugin) == 6 * sizeof(void *), "logging table: 6 slots");
static_assert(sizeof(DDS_TrustInterceptorPlugin) == 47 * sizeof(void *), "interceptor table: 47 slots");
static_assert(sizeof(DDS_TrustAuthenticationPlugin) == 35 * sizeof(void *), "authentication table: 35 slots");
static_assert(sizeof(DDS_TrustAccessControlPlugin) == 25 * sizeof(void *), "access-control table: 25 slots");
// The four tables take 6 + 47 + 35 + 25 = 113 slots, which leaves three for the suite's other
// members.
static_assert(sizeof(DDS_TrustPluginSuite) == 116 * sizeof(void *), "suite: 116 slots");
// Catches a reordering that leaves the total unchanged. The other three tables fill 6 + 35 + 47 =
// 88 slots ahead of this one, with one more slot among them, and 89 + 25 = 114 leaves two slots
// behind it.
static_assert(offsetof(DDS_TrustPluginSuite, access_control) == 89 * sizeof(void *), "access control at slot 89");

namespace {

// Passed as the method name with every message here, so a table check called on its own also logs
// under checkValidity.
constexpr const char *kCheckValidityMethod = "DDS_DomainParticipantTrustPlugins_checkValidity";

// One operation of a table, as the check sees it.
struct Entry {
    // Printed as it stands in the log, so it has to match the member's name for a reader to find
    // the gap.
    const char *name;
    // Taken when the list is built; a pointer changed afterwards is not noticed.
    bool set;
};

// A template because each operation has its own pointer type. Comparing with nullptr inside it
// lets a list hold them all without casting function pointers to a common type.
template <typename F>
Entry entry(const char *name, F function) {
    return Entry{name, function != nullptr};
}

// The text goes in as an argument of "%s", so a percent sign in it is printed and not read as a
// format.
void configFailure(const char *text) {
    DDSLog_exceptionTemplate(SUBMODULE, kCheckValidityMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", text);
}

// The string is a named local so that the pointer from c_str stays valid through the log call. For
// process_handshake it reads "Trust plugins process_handshake function is not set."
void notSet(const char *name) {
    const std::string text = std::string("Trust plugins ") + name + " function is not set.\n";
    configFailure(text.c_str());
}

// Logs every entry that is missing; true when none is.
template <size_t N>
bool allSet(const Entry (&entries)[N]) {
    // A flag is cleared in place of an early return, so two gaps in a list of 21 give two messages
    // and one false.
    bool ok = true;
    for (const Entry &e : entries) {
        if (e.set) continue;
        notSet(e.name);
        ok = false;
    }
    return ok;
}

// A group that must be all set or all unset: when some are set, each
// missing one is reported by name.
template <size_t N>
bool wholeGroup(const Entry (&entries)[N]) {
    // The count decides between three outcomes. For a group of six, 0 or 6 set passes silently,
    // while 4 set logs the two missing names and fails.
    size_t set = 0;
    for (const Entry &e : entries) set += e.set ? 1 : 0;
    if (set == 0 || set == N) return true;
    for (const Entry &e : entries) {
        if (e.set) continue;
        // Puts the name in quotes, which notSet does not, so a gap in a group reads differently in
        // the log from a missing mandatory operation.
        DDSLog_exceptionTemplate(SUBMODULE, kCheckValidityMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "Trust plugins '%s' function is not set.\n", e.name);
    }
    return false;
}

// Equal flags mean both set or both unset, and either is accepted. When they differ, the one that
// is set selects the text, which names the other as missing.
bool preunregisterPair(const DDS_TrustInterceptorPlugin *t) {
    const bool writer = t->preunregister_datawriter != nullptr;
    const bool reader = t->preunregister_datareader != nullptr;
    if (writer == reader) return true;
    configFailure(writer ? "preunregister_datareader function is not set while preunregister_datawriter is set. "
                           "Both of them have to be either set or unset simultaneously.\n"
                         : "preunregister_datawriter function is not set while preunregister_datareader is set. "
                           "Both of them have to be either set or unset simultaneously.\n");
    return false;
}

// Adds a one-way rule to the pair: the outgoing transform requires the size operation, but the
// size operation alone is accepted. With all three unset the check passes, which is why the
// transport forwarders test these pointers before calling them.
bool presharedSecretGroup(const DDS_TrustInterceptorPlugin *t) {
    const Entry pair[] = {
        entry("transform_outgoing_rtps_message_with_preshared_secret",
              t->transform_outgoing_rtps_message_with_preshared_secret),
        entry("transform_incoming_rtps_message_with_preshared_secret",
              t->transform_incoming_rtps_message_with_preshared_secret),
    };
    bool ok = wholeGroup(pair);
    // Looks at the outgoing side only. If just the outgoing transform is set, the missing incoming
    // one and the missing size operation are both logged; if just the incoming one is set, only
    // the missing outgoing one is.
    if (pair[0].set && t->get_transformed_rtps_message_with_preshared_secret_max_serialized_size == nullptr) {
        configFailure(
            "get_transformed_rtps_message_with_preshared_secret_max_serialized_size function is not set while one of "
            "the legacy preshared secret transformation APIs is set.\n");
        ok = false;
    }
    return ok;
}

// Retransforming serialized data is tied to the five key-revision operations, so a suite cannot
// offer it alone. The variant for durable writer history is not in the list, and its forwarder
// tests that pointer itself.
bool keyRevisionGroup(const DDS_TrustInterceptorPlugin *t) {
    const Entry six[] = {
        entry("create_local_key_revision", t->create_local_key_revision),
        entry("create_local_key_revision_tokens", t->create_local_key_revision_tokens),
        entry("set_remote_key_revision_tokens", t->set_remote_key_revision_tokens),
        entry("activate_local_key_revision", t->activate_local_key_revision),
        entry("return_local_key_revision_tokens", t->return_local_key_revision_tokens),
        entry("retransform_outgoing_serialized_data", t->retransform_outgoing_serialized_data),
    };
    return wholeGroup(six);
}

// Logged after the table's own messages, so in the log this line closes the details above it, as
// in "DP trust plugins' logging plugin is invalid."
void tableInvalid(const char *table) {
    DDSLog_exceptionTemplate(SUBMODULE, kCheckValidityMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                             "%s trust plugins' %s plugin is invalid.\n", "DP", table);
}

}  // namespace

extern "C" {

// t must not be null, and the worker is not used. The tests are written out because notSet would
// word the last one differently, as "delete_function function is not set".
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkLoggingValidity(const DDS_TrustLoggingPlugin *t, REDAWorker *) {
    bool ok = true;
    if (t->log == nullptr) {
        configFailure("Trust plugins log function is not set.");
        ok = false;
    }
    if (t->set_domain_participant == nullptr) {
        configFailure("Trust plugins set_domain_participant function is not set.");
        ok = false;
    }
    if (t->delete_function == nullptr) {
        configFailure("Trust plugins delete_function is not set.");
        ok = false;
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Requires 21 operations of a table with 35 slots. A true result says nothing about the rest, so
// code that calls one of those has to test it first.
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkAuthenticationValidity(const DDS_TrustAuthenticationPlugin *t,
                                                                          REDAWorker *) {
    const Entry mandatory[] = {
        entry("begin_handshake_request", t->begin_handshake_request),
        entry("begin_handshake_reply", t->begin_handshake_reply),
        entry("process_handshake", t->process_handshake),
        entry("return_handshake_message_token", t->return_handshake_message_token),
        entry("get_authenticated_peer_credential_token", t->get_authenticated_peer_credential_token),
        entry("get_shared_secret", t->get_shared_secret),
        entry("return_sharedsecret_handle", t->return_sharedsecret_handle),
        entry("return_authenticated_peer_credential_token", t->return_authenticated_peer_credential_token),
        entry("return_handshake_handle", t->return_handshake_handle),
        entry("validate_local_identity", t->validate_local_identity),
        entry("get_identity_token", t->get_identity_token),
        entry("set_permissions_credential_and_token", t->set_permissions_credential_and_token),
        entry("return_identity_token", t->return_identity_token),
        entry("return_identity_handle", t->return_identity_handle),
        entry("validate_remote_identity", t->validate_remote_identity),
        entry("set_participant_sec_attributes", t->set_participant_sec_attributes),
        entry("get_subject_name_string_from_subject_name_handle", t->get_subject_name_string_from_subject_name_handle),
        entry("get_subject_name_handle_from_subject_name_string", t->get_subject_name_handle_from_subject_name_string),
        entry("return_subject_name_handle", t->return_subject_name_handle),
        entry("get_subject_name_handle_from_identity_handle", t->get_subject_name_handle_from_identity_handle),
        entry("check_identity_matches_subject_name", t->check_identity_matches_subject_name),
    };
    return allSet(mandatory) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Requires 22 operations of a table with 25 slots; the others are not reported here even when
// null.
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkAccessControlValidity(const DDS_TrustAccessControlPlugin *t,
                                                                         REDAWorker *) {
    const Entry mandatory[] = {
        entry("validate_local_permissions", t->validate_local_permissions),
        entry("return_permission_handle", t->return_permission_handle),
        entry("check_create_participant", t->check_create_participant),
        entry("get_permissions_token", t->get_permissions_token),
        entry("get_permissions_credential_token", t->get_permissions_credential_token),
        entry("return_permissions_token", t->return_permissions_token),
        entry("return_permissions_credential_token", t->return_permissions_credential_token),
        entry("validate_remote_permissions", t->validate_remote_permissions),
        entry("check_remote_participant", t->check_remote_participant),
        entry("check_create_datawriter", t->check_create_datawriter),
        entry("check_create_datareader", t->check_create_datareader),
        entry("check_create_topic", t->check_create_topic),
        entry("check_remote_datawriter", t->check_remote_datawriter),
        entry("check_remote_datareader", t->check_remote_datareader),
        entry("check_local_datawriter_match", t->check_local_datawriter_match),
        entry("check_local_datareader_match", t->check_local_datareader_match),
        entry("get_participant_sec_attributes", t->get_participant_sec_attributes),
        entry("get_datawriter_sec_attributes", t->get_datawriter_sec_attributes),
        entry("get_datareader_sec_attributes", t->get_datareader_sec_attributes),
        entry("return_participant_sec_attributes", t->return_participant_sec_attributes),
        entry("return_datawriter_sec_attributes", t->return_datawriter_sec_attributes),
        entry("return_datareader_sec_attributes", t->return_datareader_sec_attributes),
    };
    return allSet(mandatory) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Demands 29 operations outright, 27 from the list and two tested singly, then checks three
// optional groups. Leaving those groups wholly unset passes, so a true result does not mean that
// preshared-secret or key-revision operations can be called.
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkInterceptorValidity(const DDS_TrustInterceptorPlugin *t,
                                                                       REDAWorker *) {
    // The missing space in one name is the text operators already search
    // their logs for.
    const Entry mandatory[] = {
        entry("register_local_participant", t->register_local_participant),
        entry("unregister_participant", t->unregister_participant),
        entry("register_matched_remote_participant", t->register_matched_remote_participant),
        entry("register_local_datawriter", t->register_local_datawriter),
        entry("unregister_datawriter", t->unregister_datawriter),
        entry("register_local_datareader", t->register_local_datareader),
        entry("unregister_datareader", t->unregister_datareader),
        entry("register_matched_remote_datareader", t->register_matched_remote_datareader),
        entry("register_matched_remote_datawriter", t->register_matched_remote_datawriter),
        entry("create_local_participant_interceptor_state", t->create_local_participant_interceptor_state),
        entry("return_interceptor_state", t->return_interceptor_state),
        entry("set_remote_participant_interceptor_state", t->set_remote_participant_interceptor_state),
        entry("create_local_datawriter_interceptor_state", t->create_local_datawriter_interceptor_state),
        entry("set_remote_datawriter_interceptor_state", t->set_remote_datawriter_interceptor_state),
        entry("create_local_datareader_interceptor_state", t->create_local_datareader_interceptor_state),
        entry("set_remote_datareader_interceptor_state", t->set_remote_datareader_interceptor_state),
        entry("set_local_datawriter_interceptor_state", t->set_local_datawriter_interceptor_state),
        entry("transform_outgoing_local_datawriter_interceptor_state",
              t->transform_outgoing_local_datawriter_interceptor_state),
        entry("transform_incoming_local_datawriter_interceptor_state",
              t->transform_incoming_local_datawriter_interceptor_state),
        entry("transform_outgoing_rtps_message", t->transform_outgoing_rtps_message),
        entry("transform_incoming_rtps_message", t->transform_incoming_rtps_message),
        entry("transform_outgoing_serialized_data", t->transform_outgoing_serialized_data),
        entry("transform_incoming_serialized_data", t->transform_incoming_serialized_data),
        entry("get_transformed_outgoing_serialized_sample_size", t->get_transformed_outgoing_serialized_sample_size),
        entry("transform_outgoing_datawriter_submessage", t->transform_outgoing_datawriter_submessage),
        entry("transform_outgoing_datareader_submessage", t->transform_outgoing_datareader_submessage),
        entry("preprocess_interceptor_submsg", t->preprocess_interceptor_submsg),
    };
    bool ok = allSet(mandatory);
    if (t->transform_incoming_datawriter_submessage == nullptr) {
        configFailure("Trust plugins transform_incoming_datawriter_submessagefunction is not set.\n");
        ok = false;
    }
    // Kept after the writer's test so that the log names the writer's operation first; as an entry
    // of the list above it would be logged before it.
    if (t->transform_incoming_datareader_submessage == nullptr) {
        notSet("transform_incoming_datareader_submessage");
        ok = false;
    }
    // Each group is checked even when an earlier one failed.
    const bool pair = preunregisterPair(t);
    const bool psk = presharedSecretGroup(t);
    const bool six = keyRevisionGroup(t);
    // The group results were stored first because && stops at the first false. Calling the checks
    // inside this expression would lose the messages of the later groups.
    return ok && pair && psk && six ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// suite must not be null. The tables are embedded in it, so the addresses handed to the four
// checks are never null either.
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkValidity(const DDS_TrustPluginSuite *suite, REDAWorker *worker) {
    bool ok = true;
    // This is the suite's own delete function; the logging table has a separate one, tested with
    // that table.
    if (suite->delete_function == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kCheckValidityMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "%s trust plugins delete function is not set.\n", "DP");
        ok = false;
    }
    // The call stands in the condition, and ok is cleared inside, so an earlier failure cannot
    // keep this or a later table from being checked.
    if (!DDS_DomainParticipantTrustPlugins_checkLoggingValidity(&suite->logging, worker)) {
        tableInvalid("logging");
        ok = false;
    }
    if (!DDS_DomainParticipantTrustPlugins_checkAuthenticationValidity(&suite->authentication, worker)) {
        tableInvalid("authentication");
        ok = false;
    }
    if (!DDS_DomainParticipantTrustPlugins_checkAccessControlValidity(&suite->access_control, worker)) {
        tableInvalid("access control");
        ok = false;
    }
    if (!DDS_DomainParticipantTrustPlugins_checkInterceptorValidity(&suite->interceptor, worker)) {
        tableInvalid("interceptor");
        ok = false;
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Empty braces leave the function pointers null, so this suite does not pass checkValidity until
// the mandatory operations are filled in. Unchanged, it would log 80 messages: one for the suite's
// delete function, 3 + 21 + 22 + 29 for the tables, and four naming the tables. The optional
// groups add none, being wholly unset.
const DDS_TrustPluginSuite DDS_TRUST_PLUGIN_SUITE_DEFAULT = {};

}  // extern "C"
