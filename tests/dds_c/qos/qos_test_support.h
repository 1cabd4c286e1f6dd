// Helpers shared by the QoS policy tests.
#ifndef QOLV_TESTS_QOS_TEST_SUPPORT_H
#define QOLV_TESTS_QOS_TEST_SUPPORT_H

#include <functional>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/xml_save.h"

namespace qostest {

// Runs a save on a fresh growing context and returns what it wrote.
inline std::string saved(const std::function<void(ZUVXMLSaveContext *)> &write, int *error = nullptr) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    write(&ctx);
    if (error != nullptr) {
        *error = ctx.error;
    }
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

inline bool has(const std::string &text, const std::string &fragment) {
    return text.find(fragment) != std::string::npos;
}

}  // namespace qostest

#endif
