"""What the program's own --help lists, read by a parser of the tests' own,
for the tests that hold the completion and the manual page to it: the
subcommands of the menu's help and each one's long options."""

import re
import subprocess


def help_text(binary, *arguments):
    result = subprocess.run([binary, *arguments, "--help"], capture_output=True, text=True, timeout=10)
    assert result.returncode == 0, (arguments, result)
    return result.stdout


def listed_subcommands(binary):
    listing = help_text(binary).split("(quorvel SUBCOMMAND --help for its options):\n", 1)[1]
    return re.findall(r"^  ([a-z]+)  +\S", listing, re.MULTILINE)


def listed_options(binary, *subcommand):
    """The long options of the option lines, in their order."""
    return re.findall(r"^  (?:-[a-z], )?(--[a-z-]+)", help_text(binary, *subcommand), re.MULTILINE)
