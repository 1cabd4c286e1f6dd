/* A first look at the C interface: what the library offers so far.
 * Return codes by name, time and duration arithmetic, strings, and a domain
 * participant created, identified by its instance handle (its GUID) and
 * deleted. */
#include <stdio.h>

#include "dds_c/dds_c.h"
#include "qolvcore/core_types.h"

static void show_return_codes(void) {
    DDS_ReturnCode_t codes[] = {DDS_RETCODE_OK, DDS_RETCODE_BAD_PARAMETER, DDS_RETCODE_TIMEOUT,
                                DDS_RETCODE_NOT_ALLOWED_BY_SECURITY, 13};
    size_t i;
    printf("Return codes:\n");
    for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        printf("  %4d  %s\n", (int)codes[i], DDS_ReturnCode_toString(codes[i]));
    }
    printf("  the core's timeout result (0x%x) is %s\n", 0x20d1000 + 10,
           DDS_ReturnCode_toString(DDS_ReturnCode_from_presentation_return_codeI(0x20d1000 + 10)));
}

static void show_time(void) {
    DDS_Time_t start = {1700000000, 250000000};
    DDS_Time_t later = {1700000001, 750000000};
    DDS_Duration_t timeout = {2, 500000000};
    struct ZUVNtpTime ntp;
    DDS_Time_t back;

    printf("Time:\n");
    printf("  %lld.%09u s is %lld ms since the epoch\n", (long long)start.sec,
           (unsigned)start.nanosec, (long long)DDS_Time_to_millisecs(&start));
    printf("  later - start = %lld ms\n",
           (long long)(DDS_Time_to_millisecs(&later) - DDS_Time_to_millisecs(&start)));
    printf("  compare(start, later) = %d, compare(later, infinite) = %d\n",
           DDS_Time_compare(&start, &later), DDS_Time_compare(&later, &DDS_TIME_INFINITE));

    DDS_Time_to_ntp_time(&start, &ntp);
    DDS_Time_from_ntp_time(&back, &ntp);
    printf("  as NTP: %lld s + %u/2^32, and back: %lld.%09u s\n", (long long)ntp.sec,
           (unsigned)ntp.frac, (long long)back.sec, (unsigned)back.nanosec);

    DDS_Duration_to_ntp_time(&timeout, &ntp);
    printf("  duration 2.5 s: positive %s, NTP fraction %u (just under half of 2^32)\n",
           DDS_Duration_isPositive(&timeout) ? "yes" : "no", (unsigned)ntp.frac);
    printf("  infinite duration > 2.5 s: %s\n",
           DDS_Duration_compare(&DDS_DURATION_INFINITE, &timeout) > 0 ? "yes" : "no");
}

static void show_strings(void) {
    char *name = DDS_String_dup("Hello");
    DDS_Wchar *wide;

    printf("Strings:\n");
    DDS_String_append(&name, ", World");
    printf("  appended:  \"%s\"\n", name);
    DDS_String_replace(&name, "replaced");
    printf("  replaced:  \"%s\"\n", name);
    printf("  equals(\"replaced\"): %s\n", DDS_String_equals(name, "replaced") ? "yes" : "no");

    wide = DDS_Wstring_dup_and_widen(name);
    printf("  as a wide string: %u units\n", (unsigned)DDS_Wstring_length(wide));

    DDS_Wstring_free(wide);
    DDS_String_free(name);
}

static int show_participant(void) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *participant;
    DDS_InstanceHandle_t handle;
    DDS_ReturnCode_t rc;
    int i;

    printf("Participant:\n");
    if (factory == NULL) {
        printf("  no participant factory\n");
        return 1;
    }
    participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, NULL,
                                                                  DDS_STATUS_MASK_NONE);
    if (participant == NULL) {
        printf("  creation failed\n");
        DDS_DomainParticipantFactory_finalize_instance();
        return 1;
    }
    handle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(participant));
    printf("  created in domain %d, enabled: %s\n", (int)DDS_DomainParticipant_get_domain_id(participant),
           DDS_Entity_is_enabled(DDS_DomainParticipant_as_entity(participant)) ? "yes" : "no");
    printf("  instance handle (GUID): ");
    for (i = 0; i < 16; ++i) {
        printf("%02x%s", (unsigned)handle.value[i], i % 4 == 3 && i < 15 ? "." : "");
    }
    printf("\n  participants in the factory: %d\n", (int)DDS_DomainParticipantFactory_get_participant_count(factory));
    rc = DDS_DomainParticipantFactory_delete_participant(factory, participant);
    printf("  deleted: %s; participants left: %d\n", DDS_ReturnCode_toString(rc),
           (int)DDS_DomainParticipantFactory_get_participant_count(factory));
    rc = DDS_DomainParticipantFactory_finalize_instance();
    printf("  factory finalized: %s\n", DDS_ReturnCode_toString(rc));
    return rc == DDS_RETCODE_OK ? 0 : 1;
}

int main(void) {
    show_return_codes();
    show_time();
    show_strings();
    return show_participant();
}
