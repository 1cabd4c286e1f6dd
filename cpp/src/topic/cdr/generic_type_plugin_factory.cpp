// The generic type plug-in factory: run-time types on the core heap with
// the application's sample layout attached, and the plug-ins built on them.
//
// A type that carries sample-access information is marked as not owned by
// the type-code factory, so that a type containing it refers to it instead
// of copying it (a copy would lose the layout) and never finalizes it; the
// factory finalizes it itself, after every type that may refer to it.
#include "zuv/topic/cdr/generic_type_plugin_factory.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_infrastructure_types.h"
#include "member_table_registry.hpp"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/cdr_union_labels.h"
#include "qolvcore/osapi.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv {
namespace topic {
namespace cdr {

namespace {

using zuv::core::xtypes::DynamicTypeImpl;
using TypeKind = dds::core::xtypes::TypeKind;

// The ceiling for a recorded sample size, equal to the largest signed 32-bit value (2147483647).
// Larger sizes are clamped to it, not rejected.
constexpr uint32_t kLargestSampleSize = 0x7fffffffu;
const char *const kHeapLabel = "GenericTypePluginFactory";

// The plug-in records of arrays built with accessors: zeroed, one per
// overload, so that the arrays count as having a plug-in.
ZUVXCdrTypePlugin g_arrayPluginOneDimension{};
ZUVXCdrTypePlugin g_arrayPluginDimensions{};

// The process-wide factories and the lock under which they are made.
struct Singletons {
    // Guards both pointers below. It covers making and deleting the factories, not the use of a
    // reference already handed out.
    std::mutex mutex;
    GenericTypePluginFactory *withAccessors = nullptr;
    GenericTypePluginFactory *withoutAccessors = nullptr;
};

// A function-local static is built on first use, and the language makes that thread-safe, so
// callers in static initializers of other files find the mutex ready.
Singletons &singletons() {
    static Singletons s;
    return s;
}

// The slot is a pointer to member, so one function serves both factories. The null test and the
// creation happen under the same lock, so two threads making the first call together get the same
// object. If the constructor throws, the slot stays null and the next call tries again.
GenericTypePluginFactory &singleton(GenericTypePluginFactory *Singletons::*slot, bool withAccessors) {
    Singletons &s = singletons();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.*slot == nullptr) s.*slot = new GenericTypePluginFactory(withAccessors);
    return *(s.*slot);
}

// Tells whether the record hanging from a type was allocated for that type alone. Sequences answer
// false because they point at the shared DDS_g_sai_seq, which must not be freed; arrays answer
// false because they are given a plug-in record and no access record of their own.
bool ownsAccessRecord(const DynamicTypeImpl &type) {
    const int32_t kind = type.kind().underlying();
    return (kind & TypeKind::AGGREGATION_TYPE) != 0 || kind == TypeKind::ENUMERATION_TYPE ||
           kind == TypeKind::ALIAS_TYPE;
}

// Frees the member table and then the record holding the pointer to it. A type without a record is
// left as it is, and the field is cleared at the end so that a second call does nothing.
void releaseAccessRecord(DDS_TypeCode &tc) noexcept {
    ZUVXCdrSampleAccessInfo *info = tc.sample_access_info;
    if (info == nullptr) return;
    // The registry is keyed by the record's address, so the entry goes before the memory does;
    // otherwise a later allocation at the same address could be taken for a registered record.
    detail::forget_member_table(info);
    ZUVOsapiHeap_freeMemoryInternal(const_cast<ZUVXCdrMemberAccessInfo *>(info->memberAccessInfos), 0, kHeapLabel,
                                    ZUV_OSAPI_HEAP_KIND_ARRAY, -1);
    ZUVOsapiHeap_freeMemoryInternal(info, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
    tc.sample_access_info = nullptr;
}

// Finalizes a type the factory made and frees its memory.
void destroyType(DynamicTypeImpl *type) noexcept {
    // The block is freed through the base pointer, so every type made here must have its
    // DynamicTypeImpl part at the very start of the object.
    DDS_TypeCode &tc = type->native();
    if (ownsAccessRecord(*type)) releaseAccessRecord(tc);
    // The mark set at creation tells the type-code code to leave this type alone. It has to be
    // lifted before the destructor runs, or the type would not be finalized at all.
    tc.is_copyable = 1;
    type->~DynamicTypeImpl();
    ZUVOsapiHeap_freeMemoryInternal(type, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
}

// A type under construction: destroyed unless handed to the factory.
template <typename Type>
class PendingType {
public:
    // Allocates raw heap memory and lets the callable construct the object in it with placement
    // new. The object must come from this heap because destroyType returns it there; plain delete
    // would not match.
    template <typename Build>
    explicit PendingType(Build &&build) {
        void *memory = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(Type), -1, 0, 0, kHeapLabel,
                                                   ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DynamicTypeImpl")) {
            throw std::bad_alloc();
        }
        try {
            type_ = build(memory);
        } catch (...) {
            // The constructor failed, so no object exists: the raw memory is freed without running
            // a destructor. The destructor of PendingType does not run either, since its own
            // constructor did not finish.
            ZUVOsapiHeap_freeMemoryInternal(memory, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
            throw;
        }
    }
    PendingType(const PendingType &) = delete;
    PendingType &operator=(const PendingType &) = delete;
    ~PendingType() {
        if (type_ != nullptr) destroyType(type_);
    }
    Type &operator*() const { return *type_; }
    // Hands over the pointer and leaves null behind, so the destructor then has nothing to
    // destroy. Dereferencing the holder after this call is not allowed.
    Type *release() { return std::exchange(type_, nullptr); }

private:
    Type *type_ = nullptr;
};

// A member record that refers to the caller's name and type without
// owning them: the type adds a copy of it (sharing a type whose record the
// factory owns).
DDS_TypeCodeMember lentMember(const std::string &name, const DynamicTypeImpl &type, int id, bool pointer) {
    DDS_TypeCodeMember m;
    DDS_TypeCodeFactory_initialize_memberI(&m);
    m.name = const_cast<char *>(name.c_str());
    m.type = const_cast<DDS_TypeCode *>(&type.native());
    // Any negative id means that none was chosen: -1 becomes ZUV_CDR_MEMBER_ID_INVALID, while 0
    // and 5 are kept as they are.
    m.id = id < 0 ? ZUV_CDR_MEMBER_ID_INVALID : id;
    m.is_pointer = pointer ? 1 : 0;
    return m;
}

}  // namespace

// ---- the sample-access record ------------------------------------------------------

void set_sample_access_info(DynamicTypeImpl &type, uint32_t sample_size, const std::vector<uint32_t> &offsets) {
    ZUVXCdrSampleAccessInfo *info = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&info), sizeof(ZUVXCdrSampleAccessInfo), -1, 0,
                                               0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "ZUVXCdrSampleAccessInfo")) {
        throw std::bad_alloc();
    }
    ZUVXCdrMemberAccessInfo *table = nullptr;
    // At least one entry is allocated, so the table pointer is valid even for a type without
    // offsets. Three offsets give three entries; an empty vector gives one zeroed entry.
    const size_t entries = std::max<size_t>(offsets.size(), 1);
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&table),
                                               entries * sizeof(ZUVXCdrMemberAccessInfo), -1, 0, 0, kHeapLabel,
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "ZUVXCdrMemberAccessInfo")) {
        ZUVOsapiHeap_freeMemoryInternal(info, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
        throw std::bad_alloc();
    }
    *info = ZUVXCdrSampleAccessInfo{};
    // Heap memory arrives uninitialized, so every entry is reset before the offsets are filled in.
    // Entry i takes offsets[i]: {0, 8, 16} puts 16 in entry 2.
    for (size_t i = 0; i < entries; ++i) table[i] = ZUVXCdrMemberAccessInfo{};
    for (size_t i = 0; i < offsets.size(); ++i) table[i].bindingMemberValueOffset = offsets[i];
    info->languageBinding = ZUV_XCDR_LANGUAGE_C;
    // A size of 0x80000000 is stored as 0x7fffffff; a size of 24 is stored unchanged.
    info->sampleSize = std::min(sample_size, kLargestSampleSize);
    info->memberAccessInfos = table;
    try {
        // Registers the real number of offsets, not the number of entries: an empty vector is
        // remembered as 0 although one entry exists.
        detail::remember_member_table(info, offsets.size());
    } catch (...) {
        ZUVOsapiHeap_freeMemoryInternal(table, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_ARRAY, -1);
        ZUVOsapiHeap_freeMemoryInternal(info, 0, kHeapLabel, ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
        throw;
    }
    size_t previous = 0;
    // Only a record found in the registry is released, as it came from this function. Any other
    // record is simply replaced, since its memory may belong to someone else. The length itself is
    // not used.
    if (detail::member_table_length(type.native().sample_access_info, &previous)) {
        releaseAccessRecord(type.native());
    }
    type.native().sample_access_info = info;
}

// Guards the operations that need a type without a plug-in: adding a member and creating a
// plug-in. Members must therefore be added before a plug-in is attached. Arrays made with
// accessors already carry a plug-in record, so they are refused as well.
void check_no_associated_plugin(const DynamicTypeImpl &type) {
    if (type.native().type_plugin != nullptr) {
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_PRECONDITION_NOT_MET,
                                                "This type already has an associated type plugin");
    }
}

