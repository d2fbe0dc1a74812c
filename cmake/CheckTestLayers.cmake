# cmake -DPROGRAM=<test program> -DLAYER=<its layer> -DNM=<nm> -P cmake/CheckTestLayers.cmake
# Fails (and names what it found) when the test program of a layer holds code of a layer above it: the
# anchor of a higher layer (tovrik_layers::Link_<target>, defined in that layer's archive, which is
# linked whole) or any defined symbol in a higher layer's namespace (code of its headers compiled into
# a test). The order, bottom to top: engine, packages, core, publisher, game.
foreach(arg PROGRAM LAYER NM)
  if(NOT ${arg})
    message(FATAL_ERROR "CheckTestLayers: pass -D${arg}=...")
  endif()
endforeach()
set(layers engine packages core publisher game)
list(FIND layers ${LAYER} rank)
if(rank LESS 0)
  message(FATAL_ERROR "CheckTestLayers: unknown layer \"${LAYER}\" (one of ${layers})")
endif()
# What shows that a layer is linked: its anchors, and its namespaces. Packages have one each, so only
# their anchors count; the framework's Utils namespace is shared with the expression package, so its
# other namespaces count.
set(engine_marks "tovrik_layers::Link_engine()")
set(packages_marks "tovrik_layers::Link_packages_")
set(core_marks "tovrik_layers::Link_tovrik_core()" "TovrikCore::" "ru::tovrik::core::Managers::"
  "ru::tovrik::core::Data::" "ru::tovrik::core::UI::")
set(publisher_marks "tovrik_layers::Link_tovrik_publisher()" "ru::tovrik::publisher::")
set(game_marks "tovrik_layers::Link_tovrik_game()" "ru::tovrik::game::")

execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols ERROR_VARIABLE error
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckTestLayers: ${NM} cannot read ${PROGRAM}: ${error}")
endif()
get_filename_component(shown ${PROGRAM} NAME)
set(faults "")
foreach(above ${layers})
  list(FIND layers ${above} aboveRank)
  if(aboveRank GREATER rank)
    foreach(mark ${${above}_marks})
      string(FIND "${symbols}" "${mark}" at)
      if(at GREATER -1)
        string(SUBSTRING "${symbols}" ${at} 160 sample)
        string(REGEX REPLACE "\n.*$" "" sample "${sample}")
        list(APPEND faults "${above}: ${sample}")
      endif()
    endforeach()
  endif()
endforeach()
if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${shown}, the ${LAYER} tests, holds ${count} mark(s) of a layer above it:\n  ${text}")
endif()
message(STATUS "${shown} holds nothing of a layer above ${LAYER}")
