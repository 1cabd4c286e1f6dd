// A participant that renewed its keys seals the histories its protected
// writers keep for late joiners again under the newest keys.
#ifndef QOLVCORE_SRC_PRES_HISTORY_RESEAL_H
#define QOLVCORE_SRC_PRES_HISTORY_RESEAL_H

struct PRESParticipant;

namespace zuv::pres {

// Every writer of the participant that keeps samples and protects them
// seals them again; false when some sample could not be (it stays as it
// was, and the others are sealed again all the same).
bool resealDurableHistories(PRESParticipant *participant);

}  // namespace zuv::pres

#endif
