# Writes the site's loader.js, naming the second pack of this build: the
# identifier its packer wrote into assets_loader.js.
file(READ ${SITE}/assets_loader.js packed)
string(REGEX MATCH "\"package_uuid\": *\"([0-9a-f-]+)\"" found "${packed}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${SITE}/assets_loader.js names no package")
endif()
set(BRINDLE_REST_PACK ${CMAKE_MATCH_1})
configure_file(${TEMPLATE} ${SITE}/loader.js @ONLY)
