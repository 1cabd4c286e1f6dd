// Shared inside the XML family: logging and the parse under way on this
// thread.
#ifndef QOLVCORE_XML_XML_PRIVATE_H
#define QOLVCORE_XML_XML_PRIVATE_H

#include "qolvcore/log.h"
#include "qolvcore/xml.h"

#define ZUVXMLLog_exception(METHOD, TEMPLATE, ...)                                                                     \
    do {                                                                                                               \
        if ((ZUVXMLLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) != 0) {                                          \
            ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_XML, __FILE__, __LINE__, (METHOD), \
                                          (TEMPLATE), ##__VA_ARGS__);                                                  \
        }                                                                                                              \
    } while (0)

namespace zuvxml {

// The blanks XML allows between markup.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The context of the parse running on this thread, or null.  Objects
// initialized during a parse report their failures with its line.
ZUVXMLContext *activeContext();

// Replaces the active context for the lifetime of the guard (parses can
// nest: an included document is read while its includer is).
class ActiveContextGuard {
public:
    explicit ActiveContextGuard(ZUVXMLContext *context);
    ~ActiveContextGuard();
    ActiveContextGuard(const ActiveContextGuard &) = delete;
    ActiveContextGuard &operator=(const ActiveContextGuard &) = delete;

private:
    ZUVXMLContext *previous_;
};

}  // namespace zuvxml

#endif
