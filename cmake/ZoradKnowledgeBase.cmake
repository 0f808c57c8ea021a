# zorad_compile_kb(TARGET SOURCE_DIR HOME): a target that compiles the *.kb files of SOURCE_DIR
# with zorad-kbc into the installation directory HOME, again whenever a source file or the
# compiler changes.
function(zorad_compile_kb target source_dir home)
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.kb)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND zorad-kbc build ${source_dir} ${home}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS zorad-kbc ${sources}
    BYPRODUCTS ${home}/ZRDFILES/dcode.zrd ${home}/ZRDFILES/dtxt.zrd
    COMMENT "Compiling the knowledge base of ${source_dir} into ${home}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
