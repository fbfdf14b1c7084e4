"""What users read agrees with the program: the manual page has each section
once, and the manual page and the README name every menu entry as the menu
on the screen names it; the manual page's DESCRIPTION names every subcommand
of --help, and each option --help lists is described where that subcommand
is."""

import os
import re

from harness import Cases, Quorvel, parse_arguments
from program_help import listed_options, listed_subcommands
from screen_texts import END_KEY

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MANUAL_PAGE = os.path.join(SOURCE, "doc", "quorvel.1")
README = os.path.join(SOURCE, "README.md")
MENU_ENTRY = re.compile(r"^ {21}(\d)\.\.\.(.+)$")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def menu_titles():
    """{key: title} as the menu on the screen shows them, a final "." dropped."""
    with Quorvel(ARGUMENTS.binary) as q:
        rows = q.start_at_menu()
        q.key(END_KEY)
        assert q.wait_exit() == 0
    titles = {}
    for row in rows:
        match = MENU_ENTRY.match(row)
        if match:
            titles[match.group(1)] = match.group(2).rstrip(".")
    assert len(titles) == 7, rows
    return titles


def manual_menu_entries():
    """{key: text} of the manual page's MENU section, the line after ".B <key>"."""
    lines = read(MANUAL_PAGE).splitlines()
    start = lines.index(".SH MENU")
    entries = {}
    for number, line in enumerate(lines[start + 1:], start + 1):
        if line.startswith(".SH"):
            break
        if re.fullmatch(r"\.B \d", line):
            entries[line[3:]] = lines[number + 1]
    return entries


def readme_menu_entries():
    """{key: text} of the README's menu table."""
    return {match.group(1): match.group(2)
            for match in re.finditer(r"^\| (\d) \| (.+) \|$", read(README), re.MULTILINE)}


def manual_parts():
    """{heading: its lines}: each .SH section up to its first .SS, and each
    .SS subsection (their headings never share a name)."""
    parts, heading = {}, None
    for line in read(MANUAL_PAGE).splitlines():
        match = re.fullmatch(r"\.S[HS] (.+)", line)
        if match:
            heading = match.group(1)
            parts[heading] = []
        elif heading is not None:
            parts[heading].append(line)
    return parts


def bold_words(lines):
    """The words set in bold by .B, .BR and .RB lines (alternating fonts:
    .BR sets its odd words bold, .RB its even ones)."""
    bold = set()
    for line in lines:
        macro, _, rest = line.partition(" ")
        words = [quoted or word for quoted, word in re.findall(r'"([^"]*)"|(\S+)', rest)]
        if macro == ".B":
            bold.update(words)
        elif macro in (".BR", ".RB"):
            bold.update(words[macro == ".RB"::2])
    return bold


def plain_text(lines):
    """The lines without font changes, roff's minus signs as hyphens."""
    return re.sub(r"\\f[BIRP]|\\c|\\&", "", "\n".join(lines)).replace("\\-", "-")


def mentions(text, option):
    return re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", text) is not None


@cases.case
def the_description_names_every_subcommand():
    subcommands = listed_subcommands(ARGUMENTS.binary)
    assert subcommands, "quorvel --help lists no subcommands"
    missing = [name for name in subcommands if name not in bold_words(manual_parts()["DESCRIPTION"])]
    assert not missing, f"the DESCRIPTION does not name {missing}"


@cases.case
def each_option_of_the_help_is_described_where_its_subcommand_is():
    # The menu's options in OPTIONS; a subcommand's in its own subsection, or,
    # when every subcommand takes it, in what COMMAND LINE says of them all.
    parts = manual_parts()
    top_level = listed_options(ARGUMENTS.binary)
    options = {name: listed_options(ARGUMENTS.binary, name) for name in listed_subcommands(ARGUMENTS.binary)}
    assert top_level and options and all(options.values()), (top_level, options)
    shared = set.intersection(*map(set, options.values()))
    for_all = plain_text(parts["COMMAND LINE"])
    failed = [f"OPTIONS lacks {option}" for option in top_level if not mentions(plain_text(parts["OPTIONS"]), option)]
    for name, listed in options.items():
        section = f"quorvel {name}"
        if section not in parts:
            failed.append(f"no subsection {section!r}")
            continue
        own = plain_text(parts[section])
        failed += [f"{section} lacks {option}" for option in listed
                   if not mentions(own, option) and not (option in shared and mentions(for_all, option))]
    assert not failed, "\n".join(failed)


@cases.case
def the_manual_page_has_each_section_once():
    sections = re.findall(r"^\.SH (.+)$", read(MANUAL_PAGE), re.MULTILINE)
    twice = sorted({name for name in sections if sections.count(name) > 1})
    assert not twice, f"sections given more than once: {twice}"


@cases.case
def the_manual_page_and_the_readme_name_the_menu_entries_as_the_screen_does():
    titles = menu_titles()
    failed = []
    for where, entries in (("manual page", manual_menu_entries()), ("README", readme_menu_entries())):
        for key, title in titles.items():
            text = entries.get(key, "")
            if not (text == title or text.startswith(title + ":") or text.startswith(title + " (")):
                failed.append(f"{where}, entry {key}: {text!r} does not start with {title!r}")
    assert not failed, "\n".join(failed)


cases.run()
