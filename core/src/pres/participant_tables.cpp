// What a participant can tell about itself as text: its role name, a line
// per remote participant it knows (the discovery snapshot's list), its
// tables printed through the log, and whether one of its readers holds an
// instance registered by a writer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pres/discovered_records.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/log.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/result.h"

using namespace zuv::pres;

namespace {

// The GUID of a participant (its prefix and the participant's object id).
std::string participantGuidText(const PRESGuid &g) {
    // The text takes 43 characters and a terminator. Ids 1, 2 and 3 give
    // "0x00000001,0x00000002,0x00000003:0x000001C1"; the object id passed in is not looked at, so
    // the GUID of an endpoint prints as its participant's.
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X,0x%08X,0x%08X:0x000001C1", g.hostId, g.appId, g.instanceId);
    return text;
}

// The list is copied and the cursor ended before anything is formatted, so that the property
// lookups in announcedName do not run while the cursor is open.
std::vector<PRESRemoteParticipantInfo> remoteParticipants(PRESParticipant *self) {
    std::vector<PRESRemoteParticipantInfo> out;
    void *cursor = nullptr;
    // Whatever made the begin fail is reported as exhausted memory, which the exported functions
    // below already catch and turn into their own result.
    if (!PRESParticipant_beginGetRemoteParticipants(self, &cursor, nullptr)) throw std::bad_alloc();
    PRESRemoteParticipantInfo info{};
    while (PRESParticipant_getNextRemoteParticipant(self, cursor, &info)) out.push_back(info);
    PRESParticipant_endGetRemoteParticipants(self, cursor);
    return out;
}

// The name a remote participant announced ("" when none, or not known
// fully yet).
std::string announcedName(PRESParticipant *self, const PRESGuid &guid) {
    const PRESRemoteParticipantLimits limits{0, 0, 0, 0};
    DISCParticipantParameters parameters{};
    if (PRESParticipant_getRemoteParticipantProperty(self, &parameters, &limits, &guid, nullptr) != ZUV_RESULT_OK) {
        return {};
    }
    // The name belongs to the borrowed parameters, so it is copied before they are given back.
    std::string name = parameters.name != nullptr ? parameters.name : "";
    PRESParticipant_returnRemoteParticipantProperty(self, &parameters);
    return name;
}

// One line per remote participant, shared by the discovery snapshot and the printed table, so a
// change of format shows in both. A participant without a known name still gets its line, just
// without the name attribute; with no remote participants the text is empty.
std::string remoteParticipantLines(PRESParticipant *self) {
    std::string text;
    for (const PRESRemoteParticipantInfo &r : remoteParticipants(self)) {
        text += "Participant guid=\"" + participantGuidText(r.guid) + "\" ";
        const std::string name = announcedName(self, r.guid);
        if (!name.empty()) text += "name=\"" + name + "\" ";
        text += assertionAttributes(self, r.guid, zuv::disc::AssertedKind::kParticipant);
        text += '\n';
    }
    return text;
}

// Writers and readers are recognised first, by their own tests. For the rest the mask drops the
// two top bits of the last octet, so that 0xC1 and 0x01 are judged alike.
const char *entityKindName(uint32_t objectId) {
    if (isWriterObject(objectId)) return "writer";
    if (isReaderObject(objectId)) return "reader";
    switch (objectId & 0x3fu) {
        case PRES_ENTITY_KIND_TOPIC: return "topic";
        case PRES_ENTITY_KIND_WRITER_GROUP: return "publisher";
        case PRES_ENTITY_KIND_READER_GROUP: return "subscriber";
        default: return "entity";
    }
}

std::string localEntityTable(PRESParticipant *self) {
    std::vector<uint32_t> ids;
    {
        // Just the ids are copied under the participant's mutex; the formatting happens after it
        // is let go.
        std::lock_guard<std::mutex> lock(self->mutex);
        for (const auto &[objectId, entity] : self->entities) ids.push_back(objectId);
    }
    std::string text = "Local entities of participant " + participantGuidText(self->guid) + ":\n";
    char line[64];
    for (uint32_t id : ids) {
        // The longest line, with "subscriber", takes 24 characters and a terminator, well within
        // the 64.
        std::snprintf(line, sizeof line, "  0x%08X %s\n", id, entityKindName(id));
        text += line;
    }
    return text;
}

std::string remoteParticipantTable(PRESParticipant *self) {
    return "Remote participants of participant " + participantGuidText(self->guid) + ":\n" +
           remoteParticipantLines(self);
}

}  // namespace

