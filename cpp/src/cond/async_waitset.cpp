// The asynchronous wait set over the C one: attaching installs the
// condition forwarder as the condition's handler and retains the
// condition; the pool's detach callback hands the retain back, and the
// condition it may release is destroyed later on an application thread.
#include <utility>

#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_string.h"
#include "zuv/core/cond/async_waitset.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core::cond {

namespace {

// Runs conditions on the thread pool of a C wait set and tracks how long the C++ conditions must
// live. Attaching enters a condition in the retained set of the Forwarding record; the detach
// callback takes it out and may queue it in the released list, which release_detached_conditions()
// empties from attach, plain detach and stop, a token's wait and the destructor. One mutex guards
// both containers. AsyncWaitSet and the completion token are references that forward to their Impl
// objects. C return codes become exceptions through checkAwsResult, which lets NO_DATA pass like
// OK.
void checkAwsResult(DDS_ReturnCode_t result, const char *operation) {
    if (result != DDS_RETCODE_OK && result != DDS_RETCODE_NO_DATA)
        core::detail::throw_return_code_ex(result, operation);
}

// The C library hands listener_data back untyped; it is the record that create_native_listener
// stored there.
AsyncWaitSetImpl::Forwarding *forwardingOf(void *listener_data) {
    return static_cast<AsyncWaitSetImpl::Forwarding *>(listener_data);
}

// Installed only when there is a user listener, so the pointer needs no null test here. The
// wrapper is there because an exception must not unwind through the C library's frames.
void onThreadSpawned(void *listener_data, DDS_UnsignedLongLong thread_id) {
    core::detail::call_without_throwing("on_thread_spawned",
                                        [&] { forwardingOf(listener_data)->listener->on_thread_spawned(thread_id); });
}

void onThreadDeleted(void *listener_data, DDS_UnsignedLongLong thread_id) {
    core::detail::call_without_throwing("on_thread_deleted",
                                        [&] { forwardingOf(listener_data)->listener->on_thread_deleted(thread_id); });
}

void onWaitTimeout(void *listener_data, DDS_UnsignedLongLong thread_id) {
    core::detail::call_without_throwing("on_thread_wait_timeout",
                                        [&] { forwardingOf(listener_data)->listener->on_wait_timeout(thread_id); });
}

// The pool still uses the C condition after this callback returns: a
// condition whose last retain goes here is kept until an application
// thread releases it.
void onConditionDetached(void *listener_data, DDS_Condition *native) {
    core::detail::call_without_throwing("on_handler_detached", [&] {
        auto *condition = static_cast<Condition *>(DDS_Condition_get_user_objectI(native));
        // No C++ object is stored with this C condition, so there is no retain to hand back.
        if (condition == nullptr) return;
        AsyncWaitSetImpl::Forwarding *forwarding = forwardingOf(listener_data);
        std::lock_guard<std::mutex> guard(forwarding->released_mutex);
        // Erase yields 0 when this wait set holds no retain for the condition, for instance after
        // a failed attach has already undone it. Going on would give back a retain twice.
        if (forwarding->retained.erase(condition) == 0) return;
        std::shared_ptr<Condition> released = condition->unretain_for_waitset_deferred();
        // Queued while the mutex is still held, so a thread emptying the list sees either the
        // whole entry or none.
        if (released) forwarding->released.push_back(std::move(released));
    });
}

// The result is borrowed from the reference object, so the condition has to stay owned elsewhere
// while it is used.
Condition &implOf(const dds::core::cond::Condition &condition) { return *condition.operator->(); }

}  // namespace

// ---- Property ----------------------------------------------------------------------------

AsyncWaitSetProperty::AsyncWaitSetProperty() {
    // Copying and finalizing both work on an initialized record. If this throws, the object was
    // never constructed and its destructor does not run.
    checkAwsResult(DDS_AsyncWaitSetProperty_t_initialize(&native_), "initialize AsyncWaitSetProperty");
}

AsyncWaitSetProperty::AsyncWaitSetProperty(const WaitSetProperty &waitset_property,
                                           const dds::core::Duration &wait_timeout, int level,
                                           const std::string &thread_name_prefix, const ThreadSettings &thread_settings,
                                           int thread_pool_size)
    : AsyncWaitSetProperty() {
    // A delegating constructor finished: the destructor finalizes the record
    // should a setter throw.
    this->waitset_property(waitset_property);
    // The parameters have the same names as the setters and hide them, hence the explicit this.
    this->wait_timeout(wait_timeout);
    this->level(level);
    this->thread_name_prefix(thread_name_prefix);
    this->thread_settings(thread_settings);
    this->thread_pool_size(thread_pool_size);
}

