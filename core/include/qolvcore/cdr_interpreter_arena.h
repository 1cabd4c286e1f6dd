/* The arena layout of the sample interpreter, for samples whose every
 * out-of-line value comes from one memory context that is emptied at once
 * (the SQL filter's sample copies).
 *
 * A type code whose sample-access information has the arena language
 * (ZUV_XCDR_LANGUAGE_ARENA) is walked like a DynamicData one (see
 * cdr_interpreter.h: values reached through the access callbacks, a
 * union's access entries starting with its discriminator), except that:
 *   every optional member, strings included, is an 8-octet slot resolved
 *   through the value-pointer callback of the member's type, or of the
 *   enclosing type when the member's type has none (the value of an
 *   optional string is then the slot holding the string's pointer);
 *   strings and wide strings are native pointers read in place, filled
 *   through their type's element-count callback (a string's count holds
 *   its terminator, a wide string's does not), and start as the empty
 *   string;
 *   all memory comes from the memory context, which the callbacks use:
 *   the interpreter frees nothing itself;
 *   when the endpoint data sets borrowStrings, a string read from a
 *   stream points at its characters there (the stream holds them
 *   NUL-terminated) instead of a copy: nothing is taken from the memory
 *   context, and the stream's bytes must outlive the sample.
 *
 * In any language a member whose access entry carries
 * ZUV_XCDR_MEMBER_FLAG_SKIP is stepped over when a sample is read if it is
 * a primitive, a string, a wide string, or a sequence or array of
 * primitives: its value in the sample is left as it was. */
#ifndef QOLVCORE_CDR_INTERPRETER_ARENA_H
#define QOLVCORE_CDR_INTERPRETER_ARENA_H

#include "qolvcore/cdr_interpreter.h"

#define ZUV_XCDR_LANGUAGE_ARENA 8

#endif
