// The tables a discovery plug-in is registered with: each entry takes the
// core's discovery event, turns its record into the built-in topic data
// record the application reads (heap buffers, released once the plug-in
// returns) and calls the plug-in's operation of the same name.  A record
// that cannot be converted skips the plug-in.
#include <cstring>

#include "dds_c/dds_c_builtin_nopool_transforms.h"
#include "dds_c/dds_c_discovery_plugin.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/disc_plugin_support.h"

namespace {

using ParticipantPlugin = QOLV_Discovery_ParticipantPlugin;
using EndpointPlugin = QOLV_Discovery_EndpointPlugin;

// The listener data is the address of the manager's copy of the plug-in.
template <class Plugin>
Plugin *pluginOf(void *listenerData) {
    // There are two pointers to follow: the data gives the address of a pointer, and that gives
    // the plug-in. Null at either level comes back as null, which the callers take to mean that
    // there is nothing to call.
    return listenerData != nullptr ? *static_cast<Plugin **>(listenerData) : nullptr;
}

// Built-in topic data records that live for one call.
struct ParticipantData {
    // Zeroed at once because the destructor also runs after a failed initialize or conversion and
    // must not meet undefined fields.
    DDS_ParticipantBuiltinTopicData value{};
    bool converted = false;
    ParticipantData(const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
        // The constructor can't return a status, so an early exit leaves converted false, and
        // users must test that before they pass the value on.
        if (!DDS_ParticipantBuiltinTopicData_initialize(&value)) return;
        // A null record stops the expression before the transform is reached and counts as not
        // converted.
        converted = record != nullptr && DDS_ParticipantBuiltinTopicDataTransform_NoPool(&value, record, worker);
    }
    // Buffers the transform allocated go first, while the record still points to them; only then
    // is the record itself finalized.
    ~ParticipantData() {
        DDS_ParticipantBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&value);
        DDS_ParticipantBuiltinTopicData_finalize(&value);
    }
    // A copy would hold the same buffer pointers, and both destructors would release them.
    ParticipantData(const ParticipantData &) = delete;
    ParticipantData &operator=(const ParticipantData &) = delete;
};

// The writer's counterpart of ParticipantData, with the same life cycle: initialize, convert, and
// release on leaving the scope whether or not the conversion worked.
struct PublicationData {
    DDS_PublicationBuiltinTopicData value{};
    bool converted = false;
    PublicationData(const DISCPublicationDiscoveryData *record, REDAWorker *worker) {
        if (!DDS_PublicationBuiltinTopicData_initialize(&value)) return;
        // Stays false for a null record or a failed transform; forwardWriter then makes no call.
        converted = record != nullptr && DDS_PublicationBuiltinTopicDataTransform_NoPool(&value, record, worker);
    }
    // Runs after the plug-in has returned, as the object is a local of forwardWriter. Pointers
    // into the record end here.
    ~PublicationData() {
        DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&value);
        DDS_PublicationBuiltinTopicData_finalize(&value);
    }
    PublicationData(const PublicationData &) = delete;
    PublicationData &operator=(const PublicationData &) = delete;
};

// The same pattern for a reader's record. The three types stay separate because each has its own
// set of initialize, transform, free and finalize functions, which must be used together.
struct SubscriptionData {
    DDS_SubscriptionBuiltinTopicData value{};
    bool converted = false;
    SubscriptionData(const DISCSubscriptionDiscoveryData *record, REDAWorker *worker) {
        if (!DDS_SubscriptionBuiltinTopicData_initialize(&value)) return;
        // As with the other two records, the transform runs only on an initialized value and a
        // record that isn't null.
        converted = record != nullptr && DDS_SubscriptionBuiltinTopicDataTransform_NoPool(&value, record, worker);
    }
    ~SubscriptionData() {
        DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&value);
        DDS_SubscriptionBuiltinTopicData_finalize(&value);
    }
    SubscriptionData(const SubscriptionData &) = delete;
    SubscriptionData &operator=(const SubscriptionData &) = delete;
};

// A null GUID gives a zeroed key, not an error, so the callers still make their call with it.
DDS_BuiltinTopicKey_t keyOf(const PRESGuid *guid) {
    DDS_BuiltinTopicKey_t key{};
    if (guid != nullptr) DDS_BuiltinTopicKey_from_mig_rtps_guidI(&key, guid);
    return key;
}

