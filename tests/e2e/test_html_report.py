"""--format html, each kind of page (a projection, a month-by-month schedule,
a lender's mortgage, many cases in one page, offers side by side) as a user
would keep it: valid to the HTML checker (tidy), and loaded from a file://
path in headless Chromium with the network off, driven over the DevTools
protocol on a pipe. From the rendered page: a chart point for each year the
table shows, the first and last balance labels equal to the CSV's figures,
no request but the page's own, and a `case` label that is markup shown as
text, never run. A case that faults ends its section with the rows before
it and the message, visible, and the page is closed all the same. Each
case skips, saying why, when its tool is missing.

    test_html_report.py --binary build/quorvel [--screenshots DIR]
"""

import base64
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__, lambda parser: parser.add_argument(
    "--screenshots", help="keep a screenshot of each kind of page in this folder"))
cases = Cases()

HOSTILE = "<script>document.title='run'</script>"
PROJECT = ["project", "--start", "1200", "--add", "1200", "--rate", "10", "--years", "25"]
SCHEDULE = ["schedule", "--amount", "100000", "--rate", "10", "--years", "25"]
MORTGAGE = ["mortgage", "--amount", "300000", "--rate", "5.5", "--amortization", "25", "--frequency", "bi-weekly",
            "--extra", "100"]
PROJECTIONS = f'case,start,add,rate,years,withdraw\n"{HOSTILE}",1200,1200,10,25,0\nretiring,500000,0,6,30,5\n'
OFFERS = f'case,amount,rate,amortization\n"{HOSTILE}",300000,5.5,25\nfive year,300000,4.89,30\n'
OVERFLOWING = ["project", "--start", "1D300", "--rate", "100", "--years", "40"]
FAULTING_CASES = 'case,start,rate,years\nfine,1200,10,5\nhuge,1D300,100,40\n'


def quorvel(*arguments, stdin="", status=0):
    result = subprocess.run([ARGUMENTS.binary, *arguments], input=stdin.encode(), capture_output=True, timeout=60)
    assert result.returncode == status, (arguments, result.returncode, result.stderr[:300])
    assert (result.stderr == b"") == (status == 0), (arguments, result.stderr[:300])
    return result.stdout.decode()


def csv_rows(*arguments, stdin=""):
    return list(csv.DictReader(io.StringIO(quorvel(*arguments, "--format", "csv", stdin=stdin))))


# Each kind of page: its name, its arguments, its input, its exit status.
PAGES = [
    ("projection", PROJECT, "", 0),
    ("schedule", SCHEDULE, "", 0),
    ("mortgage", MORTGAGE, "", 0),
    ("cases", ["project", "--input", "-"], PROJECTIONS, 0),
    ("offers", ["mortgage", "--input", "-", "--summary"], OFFERS, 0),
    ("fault", OVERFLOWING, "", 1),
    ("faulting cases", ["project", "--input", "-"], FAULTING_CASES, 1),
]


def write_pages(folder):
    paths = {}
    for name, arguments, stdin, status in PAGES:
        paths[name] = os.path.join(folder, name.replace(" ", "-") + ".html")
        text = quorvel(*arguments, "--format", "html", stdin=stdin, status=status)
        # Whole, whatever ended a case: the browser is not left to close it.
        assert text.endswith("</body>\n</html>\n"), (name, text[-200:])
        with open(paths[name], "w", encoding="utf-8") as page:
            page.write(text)
    return paths


def installed(tool):
    """The tool's path, or None after saying that the case is skipped for want of it."""
    path = shutil.which(tool)
    if path is None:
        print(f"skipped: {tool} is not installed (scripts/setup installs Debian's {tool} for the tests)")
    return path


@cases.case
def each_kind_of_page_is_valid_html():
    tidy = installed("tidy")
    if tidy is None:
        return
    with tempfile.TemporaryDirectory(prefix="quorvel-html-") as folder:
        for name, path in write_pages(folder).items():
            # -e: errors and warnings alone, so a clean page says nothing.
            checked = subprocess.run([tidy, "-q", "-e", path], capture_output=True, text=True, timeout=30)
            assert (checked.returncode, checked.stderr, checked.stdout) == (0, "", ""), (name, checked.stderr[:600])


class Browser:
    """Headless Chromium on the DevTools pipe (fd 3 in, fd 4 out, messages
    ending in NUL), one page target, the network off: every host name fails
    to resolve and any connection goes to a proxy that is not there."""

    def __init__(self, chromium, profile):
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        self._process = subprocess.Popen(
            [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--remote-debugging-pipe",
             f"--user-data-dir={profile}", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-default-apps", "--mute-audio",
             "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
             "--window-size=960,1200", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            pass_fds=(3, 4), preexec_fn=lambda: (os.dup2(to_browser_read, 3), os.dup2(from_browser_write, 4)))
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        page = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self._session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        for domain in ("Page", "Network", "Runtime"):
            self.call(domain + ".enable", session=True)

    def close(self):
        try:
            self.call("Browser.close")
        except (OSError, AssertionError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)

    def _message(self, deadline):
        while b"\0" not in self._buffer:
            assert time.monotonic() < deadline, "Chromium did not answer in time"
            chunk = os.read(self._from_browser, 1 << 16)
            assert chunk, "Chromium closed its pipe"
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, session=False, timeout=20, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self._session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._message(deadline)
            if answer.get("id") == self._next_id:
                assert "error" not in answer, (method, answer["error"])
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, method, timeout=20):
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.events.append(self._message(deadline))

    def load(self, url):
        """The requests the page made while it loaded."""
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)
        self.wait_for("Page.loadEventFired")
        return [e["params"]["request"]["url"] for e in self.events if e.get("method") == "Network.requestWillBeSent"]

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True)["result"]["value"]


