# zorad_core_module(): adds every .cpp of the calling folder to the core library, and every
# tests/*.cpp of it to one test program named after the folder.
function(zorad_core_module)
  get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    target_sources(zoradcore PRIVATE ${sources})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    zorad_add_test(${module}_tests ${tests})
  endif()
endfunction()
