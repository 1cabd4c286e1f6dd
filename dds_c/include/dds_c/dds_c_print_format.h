/* Print formats: the callbacks and literals through which sample printers
 * write plain text, XML or JSON into a core save context. */
#ifndef DDS_C_PRINT_FORMAT_H
#define DDS_C_PRINT_FORMAT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

/* Separates walking a sample from writing it: a table of function pointers and text fragments
   decides the output syntax, so one printer can serve several. A caller picks a kind, or states
   its wishes in a DDS_PrintFormatProperty, and has a DDS_PrintFormat filled from it. The printer
   then calls the slots in beginning/ending pairs around the values it visits, handing over the
   format itself and the save context that receives the output. The three function families
   declared near the end supply implementations for these slots. */
DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

/* DDS_PrintFormat has no field for the kind, so whoever initializes or creates a format must
   remember it: finalize and delete ask for it again. */
typedef enum DDS_PrintFormatKind {
    DDS_PRINT_FORMAT_KIND_DEFAULT = 0,
    DDS_PRINT_FORMAT_KIND_XML = 1,
    DDS_PRINT_FORMAT_KIND_JSON = 2,
    /* Keeps the kind a full 32-bit value: callers may pass any number,
     * which initialization refuses. */
    DDS_PRINT_FORMAT_KIND_RANGE_LIMIT = 0x7fffffff
} DDS_PrintFormatKind;

/* Holds only choices, no callbacks; DDS_PrintFormatProperty_to_print_format turns them into a full
   DDS_PrintFormat. There are no pointers among the members, so plain struct assignment copies the
   whole record. */
typedef struct DDS_PrintFormatProperty {
    DDS_PrintFormatKind kind;
    DDS_Boolean indent_and_newlines;
    DDS_Boolean enumerators_as_numbers;
    DDS_Boolean print_top_level_element;
} DDS_PrintFormatProperty;

/* The values are positional: kind, indent_and_newlines, enumerators_as_numbers,
   print_top_level_element. The three flags share one type, so reordering them in the struct
   without changing this list would still compile and silently swap their meanings. */
#define DDS_PRINT_FORMAT_PROPERTY_DEFAULT \
    { DDS_PRINT_FORMAT_KIND_DEFAULT, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE }

/* Declared ahead of the struct because the callback types below take a pointer to it while the
   struct in turn holds those callbacks. Without a declaration at file scope, C would treat the tag
   in a parameter list as a new type local to that one prototype. */
struct DDS_PrintFormat;
typedef void (*DDS_PrintFormat_NameFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                             const char *name, DDS_Long indent);
/* The index comes before the indent. One is unsigned and the other signed, and C converts between
   them silently, so a call with the two swapped still compiles. */
typedef void (*DDS_PrintFormat_NameIndexFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                                  const char *name, DDS_UnsignedLong index, DDS_Long indent);
typedef void (*DDS_PrintFormat_IndexFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                              DDS_UnsignedLong index, DDS_Long indent);
/* For pieces that need neither a name nor an index. The union discriminator slots and printIndent
   share this type; the declared indent function calls its last argument count. */
typedef void (*DDS_PrintFormat_IndentFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                               DDS_Long indent);
typedef void (*DDS_PrintFormat_CharFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                             char c);
/* No length is passed, so the end must be found from the text itself, unlike the wide-string
   callback below, which receives its length. */
typedef void (*DDS_PrintFormat_StringFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                               const char *text);
typedef void (*DDS_PrintFormat_WCharFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                              DDS_Wchar c);
typedef void (*DDS_PrintFormat_WStringFunction)(const struct DDS_PrintFormat *format, struct ZUVXMLSaveContext *ctx,
                                                const DDS_Wchar *text, DDS_UnsignedLong length);

