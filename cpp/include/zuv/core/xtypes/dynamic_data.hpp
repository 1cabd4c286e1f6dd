// Samples of run-time types: a DynamicData value is one C DynamicData
// handle (a single pointer to the engine's sample), so the samples a
// reader lends can be viewed as these values in place.  Members are read
// and written by name (or member path) or by id; C results become
// exceptions.
#ifndef ZUV_CORE_XTYPES_DYNAMIC_DATA_HPP
#define ZUV_CORE_XTYPES_DYNAMIC_DATA_HPP

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/basic_string.hpp"
#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "dds_c/dds_c_print_format.h"
#include "zuv/core/memory.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"

namespace zuv {
namespace core {

// A 128-bit float as the C library stores it.
struct LongDouble {
    unsigned char bytes[16];
};

// Nothing for OK; InvalidArgumentError "<text>: member doesn't exist" for a
// member without a value; otherwise the exception of the return code.
void check_dynamic_data_return_code(DDS_ReturnCode_t code, const char *text);

struct DynamicDataNativeAdapter {
    static void copy(DDS_DynamicData &to, const DDS_DynamicData &from);
};

struct DynamicDataPropertyNativeAdapter {
    static const DDS_DynamicDataProperty_t &default_value() { return DDS_DYNAMIC_DATA_PROPERTY_DEFAULT; }
};

struct DynamicDataTypeSerializationPropertyNativeAdapter {
    static const DDS_DynamicDataTypeSerializationProperty_t &default_value() {
        return DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT.serialization;
    }
};

namespace xtypes {

// How a sample's memory is sized.
class DynamicDataProperty {
public:
    static const DynamicDataProperty DEFAULT;

    DynamicDataProperty() : native_(DynamicDataPropertyNativeAdapter::default_value()) {}
    DynamicDataProperty(int32_t initial_size, int32_t max_size, int32_t max_size_increment)
        : native_(DynamicDataPropertyNativeAdapter::default_value()) {
        native_.buffer_initial_size = initial_size;
        native_.buffer_max_size = max_size;
        native_.buffer_max_size_increment = max_size_increment;
    }
    explicit DynamicDataProperty(const DDS_DynamicDataProperty_t &native) : native_(native) {}

    int32_t buffer_initial_size() const { return native_.buffer_initial_size; }
    int32_t buffer_max_size() const { return native_.buffer_max_size; }
    int32_t buffer_max_size_increment() const { return native_.buffer_max_size_increment; }
    DynamicDataProperty &buffer_initial_size(int32_t v) {
        native_.buffer_initial_size = v;
        return *this;
    }
    DynamicDataProperty &buffer_max_size(int32_t v) {
        native_.buffer_max_size = v;
        return *this;
    }
    DynamicDataProperty &buffer_max_size_increment(int32_t v) {
        native_.buffer_max_size_increment = v;
        return *this;
    }
    const DDS_DynamicDataProperty_t &native() const { return native_; }

private:
    DDS_DynamicDataProperty_t native_;
};

// How the samples of a type support are serialized.
class DynamicDataTypeSerializationProperty {
public:
    static const DynamicDataTypeSerializationProperty DEFAULT;

    DynamicDataTypeSerializationProperty()
        : native_(DynamicDataTypeSerializationPropertyNativeAdapter::default_value()) {}
    explicit DynamicDataTypeSerializationProperty(const DDS_DynamicDataTypeSerializationProperty_t &native)
        : native_(native) {}

    uint32_t max_size_serialized() const { return native_.max_size_serialized; }
    uint32_t cdr_buffer_size() const { return native_.cdr_buffer_size; }
    bool trim_to_size() const { return native_.trim_to_size != 0; }
    bool keep_cdr_format() const { return native_.keep_cdr_format != 0; }
    DynamicDataTypeSerializationProperty &max_size_serialized(uint32_t v) {
        native_.max_size_serialized = v;
        return *this;
    }
    DynamicDataTypeSerializationProperty &cdr_buffer_size(uint32_t v) {
        native_.cdr_buffer_size = v;
        return *this;
    }
    DynamicDataTypeSerializationProperty &trim_to_size(bool v) {
        native_.trim_to_size = v ? 1 : 0;
        return *this;
    }
    DynamicDataTypeSerializationProperty &keep_cdr_format(bool v) {
        native_.keep_cdr_format = v ? 1 : 0;
        return *this;
    }
    const DDS_DynamicDataTypeSerializationProperty_t &native() const { return native_; }

private:
    DDS_DynamicDataTypeSerializationProperty_t native_;
};

class DynamicDataMemberInfo;

// What the engine knows about one member; the name is the engine's own and
// is valid until the sample changes.
class DynamicDataMemberInfoView {
public:
    DynamicDataMemberInfoView() : native_() {}
    explicit DynamicDataMemberInfoView(const DDS_DynamicDataMemberInfo &native) : native_(native) {}

