/* Handles of the entities, declared once for every header that passes
 * them.  Each record is defined by its entity's own part of the library
 * under the tag named here. */
#ifndef DDS_C_ENTITY_HANDLES_H
#define DDS_C_ENTITY_HANDLES_H

typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;
typedef struct DDS_TopicDescriptionImpl DDS_TopicDescription;
typedef struct DDS_TopicImpl DDS_Topic;
typedef struct DDS_PublisherImpl DDS_Publisher;
typedef struct DDS_SubscriberImpl DDS_Subscriber;
typedef struct DDS_DataWriterImpl DDS_DataWriter;
typedef struct DDS_DataReaderImpl DDS_DataReader;
typedef struct DDS_ReadConditionImpl DDS_ReadCondition;

#endif
