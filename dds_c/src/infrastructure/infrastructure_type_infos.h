// The descriptions of the infrastructure types that other generated types
// embed as members (identities, GUIDs, data holders).
#ifndef DDS_C_INFRASTRUCTURE_INFRASTRUCTURE_TYPE_INFOS_H
#define DDS_C_INFRASTRUCTURE_INFRASTRUCTURE_TYPE_INFOS_H

#include "infrastructure/type_plugin_pattern.h"

namespace qolv::gen::infra {

const TypeInfo &guidInfo();
const TypeInfo &sequenceNumberInfo();
const TypeInfo &keyHashValueInfo();
const TypeInfo &rtpsTimeInfo();
const TypeInfo &messageIdentityInfo();
const TypeInfo &dataHolderInfo();
const TypeInfo &builtinTopicKeyInfo();
const TypeInfo &locatorReachabilityLocatorInfo();

}  // namespace qolv::gen::infra

#endif
