// The run-time type and DynamicData classes under the standard C++
// mapping's names.
#ifndef ZUV_CORE_XTYPES_STANDARD_NAMES_HPP
#define ZUV_CORE_XTYPES_STANDARD_NAMES_HPP

#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"
#include "zuv/core/xtypes/member.hpp"
#include "zuv/core/xtypes/types.hpp"

namespace dds {
namespace core {
namespace xtypes {

using DynamicType = zuv::core::xtypes::DynamicTypeImpl;
using StructType = zuv::core::xtypes::StructTypeImpl;
using UnionType = zuv::core::xtypes::UnionTypeImpl;
using EnumType = zuv::core::xtypes::EnumTypeImpl;
using SequenceType = zuv::core::xtypes::SequenceTypeImpl;
using ArrayType = zuv::core::xtypes::ArrayTypeImpl;
using StringType = zuv::core::xtypes::StringTypeImpl;
using WStringType = zuv::core::xtypes::WStringTypeImpl;
using AliasType = zuv::core::xtypes::AliasTypeImpl;
using Member = zuv::core::xtypes::MemberImpl;
using UnionMember = zuv::core::xtypes::UnionMember;
using EnumMember = zuv::core::xtypes::EnumMemberImpl;
using DynamicData = zuv::core::xtypes::DynamicDataImpl;
using LoanedDynamicData = zuv::core::xtypes::LoanedDynamicData;

}  // namespace xtypes
}  // namespace core
}  // namespace dds

#endif
