# The layers of the core, lowest first: each folder is one static library zoradcore_<folder> that
# links only the layer below it. A layer's headers are not found through the source folder but
# through a tree of links in the build (layers/<folder>/<folder>/*.h), which is on the include
# path of that library alone and of whatever links it; so a file that includes a header of a
# layer above its own does not compile.
set(ZORAD_LAYERS platform kb inference case lexicon sim app)

# zorad_header_links(TARGET FOLDER PREFIX): the headers of FOLDER (its own files, not its
# subfolders) reachable by TARGET and its users as "PREFIX/name.h".
function(zorad_header_links target folder prefix)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${prefix})
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${prefix}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# zorad_core_module(): the calling folder as a layer: its .cpp files in zoradcore_<folder>, linking
# the layer below, and every tests/*.cpp of it in one test program named after the folder.
function(zorad_core_module)
  get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  list(FIND ZORAD_LAYERS ${module} index)
  if(index LESS 0)
    message(FATAL_ERROR "${module} is not one of the layers ${ZORAD_LAYERS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(zoradcore_${module} STATIC ${sources})
  zorad_header_links(zoradcore_${module} ${CMAKE_CURRENT_SOURCE_DIR} ${module})
  if(index GREATER 0)
    math(EXPR below "${index} - 1")
    list(GET ZORAD_LAYERS ${below} lower)
    target_link_libraries(zoradcore_${module} PUBLIC zoradcore_${lower})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    zorad_add_test(${module}_tests ${tests})
  endif()
endfunction()
