# The Debian package of an installed korvel, built by scripts/package through CPack: the
# install rules' tree under /usr, its run-time dependencies read off the binaries by
# dpkg-shlibdeps, the binaries stripped. Nothing runs at install or removal: the desktop's own
# triggers pick up the menu entry, the icons and the thumbnailer, and dpkg removes every file.

set(KORVEL_PACKAGE_MAINTAINER "korvel maintainers <maintainers@korvel.example>"
    CACHE STRING "The Debian package's maintainer, Name <address>")

# What Debian asks of every package's documentation folder.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/korvel)
string(TIMESTAMP KORVEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in
               ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/package/changelog > ${PROJECT_BINARY_DIR}/package/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/package/changelog)
add_custom_target(korvel-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "fast single-document picture viewer
korvel opens one picture at a time, fits it to the window, zooms with the
mouse wheel and scrolls over pictures larger than the window, computing only
the part of the scaled picture that the window shows, in one of nine rescale
modes.
.
Pictures are decoded by a small process of their own under limits, so a
malformed file cannot take the viewer down. korvel-render draws what the
viewer would show without a screen; file managers make their thumbnails
through it.")
include(CPack)
