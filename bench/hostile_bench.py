#!/usr/bin/env python3
"""Small hostile PDFs against every call of the tools, timed and measured.

    hostile_bench.py make DIR                 writes the attack files to DIR
    hostile_bench.py run --bin BIN [--files DIR] [--peers] [--limit 60] [--memory MB]

`run` builds the attacks in a temporary folder unless --files names one, runs
each call (pdfprobe info, text, images, render; docovia-convert to RTF, ePub and
DOCX) under /usr/bin/time -v with a time limit, and prints the elapsed time
and peak memory of every cell. With --peers it does the same for pdftoppm and
mutool draw on the same files.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def pdf_file(objects, root=1):
    """Objects numbered from 1: each a bytes body (dictionary, or dictionary
    and stream data as a tuple). Returns the whole file with its xref."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number
        if isinstance(body, tuple):
            head, data = body
            out += head.rstrip(b" >") + b" /Length %d >>\nstream\n" % len(data)
            out += data + b"\nendstream"
        else:
            out += body
        out += b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return bytes(out)


HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def page_file(content, resources, extra=(), page_extra=b"", compress=False):
    """A one-page document: catalog 1, pages 2, page 3, content 4, Helvetica 5
    (as /F1 in the page's resources), then the extra objects from 6."""
    data = zlib.compress(content, 9) if compress else content
    head = b"<< /Filter /FlateDecode >>" if compress else b"<< >>"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page_extra +
        b" /Contents 4 0 R /Resources << /Font << /F1 5 0 R " + resources + b" >> >>",
        (head, data),
        HELVETICA,
    ]
    objects.extend(extra)
    return pdf_file(objects)


def around(body):
    """Content with a line of text before and after Body, to show what is kept."""
    return (b"BT /F1 14 Tf 72 720 Td (Kept before) Tj ET\n" + body +
            b"\nBT /F1 14 Tf 72 690 Td (Kept after) Tj ET\n")


def form_fanout(levels=30, fan=4):
    forms = []
    for level in range(levels):
        number = 6 + level
        if level + 1 < levels:
            body = b" ".join([b"/X Do"] * fan) + b" 0 0 1 1 re f"
            res = b"/Resources << /XObject << /X %d 0 R >> >>" % (number + 1)
        else:
            body, res = b"0 0 1 1 re f", b""
        forms.append((b"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] " + res + b" >>", body))
    return page_file(around(b"/X Do"), b">> /XObject << /X 6 0 R >>", forms)


def type3_font(name_res, procedure, resources):
    return (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            b"/CharProcs << /a %s >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
            b"/Widths [1000] /Resources << /Font << " % procedure + resources + b" >> >> >>")


def type3_self():
    proc = b"1000 0 0 0 1000 1000 d1 0 0 500 500 re f BT /T 1000 Tf (aaaa) Tj ET"
    fonts = [type3_font(b"/T", b"7 0 R", b"/T 6 0 R"), (b"<< >>", proc)]
    return page_file(around(b"BT /T 20 Tf 72 600 Td (aaaa) Tj ET"), b"/T 6 0 R >>", fonts)


def type3_mutual():
    proc_a = b"1000 0 0 0 1000 1000 d1 0 0 500 500 re f BT /U 1000 Tf (aaaa) Tj ET"
    proc_b = b"1000 0 0 0 1000 1000 d1 0 0 500 500 re f BT /T 1000 Tf (aaaa) Tj ET"
    fonts = [
        type3_font(b"/T", b"7 0 R", b"/U 8 0 R"),
        (b"<< >>", proc_a),
        type3_font(b"/U", b"9 0 R", b"/T 6 0 R"),
        (b"<< >>", proc_b),
    ]
    return page_file(around(b"BT /T 20 Tf 72 600 Td (aaaa) Tj ET"), b"/T 6 0 R /U 8 0 R >>", fonts)


def million_lines(count=1000000):
    body = b"0.5 w\n" + b"0 0 m 612 792 l S\n" * count
    return page_file(around(body), b">>", compress=True)


