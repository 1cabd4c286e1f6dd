# qolv_library(<target> <dir>): a shared library made of every source
# under <dir>/src (one folder per area), with <dir>/include public.
function(qolv_library target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${dir}/src/*.cpp ${dir}/src/*.c)
  add_library(${target} SHARED ${srcs})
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
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}/include>
                                       PRIVATE ${dir}/src)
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
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN} qolv_testsupport
                          GTest::gtest GTest::gtest_main Threads::Threads)
    # Participants of the unit tests announce themselves to nobody: no
    # test process discovers another (the tests that talk across
    # processes give their participants their own peers).
    set(properties ENVIRONMENT "QOLV_TEST=1" ENVIRONMENT_MODIFICATION "QOLV_DISCOVERY_PEERS=set:builtin.shmem://")
    # The tests that start processes share the ports of domain 0: one at a
    # time.
    if(name STREQUAL "test_dds_c_wire")
      list(APPEND properties RESOURCE_LOCK wire_processes TIMEOUT 300)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endforeach()
endfunction()
