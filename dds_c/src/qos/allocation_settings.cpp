// Allocation, instance-replacement and user-object settings: small records
// that larger policies embed.
#include <cstdint>

#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Checks, compares, adds, converts and saves small records for allocation counts, instance
// replacement and user objects. Allocation counts mix ordinary numbers with special values for
// automatic and unlimited, and much of the logic is there to treat those apart from plain numbers.
// Two functions translate the counts to and from the growth property of a buffer pool, one
// multiplying and the other dividing back. The table of removal kinds serves both parsing and
// saving, so the two agree on names.
const EnumName kRemovalKinds[] = {
    {DDS_NO_INSTANCE_REMOVAL, "NO_INSTANCE_REMOVAL", nullptr},
    {DDS_EMPTY_INSTANCE_REMOVAL, "EMPTY_INSTANCE_REMOVAL", nullptr},
    {DDS_FULLY_PROCESSED_INSTANCE_REMOVAL, "FULLY_PROCESSED_INSTANCE_REMOVAL", nullptr},
    {DDS_ANY_INSTANCE_REMOVAL, "ANY_INSTANCE_REMOVAL", nullptr},
};

bool allocationEq(const DDS_AllocationSettings &a, const DDS_AllocationSettings &b) {
    return a.initial_count == b.initial_count && a.max_count == b.max_count &&
           a.incremental_count == b.incremental_count;
}

bool replacementEq(const DDS_DataReaderResourceLimitsInstanceReplacementSettings &a,
                   const DDS_DataReaderResourceLimitsInstanceReplacementSettings &b) {
    return a.alive_instance_removal == b.alive_instance_removal &&
           a.disposed_instance_removal == b.disposed_instance_removal &&
           a.no_writers_instance_removal == b.no_writers_instance_removal;
}

bool userObjectEq(const DDS_UserObjectSettings &a, const DDS_UserObjectSettings &b) {
    return a.size == b.size && a.alignment == b.alignment;
}

// v x multiplier for a count (negative counts are kept); a product beyond
// 32 bits saturates.
DDS_Long scaleUp(DDS_Long v, DDS_Long multiplier) {
    // A negative count is a marker, not an amount: multiplying -1 by 8 would give -8 and lose its
    // meaning.
    if (v < 0) {
        return v;
    }
    // The product is formed in 64 bits so that it can be compared before narrowing. For example,
    // 1000000 x 3000 is 3000000000, above INT32_MAX, so the result is 2147483647.
    const int64_t product = int64_t{v} * multiplier;
    return product > INT32_MAX ? INT32_MAX : static_cast<DDS_Long>(product);
}

}  // namespace

