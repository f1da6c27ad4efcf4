target_sources(velmora_core PRIVATE
    generated/assets.cpp generated/assets.h
    generated/keycap_text.cpp generated/keycap_text.h
    generated/l10n.cpp generated/l10n.h
    generated/texts.cpp generated/texts.h
)
qt_target_qml_sources(velmora_core QML_FILES generated/SvgPicture.qml generated/BitmapPicture.qml)

# The pictures and fonts of the program, built into its resources:
#   :/assets/svg/*.svg       vector pictures, as drawn in assets/svg or painted from them
#   :/assets/images/*        bitmaps rendered at build time from the drawings in assets/images
#   :/assets/fonts/*.ttf     the OpenSans family, taken from Debian's fonts-open-sans, and the
#                            keycap font as committed (tools/fonts/make_keycaps.py makes it)
find_program(VELMORA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VELMORA_IMAGEMAGICK_CONVERT convert REQUIRED)
set(VELMORA_OPEN_SANS_DIR /usr/share/fonts/truetype/open-sans CACHE PATH
    "Folder holding the OpenSans font files (Debian package fonts-open-sans)")

set(velmora_assets_in ${PROJECT_SOURCE_DIR}/assets)
set(velmora_assets_out ${CMAKE_CURRENT_BINARY_DIR}/bundled)
file(MAKE_DIRECTORY ${velmora_assets_out}/assets/images ${velmora_assets_out}/assets/fonts)
set(velmora_bundled)

# velmora_render_png(NAME WIDTH HEIGHT): assets/images/NAME.svg -> NAME.png
function(velmora_render_png name width height)
    set(out ${velmora_assets_out}/assets/images/${name}.png)
    add_custom_command(OUTPUT ${out}
        COMMAND ${VELMORA_RSVG_CONVERT} -w ${width} -h ${height} -f png
                -o ${out} ${velmora_assets_in}/images/${name}.svg
        DEPENDS ${velmora_assets_in}/images/${name}.svg
        COMMENT "Rendering ${name}.png" VERBATIM)
    list(APPEND velmora_bundled ${out})
    set(velmora_bundled ${velmora_bundled} PARENT_SCOPE)
endfunction()

# The tab marker with its shadows, one nine-patch for each step K of the frame's scale, in
# hundredths: the one list of the steps (Assets::tabMarkerSteps() reads it from
# tab_marker_steps.h, written here). At step K a design unit is K pixels: the shadows' offsets
# are one pixel (1 / K units), and the corners are round to the ends (30 units) or to 51 pixels
# (51 / K units) where that is less, as the marker is drawn.
#   step:offset:radius, offset and radius in design units
set(velmora_tab_marker_steps)
foreach(entry 50:2:30 75:1.3333:30 100:1:30 125:0.8:30 150:0.6667:30 175:0.5714:29.143
              200:0.5:25.5 250:0.4:20.4 300:0.3333:17)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 step)
    list(GET entry 1 OFFSET)
    list(GET entry 2 RADIUS)
    list(APPEND velmora_tab_marker_steps ${step})
    math(EXPR width "84 * ${step} / 100")
    math(EXPR height "80 * ${step} / 100")
    set(svg ${velmora_assets_out}/tab_marker_${step}.svg)
    configure_file(${velmora_assets_in}/images/tab_marker.svg.in ${svg} @ONLY)
    set(out ${velmora_assets_out}/assets/images/tab_marker_${step}.png)
    add_custom_command(OUTPUT ${out}
        COMMAND ${VELMORA_RSVG_CONVERT} -w ${width} -h ${height} -f png -o ${out} ${svg}
        DEPENDS ${svg}
        COMMENT "Rendering tab_marker_${step}.png" VERBATIM)
    list(APPEND velmora_bundled ${out})
endforeach()
list(JOIN velmora_tab_marker_steps ", " velmora_tab_marker_steps)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/tab_marker_steps.h CONTENT [[
// Written by the build from the tab marker's steps in src/generated/generated.cmake, which draws
// one picture for each.
#pragma once

// The steps of the frame's scale that the tab marker is drawn for, in hundredths, ascending.
inline constexpr int kTabMarkerSteps[] = {@velmora_tab_marker_steps@};
]] @ONLY)

