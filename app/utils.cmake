# Settings store and shared utilities of Quorvane, used by every other area.
add_library(quorvane_utils STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/FileUtils.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileUtils.h
    ${CMAKE_CURRENT_SOURCE_DIR}/FolderDescent.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FolderDescent.h
    ${CMAKE_CURRENT_SOURCE_DIR}/IniEntryStream.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/IniEntryStream.h
    ${CMAKE_CURRENT_SOURCE_DIR}/IniFile.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/IniFile.h
    ${CMAKE_CURRENT_SOURCE_DIR}/IniLineRepair.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/IniLineRepair.h
    ${CMAKE_CURRENT_SOURCE_DIR}/LeftoverRemoval.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/LeftoverRemoval.h
    ${CMAKE_CURRENT_SOURCE_DIR}/SettingsStore.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SettingsStore.h
    ${CMAKE_CURRENT_SOURCE_DIR}/TextUtils.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/TextUtils.h
    ${CMAKE_CURRENT_SOURCE_DIR}/WidgetUtils.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WidgetUtils.h
    ${CMAKE_CURRENT_SOURCE_DIR}/XdgBaseFolders.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/XdgBaseFolders.h
)
target_include_directories(quorvane_utils PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_utils PUBLIC Qt5::Widgets)

add_executable(utils_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/UtilsProbe.cpp)
target_link_libraries(utils_probe PRIVATE quorvane_utils)

foreach(test tst_SettingsStore tst_IniLineRepair tst_FileUtils tst_TextUtils tst_WidgetUtils)
    quorvane_add_qtest(${test}
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/${test}.cpp
        LIBS quorvane_utils)
endforeach()
add_dependencies(tst_SettingsStore utils_probe)
add_dependencies(tst_FileUtils utils_probe)

# Swaps a folder for a link at a chosen moment of a program's removal of it (see its source).
add_library(swap_on_open MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/SwapOnOpen.c)
target_link_libraries(swap_on_open PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(tst_FileUtils PRIVATE
    QUORVANE_SWAP_ON_OPEN_PATH="$<TARGET_FILE:swap_on_open>")
add_dependencies(tst_FileUtils swap_on_open)

# Exchanges a folder for a hard link to a file just before a program changes its mode.
add_library(swap_on_mode_change MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/SwapOnModeChange.c)
target_link_libraries(swap_on_mode_change PRIVATE ${CMAKE_DL_LIBS})
# Makes a program's listing of a folder fail part-way.
add_library(cut_listing MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/CutListing.c)
target_link_libraries(cut_listing PRIVATE ${CMAKE_DL_LIBS})
# Moves a folder elsewhere while a program works below it.
add_library(move_on_open MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/MoveOnOpen.c)
target_link_libraries(move_on_open PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(tst_FileUtils PRIVATE
    QUORVANE_SWAP_ON_MODE_CHANGE_PATH="$<TARGET_FILE:swap_on_mode_change>"
    QUORVANE_CUT_LISTING_PATH="$<TARGET_FILE:cut_listing>"
    QUORVANE_MOVE_ON_OPEN_PATH="$<TARGET_FILE:move_on_open>")
add_dependencies(tst_FileUtils swap_on_mode_change cut_listing move_on_open)
