/* Versions of the product, of this library and of the core library, the
 * build strings, and the process-wide XTypes compliance mask. */
#ifndef DDS_C_VERSION_H
#define DDS_C_VERSION_H

#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_basic_types.h"

DDS_C_BEGIN_DECLS

#ifndef DDS_PRODUCT_VERSION_T_DEFINED
#define DDS_PRODUCT_VERSION_T_DEFINED
/* The four-octet version of a product. */
typedef struct DDS_ProductVersion_t {
    DDS_Char major;
    DDS_Char minor;
    DDS_Char release;
    DDS_Char revision;
} DDS_ProductVersion_t;
#endif

/* The version of a library. */
typedef struct QOLV_Config_LibraryVersion_t {
    DDS_Long major;
    DDS_Long minor;
    DDS_Char release;
    DDS_Long build;
} QOLV_Config_LibraryVersion_t;

DDS_DLLEXPORT const DDS_ProductVersion_t *QOLV_Config_Version_get_product_version(void);
DDS_DLLEXPORT const QOLV_Config_LibraryVersion_t *QOLV_Config_Version_get_api_version(void);
DDS_DLLEXPORT const QOLV_Config_LibraryVersion_t *QOLV_Config_Version_get_core_version(void);
/* The core's build string, a newline and this library's build string. */
DDS_DLLEXPORT const char *QOLV_Config_Version_to_string(void);
DDS_DLLEXPORT const char *QOLV_Config_Version_get_C_build_number_string(void);
DDS_DLLEXPORT const char *QOLV_Config_Version_get_core_build_number_string(void);
DDS_DLLEXPORT const char *QOLV_Utility_get_core_build_number_string(void);
DDS_DLLEXPORT const char *QOLV_Utility_get_C_build_number_string(void);

DDS_DLLEXPORT DDS_UnsignedLong QOLV_Config_get_xtypes_compliance_mask(void);
DDS_DLLEXPORT void QOLV_Config_set_xtypes_compliance_mask(DDS_UnsignedLong mask);
/* Loads the mask again from the environment variable
 * QOLV_XTYPES_COMPLIANCE_MASK. */
DDS_DLLEXPORT void QOLV_Config_load_compliance_masks(void);

DDS_C_END_DECLS

#endif
