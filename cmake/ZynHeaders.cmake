# The public headers: everything under the class library, the OS model and the packages but
# the OS model's inside (kernel objects, *_internal.h).
file(GLOB ZYN_PUBLIC_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/platform/rtl/*.h ${PROJECT_SOURCE_DIR}/platform/classes/*.h
  ${PROJECT_SOURCE_DIR}/platform/win32/*.h ${PROJECT_SOURCE_DIR}/platform/shell/*.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/*.h
  ${PROJECT_SOURCE_DIR}/system/*.h ${PROJECT_SOURCE_DIR}/mail/*.h
  ${PROJECT_SOURCE_DIR}/dialogs/*.h ${PROJECT_SOURCE_DIR}/shell/*.h)
list(FILTER ZYN_PUBLIC_HEADERS EXCLUDE REGEX "(_internal|/kernelobject)\\.h$")

# zyn_headers_check: every public header compiles alone (twice included, so that its guard
# works) and all of them together in one translation unit.
function(zyn_add_headers_check)
  set(dir ${PROJECT_BINARY_DIR}/headers_check)
  set(sources)
  set(all "")
  foreach(header ${ZYN_PUBLIC_HEADERS})
    string(MAKE_C_IDENTIFIER ${header} id)
    file(CONFIGURE OUTPUT ${dir}/${id}.cpp
      CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
    list(APPEND sources ${dir}/${id}.cpp)
    string(APPEND all "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/all_headers.cpp CONTENT "${all}int main() { return 0; }\n" @ONLY)
  add_library(zyn_headers_alone OBJECT ${sources})
  target_link_libraries(zyn_headers_alone PRIVATE zynplatform)
  add_executable(zyn_headers_together ${dir}/all_headers.cpp)
  target_link_libraries(zyn_headers_together PRIVATE zynsys_rt zynmail_rt zyndlg_rt zynshell_rt)
endfunction()
