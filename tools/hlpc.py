#!/usr/bin/env python3
"""Nemuris's help compiler: turns help/NN-topicid.txt into a WinHelp file (Nemuris.hlp).

    tools/hlpc.py HELPDIR OUTPUT

The source format, one topic per file (UTF-8), in the order of NN; 00-contents.txt first:
    # Title
    K: keyword; keyword            (optional, directly after the title, may repeat)
    paragraphs separated by blank lines; "## " subheading; "* " bullet item; "1. " numbered item;
    four spaces: a preformatted line (a DOS command), kept as is in a fixed-pitch font;
    inline [[topicid|shown text]] (a jump; [[topicid]] shows the topic's title) and **bold**.

The output is the Windows 3.1/95 help format (|SYSTEM minor 33, LZ77-coded topic blocks of
4 KiB, no phrase compression), text in Shift-JIS with the Japanese character set (128) given
to the viewer, one context id per topic (the file's topicid), the topics as one browse
sequence, the K: keywords as the index (|KWBTREE, in the order the viewer compares keywords of a
Japanese file: see keyword_order and help/README.md) and the titles in |TTLBTREE. The topic data
ends with an empty last link, which viewers do not read. Errors name the file and line and leave
no output behind.
"""
import os
import re
import struct
import sys
import tempfile

HELP_TITLE = "ねむりす ヘルプ"
SHIFTJIS_CHARSET = 128
FACE_PROPORTIONAL = "ＭＳ Ｐゴシック"
FACE_FIXED = "ＭＳ ゴシック"
FACE_FIELD = 20  # bytes per face name in |FONT

# Font descriptors: (attributes, half points, family, face, RGB). Family 3 = swiss, 1 = modern.
FONT_BODY, FONT_BOLD, FONT_HEADING, FONT_TITLE, FONT_PRE = range(5)
FONTS = [
    (0x00, 20, 3, 0, (0, 0, 0)),
    (0x01, 20, 3, 0, (0, 0, 0)),
    (0x01, 22, 3, 0, (0, 0, 128)),
    (0x01, 28, 3, 0, (0, 0, 128)),
    (0x00, 20, 1, 1, (0, 0, 0)),
]

TOPIC_BLOCK = 4096
BLOCK_HEADER = 12
DECOMPRESS_SIZE = 0x4000

FILE_RE = re.compile(r"^(\d\d)-([a-z0-9_]+)\.txt$")
NUMBERED_RE = re.compile(r"^\d+\. ")
JUMP_RE = re.compile(r"\[\[([^\]|]*)(?:\|([^\]]*))?\]\]")


class HelpError(Exception):
    pass


# ---------------------------------------------------------------- source ------------------------

class Paragraph:
    def __init__(self, kind, lines, line_no):
        self.kind = kind  # "text", "heading", "bullet", "numbered", "pre"
        self.lines = lines
        self.line_no = line_no


class Topic:
    def __init__(self, path, topic_id, title, keywords, paragraphs):
        self.path = path
        self.id = topic_id
        self.title = title
        self.keywords = keywords
        self.paragraphs = paragraphs


def join_lines(lines):
    """Joins a paragraph's (text, line number) lines; also returns where each line starts in the
    joined text, to name the line of a fault."""
    out = ""
    starts = []
    for line, no in lines:
        line = line.strip(" \t")  # an ideographic space that indents a paragraph stays
        if not line:
            continue
        if out and ord(out[-1]) <= 0x7F and ord(line[0]) <= 0x7F:
            out += " "  # Japanese text runs on without a blank
        starts.append((len(out), no))
        out += line
    return out, starts


def line_at(starts, offset):
    return [no for at, no in starts if at <= offset][-1]


