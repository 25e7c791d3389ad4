# Driven by ctest (see CMakeLists.txt). Fails on the first step that fails.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)

step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/lxappaware/query.h include/lxsuite/catalog.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "install left out ${file}")
  endif()
endforeach()

# find_package
step("configure client" ${CMAKE_COMMAND} -S ${CLIENT_SOURCE} -B ${WORK_DIR}/build
  -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
step("build client" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
step("run client" ${CMAKE_COMMAND} -E env LXSUITE_HOME=${WORK_DIR}/home
  ${WORK_DIR}/build/query_client)
if(NOT step_output MATCHES "query client ok")
  message(FATAL_ERROR "client said: ${step_output}")
endif()

# pkg-config
if(PKG_CONFIG)
  file(GLOB pc_files ${prefix}/*/pkgconfig/lxappaware.pc ${prefix}/*/*/pkgconfig/lxappaware.pc)
  list(GET pc_files 0 pc_file)
  get_filename_component(pc_dir ${pc_file} DIRECTORY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
    ${PKG_CONFIG} --cflags lxappaware OUTPUT_VARIABLE cflags RESULT_VARIABLE rc
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
    ${PKG_CONFIG} --variable=moduledir lxappaware OUTPUT_VARIABLE moduledir
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT cflags)
    message(FATAL_ERROR "pkg-config does not know lxappaware")
  endif()
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(tree_flags UNIX_COMMAND "${CXX_FLAGS}")
  step("compile with pkg-config" ${CXX} -std=c++17 -Wall -Wextra ${tree_flags} ${cflags}
    "-DLXAPPAWARE_MODULE_DIR=\"${moduledir}\"" ${CLIENT_SOURCE}/query_client.cpp
    -o ${WORK_DIR}/query_client_pc -ldl)
  step("run pkg-config client" ${CMAKE_COMMAND} -E env LXSUITE_HOME=${WORK_DIR}/home
    ${WORK_DIR}/query_client_pc)
  if(NOT step_output MATCHES "query client ok")
    message(FATAL_ERROR "pkg-config client said: ${step_output}")
  endif()
endif()
