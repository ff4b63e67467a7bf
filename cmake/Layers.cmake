# One static library per layer; its sources are every .cpp under the layer's folder, so adding a
# file needs no edit here.
#
# A layer's headers are seen through its own include root: a folder in the build tree holding only
# a link to the layer's folder under its path in the source tree ("engine", "game/level"). Code
# finds the headers of the layers it links and no others, so an include against the order of the
# layers fails to compile. Tests, benchmarks and tools include from the source tree's top.
function(citybus_include_root name dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  set(root ${PROJECT_BINARY_DIR}/include_roots/${name})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${rel})
    file(CREATE_LINK ${dir} ${root}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

function(citybus_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  citybus_include_root(${name} ${dir})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A folder of game/ as a library: `name` is the folder, BELOW the game folders it builds on. It
# links them and everything they build on privately, so each folder sees the headers of the
# folders beneath it and a folder above stays out of reach. EXTERNAL lists the lower layers and
# packages it uses (public: its headers may name them).
function(citybus_game_part name)
  cmake_parse_arguments(PART "" "" "BELOW;EXTERNAL" ${ARGN})
  set(target citybus_game_${name})
  citybus_layer(${target} ${PROJECT_SOURCE_DIR}/game/${name} ${PART_EXTERNAL})
  set(reach)
  foreach(below ${PART_BELOW})
    get_property(under GLOBAL PROPERTY citybus_game_${below}_reach)
    list(APPEND reach citybus_game_${below} ${under})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY ${target}_reach ${reach})
  if(reach)
    target_link_libraries(${target} PRIVATE ${reach})
  endif()
endfunction()
