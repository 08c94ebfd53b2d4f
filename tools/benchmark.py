#!/usr/bin/env python3
"""Benchmark: builds synthetic file areas and prints what tenvo costs on them.

For N files (default 1,000, 10,000 and 100,000) with a fixed mix of 40 % ZIP archives with
FILE_ID.DIZ, 10 % ZIP archives without, 30 % images of the five kinds and 20 % other files,
it reports medians of several runs:

  * per-file time over the files that are not archives, and its ratio to `cat` reading each
    of them once and to `file -b` (libmagic) over the same files;
  * tenvo's time for the archives divided by the time of a plain shell loop that runs the
    very same extraction lines through /bin/sh -c;
  * peak resident memory of tenvo over the whole area at each N.

Needs python3, GNU time and file(1): apt-get install time file.

It prints figures only; nothing here is a test. Usage:

    tools/benchmark.py [--build build] [--sizes 1000,10000,100000] [--runs 5]
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib


def gif(i):
    header = b"GIF89a" + struct.pack("<HHBBB", 64 + i % 100, 48, 0xF7, 0, 0)
    return header + bytes(3 * 256) + b"\x3b"


def jpeg(i):
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof0 = b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, 480, 640 + i % 100, 3) + bytes(9)
    return b"\xff\xd8" + app0 + sof0 + b"\xff\xd9"


def bmp(i):
    return (b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, 800 + i % 100, 600, 1, 24, 0, 0, 0, 0, 0, 0))


def png(i):
    ihdr = struct.pack(">IIBBBBB", 1024 + i % 100, 768, 8, 2, 0, 0, 0)
    chunk = struct.pack(">I", 13) + b"IHDR" + ihdr
    return (b"\x89PNG\r\n\x1a\n" + chunk + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr)))


def pcx(i):
    header = struct.pack("<BBBBHHHH", 10, 5, 1, 8, 0, 0, 639 + i % 100, 479)
    return header + bytes(53) + b"\x01" + bytes(62)


IMAGES = [("gif", gif), ("jpg", jpeg), ("bmp", bmp), ("png", png), ("pcx", pcx)]


def make_area(root, n):
    """Makes area/ with the mix, and plain/ and archives/ holding hard links to its parts."""
    area = os.path.join(root, "area")
    plain = os.path.join(root, "plain")
    archives = os.path.join(root, "archives")
    for d in (area, plain, archives):
        os.makedirs(d)
    for i in range(n):
        slot = i % 10
        if slot < 4:
            name = f"a{i}.zip"
            with zipfile.ZipFile(os.path.join(area, name), "w") as z:
                z.writestr("FILE_ID.DIZ", f"Archive {i}\r\nA synthetic description.\r\n")
                z.writestr("README.TXT", "text\r\n" * 20)
            kind = archives
        elif slot < 5:
            name = f"b{i}.zip"
            with zipfile.ZipFile(os.path.join(area, name), "w") as z:
                z.writestr("README.TXT", "text\r\n" * 20)
            kind = archives
        elif slot < 8:
            ext, make = IMAGES[i % len(IMAGES)]
            name = f"i{i}.{ext}"
            with open(os.path.join(area, name), "wb") as f:
                f.write(make(i))
            kind = plain
        else:
            name = f"o{i}.txt"
            with open(os.path.join(area, name), "wb") as f:
                f.write(b"Just a text file.\r\n" * (1 + i % 7))
            kind = plain
        os.link(os.path.join(area, name), os.path.join(kind, name))
    return area, plain, archives


def timed(argv, cwd, stdout=subprocess.DEVNULL):
    """Runs a command; returns (seconds, peak resident KiB) of that child alone."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, usage.ru_maxrss


