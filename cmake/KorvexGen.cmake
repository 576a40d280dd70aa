# korvex_generate(<module> DESCRIPTION <module.api>)
#
# Runs the generator (the package tools/korvex_gen) over a module's API
# description: once at configure time (so that the list of generated files is
# known and the files exist), and again at build time whenever a description,
# the kinds, the generator or a runtime header changes. Every file it lists is
# a byproduct of that build step, and the generator rewrites only files whose
# text changed: Ninja looks at them again after the step, so the build that
# follows an edit compiles exactly the units whose text changed. The list of
# files depends on the descriptions, the kinds and the generator only: an
# edit to any of them configures again first (a runtime header changes what
# the units say, never which units there are). Sets in the caller's scope:
#   KORVEX_GEN_<module>_PRODUCT   type units and namespace units (per CPython)
#   KORVEX_GEN_<module>_HOSTS     host units (no Python headers: compiled once),
#                                 as the generator's listing names them
#   KORVEX_GEN_<module>_TESTBED   binding-class stubs of the testbed
#   KORVEX_GEN_<module>_DIR       folder of the product's generated sources
#   KORVEX_GEN_<module>_GROUPS    "<namespace>|<source>" for every product
#                                 and host unit (see korvex_gen_unity)
# and the target korvex_gen_<module> that the consumers depend on.
#
# korvex_gen_unity(<target> <module>) compiles the generated sources of
# <target> by namespace: up to KORVEX_GEN_UNITY_SIZE units of one namespace
# share one translation unit, so that the headers are parsed once per batch
# rather than once per unit (the generator keeps each unit's file-local names
# in a namespace of their own). The generic collection units (group
# "generic") are thin instantiations whose cost is almost all the shared
# headers: they go by KORVEX_GEN_GENERIC_UNITY_SIZE, in larger batches. Other
# sources of <target> are left alone.

# The generator's package is run as `python -m korvex_gen` from tools/.
set(KORVEX_GEN_TOOLS ${CMAKE_SOURCE_DIR}/tools)
set(KORVEX_GEN_KINDS ${CMAKE_SOURCE_DIR}/api/kinds.api)
list(GET KORVEX_PYTHON_TAGS 0 _korvex_gen_tag)
set(KORVEX_GEN_PYTHON ${KORVEX_PYTHON_EXE_${_korvex_gen_tag}})
set(KORVEX_GEN_UNITY_SIZE 12 CACHE STRING
    "Generated units of one namespace compiled together (0: each on its own)")
set(KORVEX_GEN_GENERIC_UNITY_SIZE 70 CACHE STRING
    "Generic collection units compiled together (0: each on its own)")

