// The guard condition: a C guard condition of the participant factory,
// deleted with its C++ object.
#include <chrono>
#include <thread>

#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain_factory.h"
#include "zuv/core/cond/condition_impl.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core::cond {

namespace {

DDS_GuardCondition *newNativeGuardCondition() {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) return nullptr;
    return DDS_GuardCondition_newI(factory, nullptr);
}

// The C library refuses to delete a condition an asynchronous wait set
// still lists; its pool lets go of it right after telling us it detached
// it, so a refusal is tried again for a while.
void deleteNativeGuardCondition(DDS_GuardCondition *native) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (DDS_GuardCondition_delete(native) != DDS_RETCODE_PRECONDITION_NOT_MET) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

GuardCondition::GuardCondition() : Condition(newNativeGuardCondition()) {}

GuardCondition::~GuardCondition() {
    DDS_GuardCondition *native = native_condition();
    DDS_Condition_set_user_objectI(native, nullptr);
    native_condition(nullptr);
    deleteNativeGuardCondition(native);
}

void GuardCondition::trigger_value(bool value) {
    const DDS_ReturnCode_t result =
        DDS_GuardCondition_set_trigger_value(native_condition(), value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    if (result != DDS_RETCODE_OK) core::detail::throw_return_code_ex(result, "GuardCondition::trigger_value()");
}

}  // namespace zuv::core::cond
