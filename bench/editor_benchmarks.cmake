# The editor's benchmarks. The piano-roll paint benchmark (bench/paint_view.cpp) needs a display:
#   xvfb-run -a -s "-screen 0 1920x1080x24" paint_view [PAINTS] [OUT.ppm]
add_executable(paint_view ${CMAKE_CURRENT_LIST_DIR}/paint_view.cpp)
target_link_libraries(paint_view PRIVATE tonewerk_editor)
# The texts and icons come from the source tree, so that the build tree needs no copy of them.
target_compile_definitions(paint_view PRIVATE TONEWERK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# Undo and redo of a transpose of a 100,000-note track (bench/undo_transpose.cpp); no display.
add_executable(undo_transpose ${CMAKE_CURRENT_LIST_DIR}/undo_transpose.cpp)
target_link_libraries(undo_transpose PRIVATE tonewerk_editor)