/* How a printer writes each piece of a sample.  It owns no memory. */
typedef struct DDS_PrintFormat {
    /* Twelve slots have the type DDS_PrintFormat_NameFunction, these ten in a row and the
       unset-optional pair. The compiler cannot notice a function stored in the wrong one of them,
       so check assignments by name. */
    DDS_PrintFormat_NameFunction printTopLevelBeginning;
    DDS_PrintFormat_NameFunction printTopLevelEnding;
    /* Kept apart from the plain top-level pair so that a format can frame an array differently
       from a single element; JSON declares functions of its own for it. */
    DDS_PrintFormat_NameFunction printTopLevelArrayBeginning;
    DDS_PrintFormat_NameFunction printTopLevelArrayEnding;
    DDS_PrintFormat_NameFunction printComplexTypeBeginning;
    DDS_PrintFormat_NameFunction printComplexTypeEnding;
    DDS_PrintFormat_NameFunction printPrimitiveTypeBeginning;
    DDS_PrintFormat_NameFunction printPrimitiveTypeEnding;
    DDS_PrintFormat_NameFunction printArrayBeginning;
    DDS_PrintFormat_NameFunction printArrayEnding;
    /* These four slots are ordered both beginnings first, then both endings, while the
       neighbouring slots alternate beginning and ending. The family macro below uses yet another
       order, so never fill them by position. */
    DDS_PrintFormat_NameIndexFunction printComplexItemWithNameBeginning;
    DDS_PrintFormat_IndexFunction printComplexItemBeginning;
    DDS_PrintFormat_NameIndexFunction printComplexItemWithNameEnding;
    DDS_PrintFormat_IndexFunction printComplexItemEnding;
    DDS_PrintFormat_IndexFunction printPrimitiveItemBeginning;
    DDS_PrintFormat_IndexFunction printPrimitiveItemEnding;
    DDS_PrintFormat_IndexFunction printArrayItemBeginning;
    DDS_PrintFormat_IndexFunction printArrayItemEnding;
    DDS_PrintFormat_IndentFunction printUnionDiscriminatorBeginning;
    DDS_PrintFormat_IndentFunction printUnionDiscriminatorEnding;
    /* The text that stands for the absent value is not tied to this pair; it has its own literal,
       unsetOptionalMemberText. */
    DDS_PrintFormat_NameFunction printUnsetOptionalMemberBeginning;
    DDS_PrintFormat_NameFunction printUnsetOptionalMemberEnding;
    DDS_PrintFormat_IndentFunction printIndent;
    /* Escaping of the content is separate from the delimiters, which are the literals
       charBeginning to stringEnding, so a format can change one without the other. */
    DDS_PrintFormat_CharFunction printEscapedChar;
    DDS_PrintFormat_StringFunction printEscapedString;
    DDS_PrintFormat_WCharFunction printEscapedWChar;
    DDS_PrintFormat_WStringFunction printEscapedWString;
    /* From here to indentText the slots are borrowed text. Since the format owns no memory, a
       string stored here must live at least as long as the format that points to it; string
       literals do. */
    const char *longDoubleBeginning;
    const char *longDoubleEnding;
    const char *charBeginning;
    const char *charEnding;
    const char *stringBeginning;
    const char *stringEnding;
    const char *enumBeginning;
    const char *enumEnding;
    const char *unsetOptionalMemberText;
    const char *nanText;
    /* One text serves infinity; there is no separate slot for the negative value, so its sign has
       to be written apart from this literal. */
    const char *infinityText;
    const char *memberSeparator;
    const char *newline;
    const char *indentText;
    DDS_Long indent;
    DDS_Long topLevelIndent;
    DDS_Boolean printTopLevelElement;
    DDS_UnsignedLong unionDiscriminatorMode;
    /* Opposite in sense to enumerators_as_numbers of the property: a request for numbers
       corresponds to FALSE here, so a direct copy of the flag would invert the choice. */
    DDS_Boolean enumeratorsByName;
} DDS_PrintFormat;

/* Windows-1252 octets as "\uXXXX" and "&#xXXXX;". */
extern DDS_DLLEXPORT const char *const DDS_PrintFormatDefault_ANSI_UTF_LOOKUP[256];
/* One entry per octet value, 0 to 255. Convert a char to unsigned char before indexing: where
   plain char is signed, octet 0xE9 would otherwise give index -23 instead of 233. */
extern DDS_DLLEXPORT const char *const DDS_PrintFormatXML_ANSI_UTF_LOOKUP[256];

/* Works on storage the caller provides, so the record can live on the stack or inside another
   struct. Check the return code before using the callbacks, since a number that is not a known
   kind is refused. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PrintFormat_initialize(DDS_PrintFormat *self, DDS_PrintFormatKind kind);
/* Pass the kind given to initialize; the record cannot supply it. This is the counterpart for
   caller-provided storage, while delete is the one for formats made by new. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PrintFormat_finalize(DDS_PrintFormat *self, DDS_PrintFormatKind kind);
/* Returns the format by pointer instead of filling caller storage; pair it with
   DDS_PrintFormat_delete and the same kind. */
