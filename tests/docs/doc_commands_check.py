"""Runs the commands the documents show, copied out of the pages as a
reader copies them: every line of a code block indented by four spaces
that starts with a command this machine can run unattended and quickly
(the built programs, find, xargs, parallel, cmake --install, the
compiler through pkg-config). The pages' placeholders become real paths:
the build folder for build/release, a folder of sound tables for /data,
the consumer project's folder for tests/consumer and a new folder for
build/consumer,
an install prefix for <prefix> and ~/.local. Each command must end with
status 0; each page named must give at least one command.

    doc_commands_check.py SOURCE-DIR BUILD-DIR"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

PAGES = ["README.md", "doc/checker.md", "doc/inspect.md", "doc/packaging.md", "tests/consumer/README.md"]
RUNNABLE = re.compile(
    r"(build/release/(app|inspect|repair)/|build/consumer|find /data|xargs |parallel |cmake --install |cmake -S "
    r"tests/consumer|cmake --build build/consumer|PKG_CONFIG_PATH=|c\+\+ )")


def commands(page_text):
    """The runnable lines of the page's indented code blocks, a trailing
    backslash joining a line to the next, comments after two spaces cut."""
    found = []
    lines = page_text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.startswith("    ") or line.startswith("     "):
            continue
        command = line[4:]
        while command.endswith("\\") and i < len(lines):
            command = command[:-1] + lines[i].strip()
            i += 1
        command = re.sub(r"\s{2,}# .*$", "", command).rstrip()
        if RUNNABLE.match(command):
            found.append(command)
    return found


def table():
    """A sound table of one column and one record, as the class writes one."""
    header = struct.pack("<B3BIHH", 3, 126, 1, 2, 1, 65, 11).ljust(29, b"\0") + b"\x65\0\0"
    column = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([10, 0]) + b"\0" * 14
    return header + column + b"\r" + b" Ann       " + b"\x1a"


def main():
    source, build = sys.argv[1:3]
    work = tempfile.mkdtemp()
    try:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "tables"))
        for path in (os.path.join(data, "t.dbf"), os.path.join(data, "tables", "a.dbf")):
            with open(path, "wb") as f:
                f.write(table())
        prefix = os.path.join(work, "prefix")
        # The program a reader compiles by hand: the README's example.
        readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
        example = readme.split("```cpp\n", 1)[1].split("```", 1)[0]
        with open(os.path.join(work, "main.cpp"), "w", encoding="utf-8") as f:
            f.write(example)
        env = dict(os.environ, PATH=os.pathsep.join(
            [os.path.join(build, "inspect"), os.path.join(build, "repair"), os.path.join(build, "app"),
             os.environ["PATH"]]))
        ran = 0
        for page in PAGES:
            page_commands = commands(open(os.path.join(source, page), encoding="utf-8").read())
            if not page_commands:
                sys.exit(f"{page}: no command found to run")
            for command in page_commands:
                real = re.sub(r"\bbuild/release\b", build, command)
                real = (real.replace("build/consumer", os.path.join(work, "consumer"))
                        .replace("tests/consumer", os.path.join(source, "tests", "consumer"))
                        .replace("/data", data)
                        .replace("<prefix>", prefix)
                        .replace("~/.local", prefix)
                        .replace("/tmp/kvdbf", prefix))
                run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", real], cwd=work, env=env,
                                     capture_output=True, text=True)
                if run.returncode != 0:
                    sys.exit(f"{page}: `{command}` ended with status {run.returncode}:\n{run.stdout}{run.stderr}")
                print(f"{page}: {command}")
                ran += 1
        print(f"{ran} commands of {len(PAGES)} pages ran as written")
    finally:
        shutil.rmtree(work)


main()
