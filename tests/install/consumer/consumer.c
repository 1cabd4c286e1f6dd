/* Uses the installed C interface: a built-in sample serialized, the
 * participant factory started and finalized. */
#include <stdio.h>
#include <string.h>

#include "dds_c/dds_c.h"

int main(void) {
    DDS_KeyedOctets *sample = DDS_KeyedOctets_new_w_size(8, 3);
    char buffer[64];
    DDS_UnsignedLong length = sizeof buffer;
    DDS_ReturnCode_t rc;
    if (sample == NULL) return 1;
    strcpy(sample->key, "abc");
    sample->length = 3;
    sample->value[0] = 1;
    sample->value[1] = 2;
    sample->value[2] = 3;
    rc = DDS_KeyedOctetsTypeSupport_serialize_data_to_cdr_buffer(buffer, &length, sample);
    DDS_KeyedOctets_delete(sample);
    if (rc != DDS_RETCODE_OK) return 2;
    if (DDS_DomainParticipantFactory_get_instance() == NULL) return 3;
    if (DDS_DomainParticipantFactory_finalize_instance() != DDS_RETCODE_OK) return 4;
    printf("keyed octets: %u octets\n", (unsigned)length);
    return 0;
}
