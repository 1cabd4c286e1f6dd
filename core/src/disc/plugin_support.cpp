// What an application's discovery plug-in tells its participant: cookies,
// and the remote participants, writers and readers it asserts, removes or
// unregisters.  Asserted entities go where built-in discovery puts what it
// finds (the participant's remote participant table and the domain's
// endpoint directory), so they are listed, described and matched alike;
// the manager keeps what each plug-in asserted, under which cookie, and
// the asserted participants' descriptions.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "disc/disc_private.h"
#include "disc/participant_link.h"
#include "mig/rtps_wire.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/result.h"

namespace {

using zuv::disc::EndpointAnnouncement;
using zuv::disc::ParticipantAnnouncement;
using Asserted = DISCPluginHandle::Asserted;
using Prefix = std::array<uint32_t, 3>;

// Drops the objectId, so a participant and its endpoints give the same key. Guids {1,2,3,A} and
// {1,2,3,B} both become {1,2,3}, which is how the code below groups endpoints with their
// participant.
Prefix prefixOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId}; }

// Returns 0, the failure value of the C entry points, so that a caller can store the reason and
// leave in one statement. A null failReason is allowed and simply loses the reason.
int fail(int *failReason, int reason) {
    if (failReason != nullptr) *failReason = reason;
    return 0;
}

// Counterpart of fail: returns 1 and overwrites any reason left from an earlier call with
// ZUV_RESULT_OK.
int succeed(int *failReason) {
    if (failReason != nullptr) *failReason = ZUV_RESULT_OK;
    return 1;
}

// A null handle gives a null participant, so callers that test only the result have also covered a
// null self before they touch self->manager.
PRESParticipant *participantOfHandle(DISCPluginHandle *self) {
    return self != nullptr ? zuv::disc::participantOf(self->manager) : nullptr;
}

// ---- Cookies ---------------------------------------------------------------------------

DISCPluginListener_CompareCookies comparerOf(const DISCPluginHandle *self) {
    // No listener means no comparison function; findCookie then compares the raw bytes.
    if (self->listener == nullptr) return nullptr;
    // The listener pointer is untyped here, and the endpoint flag is what tells which of the two
    // listener structures it points to. The flag and the listener must therefore agree, or the
    // wrong member would be read and called.
    return self->endpoint ? static_cast<const DISCEndpointDiscoveryPluginListener *>(self->listener)->compareCookies
                          : static_cast<const DISCParticipantDiscoveryPluginListener *>(self->listener)->compareCookies;
}

// The handle of the cookie with this value, 0 when there is none.  The
// plug-in's comparison is called without the manager's lock.
uint64_t findCookie(DISCPluginHandle *self, const DISCCookie &value) {
    // Works on a copy of the cookies. The mutex is not recursive, so a comparison function that
    // called back into the cookie functions while the lock was held would block on itself; the
    // copy also keeps the loop valid if the cookies change meanwhile.
    std::vector<std::pair<uint64_t, DISCCookie>> cookies;
    {
        std::lock_guard<std::mutex> lock(self->manager->mutex);
        cookies.assign(self->cookies.begin(), self->cookies.end());
    }
    const DISCPluginListener_CompareCookies compare = comparerOf(self);
    for (const auto &[id, cookie] : cookies) {
        // The plug-in's function follows the memcmp convention, where 0 means equal. Without one,
        // all DISC_COOKIE_SIZE bytes must match, including any the plug-in left unused.
        const bool same = compare != nullptr ? compare(&self->pluginData, &cookie, &value) == 0
                                             : std::memcmp(cookie.value, value.value, DISC_COOKIE_SIZE) == 0;
        if (same) return id;
    }
    // 0 can stand for no match because handles are numbered by incrementing before use and
    // forgetCookie refuses 0.
    return 0;
}

// Asserting a value that is already held hands back its existing handle instead of adding a second
// entry. On failure the caller's handle is left as it was.
int assertCookie(DISCPluginHandle *self, int *failReason, DISCCookieHandle *cookieHandle, const DISCCookie *value) {
    if (self == nullptr || cookieHandle == nullptr || value == nullptr)
        return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // Called before the lock is taken below, since findCookie takes the same mutex itself.
    uint64_t id = findCookie(self, *value);
    if (id == 0) {
        std::lock_guard<std::mutex> lock(self->manager->mutex);
        try {
            // The counter is raised first and then used: with lastCookie at 4 the new cookie gets
            // 5. Removal does not lower it, so the handle of a removed cookie is not given to a
            // later one. If emplace runs out of memory, the number is just skipped.
            id = ++self->lastCookie;
            self->cookies.emplace(id, *value);
        } catch (const std::bad_alloc &) {
            return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        }
    }
    cookieHandle->value = id;
    return succeed(failReason);
}

// Removes the cookie but not what was asserted under it. Those entities stay known and merely lose
// the link, so a later removal by this cookie no longer finds them.
int forgetCookie(DISCPluginHandle *self, int *failReason, uint64_t id) {
    std::lock_guard<std::mutex> lock(self->manager->mutex);
    // An id of 0 is what findCookie returns for an unknown value, so removing by value ends here
    // with NOT_FOUND when nothing matched.
    if (id == 0 || self->cookies.erase(id) == 0) return fail(failReason, ZUV_RESULT_NOT_FOUND);
    for (DISCPluginHandle::AssertedEntity &e : self->asserted) {
        // Cleared in the same locked section as the erase, so nobody holding the lock sees an
        // entity that refers to a cookie already gone.
        if (e.cookie == id) e.cookie = 0;
    }
    return succeed(failReason);
}

