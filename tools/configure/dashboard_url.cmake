# The dashboard URL setting (IXEL_DASHBOARD_URL) must be an absolute http or
# https URL: the program derives its page access rules from it. It is checked
# here with the program's own URL parser, so a bad setting stops the configure
# step with a clear message; the program checks it again at start.
if(NOT IXEL_DASHBOARD_URL_CHECKED STREQUAL IXEL_DASHBOARD_URL)
  try_run(dashboard_url_run dashboard_url_compiled
    ${CMAKE_BINARY_DIR}/dashboard-url-check
    SOURCES ${PROJECT_SOURCE_DIR}/tools/configure/dashboard_url_check.cpp ${PROJECT_SOURCE_DIR}/core/src/url.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/core/include"
    CXX_STANDARD 20
    CXX_STANDARD_REQUIRED ON
    COMPILE_OUTPUT_VARIABLE dashboard_url_compile_output
    ARGS "${IXEL_DASHBOARD_URL}")
  if(NOT dashboard_url_compiled)
    message(FATAL_ERROR "Cannot build the dashboard URL check:\n${dashboard_url_compile_output}")
  endif()
  if(NOT dashboard_url_run EQUAL 0)
    message(FATAL_ERROR
      "IXEL_DASHBOARD_URL is \"${IXEL_DASHBOARD_URL}\", which is not an absolute http or https URL.\n"
      "The panel loads the dashboard from it and the page access rules are made from it; "
      "give the full address, such as https://ixel.velmor.com/dashboard.")
  endif()
  set(IXEL_DASHBOARD_URL_CHECKED "${IXEL_DASHBOARD_URL}" CACHE INTERNAL "The dashboard URL that passed the check")
endif()
