# One static library per folder under src/. A layer's library exists once the folder holds a
# source file; the libraries it depends on are named by layer (sh_<layer>) or as imported targets.

set(STACKHAVEN_WARNINGS -Wall -Wextra)
set(STACKHAVEN_LAYERS "")

# Files compiled on their own rather than in a batch, because a file-local name of theirs is also
# used by another file of the same layer. A new clash shows as a redefinition error in a
# unity_*.cxx file: rename the local name, or add the file here.
set(STACKHAVEN_UNITY_ALONE
    "${CMAKE_SOURCE_DIR}/src/platform/XMLRPCMessage.cpp"
    "${CMAKE_SOURCE_DIR}/src/ui/fields/TextFieldUndo.cpp"
    "${CMAKE_SOURCE_DIR}/src/library/MenuViewSortByItem.cpp"
    "${CMAKE_SOURCE_DIR}/src/library/wndLibraryOperations.cpp"
    "${CMAKE_SOURCE_DIR}/src/library/wndSmartCollection.cpp"
    "${CMAKE_SOURCE_DIR}/src/app/LegacyUpdateEngine.cpp")

function(stackhaven_layer name)
    cmake_parse_arguments(ARG "WIDGETS" "" "DEPENDS" ${ARGN})
    set(dir "${CMAKE_SOURCE_DIR}/src/${name}")
    # A large layer keeps its classes in rooms (sub-folders); a file is included by its name alone,
    # wherever in the layer it stands.
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(deps "")
    foreach(dep IN LISTS ARG_DEPENDS)
        if(dep MATCHES "::")
            list(APPEND deps ${dep})
        elseif(TARGET sh_${dep})
            list(APPEND deps sh_${dep})
        else()
            # A lower layer without code yet passes on what it would have depended on.
            get_property(passed GLOBAL PROPERTY STACKHAVEN_PASS_${dep})
            list(APPEND deps ${passed})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    set_property(GLOBAL PROPERTY STACKHAVEN_PASS_${name} ${deps})
    set_property(GLOBAL APPEND PROPERTY STACKHAVEN_LAYER_ORDER ${name})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        return()
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${dir}/*.h")
    set(includeDirs "${dir}")
    foreach(header IN LISTS headers)
        get_filename_component(headerDir "${header}" DIRECTORY)
        list(APPEND includeDirs "${headerDir}")
    endforeach()
    list(REMOVE_DUPLICATES includeDirs)
    add_library(sh_${name} STATIC ${sources} ${headers})
    target_include_directories(sh_${name} PUBLIC ${includeDirs})
    target_link_libraries(sh_${name} PUBLIC ${deps})
    target_compile_options(sh_${name} PRIVATE ${STACKHAVEN_WARNINGS})
    # A layer compiles in batches of sixteen files: each translation unit loads a precompiled
    # header of some 150 MB, parses the same Qt headers and compiles the same inline code of Qt's
    # and the C++ library's templates, so batching cuts a clean build by a third (batches of
    # sixteen take a seventh off batches of eight; a batch still compiles in half a minute). The
    # sanitizer build, whose files take several times the memory, keeps batches of eight.
    if(STACKHAVEN_SANITIZE)
        set(unityBatch 8)
    else()
        set(unityBatch 16)
    endif()
    set_target_properties(sh_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${unityBatch})
    set_source_files_properties(${STACKHAVEN_UNITY_ALONE} TARGET_DIRECTORY sh_${name}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(ARG_WIDGETS)
        stackhaven_precompile_qt(sh_${name} WIDGETS)
    else()
        stackhaven_precompile_qt(sh_${name})
    endif()
    set_property(GLOBAL PROPERTY STACKHAVEN_PASS_${name} sh_${name})
endfunction()

# The library (or pass-through list) that stands for a layer and everything below it.
function(stackhaven_layer_target out name)
    if(TARGET sh_${name})
        set(${out} sh_${name} PARENT_SCOPE)
    else()
        get_property(passed GLOBAL PROPERTY STACKHAVEN_PASS_${name})
        set(${out} ${passed} PARENT_SCOPE)
    endif()
endfunction()

# Precompiled headers: the Qt headers nearly every file includes, not whole modules. Whole-module
# headers make a precompiled header of several hundred megabytes, which costs more to load (and
# for ccache to hash) than it saves.
set(STACKHAVEN_PCH_CORE <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QHash>
    <QMap> <QDateTime> <QTimeZone> <QFile> <QFileInfo> <QDir> <QMutex> <QDebug> <QLoggingCategory>
    <QImage> <QColor> <memory> <functional> <vector> <algorithm>)
set(STACKHAVEN_PCH_WIDGETS ${STACKHAVEN_PCH_CORE} <QWidget> <QPainter> <QLabel> <QPushButton> <QMenu>
    <QAction> <QTimer> <QBoxLayout>)
# Nearly every test and bench includes <QtTest>, the whole module (and with it all of QtCore's
# headers): in their precompiled header it is parsed once instead of once per file.
set(STACKHAVEN_PCH_TESTS ${STACKHAVEN_PCH_WIDGETS} <QtTest> <QSignalSpy> <QTemporaryDir>)

# The layers share two precompiled headers: the first layer of each kind makes it, the later ones
# reuse it (each would otherwise make its own copy of the same 150 MB at 15 s or more). They all
# compile with the same options; a layer that uses more Qt modules only adds definitions that the
# header's Qt headers never test.
function(stackhaven_precompile_qt target)
    cmake_parse_arguments(ARG "WIDGETS" "" "" ${ARGN})
    if(ARG_WIDGETS)
        set(kind WIDGETS)
    else()
        set(kind CORE)
    endif()
    get_property(owner GLOBAL PROPERTY STACKHAVEN_PCH_OWNER_${kind})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${STACKHAVEN_PCH_${kind}})
        set_property(GLOBAL PROPERTY STACKHAVEN_PCH_OWNER_${kind} ${target})
    endif()
endfunction()
