#!/usr/bin/env python3
"""install.sh run from folders whose names a shell, sed or the menu entry's
own quoting could take apart: each run either writes an entry whose Exec
command, read as a launcher reads it, is exactly the program in that
folder, or refuses with a message and leaves nothing behind.

Usage: InstallScriptTest.py INSTALL_SH DESKTOP_ENTRY ICON DESKTOP_FILE_VALIDATE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

INSTALL_SH, DESKTOP_ENTRY, ICON, DESKTOP_FILE_VALIDATE, COMPLETION = sys.argv[1:6]

# The escapes of a desktop entry's string values.
STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
# Characters that an argument of an Exec command holds only when quoted.
RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
# Characters escaped with a backslash inside a quoted argument.
QUOTED_ESCAPES = set('"`$\\')


def unescape_string(value):
    out = []
    i = 0
    while i < len(value):
        if value[i] != "\\":
            out.append(value[i])
            i += 1
            continue
        if i + 1 == len(value) or value[i + 1] not in STRING_ESCAPES:
            raise ValueError(f"unknown escape at {i} in {value!r}")
        out.append(STRING_ESCAPES[value[i + 1]])
        i += 2
    return "".join(out)


def split_command(command):
    """The arguments of an Exec command, its quoting undone, field codes
    left in place."""
    args = []
    i = 0
    while i < len(command):
        if command[i] == " ":
            i += 1
            continue
        arg = []
        if command[i] == '"':
            i += 1
            while True:
                if i == len(command):
                    raise ValueError(f"no closing quote in {command!r}")
                c = command[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 == len(command) or command[i + 1] not in QUOTED_ESCAPES:
                        raise ValueError(f"a backslash escapes nothing at {i} in {command!r}")
                    c = command[i + 1]
                    i += 1
                elif c in QUOTED_ESCAPES:
                    raise ValueError(f"unescaped {c!r} at {i} in {command!r}")
                arg.append(c)
                i += 1
            if i < len(command) and command[i] != " ":
                raise ValueError(f"text after a closing quote at {i} in {command!r}")
        else:
            while i < len(command) and command[i] != " ":
                if command[i] in RESERVED:
                    raise ValueError(f"unquoted {command[i]!r} at {i} in {command!r}")
                arg.append(command[i])
                i += 1
        args.append("".join(arg))
    return args


def expand_field_codes(arg):
    """%% becomes %; any other field code is something a launcher would
    put a file, the icon or the entry's own path in place of."""
    out = []
    i = 0
    while i < len(arg):
        if arg[i] != "%":
            out.append(arg[i])
            i += 1
            continue
        if arg[i + 1 : i + 2] != "%":
            raise ValueError(f"field code {arg[i : i + 2]!r} in {arg!r}")
        out.append("%")
        i += 2
    return "".join(out)


def exec_argv(entry_text):
    """The program and arguments a launcher starts for the entry."""
    lines = [line for line in entry_text.split("\n") if line.startswith("Exec=")]
    if len(lines) != 1:
        raise ValueError(f"{len(lines)} Exec lines")
    return [expand_field_codes(arg) for arg in split_command(unescape_string(lines[0][len("Exec=") :]))]


# Folder names that give a working entry.
ACCEPTED = ["R&D", "100%k", "x%%y", "a|b", "sp ace", "it's", "$HOME", "back`quote", "back\\slash", 'dou"ble', "caf\u00e9"]
# Folder names no entry can hold.
REFUSED = ["new\nline", "ends in a newline\n", "tab\there"]


class InstallScriptTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.realpath(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        self.data = os.path.join(self.work, "data")

    def unpack(self, name):
        """An unpacked archive in a folder called name, and a decoy of the
        same name in a folder that CDPATH names."""
        for base in ("real", "decoy"):
            folder = os.path.join(self.work, base, name)
            os.makedirs(folder)
            shutil.copy(INSTALL_SH, os.path.join(folder, "install.sh"))
            shutil.copy(DESKTOP_ENTRY, os.path.join(folder, "zentrova.desktop"))
            shutil.copy(ICON, os.path.join(folder, "zentrova.png"))
            shutil.copy(COMPLETION, os.path.join(folder, "zentrova.bash-completion"))
        return os.path.join(self.work, "real", name)

    def install(self, name, cdpath=None):
        """Runs install.sh by its path relative to the working folder, as
        "sh name/install.sh" would."""
        env = dict(os.environ, HOME=os.path.join(self.work, "home"), XDG_DATA_HOME=self.data)
        env.pop("CDPATH", None)
        if cdpath is not None:
            env["CDPATH"] = cdpath
        return subprocess.run(["sh", os.path.join(name, "install.sh")], cwd=os.path.join(self.work, "real"), env=env,
                              capture_output=True, text=True)

    def left_behind(self):
        found = []
        for root, _, files in os.walk(self.data):
            found += [os.path.join(root, f) for f in files]
        return sorted(found)

    def test_entry_starts_the_program_in_the_folder(self):
        entry = os.path.join(self.data, "applications", "zentrova.desktop")
        icon = os.path.join(self.data, "icons", "hicolor", "64x64", "apps", "zentrova.png")
        for name in ACCEPTED:
            with self.subTest(name=name):
                folder = self.unpack(name)
                run = self.install(name)
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(entry, encoding="utf-8") as f:
                    text = f.read()
                self.assertEqual(exec_argv(text), [os.path.join(folder, "zentrova")], text)
                validate = subprocess.run([DESKTOP_FILE_VALIDATE, entry], capture_output=True, text=True)
                self.assertEqual((validate.returncode, validate.stdout + validate.stderr), (0, ""), text)
                completions = [os.path.join(self.data, "bash-completion", "completions", program)
                               for program in ("zentrova-inspect", "zentrova-repair")]
                for completion in completions:
                    with open(completion, encoding="utf-8") as f, open(COMPLETION, encoding="utf-8") as source:
                        self.assertEqual(f.read(), source.read())
                leftovers = [f for f in self.left_behind()
                             if f not in [entry, icon] + completions and "mimeinfo.cache" not in f]
                self.assertEqual(leftovers, [])
                shutil.rmtree(self.data)

    def test_cdpath_does_not_lead_to_another_folder(self):
        folder = self.unpack("zentrova-0.1.0-Linux")
        run = self.install("zentrova-0.1.0-Linux", cdpath=os.path.join(self.work, "decoy"))
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.data, "applications", "zentrova.desktop"), encoding="utf-8") as f:
            self.assertEqual(exec_argv(f.read()), [os.path.join(folder, "zentrova")])

    def test_names_no_entry_can_hold_are_refused(self):
        for name in REFUSED:
            with self.subTest(name=name):
                self.unpack(name)
                run = self.install(name)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("newline or another control character", run.stderr)
                self.assertFalse(os.path.exists(self.data), "refused, yet it wrote")

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("mount"), "mounting a small file system needs root")
    def test_a_full_disk_leaves_nothing_half_written(self):
        # Room for the entry and not for the icon after it.
        os.makedirs(self.data)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", self.data]).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        self.addCleanup(subprocess.run, ["umount", self.data])
        self.unpack("full")
        run = self.install("full")
        self.assertNotEqual(run.returncode, 0)
        self.assertEqual(self.left_behind(), [])


class ExecParserTest(unittest.TestCase):
    """The reading of an entry above, on lines whose meaning the rules fix."""

    def test_reads_lines_as_the_rules_do(self):
        cases = [
            ('Exec="/a b/p"', ["/a b/p"]),
            (r'Exec="/a\\\\b/p"', ["/a\\b/p"]),
            (r'Exec="/a\\$b/p" x', ["/a$b/p", "x"]),
            ('Exec="/100%%k/p"', ["/100%k/p"]),
            ("Exec=/usr/bin/p\\s--x", ["/usr/bin/p", "--x"]),
        ]
        for line, argv in cases:
            with self.subTest(line=line):
                self.assertEqual(exec_argv(line), argv)

    def test_refuses_lines_a_launcher_reads_otherwise(self):
        for line in ['Exec="/100%k/p"', "Exec=/R&D/p", 'Exec="/a$b/p"', r'Exec="/a\b/p"', 'Exec="/a', 'Exec="/a"b']:
            with self.subTest(line=line):
                with self.assertRaises(ValueError):
                    exec_argv(line)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