# The messenger icons in the colours they are shown in, taken from the palette
# (common/palette.cmake): brown (the text colour) on the light buttons, white (the light text
# colour) on the dark ones.
file(MAKE_DIRECTORY ${velmora_assets_out}/assets/svg)
velmora_palette_rgb(text velmora_icon_brown)
velmora_palette_rgb(white velmora_icon_white)
foreach(icon telegram viber whatsapp)
    foreach(colour "brown:${velmora_icon_brown}" "white:${velmora_icon_white}")
        string(REPLACE ":" ";" colour ${colour})
        list(GET colour 0 name)
        list(GET colour 1 value)
        set(out ${velmora_assets_out}/assets/svg/soc_${icon}_${name}.svg)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DIN=${velmora_assets_in}/svg/soc_${icon}.svg -DOUT=${out}
                    -DCOLOR=${value} -P ${CMAKE_CURRENT_LIST_DIR}/tint_svg.cmake
            DEPENDS ${velmora_assets_in}/svg/soc_${icon}.svg ${CMAKE_CURRENT_LIST_DIR}/tint_svg.cmake
            COMMENT "Painting soc_${icon}_${name}.svg" VERBATIM)
        list(APPEND velmora_bundled ${out})
    endforeach()
endforeach()

# The fish at twice its design size (1115 x 651.5), so it stays sharp in a maximized window.
velmora_render_png(fish_play 2230 1303)
velmora_render_png(button_play 526 526)
velmora_render_png(button_pause 526 526)
velmora_render_png(button_offline 526 526)

# The background: rendered, given a little film grain so that it reads as a photograph, stored
# as a JPEG.
set(bg_png ${velmora_assets_out}/bg.png)
set(bg_jpg ${velmora_assets_out}/assets/images/bg.jpg)
add_custom_command(OUTPUT ${bg_jpg}
    COMMAND ${VELMORA_RSVG_CONVERT} -w 1600 -h 1000 -f png -o ${bg_png}
            ${velmora_assets_in}/images/bg.svg
    COMMAND ${VELMORA_IMAGEMAGICK_CONVERT} ${bg_png} -seed 7 -attenuate 0.25 +noise Gaussian
            -quality 86 -strip ${bg_jpg}
    DEPENDS ${velmora_assets_in}/images/bg.svg
    COMMENT "Rendering bg.jpg" VERBATIM)
list(APPEND velmora_bundled ${bg_jpg})

# The icon file with the sizes the platform asks for.
set(icon_pngs)
foreach(size 16 20 24 32 48 256)
    set(png ${velmora_assets_out}/app_icon_${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${VELMORA_RSVG_CONVERT} -w ${size} -h ${size} -f png -o ${png}
                ${velmora_assets_in}/images/app_icon.svg
        DEPENDS ${velmora_assets_in}/images/app_icon.svg VERBATIM)
    list(APPEND icon_pngs ${png})
endforeach()
set(icon ${velmora_assets_out}/assets/images/app_icon.ico)
add_custom_command(OUTPUT ${icon}
    COMMAND ${VELMORA_IMAGEMAGICK_CONVERT} ${icon_pngs} ${icon}
    DEPENDS ${icon_pngs}
    COMMENT "Building app_icon.ico" VERBATIM)
list(APPEND velmora_bundled ${icon})

# The fonts: the upright faces the views use.
foreach(face Regular Semibold Bold ExtraBold)
    set(out ${velmora_assets_out}/assets/fonts/OpenSans-${face}.ttf)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_OPEN_SANS_DIR}/OpenSans-${face}.ttf ${out}
        DEPENDS ${VELMORA_OPEN_SANS_DIR}/OpenSans-${face}.ttf VERBATIM)
    list(APPEND velmora_bundled ${out})
endforeach()

qt_add_resources(velmora_core velmora_bundled_assets
    PREFIX /
    BASE ${velmora_assets_out}
    FILES ${velmora_bundled})
qt_add_resources(velmora_core velmora_vector_assets
    PREFIX /
    BASE ${PROJECT_SOURCE_DIR}
    FILES
        ${velmora_assets_in}/svg/globe.svg
        ${velmora_assets_in}/svg/connecting_ring.svg)
# The keycap font, derived from the colour emoji font once and committed with its licence.
qt_add_resources(velmora_core velmora_font_assets
    PREFIX /
    BASE ${PROJECT_SOURCE_DIR}
    FILES
        ${velmora_assets_in}/fonts/VelmoraKeycaps.ttf)