def read_topic(path):
    name = os.path.basename(path)
    m = FILE_RE.match(name)
    if not m:
        raise HelpError(f"{path}: the file name must be NN-topicid.txt (topicid of a-z, 0-9, _)")
    try:
        with open(path, encoding="utf-8-sig") as f:
            raw = f.read()
    except UnicodeDecodeError as e:
        raise HelpError(f"{path}: not UTF-8 ({e})")
    lines = raw.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or not lines[0].startswith("# ") or not lines[0][2:].strip():
        raise HelpError(f"{path}:1: the first line must be '# ' and the topic title")
    title = lines[0][2:].strip()
    keywords = []
    i = 1
    # K: lines follow the title; blank lines between them are forgiven.
    while i < len(lines) and (lines[i].startswith("K:") or not lines[i].strip()):
        if lines[i].startswith("K:"):
            keywords += [(k.strip(), i + 1) for k in re.split("[;；]", lines[i][2:]) if k.strip()]
        i += 1
    paragraphs = []
    current = None
    for n in range(i, len(lines)):
        line = lines[n].rstrip()
        no = n + 1
        if not line.strip():
            current = None
        elif line.startswith("    "):
            if current is None or current.kind != "pre":
                current = Paragraph("pre", [], no)
                paragraphs.append(current)
            current.lines.append((line[4:], no))
        elif line.startswith("## "):
            paragraphs.append(Paragraph("heading", [(line[3:], no)], no))
            current = None
        elif line.startswith("* "):
            current = Paragraph("bullet", [(line[2:], no)], no)
            paragraphs.append(current)
        elif NUMBERED_RE.match(line):
            current = Paragraph("numbered", [(line, no)], no)
            paragraphs.append(current)
        else:
            if current is None or current.kind in ("pre", "heading"):
                current = Paragraph("text", [], no)
                paragraphs.append(current)
            current.lines.append((line, no))
    return Topic(path, m.group(2), title, keywords, paragraphs), int(m.group(1))


def encode(text, path, line_no):
    try:
        return text.encode("cp932")
    except UnicodeEncodeError as e:
        ch = text[e.start]
        raise HelpError(f"{path}:{line_no}: the character '{ch}' (U+{ord(ch):04X}) has no "
                        f"Shift-JIS (CP932) code")


# ---------------------------------------------------------------- numbers -----------------------

def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def compressed_ushort(v):
    return u8(v * 2) if v < 0x80 else u16(v * 2 + 1)


def compressed_short(v):
    return u8((v + 0x40) * 2) if -0x40 <= v < 0x40 else u16((v + 0x4000) * 2 + 1)


def compressed_long(v):
    return u16((v + 0x4000) * 2) if -0x4000 <= v < 0x4000 else u32((v + 0x4000000) * 2 + 1)


def context_hash(context_id):
    """The viewer's hash of a context id (characters 0-9, a-z, A-Z, '.', '_')."""
    h = 0
    for c in context_id:
        if "a" <= c <= "z":
            x = ord(c) - ord("a") + 17
        elif "A" <= c <= "Z":
            x = ord(c) - ord("A") + 17
        elif "1" <= c <= "9":
            x = ord(c) - ord("0")
        elif c == "0":
            x = 10
        elif c == ".":
            x = 12
        elif c == "_":
            x = 13
        else:
            raise ValueError(c)
        h = (h * 43 + x) & 0xFFFFFFFF
    return h - 0x100000000 if h & 0x80000000 else h


# ---------------------------------------------------------------- topic text --------------------

class Record:
    """One displayable-text TOPICLINK: paragraph formatting, then text strings each followed by a
    formatting command."""

    def __init__(self, para, source_line):
        self.para = para  # paragraph info bytes after the length fields
        self.texts = []
        self.commands = []
        self.pending = b""
        self.source_line = source_line

    def add(self, text):
        self.pending += text

    def command(self, cmd):
        self.texts.append(self.pending)
        self.commands.append(cmd)
        self.pending = b""

    def link_data(self):
        data2 = b"".join(t + b"\0" for t in self.texts)
        data1 = compressed_long(len(data2)) + compressed_ushort(len(data2)) + self.para
        data1 += b"".join(self.commands)
        return 0x20, data1, data2, len(data2)


def paragraph_info(space_below=0, left=0, first=0):
    bits = 0
    values = b""
    if space_below:
        bits |= 0x0004
        values += compressed_short(space_below)
    if left:
        bits |= 0x0010
        values += compressed_short(left)
    if first:
        bits |= 0x0040
        values += compressed_short(first)
    return b"\x00\x80\x00\x00" + u16(bits) + values


def font(n):
    return b"\x80" + u16(n)


