// Flat-data loans: the lent sample becomes a serialized sample in place,
// bounded by the size of what was lent.  A loan whose preparation fails in
// any way goes back to the writer before the failure is reported.
#include "zuv/pub/flat_data_loan.hpp"

#include <algorithm>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_datawriter.h"
#include "qolvcore/cdr_flat_data.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/pres_type_plugin.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv {
namespace pub {
namespace detail {

namespace {

constexpr uint32_t kHeaderOctets = ZUV_CDR_ENCAPSULATION_HEADER_SIZE;

// The octets of a sample the writer lends: the native sample size of a
// type laid out by the application, else the largest serialized sample.
uint32_t lentOctets(const PRESTypePluginDefaultEndpointData &endpoint) {
    const PRESTypePlugin *plugin = endpoint.typePlugin;
    const ZUVCdrTypeCode *tc = plugin != nullptr ? plugin->typeCode : nullptr;
    if (tc != nullptr && !ZUVCdrTypeCode_hasCdrRepresentation(tc) && tc->sample_access_info != nullptr &&
        tc->sample_access_info->languageBinding == ZUV_XCDR_LANGUAGE_C && tc->sample_access_info->sampleSize != 0) {
        return tc->sample_access_info->sampleSize;
    }
    return endpoint.maxSizeSerializedSample;
}

const PRESTypePluginDefaultEndpointData &endpointOf(DDS_DataWriterImpl *writer) {
    const void *data = DDS_DataWriter_get_endpoint_dataI(writer);
    if (data == nullptr) throw dds::core::PreconditionNotMetError("endpoint_data == nullptr");
    return *static_cast<const PRESTypePluginDefaultEndpointData *>(data);
}

}  // namespace

int initialize_flat_loan_untyped(DDS_DataWriterImpl *writer, char **sample, ZUVXCdrInterpreterPrograms *programs,
                                 bool final_type) {
    if (writer == nullptr || sample == nullptr || *sample == nullptr) return 1;
    const uint32_t octets = lentOctets(endpointOf(writer));
    if (!final_type) return ZUVXCdrFlatData_initializeMutableSample(*sample, octets) ? 0 : 1;
    if (!ZUVXCdrFlatSample_initializeEncapsulation(*sample, octets, ZUVXCdrEncapsulationId_getNativePlainCdr2())) {
        return 1;
    }
    if (!DDS_DataWriter_is_initialize_writer_loaned_sample(writer)) return 0;
    return ZUVXCdrFlatData_initializeSample(*sample + kHeaderOctets, octets - kHeaderOctets, programs) ? 0 : 1;
}

void get_flat_loan_untyped(DDS_DataWriterImpl *writer, char **sample, ZUVXCdrInterpreterPrograms *programs,
                           bool final_type) {
    void *lent = nullptr;
    const DDS_ReturnCode_t code = DDS_DataWriter_get_loan_untypedI(writer, &lent, nullptr);
    if (code != DDS_RETCODE_OK) zuv::core::detail::throw_return_code_ex(code, "get loan");
    *sample = static_cast<char *>(lent);
    int failed = 1;
    try {
        failed = initialize_flat_loan_untyped(writer, sample, programs, final_type);
    } catch (...) {
        (void)DDS_DataWriter_discard_loan_untypedI(writer, lent);
        throw;
    }
    if (failed != 0) {
        (void)DDS_DataWriter_discard_loan_untypedI(writer, lent);
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_ERROR, "initialize loaned sample");
    }
}

}  // namespace detail
}  // namespace pub
}  // namespace zuv
