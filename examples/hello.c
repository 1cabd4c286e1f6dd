/* A publisher and a subscriber in one process.
 *
 * Each side has its own domain participant in domain 0 and its own topic
 * "Greetings" of the built-in keyed string type (a key names the instance,
 * a value carries the text).  The publisher writes a few greetings of one
 * instance and finally disposes of it; the subscriber waits on its reader's
 * status condition (data available) in a wait set and prints each sample it
 * takes.  Everything is deleted again before the program ends. */
#include <stdio.h>

#include "dds_c/dds_c.h"

/* Runs both ends of an exchange in lock-step on one thread. main starts the subscribing side, then
   the publishing side, and exchange alternates one write with one receive, so each sample is taken
   before the next is written. The closing disposal travels the same way and is received as a
   sample without data. Both sides begin with NULL members and are filled step by step, which lets
   one cleanup path at the end of main serve complete and half-started sides alike. */
#define DOMAIN_ID    0
#define TOPIC_NAME   "Greetings"
#define INSTANCE_KEY "greeter"
#define SAMPLE_COUNT 5

/* The part both sides have in common, filled by join and torn down by leave. A NULL participant
   means there is nothing to delete. */
struct Side {
    DDS_DomainParticipant *participant;
    DDS_Topic *topic;
};

struct PublishingSide {
    struct Side side;
    DDS_KeyedStringDataWriter *writer;
};

/* The reader and its condition go with the participant's entities, but the wait set is created on
   its own and stop_subscribing must delete it separately. */
struct SubscribingSide {
    struct Side side;
    DDS_KeyedStringDataReader *reader;
    DDS_StatusCondition *condition;
    DDS_WaitSet *waitset;
};

/* A participant of the domain with the greetings topic; the built-in types
 * are registered with every new participant. */
static int join(struct Side *side) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    side->participant = DDS_DomainParticipantFactory_create_participant(
        factory, DOMAIN_ID, &DDS_PARTICIPANT_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    /* The participant is already stored in side when the topic is attempted, so leave can still
       delete it if that second step fails. */
    if (side->participant == NULL) return 0;
    side->topic = DDS_DomainParticipant_create_topic(side->participant, TOPIC_NAME, DDS_KeyedStringTYPENAME,
                                                     &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    return side->topic != NULL;
}

static void leave(struct Side *side) {
    if (side->participant == NULL) return;
    DDS_DomainParticipant_delete_contained_entities(side->participant);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), side->participant);
    /* Clearing the pointer turns a second leave into a no-op. */
    side->participant = NULL;
}

static int start_publishing(struct PublishingSide *pub) {
    DDS_Publisher *publisher;
    DDS_DataWriter *writer;
    if (!join(&pub->side)) return 0;
    publisher = DDS_DomainParticipant_create_publisher(pub->side.participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL,
                                                       DDS_STATUS_MASK_NONE);
    if (publisher == NULL) return 0;
    writer = DDS_Publisher_create_datawriter(publisher, pub->side.topic, &DDS_DATAWRITER_QOS_DEFAULT, NULL,
                                             DDS_STATUS_MASK_NONE);
    /* The generic writer is narrowed to the string type, whose write and dispose calls exchange
       uses. */
    pub->writer = writer != NULL ? DDS_KeyedStringDataWriter_narrow(writer) : NULL;
    return pub->writer != NULL;
}

static int start_subscribing(struct SubscribingSide *sub) {
    DDS_Subscriber *subscriber;
    DDS_DataReader *reader;
    if (!join(&sub->side)) return 0;
    subscriber = DDS_DomainParticipant_create_subscriber(sub->side.participant, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL,
                                                         DDS_STATUS_MASK_NONE);
    if (subscriber == NULL) return 0;
    reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(sub->side.topic),
                                              &DDS_DATAREADER_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    if (reader == NULL) return 0;
    sub->reader = DDS_KeyedStringDataReader_narrow(reader);
    sub->condition = DDS_DataReader_get_statuscondition(reader);
    sub->waitset = DDS_WaitSet_new();
    /* The NULL checks come first, since && stops before the calls that need the condition and wait
       set. Enabling only data available keeps other reader statuses, such as a new match, from
       ending a wait. */
    return sub->reader != NULL && sub->condition != NULL && sub->waitset != NULL &&
           DDS_StatusCondition_set_enabled_statuses(sub->condition, DDS_DATA_AVAILABLE_STATUS) == DDS_RETCODE_OK &&
           DDS_WaitSet_attach_condition(sub->waitset, sub->condition) == DDS_RETCODE_OK;
}

