# Finds the CPython interpreters the deliverables are built for and offers
# korvex_add_extension(), which builds one extension module per interpreter
# into that interpreter's package folder py<X.Y>/korvex.

set(KORVEX_PYTHON_VERSIONS "3.6;3.7;3.8;3.9;3.10" CACHE STRING
    "CPython versions (major.minor) to build the modules for")

if(DEFINED ENV{PYENV_ROOT})
  set(_korvex_pyenv_root "$ENV{PYENV_ROOT}")
else()
  set(_korvex_pyenv_root "$ENV{HOME}/.pyenv")
endif()

set(KORVEX_PYTHON_TAGS "")
foreach(_ver IN LISTS KORVEX_PYTHON_VERSIONS)
  string(REPLACE "." "" _tag "${_ver}")
  set(_exe "")
  file(GLOB _candidates LIST_DIRECTORIES true "${_korvex_pyenv_root}/versions/${_ver}.*")
  foreach(_cand IN LISTS _candidates)
    get_filename_component(_name "${_cand}" NAME)
    if(_name MATCHES "^${_ver}\\.[0-9]+$" AND EXISTS "${_cand}/bin/python${_ver}")
      set(_exe "${_cand}/bin/python${_ver}")
    endif()
  endforeach()
  if(NOT _exe)
    find_program(_exe_${_tag} NAMES python${_ver})
    set(_exe "${_exe_${_tag}}")
  endif()
  if(NOT _exe)
    message(FATAL_ERROR "CPython ${_ver} not found (looked in ${_korvex_pyenv_root}/versions and PATH)")
  endif()
  execute_process(
    COMMAND "${_exe}" -c "import sysconfig; print(sysconfig.get_paths()['include']); print(sysconfig.get_config_var('EXT_SUFFIX'))"
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot query ${_exe}")
  endif()
  string(REPLACE "\n" ";" _out "${_out}")
  list(GET _out 0 _inc)
  list(GET _out 1 _suffix)
  if(NOT EXISTS "${_inc}/Python.h")
    message(FATAL_ERROR "CPython ${_ver} has no headers in ${_inc}")
  endif()
  set(KORVEX_PYTHON_EXE_${_tag} "${_exe}")
  set(KORVEX_PYTHON_INCLUDE_${_tag} "${_inc}")
  set(KORVEX_PYTHON_SUFFIX_${_tag} "${_suffix}")
  set(KORVEX_PYTHON_VERSION_${_tag} "${_ver}")
  set(KORVEX_PACKAGE_ROOT_${_tag} "${CMAKE_BINARY_DIR}/py${_ver}")
  list(APPEND KORVEX_PYTHON_TAGS ${_tag})
  message(STATUS "CPython ${_ver}: ${_exe}")
endforeach()

# korvex_root_source(<variable> <package>): the source that names the
# package of a module linking the runtime (korvex_root_module,
# pyrt/base/py_module_config.h), written into the build folder from
# pyrt/base/py_module_root.cpp.in; its path goes into <variable>.
function(korvex_root_source var package)
  set(KORVEX_ROOT_MODULE ${package})
  set(_out ${CMAKE_BINARY_DIR}/root/${package}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/pyrt/base/py_module_root.cpp.in ${_out} @ONLY)
  set(${var} ${_out} PARENT_SCOPE)
endfunction()

# korvex_add_extension(<name> [RUNTIME] [SUBPACKAGE <dir>] SOURCES ...
#                      [LIBRARIES ...] [INCLUDES ...] [DEFINITIONS ...])
# Creates the targets <name>_py<tag>, one per CPython, each producing
# py<X.Y>/korvex[/<dir>]/<name><EXT_SUFFIX> and listed in the global property
# KORVEX_PACKAGE_py<tag> (what the package folder of that CPython holds).
# With RUNTIME the module links that CPython's Python runtime
# (korvex_pyrt_py<tag>), which takes the module's package name from the
# module's source of korvex_root_source.
function(korvex_add_extension name)
  cmake_parse_arguments(A "RUNTIME" "SUBPACKAGE" "SOURCES;LIBRARIES;INCLUDES;DEFINITIONS" ${ARGN})
  set(_all "")
  set(_sources ${A_SOURCES})
  if(A_RUNTIME)
    set(_package korvex)
    if(A_SUBPACKAGE)
      string(REPLACE "/" "." _sub "${A_SUBPACKAGE}")
      set(_package ${_package}.${_sub})
    endif()
    korvex_root_source(_root ${_package}.${name})
    list(APPEND _sources ${_root})
  endif()
  foreach(_tag IN LISTS KORVEX_PYTHON_TAGS)
    set(_t ${name}_py${_tag})
    add_library(${_t} MODULE ${_sources})
    target_include_directories(${_t} PRIVATE ${KORVEX_PYTHON_INCLUDE_${_tag}} ${A_INCLUDES})
    target_compile_definitions(${_t} PRIVATE ${A_DEFINITIONS})
    target_link_libraries(${_t} PRIVATE ${A_LIBRARIES})
    if(A_RUNTIME)
      target_link_libraries(${_t} PRIVATE korvex_pyrt_py${_tag})
    endif()
    target_link_options(${_t} PRIVATE -Wl,-Bsymbolic)
    set(_dir "${KORVEX_PACKAGE_ROOT_${_tag}}/korvex")
    if(A_SUBPACKAGE)
      set(_dir "${_dir}/${A_SUBPACKAGE}")
    endif()
    set_target_properties(${_t} PROPERTIES
      PREFIX "" OUTPUT_NAME ${name} SUFFIX "${KORVEX_PYTHON_SUFFIX_${_tag}}"
      LIBRARY_OUTPUT_DIRECTORY "${_dir}")
    list(APPEND _all ${_t})
    set_property(GLOBAL APPEND PROPERTY KORVEX_PACKAGE_py${_tag} ${_t})
  endforeach()
  set(${name}_TARGETS ${_all} PARENT_SCOPE)
endfunction()
