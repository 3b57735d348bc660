# Run by `cmake --install`: writes the desktop entry with the installed program's absolute path
# (the prefix is known only now: --prefix may differ from the configured one) and installs it.
# In: MERROWIN_DESKTOP_TEMPLATE, MERROWIN_DESKTOP_STAGING.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/bin/Merrowin")

# Exec: an argument with a reserved character is quoted, and within the quotes ", `, $ and \
# take a backslash; % is doubled. Then the whole value is a string, whose \ is written \\.
string(REPLACE "%" "%%" exec "${program}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" MERROWIN_EXEC "${exec}")
string(REPLACE "\\" "\\\\" MERROWIN_TRYEXEC "${program}")

configure_file("${MERROWIN_DESKTOP_TEMPLATE}" "${MERROWIN_DESKTOP_STAGING}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${MERROWIN_DESKTOP_STAGING}")