    uint32_t member_index() const { return static_cast<uint32_t>(native_.member_id); }
    const char *member_name() const { return native_.member_name != nullptr ? native_.member_name : ""; }
    dds::core::xtypes::TypeKind member_kind() const;
    dds::core::xtypes::TypeKind element_kind() const;
    uint32_t representation_count() const { return native_.representation_count; }
    uint32_t element_count() const { return native_.element_count; }
    bool member_exists() const { return native_.member_exists == 1; }
    DynamicDataMemberInfo clone() const;

    const DDS_DynamicDataMemberInfo &native() const { return native_; }
    DDS_DynamicDataMemberInfo &native() { return native_; }

protected:
    DDS_DynamicDataMemberInfo native_;
};

// The same information owning a copy of the name.
class DynamicDataMemberInfo : public DynamicDataMemberInfoView {
public:
    DynamicDataMemberInfo() = default;
    explicit DynamicDataMemberInfo(const DDS_DynamicDataMemberInfo &native);
    DynamicDataMemberInfo(const DynamicDataMemberInfo &other);
    DynamicDataMemberInfo &operator=(const DynamicDataMemberInfo &other);
    ~DynamicDataMemberInfo();

    bool operator==(const DynamicDataMemberInfo &other) const;
    bool operator!=(const DynamicDataMemberInfo &other) const { return !(*this == other); }
};

struct DynamicDataMemberInfoNativeAdapter {
    using native_type = DDS_DynamicDataMemberInfo;
    static void initialize(DDS_DynamicDataMemberInfo &info);
    static void finalize(DDS_DynamicDataMemberInfo &info);
    static void copy(DDS_DynamicDataMemberInfo &to, const DDS_DynamicDataMemberInfo &from);
    static bool equals(const DDS_DynamicDataMemberInfo &a, const DDS_DynamicDataMemberInfo &b);
};

// A summary of a sample.
class DynamicDataInfo {
public:
    DynamicDataInfo() : native_() {}
    explicit DynamicDataInfo(const DDS_DynamicDataInfo &native) : native_(native) {}

    int32_t member_count() const { return static_cast<int32_t>(native_.member_count); }
    int32_t stored_size() const { return static_cast<int32_t>(native_.stored_size); }
    int32_t encapsulation_kind() const { return native_.encapsulation_kind; }
    bool is_optimized_storage() const { return native_.is_optimized_storage == 1; }
    const DDS_DynamicDataInfo &native() const { return native_; }

private:
    DDS_DynamicDataInfo native_;
};

namespace detail {

// Tag of the constructor that takes a handle over whatever its state.
struct force_move_t {};

}  // namespace detail

class LoanedDynamicData;

// A string in core-heap memory.
using OsapiString = dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char> >;

class DynamicDataImpl {
public:
    using native_type = DDS_DynamicData;

    // A sample without a type.
    DynamicDataImpl();
    explicit DynamicDataImpl(const DynamicTypeImpl &type);
    DynamicDataImpl(const DynamicTypeImpl &type, const DynamicDataProperty &property);
    DynamicDataImpl(const DynamicDataImpl &other);
    // A sample bound to a member (or lending one) is copied, not taken.
    DynamicDataImpl(DynamicDataImpl &&other);
    DynamicDataImpl(detail::force_move_t, DynamicDataImpl &other) noexcept;
    DynamicDataImpl &operator=(const DynamicDataImpl &other);
    DynamicDataImpl &operator=(DynamicDataImpl &&other);
    ~DynamicDataImpl();

    void initialize(const DynamicTypeImpl &type);

    const DynamicTypeImpl &type() const;
    dds::core::xtypes::TypeKind type_kind() const;
    uint32_t member_count() const;
    DynamicDataInfo info() const;

    bool operator==(const DynamicDataImpl &other) const;
    bool operator!=(const DynamicDataImpl &other) const { return !(*this == other); }

    // One value of a primitive, string or complex member.
    template <typename T>
    void value(const std::string &name, const T &v);
    template <typename T>
    void value(uint32_t id, const T &v);
    template <typename T>
    T value(const std::string &name) const;
    template <typename T>
    T value(uint32_t id) const;
    void value(const std::string &name, const char *text);
    void value(uint32_t id, const char *text);

    // The elements of an array or sequence member.
    template <typename T>
    void set_values(const std::string &name, const std::vector<T> &values);
    template <typename T>
    void set_values(uint32_t id, const std::vector<T> &values);
    template <typename T>
    void get_values(const std::string &name, std::vector<T> &values) const;
    template <typename T>
    void get_values(uint32_t id, std::vector<T> &values) const;
    template <typename T>
    std::vector<T> get_values(const std::string &name) const {
        std::vector<T> values;
        get_values(name, values);
        return values;
    }
    template <typename T>
    std::vector<T> get_values(uint32_t id) const {
        std::vector<T> values;
        get_values(id, values);
        return values;
    }

