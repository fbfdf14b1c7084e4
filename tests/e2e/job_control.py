"""Runs a program as a job-control shell runs a job: in a process group of
its own, in the foreground of our terminal. When the job stops, the terminal
is taken back, as for the shell's prompt, and the stop signal's number is
added to the file STOPS; on SIGUSR1 the job is given the terminal again and
continued, as "fg" does. Exits with the program's status (128 + n after
signal n).

    job_control.py STOPS PROGRAM [ARGUMENT...]
"""

import os
import signal
import sys


def main():
    stops, command = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # handing the terminal over from the background
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpgrp())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execvp(command[0], command)
    try:
        os.setpgid(pid, pid)  # whichever of the two comes first
    except OSError:
        pass
    os.tcsetpgrp(0, pid)
    continue_now, asked = os.pipe()
    signal.signal(signal.SIGUSR1, lambda *_: os.write(asked, b"x"))
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
        os.tcsetpgrp(0, os.getpgrp())
        with open(stops, "a") as f:
            f.write(f"{os.WSTOPSIG(status)}\n")
        os.read(continue_now, 1)
        os.tcsetpgrp(0, pid)
        os.killpg(pid, signal.SIGCONT)
    sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))


main()
