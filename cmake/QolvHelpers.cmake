include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" QOLV_LINKER_PACKS_RELATIVE_RELOCS)

# A library with a list of hot functions in cmake/hot_text (the functions a
# writer and a reader run) is linked with those functions first and side by
# side: a process maps a library's file a 64 KiB window around each page it
# touches, so scattered hot functions make nearly the whole text resident.
# Sanitized builds, whose text is another one, are linked as before.
option(QOLV_HOT_TEXT_ORDER "Link the functions a writer and a reader run side by side" ON)
set(QOLV_HOT_TEXT_LISTS ${CMAKE_CURRENT_LIST_DIR}/hot_text)
if(QOLV_HOT_TEXT_ORDER AND NOT QOLV_SANITIZE AND NOT QOLV_TSAN AND NOT QOLV_FUZZ)
  set(QOLV_ORDERS_HOT_TEXT ON)
else()
  set(QOLV_ORDERS_HOT_TEXT OFF)
endif()

# qolv_unity_batches(<target> <srcs...>): with unity builds on, the sources
# of a target are compiled in batches of a few sources of one folder, so a
# batch only ever joins files of one area (and a name clash stays between
# neighbours).  A source's macros end with it: every source of the project
# may name its own log submodule.  A batch includes its sources by their
# path in the tree, so the same batch compiled in another checkout is the
# same text and the compiler cache finds it without preprocessing it.
function(qolv_unity_batches target)
  if(NOT QOLV_UNITY_BUILD)
    return()
  endif()
  set(folder "")
  set(batch 0)
  set(count 0)
  set(text "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(alone OR NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(src_folder ${src} DIRECTORY)
    if(NOT src_folder STREQUAL folder OR count EQUAL CMAKE_UNITY_BUILD_BATCH_SIZE)
      _qolv_write_batch(${target} ${batch} "${text}")
      math(EXPR batch "${batch} + 1")
      set(folder ${src_folder})
      set(count 0)
      set(text "")
    endif()
    math(EXPR count "${count} + 1")
    get_filename_component(whole ${src} ABSOLUTE)
    file(RELATIVE_PATH in_tree ${CMAKE_SOURCE_DIR} ${whole})
    string(APPEND text "#include \"${in_tree}\"\n#undef SUBMODULE\n")
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  _qolv_write_batch(${target} ${batch} "${text}")
  # Batches find their sources from the top of the tree; a path compiled
  # in (log messages name their file) starts at the top wherever the
  # compiler cache makes the search path relative.
  target_compile_options(${target} PRIVATE -iquote ${CMAKE_SOURCE_DIR})
  file(RELATIVE_PATH top ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" top "${top}")
  if(NOT top STREQUAL "")
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${top}/=)
  endif()
endfunction()

# _qolv_write_batch(<target> <n> <text>): batch <n> of <target> (none for
# 0 or an empty text), rewritten only when its text changes.
function(_qolv_write_batch target n text)
  if(n EQUAL 0 OR text STREQUAL "")
    return()
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${n}.cxx)
  file(CONFIGURE OUTPUT ${file} CONTENT "/* sources of ${target} compiled together */\n${text}" @ONLY)
  target_sources(${target} PRIVATE ${file})
endfunction()

