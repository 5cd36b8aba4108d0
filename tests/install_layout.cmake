# Installs the build in BUILD_DIR under a fresh PREFIX and checks where the files land: the program in
# bin, its help and sample data in share/quendrel where Module1::DataFolderFor looks for them, nothing
# else beside the program, and a desktop file naming only the MIME type that the package declares.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(expected bin/quendrel share/quendrel/help/index.html share/quendrel/Samples/Depthmaps
                 share/applications/quendrel.desktop share/mime/packages/quendrel-mpo.xml share/pixmaps/quendrel.png)
    if(NOT EXISTS "${PREFIX}/${expected}")
        message(FATAL_ERROR "${expected} is not installed")
    endif()
endforeach()
file(GLOB beside_the_program RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/*")
if(NOT beside_the_program STREQUAL "quendrel")
    message(FATAL_ERROR "bin holds more than the program: ${beside_the_program}")
endif()
file(GLOB samples "${PREFIX}/share/quendrel/Samples/Depthmaps/*")
if(NOT samples)
    message(FATAL_ERROR "no sample depth maps installed")
endif()

file(STRINGS "${PREFIX}/share/mime/packages/quendrel-mpo.xml" declared REGEX "<mime-type type=")
string(REGEX MATCHALL "type=\"[^\"]+\"" declared "${declared}")
string(REGEX REPLACE "type=\"([^\"]+)\"" "\\1;" declared "${declared}")
string(REPLACE ";;" ";" declared "${declared}")
file(STRINGS "${PREFIX}/share/applications/quendrel.desktop" named REGEX "^MimeType=")
# file(STRINGS) escapes the semicolons that end each type.
string(REGEX REPLACE "^MimeType=" "" named "${named}")
string(REPLACE "\\;" ";" named "${named}")
if(NOT named STREQUAL declared)
    message(FATAL_ERROR "the desktop file names \"${named}\", the package declares \"${declared}\"")
endif()
