# Installing the suite: the libraries, the public headers under one include root
# (include/zyn, so that sources include "platform/rtl/sysutils.h" as they do in this tree),
# zynreg and zyndesk, a CMake package with imported targets zyn::<library>, and pkg-config files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZYN_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/zyn)
foreach(header ${ZYN_PUBLIC_HEADERS})
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${ZYN_INCLUDE_ROOT}/${dir})
endforeach()

install(TARGETS zynplatform zynsys_rt zynmail_rt zyndlg_rt zynshell_rt EXPORT zynTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${ZYN_INCLUDE_ROOT})
install(TARGETS zynreg zyndesk zynapplet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The presenter module goes beside zynplatform, which loads it from there.
if(TARGET zynpresent)
  install(TARGETS zynpresent LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT zynTargets NAMESPACE zyn:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zyn)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zynConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zynConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zyn)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zynConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zynConfig.cmake ${PROJECT_BINARY_DIR}/zynConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zyn)

# pkg-config: zynplatform, and each package requiring it.
function(zyn_pkgconfig name description requires libs)
  set(ZYN_PC_NAME ${name})
  set(ZYN_PC_DESCRIPTION ${description})
  set(ZYN_PC_REQUIRES ${requires})
  set(ZYN_PC_LIBS ${libs})
  file(RELATIVE_PATH ZYN_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zyn.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
zyn_pkgconfig(zynplatform "The zyn class library and OS model" "" "-pthread")
zyn_pkgconfig(zynsys_rt "The zyn system components" "zynplatform" "")
zyn_pkgconfig(zynmail_rt "The zyn mail components" "zynplatform" "")
zyn_pkgconfig(zyndlg_rt "The zyn dialog components" "zynplatform" "")
zyn_pkgconfig(zynshell_rt "The zyn shell components" "zynplatform" "")
