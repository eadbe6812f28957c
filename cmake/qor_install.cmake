# Install rules, the CMake package, the pkg-config file and the Debian packages.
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
#
# Each file belongs to one of two components, which are the two Debian packages:
# qor (the programs, the CGI program, its data files, the man pages) and
# libqor-dev (the library, its headers, the CMake package, the pkg-config file).
# The packages carry Debian's documentation files besides (the copyright file,
# the changelog) and their man pages compressed, which cmake --install leaves out:
# those rules are EXCLUDE_FROM_ALL, and only CPack installs them, component by
# component.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QOR_CGI_DIR lib/cgi-bin)
set(QOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/qor)
set(QOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qor)

install(TARGETS logbridge runlist DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT qor)
install(TARGETS standings DESTINATION ${QOR_CGI_DIR} COMPONENT qor)
install(FILES
    standings/standings.css
    standings/site-config.example.xml
    standings/lighttpd-standings.conf
    standings/varnish-standings.vcl
    DESTINATION ${QOR_DATA_DIR} COMPONENT qor)

# The man pages: as they stand for cmake --install, compressed (gzip -9n, no
# name or time in the header, so the bytes follow the page) for the package.
set(QOR_MAN_PAGES converter/logbridge.1 filter/runlist.1 standings/standings.8)
set(QOR_MAN_GZ)
foreach(page IN LISTS QOR_MAN_PAGES)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE ".*\\." "" section ${name})
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${PROJECT_SOURCE_DIR}/${page} ${gz}
        DEPENDS ${page} VERBATIM)
    list(APPEND QOR_MAN_GZ ${gz})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
        COMPONENT qor_plain_man)
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
        COMPONENT qor EXCLUDE_FROM_ALL)
endforeach()
add_custom_target(qor_man_gz ALL DEPENDS ${QOR_MAN_GZ})

# Every header of lib/ but the private ones and the internal/ folders (the tree's
# own helpers), wherever a module keeps it.
install(DIRECTORY lib/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qor COMPONENT dev
    FILES_MATCHING PATTERN "*.h" PATTERN "*_private.h" EXCLUDE PATTERN "internal" EXCLUDE)

install(TARGETS qor_lib EXPORT qorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/qor)
install(EXPORT qorTargets NAMESPACE qor:: DESTINATION ${QOR_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/qorConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/qorConfig.cmake INSTALL_DESTINATION ${QOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qorConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/qorConfigVersion.cmake DESTINATION ${QOR_CMAKE_DIR}
    COMPONENT dev)

# The pkg-config file names the prefix of the installation itself, which is
# known only when installing (cmake --install --prefix, or CPack's /usr).
install(CODE "
    set(QOR_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(QOR_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(QOR_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(QOR_PC_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/qor_lib.pc.in\"
        \"${CMAKE_CURRENT_BINARY_DIR}/qor_lib.pc\" @ONLY)
" COMPONENT dev)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qor_lib.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The packages' maintainer, in their control files, the copyright file and the
# changelog: -DQOR_DEB_MAINTAINER="Name <mail>" when configuring. By default it is
# made of DEBFULLNAME and DEBEMAIL, as Debian's own tools read them, where both
# are set.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(QOR_DEB_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(QOR_DEB_MAINTAINER_DEFAULT "The qor developers <qor-devel@example.org>")
endif()
set(QOR_DEB_MAINTAINER "${QOR_DEB_MAINTAINER_DEFAULT}" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <mail>\"")

# Debian's documentation files of each package: the copyright file (the MIT
# terms of LICENSE, under Debian's name for them, Expat) and the changelog,
# compressed as gzip -9n. The version has no Debian revision: the packages are
# built from this tree itself, a native package, whose changelog is changelog.gz.
set(QOR_DEB_VERSION ${PROJECT_VERSION})
set(QOR_DEB_DOC ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(packaging/debian/copyright ${QOR_DEB_DOC}/copyright @ONLY)
configure_file(packaging/debian/changelog.in ${QOR_DEB_DOC}/changelog @ONLY)
add_custom_command(OUTPUT ${QOR_DEB_DOC}/changelog.gz
    COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${QOR_DEB_DOC}/changelog
            ${QOR_DEB_DOC}/changelog.gz
    DEPENDS ${QOR_DEB_DOC}/changelog VERBATIM)
add_custom_target(qor_deb_doc ALL DEPENDS ${QOR_DEB_DOC}/changelog.gz)
foreach(component qor dev)
    if(component STREQUAL dev)
        set(package libqor-dev)
    else()
        set(package qor)
    endif()
    install(FILES ${QOR_DEB_DOC}/copyright ${QOR_DEB_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# cpack -G DEB: the packages qor and libqor-dev of the components above,
# installed under /usr, their programs stripped. The first line of each
# component's description is the package's synopsis (CPack puts a package
# summary of its own before it only where CPACK_PACKAGE_DESCRIPTION_SUMMARY is
# set, so it is not).
set(CPACK_PACKAGE_NAME qor)
set(CPACK_PACKAGE_VENDOR "The qor developers")
set(CPACK_PACKAGE_CONTACT "${QOR_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL qor dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_QOR_PACKAGE_NAME qor)
set(CPACK_DEBIAN_QOR_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_QOR_DESCRIPTION "\
programming-contest results: log converter, runlog filter, standings CGI
logbridge converts a contest's XML log into an ejudge runlog or a testsys
event log; runlist lists the judged runs of a runlog; standings is a CGI
program that shows an ejudge contest's standings, with its stylesheet and
a lighttpd configuration.")
# dpkg-shlibdeps works out the shared libraries the programs need (zlib1g,
# libc6, libstdc++6, ...).
set(CPACK_DEBIAN_QOR_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_QOR_PACKAGE_SUGGESTS "lighttpd")

# What a user of the library builds with: the headers include the standard
# library's alone, but the library calls zlib, which the pkg-config file
# requires and the CMake package looks for.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libqor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "zlib1g-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "\
contest standings library qor_lib: static library and headers
qor_lib is a C++ library for programming-contest web programs: a standings
engine with five scoring systems, readers of ejudge's files, CGI helpers and
HTML standings pages, exporters and a template engine. This package holds the
static library, its headers, a CMake package (find_package(qor)) and a
pkg-config file (qor_lib).")
include(CPack)
