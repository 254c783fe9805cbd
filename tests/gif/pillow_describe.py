# Prints what Pillow reads from each GIF named on the command line: one
# "== PATH" line, then one line per fact (see tests/gif/PeerDescription.h).
import hashlib
import sys

from PIL import Image


def describe(path):
    lines = []
    try:
        with Image.open(path) as im:
            lines.append("screen %dx%d" % im.size)
            lines.append("loop %r" % (im.info.get("loop"),))
            lines.append("background %r" % (im.info.get("background"),))
            lines.append("comment %r" % (im.info.get("comment"),))
            for i in range(getattr(im, "n_frames", 1)):
                im.seek(i)
                extent = getattr(im, "dispose_extent", None)
                lines.append("frame %d extent %r delay %r disposal %r transparency %r" % (
                    i, extent, im.info.get("duration"), getattr(im, "disposal_method", None),
                    im.info.get("transparency")))
                picture = im.convert("RGBA")
                lines.append("frame %d picture %s" % (i, hashlib.sha1(picture.tobytes()).hexdigest()))
    except Exception as error:  # a file Pillow refuses is described by its refusal
        lines.append("error: %s: %s" % (type(error).__name__, str(error).replace(path, "FILE")))
    return lines


for path in sys.argv[1:]:
    print("== " + path)
    for line in describe(path):
        print(line)
