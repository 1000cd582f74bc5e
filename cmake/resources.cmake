# Embeds every file under assets/<TYPE>/<id>.<ext> into the program as a resource
# of that type and id. The bytes go in with .incbin, so large music files cost no
# compile time; the table that names them is a small generated C++ file.
file(GLOB_RECURSE SKYLANCE_ASSET_FILES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/assets/PNG/* ${CMAKE_SOURCE_DIR}/assets/WAV/*
     ${CMAKE_SOURCE_DIR}/assets/ICON/* ${CMAKE_SOURCE_DIR}/assets/FONT/*)
list(SORT SKYLANCE_ASSET_FILES)

set(_asm "\t.section .rodata\n")
set(_decl "")
set(_rows "")
set(_count 0)
foreach(f ${SKYLANCE_ASSET_FILES})
  get_filename_component(_type_dir ${f} DIRECTORY)
  get_filename_component(_type ${_type_dir} NAME)
  get_filename_component(_stem ${f} NAME_WE)
  if(NOT _stem MATCHES "^[0-9]+$")
    continue()
  endif()
  set(_sym "skylance_res_${_type}_${_stem}")
  string(APPEND _asm "\t.balign 16\n\t.global ${_sym}_begin\n\t.global ${_sym}_end\n"
                     "${_sym}_begin:\n\t.incbin \"${f}\"\n${_sym}_end:\n")
  string(APPEND _decl "extern \"C\" const unsigned char ${_sym}_begin[], ${_sym}_end[];\n")
  string(APPEND _rows "    {\"${_type}\", ${_stem}, ${_sym}_begin, ${_sym}_end},\n")
  math(EXPR _count "${_count} + 1")
endforeach()
string(APPEND _asm "\t.section .note.GNU-stack,\"\",@progbits\n")
if(_count EQUAL 0)
  set(_rows "    {\"\", 0, nullptr, nullptr},\n")
endif()

set(_gen ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${_gen})
file(CONFIGURE OUTPUT ${_gen}/resource_data.S CONTENT "${_asm}")
file(CONFIGURE OUTPUT ${_gen}/resource_table.cpp CONTENT
"// Generated from assets/ by cmake/resources.cmake.
#include \"platform/resources.h\"
${_decl}
namespace platform {
const ResourceEntry resourceTable[] = {
${_rows}};
const std::size_t resourceTableSize = ${_count};
}
")
add_library(skylance_resources STATIC ${_gen}/resource_data.S ${_gen}/resource_table.cpp)
target_include_directories(skylance_resources PUBLIC ${CMAKE_SOURCE_DIR})
set_source_files_properties(${_gen}/resource_data.S PROPERTIES
  OBJECT_DEPENDS "${SKYLANCE_ASSET_FILES}")
