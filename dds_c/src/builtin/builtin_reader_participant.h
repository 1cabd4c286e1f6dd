// The participant a built-in reader serves, for the listeners that hand
// what the reader receives to that participant: one definition for all.
#ifndef DDS_C_BUILTIN_READER_PARTICIPANT_H
#define DDS_C_BUILTIN_READER_PARTICIPANT_H

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_subscriber.h"

namespace qolv::builtin {

// Reached through the reader's subscriber; null while it has none.
inline DDS_DomainParticipant *participantOfReader(DDS_DataReader *reader) {
    DDS_Subscriber *subscriber = DDS_DataReader_get_subscriber(reader);
    return subscriber != nullptr ? DDS_Subscriber_get_participant(subscriber) : nullptr;
}

}  // namespace qolv::builtin

#endif
