"""Runs a program with its standard input on a terminal of its own, fed
with what is typed on ours, and closes that terminal on SIGUSR1: the
keyboard goes away without a hang-up signal, as when the program's input
ends. Exits with the program's status (128 + n after signal n).

    own_keyboard.py PROGRAM [ARGUMENT...]
"""

import os
import select
import signal
import sys
import termios
import tty


def main():
    keyboard, program_input = os.openpty()
    tty.setraw(program_input)  # the program sets the modes of its output only
    ours = termios.tcgetattr(0)
    tty.setraw(0)
    pid = os.fork()
    if pid == 0:
        os.dup2(program_input, 0)
        os.close(program_input)
        os.close(keyboard)
        os.execvp(sys.argv[1], sys.argv[1:])
    os.close(program_input)
    closing, close_now = os.pipe()
    signal.signal(signal.SIGUSR1, lambda *_: os.write(close_now, b"x"))
    try:
        ended, status = 0, 0
        while not ended:
            try:
                ready, _, _ = select.select([0, closing], [], [], 0.05)
            except InterruptedError:
                ready = []
            if closing in ready and keyboard is not None:
                os.close(keyboard)
                keyboard = None
            if 0 in ready:
                typed = os.read(0, 4096)
                if keyboard is not None:
                    os.write(keyboard, typed)
            ended, status = os.waitpid(pid, os.WNOHANG)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, ours)
    sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))


main()
