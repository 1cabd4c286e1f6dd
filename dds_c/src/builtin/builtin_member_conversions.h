// Member conversions shared by the built-in topic samples: from the core's
// discovery records into sample members, either into buffers the sample
// already holds (pool loans, checked against their room) or allocating.
#ifndef DDS_C_BUILTIN_MEMBER_CONVERSIONS_H
#define DDS_C_BUILTIN_MEMBER_CONVERSIONS_H

#include <cstddef>
#include <cstdint>

#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"

namespace qolv::builtin {

// Characters a pool name buffer holds, terminator included.
constexpr size_t kNameBufferSize = DISC_ENTITY_NAME_MAX_LENGTH + 1;

// The string room of a pool's property buffer: strings are laid one after
// the other and never past the end.
struct StringRoom {
    char *next;
    size_t left;
};

// The name line and, for a null value, a "NULL" line (answering false).
bool printOwnHeader(const void *value, const char *name, DDS_UnsignedLong indent);

// length octets into the sequence (grown when it owns its buffer).
bool copyUserData(DDS_OctetSeq *dst, const uint8_t *octets, int32_t length);
// The properties; with a room (a loaned sequence) the strings go into it,
// else they are allocated.
bool copyProperties(DDS_PropertySeq *dst, const DISCProperty *properties, int32_t count, StringRoom *room);
// Appends the domain tag property unless the list already has one.
bool addDomainTag(DDS_PropertySeq *dst, const char *domainTag, StringRoom *room);
bool copyTransportInfo(DDS_TransportInfoSeq *dst, const PRESTransportInfo *info, int32_t count);
// At most capacity locators into the sequence.
bool copyLocators(DDS_LocatorSeq *dst, const PRESLocatorQosPolicy *src, int32_t capacity);
void copyVersions(DDS_ParticipantBuiltinTopicData *dst, const DISCParticipantParameters &src);
// The three participant locator lists; a failure is logged by member name.
DDS_ReturnCode_t copyParticipantLocators(DDS_ParticipantBuiltinTopicData *dst, const DISCParticipantParameters &src,
                                         const char *method);
// The core's name/value pairs as data tags, strings allocated.
bool copyTagsAllocating(DDS_TagSeq *tags, const DISCProperty *from, int32_t count);
bool copyEntityNameAllocating(DDS_EntityNameQosPolicy *dst, const char *name, const char *roleName);
// A core name into a name buffer the sample holds; false when there is no
// buffer or the name has more than DISC_ENTITY_NAME_MAX_LENGTH characters.
bool copyNameIntoBuffer(char *buffer, const char *name);
DDS_ReturnCode_t copyPartitionAllocating(DDS_PartitionQosPolicy *dst, const char *text, uint32_t length);
// Whether the core's partition text is terminated within its buffer.
bool partitionTerminated(const char *text, uint32_t length);

// Whether a reader's record carries a content filter: any of its strings or
// parameters.
inline bool hasContentFilter(const DISCContentFilterProperty &f) {
    return f.contentFilterTopicName != nullptr || f.relatedTopicName != nullptr || f.filterClassName != nullptr ||
           f.filterExpression != nullptr || f.expressionParameterCount > 0;
}

}  // namespace qolv::builtin

#endif
