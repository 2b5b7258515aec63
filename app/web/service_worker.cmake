# Writes the site's sw.js: the list of files to keep and a cache name made
# from their contents.
set(hashes "")
set(quoted "'./'")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes "${f}=${h}\n")
  string(APPEND quoted ", '${f}'")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 BRINDLE_SITE_HASH)
set(BRINDLE_SITE_FILES "${quoted}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