function(korvex_generate module)
  cmake_parse_arguments(A "" "DESCRIPTION" "" ${ARGN})
  set(_product_dir ${CMAKE_BINARY_DIR}/gen/${module})
  set(_testbed_dir ${CMAKE_BINARY_DIR}/gen/testbed)
  get_filename_component(_api_dir ${A_DESCRIPTION} DIRECTORY)
  file(GLOB _descriptions CONFIGURE_DEPENDS ${_api_dir}/*.api)
  file(GLOB _tools CONFIGURE_DEPENDS ${KORVEX_GEN_TOOLS}/korvex_gen/*.py)
  set(_header_globs)
  foreach(_d IN LISTS KORVEX_PYRT_DIRS)
    list(APPEND _header_globs ${_d}/*.h)
  endforeach()
  set(_includes)
  foreach(_d IN LISTS KORVEX_PYRT_INCLUDE_DIRS)
    list(APPEND _includes --include ${_d})
  endforeach()
  file(GLOB _headers CONFIGURE_DEPENDS ${_header_globs} ${CMAKE_SOURCE_DIR}/${module}/*.h)
  set(_args --module ${A_DESCRIPTION} --kinds ${KORVEX_GEN_KINDS}
      ${_includes} --include ${CMAKE_SOURCE_DIR}/${module}
      --product-dir ${_product_dir} --testbed-dir ${_testbed_dir}
      --waiting ${_product_dir}/waiting.txt)
  set(_run ${KORVEX_GEN_PYTHON} -m korvex_gen)
  execute_process(COMMAND ${_run} ${_args} WORKING_DIRECTORY ${KORVEX_GEN_TOOLS}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "korvex_gen failed for ${module}: ${_err}")
  endif()
  execute_process(COMMAND ${_run} ${_args} --list WORKING_DIRECTORY ${KORVEX_GEN_TOOLS}
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  string(STRIP "${_out}" _out)
  string(REPLACE " " "|" _out "${_out}")
  string(REPLACE "\n" ";" _files "${_out}")
  execute_process(COMMAND ${_run} ${_args} --groups WORKING_DIRECTORY ${KORVEX_GEN_TOOLS}
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  string(STRIP "${_out}" _out)
  string(REPLACE " " "|" _out "${_out}")
  string(REPLACE "\n" ";" _groups "${_out}")
  set(_product "")
  set(_hosts "")
  set(_testbed "")
  set(_written ${_product_dir}/waiting.txt)
  # Each listed unit: "<kind>|<path>", the kind saying how it is compiled.
  foreach(_pair IN LISTS _files)
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _kind)
    list(GET _pair 1 _f)
    list(APPEND _written ${_f})
    if(_kind STREQUAL "testbed" AND _f MATCHES "\\.cpp$")
      list(APPEND _testbed ${_f})
    elseif(_kind STREQUAL "host")
      list(APPEND _hosts ${_f})
    elseif(_kind STREQUAL "product")
      list(APPEND _product ${_f})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${_descriptions} ${KORVEX_GEN_KINDS} ${_tools})
  set(_stamp ${_product_dir}/generated.stamp)
  add_custom_command(OUTPUT ${_stamp}
    BYPRODUCTS ${_written}
    COMMAND ${_run} ${_args}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    WORKING_DIRECTORY ${KORVEX_GEN_TOOLS}
    DEPENDS ${_tools} ${KORVEX_GEN_KINDS} ${_descriptions} ${_headers}
    COMMENT "Generating the wrappers of ${module} from ${A_DESCRIPTION}")
  add_custom_target(korvex_gen_${module} DEPENDS ${_stamp})
  set(KORVEX_GEN_${module}_PRODUCT ${_product} PARENT_SCOPE)
  set(KORVEX_GEN_${module}_HOSTS ${_hosts} PARENT_SCOPE)
  set(KORVEX_GEN_${module}_TESTBED ${_testbed} PARENT_SCOPE)
  set(KORVEX_GEN_${module}_DIR ${_product_dir} PARENT_SCOPE)
  set(KORVEX_GEN_${module}_GROUPS ${_groups} PARENT_SCOPE)
endfunction()

function(korvex_gen_unity target module)
  if(NOT KORVEX_GEN_UNITY_SIZE AND NOT KORVEX_GEN_GENERIC_UNITY_SIZE)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  set(_batch "")
  set(_count 0)
  set(_number 0)
  foreach(_pair IN LISTS KORVEX_GEN_${module}_GROUPS)
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _group)
    list(GET _pair 1 _file)
    if(_group STREQUAL "generic")
      set(_size ${KORVEX_GEN_GENERIC_UNITY_SIZE})
    else()
      set(_size ${KORVEX_GEN_UNITY_SIZE})
    endif()
    if(NOT _size OR NOT _file IN_LIST _sources)
      continue()
    endif()
    if(NOT _group STREQUAL _batch OR _count EQUAL _size)
      set(_batch ${_group})
      set(_count 0)
      math(EXPR _number "${_number} + 1")
    endif()
    math(EXPR _count "${_count} + 1")
    set_property(SOURCE ${_file} TARGET_DIRECTORY ${target}
                 PROPERTY UNITY_GROUP ${_number}_${_group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# korvex_add_deliverable(<module> SOURCES <hand-written sources...>)
#
# A deliverable built for every CPython from its hand-written sources and its
# generated wrappers (the generic collection units among them): the host
# units compiled once into an object library, the rest per CPython, by
# namespace (korvex_gen_unity); only PyInit_<module> is exported
# (<module>/<module>.map).
function(korvex_add_deliverable module)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  set(_dir ${CMAKE_SOURCE_DIR}/${module})
  # Host classes of the generated wrappers touch no Python header: compiled
  # once, linked into every CPython's module.
  add_library(${module}_hosts OBJECT ${KORVEX_GEN_${module}_HOSTS})
  target_include_directories(${module}_hosts PRIVATE ${KORVEX_PYRT_INCLUDE_DIRS}
                             ${KORVEX_GEN_${module}_DIR})
  add_dependencies(${module}_hosts korvex_gen_${module})
  korvex_gen_unity(${module}_hosts ${module})

  korvex_add_extension(${module} RUNTIME
    SOURCES ${A_SOURCES} ${KORVEX_GEN_${module}_PRODUCT} $<TARGET_OBJECTS:${module}_hosts>
    INCLUDES ${_dir} ${KORVEX_GEN_${module}_DIR})

  # Instantiated standard-library templates carry default visibility; the
  # version script keeps them local as well.
  foreach(_t IN LISTS ${module}_TARGETS)
    add_dependencies(${_t} korvex_gen_${module})
    korvex_gen_unity(${_t} ${module})
    target_link_options(${_t} PRIVATE -Wl,--version-script=${_dir}/${module}.map)
    set_property(TARGET ${_t} APPEND PROPERTY LINK_DEPENDS ${_dir}/${module}.map)
  endforeach()
endfunction()
