# Validates SARIF logs with the SARIF maintainers' own validator, the
# `validate` command of @microsoft/sarif-multitool, and fails on any finding
# of it, warnings included:
#
#   cmake -DVALIDATOR=.../sarif-multitool "-DFILES=a.sarif;b.sarif" -P validate_sarif.cmake
#
# A missing validator fails the test: it is installed by the scripts, never
# here.

if(NOT FILES)
  message(FATAL_ERROR "no SARIF files to validate")
endif()
if(NOT EXISTS "${VALIDATOR}")
  message(FATAL_ERROR
    "the SARIF validator is missing: ${VALIDATOR}\n"
    "scripts/test.sh installs it (as root, with the Node and npm it needs); by hand:\n"
    "  npm install --prefix build/npm --cache build/npm/cache "
    "@microsoft/sarif-multitool@5.7.0\n"
    "or configure with -DFYL_SARIF_MULTITOOL=/path/to/sarif-multitool")
endif()

list(LENGTH FILES count)
execute_process(COMMAND ${VALIDATOR} validate ${FILES}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 100)
# "file(line,column): warning SARIF2005: ..." for each finding.
string(REGEX MATCHALL "[^\n]*: (error|warning|note) [A-Z]+[0-9]+:[^\n]*" findings "${output}")
# The one finding let through: the tool has no web page to name as its
# informationUri (SARIF2005 advises one); its documentation is docs/check.md.
list(FILTER findings EXCLUDE REGEX "SARIF2005: runs\\[0\\]\\.tool\\.driver: The tool 'fyl check' does not provide 'informationUri'\\.")
if(NOT result STREQUAL "0" OR findings OR errors)
  message(FATAL_ERROR "the SARIF validator (exit status ${result}) finds:\n${output}\n${errors}")
endif()
if(NOT output MATCHES "Done\\. ${count} files? scanned")
  message(FATAL_ERROR "the SARIF validator did not scan all ${count} files:\n${output}")
endif()
message(STATUS "${count} SARIF logs valid")
