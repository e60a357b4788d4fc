# Helpers that make each layer of the tree an object library with an include
# root of its own.
#
# A layer's include root is a folder in the build tree holding one symbolic
# link, named by the layer's path, to its source folder: the root of
# morlith/core holds only morlith/core, so "morlith/core/page/layers.h"
# resolves for the layers that link morlith_core and for nobody else. The
# source tree itself is never an include directory.

set(MORLITH_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include_roots)

# With clang, the standard headers most of the engine's files include are
# precompiled once per layer of eight files or more: parsing them is most of
# an unoptimised compile (the sanitizer build), and clang reads a precompiled
# header lazily. GCC loads its whole precompiled header into every compile,
# which costs small files more than it saves large ones. Not under ccache,
# which does not cache compiles that use a precompiled header.
set(MORLITH_LAYER_PCH OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(MORLITH_LAYER_PCH ON)
endif()
set(MORLITH_LAYER_PCH_HEADERS <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <memory> <new>
  <string> <utility> <vector>)

# Each layer's files compile in batches, one compile a batch (a unity build):
# most of a small file's compile is the headers it shares with its
# neighbours. A file that picks its own instruction set (a "#pragma GCC
# target", a target or target_clones attribute, or a target region of
# morlith/core/pixels/target_region.h) compiles alone, as it would change the
# instruction set of the files after it in a batch; the lane kernels are
# also the longest compiles, which then run beside the batches. Off, every
# file is a compile of its own (for incremental work on a few files).
option(MORLITH_UNITY_BUILD "Compile each layer's files in batches" ON)
set(MORLITH_UNITY_BATCH_SIZE 8 CACHE STRING "Files in a layer's batch (MORLITH_UNITY_BUILD)")
set(MORLITH_OWN_TARGET_REGEX "#[ \t]*pragma[ \t]+GCC[ \t]+target|target_clones|MORLITH_TARGET_BEGIN|__attribute__\\(\\(target\\(")

# The sources a layer compiles alone in a unity build.
function(morlith_unity_exclusions sources)
  foreach(f ${sources})
    file(STRINGS ${f} own_target REGEX "${MORLITH_OWN_TARGET_REGEX}" LIMIT_COUNT 1)
    if(own_target)
      set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# With EXCLUDE the layer's folder in the root is a real folder holding one
# link per entry of the source folder but the excluded ones, so that the
# headers of a sub-folder another layer builds stay out of sight.
function(morlith_include_root target dir)
  cmake_parse_arguments(R "" "" "EXCLUDE" ${ARGN})
  set(root ${MORLITH_INCLUDE_ROOTS}/${target})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT R_EXCLUDE)
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  else()
    if(IS_SYMLINK ${root}/${dir})
      file(REMOVE ${root}/${dir})
    endif()
    file(MAKE_DIRECTORY ${root}/${dir})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/${dir}
         ${PROJECT_SOURCE_DIR}/${dir}/*)
    list(REMOVE_ITEM entries ${R_EXCLUDE})
    foreach(e ${entries})
      if(NOT EXISTS ${root}/${dir}/${e})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir}/${e} ${root}/${dir}/${e} SYMBOLIC)
      endif()
    endforeach()
  endif()
  set(MORLITH_LAYER_ROOT ${root} PARENT_SCOPE)
endfunction()

# morlith_layer(<target> DIR <folder> [EXCLUDE <sub-folders>...] [DEPS <targets and libraries>...]
#               [PRIVATE_DEPS <libraries>...])
# Every .cpp below the folder, except those below an EXCLUDE sub-folder (which
# a layer of its own builds, and whose headers this layer does not see),
# compiled with the engine's warnings; the layers and libraries in DEPS are
# the only ones whose headers it sees. PRIVATE_DEPS are linked and seen by
# this layer alone, not by the layers above it.
function(morlith_layer target)
  cmake_parse_arguments(L "" "DIR" "EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${L_DIR}/*.cpp)
  foreach(sub ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${L_DIR}/${sub}/")
  endforeach()
  add_library(${target} OBJECT ${sources})
  morlith_include_root(${target} ${L_DIR} EXCLUDE ${L_EXCLUDE})
  target_include_directories(${target} PUBLIC ${MORLITH_LAYER_ROOT})
  target_compile_options(${target} PRIVATE ${MORLITH_WARN} ${MORLITH_FUZZ_COVERAGE})
  target_compile_definitions(${target} PRIVATE MORLITH_BUILDING=1)
  target_link_libraries(${target} PUBLIC ${L_DEPS})
  if(L_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${L_PRIVATE_DEPS})
  endif()
  list(LENGTH sources count)
  if(MORLITH_LAYER_PCH AND count GREATER_EQUAL 8)
    target_precompile_headers(${target} PRIVATE ${MORLITH_LAYER_PCH_HEADERS})
  endif()
  if(MORLITH_UNITY_BUILD AND count GREATER 1)
    morlith_unity_exclusions("${sources}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MORLITH_UNITY_BATCH_SIZE})
  endif()
endfunction()

# A layer made of headers only.
function(morlith_header_layer target)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  add_library(${target} INTERFACE)
  morlith_include_root(${target} ${L_DIR})
  target_include_directories(${target} INTERFACE ${MORLITH_LAYER_ROOT})
  target_link_libraries(${target} INTERFACE ${L_DEPS})
endfunction()
