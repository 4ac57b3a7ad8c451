# Writes OUT: a C++ source holding the bytes of each resource in ITEMS ("TYPE@NAME@FILE^...")
# and registering them with the library that is being loaded.
string(REPLACE "^" ";" items "${ITEMS}")
set(arrays "")
set(adds "")
set(n 0)
foreach(item ${items})
  string(REPLACE "@" ";" parts "${item}")
  list(GET parts 0 type)
  list(GET parts 1 name)
  list(GET parts 2 file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "// ${file}\nconst unsigned char Resource${n}[] = {\n    ${bytes}};\n\n")
  string(APPEND adds "        ZynAddResource(Module, \"${type}\", \"${name}\", Resource${n}, sizeof Resource${n});\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT} "// Generated from the library's resource files; do not edit.
#include \"platform/win32/resources.h\"

namespace {

${arrays}struct TRegistration {
    TRegistration() {
        HMODULE Module = ZynModuleOf(Resource0);
${adds}    }
} Registration;

}  // namespace
")