static void stop_subscribing(struct SubscribingSide *sub) {
    if (sub->waitset != NULL) {
        /* Detaching comes before leave, which deletes the reader that owns the condition. */
        if (sub->condition != NULL) DDS_WaitSet_detach_condition(sub->waitset, sub->condition);
        DDS_WaitSet_delete(sub->waitset);
    }
    leave(&sub->side);
}

static const char *instance_state_name(DDS_InstanceStateKind state) {
    switch (state) {
        case DDS_ALIVE_INSTANCE_STATE: return "alive";
        case DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE: return "disposed";
        case DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE: return "no writers";
        default: return "unknown";
    }
}

/* Waits until the reader has data, then takes and prints all of it; the
 * number of samples taken, or -1 when nothing came in time. */
static int receive(struct SubscribingSide *sub) {
    const DDS_Duration_t timeout = {5, 0};
    struct DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    struct DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
    struct DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    /* Blocks until the condition triggers or five seconds pass; a timeout comes back as a return
       code other than OK. */
    DDS_ReturnCode_t rc = DDS_WaitSet_wait(sub->waitset, &active, &timeout);
    DDS_Long i, count;

    /* With a single condition attached, the return code says enough, so the list of active ones is
       released unread on both paths. */
    DDS_ConditionSeq_finalize(&active);
    if (rc != DDS_RETCODE_OK) {
        printf("  subscriber: no data (%s)\n", DDS_ReturnCode_toString(rc));
        return -1;
    }
    /* Sequences of maximum 0 receive the samples on loan. */
    rc = DDS_KeyedStringDataReader_take(sub->reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                        DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    if (rc != DDS_RETCODE_OK) {
        printf("  subscriber: take failed (%s)\n", DDS_ReturnCode_toString(rc));
        return -1;
    }
    /* Samples without valid data count too, which lets the disposal notice satisfy the last
       receive in exchange. */
    count = DDS_KeyedStringSeq_get_length(&samples);
    for (i = 0; i < count; ++i) {
        const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
        const DDS_KeyedString *sample = DDS_KeyedStringSeq_get_reference(&samples, i);
        if (info->valid_data) {
            printf("  subscriber: took [%s] \"%s\"\n", sample->key, sample->value);
        } else {
            printf("  subscriber: instance is now %s\n", instance_state_name(info->instance_state));
        }
    }
    /* The samples are lent by the reader, so they are returned after the last use of their strings
       and before the sequences are finalized. */
    DDS_KeyedStringDataReader_return_loan(sub->reader, &samples, &infos);
    DDS_KeyedStringSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    return (int)count;
}

static int exchange(struct PublishingSide *pub, struct SubscribingSide *sub) {
    char text[64];
    DDS_KeyedString sample;
    DDS_ReturnCode_t rc;
    int n;

    sample.key = (char *)INSTANCE_KEY;
    sample.value = text;
    for (n = 1; n <= SAMPLE_COUNT; ++n) {
        snprintf(text, sizeof text, "Hello, World! (%d of %d)", n, SAMPLE_COUNT);
        rc = DDS_KeyedStringDataWriter_write(pub->writer, &sample, &DDS_HANDLE_NIL);
        printf("publisher: wrote [%s] \"%s\": %s\n", sample.key, sample.value, DDS_ReturnCode_toString(rc));
        /* The test below 1 covers both a failed receive (-1) and an empty one (0); either ends the
           exchange at once, without the disposal. */
        if (rc != DDS_RETCODE_OK || receive(sub) < 1) return 0;
    }
    rc = DDS_KeyedStringDataWriter_dispose_w_key(pub->writer, INSTANCE_KEY, &DDS_HANDLE_NIL);
    printf("publisher: disposed [%s]: %s\n", INSTANCE_KEY, DDS_ReturnCode_toString(rc));
    return rc == DDS_RETCODE_OK && receive(sub) >= 1;
}

int main(void) {
    /* If the subscriber fails to start, pub is never touched, and its NULL participant makes the
       leave below return immediately. */
    struct PublishingSide pub = {{NULL, NULL}, NULL};
    struct SubscribingSide sub = {{NULL, NULL}, NULL, NULL, NULL};
    int ok = 0;

    if (!start_subscribing(&sub)) {
        printf("could not start the subscriber\n");
    } else if (!start_publishing(&pub)) {
        printf("could not start the publisher\n");
    } else {
        ok = exchange(&pub, &sub);
    }
    leave(&pub.side);
    stop_subscribing(&sub);
    /* Runs after both participants are deleted; a failure here turns an otherwise good run into
       exit code 1. */
    if (DDS_DomainParticipantFactory_finalize_instance() != DDS_RETCODE_OK) ok = 0;
    printf("%s\n", ok ? "done" : "failed");
    return ok ? 0 : 1;
}
