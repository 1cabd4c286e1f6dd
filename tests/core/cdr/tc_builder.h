// Builds in-memory type codes for the interpreter tests.
#ifndef QOLV_TESTS_CDR_TC_BUILDER_H
#define QOLV_TESTS_CDR_TC_BUILDER_H

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_typecode.h"

namespace cdrtest {

// The defaults let a test give just a name and a type. An id of -1 asks fill for the next free
// number; labels are for union members.
struct M {
    const char *name;
    ZUVCdrTypeCode *type;
    uint8_t flags = ZUV_CDR_MEMBER_FLAG_REQUIRED;
    int32_t id = -1;
    std::vector<int32_t> labels = {};
};

// Owns everything the type codes point to. They hold raw pointers into these deques, and adding at
// the end of a deque doesn't move its elements, so a returned pointer stays valid as long as the
// Tc lives. The Tc must outlive the programs built from it and must not be copied.
class Tc {
public:
    ZUVCdrTypeCode *make(uint32_t kind) {
        tcs_.emplace_back();
        ZUVCdrTypeCode &t = tcs_.back();
        // Fields start at zero and only those that need another value are set after. The default
        // index is -1 because 0 would name the first member.
        std::memset(&t, 0, sizeof t);
        t.kind = kind;
        t.default_index = -1;
        t.is_copyable = 1;
        (void)ZUVXCdrTypeCodeAnnotations_initialize(&t.annotations);
        return &t;
    }
    ZUVCdrTypeCode *prim(uint32_t kind) { return make(kind); }
    ZUVCdrTypeCode *str(uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_STRING);
        t->length = bound;
        return t;
    }
    ZUVCdrTypeCode *wstr(uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_WSTRING);
        t->length = bound;
        return t;
    }
    ZUVCdrTypeCode *seq(ZUVCdrTypeCode *e, uint32_t bound = ZUV_XCDR_UNBOUNDED_SIZE) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_SEQUENCE);
        t->length = bound;
        t->content_type = e;
        return t;
    }
    // At least one dimension is required, since the first is read unconditionally. {2, 3} gives
    // length 2, dimension count 2 and a pointer to both numbers; {5} gives length 5 and leaves the
    // pointer null.
    ZUVCdrTypeCode *arr(ZUVCdrTypeCode *e, std::initializer_list<uint32_t> dims) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_ARRAY);
        t->content_type = e;
        // The list's own storage ends with the caller's expression, so the numbers are copied to
        // where the type code can keep pointing at them.
        dims_.emplace_back(dims);
        t->dimension_count = uint32_t(dims.size());
        t->length = *dims.begin();
        if (dims.size() > 1) t->dimensions = dims_.back().data();
        return t;
    }
    ZUVCdrTypeCode *enm(std::initializer_list<int32_t> ordinals) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_ENUM);
        mems_.emplace_back();
        for (int32_t o : ordinals) {
            // Names follow the position, e0, e1 and so on. The string is stored first because the
            // member keeps only a pointer to its characters.
            names_.push_back("e" + std::to_string(mems_.back().size()));
            ZUVCdrTypeCodeMember m = member(names_.back().c_str(), nullptr, ZUV_CDR_MEMBER_FLAG_REQUIRED, -1);
            m.ordinal = o;
            mems_.back().push_back(m);
        }
        t->member_count = uint32_t(mems_.back().size());
        // Taken after the last push_back, because a growing vector moves its members.
        t->members = mems_.back().data();
        return t;
    }
    // ext: ZUV_CDR_TYPECODE_FLAG_FINAL, _MUTABLE or 0 (appendable).
    ZUVCdrTypeCode *strct(uint32_t ext, std::vector<M> ms, ZUVCdrTypeCode *base = nullptr) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_STRUCT | ext);
        t->name = const_cast<char *>("S");
        t->content_type = base;
        fill(t, ms);
        return t;
    }
    ZUVCdrTypeCode *uni(uint32_t ext, ZUVCdrTypeCode *disc, int32_t defaultIndex, std::vector<M> ms) {
        ZUVCdrTypeCode *t = make(ZUV_CDR_TK_UNION | ext);
        t->name = const_cast<char *>("U");
        // The discriminator type goes in content_type, the field that holds the base type for a
        // struct.
        t->content_type = disc;
        t->default_index = defaultIndex;
        fill(t, ms);
        return t;
    }

private:
    std::deque<ZUVCdrTypeCode> tcs_;
    std::deque<std::vector<ZUVCdrTypeCodeMember>> mems_;
    std::deque<std::vector<uint32_t>> dims_;
    std::deque<std::vector<int32_t>> labels_;
    std::deque<std::string> names_;

    static ZUVCdrTypeCodeMember member(const char *name, ZUVCdrTypeCode *type, uint8_t flags, int32_t id) {
        ZUVCdrTypeCodeMember m;
        std::memset(&m, 0, sizeof m);
        m.name = const_cast<char *>(name);
        m.id = id;
        m.bits = -1;
        m.type = type;
        m.flags = flags;
        m.visibility = 1;
        m.representation_count = 1;
        (void)ZUVXCdrTypeCodeAnnotations_initialize(&m.annotations);
        return m;
    }

    void fill(ZUVCdrTypeCode *t, std::vector<M> &ms) {
        mems_.emplace_back();
        int32_t next = 0;
        for (M &d : ms) {
            // An explicit id restarts the count: ids given as -1, 5, -1 become 0, 5, 6.
            int32_t id = d.id >= 0 ? d.id : next;
            next = id + 1;
            ZUVCdrTypeCodeMember m = member(d.name, d.type, d.flags, id);
            labels_.push_back(d.labels);
            m.label_count = uint32_t(d.labels.size());
            // One label is stored in the member itself; several are reached through a pointer to
            // the stored copy, and label then stays 0.
            if (d.labels.size() == 1) m.label = d.labels[0];
            if (d.labels.size() > 1) m.labels = labels_.back().data();
            mems_.back().push_back(m);
        }
        t->member_count = uint32_t(mems_.back().size());
        t->members = mems_.back().data();
    }
};

}  // namespace cdrtest

#endif
