// A recursive-descent JSON parser (RFC 8259) building a tree of nodes.
//
// The tree is compact, since a large array is a node per element and
// fresh memory is what such a parse costs most: a first quick pass counts
// the children of every array and object, so each container's children
// are made in one block of exactly that many nodes; texts (strings
// decoded, numbers as written, member names) live in the tree's own room
// of the input's size, each written at its place in the input (a decoded
// text is never longer than its escaped form) and terminated by a zero.  Numbers
// keep only their text: their values are read from it when asked.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qolvcore/json.h"

namespace {
struct Tree;
}  // namespace

struct ZUVJSONNode {
    const char *text = nullptr;  // a string (decoded) or number (as written); in the tree's copy
    union {
        const char *name;  // a member's name (in the tree's copy), else null
        Tree *tree;        // the root's: what the whole tree owns
    };
    ZUVJSONNode *children = nullptr;  // of an array or object, `count` of them
    uint32_t count = 0;               // children, or the string's length in octets
    uint8_t kind = ZUV_JSON_NODE_NULL;
    uint8_t boolean = 0;
    uint8_t root = 0;
    ZUVJSONNode() : name(nullptr) {}
};

namespace {

struct Tree {
    ZUVJSONNode root;
    std::unique_ptr<char[]> copy;
    std::vector<std::unique_ptr<ZUVJSONNode[]>> blocks;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first pass: the number of children of each array and object, in the
// order their opening brackets appear.  Strings are stepped over (a
// bracket or comma inside one counts for nothing); nothing is checked
// here: the second pass refuses what is malformed.
std::vector<uint32_t> countChildren(const char *p, const char *end) {
    std::vector<uint32_t> counts;
    std::vector<std::pair<uint32_t, bool>> open;  // container, has a child
    for (; p < end; ++p) {
        const char c = *p;
        if (isSpace(c)) continue;
        if (!open.empty()) open.back().second = open.back().second || (c != ']' && c != '}' && c != ',');
        if (c == '"') {
            for (++p; p < end && *p != '"'; ++p) {
                if (*p == '\\') ++p;
            }
        } else if (c == '[' || c == '{') {
            open.emplace_back(uint32_t(counts.size()), false);
            counts.push_back(0);
        } else if (c == ']' || c == '}') {
            if (open.empty()) break;
            if (open.back().second) ++counts[open.back().first];
            open.pop_back();
        } else if (c == ',' && !open.empty()) {
            ++counts[open.back().first];
        }
    }
    return counts;
}

class Parser {
public:
    Parser(const char *text, size_t length, Tree *tree)
        : start_(text), p_(text), end_(text + length), tree_(tree), counts_(countChildren(text, text + length)) {}

