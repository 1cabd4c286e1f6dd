// Security tokens and generic messages in the form other processes read:
// the generated CDR of data holders and of participant generic messages.
// What a peer sends is read into samples of the API's own, bounded by the
// interpreter, before the plug-ins see any of it.
#include "security/trust_plugins_wire.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dds_c/dds_c_participant_generic_message.h"
#include "qolvcore/pres_builtin_channel.h"
#include "security/trust_plugins_channel.h"

namespace qolv::trust {

namespace {

// These are the first two octets of the four-octet encapsulation header. The other two are
// options, which this code writes as zero and does not check.
constexpr unsigned char kCdrLittleEndian[2] = {0x00, 0x01};
constexpr unsigned char kCdrBigEndian[2] = {0x00, 0x00};

// The message kinds a peer of another process may send.
int32_t kindOfClass(const char *classId) {
    // A missing class id gives the same 0 as an unknown one, so callers have a single value to
    // test for.
    if (classId == nullptr) return 0;
    for (DDS_Long kind :
         {DDS_TRUST_MESSAGE_KIND_AUTH, DDS_TRUST_MESSAGE_KIND_PARTICIPANT_CRYPTO_TOKENS,
          DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS, DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS,
          DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS}) {
        // The kinds are tried one by one and compared by the text of their class ids, so a kind
        // left out of the list above yields 0.
        if (std::strcmp(classId, DDS_DomainParticipantTrustPluginsChannel_classIdOf(kind)) == 0) return kind;
    }
    return 0;
}

}  // namespace

bool tokenToCdr(const DDS_DataHolder &token, std::vector<unsigned char> *out) {
    DDS_UnsignedLong length = 0;
    // The first pass has no buffer and only asks for the size. Anything under four octets could
    // not even hold the encapsulation header.
    if (!DDS_DataHolderPlugin_serialize_to_cdr_buffer_ex(nullptr, &length, &token, DDS_XCDR_DATA_REPRESENTATION) ||
        length < 4) {
        return false;
    }
    std::vector<unsigned char> cdr(length);
    // The second pass takes length as the room available and hands back the size written, which is
    // checked again before it is used as a range. The byte order is checked too, because the
    // header that records it is dropped below.
    if (!DDS_DataHolderPlugin_serialize_to_cdr_buffer_ex(reinterpret_cast<char *>(cdr.data()), &length, &token,
                                                         DDS_XCDR_DATA_REPRESENTATION) ||
        length < 4 || length > cdr.size() || !std::equal(kCdrLittleEndian, kCdrLittleEndian + 2, cdr.begin())) {
        return false;
    }
    // Only the body is kept: a result of 20 octets leaves 16 in out. On the failure paths above,
    // out is left as it was.
    out->assign(cdr.begin() + 4, cdr.begin() + length);
    return true;
}

void *tokenOfCdr(const uint8_t *cdr, uint32_t length, int littleEndian) {
    // The limit of 65536 octets bounds the copy made below and keeps the addition of the header
    // far from overflow.
    if (cdr == nullptr || length == 0 || length > 0x10000) return nullptr;
    std::vector<char> encapsulated(size_t(length) + 4, 0);
    // The reader expects an encapsulation header and the input has none, so one is put in front,
    // its identifier chosen from the byte order given. The zero fill supplies the two option
    // octets.
    std::copy_n(littleEndian ? kCdrLittleEndian : kCdrBigEndian, 2, encapsulated.begin());
    std::copy_n(cdr, length, encapsulated.begin() + 4);
    auto *token = new (std::nothrow) DDS_DataHolder;
    if (token == nullptr) return nullptr;
    if (!DDS_DataHolder_initialize(token)) {
        // The sample was never set up, so it is deleted directly; dropToken would finalize it
        // first.
        delete token;
        return nullptr;
    }
    if (!DDS_DataHolderPlugin_deserialize_from_cdr_buffer(token, encapsulated.data(),
                                                          DDS_UnsignedLong(encapsulated.size()))) {
        // From here on the sample is initialized, and whatever a broken input left in it is
        // released by finalizing.
        dropToken(token);
        return nullptr;
    }
    return token;
}

// The pointer must be one made by tokenOfCdr or another DDS_DataHolder from new, since the cast
// cannot check the type. Null is accepted.
void dropToken(void *token) {
    auto *t = static_cast<DDS_DataHolder *>(token);
    if (t == nullptr) return;
    DDS_DataHolder_finalize(t);
    delete t;
}

int messageToCdr(void *message, int64_t sequenceNumber, const PRESMessageIdentity *related, uint8_t *buffer,
                 uint32_t *length) {
    auto *m = static_cast<DDS_ParticipantGenericMessage *>(message);
    if (m == nullptr || length == nullptr) return 0;
    // The caller's message itself is changed, even on a call that only asks for the size.
    m->message_identity.sequence_number = sequenceNumber;
    // Without a related identity, the one already in the message stays.
    if (related != nullptr) {
        DDS_GUID_copy_from_pres_guid(&m->related_message_identity.source_guid, &related->guid);
        // The high half is widened before the shift, so no bits are lost: high 1 and low 5 give
        // 4294967301.
        m->related_message_identity.sequence_number =
            static_cast<DDS_LongLong>((uint64_t(related->high) << 32) | related->low);
    }
    DDS_UnsignedLong size = buffer != nullptr ? *length : 0;
    const bool ok = DDS_ParticipantGenericMessagePlugin_serialize_to_cdr_buffer_ex(
                        reinterpret_cast<char *>(buffer), &size, m, DDS_XCDR_DATA_REPRESENTATION) != 0;
    if (!ok || size < 4) return 0;
    // A sizing call has written no octets, so the byte order can be checked only when there is a
    // buffer. On each failure *length keeps the caller's value.
    if (buffer != nullptr && !std::equal(kCdrLittleEndian, kCdrLittleEndian + 2, buffer)) return 0;
    *length = size;
    return 1;
}

void *messageOfCdr(const uint8_t *cdr, uint32_t length, PRESParticipantGenericMessage *header, int32_t *kind) {
    if (cdr == nullptr || length < 4 || header == nullptr || kind == nullptr) return nullptr;
    auto *m = new (std::nothrow) DDS_ParticipantGenericMessage;
    if (m == nullptr) return nullptr;
    if (!DDS_ParticipantGenericMessage_initialize(m)) {
        delete m;
        return nullptr;
    }
    // The header is derived only from a sample that was read completely. If either step fails the
    // sample is dropped and *kind stays unset.
    if (!DDS_ParticipantGenericMessagePlugin_deserialize_from_cdr_buffer(m, reinterpret_cast<const char *>(cdr),
                                                                         length) ||
        !DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_to_pres(header, m)) {
        dropMessage(m);
        return nullptr;
    }
    *kind = kindOfClass(m->message_class_id);
    // A message of an unknown class is still returned, with kind 0, so callers must look at the
    // kind as well as the pointer. The sample is theirs to release with dropMessage.
    return m;
}

void dropMessage(void *message) {
    auto *m = static_cast<DDS_ParticipantGenericMessage *>(message);
    if (m == nullptr) return;
    DDS_ParticipantGenericMessage_finalize(m);
    delete m;
}

void *newOctets(const uint8_t *data, uint32_t length) {
    auto *octets = new (std::nothrow) DDS_OctetSeq DDS_SEQUENCE_INITIALIZER;
    if (octets == nullptr) return nullptr;
    // The sequence starts out empty but valid, so after a failed fill dropOctets can finalize it
    // like a filled one.
    if (!DDS_OctetSeq_from_array(octets, data, DDS_Long(length))) {
        dropOctets(octets);
        return nullptr;
    }
    return octets;
}

void dropOctets(void *octets) {
    auto *o = static_cast<DDS_OctetSeq *>(octets);
    if (o == nullptr) return;
    DDS_OctetSeq_finalize(o);
    delete o;
}

}  // namespace qolv::trust
