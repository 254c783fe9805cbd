#!/usr/bin/env python3
"""Cuts seeds for the fuzz targets out of files in the repository.

- LzwCodes: the code stream of the first and last frame of every GIF in
  tests/corpus and tests/gif/fixtures that fits the target's frame header
  (width below 512, height below 256), behind that header.
- ProfileFile: settings files of the shapes the saver meets (its own
  plumavex.INI, line ends, quotes, comments, repeated sections), behind the
  lengths that pick a section, key and value out of the input.

GifStream needs nothing cut: scripts/fuzz-smoke.sh hands it tests/corpus and
tests/gif/fixtures as they are. Run from anywhere:

    python3 fuzz/make-seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, "fuzz", "corpus")
GIF_FOLDERS = [os.path.join(ROOT, "tests", "corpus"), os.path.join(ROOT, "tests", "gif", "fixtures")]
LARGEST_STREAM = 16384


def sub_blocks(data, at):
    """The end of the sub-blocks starting at `at` (after the terminator)."""
    while at < len(data):
        length = data[at]
        at += 1 + length
        if length == 0:
            return at
    raise ValueError("sub-blocks run past the end")


def frames(data):
    """(width, height, interlaced, table bits, code stream) of each frame."""
    if len(data) < 13 or not data.startswith(b"GIF"):
        return
    flags = data[10]
    global_bits = (flags & 7) + 1 if flags & 0x80 else 0
    at = 13 + (3 * (1 << global_bits) if global_bits else 0)
    while at < len(data):
        block = data[at]
        if block == 0x3B:
            return
        if block == 0x21:
            at = sub_blocks(data, at + 2)
        elif block == 0x2C:
            if at + 10 > len(data):
                return
            width, height, image_flags = struct.unpack_from("<HHB", data, at + 5)
            at += 10
            bits = global_bits
            if image_flags & 0x80:
                bits = (image_flags & 7) + 1
                at += 3 * (1 << bits)
            start = at
            at = sub_blocks(data, at + 1)
            yield width, height, bool(image_flags & 0x40), bits or 8, data[start:at]
        else:
            return


def lzw_seed(width, height, interlaced, bits, stream):
    """The target's five header bytes: flags (interlaced, progress, DIB bit
    count), colour depth - 1, width low and high byte, height."""
    bit_count = 0 if bits == 1 else 1 if bits <= 4 else 2
    flags = (1 if interlaced else 0) | 2 | bit_count << 2
    return bytes([flags, bits - 1, width & 0xFF, width >> 8, height]) + stream


def cut_lzw_seeds():
    folder = os.path.join(SEEDS, "LzwCodes")
    for gif_folder in GIF_FOLDERS:
        for directory, _, names in sorted(os.walk(gif_folder)):
            for name in sorted(names):
                if not name.endswith(".gif"):
                    continue
                with open(os.path.join(directory, name), "rb") as source:
                    data = source.read()
                try:
                    found = list(frames(data))
                except ValueError:
                    continue
                stem = name[:-4]
                for label, frame in (("first", found[:1]), ("last", found[1:][-1:])):
                    for width, height, interlaced, bits, stream in frame:
                        if width >= 512 or height >= 256 or len(stream) > LARGEST_STREAM:
                            continue
                        seed = lzw_seed(width, height, interlaced, bits, stream)
                        with open(os.path.join(folder, "cut-%s-%s" % (stem, label)), "wb") as out:
                            out.write(seed)


def profile_seed(section, key, value, other_section, other_key, text):
    parts = [section, key, value, other_section, other_key]
    return bytes(len(p) for p in parts) + b"".join(parts) + text


PROFILES = {
    "plumavex-ini": profile_seed(b"Config", b"Gif", b"/home/me/a.gif", b"Config", b"Other",
                                 b"[Config]\nGif=/usr/share/plumavex/old.gif\n"),
    "no-final-newline": profile_seed(b"Config", b"Gif", b"b.gif", b"Other", b"Key",
                                     b"[Other]\nKey=1\n[Config]\nGif=a.gif"),
    "comments-and-blanks": profile_seed(b"Config", b"Gif", b"x", b"Config", b"Delay",
                                        b"; written by hand\n\n[Config]\n; the picture\nGif = spaced.gif \nDelay=5\n"),
    "repeated-section": profile_seed(b"Config", b"Gif", b"new", b"Config", b"Gif2",
                                     b"[Config]\nGif=first\n[Config]\nGif=second\nGif2=x\n"),
    "case-and-quotes": profile_seed(b"CONFIG", b"gif", b"\"q\"", b"config", b"GIF",
                                    b"[config]\nGIF=\"quoted value\"\n"),
    "byte-order-mark": profile_seed(b"Config", b"Gif", b"c.gif", b"Config", b"Gif",
                                    b"\xef\xbb\xbf[Config]\r\nGif=c.gif\r\n"),
}


def write_profile_seeds():
    folder = os.path.join(SEEDS, "ProfileFile")
    for name, seed in PROFILES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)


def main():
    cut_lzw_seeds()
    write_profile_seeds()


if __name__ == "__main__":
    main()
