# Installs the oracle's npm packages into DIR (which holds package.json and the lockfile), unless
# the same lockfile was installed there before. Run by CTest as the oracle test's fixture.
set(stamp ${DIR}/node_modules/.inkstory-installed-lock)
if(EXISTS ${stamp})
  file(SHA256 ${DIR}/package-lock.json wanted)
  file(SHA256 ${stamp} installed)
  if(wanted STREQUAL installed)
    return()
  endif()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed in ${DIR} (${result}); the oracle needs the npm registry once")
endif()
file(COPY_FILE ${DIR}/package-lock.json ${stamp})
