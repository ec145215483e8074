#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The shipped translations are complete.

  check-translations.py SOURCEFOLDER LUPDATE LRELEASE

- lupdate over the sources finds the same texts as each shipped .ts holds,
  and none of them is unfinished, obsolete or vanished;
- lrelease builds each .ts with no warning;
- each translation keeps its source's place markers (%1, %n) and access key
  (one & where the source has one, none where it has none).

That no shown text is left outside tr() is the compiler's part: the program
is built with QT_NO_CAST_FROM_ASCII, so a bare literal where a QString is
wanted does not compile. That no two entries of one menu share an access
key is tst_translations' part, in each language.
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SOURCE_FOLDERS = ["app", "playback", "playlist", "about", "ui"]

failures = []


def fail(text):
    failures.append(text)


def messages(ts_file):
    """(context, source, numerus) -> (translation forms, type) for each message."""
    found = {}
    for context in ET.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.iter("numerusform")] or [translation.text or ""]
            key = (name, message.findtext("source"), message.get("numerus") == "yes")
            found[key] = (forms, translation.get("type"))
    return found


def check_ts(src, lupdate, lrelease):
    shipped = sorted((src / "translations").glob("*.ts"))
    if not shipped:
        fail("no .ts file under translations/")
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp) / "fresh.ts"
        run = subprocess.run([lupdate, "-locations", "none", "-no-obsolete", *SOURCE_FOLDERS, "-ts", str(fresh)],
                             cwd=src, capture_output=True, text=True)
        if run.returncode != 0 or not fresh.exists():
            fail(f"lupdate failed: {run.stdout}{run.stderr}")
            return
        if "warning" in (run.stdout + run.stderr).lower():
            fail(f"lupdate warns: {run.stdout}{run.stderr}")
        wanted = set(messages(fresh))
        for ts in shipped:
            have = messages(ts)
            for key in sorted(wanted - set(have)):
                fail(f"{ts.name}: no entry for {key[0]} \"{key[1]}\" (run the update_translations target)")
            for key in sorted(set(have) - wanted):
                fail(f"{ts.name}: {key[0]} \"{key[1]}\" is no longer in the sources")
            for key, (forms, kind) in sorted(have.items()):
                if kind in ("unfinished", "obsolete", "vanished") or not all(forms):
                    fail(f"{ts.name}: {key[0]} \"{key[1]}\" is {kind or 'empty'}")
                    continue
                check_translation(ts.name, key, forms)
            qm = pathlib.Path(tmp) / (ts.stem + ".qm")
            run = subprocess.run([lrelease, str(ts), "-qm", str(qm)], capture_output=True, text=True)
            said = run.stdout + run.stderr
            if run.returncode != 0 or re.search(r"warning|error|unfinished and [1-9]|Ignored", said, re.I):
                fail(f"lrelease {ts.name}: {said.strip()}")


def check_translation(ts_name, key, forms):
    context, source, numerus = key
    markers = sorted(set(re.findall(r"%(?:\d|n)", source)))
    for form in forms:
        have = sorted(set(re.findall(r"%(?:\d|n)", form)))
        # A plural form may spell out the one and drop %n, never a %1.
        if have != markers and not (numerus and have == [m for m in markers if m != "%n"]):
            fail(f"{ts_name}: {context} \"{source}\" has {have} for {markers}: \"{form}\"")
        keys = len(re.findall(r"&[^&\s]", form))
        if keys != len(re.findall(r"&[^&\s]", source)):
            fail(f"{ts_name}: {context} \"{source}\" -> \"{form}\" has {keys} access keys")


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    check_ts(src, sys.argv[2], sys.argv[3])
    for text in failures:
        print("FAIL:", text)
    if not failures:
        print("translations complete")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