# qolv_library(<target> <dir>): a shared library made of every source
# under <dir>/src (one folder per area), with <dir>/include public.
function(qolv_library target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${dir}/src/*.cpp ${dir}/src/*.c)
  list(SORT srcs)
  add_library(${target} SHARED ${srcs})
  qolv_unity_batches(${target} ${srcs})
  # The shared object carries the project's version; its SONAME changes
  # with the major version only.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  # Source paths compiled in (log messages name their file) are relative
  # to the tree, wherever it was built.
  target_compile_options(${target} PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  # A call from one function of the library to another defined in the same
  # file is bound inside the library (no PLT, and it may be inlined): an
  # application cannot replace a library function for the library's own
  # callers in that file.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  # Relative relocations packed as bitmaps: the loader reads a few
  # kilobytes instead of 24 octets for each pointer the library holds to
  # itself, and the process maps less of the library's file.
  set(hot_list ${QOLV_HOT_TEXT_LISTS}/lib${target}.txt)
  if(QOLV_ORDERS_HOT_TEXT AND EXISTS ${hot_list})
    _qolv_order_hot_text(${target} ${hot_list})
  endif()
  if(QOLV_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
  # A library that says what it exports (<dir>/exports.map) keeps the rest
  # to itself.
  if(EXISTS ${dir}/exports.map)
    target_link_options(${target} PRIVATE LINKER:--version-script=${dir}/exports.map)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${dir}/exports.map)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}/include>
                                       PRIVATE ${dir}/src)
endfunction()

# _qolv_order_hot_text(<target> <list>): every function in a section of its
# own, and the functions <list> names (one a line, '#' starts a comment)
# gathered in its order in an output section placed before the rest of the
# text, by a linker script that adds to the linker's own; the functions the
# code marks [[gnu::hot]] follow them.  A name the library no longer has
# matches no section and costs nothing.
function(_qolv_order_hot_text target list)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names REGEX "^[^#]")
  set(text "/* The hot functions of lib${target}, from ${list}. */\nSECTIONS\n{\n  .text.hot_functions :\n  {\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(name MATCHES "^(.+)\\.cold$")
      # The part of a function the compiler moved out of its hot path.
      string(APPEND text "    *(.text.unlikely.${CMAKE_MATCH_1})\n")
    elseif(name MATCHES "^_GLOBAL__sub_I_")
      # A file's static initialisation, run as the library loads.
      string(APPEND text "    *(.text.startup.${name})\n")
    elseif(NOT name STREQUAL "")
      # A function called only as the library loads is compiled in the
      # startup text.
      string(APPEND text "    *(.text.${name} .text.startup.${name})\n")
    endif()
  endforeach()
  # Then what the code marks hot (paths a profile of one thread at a time
  # never takes, such as a contended lock's), and the C runtime's code that
  # runs the library's constructors as it loads.
  string(APPEND text "    *(.text.hot .text.hot.*)\n    *crtbegin*.o(.text .text.*)\n")
  string(APPEND text "  }\n}\nINSERT BEFORE .text;\n")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/lib${target}_hot_text.ld)
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}" @ONLY)
  target_compile_options(${target} PRIVATE -ffunction-sections)
  target_link_options(${target} PRIVATE LINKER:-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# The flags of test code: line tables for its debug information, and no
# optimisation.  The time a test takes is spent in the libraries under test,
# which keep the preset's flags; optimising the test bodies (thousands of
# expanded assertions) would nearly triple their compile time for nothing.
set(QOLV_TEST_CODE_FLAGS -g1 -O0)

# qolv_test_program(<target> <srcs...>): a GoogleTest program compiled in
# batches, with the test framework's headers read from the precompiled
# header every test program shares, and the test code's flags.
function(qolv_test_program target)
  list(SORT ARGN)
  add_executable(${target} ${ARGN})
  qolv_unity_batches(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qolv_testsupport GTest::gtest GTest::gtest_main Threads::Threads)
  target_precompile_headers(${target} REUSE_FROM qolv_test_pch)
  target_compile_options(${target} PRIVATE ${QOLV_TEST_CODE_FLAGS})
endfunction()

# qolv_register_tests(<target> <test properties...>): the tests of a
# GoogleTest program, each a CTest test run in a process of its own, or,
# with QOLV_TEST_WHOLE_PROGRAMS (where starting a process costs much, as
# under the address sanitizer), the whole program as one CTest test.
function(qolv_register_tests target)
  if(QOLV_TEST_WHOLE_PROGRAMS)
    add_test(NAME ${target} COMMAND ${target})
    if(ARGN)
      set_tests_properties(${target} PROPERTIES ${ARGN})
    endif()
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${ARGN})
  endif()
endfunction()

# qolv_test_dirs(<root> <libs...>): one GoogleTest program per folder of
# test sources below <root>; every test is registered with CTest.
function(qolv_test_dirs root)
  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${root}/*_test.cpp)
  set(dirs "")
  foreach(src IN LISTS test_srcs)
    get_filename_component(d ${src} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d IN LISTS dirs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    string(REPLACE "/" "_" name "test_${rel}")
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    qolv_test_program(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN})
    # Participants of the unit tests announce themselves to nobody: their
    # one peer names the transport within the process, so no test process
    # discovers another, through sockets or shared memory (the tests that
    # talk across processes give their participants their own peers).
    set(properties ENVIRONMENT "QOLV_TEST=1" ENVIRONMENT_MODIFICATION "QOLV_DISCOVERY_PEERS=set:builtin.intra://")
    # The tests that start processes share the ports of domain 0: one at a
    # time.
    if(name STREQUAL "test_dds_c_wire")
      if(QOLV_TEST_WHOLE_PROGRAMS)
        list(APPEND properties RESOURCE_LOCK wire_processes TIMEOUT 900)
      else()
        list(APPEND properties RESOURCE_LOCK wire_processes TIMEOUT 300)
      endif()
    endif()
    qolv_register_tests(${name} ${properties})
  endforeach()
endfunction()

# qolv_path_beside(<target> <macro> <path>): defines <macro> as <path> made
# relative to the folder <target> is built in.  Programs find what the build
# made beside them from their own folder, so no absolute path of the checkout
# is compiled in and a checkout in another folder compiles the same text (the
# compiler cache serves it).
function(qolv_path_beside target macro path)
  target_compile_definitions(${target} PRIVATE "${macro}=\"$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${target}>>\"")
endfunction()
