/* The XML save context: the output of every save operation.  With a null
 * output buffer only the length is counted. */
#ifndef QOLVCORE_XML_SAVE_H
#define QOLVCORE_XML_SAVE_H

#include <stdarg.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVXMLSaveContext {
    char *sout;                  /* output buffer, or null to count only */
    uint32_t soutSize;           /* capacity of sout including the terminator */
    uint32_t outputStringLength; /* characters produced so far (also when counting) */
    int32_t depth;               /* nesting depth; each level indents by indentUnit */
    int32_t error;               /* non-zero once anything failed; saves then stop */
    int32_t indentUnit;          /* spaces per level, default 4 */
    char *ownedBuffer;           /* growing buffer when the context owns its output */
    uint32_t ownedCapacity;
    void *additionalPeers; /* extra initial peers collected while saving */
    void *userData;
    int32_t commentDepth; /* open comments; text inside never holds "--" */
    int32_t commentLast;  /* last character written inside a comment */
};

#define ZUV_XML_SAVE_CONTEXT_INITIALIZER \
    { 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0 }

/* Initializes the context over a caller buffer of size bytes (null and 0
 * to count only). */
ZUV_CORE_EXPORT void ZUVXMLSaveContext_initialize(struct ZUVXMLSaveContext *ctx, char *buffer, uint32_t size);
/* Initializes a context that grows its own output buffer. */
ZUV_CORE_EXPORT void ZUVXMLSaveContext_initializeOwned(struct ZUVXMLSaveContext *ctx);
ZUV_CORE_EXPORT void ZUVXMLSaveContext_finalize(struct ZUVXMLSaveContext *ctx);
/* The text produced so far ("" when counting only). */
ZUV_CORE_EXPORT const char *ZUVXMLSaveContext_getOutput(const struct ZUVXMLSaveContext *ctx);

/* Writes the indentation of the current depth. */
ZUV_CORE_EXPORT void ZUVXMLSaveContext_indent(struct ZUVXMLSaveContext *ctx);
/* Appends formatted text.  Text that does not fit a caller buffer sets
 * the error flag. */
ZUV_CORE_EXPORT void ZUVXMLSaveContext_freeform(struct ZUVXMLSaveContext *ctx, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
ZUV_CORE_EXPORT void ZUVXMLSaveContext_freeform_v(struct ZUVXMLSaveContext *ctx, const char *fmt, va_list ap);

/* Opens and closes an XML comment on its own indented line.  Comments
 * nest: only the outermost writes the delimiters, since XML comments
 * cannot contain one another.  While a comment is open, "--" in the text
 * is written as "- -" so the document stays well-formed. */
ZUV_CORE_EXPORT void ZUVXMLSaveContext_openComment(struct ZUVXMLSaveContext *ctx);
ZUV_CORE_EXPORT void ZUVXMLSaveContext_closeComment(struct ZUVXMLSaveContext *ctx);

ZUV_CORE_END_DECLS

#endif