# What the checks read of a rendered page, in one evaluation.
PAGE_FACTS = """JSON.stringify({
  title: document.title,
  scripts: document.scripts.length,
  external: [...document.querySelectorAll('[src],[href],link,iframe,object,embed,img,use')].length,
  sections: [...document.querySelectorAll('section.case')].map(section => ({
    label: section.querySelector('h2') ? section.querySelector('h2').textContent : null,
    points: section.querySelectorAll('circle.point.line-0').length,
    rows: [...section.querySelectorAll('table.rows tbody tr')].map(tr => [...tr.cells].map(td => td.textContent)),
    first: (section.querySelector('text.value-label.line-0[data-end=first]') || {}).textContent,
    error: [...section.querySelectorAll('p.error')].filter(p => p.offsetHeight > 0 && p === section.lastElementChild)
      .map(p => p.textContent),
    last: (section.querySelector('text.value-label.line-0[data-end=last]') || {}).textContent,
  })),
  offers: [...document.querySelectorAll('table.rows tbody tr')].filter(tr => tr.querySelector('svg.small-chart'))
    .map(tr => ({
      points: tr.querySelector('svg.small-chart polyline').getAttribute('points').trim().split(/\\s+/).length,
      label: tr.cells[0].textContent,
    })),
})"""


def check_section(section, csv_rows_of_case, balance, name):
    """A point a year the table shows; the end labels are the CSV's balances
    at the first year's end and the last row."""
    years = len(section["rows"])
    assert section["points"] == years, (name, section["points"], years)
    shown_last = section["rows"][-1]
    assert shown_last == list(csv_rows_of_case[-1].values())[-len(shown_last):], (name, shown_last)
    assert section["last"] == csv_rows_of_case[-1][balance], (name, section["last"])
    first_year_end = [row for row in csv_rows_of_case if row_year(row) == 1][-1]
    assert section["first"] == first_year_end[balance], (name, section["first"], first_year_end[balance])


def row_year(row):
    if "year" in row:
        return int(row["year"])
    return (int(row["month"]) + 11) // 12


@cases.case
def each_kind_of_page_renders_offline_from_a_file_and_runs_nothing():
    chromium = installed("chromium")
    if chromium is None:
        return
    with tempfile.TemporaryDirectory(prefix="quorvel-html-") as folder:
        paths = write_pages(folder)
        browser = Browser(chromium, os.path.join(folder, "profile"))
        try:
            facts = {}
            for name, path in paths.items():
                url = "file://" + path
                requests = browser.load(url)
                assert requests == [url], (name, requests)
                facts[name] = json.loads(browser.evaluate(PAGE_FACTS))
                if ARGUMENTS.screenshots:
                    shot = browser.call("Page.captureScreenshot", session=True, format="png")["data"]
                    os.makedirs(ARGUMENTS.screenshots, exist_ok=True)
                    with open(os.path.join(ARGUMENTS.screenshots, f"report-{name}.png"), "wb") as png:
                        png.write(base64.b64decode(shot))
            browser.load("file://" + paths["schedule"])
            browser.call("Emulation.setEmulatedMedia", session=True, media="print")
            printed = json.loads(browser.evaluate(
                "JSON.stringify([getComputedStyle(document.querySelector('thead')).display,"
                " getComputedStyle(document.querySelector('figure.chart')).breakInside])"))
        finally:
            browser.close()

    for name, page in facts.items():
        assert (page["scripts"], page["external"]) == (0, 0), (name, page["scripts"], page["external"])
    assert printed == ["table-header-group", "avoid"], printed

    check_section(facts["projection"]["sections"][0], csv_rows(*PROJECT), "value", "projection")
    schedule = facts["schedule"]["sections"][0]
    assert len(schedule["rows"]) == 25, len(schedule["rows"])
    check_section(schedule, csv_rows(*SCHEDULE), "balance", "schedule")
    check_section(facts["mortgage"]["sections"][0], csv_rows(*MORTGAGE), "balance", "mortgage")

    # The label that is markup is shown as it was typed, and changed nothing.
    cases_page = facts["cases"]
    assert cases_page["title"] == "Year-by-year savings and retirement income projection", cases_page["title"]
    assert [s["label"] for s in cases_page["sections"]] == [HOSTILE, "retiring"], cases_page["sections"]
    every_case = csv_rows("project", "--input", "-", stdin=PROJECTIONS)
    for section in cases_page["sections"]:
        own = [{k: v for k, v in row.items() if k != "case"} for row in every_case if row["case"] == section["label"]]
        check_section(section, own, "value", section["label"])

    # A fault: the rows before it, a point for each, then the message where the terminal has it.
    fault = facts["fault"]["sections"][0]
    before = quorvel(*OVERFLOWING, "--format", "csv", status=1).splitlines()[1:]
    assert len(fault["rows"]) == len(before) > 0 and fault["points"] == len(before), (fault["points"], len(before))
    assert fault["error"] == ["Overflow"], fault["error"]
    assert [s["label"] for s in facts["fault"]["sections"]] == [None]
    many = facts["faulting cases"]["sections"]
    assert [(s["label"], s["error"]) for s in many] == [("fine", []), ("huge", ["Overflow"])], many
    assert len(many[1]["rows"]) == many[1]["points"] > 0, many[1]

    offers = facts["offers"]
    assert offers["title"].startswith("A Canadian lender"), offers["title"]
    assert [o["label"] for o in offers["offers"]] == [HOSTILE, "five year"], offers["offers"]
    for offer, years in zip(offers["offers"], (25, 30)):
        assert offer["points"] == years, offer


if __name__ == "__main__":
    cases.run()