// Delegates first so that the assignment copies into an initialized record, and so that the
// destructor finalizes it if the copy throws.
AsyncWaitSetProperty::AsyncWaitSetProperty(const AsyncWaitSetProperty &other) : AsyncWaitSetProperty() {
    *this = other;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::operator=(const AsyncWaitSetProperty &other) {
    // Self-assignment is skipped before the C copy is called; a null result from the copy is
    // reported as lack of memory.
    if (this != &other && DDS_AsyncWaitSetProperty_t_copy(&native_, &other.native_) == nullptr) {
        throw std::bad_alloc();
    }
    return *this;
}

AsyncWaitSetProperty::~AsyncWaitSetProperty() { DDS_AsyncWaitSetProperty_t_finalize(&native_); }

WaitSetProperty AsyncWaitSetProperty::waitset_property() const {
    WaitSetProperty property;
    // Plain assignment is used for this nested record, whereas the thread settings go through
    // their C copy function.
    property.native() = native_.waitset_property;
    return property;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::waitset_property(const WaitSetProperty &property) {
    native_.waitset_property = property.native();
    return *this;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::wait_timeout(const dds::core::Duration &timeout) {
    native_.wait_timeout = timeout.native();
    return *this;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::level(int level) {
    native_.level = level;
    return *this;
}

// A null C string reads as an empty one, so an unset prefix and an empty prefix look alike to the
// caller.
std::string AsyncWaitSetProperty::thread_name_prefix() const {
    return native_.thread_name_prefix != nullptr ? std::string(native_.thread_name_prefix) : std::string();
}

AsyncWaitSetProperty &AsyncWaitSetProperty::thread_name_prefix(const std::string &prefix) {
    // The record keeps its own copy and the previous string is released by the replace call. The
    // text passes as a C string, so it ends at the first null character.
    if (DDS_String_replace(&native_.thread_name_prefix, prefix.c_str()) == nullptr) throw std::bad_alloc();
    return *this;
}

ThreadSettings AsyncWaitSetProperty::thread_settings() const {
    ThreadSettings settings;
    // Copies into a separate settings object, so changing the result leaves this property as it
    // was.
    if (DDS_ThreadSettings_t_copy(&settings.native(), &native_.thread_settings) == nullptr) throw std::bad_alloc();
    return settings;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::thread_settings(const ThreadSettings &settings) {
    if (DDS_ThreadSettings_t_copy(&native_.thread_settings, &settings.native()) == nullptr) throw std::bad_alloc();
    return *this;
}

AsyncWaitSetProperty &AsyncWaitSetProperty::thread_pool_size(int size) {
    native_.thread_pool_size = static_cast<DDS_UnsignedLong>(size);
    return *this;
}

// ---- The wait set ----------------------------------------------------------------------------

DDS_AsyncWaitSetListener create_native_listener(AsyncWaitSetImpl::Forwarding *forwarding) {
    DDS_AsyncWaitSetListener listener = DDS_AsyncWaitSetListener_INITIALIZER;
    listener.listener_data = forwarding;
    // Without a user listener these three slots keep their initializer values, and the functions
    // that dereference the listener are never installed.
    if (forwarding->listener != nullptr) {
        listener.on_thread_spawned = &onThreadSpawned;
        listener.on_thread_deleted = &onThreadDeleted;
        listener.on_wait_timeout = &onWaitTimeout;
    }
    // Installed with or without a user listener, because this callback is what returns the retains
    // taken by attach_with.
    listener.on_condition_detached = &onConditionDetached;
    return listener;
}

// A null property selects the C default. The C wait set keeps the forwarding pointer as callback
// data, so the record must outlive it.
DDS_AsyncWaitSet *create_native_aws(const AsyncWaitSetProperty *property, AsyncWaitSetImpl::Forwarding *forwarding) {
    const DDS_AsyncWaitSetListener listener = create_native_listener(forwarding);
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new_with_listener(
        property != nullptr ? &property->native() : &DDS_ASYNC_WAITSET_PROPERTY_DEFAULT, &listener);
    // Thrown from within a constructor, so no AsyncWaitSetImpl with a null wait set comes into
    // being and its destructor never sees one.
    if (aws == nullptr) core::detail::throw_create_entity_ex("AsyncWaitSet");
    return aws;
}

// The second initializer reads forwarding_, so that member must be declared ahead of aws_: members
// are initialized in declaration order.
AsyncWaitSetImpl::AsyncWaitSetImpl()
    : forwarding_(std::make_unique<Forwarding>()), aws_(create_native_aws(nullptr, forwarding_.get())) {}

AsyncWaitSetImpl::AsyncWaitSetImpl(const AsyncWaitSetProperty &property, AsyncWaitSetListener *listener)
    : forwarding_(std::make_unique<Forwarding>()), aws_(nullptr) {
    // Must be set before the C wait set is created, since create_native_listener looks at it to
    // decide which thread callbacks to install.
    forwarding_->listener = listener;
    aws_ = create_native_aws(&property, forwarding_.get());
}

// The C wait set goes first, while forwarding_ still exists, because deleting it may still run
// callbacks that use the record. Draining afterwards picks up conditions queued by then; the
// wrapper keeps exceptions from leaving the destructor.
AsyncWaitSetImpl::~AsyncWaitSetImpl() {
    (void)DDS_AsyncWaitSet_delete(aws_);
    core::detail::call_without_throwing("~AsyncWaitSetImpl", [this] { release_detached_conditions(); });
}

// Swaps the queue into a local vector under the mutex and lets that vector die after the lock is
// gone. With two queued conditions, the shared list becomes empty at once and both pointers are
// dropped at the end of the function, so a condition's destructor never runs with the mutex held
// and cannot block the detach callback.
void AsyncWaitSetImpl::release_detached_conditions() {
    std::vector<std::shared_ptr<Condition>> released;
    {
        std::lock_guard<std::mutex> guard(forwarding_->released_mutex);
        released.swap(forwarding_->released);
    }
}

void AsyncWaitSetImpl::start() { checkAwsResult(DDS_AsyncWaitSet_start(aws_), "AsyncWaitSet::start()"); }

void AsyncWaitSetImpl::start(const AsyncWaitSetCompletionToken &token) {
    checkAwsResult(DDS_AsyncWaitSet_start_with_completion_token(aws_, token->native()), "AsyncWaitSet::start()");
}

void AsyncWaitSetImpl::stop() {
    checkAwsResult(DDS_AsyncWaitSet_stop(aws_), "AsyncWaitSet::stop()");
    // Drops what detach callbacks have queued so far, on the calling thread rather than a pool
    // thread.
    release_detached_conditions();
}

// Releases nothing here, as the request may still be pending on return; waiting on the token does
// that.
void AsyncWaitSetImpl::stop(const AsyncWaitSetCompletionToken &token) {
    checkAwsResult(DDS_AsyncWaitSet_stop_with_completion_token(aws_, token->native()), "AsyncWaitSet::stop()");
}

void AsyncWaitSetImpl::attach_with(const dds::core::cond::Condition &condition,
                                   DDS_AsyncWaitSetCompletionToken *token) {
    // Clears the leftovers of earlier detaches, so a program that keeps attaching and detaching
    // with tokens does not pile up released conditions.
    release_detached_conditions();
    Condition &impl = implOf(condition);
    // The retain comes before the C attach because the pool may use or detach the condition as
    // soon as it is attached, and the detach callback must then find it in the retained set.
    const bool retains = retain_once(impl);
    // A condition that ends up not attached is not kept alive either.
    try {
        // The handler has to be in place before the attach, or the pool could dispatch the
        // condition without the forwarder.
        const DDS_ConditionHandler handler = create_native_handler();
        checkAwsResult(DDS_Condition_set_handler(impl.native_condition(), &handler), "DDS_Condition_set_handler");
        const DDS_ReturnCode_t result =
            token == nullptr
                ? DDS_AsyncWaitSet_attach_condition(aws_, impl.native_condition())
                : DDS_AsyncWaitSet_attach_condition_with_completion_token(aws_, impl.native_condition(), token);
        checkAwsResult(result, "AsyncWaitSet::attach_condition()");
    } catch (...) {
        // Undoes only a retain taken by this call. If the condition was already attached and this
        // second attach fails, retains is false and the first attach keeps its hold.
        if (retains) unretain(impl);
        throw;
    }
}

// Takes at most one retain per condition, however often it is attached. The first attach inserts
// the address and retains; a second finds it present, returns false and adds nothing, so a single
// detach callback balances both.
bool AsyncWaitSetImpl::retain_once(Condition &condition) {
    {
        std::lock_guard<std::mutex> guard(forwarding_->released_mutex);
        if (!forwarding_->retained.insert(&condition).second) return false;
    }
    condition.retain_for_waitset();
    return true;
}

// Rolls back a failed attach on the caller's thread, where the deferred form used by the detach
// callback is not needed. The entry is erased first, so a detach callback arriving later finds
// nothing to give back.
void AsyncWaitSetImpl::unretain(Condition &condition) {
    {
        std::lock_guard<std::mutex> guard(forwarding_->released_mutex);
        forwarding_->retained.erase(&condition);
    }
    condition.unretain_for_waitset();
}

void AsyncWaitSetImpl::attach_condition(const dds::core::cond::Condition &condition) {
    attach_with(condition, nullptr);
}

void AsyncWaitSetImpl::attach_condition(const dds::core::cond::Condition &condition,
                                        const AsyncWaitSetCompletionToken &token) {
    attach_with(condition, token->native());
}

// Leaves the retained set alone: the detach callback updates it, and the call at the end drops
// whatever that callback has queued.
void AsyncWaitSetImpl::detach_condition(const dds::core::cond::Condition &condition) {
    checkAwsResult(DDS_AsyncWaitSet_detach_condition(aws_, implOf(condition).native_condition()),
                   "AsyncWaitSet::detach_condition()");
    release_detached_conditions();
}

// The condition may stay retained after this returns. Waiting on the token releases it; with an
// Ignore token, that is left to a later attach, plain detach or stop, or to the destructor.
void AsyncWaitSetImpl::detach_condition(const dds::core::cond::Condition &condition,
                                        const AsyncWaitSetCompletionToken &token) {
    checkAwsResult(DDS_AsyncWaitSet_detach_condition_with_completion_token(aws_, implOf(condition).native_condition(),
                                                                           token->native()),
                   "AsyncWaitSet::detach_condition()");
}

void AsyncWaitSetImpl::unlock_condition(const dds::core::cond::Condition &condition) {
    checkAwsResult(DDS_AsyncWaitSet_unlock_condition(aws_, implOf(condition).native_condition()),
                   "DDS_AsyncWaitSet_unlock_condition");
}

AsyncWaitSetImpl::ConditionSeq AsyncWaitSetImpl::conditions() const {
    ConditionSeq attached;
    conditions(attached);
    return attached;
}

AsyncWaitSetImpl::ConditionSeq &AsyncWaitSetImpl::conditions(ConditionSeq &attached) const {
    // Old content is replaced, not appended to. If a later step throws, the caller's vector is
    // left empty or partly filled.
    attached.clear();
    DDS_WaitSet *waitset = DDS_AsyncWaitSet_get_waitsetI(aws_);
    const DDS_Long count = DDS_WaitSet_start_conditions_iteratorI(waitset, DDS_BOOLEAN_FALSE);
    // Reserving and collecting can both throw, and the iterator started above must be ended on
    // either path.
    try {
        // A count of zero or less reserves nothing; cast directly, -1 would become the largest
        // size_t value and make reserve throw.
        attached.reserve(count > 0 ? static_cast<std::size_t>(count) : 0u);
        get_conditions_from_native(ConditionIterator{waitset, false}, attached);
    } catch (...) {
        DDS_WaitSet_end_conditions_iteratorI(waitset);
        throw;
    }
    DDS_WaitSet_end_conditions_iteratorI(waitset);
    return attached;
}

AsyncWaitSetProperty AsyncWaitSetImpl::property() const {
    // The constructor has initialized the record before the C call fills it, and the destructor
    // finalizes it if that call fails.
    AsyncWaitSetProperty property;
    checkAwsResult(DDS_AsyncWaitSet_get_property(aws_, &property.native()), "get AsyncWaitSetProperty");
    return property;
}

// ---- References ----------------------------------------------------------------------------

AsyncWaitSet::AsyncWaitSet() : Reference(new AsyncWaitSetImpl()) {}

// The null listener leaves the thread callbacks uninstalled; detach tracking works all the same.
AsyncWaitSet::AsyncWaitSet(const AsyncWaitSetProperty &property) : Reference(new AsyncWaitSetImpl(property, nullptr)) {}

AsyncWaitSet::AsyncWaitSet(const AsyncWaitSetProperty &property, AsyncWaitSetListener *listener)
    : Reference(new AsyncWaitSetImpl(property, listener)) {}

// Built on the first call and shared by later ones, so the reference stays valid until static
// objects are destroyed. Should construction throw, the next call tries again.
const AsyncWaitSetProperty &AsyncWaitSet::property_default() {
    static const AsyncWaitSetProperty property;
    return property;
}

// Returns the reference object, as its siblings below do, so calls can be chained:
// aws.attach_condition(c).start().
AsyncWaitSet &AsyncWaitSet::start() {
    (*this)->start();
    return *this;
}

AsyncWaitSet &AsyncWaitSet::start(const AsyncWaitSetCompletionToken &token) {
    (*this)->start(token);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::stop() {
    (*this)->stop();
    return *this;
}

AsyncWaitSet &AsyncWaitSet::stop(const AsyncWaitSetCompletionToken &token) {
    (*this)->stop(token);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::attach_condition(const dds::core::cond::Condition &condition) {
    (*this)->attach_condition(condition);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::attach_condition(const dds::core::cond::Condition &condition,
                                             const AsyncWaitSetCompletionToken &token) {
    (*this)->attach_condition(condition, token);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::detach_condition(const dds::core::cond::Condition &condition) {
    (*this)->detach_condition(condition);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::detach_condition(const dds::core::cond::Condition &condition,
                                             const AsyncWaitSetCompletionToken &token) {
    (*this)->detach_condition(condition, token);
    return *this;
}

AsyncWaitSet &AsyncWaitSet::unlock_condition(const dds::core::cond::Condition &condition) {
    (*this)->unlock_condition(condition);
    return *this;
}

AsyncWaitSet::ConditionSeq AsyncWaitSet::conditions() const { return (*this)->conditions(); }

// The returned reference is the caller's own vector, which allows its storage to be reused between
// calls.
AsyncWaitSet::ConditionSeq &AsyncWaitSet::conditions(ConditionSeq &attached) const {
    return (*this)->conditions(attached);
}

AsyncWaitSetProperty AsyncWaitSet::property() const { return (*this)->property(); }

// ---- Completion tokens ----------------------------------------------------------------------

DDS_AsyncWaitSetCompletionToken *create_native_completion_token(const std::shared_ptr<AsyncWaitSetImpl> &aws) {
    DDS_AsyncWaitSetCompletionToken *token = DDS_AsyncWaitSet_create_completion_token(aws->native_aws());
    if (token == nullptr) core::detail::throw_create_entity_ex("AsyncWaitSetCompletionToken");
    return token;
}

// The result is ignored because this runs from the token's destructor, which has no way to report
// it.
void delete_native_completion_token(const std::shared_ptr<AsyncWaitSetImpl> &aws,
                                    DDS_AsyncWaitSetCompletionToken *token) {
    (void)DDS_AsyncWaitSet_delete_completion_token(aws->native_aws(), token);
}

// Carries the C library's shared constant and leaves aws_ empty, so there is nothing to delete and
// wait() releases no conditions.
AsyncWaitSetCompletionTokenImpl::AsyncWaitSetCompletionTokenImpl()
    : token_(DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE) {}

// The token shares ownership of the wait set, which keeps the C wait set alive for as long as its
// token has to be deleted through it.
AsyncWaitSetCompletionTokenImpl::AsyncWaitSetCompletionTokenImpl(const AsyncWaitSet &aws)
    : token_(create_native_completion_token(aws.delegate())), aws_(aws.delegate()) {}

// The token is deleted while aws_ still holds the wait set. Resetting aws_ may drop the last
// reference and destroy the wait set right here, so the order matters.
AsyncWaitSetCompletionTokenImpl::~AsyncWaitSetCompletionTokenImpl() {
    if (token_ != DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE && aws_) delete_native_completion_token(aws_, token_);
    aws_.reset();
}

void AsyncWaitSetCompletionTokenImpl::wait(const dds::core::Duration &max_wait) {
    // A failed wait, a timeout included, throws before the release below; conditions already
    // queued then stay for a later release.
    checkAwsResult(DDS_AsyncWaitSetCompletionToken_wait(token_, &max_wait.native()), "wait");
    // The request ran: the conditions it detached are the caller's to
    // release.
    if (aws_) aws_->release_detached_conditions();
}

AsyncWaitSetCompletionToken::AsyncWaitSetCompletionToken(const AsyncWaitSet &aws)
    : Reference(new AsyncWaitSetCompletionTokenImpl(aws)) {}

void AsyncWaitSetCompletionToken::wait(const dds::core::Duration &max_wait) { (*this)->wait(max_wait); }

// Makes a new token object on every call, though they all carry the same C constant.
AsyncWaitSetCompletionToken AsyncWaitSetCompletionToken::Ignore() {
    return AsyncWaitSetCompletionToken(new AsyncWaitSetCompletionTokenImpl());
}

}  // namespace zuv::core::cond
