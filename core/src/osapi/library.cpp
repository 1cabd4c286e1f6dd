// Run-time loading of shared libraries over the dynamic loader.
#include <dlfcn.h>

#include <string>

#include "qolvcore/osapi_library.h"

extern "C" {

ZUVOsapiLibrary *ZUVOsapiLibrary_open(const char *name, int mode) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    // "dir/name" loads dir/libname.so; a bare name is searched for.
    const std::string text = name;
    const size_t slash = text.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    const std::string file = dir + "lib" + text.substr(slash == std::string::npos ? 0 : slash + 1) + ".so";
    const int flags = (mode == 2 ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL;
    return static_cast<ZUVOsapiLibrary *>(dlopen(file.c_str(), flags));
}

void *ZUVOsapiLibrary_getSymbolAddress(ZUVOsapiLibrary *self, const char *symbol) {
    if (self == nullptr || symbol == nullptr) {
        return nullptr;
    }
    return dlsym(self, symbol);
}

int ZUVOsapiLibrary_close(ZUVOsapiLibrary *self) { return self != nullptr && dlclose(self) == 0 ? 1 : 0; }

}  // extern "C"