def add_inline(rec, text, base_font, topic, line_no, titles, jumps):
    """Appends a paragraph's text with its jumps and bold runs to a record (checked before by
    check_paragraph)."""
    pos = 0
    bold = False
    pieces = []
    for m in JUMP_RE.finditer(text):
        pieces.append(("text", text[pos:m.start()]))
        pieces.append(("jump", m))
        pos = m.end()
    pieces.append(("text", text[pos:]))
    for kind, value in pieces:
        if kind == "jump":
            target = value.group(1).strip()
            if target not in titles:
                raise HelpError(f"{topic.path}:{line_no}: a jump to the unknown topic '{target}'")
            shown = value.group(2) if value.group(2) is not None else titles[target]
            if not shown.strip():
                raise HelpError(f"{topic.path}:{line_no}: the jump to '{target}' shows no text")
            if bold:
                raise HelpError(f"{topic.path}:{line_no}: a jump inside bold text")
            rec.command(b"\xe3" + u32(context_hash(target)))
            rec.add(encode(shown.replace("**", ""), topic.path, line_no))
            rec.command(b"\x89")
            jumps.append((topic.id, target))
            continue
        parts = value.split("**")
        for k, part in enumerate(parts):
            if k:
                bold = not bold
                # A heading is bold throughout already.
                rec.command(font(base_font if base_font == FONT_HEADING else
                                 FONT_BOLD if bold else base_font))
            rec.add(encode(part, topic.path, line_no))
    if bold:
        raise HelpError(f"{topic.path}:{line_no}: '**' is not closed on this line")


def check_paragraph(topic, text, starts, titles):
    """Faults of a joined paragraph, reported at the source line where they are. Jumps and bold
    may run over a line end."""
    for m in JUMP_RE.finditer(text):
        if m.group(1).strip() not in titles:
            raise HelpError(f"{topic.path}:{line_at(starts, m.start())}: a jump to the unknown "
                            f"topic '{m.group(1).strip()}'")
        if "[[" in m.group(0)[2:]:
            raise HelpError(f"{topic.path}:{line_at(starts, m.start())}: '[[' without a closing ']]'")
    rest = JUMP_RE.sub(lambda m: "\0" * len(m.group(0)), text)
    if "[[" in rest:
        raise HelpError(f"{topic.path}:{line_at(starts, rest.index('[['))}: '[[' without a "
                        f"closing ']]'")
    marks = []
    i = rest.find("**")
    while i >= 0:
        marks.append(i)
        i = rest.find("**", i + 2)
    if len(marks) % 2:
        raise HelpError(f"{topic.path}:{line_at(starts, marks[-1])}: '**' is not closed")
    for a, b in zip(marks[0::2], marks[1::2]):
        if "\0" in rest[a:b]:
            raise HelpError(f"{topic.path}:{line_at(starts, a)}: a jump inside bold text")


def topic_records(topic, titles, jumps):
    """The displayable records of one topic: its title, then every paragraph."""
    records = []
    rec = Record(paragraph_info(space_below=12), 1)
    rec.command(font(FONT_TITLE))
    rec.add(encode(topic.title, topic.path, 1))
    rec.command(b"\x82")
    rec.command(b"\xff")
    records.append(rec)
    for p in topic.paragraphs:
        if p.kind == "pre":
            rec = Record(paragraph_info(space_below=8, left=24), p.line_no)
            rec.command(font(FONT_PRE))
            for k, (line, no) in enumerate(p.lines):
                if k:
                    rec.command(b"\x81")
                rec.add(encode(line, topic.path, no))
        else:
            for line, no in p.lines:
                encode(line, topic.path, no)  # a character without a code fails at its own line
            text, starts = join_lines(p.lines)
            check_paragraph(topic, text, starts, titles)
            if p.kind == "heading":
                rec = Record(paragraph_info(space_below=4), p.line_no)
                base = FONT_HEADING
                rec.command(font(base))
            elif p.kind == "numbered":
                rec = Record(paragraph_info(space_below=4, left=24, first=-16), p.line_no)
                base = FONT_BODY
                rec.command(font(base))
                # An ideographic space after the number: viewers that wrap at blanks (Wine's)
                # would leave a number alone on its line before a Japanese sentence.
                number = NUMBERED_RE.match(text).group(0)
                rec.add((number.rstrip() + "\u3000").encode("cp932"))
                text = text[len(number):]
            elif p.kind == "bullet":
                rec = Record(paragraph_info(space_below=4, left=24, first=-12), p.line_no)
                base = FONT_BODY
                rec.command(font(base))
                rec.add("・".encode("cp932"))
            else:
                rec = Record(paragraph_info(space_below=8), p.line_no)
                base = FONT_BODY
                rec.command(font(base))
            add_inline(rec, text, base, topic, p.line_no, titles, jumps)
        rec.command(b"\x82")
        rec.command(b"\xff")
        records.append(rec)
    return records


