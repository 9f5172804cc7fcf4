# Installing like any Linux program: the programs (tabupgm, tabuconv, setup) in bin/, the help
# pages, samples and printer information in share/tabulor/, the manual in share/doc/tabulor/, the
# man pages in share/man/man1/. setup is installed as tabusetup, since a bare "setup" on the PATH
# would say nothing about whose it is; its own texts keep calling it setup.
include(GNUInstallDirs)

# Everything the install takes, built without the tests: what scripts/run.sh and
# scripts/package.sh build, so that `cmake --install` works after either.
add_custom_target(installable)
add_dependencies(installable tabupgm tabuconv setup help_pages sample_sheets sample_data_file printer_info)

install(TARGETS tabupgm tabuconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:setup> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tabusetup)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulor
        FILES_MATCHING PATTERN "*.HLP" PATTERN "*.TAB" PATTERN "*.DAT" PATTERN "printers.lc")
install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tabulor)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tabupgm.1 ${PROJECT_SOURCE_DIR}/docs/tabusetup.1
              ${PROJECT_SOURCE_DIR}/docs/tabuconv.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulor)
set(CPACK_PACKAGE_VENDOR "Tabulor developers")
set(CPACK_PACKAGE_CONTACT "Tabulor developers <tabulor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character-mode spreadsheet whose rows and columns are named by their headings")
set(CPACK_PACKAGE_DESCRIPTION "Tabulor is a spreadsheet for the terminal. Rows and columns are named by \
the headings you type, formulas belong to whole rows or columns and name those headings, and \
numbers are 14-digit decimals. tabusetup sets it up for a printer, a serial line and a display; \
tabuconv converts its spreadsheets to and from DIF, SYLK, CSV and XLSX from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
