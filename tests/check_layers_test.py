"""scripts/check-layers on small trees: one that keeps the layers passes, and
each fault added to it alone is reported, once."""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCRIPT = ROOT / "scripts" / "check-layers"
LAYERS = ["core", "console:core", "app:console", "platform:console"]

# A tree that keeps every rule: tests of two layers, the shared code, a test
# header beside its tests, a test program, and the folders that hold no C++.
CLEAN = {
    "src/core/number.h": "#pragma once\n",
    "src/console/screen.h": '#include "core/number.h"\n',
    "src/app/menu.h": '#include "console/screen.h"\n',
    "src/platform/terminal.h": '#include "console/screen.h"\n#include <unistd.h>\n',
    "tests/CMakeLists.txt": "target_link_libraries(test_support PUBLIC quorvel_console GTest::gtest)\n",
    "tests/support/screen_asserts.h": '#include "console/screen.h"\n#include "reference/exact.h"\n',
    "tests/reference/exact.h": '#include "core/number.h"\n',
    # Tests may do I/O.
    "tests/core/number_test.cpp": '#include "core/number.h"\n#include "support/screen_asserts.h"\n'
                                  "#include <cstdio>\n",
    "tests/app/menu_test.cpp": '#include "app/menu.h"\n#include "core/number.h"\n'
                               '#include "support/screen_asserts.h"\n',
    "tests/platform/scripted_input.h": '#include "platform/terminal.h"\n',
    "tests/platform/terminal_test.cpp": '#include "platform/scripted_input.h"\n#include "scripted_input.h"\n',
    "tests/programs/key_events/CMakeLists.txt": "add_executable(quorvel_key_events main.cpp)\n"
                                                "target_link_libraries(quorvel_key_events PRIVATE quorvel_platform)\n",
    "tests/programs/key_events/main.cpp": '#include "platform/terminal.h"\n#include "core/number.h"\n',
    "tests/e2e/test_menu.py": "",
    "tests/fixtures/title_screen.txt": "",
}

# One file added to (or replacing one in) the clean tree, and the fault it makes.
FAULTS = [
    ("an upward include in a test",
     "tests/core/number_test.cpp", '#include "console/screen.h"\n',
     "tests/core/number_test.cpp: includes console/screen.h, which is not in a layer"),
    ("the shared code beyond what test_support links",
     "tests/support/feature_run.h", '#include "app/menu.h"\n',
     "tests/support/feature_run.h: includes app/menu.h"),
    ("a test program beyond what it links",
     "tests/programs/key_events/main.cpp", '#include "app/menu.h"\n',
     "tests/programs/key_events/main.cpp: includes app/menu.h"),
    ("a test program using the shared code, which it does not link",
     "tests/programs/key_events/main.cpp", '#include "support/screen_asserts.h"\n',
     "includes support/screen_asserts.h, which is neither beside it nor the tests' shared code"),
    ("a test header of another layer's tests",
     "tests/app/menu_test.cpp", '#include "platform/scripted_input.h"\n',
     "includes platform/scripted_input.h, which is neither beside it nor the tests' shared code"),
    ("a folder that is no layer's",
     "tests/scratch/try_test.cpp", '#include "core/number.h"\n',
     "tests/scratch: is neither a layer's folder nor the tests' own"),
    ("a source outside every folder",
     "tests/loose_test.cpp", '#include "core/number.h"\n',
     "tests/loose_test.cpp: is not in a layer's folder"),
    ("test headers that include each other",
     "tests/reference/exact.h", '#include "support/screen_asserts.h"\n',
     "include loop: tests/support/screen_asserts.h -> tests/reference/exact.h -> tests/support/screen_asserts.h"),
    ("an upward include in src, as before",
     "src/core/format.h", '#include "console/screen.h"\n',
     "core/format.h: includes console/screen.h, which is not in core or a layer below it"),
]


def program_layers():
    """The program's own list of layers, as cmake/QuorvelLayers.cmake gives it to the check."""
    text = (ROOT / "cmake" / "QuorvelLayers.cmake").read_text(encoding="utf-8")
    return re.findall(r'"([^"]+)"', re.search(r"set\(QUORVEL_LAYERS(.*?)\)", text, re.S).group(1))


# The report layer as the program has it: below the command line, beside the
# console, on core alone.
REPORT_TREE = {
    "src/core/utf8.h": "#pragma once\n",
    "src/console/console.h": '#include "core/utf8.h"\n',
    "src/figures/projection.h": '#include "core/utf8.h"\n',
    "src/documents/chart.h": '#include "core/utf8.h"\n',
    "src/cli/html_table.h": '#include "documents/chart.h"\n#include "console/console.h"\n',
}
REPORT_FAULTS = [
    ("the report knowing the command line", '#include "cli/html_table.h"\n',
     "includes cli/html_table.h, which is not in documents or a layer below it"),
    ("the report writing through the console", '#include "console/console.h"\n',
     "includes console/console.h, which is not in documents or a layer below it"),
    ("the report doing its own I/O", "#include <cstdio>\n", "cstdio"),
]


def check(files, tests=True, layers=LAYERS):
    """Runs the check on a tree of `files`, with its tests or without; returns
    its status and its fault lines."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        arguments = [f"{root}/src", *layers] + (["--tests", f"{root}/tests"] if tests else [])
        run = subprocess.run([sys.executable, str(SCRIPT), *arguments], capture_output=True, text=True)
    return run.returncode, run.stderr.splitlines()


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        self.assertEqual(check(CLEAN), (0, []))

    def test_each_fault_is_reported_once(self):
        for what, name, text, fault in FAULTS:
            with self.subTest(what):
                status, lines = check({**CLEAN, name: text})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(fault, lines[0])

    def test_without_the_tests_option_only_src_is_checked(self):
        upward = {**CLEAN, "tests/core/number_test.cpp": '#include "app/menu.h"\n'}
        self.assertEqual(check(upward, tests=False), (0, []))
        self.assertEqual(check(upward)[0], 1)


class ProgramLayers(unittest.TestCase):
    def test_the_report_stays_below_the_command_line_and_pure(self):
        layers = program_layers()
        self.assertEqual(check(REPORT_TREE, tests=False, layers=layers), (0, []))
        for what, text, fault in REPORT_FAULTS:
            with self.subTest(what):
                status, lines = check({**REPORT_TREE, "src/documents/page.h": text}, tests=False, layers=layers)
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(fault, lines[0])


if __name__ == "__main__":
    unittest.main()
