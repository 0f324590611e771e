# The test suite's own temporary folder (TMPDIR of every test):
#   cmake -DDIR=folder -DMODE=setup -P tmpdir_check.cmake   empties it before the tests
#   cmake -DDIR=folder -DMODE=check -P tmpdir_check.cmake   after them: fails, naming
#     each, when anything is left in it (what a test made and did not
#     remove), and removes it so that the next run starts empty.
if(MODE STREQUAL "setup")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
  return()
endif()
file(GLOB left LIST_DIRECTORIES true "${DIR}/*" "${DIR}/.*")
list(REMOVE_DUPLICATES left)
list(FILTER left EXCLUDE REGEX "/\\.\\.?$")
if(left)
  list(LENGTH left count)
  set(names "")
  foreach(path IN LISTS left)
    get_filename_component(name "${path}" NAME)
    string(APPEND names "\n  ${name}")
    # A few of what a folder holds, to tell which test left it.
    if(IS_DIRECTORY "${path}")
      file(GLOB_RECURSE inside LIST_DIRECTORIES true RELATIVE "${path}" "${path}/*")
      list(SUBLIST inside 0 6 inside)
      foreach(item IN LISTS inside)
        string(APPEND names "\n    ${item}")
      endforeach()
    endif()
  endforeach()
  file(REMOVE_RECURSE ${left})
  message(FATAL_ERROR "The tests left ${count} item(s) in their temporary folder ${DIR}:${names}")
endif()
message(STATUS "The tests left nothing in ${DIR}.")
