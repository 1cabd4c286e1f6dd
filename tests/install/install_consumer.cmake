# Installs the build tree into WORK_DIR/prefix, then builds and runs the
# consumer programs (C and C++) against it twice: through the CMake package
# and through pkg-config.
#   BUILD_DIR, WORK_DIR, SOURCE_DIR, C_COMPILER, CXX_COMPILER, SANITIZE_FLAGS,
#   SANITIZE_LINK_FLAGS
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_cpp_output what)
  if(NOT run_output MATCHES "duration sum: 1.5 s" OR NOT run_output MATCHES "caught: Timeout error: waiting"
     OR NOT run_output MATCHES "History depth 4")
    message(FATAL_ERROR "${what}: unexpected output: ${run_output}")
  endif()
endfunction()

function(expect_output what)
  if(NOT run_output MATCHES "keyed octets: 19 octets" OR NOT run_output MATCHES "profile writer history depth: 5"
     OR NOT run_output MATCHES "published reading of station 42")
    message(FATAL_ERROR "${what}: unexpected output: ${run_output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(h dds_c/dds_c.h dds_c/dds_c_typed_endpoint.h dds_c/dds_c_user_type.h qolvcore/pres_type_plugin.h dds/dds.hpp
        dds/core/exception.hpp zuv/core/detail/exception_helpers.hpp)
  if(NOT EXISTS ${prefix}/include/${h})
    message(FATAL_ERROR "not installed: include/${h}")
  endif()
endforeach()

# The CMake package.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_C_FLAGS=${SANITIZE_FLAGS}"
    "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
expect_output("CMake package")
run(${WORK_DIR}/build/consumer_cpp)
expect_cpp_output("CMake package, C++")

# pkg-config, when the system has it.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  list(JOIN pc_dirs ":" pc_path)
  set(ENV{PKG_CONFIG_PATH} "${pc_path}")
  run(${PKG_CONFIG} --cflags --libs qolvc)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${PKG_CONFIG} --variable=libdir qolvc)
  string(STRIP "${run_output}" libdir)
  separate_arguments(sanitize UNIX_COMMAND "${SANITIZE_FLAGS}")
  separate_arguments(sanitize_link UNIX_COMMAND "${SANITIZE_LINK_FLAGS}")
  run(${C_COMPILER} -std=c11 ${sanitize_link} ${SOURCE_DIR}/consumer.c -o ${WORK_DIR}/consumer_pc ${flags}
      -Wl,-rpath,${libdir})
  run(${WORK_DIR}/consumer_pc)
  expect_output("pkg-config")

  run(${PKG_CONFIG} --cflags --libs qolvcpp2)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CXX_COMPILER} -std=c++17 ${sanitize} ${SOURCE_DIR}/consumer_cpp.cpp -o ${WORK_DIR}/consumer_cpp_pc ${flags}
      -Wl,-rpath,${libdir})
  run(${WORK_DIR}/consumer_cpp_pc)
  expect_cpp_output("pkg-config, C++")
endif()
