"""The batch runs beside plain C, for run_bench.py: `compare --input` on
100,000 loans beside a powl + printf program writing the same CSV, and
`mortgage --input --summary` on 100,000 offers beside a C loop in doubles,
each pinned to one CPU and timed in turns with its reference in the same run;
and `compare --input` on every CPU the run may use beside its one-CPU time.
The outputs are checked against the digests of the runs as they were before
the pipeline, so a faster run can never be a different one.

Python 3 standard library only.
"""

import hashlib
import os
import statistics
import subprocess
import time

# sha256 of the bench's batch outputs as the program wrote them before the
# batch pipeline and the bounded records; the same entries must give them.
# The summaries have since gained four columns, the effective annual and the
# periodic rate, the qualifying rate and payment; without them, the rows are
# those same bytes.
EXPECTED_DIGESTS = {
    "compare": "73b4e3227c6fea6c29eb70596c0f19ece7b8522f17fcf157dee388cfc62ef00d",
    "mortgage": "2c89b5fa86e432ec97d01e73f016852f33cfb9c0bfedab981058ae40f2064b83",
}


def one_cpu():
    """The CPU the one-core runs are pinned to: the last the run may use,
    the one a desktop's own work is least often on."""
    return max(os.sched_getaffinity(0))


def timed(argv, stdin_path, output_path, environment, cpu=None):
    """Wall seconds of one run, standard input from stdin_path (or none), its
    output to output_path; pinned with taskset to `cpu` when given."""
    pinned = ["taskset", "-c", str(cpu)] if cpu is not None else []
    with open(stdin_path or os.devnull, "rb") as given, open(output_path, "wb") as output:
        started = time.perf_counter()
        run = subprocess.run(pinned + argv, stdin=given, stdout=output, stderr=subprocess.PIPE, env=environment)
        seconds = time.perf_counter() - started
    if run.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} ended with status {run.returncode}:\n{run.stderr.decode(errors='replace')}")
    return seconds


def digest(path):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, "sha256").hexdigest()


def differing_lines(path, other):
    with open(path, "rb") as ours, open(other, "rb") as theirs:
        return sum(1 for a, b in zip(ours, theirs) if a != b)


def split_loans(loans_path, parts, directory):
    """The loans dealt into `parts` files in turn, each with the header."""
    with open(loans_path) as file:
        header, *rows = file.read().splitlines()
    paths = [os.path.join(directory, f"batch-loans-{part}.csv") for part in range(parts)]
    for part, path in enumerate(paths):
        with open(path, "w") as file:
            file.write("\n".join([header] + rows[part::parts]) + "\n")
    return paths


def all_at_once(argvs, environment):
    """Wall seconds of the programs started together, each with one job,
    until the last ends: what the machine gives to independent work."""
    started = time.perf_counter()
    runs = [subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment)
            for argv in argvs]
    for run in runs:
        if run.wait() != 0:
            raise RuntimeError(f"{' '.join(run.args)} failed:\n{run.stderr.read().decode(errors='replace')}")
    return time.perf_counter() - started


def side_by_side(ours, theirs, runs):
    """Runs the two, one after the other, `runs` times: their seconds and the
    ratio of each pair, so a burst of another load touches both alike."""
    seconds, reference, ratios = [], [], []
    for _ in range(runs):
        seconds.append(ours())
        reference.append(theirs())
        ratios.append(seconds[-1] / reference[-1])
    return seconds, reference, ratios


def spread(values, unit=""):
    return f"{min(values):.2f}{unit} to {max(values):.2f}{unit}"