// Whether the plug-in holds the cookie (0, no cookie, always).
bool holdsCookie(DISCPluginHandle *self, const DISCCookieHandle *cookieHandle) {
    // Both a null pointer and a zero value mean that the assertion carries no cookie, which
    // noteAsserted stores as 0.
    if (cookieHandle == nullptr || cookieHandle->value == 0) return true;
    std::lock_guard<std::mutex> lock(self->manager->mutex);
    return self->cookies.count(cookieHandle->value) != 0;
}

// ---- What each plug-in asserted ------------------------------------------------------------

bool sameGuid(const PRESGuid &a, const PRESGuid &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// How an assertion names the entity: kind, cookie and information.
struct AssertionTag {
    // Part of the key in noteAsserted together with the guid; cookie and information are only
    // carried along.
    Asserted kind;
    // Borrowed, like the information pointer: the tag is built for one call, and noteAsserted
    // copies the values out before it returns.
    const DISCCookieHandle *cookieHandle;
    const DISCDiscoveryInformation *information;
};

// Notes (or updates) the entity among those the plug-in asserted.
bool noteAsserted(DISCPluginHandle *self, const PRESGuid &guid, const AssertionTag &tag) {
    // The entry is built completely before the lock is taken, so the locked part is only the
    // search and the store.
    DISCPluginHandle::AssertedEntity noted;
    noted.guid = guid;
    noted.kind = tag.kind;
    noted.cookie = tag.cookieHandle != nullptr ? tag.cookieHandle->value : 0;
    // Records whether information was given at all, so that describeAssertion can tell a caller
    // that the information field was not supplied by the plug-in.
    noted.informed = tag.information != nullptr;
    if (tag.information != nullptr) noted.information = *tag.information;
    std::lock_guard<std::mutex> lock(self->manager->mutex);
    for (DISCPluginHandle::AssertedEntity &e : self->asserted) {
        if (e.kind == tag.kind && sameGuid(e.guid, guid)) {
            // The new entry replaces the old one whole. Asserting an entity again without a cookie
            // or information therefore clears those it had, and the list keeps one entry for each
            // kind and guid.
            e = noted;
            return true;
        }
    }
    try {
        self->asserted.push_back(noted);
    } catch (const std::bad_alloc &) {
        // Running out of memory is the one failure, and the callers turn it into OUT_OF_RESOURCES.
        return false;
    }
    return true;
}

// Every plug-in of the manager forgets the entities that match.
template <class Match>
void forgetAsserted(DISCPluginManager *manager, Match match) {
    // The match function runs with the manager's lock held, so it must not take that lock itself.
    // The ones passed in this file only compare guids and kinds.
    std::lock_guard<std::mutex> lock(manager->mutex);
    for (const std::unique_ptr<DISCPluginHandle> &h : manager->plugins) {
        // Goes through every handle because two plug-ins may have asserted the same entity;
        // clearing only the caller's list would leave describeAssertion finding it under the
        // other.
        std::erase_if(h->asserted, match);
    }
}

// Returns copies of the guids, so the caller can remove each entity afterwards. The removal
// functions take the same mutex and erase from the same list, which a loop over the live list
// could not survive. A cookie of 0 selects the entities noted without one, including those whose
// cookie was forgotten.
std::vector<PRESGuid> assertedUnder(DISCPluginHandle *self, uint64_t cookie, Asserted kind) {
    std::vector<PRESGuid> out;
    std::lock_guard<std::mutex> lock(self->manager->mutex);
    for (const DISCPluginHandle::AssertedEntity &e : self->asserted) {
        if (e.kind == kind && e.cookie == cookie) out.push_back(e.guid);
    }
    return out;
}

// ---- Remote participants ------------------------------------------------------------------

std::vector<PRESLocator> listOf(const PRESLocatorQosPolicy &policy) {
    // Keeps the count within the fixed array: -1 becomes 0 and gives an empty list, and a count
    // above PRES_LOCATOR_LIST_MAX is cut to that limit.
    const int32_t n = std::clamp(policy.count, 0, PRES_LOCATOR_LIST_MAX);
    return std::vector<PRESLocator>(policy.locator, policy.locator + n);
}

// The caller must have checked that data.parameters is not null. Names, locators, user data and
// properties are copied, so the announcement can be kept in the manager after the plug-in has
// reused or freed its record.
ParticipantAnnouncement announcementOf(const DISCParticipantDiscoveryData &data) {
    const DISCParticipantParameters &p = *data.parameters;
    ParticipantAnnouncement a;
    a.guid = data.guid;
    // Forced to the participant's objectId whatever the plug-in passed, since removal and
    // describeAssertion look for the guid in that form.
    a.guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    a.domainId = p.domainId;
    if (p.domainTag != nullptr) a.domainTag = p.domainTag;
    a.leaseDuration = p.leaseDuration;
    a.builtinEndpoints = p.builtinEndpoints;
    // The high byte goes first: a vendorId of 0x0102 gives vendor[0] = 1 and vendor[1] = 2,
    // whatever the byte order of the machine.
    a.vendor[0] = uint8_t(p.vendorId >> 8);
    a.vendor[1] = uint8_t(p.vendorId);
    a.defaultUnicast = listOf(p.defaultUnicastLocators);
    a.metatrafficUnicast = listOf(p.metatrafficUnicastLocators);
    a.metatrafficMulticast = listOf(p.metatrafficMulticastLocators);
    if (p.userData != nullptr && p.userDataLength > 0) a.userData.assign(p.userData, p.userData + p.userDataLength);
    // The length is bounded while scanning, so a name without a terminator is read for at most
    // DISC_ENTITY_NAME_MAX_LENGTH characters and a longer one is cut there.
    if (p.name != nullptr) a.name = std::string(p.name, strnlen(p.name, DISC_ENTITY_NAME_MAX_LENGTH));
    if (p.roleName != nullptr) a.roleName = std::string(p.roleName, strnlen(p.roleName, DISC_ENTITY_NAME_MAX_LENGTH));
    // A null property array makes the loop run zero times, even when propertyCount is positive.
    for (int32_t i = 0; p.property != nullptr && i < p.propertyCount; ++i) {
        const DISCProperty &property = p.property[i];
        // A property without a name is skipped, while one without a value is kept with an empty
        // string.
        if (property.name == nullptr) continue;
        a.properties.emplace_back(property.name, property.value != nullptr ? property.value : "");
    }
    // Ends at the first terminator, at partitionLength or at the buffer size, whichever comes
    // first. The joined text is kept as it is here; for endpoints, partitionsOf splits it.
    a.partition =
        std::string(p.partition, strnlen(p.partition, std::min<size_t>(p.partitionLength, DISC_PARTITION_BUFFER_SIZE)));
    return a;
}

// Looks in the participant's own table of remotes, so a participant found by built-in discovery
// counts as much as an asserted one. The objectId is ignored, which lets callers pass an
// endpoint's guid to ask about its participant.
bool knowsPrefix(PRESParticipant *participant, const PRESGuid &guid) {
    for (const zuv::disc::RemoteParticipant &r : zuv::disc::linkOf(participant).remotes().snapshot()) {
        if (prefixOf(r.guid) == prefixOf(guid)) return true;
    }
    return false;
}

// Checks everything first, then stores the description, notes the assertion and finally makes the
// participant known. Asserting a known participant again refreshes its stored data and table entry
// but does not announce it a second time.
int assertParticipant(DISCPluginHandle *self, int *failReason, const DISCParticipantDiscoveryData *data,
                      const DISCDiscoveryInformation *information, const DISCCookieHandle *cookieHandle) {
    PRESParticipant *participant = participantOfHandle(self);
    if (participant == nullptr || data == nullptr || data->parameters == nullptr) {
        return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    zuv::disc::ParticipantLink &link = zuv::disc::linkOf(participant);
    // Any guid with the local participant's prefix is refused, whatever its objectId, as is a
    // participant living in this process.
    if (prefixOf(data->guid) == prefixOf(link.guid()) || zuv::disc::isInProcess(data->guid)) {
        return fail(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);  // served directly, not discovered
    }
    if (link.remotes().isIgnored(data->guid)) return fail(failReason, ZUV_RESULT_NOT_ALLOWED_BY_SECURITY);
    if (!holdsCookie(self, cookieHandle)) return fail(failReason, ZUV_RESULT_NOT_FOUND);
    // Must be read before learn below, which puts the participant in the table; asked afterwards,
    // the answer would be that it is already known and the first-time steps would be skipped.
    const bool fresh = !knowsPrefix(participant, data->guid);
    try {
        ParticipantAnnouncement a = announcementOf(*data);
        zuv::disc::RemoteParticipant remote;
        // Copied out now because the announcement is moved into the manager a few lines down, and
        // the remaining steps still need the guid.
        remote.guid = a.guid;
        remote.state = 1;
        // The table entry takes the local link's domain, while the stored announcement keeps the
        // domainId that the plug-in supplied.
        remote.domainId = link.domainId();
        {
            std::lock_guard<std::mutex> lock(self->manager->mutex);
            // Stored before the participant becomes known, so code that reacts to the new
            // participant can already get its description through assertedAnnouncement. An earlier
            // description under the same prefix is replaced.
            self->manager->assertedParticipants[prefixOf(a.guid)] = std::move(a);
        }
        if (!noteAsserted(self, remote.guid, AssertionTag{Asserted::kParticipant, cookieHandle, information})) {
            return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        }
        // The plug-in carries its endpoints; matching holds them to what the
        // participant's authentication admits.
        if (fresh) (void)link.remoteParticipantMet(remote.guid);
        // Runs for repeated assertions too, not just for the first one.
        link.remotes().learn(remote);
        // Reported last, when the description, the note and the table entry are all in place for
        // whoever handles the report.
        if (fresh) zuv::disc::reportRemoteParticipantEnabled(participant, remote.guid, nullptr);
    } catch (const std::bad_alloc &) {
        return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
    }
    return succeed(failReason);
}

// The participant leaves with its endpoints, whoever discovered it.
int removeParticipant(DISCPluginHandle *self, int *failReason, const PRESGuid *guid) {
    PRESParticipant *participant = participantOfHandle(self);
    if (participant == nullptr || guid == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // The test is on the participant's table and not on this plug-in's assertions, so a
    // participant that another plug-in or built-in discovery brought in can be removed as well.
    if (!knowsPrefix(participant, *guid)) return fail(failReason, ZUV_RESULT_NOT_FOUND);
    // Rebuilt with the participant's objectId, so only the prefix of the caller's guid matters.
    const PRESGuid key{guid->hostId, guid->appId, guid->instanceId, PRES_OBJECT_ID_PARTICIPANT};
    // Reported before anything is erased, so the asserted description and the table entry are
    // still there while the report is handled.
    zuv::disc::reportRemoteParticipantGone(participant, key, zuv::disc::RemoteParticipantEnd::kLeft);
    {
        // Held just for the erase: forgetAsserted locks the same mutex next and would block if
        // this scope were wider.
        std::lock_guard<std::mutex> lock(self->manager->mutex);
        self->manager->assertedParticipants.erase(prefixOf(key));
    }
    // Matching on the prefix alone takes out the participant and the writers and readers asserted
    // for it, in one pass over all plug-ins.
    forgetAsserted(self->manager,
                   [&](const DISCPluginHandle::AssertedEntity &e) { return prefixOf(e.guid) == prefixOf(key); });
    zuv::disc::ParticipantLink &link = zuv::disc::linkOf(participant);
    link.remoteParticipantLost(key);
    link.remotes().forgetPrefix(key);
    return succeed(failReason);
}

// Succeeds even if no participant carries the cookie, and a guid that is already gone by its turn
// is passed over. The cookie itself stays registered until it is removed separately.
int removeParticipantsByCookie(DISCPluginHandle *self, int *failReason, const DISCCookieHandle *cookieHandle) {
    if (self == nullptr || cookieHandle == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    for (const PRESGuid &guid : assertedUnder(self, cookieHandle->value, Asserted::kParticipant)) {
        (void)removeParticipant(self, nullptr, &guid);
    }
    return succeed(failReason);
}

// ---- Remote writers and readers ------------------------------------------------------------

std::vector<std::string> partitionsOf(const char *joined, uint32_t length) {
    std::vector<std::string> out;
    // The scan stops at length or at the buffer size, so the text needs no terminator if it fills
    // the buffer.
    const std::string all(joined, strnlen(joined, std::min<size_t>(length, DISC_PARTITION_BUFFER_SIZE)));
    // No text means no partitions at all; without this return the loop would produce one empty
    // name.
    if (all.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t comma = all.find(',', start);
        // Empty pieces are kept: "A,B" gives A and B, "A,,B" gives A, an empty name and B, and
        // "A," gives A and an empty name.
        out.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The members writers and readers share.
template <typename Params>
bool describeEndpoint(const Params &p, const PRESGuid &guid, const PRESGuid &participantGuid, bool writer,
                      EndpointAnnouncement *a) {
    // Names are required, and a null one is the only reason for false. An empty string passes, as
    // does the zeroed buffer that initializeEndpointData allocates.
    if (p.topicName == nullptr || p.typeName == nullptr) return false;
    a->guid = guid;
    a->participant = participantGuid;
    // Normalised like the guid in announcementOf, so the plug-in may pass any guid that has the
    // participant's prefix.
    a->participant.objectId = PRES_OBJECT_ID_PARTICIPANT;
    a->writer = writer;
    a->topicName = p.topicName;
    a->typeName = p.typeName;
    a->partitions = partitionsOf(p.partition, p.partitionLength);
    a->reliability = p.reliability.kind;
    a->maxBlockingTime = p.reliability.maxBlockingTime;
    a->durability = p.durability.kind;
    a->deadline = p.deadline;
    a->latencyBudget = p.latencyBudget;
    a->livelinessKind = p.liveliness.kind;
    a->livelinessLease = p.liveliness.leaseDuration;
    a->ownership = p.ownership.kind;
    a->destinationOrder = p.destinationOrder.kind;
    a->presentationScope = p.presentation.accessScope;
    a->coherentAccess = p.presentation.coherentAccess != 0;
    a->orderedAccess = p.presentation.orderedAccess != 0;
    // With no list given, representations is left as the announcement was constructed, rather than
    // being filled with a choice made here.
    if (p.dataRepresentation != nullptr && p.dataRepresentationCount > 0) {
        a->representations.assign(p.dataRepresentation, p.dataRepresentation + p.dataRepresentationCount);
    }
    // When the plug-in sets noOwnLocators its unicast list is not read. The list then stays empty,
    // which is the sign useParticipantLocators goes by.
    if (p.noOwnLocators == 0) a->unicast = listOf(p.unicastLocators);
    return true;
}

// An endpoint without locators of its own is reached at its participant's.
void useParticipantLocators(PRESParticipant *participant, EndpointAnnouncement *a) {
    if (!a->unicast.empty()) return;
    ParticipantAnnouncement p;
    // Only participants asserted by a plug-in have a stored description. For one found in another
    // way nothing is filled in and the list stays empty.
    if (zuv::disc::assertedAnnouncement(participant, a->participant, &p)) a->unicast = p.defaultUnicast;
}

// Shared last step for writers and readers. The announcement belongs to this call and is completed
// in place before the link receives it.
int assertEndpoint(DISCPluginHandle *self, int *failReason, EndpointAnnouncement &&a, const AssertionTag &tag) {
    PRESParticipant *participant = participantOfHandle(self);
    if (participant == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // The participant has to be known before its endpoints are asserted, and the endpoint must
    // carry that participant's prefix. An endpoint {1,2,3,x} given with participant {1,2,4} is
    // refused.
    if (!knowsPrefix(participant, a.guid) || prefixOf(a.guid) != prefixOf(a.participant)) {
        return fail(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
    }
    if (!holdsCookie(self, tag.cookieHandle)) return fail(failReason, ZUV_RESULT_NOT_FOUND);
    try {
        useParticipantLocators(participant, &a);
        // Noted before the link hears of the endpoint, so a describeAssertion call made while it
        // is being matched already finds the plug-in that asserted it.
        if (!noteAsserted(self, a.guid, tag)) return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        zuv::disc::linkOf(participant).remoteEndpointFound(a);
    } catch (const std::bad_alloc &) {
        return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
    }
    return succeed(failReason);
}

// Whether the participant knows the remote writer (or reader).
bool knowsEndpoint(PRESParticipant *participant, const PRESGuid &guid, bool writer) {
    zuv::disc::ParticipantLink &link = zuv::disc::linkOf(participant);
    // Endpoints of the local participant do not count as remote, and an unknown participant is
    // answered without building the endpoint list.
    if (prefixOf(guid) == prefixOf(link.guid()) || !knowsPrefix(participant, guid)) return false;
    // Writers and readers are listed separately, so a writer's guid passed to a reader function is
    // not found.
    const std::vector<zuv::disc::ListedEndpoint> listed = link.listedEndpoints(writer);
    return std::any_of(listed.begin(), listed.end(),
                       [&](const zuv::disc::ListedEndpoint &e) { return sameGuid(e.guid, guid); });
}

// Like removeParticipant, this works for any known remote endpoint, not just those this plug-in
// asserted. The participant itself stays.
int removeEndpoint(DISCPluginHandle *self, int *failReason, const PRESGuid *guid, Asserted kind) {
    PRESParticipant *participant = participantOfHandle(self);
    if (participant == nullptr || guid == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // Looking the endpoint up builds lists and may run out of memory; the exception is caught here
    // because the entry points have C linkage and report failure by result code.
    try {
        if (!knowsEndpoint(participant, *guid, kind == Asserted::kWriter)) {
            return fail(failReason, ZUV_RESULT_NOT_FOUND);
        }
    } catch (const std::bad_alloc &) {
        return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
    }
    forgetAsserted(self->manager, [&](const DISCPluginHandle::AssertedEntity &e) {
        // The kind and the full guid must match, so the participant and its other endpoints keep
        // their entries.
        return e.kind == kind && sameGuid(e.guid, *guid);
    });
    zuv::disc::linkOf(participant).remoteEndpointLost(*guid);
    return succeed(failReason);
}

// Behaves as the participant version does: it walks a copied guid list, skips individual failures
// and reports success even when nothing matched. The kind limits it to writers or readers, so
// clearing both under one cookie takes two calls.
int removeEndpointsByCookie(DISCPluginHandle *self, int *failReason, const DISCCookieHandle *cookieHandle,
                            Asserted kind) {
    if (self == nullptr || cookieHandle == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    for (const PRESGuid &guid : assertedUnder(self, cookieHandle->value, kind)) {
        (void)removeEndpoint(self, nullptr, &guid, kind);
    }
    return succeed(failReason);
}

// ---- Records ---------------------------------------------------------------------------------

template <typename Params>
Params *newParameters() {
    // Zeroed memory, so pointers start null and counts start at 0 and a caller fills in only what
    // it needs. It must be released with ZUVOsapiHeap_free.
    return static_cast<Params *>(ZUVOsapiHeap_calloc(1, sizeof(Params)));
}

template <typename Params>
bool attachNames(Params *p) {
    // One byte more than the longest name leaves room for the terminator. Both buffers start as
    // empty strings, into which the caller writes its names.
    p->topicName = static_cast<char *>(ZUVOsapiHeap_calloc(DISC_ENTITY_NAME_MAX_LENGTH + 1, 1));
    p->typeName = static_cast<char *>(ZUVOsapiHeap_calloc(DISC_ENTITY_NAME_MAX_LENGTH + 1, 1));
    // Whatever was allocated stays in the structure when one of the two fails, and
    // initializeEndpointData releases it.
    return p->topicName != nullptr && p->typeName != nullptr;
}

// Returns 1 only if the record is fully usable. With withParameters at 0 it is just zeroed, and
// the caller attaches parameters of its own before asserting the record.
template <typename Data, typename Params>
int initializeEndpointData(Data *record, int withParameters) {
    if (record == nullptr) return 0;
    // Overwrites the record without reading it, so memory may be uninitialised. A record that
    // still owns parameters has to be finalised first, or the pointer to them is lost.
    std::memset(record, 0, sizeof *record);
    if (withParameters == 0) return 1;
    Params *p = newParameters<Params>();
    if (p == nullptr) return 0;
    if (!attachNames(p)) {
        ZUVOsapiHeap_free(p->topicName);
        ZUVOsapiHeap_free(p->typeName);
        ZUVOsapiHeap_free(p);
        return 0;
    }
    // Attached only after every allocation has succeeded, so a failed call leaves parameters null
    // instead of pointing at freed memory.
    record->parameters = p;
    return 1;
}

template <typename Data>
void finalizeEndpointData(Data *record, int withParameters) {
    // With withParameters at 0 the parameters are left alone, as they belong to the caller. Pass
    // the same value as at initialisation.
    if (record == nullptr || withParameters == 0 || record->parameters == nullptr) return;
    // Frees whatever the name pointers hold now. A caller should write into the buffers, not point
    // these members at strings of its own.
    ZUVOsapiHeap_free(record->parameters->topicName);
    ZUVOsapiHeap_free(record->parameters->typeName);
    ZUVOsapiHeap_free(record->parameters);
    // Cleared so that finalising the same record again does nothing.
    record->parameters = nullptr;
}

}  // namespace

namespace zuv::disc {

// Finds the description by prefix, so the guid of an endpoint also leads to its participant. The
// result is copied under the lock and stays valid if the participant is removed afterwards; when
// false is returned, out is unchanged.
bool assertedAnnouncement(PRESParticipant *participant, const PRESGuid &guid, ParticipantAnnouncement *out) {
    DISCPluginManager *manager = participant != nullptr ? linkOf(participant).discovery() : nullptr;
    if (manager == nullptr) return false;
    std::lock_guard<std::mutex> lock(manager->mutex);
    auto it = manager->assertedParticipants.find(prefixOf(guid));
    if (it == manager->assertedParticipants.end()) return false;
    *out = it->second;
    return true;
}

// Tells which plug-in asserted an entity and with what information. If several did, the first in
// the manager's list that has it answers. Entities found only by built-in discovery have no entry
// and give false.
bool describeAssertion(PRESParticipant *participant, const PRESGuid &guid, AssertedKind kind, Assertion *out) {
    DISCPluginManager *manager = participant != nullptr ? linkOf(participant).discovery() : nullptr;
    if (manager == nullptr || out == nullptr) return false;
    // Participants are noted under their own objectId, so the caller's is replaced before
    // comparing. Endpoints are looked up by the guid as given.
    const PRESGuid key = kind == AssertedKind::kParticipant
                             ? PRESGuid{guid.hostId, guid.appId, guid.instanceId, PRES_OBJECT_ID_PARTICIPANT}
                             : guid;
    DISCPluginHandle *by = nullptr;
    {
        std::lock_guard<std::mutex> lock(manager->mutex);
        for (const std::unique_ptr<DISCPluginHandle> &h : manager->plugins) {
            for (const DISCPluginHandle::AssertedEntity &e : h->asserted) {
                if (e.kind != kind || !sameGuid(e.guid, key)) continue;
                by = h.get();
                out->information = e.information;
                out->informed = e.informed;
                break;
            }
            // The break above leaves only the inner loop; this one stops a later plug-in from
            // overwriting the answer.
            if (by != nullptr) break;
        }
    }
    if (by == nullptr) return false;
    // A registration lives as long as its manager, so the plug-in is asked
    // without the manager's lock.
    std::memset(&out->plugin, 0, sizeof out->plugin);
    // Same choice as in comparerOf: the endpoint flag decides the listener's type. The function
    // may be absent, and the plug-in information then stays zeroed.
    const DISCPluginListener_GetPluginInformation ask =
        by->listener == nullptr ? nullptr
        : by->endpoint
            ? static_cast<const DISCEndpointDiscoveryPluginListener *>(by->listener)->getPluginInformation
            : static_cast<const DISCParticipantDiscoveryPluginListener *>(by->listener)->getPluginInformation;
    if (ask != nullptr) ask(&by->pluginData, &out->plugin);
    // The plug-in has written into this buffer, so the last byte is set to end the string even if
    // the description filled it completely.
    out->plugin.description[DISC_PLUGIN_INFORMATION_SIZE - 1] = '\0';
    return true;
}

}  // namespace zuv::disc

extern "C" {

// ---- Cookies ---------------------------------------------------------------------------

int DISCParticipantDiscoveryPlugin_assertCookie(DISCPluginHandle *self, int *failReason, DISCCookieHandle *cookieHandle,
                                                const DISCCookie *value, REDAWorker *) {
    // Cookies are kept in the handle, so equal values asserted through two handles are separate
    // cookies with separate numbering.
    return assertCookie(self, failReason, cookieHandle, value);
}

int DISCParticipantDiscoveryPlugin_removeCookie(DISCPluginHandle *self, int *failReason,
                                                const DISCCookieHandle *cookieHandle, REDAWorker *) {
    if (self == nullptr || cookieHandle == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // The handle's value is enough here; the plug-in's comparison is needed only for removal by
    // value.
    return forgetCookie(self, failReason, cookieHandle->value);
}

int DISCParticipantDiscoveryPlugin_removeCookieByValue(DISCPluginHandle *self, int *failReason, const DISCCookie *value,
                                                       REDAWorker *) {
    if (self == nullptr || value == nullptr) return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    // findCookie has released the lock by the time forgetCookie takes it. An unknown value arrives
    // as 0 and is answered with NOT_FOUND.
    return forgetCookie(self, failReason, findCookie(self, *value));
}

int DISCEndpointDiscoveryPlugin_assertCookie(DISCPluginHandle *self, int *failReason, DISCCookieHandle *cookieHandle,
                                             const DISCCookie *value, REDAWorker *worker) {
    // Endpoint plug-ins use the same code because the handle's endpoint flag already selects the
    // right comparison function.
    return DISCParticipantDiscoveryPlugin_assertCookie(self, failReason, cookieHandle, value, worker);
}

int DISCEndpointDiscoveryPlugin_removeCookie(DISCPluginHandle *self, int *failReason,
                                             const DISCCookieHandle *cookieHandle, REDAWorker *worker) {
    return DISCParticipantDiscoveryPlugin_removeCookie(self, failReason, cookieHandle, worker);
}

int DISCEndpointDiscoveryPlugin_removeCookieByValue(DISCPluginHandle *self, int *failReason, const DISCCookie *value,
                                                    REDAWorker *worker) {
    return DISCParticipantDiscoveryPlugin_removeCookieByValue(self, failReason, value, worker);
}

// ---- Remote participants ------------------------------------------------------------------

int DISCParticipantDiscoveryPlugin_assertRemoteParticipantFull(DISCPluginHandle *self, void *, int *failReason,
                                                               const DISCParticipantDiscoveryData *data,
                                                               const DISCDiscoveryInformation *information,
                                                               const DISCCookieHandle *cookieHandle, void *,
                                                               REDAWorker *) {
    // The two untyped pointers and the worker are accepted for the signature but not used.
    return assertParticipant(self, failReason, data, information, cookieHandle);
}

int DISCParticipantDiscoveryPlugin_removeRemoteParticipant(DISCPluginHandle *self, int *failReason,
                                                           const PRESGuid *guid, const DISCDiscoveryInformation *,
                                                           REDAWorker *) {
    return removeParticipant(self, failReason, guid);
}

int DISCParticipantDiscoveryPlugin_unregisterRemoteParticipant(DISCPluginHandle *self, int *failReason,
                                                               const PRESGuid *guid, const DISCDiscoveryInformation *,
                                                               REDAWorker *) {
    // Unregistering does the same as removing, so the end is reported as kLeft in both cases.
    return removeParticipant(self, failReason, guid);
}

int DISCParticipantDiscoveryPlugin_removeRemoteParticipantsByCookie(DISCPluginHandle *self, int *failReason,
                                                                    const DISCCookieHandle *cookieHandle,
                                                                    const DISCDiscoveryInformation *, REDAWorker *) {
    return removeParticipantsByCookie(self, failReason, cookieHandle);
}

int DISCParticipantDiscoveryPlugin_unregisterRemoteParticipantsByCookie(DISCPluginHandle *self, int *failReason,
                                                                        const DISCCookieHandle *cookieHandle,
                                                                        const DISCDiscoveryInformation *,
                                                                        REDAWorker *) {
    // Also the same operation as the remove call above, including success when no participant
    // matches.
    return removeParticipantsByCookie(self, failReason, cookieHandle);
}

// ---- Remote writers and readers ------------------------------------------------------------

int DISCEndpointDiscoveryPlugin_assertRemoteWriter(DISCPluginHandle *self, int *failReason,
                                                   const DISCPublicationDiscoveryData *data,
                                                   const DISCDiscoveryInformation *information,
                                                   const DISCCookieHandle *cookieHandle, REDAWorker *) {
    EndpointAnnouncement a;
    // Must come before the parameters are read below; whether the handle still leads to a
    // participant is left to assertEndpoint.
    if (self == nullptr || data == nullptr || data->parameters == nullptr) {
        return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    try {
        // The true here and Asserted::kWriter in the final call have to agree. The first decides
        // which list the link shows the endpoint in, the second which list removeEndpoint
        // searches.
        if (!describeEndpoint(*data->parameters, data->guid, data->participantGuid, true, &a)) {
            return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
        }
        // Set here because only writers have an ownership strength; describeEndpoint handles just
        // the members common to both parameter types.
        a.ownershipStrength = data->parameters->ownershipStrength;
    } catch (const std::bad_alloc &) {
        return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
    }
    return assertEndpoint(self, failReason, std::move(a), AssertionTag{Asserted::kWriter, cookieHandle, information});
}

int DISCEndpointDiscoveryPlugin_removeRemoteWriter(DISCPluginHandle *self, int *failReason, const PRESGuid *guid,
                                                   const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpoint(self, failReason, guid, Asserted::kWriter);
}

int DISCEndpointDiscoveryPlugin_unregisterRemoteWriter(DISCPluginHandle *self, int *failReason, const PRESGuid *guid,
                                                       const DISCDiscoveryInformation *, REDAWorker *) {
    // Goes through the same removal as removeRemoteWriter; the discovery information passed with
    // either call is not used.
    return removeEndpoint(self, failReason, guid, Asserted::kWriter);
}

int DISCEndpointDiscoveryPlugin_assertRemoteReader(DISCPluginHandle *self, int *failReason,
                                                   const DISCSubscriptionDiscoveryData *data,
                                                   const DISCDiscoveryInformation *information,
                                                   const DISCCookieHandle *cookieHandle, REDAWorker *) {
    EndpointAnnouncement a;
    if (self == nullptr || data == nullptr || data->parameters == nullptr) {
        return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    try {
        // Passing false marks the endpoint as a reader, in step with Asserted::kReader below. A
        // reader has nothing to add to the shared members.
        if (!describeEndpoint(*data->parameters, data->guid, data->participantGuid, false, &a)) {
            return fail(failReason, ZUV_RESULT_BAD_PARAMETER);
        }
    } catch (const std::bad_alloc &) {
        return fail(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
    }
    return assertEndpoint(self, failReason, std::move(a), AssertionTag{Asserted::kReader, cookieHandle, information});
}

int DISCEndpointDiscoveryPlugin_removeRemoteReader(DISCPluginHandle *self, int *failReason, const PRESGuid *guid,
                                                   const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpoint(self, failReason, guid, Asserted::kReader);
}

int DISCEndpointDiscoveryPlugin_unregisterRemoteReader(DISCPluginHandle *self, int *failReason, const PRESGuid *guid,
                                                       const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpoint(self, failReason, guid, Asserted::kReader);
}

int DISCEndpointDiscoveryPlugin_removeRemoteWritersByCookie(DISCPluginHandle *self, int *failReason,
                                                            const DISCCookieHandle *cookieHandle,
                                                            const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpointsByCookie(self, failReason, cookieHandle, Asserted::kWriter);
}

int DISCEndpointDiscoveryPlugin_unregisterRemoteWritersByCookie(DISCPluginHandle *self, int *failReason,
                                                                const DISCCookieHandle *cookieHandle,
                                                                const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpointsByCookie(self, failReason, cookieHandle, Asserted::kWriter);
}

int DISCEndpointDiscoveryPlugin_removeRemoteReadersByCookie(DISCPluginHandle *self, int *failReason,
                                                            const DISCCookieHandle *cookieHandle,
                                                            const DISCDiscoveryInformation *, REDAWorker *) {
    // Writers asserted under the same cookie stay; they are removed by the writers' function.
    return removeEndpointsByCookie(self, failReason, cookieHandle, Asserted::kReader);
}

int DISCEndpointDiscoveryPlugin_unregisterRemoteReadersByCookie(DISCPluginHandle *self, int *failReason,
                                                                const DISCCookieHandle *cookieHandle,
                                                                const DISCDiscoveryInformation *, REDAWorker *) {
    return removeEndpointsByCookie(self, failReason, cookieHandle, Asserted::kReader);
}

// ---- Records ---------------------------------------------------------------------------------

int DISCBuiltinTopicParticipantDataPluginSupport_initializeDataEx(DISCParticipantDiscoveryData *record,
                                                                  int withParameters) {
    if (record == nullptr) return 0;
    std::memset(record, 0, sizeof *record);
    if (withParameters == 0) return 1;
    // Unlike the endpoint records, no name buffers are allocated: name, roleName, userData and
    // property start null and the caller points them at its own memory.
    record->parameters = newParameters<DISCParticipantParameters>();
    return record->parameters != nullptr ? 1 : 0;
}

void DISCBuiltinTopicParticipantDataPluginSupport_finalizeDataEx(DISCParticipantDiscoveryData *record,
                                                                 int withParameters) {
    if (record == nullptr || withParameters == 0) return;
    // Frees the parameter block alone. Strings and arrays that the caller attached to it remain
    // the caller's to release.
    ZUVOsapiHeap_free(record->parameters);
    record->parameters = nullptr;
}

int DISCBuiltinTopicPublicationDataPluginSupport_initializeData_ex(DISCPublicationDiscoveryData *record,
                                                                   int withParameters) {
    // The parameter type is spelled out because it cannot be deduced from the record argument;
    // finalizeEndpointData needs only the record's type.
    return initializeEndpointData<DISCPublicationDiscoveryData, DISCPublicationParameters>(record, withParameters);
}

void DISCBuiltinTopicPublicationDataPluginSupport_finalizeData_ex(DISCPublicationDiscoveryData *record,
                                                                  int withParameters) {
    finalizeEndpointData(record, withParameters);
}

int DISCBuiltinTopicSubscriptionDataPluginSupport_initializeData_ex(DISCSubscriptionDiscoveryData *record,
                                                                    int withParameters) {
    return initializeEndpointData<DISCSubscriptionDiscoveryData, DISCSubscriptionParameters>(record, withParameters);
}

void DISCBuiltinTopicSubscriptionDataPluginSupport_finalizeData_ex(DISCSubscriptionDiscoveryData *record,
                                                                   int withParameters) {
    // Readers' records own the same two name buffers as writers' records, so one template releases
    // both.
    finalizeEndpointData(record, withParameters);
}

}  // extern "C"