extern "C" {

// An empty role name is reported as null, so callers need one test for "none". The text is lent
// from the participant's property and must not be freed.
const char *PRESParticipant_getRoleName(const PRESParticipant *self) {
    if (self == nullptr) return nullptr;
    const char *role = self->property.entityName.roleName;
    return role != nullptr && role[0] != '\0' ? role : nullptr;
}

int PRESParticipant_getStringRegisteredParticipantDiscoverySnapshot(PRESParticipant *self, char *buffer,
                                                                    uint32_t *length, REDAWorker *) {
    // A null buffer is not refused here but handed on to appendSnapshotText; the length is
    // required.
    if (self == nullptr || length == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::string text;
    try {
        text = remoteParticipantLines(self);
    } catch (const std::bad_alloc &) {
        // Also the answer when the list of remote participants could not be begun, as
        // remoteParticipants throws the same exception for that.
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return appendSnapshotText(text, buffer, length);
}

int PRESParticipant_printTable(PRESParticipant *self, uint32_t selector, REDAWorker *) {
    const uint32_t known = PRES_PARTICIPANT_TABLE_LOCAL_ENTITIES | PRES_PARTICIPANT_TABLE_REMOTE_PARTICIPANTS;
    // Unknown bits are ignored as long as a known one is set with them; a selector with none of
    // the known bits prints nothing and returns 0.
    if (self == nullptr || (selector & known) == 0) return 0;
    std::string text;
    // The whole text is put together before it goes to the log, so a failure midway prints no
    // partial table. With both bits set the local entities come first.
    try {
        if ((selector & PRES_PARTICIPANT_TABLE_LOCAL_ENTITIES) != 0) text += localEntityTable(self);
        if ((selector & PRES_PARTICIPANT_TABLE_REMOTE_PARTICIPANTS) != 0) text += remoteParticipantTable(self);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return ZUVLogString_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                        "PRESParticipant_printTable", text.c_str(), uint32_t(text.size()));
}

int PRESPsService_isInstanceRegisteredToReader(PRESPsService *self, const PRESInstanceHandle *instance,
                                               uint32_t selector, REDAWorker *) {
    PRESParticipant *participant = self != nullptr ? serviceParticipant(self) : nullptr;
    // The selector is the object id of the reader asked about. Refusing other kinds here is what
    // allows the cast to PRESPsReader below.
    if (participant == nullptr || instance == nullptr || !isReaderObject(selector)) return 0;
    // The reader's GUID is the participant's with the object id replaced, so just this
    // participant's own readers can be found.
    PRESGuid guid = participant->guid;
    guid.objectId = selector;
    // An endpoint acquired here has to be released on each path that follows.
    PsEndpoint *endpoint = acquireLocalEndpoint(participant, guid);
    if (endpoint == nullptr) return 0;
    KeyHash key{};
    // Copies as many octets as the KeyHash holds, so the handle's keyHash must be at least that
    // long.
    std::memcpy(key.value, instance->keyHash, sizeof key.value);
    auto *reader = static_cast<PRESPsReader *>(endpoint);
    // Worked out while the endpoint is still held, since the reader must not be touched after the
    // release. A reader without its local part counts as not holding the instance.
    const bool registered = reader->local != nullptr && reader->local->isInstanceRegistered(key);
    releaseLocalEndpoint(endpoint);
    return registered ? 1 : 0;
}

}  // extern "C"
