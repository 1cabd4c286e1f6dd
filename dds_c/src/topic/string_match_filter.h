// The string-match filter's rewrite of an expression and its parameter
// into «member MATCH %0» with one quoted pattern list, and the edits of
// such lists that append or remove one pattern.
#ifndef DDS_C_TOPIC_STRING_MATCH_FILTER_H
#define DDS_C_TOPIC_STRING_MATCH_FILTER_H

#include <string>

#include "dds_c/dds_c_sequence.h"

namespace qolv {

struct StringMatchRewrite {
    StringMatchRewrite();
    ~StringMatchRewrite();
    StringMatchRewrite(const StringMatchRewrite &) = delete;
    StringMatchRewrite &operator=(const StringMatchRewrite &) = delete;
    char *expression = nullptr;
    DDS_StringSeq parameters;
};

// False (logged) when the expression or parameters do not fit the filter.
bool StringMatchRewrite_adjust(StringMatchRewrite *out, const char *expression, const DDS_StringSeq *parameters);

// «'a,b'» + «c» gives «'a,b,c'»; «''» + «c» gives «'c'»; «a» + «c» «a,c».
std::string appendToParameterList(const char *list, const char *value);
// Removes the first whole item equal to value (less its quotes) with one
// adjoining comma; false when there is none.
bool removeFromParameterList(const char *list, const char *value, std::string *out);

}  // namespace qolv

#endif
