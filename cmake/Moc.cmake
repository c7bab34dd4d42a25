# AUTOMOC hands moc the compiler's own include folders (the C++ library's, the C library's) as
# well as the project's and Qt's. moc reads every header it can find, looking for macros, and
# those folders add nothing a moc output depends on but cost more than half of moc's time (some
# four hundred runs in a clean build). Every AUTOMOC target runs moc through a small wrapper that
# leaves them out.
get_target_property(STACKHAVEN_REAL_MOC Qt6::moc LOCATION)
set(STACKHAVEN_MOC_DROPPED_CASES "")
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND STACKHAVEN_MOC_DROPPED_CASES "        \"-I${dir}\") ;;\n")
endforeach()
set(STACKHAVEN_MOC_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/moc-without-system-includes.sh.in")

# Called once every target exists: points each AUTOMOC target of the given folders at a wrapper
# of its own. A target's moc step depends on its moc and on the files that step read last time,
# so a source added to the target would get no moc output until something else changed: the
# target's wrapper names its sources, and is written again (and so runs the step again) only
# when they change.
function(stackhaven_use_moc_wrapper)
    foreach(dir IN LISTS ARGN)
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                get_target_property(sources ${target} SOURCES)
                list(JOIN sources " " STACKHAVEN_MOC_SOURCES)
                set(wrapper "${CMAKE_BINARY_DIR}/moc/${target}.sh")
                configure_file("${STACKHAVEN_MOC_TEMPLATE}" "${wrapper}" @ONLY)
                file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
            endif()
        endforeach()
    endforeach()
endfunction()
