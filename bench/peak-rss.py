#!/usr/bin/env python3
"""Peak resident memory of plumavex-gif on the files that claim huge pictures.

Runs `info` and `frames` on each file of tests/gif/fixtures/huge (a
23000 x 23000 frame, a 40000 x 40000 logical screen, twenty 16000 x 16000
frames on an 8 x 12 screen) and, for scale, on a real corpus animation, and
prints each run's exit status and peak RSS as the kernel counts it (GNU
time's %M). Exits 1 when a run on a huge file passes the limit.

    python3 bench/peak-rss.py [build/release/tools/plumavex-gif/plumavex-gif] [--limit-mb 64]
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def peak_rss_kb(argv):
    """Exit status and peak RSS in KiB of one run, its output discarded.
    GNU time starts the program: a child forked from this interpreter would
    count the interpreter's pages as its own."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as null:
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv, stdout=null, stderr=null)
        return status, int(report.read().split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool", nargs="?", default=os.path.join(ROOT, "build/release/tools/plumavex-gif/plumavex-gif"))
    parser.add_argument("--limit-mb", type=float, default=64)
    args = parser.parse_args()

    huge = os.path.join(ROOT, "tests/gif/fixtures/huge")
    files = [os.path.join(huge, name) for name in sorted(os.listdir(huge)) if name.endswith(".gif")]
    scale = os.path.join(ROOT, "tests/corpus/real/gifplayer-muybridge.gif")
    over = False
    print(f"{'file':34} {'command':8} {'status':>6} {'peak RSS':>12}")
    for path in files + [scale]:
        for command in ("info", "frames"):
            with tempfile.TemporaryDirectory() as out:
                argv = [args.tool, command, path] + ([out] if command == "frames" else [])
                status, kb = peak_rss_kb(argv)
            mb = kb / 1024
            print(f"{os.path.basename(path):34} {command:8} {status:6} {mb:9.1f} MB")
            if path != scale and mb >= args.limit_mb:
                over = True
    if over:
        print(f"a run on a huge file passed {args.limit_mb} MB", file=sys.stderr)
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
