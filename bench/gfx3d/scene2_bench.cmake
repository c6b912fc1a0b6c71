# Frame rate of 3D test 2 through the kit and through a bare GL loop drawing
# the same geometry; built only on request (bench/gfx3d/scene2_bench.sh).
add_executable(scene2_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gfx3d/scene2_bench.cpp
                                             ${CMAKE_SOURCE_DIR}/bench/gfx3d/scene2_bare.cpp)
target_link_libraries(scene2_bench PRIVATE benchgfx3d gfx3dkit common Qt6::Gui Qt6::OpenGL)
add_dependencies(scene2_bench kestrova-media-files)
# Kept out of the program folder.
set_target_properties(scene2_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
