/* A whole application from one XML file.
 *
 * xml_app.xml (copied next to the program by the build) declares the
 * sample type, the QoS, the domain with its topic, and a participant with
 * a publisher, a writer, a subscriber and a reader.  The program loads the
 * file through the factory's url_profile, creates the participant and
 * everything in it with one call, finds the writer and the reader by
 * their names, writes three readings as DynamicData samples and prints
 * what the reader takes. */
#include <stdio.h>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"

#define CONFIGURATION_FILE        "xml_app.xml"
#define PARTICIPANT_CONFIGURATION "XmlAppParticipants::App"
/* Members are named; an id of 0 leaves the name to choose. */
#define BY_NAME 0

struct Application {
    DDS_DomainParticipantFactory *factory;
    DDS_DomainParticipant *participant;
    DDS_DynamicDataWriter *writer;
    DDS_DynamicDataReader *reader;
};

/* The factory reads the application's file only (not the files it finds
 * on its own). */
static int load_configuration(DDS_DomainParticipantFactory *factory) {
    DDS_DomainParticipantFactoryQos qos;
    int ok;
    DDS_DomainParticipantFactoryQos_initialize(&qos);
    ok = DDS_DomainParticipantFactory_get_qos(factory, &qos) == DDS_RETCODE_OK;
    qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
    ok = ok && DDS_StringSeq_addElement(&qos.profile.url_profile, CONFIGURATION_FILE);
    ok = ok && DDS_DomainParticipantFactory_set_qos(factory, &qos) == DDS_RETCODE_OK;
    DDS_DomainParticipantFactoryQos_finalize(&qos);
    return ok;
}

static int start(struct Application *app) {
    app->factory = DDS_DomainParticipantFactory_get_instance();
    if (app->factory == NULL || !load_configuration(app->factory)) return 0;
    app->participant =
        DDS_DomainParticipantFactory_create_participant_from_config(app->factory, PARTICIPANT_CONFIGURATION);
    if (app->participant == NULL) return 0;
    printf("created participant %s\n", PARTICIPANT_CONFIGURATION);
    app->writer = DDS_DynamicDataWriter_narrow(
        DDS_DomainParticipant_lookup_datawriter_by_name(app->participant, "Publisher::Writer"));
    app->reader = DDS_DynamicDataReader_narrow(
        DDS_DomainParticipant_lookup_datareader_by_name(app->participant, "Subscriber::Reader"));
    if (app->writer == NULL || app->reader == NULL) return 0;
    printf("found writer Publisher::Writer and reader Subscriber::Reader\n");
    return 1;
}

static int publish(struct Application *app) {
    static const char *const sensors[] = {"hall", "roof", "cellar"};
    DDS_DynamicData *sample =
        DDS_DynamicDataWriter_create_data_w_property(app->writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    int i, ok = sample != NULL;
    for (i = 0; ok && i < 3; ++i) {
        ok = DDS_DynamicData_set_string(sample, "sensor", BY_NAME, sensors[i]) == DDS_RETCODE_OK &&
             DDS_DynamicData_set_long(sample, "value", BY_NAME, 20 + i) == DDS_RETCODE_OK &&
             DDS_DynamicDataWriter_write(app->writer, sample, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
        if (ok) printf("wrote %s: %d\n", sensors[i], 20 + i);
    }
    if (sample != NULL) DDS_DynamicDataWriter_delete_data(app->writer, sample);
    return ok;
}

static void print_sample(const DDS_DynamicData *sample) {
    char sensor[33];
    char *text = sensor;
    DDS_UnsignedLong size = sizeof sensor;
    DDS_Long value = 0;
    if (DDS_DynamicData_get_string(sample, &text, &size, "sensor", BY_NAME) != DDS_RETCODE_OK ||
        DDS_DynamicData_get_long(sample, &value, "value", BY_NAME) != DDS_RETCODE_OK) {
        printf("took a sample that cannot be read\n");
        return;
    }
    printf("took %s: %d\n", text, (int)value);
}

/* Everything the reader holds, taken on loan. */
static int receive(struct Application *app) {
    DDS_DynamicDataSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    DDS_Long i, count;
    DDS_ReturnCode_t rc = DDS_DynamicDataReader_take(app->reader, &samples, &infos, DDS_LENGTH_UNLIMITED,
                                                     DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    if (rc != DDS_RETCODE_OK) {
        printf("take failed (%s)\n", DDS_ReturnCode_toString(rc));
        return 0;
    }
    count = DDS_DynamicDataSeq_get_length(&samples);
    for (i = 0; i < count; ++i) {
        if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
            print_sample(DDS_DynamicDataSeq_get_reference(&samples, i));
        }
    }
    DDS_DynamicDataReader_return_loan(app->reader, &samples, &infos);
    DDS_DynamicDataSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    return count == 3;
}

int main(void) {
    struct Application app = {NULL, NULL, NULL, NULL};
    int ok = start(&app) && publish(&app) && receive(&app);
    if (app.participant != NULL) {
        DDS_DomainParticipant_delete_contained_entities(app.participant);
        DDS_DomainParticipantFactory_delete_participant(app.factory, app.participant);
    }
    if (DDS_DomainParticipantFactory_finalize_instance() != DDS_RETCODE_OK) ok = 0;
    printf("%s\n", ok ? "done" : "failed");
    return ok ? 0 : 1;
}
