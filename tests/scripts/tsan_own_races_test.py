#!/usr/bin/env python3
"""Tests of tests/scripts/tsan_own_races.py on reports written as ThreadSanitizer writes them."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tsan_own_races.py")

OWN_CALLBACK = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 4 at 0x7b0c00001234 by thread T7:
    #0 media::MpvHandle::onWakeup(void*) /src/qiro/platform/media/MpvHandle.cpp:88 (qiro_media_tests+0x1a2b3c)
    #1 <null> <null> (libmpv.so.2+0x5f00a)
    #2 <null> <null> (libc.so.6+0x8aa43)

  Previous read of size 4 at 0x7b0c00001234 by main thread:
    #0 media::MpvHandle::pending() const /src/qiro/platform/media/MpvHandle.cpp:120 (qiro_media_tests+0x1a2c00)
    #1 main /src/qiro/tests/platform/media/MpvTest.cpp:12 (qiro_media_tests+0x100)

  Location is heap block of size 64 at 0x7b0c00001200 allocated by main thread:
    #0 operator new(unsigned long) ../../../../src/libsanitizer/tsan/tsan_new_delete.cpp:64 (libtsan.so.2+0x9a1f2)

  Thread T7 'mpv/vo' (tid=4250, running) created by thread T2 at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1022 (libtsan.so.2+0x5ac1a)
    #1 <null> <null> (libmpv.so.2+0x2d1c0)

SUMMARY: ThreadSanitizer: data race /src/qiro/platform/media/MpvHandle.cpp:88 in media::MpvHandle::onWakeup(void*)
==================
"""

INSIDE_LIBRARIES = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Read of size 8 at 0x7b4000008000 by thread T3:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors_memintrinsics.inc:115 (libtsan.so.2+0x6345d)
    #1 <null> <null> (libavcodec.so.60+0x2e1f00)
    #2 media::Decoder::decode() /src/qiro/platform/media/Decoder.cpp:40 (qiro_media_tests+0x2000)

  Previous write of size 8 at 0x7b4000008000 by thread T4:
    #0 free ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:725 (libtsan.so.2+0x5b3d2)
    #1 av_buffer_unref <null> (libavutil.so.58+0x1c2a0)

SUMMARY: ThreadSanitizer: data race (libavcodec.so.60+0x2e1f00)
==================
"""

OWN_COPY_AGAINST_LIBRARY = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Read of size 8 at 0x7b4000008000 by main thread:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors_memintrinsics.inc:115 (libtsan.so.2+0x6345d)
    #1 media::Frames::copy() /src/qiro/platform/media/Frames.cpp:12 (qiro_media_tests+0x3000)

  Previous write of size 8 at 0x7b4000008000 by thread T4:
    #0 <null> <null> (libavcodec.so.60+0x2e1f00)

SUMMARY: ThreadSanitizer: data race /src/qiro/platform/media/Frames.cpp:12 in media::Frames::copy()
==================
"""

# Races of our code whose accesses start in a standard-library template instantiated in the test executable (the
# usual shape of a real race: a string, map, vector or function of ours written on the library's thread).
STRING_IN_CALLBACK = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 8 at 0x7b0c00002000 by thread T7:
    #0 std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_set_length(unsigned long) /usr/include/c++/12/bits/basic_string.h:229 (qiro_mediaplayer_tests+0x2f1a00)
    #1 std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::operator=(char const*) /usr/include/c++/12/bits/basic_string.h:816 (qiro_mediaplayer_tests+0x2f1b00)
    #2 media::MpvHandle::onWakeup(void*) /src/qiro/platform/media/MpvHandle.cpp:303 (qiro_mediaplayer_tests+0x1a2b3c)
    #3 <null> <null> (libmpv.so.2+0x5f00a)

  Previous read of size 8 at 0x7b0c00002000 by main thread:
    #0 std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::size() const /usr/include/c++/12/bits/basic_string.h:1071 (qiro_mediaplayer_tests+0x2f1c00)
    #1 media::MpvHandle::lastWake() const /src/qiro/platform/media/MpvHandle.cpp:130 (qiro_mediaplayer_tests+0x1a2c00)

