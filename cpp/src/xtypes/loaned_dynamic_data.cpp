// Loans of nested members.  The engine keeps at most one member bound to a
// sample; which loan object holds that member is recorded here, by the
// lending engine sample, so that a sample destroyed before its loan ends
// the loan first (the loan would otherwise return through freed memory)
// and the loan's later return does nothing.
#include <mutex>
#include <unordered_map>
#include <utility>

#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv::core::xtypes {

namespace {

// The loan out of each lending engine sample.
class LoanRegistry {
public:
    void record(DDS_DynamicData2 *parent, LoanedDynamicData *loan) {
        std::lock_guard<std::mutex> lock(mutex_);
        loans_[parent] = loan;
    }

    void forget(DDS_DynamicData2 *parent, const LoanedDynamicData *loan) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loans_.find(parent);
        if (it != loans_.end() && it->second == loan) loans_.erase(it);
    }

    LoanedDynamicData *find(DDS_DynamicData2 *parent) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loans_.find(parent);
        return it != loans_.end() ? it->second : nullptr;
    }

private:
    std::mutex mutex_;
    std::unordered_map<DDS_DynamicData2 *, LoanedDynamicData *> loans_;
};

LoanRegistry &loanRegistry() {
    static LoanRegistry *registry = new LoanRegistry();  // outlives every static sample
    return *registry;
}

DDS_ReturnCode_t unbindFrom(DDS_DynamicData2 *parent, DDS_DynamicData &member) {
    DDS_DynamicData lender{parent};
    return DDS_DynamicData_unbind_complex_member(&lender, &member);
}

}  // namespace

namespace detail {

void release_loans_of(DDS_DynamicData &handle) noexcept {
    if (handle._impl == nullptr) return;
    LoanedDynamicData *loan = loanRegistry().find(handle._impl);
    if (loan != nullptr) {
        zuv::core::detail::call_without_throwing("DynamicData finalize", [&] { loan->return_loan(); });
    }
}

}  // namespace detail

LoanedDynamicData::LoanedDynamicData() : member_(), parent_(nullptr), loaned_(false) {}

LoanedDynamicData::LoanedDynamicData(DynamicDataImpl *parent, const std::string &name) : LoanedDynamicData() {
    bind(parent, name.c_str(), 0);
}

LoanedDynamicData::LoanedDynamicData(DynamicDataImpl *parent, uint32_t id) : LoanedDynamicData() {
    bind(parent, nullptr, id);
}

void LoanedDynamicData::bind(DynamicDataImpl *parent, const char *name, uint32_t id) {
    parent_ = parent->native()._impl;
    loaned_ = true;
    const DDS_ReturnCode_t rc = DDS_DynamicData_bind_complex_member(&parent->native(), &member_.native(), name,
                                                                    static_cast<DDS_DynamicDataMemberId>(id));
    if (rc != DDS_RETCODE_OK) {
        loaned_ = false;
        parent_ = nullptr;
        check_dynamic_data_return_code(rc, "Failed to loan complex member");
    }
    loanRegistry().record(parent_, this);
}

LoanedDynamicData::LoanedDynamicData(LoanedDynamicData &&other) noexcept : LoanedDynamicData() { swap(other); }

LoanedDynamicData &LoanedDynamicData::operator=(LoanedDynamicData &&other) noexcept {
    if (this != &other) {
        LoanedDynamicData old;
        swap(old);
        swap(other);
    }
    return *this;
}

LoanedDynamicData::~LoanedDynamicData() {
    zuv::core::detail::call_without_throwing("LoanedDynamicData destructor", [&] { return_loan(); });
    if (loaned_) {
        // Not returned: the member stays the engine's; forget it here.
        loanRegistry().forget(parent_, this);
    }
}

void LoanedDynamicData::return_loan() {
    if (!loaned_) return;
    // A member lent on by the loaned member goes back first.
    detail::release_loans_of(member_.native());
    check_dynamic_data_return_code(unbindFrom(parent_, member_.native()), "Failed to return DynamicData loaned member");
    loanRegistry().forget(parent_, this);
    loaned_ = false;
    parent_ = nullptr;
}

void LoanedDynamicData::swap(LoanedDynamicData &other) noexcept {
    if (this == &other) return;
    if (loaned_) loanRegistry().forget(parent_, this);
    if (other.loaned_) loanRegistry().forget(other.parent_, &other);
    std::swap(member_.native()._impl, other.member_.native()._impl);
    std::swap(parent_, other.parent_);
    std::swap(loaned_, other.loaned_);
    if (loaned_) loanRegistry().record(parent_, this);
    if (other.loaned_) loanRegistry().record(other.parent_, &other);
}

LoanedDynamicData DynamicDataImpl::loan_value(const std::string &name) { return LoanedDynamicData(this, name); }

LoanedDynamicData DynamicDataImpl::loan_value(uint32_t id) { return LoanedDynamicData(this, id); }

namespace {

template <typename Key>
LoanedDynamicData &replaceLoan(DynamicDataImpl &parent, LoanedDynamicData &loan, const Key &key) {
    loan.return_loan();
    LoanedDynamicData fresh(&parent, key);
    loan.swap(fresh);
    return loan;
}

}  // namespace

LoanedDynamicData &DynamicDataImpl::loan_value(LoanedDynamicData &loan, const std::string &name) {
    return replaceLoan(*this, loan, name);
}

LoanedDynamicData &DynamicDataImpl::loan_value(LoanedDynamicData &loan, uint32_t id) {
    return replaceLoan(*this, loan, id);
}

}  // namespace zuv::core::xtypes
