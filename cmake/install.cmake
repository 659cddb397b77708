# The installed game: the program, a desktop entry, AppStream metadata, icons drawn from
# Brax's own picture, a man page written from --help, and the Debian package made of them.
# The program reads no file of its own at run time, so an installed tree works from any
# prefix it is moved to.
include(GNUInstallDirs)

option(BRAX_DEBIAN "Lay out the installed files as a Debian package needs them" OFF)
set(BRAX_HOMEPAGE "https://www.example.com/brax3d" CACHE STRING
    "The game's home page, named by the desktop metadata (its screenshots lie below it)")
set(BRAX_APP_ID "com.example.brax3d")
set(BRAX_SUMMARY "Small action game: a hamster in a ball against Brax Volto")
set(BRAX_ICON_SIZES 16 22 24 32 48 64 128 256)

# The release is the changelog's newest entry: its version must be the project's, and its
# date is the one the man page and the metadata give.
file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^brax3d \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${changelog_top}', "
                        "not an entry for version ${PROJECT_VERSION}")
endif()
file(STRINGS packaging/changelog changelog_dates REGEX "^ -- .*  ")
list(GET changelog_dates 0 changelog_date)
# The day is read without the leading zero that `date -R` writes below the 10th.
if(NOT changelog_date MATCHES ", 0?([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: no date in '${changelog_date}'")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1")
if(release_month LESS 10)
    string(PREPEND release_month 0)
endif()
if(release_day LESS 10)
    string(PREPEND release_day 0)
endif()
set(BRAX_RELEASE_DATE "${release_year}-${release_month}-${release_day}")

set(DIST_DIR "${CMAKE_BINARY_DIR}/dist")
configure_file(packaging/brax3d.desktop.in "${DIST_DIR}/${BRAX_APP_ID}.desktop" @ONLY)
configure_file(packaging/brax3d.metainfo.xml.in "${DIST_DIR}/${BRAX_APP_ID}.metainfo.xml" @ONLY)

# The icons: a tool that runs one of Brax's turns on a headless machine and cuts his picture
# from the screen.
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE brax_game brax_platform)
set(icon_files)
foreach(size IN LISTS BRAX_ICON_SIZES)
    list(APPEND icon_files "${DIST_DIR}/icons/${size}x${size}/apps/brax3d.png")
endforeach()
add_custom_command(
    OUTPUT ${icon_files}
    COMMAND make_icons "${DIST_DIR}/icons" ${BRAX_ICON_SIZES}
    DEPENDS make_icons
    COMMENT "Drawing the icons from Brax's picture")

# The man page, from what the program just built says to --help and --version.
set(man_page "${DIST_DIR}/brax3d.6")
add_custom_command(
    OUTPUT "${man_page}"
    COMMAND sh "${CMAKE_SOURCE_DIR}/tools/man_page.sh" $<TARGET_FILE:brax3d> "${BRAX_SUMMARY}"
            "${BRAX_RELEASE_DATE}" "${man_page}"
    DEPENDS brax3d tools/man_page.sh
    COMMENT "Writing the man page from --help"
    VERBATIM)
set(dist_files ${icon_files} "${man_page}")

# Debian wants its man pages and changelogs compressed, without a time stamp.
if(BRAX_DEBIAN)
    foreach(file IN ITEMS "${man_page}" "${DIST_DIR}/changelog")
        add_custom_command(
            OUTPUT "${file}.gz"
            COMMAND gzip -n -9 -k -f "${file}"
            DEPENDS "${file}")
        list(APPEND dist_files "${file}.gz")
    endforeach()
    configure_file(packaging/changelog "${DIST_DIR}/changelog" COPYONLY)
endif()
add_custom_target(dist_files ALL DEPENDS ${dist_files})

# Debian keeps games in /usr/games.
if(BRAX_DEBIAN)
    set(BRAX_BINDIR games)
else()
    set(BRAX_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS brax3d RUNTIME DESTINATION ${BRAX_BINDIR})
install(FILES "${DIST_DIR}/${BRAX_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${DIST_DIR}/${BRAX_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS BRAX_ICON_SIZES)
    install(FILES "${DIST_DIR}/icons/${size}x${size}/apps/brax3d.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(BRAX_DEBIAN)
    install(FILES "${man_page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES "${DIST_DIR}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME brax3d)
else()
    install(FILES "${man_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# `cpack -G DEB` in the build directory: brax3d_VERSION_ARCH.deb, its dependencies found by
# dpkg-shlibdeps from the libraries the program links.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brax3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "brax3d developers <brax3d@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${BRAX_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "\
You are Vareza, a hamster in a ball, rolling around a walled room on a space
station. Roll over Brax Volto before the countdown of 150 moves runs out.
Brax wanders at random, fires rockets and throws pipe bombs: one hit and you
are done. Press T at any time to type a line to Brax and hear what he thinks
of you.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BRAX_HOMEPAGE}")
include(CPack)