def jbig2_segment(number, kind, data, page=1):
    return struct.pack(">IBBBI", number, kind, 0, page, len(data)) + data


def jbig2_zero_width():
    """A 64 x 64 page and an immediate generic region of width 0 and the
    largest height, coded with typical prediction."""
    page = jbig2_segment(0, 48, struct.pack(">IIIIBH", 64, 64, 0, 0, 0, 0))
    info = struct.pack(">IIIIB", 0, 0x7FFFFFFF, 0, 0, 0)
    region = info + bytes([0x08]) + bytes([3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE]) + b"\x00" * 16
    return page + jbig2_segment(1, 38, region)


def jbig2_pages(copies):
    image = (b"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
             b"/BitsPerComponent 1 /Filter /JBIG2Decode >>", jbig2_zero_width())
    names = b" ".join(b"/I%d %d 0 R" % (i, 6 + i) for i in range(copies))
    draws = b" ".join(b"q 100 0 0 100 %d 300 cm /I%d Do Q" % (20 + 55 * i, i) for i in range(copies))
    return page_file(around(draws), b">> /XObject << " + names + b" >>", [image] * copies)


def cropbox_damage(bad):
    """A page whose first entry, its CropBox, has one bad byte inside a number:
    the parse of the page's dictionary ends there."""
    whole = page_file(around(b""), b">>")
    return whole.replace(b"<< /Type /Page /Parent", b"<< /CropBox [0 0 " + bad + b" 792] /Type /Page /Parent")


def deflate_repeated(unit, total):
    """Total bytes of Unit repeated, deflated: a few bytes per kilobyte."""
    packer = zlib.compressobj(9)
    block = unit * ((1 << 20) // len(unit))
    parts, left = [], total
    while left > 0:
        piece = block[:left]
        parts.append(packer.compress(piece))
        left -= len(piece)
    parts.append(packer.flush())
    return b"".join(parts)


# A kilobyte of Flate data inflates to about a megabyte of blanks: a megabyte
# reaches well past any cap on decoded streams.
BOMB_BYTES = 1 << 30


def flate_bomb(total=BOMB_BYTES):
    """A page whose middle content stream inflates to Total blanks (a
    gigabyte), between two streams of text that are kept."""
    before = b"BT /F1 14 Tf 72 720 Td (Kept before) Tj ET\n"
    after = b"BT /F1 14 Tf 72 690 Td (Kept after) Tj ET\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 6 0 R 7 0 R] "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        (b"<< >>", before),
        HELVETICA,
        (b"<< /Filter /FlateDecode >>", deflate_repeated(b" ", total)),
        (b"<< >>", after),
    ]
    return pdf_file(objects)


def flate_bomb_unused():
    """A bomb in a form and an image that the page names but never draws."""
    bomb = deflate_repeated(b" ", BOMB_BYTES)
    forms = [
        (b"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Filter /FlateDecode >>", bomb),
        (b"<< /Type /XObject /Subtype /Image /Width 16384 /Height 16384 /ColorSpace /DeviceGray "
         b"/BitsPerComponent 8 /Filter /FlateDecode >>", bomb),
    ]
    return page_file(around(b""), b">> /XObject << /Unused 6 0 R /UnusedImage 7 0 R >>", forms)


def big_string(size=16 << 20):
    """One string of sixteen megabytes shown on the page."""
    return page_file(around(b"BT /F1 12 Tf 72 600 Td (" + b"A" * size + b") Tj ET"), b">>", compress=True)
def image_page(images, draws):
    """A page drawing image XObjects /I0, /I1... (objects 6 on) with Draws."""
    names = b" ".join(b"/I%d %d 0 R" % (i, 6 + i) for i in range(len(images)))
    return page_file(around(draws), b">> /XObject << " + names + b" >>", images)


def sparse_square(side=16384):
    """An RGB image of Side x Side whose data fills the first sixteenth of
    its rows, drawn over the whole page."""
    rows = side // 16
    row = bytes(range(256)) * (side * 3 // 256)
    data = zlib.compress(row * rows, 9)
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
             b"/BitsPerComponent 8 /Filter /FlateDecode >>" % (side, side), data)
    return image_page([image], b"q 300 0 0 300 150 300 cm /I0 Do Q")


