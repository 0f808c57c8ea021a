# The Debian package (cmake --build --preset release --target package): the programs in
# lib/zorad with their links in bin, the shipped knowledge base in share/zorad (read-only; each
# user runs on a copy of it, see platform/installation_dir.h), the desktop entry and icon, and the
# manual pages. Included last, so that every program target is known.

include(GNUInstallDirs)

foreach(program zorad zorad-cli zorad-kbc)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION lib/zorad)
    install(CODE "
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(CREATE_LINK ../lib/zorad/${program} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)")
  endif()
endforeach()

# The compiled knowledge base, without what a run of the program writes into its home.
install(DIRECTORY ${ZORAD_HOME}/ DESTINATION share/zorad
        REGEX "\\.[tT][mM][pP]$|(^|/)ZORAD41\\.PRF$|(^|/)Fonts\\.cnf$|\\.(CON|SIM|con|sim)$|\\.part$" EXCLUDE)
# The stamp by which a user's copy knows that the package brought another knowledge base.
install(CODE "
  file(GLOB_RECURSE kb_files \"${ZORAD_HOME}/ZRDFILES/*\")
  list(SORT kb_files)
  set(digest \"${PROJECT_VERSION}\")
  foreach(f IN LISTS kb_files)
    file(SHA256 \"\${f}\" h)
    string(APPEND digest \" \${h}\")
  endforeach()
  string(SHA256 stamp \"\${digest}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/zorad/PACKAGE\" \"${PROJECT_VERSION} \${stamp}\\n\")")

install(FILES ${CMAKE_SOURCE_DIR}/packaging/zorad.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zorad.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/man/zorad.1 ${CMAKE_SOURCE_DIR}/packaging/man/zorad-cli.1
              ${CMAKE_SOURCE_DIR}/packaging/man/zorad-kbc.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zorad developers <zorad@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagnostic expert system and teaching tool for internal medicine")
set(CPACK_PACKAGE_DESCRIPTION "Zorad keeps a ranked differential diagnosis for a patient from the
findings entered, explains it, proposes the most useful next finding, and runs simulated
patients for students. It ships with a knowledge base of adult internal medicine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
