// The authentication of the participants of this process with each
// other, as their participants' lifecycle drives it.
#ifndef QOLVCORE_SRC_PRES_PARTICIPANT_TRUST_H
#define QOLVCORE_SRC_PRES_PARTICIPANT_TRUST_H

struct PRESParticipant;
struct PRESGuid;

namespace zuv::pres {

// The participant is enabled: each secure participant of its domain and
// it begin to authenticate each other.
void trustJoin(PRESParticipant *participant);
// The participant goes (or shuts down): every handle held for a pair it
// is part of is given back, on both sides.  Idempotent.
void trustLeave(PRESParticipant *participant);
// The participant ignores the remote one: what it held for it goes back
// and the two never authenticate again.
void trustIgnore(PRESParticipant *participant, const PRESGuid &remote);
// The participant is deleted: it is forgotten altogether.
void trustForget(PRESParticipant *participant);

}  // namespace zuv::pres

#endif
