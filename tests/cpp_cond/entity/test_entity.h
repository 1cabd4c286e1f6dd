// A C++ entity over a C participant, as the entity implementations are
// built: its own close work first (detach, delete the C entity unless it
// was found rather than created), then the base's; a listener of its own
// interface held by shared pointer.
#ifndef QOLV_TEST_CPP_COND_TEST_ENTITY_H
#define QOLV_TEST_CPP_COND_TEST_ENTITY_H

#include <memory>
#include <utility>

#include "dds/core/entity.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/listener_holder.hpp"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"

namespace qolvtest {

class TestListener {
public:
    virtual ~TestListener() = default;
};

using TestListenerHolder = zuv::core::detail::SharedPtrListenerHolder<TestListener>;

class TestEntityImpl : public zuv::core::Entity {
public:
    // Around a C entity found by a lookup: nothing enabled, nothing deleted.
    explicit TestEntityImpl(DDS_Entity *native) : Entity(native, std::make_shared<TestListenerHolder>()) {}
    // Around a new disabled C participant, enabled once referenced when
    // asked to.
    TestEntityImpl(DDS_DomainParticipant *participant, bool enable_on_reference)
        : Entity(std::make_pair(DDS_DomainParticipant_as_entity(participant), enable_on_reference),
                 std::make_shared<TestListenerHolder>()),
          participant_(participant) {}
    ~TestEntityImpl() override {
        try {
            close();
        } catch (...) {}
    }

    void close() override {
        if (closed()) return;
        ++close_work_count;
        reserved_data(nullptr);
        if (!created_from_native() && participant_ != nullptr) {
            (void)DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(),
                                                                  participant_);
        }
        Entity::close();
    }

    void listener(std::shared_ptr<TestListener> listener) {
        assert_legal_listener_setter_call(false);
        holder().listener(std::move(listener));
    }
    void listener(TestListener *listener) {
        assert_legal_listener_setter_call(true);
        holder().listener(std::shared_ptr<TestListener>(listener, [](TestListener *) {}));
    }

    int close_work_count = 0;

private:
    TestListenerHolder &holder() { return static_cast<TestListenerHolder &>(*listener_holder()); }

    DDS_DomainParticipant *participant_ = nullptr;
};

using TestEntity = dds::core::TEntity<TestEntityImpl>;

// A disabled C participant of domain 0.
inline DDS_DomainParticipant *newDisabledParticipant() {
    return DDS_DomainParticipantFactory_create_participant_disabled(
        DDS_DomainParticipantFactory_get_instance(), 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
}

// A test entity owning a new participant.
inline TestEntity newTestEntity(bool enable_on_reference = false) {
    return TestEntity(new TestEntityImpl(newDisabledParticipant(), enable_on_reference));
}

inline TestEntity lookUp(DDS_DomainParticipant *participant, bool create) {
    return zuv::core::detail::create_from_native_entity<TestEntity, TestEntityImpl>(
        DDS_DomainParticipant_as_entity(participant), create);
}

}  // namespace qolvtest

#endif
