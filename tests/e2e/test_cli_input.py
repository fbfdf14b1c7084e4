"""Many cases from --input, through the real binary: a `case` column labels
each case in the output and any other name that is no entry is refused; a
record past 1 MiB is refused by its line while the cases around it are
written, and however long it is the memory stays that of a record; out of
memory ends the run in one line, status 1, after the cases before it,
never by an abort; and with no memory for threads, the cases still run.
Any number of jobs writes the same bytes; a line of a gigabyte of digits
and one of a million commas are refused by their line under a 512 MiB
address space, the case before written, in a few tens of MiB.
"""

import csv
import io
import json
import os
import resource
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, parse_arguments, sanitizer_build  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

MIB = 1024 * 1024
# Room for the program and its threads, far less than what the tests below
# would take if the input's memory grew with it.
ADDRESS_SPACE = 1024 * MIB
# Room for the program, but not for a thread a core on a machine of many.
TIGHT_ADDRESS_SPACE = 24 * MIB


def quorvel(*arguments, stdin=b"", address_space=None):
    """(status, stdout, stderr) of one run, the input given on standard
    input (bytes, or pieces of them), with the bound on its address space
    given. AddressSanitizer reserves far more address space than any bound,
    so its build runs without one."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    bounded = address_space is not None and not sanitizer_build(ARGUMENTS.binary)
    limit = limit if bounded else None
    # The caller's environment, sanitizers' options and all: the command
    # line reads nothing else of it.
    process = subprocess.Popen([ARGUMENTS.binary, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, preexec_fn=limit)
    chunks = [stdin] if isinstance(stdin, bytes) else stdin

    def feed():
        try:
            for chunk in chunks:
                process.stdin.write(chunk)
        except BrokenPipeError:
            pass
        finally:
            process.stdin.close()

    errors = []
    threads = [threading.Thread(target=feed), threading.Thread(target=lambda: errors.append(process.stderr.read()))]
    for thread in threads:
        thread.start()
    out = process.stdout.read()
    for thread in threads:
        thread.join()
    return process.wait(timeout=120), out.decode(), errors[0].decode()


@cases.case
def a_case_column_labels_each_case_in_csv_and_json():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "offers.csv")
        with open(path, "w", newline="") as f:
            f.write('amount,case,years\r\n100000,Bank A,1\r\n50000,"Bank, B",1\r\n')
        status, out, err = quorvel("schedule", "--input", path, "--rate", "10", "--format", "csv")
        assert (status, err) == (0, ""), (status, err)
        rows = list(csv.reader(io.StringIO(out, newline="")))
        assert rows[0][:2] == ["case", "month"], rows[0]
        assert [row[:2] for row in rows[1:]] == [[label, str(month)] for label in ("Bank A", "Bank, B")
                                                 for month in range(1, 13)], out

        status, out, err = quorvel("growth", "--input", "-", "--format", "json",
                                   stdin=b"case,cost,value,years\n2024,1000,2000,5\n")
        assert (status, err) == (0, ""), (status, err)
        document = json.loads(out)
        assert [case["case"] for case in document] == ["2024"], out


@cases.case
def another_column_that_is_no_entry_is_a_usage_error_naming_the_entries():
    status, out, err = quorvel("growth", "--input", "-", stdin=b"bank,cost,value,years\nA,1000,2000,5\n")
    assert (status, out) == (2, ""), (status, out)
    assert err == ('quorvel: growth: --input: line 1: "bank" is not an entry of growth (cost, value, years, or case '
                   "for a label)\nTry 'quorvel growth --help'.\n"), err


@cases.case
def a_record_past_1_mib_is_refused_by_its_line_and_the_cases_around_it_written():
    record = b"1000," + b"2" * (2 * MIB) + b",5\n"
    status, out, err = quorvel("growth", "--input", "-", "--format", "csv",
                               stdin=b"cost,value,years\n1000,2000,5\n" + record + b"1000,3000,5\n")
    assert status == 1, status
    assert err == "quorvel: growth: line 3: a record longer than 1 MiB\n", err[:200]
    assert out == ("case,cost,value,years,growth_percent\r\n"
                   "1,1000.00,2000.00,5.00,14.8698\r\n"
                   "3,1000.00,3000.00,5.00,24.5731\r\n"), out[:200]


@cases.case
def a_record_far_longer_than_the_memory_is_read_past():
    # 1.5 GiB in one quoted field and one unquoted, given as it is read.
    def long_record(opening):
        yield b"cost,value,years\n" + opening
        for _ in range(768):
            yield b"9" * (MIB)
        yield b'",2000,5\n1000,2000,5\n'

    for opening in (b"1000,", b'"'):
        status, out, err = quorvel("growth", "--input", "-", "--format", "csv", stdin=long_record(opening),
                                   address_space=ADDRESS_SPACE)
        assert status == 1, (status, err[:200])
        assert err == "quorvel: growth: line 2: a record longer than 1 MiB\n", err[:200]
        assert out == "case,cost,value,years,growth_percent\r\n2,1000.00,2000.00,5.00,14.8698\r\n", out[:200]


@cases.case
def a_quoted_field_past_1_mib_is_one_case_however_many_lines_it_holds():
    record = b'"' + b"9" * MIB + b"\n" * 100 + b'",1,1\n'
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "growth.csv")
        with open(path, "wb") as f:
            f.write(b"cost,value,years\n1000,2000,5\n" + record + b"500,1500,5\n700,1400,5\n")
        status, out, err = quorvel("growth", "--input", path, "--format", "csv")
    assert status == 1, status
    assert err == "quorvel: growth: line 3: a record longer than 1 MiB\n", err[:300]
    assert out == ("case,cost,value,years,growth_percent\r\n"
                   "1,1000.00,2000.00,5.00,14.8698\r\n"
                   "3,500.00,1500.00,5.00,24.5731\r\n"
                   "4,700.00,1400.00,5.00,14.8698\r\n"), out[:300]


def many_cases_file(folder, name, header, count, record):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(header + "\n" + "".join(record(i) + "\n" for i in range(count)))
    return path


def whole_cases_of(out, full):
    """Whether `out` is the header and the first cases of `full`, each whole
    (CSV rows begin with the case's number)."""
    lines, all_lines = out.split("\r\n")[:-1], full.split("\r\n")[:-1]
    if not lines or lines != all_lines[:len(lines)]:
        return False
    case_of = lambda line: line.split(",")[0]  # noqa: E731
    return len(lines) in (1, len(all_lines)) or case_of(all_lines[len(lines)]) != case_of(lines[-1])


@cases.case
def out_of_memory_in_the_number_model_or_its_threads_keeps_the_cases_before_it():
    if sanitizer_build(ARGUMENTS.binary):
        print("skipped: a sanitizer build never runs out of memory as the program would")
        return
    with tempfile.TemporaryDirectory() as folder:
        offers = many_cases_file(folder, "many.csv", "amount,rate,amortization", 20000,
                                 lambda i: f"{300000 + 10 * i},{4 + i % 300 / 100:.2f},{(15, 20, 25, 30)[i % 4]}")
        fifteen = many_cases_file(folder, "m15.csv", "amount,rate,amortization", 15,
                                  lambda i: f"{350000 + 1000 * i},5.09,30")
        growths = many_cases_file(folder, "manyg.csv", "cost,value,years", 300000,
                                  lambda i: f"{1000 + i},{2000 + i},{1 + i % 30}")
        # The memory that the number model, the threads, or the cases'
        # output ran out of first, once each. Where memory is enough, the run
        # is whole; the 20,000 offers' 5.4 million rows never fit.
        for command, path, megabytes, must_run_out in (("mortgage", offers, (10, 12, 16, 30, 60), True),
                                                       ("mortgage", fifteen, (14, 15, 16), False),
                                                       ("growth", growths, (14, 15, 16), False)):
            status, full, err = quorvel(command, "--input", path, "--format", "csv")
            assert (status, err) == (0, ""), (status, err)
            ran_out = 0
            for size in megabytes:
                status, out, err = quorvel(command, "--input", path, "--format", "csv", address_space=size * MIB)
                assert (status, err) in ((0, ""), (1, f"quorvel: {command}: out of memory\n")), \
                    (command, size, status, err[:300])
                assert out == full if status == 0 else whole_cases_of(out, full), (command, size, out[-300:])
                ran_out += status
            assert ran_out > 0 or not must_run_out, command


@cases.case
def out_of_memory_is_one_line_and_status_1_after_the_cases_before_it():
    if sanitizer_build(ARGUMENTS.binary):
        # AddressSanitizer answers a failed allocation with its own report,
        # never std::bad_alloc.
        print("skipped: a sanitizer build never runs out of memory as the program would")
        return
    # The label is written on each of the 32760 rows: some 25 GiB.
    label = b"L" * (800 * 1024)
    status, out, err = quorvel("schedule", "--input", "-", "--format", "csv", "--rate", "10",
                               stdin=b"case,amount,years\nfirst,1000,1\n" + label + b",1000,2730\nlast,1000,1\n",
                               address_space=ADDRESS_SPACE)
    assert status == 1, (status, err[:200])
    assert err == "quorvel: schedule: out of memory\n", err[:200]
    lines = out.split("\r\n")
    assert lines[0].startswith("case,month,"), lines[0]
    assert [line.split(",")[:2] for line in lines[1:-1]] == [["first", str(month)] for month in range(1, 13)], \
        out[:400]
    assert lines[-1] == "", lines[-1][:100]


@cases.case
def with_no_memory_for_threads_every_case_still_runs():
    records = "".join(f"{1000 + i},2000,5\n" for i in range(100))
    status, out, err = quorvel("growth", "--input", "-", "--format", "csv",
                               stdin=("cost,value,years\n" + records).encode(), address_space=TIGHT_ADDRESS_SPACE)
    assert (status, err) == (0, ""), (status, err)
    lines = out.split("\r\n")[1:-1]
    assert [line.split(",")[:2] for line in lines] == [[str(i + 1), f"{1000 + i}.00"] for i in range(100)], out[:400]


def peak_of(process):
    """The peak resident memory (VmHWM, KiB) of a running process, or None
    once it has ended. Its own, unlike the wait4 of a child this script
    forked, which would carry this script's peak."""
    try:
        with open(f"/proc/{process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def run_watched(arguments, chunks, address_space):
    """(status, stdout, stderr, peak KiB) of a run fed `chunks` on standard
    input under the address space given; the peak read while it runs and
    once more after the last chunk, before its input closes, so the end of
    the input, the run's largest step, is counted."""
    limit = None
    if not sanitizer_build(ARGUMENTS.binary):
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    process = subprocess.Popen([ARGUMENTS.binary, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, preexec_fn=limit)
    peaks = []
    done = threading.Event()

    def watch():
        while not done.wait(0.005):
            peak = peak_of(process)
            if peak is not None:
                peaks.append(peak)

    def feed():
        try:
            for chunk in chunks:
                process.stdin.write(chunk)
            process.stdin.flush()
            peak = peak_of(process)
            if peak is not None:
                peaks.append(peak)
        except BrokenPipeError:
            pass
        finally:
            process.stdin.close()

    outputs = {}
    threads = [threading.Thread(target=watch), threading.Thread(target=feed),
               threading.Thread(target=lambda: outputs.update(err=process.stderr.read()))]
    for thread in threads:
        thread.start()
    out = process.stdout.read()
    status = process.wait(timeout=120)
    done.set()
    for thread in threads:
        thread.join()
    return status, out.decode(), outputs["err"].decode(), max(peaks, default=0)


@cases.case
def a_gigabyte_of_digits_and_a_million_commas_are_refused_in_bounded_memory():
    def gigabyte_of_digits():
        yield b"cost,value,years\n1000,2000,5\n"
        piece = b"9" * MIB
        for _ in range(1024):
            yield piece
        yield b",2000,5\n"

    def million_commas():
        yield b"cost,value,years\n1000,2000,5\n" + b"," * 1000000 + b"\n"

    for name, chunks, problem in (("digits", gigabyte_of_digits, "a record longer than 1 MiB"),
                                  ("commas", million_commas, "a record of more than 16 fields")):
        status, out, err, peak = run_watched(["growth", "--input", "-", "--format", "csv"], chunks(), 512 * MIB)
        assert status == 1, (name, status, err[:200])
        assert err == f"quorvel: growth: line 3: {problem}\n", (name, err[:200])
        assert out == "case,cost,value,years,growth_percent\r\n1,1000.00,2000.00,5.00,14.8698\r\n", (name, out[:200])
        if not sanitizer_build(ARGUMENTS.binary):
            assert 0 < peak < 64 * 1024, (name, f"{peak} KiB")


@cases.case
def any_number_of_jobs_writes_the_same_bytes():
    # Few thousand cases, a bad one (a negative cost) or a fault (years so
    # small the growth overflows) now and then, in each format.
    records = "".join(f"{-1 if i % 97 == 0 else 1000 + i},2000,{'1e-45' if i % 89 == 0 else 1 + i % 30}\n"
                      for i in range(4000))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "growth.csv")
        with open(path, "w") as f:
            f.write("cost,value,years\n" + records)
        for form in ("csv", "json", "text"):
            outcomes = {jobs: quorvel("growth", "--input", path, "--format", form, *jobs)
                        for jobs in ((), ("--jobs", "1"), ("-j", "2"), ("--jobs=3",))}
            default = outcomes[()]
            assert default[0] == 1 and "line 2: Illegal function call" in default[2], (form, default[0], default[2][:200])
            for jobs, outcome in outcomes.items():
                assert outcome == default, (form, jobs, "differs from the default's")


if __name__ == "__main__":
    cases.run()
