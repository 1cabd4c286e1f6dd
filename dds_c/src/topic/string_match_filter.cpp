// The string-match filter's rewrite and the pattern-list edits of
// filtered topics' parameters.
#include "topic/string_match_filter.h"

#include <cstring>

#include "dds_c/dds_c_string.h"
#include "runtime/log_private.h"

// Turns a MATCH expression and its optional parameter into an expression that ends in %0 and a
// single quoted, comma-separated pattern list. The rewrite merges the patterns written in the
// expression with those in the parameter and leaves the results in an object whose destructor
// frees them. The two list functions are independent of that object: they take a list as text and
// return an edited copy, keeping the quotes that surround it.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace qolv {

namespace {

constexpr const char *kMethod = "DDS_StringMatchFilter_adjust_parametersI";
constexpr const char *kMatch = " MATCH ";

bool isQuote(char c) { return c == '\'' || c == '"'; }

bool refuse(const char *what) {
    DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_BAD_PARAMETER_s, what);
    return false;
}

// A pattern without its surrounding quotes; empty for «''» and «""».
std::string stripped(const std::string &literal) {
    if (literal.empty()) return literal;
    if (literal == "''" || literal == "\"\"") return std::string();
    if (isQuote(literal.front())) return literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
    return literal;
}

bool isSeparator(char c) { return c == '\'' || c == '"' || c == ','; }

}  // namespace

// The sequence must be initialized even if no rewrite follows, since the destructor finalizes it
// unconditionally.
StringMatchRewrite::StringMatchRewrite() { DDS_StringSeq_initialize(&parameters); }

StringMatchRewrite::~StringMatchRewrite() {
    DDS_String_free(expression);
    DDS_StringSeq_finalize(&parameters);
}

// Expects a freshly constructed out, because its expression is overwritten without being freed.
// After a failure out may be partly filled, and its destructor releases that. For example, "name
// MATCH 'a,b'" with the parameter "'c'" becomes "name MATCH %0" with "'a,b,c'".
bool StringMatchRewrite_adjust(StringMatchRewrite *out, const char *expression, const DDS_StringSeq *parameters) {
    if (expression == nullptr) return refuse("filter_expression");
    if (parameters == nullptr) return refuse("filter_parameters");
    const DDS_Long count = DDS_StringSeq_get_length(parameters);
    if (count >= 2) return refuse("too many filter_parameters");
    // The search is case-sensitive and needs a space on both sides of the word.
    const char *match = std::strstr(expression, kMatch);
    if (match == nullptr) return refuse("filter_expression");
    const char *operand = match + std::strlen(kMatch);
    std::string head(expression, size_t(operand - expression));
    head += "%0";
    while (*operand == ' ') ++operand;
    std::string literal;
    // With %0 in the expression, literal stays empty and the patterns come from the parameter
    // alone.
    if (*operand == '%') {
        if (operand[1] != '0') return refuse("parameter index out of range");
    } else {
        literal = stripped(operand);
    }
    const char *first = count == 1 ? *DDS_StringSeq_get_reference(parameters, 0) : nullptr;
    const std::string parameter = first != nullptr ? stripped(first) : std::string();
    std::string joined = "'" + literal;
    // The comma is added only between two non-empty parts; if both are empty, the list becomes a
    // pair of quotes.
    if (!literal.empty() && !parameter.empty()) joined += ",";
    joined += parameter + "'";
    out->expression = DDS_String_dup(head.c_str());
    if (out->expression == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_OUT_OF_RESOURCES_s, "DDS_String_alloc");
        return false;
    }
    if (!DDS_StringSeq_ensure_length(&out->parameters, 1, 1) ||
        DDS_String_replace(DDS_StringSeq_get_reference(&out->parameters, 0), joined.c_str()) == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_OUT_OF_RESOURCES_s, "DDD_StringSeq_insure_length");
        return false;
    }
    return true;
}

std::string appendToParameterList(const char *list, const char *value) {
    std::string result = list;
    std::string closing;
    if (!result.empty()) {
        // Judged before the closing quote is taken off, so that a list of two quotes gets no
        // leading comma.
        const bool emptyQuoted = result.size() == 2 && isQuote(result.front());
        if (isQuote(result.back())) {
            closing = result.substr(result.size() - 1);
            result.pop_back();
        }
        if (!emptyQuoted) result += ",";
    }
    // The value loses its own quotes, as the list's closing quote is put back at the end: "'a,b'"
    // and "'c'" give "'a,b,c'".
    result += isQuote(value[0]) ? value + 1 : value;
    if (!result.empty() && isQuote(result.back())) result.pop_back();
    return result + closing;
}

bool removeFromParameterList(const char *list, const char *value, std::string *out) {
    std::string needle = value;
    if (!needle.empty() && isQuote(needle.front())) {
        needle.erase(0, 1);
        if (!needle.empty() && isQuote(needle.back())) needle.pop_back();
    }
    if (needle.empty()) return false;
    const std::string old = list;
    for (size_t at = old.find(needle); at != std::string::npos; at = old.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        // Both neighbours must be separators or an end of the text, so "ab" is not found inside
        // "abc"; the search then resumes one character further on.
        const bool starts = at == 0 || isSeparator(old[at - 1]);
        const bool ends = end == old.size() || isSeparator(old[end]);
        if (!starts || !ends) continue;
        size_t from = at;
        size_t to = end;
        // The comma before the item is preferred, and the one after it serves for a first item.
        // Removing b from "'a,b,c'" gives "'a,c'", removing a gives "'b,c'", and removing the only
        // item leaves the two quotes.
        if (at > 0 && old[at - 1] == ',') {
            from = at - 1;
        } else if (end < old.size() && old[end] == ',') {
            to = end + 1;
        }
        *out = old.substr(0, from) + old.substr(to);
        return true;
    }
    return false;
}

}  // namespace qolv