SUMMARY: ThreadSanitizer: data race /usr/include/c++/12/bits/basic_string.h:229 in std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_set_length(unsigned long)
==================
"""

MAP_VECTOR_FUNCTION = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Read of size 8 at 0x7b0c00003000 by thread T9:
    #0 std::function<void (int, std::basic_string_view<char, std::char_traits<char> >)>::operator()(int, std::basic_string_view<char, std::char_traits<char> >) const /usr/include/c++/12/bits/std_function.h:590 (qiro_media_tests+0x3a0000)
    #1 media::(anonymous namespace)::ffmpegMessage(void*, int, char const*, __va_list_tag*) /src/qiro/platform/media/LibraryLogs.cpp:60 (qiro_media_tests+0x3a1000)
    #2 av_vlog <null> (libavutil.so.57+0x2c000)

  Previous write of size 8 at 0x7b0c00003000 by main thread:
    #0 std::map<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >, int, std::less<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > >, std::allocator<std::pair<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const, int> > >::operator[](std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&) /usr/include/c++/12/bits/stl_map.h:511 (qiro_media_tests+0x3b0000)
    #1 std::vector<int, std::allocator<int> >::push_back(int const&) /usr/include/c++/12/bits/stl_vector.h:1287 (qiro_media_tests+0x3b1000)
    #2 media::routeFFmpegLog() /src/qiro/platform/media/LibraryLogs.cpp:139 (qiro_media_tests+0x3b2000)

SUMMARY: ThreadSanitizer: data race /usr/include/c++/12/bits/std_function.h:590 in std::function<void (int, std::basic_string_view<char, std::char_traits<char> >)>::operator()(int, std::basic_string_view<char, std::char_traits<char> >) const
==================
"""

# Races of our code whose first frames name functions with blanks in them: a parameter of two words, a string view, a
# const method.
BLANKS_IN_NAMES = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 8 at 0x7b0c00004000 by thread T3:
    #0 ns::log::write(ns::log::Level, std::basic_string_view<char, std::char_traits<char> >) /src/qiro/platform/foundation/Log.cpp:40 (qiro_Live_tests+0x10000)
    #1 <null> <null> (libmpv.so.2+0x5f00a)

  Previous write of size 8 at 0x7b0c00004000 by main thread:
    #0 ns::log::setSink(unsigned long) /src/qiro/platform/foundation/Log.cpp:52 (qiro_Live_tests+0x10100)

SUMMARY: ThreadSanitizer: data race /src/qiro/platform/foundation/Log.cpp:40 in ns::log::write(ns::log::Level, std::basic_string_view<char, std::char_traits<char> >)
==================
"""

CONST_METHOD = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Read of size 1 at 0x7b0c00005000 by main thread:
    #0 media::MpvHandle::pending() const /src/qiro/platform/media/MpvHandle.cpp:120 (qiro_media_tests+0x1a2c00)

  Previous write of size 1 at 0x7b0c00005000 by thread T7:
    #0 <null> <null> (libmpv.so.2+0x5f00a)

SUMMARY: ThreadSanitizer: data race /src/qiro/platform/media/MpvHandle.cpp:120 in media::MpvHandle::pending() const
==================
"""

# The standard library's shared object works on its caller's objects: its caller decides whose access it is.
THROUGH_LIBSTDCXX = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 8 at 0x7b0c00006000 by thread T7:
    #0 std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_assign(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&) <null> (libstdc++.so.6+0x14a3b0)
    #1 media::MpvHandle::onWakeup(void*) /src/qiro/platform/media/MpvHandle.cpp:303 (qiro_media_tests+0x1a2b3c)

  Previous read of size 8 at 0x7b0c00006000 by thread T8:
    #0 <null> <null> (libstdc++.so.6+0x14a400)
    #1 <null> <null> (libmpv.so.2+0x6000)

SUMMARY: ThreadSanitizer: data race (libstdc++.so.6+0x14a3b0)
==================
"""

# The libraries' own, through the standard library's shared object on both sides, and a frame of our executable
# that has no symbol.
LIBRARIES_THROUGH_LIBSTDCXX = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 8 at 0x7b0c00007000 by thread T7:
    #0 operator delete(void*, unsigned long) ../../../../src/libsanitizer/tsan/tsan_new_delete.cpp:150 (libtsan.so.2+0x9a300)
    #1 <null> <null> (libstdc++.so.6+0x14a3b0)
    #2 <null> <null> (/usr/lib/x86_64-linux-gnu/libzimg.so.2+0x1000)

  Previous read of size 8 at 0x7b0c00007000 by thread T8:
    #0 <null> <null> (libmpv.so.2+0x6000)

SUMMARY: ThreadSanitizer: data race (libzimg.so.2+0x1000)
==================
"""

