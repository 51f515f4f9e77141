#!/usr/bin/env python3
"""The help compiler's refusals: each broken source stops it with the file and line, and no
help file is left behind. Also the one accepted case whose result is checked by bytes.

    hlpc_test.py PATH/TO/hlpc.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

HLPC = None

CONTENTS = "# 目次\n\n* [[about|概要]]\n"
ABOUT = "# 概要\n\n本文。\n"
# Kanji in an order that LZ77 cannot shorten much: more than a topic block holds.
LONG_TEXT = "".join(c for c in (chr(0x4E00 + (i * 7919) % 20000) for i in range(20000))
                    if c.encode("cp932", "ignore"))[:3000]


def topic_text(data):
    """The decompressed |TOPIC blocks of a compiled file (LZ77 as the format describes it)."""
    at = data.index(b"|TOPIC\0") + 7
    start = int.from_bytes(data[at:at + 4], "little")
    size = int.from_bytes(data[start + 4:start + 8], "little")
    topic = data[start + 9:start + 9 + size]
    out = bytearray()
    for b in range(0, len(topic), 4096):
        src, i = topic[b + 12:b + 4096], 0
        while i < len(src):
            flags = src[i]
            i += 1
            for bit in range(8):
                if i >= len(src):
                    break
                if flags & (1 << bit):
                    w = int.from_bytes(src[i:i + 2], "little")
                    i += 2
                    for _ in range((w >> 12) + 3):
                        out.append(out[-(w & 0xFFF) - 1])
                else:
                    out.append(src[i])
                    i += 1
    return bytes(out)


def run(files):
    """Writes the topic files into a fresh folder and runs the compiler on it."""
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "help")
        os.mkdir(src)
        for name, text in files.items():
            with open(os.path.join(src, name), "w", encoding="utf-8") as f:
                f.write(text)
        out = os.path.join(d, "out", "Nemuris.hlp")
        p = subprocess.run([sys.executable, HLPC, src, out], capture_output=True, text=True)
        data = None
        if os.path.exists(out):
            with open(out, "rb") as f:
                data = f.read()
        leftovers = os.listdir(os.path.dirname(out)) if os.path.isdir(os.path.dirname(out)) else []
        return p.returncode, p.stderr, data, leftovers


class Refusals(unittest.TestCase):
    CASES = [
        # (what, files, expected words of the message)
        ("a jump to an unknown topic",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\n\n一行目\n[[nowhere|どこか]]\n"},
         ["10-about.txt:4:", "nowhere"]),
        ("a duplicate topic id",
         {"00-contents.txt": CONTENTS, "10-about.txt": ABOUT, "20-about.txt": ABOUT},
         ["20-about.txt:1:", "about"]),
        ("a character without a Shift-JIS code",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\nK: 索引\n\n本文\ncafé の話\n"},
         ["10-about.txt:5:", "U+00E9"]),
        ("a keyword without a Shift-JIS code",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\nK: ok; 😀\n\n本文\n"},
         ["10-about.txt:2:", "U+1F600"]),
        ("a title without a Shift-JIS code",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要 ①② Ⅹ ǅ\n\n本文\n"},
         ["10-about.txt:1:", "U+01C5"]),
        ("no contents topic first",
         {"10-about.txt": ABOUT}, ["10-about.txt", "00-contents.txt"]),
        ("a file without a title line",
         {"00-contents.txt": CONTENTS, "10-about.txt": "概要\n\n本文\n"}, ["10-about.txt:1:"]),
        ("a badly named file",
         {"00-contents.txt": CONTENTS, "10-about.txt": ABOUT, "1-Bad.txt": ABOUT}, ["1-Bad.txt"]),
        ("an unclosed jump",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\n\n一行目\n二行目 [[about|概要\n"},
         ["10-about.txt:4:", "]]"]),
        ("a jump inside bold text",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\n\n**太字\n[[about|概要]]**\n"},
         ["10-about.txt:3:", "bold"]),
        ("bold left open",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\n\n一行目\n**太字のまま\n"},
         ["10-about.txt:4:", "**"]),
        ("a keyword with a half-width katakana character",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\nK: 復元; ﾘｽﾄｱ\n\n本文\n"},
         ["10-about.txt:2:", "half-width"]),
        ("a paragraph longer than a topic block",
         {"00-contents.txt": CONTENTS, "10-about.txt": "# 概要\n\n" + LONG_TEXT + "\n"},
         ["10-about.txt:3:", "too long"]),
    ]

    def test_each_broken_source_is_refused_with_its_place(self):
        for what, files, words in self.CASES:
            with self.subTest(what):
                code, err, data, leftovers = run(files)
                self.assertEqual(1, code, err)
                for w in words:
                    self.assertIn(w, err)
                self.assertIsNone(data, "a help file was written")
                self.assertEqual([], leftovers, "a partial file was left behind")


class Accepted(unittest.TestCase):
    def test_text_reaches_the_file_in_shift_jis_with_jumps_and_keywords(self):
        code, err, data, _ = run({
            "00-contents.txt": "# 目次\nK: 目次\n\n* [[about]]\n* [[about|表示]]\n\n"
                               "**太字が\n続く** と [[about|二行に\nまたがる飛び先]]。\n\n"
                               "1. 一つ目\n2. 二つ目\n続きの行\n\n　字下げした段落\n",
            "10-about.txt": "# 概要\nK: DOS; 復元\n\nK: dos\n\n日本語の\n行は続く\nand English\nwords\n\n"
                            "    C:\\>A:\\RESTORE.BAT\n",
        })
        self.assertEqual(0, code, err)
        self.assertEqual(b"?_\x03\x00", data[:4])
        text = topic_text(data)
        has = lambda s: self.assertTrue(s.encode("cp932") in text, s)
        # [[about]] shows the topic's title: the title is in the topic header, its first
        # paragraph, the title tree and that jump.
        self.assertEqual(3, text.count("概要".encode("cp932")), "header, first paragraph, jump")
        has("表示")
        has("太字が続く")
        has("二行にまたがる飛び先")
        # Numbered items are paragraphs of their own; an ideographic space indent stays.
        has("1.　一つ目\0")
        has("2.　二つ目続きの行\0")
        has("　字下げした段落")
        # The lines of a paragraph are joined: no blank where either side is Japanese.
        has("日本語の行は続くand English words")
        has("C:\\>A:\\RESTORE.BAT")
        # Keywords differing only in case are one index entry; a K: line after a blank line
        # is still a keyword line, not text.
        self.assertFalse(b"K: dos" in text)
        self.assertTrue(b"DOS\0" in data)
        self.assertFalse(b"dos\0" in data)

    def test_keywords_that_differ_only_in_a_second_byte_stay_apart(self):
        # ア is 83 41 and ヂ 83 61: folding the second byte as if it were a letter would make
        # them one entry.
        code, err, data, _ = run({
            "00-contents.txt": "# 目次\nK: ア; ヂ; ＤＯＳ; ｄｏｓ\n\n* [[about]]\n",
            "10-about.txt": ABOUT,
        })
        self.assertEqual(0, code, err)
        for word in ("ア", "ヂ", "ＤＯＳ", "ｄｏｓ"):
            self.assertTrue(word.encode("cp932") + b"\0\x01\x00" in data, word)

    def test_a_byte_order_mark_and_full_width_semicolons_are_understood(self):
        code, err, data, _ = run({
            "00-contents.txt": "\ufeff# 目次\nK: 索引一；索引二\n\n* [[about]]\n",
            "10-about.txt": ABOUT,
        })
        self.assertEqual(0, code, err)
        self.assertTrue("索引一\0".encode("cp932") in data)
        self.assertTrue("索引二\0".encode("cp932") in data)

    def test_the_same_sources_give_the_same_bytes(self):
        files = {"00-contents.txt": CONTENTS, "10-about.txt": ABOUT}
        self.assertEqual(run(files)[2], run(files)[2])


if __name__ == "__main__":
    HLPC = sys.argv.pop(1)
    unittest.main()