// Calls the plug-in's operation with the participant record converted.
template <class Plugin, class Operation>
bool forwardParticipant(void *listenerData, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record,
                        REDAWorker *worker, Operation Plugin::*operation) {
    Plugin *plugin = pluginOf<Plugin>(listenerData);
    // Checked before the conversion, so an operation the plug-in leaves out costs no heap work.
    if (plugin == nullptr || plugin->*operation == nullptr) return false;
    // Must outlive the call below: the value and its buffers are released when this function
    // returns. A plug-in that wants to keep data has to copy it.
    ParticipantData data(record, worker);
    if (!data.converted) return false;
    (plugin->*operation)(plugin, handle, &data.value);
    // Says that the operation was called, not that it succeeded. Only the endpoint callback for an
    // enabled remote participant uses this; the other callers drop it.
    return true;
}

// For events that carry only a GUID. Nothing is converted on the heap, so apart from a missing
// plug-in or operation nothing can stop the call. The key is a local, so its address holds only
// until the plug-in returns. The plug-in type is a parameter because both listener tables use
// this.
template <class Plugin, class Operation>
void forwardKey(void *listenerData, DISCPluginHandle *handle, const PRESGuid *guid, Operation Plugin::*operation) {
    Plugin *plugin = pluginOf<Plugin>(listenerData);
    if (plugin == nullptr || plugin->*operation == nullptr) return;
    const DDS_BuiltinTopicKey_t key = keyOf(guid);
    (plugin->*operation)(plugin, handle, &key);
}

// Works like forwardParticipant but for writer records, which only endpoint plug-ins receive, so
// the plug-in type is fixed. It returns nothing, so a record that was skipped leaves no trace for
// the caller.
template <class Operation>
void forwardWriter(void *listenerData, DISCPluginHandle *handle, const DISCPublicationDiscoveryData *record,
                   REDAWorker *worker, Operation EndpointPlugin::*operation) {
    EndpointPlugin *plugin = pluginOf<EndpointPlugin>(listenerData);
    if (plugin == nullptr || plugin->*operation == nullptr) return;
    PublicationData data(record, worker);
    if (data.converted) (plugin->*operation)(plugin, handle, &data.value);
}

// The reader's twin of forwardWriter. The operation's parameter type must fit the subscription
// record, so passing a writer operation by mistake fails to compile if the record types differ.
template <class Operation>
void forwardReader(void *listenerData, DISCPluginHandle *handle, const DISCSubscriptionDiscoveryData *record,
                   REDAWorker *worker, Operation EndpointPlugin::*operation) {
    EndpointPlugin *plugin = pluginOf<EndpointPlugin>(listenerData);
    if (plugin == nullptr || plugin->*operation == nullptr) return;
    SubscriptionData data(record, worker);
    if (data.converted) (plugin->*operation)(plugin, handle, &data.value);
}

// Lets the plug-in define the order of cookies, and otherwise compares them byte by byte. The
// result follows memcmp: zero for equal, otherwise negative or positive.
template <class Plugin>
int compareCookies(void *listenerData, const DISCCookie *a, const DISCCookie *b) {
    Plugin *plugin = pluginOf<Plugin>(listenerData);
    // The fallback covers the whole structure, any padding included, so two cookies are equal only
    // if all their bytes are. Both pointers must be valid. The plug-in's own operation gets just
    // the two cookies, without the plug-in pointer.
    if (plugin == nullptr || plugin->compare_cookies == nullptr) return std::memcmp(a, b, sizeof *a);
    return plugin->compare_cookies(a, b);
}

// The plug-in fills the core's structure through its own operation, so the two types must match.
// This checks the size only: fields swapped within the same size would still pass, so change both
// types together.
static_assert(sizeof(QOLV_Discovery_PluginInformation) == sizeof(DISCPluginInformation));

// Without a plug-in or an operation the structure is left untouched, so the caller should set it
// beforehand if it reads it afterwards.
template <class Plugin>
void getPluginInformation(void *listenerData, DISCPluginInformation *information) {
    Plugin *plugin = pluginOf<Plugin>(listenerData);
    if (plugin != nullptr && plugin->get_plugin_information != nullptr) {
        plugin->get_plugin_information(plugin, information);
    }
}

}  // namespace

