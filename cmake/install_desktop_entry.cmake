# Install-time step: writes the desktop entry with the program's installed
# path and installs it. The prefix is known only now (`cmake --install
# --prefix DIR` overrides the configured one). Expects VT_SOURCE_DIR,
# VT_WORK_DIR, VT_BINDIR and VT_DATADIR from the install code before it.

if(IS_ABSOLUTE "${VT_BINDIR}")
  set(exe "${VT_BINDIR}/velorin_tambrix")
else()
  set(exe "${CMAKE_INSTALL_PREFIX}/${VT_BINDIR}/velorin_tambrix")
endif()
if(IS_ABSOLUTE "${VT_DATADIR}")
  set(applications "${VT_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${VT_DATADIR}/applications")
endif()

# Exec quotes the path, so that a prefix with blanks works: inside the quotes
# \ " ` and $ take a backslash and a literal % is written %%; the entry's own
# string escaping then doubles every backslash once more.
set(quoted "${exe}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(VT_DESKTOP_EXEC "\"${quoted}\"")

configure_file("${VT_SOURCE_DIR}/data/velorin-tambrix.desktop.in"
               "${VT_WORK_DIR}/velorin-tambrix.desktop" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE
     FILES "${VT_WORK_DIR}/velorin-tambrix.desktop")
