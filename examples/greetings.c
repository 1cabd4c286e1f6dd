/* Greetings between two processes.
 *
 *   greetings publish [count]     writes count greetings (default 10), one a second,
 *                                 once a subscriber is there
 *   greetings subscribe [seconds] prints what arrives for that long (default 30)
 *
 * Both sides join domain 0 with the default QoS: they find each other
 * through the initial peers (multicast, and this host at 127.0.0.1), so two
 * terminals on one host, or two hosts of one network, are enough.  The
 * topic "Greetings" is of the built-in keyed string type; the writer and
 * the reader are reliable, and the reader also sees the instance disposed
 * when the publisher is done. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dds_c/dds_c.h"

/* Runs one side of an exchange between two processes, picked by the first argument. main joins the
   domain, hands the participant and topic to publish or subscribe, and afterwards deletes what was
   created and finalizes the factory. The publishing side holds back until a reader is matched,
   sends its samples from one reused text buffer, disposes of the instance and waits for
   acknowledgments. The subscribing side polls its reader and tells data from instance changes by
   the valid_data flag. The processes share nothing but the domain, topic name and type, so these
   must agree on both sides. */
#define DOMAIN_ID    0
#define TOPIC_NAME   "Greetings"
#define INSTANCE_KEY "greeter"

static void pause_for(long milliseconds) {
    struct timespec t;
    t.tv_sec = milliseconds / 1000;
    /* Only the remainder goes into tv_nsec, which nanosleep requires to stay below 1,000,000,000:
       1000 ms becomes 1 s and 0 ns, 200 ms becomes 0 s and 200,000,000 ns. */
    t.tv_nsec = (milliseconds % 1000) * 1000000L;
    nanosleep(&t, NULL);
}

/* Returns the participant and passes the topic out through the parameter, which is written only
   once a participant exists. NULL stands for a failure of either step. */
static DDS_DomainParticipant *join(DDS_Topic **topic) {
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), DOMAIN_ID,
                                                        &DDS_PARTICIPANT_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    if (participant == NULL) return NULL;
    *topic = DDS_DomainParticipant_create_topic(participant, TOPIC_NAME, DDS_KeyedStringTYPENAME,
                                                &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    return *topic != NULL ? participant : NULL;
}

static void leave(DDS_DomainParticipant *participant) {
    if (participant == NULL) return;
    /* A participant that still holds entities refuses deletion, so the topic, publisher or
       subscriber, and writer or reader go first. */
    DDS_DomainParticipant_delete_contained_entities(participant);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant);
}

/* A volatile writer's samples reach only the readers it knows: the first
 * greeting waits until a subscriber is matched (for up to a minute). */
static void wait_for_subscriber(DDS_DataWriter *writer) {
    struct DDS_PublicationMatchedStatus matched;
    int turn;

    printf("publisher: waiting for a subscriber\n");
    fflush(stdout);
    /* 600 turns of 100 ms make up the minute. When they run out the function returns just as it
       does after a match, so publish goes on to write either way. */
    for (turn = 0; turn < 600; ++turn) {
        if (DDS_DataWriter_get_publication_matched_status(writer, &matched) == DDS_RETCODE_OK &&
            matched.current_count > 0) {
            return;
        }
        pause_for(100);
    }
}