def four_full(side=8000):
    """Four grey images of Side x Side with all their data, in a grid on the page."""
    data = zlib.compress(bytes(range(200)) * (side * side // 200), 9)
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
             b"/BitsPerComponent 8 /Filter /FlateDecode >>" % (side, side), data)
    draws = b" ".join(b"q 250 0 0 250 %d %d cm /I%d Do Q" % (50 + 260 * (i % 2), 120 + 260 * (i // 2), i) for i in range(4))
    return image_page([image] * 4, draws)


def jbig2_huge_page(side=16384):
    """A JBIG2 stream of one page information segment for Side x Side pixels and nothing else."""
    data = jbig2_segment(0, 48, struct.pack(">IIIIBH", side, side, 0, 0, 0, 0))
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
             b"/BitsPerComponent 1 /Filter /JBIG2Decode >>" % (side, side), data)
    return image_page([image], b"q 300 0 0 300 150 300 cm /I0 Do Q")


def ccitt_huge(side=16384):
    """A Group 4 fax stencil of Side x Side whose data is a few bytes."""
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ImageMask true "
             b"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d /Rows %d >> >>"
             % (side, side, side, side), b"\xff" * 16)
    return image_page([image], b"q 300 0 0 300 150 300 cm /I0 Do Q")


def box_page(box):
    """One page of MediaBox Box with the two lines of text of around()."""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [" + box + b"] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        (b"<< >>", around(b"0 0 1 rg 100 100 200 200 re f")),
        HELVETICA,
    ]
    return pdf_file(objects)


def ccitt_page(side=16384, mask=b"/ImageMask true"):
    """A Group 4 fax of Side x Side whose data is 16 bytes cut short, drawn over the whole page."""
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d %s "
             b"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d /Rows %d >> >>"
             % (side, side, mask, side, side), b"\xff" * 16)
    return image_page([image], b"q 612 0 0 792 0 0 cm /I0 Do Q")


def jbig2_generic_page(side=16384):
    """A JBIG2 page of Side x Side with a generic region as large, all white:
    MMR data that is only its end-of-block code."""
    info = struct.pack(">IIIIB", side, side, 0, 0, 0)
    data = (jbig2_segment(0, 48, struct.pack(">IIIIBH", side, side, 0, 0, 0, 0)) +
            jbig2_segment(1, 38, info + b"\x01" + b"\x00\x10\x01"))
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
             b"/BitsPerComponent 1 /Filter /JBIG2Decode >>" % (side, side), data)
    return image_page([image], b"q 300 0 0 300 150 300 cm /I0 Do Q")


def aes_cbc(key, iv, data):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(data) + encryptor.finalize()


# The file key of the AES-256 attacks, whose user password is empty.
AES256_KEY = bytes(range(32))


def aes256_file(objects):
    """Objects (as pdf_file takes them) encrypted with AES-256, revision 5,
    an empty user password. A stream given as (head, data, "sealed") keeps
    its data as it stands."""
    import hashlib
    salts = [bytes([i]) * 8 for i in range(4)]
    u = hashlib.sha256(salts[0]).digest() + salts[0] + salts[1]
    ue = aes_cbc(hashlib.sha256(salts[1]).digest(), b"\0" * 16, AES256_KEY)
    o = hashlib.sha256(salts[2] + u).digest() + salts[2] + salts[3]
    oe = aes_cbc(hashlib.sha256(salts[3] + u).digest(), b"\0" * 16, AES256_KEY)
    sealed = []
    for body in objects:
        if isinstance(body, tuple) and len(body) == 2:
            head, data = body
            pad = 16 - len(data) % 16
            body = (head, b"\x5a" * 16 + aes_cbc(AES256_KEY, b"\x5a" * 16, data + bytes([pad]) * pad))
        sealed.append(body[:2] if isinstance(body, tuple) else body)
    hexed = lambda b: b"<" + b.hex().encode() + b">"
    sealed.append(b"<< /Filter /Standard /V 5 /R 5 /Length 256 /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> "
                  b"/StmF /StdCF /StrF /StdCF /O " + hexed(o) + b" /U " + hexed(u) + b" /OE " + hexed(oe) +
                  b" /UE " + hexed(ue) + b" /P -4 >>")
    trailer = b"/Encrypt %d 0 R /ID [<00112233445566778899aabbccddeeff> <00>] " % len(sealed)
    return pdf_file(sealed).replace(b"/Root 1 0 R >>", b"/Root 1 0 R " + trailer + b">>")


