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
# A registry that stalls must not hold the test run: bounded fetches and a bounded install.
# Without the packages the oracle test skips itself and says why.
file(REMOVE ${DIR}/UNAVAILABLE)
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error --prefer-offline
                        --fetch-timeout=60000 --fetch-retries=3
                WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result TIMEOUT 300)
if(NOT result EQUAL 0)
  file(WRITE ${DIR}/UNAVAILABLE "npm ci did not finish in ${DIR} (${result})")
  message(WARNING "npm ci failed in ${DIR} (${result}); the oracle test will be skipped")
  return()
endif()
file(COPY_FILE ${DIR}/package-lock.json ${stamp})
