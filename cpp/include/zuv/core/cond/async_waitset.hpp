// The asynchronous wait set: conditions attached to it have their handlers
// called on a pool of threads the C library owns.  Attached conditions are
// kept alive until the pool reports them detached; the pool's thread
// events reach an application listener; completion tokens let a caller
// wait for a request (start, stop, attach, detach) to be executed.
#ifndef ZUV_CORE_COND_ASYNC_WAITSET_HPP
#define ZUV_CORE_COND_ASYNC_WAITSET_HPP

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dds/core/cond/condition.hpp"
#include "dds/core/duration.hpp"
#include "dds/core/reference.hpp"
#include "dds_c/dds_c_async_waitset.h"
#include "zuv/core/cond/waitset_impl.hpp"
#include "zuv/core/thread_settings.hpp"

namespace zuv {
namespace core {
namespace cond {

// The C record, owning its thread-name prefix and its CPU list.
class AsyncWaitSetProperty {
public:
    // The C library's default.
    AsyncWaitSetProperty();
    AsyncWaitSetProperty(const WaitSetProperty &waitset_property, const dds::core::Duration &wait_timeout, int level,
                         const std::string &thread_name_prefix, const ThreadSettings &thread_settings,
                         int thread_pool_size);
    AsyncWaitSetProperty(const AsyncWaitSetProperty &other);
    AsyncWaitSetProperty &operator=(const AsyncWaitSetProperty &other);
    ~AsyncWaitSetProperty();

    WaitSetProperty waitset_property() const;
    AsyncWaitSetProperty &waitset_property(const WaitSetProperty &property);
    dds::core::Duration wait_timeout() const { return dds::core::Duration(native_.wait_timeout); }
    AsyncWaitSetProperty &wait_timeout(const dds::core::Duration &timeout);
    int level() const { return native_.level; }
    AsyncWaitSetProperty &level(int level);
    // "" when none is set.
    std::string thread_name_prefix() const;
    AsyncWaitSetProperty &thread_name_prefix(const std::string &prefix);
    // A deep copy.
    ThreadSettings thread_settings() const;
    AsyncWaitSetProperty &thread_settings(const ThreadSettings &settings);
    int thread_pool_size() const { return static_cast<int>(native_.thread_pool_size); }
    AsyncWaitSetProperty &thread_pool_size(int size);

    const DDS_AsyncWaitSetProperty_t &native() const { return native_; }
    DDS_AsyncWaitSetProperty_t &native() { return native_; }

private:
    DDS_AsyncWaitSetProperty_t native_;
};

// The pool's thread events, on the pool's threads.
class AsyncWaitSetListener {
public:
    virtual ~AsyncWaitSetListener() = default;
    virtual void on_thread_spawned(uint64_t thread_id) = 0;
    virtual void on_thread_deleted(uint64_t thread_id) = 0;
    virtual void on_wait_timeout(uint64_t thread_id) = 0;
};

class NoOpAsyncWaitSetListener : public AsyncWaitSetListener {
public:
    void on_thread_spawned(uint64_t) override {}
    void on_thread_deleted(uint64_t) override {}
    void on_wait_timeout(uint64_t) override {}
};

class AsyncWaitSetCompletionToken;

class AsyncWaitSetImpl {
public:
    using ConditionSeq = std::vector<dds::core::cond::Condition>;

    AsyncWaitSetImpl();
    // The listener (may be null) must outlive the wait set.
    AsyncWaitSetImpl(const AsyncWaitSetProperty &property, AsyncWaitSetListener *listener);
    // Stops the pool and detaches every condition.
    ~AsyncWaitSetImpl();
    AsyncWaitSetImpl(const AsyncWaitSetImpl &) = delete;
    AsyncWaitSetImpl &operator=(const AsyncWaitSetImpl &) = delete;

    void start();
    void start(const AsyncWaitSetCompletionToken &token);
    void stop();
    void stop(const AsyncWaitSetCompletionToken &token);
    void attach_condition(const dds::core::cond::Condition &condition);
    void attach_condition(const dds::core::cond::Condition &condition, const AsyncWaitSetCompletionToken &token);
    void detach_condition(const dds::core::cond::Condition &condition);
    void detach_condition(const dds::core::cond::Condition &condition, const AsyncWaitSetCompletionToken &token);
    // From a handler: lets other pool threads dispatch the condition.
    void unlock_condition(const dds::core::cond::Condition &condition);

    ConditionSeq conditions() const;
    ConditionSeq &conditions(ConditionSeq &attached) const;
    AsyncWaitSetProperty property() const;

    DDS_AsyncWaitSet *native_aws() const { return aws_; }

    // Destroys, on the calling thread, the conditions the pool released
    // since the last call (a condition is never destroyed on a pool thread
    // while the pool still uses it).
    void release_detached_conditions();

