# The demo paints one picture on one thread and on every processor (the
# pixel colour vary stroke and the neighbourhood filters among it).
# cmake -DDEMO=<morlith_demo> -DOUT=<folder> -P demo_threads.cmake
foreach(threads 1 0)
  set(ENV{MORLITH_THREADS} ${threads})
  execute_process(COMMAND ${DEMO} ${OUT}/demo_threads_${threads}.png RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "morlith_demo with MORLITH_THREADS=${threads} failed: ${rc}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/demo_threads_1.png ${OUT}/demo_threads_0.png
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the demo's picture on one thread differs from the one on every processor")
endif()
