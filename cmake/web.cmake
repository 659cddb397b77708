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