    // What the C listener's callbacks reach: the application's listener,
    // the conditions this wait set retains (once each, however often they
    // are attached: the pool lists a condition once and detaches it once)
    // and those the pool has let go of.
    struct Forwarding {
        AsyncWaitSetListener *listener = nullptr;
        std::mutex released_mutex;
        std::set<const Condition *> retained;
        std::vector<std::shared_ptr<Condition>> released;
    };

private:
    void attach_with(const dds::core::cond::Condition &condition, DDS_AsyncWaitSetCompletionToken *token);
    // Retains the condition unless this wait set already does; whether it did.
    bool retain_once(Condition &condition);
    void unretain(Condition &condition);

    std::unique_ptr<Forwarding> forwarding_;
    DDS_AsyncWaitSet *aws_;
};

// The C listener record: the application's thread callbacks when it has a
// listener, the detach callback always.
DDS_AsyncWaitSetListener create_native_listener(AsyncWaitSetImpl::Forwarding *forwarding);
// A C asynchronous wait set (null property: the C default).
DDS_AsyncWaitSet *create_native_aws(const AsyncWaitSetProperty *property, AsyncWaitSetImpl::Forwarding *forwarding);

class AsyncWaitSet : public dds::core::Reference<AsyncWaitSetImpl> {
public:
    using ConditionSeq = AsyncWaitSetImpl::ConditionSeq;

    AsyncWaitSet();
    explicit AsyncWaitSet(const AsyncWaitSetProperty &property);
    AsyncWaitSet(const AsyncWaitSetProperty &property, AsyncWaitSetListener *listener);
    AsyncWaitSet(dds::core::null_type) noexcept : Reference(dds::core::null) {}

    // The C default, made once.
    static const AsyncWaitSetProperty &property_default();

    AsyncWaitSet &start();
    AsyncWaitSet &start(const AsyncWaitSetCompletionToken &token);
    AsyncWaitSet &stop();
    AsyncWaitSet &stop(const AsyncWaitSetCompletionToken &token);
    AsyncWaitSet &attach_condition(const dds::core::cond::Condition &condition);
    AsyncWaitSet &attach_condition(const dds::core::cond::Condition &condition,
                                   const AsyncWaitSetCompletionToken &token);
    AsyncWaitSet &detach_condition(const dds::core::cond::Condition &condition);
    AsyncWaitSet &detach_condition(const dds::core::cond::Condition &condition,
                                   const AsyncWaitSetCompletionToken &token);
    AsyncWaitSet &unlock_condition(const dds::core::cond::Condition &condition);
    ConditionSeq conditions() const;
    ConditionSeq &conditions(ConditionSeq &attached) const;
    AsyncWaitSetProperty property() const;
};

class AsyncWaitSetCompletionTokenImpl {
public:
    // The C library's ignore token: nothing to wait for.
    AsyncWaitSetCompletionTokenImpl();
    // A token of the wait set, which it keeps alive.
    explicit AsyncWaitSetCompletionTokenImpl(const AsyncWaitSet &aws);
    ~AsyncWaitSetCompletionTokenImpl();
    AsyncWaitSetCompletionTokenImpl(const AsyncWaitSetCompletionTokenImpl &) = delete;
    AsyncWaitSetCompletionTokenImpl &operator=(const AsyncWaitSetCompletionTokenImpl &) = delete;

    // Waits for the request; TimeoutError ("wait") when it is not executed
    // in time.
    void wait(const dds::core::Duration &max_wait);

    DDS_AsyncWaitSetCompletionToken *native() const { return token_; }

private:
    DDS_AsyncWaitSetCompletionToken *token_;
    std::shared_ptr<AsyncWaitSetImpl> aws_;
};

DDS_AsyncWaitSetCompletionToken *create_native_completion_token(const std::shared_ptr<AsyncWaitSetImpl> &aws);
void delete_native_completion_token(const std::shared_ptr<AsyncWaitSetImpl> &aws,
                                    DDS_AsyncWaitSetCompletionToken *token);

class AsyncWaitSetCompletionToken : public dds::core::Reference<AsyncWaitSetCompletionTokenImpl> {
public:
    explicit AsyncWaitSetCompletionToken(const AsyncWaitSet &aws);
    AsyncWaitSetCompletionToken(dds::core::null_type) noexcept : Reference(dds::core::null) {}

    void wait(const dds::core::Duration &max_wait = dds::core::Duration::infinite());

    // A new ignore token on every call.
    static AsyncWaitSetCompletionToken Ignore();

private:
    explicit AsyncWaitSetCompletionToken(AsyncWaitSetCompletionTokenImpl *impl) : Reference(impl) {}
};

}  // namespace cond
}  // namespace core
}  // namespace zuv

#endif
