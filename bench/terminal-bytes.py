#!/usr/bin/env python3
"""Counts the bytes a program sends to an 80x25 xterm (or one of --size COLUMNSxROWS) for each key typed.

terminal-bytes.py [--term NAME] [--size COLUMNSxROWS] [--quiet SECONDS] [--terminate] KEY... -- COMMAND [ARG...]

The program runs in a pseudo-terminal. Each KEY is typed once the program has fallen quiet (no
output for a while), and the bytes it then sends until it is quiet again are that key's. A KEY is
text with Python escapes (\\r, \\033[6~); a KEY starting with '=' is typed but its bytes are not
printed (the keys that set the scene). Prints one line per counted key: its bytes and the key.
--quiet sets how long the program must stay silent to count as waiting (0.4 s; longer for a
program run under valgrind). --terminate ends the program with SIGTERM rather than SIGKILL and
waits for it, so that a tool it runs under can write its report.
"""
import os
import pty
import select
import signal
import struct
import sys
import termios
import fcntl
import time

QUIET = 0.4      # seconds without output that count as the program waiting for a key
LONGEST = 20.0   # no key takes longer than this to answer


def read_until_quiet(fd, quiet=QUIET):
    received = 0
    start = time.monotonic()
    while time.monotonic() - start < max(LONGEST, quiet * 10):
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        received += len(chunk)
    return received


def main():
    args = sys.argv[1:]
    term = "xterm"
    quiet = QUIET
    terminate = False
    columns, rows = 80, 25
    while args[:1] in (["--term"], ["--size"], ["--quiet"], ["--terminate"]):
        if args[0] == "--term":
            term, args = args[1], args[2:]
        elif args[0] == "--size":
            columns, rows = (int(n) for n in args[1].split("x"))
            args = args[2:]
        elif args[0] == "--quiet":
            quiet, args = float(args[1]), args[2:]
        else:
            terminate, args = True, args[1:]
    if "--" not in args:
        sys.exit(__doc__)
    split = args.index("--")
    keys, command = args[:split], args[split + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM=term, LINES=str(rows), COLUMNS=str(columns))
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    read_until_quiet(fd, quiet)
    for key in keys:
        counted = not key.startswith("=")
        text = (key if counted else key[1:]).encode().decode("unicode_escape").encode("latin-1")
        os.write(fd, text)
        received = read_until_quiet(fd, quiet)
        if counted:
            print(received, repr(text.decode("latin-1")))
    os.kill(pid, signal.SIGTERM if terminate else signal.SIGKILL)
    if terminate:  # the pseudo-terminal is drained while the program ends, so that it never blocks
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            read_until_quiet(fd, 0.1)
    else:
        os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
