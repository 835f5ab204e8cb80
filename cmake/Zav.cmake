# Helpers shared by every folder's CMakeLists.txt.

set(ZAV_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
set(ZAV_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "LSAN_OPTIONS=suppressions=${ZAV_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# A temporary folder of its own for each test entry (see zav_add_test): kept
# short, since a local socket's whole path must fit in 107 bytes, and named
# after the build folder, so that two builds' tests never meet.
string(MD5 zav_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${zav_build_hash}" 0 8 zav_build_hash)
set(ZAV_TEST_TEMP_ROOT "/tmp/zt-${zav_build_hash}")
function(zav_test_temp out)
  get_property(count GLOBAL PROPERTY ZAV_TEST_TEMP_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY ZAV_TEST_TEMP_COUNT ${count})
  file(MAKE_DIRECTORY ${ZAV_TEST_TEMP_ROOT}/${count})
  set(${out} ${ZAV_TEST_TEMP_ROOT}/${count} PARENT_SCOPE)
endfunction()

# Seconds a CTest entry may run before CTest stops it, a few times a normal
# run under the sanitizers on a busy machine, so that a hang fails fast instead
# of after CTest's 1,500 s. A program that runs long is cut into GoogleTest
# shards (ZAV_TEST_SHARDS_<name>), entries named <name>_<i>_of_<n> that CTest
# runs side by side, and its timeout is per shard. One run of all 158
# entries with ctest -j 4 on an 8-core machine busy with other builds (load
# 9 to 10) took 612 s: app_tests shards 3 to 49 s, save_tests shards 17 to
# 45 s (its every-step crash tests are cut into parts of their stops),
# save_adversary_tests 7 to 37 s, end_to_end_tests 21 to 52 s,
# layout_tests 23 to 33 s (three shards then; six now, since one of its
# display-path tests alone took 86 s with the machine at load 20),
# imageprocessing_tests 15 to 19 s (37 s at each processor cap),
# dialogs_tests 7 to 17 s, the rest under 10 s.
set(ZAV_TEST_TIMEOUT 60)
set(ZAV_TEST_SHARDS_app_tests 30)
set(ZAV_TEST_TIMEOUT_app_tests 180)
set(ZAV_TEST_SHARDS_save_tests 20)
set(ZAV_TEST_TIMEOUT_save_tests 180)
set(ZAV_TEST_SHARDS_dialogs_tests 4)
set(ZAV_TEST_TIMEOUT_dialogs_tests 120)
set(ZAV_TEST_SHARDS_end_to_end_tests 6)
set(ZAV_TEST_TIMEOUT_end_to_end_tests 150)
set(ZAV_TEST_SHARDS_imageprocessing_tests 4)
set(ZAV_TEST_TIMEOUT_imageprocessing_tests 120)
set(ZAV_TEST_SHARDS_layout_tests 6)
set(ZAV_TEST_TIMEOUT_layout_tests 180)
set(ZAV_FUZZ_REPLAY_TIMEOUT 120)

# zav_add_library(NAME SOURCES ... DEPS ...)
function(zav_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Whether one of the targets links `wanted`, directly or through our own
# libraries.
function(zav_links_to out wanted)
  set(queue ${ARGN})
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue lib)
    if(lib STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT lib MATCHES "^zav_" OR NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(libs ${lib} LINK_LIBRARIES)
    endif()
    if(libs)
      list(APPEND queue ${libs})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A test program's own sources compile at -Og: under both sanitizers -O1
# doubles their compile time, the larger part of a fresh build, and -Og runs
# their loops over pixels about as fast (-O0 takes twice as long there). The
# code they test, in the libraries, keeps its flags.
function(zav_test_sources_lightly_optimised target)
  target_compile_options(${target} PRIVATE -Og)
endfunction()

# Which of Qt's modules a target's code is built against, directly or through
# our own libraries: widgets, gui or none.
function(zav_qt_kind out target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  zav_links_to(widgets Qt6::Widgets ${libs})
  zav_links_to(gui Qt6::Gui ${libs})
  if(widgets)
    set(${out} widgets PARENT_SCOPE)
  elseif(gui)
    set(${out} gui PARENT_SCOPE)
  else()
    set(${out} none PARENT_SCOPE)
  endif()
endfunction()

set(ZAV_QT_MODULE_widgets Qt6::Widgets)
set(ZAV_QT_MODULE_gui Qt6::Gui)

# zav_make_precompiled_headers(MAKER LINKS ... HEADERS ...): a target of its
# own whose precompiled HEADERS other targets take (REUSE_FROM MAKER). GCC
# takes a precompiled header only into code compiled as position-independent
# alike, that defines each macro the header was made with alike: MAKER links
# LINKS, no more than every target that shares it.
function(zav_make_precompiled_headers maker)
  cmake_parse_arguments(ARG "" "" "LINKS;HEADERS" ${ARGN})
  set(stub ${CMAKE_BINARY_DIR}/${maker}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "")
  add_library(${maker} OBJECT ${stub})
  target_link_libraries(${maker} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${maker} PRIVATE ${ARG_HEADERS})
endfunction()

# What nearly every test source of a kind of program includes, precompiled
# once for all programs of the kind. QTest stays out: it looks at a macro that
# Qt's test module sets to each folder's own path, so one header could serve
# only one folder.
set(ZAV_TEST_PCH_none
    <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstring> <memory> <numeric> <random> <string>
    <vector>)
set(ZAV_TEST_PCH_gui
    ${ZAV_TEST_PCH_none} <filesystem> <fstream> <functional> <map> <optional> <span> <string_view>
    <QFont> <QImage> <QPoint> <QRegion>)
set(ZAV_TEST_PCH_widgets
    ${ZAV_TEST_PCH_gui} <chrono> <deque> <mutex> <sstream> <variant>
    <QAbstractScrollArea> <QCursor> <QDialog> <QDir> <QFile> <QList> <QObject> <QRect> <QSize> <QString>
    <QStringList> <QTemporaryDir> <QTimer> <QTransform> <QWidget>)

# Gives a test target, once its libraries are linked, the precompiled header
# of its kind, made at the test sources' optimisation; without Qt, made as an
# executable compiles (Qt makes its users' code -fPIC).
function(zav_test_precompiled_headers target)
  zav_qt_kind(kind ${target})
  set(maker zav_test_pch_${kind})
  if(NOT TARGET ${maker})
    zav_make_precompiled_headers(${maker} LINKS GTest::gtest ${ZAV_QT_MODULE_${kind}}
                                 HEADERS ${ZAV_TEST_PCH_${kind}})
    zav_test_sources_lightly_optimised(${maker})
    if(kind STREQUAL "none")
      target_compile_options(${maker} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()

# zav_add_test(NAME [TIMEOUT SECONDS] [SHARDS N] SOURCES ... DEPS ...): one
# GoogleTest executable, one CTest entry or N shards of it. A program that can
# write EFF files gets the fixed clock of tests/support/FixedEffClock.cpp.
function(zav_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT AND DEFINED ZAV_TEST_TIMEOUT_${name})
    set(ARG_TIMEOUT ${ZAV_TEST_TIMEOUT_${name}})
  elseif(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${ZAV_TEST_TIMEOUT})
  endif()
  if(NOT ARG_SHARDS AND DEFINED ZAV_TEST_SHARDS_${name})
    set(ARG_SHARDS ${ZAV_TEST_SHARDS_${name}})
  elseif(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  # What every program takes, and the clock, compiled once for all of them.
  if(NOT TARGET zav_test_support)
    add_library(zav_test_support OBJECT ${CMAKE_SOURCE_DIR}/tests/support/ShardOfThisProcess.cpp
                ${CMAKE_SOURCE_DIR}/tests/support/NoRuntimeFolder.cpp
                ${CMAKE_SOURCE_DIR}/tests/support/NoDiskFlush.cpp)
    target_link_libraries(zav_test_support PRIVATE GTest::gtest)
    zav_test_sources_lightly_optimised(zav_test_support)
    add_library(zav_fixed_eff_clock OBJECT ${CMAKE_SOURCE_DIR}/tests/support/FixedEffClock.cpp)
    target_link_libraries(zav_fixed_eff_clock PRIVATE zav_jpeg GTest::gtest)
    zav_test_sources_lightly_optimised(zav_fixed_eff_clock)
    zav_test_precompiled_headers(zav_fixed_eff_clock)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE zav_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  zav_links_to(writes_eff zav_jpeg ${ARG_DEPS})
  if(writes_eff)
    target_link_libraries(${name} PRIVATE zav_fixed_eff_clock)
  endif()
  zav_test_sources_lightly_optimised(${name})
  zav_test_precompiled_headers(${name})
  target_compile_definitions(${name} PRIVATE ZAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Each entry has a temporary folder of its own: the program keeps its
  # working folders in one folder a user, which entries run side by side
  # would otherwise share and clear under each other; and a settings folder
  # of its own there, so that no test writes the user's.
  if(ARG_SHARDS EQUAL 1)
    zav_test_temp(temp)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZAV_TEST_ENV};TMPDIR=${temp};XDG_CONFIG_HOME=${temp}/config" TIMEOUT ${ARG_TIMEOUT})
    return()
  endif()
  # GoogleTest deals the tests out in turn, each to exactly one shard; a shard
  # that crashes fails its own entry. Each shard works in a folder of its own.
  foreach(shard RANGE 1 ${ARG_SHARDS})
    math(EXPR index "${shard} - 1")
    set(entry ${name}_${shard}_of_${ARG_SHARDS})
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/shards/${entry})
    file(MAKE_DIRECTORY ${folder})
    zav_test_temp(temp)
    add_test(NAME ${entry} COMMAND ${name} WORKING_DIRECTORY ${folder})
    # The shards start before the short programs, which fill the gaps.
    set_tests_properties(${entry} PROPERTIES
        ENVIRONMENT "${ZAV_TEST_ENV};TMPDIR=${temp};XDG_CONFIG_HOME=${temp}/config;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT})
  endforeach()
endfunction()

# zav_add_capped_tests(NAME FILTER PATTERN TIMEOUT SECONDS): the tests of
# program NAME that match the GoogleTest filter once more at each narrower
# processor cap, so that every vector path (and the plain one) runs them; the
# uncapped entries run the widest.
function(zav_add_capped_tests name)
  cmake_parse_arguments(ARG "" "FILTER;TIMEOUT" "" ${ARGN})
  foreach(level scalar sse2 avx2)
    zav_test_temp(temp)
    add_test(NAME ${name}_cap_${level} COMMAND ${name} --gtest_filter=${ARG_FILTER}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_cap_${level} PROPERTIES
        ENVIRONMENT "${ZAV_TEST_ENV};TMPDIR=${temp};XDG_CONFIG_HOME=${temp}/config;ZAV_CPU_CAP=${level}" TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()

# zav_add_fuzz_target(NAME [TIMEOUT SECONDS] SOURCES ... DEPS ...): the harness
# (NAME.cpp defines LLVMFuzzerTestOneInput). Always builds a replay driver that
# runs every file of fuzz/corpus/NAME under CTest; with ZAV_FUZZ (clang) also
# the libFuzzer binary.
function(zav_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${ZAV_FUZZ_REPLAY_TIMEOUT})
  endif()
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  add_executable(fuzz_replay_${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_include_directories(fuzz_replay_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(fuzz_replay_${name} PRIVATE ${ARG_DEPS})
  zav_test_temp(temp)
  add_test(NAME fuzz_replay_${name} COMMAND fuzz_replay_${name} ${corpus})
  set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT "${ZAV_TEST_ENV};TMPDIR=${temp};XDG_CONFIG_HOME=${temp}/config" TIMEOUT ${ARG_TIMEOUT})
  if(ZAV_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  endif()
endfunction()

# zav_folder_library(NAME DEPS ...): the folder's library from every .cpp in it
# (sub-folders included), so that files can be added without editing this list.
function(zav_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    zav_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else() # a folder whose code has not come yet
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zav_folder_tests(NAME [TIMEOUT SECONDS] DEPS ...): one test program from every
# *Test.cpp of the folder (sub-folders included) plus any helper .cpp in a
# "support" sub-folder.
function(zav_folder_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  if(sources)
    zav_add_test(${name} TIMEOUT ${ARG_TIMEOUT} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
