#!/usr/bin/env python3
"""How far the text frames of our RTF follow one another as a reader reads
them, measured against `pdftotext` (its default reading order: without
-layout or -raw).

Usage: bench/reading_order.py BIN_DIR [CORPUS_DIR] [--file NAME] [--jobs N]
                              [--pairs] [--format rtf|docx]

BIN_DIR holds docovia-convert; pdftotext is found on the PATH. Every corpus
file of MANIFEST.tsv (encrypted ones with their password) is converted to
RTF, and pdftotext reads the same file.

Definitions:
- A line of our output is one text frame of the RTF (a paragraph group
  holding \\posx and no picture), with the words of its text; frames are
  taken in the order the file holds them, page by page (the pages of the
  RTF are its sections). Frames without words (punctuation only) are left
  out.
- Words are maximal runs of letters, digits and combining marks after NFKC
  normalisation (bench/word_recall.py's `words`: a ligature reads as its
  letters); each CJK character is a word.
- Two lines are adjacent when they are consecutive lines of one page.
- Lines are compared as the string of their words' characters, without
  the blanks between them: a word parted at a line's end by a hyphen
  ("num-" and "ber") reads as the word pdftotext joins ("number").
- An adjacent pair is compared when the strings of both lines occur in the
  string of pdftotext's words of that page (pages are parted by form
  feeds); it is in order when some occurrence of the first line's string
  is followed at once by the second line's. Short lines that occur several
  times count as in order when any occurrence is followed by the other:
  the share is an upper bound for such lines.

With --format docx the lines are those of our DOCX instead: each
paragraph of the main part, parted at its tabs and breaks, in the order the
part holds them, page by page (a page is a section and the sections that
go on after it on its page); text boxes of drawing objects are left out.

The table gives per file the adjacent pairs, those compared, those in
order, and the share in order of those compared; the corpus mean is the
mean of the files' shares (files with compared pairs), the pooled share
their sum. --pairs prints every compared pair that is not in order.
The corpus folder defaults to $DOCOVIA_CORPUS.
"""
import argparse
import concurrent.futures
import csv
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from xml.etree import ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_recall import password_args, words  # noqa: E402

CONTROL = re.compile(rb"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+", re.S)
# Destinations whose text is no text of the page.
SKIPPED = {b'pict', b'*', b'fonttbl', b'colortbl', b'info', b'stylesheet', b'shp', b'do', b'object', b'fldinst'}


def run(cmd, timeout=600):
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired:
        return -1, b''


class Frames:
    """The frames of an RTF, page by page: each a list of its words, None
    for a picture's frame."""

    def __init__(self, data):
        self.pages = [[]]
        self.stack = []
        self.text = []
        self.skip_depth = None
        self.frame_depth = None
        self.frame_is_picture = False
        self.frame_placed = False
        self.skip_chars = 0
        for match in CONTROL.finditer(data):
            self.token(match)
        if not self.pages[-1]:
            self.pages.pop()

    def token(self, m):
        word, number, hex_byte, symbol, brace, plain = m.groups()
        depth = len(self.stack)
        if brace == b'{':
            self.stack.append(True)
            return
        if brace == b'}':
            self.close(depth)
            return
        if word is not None:
            self.control(word, number, depth)
            return
        if self.skip_depth is not None:
            return
        if hex_byte is not None:
            self.char(bytes([int(hex_byte, 16)]).decode('cp1252', 'replace'))
        elif symbol is not None:
            self.char(symbol.decode('latin-1') if symbol in '\\{}'.encode() else '')
        elif plain is not None:
            for ch in plain.decode('latin-1'):
                self.char(ch)

    def char(self, ch):
        if self.skip_chars:
            self.skip_chars -= 1
            return
        if self.frame_depth is not None:
            self.text.append(ch)

    def control(self, word, number, depth):
        if self.skip_depth is not None:
            return
        if word in SKIPPED:
            if word == b'pict' and self.frame_depth is not None:
                self.frame_is_picture = True
            self.skip_depth = depth
            return
        if word == b'pard' and self.frame_depth is None:
            self.frame_depth = depth
            self.frame_is_picture = False
            self.frame_placed = False
            self.text = []
        elif word == b'posx':
            self.frame_placed = True
        elif word == b'u' and number is not None:
            self.char(chr(int(number) % 65536))
            self.skip_chars = 1
        elif word == b'sect':
            self.end_frame()
            self.pages.append([])
        elif word in (b'tab', b'line', b'par') and self.frame_depth is not None:
            self.char(' ')

    def close(self, depth):
        if self.skip_depth is not None and depth <= self.skip_depth:
            self.skip_depth = None
        if self.frame_depth is not None and depth <= self.frame_depth:
            self.end_frame()
        self.stack.pop() if self.stack else None

    def end_frame(self):
        if self.frame_depth is None:
            return
        self.frame_depth = None
        if not self.frame_placed:
            return
        if self.frame_is_picture:
            self.pages[-1].append(None)
            return
        # Surrogate pairs come as two \\u escapes.
        text = ''.join(self.text).encode('utf-16', 'surrogatepass').decode('utf-16', 'replace')
        found = words(text)
        if found:
            self.pages[-1].append(found)


W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'


