/* A sample type of the application's own, described in C with the public
 * user-type macros (user_shape_type.c): a keyed struct with a string, an
 * octet array and an octet sequence. */
#ifndef QOLV_TEST_USER_SHAPE_TYPE_H
#define QOLV_TEST_USER_SHAPE_TYPE_H

#include "dds_c/dds_c.h"

DDS_C_BEGIN_DECLS

typedef struct UserShape {
    DDS_Long id;
    char *color;
    DDS_LongLong stamp;
    DDS_Octet tag[3];
    DDS_UnsignedLong size;
    struct DDS_OctetSeq payload;
} UserShape;

DDS_USER_TYPE_DECLARE(UserShape);

DDS_C_END_DECLS

#endif
