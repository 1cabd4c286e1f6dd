// Topics between processes: the local topics a participant announces to
// other processes, and the topics of other processes each local
// participant learned.  A learned topic is listed by that participant's
// built-in topic readers as a topic of another participant of this
// process is, and one of the same name with another type makes the
// participant's own topic of that name inconsistent.
#ifndef QOLVCORE_PRES_REMOTE_TOPICS_H
#define QOLVCORE_PRES_REMOTE_TOPICS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "disc/topic_announcement.h"
#include "pres/ps_entities.h"

namespace zuv::pres {

// What a participant's discovery learned (or lost) of a remote topic.
void learnRemoteTopic(PRESParticipant *owner, const disc::TopicAnnouncement &topic);
void forgetRemoteTopic(PRESParticipant *owner, const PRESGuid &topic);
// Every topic of the remote participant's prefix it learned (the remote
// participant went), or of every participant (the owner goes).
void forgetRemoteTopicsOf(PRESParticipant *owner, const PRESGuid &participant);
void forgetEveryRemoteTopic(PRESParticipant *owner);

// The remote topics the viewer learned, with their changes.
void appendRemoteTopics(int32_t domainId, const PRESGuid &viewer, std::vector<std::pair<PRESGuid, uint64_t>> *out);
// A learned remote topic as its own participant announced it last.
bool describeRemoteTopic(int32_t domainId, const PRESGuid &guid, TopicDescription *out);
bool remoteTopicChanges(int32_t domainId, const PRESGuid &guid, uint64_t *changes);
// The remote topics the owner learned that share the name under another
// type.
int32_t conflictingRemoteTopics(int32_t domainId, const PRESGuid &owner, const std::string &name,
                                const std::string &typeName);
// The owner's enabled topics of the name and another type count one more
// inconsistent topic (topic.cpp).
void noteRemoteInconsistency(PRESParticipant *owner, const std::string &name, const std::string &typeName);

// A local listed topic was enabled or changed, or goes: the other
// processes are told (nothing for a participant that does not speak to
// them, or a secure one, whose topics only authenticated peers learn).
void announceTopicOnWire(PRESTopic *topic);
void withdrawTopicOnWire(PRESTopic *topic);

}  // namespace zuv::pres

#endif
