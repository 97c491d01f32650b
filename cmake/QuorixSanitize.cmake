# Builds for hostile input.
# QUORIX_SANITIZE: everything instrumented with AddressSanitizer and
#   UndefinedBehaviorSanitizer, every finding fatal. The programs are linked
#   dynamically then: the sanitizer runtimes do not link statically.
# QUORIX_FUZZ: Clang only, 64-bit only; the sanitizers plus libFuzzer's
#   coverage, and the fuzz targets of fuzz/.
# QUORIX_SANITIZE_THREADS: everything instrumented with ThreadSanitizer,
#   64-bit only (it has no 32-bit runtime); programs linked dynamically too.
option(QUORIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORIX_FUZZ "Build the libFuzzer targets (Clang, 64-bit only)" OFF)
option(QUORIX_SANITIZE_THREADS "Build with ThreadSanitizer (64-bit only)" OFF)

if(QUORIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORIX_FUZZ needs Clang, whose libFuzzer the targets link")
  endif()
  set(QUORIX_SANITIZE ON)
  set(QUORIX_WIDTHS 64)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QUORIX_SANITIZE AND QUORIX_SANITIZE_THREADS)
  message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer do not go into one build")
endif()

# Line tables (-g1) are all that the reports' stack traces read; full debug
# information makes the instrumented tests compile a third slower.
if(QUORIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUORIX_SANITIZE_THREADS)
  set(QUORIX_WIDTHS 64)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=thread)
endif()

# Under qemu-user a sanitized program takes 40 seconds or more for one run,
# most of it in the sanitizer runtime's system calls: the checks that run the programs under
# qemu-user's processor models are not run in a sanitizer build, and ctest
# lists them as skipped with this reason. The programs run natively instead.
set(QUORIX_QEMU_SKIP_REASON "")
if(QUORIX_SANITIZE OR QUORIX_SANITIZE_THREADS)
  set(QUORIX_QEMU_SKIP_REASON
    "sanitizer build: its programs take a minute or more for one run under qemu-user")
endif()

# quorix_skipped_test(<name> <reason>): stands in for a test that this build
# cannot run, so that ctest shows it as skipped instead of leaving it out.
function(quorix_skipped_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"skipped: $1\"; exit 77" sh "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
