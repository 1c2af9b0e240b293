# A command-line tool started once per file (pdfprobe over a folder of PDFs)
# spends more time in the dynamic loader, mapping and binding some thirty
# shared libraries, than on a small file's text. Such a tool may link the
# archives of the system libraries the engine uses instead: it then starts in
# about a millisecond. The window program keeps the shared libraries, which it
# shares with Qt.
#
# docovia_link_system_archives(TARGET) marks a program for this; the layers'
# SYSTEM dependencies named in DOCOVIA_ARCHIVED_SYSTEM_TARGETS then drop out of
# its link and docovia_system_archives comes in their place. Where an archive
# is missing, or the option is off, every program links the shared libraries.
option(DOCOVIA_STATIC_SYSTEM_LIBS "Command-line tools link the system libraries' archives" ON)

# The imported targets the archives stand in for.
set(DOCOVIA_ARCHIVED_SYSTEM_TARGETS
    PkgConfig::FONTCONFIG PkgConfig::FREETYPE ICU::uc JPEG::JPEG PNG::PNG TIFF::TIFF GIF::GIF PkgConfig::CAIRO
    PkgConfig::OPENJPEG ZLIB::ZLIB PkgConfig::LIBDEFLATE pugixml::pugixml)

# Those libraries and every library their archives need in turn.
set(_archives openjp2 fontconfig freetype icuuc icudata jpeg png16 tiff gif cairo pixman-1 expat brotlidec
              brotlicommon xcb-shm xcb-render Xrender Xext X11 xcb Xau Xdmcp webp Lerc jbig zstd lzma deflate z pugixml)

set(_paths)
set(DOCOVIA_SYSTEM_ARCHIVES_FOUND ${DOCOVIA_STATIC_SYSTEM_LIBS})
if(DOCOVIA_STATIC_SYSTEM_LIBS)
  foreach(_name ${_archives})
    find_library(DOCOVIA_ARCHIVE_${_name} NAMES lib${_name}.a NO_CACHE)
    if(NOT DOCOVIA_ARCHIVE_${_name})
      message(STATUS "lib${_name}.a not found: the command-line tools link the shared system libraries")
      set(DOCOVIA_SYSTEM_ARCHIVES_FOUND OFF)
      break()
    endif()
    list(APPEND _paths ${DOCOVIA_ARCHIVE_${_name}})
  endforeach()
endif()

if(DOCOVIA_SYSTEM_ARCHIVES_FOUND)
  find_package(Threads REQUIRED)
  add_library(docovia_system_archives INTERFACE)
  # One group: the archives refer to each other in no single order.
  target_link_libraries(docovia_system_archives INTERFACE "-Wl,--start-group" ${_paths} "-Wl,--end-group"
                        Threads::Threads ${CMAKE_DL_LIBS} m)
endif()

# Whether the program being linked takes the archives.
set(DOCOVIA_TAKES_ARCHIVES "$<BOOL:$<TARGET_PROPERTY:DOCOVIA_LINKS_SYSTEM_ARCHIVES>>")

# Item as a SYSTEM dependency of a layer: left out of a program that takes
# the archives when they stand in for it.
function(docovia_system_dependency out item)
  if(DOCOVIA_SYSTEM_ARCHIVES_FOUND AND item IN_LIST DOCOVIA_ARCHIVED_SYSTEM_TARGETS)
    set(${out} "$<$<NOT:${DOCOVIA_TAKES_ARCHIVES}>:${item}>" "$<${DOCOVIA_TAKES_ARCHIVES}:docovia_system_archives>"
        PARENT_SCOPE)
  else()
    set(${out} ${item} PARENT_SCOPE)
  endif()
endfunction()

function(docovia_link_system_archives target)
  if(DOCOVIA_SYSTEM_ARCHIVES_FOUND)
    set_target_properties(${target} PROPERTIES DOCOVIA_LINKS_SYSTEM_ARCHIVES ON)
    # The C++ runtime too: with no shared C++ library left to share it with,
    # loading it is the largest part of what start-up still costs.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    # Shared libraries none of its code calls (Qt, which only the clipboard
    # uses) are not loaded at its start.
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
endfunction()
