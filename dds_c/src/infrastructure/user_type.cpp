// Sample types an application describes at build time with a member table
// (dds_c/dds_c_user_type.h): the table becomes, on first use, the same
// record every generated type of the library has, and the type's
// operations run through the one implementation of the generated-type
// pattern.
#include "dds_c/dds_c_user_type.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "infrastructure/type_plugin_pattern.h"
#include "runtime/log_private.h"

// Each public operation here first turns the caller's description into a qolv::gen::TypeInfo
// through infoOf, then hands that record and its own arguments to the matching function of the
// generated-type pattern. The first use of a description checks its member table, builds a Runtime
// and stores its address in type->runtime; later calls find it there without taking the lock. A
// refused description leaves that slot null, and the operation returns its failure value after a
// message. Deleting a plug-in is the exception, as it needs no description.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPED_DATA

namespace {

// One table serves the octet sequence members of all described types; toMember stores its address,
// so it has to outlive every Runtime.
const qolv::gen::SeqOps kOctetSeqOps = QOLV_GEN_SEQ_OPS(DDS_OctetSeq, false);

// What the library keeps of one described type; lives as long as the
// process, like the records of the library's own types.
struct Runtime {
    // The three arrays are value-initialized, one entry for each member, and state receives their
    // raw addresses.
    explicit Runtime(size_t n)
        : members(n),
          anonymous(new DDS_TypeCode[n]()),
          tcMembers(new DDS_TypeCodeMember[n]()),
          access(new ZUVXCdrMemberAccessInfo[n]()),
          state(anonymous.get(), tcMembers.get(), access.get()) {}
    // Sized once in the constructor and not resized afterwards, because info.members points at its
    // storage.
    std::vector<qolv::gen::Member> members;
    std::unique_ptr<DDS_TypeCode[]> anonymous;
    std::unique_ptr<DDS_TypeCodeMember[]> tcMembers;
    std::unique_ptr<ZUVXCdrMemberAccessInfo[]> access;
    // Must stay declared after the three arrays: fields are initialized in declaration order, and
    // this one takes their addresses.
    qolv::gen::TypeState state;
    qolv::gen::TypeInfo info{};
};

// One member of the table as the pattern describes it; false when the
// table's entry cannot be one.
bool toMember(const DDS_UserType &type, const DDS_UserTypeMember &m, qolv::gen::Member *out) {
    using qolv::gen::MemberKind;
    // The member has to end within the sample. In a 12-byte type, offset 8 with size 4 ends at 12
    // and passes; offset 12 with size 4 ends at 16 and is refused.
    if (m.name == nullptr || m.offset + m.size > type.size) return false;
    *out = qolv::gen::Member{m.name, MemberKind::Long, m.offset, m.size, 0, nullptr, nullptr, m.key != 0};
    // The entry starts out as a Long, so each case changes only what differs and then checks that
    // the declared size fits the C type. On false, *out may already be partly filled, and the
    // caller must drop it.
    switch (m.kind) {
        case DDS_USER_TYPE_LONG: return m.size == sizeof(DDS_Long);
        case DDS_USER_TYPE_UNSIGNED_LONG: out->kind = MemberKind::ULong; return m.size == sizeof(DDS_UnsignedLong);
        case DDS_USER_TYPE_LONG_LONG: out->kind = MemberKind::LongLong; return m.size == sizeof(DDS_LongLong);
        // An octet array has no fixed size to compare with; its byte size doubles as the element
        // count, so 16 bytes give a count of 16, and an empty array is refused.
        case DDS_USER_TYPE_OCTET_ARRAY:
            out->kind = MemberKind::Octets;
            out->count = m.size;
            return m.size > 0;
        // The sample holds a pointer to the text, so the size to declare is that of the pointer,
        // not of the string.
        case DDS_USER_TYPE_STRING: out->kind = MemberKind::String; return m.size == sizeof(char *);
        case DDS_USER_TYPE_OCTET_SEQUENCE:
            out->kind = MemberKind::Sequence;
            out->seq = &kOctetSeqOps;
            return m.size == sizeof(DDS_OctetSeq);
    }
    // Reached only for a kind the switch does not list.
    return false;
}

// Returns null for a description that cannot be used and logs nothing itself; infoOf writes the
// message. On success the caller owns the result.
Runtime *buildRuntime(const DDS_UserType &type) {
    // The three sample callbacks are required, while native_name may be null. A type without
    // members is refused.
    if (type.type_name == nullptr || type.members == nullptr || type.member_count == 0 ||
        type.initialize_sample == nullptr || type.finalize_sample == nullptr || type.print_sample == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Runtime> r(new (std::nothrow) Runtime(type.member_count));
    if (r == nullptr) return nullptr;
    for (DDS_UnsignedLong i = 0; i < type.member_count; ++i) {
        // One bad entry refuses the whole type; the unique_ptr frees what was built so far.
        if (!toMember(type, type.members[i], &r->members[i])) return nullptr;
    }
    // info points into the same Runtime (members and state), so the object must not be copied or
    // moved after this. Without a native name, the type name stands in for it.
    r->info = qolv::gen::TypeInfo{type.type_name,
                                  type.native_name != nullptr ? type.native_name : type.type_name,
                                  type.size,
                                  qolv::gen::TypeKind::Struct,
                                  qolv::gen::Extensibility::Appendable,
                                  r->members.data(),
                                  uint32_t(type.member_count),
                                  &r->state,
                                  type.initialize_sample,
                                  type.finalize_sample,
                                  type.print_sample,
                                  nullptr};
    return r.release();
}

// The function-local static is constructed on first call, so the lock is usable even during static
// initialization elsewhere. It is shared by all types, so first builds run one at a time.
std::mutex &runtimeMutex() {
    static std::mutex m;
    return m;
}

// The type's record, built on first use; null (after a message) for a
// description the pattern cannot take.
const qolv::gen::TypeInfo *infoOf(DDS_UserType *type, const char *method) {
    if (type == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "type");
        return nullptr;
    }
    // The description must arrive with runtime null, since any other value is taken for a finished
    // record. The field is a plain pointer, hence the atomic_ref for access from several threads.
    std::atomic_ref<void *> slot(type->runtime);
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished record behind it.
    if (void *built = slot.load(std::memory_order_acquire)) return &static_cast<Runtime *>(built)->info;
    std::lock_guard<std::mutex> lock(runtimeMutex());
    // Looks again under the lock. If two threads both found null above, the second waits here,
    // then finds the first one's record instead of building another. Relaxed is enough because the
    // mutex orders the two.
    if (void *built = slot.load(std::memory_order_relaxed)) return &static_cast<Runtime *>(built)->info;
    Runtime *made = buildRuntime(*type);
    // The slot stays null, so the next call tries again and logs again.
    if (made == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "type (member table)");
        return nullptr;
    }
    // Publishes only after the record is complete; from here on it is never freed.
    slot.store(made, std::memory_order_release);
    return &made->info;
}