extern "C" {

// ---- Participant discovery -----------------------------------------------------------------

static void DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterLocalParticipantEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
    (void)forwardParticipant(data, handle, record, worker, &ParticipantPlugin::after_local_participant_enabled);
}

// The core's slot returns nothing, so whether the plug-in was called is dropped here. The endpoint
// listener reports it for the same event.
static void DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterRemoteParticipantEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
    (void)forwardParticipant(data, handle, record, worker, &ParticipantPlugin::after_remote_participant_enabled);
}

// Hands over the complete converted record. No comparison with an earlier record is made here, so
// finding out what changed is up to the plug-in.
static void DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterLocalParticipantChangedCallback(
    void *data, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
    (void)forwardParticipant(data, handle, record, worker, &ParticipantPlugin::after_local_participant_changed);
}

// The event carries a GUID and no record, so the plug-in gets a key, and the worker, needed only
// for conversions, stays unused.
static void DDS_Discovery_ParticipantDiscoveryListener_forward_onBeforeRemoteParticipantIgnoredCallback(
    void *data, DISCPluginHandle *handle, const PRESGuid *guid, REDAWorker *) {
    forwardKey(data, handle, guid, &ParticipantPlugin::before_remote_participant_ignored);
}

// Runs before the deletion, again with the key alone. The plug-in has to match it to whatever it
// kept from the enabled event.
static void DDS_Discovery_ParticipantDiscoveryListener_forward_onBeforeLocalParticipantDeletedCallback(
    void *data, DISCPluginHandle *handle, const PRESGuid *guid, REDAWorker *) {
    forwardKey(data, handle, guid, &ParticipantPlugin::before_local_participant_deleted);
}

// The entries are filled by position, so their order must follow the fields of the listener type.
// Callbacks with the same signature, such as the enabled and changed ones, can be swapped without
// a compile error. A null marks an event that is not forwarded to the plug-in; removing one would
// shift the entries after it.
const DISCParticipantDiscoveryPluginListener DDS_Discovery_ParticipantDiscovery_LISTENER = {
    compareCookies<ParticipantPlugin>,
    getPluginInformation<ParticipantPlugin>,
    DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterLocalParticipantEnabledCallback,
    DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterRemoteParticipantEnabledCallback,
    nullptr,
    DDS_Discovery_ParticipantDiscoveryListener_forward_onAfterLocalParticipantChangedCallback,
    nullptr,
    DDS_Discovery_ParticipantDiscoveryListener_forward_onBeforeRemoteParticipantIgnoredCallback,
    nullptr,
    DDS_Discovery_ParticipantDiscoveryListener_forward_onBeforeLocalParticipantDeletedCallback,
    nullptr,
    nullptr,
};

// ---- Endpoint discovery ----------------------------------------------------------------------

static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalParticipantEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
    (void)forwardParticipant(data, handle, record, worker, &EndpointPlugin::after_local_participant_enabled);
}

// Endpoint plug-ins have their own operation for this event, so it needs a forwarder apart from
// the participant one, though both go through forwardKey.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeLocalParticipantDeletedCallback(
    void *data, DISCPluginHandle *handle, const PRESGuid *guid, REDAWorker *) {
    forwardKey(data, handle, guid, &EndpointPlugin::before_local_participant_deleted);
}

// The one callback here that returns a value: 1 if the plug-in was called, 0 if it has no such
// operation or the record could not be converted.
static int DDS_Discovery_EndpointDiscoveryListener_forward_onAfterRemoteParticipantEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCParticipantDiscoveryData *record, REDAWorker *worker) {
    return forwardParticipant(data, handle, record, worker, &EndpointPlugin::after_remote_participant_enabled) ? 1 : 0;
}

