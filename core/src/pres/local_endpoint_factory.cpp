// Local endpoints in a group: a core writer or reader property turned
// into the engine's writer or reader over the topic's type plug-in,
// enabled into the endpoint directory of the participant's domain, and
// destroyed with its finalize hook.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>

#include "disc/disc_private.h"
#include "pres/announced_policies.h"
#include "pres/discovered_records.h"
#include "pres/endpoint_crypto.h"
#include "pres/endpoint_directory.h"
#include "pres/participant_private.h"
#include "pres/listener_engine.h"
#include "pres/flow_controller.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_writer_history_plugin.h"

namespace zuv::pres {

// The writer flag alone picks the cast, with no check at run time, so it must be set before
// anything asks for the engine. The endpoint owns the engine through local; the pointer is good
// until deleteEndpoint and null while creation has not yet made the engine.
LocalEndpoint *PsEndpoint::engine() const {
    return writer ? static_cast<LocalEndpoint *>(static_cast<const PRESPsWriter *>(this)->local.get())
                  : static_cast<LocalEndpoint *>(static_cast<const PRESPsReader *>(this)->local.get());
}

namespace {

using disc::NamedValues;

// Same choice as engine(), but as a reference, so the engine must exist. Destruction uses it just
// before the entity is deleted.
const LocalEndpoint &localOf(const PsEndpoint *e) {
    if (e->writer) return *static_cast<const PRESPsWriter *>(e)->local;
    return *static_cast<const PRESPsReader *>(e)->local;
}

// The first entry of the list decides; later entries are offered to matching but do not change
// this answer. An empty list counts as not XCDR2, so creation then takes handle kind 1 and the
// plain CDR encapsulation.
bool isXcdr2(const PRESDataRepresentationQosPolicy &r) { return r.length > 0 && r.value[0] == kXcdr2Representation; }

// Makes deep copies, so the result outlives the caller's list. Entries without a name are dropped,
// and with propagatedOnly also those not marked to propagate; a null value becomes an empty
// string. A list with a length but a null element pointer gives an empty result.
NamedValues namedValuesOf(const PRESSequenceProperty &list, bool propagatedOnly) {
    NamedValues out;
    for (uint32_t i = 0; i < list.length && list.element != nullptr; ++i) {
        const PRESProperty &p = list.element[i];
        if (p.name == nullptr || (propagatedOnly && p.propagate == 0)) continue;
        out.emplace_back(p.name, p.value != nullptr ? p.value : "");
    }
    return out;
}

std::vector<uint8_t> octetsOf(const PRESSequenceOctet &s) {
    if (s.pointer == nullptr || s.length == 0) return {};
    return std::vector<uint8_t>(s.pointer, s.pointer + s.length);
}

// What the built-in topics show of the endpoint besides what matching
// reads: its own QoS, its topic's data and its group's (the caller holds
// the group's lock).
template <typename Property>
std::shared_ptr<const disc::EndpointDetails> describedDetailsOf(const Property &p, const PRESTopic *topic,
                                                                const PRESGroup *group, bool recoversInstanceStates) {
    auto d = std::make_shared<disc::EndpointDetails>();
    d->userData = octetsOf(p.userData);
    {
        // The topic's data has its own lock, taken here while the group's lock is already held.
        // Code that needs both must keep that order, group first and then topic, or the two could
        // deadlock.
        std::lock_guard<std::mutex> lock(topic->mutex);
        d->topicData = topic->topicData;
    }
    d->groupData = group->groupData;
    if (p.entityName.name != nullptr) d->name = std::string(p.entityName.name);
    if (p.entityName.roleName != nullptr) d->roleName = std::string(p.entityName.roleName);
    d->groupObjectId = group->head.guid.objectId;
    d->transportPriority = p.transportPriority;
    // Properties stay private to the process unless marked to propagate, whereas data tags are
    // passed on whatever their mark.
    d->properties = namedValuesOf(p.property, true);
    d->dataTags = namedValuesOf(p.dataTags, false);
    d->virtualGuid = p.virtualGuid;
    d->serviceKind = p.service;
    d->disablePositiveAcks = p.disablePositiveAcks != 0;
    d->recoversInstanceStates = recoversInstanceStates;
    // The branch is chosen at compile time because the two property types have different members:
    // a plain if would not compile for a reader's property, which is why further fields of one
    // kind belong inside these branches.
    if constexpr (std::is_same_v<Property, PRESPsWriterProperty>) {
        d->lifespan = p.lifespan;
        d->durabilityService = announcedOf(p.durabilityService);
    } else {
        d->timeBasedFilter = p.timeBasedFilter;
        d->typeConsistency = announcedOf(p.typeConsistency);
    }
    return d;
}

// Builds what matching compares. It reads the group's partitions and data, so the caller holds the
// group's lock; creation, enabling and applyProperty all do. The presentation comes as an argument
// because it belongs to the group's writer or reader property and not to the endpoint's own.
template <typename Property>
EndpointDescriptor descriptorOf(const Property &p, const PRESTopic *topic, const PRESGroup *group,
                                const PRESPresentationQosPolicy &presentation) {
    EndpointDescriptor d;
    d.topicName = topic->name;
    d.typeName = topic->typeName;
    d.partitions = group->partitionNames;
    d.participantGuid = participantGuid(topic->participant);
    d.securityAttributes = p.securityAttributes;
    d.securityPluginAttributes = p.securityPluginAttributes;
    d.groupObjectId = group->head.guid.objectId;
    d.discoveryView = (p.endpointFlags & PRES_ENDPOINT_FLAG_DISCOVERY_VIEW) != 0;
    const TypeEntry *type = topicType(topic);
    // Three things must hold together: reliable delivery, the recovering consistency kind, and a
    // registered type with a key. Without a key there are no separate instances to recover, so an
    // unkeyed or unregistered type turns the request off without an error.
    d.recoversInstanceStates = p.reliability.kind == kReliable &&
                               p.reliability.instanceStateConsistencyKind == kRecoverInstanceStates &&
                               type != nullptr && type->registration != nullptr && type->registration->keyed();
    d.qos.reliability = p.reliability.kind;
    d.qos.durability = p.durability.kind;
    d.qos.deadline = p.deadline;
    d.qos.latencyBudget = p.latencyBudget;
    d.qos.livelinessKind = p.liveliness.kind;
    d.qos.livelinessLeaseDuration = p.liveliness.leaseDuration;
    d.qos.ownership = p.ownership.kind;
    d.qos.destinationOrder = p.destinationOrder.kind;
    d.qos.presentation = presentation;
    // The length comes from the caller, so it is brought into the array's bounds before it serves
    // as an end pointer: -1 gives an empty list, and a length above the maximum copies just the
    // maximum.
    const int32_t n = std::clamp(p.representation.length, 0, PRES_DATA_REPRESENTATION_MAX);
    d.qos.representations.assign(p.representation.value, p.representation.value + n);
    // Comes after recoversInstanceStates was worked out, since the details repeat that result.
    d.details = describedDetailsOf(p, topic, group, d.recoversInstanceStates);
    return d;
}

// The writer-history plug-in a writer's property names (without a name,
// the memory plug-in); null when no plug-in has that name.
PRESWriterHistoryPlugin *historyPluginOf(PRESParticipant *participant, const PRESSequenceProperty &properties) {
    // The first entry with the right name and a value wins. An entry with the name but a null
    // value is passed over, so the memory plug-in stays the choice.
    const char *name = PRES_WRITER_HISTORY_MEMORY_PLUGIN_NAME;
    for (uint32_t i = 0; i < properties.length && properties.element != nullptr; ++i) {
        const PRESProperty &p = properties.element[i];
        if (p.name != nullptr && p.value != nullptr &&
            std::strcmp(p.name, PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY) == 0) {
            name = p.value;
            break;
        }
    }
    return PRESPsService_getWriterHistoryPlugin(PRESParticipant_getService(participant), name, nullptr);
}

// Used at creation and again on each property change, so it must depend on nothing but its
// arguments. The history plug-in is not filled in here: creation looks it up and adds it to the
// result.
WriterConfig writerConfigOf(const PRESPsWriterProperty &p, uint32_t handleKind) {
    WriterConfig c;
    c.history.historyKind = p.history.kind;
    c.history.historyDepth = p.history.depth;
    c.history.maxSamples = p.resourceLimits.maxSamples;
    c.history.maxInstances = p.resourceLimits.maxInstances;
    c.history.maxSamplesPerInstance = p.resourceLimits.maxSamplesPerInstance;
    c.maxBlockingTime = p.reliability.maxBlockingTime;
    c.lifespan = p.lifespan;
    c.autodisposeUnregisteredInstances = p.writerDataLifecycle.autodisposeUnregisteredInstances != 0;
    // This is a yes or no: a delay of exactly zero purges unregistered instances, and any other
    // delay, however short, leaves them.
    c.purgeUnregisteredInstances = p.writerDataLifecycle.autopurgeUnregisteredInstancesDelay == kTimeZero;
    c.ownershipStrength = p.ownershipStrength;
    c.handleKind = handleKind;
    c.virtualGuid = p.virtualGuid;
    const REDAFastBufferPoolGrowthProperty &loans = p.writerResourceLimits.writerLoanedSampleAllocation;
    // Negative numbers are turned into something usable: an initial count of -1 becomes 0 loans,
    // while a maximum of -1 becomes kUnlimited. The limit on reader filters below follows the same
    // rule as the maximum.
    c.initialLoans = std::max(loans.initial, 0);
    c.maxLoans = loans.maximal < 0 ? kUnlimited : loans.maximal;
    c.instanceReplacement = p.writerResourceLimits.instanceReplacement;
    c.maxReaderFilters =
        p.writerResourceLimits.maxRemoteReaderFilters < 0 ? kUnlimited : p.writerResourceLimits.maxRemoteReaderFilters;
    c.lowWatermark = p.reliableProtocol.lowWatermark;
    c.highWatermark = p.reliableProtocol.highWatermark;
    c.heartbeatPeriod = p.reliableProtocol.heartbeatPeriod;
    c.fastHeartbeatPeriod = p.reliableProtocol.fastHeartbeatPeriod;
    c.heartbeatsPerMaxSamples = p.reliableProtocol.heartbeatsPerMaxSamples;
    // This is read from the property list, so the caller must pass a property whose list is still
    // filled in. The endpoint's kept copy has an empty list between keepProperty and keepLists.
    c.deferredWrite = deferredWriteRequested(p.property);
    c.batching = p.batch.enable != 0;
    c.batchMaxSamples = p.batch.maxSamples;
    c.batchMaxBytes = p.batch.maxDataBytes;
    c.batchFlushDelay = p.batch.maxFlushDelay;
    return c;
}

ReaderConfig readerConfigOf(const PRESPsReaderProperty &p, uint32_t handleKind) {
    ReaderConfig c;
    // An alias into c, not a copy: what is set through k is already in the result when the
    // function returns early below.
    ReaderCacheConfig &k = c.cache;
    k.historyKind = p.history.kind;
    k.historyDepth = p.history.depth;
    k.maxSamples = p.resourceLimits.maxSamples;
    k.maxInstances = p.resourceLimits.maxInstances;
    k.maxSamplesPerInstance = p.resourceLimits.maxSamplesPerInstance;
    k.sourceTimestampTolerance = p.destinationOrder.sourceTimestampTolerance;
    k.minimumSeparation = p.timeBasedFilter;
    k.autopurgeNoWriterSamplesDelay = p.readerDataLifecycle.autopurgeNowriterSamplesDelay;
    k.autopurgeDisposedSamplesDelay = p.readerDataLifecycle.autopurgeDisposedSamplesDelay;
    k.autopurgeDisposedInstancesDelay = p.readerDataLifecycle.autopurgeDisposedInstancesDelay;
    k.aliveInstanceRemoval = p.readerResourceLimits.aliveInstanceRemoval;
    k.disposedInstanceRemoval = p.readerResourceLimits.disposedInstanceRemoval;
    k.noWritersInstanceRemoval = p.readerResourceLimits.noWritersInstanceRemoval;
    k.handleKind = handleKind;
    // A best-effort reader has no acknowledgment to configure, so whatever mode the property
    // carries is replaced by 0.
    c.acknowledgmentMode = p.reliability.kind == kReliable ? p.reliability.acknowledgmentMode : 0;
    // A property never filled in (fragments per sample is never 0 once
    // checked) leaves the defaults.
    const PRESReaderResourceLimitsQosPolicy &r = p.readerResourceLimits;
    // Everything after this line is about fragments and is skipped in that case. A new setting
    // that does not depend on fragments has to go above it, or it would be lost for properties
    // with 0 here.
    if (r.maxFragmentsPerSample == 0) return c;
    c.fragments.maxSamples = r.maxFragmentedSamples;
    c.fragments.maxPerWriter = r.maxFragmentedSamplesPerRemoteWriter;
    c.fragments.maxFragmentsPerSample = r.maxFragmentsPerSample;
    // Overrides the limits just set: with a maximum sample size of 0 the other fragment numbers no
    // longer matter.
    if (r.disableFragmentationSupport != 0) c.fragments.maxSampleSize = 0;
    return c;
}

// The kept copy of a property: the variable-length members the endpoint
// keeps point at its own copies, the others are left empty.
template <typename Property>
void keepProperty(PsEndpoint *e, Property *kept, const Property &p) {
    // The new values may be views of the endpoint's own copies: copied
    // aside first.
    std::vector<uint8_t> userData;
    // The three copies that can run out of memory are made before the endpoint is touched, so a
    // bad_alloc here leaves the old property and its strings whole.
    if (p.userData.pointer != nullptr && p.userData.length > 0) {
        userData.assign(p.userData.pointer, p.userData.pointer + p.userData.length);
    }
    std::string entityName = p.entityName.name != nullptr ? p.entityName.name : "";
    std::string roleName = p.entityName.roleName != nullptr ? p.entityName.roleName : "";
    *kept = p;
    {
        // Only swaps happen under the spin lock, so its holder never allocates or frees. The old
        // buffers end up in the locals declared above this block and are freed at the end of the
        // function, after the lock is released.
        std::lock_guard<zuv::osapi::SpinLock> names(e->namesLock);
        e->userData.swap(userData);
        e->entityName.swap(entityName);
        e->roleName.swap(roleName);
    }
    // The struct copy brought over the caller's pointers. Those the endpoint keeps no copy of are
    // cleared, because the caller may free its memory once the call returns.
    kept->durability.storageSettings.fileName = nullptr;
    kept->durability.storageSettings.traceFileName = nullptr;
    // Length and capacity are both the size of the endpoint's own vector: 4 bytes of user data
    // give 4, 4 and a pointer to them, and no data gives 0, 0 and null.
    kept->userData = PRESSequenceOctet{uint32_t(e->userData.size()), uint32_t(e->userData.size()),
                                       e->userData.empty() ? nullptr : e->userData.data()};
    // Emptied here and filled again by the caller from its own kept lists: by creation at once,
    // and by keepLists after a property change.
    kept->property = PRESSequenceProperty{};
    kept->dataTags = PRESSequenceProperty{};
    kept->availability = PRESAvailabilityQosPolicy{};
    // An absent name stays null and is not turned into an empty string, so a reader of the
    // property can still tell the two apart.
    kept->entityName.name = p.entityName.name != nullptr ? e->entityName.data() : nullptr;
    kept->entityName.roleName = p.entityName.roleName != nullptr ? e->roleName.data() : nullptr;
}

// The encapsulation and channel policies are emptied here because the shared template cannot name
// them for readers. applyProperty calls the template directly and so repeats these two lines; a
// further writer-only member with pointers needs clearing in both places.
void keepWriterProperty(PRESPsWriter *w, const PRESPsWriterProperty &p) {
    keepProperty(w, &w->property, p);
    w->property.encapsulation = PRESTransportEncapsulationQosPolicy{};
    w->property.channels = PRESLocatorFilterQosPolicy{};
}

// Also ends an endpoint whose creation failed part way, so the steps here must cope with an engine
// that was never made. The reader's feed and the writer's participant-wide liveliness are undone
// while the object is whole, and the delete goes through the real type so that the members of that
// type are destroyed.
void deleteEndpoint(PsEndpoint *e) {
    if (!e->writer) stopFeeding(static_cast<PRESPsReader *>(e));
    if (e->writer) leaveParticipantAsserted(static_cast<PRESPsWriter *>(e));
    PRESLocalEntity_finalize(&e->head.entity);
    if (e->writer) {
        delete static_cast<PRESPsWriter *>(e);
    } else {
        delete static_cast<PRESPsReader *>(e);
    }
}

// Policies an enabled endpoint keeps for life.
template <typename Property>
bool immutableChanged(const Property &was, const Property &p) {
    // Times are equal when both the seconds and the fraction are, without any conversion that
    // could round.
    const auto sameTime = [](const ZUVNtpTime &a, const ZUVNtpTime &b) { return a.sec == b.sec && a.frac == b.frac; };
    // What is not compared here may change on an enabled endpoint. Raising the history depth from
    // 5 to 10 makes applyProperty refuse the whole property, while a new deadline, latency budget
    // or user data passes.
    if (was.reliability.kind != p.reliability.kind || was.durability.kind != p.durability.kind ||
        was.liveliness.kind != p.liveliness.kind ||
        !sameTime(was.liveliness.leaseDuration, p.liveliness.leaseDuration) || was.ownership.kind != p.ownership.kind ||
        was.destinationOrder.kind != p.destinationOrder.kind || was.history.kind != p.history.kind ||
        was.history.depth != p.history.depth || was.resourceLimits.maxSamples != p.resourceLimits.maxSamples ||
        was.resourceLimits.maxInstances != p.resourceLimits.maxInstances ||
        was.resourceLimits.maxSamplesPerInstance != p.resourceLimits.maxSamplesPerInstance ||
        was.representation.length != p.representation.length) {
        return true;
    }
    // The lengths are known to be equal by now, so one clamped count fits both arrays. The order
    // of the entries matters: the same representations in another order count as a change.
    const int32_t n = std::clamp(p.representation.length, 0, PRES_DATA_REPRESENTATION_MAX);
    return !std::equal(p.representation.value, p.representation.value + n, was.representation.value);
}

// Different counts settle it before any locator is read. The clamp keeps the comparison inside the
// arrays, and two equal counts of 0 or less compare no bytes and so are the same.
bool sameLocators(const PRESLocatorQosPolicy &a, const PRESLocatorQosPolicy &b) {
    if (a.count != b.count) return false;
    const int32_t n = std::clamp(a.count, 0, PRES_LOCATOR_LIST_MAX);
    return std::memcmp(a.locator, b.locator, sizeof(PRESLocator) * size_t(n)) == 0;
}

// A null pointer counts as no data whatever its length says, as octetsOf has it. The test for n ==
// 0 keeps a null pointer from reaching memcmp.
bool sameOctets(const PRESSequenceOctet &a, const std::vector<uint8_t> &b) {
    const size_t n = a.pointer != nullptr ? a.length : 0;
    return n == b.size() && (n == 0 || std::memcmp(a.pointer, b.data(), n) == 0);
}

// Applies what may change of a new property (the caller checked the
// rest); the domain learns of it when announce is set or what it sees
// changed.
template <typename Property>
int applyProperty(PsEndpoint *e, Property *kept, const Property &p, int announce) {
    // kept: the endpoint's own copy, replaced under the group's lock.
    LocalEndpoint *local = e->engine();
    // Starts from the caller's wish and can only turn true later, so an explicit announce counts
    // as a visible change even when every value stayed the same.
    bool seen = announce != 0;
    // What matching sees, with the group's partitions as they are now.
    EndpointDescriptor descriptor;
    bool inDirectory = false;
    {
        // The state check and the replacement share one hold of the group's lock. enableEndpoint
        // takes the same lock, so the endpoint cannot become enabled between the check for
        // immutable policies and the new values taking their place.
        std::lock_guard<std::mutex> lock(e->group->mutex);
        // Before enabling every policy may still change, since no peer has been matched on the old
        // ones. The refusal comes before any change, so the old property stays fully in force.
        if (e->head.state == PRES_ENTITY_STATE_ENABLED && immutableChanged(*kept, p)) {
            return ZUV_RESULT_IMMUTABLE_POLICY;
        }
        // Copied so that the directory can be updated after the group's lock is released, further
        // down.
        inDirectory = e->inDirectory;
        // Must be compared before keepProperty overwrites the user data and the locators these
        // tests look at.
        seen = seen || !sameOctets(p.userData, e->userData) || !sameLocators(p.unicastLocators, kept->unicastLocators);
        const PRESPresentationQosPolicy &presentation =
            e->writer ? e->group->writerProperty.presentation : e->group->readerProperty.presentation;
        // The security attributes and whether it is a discovery view are
        // the endpoint's for its life.
        const uint32_t securityAttributes = kept->securityAttributes;
        const uint32_t securityPluginAttributes = kept->securityPluginAttributes;
        const uint32_t view = kept->endpointFlags & PRES_ENDPOINT_FLAG_DISCOVERY_VIEW;
        try {
            // The descriptor is built before the kept copy is replaced: if memory runs out here,
            // the endpoint still has its old property. Its three lifelong values are then put back
            // over whatever the new property says.
            descriptor = descriptorOf(p, e->topic, e->group, presentation);
            descriptor.securityAttributes = securityAttributes;
            descriptor.securityPluginAttributes = securityPluginAttributes;
            descriptor.discoveryView = view != 0;
            keepProperty(e, kept, p);
        } catch (const std::bad_alloc &) {
            return ZUV_RESULT_OUT_OF_RESOURCES;
        }
        kept->securityAttributes = securityAttributes;
        kept->securityPluginAttributes = securityPluginAttributes;
        // Takes all the new flags except the discovery-view bit, which comes from the old ones. If
        // the endpoint was created as a view and the new flags lack the bit, it is set again; if
        // it was not, a bit in the new flags is dropped.
        kept->endpointFlags = (kept->endpointFlags & ~PRES_ENDPOINT_FLAG_DISCOVERY_VIEW) | view;
        if constexpr (std::is_same_v<Property, PRESPsWriterProperty>) {
            kept->encapsulation = PRESTransportEncapsulationQosPolicy{};
            kept->channels = PRESLocatorFilterQosPolicy{};
        }
        // Raised under the group's lock, the one PRESPsService_getLocalEndpointPropertyChangeEpoch
        // reads it under. A change that neither announce nor the comparison above marks as seen
        // leaves the number alone.
        if (seen) ++e->propertyEpoch;
    }
    if (seen) local->noteAnnounced();
    if (!isInfinite(p.deadline)) ensureListenerEngine(e->participant);
    // An infinite deadline becomes INT64_MAX, which the tracker takes as none and which makes it
    // forget its instances. Any other is at least 1 ns, so a deadline of zero still gives a
    // positive period.
    local->deadlines().setPeriod(isInfinite(p.deadline) ? INT64_MAX : std::max<int64_t>(toNanoseconds(p.deadline), 1));
    // The instances' new deadlines may come sooner than the thread waits.
    if (!local->deadlines().empty()) local->noteTimerArmed();
    // Matching sees the new deadline and latency budget.
    if (inDirectory) {
        // The group's lock is no longer held here, and the engine itself is passed because the
        // directory changes the descriptor inside it under its own lock.
        EndpointDirectory &d = EndpointDirectory::ofDomain(e->domainId);
        if (e->writer) {
            d.updateWriter(static_cast<PRESPsWriter *>(e)->local.get(), descriptor);
        } else {
            d.updateReader(static_cast<PRESPsReader *>(e)->local.get(), descriptor);
        }
    }
    return ZUV_RESULT_OK;
}

// A reader the application still works with (samples on loan, read
// conditions) is deleted only with its whole group.
bool readerInUse(PRESPsReader *r) {
    // Asked when the application destroys a single reader. destroyContainedEndpoint does not ask,
    // so a caller that goes there directly removes the reader in spite of loans and conditions.
    return r->local->hasOpenLoans() || PRESPsReader_getReadConditionCount(r, nullptr) > 0;
}

}  // namespace

// Polls every 100 microseconds until the count is zero. It does not keep new calls from starting,
// so the endpoint must first be made unreachable or closed to them. A thread that is itself
// counted in calls must not come here: it would wait for itself forever.
void waitForCalls(const PsEndpoint *e) {
    while (e->calls.load(std::memory_order_acquire) != 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Returns a result code and leaves reasons and announcements to PRESLocalEndpoint_enable. The
// group's lock is held throughout, including the directory call, so a concurrent property change
// sees the endpoint either not yet enabled or already in the directory.
int enableEndpoint(PsEndpoint *e, REDAWorker *) {
    std::lock_guard<std::mutex> lock(e->group->mutex);
    // Enabling twice is not an error and does not add the endpoint to the directory again. A
    // destroyed endpoint fails the next test, as does one whose group or topic is not enabled yet.
    if (e->head.state == PRES_ENTITY_STATE_ENABLED) return ZUV_RESULT_OK;
    if (e->head.state != PRES_ENTITY_STATE_CREATED || e->group->head.state != PRES_ENTITY_STATE_ENABLED ||
        !PRESTopic_isEnabled(e->topic)) {
        return ZUV_RESULT_PRECONDITION_NOT_MET;
    }
    if (!e->writer) {
        // A reader takes the property in force now: what changed since its
        // creation (its cache limits among it) is fixed from here on.
        auto *r = static_cast<PRESPsReader *>(e);
        // Comes before the reader joins the directory, because samples may arrive as soon as it is
        // matched and the cache limits must be settled by then.
        r->local->reconfigure(descriptorOf(r->property, e->topic, e->group, e->group->readerProperty.presentation),
                              readerConfigOf(r->property, e->handleKind));
    }
    // The release store pairs with the acquire load in PRESPsWriter_assertLiveliness, which looks
    // at the state without taking the group's lock.
    __atomic_store_n(&e->head.state, PRES_ENTITY_STATE_ENABLED, __ATOMIC_RELEASE);
    e->inDirectory = true;
    // Matching starts: the domain's endpoints are matched with it now.
    EndpointDirectory &d = EndpointDirectory::ofDomain(e->domainId);
    if (e->writer) {
        d.addWriter(static_cast<PRESPsWriter *>(e)->local.get());
    } else {
        d.addReader(static_cast<PRESPsReader *>(e)->local.get());
    }
    return ZUV_RESULT_OK;
}

// Takes the endpoint apart in a fixed order: out of the group, no more events, no more calls, out
// of the directory, out of the participant, then the finalize hook and the delete. Each step
// relies on the earlier ones having cut off a way to reach the endpoint. Returns 1, or 0 with a
// reason when the endpoint is not in this group.
int destroyContainedEndpoint(PRESParticipant *self, int *failReason, PRESGroup *group, PsEndpoint *e,
                             REDAWorker *worker) {
    bool inDirectory = false;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        // Finding and erasing under one hold of the lock lets a single caller take the endpoint
        // out; a second one finds nothing and gets PRECONDITION_NOT_MET.
        auto it = std::find(group->endpoints.begin(), group->endpoints.end(), e);
        if (group->participant != self || it == group->endpoints.end()) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
        group->endpoints.erase(it);
        inDirectory = e->inDirectory;
        __atomic_store_n(&e->head.state, PRES_ENTITY_STATE_DESTROYED, __ATOMIC_RELEASE);
    }
    // No status event reaches it from now on (a callback about it in
    // progress on the listener thread ends first).
    forgetEndpoint(e);
    if (e->writer) {
        auto *w = static_cast<PRESPsWriter *>(e);
        // Writes waiting for readers' room give up, and the calls under way
        // leave; from here on nothing waits for room.
        w->local->close();
        // Must follow close(): a write still blocked for room counts as a call under way, and
        // waiting first would last as long as that write stays blocked.
        waitForCalls(e);
        // No answer to a topic query starts from now on: the periods of
        // those under way end.
        w->topicQueryPacing.stop();
        // Samples still queued or held are dropped; a coherent set left
        // open stays incomplete.
        detachWriter(w->local.get());
        w->local->abandonCoherentSet();
        if (inDirectory) {
            // Readers see the instances lose their writer (disposed when it
            // auto-disposes) before it unmatches.
            w->local->resume();
            // Held samples go before the instances are unregistered, so that what readers see last
            // is the end of the instances and not old data.
            forgetHeldSamples(w);
            w->local->unregisterAll();
            EndpointDirectory::ofDomain(e->domainId).removeWriter(w->local.get());
        }
        // For a writer that was never enabled the block above is skipped, and this is what drops
        // its held samples.
        forgetHeldSamples(w);
    } else {
        auto *r = static_cast<PRESPsReader *>(e);
        // Unmatching comes first, so that no matched writer is still delivering while the filter,
        // conditions and queries below are taken away.
        if (inDirectory) EndpointDirectory::ofDomain(e->domainId).removeReader(r->local.get());
        forgetReaderFilter(r);
        retireReaderCounts(r);
        deleteReadConditions(r, worker);
        deleteTopicQueries(r, worker);
        if (r->feed.load() != nullptr) zuv::disc::forgetBuiltinReader(self->link.discovery(), r);
    }
    (void)PRESParticipant_removeEntity(self, e->head.guid.objectId);
    // A description of it under way (discovery queries) ends first.
    waitForCalls(e);
    // Unmatched from everything: its key material goes.
    unregisterEndpointCrypto(e, worker);
    (void)PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(self, e->head.guid.objectId, 0);
    // Gives back the use that creation counted. A creation that failed never counted one, and its
    // cleanup does not come through here.
    useTopic(e->topic, -1);
    // The hook gets the user object while its memory still exists; deleteEndpoint below releases
    // it together with the endpoint.
    callFinalizeHook(serviceFinalizeHook(self, e->writer ? kHookWriter : kHookReader), e->userObject.get(), worker);
    // What the two reports at the end need is copied now, because they run after the endpoint is
    // gone. Whether it is listed is asked of its engine and so has to be worked out before the
    // delete as well.
    const int32_t domainId = e->domainId;
    const PRESGuid guid = e->head.guid;
    const bool writer = e->writer;
    const bool announced = inDirectory;
    const bool listed = announced && !isUnlisted(localOf(e));
    deleteEndpoint(e);
    if (announced) announceEndpointChange(domainId, guid, writer);
    if (listed) reportLocalEndpointDeleted(self, guid, writer);
    return 1;
}

}  // namespace zuv::pres

using namespace zuv::pres;

namespace {

// A reader holds its lists directly and a writer through a pointer; these two overloads hide the
// difference so that keepLists can serve both. The pointer must not be null, which creation sees
// to.
KeptPropertyList &kept(KeptPropertyList &list) { return list; }
KeptPropertyList &kept(const std::unique_ptr<KeptPropertyList> &list) { return *list; }

// The endpoint keeps its property and data-tag lists (get-property gives
// them back).
template <typename Endpoint, typename Property>
int keepLists(Endpoint *self, const Property &property) {
    // Runs after applyProperty, whose keepProperty left both lists empty. Until this is done,
    // get-property would show an endpoint without properties and tags.
    std::lock_guard<std::mutex> lock(self->group->mutex);
    try {
        // The new lists are built aside because the given property may be a view of the lists
        // being replaced. The sequences are taken before the swap, so they must stay valid when a
        // list's contents move to another KeptPropertyList. The old contents are freed with these
        // locals.
        KeptPropertyList properties;
        KeptPropertyList dataTags;
        self->property.property = properties.assign(property.property);
        self->property.dataTags = dataTags.assign(property.dataTags);
        std::swap(kept(self->keptProperties), properties);
        std::swap(kept(self->keptDataTags), dataTags);
    } catch (const std::bad_alloc &) {
        // One of the sequences may already point into a local list that is being destroyed, so
        // both are emptied.
        self->property.property = PRESSequenceProperty{};
        self->property.dataTags = PRESSequenceProperty{};
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return ZUV_RESULT_OK;
}

}  // namespace

extern "C" {

// The property must be of the type that fits the group: a writer property if the group holds
// writers, otherwise a reader property; nothing checks this. Returns the new endpoint, not yet
// enabled, or null with a reason.
void *PRESParticipant_createLocalEndpoint(PRESParticipant *self, int *failReason, int *enableNow, PRESGroup *group,
                                          PRESTopic *topic, uint32_t objectId, const void *property,
                                          const void *listener, uint32_t listenerMask, uint32_t requestedMask,
                                          REDAWorker *) {
    // Cleared before any check, so a caller that looks at it after a failure finds 0.
    if (enableNow != nullptr) *enableNow = 0;
    if (self == nullptr || group == nullptr || topic == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    if (group->participant != self || topic->participant != self) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return nullptr;
    }
    const bool writer = group->writers;
    PsEndpoint *e = writer ? static_cast<PsEndpoint *>(new (std::nothrow) PRESPsWriter())
                           : static_cast<PsEndpoint *>(new (std::nothrow) PRESPsReader());
    if (e == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    // Set straight after allocation, since engine(), deleteEndpoint and the crypto, notifier and
    // directory paths cast by this flag.
    e->writer = writer;
    e->participant = self;
    e->group = group;
    e->topic = topic;
    e->listener = listener;
    e->listenerMask = listenerMask;
    e->requestedMask = requestedMask;
    e->domainId = participantDomain(self);

    PRESServiceProperty service{};
    (void)PRESPsService_getProperty(PRESParticipant_getService(self), &service);
    int reason = ZUV_RESULT_OK;
    try {
        const PRESDataRepresentationQosPolicy &representation =
            writer ? static_cast<const PRESPsWriterProperty *>(property)->representation
                   : static_cast<const PRESPsReaderProperty *>(property)->representation;
        const bool xcdr2 = isXcdr2(representation);
        // Settled once from the first representation given. The engines get it at creation, and
        // later property changes pass the same value again; the list itself can no longer change
        // once the endpoint is enabled.
        e->handleKind = xcdr2 ? 3 : 1;
        // The entity is initialized only when the user object got its memory, as || stops at the
        // first failure. Both failures are reported as out of resources.
        if (!e->userObject.allocate(writer ? service.writerUserObjectSize : service.readerUserObjectSize,
                                    writer ? service.writerUserObjectAlignment : service.readerUserObjectAlignment,
                                    writer ? "PRESPsWriterUserObject" : "PRESPsReaderUserObject") ||
            PRESLocalEntity_initialize(&e->head.entity, group->area) == 0) {
            reason = ZUV_RESULT_OUT_OF_RESOURCES;
        }
        if (reason == ZUV_RESULT_OK) {
            if (e->head.entity.statusCondition != nullptr) {
                PRESStatusCondition_setUserObject(e->head.entity.statusCondition, e->userObject.get());
            }
            PRESTypePluginEndpointInfo info{};
            info.endpointKind = writer ? PRES_TYPEPLUGIN_ENDPOINT_WRITER : PRES_TYPEPLUGIN_ENDPOINT_READER;
            info.initialSampleCount = 1;
            info.maxSampleCount = -1;
            info.properties = writer ? &static_cast<const PRESPsWriterProperty *>(property)->property
                                     : &static_cast<const PRESPsReaderProperty *>(property)->property;
            info.encapsulationId = xcdr2 ? ZUV_CDR_ENCAPSULATION_ID_CDR2_LE : ZUV_CDR_ENCAPSULATION_ID_CDR_LE;
            // A key-protected endpoint never shows a key in its hash.
            const uint32_t security = writer ? static_cast<const PRESPsWriterProperty *>(property)->securityAttributes
                                             : static_cast<const PRESPsReaderProperty *>(property)->securityAttributes;
            // Both bits are needed: a key-protected bit without the valid bit is ignored, as the
            // attributes then carry no meaning.
            info.forceKeyHashMD5 = (security & PRES_ENDPOINT_SECURITY_VALID) != 0 &&
                                   (security & PRES_ENDPOINT_SECURITY_KEY_PROTECTED) != 0;
            e->type = std::make_unique<TypePluginEndpoint>(*topicType(topic)->registration, info);
            if (!e->type->valid()) reason = ZUV_RESULT_PRECONDITION_NOT_MET;
        }
        // A writer keeps its samples in the history plug-in it names.
        PRESWriterHistoryPlugin *historyPlugin = nullptr;
        if (reason == ZUV_RESULT_OK && writer) {
            // Reads the caller's property, because the endpoint's own copy is not made until
            // further down. A name no plug-in has fails the creation; there is no fallback to
            // memory.
            historyPlugin = historyPluginOf(self, static_cast<const PRESPsWriterProperty *>(property)->property);
            if (historyPlugin == nullptr) reason = ZUV_RESULT_PRECONDITION_NOT_MET;
        }
        if (reason == ZUV_RESULT_OK) {
            // The object id: the caller's key part, or the next of the
            // participant.
            const uint8_t kind = uint8_t(objectId);
            // The low byte is the entity kind and the upper 24 bits are the key. 0x00000103 has
            // key 1 and is used as it stands; 0x00000003 has key 0, so the participant gives the
            // next id of kind 3.
            const uint32_t id = (objectId >> 8) != 0 ? objectId : PRESParticipant_nextObjectId(self, kind);
            e->head.guid = participantGuid(self);
            e->head.guid.objectId = id;
            // Held until the endpoint is in the group's list, so that the partitions,
            // presentation, suspension and coherent set read below all belong to one moment and no
            // change of the group can miss the new endpoint.
            std::lock_guard<std::mutex> lock(group->mutex);
            PRESPresentationQosPolicy presentation =
                writer ? group->writerProperty.presentation : group->readerProperty.presentation;
            if (writer) {
                auto *w = static_cast<PRESPsWriter *>(e);
                const auto &p = *static_cast<const PRESPsWriterProperty *>(property);
                keepWriterProperty(w, p);
                // These lists must exist before the assignments below, which put back what
                // keepWriterProperty has just emptied.
                w->keptProperties = std::make_unique<KeptPropertyList>();
                w->keptDataTags = std::make_unique<KeptPropertyList>();
                w->property.property = w->keptProperties->assign(p.property);
                w->property.dataTags = w->keptDataTags->assign(p.dataTags);
                WriterConfig config = writerConfigOf(p, e->handleKind);
                config.historyPlugin = historyPlugin;
                w->local = std::make_unique<LocalWriter>(e->head.guid, descriptorOf(p, topic, group, presentation),
                                                         config, e->type->support(), e->head.entity.statusCondition);
                w->local->setOwner(e);
                w->local->setRemoteFilterContext(self, topicType(topic)->record.typeCode);
                w->sendListener.store(listener, std::memory_order_release);
                w->local->setDataSource(deferredWriteSource(w));
                // A writer born into a suspended group or an open coherent set has to join it, or
                // its samples would go out alone while those of its siblings are held together. It
                // takes the group's current sequence number for the set.
                if (group->suspensionDepth > 0) suspendWriter(w);
                if (group->coherentDepth > 0) w->local->beginCoherentSet(group->head.guid, group->coherentSequence);
                // An asynchronous writer's samples go through its flow
                // controller's queue.
                if (p.publishMode.flowController != nullptr) {
                    reason = attachWriter(self, p.publishMode.flowController, w->local.get(), p.publishMode.priority,
                                          p.latencyBudget);
                }
            } else {
                auto *r = static_cast<PRESPsReader *>(e);
                const auto &p = *static_cast<const PRESPsReaderProperty *>(property);
                keepProperty(r, &r->property, p);
                r->property.property = r->keptProperties.assign(p.property);
                r->property.dataTags = r->keptDataTags.assign(p.dataTags);
                r->local = std::make_unique<LocalReader>(e->head.guid, descriptorOf(p, topic, group, presentation),
                                                         readerConfigOf(p, e->handleKind), e->type->support(),
                                                         e->head.entity.statusCondition);
                r->local->setOwner(e);
            }
            if (reason != ZUV_RESULT_OK) {
                // The flow controller refused the writer.
            } else if (PRESParticipant_lookupEntity(self, id) != nullptr) {
                // The id is looked up under the group's lock, after the engine was made; the
                // cleanup below then undoes the whole endpoint.
                reason = ZUV_RESULT_NAME_NOT_UNIQUE;
            } else if (!PRESParticipant_addEntity(self, id, e)) {
                reason = ZUV_RESULT_OUT_OF_RESOURCES;
            } else {
                // The last step, so an endpoint that failed earlier is never seen in the group. If
                // the list itself cannot grow, the id is already registered and the cleanup below
                // takes it back.
                group->endpoints.push_back(e);
            }
        }
    } catch (const std::bad_alloc &) {
        reason = ZUV_RESULT_OUT_OF_RESOURCES;
    }
    if (reason != ZUV_RESULT_OK) {
        // The comparison with e matters: after NAME_NOT_UNIQUE the id belongs to another entity,
        // which must stay registered. If it is e, other threads may have found it by its id, so
        // their calls are waited for before the delete.
        if (e->head.guid.objectId != 0 && PRESParticipant_lookupEntity(self, e->head.guid.objectId) == e) {
            (void)PRESParticipant_removeEntity(self, e->head.guid.objectId);
            waitForCalls(e);
        }
        deleteEndpoint(e);
        setReason(failReason, reason);
        return nullptr;
    }
    // Counted only once creation can no longer fail; destroyContainedEndpoint takes it back.
    useTopic(topic, 1);
    // Status events go to the participant's listener thread; deadlines are
    // watched there.
    attachEndpointNotifier(e);
    const ZUVNtpTime deadline = writer ? static_cast<const PRESPsWriterProperty *>(property)->deadline
                                       : static_cast<const PRESPsReaderProperty *>(property)->deadline;
    // Deadlines are checked on the listener thread, so a period is set only when that engine runs.
    // Without one the tracker keeps its initial INT64_MAX and watches nothing.
    if (!isInfinite(deadline) && ensureListenerEngine(self)) {
        e->engine()->deadlines().setPeriod(std::max<int64_t>(toNanoseconds(deadline), 1));
    }
    if (writer) {
        const PRESLivelinessQosPolicy &liveliness = static_cast<const PRESPsWriterProperty *>(property)->liveliness;
        // The order of the tests matters: with kind 0 or an infinite lease the listener engine is
        // not even started. Any other lease has to be watched in time, so it is set only when the
        // engine runs.
        if (liveliness.kind == 0 || isInfinite(liveliness.leaseDuration) || ensureListenerEngine(self)) {
            static_cast<PRESPsWriter *>(e)->local->setLease(liveliness.kind, liveliness.leaseDuration);
            if (liveliness.kind == kManualByParticipantLiveliness)
                joinParticipantAsserted(static_cast<PRESPsWriter *>(e));
        }
    }
    // An engine starts with no interest at all, and its notify() passes on nothing until some is
    // set, so this follows the attaching of the notifier.
    refreshEndpointInterest(e);
    // The endpoint is not enabled here. The caller learns that the group wants it and calls
    // PRESLocalEndpoint_enable itself, when the group's lock is free again for enableEndpoint to
    // take.
    if (enableNow != nullptr) {
        std::lock_guard<std::mutex> lock(group->mutex);
        *enableNow = (writer ? group->writerProperty.autoenableCreatedEntities
                             : group->readerProperty.autoenableCreatedEntities) != 0
                         ? 1
                         : 0;
    }
    return e;
}

int PRESParticipant_destroyLocalEndpoint(PRESParticipant *self, int *failReason, PRESGroup *group, void *endpoint,
                                         REDAWorker *worker) {
    auto *e = static_cast<PsEndpoint *>(endpoint);
    if (self == nullptr || group == nullptr || e == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Refused before anything is taken apart, so the application can return its loans, delete its
    // conditions and try again.
    if (!e->writer && readerInUse(static_cast<PRESPsReader *>(e))) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    return destroyContainedEndpoint(self, failReason, group, e, worker);
}

int PRESLocalEndpoint_enable(void *endpoint, int *failReason, REDAWorker *worker) {
    if (endpoint == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // A secure participant's endpoint has its key material before any
    // reader or writer matches it.
    auto *e = static_cast<PsEndpoint *>(endpoint);
    // Remembers whether the key material was there already, so that a failed attempt undoes just
    // what it registered and does not strip an endpoint that had it from before.
    const bool registeredBefore = e->crypto != nullptr;
    registerEndpointCrypto(e, worker);
    const int rc = enableEndpoint(e, worker);
    if (rc != ZUV_RESULT_OK) {
        if (!registeredBefore) unregisterEndpointCrypto(e, worker);
        setReason(failReason, rc);
        return 0;
    }
    auto *enabled = static_cast<PsEndpoint *>(endpoint);
    announceEndpointChange(enabled->domainId, enabled->head.guid, enabled->writer);
    reportLocalEndpoint(enabled, zuv::disc::LocalEndpointEvent::kEnabled);
    // The queries made while the reader was disabled are announced now.
    if (!enabled->writer && !enablePendingTopicQueries(static_cast<PRESPsReader *>(enabled), worker)) {
        // The endpoint is already enabled and announced by now; the failure concerns the pending
        // queries alone.
        setReason(failReason, ZUV_RESULT_ERROR);
        return 0;
    }
    return 1;
}

// Takes the group's lock because the state is changed under it; a null endpoint counts as not
// enabled.
int PRESLocalEndpoint_isEnabled(const void *endpoint) {
    const auto *e = static_cast<const PsEndpoint *>(endpoint);
    if (e == nullptr) return 0;
    std::lock_guard<std::mutex> lock(e->group->mutex);
    return e->head.state == PRES_ENTITY_STATE_ENABLED ? 1 : 0;
}

// The condition covers both tests, so null gives 0, the same answer as for a reader. A caller that
// must tell the two apart checks for null itself.
int PRESLocalEndpoint_isWriter(const void *endpoint) {
    return endpoint != nullptr && static_cast<const PsEndpoint *>(endpoint)->writer ? 1 : 0;
}

// The endpoint owns the memory, so the pointer must not be used after the endpoint is destroyed.
void *PRESLocalEndpoint_getUserObject(const void *endpoint) {
    return endpoint != nullptr ? static_cast<const PsEndpoint *>(endpoint)->userObject.get() : nullptr;
}

int PRESPsWriter_setProperty(PRESPsWriter *self, int *failReason, const PRESPsWriterProperty *property, int announce,
                             REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Three steps in a fixed order: applyProperty checks and may refuse, then the engine's
    // configuration follows, then the lists are kept. A refusal for an immutable policy stops the
    // chain before anything has changed.
    int rc = applyProperty(self, &self->property, *property, announce);
    // Built from the caller's property and not from the kept one, whose list is still empty here;
    // the deferred-write setting would otherwise be lost.
    if (rc == ZUV_RESULT_OK) self->local->updateConfig(writerConfigOf(*property, self->handleKind));
    if (rc == ZUV_RESULT_OK) rc = keepLists(self, *property);
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    // Without announce nothing is sent from here, even though new user data or unicast locators
    // still raise the epoch in applyProperty.
    if (announce) announceEndpointChange(self->domainId, self->head.guid, self->writer);
    if (announce) reportLocalEndpoint(self, zuv::disc::LocalEndpointEvent::kChanged);
    return 1;
}

int PRESPsReader_setProperty(PRESPsReader *self, int *failReason, const PRESPsReaderProperty *property, int announce,
                             REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    int rc = applyProperty(self, &self->property, *property, announce);
    // For an enabled reader the history and resource limits in this configuration equal the old
    // ones, since applyProperty refuses a change to them. A reader not yet enabled is configured
    // once more by enableEndpoint.
    if (rc == ZUV_RESULT_OK) self->local->updateConfig(readerConfigOf(*property, self->handleKind));
    if (rc == ZUV_RESULT_OK) rc = keepLists(self, *property);
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    if (announce) announceEndpointChange(self->domainId, self->head.guid, self->writer);
    if (announce) reportLocalEndpoint(self, zuv::disc::LocalEndpointEvent::kChanged);
    return 1;
}

int PRESPsService_getLocalEndpointPropertyChangeEpoch(PRESPsService *, int *failReason, const void *endpoint,
                                                      uint64_t *epoch, REDAWorker *) {
    const auto *e = static_cast<const PsEndpoint *>(endpoint);
    if (e == nullptr || epoch == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // applyProperty raises the number under this lock. A caller keeps the last value it saw: if
    // the new one differs, the property has visibly changed in between.
    std::lock_guard<std::mutex> lock(e->group->mutex);
    *epoch = e->propertyEpoch;
    return 1;
}

int PRESPsWriter_assertLiveliness(PRESPsWriter *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Read without the group's lock, so that a frequent assertion does not contend with changes to
    // the group. A writer that is not yet enabled or is being destroyed gets NOT_ENABLED.
    if (__atomic_load_n(&self->head.state, __ATOMIC_ACQUIRE) != PRES_ENTITY_STATE_ENABLED) {
        setReason(failReason, ZUV_RESULT_NOT_ENABLED);
        return 0;
    }
    // A true answer means the assertion was made for the participant as a whole and nothing is
    // left to do for this writer. Otherwise the writer renews its own lease, wakes the timer
    // thread if that asks for it, and tells its peers on the wire in either case.
    if (!self->local->assertThroughParticipant()) {
        if (self->local->assertLiveliness()) self->local->noteTimerArmed();
        self->local->assertLivelinessOnWire();
    }
    return 1;
}

}  // extern "C"
