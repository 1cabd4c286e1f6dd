/* A first look at the C interface: what the library offers so far. */
#include <stdio.h>

#include "dds_c/dds_c.h"

int main(void) {
    printf("Message template %s (0x%08X): %s", "DDS_LOG_BAD_PARAMETER_s",
           (unsigned)DDS_LOG_BAD_PARAMETER_s->id, DDS_LOG_BAD_PARAMETER_s->format);
    return 0;
}