// ---- singletons --------------------------------------------------------------------------

GenericTypePluginFactory &GenericTypePluginFactory::instance() { return singleton(&Singletons::withAccessors, true); }

// Same process-wide lifetime as instance(), but its types get no layout, and create_type_plugin
// throws on it.
GenericTypePluginFactory &GenericTypePluginFactory::no_accessor_instance() {
    return singleton(&Singletons::withoutAccessors, false);
}

// Every reference to a factory, and every type and plug-in obtained from one, is invalid after
// this call. The slots are set to null, so a later instance() call makes a fresh factory.
void GenericTypePluginFactory::delete_instance() {
    Singletons &s = singletons();
    std::lock_guard<std::mutex> lock(s.mutex);
    delete std::exchange(s.withAccessors, nullptr);
    delete std::exchange(s.withoutAccessors, nullptr);
}

GenericTypePluginFactory::GenericTypePluginFactory(bool with_accessors) : with_accessors_(with_accessors) {}

GenericTypePluginFactory::~GenericTypePluginFactory() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A destructor must not let an exception escape, so the whole cleanup runs inside this
    // wrapper.
    zuv::core::detail::call_without_throwing("unexpected exception in factory destruction", [&] {
        // Plug-ins go first because they were built on the types destroyed below.
        for (TypePlugin *plugin : plugins_) delete plugin;
        plugins_.clear();
        // Later types may refer to earlier ones: the last made goes first.
        for (auto it = types_.rbegin(); it != types_.rend(); ++it) destroyType(*it);
        types_.clear();
    });
}

