/* Linkage macros of the public C interface. */
#ifndef DDS_C_DLL_H
#define DDS_C_DLL_H

#ifdef __cplusplus
#define DDS_C_BEGIN_DECLS extern "C" {
#define DDS_C_END_DECLS   }
#else
#define DDS_C_BEGIN_DECLS
#define DDS_C_END_DECLS
#endif

#define DDS_DLLEXPORT   __attribute__((visibility("default")))
#define DDSCDllExport   DDS_DLLEXPORT
#define DDSCDllVariable DDS_DLLEXPORT

#endif
