# cmake -DPROGRAM=path -P check_hardening.cmake: fails unless the program carries what the
# distribution's hardening flags give, as the ELF headers and imports show.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic --dyn-syms ${PROGRAM}
                OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
set(missing)
# name, what shows it
foreach(check
    "PIE;Type:[ ]+DYN .*FLAGS_1.*PIE"
    "relro;GNU_RELRO"
    "bindnow;\\(FLAGS\\)[ ]+BIND_NOW|\\(BIND_NOW\\)"
    "stack protector;__stack_chk_fail"
    "fortify;__[a-z]+_chk@")
  list(GET check 0 name)
  list(GET check 1 pattern)
  if(NOT elf MATCHES "${pattern}")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${PROGRAM} lacks: ${missing}")
endif()
message(STATUS "${PROGRAM}: PIE, relro, bindnow, stack protector, fortify")
