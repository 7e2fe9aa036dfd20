# Makes the Windows icon with ICONS --ico MADE and compares it with the one KEPT in the sources.
execute_process(COMMAND ${ICONS} --ico ${MADE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ICONS} --ico failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MADE} ${KEPT} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${KEPT} is not the icon the window draws; renew it with: ${ICONS} --ico ${KEPT}")
endif()
