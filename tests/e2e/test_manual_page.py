"""What users read agrees with the program: the manual page has each section
once, and the manual page and the README name every menu entry as the menu
on the screen names it."""

import os
import re

from harness import Cases, Quorvel, parse_arguments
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
