// A scoped enumeration in the style of the standard mapping: the
// enumerators live in a definition struct, the value is stored as the
// underlying type and compares only with values of the same enumeration.
// The definitions give their enumerations a fixed 32-bit underlying type,
// so any value a C record holds is kept as it is.
#ifndef DDS_CORE_SAFE_ENUMERATION_HPP
#define DDS_CORE_SAFE_ENUMERATION_HPP

namespace dds {
namespace core {

template <typename def, typename inner = typename def::type>
class safe_enum : public def {
public:
    using type = typename def::type;

    safe_enum(type v) : val_(v) {}
    inner underlying() const { return val_; }

    bool operator==(const safe_enum &s) const { return val_ == s.val_; }
    bool operator!=(const safe_enum &s) const { return val_ != s.val_; }
    bool operator<(const safe_enum &s) const { return val_ < s.val_; }
    bool operator<=(const safe_enum &s) const { return val_ <= s.val_; }
    bool operator>(const safe_enum &s) const { return val_ > s.val_; }
    bool operator>=(const safe_enum &s) const { return val_ >= s.val_; }

private:
    inner val_;
};

}  // namespace core
}  // namespace dds

#endif
