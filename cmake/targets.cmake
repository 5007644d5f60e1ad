# The settings every target gets by the folder it is built in, given once after all targets exist, so that a
# new target in any folder has them without a line of its own:
#   - the core layers (machine/, runtime/, hosts/, driver/, sound/, scenes/): voranthe_core_warnings, which is
#     voranthe_warnings with -Wconversion; every other folder: voranthe_warnings;
#   - the build-time tools (tools/ but the recorder, and any target with the property VORANTHE_BUILD_TOOL):
#     voranthe_build_tool (always optimised, never sanitised); every other target: voranthe_sanitize.

# The folders, relative to the source folder, whose targets are the core layers'.
set(VORANTHE_CORE_FOLDERS machine runtime hosts driver sound scenes)
# The folders whose targets are build-time tools.
set(VORANTHE_TOOL_FOLDERS tools/compose tools/embed tools/fontconv tools/picturegen)

# True (in out) when the folder, relative to the source folder, is one of folders or below one.
function(voranthe_folder_in folder folders out)
  set(found FALSE)
  foreach(top ${${folders}})
    if(folder STREQUAL top OR folder MATCHES "^${top}/")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every compiled target defined in dir and its subfolders its settings.
function(voranthe_apply_target_settings dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
  voranthe_folder_in("${folder}" VORANTHE_CORE_FOLDERS core)
  voranthe_folder_in("${folder}" VORANTHE_TOOL_FOLDERS tool_folder)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(core)
      target_link_libraries(${target} PRIVATE voranthe_core_warnings)
    else()
      target_link_libraries(${target} PRIVATE voranthe_warnings)
    endif()
    get_target_property(tool ${target} VORANTHE_BUILD_TOOL)
    if(tool_folder OR tool)
      target_link_libraries(${target} PRIVATE voranthe_build_tool)
    else()
      target_link_libraries(${target} PRIVATE voranthe_sanitize)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    voranthe_apply_target_settings("${subdir}")
  endforeach()
endfunction()