    bool document() {
        if (!value(&tree_->root, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    // The byte at p_ + i, or 0 past the end (0 is never valid JSON there).
    char at(size_t i = 0) const { return static_cast<size_t>(end_ - p_) > i ? p_[i] : '\0'; }

    // The place in the tree's copy of the input byte at p.
    char *copyOf(const char *p) const { return tree_->copy.get() + (p - start_); }

    void skipSpace() {
        while (isSpace(at())) ++p_;
    }

    bool literal(const char *word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end_ - p_) < n || std::strncmp(p_, word, n) != 0) {
            return false;
        }
        p_ += n;
        return true;
    }

    // Fills node with the value at p_.
    bool value(ZUVJSONNode *node, int depth) {
        if (depth >= ZUV_JSON_MAX_DEPTH) {
            return false;
        }
        skipSpace();
        switch (at()) {
            case '{': return container(node, depth, ZUV_JSON_NODE_OBJECT, '}');
            case '[': return container(node, depth, ZUV_JSON_NODE_ARRAY, ']');
            case '"': node->kind = ZUV_JSON_NODE_STRING; return string(&node->text, &node->count);
            case 't':
                node->kind = ZUV_JSON_NODE_BOOLEAN;
                node->boolean = 1;
                return literal("true");
            case 'f': node->kind = ZUV_JSON_NODE_BOOLEAN; return literal("false");
            case 'n': node->kind = ZUV_JSON_NODE_NULL; return literal("null");
            default: return number(node);
        }
    }

    // The children's block, of the size the first pass counted.
    bool makeChildren(ZUVJSONNode *node) {
        if (next_ >= counts_.size()) return false;
        node->count = counts_[next_++];
        if (node->count == 0) return true;
        tree_->blocks.push_back(std::make_unique<ZUVJSONNode[]>(node->count));
        node->children = tree_->blocks.back().get();
        return true;
    }

    // One member of an object: its name, a colon and its value.
    bool member(ZUVJSONNode *child, int depth) {
        skipSpace();
        uint32_t length = 0;
        if (at() != '"' || !string(&child->name, &length)) {
            return false;
        }
        skipSpace();
        if (at() != ':') {
            return false;
        }
        ++p_;
        return value(child, depth + 1);
    }

    bool container(ZUVJSONNode *node, int depth, ZUVJSONNodeKind kind, char close) {
        node->kind = uint8_t(kind);
        ++p_;
        if (!makeChildren(node)) return false;
        skipSpace();
        if (at() == close) {
            ++p_;
            return node->count == 0;
        }
        for (uint32_t i = 0;; ++i) {
            if (i >= node->count) return false;
            ZUVJSONNode *child = &node->children[i];
            if (!(kind == ZUV_JSON_NODE_OBJECT ? member(child, depth) : value(child, depth + 1))) {
                return false;
            }
            skipSpace();
            if (at() == ',') {
                ++p_;
                continue;
            }
            if (at() == close) {
                ++p_;
                return i + 1 == node->count;
            }
            return false;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(uint32_t *out) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(at(static_cast<size_t>(i)));
            if (d < 0) {
                return false;
            }
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        p_ += 4;
        *out = v;
        return true;
    }

    static char *appendUtf8(char *out, uint32_t cp) {
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }

    // A string at p_, decoded over its own place in the copy (from its
    // opening quote on) and terminated there.
    bool string(const char **text, uint32_t *length) {
        char *const begin = copyOf(p_);
        char *out = begin;
        ++p_;  // opening quote
        while (true) {
            const unsigned char c = static_cast<unsigned char>(at());
            if (p_ == end_ || c < 0x20) {
                return false;
            }
            ++p_;
            if (c == '"') {
                *out = '\0';
                *text = begin;
                *length = uint32_t(out - begin);
                return true;
            }
            if (c != '\\') {
                *out++ = static_cast<char>(c);
                continue;
            }
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': *out++ = '"'; break;
                case '\\': *out++ = '\\'; break;
                case '/': *out++ = '/'; break;
                case 'b': *out++ = '\b'; break;
                case 'f': *out++ = '\f'; break;
                case 'n': *out++ = '\n'; break;
                case 'r': *out++ = '\r'; break;
                case 't': *out++ = '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(&cp)) {
                        return false;
                    }
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low = 0;
                        if (at(0) != '\\' || at(1) != 'u') {
                            return false;
                        }
                        p_ += 2;
                        if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
                            return false;
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    out = appendUtf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    bool number(ZUVJSONNode *node) {
        const char *start = p_;
        if (at() == '-') {
            ++p_;
        }
        if (at() == '0') {
            ++p_;
        } else if (at() >= '1' && at() <= '9') {
            while (at() >= '0' && at() <= '9') ++p_;
        } else {
            return false;
        }
        bool integral = true;
        if (at() == '.') {
            integral = false;
            ++p_;
            if (!(at() >= '0' && at() <= '9')) return false;
            while (at() >= '0' && at() <= '9') ++p_;
        }
        if (at() == 'e' || at() == 'E') {
            integral = false;
            ++p_;
            if (at() == '+' || at() == '-') ++p_;
            if (!(at() >= '0' && at() <= '9')) return false;
            while (at() >= '0' && at() <= '9') ++p_;
        }
        // The copy's byte after the number (a delimiter, or the end) ends
        // its text: the parse reads the input, never the copy.
        char *text = copyOf(start);
        std::memcpy(text, start, size_t(p_ - start));
        text[p_ - start] = '\0';
        node->text = text;
        node->kind = ZUV_JSON_NODE_REAL;
        if (integral) {
            errno = 0;
            char *end = nullptr;
            (void)std::strtoll(text, &end, 10);
            if (errno == 0 && end != nullptr && *end == '\0') node->kind = ZUV_JSON_NODE_INTEGER;
        }
        return true;
    }

    const char *start_;
    const char *p_;
    const char *end_;
    Tree *tree_;
    std::vector<uint32_t> counts_;
    size_t next_ = 0;
};

}  // namespace

extern "C" {

ZUVJSONNode *ZUVJSONParser_parse_ex(const char *text, size_t length) {
    if (text == nullptr) {
        return nullptr;
    }
    try {
        auto tree = std::make_unique<Tree>();
        tree->copy = std::make_unique_for_overwrite<char[]>(length + 1);
        tree->root.root = 1;
        Parser parser(text, length, tree.get());
        if (!parser.document()) return nullptr;
        tree->root.tree = tree.get();
        return &tree.release()->root;
    } catch (...) {
        return nullptr;
    }
}

void ZUVJSONNode_delete(ZUVJSONNode *self) {
    if (self != nullptr && self->root) delete self->tree;
}

ZUVJSONNodeKind ZUVJSONNode_getKind(const ZUVJSONNode *self) {
    return self != nullptr ? static_cast<ZUVJSONNodeKind>(self->kind) : ZUV_JSON_NODE_NULL;
}

const char *ZUVJSONNode_getName(const ZUVJSONNode *self) {
    return self != nullptr && !self->root ? self->name : nullptr;
}

int32_t ZUVJSONNode_getChildCount(const ZUVJSONNode *self) {
    bool container = self != nullptr && (self->kind == ZUV_JSON_NODE_ARRAY || self->kind == ZUV_JSON_NODE_OBJECT);
    return container ? static_cast<int32_t>(self->count) : 0;
}

const ZUVJSONNode *ZUVJSONNode_getChild(const ZUVJSONNode *self, int32_t index) {
    if (index < 0 || index >= ZUVJSONNode_getChildCount(self)) {
        return nullptr;
    }
    return &self->children[index];
}

const ZUVJSONNode *ZUVJSONNode_getMember(const ZUVJSONNode *self, const char *name) {
    if (self == nullptr || name == nullptr || self->kind != ZUV_JSON_NODE_OBJECT) {
        return nullptr;
    }
    for (uint32_t i = 0; i < self->count; ++i) {
        if (std::strcmp(self->children[i].name, name) == 0) {
            return &self->children[i];
        }
    }
    return nullptr;
}

int ZUVJSONNode_getInteger(const ZUVJSONNode *self, int64_t *value) {
    if (self == nullptr || value == nullptr || self->kind != ZUV_JSON_NODE_INTEGER) {
        return 0;
    }
    *value = std::strtoll(self->text, nullptr, 10);
    return 1;
}

int ZUVJSONNode_getReal(const ZUVJSONNode *self, double *value) {
    if (self == nullptr || value == nullptr) {
        return 0;
    }
    if (self->kind == ZUV_JSON_NODE_INTEGER) {
        *value = static_cast<double>(std::strtoll(self->text, nullptr, 10));
        return 1;
    }
    if (self->kind != ZUV_JSON_NODE_REAL) {
        return 0;
    }
    *value = std::strtod(self->text, nullptr);
    return 1;
}

int ZUVJSONNode_getBoolean(const ZUVJSONNode *self, int *value) {
    if (self == nullptr || value == nullptr || self->kind != ZUV_JSON_NODE_BOOLEAN) {
        return 0;
    }
    *value = self->boolean ? 1 : 0;
    return 1;
}

const char *ZUVJSONNode_getNumberText(const ZUVJSONNode *self) {
    bool number = self != nullptr && (self->kind == ZUV_JSON_NODE_INTEGER || self->kind == ZUV_JSON_NODE_REAL);
    return number ? self->text : nullptr;
}

const char *ZUVJSONNode_getString(const ZUVJSONNode *self) {
    return self != nullptr && self->kind == ZUV_JSON_NODE_STRING ? self->text : nullptr;
}

size_t ZUVJSONNode_getStringLength(const ZUVJSONNode *self) {
    return self != nullptr && self->kind == ZUV_JSON_NODE_STRING ? self->count : 0;
}

}  // extern "C"