// Written out instead of using forwardKey, which has no room for the two flags. The checks and the
// key are the same as there.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeRemoteParticipantUnregisteredCallback(
    void *data, DISCPluginHandle *handle, const PRESGuid *guid, int flag1, int flag2, REDAWorker *) {
    EndpointPlugin *plugin = pluginOf<EndpointPlugin>(data);
    if (plugin == nullptr || plugin->before_remote_participant_unregistered == nullptr) return;
    const DDS_BuiltinTopicKey_t key = keyOf(guid);
    // The flags shrink from int to one octet: 0 and 1 pass unchanged, but 256 would arrive as 0,
    // so they must stay within 0 to 255.
    plugin->before_remote_participant_unregistered(plugin, handle, &key, static_cast<DDS_Octet>(flag1),
                                                   static_cast<DDS_Octet>(flag2));
}

// Like the unregistered callback but with one flag, narrowed to an octet in the same way; a null
// GUID again leads to a call with a zeroed key.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeRemoteParticipantDeletedCallback(
    void *data, DISCPluginHandle *handle, const PRESGuid *guid, int flag, REDAWorker *) {
    EndpointPlugin *plugin = pluginOf<EndpointPlugin>(data);
    if (plugin == nullptr || plugin->before_remote_participant_deleted == nullptr) return;
    const DDS_BuiltinTopicKey_t key = keyOf(guid);
    plugin->before_remote_participant_deleted(plugin, handle, &key, static_cast<DDS_Octet>(flag));
}

// The publication record is built for this call alone, so a change event later converts its record
// afresh instead of updating this one.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCPublicationDiscoveryData *record, REDAWorker *worker) {
    forwardWriter(data, handle, record, worker, &EndpointPlugin::after_local_writer_enabled);
}

// Differs from the enabled callback only in the operation it picks; the plug-in again receives a
// full record.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterChangedCallback(
    void *data, DISCPluginHandle *handle, const DISCPublicationDiscoveryData *record, REDAWorker *worker) {
    forwardWriter(data, handle, record, worker, &EndpointPlugin::after_local_writer_changed);
}

// Reported after the deletion with only the GUID, so the plug-in can't read the writer's topic
// data here and must rely on what it saved under the key.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterDeletedCallback(void *data,
                                                                                              DISCPluginHandle *handle,
                                                                                              const PRESGuid *guid,
                                                                                              REDAWorker *) {
    forwardKey(data, handle, guid, &EndpointPlugin::after_local_writer_deleted);
}

// Takes a subscription record and so goes through forwardReader; a record that fails to convert
// means the plug-in doesn't hear of this reader from this event.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderEnabledCallback(
    void *data, DISCPluginHandle *handle, const DISCSubscriptionDiscoveryData *record, REDAWorker *worker) {
    forwardReader(data, handle, record, worker, &EndpointPlugin::after_local_reader_enabled);
}

// A change can reach the plug-in for a reader it does not know, because the enabled event may have
// been skipped when its record could not be converted.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderChangedCallback(
    void *data, DISCPluginHandle *handle, const DISCSubscriptionDiscoveryData *record, REDAWorker *worker) {
    forwardReader(data, handle, record, worker, &EndpointPlugin::after_local_reader_changed);
}

// Needs no conversion, so it is also forwarded for a reader whose earlier records were skipped;
// the plug-in must cope with a key it has not seen.
static void DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderDeletedCallback(void *data,
                                                                                              DISCPluginHandle *handle,
                                                                                              const PRESGuid *guid,
                                                                                              REDAWorker *) {
    forwardKey(data, handle, guid, &EndpointPlugin::after_local_reader_deleted);
}

// Filled by position like the participant table, but with no empty slots. Entries of the same
// signature, such as writer enabled and writer changed or the two deleted callbacks, can trade
// places unnoticed by the compiler. To add an event, write its forwarder and place it exactly
// where the listener type has the field.
const DISCEndpointDiscoveryPluginListener DDS_Discovery_EndpointDiscovery_LISTENER = {
    compareCookies<EndpointPlugin>,
    getPluginInformation<EndpointPlugin>,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalParticipantEnabledCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeLocalParticipantDeletedCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterRemoteParticipantEnabledCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeRemoteParticipantUnregisteredCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onBeforeRemoteParticipantDeletedCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterEnabledCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterChangedCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalWriterDeletedCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderEnabledCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderChangedCallback,
    DDS_Discovery_EndpointDiscoveryListener_forward_onAfterLocalReaderDeletedCallback,
};

}  // extern "C"