# ---------------------------------------------------------------- |TOPIC ------------------------

class Link:
    def __init__(self, rtype, data1, data2, length, source):
        self.type = rtype
        self.data1 = data1
        self.data2 = data2
        self.length = length  # characters it adds to a TOPICOFFSET
        self.source = source
        self.block = self.offset = None
        self.next = self.prev = -1

    def size(self):
        return 21 + len(self.data1) + len(self.data2)

    def pos(self):
        return BLOCK_HEADER + self.block * DECOMPRESS_SIZE + self.offset

    def encode(self):
        data_len1 = 21 + len(self.data1)
        return (u32(data_len1 + len(self.data2)) + u32(len(self.data2)) + u32(self.prev)
                + u32(self.next) + u32(data_len1) + u8(self.type) + self.data1 + self.data2)


class Lz77Block:
    """One topic block's data and its LZ77 coding (a flag byte per eight items, low bit first;
    a set bit is a word of a 12-bit distance less one and a 4-bit length less three), built as
    links are appended so that the block's coded size is known at every step."""

    WINDOW = 4096
    LONGEST = 18
    CANDIDATES = 48

    def __init__(self):
        self.data = bytearray()
        self.items = []  # a byte value, or (distance, length)
        self.literals = self.matches = 0
        self.heads = {}
        self.indexed = 0
        self.inserted = []

    def coded_size(self):
        return (len(self.items) + 7) // 8 + self.literals + 2 * self.matches

    def mark(self):
        return (len(self.data), len(self.items), self.literals, self.matches, self.indexed,
                len(self.inserted))

    def rollback(self, m):
        n_data, n_items, self.literals, self.matches, self.indexed, n_inserted = m
        del self.data[n_data:]
        del self.items[n_items:]
        while len(self.inserted) > n_inserted:
            self.heads[self.inserted.pop()].pop()

    def _index_up_to(self, limit):
        while self.indexed < limit and self.indexed + 3 <= len(self.data):
            key = bytes(self.data[self.indexed:self.indexed + 3])
            self.heads.setdefault(key, []).append(self.indexed)
            self.inserted.append(key)
            self.indexed += 1

    def append(self, chunk):
        data = self.data
        i = len(data)
        data += chunk
        end = len(data)
        while i < end:
            self._index_up_to(i)
            best_len, best_dist = 0, 0
            if i + 3 <= end:
                room = min(self.LONGEST, end - i)
                chain = self.heads.get(bytes(data[i:i + 3]), ())
                for k in range(len(chain) - 1, max(-1, len(chain) - 1 - self.CANDIDATES), -1):
                    pos = chain[k]
                    if i - pos > self.WINDOW:
                        break
                    n = 3
                    while n < room and data[pos + n] == data[i + n]:
                        n += 1
                    if n > best_len:
                        best_len, best_dist = n, i - pos
                        if n == room:
                            break
            if best_len >= 3:
                self.items.append((best_dist, best_len))
                self.matches += 1
                i += best_len
            else:
                self.items.append(data[i])
                self.literals += 1
                i += 1

    def coded(self):
        out = bytearray()
        for g in range(0, len(self.items), 8):
            flags = 0
            body = bytearray()
            for bit, item in enumerate(self.items[g:g + 8]):
                if isinstance(item, tuple):
                    dist, length = item
                    flags |= 1 << bit
                    body += u16((dist - 1) | (length - 3) << 12)
                else:
                    body.append(item)
            out.append(flags)
            out += body
        return bytes(out)


