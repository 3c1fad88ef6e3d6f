# Makes the Windows installer beside the .zip, from the same staged files:
# wixl builds it from duplicates_simple.wxs.in, and msibuild adds the PATH
# entry, which wixl cannot write, and the package code. CPack runs this
# after it has made the .zip, with its CPACK_ variables.

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()

# Each architecture is a product of its own, with an UpgradeCode and a
# component GUID for all its versions, and a ProductCode that changes with
# the version, so that each release upgrades the one before it of the same
# architecture and never touches the other: both can be installed side by
# side, each in its own Program Files folder, and removing one leaves the
# other. All are derived, never drawn at random, so that a rebuild gives
# the same package.
set(codes 1709125e-eba7-4af1-b564-59f5320f738d)
set(arch ${CPACK_MSI_ARCH})
set(version ${CPACK_PACKAGE_VERSION})
string(UUID upgrade_code NAMESPACE ${codes} NAME "UpgradeCode ${arch}" TYPE SHA1 UPPER)
string(UUID component_code NAMESPACE ${codes} NAME "Component ${arch}" TYPE SHA1 UPPER)
string(UUID product_code NAMESPACE ${codes} NAME "ProductCode ${arch} ${version}" TYPE SHA1 UPPER)
set(vendor ${CPACK_PACKAGE_VENDOR})
set(description ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(folder ${CPACK_MSI_FOLDER})
set(win64 ${CPACK_MSI_WIN64})
set(out ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
set(wxs ${CPACK_TOPLEVEL_DIRECTORY}/duplicates_simple.wxs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/duplicates_simple.wxs.in ${wxs} @ONLY)

# The package code changes whenever the contents do: a digest of the source
# text and of every file it names.
file(READ ${wxs} digest)
string(REGEX MATCHALL "<File [^>]* Source=\"[^\"]+\"" sources "${digest}")
list(TRANSFORM sources REPLACE ".* Source=\"([^\"]+)\"" "\\1" OUTPUT_VARIABLE files)
foreach(file IN LISTS files)
  file(SHA256 ${stage}/${file} sum)
  string(APPEND digest "${file} ${sum}\n")
endforeach()
string(SHA256 digest "${digest}")
string(UUID package_code NAMESPACE ${codes} NAME "Package ${digest}" TYPE SHA1 UPPER)

# wixl stamps the time into the summary information, and the cabinet
# carries the files' times: the time of the source for both.
execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${files} WORKING_DIRECTORY ${stage}
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${out})
# The clock stands still at that time (faketime's form without @), so that
# however long wixl takes, it reads the same time.
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
    ${CPACK_MSI_FAKETIME} -f "${stamp}" ${CPACK_MSI_WIXL} --arch ${CPACK_MSI_ARCH} -o ${out} ${wxs}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed ERROR_VARIABLE log)
if(failed OR log)
  message(FATAL_ERROR "wixl could not build ${out}:\n${log}")
endif()

# Appends the folder to the system PATH at install and takes it off again at
# uninstall (= set, - remove at uninstall, * the system's environment), and
# sets the package code.
execute_process(COMMAND ${CPACK_MSI_MSIBUILD} ${out}
  -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
  -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('Path', '=-*PATH', '[~];[INSTALLDIR]', 'Program')"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  -s ${CPACK_PACKAGE_NAME} ${vendor} "${CPACK_MSI_PLATFORM};1033" {${package_code}}
  RESULT_VARIABLE failed ERROR_VARIABLE log)
if(failed OR log)
  message(FATAL_ERROR "msibuild could not finish ${out}:\n${log}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake)
authenticode(${out})
message(STATUS "Package: ${out}")
