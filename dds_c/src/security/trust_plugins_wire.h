// Security tokens and participant generic messages as participants of
// other processes read them: data holders in CDR as announcements carry
// them, and messages in CDR as the stateless and volatile message
// endpoints carry them.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_WIRE_H
#define DDS_C_SECURITY_TRUST_PLUGINS_WIRE_H

#include <cstdint>
#include <vector>

#include "dds_c/dds_c_infrastructure_types.h"

struct PRESMessageIdentity;
struct PRESParticipantGenericMessage;

namespace qolv::trust {

// The token in little-endian CDR without the encapsulation header (an
// announcement's parameter body before its padding); false when it
// cannot be written.
bool tokenToCdr(const DDS_DataHolder &token, std::vector<unsigned char> *out);
// A token announced by a peer (a data holder in CDR of the byte order
// given, without encapsulation); null when it does not hold together.
void *tokenOfCdr(const uint8_t *cdr, uint32_t length, int littleEndian);
void dropToken(void *token);

// The message in little-endian CDR, encapsulation first, its identity's
// sequence number and its related identity set as given; with a null
// buffer *length becomes the size needed.  0 when it cannot be written.
int messageToCdr(void *message, int64_t sequenceNumber, const PRESMessageIdentity *related, uint8_t *buffer,
                 uint32_t *length);
// A received message as a new sample, with its header and kind (0 for a
// class the participants do not exchange); null when it does not hold
// together.
void *messageOfCdr(const uint8_t *cdr, uint32_t length, PRESParticipantGenericMessage *header, int32_t *kind);
void dropMessage(void *message);

// Octets as the plug-ins take them (an octet sequence of its own).
void *newOctets(const uint8_t *data, uint32_t length);
void dropOctets(void *octets);

}  // namespace qolv::trust

#endif
