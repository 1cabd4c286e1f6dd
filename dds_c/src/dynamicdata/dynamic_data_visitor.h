// The visitor: one traversal of a sample's native layout shared by the
// printer and the equality check.  The traversal decides which members
// are visited and in which order; the callbacks of a context decide what
// visiting one means (writing text, comparing with another sample).
#ifndef DDS_C_DYNAMICDATA_VISITOR_H
#define DDS_C_DYNAMICDATA_VISITOR_H

#include "dds_c/dds_c_print_format.h"
#include "dynamicdata/dynamic_data2.h"

extern "C" {

// Containers nested deeper than this fail the traversal (the same limit
// as the sample interpreter's), so a recursive type cannot exhaust the
// stack.
#define DDS_DYNAMIC_DATA2_VISITOR_MAX_DEPTH 256

// One member being visited; one record per container, reused for each of
// its members.
struct DDS_DynamicData2VisitorMember {
    DDS_TCKind containerKind;
    const DDS_TypeCode *containerType;  // for elements: the type holding the collection
    const char *enclosingName;          // the member whose value is this container
    DDS_TCKind memberKind;
    const DDS_TypeCode *memberType;
    DDS_Long index;          // in the type, in the collection, or the selected union member
    const char *memberName;  // null for elements
    DDS_Boolean optional;
    DDS_Boolean hasBaseMembers;
    DDS_UnsignedLongLong offset;  // from the container's base address
    void *address;                // null for an absent optional member or text
    DDS_Boolean discriminator;
};

// What push saves and pop restores.
struct DDS_DynamicData2VisitorFrame {
    void *base;
    void *otherBase;
    DDS_Long level;
    DDS_Boolean needSeparator;
};

struct DDS_DynamicData2Visitor;
typedef DDS_ReturnCode_t (*DDS_DynamicData2Visitor_VisitFunction)(struct DDS_DynamicData2Visitor *self,
                                                                  const struct DDS_DynamicData2VisitorMember *member);
// Returns the element buffer of the sequence record (self's sample).
typedef void *(*DDS_DynamicData2Visitor_BindToSequenceFunction)(struct DDS_DynamicData2Visitor *self,
                                                                const struct DDS_DynamicData2SequenceMember *sequence);
typedef void (*DDS_DynamicData2Visitor_LocateMemberFunction)(struct DDS_DynamicData2Visitor *self,
                                                             struct DDS_DynamicData2VisitorMember *member);
typedef void (*DDS_DynamicData2Visitor_PushFunction)(struct DDS_DynamicData2Visitor *self,
                                                     const struct DDS_DynamicData2VisitorMember *member,
                                                     struct DDS_DynamicData2VisitorFrame *frame);
typedef void (*DDS_DynamicData2Visitor_PopFunction)(struct DDS_DynamicData2Visitor *self,
                                                    const struct DDS_DynamicData2VisitorMember *member,
                                                    const struct DDS_DynamicData2VisitorFrame *frame);

struct DDS_DynamicData2Visitor {
    struct REDAInlineMemory *memory;  // resolves the references of the sample
    void *base;                       // start of the container being visited
    DDS_Boolean proceed;              // cleared by a callback to stop without an error
    DDS_DynamicData2Visitor_VisitFunction visit;
    DDS_DynamicData2Visitor_BindToSequenceFunction bindToSequence;
    DDS_DynamicData2Visitor_LocateMemberFunction locateMember;
    DDS_DynamicData2Visitor_PushFunction push;
    DDS_DynamicData2Visitor_PopFunction pop;
    DDS_Long depth;  // containers entered
};

struct DDS_DynamicData2VisitorPrintContext {
    struct DDS_DynamicData2Visitor visitor;
    DDS_Long level;
    struct ZUVXMLSaveContext *output;
    const DDS_PrintFormat *format;
    DDS_Boolean needSeparator;
    DDS_Boolean discriminatorPrinted;
};

struct DDS_DynamicData2VisitorEqualContext {
    struct DDS_DynamicData2Visitor visitor;  // over self
    DDS_Boolean equal;
    struct REDAInlineMemory *otherMemory;
    void *otherBase;
    void *otherAddress;  // the other sample's member being visited
};

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2Visitor_visitContainer(struct DDS_DynamicData2Visitor *self,
                                                                      const DDS_TypeCode *type,
                                                                      const DDS_TypeCode *holderType,
                                                                      const char *enclosingName);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2Visitor_visitMember(struct DDS_DynamicData2Visitor *self,
                                                                   const DDS_TypeCode *containerType,
                                                                   struct DDS_DynamicData2VisitorMember *member);
DDS_DLLEXPORT void DDS_DynamicData2VisitorPrintContext_initialize(struct DDS_DynamicData2VisitorPrintContext *self,
                                                                  struct REDAInlineMemory *memory, void *sample,
                                                                  struct ZUVXMLSaveContext *output,
                                                                  const DDS_PrintFormat *format);
DDS_DLLEXPORT void DDS_DynamicData2VisitorEqualContext_initialize(struct DDS_DynamicData2VisitorEqualContext *self,
                                                                  struct REDAInlineMemory *selfMemory,
                                                                  struct REDAInlineMemory *otherMemory,
                                                                  void *selfSample, void *otherSample);

// The sample's text and its comparison.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_printI(struct DDS_DynamicData2 *self,
                                                       struct ZUVXMLSaveContext *saveContext,
                                                       const DDS_PrintFormat *printFormat);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_print(struct DDS_DynamicData2 *self, FILE *fp, int indent);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2_equal(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *other);

}  // extern "C"

namespace ddd {

// The resolved address of a member slot: in place, or behind a 32-bit
// reference (optional members and texts), null when the reference is 0.
void *memberAddress(REDAInlineMemory *memory, void *base, const DDS_DynamicData2VisitorMember &member);
// Kinds whose value the visit callback writes or compares itself.
bool isValueKind(DDS_TCKind kind);

}  // namespace ddd

#endif
