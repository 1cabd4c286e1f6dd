// The listeners of the participant generic-message endpoints: the readers
// hand every message they receive to their participant's generic-message
// dispatcher; the writers hear nothing.
#ifndef DDS_C_BUILTIN_PARTICIPANT_GENERIC_MESSAGE_LISTENER_H
#define DDS_C_BUILTIN_PARTICIPANT_GENERIC_MESSAGE_LISTENER_H

#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_subscription.h"

extern "C" {

// Takes every sample the reader holds and dispatches them; failures are
// logged and the loan is returned in every case.
void DDS_ParticipantGenericMessageListener_onDataAvailable(void *listener_data, DDS_DataReader *reader);

extern const DDS_DataReaderListener DDS_PARTICIPANT_GENERIC_MESSAGE_SUBSCRIPTION_LISTENER_GLOBAL;
extern const DDS_DataWriterListener DDS_PARTICIPANT_GENERIC_MESSAGE_PUBLICATION_LISTENER_GLOBAL;
}

#endif
