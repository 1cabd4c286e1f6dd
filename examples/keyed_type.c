/* A sample type of the application's own, published and received.
 *
 * Sensor is a plain C struct whose id is its key; a table of its members
 * and one DDS_USER_TYPE_DEFINE line give it everything a sample type
 * needs.  One participant registers the type, writes two readings of
 * each of two sensors with a writer QoS read from the XML profile
 * "Example::Reliable" (USER_QOS_PROFILES.xml in the working directory,
 * where the build puts a copy of keyed_type_profiles.xml), and a reader of
 * the same participant takes the latest reading of every sensor. */
#include <stdio.h>

#include "dds_c/dds_c.h"

#define TOPIC_NAME "SensorReadings"

typedef struct Sensor {
    DDS_Long id;
    char *location;
    DDS_LongLong reading;
} Sensor;

DDS_USER_TYPE_DECLARE(Sensor);

static const DDS_UserTypeMember SensorMembers[] = {DDS_USER_TYPE_KEY(Sensor, id, DDS_USER_TYPE_LONG),
                                                   DDS_USER_TYPE_MEMBER(Sensor, location, DDS_USER_TYPE_STRING),
                                                   DDS_USER_TYPE_MEMBER(Sensor, reading, DDS_USER_TYPE_LONG_LONG)};

DDS_USER_TYPE_DEFINE(Sensor, "Example::Sensor", SensorMembers);

struct Application {
    DDS_DomainParticipantFactory *factory;
    DDS_DomainParticipant *participant;
    DDS_Topic *topic;
    SensorDataWriter *writer;
    SensorDataReader *reader;
};

static int register_sensor_type(DDS_DomainParticipant *participant) {
    struct PRESTypePlugin *plugin = SensorPlugin_new();
    DDS_ReturnCode_t rc;
    if (plugin == NULL) return 0;
    rc = DDS_DomainParticipant_register_type(participant, SensorTYPENAME, plugin, NULL);
    SensorPlugin_delete(plugin);
    return rc == DDS_RETCODE_OK;
}

/* The writer takes its QoS from the profile; the profile keeps one reading
 * per sensor (history depth 1), which the reader then sees. */
static int create_writer(struct Application *app) {
    DDS_DataWriterQos qos;
    DDS_DataWriter *writer = NULL;
    DDS_DataWriterQos_initialize(&qos);
    if (DDS_DomainParticipantFactory_get_datawriter_qos_from_profile(app->factory, &qos, "Example", "Reliable") ==
        DDS_RETCODE_OK) {
        printf("writer QoS from Example::Reliable: history depth %d\n", (int)qos.history.depth);
        writer =
            DDS_DomainParticipant_create_datawriter(app->participant, app->topic, &qos, NULL, DDS_STATUS_MASK_NONE);
    }
    DDS_DataWriterQos_finalize(&qos);
    app->writer = writer != NULL ? SensorDataWriter_narrow(writer) : NULL;
    return app->writer != NULL;
}

static int create_reader(struct Application *app) {
    DDS_DataReaderQos qos;
    DDS_DataReader *reader;
    DDS_DataReaderQos_initialize(&qos);
    DDS_DomainParticipant_get_default_datareader_qos(app->participant, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    reader = DDS_DomainParticipant_create_datareader(app->participant, DDS_Topic_as_topicdescription(app->topic), &qos,
                                                     NULL, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    app->reader = reader != NULL ? SensorDataReader_narrow(reader) : NULL;
    return app->reader != NULL;
}

static int start(struct Application *app) {
    app->factory = DDS_DomainParticipantFactory_get_instance();
    if (app->factory == NULL) return 0;
    app->participant = DDS_DomainParticipantFactory_create_participant(app->factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                       NULL, DDS_STATUS_MASK_NONE);
    if (app->participant == NULL || !register_sensor_type(app->participant)) return 0;
    app->topic = DDS_DomainParticipant_create_topic(app->participant, TOPIC_NAME, SensorTYPENAME,
                                                    &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    return app->topic != NULL && create_reader(app) && create_writer(app);
}

static int publish(struct Application *app) {
    static const char *const locations[] = {"hall", "roof"};
    Sensor *sample = SensorDataWriter_create_data(app->writer);
    int round, sensor, ok = sample != NULL;
    for (round = 0; ok && round < 2; ++round) {
        for (sensor = 0; ok && sensor < 2; ++sensor) {
            sample->id = sensor + 1;
            DDS_String_free(sample->location);
            sample->location = DDS_String_dup(locations[sensor]);
            sample->reading = 100 * (round + 1) + sensor;
            ok = SensorDataWriter_write(app->writer, sample, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
            printf("wrote sensor %d (%s): %lld\n", (int)sample->id, sample->location, (long long)sample->reading);
        }
    }
    if (sample != NULL) SensorDataWriter_delete_data(app->writer, sample);
    return ok;
}

/* The readings kept for each sensor, taken on loan. */
static int receive(struct Application *app) {
    SensorSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    DDS_Long i, count;
    DDS_ReturnCode_t rc = SensorDataReader_take(app->reader, &samples, &infos, DDS_LENGTH_UNLIMITED,
                                                DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    if (rc != DDS_RETCODE_OK) {
        printf("take failed (%s)\n", DDS_ReturnCode_toString(rc));
        return 0;
    }
    count = SensorSeq_get_length(&samples);
    for (i = 0; i < count; ++i) {
        const Sensor *sample = SensorSeq_get_reference(&samples, i);
        printf("took sensor %d (%s): %lld\n", (int)sample->id, sample->location, (long long)sample->reading);
    }
    SensorDataReader_return_loan(app->reader, &samples, &infos);
    SensorSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    return count > 0;
}

int main(void) {
    struct Application app = {NULL, NULL, NULL, NULL, NULL};
    int ok = start(&app) && publish(&app) && receive(&app);
    if (app.participant != NULL) {
        DDS_DomainParticipant_delete_contained_entities(app.participant);
        DDS_DomainParticipantFactory_delete_participant(app.factory, app.participant);
    }
    if (DDS_DomainParticipantFactory_finalize_instance() != DDS_RETCODE_OK) ok = 0;
    printf("%s\n", ok ? "done" : "failed");
    return ok ? 0 : 1;
}