def lay_out(links, budgets):
    """Puts each link into the last block if it fits there (its coded size within the block's
    budget, its data within the decompression buffer), else into a new block."""
    blocks = [Lz77Block()]
    for link in links:
        for attempt in range(2):
            block = blocks[-1]
            budget = budgets.get(len(blocks) - 1, TOPIC_BLOCK - BLOCK_HEADER)
            m = block.mark()
            offset = len(block.data)
            block.append(link.encode())
            # The zeros that fill the block after the coded data decode to zeros too: data and
            # fill together stay within the decompression buffer.
            fill = TOPIC_BLOCK - BLOCK_HEADER - block.coded_size()
            if block.coded_size() <= budget and len(block.data) + fill <= DECOMPRESS_SIZE:
                link.block, link.offset = len(blocks) - 1, offset
                break
            block.rollback(m)
            if attempt or not block.data:
                path, line = link.source
                raise HelpError(f"{path}:{line}: this paragraph is too long for one topic block "
                                f"({link.size()} bytes); split it")
            blocks.append(Lz77Block())
    return blocks


def fill_in_links(per_topic, links):
    """Sets the links' pointers and the topic headers from the layout; returns the TOPICOFFSET
    of each topic: its block and the characters of the block's records before it."""
    for a, b in zip(links, links[1:]):
        a.next, b.prev = b.pos(), a.pos()
    offsets = []
    chars, current = 0, -1
    for link in links:
        if link.block != current:
            chars, current = 0, link.block
        if link.type == 0x02:
            offsets.append(link.block * 0x8000 + chars)
        chars += link.length
    for n, (header, body) in enumerate(per_topic):
        back = offsets[n - 1] if n > 0 else -1
        forward = offsets[n + 1] if n + 1 < len(per_topic) else -1
        next_topic = per_topic[n + 1][0].pos() if n + 1 < len(per_topic) else -1
        size = header.size() + sum(l.size() for l in body)
        header.data1 = (u32(size) + u32(back) + u32(forward) + u32(n) + u32(-1)
                        + u32(body[0].pos()) + u32(next_topic))
    return offsets


def build_topic_file(topics, titles, jumps):
    """Lays the topics out in LZ77-coded blocks. Returns |TOPIC and each topic's TOPICOFFSET."""
    per_topic = []
    for t in topics:
        header = Link(0x02, bytes(28), encode(t.title, t.path, 1) + b"\0", 0, (t.path, 1))
        body = []
        for r in topic_records(t, titles, jumps):
            rtype, d1, d2, length = r.link_data()
            body.append(Link(rtype, d1, d2, length, (t.path, r.source_line)))
        per_topic.append((header, body))
    links = [l for header, body in per_topic for l in [header] + body]
    # A viewer walks the links until the one whose NextBlock is -1, and that last link holds no
    # usable data: it is an empty record of its own, so the last paragraph is read like any other.
    end = Record(paragraph_info(), 0)
    end.command(b"\xff")
    links.append(Link(*end.link_data(), (topics[-1].path, 1)))
    # The links point at each other, so a layout is made with the pointers as they last were
    # and checked once they are filled in; a block whose final coding overflows gets a smaller
    # budget and the layout is made again.
    budgets = {}
    while True:
        blocks = lay_out(links, budgets)
        offsets = fill_in_links(per_topic, links)
        coded = []
        for b in range(len(blocks)):
            block = Lz77Block()
            for l in links:
                if l.block == b:
                    block.append(l.encode())
            coded.append(block.coded())
        over = {b: len(c) - (TOPIC_BLOCK - BLOCK_HEADER) for b, c in enumerate(coded)
                if len(c) > TOPIC_BLOCK - BLOCK_HEADER}
        if not over:
            break
        for b, excess in over.items():
            budgets[b] = budgets.get(b, TOPIC_BLOCK - BLOCK_HEADER) - excess - 16
    out = bytearray()
    last_header = -1
    previous_last = -1
    for b, packed in enumerate(coded):
        in_block = [l for l in links if l.block == b]
        out += u32(previous_last) + u32(in_block[0].pos()) + u32(last_header)
        out += packed + bytes(TOPIC_BLOCK - BLOCK_HEADER - len(packed))
        previous_last = in_block[-1].pos()
        for l in in_block:
            if l.type == 0x02:
                last_header = l.pos()
    return bytes(out), offsets


# ---------------------------------------------------------------- B+ trees ----------------------

