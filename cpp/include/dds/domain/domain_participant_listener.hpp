// What a participant's listener is told: the participant's own statuses
// (its local identity's coming expiry) and those of the topics, writers
// and readers it contains that have no listener of their own.  The no-op listener
// implements every callback with an empty body, for applications that
// override only some.
#ifndef DDS_DOMAIN_DOMAIN_PARTICIPANT_LISTENER_HPP
#define DDS_DOMAIN_DOMAIN_PARTICIPANT_LISTENER_HPP

#include "dds/core/time.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds/sub/subscriber_listener.hpp"
#include "dds/topic/topic_listener.hpp"
#include "dds_c/dds_c_domain.h"

namespace zuv {
namespace core {
namespace status {

// The participant's identity credential expires soon: when.
class InvalidLocalIdentityAdvanceNoticeStatus {
public:
    InvalidLocalIdentityAdvanceNoticeStatus() : native_() {}
    explicit InvalidLocalIdentityAdvanceNoticeStatus(const DDS_InvalidLocalIdentityAdvanceNoticeStatus &native)
        : native_(native) {}

    dds::core::Time expiration_time() const {
        return dds::core::Time(native_.expiration_time.sec, native_.expiration_time.nanosec);
    }

    const DDS_InvalidLocalIdentityAdvanceNoticeStatus &native() const { return native_; }
    DDS_InvalidLocalIdentityAdvanceNoticeStatus &native() { return native_; }

private:
    DDS_InvalidLocalIdentityAdvanceNoticeStatus native_;
};

}  // namespace status
}  // namespace core

namespace domain {
class DomainParticipantImpl;
}
}  // namespace zuv

namespace dds {
namespace domain {

template <typename DELEGATE>
class TDomainParticipant;

class DomainParticipantListener : public virtual dds::pub::PublisherListener,
                                  public virtual dds::sub::SubscriberListener,
                                  public virtual dds::topic::AnyTopicListener {
public:
    ~DomainParticipantListener() override;
    virtual void on_invalid_local_identity_advance_notice(
        TDomainParticipant<zuv::domain::DomainParticipantImpl> &participant,
        const zuv::core::status::InvalidLocalIdentityAdvanceNoticeStatus &status) = 0;
};

class NoOpDomainParticipantListener : public virtual DomainParticipantListener,
                                      public virtual dds::pub::NoOpPublisherListener,
                                      public virtual dds::sub::NoOpSubscriberListener,
                                      public virtual dds::topic::NoOpAnyTopicListener {
public:
    ~NoOpDomainParticipantListener() override;
    void on_invalid_local_identity_advance_notice(
        TDomainParticipant<zuv::domain::DomainParticipantImpl> &,
        const zuv::core::status::InvalidLocalIdentityAdvanceNoticeStatus &) override {}
};

}  // namespace domain
}  // namespace dds

#endif
