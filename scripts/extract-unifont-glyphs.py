#!/usr/bin/env python3
"""Refreshes langdata/unifont/{chinese,korean}.hex from the installed GNU Unifont.

Run by hand after the Chinese or Korean texts change; the build itself only
reads the committed .hex files, never the installed font. Takes the characters
that langdata/texts/zh and langdata/texts/ko use, plus those of
langdata/unifont/keep.txt.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LANGDATA = ROOT / "langdata"
UNIFONT_HEX = pathlib.Path("/usr/share/unifont/unifont.hex")
COPYRIGHT = pathlib.Path("/usr/share/doc/unifont/copyright")
TOKEN = re.compile(r"\{[A-Za-z0-9]+\}")
OUTPUTS = {"zh": "chinese.hex", "ko": "korean.hex"}


def used_characters(language):
    chars = set()
    for path in sorted((LANGDATA / "texts" / language).glob("*.txt")):
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip().startswith("#"):
                continue
            chars.update(c for c in TOKEN.sub("", line) if ord(c) >= 0x80)
    for line in (LANGDATA / "unifont" / "keep.txt").read_text(encoding="utf-8").splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == language:
            chars.update(words[1])
    return chars


def unifont_glyphs():
    glyphs = {}
    for line in UNIFONT_HEX.read_text(encoding="ascii").splitlines():
        code, _, bitmap = line.partition(":")
        glyphs[int(code, 16)] = bitmap
    return glyphs


def package_version():
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "unifont"],
                            capture_output=True, text=True, check=False)
    return result.stdout.strip() or "unknown"


def licence_lines():
    """The 'Files: *' stanza of the Debian copyright file, quoted."""
    text = COPYRIGHT.read_text(encoding="utf-8")
    stanza = text.split("Files: *", 1)[1].split("\n\n", 1)[0]
    return ["Files: *"] + stanza.strip("\n").splitlines()


def header(language, count):
    lines = [
        f"GNU Unifont glyphs for the {'Chinese' if language == 'zh' else 'Korean'} glyph set "
        f"({count} characters).",
        f"Extracted by scripts/extract-unifont-glyphs.py from {UNIFONT_HEX}",
        f"of the Debian package unifont {package_version()}.",
        f"Licence, quoted from {COPYRIGHT}:",
    ]
    lines += ["  " + line for line in licence_lines()]
    lines += ["The Unifont glyphs are free software under the GNU General Public License,",
              "version 2 or (at your option) any later version."]
    return ["# " + line if line else "#" for line in lines]


def main():
    glyphs = unifont_glyphs()
    failed = False
    for language, name in OUTPUTS.items():
        chars = sorted(used_characters(language))
        missing = [c for c in chars if ord(c) not in glyphs or len(glyphs[ord(c)]) != 64]
        if missing:
            print(f"{language}: no 16x16 Unifont glyph for {' '.join(missing)}", file=sys.stderr)
            failed = True
            continue
        body = [f"{ord(c):04X}:{glyphs[ord(c)]}" for c in chars]
        out = LANGDATA / "unifont" / name
        out.write_text("\n".join(header(language, len(chars)) + body) + "\n", encoding="ascii")
        print(f"{out.relative_to(ROOT)}: {len(chars)} glyphs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