def docx_pages(path):
    """The lines of a DOCX's main part, page by page, each a list of its
    words."""
    with zipfile.ZipFile(path) as package:
        root = ElementTree.fromstring(package.read('word/document.xml'))
    body = root.find(W + 'body')
    sections = [[]]  # the lines of each section, then where it begins
    starts = []
    for paragraph in body.iter(W + 'p'):
        if any(True for _ in paragraph.iter(W + 'txbxContent')):
            continue
        parts, text = [], []
        for node in paragraph.iter():
            if node.tag == W + 't' and node.text:
                text.append(node.text)
            elif node.tag in (W + 'tab', W + 'br') and text:
                parts.append(''.join(text))
                text = []
        parts.append(''.join(text))
        sections[-1].extend(found for found in map(words, parts) if found)
        properties = paragraph.find(W + 'pPr')
        section = properties.find(W + 'sectPr') if properties is not None else None
        if section is not None:
            starts.append(section.find(W + 'type'))
            sections.append([])
    last = body.find(W + 'sectPr')
    starts.append(last.find(W + 'type') if last is not None else None)
    # A section that goes on on the page before (columns under a head) is
    # part of that page.
    pages = []
    for lines, start in zip(sections, starts):
        if pages and start is not None and start.get(W + 'val') == 'continuous':
            pages[-1].extend(lines)
        else:
            pages.append(lines)
    while pages and not pages[-1]:
        pages.pop()
    return pages


def starts(text, needle):
    """Every index of text where needle starts."""
    found, at = [], text.find(needle)
    while at >= 0:
        found.append(at)
        at = text.find(needle, at + 1)
    return found


def compare_page(frames, reference):
    pairs = compared = in_order = 0
    wrong = []
    lines = [f for f in frames if f is not None]
    for first, second in zip(lines, lines[1:]):
        a, b = ''.join(first), ''.join(second)
        pairs += 1
        at_a = starts(reference, a)
        at_b = set(starts(reference, b))
        if not at_a or not at_b:
            continue
        compared += 1
        if any(i + len(a) in at_b for i in at_a):
            in_order += 1
        else:
            wrong.append((' '.join(first), ' '.join(second)))
    return pairs, compared, in_order, wrong


def pdftotext_pages(path, pw):
    base = ['pdftotext', '-enc', 'UTF-8', '-q']
    tries = [[]] if not pw else [['-upw', pw[1]], ['-opw', pw[1]]]
    for extra in tries:
        code, out = run(base + extra + [path, '-'])
        if code == 0:
            pages = out.decode('utf-8', 'replace').split('\f')
            # The last page ends with a form feed too.
            if len(pages) > 1 and not pages[-1].strip():
                pages.pop()
            return [''.join(words(page)) for page in pages]
    return None


def measure(bins, path, pw, kind):
    with tempfile.TemporaryDirectory() as work:
        code, _ = run([os.path.join(bins, 'docovia-convert'), '--format', kind, '--out', work] + pw + [path])
        made = [name for name in os.listdir(work) if name.endswith('.' + kind)]
        if code != 0 or len(made) != 1:
            return 'not converted'
        if kind == 'docx':
            ours = docx_pages(os.path.join(work, made[0]))
        else:
            with open(os.path.join(work, made[0]), 'rb') as handle:
                ours = Frames(handle.read()).pages
    reference = pdftotext_pages(path, pw)
    if reference is None:
        return 'pdftotext failed'
    # Without one section per page the pages cannot be matched: the whole
    # document is then compared as one page.
    if len(ours) > len(reference):
        ours = [[frame for page in ours for frame in page]]
        reference = [''.join(reference)]
    totals = [0, 0, 0, []]
    for frames, ref in zip(ours, reference):
        for i, value in enumerate(compare_page(frames, ref)):
            totals[i] += value
    return len(reference), totals


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('bins')
    parser.add_argument('corpus', nargs='?', default=os.environ.get('DOCOVIA_CORPUS', ''))
    parser.add_argument('--file', action='append', default=[])
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--pairs', action='store_true')
    parser.add_argument('--format', choices=('rtf', 'docx'), default='rtf')
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    with open(os.path.join(args.corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        rows = [row for row in csv.DictReader(handle, delimiter='\t', quoting=csv.QUOTE_NONE)
                if not args.file or row['file'] in args.file]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(
            lambda row: measure(args.bins, os.path.join(args.corpus, row['file']), password_args(row), args.format), rows))
    print(f"{'file':48} {'pages':>5} {'pairs':>6} {'comp':>6} {'order':>6} {'share':>7}")
    shares, pooled = [], [0, 0]
    for row, result in zip(rows, results):
        name = row['file']
        if isinstance(result, str):
            print(f'{name:48} {result}')
            continue
        pages, (pairs, compared, in_order, wrong) = result
        share = f'{100.0 * in_order / compared:6.1f}%' if compared else '      -'
        print(f'{name:48} {pages:5} {pairs:6} {compared:6} {in_order:6} {share}')
        if compared:
            shares.append(100.0 * in_order / compared)
            pooled[0] += compared
            pooled[1] += in_order
        if args.pairs:
            for a, b in wrong:
                print(f'    {a[:60]!r}\n      -> {b[:60]!r}')
    if shares:
        print(f'corpus mean over {len(shares)} files: {sum(shares) / len(shares):.1f}%; '
              f'pooled: {pooled[1]} of {pooled[0]} pairs, {100.0 * pooled[1] / pooled[0]:.1f}%')
    return 0


if __name__ == '__main__':
    sys.exit(main())