def btree(entries, structure, page_size=0x0800, flags=0x0002):
    """A B+ tree of (key bytes, leaf entry bytes) sorted by the caller; index entries repeat the
    key of a page's first entry."""
    leaves = []
    current = []
    used = 8
    for key, entry in entries:
        if current and used + len(entry) > page_size:
            leaves.append(current)
            current, used = [], 8
        current.append((key, entry))
        used += len(entry)
    leaves.append(current)
    pages = []
    for n, leaf in enumerate(leaves):
        body = b"".join(e for _, e in leaf)
        prev = n - 1 if n > 0 else -1
        nxt = n + 1 if n + 1 < len(leaves) else -1
        page = u16(page_size - 8 - len(body)) + u16(len(leaf)) + u16(prev) + u16(nxt) + body
        pages.append(page + bytes(page_size - len(page)))
    level = [(n, leaf[0][0] if leaf else b"") for n, leaf in enumerate(leaves)]
    levels = 1
    while len(level) > 1:
        levels += 1
        groups = []
        current, used = [], 6
        for page_no, key in level:
            size = len(key) + 2
            if current and used + size > page_size:
                groups.append(current)
                current, used = [], 6
            current.append((page_no, key))
            used += size
        groups.append(current)
        next_level = []
        for g in groups:
            body = b"".join(key + u16(page_no) for page_no, key in g[1:])
            page = u16(page_size - 6 - len(body)) + u16(len(g) - 1) + u16(g[0][0]) + body
            next_level.append((len(pages), g[0][1]))
            pages.append(page + bytes(page_size - len(page)))
        level = next_level
    root = level[0][0]
    tree_header = (u16(0x293B) + u16(flags) + u16(page_size) + structure.encode().ljust(16, b"\0")
              + u16(0) + u16(0) + u16(root) + u16(0xFFFF) + u16(len(pages)) + u16(levels)
              + u32(len(entries)))
    return tree_header + b"".join(pages), [len(leaf) for leaf in leaves]


# ---------------------------------------------------------------- the file ----------------------

def system_file(contents_offset):
    def record(rtype, data):
        return u16(rtype) + u16(len(data)) + data
    sjis = lambda s: s.encode("cp932") + b"\0"
    out = u16(0x036C) + u16(33) + u16(1) + u32(0) + u16(0x0004)
    out += record(1, sjis(HELP_TITLE))
    out += record(3, u32(contents_offset))
    out += record(4, b"BrowseButtons()\0")
    out += record(11, u16(SHIFTJIS_CHARSET))
    out += record(12, u8(10) + u8(SHIFTJIS_CHARSET) + sjis(FACE_PROPORTIONAL))
    return out


def font_file():
    faces = [FACE_PROPORTIONAL, FACE_FIXED]
    out = u16(len(faces)) + u16(len(FONTS)) + u16(8) + u16(8 + FACE_FIELD * len(faces))
    for f in faces:
        out += f.encode("cp932").ljust(FACE_FIELD, b"\0")
    for attributes, half_points, family, face, (r, g, b) in FONTS:
        out += u8(attributes) + u8(half_points) + u8(family) + u16(face) + bytes([r, g, b]) + bytes(3)
    return out


def keyword_order(data):
    """The key by which the viewer compares keywords of a Japanese (character set 128) file,
    character by character in Shift-JIS: a double-byte character by its whole two-byte code and
    never case-folded (so kana stand in the order of their codes, which is the order of the
    Japanese syllabary), a single-byte letter without case. A shorter keyword comes before a
    longer one it begins, as the terminating NUL does."""
    key = []
    i = 0
    while i < len(data):
        b = data[i]
        if 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC:
            key.append(b << 8 | data[i + 1])
            i += 2
        else:
            key.append(b + 0x20 if 0x41 <= b <= 0x5A else b)
            i += 1
    return tuple(key)


def check_keyword(word, data, path, line_no):
    """Half-width katakana (single bytes 0xA1-0xDF) lie between the lead bytes of double-byte
    characters: a viewer that compares bytes and one that compares characters would file them in
    different places, so a typed look-up could miss. Keywords use the full-width forms."""
    i = 0
    while i < len(data):
        b = data[i]
        if 0xA1 <= b <= 0xDF:
            raise HelpError(f"{path}:{line_no}: the keyword '{word}' holds a half-width katakana "
                            f"character; write it full-width")
        i += 2 if 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC else 1


