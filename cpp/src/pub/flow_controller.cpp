// Flow controllers over the C controllers of a participant: creation,
// lookups that find the same implementation again, close rules for owned,
// found and built-in controllers, and the participant's closing sweep.
//
// The implementation that stands for a C controller is kept in a table of
// this library keyed by the C controller: the C controller's user-object
// area exists only when the participant's user-object QoS reserves one,
// and is then the application's.
#include "zuv/pub/flow_controller.hpp"

#include <mutex>
#include <unordered_map>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_policy_extension.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/domain/domain_participant_impl.hpp"

namespace zuv::pub {

const std::string FlowController::DEFAULT_NAME = DDS_DEFAULT_FLOW_CONTROLLER_NAME;
const std::string FlowController::FIXED_RATE_NAME = DDS_FIXED_RATE_FLOW_CONTROLLER_NAME;
const std::string FlowController::ON_DEMAND_NAME = DDS_ON_DEMAND_FLOW_CONTROLLER_NAME;

namespace {

void checkFlowControllerCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// The implementation that stands for each C controller.  Never destroyed:
// implementations may go after the library's other statics at exit.
struct ControllerTable {
    std::mutex mutex;
    std::unordered_map<DDS_FlowController *, std::weak_ptr<FlowControllerImpl>> byNative;
};

ControllerTable &controllerTable() {
    static ControllerTable *table = new ControllerTable();
    return *table;
}

DDS_FlowController *createNativeController(const dds::domain::DomainParticipant &participant, const std::string &name,
                                           const FlowControllerProperty &property) {
    participant->assert_not_closed();
    DDS_FlowController *native = DDS_DomainParticipant_create_flowcontroller(participant->native_participant(),
                                                                             name.c_str(), &property.native());
    if (native == nullptr) zuv::core::detail::throw_create_entity_ex("FlowController");
    return native;
}

dds::domain::DomainParticipant participantOfController(DDS_FlowController *native) {
    return zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant,
                                                        zuv::domain::DomainParticipantImpl>(
        DDS_FlowController_get_participant(native), true);
}

}  // namespace

FlowControllerImpl::FlowControllerImpl(const dds::domain::DomainParticipant &participant, const std::string &name,
                                       const FlowControllerProperty &property)
    : participant_(participant),
      native_(createNativeController(participant, name, property)),
      created_from_native_(false) {}

FlowControllerImpl::FlowControllerImpl(DDS_FlowController *native)
    : participant_(participantOfController(native)), native_(native), created_from_native_(true) {}

FlowControllerImpl::~FlowControllerImpl() {
    if (!created_from_native_) {
        try {
            close();
        } catch (...) {
            // A destructor has nowhere to report to.
        }
    }
    forget_native();
}

void FlowControllerImpl::assert_not_closed() const {
    if (closed()) throw dds::core::AlreadyClosedError("FlowController already closed");
}

void FlowControllerImpl::remember_reference(const std::shared_ptr<FlowControllerImpl> &self) {
    assert_not_closed();
    remember_self(self);
    ControllerTable &table = controllerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.byNative[native_] = weak_self();
}

void FlowControllerImpl::forget_native() {
    if (native_ == nullptr) return;
    ControllerTable &table = controllerTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto entry = table.byNative.find(native_);
        // Another implementation may stand for the C controller once this
        // one is dropped: its entry stays.
        if (entry != table.byNative.end() && (entry->second.expired() || entry->second.lock().get() == this)) {
            table.byNative.erase(entry);
        }
    }
    native_ = nullptr;
}

std::string FlowControllerImpl::name() const {
    assert_not_closed();
    const char *name = DDS_FlowController_get_name(native_);
    if (name == nullptr) zuv::core::detail::throw_get_entity_ex("FlowController name");
    return name;
}

dds::domain::DomainParticipant FlowControllerImpl::participant() const {
    assert_not_closed();
    return participant_;
}

FlowControllerProperty FlowControllerImpl::property() const {
    assert_not_closed();
    FlowControllerProperty value;
    checkFlowControllerCall(DDS_FlowController_get_property(native_, &value.native()), "get FlowControllerProperty");
    return value;
}

void FlowControllerImpl::property(const FlowControllerProperty &property) {
    checkFlowControllerCall(DDS_FlowController_set_property(native_, &property.native()), "set FlowControllerProperty");
}

void FlowControllerImpl::trigger_flow() {
    assert_not_closed();
    checkFlowControllerCall(DDS_FlowController_trigger_flow(native_), "trigger flow");
}

bool FlowControllerImpl::is_builtin() const {
    const std::string own = name();
    return own == FlowController::DEFAULT_NAME || own == FlowController::FIXED_RATE_NAME ||
           own == FlowController::ON_DEMAND_NAME;
}

void FlowControllerImpl::close() {
    if (native_ == nullptr || is_builtin()) return;
    participant_->assert_not_closed();
    checkFlowControllerCall(DDS_DomainParticipant_delete_flowcontroller(participant_->native_participant(), native_),
                            "close FlowController");
    forget_native();
    participant_ = dds::domain::DomainParticipant(dds::core::null);
    // Last: dropping the pin may destroy this implementation.
    release_all_retains();
}

FlowController create_flow_controller_from_native(DDS_FlowController *native, bool create) {
    if (native == nullptr) return FlowController(dds::core::null);
    ControllerTable &table = controllerTable();
    std::shared_ptr<FlowControllerImpl> impl;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto entry = table.byNative.find(native);
        if (entry != table.byNative.end()) impl = entry->second.lock();
        if (!impl && create) {
            impl = std::make_shared<FlowControllerImpl>(native);
            // Entered now, so that a lookup on another thread finds it.
            table.byNative[native] = impl;
        }
    }
    return impl ? FlowController(impl) : FlowController(dds::core::null);
}

FlowController find_flow_controller(const dds::domain::DomainParticipant &participant, const std::string &name) {
    participant->assert_not_closed();
    DDS_FlowController *native =
        DDS_DomainParticipant_lookup_flowcontroller(participant->native_participant(), name.c_str());
    return create_flow_controller_from_native(native, true);
}

void close_flow_controllers(DDS_DomainParticipant *participant) {
    DDS_FlowControllerSeq controllers = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_FlowControllerSeq *seq;
        ~SequenceGuard() { DDS_FlowControllerSeq_finalize(seq); }
    } guard{&controllers};
    checkFlowControllerCall(DDS_DomainParticipant_get_flowcontrollers(participant, &controllers),
                            "get native flow controllers");
    const DDS_Long count = DDS_FlowControllerSeq_get_length(&controllers);
    for (DDS_Long i = 0; i < count && i < DDS_FlowControllerSeq_get_length(&controllers); ++i) {
        FlowController controller =
            create_flow_controller_from_native(*DDS_FlowControllerSeq_get_reference(&controllers, i), false);
        if (controller.is_nil()) continue;
        const bool builtin = controller->is_builtin();
        controller->close();
        // A built-in controller stays open, yet its C controller goes with
        // the participant: the implementation lets go of it.
        if (builtin) {
            controller->forget_native();
            controller->participant_ = dds::domain::DomainParticipant(dds::core::null);
            controller->release_all_retains();
        }
    }
}

}  // namespace zuv::pub
