/* Uses the installed C interface as an application would, through the one
 * umbrella header: a built-in sample serialized; a sample type of its own
 * defined, registered and published with a writer QoS read from a QoS
 * profile; the participant factory finalized. */
#include <stdio.h>
#include <string.h>

#include "dds_c/dds_c.h"

/* Exercises the C interface in three steps that main runs in order, each with its own exit code on
   failure: 2 for the serialized built-in sample, 4 for loading profiles or publishing, 5 for
   finalizing the factory. The profile text goes into the factory's QoS first, because
   publish_reading then asks that same factory for the writer QoS by library and profile name. The
   sample type is described by a member table, from which the typed writer and plugin functions
   used below come. */
typedef struct Reading {
    DDS_Long station;
    char *label;
    DDS_LongLong value;
} Reading;

DDS_USER_TYPE_DECLARE(Reading);

/* station is the only key, so readings with the same station belong to one instance whatever their
   label and value. Each type constant has to agree with the C type of its field. */
static const DDS_UserTypeMember ReadingMembers[] = {DDS_USER_TYPE_KEY(Reading, station, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, label, DDS_USER_TYPE_STRING),
                                                    DDS_USER_TYPE_MEMBER(Reading, value, DDS_USER_TYPE_LONG_LONG)};

DDS_USER_TYPE_DEFINE(Reading, "Consumer::Reading", ReadingMembers);

/* The names Lib and Deep are the ones publish_reading looks up, and the depth of 5 is what it
   prints. */
static const char *const kProfiles =
    "<dds><qos_library name=\"Lib\"><qos_profile name=\"Deep\"><datawriter_qos><history>"
    "<kind>KEEP_LAST_HISTORY_QOS</kind><depth>5</depth></history></datawriter_qos></qos_profile>"
    "</qos_library></dds>";

static int serialize_builtin(void) {
    DDS_KeyedOctets *sample = DDS_KeyedOctets_new_w_size(8, 3);
    char buffer[64];
    /* Goes in as the room in buffer, 64, and comes back as the octets used. */
    DDS_UnsignedLong length = sizeof buffer;
    DDS_ReturnCode_t rc;
    if (sample == NULL) return 0;
    strcpy(sample->key, "abc");
    sample->length = 3;
    sample->value[0] = 1;
    sample->value[1] = 2;
    sample->value[2] = 3;
    rc = DDS_KeyedOctetsTypeSupport_serialize_data_to_cdr_buffer(buffer, &length, sample);
    /* Deleted before rc is looked at, so that a failed serialization frees the sample too. */
    DDS_KeyedOctets_delete(sample);
    if (rc != DDS_RETCODE_OK) return 0;
    printf("keyed octets: %u octets\n", (unsigned)length);
    return 1;
}

static int load_profiles(DDS_DomainParticipantFactory *factory) {
    DDS_DomainParticipantFactoryQos qos;
    int ok;
    DDS_DomainParticipantFactoryQos_initialize(&qos);
    /* Reads the current QoS first so that only the profile list changes. The first failure skips
       the remaining calls, and qos is finalized either way. */
    ok = DDS_DomainParticipantFactory_get_qos(factory, &qos) == DDS_RETCODE_OK &&
         DDS_StringSeq_addElement(&qos.profile.string_profile, kProfiles) &&
         DDS_DomainParticipantFactory_set_qos(factory, &qos) == DDS_RETCODE_OK;
    DDS_DomainParticipantFactoryQos_finalize(&qos);
    return ok;
}

/* Writes one reading with the profile's writer QoS; the reading comes
 * back through the writer's key lookup. */
static int publish_reading(DDS_DomainParticipantFactory *factory) {
    DDS_DataWriterQos qos;
    DDS_DomainParticipant *participant = NULL;
    struct PRESTypePlugin *plugin = NULL;
    DDS_Topic *topic = NULL;
    ReadingDataWriter *writer = NULL;
    Reading reading;
    DDS_InstanceHandle_t handle;
    int ok = 0;

    /* Both are initialized before the first jump to done, which finalizes them on every path. */
    DDS_DataWriterQos_initialize(&qos);
    Reading_initialize(&reading);
    if (DDS_DomainParticipantFactory_get_datawriter_qos_from_profile(factory, &qos, "Lib", "Deep") != DDS_RETCODE_OK) {
        goto done;
    }
    printf("profile writer history depth: %d\n", (int)qos.history.depth);
    participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, NULL,
                                                                  DDS_STATUS_MASK_NONE);
    plugin = ReadingPlugin_new();
    if (participant == NULL || plugin == NULL ||
        DDS_DomainParticipant_register_type(participant, ReadingTYPENAME, plugin, NULL) != DDS_RETCODE_OK) {
        goto done;
    }
    topic = DDS_DomainParticipant_create_topic(participant, "Readings", ReadingTYPENAME, &DDS_TOPIC_QOS_DEFAULT, NULL,
                                               DDS_STATUS_MASK_NONE);
    if (topic == NULL) goto done;
    writer = ReadingDataWriter_narrow(
        DDS_DomainParticipant_create_datawriter(participant, topic, &qos, NULL, DDS_STATUS_MASK_NONE));
    if (writer == NULL) goto done;
    reading.station = 42;
    DDS_String_free(reading.label); /* the empty string initialize gave it */
    /* A heap copy rather than the literal itself, as Reading_finalize later disposes of the
       sample's members. */
    reading.label = DDS_String_dup("north");
    reading.value = 7;
    if (ReadingDataWriter_write(writer, &reading, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) goto done;
    handle = ReadingDataWriter_lookup_instance(writer, &reading);
    /* A nil handle means the writer knows no instance with key 42, so only another handle counts
       as success. */
    ok = !DDS_InstanceHandle_equals(&handle, &DDS_HANDLE_NIL);
    printf("published reading of station %d\n", (int)reading.station);
done:
    if (plugin != NULL) ReadingPlugin_delete(plugin);
    if (participant != NULL) {
        /* A participant that still contains entities can't be deleted, so the topic and writer go
           first. */
        DDS_DomainParticipant_delete_contained_entities(participant);
        DDS_DomainParticipantFactory_delete_participant(factory, participant);
    }
    Reading_finalize(&reading);
    DDS_DataWriterQos_finalize(&qos);
    return ok;
}

int main(void) {
    DDS_DomainParticipantFactory *factory;
    if (!serialize_builtin()) return 2;
    factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == NULL) return 3;
    if (!load_profiles(factory) || !publish_reading(factory)) return 4;
    if (DDS_DomainParticipantFactory_finalize_instance() != DDS_RETCODE_OK) return 5;
    return 0;
}
