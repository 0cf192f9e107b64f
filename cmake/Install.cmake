# What `cmake --install` puts under the prefix: the programs in bin, their
# manual pages (compressed, as Debian wants them) in share/man, and the
# repository definitions, the seed and the repository-creation script in
# share/<project>, where the script finds them next to itself; the README
# and the demo schema with its parameters file in share/doc/<project>.
include(GNUInstallDirs)

set(MR_DATADIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

foreach(program xsdload dtdload setcreate setpurge setshow msgshow)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

find_program(MR_GZIP gzip REQUIRED)
file(GLOB mr_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
set(mr_man_outputs)
foreach(page ${mr_man_pages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  set(out ${PROJECT_BINARY_DIR}/man/${name}.gz)
  # -n leaves the name and time out, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${PROJECT_BINARY_DIR}/man/${name}
    COMMAND ${MR_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/${name}
    DEPENDS ${page} VERBATIM)
  list(APPEND mr_man_outputs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${mr_man_outputs})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/ DESTINATION ${MR_DATADIR}/db
  FILES_MATCHING PATTERN "*.sql")
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/new-repo.sh DESTINATION ${MR_DATADIR})

set(mr_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${mr_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMAND ${MR_GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${mr_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${mr_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Getting started points here for the demo schema: it must be in the
# package, not only in the source tree.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/data/demo/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/demo
  FILES_MATCHING PATTERN "*.xsd" PATTERN "*.params")
