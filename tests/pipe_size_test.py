#!/usr/bin/env python3
"""The program's pipes, their sizes read from this end.

    pipe_size_test.py grow|traced PROGRAM INPUT EXPECTED

grow: pipes of the default size at standard input and output have grown
by the time the program answers INPUT, which it does while its input stays
open; pipes already as big as this user can make them keep their size.

traced: under strace, with 64 times INPUT in and 64 times EXPECTED to come
out, then lines longer than a small pipe and longer than the program's
buffers. When every request for a new size fails (EPERM, EBUSY, EINVAL),
a small output pipe keeps its size, only bigger sizes were asked for, and
the program says nothing; a pipe already as big as this user can make one
is not asked to change at all. Either way no write is bigger than the pipe,
also where a long line goes out straight from the input buffer.

Exits with 77 ("skipped: ...") where pipes have no size, in grow mode
where this user may not grow a pipe at all, and in traced mode where
strace is missing or cannot trace here.
"""
import fcntl
import os
import select
import shutil
import subprocess
import sys
import tempfile

GET_SIZE = getattr(fcntl, "F_GETPIPE_SZ", 1032)
SET_SIZE = getattr(fcntl, "F_SETPIPE_SZ", 1031)
ANSWER_SECONDS = 120  # only catches a program that never answers
failures = []


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(77)


def fail(message):
    print(f"FAIL: {message}")
    failures.append(message)


def size(fd):
    return fcntl.fcntl(fd, GET_SIZE)


def biggest_pipe(fd):
    """Makes the pipe as big as this user may, 64 MiB at most."""
    wanted = 64 << 20
    while wanted > size(fd):
        try:
            return fcntl.fcntl(fd, SET_SIZE, wanted)
        except PermissionError:
            wanted //= 2
    return size(fd)


def read_exactly(fd, count):
    data = b""
    while len(data) < count:
        ready, _, _ = select.select([fd], [], [], ANSWER_SECONDS)
        if not ready:
            break
        piece = os.read(fd, count - len(data))
        if not piece:
            break
        data += piece
    return data


def run_streaming(program, text, expected, presize):
    """Runs PROGRAM between two pipes, `presize` applied to each first;
    returns their sizes before and once it has answered `text`."""
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    ends = (in_write, out_read)
    for end in ends:
        presize(end)
    before = [size(end) for end in ends]
    with tempfile.TemporaryFile() as errors:
        child = subprocess.Popen(
            [program], stdin=in_read, stdout=out_write, stderr=errors)
        os.close(in_read)
        os.close(out_write)
        os.write(in_write, text)
        answer = read_exactly(out_read, len(expected))
        after = [size(end) for end in ends]
        os.close(in_write)
        rest = read_exactly(out_read, 1 << 20)
        status = child.wait()
        errors.seek(0)
        said = errors.read()
    os.close(out_read)
    if answer != expected:
        fail(f"the answer while input stayed open was {answer[:200]!r}")
    if rest:
        fail(f"more came out after the input ended: {rest[:200]!r}")
    if status != 0 or said:
        fail(f"the run exited with {status} and said {said[:200]!r}")
    return before, after


def grow(program, text, expected):
    probe_read, probe_write = os.pipe()
    try:
        fcntl.fcntl(probe_write, SET_SIZE, size(probe_write) * 2)
    except PermissionError:
        skip("this user may not grow pipes now (the system's limit or "
             "the user's share of pipe memory)")
    finally:
        os.close(probe_read)
        os.close(probe_write)
    before, after = run_streaming(program, text, expected, lambda fd: None)
    for name, old, new in zip(("input", "output"), before, after):
        if new <= old:
            fail(f"the {name} pipe of {old} bytes was left at {new}")
    before, after = run_streaming(program, text, expected, biggest_pipe)
    for name, old, new in zip(("input", "output"), before, after):
        if new != old:
            fail(f"the {name} pipe of {old} bytes, as big as this user "
                 f"can make one, became {new}")


def traced(program, text, expected):
    strace = shutil.which("strace")
    if strace is None:
        skip("strace not found")
    if subprocess.run([strace, "-o", os.devnull, "true"],
                      capture_output=True).returncode != 0:
        skip("strace cannot trace here")
    small = lambda fd: fcntl.fcntl(fd, SET_SIZE, 16384)
    # Each refusal of a new size, injected into the fcntl calls after the
    # first; standard input is a file, so the first is the one that reads
    # the output pipe's size. None: a pipe that needs nothing, untouched.
    cases = [(small, "EPERM"), (small, "EBUSY"), (small, "EINVAL"),
             (biggest_pipe, None)]
    # After the listing, a line of 40,000 bytes, more than the small pipe
    # holds, and one of 600,000 bytes, more than either buffer, its
    # reference at the end.
    long_lines = b"a" * 40000 + b"\r\n" + b"b" * 600000 + b" imp KERNEL.3"
    text = text * 64 + long_lines + b"\r\n"
    expected = expected * 64 + long_lines + b" (GETVERSION)\r\n"
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "input")
        with open(source, "wb") as f:
            f.write(text)
        log = os.path.join(work, "trace")
        for presize, error in cases:
            out_read, out_write = os.pipe()
            presize(out_read)
            pipe_size = size(out_read)
            inject = [] if error is None else [
                "-e", f"inject=fcntl:error={error}:when=2+"]
            name = error or f"a pipe of {pipe_size} bytes"
            with open(source, "rb") as stdin, \
                    tempfile.TemporaryFile() as errors:
                child = subprocess.Popen(
                    [strace, "-o", log, "-e", "trace=fcntl,write", *inject,
                     program],
                    stdin=stdin, stdout=out_write, stderr=errors)
                os.close(out_write)
                output = read_exactly(out_read, len(expected) + 1)
                status = child.wait()
                errors.seek(0)
                said = errors.read()
            left = size(out_read)
            os.close(out_read)
            with open(log) as f:
                trace = f.read().splitlines()
            asked = [int(line.split(",")[2].split(")")[0]) for line in trace
                     if "F_SETPIPE_SZ" in line]
            writes = [int(line.rsplit("=", 1)[1]) for line in trace
                      if line.startswith("write(1,")]
            if output != expected:
                fail(f"{name}: the output differs")
            if status != 0 or said:
                fail(f"{name}: the run exited with {status} and said "
                     f"{said[:200]!r}")
            if left != pipe_size:
                fail(f"{name}: the pipe of {pipe_size} bytes became {left}")
            if error is not None and not asked:
                fail(f"{name}: no bigger pipe was asked for")
            smaller = [wanted for wanted in asked if wanted <= pipe_size]
            if smaller:
                fail(f"{name}: a pipe of {pipe_size} bytes was asked to "
                     f"hold {smaller[0]}")
            if max(writes, default=0) > pipe_size:
                fail(f"{name}: a write of {max(writes)} bytes into a pipe "
                     f"of {pipe_size}")


def main():
    mode, program, source, answer = sys.argv[1:5]
    if not sys.platform.startswith("linux"):
        skip("pipes have no size on this system")
    with open(source, "rb") as f:
        text = f.read()
    with open(answer, "rb") as f:
        expected = f.read()
    {"grow": grow, "traced": traced}[mode](program, text, expected)
    if failures:
        sys.exit(1)
    print(f"{mode}: every check holds")


main()
