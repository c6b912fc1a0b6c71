# libFuzzer targets (tests/fuzz), built with clang, AddressSanitizer and UBSan.
# Every library is compiled with the fuzzer's coverage hooks so the fuzzer sees
# into the parsers; only the fuzz executables link libFuzzer's main.
option(KESTROVA_FUZZ "Build the libFuzzer targets (clang, AddressSanitizer, UBSan)" OFF)
if(KESTROVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTROVA_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # -O1 and line tables only: the usual fuzzing build, quick to compile and
  # still with file and line in every report.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()
