# vorlane_component(<folder> [DEPS <folder>...]): the static library
# vorlane_<folder> of src/<folder>/*.cpp (tests excluded).
#
# Its headers are reachable as "<folder>/x.h" only through an include root of
# its own (build/include_roots/<folder>/<folder> → src/<folder>), which it
# passes on to the components that name it, directly or through others. So
# a component that includes a header of one it does not depend on fails to
# compile, and a cycle cannot be declared (a component must exist before
# another names it).
set(VORLANE_COMPONENTS "" CACHE INTERNAL "")
set(VORLANE_COMPONENT_NAMES "" CACHE INTERNAL "")
function(vorlane_component name)
  cmake_parse_arguments(C "" "" "DEPS" ${ARGN})
  foreach(dep IN LISTS C_DEPS)
    if(NOT TARGET vorlane_${dep})
      message(FATAL_ERROR "component ${name} names ${dep}, which is not declared before it")
    endif()
  endforeach()
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  if(srcs)
    add_library(vorlane_${name} STATIC ${srcs})
    target_include_directories(vorlane_${name} PUBLIC ${root})
    foreach(dep IN LISTS C_DEPS)
      target_link_libraries(vorlane_${name} PUBLIC vorlane_${dep})
    endforeach()
  else()
    add_library(vorlane_${name} INTERFACE)
    target_include_directories(vorlane_${name} INTERFACE ${root})
    foreach(dep IN LISTS C_DEPS)
      target_link_libraries(vorlane_${name} INTERFACE vorlane_${dep})
    endforeach()
  endif()
  set(VORLANE_COMPONENTS ${VORLANE_COMPONENTS} vorlane_${name} CACHE INTERNAL "")
  set(VORLANE_COMPONENT_NAMES ${VORLANE_COMPONENT_NAMES} ${name} CACHE INTERNAL "")
endfunction()
