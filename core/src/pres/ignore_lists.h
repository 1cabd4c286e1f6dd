// What each participant ignores of the other participants of its domain:
// whole participants, single writers and readers, and topics (a topic of
// another participant: that participant's endpoints of the topic's name).
// Matching asks it for every writer and reader pair of different
// participants; a pair is not matched when either side ignores the other.
#ifndef QOLVCORE_PRES_IGNORE_LISTS_H
#define QOLVCORE_PRES_IGNORE_LISTS_H

#include <string>

#include "pres/endpoint_directory.h"
#include "qolvcore/pres_types.h"

namespace zuv::pres {

// The owner and the ignored entity are named by GUID (the owner by its
// prefix); false when memory runs out.
bool ignoreParticipant(const PRESGuid &owner, const PRESGuid &participant);
bool ignoreEndpoint(const PRESGuid &owner, const PRESGuid &endpoint);
bool ignoreTopic(const PRESGuid &owner, const PRESGuid &topicParticipant, const std::string &topicName);
// Drops the owner's lists (the participant is deleted).
void forgetIgnoreLists(const PRESGuid &owner);

// The directory's filter.
bool isPairIgnored(void *context, const LocalWriter &writer, const LocalReader &reader);
// Whether the owner ignores a remote endpoint (its participant, itself or
// its topic).
bool isRemoteIgnored(const PRESGuid &owner, const PRESGuid &endpoint, const std::string &topicName);

}  // namespace zuv::pres

#endif
