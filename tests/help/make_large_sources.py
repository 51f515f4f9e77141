#!/usr/bin/env python3
"""Writes a large set of help sources (many topics, long topics over several topic blocks,
more keywords than one index page holds) for the reader test and the viewer check.

    make_large_sources.py FOLDER
"""
import os
import sys

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name in os.listdir(folder):
    os.unlink(os.path.join(folder, name))
ids = [f"topic_{n:02d}" for n in range(1, 40)]
with open(os.path.join(folder, "00-contents.txt"), "w", encoding="utf-8") as f:
    f.write("# 大きな目次\nK: 目次\n\n## 項目\n\n")
    for n, i in enumerate(ids):
        f.write(f"* [[{i}|項目 {n + 1} へ]]\n")
for n, i in enumerate(ids):
    with open(os.path.join(folder, f"{n + 1:02d}-{i}.txt"), "w", encoding="utf-8") as f:
        f.write(f"# 項目 {n + 1} 表示とソフト\n")
        f.write("K: " + "; ".join(f"索引語{n}-{k} Keyword" for k in range(8)) + "\n")
        f.write("K: 共通の索引語\n\n")
        for p in range(3 + (n % 5) * 6):
            f.write(f"## 見出し {p}\n\n")
            f.write(f"第 {p} 段落です。**太字** を含み、[[{ids[(n + p) % len(ids)]}|別の項目]] と\n")
            f.write(f"[[contents|目次]] へ移れます。" + "本文の続き。" * 20 + "\n\n")
            f.write("    C:\\>CD \\BACKUP\n    C:\\BACKUP>表示.BAT\n\n")
            f.write("* 箇条書きの一つ目\n* 箇条書きの二つ目\n\n")