    DynamicDataMemberInfo member_info(const std::string &name) const;
    DynamicDataMemberInfo member_info(uint32_t id) const;
    DynamicDataMemberInfoView member_info_view(const std::string &name) const;
    DynamicDataMemberInfoView member_info_view(uint32_t id) const;
    uint32_t member_index(const std::string &name) const;
    bool member_exists(const std::string &name) const;
    bool member_exists(uint32_t id) const;
    bool member_exists_in_type(const std::string &name) const;
    bool member_exists_in_type(uint32_t id) const;
    bool is_member_key(const std::string &name) const;
    bool is_member_key(uint32_t id) const;
    DynamicTypeImpl member_type(const std::string &name) const;
    DynamicTypeImpl member_type(uint32_t id) const;

    int32_t discriminator_value() const;
    int32_t get_discriminator() const { return discriminator_value(); }
    void set_discriminator(int32_t value);

    void clear_all_members();
    void clear_optional_member(const std::string &name);
    void clear_optional_member(uint32_t id);
    void clear_member(const std::string &name);
    void clear_member(uint32_t id);

    bool is_cdr() const;
    // The serialized sample the value holds (owned by the value) and its
    // size; Error "...Failed to get CDR buffer" when it holds none.
    std::pair<char *, uint32_t> get_cdr_buffer() const;
    void set_cdr_buffer(char *buffer, uint32_t size);
    void compact();
    void set_buffer(uint8_t *storage, int32_t size);
    uint32_t estimated_max_buffer_size() const;
    void ensure_buffer_size();

    // A view of a nested member, writing through to this sample.
    LoanedDynamicData loan_value(const std::string &name);
    LoanedDynamicData loan_value(uint32_t id);
    // Returns loan's member first, then lends this sample's member in it.
    LoanedDynamicData &loan_value(LoanedDynamicData &loan, const std::string &name);
    LoanedDynamicData &loan_value(LoanedDynamicData &loan, uint32_t id);

    const DDS_DynamicData &native() const { return native_; }
    DDS_DynamicData &native() { return native_; }

private:
    DDS_DynamicData native_;
};

#define ZUV_XTYPES_DECLARE_VALUE(T)                                      \
    template <>                                                          \
    void DynamicDataImpl::value<T>(const std::string &name, const T &v); \
    template <>                                                          \
    void DynamicDataImpl::value<T>(uint32_t id, const T &v);             \
    template <>                                                          \
    T DynamicDataImpl::value<T>(const std::string &name) const;          \
    template <>                                                          \
    T DynamicDataImpl::value<T>(uint32_t id) const

ZUV_XTYPES_DECLARE_VALUE(char);
ZUV_XTYPES_DECLARE_VALUE(signed char);
ZUV_XTYPES_DECLARE_VALUE(unsigned char);
ZUV_XTYPES_DECLARE_VALUE(short);
ZUV_XTYPES_DECLARE_VALUE(unsigned short);
ZUV_XTYPES_DECLARE_VALUE(int);
ZUV_XTYPES_DECLARE_VALUE(unsigned int);
ZUV_XTYPES_DECLARE_VALUE(long);
ZUV_XTYPES_DECLARE_VALUE(unsigned long);
ZUV_XTYPES_DECLARE_VALUE(long long);
ZUV_XTYPES_DECLARE_VALUE(unsigned long long);
ZUV_XTYPES_DECLARE_VALUE(float);
ZUV_XTYPES_DECLARE_VALUE(double);
ZUV_XTYPES_DECLARE_VALUE(bool);
ZUV_XTYPES_DECLARE_VALUE(LongDouble);
ZUV_XTYPES_DECLARE_VALUE(std::string);
ZUV_XTYPES_DECLARE_VALUE(OsapiString);
ZUV_XTYPES_DECLARE_VALUE(DynamicDataImpl);
#undef ZUV_XTYPES_DECLARE_VALUE

inline void DynamicDataImpl::value(const std::string &name, const char *text) {
    value<std::string>(name, std::string(text));
}
inline void DynamicDataImpl::value(uint32_t id, const char *text) { value<std::string>(id, std::string(text)); }

#define ZUV_XTYPES_DECLARE_VALUES(T)                                                            \
    template <>                                                                                 \
    void DynamicDataImpl::set_values<T>(const std::string &name, const std::vector<T> &values); \
    template <>                                                                                 \
    void DynamicDataImpl::set_values<T>(uint32_t id, const std::vector<T> &values);             \
    template <>                                                                                 \
    void DynamicDataImpl::get_values<T>(const std::string &name, std::vector<T> &values) const; \
    template <>                                                                                 \
    void DynamicDataImpl::get_values<T>(uint32_t id, std::vector<T> & values) const

ZUV_XTYPES_DECLARE_VALUES(char);
ZUV_XTYPES_DECLARE_VALUES(signed char);
ZUV_XTYPES_DECLARE_VALUES(unsigned char);
ZUV_XTYPES_DECLARE_VALUES(short);
ZUV_XTYPES_DECLARE_VALUES(unsigned short);
ZUV_XTYPES_DECLARE_VALUES(int);
ZUV_XTYPES_DECLARE_VALUES(unsigned int);
ZUV_XTYPES_DECLARE_VALUES(long);
ZUV_XTYPES_DECLARE_VALUES(unsigned long);
ZUV_XTYPES_DECLARE_VALUES(long long);
ZUV_XTYPES_DECLARE_VALUES(unsigned long long);
ZUV_XTYPES_DECLARE_VALUES(float);
ZUV_XTYPES_DECLARE_VALUES(double);
#undef ZUV_XTYPES_DECLARE_VALUES

// A member of a DynamicData lent as a DynamicData of its own.  The loan
// ends with return_loan() or the destructor; when the lending sample is
// destroyed first, the loan ends then and a later return does nothing.
class LoanedDynamicData {
public:
    LoanedDynamicData(DynamicDataImpl *parent, const std::string &name);
    LoanedDynamicData(DynamicDataImpl *parent, uint32_t id);
    LoanedDynamicData(LoanedDynamicData &&other) noexcept;
    LoanedDynamicData &operator=(LoanedDynamicData &&other) noexcept;
    LoanedDynamicData(const LoanedDynamicData &) = delete;
    LoanedDynamicData &operator=(const LoanedDynamicData &) = delete;
    ~LoanedDynamicData();

