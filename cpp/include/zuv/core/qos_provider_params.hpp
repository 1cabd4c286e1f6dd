// Which XML sources a QoS provider loads: strings, URLs and the switches
// of the implicit sources, laid out as the C profile policy.
//
// Unless ignore_user_profile is set, a provider (and so the defaults of
// the participant factory) also reads USER_QOS_PROFILES.xml in the working
// directory; unless ignore_environment_profile is set, the URLs of
// QOLV_QOS_PROFILES.  Those documents can name libraries (transports,
// discovery, security, monitoring) that the C library loads by name: set
// ignore_user_profile where the working directory is not the
// application's own.
#ifndef ZUV_CORE_QOS_PROVIDER_PARAMS_HPP
#define ZUV_CORE_QOS_PROVIDER_PARAMS_HPP

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"

namespace zuv {
namespace core {

using QosProviderParamsAdapter =
    RecordAdapter<DDS_ProfileQosPolicy, DDS_ProfileQosPolicy_initialize, DDS_ProfileQosPolicy_finalize,
                  DDS_ProfileQosPolicy_copy, DDS_ProfileQosPolicy_equals>;

// No strings, no URLs, every implicit source read, by default.
class QosProviderParams : public NativeValue<QosProviderParamsAdapter> {
public:
    QosProviderParams() = default;
    // XML documents given as text.
    ZUV_NATIVE_STRING_LIST(QosProviderParams, string_profile)
    // Files and URLs of documents, loaded in order.
    ZUV_NATIVE_STRING_LIST(QosProviderParams, url_profile)
    // Skip USER_QOS_PROFILES.xml of the working directory.
    ZUV_NATIVE_BOOL(QosProviderParams, ignore_user_profile)
    // Skip the URLs of QOLV_QOS_PROFILES.
    ZUV_NATIVE_BOOL(QosProviderParams, ignore_environment_profile)
    // Skip the installation's profile file.
    ZUV_NATIVE_BOOL(QosProviderParams, ignore_resource_profile)
};

}  // namespace core
}  // namespace zuv

#endif