extern "C" {

// Lists the names in the same order as kRemovalKinds; a new kind has to be added to both and to
// the array that follows.
const char *const DDS_DATAREADER_INSTANCE_REMOVAL_KIND_NAME[4] = {
    "NO_INSTANCE_REMOVAL", "EMPTY_INSTANCE_REMOVAL", "FULLY_PROCESSED_INSTANCE_REMOVAL", "ANY_INSTANCE_REMOVAL"};
const char *const DDS_DATAREADER_INSTANCE_REMOVAL_KIND_NAME_OLD_REPRESENTATION[4] = {
    "DDS_NO_INSTANCE_REMOVAL", "DDS_EMPTY_INSTANCE_REMOVAL", "DDS_FULLY_PROCESSED_INSTANCE_REMOVAL",
    "DDS_ANY_INSTANCE_REMOVAL"};

// ---- Allocation settings ------------------------------------------------------

DDS_AllocationSettings *DDS_AllocationSettings_copy(DDS_AllocationSettings *self, const DDS_AllocationSettings *src) {
    *self = *src;
    return self;
}

DDS_Boolean DDS_AllocationSettings_equalsI(const DDS_AllocationSettings *left, const DDS_AllocationSettings *right) {
    // The comparison function takes references, so null pointers have to be dealt with by
    // nullSafeEquals before it is called.
    return nullSafeEquals(left, right, allocationEq);
}

// Tests each count against its own range first and then the counts against each other, logging the
// first violation and returning false. The caller supplies the ranges for the initial and maximum
// counts; the range for the increment is fixed here.
DDS_Boolean DDS_AllocationSettings_is_consistent_with_limit(const DDS_AllocationSettings *self, DDS_Long lowestInitial,
                                                            DDS_Long highestInitial, DDS_Long lowestMaximum,
                                                            DDS_Long highestMaximum) {
    const DDS_Long initial = self->initial_count;
    const DDS_Long max = self->max_count;
    const DDS_Long inc = self->incremental_count;
    if (initial != DDS_AUTO_COUNT && (initial < lowestInitial || initial > highestInitial)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "initial_count");
        return DDS_BOOLEAN_FALSE;
    }
    // Automatic and unlimited are exempt from the range; only an ordinary number is held to it.
    if (max != DDS_AUTO_COUNT && max != DDS_LENGTH_UNLIMITED && (max < lowestMaximum || max > highestMaximum)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "max_count");
        return DDS_BOOLEAN_FALSE;
    }
    // Applies only to a finite maximum: initial 20 with max 10 is refused, while an unlimited or
    // automatic maximum skips this test.
    if (max >= 0 && initial != DDS_AUTO_COUNT && (initial < 0 || initial > max)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "max_count", "initial_count");
        return DDS_BOOLEAN_FALSE;
    }
    // With equal counts there is no room to grow, so the increment must be zero or automatic: 100,
    // 100 and 0 pass, 100, 100 and 50 do not. If both counts are automatic, any increment passes.
    if (initial == max) {
        if (initial == DDS_AUTO_COUNT || inc == DDS_AUTO_COUNT || inc == 0) {
            return DDS_BOOLEAN_TRUE;
        }
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "non-zero incremental_count", "initial_count = max_count");
        return DDS_BOOLEAN_FALSE;
    }
    // Zero is refused here because the pool has room to grow; it was accepted above only for equal
    // counts.
    if (inc != DDS_LENGTH_UNLIMITED && inc != DDS_AUTO_COUNT && (inc < 1 || inc > 1000000)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "incremental_count");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_AllocationSettings_is_consistentI(const DDS_AllocationSettings *self) {
    // A maximum of 0 is therefore refused, although an initial count of 0 is allowed.
    return DDS_AllocationSettings_is_consistent_with_limit(self, 0, 1000000, 1, 1000000);
}

void DDS_AllocationSettings_add(DDS_AllocationSettings *result, const DDS_AllocationSettings *left,
                                const DDS_AllocationSettings *right) {
    // Unlimited absorbs the other operand: 3 and 5 give 8, but unlimited and 5 stay unlimited.
    auto add = [](DDS_Long a, DDS_Long b) {
        return (a == DDS_LENGTH_UNLIMITED || b == DDS_LENGTH_UNLIMITED) ? DDS_LENGTH_UNLIMITED : a + b;
    };
    // Each field is computed from the same field of the operands and then stored, so result may be
    // the same record as left or right.
    result->initial_count = add(left->initial_count, right->initial_count);
    result->max_count = add(left->max_count, right->max_count);
    result->incremental_count = add(left->incremental_count, right->incremental_count);
}

void DDS_AllocationSettings_to_reda_growth_property(const DDS_AllocationSettings *self,
                                                    struct REDAFastBufferPoolGrowthProperty *growth,
                                                    DDS_Long multiplier) {
    // A multiplier below 1 selects an unbounded pool: only the initial count is taken over, and
    // max_count and incremental_count are not used.
    if (multiplier < 1) {
        growth->initial = self->initial_count;
        growth->maximal = -1;
        growth->increment = -1;
        return;
    }
    // Initial 4, max 16 and increment 2 with multiplier 8 become 32, 128 and 16.
    growth->initial = scaleUp(self->initial_count, multiplier);
    growth->maximal = scaleUp(self->max_count, multiplier);
    growth->increment = scaleUp(self->incremental_count, multiplier);
}

void DDS_AllocationSettings_from_reda_growth_property(DDS_AllocationSettings *self,
                                                      const struct REDAFastBufferPoolGrowthProperty *growth,
                                                      DDS_Long divisor) {
    // Mirrors the special case of the opposite conversion, where the maximum and increment were
    // not carried over and so come back as unlimited.
    if (divisor < 1) {
        self->initial_count = growth->initial;
        self->max_count = DDS_LENGTH_UNLIMITED;
        self->incremental_count = DDS_LENGTH_UNLIMITED;
        return;
    }
    // -1 is tested before dividing, because integer division would turn -1 / 8 into 0 and lose the
    // unlimited marker. Other values are truncated: 10 / 4 gives 2. A count that was saturated on
    // the way up does not come back exactly.
    auto down = [divisor](int32_t v) { return v == -1 ? DDS_LENGTH_UNLIMITED : v / divisor; };
    self->initial_count = growth->initial / divisor;
    self->max_count = down(growth->maximal);
    self->incremental_count = down(growth->increment);
}

