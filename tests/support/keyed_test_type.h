// A small generated keyed type for tests, made by the generated-type
// pattern: struct { long id (key); long value; string text;
// sequence<octet> payload; }, registered as "QolvTest::Keyed".
#ifndef QOLV_TEST_KEYED_TEST_TYPE_H
#define QOLV_TEST_KEYED_TEST_TYPE_H

#include "dds_c/dds_c_infrastructure_types.h"

extern "C" {

typedef struct QolvTestKeyed {
    DDS_Long id;
    DDS_Long value;
    char *text;
    struct DDS_OctetSeq payload;
} QolvTestKeyed;

extern const char *QolvTestKeyedTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(QolvTestKeyed);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(QolvTestKeyed);
}

#endif
