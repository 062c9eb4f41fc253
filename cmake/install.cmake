# Installing: `cmake --install build --prefix PREFIX`, and the Debian package
# (`cpack -G DEB` in build/).
#
# The program finds its modules and themes beside its executable (the folder
# of /proc/self/exe), so the executable, libtornquil-draw.so and
# libtornquil-gui.so live together in a private folder,
# PREFIX/libexec/tornquil/, and PREFIX/bin/tornquil is a symbolic link to it:
# the kernel resolves the link, so the program still sees its own folder.
# (libexec rather than lib: Debian wants private programs there, and modules
# outside lib/ are not taken for shared libraries that need ldconfig.) The
# themes are data, kept in PREFIX/share/tornquil/gfx/ and linked as gfx/ into
# the private folder.
include(GNUInstallDirs)

set(TQ_APP_ID "example.vellumark.tornquil" CACHE STRING
  "reverse-DNS name of the desktop entry, the icon and the AppStream data")
set(TQ_PRIVATE_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tornquil)
set(TQ_THEMES_DIR ${CMAKE_INSTALL_DATADIR}/tornquil/gfx)
set(TQ_ICON_NAME ${TQ_APP_ID})
set(staged ${CMAKE_BINARY_DIR}/package-files)  # files made for installing
# 755 folders whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The texts the desktop files show, taken from where the program keeps them.
file(STRINGS ${TQ_ROOT}/app/build_info.h title_line REGEX "ProgramTitle = \"")
string(REGEX REPLACE ".*ProgramTitle = \"([^\"]*)\".*" "\\1" TQ_PRODUCT_NAME "${title_line}")
string(REGEX REPLACE "^[^0-9]*([0-9-]+) .*" "\\1" TQ_COPYRIGHT_YEARS "${TQ_COMPANY_NOTICE}")
string(REGEX REPLACE "^[^0-9]*[0-9-]+ " "" TQ_COMPANY "${TQ_COMPANY_NOTICE}")

# The release date: the newest entry of the changelog, which must be this
# version's.
set(TQ_CHANGELOG ${TQ_ROOT}/assets/package/changelog)
file(STRINGS ${TQ_CHANGELOG} changelog_head LIMIT_COUNT 1)
file(STRINGS ${TQ_CHANGELOG} changelog_dates REGEX "^ -- ")
list(GET changelog_dates 0 changelog_date)
if(NOT changelog_head MATCHES "^tornquil \\(${PROJECT_VERSION}\\) ")
  message(WARNING "assets/package/changelog has no entry for ${PROJECT_VERSION} at its top")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) " _ "${changelog_date}")
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${month}" n)
if(n EQUAL 1)
  set(month "0${month}")
endif()
set(day "${CMAKE_MATCH_1}")
string(LENGTH "${day}" n)
if(n EQUAL 1)
  set(day "0${day}")
endif()
set(TQ_RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${day}")

# --- program, modules, themes ---------------------------------------------
install(TARGETS tornquil RUNTIME DESTINATION ${TQ_PRIVATE_DIR})
# Loaded with dlopen, never run: no execute bit.
install(TARGETS tq_draw tq_gui_module LIBRARY DESTINATION ${TQ_PRIVATE_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(links ${staged}/links)
file(MAKE_DIRECTORY ${links})
file(CREATE_LINK ../${TQ_PRIVATE_DIR}/tornquil ${links}/tornquil SYMBOLIC)
file(CREATE_LINK ../../${TQ_THEMES_DIR} ${links}/gfx SYMBOLIC)
install(FILES ${links}/tornquil DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${links}/gfx DESTINATION ${TQ_PRIVATE_DIR})
# Whatever themes the build made, looked at when installing.
install(DIRECTORY DESTINATION ${TQ_THEMES_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx/ DESTINATION ${TQ_THEMES_DIR} OPTIONAL
  FILES_MATCHING PATTERN "*.zip")

# --- desktop entry, AppStream data, icons --------------------------------
configure_file(${TQ_ROOT}/assets/desktop/tornquil.desktop.in ${staged}/${TQ_APP_ID}.desktop @ONLY)
configure_file(${TQ_ROOT}/assets/desktop/tornquil.metainfo.xml.in ${staged}/${TQ_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${TQ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${TQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# PNG icons are rendered from the SVG; 16 pixels has a drawing of its own.
find_program(TQ_RSVG_CONVERT rsvg-convert)
set(icons)
if(TQ_RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    set(svg ${TQ_ROOT}/assets/icons/tornquil.svg)
    if(size EQUAL 16)
      set(svg ${TQ_ROOT}/assets/icons/tornquil-16.svg)
    endif()
    set(png ${staged}/icons/${size}x${size}/${TQ_ICON_NAME}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}x${size}
      COMMAND ${TQ_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): the PNG icons are left out")
endif()
install(FILES ${TQ_ROOT}/assets/icons/tornquil.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TQ_ICON_NAME}.svg)

# --- manual page, changelog, copyright -------------------------------------
# Compressed without name and time, so the package is the same on every build.
function(tq_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
tq_gzip(${TQ_ROOT}/docs/tornquil.1 ${staged}/tornquil.1.gz)
tq_gzip(${TQ_CHANGELOG} ${staged}/changelog.gz)
configure_file(${TQ_ROOT}/assets/package/copyright.in ${staged}/copyright @ONLY)
install(FILES ${staged}/tornquil.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/changelog.gz ${staged}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- bash completion --------------------------------------------------------
# Printed from the option, switch and keyword tables by a small program, so
# it always offers what the parser accepts.
add_executable(tq_print_bash_completion ${TQ_ROOT}/cli/completion/print_bash_completion.cpp)
target_link_libraries(tq_print_bash_completion PRIVATE tq_cli)
set(TQ_BASH_COMPLETION ${staged}/completion/tornquil)
add_custom_command(OUTPUT ${TQ_BASH_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/completion
  COMMAND tq_print_bash_completion ${TQ_BASH_COMPLETION}
  DEPENDS tq_print_bash_completion VERBATIM)
install(FILES ${TQ_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

add_custom_target(tq_install_files ALL DEPENDS ${icons} ${TQ_BASH_COMPLETION}
  ${staged}/tornquil.1.gz ${staged}/changelog.gz)

# --- Debian package ---------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tornquil)
set(CPACK_PACKAGE_VENDOR "${TQ_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${TQ_COMPANY} <${TQ_SUPPORT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PCX to BMP converter with transforms, frames and watermarks")
set(CPACK_PACKAGE_DESCRIPTION "${TQ_PRODUCT_NAME} converts PCX pictures (scans, faxes, DOS-era art,
game assets) into Windows bitmaps, and can change them on the way: rotate,
resize, flip, brightness, contrast, gamma, invert, greyscale, threshold, a
solid frame, and a text or picture watermark.

It reads every PCX layout in use and refuses truncated or impossible files
instead of inventing pixels. It has a desktop window and a console mode in
which every setting is a command-line switch.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TQ_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop window needs a Qt platform plugin, which no library names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The default watermark font (Arial) is found as Liberation Sans; links and
# mail addresses are opened with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