DDS_DLLEXPORT DDS_PrintFormat *DDS_PrintFormat_new(DDS_PrintFormatKind kind);
DDS_DLLEXPORT void DDS_PrintFormat_delete(DDS_PrintFormat *self, DDS_PrintFormatKind kind);
DDS_DLLEXPORT DDS_Boolean DDS_PrintFormat_is_valid(const DDS_PrintFormat *self);
/* Takes no separate kind because property->kind carries it. The property is only read; the result
   goes into the caller's format. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PrintFormatProperty_to_print_format(const DDS_PrintFormatProperty *property,
                                                                       DDS_PrintFormat *format);

/* The callbacks (what each writes is the format's own). */
#define DDS_PRINT_FORMAT_DECLARE_FAMILY(F)                                                                             \
    DDS_DLLEXPORT void F##_printTopLevelBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const char *,   \
                                                  DDS_Long);                                                           \
    DDS_DLLEXPORT void F##_printTopLevelEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const char *,      \
                                               DDS_Long);                                                              \
    DDS_DLLEXPORT void F##_printComplexTypeBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,              \
                                                     const char *, DDS_Long);                                          \
    DDS_DLLEXPORT void F##_printComplexTypeEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const char *,   \
                                                  DDS_Long);                                                           \
    DDS_DLLEXPORT void F##_printPrimitiveTypeBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,            \
                                                       const char *, DDS_Long);                                        \
    DDS_DLLEXPORT void F##_printPrimitiveTypeEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const char *, \
                                                    DDS_Long);                                                         \
    DDS_DLLEXPORT void F##_printComplexItemWithNameBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,      \
                                                             const char *, DDS_UnsignedLong, DDS_Long);                \
    DDS_DLLEXPORT void F##_printComplexItemWithNameEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,         \
                                                          const char *, DDS_UnsignedLong, DDS_Long);                   \
    DDS_DLLEXPORT void F##_printComplexItemBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,              \
                                                     DDS_UnsignedLong, DDS_Long);                                      \
    DDS_DLLEXPORT void F##_printComplexItemEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,                 \
                                                  DDS_UnsignedLong, DDS_Long);                                         \
    DDS_DLLEXPORT void F##_printPrimitiveItemBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,            \
                                                       DDS_UnsignedLong, DDS_Long);                                    \
    DDS_DLLEXPORT void F##_printPrimitiveItemEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,               \
                                                    DDS_UnsignedLong, DDS_Long);                                       \
    DDS_DLLEXPORT void F##_printUnionDiscriminatorBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,       \
                                                            DDS_Long);                                                 \
    DDS_DLLEXPORT void F##_printUnionDiscriminatorEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,          \
                                                         DDS_Long);                                                    \
    DDS_DLLEXPORT void F##_printEscapedChar(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, char);                \
    DDS_DLLEXPORT void F##_printEscapedString(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const char *);      \
    DDS_DLLEXPORT void F##_printEscapedWChar(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, DDS_Wchar);          \
    DDS_DLLEXPORT void F##_printEscapedWString(const DDS_PrintFormat *, struct ZUVXMLSaveContext *, const DDS_Wchar *, \
                                               DDS_UnsignedLong)

/* The argument is pasted in front of each function name, so this line declares
   DDS_PrintFormatDefault_printTopLevelBeginning and its siblings. The macro ends without a
   semicolon, which is why one follows here. A callback added to the macro must then be defined for
   all three families. */
DDS_PRINT_FORMAT_DECLARE_FAMILY(DDS_PrintFormatDefault);
DDS_PRINT_FORMAT_DECLARE_FAMILY(DDS_PrintFormatXML);
DDS_PRINT_FORMAT_DECLARE_FAMILY(DDS_PrintFormatJSON);
/* The only indent function declared here; the XML and JSON families have none of their own. */
DDS_DLLEXPORT void DDS_PrintFormatDefault_printIndent(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                      DDS_Long count);
/* Declared outside the macro because just XML and JSON have their own functions for unset optional
   members; there is no DDS_PrintFormatDefault version. */
DDS_DLLEXPORT void DDS_PrintFormatXML_printUnsetOptionalMemberBeginning(const DDS_PrintFormat *,
                                                                        struct ZUVXMLSaveContext *, const char *,
                                                                        DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatXML_printUnsetOptionalMemberEnding(const DDS_PrintFormat *,
                                                                     struct ZUVXMLSaveContext *, const char *,
                                                                     DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printUnsetOptionalMemberBeginning(const DDS_PrintFormat *,
                                                                         struct ZUVXMLSaveContext *, const char *,
                                                                         DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printUnsetOptionalMemberEnding(const DDS_PrintFormat *,
                                                                      struct ZUVXMLSaveContext *, const char *,
                                                                      DDS_Long);
/* Only JSON declares array functions. Its syntax encloses arrays in brackets and objects in
   braces, so the array slots cannot share the functions for complex types. */
DDS_DLLEXPORT void DDS_PrintFormatJSON_printTopLevelArrayBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                                   const char *, DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printTopLevelArrayEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                                const char *, DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printArrayBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                           const char *, DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printArrayEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                        const char *, DDS_Long);
/* A JSON array element has no name, so the index is all that identifies it. JSON also allows
   commas only between elements, and index 0 marks the first one. */
DDS_DLLEXPORT void DDS_PrintFormatJSON_printArrayItemBeginning(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                               DDS_UnsignedLong, DDS_Long);
DDS_DLLEXPORT void DDS_PrintFormatJSON_printArrayItemEnding(const DDS_PrintFormat *, struct ZUVXMLSaveContext *,
                                                            DDS_UnsignedLong, DDS_Long);

DDS_C_END_DECLS

#endif
