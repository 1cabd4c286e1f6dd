/* Writers and readers created straight from a participant: they belong to
 * its implicit publisher and subscriber, made with the default QoS on
 * first use and deleted with the participant's other children. */
#ifndef DDS_C_DOMAIN_ENDPOINTS_H
#define DDS_C_DOMAIN_ENDPOINTS_H

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The implicit publisher (subscriber), created and enabled on first use;
 * null on failure. */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_get_implicit_publisher(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_get_implicit_subscriber(DDS_DomainParticipant *self);

/* Forwarded to the implicit publisher's (subscriber's) operations of the
 * same name, which decide the result. */
DDS_DLLEXPORT DDS_DataWriter *DDS_DomainParticipant_create_datawriter(DDS_DomainParticipant *self, DDS_Topic *topic,
                                                                      const DDS_DataWriterQos *qos,
                                                                      const struct DDS_DataWriterListener *listener,
                                                                      DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DataWriter *DDS_DomainParticipant_create_datawriter_with_profile(
    DDS_DomainParticipant *self, DDS_Topic *topic, const char *library_name, const char *profile_name,
    const struct DDS_DataWriterListener *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_datawriter(DDS_DomainParticipant *self,
                                                                       DDS_DataWriter *writer);
/* The writers of a writer configuration in the implicit publisher. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_create_datawriters_from_config(DDS_DomainParticipant *self,
                                                                                    DDS_DataWriterSeq *writers,
                                                                                    const char *configuration_name);
DDS_DLLEXPORT DDS_DataReader *DDS_DomainParticipant_create_datareader(DDS_DomainParticipant *self,
                                                                      DDS_TopicDescription *topic,
                                                                      const DDS_DataReaderQos *qos,
                                                                      const struct DDS_DataReaderListener *listener,
                                                                      DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DataReader *DDS_DomainParticipant_create_datareader_with_profile(
    DDS_DomainParticipant *self, DDS_TopicDescription *topic, const char *library_name, const char *profile_name,
    const struct DDS_DataReaderListener *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_datareader(DDS_DomainParticipant *self,
                                                                       DDS_DataReader *reader);
/* The readers of a reader configuration in the implicit subscriber. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_create_datareaders_from_config(DDS_DomainParticipant *self,
                                                                                    DDS_DataReaderSeq *readers,
                                                                                    const char *configuration_name);

/* Lookups by entity name (the name of the entity-name policy in the
 * entity's QoS; an entity without one is never found).  Publishers and
 * subscribers: the first of the participant's with that name.  Writers and
 * readers: "<publisher_name>::<writer_name>" ("<subscriber_name>::<reader_name>"),
 * or the name alone for one of the implicit publisher (subscriber), which
 * a lookup does not create.  Null when none is found. */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_lookup_publisher_by_name(DDS_DomainParticipant *self,
                                                                            const char *publisher_name);
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_lookup_subscriber_by_name(DDS_DomainParticipant *self,
                                                                              const char *subscriber_name);
DDS_DLLEXPORT DDS_DataWriter *DDS_DomainParticipant_lookup_datawriter_by_name(DDS_DomainParticipant *self,
                                                                              const char *datawriter_full_name);
DDS_DLLEXPORT DDS_DataReader *DDS_DomainParticipant_lookup_datareader_by_name(DDS_DomainParticipant *self,
                                                                              const char *datareader_full_name);

#ifdef __cplusplus
}
#endif

#endif
