// The types the C XML plug-in registers in the participants it creates,
// seen from this library: a DynamicData type made from a type code, or a
// type whose registration is an application's C++ function.  The C proxy
// record keeps the address of the implementation's weak self reference as
// its user data; the implementation stays retained until the C plug-in
// calls the record's delete-user-data function.
#ifndef ZUV_CORE_PROXY_TYPE_SUPPORT_HPP
#define ZUV_CORE_PROXY_TYPE_SUPPORT_HPP

#include <functional>
#include <memory>
#include <string>

#include "dds/core/reference.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "dds_c/dds_c_factory_plugin.h"
#include "zuv/core/detail/retainable_type.hpp"

namespace zuv {
namespace core {

// What every proxy implementation shares: one retain (the C record's) and
// the weak self reference the record points at.
template <typename Impl>
class ProxyTypeSupportBase : public detail::RetainableType<Impl, 1ul> {
public:
    void remember_reference(const std::shared_ptr<Impl> &self) { this->remember_self(self); }
    void retain() { this->retain_for(0); }
    void unretain() { this->unretain_for(0); }
    // What the C record keeps as its user data.
    void *user_data() { return &this->weak_self(); }
    // The implementation a record's user data stands for, or empty.
    static std::shared_ptr<Impl> from_user_data(void *user_data) {
        return static_cast<std::weak_ptr<Impl> *>(user_data)->lock();
    }
};

class DynamicDataProxyTypeSupportImpl : public ProxyTypeSupportBase<DynamicDataProxyTypeSupportImpl> {
public:
    // A C DynamicData type support of the type, with the default type
    // property; Error "Failed to create failed to create DynamicData type
    // support" when the C layer refuses it.
    explicit DynamicDataProxyTypeSupportImpl(const DDS_TypeCode *type);
    ~DynamicDataProxyTypeSupportImpl();

    void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name);
    DDS_DynamicDataTypeSupport *native() const { return type_support_; }

private:
    DDS_DynamicDataTypeSupport *type_support_;
};

using UserRegistrationFunction = std::function<void(dds::domain::DomainParticipant &, const std::string &)>;

class UserProxyTypeSupportImpl : public ProxyTypeSupportBase<UserProxyTypeSupportImpl> {
public:
    explicit UserProxyTypeSupportImpl(UserRegistrationFunction function) : function_(std::move(function)) {}

    // Calls the function (std::bad_function_call when it is empty).
    void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name) {
        function_(participant, type_name);
    }

private:
    UserRegistrationFunction function_;
};

class DynamicDataProxyTypeSupport : public dds::core::Reference<DynamicDataProxyTypeSupportImpl> {
public:
    // The property of the C plug-in is not used: the type support takes
    // the default one.
    DynamicDataProxyTypeSupport(const DDS_TypeCode *type, const DDS_DynamicDataTypeProperty_t &property);
};

class UserProxyTypeSupport : public dds::core::Reference<UserProxyTypeSupportImpl> {
public:
    explicit UserProxyTypeSupport(UserRegistrationFunction function)
        : dds::core::Reference<UserProxyTypeSupportImpl>(new UserProxyTypeSupportImpl(std::move(function))) {}
};

// The register-type function of the proxy records: PRECONDITION_NOT_MET
// without user data, ERROR for any failure (nothing is logged), else OK.
template <typename Impl>
DDS_ReturnCode_t registerType(DDS_DomainParticipant *participant, const char *type_name, void *user_data);
// The delete-user-data function: releases the record's retain.
template <typename Impl>
void deleteUserData(void *user_data);

extern template DDS_ReturnCode_t registerType<DynamicDataProxyTypeSupportImpl>(DDS_DomainParticipant *, const char *,
                                                                               void *);
extern template DDS_ReturnCode_t registerType<UserProxyTypeSupportImpl>(DDS_DomainParticipant *, const char *, void *);
extern template void deleteUserData<DynamicDataProxyTypeSupportImpl>(void *);
extern template void deleteUserData<UserProxyTypeSupportImpl>(void *);

}  // namespace core
}  // namespace zuv

#endif
