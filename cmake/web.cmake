# The WebAssembly build (emscripten): libraries from the prefix tools/web/build-deps fills, linked as
# static archives by path (the -l names would pull emscripten's ports, which download), no curl and no
# threads, and the page around the game.

list(GET CMAKE_FIND_ROOT_PATH 0 EF_WEB_PREFIX)
if(NOT EF_WEB_PREFIX OR NOT EXISTS "${EF_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "web build: CMAKE_FIND_ROOT_PATH must name the prefix tools/web/build-deps made "
                      "(no libSDL2.a under '${EF_WEB_PREFIX}/lib'); tools/web/build sets it")
endif()

# wasm-ld takes --whole-archive like ld; CMake knows it only for desktop platforms.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

add_library(ef_web_deps INTERFACE)
# web/include: headers this emscripten's libc++ lacks (<coroutine>).
target_include_directories(ef_web_deps SYSTEM INTERFACE
  ${CMAKE_SOURCE_DIR}/web/include ${EF_WEB_PREFIX}/include ${EF_WEB_PREFIX}/include/SDL2)
# Bad files are refused by catching exceptions, as on the desktop: catching must be on.
target_compile_options(ef_web_deps INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine
  -Wno-dollar-in-identifier-extension)  # EM_ASM names its arguments $0, $1, ...
foreach(lib SDL2_ttf freetype SDL2_image SDL2_mixer SDL2 box2d)
  if(NOT EXISTS "${EF_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "web build: ${EF_WEB_PREFIX}/lib/lib${lib}.a is missing")
  endif()
  target_link_libraries(ef_web_deps INTERFACE "${EF_WEB_PREFIX}/lib/lib${lib}.a")
endforeach()
target_link_options(ef_web_deps INTERFACE -fexceptions)

# The page: index.html (from web/shell.html), index.js, index.wasm and index.data (the assets, the
# font at the path the game opens, and the level solutions for replays and the browser test).
function(ef_web_page target)
  set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
  # SDL's audio calls these; only emscripten's own SDL port would add them. In a file, as the '$'
  # would not survive the command line's quoting.
  set(funcs ${CMAKE_BINARY_DIR}/web_library_funcs.json)
  file(WRITE ${funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html)
  if(NOT EXISTS "${EF_FONT_PATH}")
    message(FATAL_ERROR "web build: the font ${EF_FONT_PATH} is missing (apt-get install fonts-dejavu-core)")
  endif()
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -sMINIFY_HTML=0 -lidbfs.js
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_ef_web_dump','_ef_web_headless','_ef_web_image_done','_ef_web_download','_ef_web_download_state']"
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','addRunDependency','removeRunDependency']"
    "SHELL:--shell-file ${shell}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/levels@/tests/levels"
    "SHELL:--preload-file ${EF_FONT_PATH}@${EF_FONT_PATH}"
    "SHELL:--exclude-file *.cpp")
  # Relink when the page or the data changes (the data is packed at link time).
  file(GLOB_RECURSE data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/tests/levels/*.txt)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell} ${data})
endfunction()