def batch_figures(bench, Figure, reference_dir, loans_path, step, offers_path, runs):
    """The figures, with their targets: the loans and offers files are
    those the command line's own figures use."""
    environment = dict(bench.environment, LC_ALL="C.UTF-8")
    directory = bench.directory
    cpu = one_cpu()
    cpus = len(os.sched_getaffinity(0))
    compare = [bench.binary, "compare", "--input", loans_path, "--vary", "rate", "--step", step, "--format", "csv"]
    compare_out, compare_c = os.path.join(directory, "batch-compare.csv"), os.path.join(directory, "batch-compare-c.csv")
    seconds, c_seconds, ratios = side_by_side(
        lambda: timed(compare, None, compare_out, environment, cpu),
        lambda: timed([os.path.join(reference_dir, "compare_reference"), step], loans_path, compare_c, environment,
                      cpu),
        runs)
    ratio = statistics.median(seconds) / statistics.median(c_seconds)
    compare_same = digest(compare_out) == EXPECTED_DIGESTS["compare"]
    compare_differing = differing_lines(compare_out, compare_c)

    mortgage = [bench.binary, "mortgage", "--input", offers_path, "--amortization", "25", "--summary", "--format", "csv"]
    mortgage_out, mortgage_c = os.path.join(directory, "batch-summaries.csv"), os.path.join(directory, "batch-summaries-c.csv")
    m_seconds, m_c_seconds, m_ratios = side_by_side(
        lambda: timed(mortgage, None, mortgage_out, environment, cpu),
        lambda: timed([os.path.join(reference_dir, "mortgage_reference"), "25"], offers_path, mortgage_c, environment,
                      cpu),
        runs)
    m_ratio = statistics.median(m_seconds) / statistics.median(m_c_seconds)
    mortgage_same = digest(mortgage_out) == EXPECTED_DIGESTS["mortgage"]

    # Every CPU beside one, in turns as well.
    all_seconds, one_seconds, speedups = side_by_side(
        lambda: timed(compare, None, compare_out, environment),
        lambda: timed(compare, None, compare_out, environment, cpu),
        runs)
    speedup = statistics.median(one_seconds) / statistics.median(all_seconds)
    all_same = digest(compare_out) == EXPECTED_DIGESTS["compare"]
    # The ceiling the machine allows just then: as many separate one-job
    # runs as CPUs, each on its share of the loans, all at once.
    parts = [compare[:3] + [part] + compare[4:] + ["--jobs", "1"] for part in split_loans(loans_path, cpus, directory)]
    ceiling = statistics.median(one_seconds) / statistics.median(
        [all_at_once(parts, environment) for _ in range(runs)])

    same = lambda flag: "the same bytes as before" if flag else "OUTPUT CHANGED"  # noqa: E731
    return [
        Figure("compare --input, 100,000 loans, one CPU",
               f"{statistics.median(seconds):.3f} s (median of {runs})",
               f"C powl + printf {statistics.median(c_seconds):.3f} s: ratio {ratio:.2f} (pairs {spread(ratios)})",
               "<= 1.0 x the C program", ratio <= 1.0 and compare_same,
               note=f"pinned with taskset -c {cpu}, each run paired with the C program's; {same(compare_same)}; "
               f"{compare_differing:,} of its {10 * 100000 + 1:,} lines differ from the C program's"),
        Figure("mortgage --input --summary, 100,000 offers, one CPU",
               f"{statistics.median(m_seconds):.3f} s (median of {runs})",
               f"C double loop {statistics.median(m_c_seconds):.3f} s: ratio {m_ratio:.2f} (pairs {spread(m_ratios)})",
               "<= 1.5 x the C loop", m_ratio <= 1.5 and mortgage_same,
               note=f"pinned with taskset -c {cpu}; {same(mortgage_same)}; the C loop rounds its interest from a "
               "double rate, the lender's cents from an exact Extended one, so some summaries differ by a cent"),
        Figure(f"compare --input on {cpus} CPUs beside one",
               f"{speedup:.1f} x ({statistics.median(all_seconds):.3f} s)",
               f"one CPU {statistics.median(one_seconds):.3f} s (pairs {spread([1 / r for r in speedups], ' x')})",
               f">= 10 x on {cpus} CPUs", speedup >= 10 and all_same,
               note=f"the default number of jobs (one a CPU the process may use) each time; {same(all_same)}; "
               f"{cpus} separate one-job runs of a {cpus}th of the loans each, all at once, came to {ceiling:.1f} x "
               "the one-CPU time in the same run: the most the machine then gave to any division of the work"),
    ]
