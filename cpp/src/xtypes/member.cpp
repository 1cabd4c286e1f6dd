// Member records: their life cycle over the stateless type-code factory,
// the key and optional flags of structure members, union labels, and
// member equality.
#include "zuv/core/xtypes/member.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_string.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

namespace {

// Fetched again for each call instead of being held in a field, so a member record carries no
// factory of its own.
DDS_TypeCodeFactory *memberFactory() { return DDS_TypeCodeFactory_get_stateless_instance(); }

}  // namespace

// Prepares a record without releasing anything it held, so it suits fresh storage or a record
// whose contents now belong elsewhere. A record has to pass through here before copy or finalize
// may touch it.
void MemberNativeAdapter::initialize(DDS_TypeCodeMember &m) { DDS_TypeCodeFactory_initialize_memberI(&m); }

void MemberNativeAdapter::finalize(DDS_TypeCodeMember &m) { DDS_TypeCodeMember_finalizeI(memberFactory(), &m); }

// The target must already be initialized. A failed copy throws and may leave the target partly
// filled, so callers finalize it before passing the exception on.
void MemberNativeAdapter::copy(DDS_TypeCodeMember &to, const DDS_TypeCodeMember &from) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeMember_copyI(memberFactory(), &to, &from, &ex);
    xtypes::detail::check_tc(ex, "failed to copy member");
}

