/*
 * Takes one type object through a factory that is limited to one object and to the exact
 * serialized size. The source object is made without a factory and serialized, and the factory
 * reads its first object back from those octets. The refusals that follow depend on the order of
 * the calls, because the object limit applies only while first is alive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qolvcore/cdr_typeobject.h"

namespace {

// A closed stream type code of kind long, built by hand.
ZUVCdrTypeCode longType() {
    // The values are positional, so they must follow the order of the struct's fields.
    return ZUVCdrTypeCode{ZUV_CDR_TK_LONG,
                          0,
                          -1,
                          nullptr,
                          nullptr,
                          0,
                          0,
                          nullptr,
                          0,
                          nullptr,
                          0,
                          ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT,
                          0,
                          nullptr,
                          nullptr};
}

}  // namespace

TEST(TypeObjectFactory, LimitsAndOwnership) {
    ZUVCdrTypeCode tc = longType();
    ZUVCdrTypeObject *source = ZUVCdrTypeObject_createFromTypeCode(nullptr, &tc);
    ASSERT_NE(source, nullptr);
    std::vector<char> bytes(ZUVCdrTypeObject_getSerializedSize(source));
    uint32_t written = 0;
    ASSERT_TRUE(ZUVCdrTypeObject_serialize(source, bytes.data(), bytes.size(), &written));

    ZUVCdrTypeObjectFactoryProperty p = ZUV_CDR_TYPE_OBJECT_FACTORY_PROPERTY_DEFAULT;
    p.max_count = 1;
    // The limit equals the octets written, so the first read is exactly at the limit and still
    // accepted.
    p.max_serialized_size = written;
    ZUVCdrTypeObjectFactory *factory = ZUVCdrTypeObjectFactory_new(&p);
    ASSERT_NE(factory, nullptr);
    ZUVCdrTypeObject *first = ZUVCdrTypeObjectFactory_deserializeTypeObject(factory, bytes.data(), written);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ZUVCdrTypeObject_equals(first, source));
    // Beyond the object limit, and a buffer larger than the size limit.
    EXPECT_EQ(ZUVCdrTypeObjectFactory_copyTypeObject(factory, source), nullptr);
    // A refused delete leaves the factory usable, as the calls below rely on.
    EXPECT_FALSE(ZUVCdrTypeObjectFactory_delete(factory));                    // an object is alive
    EXPECT_FALSE(ZUVCdrTypeObjectFactory_deleteTypeObject(factory, source));  // not its own
    EXPECT_TRUE(ZUVCdrTypeObjectFactory_deleteTypeObject(factory, first));
    bytes.resize(written + 4);
    // No object is alive by now, so the size, four octets over the limit, is what refuses this
    // one.
    EXPECT_EQ(ZUVCdrTypeObjectFactory_deserializeTypeObject(factory, bytes.data(), bytes.size()), nullptr);
    EXPECT_TRUE(ZUVCdrTypeObjectFactory_delete(factory));
    // Made without a factory, so it is deleted directly and outlives the factory.
    EXPECT_TRUE(ZUVCdrTypeObject_delete(source));
}
