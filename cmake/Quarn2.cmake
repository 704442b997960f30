# Shared helpers for the project's targets.

# quarn2_sources(<var> <dir>...): every source, header and form file below the dirs.
function(quarn2_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The plug-in sees the platform and its own folders; the host programs also see host/.
set(QUARN2_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/src/platform ${PROJECT_SOURCE_DIR}/src)
