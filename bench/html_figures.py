"""The HTML report's speed for `make bench`: the 2,730-year schedule as one
page (its table a row a year, its chart 87 years of them), timed from start
to exit, and its peak memory beside a 100-year page's, which must be flat:
the page is written as its rows come, holding only the years its chart
draws.

Run by run_bench.py (`--only cli-html`); Python 3 standard library only.
"""

import os
import re
import statistics

DESCRIPTION = "quorvel schedule --format html"
YEARS = 2730


def check_page(path):
    """The page is whole, a table row for each year."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    rows = len(re.findall(r"^<tr><td", text, re.MULTILINE))
    if rows != YEARS or not text.endswith("</html>\n"):
        raise RuntimeError(f"quorvel schedule --format html wrote {rows} rows of a {YEARS:,}-year schedule")


def html_figures(bench, runs):
    # Its runner's own timing and figures, imported only here: run_bench
    # imports this module to list it.
    import run_bench

    def page_argv(years):
        return run_bench.schedule_argv(bench, years)[:-1] + ["html"]

    output = os.path.join(bench.directory, "schedule.html")
    seconds = [run_bench.timed_run(bench, page_argv(YEARS), output) for _ in range(runs)]
    check_page(output)
    median, best = statistics.median(seconds), min(seconds)
    short_peak = run_bench.peak_memory_run(bench, page_argv(100), output)
    peak = run_bench.peak_memory_run(bench, page_argv(YEARS), output)
    return [
        run_bench.Figure(f"{DESCRIPTION}, {YEARS:,} years", f"{median * 1000:.1f} ms (median of {runs})",
                         f"best {best * 1000:.1f} ms", "< 1 s", median < 1,
                         note="100,000 at 10 % for 2,730 years: 32,760 months read twice (the summary and chart, "
                         "then the table), a row a year and a chart of 87 years to a file, each run timed from "
                         "start to exit, the last one's rows counted"),
        run_bench.Figure("  its peak memory (max RSS)", run_bench.mebibytes(peak),
                         f"100 years: {run_bench.mebibytes(short_peak)}", "within 2 MiB of 100 years",
                         peak <= short_peak + 2048),
    ]
