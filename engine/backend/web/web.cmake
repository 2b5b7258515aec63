# Settings of the browser build (emcmake): header-only libraries from
# Debian through a folder of links (never all of /usr/include, which would
# mix in the host's C library), exceptions on, no threads, no benchmarks.
set(BRINDLE_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

set(_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${_web_headers})
foreach(dir stb nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/web.sh, which installs libstb-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${_web_headers}/${dir} SYMBOLIC)
endforeach()
add_library(brindle_web_headers INTERFACE)
target_include_directories(brindle_web_headers SYSTEM INTERFACE ${_web_headers} ${_web_headers}/stb)

# Without -fexceptions a catch never runs: the game's fallbacks (a thread
# that cannot start, a JSON parse that throws) depend on them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten's JS optimizer needs Debian's acorn; a node found elsewhere on
# PATH does not look for it there. Set here, a plain `cmake --build` works.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
