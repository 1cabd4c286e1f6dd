/* Linkage macros of the public C interface. */
#ifndef dds_c_dll_h
#define dds_c_dll_h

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