static int publish(DDS_DomainParticipant *participant, DDS_Topic *topic, int count) {
    const DDS_Duration_t patience = {10, 0};
    DDS_DataWriterQos qos;
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    DDS_DataWriter *writer;
    DDS_KeyedStringDataWriter *greeter;
    char text[64];
    DDS_KeyedString sample;
    int n;

    if (publisher == NULL) return 0;
    DDS_DataWriterQos_initialize(&qos);
    /* Starting from the publisher's defaults leaves reliability as the one policy set here. */
    DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    writer = DDS_Publisher_create_datawriter(publisher, topic, &qos, NULL, DDS_STATUS_MASK_NONE);
    /* Finalized before the NULL check, so the QoS memory is released whether or not the writer was
       created. */
    DDS_DataWriterQos_finalize(&qos);
    if (writer == NULL) return 0;
    greeter = DDS_KeyedStringDataWriter_narrow(writer);
    wait_for_subscriber(writer);
    sample.key = (char *)INSTANCE_KEY;
    /* The sample points at the buffer, so each snprintf in the loop changes what the next write
       sends. */
    sample.value = text;
    for (n = 1; n <= count; ++n) {
        snprintf(text, sizeof text, "Hello from another process! (%d of %d)", n, count);
        printf("publisher: %s (%s)\n", text,
               DDS_ReturnCode_toString(DDS_KeyedStringDataWriter_write(greeter, &sample, &DDS_HANDLE_NIL)));
        fflush(stdout);
        pause_for(1000);
    }
    DDS_KeyedStringDataWriter_dispose_w_key(greeter, INSTANCE_KEY, &DDS_HANDLE_NIL);
    /* The readers have everything before the participant goes. */
    DDS_Publisher_wait_for_acknowledgments(publisher, &patience);
    return 1;
}

static int subscribe(DDS_DomainParticipant *participant, DDS_Topic *topic, int seconds) {
    DDS_DataReaderQos qos;
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    DDS_DataReader *reader;
    DDS_KeyedStringDataReader *greetings;
    int turn;

    if (subscriber == NULL) return 0;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos, NULL,
                                              DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    if (reader == NULL) return 0;
    greetings = DDS_KeyedStringDataReader_narrow(reader);
    printf("subscriber: waiting for greetings for %d s\n", seconds);
    /* Five turns of 200 ms make one second, so 30 seconds give 150 turns; time spent taking and
       printing comes on top. */
    for (turn = 0; turn < seconds * 5; ++turn) {
        struct DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        struct DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_Long i;
        if (DDS_KeyedStringDataReader_take(greetings, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
                const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
                /* Without valid data only the info is meaningful, so key and value are read in
                   this branch alone. */
                if (info->valid_data) {
                    printf("subscriber: [%s] \"%s\"\n", s->key, s->value);
                } else if (info->instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
                    printf("subscriber: the publisher disposed of its greeter\n");
                } else {
                    printf("subscriber: the publisher went away\n");
                }
            }
            fflush(stdout);
            /* The printed strings belong to the loan, so it goes back after the loop and before
               the sequences are finalized. */
            DDS_KeyedStringDataReader_return_loan(greetings, &samples, &infos);
        }
        DDS_KeyedStringSeq_finalize(&samples);
        DDS_SampleInfoSeq_finalize(&infos);
        pause_for(200);
    }
    return 1;
}

int main(int argc, char **argv) {
    DDS_Topic *topic = NULL;
    DDS_DomainParticipant *participant;
    const int publishing = argc > 1 && strcmp(argv[1], "publish") == 0;
    const int subscribing = argc > 1 && strcmp(argv[1], "subscribe") == 0;
    /* atoi yields 0 for text that is no number; zero and negative values then select the default
       below. "publish 3" writes three greetings, "publish x" writes ten. */
    const int number = argc > 2 ? atoi(argv[2]) : 0;
    int ok;

    if (!publishing && !subscribing) {
        fprintf(stderr, "usage: %s publish [count] | subscribe [seconds]\n", argv[0]);
        /* Exit code 2 marks wrong usage, 1 a failure while running. */
        return 2;
    }
    participant = join(&topic);
    if (participant == NULL) {
        fprintf(stderr, "could not join domain %d\n", DOMAIN_ID);
        return 1;
    }
    ok = publishing ? publish(participant, topic, number > 0 ? number : 10)
                    : subscribe(participant, topic, number > 0 ? number : 30);
    leave(participant);
    /* The factory goes last, after the participant it created. */
    DDS_DomainParticipantFactory_finalize_instance();
    return ok ? 0 : 1;
}
