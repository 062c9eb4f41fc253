# The shipped themes: each folder of assets/themes becomes gfx/<key>.zip
# beside the executable, packed from its committed theme.cfg and PNGs.
set(tq_theme_sources ${TQ_ROOT}/assets/themes)
file(GLOB tq_theme_keys RELATIVE ${tq_theme_sources} CONFIGURE_DEPENDS ${tq_theme_sources}/*)
set(tq_theme_archives)
foreach(key ${tq_theme_keys})
  if(NOT IS_DIRECTORY ${tq_theme_sources}/${key})
    continue()
  endif()
  file(GLOB entries RELATIVE ${tq_theme_sources}/${key} CONFIGURE_DEPENDS
    ${tq_theme_sources}/${key}/theme.cfg ${tq_theme_sources}/${key}/*.png)
  list(SORT entries)
  set(depends)
  foreach(entry ${entries})
    list(APPEND depends ${tq_theme_sources}/${key}/${entry})
  endforeach()
  set(archive ${CMAKE_BINARY_DIR}/gfx/${key}.zip)
  # A fixed time stamp keeps the archives the same from build to build.
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gfx
    COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${entries}
    WORKING_DIRECTORY ${tq_theme_sources}/${key}
    DEPENDS ${depends}
    COMMENT "Packing theme ${key}"
    VERBATIM)
  list(APPEND tq_theme_archives ${archive})
endforeach()
add_custom_target(tq_themes ALL DEPENDS ${tq_theme_archives})

# Only the desktop module reads theme archives.
target_link_libraries(tq_gui PUBLIC tq_zip)
target_link_libraries(tq_gui_module PRIVATE tq_zip)
# Whatever links the desktop code finds the themes built beside it.
add_dependencies(tq_gui tq_themes)
