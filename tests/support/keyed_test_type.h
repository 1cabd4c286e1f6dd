// A small generated keyed type for tests, made by the generated-type
// pattern: struct { long id (key); long value; string text;
// sequence<octet> payload; }, registered as "QolvTest::Keyed", with its
// typed reader and writer.
#ifndef QOLV_TEST_KEYED_TEST_TYPE_H
#define QOLV_TEST_KEYED_TEST_TYPE_H

#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_typed_endpoint.h"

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

// Its sequence, typed reader and typed writer.
DDS_SEQUENCE_DECLARE(QolvTestKeyedSeq, QolvTestKeyed);
DDS_DATAREADER_DECLARE(QolvTestKeyed);
DDS_DATAWRITER_DECLARE(QolvTestKeyed);
}

#endif
