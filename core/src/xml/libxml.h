// libxml2 is opened the first time a document is parsed, not when the
// library is loaded: a process that reads no XML maps none of it, nor the
// Unicode and compression libraries it brings, and resolves none of their
// symbols at start.  The parser calls libxml2 through this table only.
#ifndef QOLVCORE_XML_LIBXML_H
#define QOLVCORE_XML_LIBXML_H

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

namespace zuvxml {

// The functions of libxml2 the parser calls, each named as libxml2 names it.
#define ZUVXML_LIBXML_FUNCTIONS(X)   \
    X(xmlInitParser)                 \
    X(xmlStopParser)                 \
    X(xmlStrEqual)                   \
    X(xmlStrdup)                     \
    X(xmlSAX2StartElementNs)         \
    X(xmlSAX2EndElementNs)           \
    X(xmlSAX2EntityDecl)             \
    X(xmlSAXVersion)                 \
    X(xmlCreateMemoryParserCtxt)     \
    X(xmlCtxtUseOptions)             \
    X(xmlParseDocument)              \
    X(xmlFreeParserCtxt)             \
    X(xmlFreeDoc)                    \
    X(xmlParserInputBufferCreateMem) \
    X(xmlIOParseDTD)                 \
    X(xmlFreeDtd)                    \
    X(xmlNodeGetContent)             \
    X(xmlGetLineNo)                  \
    X(xmlUnlinkNode)                 \
    X(xmlFreeNode)                   \
    X(xmlNewValidCtxt)               \
    X(xmlValidateDtd)                \
    X(xmlFreeValidCtxt)              \
    X(xmlSetStructuredErrorFunc)     \
    X(xmlSetGenericErrorFunc)

#define ZUVXML_LIBXML_MEMBER(name) decltype(&::name) name = nullptr;

struct LibXml {
    ZUVXML_LIBXML_FUNCTIONS(ZUVXML_LIBXML_MEMBER)
    // The deallocator libxml2 hands out memory with (a variable of it).
    xmlFreeFunc *freeFunction = nullptr;
    // This thread's error handlers and their contexts (libxml2 keeps
    // them per thread and hands out where they are).
    xmlStructuredErrorFunc *(*structuredError)() = nullptr;
    void **(*structuredErrorContext)() = nullptr;
    xmlGenericErrorFunc *(*genericError)() = nullptr;
    void **(*genericErrorContext)() = nullptr;
};

#undef ZUVXML_LIBXML_MEMBER

// The table, libxml2 opened and initialized on the first call; null when
// it cannot be opened or lacks a function (logged once under method).
const LibXml *openLibXml(const char *method);

// The table once openLibXml has given it: for the code that runs inside a
// parse.
const LibXml &libXml();

}  // namespace zuvxml

#endif
