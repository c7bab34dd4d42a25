# Run by cmake --install: installs the desktop entry with its Exec naming the installed command by
# its full path, so that the desktop hands documents and "stackhaven://" links to the program even
# where the command's folder is not on PATH (GLib skips an entry whose program it cannot find).
#
# The path is the one the program has once installed: the install prefix joined with the bindir.
# DESTDIR only stages the files for a package and is never part of it; file(INSTALL) below adds it
# to where the entry is written, and lists the entry in the install manifest.
#
# Set by the caller: STACKHAVEN_DESKTOP_ENTRY_SOURCE (the entry with "Exec=stackhaven %U"),
# STACKHAVEN_DESKTOP_ENTRY_WORK (a folder of the build), STACKHAVEN_INSTALL_BINDIR and
# STACKHAVEN_INSTALL_DATADIR (as GNUInstallDirs has them).

function(stackhaven_install_dir out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# The program of an Exec line as the Desktop Entry specification wants it written: in double
# quotes when it holds a reserved character, with ", `, $ and \ escaped inside them; % doubled;
# and the escapes of a string value (\\, \n, \t, \r) over all of that.
function(stackhaven_exec_program out path)
    set(text "${path}")
    set(quote FALSE)
    foreach(reserved " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
        string(FIND "${text}" "${reserved}" at)
        if(NOT at EQUAL -1)
            set(quote TRUE)
        endif()
    endforeach()
    if(quote)
        string(REPLACE "\\" "\\\\" text "${text}")
        string(REPLACE "\"" "\\\"" text "${text}")
        string(REPLACE "`" "\\`" text "${text}")
        string(REPLACE "$" "\\$" text "${text}")
        set(text "\"${text}\"")
    endif()
    string(REPLACE "%" "%%" text "${text}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

stackhaven_install_dir(stackhavenBinDir "${STACKHAVEN_INSTALL_BINDIR}")
stackhaven_install_dir(stackhavenDataDir "${STACKHAVEN_INSTALL_DATADIR}")
stackhaven_exec_program(stackhavenExec "${stackhavenBinDir}/stackhaven")

file(READ "${STACKHAVEN_DESKTOP_ENTRY_SOURCE}" stackhavenEntry)
set(stackhavenExecLine "\nExec=stackhaven %U\n")
string(FIND "${stackhavenEntry}" "${stackhavenExecLine}" stackhavenExecAt)
if(stackhavenExecAt EQUAL -1)
    message(FATAL_ERROR "${STACKHAVEN_DESKTOP_ENTRY_SOURCE} has no line \"Exec=stackhaven %U\"")
endif()
string(REPLACE "${stackhavenExecLine}" "\nExec=${stackhavenExec} %U\n" stackhavenEntry "${stackhavenEntry}")

# One written entry per install destination, so installs into different prefixes never share one.
string(MD5 stackhavenEntryKey "$ENV{DESTDIR}\n${CMAKE_INSTALL_PREFIX}")
set(stackhavenWritten "${STACKHAVEN_DESKTOP_ENTRY_WORK}/${stackhavenEntryKey}/stackhaven.desktop")
file(WRITE "${stackhavenWritten}" "${stackhavenEntry}")
file(INSTALL DESTINATION "${stackhavenDataDir}/applications" TYPE FILE FILES "${stackhavenWritten}")