def aes_bad_padding():
    """A page whose encrypted content stream ends without its padding: its
    text is kept."""
    content = around(b"BT /F1 14 Tf 72 600 Td (Unpadded) Tj ET")
    content += b" " * (-len(content) % 16)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        (b"<< >>", b"\x5a" * 16 + aes_cbc(AES256_KEY, b"\x5a" * 16, content), "sealed"),
        HELVETICA,
    ]
    return aes256_file(objects)


def encrypt_entries(dictionary):
    """A one-page file whose trailer names Dictionary as its Encrypt entry."""
    whole = page_file(around(b""), b">>", [dictionary])
    return whole.replace(b"/Root 1 0 R >>", b"/Root 1 0 R /Encrypt 6 0 R /ID [<00112233445566778899aabbccddeeff> <00>] >>")


RC4_ENTRIES = b"/Filter /Standard /V 2 /R 3 /Length 128 /P -4 "
HEX32 = b"<" + b"ab" * 32 + b">"


def offsets_shifted():
    """Bytes added before the page, startxref moved, the table's offsets kept."""
    whole = page_file(around(b"BT /F1 14 Tf 72 600 Td (Shifted) Tj ET"), b">>")
    at = whole.index(b"3 0 obj")
    whole = whole[:at] + b"% 1 0 obj edited\n" + whole[at:]
    number = whole.rindex(b"startxref\n") + 10
    return whole[:number] + b"%d\n%%%%EOF\n" % (int(whole[number:].split()[0]) + 17)


def table_line_doubled():
    """One line of the classic table written twice: the entries after it slide by one."""
    whole = page_file(around(b"BT /F1 14 Tf 72 600 Td (Doubled) Tj ET"), b">>")
    line = whole.index(b"\n", whole.rindex(b"xref\n0 ")) + 1 + 2 * 20
    return whole[:line + 20] + whole[line:]


def encrypted_objstm_repair():
    """An AES-256 file whose catalog and page tree lie in an encrypted object
    stream, its table gone: the repair scan finds them once they decrypt."""
    members = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"]
    pairs, text = b"", b""
    for number, member in enumerate(members, start=1):
        pairs += b"%d %d " % (number, len(text))
        text += member + b"\n"
    objects = [
        b"null",
        b"null",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        (b"<< >>", around(b"BT /F1 14 Tf 72 600 Td (In an object stream) Tj ET")),
        HELVETICA,
        (b"<< /Type /ObjStm /N 2 /First %d >>" % len(pairs), pairs + text),
    ]
    whole = aes256_file(objects)
    # The two placeholders go, and so does the table: only the repair scan can read the file.
    whole = whole.replace(b"1 0 obj\nnull\nendobj\n", b"").replace(b"2 0 obj\nnull\nendobj\n", b"")
    return whole.replace(b"xref\n0 ", b"xrif\n0 ")


def flate_bomb_page():
    """A page whose only content is a square and then a gigabyte of blanks
    in one Flate stream: no text, so the converter draws the page whole."""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        (b"<< /Filter /FlateDecode >>", deflate_repeated(b" ", BOMB_BYTES)),
    ]
    return pdf_file(objects)


def text_clip(count=1 << 20):
    """A string of a million glyphs shown as a clip, then a fill of the page under it."""
    body = b"q BT /F1 1 Tf 7 Tr 0 400 Td (" + b"A" * count + b") Tj ET 0 0 1 rg 0 0 612 792 re f Q"
    return page_file(around(body), b">>", compress=True)


