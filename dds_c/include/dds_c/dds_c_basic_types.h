/* Primitive types, booleans and return codes of the public interface. */
#ifndef DDS_C_BASIC_TYPES_H
#define DDS_C_BASIC_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include "dds_c/dds_c_dll.h"

/* The fixed-width aliases keep integer ranges independent of how wide the platform makes int or
   long. */
DDS_C_BEGIN_DECLS

typedef char DDS_Char;
typedef uint16_t DDS_Wchar;
typedef uint8_t DDS_Octet;
typedef int16_t DDS_Short;
typedef uint16_t DDS_UnsignedShort;
typedef int32_t DDS_Long;
typedef uint32_t DDS_UnsignedLong;
typedef int64_t DDS_LongLong;
typedef uint64_t DDS_UnsignedLongLong;
typedef float DDS_Float;
typedef double DDS_Double;
/* Raw storage with no arithmetic of its own; being a char array, it does not bring the alignment
   of a native long double. */
typedef struct DDS_LongDouble {
    char bytes[16];
} DDS_LongDouble;
typedef int8_t DDS_Int8;
typedef uint8_t DDS_UInt8;
/* A full octet, so a value such as 2 is true in C yet differs from DDS_BOOLEAN_TRUE; comparing
   with DDS_BOOLEAN_FALSE covers every nonzero value. */
typedef unsigned char DDS_Boolean;
typedef DDS_Long DDS_Enum;

#define DDS_BOOLEAN_TRUE  ((DDS_Boolean)1)
#define DDS_BOOLEAN_FALSE ((DDS_Boolean)0)

/* Meant for signed fields: converted to DDS_UnsignedLong it becomes 4294967295. */
#define DDS_LENGTH_UNLIMITED (-1)

/* Return codes of every public operation. */
typedef DDS_Long DDS_ReturnCode_t;
/* Zero is success, so a plain truth test on a return code is true on failure, the reverse of a
   DDS_Boolean result. */
#define DDS_RETCODE_OK                      0
#define DDS_RETCODE_ERROR                   1
#define DDS_RETCODE_UNSUPPORTED             2
#define DDS_RETCODE_BAD_PARAMETER           3
#define DDS_RETCODE_PRECONDITION_NOT_MET    4
#define DDS_RETCODE_OUT_OF_RESOURCES        5
#define DDS_RETCODE_NOT_ENABLED             6
#define DDS_RETCODE_IMMUTABLE_POLICY        7
#define DDS_RETCODE_INCONSISTENT_POLICY     8
#define DDS_RETCODE_ALREADY_DELETED         9
#define DDS_RETCODE_TIMEOUT                 10
#define DDS_RETCODE_NO_DATA                 11
#define DDS_RETCODE_ILLEGAL_OPERATION       12
#define DDS_RETCODE_NOT_ALLOWED_BY_SECURITY 1000

DDS_C_END_DECLS

#endif
