# Makes the self-contained page from its parts: the template page.html.in
# with the style, the script and the WebAssembly module (as base64) put in
# its place. The script is the parts SCRIPTS (web/NAME.js, in that order)
# joined into one function, so that they share one scope and the worker,
# made from the script's own text, gets all of it. Run by the build as
#   cmake -DSOURCE=web -DSCRIPTS=common,sources,... -DMODULE=ordnames.wasm
#         -DBASE64=base64 -DVERSION=V -DOUTPUT=ordnames.html -P make_page.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE SCRIPTS MODULE BASE64 VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_page.cmake: -D${variable}=... is missing")
  endif()
endforeach()

execute_process(COMMAND "${BASE64}" -w 0 "${MODULE}"
  OUTPUT_VARIABLE module RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR module STREQUAL "")
  message(FATAL_ERROR "make_page.cmake: ${BASE64} failed on ${MODULE}")
endif()
file(READ "${SOURCE}/page.css" style)
string(REPLACE "," ";" scripts "${SCRIPTS}")
set(script "\"use strict\";\n(() => {\n")
foreach(part IN LISTS scripts)
  file(READ "${SOURCE}/${part}.js" text)
  string(APPEND script "// --- web/${part}.js\n${text}\n")
endforeach()
string(APPEND script "})();\n")
# Inside <script> and <style> only their own end tag would end them.
foreach(part style script)
  string(TOLOWER "${${part}}" lower)
  if(lower MATCHES "</(script|style)")
    message(FATAL_ERROR "make_page.cmake: the ${part} holds a </${CMAKE_MATCH_1} tag")
  endif()
endforeach()

file(READ "${SOURCE}/page.html.in" page)
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
# The script last, so that nothing in it is taken for a placeholder.
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUTPUT}.new" "${page}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
