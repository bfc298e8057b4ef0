# kovalt_core_library(<folder> [DEPS <folder>...] [LINK <library>...] SOURCES <file>...)
#
# Makes the static library kovalt_core_<folder> (a "/" in the folder becomes "_") from the
# sources of src/core/<folder>. DEPS names the core folders it builds on; they must already
# exist, so the folders are added bottom up and a dependency can only point down.
#
# Every source and header of the folder is checked before it is compiled: an include of a core
# folder that is neither the folder itself nor one it builds on, directly or through another,
# fails the build with the file and the include named.
function(kovalt_core_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS;LINK;SOURCES")
  string(REPLACE "/" "_" name "kovalt_core_${folder}")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${KOVALT_CORE_ROOT}/..)
  target_link_libraries(${name} PUBLIC kovalt_platform PRIVATE kovalt_warnings ${arg_LINK})
  target_compile_definitions(${name} PUBLIC KOVALT_VERSION="${PROJECT_VERSION}")

  set(allowed ${folder})
  foreach(dep IN LISTS arg_DEPS)
    string(REPLACE "/" "_" dep_name "kovalt_core_${dep}")
    if(NOT TARGET ${dep_name})
      message(FATAL_ERROR "core folder ${folder} builds on ${dep}, which is not added before it")
    endif()
    target_link_libraries(${name} PUBLIC ${dep_name})
    get_target_property(dep_allowed ${dep_name} KOVALT_CORE_FOLDERS)
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${name} PROPERTIES KOVALT_CORE_FOLDERS "${allowed}")

  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(checked ${sources} ${headers})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${folder}" "-DALLOWED=${allowed}" "-DFILES=${checked}"
            "-DSTAMP=${stamp}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    COMMENT "Checking the includes of core folder ${folder}"
    VERBATIM)
  target_sources(${name} PRIVATE ${stamp})
  set_property(GLOBAL APPEND PROPERTY KOVALT_CORE_LIBRARIES ${name})
endfunction()
