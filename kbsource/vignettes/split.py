#!/usr/bin/env python3
"""Places new vignette files into tuning/ (four fifths) or holdout/ (one fifth).

The folder a case goes to depends only on a seeded hash of its file name, so a case keeps its
folder however many cases are added later, and the choice was made before anyone tuned the
knowledge base against it. A file already present in either folder is never moved.

    split.py STAGING_DIR   move every *.txt of STAGING_DIR into its folder
    split.py --check       verify every placed case sits where its hash puts it and reads in
                           the vignette form (one "expect first", quoted words of one to four
                           words, a number on every value line, a specialty and a source)
"""
import hashlib
import os
import re
import shutil
import sys

SEED = "zorad-vignettes-2027-01-02"
HOLDOUT_SHARE = 5  # one in five

HERE = os.path.dirname(os.path.abspath(__file__))
TUNING = os.path.join(HERE, "tuning")
HOLDOUT = os.path.join(HERE, "holdout")

QUOTED = r'"[^"]+"'
CODE = r'(?:[0-9{][0-9.]*|' + QUOTED + r')'
NUMBER = r'-?[0-9]+(?:\.[0-9]+)?'
LINE_FORMS = [re.compile(form) for form in (
    r'# .*',
    r'name \S.*',
    r'age [0-9]{1,3}',
    r'sex [MF]',
    r'complaint \S.*',
    r'specialty [a-z]+',
    r'critical',
    r'(?:yes|no|unknown) (?:words ' + QUOTED + '|' + CODE + ')',
    r'value (?:words ' + QUOTED + '|' + CODE + ') ' + NUMBER + r'(?: \S+)?',
    r'expect (?:first|top [0-9]+) ' + CODE,
    r'also ' + QUOTED,
)]


def folder_for(name):
    digest = hashlib.sha256((SEED + ":" + name).encode("utf-8")).digest()
    return HOLDOUT if int.from_bytes(digest[:8], "little") % HOLDOUT_SHARE == 0 else TUNING


def place(staging):
    os.makedirs(TUNING, exist_ok=True)
    os.makedirs(HOLDOUT, exist_ok=True)
    moved = {TUNING: 0, HOLDOUT: 0}
    for name in sorted(os.listdir(staging)):
        if not name.endswith(".txt"):
            continue
        if os.path.exists(os.path.join(TUNING, name)) or os.path.exists(os.path.join(HOLDOUT, name)):
            print(f"{name}: already placed, left where it is", file=sys.stderr)
            continue
        target = folder_for(name)
        shutil.move(os.path.join(staging, name), os.path.join(target, name))
        moved[target] += 1
    print(f"tuning +{moved[TUNING]}, holdout +{moved[HOLDOUT]}")


def form_faults(text):
    faults = []
    lines = [line.strip() for line in text.splitlines()]
    for number, line in enumerate(lines, 1):
        if line and not any(form.fullmatch(line) for form in LINE_FORMS):
            faults.append(f"line {number}: not a vignette line: {line}")
        for words in re.findall(r'words "([^"]*)"', line):
            if not 1 <= len(words.split()) <= 4:
                faults.append(f"line {number}: one to four words wanted: {words}")
    firsts = sum(line.startswith("expect first ") for line in lines)
    if firsts != 1:
        faults.append(f"{firsts} expect first lines, one wanted")
    for start in ("specialty ", "# source: "):
        if not any(line.startswith(start) for line in lines):
            faults.append(f"no '{start.strip()}' line")
    return faults


def check():
    bad = []
    for folder in (TUNING, HOLDOUT):
        names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        for name in (n for n in names if n.endswith(".txt")):
            where = os.path.join(os.path.basename(folder), name)
            if folder_for(name) != folder:
                bad.append(f"{where}: in the wrong folder for its hash")
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                bad += [f"{where}: {fault}" for fault in form_faults(f.read())]
    for b in bad:
        print(b, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--check":
        sys.exit(check())
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    place(sys.argv[1])
