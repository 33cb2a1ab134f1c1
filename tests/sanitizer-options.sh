# The sanitizers' options of the sanitized tree, in one place: CMakeLists.txt reads them (each
# mimblet_<name>=<value> line as MIMBLET_<NAME>, $root as the source tree) and builds the first
# three into every program but those that opt out, the app among them
# (mimblet_sanitizer_defaults in cmake/MimbletTargets.cmake); the test programs export them to
# the programs they start (tests/support/SanitizerOptions.cpp), and scripts/sanitizer-env.sh,
# which sources this file, sets them for the app run by hand. One name=value a line, without
# quotes or spaces.

# Every finding ends the program with an error, leaks included; tests/lsan.supp holds the
# leaks of Qt's own libraries and the system libraries they load.
# intercept_tls_get_addr=0: clang 16's run time takes a thread's dynamic TLS block whose
# address happens to lie 16 bytes past a page boundary for an old glibc layout and reads a
# range from the words before it; the leak check at exit then crashes scanning it ("Tracer
# caught signal 11", by chance: one run of a program in several). The blocks are found
# without it, as heap blocks that the thread's TLS reaches.
mimblet_asan_options=abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
mimblet_ubsan_options=print_stacktrace=1:halt_on_error=1
mimblet_lsan_options=suppressions=$root/tests/lsan.supp:print_suppressions=0

# The app carries none of the above: whoever starts it gives it those, then one of these two
# (the end-to-end fixture, tests/e2e/AppFixture.h, and scripts/sanitizer-env.sh).
# Where it checks for leaks as it ends, whole stacks: the lines of tests/lsan.supp naming Qt's
# functions and the system's libraries match only those, as these allocate in code without
# frame pointers, where the fast unwinder stops.
mimblet_app_leak_check_asan_options=fast_unwind_on_malloc=0
# Where it draws with Qt's default renderer (or plays a clip under the end-to-end tests), no
# leak check and the fast unwinder: the display's OpenGL driver keeps blocks that no stack
# names, and once it has registered the frames of a shader it compiled, the whole-stack
# unwinder (libgcc's) allocates while it holds its own lock, and that allocation's unwinding
# waits on the lock for ever; with whole stacks the media back end plays a clip too slowly for
# the end-to-end tests to watch it.
mimblet_app_no_leak_check_asan_options=detect_leaks=0:fast_unwind_on_malloc=1
