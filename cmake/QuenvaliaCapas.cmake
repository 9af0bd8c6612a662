# Each layer is a library that links only the layers below it; configuring fails otherwise.
# Rank of each library: a library may link only libraries of a lower rank.
set(QUENVALIA_CAPAS
    quenvalia_schema=0 quenvalia_foundation=1 quenvalia_foundation_ui=2 quenvalia_testsupport=2
    quenvalia_views=3 quenvalia_reports=3 quenvalia_sales=4 quenvalia_service=4
    quenvalia_purchasing=4 quenvalia_treasury=4 quenvalia_agenda=4 quenvalia_admin=4
    quenvalia_shell=5)

function(quenvalia_comprobar_capas)
  foreach(par ${QUENVALIA_CAPAS})
    string(REPLACE "=" ";" par "${par}")
    list(GET par 0 nombre)
    list(GET par 1 rango)
    set(rango_${nombre} ${rango})
  endforeach()
  foreach(par ${QUENVALIA_CAPAS})
    string(REPLACE "=" ";" par "${par}")
    list(GET par 0 nombre)
    if(NOT TARGET ${nombre})
      continue()
    endif()
    get_target_property(enlaces ${nombre} LINK_LIBRARIES)
    if(NOT enlaces)
      continue()
    endif()
    foreach(otro ${enlaces})
      if(DEFINED rango_${otro} AND NOT rango_${otro} LESS rango_${nombre})
        message(FATAL_ERROR "${nombre} no puede enlazar ${otro}: las capas solo enlazan las de abajo")
      endif()
    endforeach()
  endforeach()
endfunction()