// Expects a parameter called type and declares info for the rest of the body. __func__ expands
// inside the public operation, so the message names that one. Void operations leave FAILURE empty,
// which yields a bare return.
#define QOLV_USER_TYPE_INFO(FAILURE)                          \
    const qolv::gen::TypeInfo *info = infoOf(type, __func__); \
    if (info == nullptr) return FAILURE

}  // namespace

extern "C" {

DDS_TypeCode *DDS_UserType_get_typecode(DDS_UserType *type) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::getTypeCode(*info);
}

ZUVXCdrSampleAccessInfo *DDS_UserType_get_sample_access_info(DDS_UserType *type) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::getSampleAccessInfo(*info);
}

ZUVXCdrTypePlugin *DDS_UserType_get_type_plugin_info(DDS_UserType *type) {
    QOLV_USER_TYPE_INFO(nullptr);
    qolv::gen::getTypeCode(*info);  // completes the plug-in record
    // Points into the type's own Runtime, so the caller must not free it.
    return &info->state->plugin;
}

DDS_Boolean DDS_UserType_initialize(DDS_UserType *type, void *sample, const DDS_TypeAllocationParams_t *params) {
    QOLV_USER_TYPE_INFO(DDS_BOOLEAN_FALSE);
    return qolv::gen::initialize(*info, sample, params) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// With no result to return, a refused description shows only in the log, and the sample is left as
// it was.
void DDS_UserType_finalize(DDS_UserType *type, void *sample, const DDS_TypeDeallocationParams_t *params) {
    QOLV_USER_TYPE_INFO();
    qolv::gen::finalize(*info, sample, params);
}

DDS_Boolean DDS_UserType_copy(DDS_UserType *type, void *dst, const void *src) {
    QOLV_USER_TYPE_INFO(DDS_BOOLEAN_FALSE);
    return qolv::gen::copy(*info, dst, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void *DDS_UserType_create_data(DDS_UserType *type, const DDS_TypeAllocationParams_t *params) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::createData(*info, params);
}

void DDS_UserType_destroy_data(DDS_UserType *type, void *sample, const DDS_TypeDeallocationParams_t *params) {
    QOLV_USER_TYPE_INFO();
    qolv::gen::destroyData(*info, sample, params);
}

void DDS_UserType_print_data(DDS_UserType *type, const void *sample, const char *desc, DDS_UnsignedLong indent) {
    QOLV_USER_TYPE_INFO();
    qolv::gen::printData(*info, sample, desc, indent);
}

// A refused description gives the same answer as an unkeyed type; only the log tells them apart.
DDS_Long DDS_UserType_get_key_kind(DDS_UserType *type) {
    QOLV_USER_TYPE_INFO(PRES_TYPEPLUGIN_NO_KEY);
    return qolv::gen::keyKind(*info);
}

DDS_UnsignedLong DDS_UserType_get_serialized_max_size(DDS_UserType *type, int which, DDS_Boolean include_encapsulation,
                                                      DDS_UnsignedShort encapsulation_id,
                                                      DDS_UnsignedLong current_alignment) {
    QOLV_USER_TYPE_INFO(0);
    // which indexes this array, so the order is part of the interface: 0 sample, 1 key, 2 key for
    // the key hash. Other values return 0, as a refused description does.
    const qolv::gen::MaxSize kinds[] = {qolv::gen::MaxSize::Sample, qolv::gen::MaxSize::Key,
                                        qolv::gen::MaxSize::KeyForKeyhash};
    if (which < 0 || which > 2) return 0;
    return qolv::gen::maxSize(*info, kinds[which], include_encapsulation, encapsulation_id, current_alignment);
}

ZUVXCdrInterpreterPrograms *DDS_UserType_get_programs(DDS_UserType *type) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::getPrograms(*info);
}

DDS_Boolean DDS_UserType_serialize_to_cdr_buffer(DDS_UserType *type, char *buffer, DDS_UnsignedLong *length,
                                                 const void *sample, DDS_Short representation) {
    QOLV_USER_TYPE_INFO(DDS_BOOLEAN_FALSE);
    return qolv::gen::serialize(*info, buffer, length, sample, representation) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_UserType_deserialize_from_cdr_buffer(DDS_UserType *type, void *sample, const char *buffer,
                                                     DDS_UnsignedLong length) {
    QOLV_USER_TYPE_INFO(DDS_BOOLEAN_FALSE);
    return qolv::gen::deserialize(*info, sample, buffer, length) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_UserType_deserialize_key(DDS_UserType *type, void *sample, ZUVCdrStream *stream,
                                         DDS_Boolean deserialize_encapsulation, DDS_Boolean deserialize_key,
                                         void *endpoint_plugin_qos) {
    QOLV_USER_TYPE_INFO(DDS_BOOLEAN_FALSE);
    return qolv::gen::deserializeKey(*info, sample, stream, deserialize_encapsulation, deserialize_key,
                                     endpoint_plugin_qos)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_UserType_data_to_string(DDS_UserType *type, const void *sample, char *text, DDS_UnsignedLong *size,
                                             const DDS_PrintFormatProperty *property) {
    QOLV_USER_TYPE_INFO(DDS_RETCODE_BAD_PARAMETER);
    return qolv::gen::dataToString(*info, sample, text, size, property);
}

PRESTypePluginParticipantData DDS_UserType_on_participant_attached(
    DDS_UserType *type, const PRESTypePluginParticipantInfo *participant_info) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::onParticipantAttached(*info, participant_info);
}

// The two callbacks come from the caller and are passed on to the pattern; a plug-in made here is
// given back through DDS_UserType_delete_plugin.
PRESTypePlugin *DDS_UserType_new_plugin(DDS_UserType *type, PRESTypePluginOnParticipantAttachedCallback attach,
                                        PRESTypePluginGetKeyKindFunction get_key_kind) {
    QOLV_USER_TYPE_INFO(nullptr);
    return qolv::gen::newPlugin(*info, attach, get_key_kind);
}

void DDS_UserType_delete_plugin(PRESTypePlugin *plugin) { qolv::gen::deletePlugin(plugin); }

}  // extern "C"
