# Build speed: unity builds, precompiled headers and moc only where a
# target needs it.
#
# Unity builds: the sources of each target are compiled in batches, so the
# standard, Qt and GoogleTest headers are parsed once per batch instead of
# once per file. The batches stay small so that touching one file rebuilds
# only its batch. Every target's files must compile as one unit, whatever
# the batching: a build with OV_UNITY_BATCH=0 (all files of a target in
# one batch) shows every clash of two files' private names at once.
# OV_UNITY_BUILD=OFF compiles file by file (for finding a file that does
# not stand on its own includes).
option(OV_UNITY_BUILD "Compile each target's sources in batches" ON)
set(OV_UNITY_BATCH 6 CACHE STRING "Files per unity batch (0: one batch per target)")
set(CMAKE_UNITY_BUILD ${OV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${OV_UNITY_BATCH})

# Debug information: line tables and function names (-g1) are what
# backtraces and profilers need, and cost a fraction of full debug
# information (-g) to compile and link. A Debug build keeps -g, and so
# does RelWithDebInfo with OV_FULL_DEBUG_INFO=ON.
option(OV_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
if(NOT OV_FULL_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()

# Linking: lld, or gold where lld is missing, links a test program in a
# third of the time of the default linker (2.1 s of CPU against 6.6 s for
# one of the form-test programs), and the build links some ninety programs
# (test programs, fuzz replays, the programs). OV_FAST_LINKER=OFF keeps the
# default linker.
option(OV_FAST_LINKER "Link with lld, or with gold where lld is missing" ON)
if(OV_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld OV_HAVE_LLD)
  if(OV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold OV_HAVE_GOLD)
    if(OV_HAVE_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# Test programs: their own code is compiled as one unit a program
# (OV_TEST_UNITY_BATCH 0; a number N compiles batches of N files), which
# parses the project's headers and instantiates GoogleTest's and the
# standard library's templates once a program instead of once a batch:
# the test code compiled in 57 % of the time of batches of eight. So
# every test file keeps its private helpers under names of its own and
# helpers that several files share live in a test-support file. Their code is
# compiled without optimisation, which compiles the assertion macros' code
# about a third faster, and without debug information (a failed assertion
# names its file and line by itself; the line tables of the test code were
# most of what the test programs' links read and wrote); the code under
# test keeps its libraries' optimisation and line tables.
set(OV_TEST_UNITY_BATCH 0 CACHE STRING "Test files per unity batch (0: one batch per test program)")
function(ov_test_code target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${OV_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${OV_TEST_UNITY_BATCH})
  # A test fixture in an anonymous namespace is private to its file, as
  # intended; in a unity batch GCC takes the file for a header and warns.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
endfunction()

# Headers that most files of a kind include, precompiled once per target.
set(OV_PCH_ENGINE
  <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory>
  <sstream> <string> <vector>
  <QString>)
set(OV_PCH_WIDGETS ${OV_PCH_ENGINE}
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout>
  <QLabel> <QLineEdit> <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
set(OV_PCH_TESTS ${OV_PCH_ENGINE} <gtest/gtest.h>)

# ov_precompile(target ENGINE|ENGINE_OPENMP|WIDGETS|TESTS|TESTS_WIDGETS)
# Each header set is compiled once, by a small host target of its own
# (ov_pch_<kind>, one empty source), and every target of that kind reuses
# it: 30 test programs and 30 libraries parsed the same headers into 60
# precompiled headers of their own before, about 10 s each. The host has
# the flags of its kind (the libraries' optimisation for ENGINE and
# WIDGETS, the test code's -O0 for the test kinds; the Qt modules and
# GoogleTest), so that the compiler accepts the header for every user;
# -Winvalid-pch names a user for which it would not (ENGINE_OPENMP: the
# engine headers for the libraries compiled with OpenMP, whose _OPENMP
# macro the compiler checks).
function(ov_pch_host kind)
  set(host ov_pch_${kind})
  if(TARGET ${host})
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch_host.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The host of a shared precompiled header.\n")
  endif()
  add_library(${host} OBJECT "${source}")
  if(kind MATCHES "WIDGETS")
    target_link_libraries(${host} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${host} PRIVATE Qt6::Core)
  endif()
  if(kind STREQUAL "TESTS_WIDGETS")
    target_precompile_headers(${host} PRIVATE ${OV_PCH_TESTS} ${OV_PCH_WIDGETS})
  elseif(kind STREQUAL "ENGINE_OPENMP")
    find_package(OpenMP REQUIRED COMPONENTS CXX)
    target_link_libraries(${host} PRIVATE OpenMP::OpenMP_CXX)
    target_precompile_headers(${host} PRIVATE ${OV_PCH_ENGINE})
  else()
    target_precompile_headers(${host} PRIVATE ${OV_PCH_${kind}})
  endif()
  if(kind MATCHES "^TESTS")
    target_link_libraries(${host} PRIVATE GTest::gtest)
    ov_test_code(${host})
  endif()
endfunction()

function(ov_precompile target kind)
  ov_pch_host(${kind})
  # The header set includes QtCore, whose users compile position
  # independent (-fPIC); a user that does not link Qt itself gets it so
  # that its flags match the host's.
  target_link_libraries(${target} PRIVATE Qt6::Core)
  target_precompile_headers(${target} REUSE_FROM ov_pch_${kind})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# A forms library: widgets headers precompiled, and moc run when some of
# its classes declare Q_OBJECT (MOC argument).
function(ov_forms_library target)
  cmake_parse_arguments(F "MOC" "" "" ${ARGN})
  ov_precompile(${target} WIDGETS)
  if(F_MOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()