void DDS_AllocationSettings_save(const char *name, const DDS_AllocationSettings *self,
                                 const DDS_AllocationSettings *base, struct ZUVXMLSaveContext *ctx) {
    using A = DDS_AllocationSettings;
    SaveElement elem(name, self, base, ctx, DDS_AllocationSettings_equalsI);
    // Nothing is written for the members when the element tests false.
    if (!elem) {
        return;
    }
    DDS_XMLHelper_save_long("initial_count", self->initial_count, baseOf(base, &A::initial_count), DDS_BOOLEAN_FALSE,
                            ctx);
    DDS_XMLHelper_save_length("max_count", self->max_count, baseOf(base, &A::max_count), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("incremental_count", self->incremental_count, baseOf(base, &A::incremental_count),
                            DDS_BOOLEAN_FALSE, ctx);
}

// ---- Instance replacement ------------------------------------------------------------

DDS_Boolean DDS_DataReaderResourceLimitsInstanceReplacementSettings_is_consistent(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *) {
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DataReaderResourceLimitsInstanceReplacementSettings_equals(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *left,
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *right) {
    return nullSafeEquals(left, right, replacementEq);
}

DDS_Boolean DDS_DataReaderInstanceRemovalKind_parse(DDS_DataReaderInstanceRemovalKind *out, const char *text) {
    if (parseEnumInto(kRemovalKinds, text, out)) {
        return DDS_BOOLEAN_TRUE;
    }
    // text may be null here, so the word NULL is logged in its place.
    QosLog_exception(ZUV_LOG_PARSER_FAILURE_s, text != nullptr ? text : "NULL");
    return DDS_BOOLEAN_FALSE;
}

void DDS_DataReaderResourceLimitsInstanceReplacementSettings_save(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *self,
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *base, struct ZUVXMLSaveContext *ctx) {
    using S = DDS_DataReaderResourceLimitsInstanceReplacementSettings;
    SaveElement elem("instance_replacement", self, base, ctx,
                     DDS_DataReaderResourceLimitsInstanceReplacementSettings_equals);
    // A kind outside the table fails the save instead of indexing past it.
    for (auto [member, field] : {std::pair{"alive_instance_removal", &S::alive_instance_removal},
                                 std::pair{"disposed_instance_removal", &S::disposed_instance_removal},
                                 std::pair{"no_writers_instance_removal", &S::no_writers_instance_removal}}) {
        // Each field is saved against the same field of base. The first failure ends the loop, so
        // the remaining members are not written.
        if (!saveEnum(elem, member, kRemovalKinds, self->*field, enumBase(baseOf(base, field)), __func__)) {
            return;
        }
    }
}

// ---- User object settings --------------------------------------------------------------

void DDS_UserObjectSettings_get_defaultI(DDS_UserObjectSettings *self) {
    // These defaults satisfy the consistency check below: the size is not negative and 8 is a
    // power of two.
    self->size = 0;
    self->alignment = 8;
}

DDS_Boolean DDS_UserObjectSettings_is_consistentI(const DDS_UserObjectSettings *self) {
    if (self->size < 0) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "size");
        return DDS_BOOLEAN_FALSE;
    }
    // Must come before the power-of-two test, which 0 would pass because 0 & -1 is 0.
    if (self->alignment < 1) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "alignment range");
        return DDS_BOOLEAN_FALSE;
    }
    // A power of two has a single bit set, so clearing its lowest set bit leaves zero: 8 & 7 is 0,
    // while 24 & 23 is 16 and is refused. Values above 1024 fail with the same message, even 2048.
    if (self->alignment > 1024 || (self->alignment & (self->alignment - 1)) != 0) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "alignment!= 2^x");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserObjectSettings_equals(const DDS_UserObjectSettings *left, const DDS_UserObjectSettings *right) {
    return nullSafeEquals(left, right, userObjectEq);
}

void DDS_UserObjectSettings_save(const char *name, const DDS_UserObjectSettings *self,
                                 const DDS_UserObjectSettings *base, struct ZUVXMLSaveContext *ctx) {
    using U = DDS_UserObjectSettings;
    SaveElement elem(name, self, base, ctx, DDS_UserObjectSettings_equals);
    if (!elem) {
        return;
    }
    DDS_XMLHelper_save_long("size", self->size, baseOf(base, &U::size), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("alignment", self->alignment, baseOf(base, &U::alignment), DDS_BOOLEAN_FALSE, ctx);
}

}  // extern "C"
