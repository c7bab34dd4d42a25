# Copies the program's support files into the "Resources" folder beside the executable and writes
# "ResourceInventory.txt" there: one name per line of every support file, which the start-up checks
# for before it goes on. Run with -DSOURCE_DIR=<folder of the files> -DDEST_DIR=<Resources folder>
# -DVERSION=<program version>.
file(MAKE_DIRECTORY "${DEST_DIR}")
file(GLOB inputs RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT inputs)
set(names "")
foreach(input IN LISTS inputs)
    if(input MATCHES "\\.cmake$")
        continue()
    endif()
    # Folders (the built-in web-gallery templates) are copied whole and not listed: the start-up
    # needs none of them.
    if(IS_DIRECTORY "${SOURCE_DIR}/${input}")
        file(REMOVE_RECURSE "${DEST_DIR}/${input}")
        file(COPY "${SOURCE_DIR}/${input}" DESTINATION "${DEST_DIR}")
        continue()
    endif()
    if(input MATCHES "\\.in$")
        string(REGEX REPLACE "\\.in$" "" output "${input}")
        set(PROJECT_VERSION "${VERSION}")
        configure_file("${SOURCE_DIR}/${input}" "${DEST_DIR}/${output}" @ONLY)
    else()
        set(output "${input}")
        configure_file("${SOURCE_DIR}/${input}" "${DEST_DIR}/${output}" COPYONLY)
    endif()
    list(APPEND names "${output}")
endforeach()
list(SORT names)
string(REPLACE ";" "\n" text "${names}")
file(WRITE "${DEST_DIR}/ResourceInventory.txt.tmp" "${text}\n")
file(COPY_FILE "${DEST_DIR}/ResourceInventory.txt.tmp" "${DEST_DIR}/ResourceInventory.txt" ONLY_IF_DIFFERENT)
file(REMOVE "${DEST_DIR}/ResourceInventory.txt.tmp")
