/* Cookies and acknowledgment response data: opaque octets carried with a
 * sample, owned or on loan from the core. */
#ifndef DDS_C_COOKIE_H
#define DDS_C_COOKIE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESSequenceOctet;

typedef struct DDS_Cookie_t {
    struct DDS_OctetSeq value;
} DDS_Cookie_t;

#define DDS_COOKIE_DEFAULT \
    { DDS_SEQUENCE_INITIALIZER }

DDS_DLLEXPORT void DDS_Cookie_t_initialize(DDS_Cookie_t *self);
/* Finalizes an owned value; a value on loan is left alone. */
DDS_DLLEXPORT DDS_Boolean DDS_Cookie_t_finalize(DDS_Cookie_t *self);
DDS_DLLEXPORT DDS_Cookie_t *DDS_Cookie_t_copy(DDS_Cookie_t *self, const DDS_Cookie_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_Cookie_equals(const DDS_Cookie_t *left, const DDS_Cookie_t *right);
/* Stores a pointer as the cookie's 8 octets (host order). */
DDS_DLLEXPORT DDS_Boolean DDS_Cookie_from_pointer(DDS_Cookie_t *self, void *pointer);
/* The pointer stored by DDS_Cookie_from_pointer; null when the cookie does
 * not hold exactly 8 octets. */
DDS_DLLEXPORT void *DDS_Cookie_to_pointer(const DDS_Cookie_t *self);
DDS_DLLEXPORT void DDS_Cookie_to_presentation_qos_policy(const DDS_Cookie_t *self, struct PRESSequenceOctet *dst);
/* Lends the core's octets to the cookie. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Cookie_from_presentation_qos_policy(DDS_Cookie_t *self,
                                                                       const struct PRESSequenceOctet *src);
DDS_DLLEXPORT DDS_Boolean DDS_Cookie_initialize_ex(DDS_Cookie_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_Cookie_finalize_ex(DDS_Cookie_t *self);

DDS_SEQUENCE_DECLARE(DDS_CookieSeq, DDS_Cookie_t);

typedef struct DDS_AckResponseData_t {
    struct DDS_OctetSeq value;
} DDS_AckResponseData_t;

#define DDS_ACK_RESPONSE_DATA_DEFAULT \
    { DDS_SEQUENCE_INITIALIZER }

DDS_DLLEXPORT void DDS_AckResponseData_t_initialize(DDS_AckResponseData_t *self);
/* Finalizes the value whatever its ownership: a loaned value fails. */
DDS_DLLEXPORT DDS_Boolean DDS_AckResponseData_t_finalize(DDS_AckResponseData_t *self);
DDS_DLLEXPORT DDS_AckResponseData_t *DDS_AckResponseData_t_copy(DDS_AckResponseData_t *self,
                                                                const DDS_AckResponseData_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_AckResponseData_equals(const DDS_AckResponseData_t *left,
                                                     const DDS_AckResponseData_t *right);
DDS_DLLEXPORT void DDS_AckResponseData_to_presentation_qos_policy(const DDS_AckResponseData_t *self,
                                                                  struct PRESSequenceOctet *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AckResponseData_from_presentation_qos_policy(DDS_AckResponseData_t *self,
                                                                                const struct PRESSequenceOctet *src);

DDS_C_END_DECLS

#endif
