/* The user shape type: its member table and the one definition line. */
#include "user_shape_type.h"

static const DDS_UserTypeMember UserShapeMembers[] = {
    DDS_USER_TYPE_KEY(UserShape, id, DDS_USER_TYPE_LONG),
    DDS_USER_TYPE_MEMBER(UserShape, color, DDS_USER_TYPE_STRING),
    DDS_USER_TYPE_MEMBER(UserShape, stamp, DDS_USER_TYPE_LONG_LONG),
    DDS_USER_TYPE_MEMBER(UserShape, tag, DDS_USER_TYPE_OCTET_ARRAY),
    DDS_USER_TYPE_MEMBER(UserShape, size, DDS_USER_TYPE_UNSIGNED_LONG),
    DDS_USER_TYPE_MEMBER(UserShape, payload, DDS_USER_TYPE_OCTET_SEQUENCE)};

DDS_USER_TYPE_DEFINE(UserShape, "QolvTest::UserShape", UserShapeMembers);
