# Install rules, the CMake package, the pkg-config file and the Debian package.
#
#   <prefix>/bin/logbridge, runlist
#   <prefix>/lib/cgi-bin/standings                      (Debian's CGI directory)
#   <prefix>/share/qor/standings.css, site-config.example.xml, lighttpd-standings.conf,
#   varnish-standings.vcl
#   <prefix>/<libdir>/libqor_lib.a
#   <prefix>/include/qor/<module>/*.h                   public headers only
#   <prefix>/<libdir>/cmake/qor/                         find_package(qor): qor::qor_lib
#   <prefix>/<libdir>/pkgconfig/qor_lib.pc
#   <prefix>/share/man/man1/logbridge.1, runlist.1, man8/standings.8
#
# The headers include each other as "core/tracked_mem.h" and the like, as they
# do in the source tree, so a consumer gets both include/ (for
# <qor/contest/contest.h>) and include/qor on its include path, from the
# exported target and from the pkg-config file alike.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QOR_CGI_DIR lib/cgi-bin)
set(QOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/qor)
set(QOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qor)

install(TARGETS logbridge runlist DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS standings DESTINATION ${QOR_CGI_DIR})
install(FILES
    standings/standings.css
    standings/site-config.example.xml
    standings/lighttpd-standings.conf
    standings/varnish-standings.vcl
    DESTINATION ${QOR_DATA_DIR})
install(FILES converter/logbridge.1 filter/runlist.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES standings/standings.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)

# Every header of lib/ but the private ones and the internal/ folders (the tree's
# own helpers), wherever a module keeps it.
install(DIRECTORY lib/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qor
    FILES_MATCHING PATTERN "*.h" PATTERN "*_private.h" EXCLUDE PATTERN "internal" EXCLUDE)

install(TARGETS qor_lib EXPORT qorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/qor)
install(EXPORT qorTargets NAMESPACE qor:: DESTINATION ${QOR_CMAKE_DIR})
configure_package_config_file(cmake/qorConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/qorConfig.cmake INSTALL_DESTINATION ${QOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qorConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/qorConfigVersion.cmake DESTINATION ${QOR_CMAKE_DIR})

# The pkg-config file names the prefix of the installation itself, which is
# known only when installing (cmake --install --prefix, or CPack's /usr).
install(CODE "
    set(QOR_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(QOR_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(QOR_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(QOR_PC_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/qor_lib.pc.in\"
        \"${CMAKE_CURRENT_BINARY_DIR}/qor_lib.pc\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qor_lib.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cpack -G DEB: one package of the files above, installed under /usr.
set(CPACK_PACKAGE_NAME qor)
set(CPACK_PACKAGE_VENDOR "qor")
set(CPACK_PACKAGE_CONTACT "qor maintainers <qor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "programming-contest results: log converter, runlog filter, standings CGI, library")
set(CPACK_PACKAGE_DESCRIPTION "\
logbridge converts a contest's XML log into an ejudge runlog or a testsys
event log; runlist lists the judged runs of a runlog; standings is a CGI
program that shows an ejudge contest's standings. The static library
qor_lib, its headers, a CMake package and a pkg-config file are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# dpkg-shlibdeps works out the shared libraries the programs need (zlib1g,
# libc6, libstdc++6, ...).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zlib1g-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lighttpd")
include(CPack)
