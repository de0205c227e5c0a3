# The editor's benchmarks. The piano-roll paint benchmark (bench/paint_view.cpp) needs a display:
#   xvfb-run -a -s "-screen 0 1920x1080x24" paint_view [PAINTS] [OUT.ppm]
add_library(tonewerk_editor_bench STATIC ${CMAKE_CURRENT_LIST_DIR}/editor_bench_support.cpp)
target_link_libraries(tonewerk_editor_bench PUBLIC tonewerk_editor)
# The texts and icons come from the source tree, so that the build tree needs no copy of them.
target_compile_definitions(tonewerk_editor_bench PRIVATE TONEWERK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

add_executable(paint_view ${CMAKE_CURRENT_LIST_DIR}/paint_view.cpp)
target_link_libraries(paint_view PRIVATE tonewerk_editor_bench)

# Undo and redo of a transpose of a 100,000-note track (bench/undo_transpose.cpp); no display.
add_executable(undo_transpose ${CMAKE_CURRENT_LIST_DIR}/undo_transpose.cpp)
target_link_libraries(undo_transpose PRIVATE tonewerk_editor)

# How quickly the piano roll answers edits of a 100,000-note track (bench/piano_roll_editing.cpp);
# needs a display like paint_view.
add_executable(piano_roll_editing ${CMAKE_CURRENT_LIST_DIR}/piano_roll_editing.cpp)
target_link_libraries(piano_roll_editing PRIVATE tonewerk_editor_bench)

# The song-wide tools on the dense 20 MB song of make_dense_song: the resolution change with its
# undo (bench/resolution_speed.cpp), the filter window's writing (bench/filter_speed.cpp), and
# the decoder window's first screen and whole listing (bench/decoder_speed.cpp, needs a display
# like paint_view).
add_executable(resolution_speed ${CMAKE_CURRENT_LIST_DIR}/resolution_speed.cpp)
target_link_libraries(resolution_speed PRIVATE tonewerk_editor)
add_executable(filter_speed ${CMAKE_CURRENT_LIST_DIR}/filter_speed.cpp)
target_link_libraries(filter_speed PRIVATE tonewerk_editor)
add_executable(decoder_speed ${CMAKE_CURRENT_LIST_DIR}/decoder_speed.cpp)
target_link_libraries(decoder_speed PRIVATE tonewerk_editor)
target_compile_definitions(decoder_speed PRIVATE TONEWERK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# The meter map of 3,000 time signatures, and quantize of 100,000 selected notes with its undo
# (bench/musical_time.cpp); no display.
add_executable(musical_time ${CMAKE_CURRENT_LIST_DIR}/musical_time.cpp)
target_link_libraries(musical_time PRIVATE tonewerk_editor)

# Humanize and legato of every note of a 100,000-note track, each with its undo
# (bench/midi_functions_speed.cpp); no display.
add_executable(midi_functions_speed ${CMAKE_CURRENT_LIST_DIR}/midi_functions_speed.cpp)
target_link_libraries(midi_functions_speed PRIVATE tonewerk_editor)

# The views of every track: a full paint with 16 tracks of 200,000 notes drawn, the track list of
# a 3,151-track song scrolled by pages, and the overview of the dense song of make_dense_song
# (bench/every_track.cpp); needs a display like paint_view.
add_executable(every_track ${CMAKE_CURRENT_LIST_DIR}/every_track.cpp)
target_link_libraries(every_track PRIVATE tonewerk_editor_bench)

# Keeping the copy of unsaved work of the dense song of make_dense_song while it is edited: the
# event loop's longest pause and the time until each edit is on disk (bench/recovery_copy_speed.cpp).
add_executable(recovery_copy_speed ${CMAKE_CURRENT_LIST_DIR}/recovery_copy_speed.cpp)
target_link_libraries(recovery_copy_speed PRIVATE tonewerk_editor)

# A take of 10,000 messages a second from a JACK keyboard, drawn live (bench/take_drawing.cpp);
# needs a display like paint_view, and jackd.
add_executable(take_drawing ${CMAKE_CURRENT_LIST_DIR}/take_drawing.cpp)
target_link_libraries(take_drawing PRIVATE tonewerk_editor_bench PkgConfig::JACK)

# JACK's transport followed: locates while rolling, to the song's first note from there
# (bench/transport_follow.cpp); needs a display like paint_view, and jackd.
add_executable(transport_follow ${CMAKE_CURRENT_LIST_DIR}/transport_follow.cpp)
target_link_libraries(transport_follow PRIVATE tonewerk_editor_bench PkgConfig::JACK)

# A large song opened and shown as at start, then its tracks read on between the user's actions:
# the first paint and each pass of the event loop until every track is read and shown
# (bench/first_paint_passes.cpp); needs a display like paint_view.
add_executable(first_paint_passes ${CMAKE_CURRENT_LIST_DIR}/first_paint_passes.cpp)
target_link_libraries(first_paint_passes PRIVATE tonewerk_editor_bench)
target_compile_definitions(first_paint_passes PRIVATE TONEWERK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# The event list on a track of 100,002 events: opened, a page down, a velocity typed, a note moved
# by its typed position (bench/event_list_speed.cpp); needs a display like paint_view.
add_executable(event_list_speed ${CMAKE_CURRENT_LIST_DIR}/event_list_speed.cpp)
target_link_libraries(event_list_speed PRIVATE tonewerk_editor_bench)

# Velocities of a 100,000-note track shaped in one edit each: a line drawn over every note in the
# velocity lane, straight and curved, and the velocity window's ramp (bench/velocity_shaping.cpp);
# no display.
add_executable(velocity_shaping ${CMAKE_CURRENT_LIST_DIR}/velocity_shaping.cpp)
target_link_libraries(velocity_shaping PRIVATE tonewerk_editor)

# Section edits of the dense song of make_dense_song across its 16 tracks: bars inserted and
# deleted at the start, 64 bars copied and pasted, each with its undo (bench/section_speed.cpp).
add_executable(section_speed ${CMAKE_CURRENT_LIST_DIR}/section_speed.cpp)
target_link_libraries(section_speed PRIVATE tonewerk_editor)

# Duplicating the largest track of the dense song of make_dense_song, and splitting a track of
# 100,000 notes by key, each with its undo and redo (bench/track_operations_speed.cpp); no display.
add_executable(track_operations_speed ${CMAKE_CURRENT_LIST_DIR}/track_operations_speed.cpp)
target_link_libraries(track_operations_speed PRIVATE tonewerk_editor)
target_compile_definitions(track_operations_speed PRIVATE TONEWERK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
