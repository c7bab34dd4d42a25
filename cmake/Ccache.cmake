# ccache in front of the compiler, set up so that it also caches translation units built with a
# precompiled header (the header is rebuilt in every clean tree, so its time stamps must not count).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${CCACHE_PROGRAM})
    # ccache can only hash a precompiled header that GCC reports through the preprocessed output.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fpch-preprocess)
    endif()
endif()