def peak_kib(argv, cwd):
    """Peak resident memory of one run, in KiB, as GNU time reports it. A child forked from
    this Python process would inherit Python's own high-water mark, so the run is started by
    /usr/bin/time, whose own mark is small."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return int(out.read().split()[-1])


def median_of(runs, fn):
    results = [fn() for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def tenvo_run(tenvo, directory, scratch):
    listing = os.path.join(scratch, "files.bbs")

    def run():
        if os.path.exists(listing):
            os.unlink(listing)
        return timed([tenvo, directory, listing], scratch)

    return run


def extraction_lines(config, archives):
    """The lines tenvo runs for the archives: the ZIP command, the quoted path, the member."""
    command = None
    with open(config, "rb") as f:
        for raw in f.read().split(b"\r"):
            line = raw.lstrip(b"\n").decode("latin-1")
            key, sep, value = line.partition("=")
            if sep and key.strip().lower() == "unzip":
                command = value.strip()
    if not command:
        sys.exit("the shipped configuration has no unZIP line")
    lines = []
    for name in sorted(os.listdir(archives)):
        path = os.path.join(archives, name)
        quoted = "'" + path.replace("'", "'\\''") + "'"
        lines.append(f"{command} {quoted} FILE_ID.DIZ")
        if name.startswith("b"):
            lines.append(f"{command} {quoted} DESC.SDI")
    return lines


def shell_loop(lines, scratch):
    script = os.path.join(scratch, "loop.sh")
    with open(script, "w") as f:
        for line in lines:
            f.write("/bin/sh -c " + "'" + line.replace("'", "'\\''") + "'" + " >/dev/null\n")
            f.write("rm -f FILE_ID.DIZ DESC.SDI\n")

    def run():
        return timed(["/bin/sh", script], scratch)

    return run


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    tenvo = os.path.abspath(os.path.join(args.build, "tenvo"))
    config = tenvo + ".cfg"
    if not os.path.exists(tenvo) or not os.path.exists(config):
        sys.exit(f"build tenvo first: {tenvo} (with {config} beside it)")
    have_file = shutil.which("file") is not None

    print(f"tenvo: {tenvo}; medians of {args.runs} runs")
    for n in (int(s) for s in args.sizes.split(",")):
        with tempfile.TemporaryDirectory(prefix="tenvo-bench-") as root:
            area, plain, archives = make_area(root, n)
            scratch = os.path.join(root, "scratch")
            os.makedirs(scratch)
            plain_count = len(os.listdir(plain))
            archive_count = len(os.listdir(archives))

            # One run over the whole area, for its peak memory and its time.
            listing = os.path.join(scratch, "files.bbs")
            started = time.perf_counter()
            peak = peak_kib([tenvo, area, listing], scratch)
            whole = time.perf_counter() - started
            os.unlink(listing)
            t_plain, _ = median_of(args.runs, tenvo_run(tenvo, plain, scratch))
            cat_cmd = ["sh", "-c", "find . -type f -print0 | xargs -0 -n 200000 cat"]
            t_cat, _ = median_of(args.runs, lambda: timed(cat_cmd, plain))
            t_arch, _ = median_of(max(1, args.runs // 2), tenvo_run(tenvo, archives, scratch))
            lines = extraction_lines(config, archives)
            t_loop, _ = median_of(max(1, args.runs // 2), shell_loop(lines, scratch))

            print(f"\nN = {n}: {plain_count} files that are not archives, "
                  f"{archive_count} archives")
            memory = "not measured (apt-get install time)" if peak is None else \
                f"peak memory {peak / 1024:.1f} MiB"
            print(f"  whole area:            {whole:8.3f} s, {memory}")
            print(f"  not archives:          {t_plain / plain_count * 1e6:8.1f} us a file "
                  f"({plain_count / t_plain:,.0f} files/s)")
            print(f"  cat over the same:     {t_cat / plain_count * 1e6:8.1f} us a file; "
                  f"tenvo / cat = {t_plain / t_cat:.2f}")
            if have_file:
                file_cmd = ["sh", "-c", "find . -type f -print0 | xargs -0 file -b >/dev/null"]
                t_file, _ = median_of(max(1, args.runs // 2), lambda: timed(file_cmd, plain))
                print(f"  file -b over the same: {t_file / plain_count * 1e6:8.1f} us a file; "
                      f"file -b / tenvo = {t_file / t_plain:.1f}")
            else:
                print("  file -b:               not installed (apt-get install file)")
            print(f"  archives:              {t_arch:8.3f} s; shell loop {t_loop:.3f} s; "
                  f"tenvo / loop = {t_arch / t_loop:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
