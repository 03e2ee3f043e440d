# The layering check: every target's sources may include headers only of the libraries the
# target links, and the libraries form a graph without cycles. The rules come from the build
# itself: a header belongs to the library whose sources list it (or, failing that, to the library
# of the deepest folder that holds it), and a target's links are those it declares here. A new
# library needs no entry anywhere; it joins the check when its folder gains its CMakeLists.txt.
#
# orvane_layering_test(): writes the targets' sources and links to the build folder and registers
# the test "layering" over them, and the check's own tests.

function(_orvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orvane_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's own target a link entry names (aliases resolved), or nothing for an outside
# library, a file or a flag.
function(_orvane_link_target entry out)
  set(${out} "" PARENT_SCOPE)
  string(GENEX_STRIP "${entry}" plain)
  if(NOT plain OR NOT TARGET ${plain})
    return()
  endif()
  get_target_property(aliased ${plain} ALIASED_TARGET)
  if(aliased)
    set(plain ${aliased})
  endif()
  get_target_property(imported ${plain} IMPORTED)
  if(imported)
    return()
  endif()
  set(${out} ${plain} PARENT_SCOPE)
endfunction()

function(orvane_layering_test)
  _orvane_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH reldir ${CMAKE_SOURCE_DIR} ${dir})
    string(APPEND text "target\t${t}\t${type}\t${reldir}\n")
    get_target_property(srcs ${t} SOURCES)
    foreach(s IN LISTS srcs)
      if(s MATCHES "\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${s})
      if(NOT rel MATCHES "^\\.\\.")
        string(APPEND text "source\t${rel}\n")
      endif()
    endforeach()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${t} ${prop})
      foreach(l IN LISTS links)
        _orvane_link_target("${l}" linked)
        if(linked)
          string(APPEND text "link\t${linked}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(manifest ${CMAKE_BINARY_DIR}/layering/targets.txt)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}" @ONLY)

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(script ${CMAKE_SOURCE_DIR}/tools/layering/check_layers.py)
  add_test(NAME layering COMMAND Python3::Interpreter ${script} --source ${CMAKE_SOURCE_DIR} --manifest ${manifest})
  add_test(NAME layering_check_tests
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/layering/check_layers_test.py
                   --source ${CMAKE_SOURCE_DIR} --manifest ${manifest})
endfunction()
