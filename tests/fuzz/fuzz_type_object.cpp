// The type-object reader, then what a peer's type goes through: its copy,
// its conversion to a type code, the type code's printing, comparison and
// queries, the interpreter's programs and samples of the type.
//
// Input: one serialized type object (its block length says where it
// ends), then serialized samples of that type, each preceded by its
// 16-bit little-endian length (see sample_checks.h).
#include <string>
#include <vector>

#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "dds_c/dds_c_typecode_print.h"
#include "dds_c/dds_c_typecode_support.h"
#include "qolvcore/cdr_typeobject.h"
#include "sample_checks.h"

namespace {

std::vector<uint8_t> serialized(const ZUVCdrTypeObject *to) {
    std::vector<uint8_t> out(ZUVCdrTypeObject_getSerializedSize(to));
    uint32_t n = 0;
    QOLV_FUZZ_CHECK(ZUVCdrTypeObject_serialize(to, out.data(), uint32_t(out.size()), &n) && n == out.size());
    return out;
}

void typeCodeQueries(DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodePrintFormatProperty format = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    format.print_complete_type = 1;
    DDS_UnsignedLong size = 0;
    DDS_TypeCode_to_string_w_format(tc, nullptr, &size, &format, &ex);
    if (ex == DDS_EXCEPTION_CODE_OK && size > 0 && size < (1u << 24)) {
        std::string text(size, '\0');
        DDS_TypeCode_to_string_w_format(tc, text.data(), &size, &format, &ex);
        QOLV_FUZZ_CHECK(ex == DDS_EXCEPTION_CODE_OK);
    }
    DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
    QOLV_FUZZ_CHECK(clone != nullptr);
    QOLV_FUZZ_CHECK(DDS_TypeCode_equal(tc, clone, &ex));
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), clone, &ex);
    DDS_TypeCode_is_unbounded(tc, DDS_BOOLEAN_FALSE, &ex);
    DDS_TypeCode_has_optional_members(tc, &ex);
    DDS_TypeCode_is_member_extensibility_consistent(tc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ZUVCdrTypeObjectFactory *factory = (qolvfuzz::quietLogs(), ZUVCdrTypeObjectFactory_new(nullptr));
    ZUVCdrTypeObject *to = ZUVCdrTypeObjectFactory_deserializeTypeObject(factory, data, uint32_t(size));
    if (to == nullptr) return 0;

    // What was read is the writer's form: it writes back as it came, its
    // copy equals it, and so does the object made again from its type code.
    std::vector<uint8_t> bytes = serialized(to);
    QOLV_FUZZ_CHECK(bytes.size() <= size && std::memcmp(bytes.data(), data, bytes.size()) == 0);
    ZUVCdrTypeObject *copy = ZUVCdrTypeObjectFactory_copyTypeObject(factory, to);
    QOLV_FUZZ_CHECK(copy != nullptr && ZUVCdrTypeObject_equals(copy, to));
    ZUVCdrTypeCode *tc = ZUVCdrTypeObject_convertToTypeCode(to, nullptr);
    QOLV_FUZZ_CHECK(tc != nullptr);
    ZUVCdrTypeObject *again = ZUVCdrTypeObject_createFromTypeCode(nullptr, tc);
    QOLV_FUZZ_CHECK(again != nullptr && ZUVCdrTypeObject_equals(again, to));
    QOLV_FUZZ_CHECK(serialized(again) == bytes);
    (void)ZUVCdrTypeObject_is_assignable(to, copy, nullptr);

    typeCodeQueries(tc);

    qolvfuzz::Reader reader;
    if (reader.init(tc)) {
        reader.sizes();
        qolvfuzz::checkSamples(reader, qolvfuzz::chunks(data + bytes.size(), size - bytes.size()));
    }

    (void)ZUVCdrTypeObject_delete(again);
    ZUVCdrTypeCodeStream_delete(tc);
    (void)ZUVCdrTypeObjectFactory_deleteTypeObject(factory, copy);
    (void)ZUVCdrTypeObjectFactory_deleteTypeObject(factory, to);
    return 0;
}
