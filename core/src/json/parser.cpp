// A recursive-descent JSON parser (RFC 8259) building a tree of nodes.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qolvcore/json.h"

struct ZUVJSONNode {
    ZUVJSONNodeKind kind = ZUV_JSON_NODE_NULL;
    std::string name;
    bool named = false;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::vector<std::unique_ptr<ZUVJSONNode>> children;
};

namespace {

class Parser {
public:
    Parser(const char *text, size_t length) : p_(text), end_(text + length) {}

    std::unique_ptr<ZUVJSONNode> document() {
        auto node = value(0);
        if (node == nullptr) {
            return nullptr;
        }
        skipSpace();
        return p_ == end_ ? std::move(node) : nullptr;
    }

private:
    // The byte at p_ + i, or 0 past the end (0 is never valid JSON there).
    char at(size_t i = 0) const { return static_cast<size_t>(end_ - p_) > i ? p_[i] : '\0'; }

    void skipSpace() {
        while (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r') {
            ++p_;
        }
    }

    bool literal(const char *word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end_ - p_) < n || std::strncmp(p_, word, n) != 0) {
            return false;
        }
        p_ += n;
        return true;
    }

    std::unique_ptr<ZUVJSONNode> value(int depth) {
        if (depth >= ZUV_JSON_MAX_DEPTH) {
            return nullptr;
        }
        skipSpace();
        auto node = std::make_unique<ZUVJSONNode>();
        switch (at()) {
            case '{': return members(node.get(), depth) ? std::move(node) : nullptr;
            case '[': return elements(node.get(), depth) ? std::move(node) : nullptr;
            case '"': node->kind = ZUV_JSON_NODE_STRING; return string(&node->text) ? std::move(node) : nullptr;
            case 't':
                node->kind = ZUV_JSON_NODE_BOOLEAN;
                node->boolean = true;
                return literal("true") ? std::move(node) : nullptr;
            case 'f': node->kind = ZUV_JSON_NODE_BOOLEAN; return literal("false") ? std::move(node) : nullptr;
            case 'n': node->kind = ZUV_JSON_NODE_NULL; return literal("null") ? std::move(node) : nullptr;
            default: return number(node.get()) ? std::move(node) : nullptr;
        }
    }

    bool members(ZUVJSONNode *node, int depth) {
        node->kind = ZUV_JSON_NODE_OBJECT;
        ++p_;
        skipSpace();
        if (at() == '}') {
            ++p_;
            return true;
        }
        while (true) {
            skipSpace();
            std::string name;
            if (at() != '"' || !string(&name)) {
                return false;
            }
            skipSpace();
            if (at() != ':') {
                return false;
            }
            ++p_;
            auto child = value(depth + 1);
            if (child == nullptr) {
                return false;
            }
            child->name = std::move(name);
            child->named = true;
            node->children.push_back(std::move(child));
            skipSpace();
            if (at() == ',') {
                ++p_;
                continue;
            }
            if (at() == '}') {
                ++p_;
                return true;
            }
            return false;
        }
    }

    bool elements(ZUVJSONNode *node, int depth) {
        node->kind = ZUV_JSON_NODE_ARRAY;
        ++p_;
        skipSpace();
        if (at() == ']') {
            ++p_;
            return true;
        }
        while (true) {
            auto child = value(depth + 1);
            if (child == nullptr) {
                return false;
            }
            node->children.push_back(std::move(child));
            skipSpace();
            if (at() == ',') {
                ++p_;
                continue;
            }
            if (at() == ']') {
                ++p_;
                return true;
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

    static void appendUtf8(std::string *out, uint32_t cp) {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool string(std::string *out) {
        ++p_;  // opening quote
        while (true) {
            const unsigned char c = static_cast<unsigned char>(at());
            if (p_ == end_ || c < 0x20) {
                return false;
            }
            ++p_;
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out->push_back(static_cast<char>(c));
                continue;
            }
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': out->push_back('"'); break;
                case '\\': out->push_back('\\'); break;
                case '/': out->push_back('/'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'n': out->push_back('\n'); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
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
                    appendUtf8(out, cp);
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
        const std::string text(start, p_);
        node->text = text;
        if (integral) {
            errno = 0;
            char *end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (errno == 0 && end != nullptr && *end == '\0') {
                node->kind = ZUV_JSON_NODE_INTEGER;
                node->integer = v;
                node->real = static_cast<double>(v);
                return true;
            }
        }
        node->kind = ZUV_JSON_NODE_REAL;
        node->real = std::strtod(text.c_str(), nullptr);
        return true;
    }

    const char *p_;
    const char *end_;
};

}  // namespace

extern "C" {

ZUVJSONNode *ZUVJSONParser_parse_ex(const char *text, size_t length) {
    if (text == nullptr) {
        return nullptr;
    }
    try {
        Parser parser(text, length);
        return parser.document().release();
    } catch (...) {
        return nullptr;
    }
}

void ZUVJSONNode_delete(ZUVJSONNode *self) { delete self; }

ZUVJSONNodeKind ZUVJSONNode_getKind(const ZUVJSONNode *self) {
    return self != nullptr ? self->kind : ZUV_JSON_NODE_NULL;
}

const char *ZUVJSONNode_getName(const ZUVJSONNode *self) {
    return self != nullptr && self->named ? self->name.c_str() : nullptr;
}

int32_t ZUVJSONNode_getChildCount(const ZUVJSONNode *self) {
    return self != nullptr ? static_cast<int32_t>(self->children.size()) : 0;
}

const ZUVJSONNode *ZUVJSONNode_getChild(const ZUVJSONNode *self, int32_t index) {
    if (self == nullptr || index < 0 || static_cast<size_t>(index) >= self->children.size()) {
        return nullptr;
    }
    return self->children[static_cast<size_t>(index)].get();
}

const ZUVJSONNode *ZUVJSONNode_getMember(const ZUVJSONNode *self, const char *name) {
    if (self == nullptr || name == nullptr || self->kind != ZUV_JSON_NODE_OBJECT) {
        return nullptr;
    }
    for (const auto &child : self->children) {
        if (child->name == name) {
            return child.get();
        }
    }
    return nullptr;
}

int ZUVJSONNode_getInteger(const ZUVJSONNode *self, int64_t *value) {
    if (self == nullptr || value == nullptr || self->kind != ZUV_JSON_NODE_INTEGER) {
        return 0;
    }
    *value = self->integer;
    return 1;
}

int ZUVJSONNode_getReal(const ZUVJSONNode *self, double *value) {
    if (self == nullptr || value == nullptr ||
        (self->kind != ZUV_JSON_NODE_REAL && self->kind != ZUV_JSON_NODE_INTEGER)) {
        return 0;
    }
    *value = self->real;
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
    return number ? self->text.c_str() : nullptr;
}

const char *ZUVJSONNode_getString(const ZUVJSONNode *self) {
    return self != nullptr && self->kind == ZUV_JSON_NODE_STRING ? self->text.c_str() : nullptr;
}

size_t ZUVJSONNode_getStringLength(const ZUVJSONNode *self) {
    return self != nullptr && self->kind == ZUV_JSON_NODE_STRING ? self->text.size() : 0;
}

}  // extern "C"