namespace xtypes {

namespace {

// A member-record name: a library string, which the type-code factory
// releases with the record.
char *memberNameCopy(const std::string &name) {
    char *copy = DDS_String_dup(name.c_str());
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// The new name is allocated before the old one is freed, so running out of memory throws with the
// record still holding its old name.
void replaceName(DDS_TypeCodeMember &m, const std::string &name) {
    char *copy = memberNameCopy(name);
    DDS_String_free(m.name);
    m.name = copy;
}

// Lets the is_ queries share one call pattern: the exception code is checked before the answer is
// used, so a failed query throws instead of reading as false.
bool memberAnswer(DDS_Boolean (*query)(const DDS_TypeCodeMember *, DDS_ExceptionCode_t *), const DDS_TypeCodeMember &m,
                  const char *text) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Boolean answer = query(&m, &ex);
    detail::check_tc(ex, text);
    return answer == 1;
}

// A record with no name counts as having an empty one, because strcmp must not be given a null
// pointer. This matches what name() returns for such a record.
bool sameName(const DDS_TypeCodeMember &a, const DDS_TypeCodeMember &b) {
    const char *x = a.name != nullptr ? a.name : "";
    const char *y = b.name != nullptr ? b.name : "";
    return std::strcmp(x, y) == 0;
}

bool sameType(const AbstractAggregationMember &a, const AbstractAggregationMember &b) {
    return DynamicTypeNativeAdapter::equals(a.type().native(), b.type().native());
}

}  // namespace

AbstractMember::AbstractMember() { MemberNativeAdapter::initialize(native_); }

// A constructor that throws does not get its own destructor run, so the partly copied record has
// to be finalized here by hand.
AbstractMember::AbstractMember(const AbstractMember &other) {
    MemberNativeAdapter::initialize(native_);
    try {
        MemberNativeAdapter::copy(native_, other.native_);
    } catch (...) {
        MemberNativeAdapter::finalize(native_);
        throw;
    }
}

// Copies into a local record first and swaps only once that has succeeded, so a failed copy leaves
// this member as it was. After the swap the local holds the old contents, and finalizing it
// releases them.
AbstractMember &AbstractMember::operator=(const AbstractMember &other) {
    if (this == &other) return *this;
    DDS_TypeCodeMember copy;
    MemberNativeAdapter::initialize(copy);
    try {
        MemberNativeAdapter::copy(copy, other.native_);
    } catch (...) {
        MemberNativeAdapter::finalize(copy);
        throw;
    }
    std::swap(copy, native_);
    MemberNativeAdapter::finalize(copy);
    return *this;
}

AbstractMember::~AbstractMember() { MemberNativeAdapter::finalize(native_); }

std::string AbstractMember::name() const { return native_.name != nullptr ? native_.name : ""; }

void AbstractMember::set_name(const std::string &name) { replaceName(native_, name); }

// Forgets the contents without freeing them. It is meant for a member whose name and type have
// just been handed to a type code: the destructor then finalizes an empty record instead of
// releasing them a second time.
void AbstractMember::clear() { MemberNativeAdapter::initialize(native_); }

// (A failure leaves through the base's destructor, which releases what the
// record holds so far.)
AbstractAggregationMember::AbstractAggregationMember(const std::string &name, const DynamicTypeImpl &type) {
    // The record gets its own type object made from the argument, since finalizing the record
    // releases it.
    native_.type = memory::ObjectAllocator<DynamicTypeImpl>::create(type);
    native_.name = memberNameCopy(name);
}

// Hands out a reference to the type the record points at, not a copy, so it must not be kept
// beyond the member. A null type with a good exception code is still reported as an error.
const DynamicTypeImpl &AbstractAggregationMember::type() const {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *tc = DDS_TypeCodeMember_get_type(&native_, &ex);
    detail::check_tc(ex, "failed to get member type");
    if (tc == nullptr) throw dds::core::PreconditionNotMetError("failed to get member type");
    return DynamicTypeImpl::from_native(*tc);
}

bool AbstractAggregationMember::is_pointer() const {
    return memberAnswer(DDS_TypeCodeMember_is_pointer, native_, "is_pointer() failed");
}

bool AbstractAggregationMember::has_id() const { return get_id() != DDS_TYPECODE_MEMBER_ID_INVALID; }

// The engine's id is signed and is only reinterpreted here; has_id() compares the result with the
// invalid id to tell whether one was set.
uint32_t AbstractAggregationMember::get_id() const {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Long id = DDS_TypeCodeMember_get_id(&native_, &ex);
    detail::check_tc(ex, "get_id() failed");
    return static_cast<uint32_t>(id);
}

uint8_t AbstractAggregationMember::get_flags() const {
    uint8_t flags = 0;
    if (!ZUVCdrTypeCodeMember_get_flags(&native_, &flags)) {
        throw dds::core::PreconditionNotMetError("failed to get member flags");
    }
    return flags;
}

MemberImpl::MemberImpl(const std::string &name, const DynamicTypeImpl &type) : AbstractAggregationMember(name, type) {}

bool MemberImpl::is_key() const { return memberAnswer(DDS_TypeCodeMember_is_key, native_, "is_key() failed"); }

// A key member is never optional, although the record tells "required"
// apart from "key".
bool MemberImpl::is_optional() const {
    // Two questions are needed, as "not required" covers both optional and key members. With the
    // key flag set, required is 0 and is_key is true, giving false; with the optional flag, both
    // are false, giving true.
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Boolean required = DDS_TypeCodeMember_is_required(&native_, &ex);
    detail::check_tc(ex, "is_optional() failed");
    if (required != 0) return false;
    return !memberAnswer(DDS_TypeCodeMember_is_key, native_, "is_optional() failed");
}

bool MemberImpl::is_bitset() const {
    return memberAnswer(DDS_TypeCodeMember_is_bitfield, native_, "is_bitset() failed");
}

MemberImpl &MemberImpl::name(const std::string &name) {
    set_name(name);
    return *this;
}

// The flags field is overwritten whole, so key(true) on an optional member ends its being
// optional. key(false) changes only a member that is a key now, and so leaves an optional one
// optional.
MemberImpl &MemberImpl::key(bool key) {
    if (key) {
        native_.flags = DDS_TYPECODE_MEMBER_KEY;
    } else if (is_key()) {
        native_.flags = DDS_TYPECODE_MEMBER_REQUIRED;
    }
    return *this;
}

// Mirrors key(): optional(true) replaces a key flag, while optional(false) on a key member leaves
// it a key, because is_optional() is false for it.
MemberImpl &MemberImpl::optional(bool optional) {
    if (optional) {
        native_.flags = DDS_TYPECODE_MEMBER_OPTIONAL;
    } else if (is_optional()) {
        native_.flags = DDS_TYPECODE_MEMBER_REQUIRED;
    }
    return *this;
}

MemberImpl &MemberImpl::id(uint32_t id) {
    set_id_impl(id);
    return *this;
}

MemberImpl &MemberImpl::pointer(bool pointer) {
    set_pointer_impl(pointer);
    return *this;
}

bool MemberImpl::operator==(const MemberImpl &other) const {
    return sameName(native_, other.native_) && is_key() == other.is_key() && has_id() == other.has_id() &&
           get_id() == other.get_id() && is_optional() == other.is_optional() && is_pointer() == other.is_pointer() &&
           is_bitset() == other.is_bitset() && sameType(*this, other);
}

// Marks a union member as the default one. UnionTypeImpl::add_member_impl looks for this value
// among the labels and sets the type's default index from it.
const int32_t UnionMember::DEFAULT_LABEL = 0x40000001;

UnionMember::UnionMember(const std::string &name, const DynamicTypeImpl &type)
    : AbstractAggregationMember(name, type) {}

UnionMember::UnionMember(const std::string &name, const DynamicTypeImpl &type, int32_t label)
    : UnionMember(name, type, std::vector<int32_t>{label}) {}

UnionMember::UnionMember(const std::string &name, const DynamicTypeImpl &type, const std::vector<int32_t> &labels)
    : AbstractAggregationMember(name, type) {
    // The parameter hides the method of the same name, hence the explicit this.
    this->labels(labels);
}

UnionMember &UnionMember::label(int32_t label) { return labels(std::vector<int32_t>{label}); }

UnionMember &UnionMember::labels(const std::vector<int32_t> &labels) {
    if (!ZUVCdrTypeCodeMember_set_labels(&native_, static_cast<uint32_t>(labels.size()),
                                         const_cast<int32_t *>(labels.data()), ZUV_TRUE)) {
        throw std::bad_alloc();
    }
    return *this;
}

// Reads the two places a record keeps labels: fewer than two sit in the label field, more in the
// labels array. Labels {7} come back from label, {7, 8} from the array.
std::vector<int32_t> UnionMember::labels() const {
    if (native_.label_count < 2) return std::vector<int32_t>{native_.label};
    return std::vector<int32_t>(native_.labels, native_.labels + native_.label_count);
}

UnionMember &UnionMember::name(const std::string &name) {
    set_name(name);
    return *this;
}

UnionMember &UnionMember::id(uint32_t id) {
    set_id_impl(id);
    return *this;
}

UnionMember &UnionMember::pointer(bool pointer) {
    set_pointer_impl(pointer);
    return *this;
}

// Labels are compared in order, so members labelled {1, 2} and {2, 1} are not equal.
bool UnionMember::operator==(const UnionMember &other) const {
    return sameName(native_, other.native_) && has_id() == other.has_id() && get_id() == other.get_id() &&
           is_pointer() == other.is_pointer() && labels() == other.labels() && sameType(*this, other);
}

// Sets only the name and ordinal; the type stays as initialize left it, since an enumerator has
// none.
EnumMemberImpl::EnumMemberImpl(const std::string &name, int32_t ordinal) {
    native_.name = memberNameCopy(name);
    native_.ordinal = ordinal;
}

EnumMemberImpl &EnumMemberImpl::name(const std::string &name) {
    set_name(name);
    return *this;
}

EnumMemberImpl &EnumMemberImpl::ordinal(int32_t ordinal) {
    native_.ordinal = ordinal;
    return *this;
}

// Only name and ordinal count here; id, flags and type play no part for an enumerator.
bool EnumMemberImpl::operator==(const EnumMemberImpl &other) const {
    return sameName(native_, other.native_) && native_.ordinal == other.native_.ordinal;
}

}  // namespace xtypes
}  // namespace zuv::core
