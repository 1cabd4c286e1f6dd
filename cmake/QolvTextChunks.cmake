# Turns a text file into a C array of NUL-terminated chunks.
#
# Run as a script:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOLS=<name[,name...]>
#         -DCOUNT=<chunks> -DCHUNK=<characters> -P QolvTextChunks.cmake
#
# Every symbol is defined as `const char *const NAME[COUNT]` (C linkage,
# exported) over the same chunks: the text cut into pieces of CHUNK
# characters, in order, then padded with empty chunks up to COUNT.  A text
# that needs more than COUNT chunks fails the build.
foreach(var INPUT OUTPUT SYMBOLS COUNT CHUNK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QolvTextChunks: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR text_length "${hex_length} / 2")
math(EXPR hex_chunk "${CHUNK} * 2")
math(EXPR needed "(${text_length} + ${CHUNK} - 1) / ${CHUNK}")
if(needed GREATER COUNT)
  message(FATAL_ERROR
    "QolvTextChunks: ${INPUT} holds ${text_length} characters, "
    "more than ${COUNT} chunks of ${CHUNK}")
endif()

get_filename_component(input_name "${INPUT}" NAME)
string(REPLACE "," ";" symbols "${SYMBOLS}")
list(GET symbols 0 first)

# The chunks, defined once; every array points at the same ones.
set(chunks "")
set(pointers "")
set(offset 0)
set(index 0)
while(index LESS COUNT)
  if(offset LESS hex_length)
    string(SUBSTRING "${hex}" ${offset} ${hex_chunk} piece)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" piece "${piece}")
    string(APPEND chunks "static const char ${first}_chunk${index}[] =\n    \"${piece}\";\n")
    string(APPEND pointers "    ${first}_chunk${index},\n")
    math(EXPR offset "${offset} + ${hex_chunk}")
  else()
    string(APPEND pointers "    ${first}_empty,\n")
  endif()
  math(EXPR index "${index} + 1")
endwhile()

set(out "// Generated from ${input_name} at build time: do not edit.\n")
string(APPEND out "// ${text_length} characters in ${needed} chunks of at most ${CHUNK}, padded to ${COUNT}.\n")
string(APPEND out "namespace {\n\n${chunks}static const char ${first}_empty[] = \"\";\n\n}  // namespace\n\n")
string(APPEND out "extern \"C\" {\n")
foreach(symbol IN LISTS symbols)
  string(APPEND out "\n__attribute__((visibility(\"default\"))) extern const char *const ${symbol}[${COUNT}];\n")
  string(APPEND out "const char *const ${symbol}[${COUNT}] = {\n${pointers}};\n")
endforeach()
string(APPEND out "\n}  // extern \"C\"\n")
file(WRITE "${OUTPUT}.tmp" "${out}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