UNSYMBOLISED_OWN = """\
==================
WARNING: ThreadSanitizer: data race (pid=4242)
  Write of size 4 at 0x7b0c00008000 by thread T7:
    #0 <null> <null> (qiro_Live_tests+0x1234)
    #1 <null> <null> (libmpv.so.2+0x6000)

  Previous read of size 4 at 0x7b0c00008000 by thread T8:
    #0 <null> <null> (libmpv.so.2+0x6100)

SUMMARY: ThreadSanitizer: data race (qiro_Live_tests+0x1234)
==================
"""

LOCK_ORDER = """\
==================
WARNING: ThreadSanitizer: lock-order-inversion (potential deadlock) (pid=4242)
  Cycle in lock order graph: M1 => M2 => M1

SUMMARY: ThreadSanitizer: lock-order-inversion (potential deadlock) /src/qiro/platform/media/A.cpp:3 in f
==================
"""


class TsanOwnRacesTest(unittest.TestCase):
    def judged(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as log:
            log.write("[ RUN      ] A.B\n" + text + "[       OK ] A.B\n")
        try:
            run = subprocess.run([sys.executable, SCRIPT, "--check-log", log.name], capture_output=True, text=True)
        finally:
            os.unlink(log.name)
        return run.returncode, run.stderr

    def test_reports(self):
        cases = [
            ("no report", "", 0, ""),
            ("our callback on the library's thread", OWN_CALLBACK, 1, "MpvHandle::onWakeup"),
            ("copies and frees inside the libraries", INSIDE_LIBRARIES, 0, "1 race(s) inside the libraries"),
            ("our copy against the library's write", OWN_COPY_AGAINST_LIBRARY, 1, "Frames::copy"),
            ("not a race", LOCK_ORDER, 1, "lock-order-inversion"),
            ("one of ours among the libraries'", INSIDE_LIBRARIES + OWN_CALLBACK, 1, "onWakeup"),
            ("a string of ours written in a callback", STRING_IN_CALLBACK, 1, "basic_string"),
            ("a function, map and vector of ours", MAP_VECTOR_FUNCTION, 1, "std::function<void (int"),
            ("blanks in our function's name", BLANKS_IN_NAMES, 1, "ns::log::write(ns::log::Level, std::basic"),
            ("a const method of ours", CONST_METHOD, 1, "MpvHandle::pending() const /src"),
            ("ours through the standard library's object", THROUGH_LIBSTDCXX, 1, "MpvHandle::onWakeup"),
            ("the libraries' own through it", LIBRARIES_THROUGH_LIBSTDCXX, 0, "1 race(s) inside the libraries"),
            ("a frame of ours without a symbol", UNSYMBOLISED_OWN, 1, "(qiro_Live_tests)"),
        ]
        for name, text, status, said in cases:
            with self.subTest(name):
                code, err = self.judged(text)
                self.assertEqual(code, status, err)
                self.assertIn(said, err)

    def test_run_drops_race_entries_and_keeps_the_rest(self):
        with tempfile.TemporaryDirectory() as folder:
            supp = os.path.join(folder, "tsan.supp")
            with open(supp, "w") as f:
                f.write("# comment\ncalled_from_lib:libglib-2.0.so\nrace:libmpv.so\nmutex:libmpv.so\n")
            # The child prints the suppression file it was given and a report of our own code.
            child = (
                "import os, re, sys\n"
                "path = re.search(r'suppressions=(\\S+)', os.environ['TSAN_OPTIONS']).group(1)\n"
                "print(open(path).read())\n"
                "sys.stderr.write(sys.argv[1])\n"
            )
            run = subprocess.run([sys.executable, SCRIPT, supp, "--", sys.executable, "-c", child, OWN_CALLBACK],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn("called_from_lib:libglib-2.0.so", run.stdout)
            self.assertIn("mutex:libmpv.so", run.stdout)
            self.assertNotIn("race:", run.stdout)
            # A clean child's own status is the run's.
            run = subprocess.run([sys.executable, SCRIPT, supp, "--", sys.executable, "-c", "raise SystemExit(3)"],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 3, run.stderr)


if __name__ == "__main__":
    unittest.main()
