// The DynamicData value: its handle's life cycle (a handle bound to a
// member is copied rather than taken), member information, clearing,
// buffers and the CDR conversions.
#include "zuv/core/xtypes/dynamic_data.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_string.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv::core {

// Stricter than the checks used for topics: NO_DATA is an error here, reported as an
// InvalidArgumentError. A lookup of an unknown member therefore reads "member_info() failed:
// member doesn't exist". Since the other calls in this file share the check, NO_DATA from them
// gets the same wording.
void check_dynamic_data_return_code(DDS_ReturnCode_t code, const char *text) {
    if (code == DDS_RETCODE_OK) return;
    if (code == DDS_RETCODE_NO_DATA) {
        throw dds::core::InvalidArgumentError(std::string(text) + ": member doesn't exist");
    }
    detail::throw_return_code_ex(code, text);
}

// Copies values into a handle that must already be initialized. The target comes first, as in the
// C call.
void DynamicDataNativeAdapter::copy(DDS_DynamicData &to, const DDS_DynamicData &from) {
    check_dynamic_data_return_code(DDS_DynamicData_copy(&to, &from), "Failed to copy DynamicData object");
}

namespace xtypes {

// These defaults are set up during static initialization and are used by the constructors below. A
// DynamicData object with static storage in another source file might be constructed before them,
// so avoid such objects.
const DynamicDataProperty DynamicDataProperty::DEFAULT =
    DynamicDataProperty(DynamicDataPropertyNativeAdapter::default_value());
const DynamicDataTypeSerializationProperty DynamicDataTypeSerializationProperty::DEFAULT =
    DynamicDataTypeSerializationProperty(DynamicDataTypeSerializationPropertyNativeAdapter::default_value());

namespace {

// Where a member is: by name (id 0) or by id (no name).
struct MemberKey {
    // Borrowed from the caller's string, not copied. A key must not outlive that string, which
    // holds here because keys are built and used within a single call.
    const char *name;
    DDS_DynamicDataMemberId id;
};

MemberKey byName(const std::string &name) { return MemberKey{name.c_str(), 0}; }
// An id of 0 would give a key with neither name nor id, since 0 is also what byName uses for "no
// id".
MemberKey byId(uint32_t id) { return MemberKey{nullptr, static_cast<DDS_DynamicDataMemberId>(id)}; }

// Brings a raw handle to a usable state or throws. The pointer is cleared first because the struct
// may hold garbage. A null type takes the plain initialize call, which is the path of the default
// constructor. On failure the handle is finalized here, because an object whose constructor throws
// never runs its destructor.
void initializeHandle(DDS_DynamicData &handle, const DDS_TypeCode *type, const DynamicDataProperty &property) {
    handle._impl = nullptr;
    const DDS_Boolean ok = type == nullptr ? DDS_DynamicData_initialize(&handle, nullptr, &property.native())
                                           : DDS_DynamicData_initialize_ex(&handle, type, &property.native());
    if (!ok) {
        DDS_DynamicData_finalize(&handle);
        zuv::core::detail::throw_create_entity_ex("Failed to initialize DynamicData object");
    }
}

// Ends the loans out of the handle, then deletes its engine sample.
void finalizeHandle(DDS_DynamicData &handle) noexcept {
    // A null pointer marks a handle whose sample was moved away, so there is nothing left to end.
    if (handle._impl == nullptr) return;
    // Has to happen before the finalize, while the sample behind the loans still exists. As the
    // function is noexcept, an exception escaping from here would end the program.
    if (DDS_DynamicData_is_bound(&handle)) detail::release_loans_of(handle);
    DDS_DynamicData_finalize(&handle);
}

// A new handle over the source's type holding a copy of its values.
void copyConstruct(DDS_DynamicData &handle, const DDS_DynamicData &source) {
    // Only type and values carry over. The new handle gets the default property, even if the
    // source was built with another one.
    initializeHandle(handle, DDS_DynamicData_get_type(&source), DynamicDataProperty::DEFAULT);
    try {
        DynamicDataNativeAdapter::copy(handle, source);
    } catch (...) {
        // The owning object isn't fully constructed yet, so its destructor won't clean up. Without
        // this line a failed copy would leak the new sample.
        finalizeHandle(handle);
        throw;
    }
}

// The result holds the name pointer exactly as C returned it, and nothing here frees it. Wrap it
// in a view to borrow the name or in a DynamicDataMemberInfo to duplicate it; never pass it to the
// adapter's finalize.
DDS_DynamicDataMemberInfo memberInfoOf(const DDS_DynamicData &handle, MemberKey key) {
    DDS_DynamicDataMemberInfo info;
    DynamicDataMemberInfoNativeAdapter::initialize(info);
    check_dynamic_data_return_code(DDS_DynamicData_get_member_info(&handle, &info, key.name, key.id),
                                   "member_info() failed");
    return info;
}

bool isMemberKey(const DDS_DynamicData &handle, MemberKey key) {
    DDS_Boolean is_key = 0;
    check_dynamic_data_return_code(DDS_DynamicData_is_member_key(&handle, &is_key, key.name, key.id),
                                   "is_member_key() failed");
    return is_key == 1;
}

// Returns a copy of the member's type, unlike type(), which returns a reference to the type C
// holds. An OK code with a null type is still treated as a failure.
DynamicTypeImpl memberTypeOf(const DDS_DynamicData &handle, MemberKey key) {
    const DDS_TypeCode *type = nullptr;
    check_dynamic_data_return_code(DDS_DynamicData_get_member_type(&handle, &type, key.name, key.id),
                                   "member_type() failed");
    if (type == nullptr) zuv::core::detail::throw_get_entity_ex("member_type() failed");
    return DynamicTypeImpl::from_native(*type);
}

}  // namespace

// ------------------------------------------------------ member information

dds::core::xtypes::TypeKind DynamicDataMemberInfoView::member_kind() const {
    return detail::get_type_kind_from_native(native_.member_kind);
}

dds::core::xtypes::TypeKind DynamicDataMemberInfoView::element_kind() const {
    return detail::get_type_kind_from_native(native_.element_kind);
}

// Turns a view, which borrows its member name, into an object with its own copy that can be kept.
DynamicDataMemberInfo DynamicDataMemberInfoView::clone() const { return DynamicDataMemberInfo(native_); }

// Relies on native_ having been zeroed by the base, since copy() finalizes its target, and that
// frees whatever name pointer is in there.
DynamicDataMemberInfo::DynamicDataMemberInfo(const DDS_DynamicDataMemberInfo &native) {
    DynamicDataMemberInfoNativeAdapter::copy(native_, native);
}

// The base is default constructed rather than copied on purpose: copying it would place the other
// object's name pointer in native_, and copy() would then free a string that other still owns.
DynamicDataMemberInfo::DynamicDataMemberInfo(const DynamicDataMemberInfo &other) : DynamicDataMemberInfoView() {
    DynamicDataMemberInfoNativeAdapter::copy(native_, other.native_);
}

DynamicDataMemberInfo &DynamicDataMemberInfo::operator=(const DynamicDataMemberInfo &other) {
    if (this != &other) DynamicDataMemberInfoNativeAdapter::copy(native_, other.native_);
    return *this;
}

DynamicDataMemberInfo::~DynamicDataMemberInfo() { DynamicDataMemberInfoNativeAdapter::finalize(native_); }

bool DynamicDataMemberInfo::operator==(const DynamicDataMemberInfo &other) const {
    return DynamicDataMemberInfoNativeAdapter::equals(native_, other.native_);
}

// An all-zero struct is the valid empty state. Garbage in member_name would be handed to
// DDS_String_free by a later copy or finalize.
void DynamicDataMemberInfoNativeAdapter::initialize(DDS_DynamicDataMemberInfo &info) {
    std::memset(static_cast<void *>(&info), 0, sizeof(info));
}

// Only for infos that own their name, meaning those filled through copy(). Resetting the pointer
// keeps a later finalize or copy from freeing the same string twice.
void DynamicDataMemberInfoNativeAdapter::finalize(DDS_DynamicDataMemberInfo &info) {
    DDS_String_free(const_cast<char *>(info.member_name));
    info.member_name = nullptr;
}

// Deep copy in a fixed order: the name is duplicated first, so running out of memory throws while
// the target is still untouched. Only then is the old name released and the struct overwritten.
// The target must have been initialized before, and a null name stays null.
void DynamicDataMemberInfoNativeAdapter::copy(DDS_DynamicDataMemberInfo &to, const DDS_DynamicDataMemberInfo &from) {
    char *name = nullptr;
    if (from.member_name != nullptr) {
        name = DDS_String_dup(from.member_name);
        if (name == nullptr) zuv::core::detail::throw_create_entity_ex("DynamicDataMemberInfo::member_name");
    }
    finalize(to);
    to = from;
    // The struct assignment above also copied the source's pointer. Without this line both infos
    // would free the same string.
    to.member_name = name;
}

// Compares the plain fields first, then the names by content. If at least one name is null, the
// infos are equal only when both are: null against null is true, null against "x" is false.
bool DynamicDataMemberInfoNativeAdapter::equals(const DDS_DynamicDataMemberInfo &a,
                                                const DDS_DynamicDataMemberInfo &b) {
    if (a.member_id != b.member_id || a.member_exists != b.member_exists || a.member_kind != b.member_kind ||
        a.representation_count != b.representation_count || a.element_count != b.element_count ||
        a.element_kind != b.element_kind) {
        return false;
    }
    if (a.member_name == nullptr || b.member_name == nullptr) return a.member_name == b.member_name;
    return std::strcmp(a.member_name, b.member_name) == 0;
}

// -------------------------------------------------------------- life cycle

DynamicDataImpl::DynamicDataImpl() { initializeHandle(native_, nullptr, DynamicDataProperty::DEFAULT); }

DynamicDataImpl::DynamicDataImpl(const DynamicTypeImpl &type) {
    initializeHandle(native_, &type.native(), DynamicDataProperty::DEFAULT);
}

DynamicDataImpl::DynamicDataImpl(const DynamicTypeImpl &type, const DynamicDataProperty &property) {
    initializeHandle(native_, &type.native(), property);
}

DynamicDataImpl::DynamicDataImpl(const DynamicDataImpl &other) { copyConstruct(native_, other.native_); }

// A handle bound to a member can't give its sample away, so it is copied and the source stays
// intact. Because that copy can throw, the constructor isn't noexcept, and a std::vector that
// grows will copy its elements instead of moving them. In the unbound case the source is left with
// a null pointer, which its destructor skips.
DynamicDataImpl::DynamicDataImpl(DynamicDataImpl &&other) {
    if (DDS_DynamicData_is_bound(&other.native_)) {
        copyConstruct(native_, other.native_);
        return;
    }
    native_._impl = std::exchange(other.native_._impl, nullptr);
}

// Takes the sample without asking whether the handle is bound, so unlike the normal move it can't
// fail. The caller must be certain that taking it is right, as the source is left empty in every
// case.
DynamicDataImpl::DynamicDataImpl(detail::force_move_t, DynamicDataImpl &other) noexcept {
    native_._impl = std::exchange(other.native_._impl, nullptr);
}

// Copies into the existing sample, so the handle itself stays the same and a bound handle remains
// bound to its member.
DynamicDataImpl &DynamicDataImpl::operator=(const DynamicDataImpl &other) {
    if (this != &other) DynamicDataNativeAdapter::copy(native_, other.native_);
    return *this;
}

// Falls back to a value copy when either side is bound: a bound target must write into its member
// rather than be pointed at another sample, and a bound source must keep its own.
DynamicDataImpl &DynamicDataImpl::operator=(DynamicDataImpl &&other) {
    // Needed for more than speed: on self-assignment the swap below would keep the same sample and
    // then finalize it through old.
    if (this == &other) return *this;
    if (DDS_DynamicData_is_bound(&native_) || DDS_DynamicData_is_bound(&other.native_)) {
        DynamicDataNativeAdapter::copy(native_, other.native_);
        return *this;
    }
    // The old sample is set aside and deleted only after the new one is in place, so native_ never
    // refers to a deleted sample.
    DDS_DynamicData old = native_;
    native_._impl = std::exchange(other.native_._impl, nullptr);
    finalizeHandle(old);
    return *this;
}

DynamicDataImpl::~DynamicDataImpl() { finalizeHandle(native_); }

void DynamicDataImpl::initialize(const DynamicTypeImpl &type) {
    if (!DDS_DynamicData_initialize_ex(&native_, &type.native(), &DynamicDataProperty::DEFAULT.native())) {
        zuv::core::detail::throw_create_entity_ex("Failed to initialize DynamicData object");
    }
}

// The reference points to the type held on the C side, so take a copy to keep it longer than the
// sample. A sample from the default constructor may have no type yet, which throws.
const DynamicTypeImpl &DynamicDataImpl::type() const {
    const DDS_TypeCode *type = DDS_DynamicData_get_type(&native_);
    if (type == nullptr) throw dds::core::PreconditionNotMetError("DynamicData has no type");
    return DynamicTypeImpl::from_native(*type);
}

dds::core::xtypes::TypeKind DynamicDataImpl::type_kind() const {
    return detail::get_type_kind_from_native(DDS_DynamicData_get_type_kind(&native_));
}

uint32_t DynamicDataImpl::member_count() const { return DDS_DynamicData_get_member_count(&native_); }

// Zeroed first because the result of the C call isn't checked; fields it doesn't fill read as 0
// instead of garbage.
DynamicDataInfo DynamicDataImpl::info() const {
    DDS_DynamicDataInfo info;
    std::memset(static_cast<void *>(&info), 0, sizeof(info));
    DDS_DynamicData_get_info(&native_, &info);
    return DynamicDataInfo(info);
}

bool DynamicDataImpl::operator==(const DynamicDataImpl &other) const {
    return DDS_DynamicData_equal(&native_, &other.native_) == 1;
}

// ------------------------------------------------------------------ members

DynamicDataMemberInfo DynamicDataImpl::member_info(const std::string &name) const {
    return DynamicDataMemberInfo(memberInfoOf(native_, byName(name)));
}
DynamicDataMemberInfo DynamicDataImpl::member_info(uint32_t id) const {
    return DynamicDataMemberInfo(memberInfoOf(native_, byId(id)));
}
// Cheaper than member_info because the name isn't duplicated. It still belongs to C, so call
// clone() on the view to keep the information beyond the use of this sample.
DynamicDataMemberInfoView DynamicDataImpl::member_info_view(const std::string &name) const {
    return DynamicDataMemberInfoView(memberInfoOf(native_, byName(name)));
}
DynamicDataMemberInfoView DynamicDataImpl::member_info_view(uint32_t id) const {
    return DynamicDataMemberInfoView(memberInfoOf(native_, byId(id)));
}
// Returns the member id, not a position counted from the start. A name that C answers with NO_DATA
// throws instead of giving a special value.
uint32_t DynamicDataImpl::member_index(const std::string &name) const {
    return static_cast<uint32_t>(memberInfoOf(native_, byName(name)).member_id);
}
// Asks about this sample, while member_exists_in_type asks about its type. An optional member that
// isn't set is in the type but doesn't exist in the sample. These four tests answer false for an
// unknown member, where member_info and is_member_key throw.
bool DynamicDataImpl::member_exists(const std::string &name) const {
    return DDS_DynamicData_member_exists(&native_, name.c_str(), 0) == 1;
}
bool DynamicDataImpl::member_exists(uint32_t id) const {
    return DDS_DynamicData_member_exists(&native_, nullptr, static_cast<DDS_DynamicDataMemberId>(id)) == 1;
}
bool DynamicDataImpl::member_exists_in_type(const std::string &name) const {
    return DDS_DynamicData_member_exists_in_type(&native_, name.c_str(), 0) == 1;
}
bool DynamicDataImpl::member_exists_in_type(uint32_t id) const {
    return DDS_DynamicData_member_exists_in_type(&native_, nullptr, static_cast<DDS_DynamicDataMemberId>(id)) == 1;
}
bool DynamicDataImpl::is_member_key(const std::string &name) const { return isMemberKey(native_, byName(name)); }
bool DynamicDataImpl::is_member_key(uint32_t id) const { return isMemberKey(native_, byId(id)); }
DynamicTypeImpl DynamicDataImpl::member_type(const std::string &name) const {
    return memberTypeOf(native_, byName(name));
}
DynamicTypeImpl DynamicDataImpl::member_type(uint32_t id) const { return memberTypeOf(native_, byId(id)); }

// A NO_DATA answer from C surfaces as an InvalidArgumentError with the "member doesn't exist"
// wording, although no member was named.
int32_t DynamicDataImpl::discriminator_value() const {
    DDS_Long value = 0;
    check_dynamic_data_return_code(DDS_DynamicData_get_discriminator(&native_, &value), "get discriminator failed");
    return value;
}

void DynamicDataImpl::set_discriminator(int32_t value) {
    check_dynamic_data_return_code(DDS_DynamicData_set_discriminator(&native_, value), "set discriminator failed");
}

void DynamicDataImpl::clear_all_members() {
    check_dynamic_data_return_code(DDS_DynamicData_clear_all_members(&native_), "Failed to clear all members");
}
void DynamicDataImpl::clear_optional_member(const std::string &name) {
    check_dynamic_data_return_code(DDS_DynamicData_clear_optional_member(&native_, name.c_str(), 0),
                                   "Failed to clear optional member");
}
void DynamicDataImpl::clear_optional_member(uint32_t id) {
    check_dynamic_data_return_code(
        DDS_DynamicData_clear_optional_member(&native_, nullptr, static_cast<DDS_DynamicDataMemberId>(id)),
        "Failed to clear optional member");
}
void DynamicDataImpl::clear_member(const std::string &name) {
    check_dynamic_data_return_code(DDS_DynamicData_clear_member(&native_, name.c_str(), 0), "Failed to clear member");
}
void DynamicDataImpl::clear_member(uint32_t id) {
    check_dynamic_data_return_code(
        DDS_DynamicData_clear_member(&native_, nullptr, static_cast<DDS_DynamicDataMemberId>(id)),
        "Failed to clear member");
}

// ------------------------------------------------------------------ buffers

bool DynamicDataImpl::is_cdr() const { return DDS_DynamicData_is_cdr(&native_) == 1; }

// Hands out the pointer C returned, without copying the bytes. Use to_cdr_buffer for bytes that
// the caller owns.
std::pair<char *, uint32_t> DynamicDataImpl::get_cdr_buffer() const {
    DDS_UnsignedLong size = 0;
    char *buffer = DDS_DynamicData_get_cdr_buffer(&native_, &size);
    if (buffer == nullptr) zuv::core::detail::throw_get_entity_ex("Failed to get CDR buffer");
    return {buffer, size};
}

// The pointer goes to C as it is; no copy is made on this side. The same holds for set_buffer.
void DynamicDataImpl::set_cdr_buffer(char *buffer, uint32_t size) {
    check_dynamic_data_return_code(DDS_DynamicData_set_cdr_buffer(&native_, buffer, size), "Failed to set CDR buffer");
}

void DynamicDataImpl::compact() {
    check_dynamic_data_return_code(DDS_DynamicData_compact(&native_), "compact() failed");
}

void DynamicDataImpl::set_buffer(uint8_t *storage, int32_t size) {
    check_dynamic_data_return_code(DDS_DynamicData_set_buffer(&native_, storage, size), "set_buffer() failed");
}

uint32_t DynamicDataImpl::estimated_max_buffer_size() const {
    DDS_UnsignedLong size = 0;
    check_dynamic_data_return_code(DDS_DynamicData_get_estimated_max_buffer_size(&native_, &size),
                                   "estimated_max_buffer_size() failed");
    return size;
}

void DynamicDataImpl::ensure_buffer_size() {
    check_dynamic_data_return_code(DDS_DynamicData_ensure_buffer_size(&native_), "ensure_buffer_size() failed");
}

// Works in two passes. With a null buffer C only reports the size needed; the vector is then grown
// to it, and the second call writes the bytes. Both passes must use the same representation, or
// the measured size wouldn't fit. Earlier contents of the vector are lost, and if the second pass
// throws, the vector keeps its new size without valid data.
void to_cdr_buffer(std::vector<char> &buffer, const DynamicDataImpl &sample, int16_t representation) {
    DDS_UnsignedLong size = 0;
    check_dynamic_data_return_code(DDS_DynamicData_to_cdr_buffer_ex(&sample.native(), nullptr, &size, representation),
                                   "Failed to calculate cdr buffer size");
    buffer.resize(size);
    check_dynamic_data_return_code(
        DDS_DynamicData_to_cdr_buffer_ex(&sample.native(), buffer.data(), &size, representation),
        "Failed to copy cdr buffer");
    // The second call may lower size to what it really wrote. If 64 bytes were measured and 60
    // written, this cuts the vector to 60, so no padding from the first resize is taken for data.
    buffer.resize(size);
}

// The C call takes a 32-bit length, so the vector's size is converted first. The sample is the
// target and has to exist already; a failed conversion throws, and its values shouldn't be relied
// on afterwards.
void from_cdr_buffer(DynamicDataImpl &sample, const std::vector<char> &buffer) {
    const auto size = zuv::util::size_cast<uint32_t>(buffer.size());
    check_dynamic_data_return_code(DDS_DynamicData_from_cdr_buffer(&sample.native(), buffer.data(), size),
                                   "Failed to create DynamicData from cdr buffer");
}

}  // namespace xtypes
}  // namespace zuv::core
