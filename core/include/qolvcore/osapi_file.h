/* Files and file paths of the operating-system layer. */
#ifndef QOLVCORE_OSAPI_FILE_H
#define QOLVCORE_OSAPI_FILE_H

#include "qolvcore/core_types.h"
#include "qolvcore/log.h"

ZUV_CORE_BEGIN_DECLS

/* An open file.  The system's error number of a failed operation stays
 * in errno for ZUVOsapiUtility_reportFileErrnoI. */
struct ZUVOsapiFile;

/* Opens the file with a C library mode ("rb", "a", "w"); null on failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiFile *ZUVOsapiFile_open(const char *path, const char *mode);
/* Closes the file (null accepted); ZUV_FALSE when the close failed. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiFile_close(struct ZUVOsapiFile *file);
/* Reads up to size bytes into buffer; *count receives how many were read
 * (0 at the end of the file).  ZUV_FALSE on a read error. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiFile_read(struct ZUVOsapiFile *file, void *buffer, size_t size,
                                                           size_t *count);
/* Writes size bytes; ZUV_FALSE unless all were written. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiFile_write(struct ZUVOsapiFile *file, const void *buffer, size_t size);
/* True when the path names an existing regular file. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiFile_exists(const char *path);

/* True where ZUVOsapiUtility_getFilePath works (always, here). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiUtility_isGetFilePathSupported(void);
/* Writes the directory of the file that path names, with its trailing
 * '/', into buffer of size bytes: the absolute directory when the file
 * exists, else the directory part of the path as written (the working
 * directory for a bare name).  ZUV_FALSE when it does not fit or the
 * arguments are missing. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVOsapiUtility_getFilePath(char *buffer, size_t size, const char *path);
/* Logs the template (one string conversion) at the exception level with
 * the path and the text of the system's current error number. */
ZUV_CORE_EXPORT void ZUVOsapiUtility_reportFileErrnoI(const struct ZUVLogMessageTemplate *tmpl, const char *path);

ZUV_CORE_END_DECLS

#endif
