#!/usr/bin/env python3
"""Checks that the source folders stand on floors that only look down.

    check-floors.py ROOT [--widgets-include DIR] [--headless-binary FILE ...]

- every `#include "folder/..."` of a program folder names its own folder or one on a lower
  floor (the floors are those of docs/architecture.md);
- the folders below the screens (link, model, settings, register, batch) include no Qt Widgets header
  (DIR: Qt's QtWidgets include folder, whose file names are the headers to refuse);
- no screen folder includes a link thread's header or names the program's link pointers:
  screens talk to devices through the link hub;
- each FILE given (a program linking the batch library alone) needs no Qt Widgets library.

Prints each fault and exits 1; prints nothing and exits 0 when all hold.
"""
import os
import re
import subprocess
import sys

FLOORS = {
    "link": 0,
    "model": 1, "settings": 1, "ui": 1,
    "register": 2,
    "batch": 3,
    "journal": 4, "forms": 4,
    "params": 5,
    "panel": 6,
    "sites": 7,
    "connect": 8,
    "app": 9,
}
HEADLESS = {"link", "model", "settings", "register", "batch"}
SCREENS = {"ui", "journal", "forms", "params", "panel", "sites", "connect"}
LINK_THREAD_HEADERS = {"link/BTThread.h", "link/USBThread.h", "link/LinkThread.h"}
LINK_POINTERS = re.compile(r"\b(BTThread|USBThread)\b(?!\.h)")

quoted = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
angled = re.compile(r'^\s*#\s*include\s+<([^>/]+)>', re.M)


def main(argv):
    root = argv[1]
    widgets = set()
    binaries = []
    i = 2
    while i < len(argv):
        if argv[i] == "--widgets-include" and i + 1 < len(argv):
            for d in argv[i + 1].split(";"):
                if d.rstrip("/").endswith("QtWidgets") and os.path.isdir(d):
                    widgets |= set(os.listdir(d))
            i += 2
        elif argv[i] == "--headless-binary" and i + 1 < len(argv):
            binaries.append(argv[i + 1])
            i += 2
        else:
            print("unknown argument: " + argv[i])
            return 2
    faults = []
    for folder, floor in sorted(FLOORS.items()):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            faults.append(f"{folder}/: missing")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = f"{folder}/{name}"
            text = open(os.path.join(path, name), encoding="utf-8", errors="replace").read()
            for inc in quoted.findall(text):
                to = inc.split("/")[0] if "/" in inc else folder
                if to != folder and to in FLOORS and FLOORS[to] >= floor:
                    faults.append(f"{rel}: includes {inc} (floor {FLOORS[to]}, not below {floor})")
                if folder in SCREENS and inc in LINK_THREAD_HEADERS:
                    faults.append(f"{rel}: a screen includes the link thread header {inc}")
            if folder in HEADLESS:
                for inc in angled.findall(text):
                    if inc in widgets:
                        faults.append(f"{rel}: includes the Qt Widgets header <{inc}>")
            if folder in SCREENS:
                code = re.sub(r"//[^\n]*", "", text)
                m = LINK_POINTERS.search(code)
                if m:
                    faults.append(f"{rel}: a screen reaches the link pointer {m.group(1)}")
    for binary in binaries:
        try:
            dyn = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError) as e:
            faults.append(f"{binary}: not read ({e})")
            continue
        if re.search(r"libQt[56]Widgets", dyn):
            faults.append(f"{binary}: needs Qt Widgets")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
