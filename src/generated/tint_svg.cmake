# cmake -DIN=picture.svg -DOUT=tinted.svg -DCOLOR=#RRGGBB -P tint_svg.cmake
#
# Paints a flat vector picture in one colour: every fill and stroke that is not "none" takes
# COLOR, and so does every shape without a fill of its own, so the picture keeps its shape and
# opacity. Only flat pictures can be painted this way:
# a gradient, a pattern, an embedded image or an inherited colour stops the build instead of
# giving a picture that is not entirely COLOR.
file(READ ${IN} svg)
foreach(unsupported "url(" "<image" "stop-color" "currentColor" "style=")
    string(FIND "${svg}" "${unsupported}" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${IN}: can't paint a picture holding '${unsupported}' in one colour")
    endif()
endforeach()
string(REGEX REPLACE "(fill|stroke)=\"[^\"n][^\"]*\"" "\\1=\"${COLOR}\"" svg "${svg}")
string(REGEX REPLACE "(fill|stroke)=\"n[^o][^\"]*\"" "\\1=\"${COLOR}\"" svg "${svg}")
# A shape without a fill of its own is filled black: give the picture COLOR to inherit instead.
string(REGEX MATCH "<svg[^>]*>" root "${svg}")
string(FIND "${root}" " fill=" rootFill)
if(rootFill EQUAL -1)
    string(REPLACE "<svg " "<svg fill=\"${COLOR}\" " svg "${svg}")
endif()
file(WRITE ${OUT} "${svg}")
