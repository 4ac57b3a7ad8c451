# Resources compiled into a library:
#   zyn_add_resources(zynsys_rt BITMAP ZYNMSGEXWARNING resources/msgwarning.bmp ...)
# adds a generated source that holds each file's bytes and registers them, under the library's
# module handle, while the library loads (see platform/win32/resources.h).
function(zyn_add_resources target)
  set(items "")
  set(files "")
  list(LENGTH ARGN count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET ARGN ${i} type)
    list(GET ARGN ${j} name)
    list(GET ARGN ${k} file)
    get_filename_component(file ${file} ABSOLUTE)
    string(APPEND items "${type}@${name}@${file}^")
    list(APPEND files ${file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DITEMS=${items}
            -P ${PROJECT_SOURCE_DIR}/cmake/ZynEmbedResources.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/ZynEmbedResources.cmake
    COMMENT "Compiling the resources of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
