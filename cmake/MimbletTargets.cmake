# Helpers that every folder's CMakeLists uses, so that adding a source or a test file
# needs no edit outside its own folder.

# Warnings are errors in our own code only; library headers come in as SYSTEM.
function(mimblet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Precompiles the common library headers for a target (MIMBLET_PCH): `header` is one of
# cmake/pch. Each target compiles its own, with its own flags; a file that needs one of
# these headers configured differently cannot be in such a target.
function(mimblet_precompile target header)
  if(MIMBLET_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
  endif()
endfunction()

# A static library of one subsystem folder: every .cpp below the folder (recursively,
# picked up again when files are added), public include root at the project root.
function(mimblet_static_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    mimblet_warnings(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    mimblet_precompile(${target} MimbletPch.h)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Links a library target whether or not it has sources yet (an INTERFACE library
# takes INTERFACE links, a real one PUBLIC).
function(mimblet_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# A component that must resolve every symbol it uses from the libraries it links, checked
# at link time. Not under the sanitizers: their run time is in the program that loads the
# component, not in the component.
function(mimblet_no_undefined target)
  if(NOT MIMBLET_SANITIZE AND NOT MIMBLET_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# A shared component loaded by class name: lib<name>.so in the lib folder.
function(mimblet_component target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} SHARED ${sources})
  mimblet_warnings(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# The exit code of a test program whose every test skipped and none failed
# (TestSupport::RunAllTests): ctest reports such an entry as skipped. A failure found after
# main returned (LeakSanitizer's check at exit) ends the program with its own status, and
# the entry fails. (An entry that runs no test at all fails by its exit code.)
set(MIMBLET_TEST_SKIP_RETURN_CODE 77)

# Test programs whose leak reports need whole stacks: a leak tests/lsan.supp lets pass there
# (the media back end's sound-server probe) is allocated inside a system library built
# without frame pointers, where the default unwinder stops before the frame that names the
# library, so its suppression could not match. The same holds for the programs that show
# pictures on Qt Quick screens: its software scene graph can leave a few picture textures
# in a cycle of its own objects when a test ends (found by running each test case alone),
# which only a whole stack tells from ours. The full unwinder makes every allocation
# slower: only these programs use it. The option is built into each of them, so that a
# case run by hand is checked as under ctest.
set(MIMBLET_LEAKS_FULL_STACKS ads_tests recording_player_tests media_tests ui_tests game_tests network_tests
    xaml_tests)

# Adds `options` to a sanitized program's own AddressSanitizer defaults, after the suite's
# (a user's ASAN_OPTIONS still override them); mimblet_sanitizer_defaults builds them in.
function(mimblet_test_asan_options target)
  foreach(option IN LISTS ARGN)
    set_property(TARGET ${target} APPEND PROPERTY MIMBLET_ASAN_EXTRA_OPTIONS ":${option}")
  endforeach()
endfunction()

# The programs (executables) defined in `folder` and the folders below it, into `out`.
function(mimblet_programs_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  set(programs)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    mimblet_programs_below(${subfolder} below)
    list(APPEND programs ${below})
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

# Reads the sanitizers' options from `file` (tests/sanitizer-options.sh, which
# scripts/sanitizer-env.sh sources too): each line mimblet_<name>=<value> sets MIMBLET_<NAME>
# in the caller, $root in the value standing for the source tree.
function(mimblet_read_sanitizer_options file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^mimblet_[a-z_]+=")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^mimblet_([a-z_]+)=(.*)$" matched "${line}")
    string(TOUPPER ${CMAKE_MATCH_1} name)
    string(REPLACE "$root" "${CMAKE_SOURCE_DIR}" value "${CMAKE_MATCH_2}")
    set(MIMBLET_${name} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

# Keeps the suite's sanitizer defaults out of the programs given (mimblet_sanitizer_defaults
# gives them to every other program of the project). The suite checks that exactly the
# programs of MIMBLET_PROGRAMS_WITHOUT_SANITIZER_DEFAULTS (below) lack them: a program
# opted out here must be listed there too.
function(mimblet_without_sanitizer_defaults)
  set_target_properties(${ARGN} PROPERTIES MIMBLET_WITHOUT_SANITIZER_DEFAULTS ON)
endfunction()

# Builds the suite's sanitizer defaults (MIMBLET_*SAN_OPTIONS, with a program's own
# AddressSanitizer options) into each of the programs given, but those marked
# MIMBLET_WITHOUT_SANITIZER_DEFAULTS. The run time reads its defaults from
# __asan_default_options and its kin, which it defines itself as weak functions: clang puts
# its archive first on the link line, and of two weak definitions the linker keeps the
# first, so a weak one in the program (or in a library it links) is never used. A strong
# one in the program replaces it: one source written for each program holds the three.
function(mimblet_sanitizer_defaults)
  foreach(target IN LISTS ARGN)
    get_target_property(without ${target} MIMBLET_WITHOUT_SANITIZER_DEFAULTS)
    if(without)
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(written ${binary_dir}/${target}_sanitizer_defaults.cpp)
    set(asan "${MIMBLET_ASAN_OPTIONS}$<JOIN:$<TARGET_PROPERTY:${target},MIMBLET_ASAN_EXTRA_OPTIONS>,>")
    file(GENERATE OUTPUT ${written} CONTENT "// Written by cmake/MimbletTargets.cmake: ${target}'s sanitizer defaults.
extern \"C\" const char* __asan_default_options() { return \"${asan}\"; }
extern \"C\" const char* __ubsan_default_options() { return \"${MIMBLET_UBSAN_OPTIONS}\"; }
extern \"C\" const char* __lsan_default_options() { return \"${MIMBLET_LSAN_OPTIONS}\"; }
")
    target_sources(${target} PRIVATE ${written})
    # Apart from the unity batches: a program's own options change no batch.
    set_source_files_properties(${written} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The programs meant to lack the suite's sanitizer defaults, written out apart from the
# opt-outs themselves (MIMBLET_WITHOUT_SANITIZER_DEFAULTS), so that a program opted out by
# mistake fails the check: the app and the asset generator, which run with the options
# whoever starts them gives, the check's own bare program, and the benchmarks (every
# program under bench/), which measure the code as built.
set(MIMBLET_PROGRAMS_WITHOUT_SANITIZER_DEFAULTS mimblet assetgen sanitizer_bare_program)
set(MIMBLET_FOLDER_WITHOUT_SANITIZER_DEFAULTS ${CMAKE_SOURCE_DIR}/bench)

# A program as tests/sanitizers/check_sanitizer_defaults.sh takes it: "with|<file>|<its extra
# AddressSanitizer options>", or "without|<file>" for one of the programs listed above.
function(mimblet_sanitizer_defaults_expectation target out)
  get_target_property(folder ${target} SOURCE_DIR)
  cmake_path(IS_PREFIX MIMBLET_FOLDER_WITHOUT_SANITIZER_DEFAULTS ${folder} NORMALIZE benchmark)
  if(target IN_LIST MIMBLET_PROGRAMS_WITHOUT_SANITIZER_DEFAULTS OR benchmark)
    set(${out} "without|$<TARGET_FILE:${target}>" PARENT_SCOPE)
  else()
    set(${out} "with|$<TARGET_FILE:${target}>|$<JOIN:$<TARGET_PROPERTY:${target},MIMBLET_ASAN_EXTRA_OPTIONS>,>"
        PARENT_SCOPE)
  endif()
endfunction()

# The suite's test of mimblet_sanitizer_defaults: reads the defaults that each program given
# carries and fails unless exactly those listed above lack them, and each other one carries
# its own extra options too (tests/sanitizers/check_sanitizer_defaults.sh). Four more show
# the check failing: on the bare program expected to carry them, on a program that carries
# them expected to lack them, on a program expected to carry an extra option it lacks, and
# on the bare program, expected to lack them, crashing before it prints its options.
function(mimblet_sanitizer_defaults_test)
  if(NOT TARGET sanitizer_defaults_probe)   # a tree of the core libraries only
    return()
  endif()
  set(check ${CMAKE_SOURCE_DIR}/tests/sanitizers/check_sanitizer_defaults.sh
            $<TARGET_FILE:sanitizer_defaults_probe> ${MIMBLET_ASAN_OPTIONS} ${MIMBLET_UBSAN_OPTIONS} ${MIMBLET_LSAN_OPTIONS})
  set(programs)
  foreach(target IN LISTS ARGN)
    mimblet_sanitizer_defaults_expectation(${target} program)
    list(APPEND programs ${program})
  endforeach()
  add_test(NAME sanitizer_defaults_in_every_program COMMAND ${check} ${programs})
  add_test(NAME sanitizer_defaults_check_finds_one_missing
           COMMAND ${check} "with|$<TARGET_FILE:sanitizer_bare_program>|")
  add_test(NAME sanitizer_defaults_check_finds_one_carried_after_opting_out
           COMMAND ${check} "without|$<TARGET_FILE:skip_probe_tests>")
  add_test(NAME sanitizer_defaults_check_finds_an_extra_option_missing
           COMMAND ${check} "with|$<TARGET_FILE:skip_probe_tests>|:fast_unwind_on_malloc=0")
  add_test(NAME sanitizer_defaults_check_finds_a_crash_before_the_options
           COMMAND ${check} "without|$<TARGET_FILE:sanitizer_bare_program>")
  set_tests_properties(sanitizer_defaults_check_finds_one_missing PROPERTIES
    PASS_REGULAR_EXPRESSION "MISSING sanitizer_bare_program: abort_on_error")
  set_tests_properties(sanitizer_defaults_check_finds_one_carried_after_opting_out PROPERTIES
    PASS_REGULAR_EXPRESSION "CARRIED skip_probe_tests: opted out, yet it carries")
  set_tests_properties(sanitizer_defaults_check_finds_an_extra_option_missing PROPERTIES
    PASS_REGULAR_EXPRESSION "MISSING skip_probe_tests: fast_unwind_on_malloc is true, not false")
  set_tests_properties(sanitizer_defaults_check_finds_a_crash_before_the_options PROPERTIES
    ENVIRONMENT MIMBLET_BARE_PROGRAM=crash
    PASS_REGULAR_EXPRESSION "FAILED sanitizer_bare_program: ended by SIGABRT before the probe ended it")
endfunction()

# Runs a GoogleTest program as `shards` ctest entries (<target>_<i>of<shards>), each one
# process running every shards-th test case (GoogleTest's own sharding), so that ctest -j
# spreads a program while each process's start-up (Qt, the sanitizers' run time) is paid
# once per shard rather than once per test case. OpenAL runs on `audio_driver` (it picks
# its backend once per process). A shard's output names each case that failed; one case
# runs alone with build*/bin/<target> --gtest_filter=Suite.Case.
function(mimblet_discover_tests target audio_driver shards)
  if(target IN_LIST MIMBLET_LEAKS_FULL_STACKS)
    mimblet_test_asan_options(${target} fast_unwind_on_malloc=0)
  endif()
  foreach(index RANGE 1 ${shards})
    set(name ${target}_${index}of${shards})
    math(EXPR gtest_index "${index} - 1")
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=${audio_driver};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${gtest_index}")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${MIMBLET_TEST_SKIP_RETURN_CODE})
  endforeach()
endfunction()

# Runs a GoogleTest program as one ctest entry per suite (<prefix><suite>), each with
# PROPERTIES (name value ...); OVERRIDES (<suite>:<name>:<value> ...) adds to a suite's.
# The suites are those the built program lists: a step after each build writes them down
# (cmake/MimbletSuiteTests.cmake) and ctest reads them from there.
function(mimblet_suite_tests target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PROPERTIES;OVERRIDES")
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUTPUT=${suites_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/MimbletSuiteTests.cmake
    BYPRODUCTS ${suites_file} VERBATIM)
  set(properties)
  foreach(item IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(content "if(EXISTS [==[${suites_file}]==])\n  include([==[${suites_file}]==])\n  foreach(suite IN LISTS suites)\n")
  string(APPEND content "    add_test(${prefix}\${suite} [==[$<TARGET_FILE:${target}>]==] --gtest_filter=\${suite}.*)\n")
  string(APPEND content "    set_tests_properties(${prefix}\${suite} PROPERTIES${properties}\n")
  string(APPEND content "      SKIP_RETURN_CODE ${MIMBLET_TEST_SKIP_RETURN_CODE})\n")
  foreach(override IN LISTS arg_OVERRIDES)
    string(REPLACE ":" ";" parts "${override}")
    list(GET parts 0 suite)
    list(GET parts 1 property)
    list(GET parts 2 value)
    string(APPEND content "    if(suite STREQUAL [==[${suite}]==])\n")
    string(APPEND content "      set_tests_properties(${prefix}\${suite} PROPERTIES [==[${property}]==] [==[${value}]==])\n    endif()\n")
  endforeach()
  string(APPEND content "  endforeach()\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# One GoogleTest executable per test folder: every .cpp directly in it (subfolders hold
# fixtures built separately) plus the shared test main, with OpenAL's null backend.
function(mimblet_test_suite target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SHARDS" "")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 2)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  mimblet_warnings(${target})
  # The tests' own code is light: unoptimised, it compiles in two thirds of -O1's time
  # (under the sanitizers) and runs about as fast; the code under test keeps its level.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  target_link_libraries(${target} PRIVATE mimblet_test_support ${arg_UNPARSED_ARGUMENTS})
  mimblet_precompile(${target} MimbletTestPch.h)
  mimblet_discover_tests(${target} null ${arg_SHARDS})
endfunction()

# Controls load their markup at run time from the package folder (bin/): copies every
# .qml under `folder` there as <prefix><path below folder>, and builds the copies with
# `target`. EXCLUDE names subfolders of `folder` that a further call places elsewhere.
function(mimblet_package_markup target folder prefix)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE markup CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.qml)
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(FILTER markup EXCLUDE REGEX "^${excluded}/")
  endforeach()
  set(copied)
  foreach(file IN LISTS markup)
    set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${prefix}${file})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${folder}/${file} ${out}
      DEPENDS ${folder}/${file} VERBATIM)
    list(APPEND copied ${out})
  endforeach()
  set(markup_target ${target}_markup)
  if(TARGET ${markup_target})   # a further call for the same target
    string(MAKE_C_IDENTIFIER "${markup_target}_${prefix}" markup_target)
  endif()
  add_custom_target(${markup_target} ALL DEPENDS ${copied})
  add_dependencies(${target} ${markup_target})
endfunction()