    DynamicDataImpl &get() { return member_; }
    const DynamicDataImpl &get() const { return member_; }
    bool is_loaned() const { return loaned_; }
    void return_loan();
    void swap(LoanedDynamicData &other) noexcept;

private:
    LoanedDynamicData();
    void bind(DynamicDataImpl *parent, const char *name, uint32_t id);

    DynamicDataImpl member_;
    DDS_DynamicData2 *parent_;
    bool loaned_;
};

namespace detail {

// Ends the loans the engine sample has out (and theirs) before it goes.
void release_loans_of(DDS_DynamicData &handle) noexcept;

}  // namespace detail

// The sample serialized in the representation (an encapsulation header
// first); from_cdr_buffer reads such a buffer back.
void to_cdr_buffer(std::vector<char> &buffer, const DynamicDataImpl &sample, int16_t representation = -1);
void from_cdr_buffer(DynamicDataImpl &sample, const std::vector<char> &buffer);

std::ostream &operator<<(std::ostream &out, const DynamicDataImpl &sample);

}  // namespace xtypes
}  // namespace core

namespace topic {

// How a sample is printed: plain text, XML or JSON, and layout switches.
class PrintFormatProperty {
public:
    PrintFormatProperty() : native_(DDS_PrintFormatProperty DDS_PRINT_FORMAT_PROPERTY_DEFAULT) {}
    explicit PrintFormatProperty(const DDS_PrintFormatProperty &native) : native_(native) {}

    DDS_PrintFormatKind kind() const { return native_.kind; }
    PrintFormatProperty &kind(DDS_PrintFormatKind kind) {
        native_.kind = kind;
        return *this;
    }
    bool pretty_print() const { return native_.indent_and_newlines != 0; }
    PrintFormatProperty &pretty_print(bool v) {
        native_.indent_and_newlines = v ? 1 : 0;
        return *this;
    }
    bool enum_as_int() const { return native_.enumerators_as_numbers != 0; }
    PrintFormatProperty &enum_as_int(bool v) {
        native_.enumerators_as_numbers = v ? 1 : 0;
        return *this;
    }
    bool include_root_elements() const { return native_.print_top_level_element != 0; }
    PrintFormatProperty &include_root_elements(bool v) {
        native_.print_top_level_element = v ? 1 : 0;
        return *this;
    }
    const DDS_PrintFormatProperty &native() const { return native_; }

private:
    DDS_PrintFormatProperty native_;
};

}  // namespace topic

namespace core {
namespace xtypes {

std::ostream &to_string(std::ostream &out, const DynamicDataImpl &sample,
                        const zuv::topic::PrintFormatProperty &format = zuv::topic::PrintFormatProperty());
std::string to_string(const DynamicDataImpl &sample,
                      const zuv::topic::PrintFormatProperty &format = zuv::topic::PrintFormatProperty());

}  // namespace xtypes
}  // namespace core
}  // namespace zuv

#endif
