# Fails unless the module's shared library exports exactly the functions of its C interface.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  # Type information of the standard library's own classes stays visible when a linked runtime (the sanitizers')
  # refers to it, and the static locals of its inline functions (std::make_shared's tag) are made unique to the
  # process by the toolchain whatever the version script says; neither is part of the interface.
  if(line MATCHES "^_ZT[IS]St" OR line MATCHES "^_ZZNSt")
    continue()
  endif()
  string(REGEX MATCH "^[^ ]+" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)
set(expected CambiarAltura CambiarTamano CambiarTamanoW PFormCreate ZQuAllocString ZQuFreeString ZQuLoadDll
             ZQuLoadDllW ZQuUnLoadDll getServerGuidNet getServerGuidNetW getServerNameNet getServerNameNetW
             getServerPublicT getServerPublicTW)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ.\n  exported: ${exported}\n  expected: ${expected}")
endif()