def long_outline(count=200000):
    """An outline of Count sibling bookmarks, each to page 1."""
    first = 7
    items = []
    for i in range(count):
        number = first + i
        links = b" /Prev %d 0 R" % (number - 1) if i else b""
        links += b" /Next %d 0 R" % (number + 1) if i + 1 < count else b""
        items.append(b"<< /Title (Item %d) /Parent 6 0 R /Dest [3 0 R /Fit]%s >>" % (i, links))
    outline = b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (first, first + count - 1, count)
    whole = page_file(around(b""), b">>", [outline] + items)
    return whole.replace(b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>")


def indexed_lookup_bomb():
    """An Indexed colour space of 256 entries whose lookup stream inflates to a
    gigabyte, used by a small image."""
    lookup = (b"<< /Filter /FlateDecode >>", deflate_repeated(b"\x80", BOMB_BYTES))
    image = (b"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace [/Indexed /DeviceRGB 255 7 0 R] "
             b"/BitsPerComponent 8 >>", bytes(range(256)))
    return image_page([image, lookup], b"q 200 0 0 200 100 300 cm /I0 Do Q")


def icc_bomb():
    """An ICC-based colour space whose profile stream inflates to a gigabyte,
    used by an image and by a fill."""
    profile = (b"<< /N 3 /Alternate /DeviceRGB /Filter /FlateDecode >>", deflate_repeated(b"\x00", BOMB_BYTES))
    image = (b"<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace [/ICCBased 7 0 R] "
             b"/BitsPerComponent 8 >>", b"\x40" * (16 * 16 * 3))
    draws = b"q 200 0 0 200 100 300 cm /I0 Do Q /CS0 cs 0.2 0.4 0.6 sc 100 100 50 50 re f"
    whole = image_page([image, profile], draws)
    return whole.replace(b"/Resources << ", b"/Resources << /ColorSpace << /CS0 [/ICCBased 7 0 R] >> ", 1)


def cid_map_bomb():
    """A composite TrueType font whose CIDToGIDMap inflates to a gigabyte."""
    fonts = [
        b"<< /Type /Font /Subtype /Type0 /BaseFont /Bomb /Encoding /Identity-H /DescendantFonts [7 0 R] >>",
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Bomb /CIDSystemInfo << /Registry (Adobe) "
        b"/Ordering (Identity) /Supplement 0 >> /FontDescriptor 9 0 R /CIDToGIDMap 8 0 R /DW 1000 >>",
        (b"<< /Filter /FlateDecode >>", deflate_repeated(b"\x00\x01", BOMB_BYTES)),
        b"<< /Type /FontDescriptor /FontName /Bomb /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
        b"/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
    ]
    return page_file(around(b"BT /C 24 Tf 72 600 Td <00410042> Tj ET"), b"/C 6 0 R >>", fonts)


def many_fonts(count=10000):
    """One page showing a word in each of Count distinct font objects."""
    fonts = [b"<< /Type /Font /Subtype /Type1 /BaseFont /%s >>" % (b"Helvetica", b"Times-Roman", b"Courier")[i % 3]
             for i in range(count)]
    names = b" ".join(b"/G%d %d 0 R" % (i, 6 + i) for i in range(count))
    shows = b"".join(b"BT /G%d 6 Tf %d %d Td (ab) Tj ET\n" % (i, 20 + (i % 50) * 11, 40 + (i // 50) * 3)
                     for i in range(count))
    return page_file(around(shows), names + b" >>", fonts, compress=True)


def one_picture_many_draws(count=100000):
    """One 256 x 256 picture drawn Count times."""
    pixels = bytes((x ^ y) & 0xFF for y in range(256) for x in range(256)) * 3
    image = (b"<< /Type /XObject /Subtype /Image /Width 256 /Height 256 /ColorSpace /DeviceRGB "
             b"/BitsPerComponent 8 /Filter /FlateDecode >>", zlib.compress(pixels, 9))
    draws = b"".join(b"q 5 0 0 5 %d %d cm /I0 Do Q\n" % (20 + (i % 100) * 5, 20 + (i // 100) % 150 * 5)
                     for i in range(count))
    names = b"/I0 6 0 R"
    return page_file(around(draws), b">> /XObject << " + names + b" >>", [image], compress=True)


def deep_page_tree(depth=64):
    """One page under Depth nested Pages nodes."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(depth):
        number = 2 + level
        parent = b" /Parent %d 0 R" % (number - 1) if level else b""
        objects.append(b"<< /Type /Pages /Kids [%d 0 R] /Count 1%s >>" % (number + 1, parent))
    page = 2 + depth
    objects.append(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                   b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (page - 1, page + 1, page + 2))
    objects.append((b"<< >>", b"BT /F1 24 Tf 72 700 Td (Deep page) Tj ET"))
    objects.append(HELVETICA)
    return pdf_file(objects)


ATTACKS = {
    "form_fanout": form_fanout,
    "type3_self": type3_self,
    "type3_mutual": type3_mutual,
    "million_lines": million_lines,
    "jbig2_zero_width": lambda: jbig2_pages(1),
    "jbig2_ten_zero_width": lambda: jbig2_pages(10),
    "cropbox_letter": lambda: cropbox_damage(b"6x12"),
    "cropbox_bracket": lambda: cropbox_damage(b"6]12"),
    "cropbox_paren": lambda: cropbox_damage(b"6(12"),
    "cropbox_percent": lambda: cropbox_damage(b"6%12"),
    "cropbox_angle": lambda: cropbox_damage(b"6<12"),
    "flate_bomb": flate_bomb,
    "flate_bomb_unused": flate_bomb_unused,
    "big_string": big_string,
    "image_sparse_square": sparse_square,
    "image_four_full": four_full,
    "jbig2_huge_page": jbig2_huge_page,
    "ccitt_huge": ccitt_huge,
    "box_tall": lambda: box_page(b"0 0 612 70000000"),
    "box_huge": lambda: box_page(b"0 0 " + b"1" + b"0" * 30 + b" " + b"1" + b"0" * 30),
    "box_wide_flat": lambda: box_page(b"0 0 99999999999 1"),
    "box_int_max": lambda: box_page(b"0 0 2147483647 2147483647"),
    "box_poster_200in": lambda: box_page(b"0 0 14400 14400"),
    # Names: bytes that are not UTF-8, controls for the terminal, the longest a file system takes.
    "name_latin1_caf\udce9": lambda: page_file(around(b""), b">>"),
    "name_control_\n\x1b[0m": lambda: page_file(around(b""), b">>"),
    "n" * 251: lambda: page_file(around(b""), b">>"),
    "ccitt_stencil_page": ccitt_page,
    "ccitt_grey_page": lambda: ccitt_page(mask=b"/ColorSpace /DeviceGray"),
    "jbig2_generic_page": jbig2_generic_page,
    "aes_bad_padding": aes_bad_padding,
    "encrypt_r99": lambda: encrypt_entries(b"<< " + RC4_ENTRIES.replace(b"/R 3", b"/R 99") + b"/O " + HEX32 +
                                           b" /U " + HEX32 + b" >>"),
    "encrypt_short_o": lambda: encrypt_entries(b"<< " + RC4_ENTRIES + b"/O <abcd> /U " + HEX32 + b" >>"),
    "encrypt_r6_short": lambda: encrypt_entries(
        b"<< /Filter /Standard /V 5 /R 6 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF /P -4 /O " +
        HEX32 + b" /U " + HEX32 + b" /OE <abcd> /UE <abcd> >>"),
    "encrypt_no_crypt_filter": lambda: encrypt_entries(
        b"<< /Filter /Standard /V 4 /R 4 /StmF /StdCF /StrF /StdCF /P -4 /O " + HEX32 + b" /U " + HEX32 + b" >>"),
    "xref_offsets_shifted": offsets_shifted,
    "xref_line_doubled": table_line_doubled,
    "objstm_encrypted_repair": encrypted_objstm_repair,
    "flate_bomb_page": flate_bomb_page,
    "text_clip_million": text_clip,
    "outline_200k": long_outline,
    "indexed_lookup_bomb": indexed_lookup_bomb,
    "icc_profile_bomb": icc_bomb,
    "cid_to_gid_map_bomb": cid_map_bomb,
    "fonts_10000": many_fonts,
    "picture_drawn_100000": one_picture_many_draws,
    "page_tree_depth_64": deep_page_tree,
    "page_tree_depth_5000": lambda: deep_page_tree(5000),
}


def make(folder):
    os.makedirs(folder, exist_ok=True)
    for name, build in ATTACKS.items():
        with open(os.path.join(folder, name + ".pdf"), "wb") as f:
            f.write(build())


def timed(command, limit, memory_mb=0):
    """Elapsed seconds, peak megabytes and exit status of Command, or None
    when it could not start; with Memory_mb its address space is held to that."""
    if memory_mb:
        command = ["prlimit", "--as=%d" % (memory_mb << 20)] + command
    with tempfile.NamedTemporaryFile("r", suffix=".time", errors="replace") as report:
        try:
            proc = subprocess.run(["/usr/bin/time", "-v", "-o", report.name, "timeout", "-s", "KILL", str(limit)] +
                                  command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            return None
        text = report.read()
    fields = {}
    for line in text.splitlines():
        key, _, value = line.strip().rpartition(": ")
        fields[key] = value
    clock = fields.get("Elapsed (wall clock) time (h:mm:ss or m:ss)", "0:0")
    seconds = sum(float(part) * 60 ** i for i, part in enumerate(reversed(clock.split(":"))))
    memory = int(fields.get("Maximum resident set size (kbytes)", "0")) / 1024
    code = proc.returncode
    return seconds, memory, code


def calls(bin_dir, path, out_dir):
    probe = os.path.join(bin_dir, "pdfprobe")
    convert = os.path.join(bin_dir, "docovia-convert")
    return {
        "info": [probe, "info", path],
        "text": [probe, "text", path, "all"],
        "images": [probe, "images", path, "all"],
        "render": [probe, "render", path, "1", "--dpi", "72", "--out", os.path.join(out_dir, "page.png")],
        "rtf": [convert, "--format", "rtf", "--out", out_dir, path],
        "epub": [convert, "--format", "epub", "--out", out_dir, path],
        "docx": [convert, "--format", "docx", "--out", out_dir, path],
    }


def peer_calls(path, out_dir):
    return {
        "pdftoppm": ["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", path, os.path.join(out_dir, "p")],
        "mutool": ["mutool", "draw", "-q", "-r", "72", "-o", os.path.join(out_dir, "m%d.png"), path, "1"],
    }


def run(args):
    folder = args.files or tempfile.mkdtemp(prefix="hostile-")
    if not args.files:
        make(folder)
    names = sorted(f for f in os.listdir(folder) if f.endswith(".pdf"))
    rows = []
    for name in names:
        path = os.path.join(folder, name)
        out_dir = tempfile.mkdtemp(prefix="hostile-out-")
        table = peer_calls(path, out_dir) if args.peers else calls(args.bin, path, out_dir)
        cells = []
        for call, command in table.items():
            result = timed(command, args.limit, args.memory)
            if result is None:
                cells.append((call, "n/a"))
                continue
            seconds, memory, code = result
            late = " TIMEOUT" if code in (-9, 137) else (" exit %d" % code if code else "")
            cells.append((call, "%.1fs %dMB%s" % (seconds, memory, late)))
        shutil.rmtree(out_dir, ignore_errors=True)
        rows.append((name, cells))
        print("%-28s " % name + " | ".join("%s %s" % cell for cell in cells), flush=True)
    if not args.files:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    make_parser = sub.add_parser("make")
    make_parser.add_argument("folder")
    run_parser = sub.add_parser("run")
    run_parser.add_argument("--bin", default="build/bin")
    run_parser.add_argument("--files")
    run_parser.add_argument("--peers", action="store_true")
    run_parser.add_argument("--limit", type=int, default=60)
    run_parser.add_argument("--memory", type=int, default=0, help="address-space limit in MB for every call")
    args = parser.parse_args()
    if args.command == "make":
        make(args.folder)
    else:
        run(args)


if __name__ == "__main__":
    sys.exit(main())
