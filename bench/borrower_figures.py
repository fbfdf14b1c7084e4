"""`quorvel mortgage --input` asked the most each of many offers' payments
carries: offers a second, and peak memory beside a tenth as many, which must
be flat.

run_bench.py lists this module among its measures; figures() gives its rows
of the table.
"""

import os
import random
import statistics

NAME = "cli-affordability"
TITLE = "quorvel mortgage --input: the most a payment carries, for many offers"

OFFERS = 10000
SEED = 2700


def write_offers(path, offers):
    """Seeded random offers: a payment of 500.00 to 10,000.00 at 1.00 to 9.00 % over 10 to 30 years, at every
    frequency and both compoundings; the amount left out, to be worked out."""
    draw = random.Random(SEED)
    frequencies = ["monthly", "semi-monthly", "bi-weekly", "weekly", "accelerated-bi-weekly", "accelerated-weekly"]
    with open(path, "w") as file:
        file.write("payment,rate,amortization,frequency,compounding\n")
        for _ in range(offers):
            cents, hundredths = draw.randint(50000, 1000000), draw.randint(100, 900)
            file.write(f"{cents // 100}.{cents % 100:02d},{hundredths // 100}.{hundredths % 100:02d},"
                       f"{draw.randint(10, 30)},{draw.choice(frequencies)},{draw.choice(['semi-annual', 'monthly'])}\n")


def figures(bench, Figure, timed_run, runs=3):
    # Its runner's memory measure, imported only here: run_bench imports this module to list it.
    import run_bench

    # Memory is flat when ten times as many offers take no more: both runs
    # fill the batch's lots in flight, which a tenth as many would not.
    many, more = os.path.join(bench.directory, "afford.csv"), os.path.join(bench.directory, "afford-more.csv")
    write_offers(many, OFFERS)
    write_offers(more, OFFERS * 10)
    output = os.path.join(bench.directory, "afford-summaries.csv")
    argv = lambda path: [bench.binary, "mortgage", "--input", path, "--summary", "--format", "csv"]  # noqa: E731
    seconds = [timed_run(bench, argv(many), output) for _ in range(runs)]
    summaries = len(run_bench.csv_rows(output, "amount"))
    if summaries != OFFERS:
        raise RuntimeError(f"quorvel mortgage wrote {summaries} summaries of {OFFERS} offers")
    peak = run_bench.peak_memory_run(bench, argv(many), output)
    more_peak = run_bench.peak_memory_run(bench, argv(more), output)
    median = statistics.median(seconds)
    return [
        Figure(f"quorvel mortgage --input --payment, {OFFERS:,} offers", f"{OFFERS / median:,.0f} offers/s "
               f"(median of {runs})", f"{median:.2f} s", ">= 5,000 offers/s", OFFERS / median >= 5000,
               note=f"{OFFERS:,} seeded random offers (a payment of 500 to 10,000 at 1 to 9 % over 10 to 30 years, "
               "every frequency and both compoundings), each the largest amount the payment carries and its "
               "summary, to a file, each run timed from start to exit"),
        Figure("  its peak memory (max RSS)", run_bench.mebibytes(peak),
               f"{OFFERS * 10:,} offers: {run_bench.mebibytes(more_peak)}", "ten times as many within 10%",
               more_peak <= peak * 1.10),
    ]
