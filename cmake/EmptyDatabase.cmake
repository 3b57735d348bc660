# The empty diary database image: built at build time from src/database/EmptyDB.sql with the
# sqlite3 tool and compiled into merrowin_core (EmptyDBImage::bytes()).
find_program(MERROWIN_SQLITE3_TOOL sqlite3 REQUIRED)
set(MERROWIN_EMPTYDB_SQL ${CMAKE_SOURCE_DIR}/src/database/EmptyDB.sql)
set(MERROWIN_EMPTYDB_FILE ${CMAKE_BINARY_DIR}/generated/EmptyDB.rsd)
set(MERROWIN_EMPTYDB_CPP ${CMAKE_BINARY_DIR}/generated/EmptyDBImageData.cpp)
add_custom_command(OUTPUT ${MERROWIN_EMPTYDB_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DSQLITE3=${MERROWIN_SQLITE3_TOOL} -DSQL=${MERROWIN_EMPTYDB_SQL}
          -DDB=${MERROWIN_EMPTYDB_FILE} -DOUT=${MERROWIN_EMPTYDB_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/BuildEmptyDatabase.cmake
  DEPENDS ${MERROWIN_EMPTYDB_SQL} ${CMAKE_SOURCE_DIR}/cmake/BuildEmptyDatabase.cmake
  COMMENT "Building the empty diary database image"
  VERBATIM)
target_sources(merrowin_core PRIVATE ${MERROWIN_EMPTYDB_CPP})
