# The workbook layer's benchmark and tools (included by bench/CMakeLists.txt).
add_library(purchase_workbook_generator STATIC ${CMAKE_CURRENT_LIST_DIR}/purchase_workbook_generator.cpp)
target_include_directories(purchase_workbook_generator PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(purchase_workbook_generator PUBLIC vt_platform)

add_executable(workbook_bench ${CMAKE_CURRENT_LIST_DIR}/workbook_bench.cpp)
target_link_libraries(workbook_bench PRIVATE purchase_workbook_generator)

# Reads one workbook and reports rows or the error; writes the hostile corpus.
add_executable(workbook_probe ${CMAKE_CURRENT_LIST_DIR}/workbook_probe.cpp)
target_link_libraries(workbook_probe PRIVATE vt_platform)