// ---- types ----------------------------------------------------------------------------------

void GenericTypePluginFactory::attach_accessors(DynamicTypeImpl &type, uint32_t sample_size,
                                                const std::vector<uint32_t> &offsets) {
    // Without accessors the type keeps its copyable state, so a containing type may copy it: there
    // is no layout to lose.
    if (!with_accessors_) return;
    set_sample_access_info(type, sample_size, offsets);
    // Set only once the record is in place, so a failed attachment does not leave the type marked.
    type.native().is_copyable = 0;
}

zuv::core::xtypes::StructTypeImpl &GenericTypePluginFactory::create_struct(
    const std::string &name, dds::core::xtypes::ExtensibilityKind extensibility, uint32_t sample_size,
    const std::vector<uint32_t> &offsets) {
    using zuv::core::xtypes::StructTypeImpl;
    // The order used by all create functions: construct, configure, attach, register, release.
    // Until release() the holder destroys the type on any exception.
    PendingType<StructTypeImpl> type([&](void *memory) { return new (memory) StructTypeImpl(name); });
    (*type).extensibility_kind(extensibility);
    attach_accessors(*type, sample_size, offsets);
    // Registering can throw while the list grows, so it comes before release(): if it fails, the
    // holder still owns the type and the list does not contain it. After it, release() cannot
    // throw, so there is one owner.
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::StructTypeImpl &GenericTypePluginFactory::create_struct(
    const std::string &name, const zuv::core::xtypes::StructTypeImpl &parent,
    dds::core::xtypes::ExtensibilityKind extensibility, uint32_t sample_size, const std::vector<uint32_t> &offsets) {
    using zuv::core::xtypes::StructTypeImpl;
    // The parent must outlive the new type. A parent from this same factory does, because types
    // are destroyed in reverse order of creation.
    PendingType<StructTypeImpl> type([&](void *memory) { return new (memory) StructTypeImpl(name, parent); });
    (*type).extensibility_kind(extensibility);
    attach_accessors(*type, sample_size, offsets);
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::UnionTypeImpl &GenericTypePluginFactory::create_union(
    const std::string &name, const DynamicTypeImpl &discriminator_type,
    dds::core::xtypes::ExtensibilityKind extensibility, uint32_t sample_size, const std::vector<uint32_t> &offsets) {
    using zuv::core::xtypes::UnionTypeImpl;
    PendingType<UnionTypeImpl> type([&](void *memory) { return new (memory) UnionTypeImpl(name, discriminator_type); });
    (*type).extensibility_kind(extensibility);
    // The offsets are given here, before any member exists; members follow through add_member.
    attach_accessors(*type, sample_size, offsets);
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::EnumTypeImpl &GenericTypePluginFactory::create_enum(
    const std::string &name, dds::core::xtypes::ExtensibilityKind extensibility,
    const std::vector<zuv::core::xtypes::EnumMemberImpl> &members) {
    using zuv::core::xtypes::EnumTypeImpl;
    PendingType<EnumTypeImpl> type([&](void *memory) { return new (memory) EnumTypeImpl(name); });
    for (const auto &member : members) (*type).add_member(member);
    (*type).extensibility_kind(extensibility);
    // An enumeration sample is one 32-bit integer, so the size is 4 and the single entry has
    // offset 0.
    attach_accessors(*type, sizeof(int32_t), {0});
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::AliasTypeImpl &GenericTypePluginFactory::create_alias(const std::string &name,
                                                                         const DynamicTypeImpl &related_type,
                                                                         uint32_t sample_size) {
    using zuv::core::xtypes::AliasTypeImpl;
    PendingType<AliasTypeImpl> type(
        [&](void *memory) { return new (memory) AliasTypeImpl(name, related_type, false); });
    // An alias has no members of its own: its one entry at offset 0 stands for the whole value.
    attach_accessors(*type, sample_size, {0});
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::SequenceTypeImpl &GenericTypePluginFactory::create_sequence(const DynamicTypeImpl &element_type,
                                                                               uint32_t bound) {
    using zuv::core::xtypes::SequenceTypeImpl;
    PendingType<SequenceTypeImpl> type(
        [&](void *memory) { return new (memory) SequenceTypeImpl(element_type, bound); });
    // Sequences share one constant record, whatever their element type or bound, so nothing is
    // allocated and destroyType leaves the record alone.
    if (with_accessors_) {
        (*type).native().sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
        (*type).native().is_copyable = 0;
    }
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::ArrayTypeImpl &GenericTypePluginFactory::create_array(const DynamicTypeImpl &element_type,
                                                                         uint32_t dimension) {
    using zuv::core::xtypes::ArrayTypeImpl;
    PendingType<ArrayTypeImpl> type([&](void *memory) { return new (memory) ArrayTypeImpl(element_type, dimension); });
    // The array gets a plug-in record instead of an access record. Marking it not copyable makes
    // containing types refer to it.
    if (with_accessors_) {
        (*type).native().type_plugin = &g_arrayPluginOneDimension;
        (*type).native().is_copyable = 0;
    }
    add_type(&*type);
    return *type.release();
}

zuv::core::xtypes::ArrayTypeImpl &GenericTypePluginFactory::create_array(const DynamicTypeImpl &element_type,
                                                                         const std::vector<uint32_t> &dimensions) {
    using zuv::core::xtypes::ArrayTypeImpl;
    // Vectors with different element types do not convert to each other, so the sizes are copied
    // into a vector of exactly unsigned int. Dimensions {2, 3} stay in that order.
    const std::vector<unsigned int> sizes(dimensions.begin(), dimensions.end());
    PendingType<ArrayTypeImpl> type([&](void *memory) { return new (memory) ArrayTypeImpl(element_type, sizes); });
    if (with_accessors_) {
        (*type).native().type_plugin = &g_arrayPluginDimensions;
        (*type).native().is_copyable = 0;
    }
    add_type(&*type);
    return *type.release();
}

// ---- members ----------------------------------------------------------------------------------

void GenericTypePluginFactory::add_member(zuv::core::xtypes::StructTypeImpl &type, const std::string &name,
                                          const DynamicTypeImpl &member_type, int id, bool key, bool optional,
                                          bool pointer) {
    check_no_associated_plugin(type);
    DDS_TypeCodeMember record = lentMember(name, member_type, id, pointer);
    // The record is viewed in place as a member (it owns nothing to release).
    auto &member = reinterpret_cast<zuv::core::xtypes::MemberImpl &>(record);
    // The setters write through the cast straight into the local record, so MemberImpl must have
    // the same memory layout as DDS_TypeCodeMember. Both flags must be set before the record is
    // passed to add_member below.
    member.key(key);
    member.optional(optional);
    type.add_member(member);
}

void GenericTypePluginFactory::add_member(zuv::core::xtypes::UnionTypeImpl &type, const std::string &name,
                                          const DynamicTypeImpl &member_type, const std::vector<int> &labels, int id,
                                          bool pointer) {
    check_no_associated_plugin(type);
    DDS_TypeCodeMember record = lentMember(name, member_type, id, pointer);
    // A modifiable copy of the labels. It lives until the function returns, so it is still there
    // while add_member_impl reads the record.
    std::vector<int32_t> lent(labels.begin(), labels.end());
    if (!ZUVCdrTypeCodeMember_set_labels(&record, uint32_t(lent.size()), lent.data(), 0)) {
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_ERROR, "Failed to set union labels");
    }
    type.add_member_impl(reinterpret_cast<zuv::core::xtypes::UnionMember &>(record), false);
}

// ---- plug-ins ------------------------------------------------------------------------------------

GenericTypePluginFactory::TypePlugin *GenericTypePluginFactory::create_type_plugin(const DynamicTypeImpl &type) {
    // Plug-ins need the sample layout, which only the factory with accessors attaches.
    if (!with_accessors_) {
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_PRECONDITION_NOT_MET,
                                                "This factory can only create DynamicTypes, not type plugins");
    }
    check_no_associated_plugin(type);
    // The unique_ptr frees the plug-in if registering it throws. Afterwards the factory owns it
    // and the caller gets a plain pointer that it must not delete; the type must live as long as
    // the plug-in.
    std::unique_ptr<TypePlugin> plugin(new TypePlugin(type));
    add_plugin(plugin.get());
    return plugin.release();
}

// The position in this list is the order of creation, which the destructor relies on. For a
// struct, a sequence of it, and a second struct holding that sequence, destruction runs from the
// second struct back to the first.
void GenericTypePluginFactory::add_type(DynamicTypeImpl *type) {
    std::lock_guard<std::mutex> lock(mutex_);
    types_.push_back(type);
}

// The lock covers the list alone, so threads may create plug-ins at the same time; it does not
// protect the types they are built on.
void GenericTypePluginFactory::add_plugin(TypePlugin *plugin) {
    std::lock_guard<std::mutex> lock(mutex_);
    plugins_.push_back(plugin);
}

}  // namespace cdr
}  // namespace topic
}  // namespace zuv
