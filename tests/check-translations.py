#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The translations are complete and every text a person meets can have one.

  check-translations.py SOURCEFOLDER LUPDATE LRELEASE

- lupdate over the sources finds the same texts as each shipped .ts holds,
  and none of them is unfinished, obsolete or vanished;
- lrelease builds each .ts with no warning;
- each translation keeps its source's place markers (%1, %n) and access key
  (one & where the source has one, none where it has none);
- no text that reads as words is left outside tr() in the sources, but for
  those translations/untranslated.txt names, each with its reason.
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SOURCE_FOLDERS = ["app", "playback", "playlist", "about", "ui"]
# Calls whose string arguments lupdate takes as texts to translate.
TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TR_N_NOOP", "QT_TRANSLATE_N_NOOP"}
# Calls whose texts are for programs: Qt's class information.
FOR_PROGRAMS = {"Q_CLASSINFO", "indexOfClassInfo"}
# Statements whose texts are for the log, not for a person.
LOGGING = re.compile(r"^q(C?(Debug|Info|Warning|Critical)|Fatal)$")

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


def tokens(code):
    """(kind, text, line) of a C++ source: identifiers, literals, punctuation; no comments."""
    pattern = re.compile(r"""
        (?P<comment>//[^\n]*|/\*.*?\*/)
      | (?P<preprocessor>^[ \t]*\#[^\n]*)
      | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(]*)\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
      | (?P<char>'(?:\\.|[^'\\\n])+')
      | (?P<name>[A-Za-z_]\w*)
      | (?P<space>\s+)
      | (?P<punct>.)""", re.S | re.M | re.X)
    line = 1
    for m in pattern.finditer(code):
        kind = m.lastgroup if m.lastgroup != "delim" else "string"
        if m.group("string"):
            kind = "string"
        if kind not in ("comment", "space", "preprocessor", "char"):
            yield kind, m.group(0), line
        line += m.group(0).count("\n")


def literal_text(token):
    if re.match(r'(?:u8|u|U|L)?R"', token):
        return token[token.index("(") + 1:token.rindex(")")]
    body = token[token.index('"') + 1:-1]
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def reads_as_words(text):
    # Two words side by side, or a word that ends a sentence.
    return bool(re.search(r"[A-Za-z]{2,}[,;:]? +[A-Za-z]{2,}|[A-Za-z]{2,}[.!?:]$", text))


def untranslated_texts(src):
    found = []
    for folder in SOURCE_FOLDERS:
        for path in sorted((src / folder).glob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            toks = list(tokens(path.read_text(encoding="utf-8")))
            depth = 0
            inside = []   # depth at which a translating call or a log statement opened
            logging = False
            i = 0
            while i < len(toks):
                kind, text, line = toks[i]
                if kind == "name" and LOGGING.match(text):
                    logging = True
                elif kind == "punct" and text == ";":
                    logging = False
                elif kind == "name" and text in TRANSLATING | FOR_PROGRAMS and i + 1 < len(toks) and toks[i + 1][1] == "(":
                    inside.append(depth + 1)
                elif kind == "punct" and text in "([{":
                    depth += 1
                elif kind == "punct" and text in ")]}":
                    if inside and inside[-1] == depth:
                        inside.pop()
                    depth -= 1
                elif kind == "string":
                    # Adjacent literals are one text.
                    whole = literal_text(text)
                    while i + 1 < len(toks) and toks[i + 1][0] == "string":
                        i += 1
                        whole += literal_text(toks[i][1])
                    if not inside and not logging and reads_as_words(whole):
                        found.append((f"{folder}/{path.name}", whole, line))
                i += 1
    return found


def exceptions(src):
    """file | text | reason, one a line; # starts a comment."""
    allowed = {}
    listing = src / "translations" / "untranslated.txt"
    for number, row in enumerate(listing.read_text(encoding="utf-8").splitlines(), 1):
        if not row.strip() or row.lstrip().startswith("#"):
            continue
        file, _, rest = row.partition(" | ")
        text, _, reason = rest.rpartition(" | ")
        if not text or not reason.strip():
            fail(f"untranslated.txt:{number}: not 'file | text | reason'")
            continue
        allowed[(file.strip(), text.replace("\\n", "\n"))] = number
    return allowed


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    check_ts(src, sys.argv[2], sys.argv[3])
    allowed = exceptions(src)
    used = set()
    for file, text, line in untranslated_texts(src):
        if (file, text) in allowed:
            used.add((file, text))
        else:
            shown = text.replace("\n", "\\n")
            fail(f"{file}:{line}: \"{shown}\" is shown outside tr()")
    for key in sorted(set(allowed) - used):
        fail(f"untranslated.txt:{allowed[key]}: {key[0]} no longer holds \"{key[1]}\"")
    for text in failures:
        print("FAIL:", text)
    if not failures:
        print("translations complete; no text outside tr() but the listed exceptions")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
