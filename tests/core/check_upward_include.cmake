# Configures a copy of the project and builds one source file of a folder with an include of
# a folder above it added: the build must fail on that include. The same file without it
# must build, so that the failure is the include's.
# -DSOURCE=the project, -DWORK=a scratch folder, -DGENERATOR=CMake's generator.
set(copy ${WORK}/project)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${copy})
foreach(part CMakeLists.txt LICENSE README.md cmake data src)
  file(COPY ${SOURCE}/${part} DESTINATION ${copy})
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR}
                        -DBUILD_TESTING=OFF -DTARNWICK_BENCHMARKS=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The copy does not configure:\n${output}")
endif()

# Builds the object of FOLDER/FILE and puts whether it built and what the compiler said in
# `built` and `said`.
function(build_object folder file)
  set(object src/${folder}/CMakeFiles/tarnwick_${folder}.dir/${file}.o)
  # Built afresh each time: a source changed within the file system's time grain of its
  # object would look up to date.
  file(REMOVE ${build}/${object})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target ${object}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    set(built TRUE PARENT_SCOPE)
  else()
    set(built FALSE PARENT_SCOPE)
  endif()
  set(said "${output}" PARENT_SCOPE)
endfunction()

# Each case: a folder, one of its files, and a header of a folder above it (or of Qt
# Widgets, which the floor does not use).
set(cases
  "core|numbers.cpp|app/form1.h"
  "core|settings.cpp|desktop/message_boxes.h"
  "core|routines.cpp|QWidget"
  "capture|fitting.cpp|output/save_all.h"
  "desktop|autostart.cpp|dimensions/form2.h"
  "publish|publish_queue.cpp|schedule/capture_engine.h")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 folder)
  list(GET parts 1 file)
  list(GET parts 2 header)
  set(path ${copy}/src/${folder}/${file})
  build_object(${folder} ${file})
  if(NOT built)
    message(FATAL_ERROR "src/${folder}/${file} does not build as it is:\n${said}")
  endif()
  file(READ ${path} original)
  file(WRITE ${path} "#include \"${header}\"\n${original}")
  build_object(${folder} ${file})
  file(WRITE ${path} "${original}")
  if(built)
    message(FATAL_ERROR "src/${folder}/${file} built with an include of ${header}, a folder above it")
  endif()
  if(NOT said MATCHES "${header}")
    message(FATAL_ERROR "src/${folder}/${file} failed, but not on ${header}:\n${said}")
  endif()
  message(STATUS "src/${folder}/${file} with ${header}: the build fails, as it must")
endforeach()
