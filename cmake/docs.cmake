# The filter catalogue and the API reference.
#
# morlith_filter_catalogue writes the catalogue page (filters.md) from the
# dispatcher table and, for the reference, one picture per filter of its
# effect on a fixed test picture; morlith_api_reference (when doxygen is
# installed) builds the reference from the header's comments, docs/ and the
# catalogue into build/api/html/index.html.
set(MORLITH_CATALOGUE_DIR ${PROJECT_BINARY_DIR}/docs/catalogue)
if(TARGET morlith_internal)
  add_executable(morlith_filter_catalogue ${PROJECT_SOURCE_DIR}/tools/filter_catalogue.cpp
    ${PROJECT_SOURCE_DIR}/tools/filter_catalogue_text.cpp)
  target_include_directories(morlith_filter_catalogue PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(morlith_filter_catalogue PRIVATE morlith_internal)
  target_compile_options(morlith_filter_catalogue PRIVATE ${MORLITH_WARN})
  target_link_options(morlith_filter_catalogue PRIVATE ${MORLITH_PROGRAM_LINK_OPTIONS})
  target_compile_definitions(morlith_filter_catalogue PRIVATE
    MORLITH_EFFECTS_DIR="${PROJECT_SOURCE_DIR}/effects")
  if(NOT (MORLITH_TESTS OR MORLITH_BUILD_BENCH))
    set_target_properties(morlith_filter_catalogue PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()

if(DOXYGEN_FOUND AND TARGET morlith_filter_catalogue)
  set(MORLITH_DOXYGEN_XML NO)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/api)
  add_custom_target(morlith_filter_catalogue_pages
    COMMAND morlith_filter_catalogue ${MORLITH_CATALOGUE_DIR} --pictures
    COMMENT "Filter catalogue and its pictures in ${MORLITH_CATALOGUE_DIR}"
    VERBATIM)
  add_custom_target(morlith_api_reference
    COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/api/html/index.html"
    VERBATIM)
  add_dependencies(morlith_api_reference morlith_filter_catalogue_pages)
endif()
