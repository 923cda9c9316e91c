# Locates the libraries the runtime links: Tcl 8.6 and zlib as static
# archives, the TclVFS core as a shared library, and GoogleTest for the
# C++ tests.

find_path(TCL_INCLUDE_DIR tcl.h PATHS /usr/include/tcl8.6 /usr/include/tcl REQUIRED)
find_path(TCL_PRIVATE_INCLUDE_DIR tclInt.h
  PATHS ${TCL_INCLUDE_DIR}/tcl-private/generic /usr/include/tcl/tcl-private/generic REQUIRED)
find_path(TCL_PRIVATE_UNIX_INCLUDE_DIR tclUnixPort.h
  PATHS ${TCL_INCLUDE_DIR}/tcl-private/unix /usr/include/tcl/tcl-private/unix REQUIRED)
find_library(TCL_STATIC_LIBRARY NAMES libtcl8.6.a REQUIRED)
find_library(ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED)
find_library(TCLVFS_LIBRARY NAMES vfs1.4.2 libvfs1.4.2.so
  PATHS /usr/lib/tcltk/x86_64-linux-gnu/vfs1.4.2 /usr/lib/tcltk/vfs1.4.2 REQUIRED)
get_filename_component(TCLVFS_LIBRARY_DIR ${TCLVFS_LIBRARY} DIRECTORY)

find_package(Threads REQUIRED)

add_library(tcl_static INTERFACE)
target_include_directories(tcl_static INTERFACE
  ${TCL_INCLUDE_DIR} ${TCL_PRIVATE_INCLUDE_DIR} ${TCL_PRIVATE_UNIX_INCLUDE_DIR})
target_link_libraries(tcl_static INTERFACE ${TCL_STATIC_LIBRARY} Threads::Threads m ${CMAKE_DL_LIBS})

add_library(zlib_static INTERFACE)
target_link_libraries(zlib_static INTERFACE ${ZLIB_STATIC_LIBRARY})

# The Tcl library directory of the build machine: test drivers source its
# init.tcl while the executable does not yet carry a library of its own.
execute_process(COMMAND tclsh8.6
  OUTPUT_VARIABLE RIZ_HOST_TCL_LIBRARY
  INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/print-tcl-library.tcl
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT RIZ_HOST_TCL_LIBRARY)
  set(RIZ_HOST_TCL_LIBRARY /usr/share/tcltk/tcl8.6)
endif()

find_package(GTest REQUIRED)
include(GoogleTest)
