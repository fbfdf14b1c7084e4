"""The bash completion: subcommands, options and the words of an option, all
read from the program's own --help; and the installed tree carries it.

Bash runs non-interactively, sources the completion file, gets COMP_WORDS
and COMP_CWORD as bash would set them for a command line, calls _quorvel and
prints COMPREPLY. No terminal is needed."""

import os
import subprocess
import tempfile

from harness import Cases, parse_arguments
from program_help import listed_options, listed_subcommands

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMPLETION = os.path.join(SOURCE_ROOT, "packaging", "quorvel.bash-completion")
INSTALLED = os.path.join("share", "bash-completion", "completions", "quorvel")

# Sets what bash sets before it calls a completion function, calls it and
# prints the completions, one a line. $1 is the file to source, the rest the
# words of the command line, the last the one being completed.
COMPLETE = r"""
source "$1" || exit 3
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
[[ $(complete -p quorvel) == "complete -F _quorvel quorvel" ]] || exit 4
_quorvel quorvel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""


def program_dir(binary, directory):
    """A directory for PATH whose quorvel is `binary`, whatever its name."""
    os.symlink(os.path.abspath(binary), os.path.join(directory, "quorvel"))
    return directory


def complete(completion, bin_dir, words, cwd):
    env = {"PATH": f"{bin_dir}:/usr/bin:/bin", "HOME": cwd, "LC_ALL": "C"}
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", COMPLETE, "bash", completion, *words],
                            cwd=cwd, env=env, capture_output=True, text=True, timeout=30)
    assert (result.returncode, result.stderr) == (0, ""), (words, result.returncode, result.stderr)
    return sorted(line for line in result.stdout.split("\n") if line)


# What the completion must agree with, read from --help.
SUBCOMMANDS = listed_subcommands(ARGUMENTS.binary)
MENU_OPTIONS = listed_options(ARGUMENTS.binary)
OPTIONS = {name: listed_options(ARGUMENTS.binary, name) for name in SUBCOMMANDS}

# Files in the directory the completion runs in.
FILES = ["loans.csv", "notes.txt"]


def without(options, *given):
    return [option for option in options if option not in given]


# (the words of the command line, the completions of the last one)
# "=" alone is how bash hands over "--vary=" while = breaks words.
COMPLETIONS = [
    (["quorvel", ""], SUBCOMMANDS + MENU_OPTIONS),
    (["quorvel", "com"], ["compare"]),
    (["quorvel", "s"], ["save", "schedule"]),
    (["quorvel", "--"], MENU_OPTIONS),
    (["quorvel", "--v"], ["--version"]),
    (["quorvel", "--print-to", ""], FILES),
    (["quorvel", "--print-to", "=", "no"], ["notes.txt"]),
    (["quorvel", "--help", ""], []),
    (["quorvel", "--print-to", "notes.txt", ""], []),
    (["quorvel", "frob", "--"], []),
    *[(["quorvel", name, "--"], OPTIONS[name]) for name in SUBCOMMANDS],
    (["quorvel", "compare", ""], OPTIONS["compare"]),
    (["quorvel", "compare", "--v"], ["--vary"]),
    (["quorvel", "compare", "--amount", "1", "--"], without(OPTIONS["compare"], "--amount")),
    (["quorvel", "compare", "--amount=1", "--rate", "5", "--"], without(OPTIONS["compare"], "--amount", "--rate")),
    (["quorvel", "compare", "--vary", ""], ["amount", "rate", "years"]),
    (["quorvel", "compare", "--vary", "y"], ["years"]),
    (["quorvel", "compare", "--vary", "="], ["amount", "rate", "years"]),
    (["quorvel", "compare", "--vary", "=", "r"], ["rate"]),
    (["quorvel", "compare", "--vary=r"], ["--vary=rate"]),
    (["quorvel", "compare", "--vary", "rate", "--step", ""], []),
    (["quorvel", "schedule", "--format", ""], ["csv", "html", "json", "text"]),
    (["quorvel", "project", "--format", "j"], ["json"]),
    (["quorvel", "mortgage", "--format", "html", "--al"], ["--all-rows"]),
    (["quorvel", "schedule", "--format", "csv", "--f"], []),
    (["quorvel", "project", "--rate", ""], []),
    # An option is never the value of the one before, a negative number is.
    (["quorvel", "growth", "--cost", "--value", "--"], without(OPTIONS["growth"], "--cost", "--value")),
    (["quorvel", "growth", "--cost", "-5", "--"], without(OPTIONS["growth"], "--cost")),
    (["quorvel", "growth", "--cost", "--v"], ["--value"]),
    (["quorvel", "mortgage", "--frequency", "accelerated-w"], ["accelerated-weekly"]),
    (["quorvel", "schedule", "--input", ""], ["-"] + FILES),
    (["quorvel", "schedule", "--input", "lo"], ["loans.csv"]),
    (["quorvel", "schedule", "--input", "-"], ["-"]),
    # The mortgage's words, its flags that take no value, and a lump sum that may come again.
    (["quorvel", "mortgage", "--frequency", "accelerated-"], ["accelerated-bi-weekly", "accelerated-weekly"]),
    (["quorvel", "mortgage", "--compounding", ""], ["monthly", "semi-annual"]),
    (["quorvel", "mortgage", "--yearly", "--s"], ["--summary"]),
    (["quorvel", "mortgage", "--summary", "--"], without(OPTIONS["mortgage"], "--summary")),
    (["quorvel", "mortgage", "--lump-sum", "5000@12", "--l"], ["--lump-sum"]),
    # A renewal may come again; the qualifying rule's two options.
    (["quorvel", "mortgage", "--renew", "6.5@5", "--ren"], ["--renew"]),
    (["quorvel", "mortgage", "--qualifying-"], ["--qualifying-floor", "--qualifying-buffer"]),
    (["quorvel", "mortgage", "--summary", "--te"], ["--term", "--terms"]),
    (["quorvel", "mortgage", "--amount", "1", "--a"], ["--all-rows", "--amortization", "--annual-lump-sum"]),
    # The five keys: the one to solve, and a flag beside options that take numbers.
    (["quorvel", "tvm", "--solve", "p"], ["pv", "pmt"]),
    (["quorvel", "tvm", "--p"], ["--pv", "--pmt", "--per-year"]),
    (["quorvel", "tvm", "--n", "360", "--b"], ["--begin"]),
    # The rate's compounding words, broken over two lines of its help, and its options.
    (["quorvel", "rate", "--compounding", "semi-"], ["semi-annual", "semi-monthly"]),
    (["quorvel", "rate", "--compounding", "d"], ["daily"]),
    (["quorvel", "rate", "--rate", "5", "--"], without(OPTIONS["rate"], "--rate")),
    # The saver's deposit frequencies beside its own compounding words.
    (["quorvel", "save", "--frequency", "q"], ["quarterly"]),
    (["quorvel", "save", "--compounding", "semi"], ["semi-annual"]),
    (["quorvel", "save", "--rate", "4", "--t"], ["--target"]),
]


@cases.case
def the_help_lists_what_the_completion_is_checked_against():
    # Else every case below could agree with an empty parse.
    assert {"project", "growth", "compare", "schedule", "mortgage", "tvm", "rate", "save"} <= set(SUBCOMMANDS), SUBCOMMANDS
    assert MENU_OPTIONS == ["--print-to", "--help", "--version"], MENU_OPTIONS
    assert OPTIONS["compare"] == ["--amount", "--rate", "--years", "--vary", "--step",
                                  "--format", "--input", "--jobs", "--help"], OPTIONS["compare"]


@cases.case
def each_command_line_completes_to_what_the_program_accepts():
    with tempfile.TemporaryDirectory() as bin_dir, tempfile.TemporaryDirectory() as cwd:
        program_dir(ARGUMENTS.binary, bin_dir)
        for name in FILES:
            open(os.path.join(cwd, name), "w").close()
        failures = []
        for words, expected in COMPLETIONS:
            got = complete(COMPLETION, bin_dir, words, cwd)
            if got != sorted(expected):
                failures.append(f"{' '.join(words)!r}: got {got}, expected {sorted(expected)}")
        assert not failures, "\n".join(failures)


@cases.case
def the_installed_tree_holds_the_completion_and_it_works_there():
    build_dir = os.path.dirname(os.path.abspath(ARGUMENTS.binary))
    if not os.path.exists(os.path.join(build_dir, "cmake_install.cmake")):
        print(f"skip: {build_dir} is not a CMake build directory")
        return
    with tempfile.TemporaryDirectory() as prefix:
        result = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix],
                                capture_output=True, text=True, timeout=120)
        assert result.returncode == 0, result.stdout + result.stderr
        installed = os.path.join(prefix, INSTALLED)
        with open(installed, "rb") as copy, open(COMPLETION, "rb") as original:
            assert copy.read() == original.read(), f"{installed} differs from {COMPLETION}"
        got = complete(installed, os.path.join(prefix, "bin"), ["quorvel", "compare", "--vary", ""], prefix)
        assert got == ["amount", "rate", "years"], got


cases.run()
