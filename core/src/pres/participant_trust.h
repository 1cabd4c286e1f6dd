// The authentication of the participants of this process with each
// other, as their participants' lifecycle drives it.
#ifndef QOLVCORE_SRC_PRES_PARTICIPANT_TRUST_H
#define QOLVCORE_SRC_PRES_PARTICIPANT_TRUST_H

#include <cstdint>
#include <memory>

#include "disc/discovery_data.h"
#include "pres/matching.h"
#include "rtps/message_guard.h"

struct PRESParticipant;
struct PRESGuid;
struct PRESParticipantTrust;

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
// The participant discovered one of another process.  A secure
// participant validates the identity token it announced (one without a
// token is refused, with the plug-ins' message, and counts as failed) and
// the handshake runs over the stateless message endpoints.  Whether the
// participant admits the remote one to endpoint discovery: false when it
// refuses unauthenticated participants, so that discovery exchanges
// nothing with it but the participant's own announcements.
bool trustMeetRemote(PRESParticipant *participant, const PRESGuid &remote);
// Whether a secure participant admits participants it has not
// authenticated (false for one without security).
bool trustAdmitsUnauthenticated(PRESParticipant *participant);
// A participant stateless message (its CDR) from a participant of another
// process that discovery knows: a handshake message, refused (and
// counted) unless it holds together, is addressed as one must be and
// answers what this side sent.
void trustReceiveStateless(PRESParticipant *participant, const PRESGuid &from, const std::vector<uint8_t> &message);
// A protected submessage from a participant of another process that
// discovery knows: one of the key exchange with a peer this participant
// authenticated is opened with the key the pair's handshake gave and
// taken in (crypto tokens to the plug-ins, acknowledgments to what this
// side sent); anything else is dropped, one that does not open counted.
void trustReceiveSecure(PRESParticipant *participant, const PRESGuid &from, const std::vector<uint8_t> &octets);
// Whole-message protection between processes (see rtps/message_guard.h),
// for a secure participant: a message to send is protected under its
// message key where its governance protects whole messages (those of the
// exempt kinds go as they are); a message received that is protected is
// opened with the key its sending participant sent (a peer authenticated
// here), and one in clear from such a peer is taken only where whole
// messages are not protected or it is of the exempt kinds.  What does not
// open, or may not come clear, is dropped and counted.
std::shared_ptr<rtps::MessageGuard> trustMessageGuard(PRESParticipant *participant);
// The participant of another process went: what was held for it goes
// back, and it is met afresh if it comes again.
void trustForgetRemote(PRESParticipant *participant, const PRESGuid &remote);
// The participant's announced data changed: each secure participant it
// authenticated with checks its access again; one that refuses it treats
// it as failed from then on (their protected pairs unmatch).
void trustPeerChanged(PRESParticipant *participant);
// Whether a writer and a reader of two participants may match as their
// authentication stands: a pair that authenticated matches, protected
// endpoints only as both participants' permissions allow (the other's
// endpoint on a topic a participant protects, and the pair); a participant
// that did not authenticate with a secure one matches its endpoints only
// where the secure one allows unauthenticated participants and neither
// endpoint asks for protection.  With a participant of another process
// that authenticated, protected endpoints match as permissions allow when
// their security info agrees and neither asks for its submessages to be
// protected (no endpoint key crosses between processes yet).  The caller
// may hold the directory's lock.
bool trustAllowsMatch(const EndpointDescriptor &writer, const EndpointDescriptor &reader);
// How much of one participant's writers and readers another may learn of
// as their authentication stands: all of them once each secure side
// authenticated the other; only those that are not discovery-protected
// where a secure side did not (yet) but allows unauthenticated
// participants; none where it refuses them (a pair still authenticating
// included, until it completes).  A participant of another process sees
// (and shows) all of them to a secure participant here that authenticated
// it, and otherwise at most what is not discovery-protected.
enum class TrustDiscoveryView { kAll, kUnprotected, kNone };
TrustDiscoveryView trustDiscoveryView(const PRESGuid &owner, const PRESGuid &viewer);
// Whether any participant of the process was given security (without one,
// every view is of all endpoints or of the unprotected ones).
bool anySecureParticipant();
// What a secure participant's announcement carries of its security: its
// tokens, its security info and the secure built-in endpoints; nothing
// for a participant without security.
void trustDescribeSelf(PRESParticipant *participant, disc::ParticipantAnnouncement *out);
// The participant is deleted: it is forgotten altogether.
void trustForget(PRESParticipant *participant);
// What a secure participant was given; false for one without security.
bool trustRecordOf(PRESParticipant *participant, PRESParticipantTrust *out);
// The crypto handle and shared secret a secure participant holds for an
// authenticated peer (its own handle and none for itself); false else.
bool peerCryptoOf(PRESParticipant *participant, const PRESGuid &peer, void **crypto, void **sharedSecret);
// A generic message of the kind from the participant's channel, and its
// return.
void *newTrustMessage(PRESParticipant *participant, int32_t kind);
void dropTrustMessage(PRESParticipant *participant, int32_t kind, void *message);
// A generic message (endpoint tokens) posted on the key exchange with the
// authenticated peer of another process that owns the GUID; false when
// there is none or the message cannot be written.
bool trustPostToPeer(PRESParticipant *participant, const PRESGuid &peer, void *message);

}  // namespace zuv::pres

#endif
