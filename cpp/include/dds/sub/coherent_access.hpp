// A scope in which the reads of a subscriber's readers see the coherent
// sets and the order the subscriber's access scope gives: begun when the
// object is made, ended by end() or when the object goes.
#ifndef DDS_SUB_COHERENT_ACCESS_HPP
#define DDS_SUB_COHERENT_ACCESS_HPP

#include "dds/sub/subscriber.hpp"

namespace zuv {
namespace sub {

class CoherentAccessImpl {
public:
    // Begins the access ("begin access" with the return code's exception
    // when the C subscriber refuses).
    explicit CoherentAccessImpl(const dds::sub::Subscriber &subscriber);
    CoherentAccessImpl(const CoherentAccessImpl &) = delete;
    CoherentAccessImpl &operator=(const CoherentAccessImpl &) = delete;
    // Ends an access still open; a failure is logged.
    ~CoherentAccessImpl();

    // Ends the access once; later calls do nothing.
    void end();

private:
    dds::sub::Subscriber subscriber_;
    bool open_;
};

}  // namespace sub
}  // namespace zuv

namespace dds {
namespace sub {

class CoherentAccess {
public:
    explicit CoherentAccess(const Subscriber &subscriber) : impl_(subscriber) {}
    CoherentAccess(const CoherentAccess &) = delete;
    CoherentAccess &operator=(const CoherentAccess &) = delete;

    void end() { impl_.end(); }

private:
    zuv::sub::CoherentAccessImpl impl_;
};

}  // namespace sub
}  // namespace dds

#endif
