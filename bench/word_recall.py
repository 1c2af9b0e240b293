#!/usr/bin/env python3
"""Word recall and precision of `pdfprobe text` against the corpus references.

Usage: bench/word_recall.py PDFPROBE [CORPUS_DIR] [--threshold PCT] [--file NAME]
                            [--option N]

For every corpus file whose reference text has words, runs `pdfprobe text`
on each page (the page count comes from `pdfprobe info`), splits the text of
our runs and the reference into words and compares both as multisets over the
whole document. --option N reads the page text of extraction option N
(default 3): options 3 to 6 give text-run lines, whose text fields are taken;
every other option gives text that is taken whole. A word is a maximal run of letters, digits and combining marks;
each CJK character is a word of its own. Both sides are NFKC-normalised first
so that ligatures and full-width forms compare equal: how a tool spells them
is a matter of taste, not of recall. Files under the threshold are flagged.
The corpus folder defaults to $DOCOVIA_CORPUS.
"""
import argparse
import collections
import csv
import os
import re
import subprocess
import sys
import unicodedata

RUN_LINE = re.compile(r'^"(?:[^"\\]|\\.)*",[^,]*(?:,[^,]*){9},"(.*)"$')

CJK_RANGES = (
    (0x2E80, 0x2FDF), (0x3040, 0x30FF), (0x3100, 0x31FF), (0x3400, 0x4DBF),
    (0x4E00, 0x9FFF), (0xA960, 0xA97F), (0xAC00, 0xD7AF), (0xF900, 0xFAFF),
    (0xFF66, 0xFF9F), (0x20000, 0x2FFFF),
)


def is_cjk(ch):
    code = ord(ch)
    return any(lo <= code <= hi for lo, hi in CJK_RANGES)


def is_word_char(ch):
    cat = unicodedata.category(ch)
    return cat[0] == 'L' or cat == 'Nd' or cat[0] == 'M'


def words(text):
    out = []
    current = []
    for ch in unicodedata.normalize('NFKC', text):
        if is_cjk(ch):
            if current:
                out.append(''.join(current))
                current = []
            out.append(ch)
        elif is_word_char(ch):
            current.append(ch)
        elif current:
            out.append(''.join(current))
            current = []
    if current:
        out.append(''.join(current))
    return out


def unescape(field):
    return re.sub(r'\\(.)', r'\1', field)


def run_texts(output):
    texts = []
    # Only line feeds end lines: splitlines() would also cut at the control
    # characters that glyphs without a name map to.
    for line in output.split('\n'):
        match = RUN_LINE.match(line.removesuffix('\r'))
        if match:
            texts.append(unescape(match.group(1)))
    return texts


def probe(cmd, timeout=120):
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired:
        return -1, ''


def password_args(row):
    user = row['user_password']
    if user == '-':
        return []
    if user == '?':
        owner = row['owner_password']
        return [] if owner in ('?', '-') else ['--password', owner]
    return ['--password', user]


def page_count(probe_exe, path, pw):
    code, out = probe([probe_exe, 'info', path] + pw)
    match = re.search(r'^pages: (\d+)$', out, re.M)
    return int(match.group(1)) if code == 0 and match else 0


def our_words(probe_exe, path, pw, pages, option):
    result, failed = [], 0
    for page in range(1, pages + 1):
        code, out = probe([probe_exe, 'text', path, str(page), '--option', str(option)] + pw)
        if code != 0:
            failed += 1
            continue
        for text in run_texts(out) if 3 <= option <= 6 else [out]:
            result.extend(words(text))
    return result, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('pdfprobe')
    parser.add_argument('corpus', nargs='?', default=os.environ.get('DOCOVIA_CORPUS', ''))
    parser.add_argument('--threshold', type=float, default=97.0)
    parser.add_argument('--file', action='append', default=[])
    parser.add_argument('--option', type=int, default=3, choices=range(9))
    args = parser.parse_args()
    if not args.corpus or not os.path.isfile(os.path.join(args.corpus, 'MANIFEST.tsv')):
        print('corpus not found (give it or set DOCOVIA_CORPUS)', file=sys.stderr)
        return 77
    with open(os.path.join(args.corpus, 'MANIFEST.tsv'), encoding='utf-8') as handle:
        rows = list(csv.DictReader(handle, delimiter='\t', quoting=csv.QUOTE_NONE))
    print(f"{'file':44} {'pages':>5} {'ref':>7} {'ours':>7} {'recall':>7} {'prec':>7}")
    total_ref = total_ours = total_common = 0
    flagged = 0
    for row in rows:
        name = row['file']
        if args.file and name not in args.file:
            continue
        ref_path = os.path.join(args.corpus, 'reference', name + '.txt')
        if not os.path.isfile(ref_path):
            continue
        with open(ref_path, encoding='utf-8', errors='replace') as handle:
            ref = collections.Counter(words(handle.read()))
        if not ref:
            continue
        path = os.path.join(args.corpus, name)
        pw = password_args(row)
        pages = page_count(args.pdfprobe, path, pw)
        ours_list, failed = our_words(args.pdfprobe, path, pw, pages, args.option)
        ours = collections.Counter(ours_list)
        common = sum((ref & ours).values())
        n_ref, n_ours = sum(ref.values()), sum(ours.values())
        recall = 100.0 * common / n_ref
        precision = 100.0 * common / n_ours if n_ours else 0.0
        total_ref += n_ref
        total_ours += n_ours
        total_common += common
        flag = ''
        if recall < args.threshold or precision < args.threshold:
            flag = ' <'
            flagged += 1
        if failed:
            flag += f' ({failed} pages failed)'
        print(f'{name:44} {pages:5} {n_ref:7} {n_ours:7} {recall:6.1f}% {precision:6.1f}%{flag}')
    if total_ref:
        print(f"{'all files':44} {'':5} {total_ref:7} {total_ours:7} "
              f'{100.0 * total_common / total_ref:6.1f}% '
              f'{100.0 * total_common / max(total_ours, 1):6.1f}%')
    print(f'{flagged} files under {args.threshold:g} %')
    return 0


if __name__ == '__main__':
    sys.exit(main())
