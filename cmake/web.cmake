# The web build's programs, compiled by emscripten (make web). brax3d-headless.js is the
# headless program for node, reading and writing the real file system.

# Debian's emscripten runs its JavaScript tools on the system's node, which may be one that
# does not look where Debian keeps their modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

add_executable(brax3d-headless src/main.cpp)
target_link_libraries(brax3d-headless PRIVATE brax_game brax_platform)
target_compile_definitions(brax3d-headless PRIVATE BRAX_VERSION="${PROJECT_VERSION}"
                                                   BRAX_HEADLESS_ONLY)
# Synchronous start-up: node reads the wasm from the disk, and the exit status is main's.
target_link_options(brax3d-headless PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
                    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                    "-sEXPORTED_FUNCTIONS=_main,_umask"
                    "--pre-js=${CMAKE_SOURCE_DIR}/src/web/node_pre.js")
set_target_properties(brax3d-headless PROPERTIES LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/web/node_pre.js")

# The page: index.html (src/web/page.html), brax3d.js and brax3d.wasm. The game's waits hand
# the browser's thread back and pick up where they were (ASYNCIFY, whose unwinding needs
# room for the deepest wait's frames); no file system, and the small allocator, so the
# download stays small.
set(PAGE_JS "${CMAKE_SOURCE_DIR}/src/web/page_pre.js" "${CMAKE_SOURCE_DIR}/src/web/page_library.js")
add_executable(brax3d src/web/page_main.cpp src/web/web_host.cpp src/web/web_audio.cpp)
target_link_libraries(brax3d PRIVATE brax_game brax_platform)
target_compile_options(brax3d PRIVATE -Os)
target_link_options(brax3d PRIVATE -Os -sENVIRONMENT=web -sASYNCIFY
                    "-sASYNCIFY_IMPORTS=['brax_web_sleep']" -sASYNCIFY_STACK_SIZE=65536
                    -sFILESYSTEM=0 -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1
                    "-sEXPORTED_FUNCTIONS=_main,_brax_web_key"
                    "-sEXPORTED_RUNTIME_METHODS=ccall"
                    "--pre-js=${CMAKE_SOURCE_DIR}/src/web/page_pre.js"
                    "--js-library=${CMAKE_SOURCE_DIR}/src/web/page_library.js")
set_target_properties(brax3d PROPERTIES LINK_DEPENDS "${PAGE_JS}")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/src/web/page.html"
            "${CMAKE_BINARY_DIR}/index.html"
    DEPENDS "${CMAKE_SOURCE_DIR}/src/web/page.html")
add_custom_target(page ALL DEPENDS "${CMAKE_BINARY_DIR}/index.html" brax3d)
