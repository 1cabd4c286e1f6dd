// Opens libxml2 by its shared object name on the first parse and looks up
// the functions the parser calls; the library stays loaded for the life
// of the process.
#include "xml/libxml.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "xml/xml_private.h"

namespace zuvxml {

namespace {

LibXml gLibXml;
const LibXml *gOpened = nullptr;

// Looks up one symbol into a member of the table; false when it is
// missing (named in *missing).
template <typename T>
bool lookUpSymbol(void *handle, const char *name, T *member, std::string *missing) {
    *member = reinterpret_cast<T>(dlsym(handle, name));
    if (*member == nullptr && missing->empty()) *missing = name;
    return *member != nullptr;
}

// The whole table, or the name of what could not be had.
bool fillTable(void *handle, LibXml *table, std::string *missing) {
    bool all = true;
#define ZUVXML_LIBXML_LOOK_UP(name) all = lookUpSymbol(handle, #name, &table->name, missing) && all;
    ZUVXML_LIBXML_FUNCTIONS(ZUVXML_LIBXML_LOOK_UP)
#undef ZUVXML_LIBXML_LOOK_UP
    all = lookUpSymbol(handle, "xmlFree", &table->freeFunction, missing) && all;
    all = lookUpSymbol(handle, "__xmlStructuredError", &table->structuredError, missing) && all;
    all = lookUpSymbol(handle, "__xmlStructuredErrorContext", &table->structuredErrorContext, missing) && all;
    all = lookUpSymbol(handle, "__xmlGenericError", &table->genericError, missing) && all;
    all = lookUpSymbol(handle, "__xmlGenericErrorContext", &table->genericErrorContext, missing) && all;
    return all;
}

}  // namespace

const LibXml *openLibXml(const char *method) {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        void *handle = dlopen(ZUVXML_LIBXML2_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char *why = dlerror();
            failure = std::string("cannot open " ZUVXML_LIBXML2_SONAME ": ") + (why != nullptr ? why : "unknown");
            return;
        }
        std::string missing;
        if (!fillTable(handle, &gLibXml, &missing)) {
            failure = ZUVXML_LIBXML2_SONAME " lacks " + missing;
            dlclose(handle);
            return;
        }
        gLibXml.xmlInitParser();
        gOpened = &gLibXml;
    });
    if (gOpened == nullptr) ZUVXMLLog_exception(method, ZUVXML_LOG_PARSER_PARSE_FAILURE_s, failure.c_str());
    return gOpened;
}

const LibXml &libXml() { return gLibXml; }

}  // namespace zuvxml