def keyword_files(topics, offsets):
    # Keywords are one index entry only when the viewer's comparison cannot tell them apart
    # (they differ in the case of single-byte letters); the first spelling is the one shown.
    merged = {}
    for topic, offset in zip(topics, offsets):
        for word, line_no in topic.keywords:
            data = encode(word, topic.path, line_no)
            check_keyword(word, data, topic.path, line_no)
            key = keyword_order(data)
            if key not in merged:
                merged[key] = (data, [])
            if offset not in merged[key][1]:
                merged[key][1].append(offset)
    if not merged:
        return {}
    kwdata = b""
    entries = []
    for key in sorted(merged):
        data, targets = merged[key]
        entries.append((data + b"\0", data + b"\0" + u16(len(targets)) + u32(len(kwdata))))
        kwdata += b"".join(u32(o) for o in targets)
    tree, leaf_counts = btree(entries, "F24")
    # |KWMAP: the number of leaf pages, then for each the number of its first keyword and the page.
    kwmap = u16(len(leaf_counts))
    first = 0
    for page, count in enumerate(leaf_counts):
        kwmap += u32(first) + u16(page)
        first += count
    return {"|KWBTREE": tree, "|KWDATA": kwdata, "|KWMAP": kwmap}


def assemble(files):
    """The help file: header, each internal file behind its FILEHEADER, the directory last."""
    out = bytearray(16)
    where = {}
    for name in sorted(files):
        where[name] = len(out)
        data = files[name]
        out += u32(len(data) + 9) + u32(len(data)) + u8(4) + data
    entries = [(n.encode() + b"\0", n.encode() + b"\0" + u32(where[n])) for n in sorted(files, key=lambda n: n.encode())]
    directory = btree(entries, "z4", page_size=0x0400, flags=0x0402)[0]
    start = len(out)
    out += u32(len(directory) + 9) + u32(len(directory)) + u8(4) + directory
    out[0:16] = u32(0x00035F3F) + u32(start) + u32(-1) + u32(len(out))
    return bytes(out)


def compile_help(help_dir):
    paths = sorted(os.path.join(help_dir, n) for n in os.listdir(help_dir) if n.endswith(".txt"))
    if not paths:
        raise HelpError(f"{help_dir}: no topic files (NN-topicid.txt)")
    topics = []
    seen = {}
    for p in paths:
        topic, number = read_topic(p)
        if topic.id in seen:
            raise HelpError(f"{p}:1: the topic id '{topic.id}' is also the id of {seen[topic.id]}")
        seen[topic.id] = p
        topics.append(topic)
    if topics[0].id != "contents" or not os.path.basename(topics[0].path).startswith("00-"):
        raise HelpError(f"{topics[0].path}: the first topic must be 00-contents.txt")
    hashes = {}
    for t in topics:
        h = context_hash(t.id)
        if h == 0 or h in hashes:
            raise HelpError(f"{t.path}:1: the topic id '{t.id}' cannot be told apart from "
                            f"'{hashes.get(h, '(the contents)')}' by the help viewer; rename it")
        hashes[h] = t.id
    titles = {t.id: t.title for t in topics}
    jumps = []
    topic_data, offsets = build_topic_file(topics, titles, jumps)
    files = {
        "|SYSTEM": system_file(offsets[0]),
        "|FONT": font_file(),
        "|TOPIC": topic_data,
        "|CONTEXT": context_file(topics, offsets),
        "|TTLBTREE": btree([(u32(o), u32(o) + encode(t.title, t.path, 1) + b"\0")
                            for t, o in zip(topics, offsets)], "Lz")[0],
    }
    files.update(keyword_files(topics, offsets))
    return assemble(files), topics


def context_file(topics, offsets):
    entries = sorted((context_hash(t.id), o) for t, o in zip(topics, offsets))
    return btree([(struct.pack("<i", h), struct.pack("<i", h) + u32(o)) for h, o in entries], "L4")[0]


def main(argv):
    if len(argv) != 3:
        print("usage: hlpc.py HELPDIR OUTPUT", file=sys.stderr)
        return 2
    help_dir, output = argv[1], argv[2]
    try:
        data, topics = compile_help(help_dir)
    except HelpError as e:
        print(f"hlpc: {e}", file=sys.stderr)
        return 1
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".hlpc-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(tmp, 0o666 & ~umask)
        os.replace(tmp, output)
    except BaseException:
        os.unlink(tmp)
        raise
    print(f"hlpc: {output}: {len(topics)} topics, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
