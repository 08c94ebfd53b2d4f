#!/usr/bin/env python3
"""The shipped extractor lines against unar's bytes, over every archive there is to hand.

unar reads every version of every archive family Tenvo extracts on Linux, so what it extracts
is the reference. Every test fixture, every archive of the collection of real archives
(tests/data/real/archives, the old RARs of rar-old/ among them) and ZIPs made here by 7zz (LZMA and
PPMd, which unzip 6.0 lacks, and bzip2) are checked twice:

- Descriptions: the built tenvo over all of them with the configuration under test, and again
  with a configuration that gives every family unar's any-case line and reads no directory in
  process. Every listing entry must be the same.
- Decoders: every member of an LHA, ARJ or ZOO archive whose method Tenvo decodes itself is
  decoded by the decoder tool (from lsar's offset, sizes and CRC) and must be unar's bytes;
  a member unar unpacks that the decoder rejects counts as wrong too.
- Members: every member at the top of each archive (a name a description could have) is asked
  of the configuration's lines for its family as Tenvo asks for a description it found in the
  directory: under its stored spelling, the family's command first and its + lines after it
  (for a RAR member compressed by RAR 1.5 or 2.0, or solid and not the first, the + lines
  first), the first file whose size is the listed one taken. What it takes must be unar's
  bytes.

Families and versions are tenvo's kind and lsar's description of each member (RAR version,
LHA header level and method, ZIP and ARC method). The table is printed; the test fails on any
entry or member that is not right. What no Debian extractor reads at all (HAP, UC2, HA, HPACK,
HYPER, SQZ) has no sample here.

usage: archive_correctness_test.py --tenvo PROGRAM --config CFG --fixtures DIR --real DIR
       --decoder TOOL [--jobs N]
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FAMILIES = {"ZIP": "unzip", "ARJ": "unarj", "LHA": "unlha", "ARC": "unarc", "PAK": "unpak",
            "RAR": "unrar", "ZOO": "unzoo"}
UNAR_LINE = 'f(){ unar -q -f -D "$1" "$(echo "$2"|sed "s/[A-Za-z]/[\\u&\\l&]/g")";};f'
NO_DESCRIPTION = b"No description available."
# Names a description member could have: what Tenvo ever asks an extractor for.
PLAIN_NAME = re.compile(r"[A-Za-z0-9._$~!#-]+")


def config_lines(path):
    """The family commands and + lines of a configuration, read as tenvo reads them: lines
    end at CR or LF, 80 characters count, a line of 10 characters or fewer is a comment."""
    first, further = {}, collections.defaultdict(list)
    with open(path, "rb") as f:
        for raw in re.split(rb"\r\n|\r|\n", f.read()):
            line = raw[:80].decode("latin-1")
            key, sep, value = line.partition("=")
            if not sep or len(line) <= 10:
                continue
            key, value = key.strip(" \t\0").lower(), value.strip(" \t\0")
            if key.endswith("+"):
                if value:
                    further[key[:-1]].append(value)
                else:
                    further[key[:-1]] = []
            else:
                first[key] = value
    return first, further


def reference_config(path):
    text = "InProcess=no\r\n" + "".join(f"{key}={UNAR_LINE}\r\n" for key in FAMILIES.values())
    with open(path, "w", newline="") as f:
        f.write(text)


def made_zips(root):
    """ZIPs of the methods unzip 6.0 cannot unpack, made by 7zz."""
    made = []
    src = os.path.join(root, "src")
    os.makedirs(src)
    with open(os.path.join(src, "FILE_ID.DIZ"), "wb") as f:
        f.write(b"  Packed by 7zz\r\n  with a method unzip lacks.\r\n" * 4)
    for method in ("LZMA", "PPMd", "BZip2"):
        target = os.path.join(root, f"made-{method}.zip")
        subprocess.run(["7zz", "a", "-bd", "-tzip", f"-mm={method}", target, "FILE_ID.DIZ"],
                       cwd=src, check=True, stdout=subprocess.DEVNULL)
        made.append(target)
    return made


# Fixtures unar cannot read at all, checked against another reader in the end-to-end tests.
UNAR_CANNOT = {"lzs.lzh"}  # LArc's -lzs-: lhasa reads it


def samples(fixtures, real, root):
    paths = [os.path.join(fixtures, n) for n in sorted(os.listdir(fixtures))
             if not n.endswith((".md", ".sh", ".py")) and n not in UNAR_CANNOT]
    listing = os.path.join(real, "families.tsv")
    if not os.path.exists(listing):
        sys.exit(f"no families.tsv in {real}")
    with open(listing) as f:
        next(f)
        paths += [os.path.join(real, line.split("\t")[0]) for line in f if line.strip()]
    # The folder's archives, not its _licence/ folder.
    old = os.path.join(real, "rar-old")
    paths += [os.path.join(old, n) for n in sorted(os.listdir(old))
              if os.path.isfile(os.path.join(old, n))]
    return [os.path.abspath(p) for p in paths] + made_zips(root)


def run_tenvo(tenvo, config, area, work):
    """One run over the area: each file's kind (as announced) and listing entry, by name."""
    os.makedirs(work)
    emulator = shlex.split(os.environ.get("TENVO_EMULATOR", ""))
    done = subprocess.run(emulator + [tenvo, "--config", config, area, "files.bbs"], cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600,
                          env=dict(os.environ, LC_ALL="C"))
    kinds, current = {}, None
    for line in done.stdout.decode("latin-1").split("\r\n"):
        if line.startswith("Processing: "):
            current = line.rsplit("\\", 1)[1]
        elif line.startswith("Assuming file is a: ") and current:
            kinds[current] = line[len("Assuming file is a: "):]
    entries, name = {}, None
    with open(os.path.join(work, "files.bbs"), "rb") as f:
        for line in f.read().split(b"\r\n"):
            if line[:1] not in (b" ", b"") and not line.startswith((b"Filename", b"=====")):
                name = line.split(b" ", 1)[0].decode("latin-1")
                entries[name] = line + b"\r\n"
            elif name and line:
                entries[name] += line + b"\r\n"
    return kinds, entries


# lsar's format names of the families with decoders of our own, and each one's method and CRC.
DECODED = {"LZH": ("lha", "XADCompressionName", "LHACRC16"),
           "ARJ": ("arj", "ARJMethod", "ARJCRC32"),
           "Zoo": ("zoo", "ZooMethod", "ZooCRC16"),
           "ARC": ("arc", "ARCMethod", "ARCCRC16")}


def lsar_listing(archive):
    done = subprocess.run(["lsar", "-j", archive], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=120)
    try:
        return json.loads(done.stdout)
    except ValueError:
        return {}


def check_decoded(decoder, archive, unpacked):
    """Every file member the decoders claim, decoded in process: (label, verdict, member)."""
    listing = lsar_listing(archive)
    family = DECODED.get(listing.get("lsarFormatName"))
    if family is None:
        return []
    name, method_key, crc_key = family
    results = []
    for entry in listing.get("lsarContents", []):
        if entry.get("XADIsDirectory") or entry.get("XADIsLink") or entry.get("XADIsEncrypted"):
            continue
        if crc_key not in entry or "XADDataOffset" not in entry:
            continue
        method = str(entry.get(method_key, ""))
        size = entry.get("XADFileSize", 0)
        done = subprocess.run(
            [decoder, name, method, archive, str(entry["XADDataOffset"]),
             str(entry.get("XADDataLength", entry.get("XADCompressedSize", 0))), str(size),
             str(entry[crc_key])], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        if done.returncode == 2:
            continue  # a method left to the extractors
        expected = None
        index = entry.get("XADIndex", -1)
        if index in unpacked:
            path = os.path.join(unpacked[index], entry.get("XADFileName", ""))
            if os.path.isfile(path) and os.path.getsize(path) == size:
                with open(path, "rb") as f:
                    expected = f.read()
        got = done.stdout if done.returncode == 0 else None
        if expected is None:
            verdict = None
        else:
            verdict = got == expected
        results.append((f"{name} {method}", verdict, entry.get("XADFileName", "")))
    return results


def members_of(archive):
    """The members at the top of the archive as lsar lists them: name, size, version label,
    whether the further extractors come first for it, its index, and whether the archive's
    headers are LHarc's."""
    done = subprocess.run(["lsar", "-j", archive], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=120)
    try:
        listing = json.loads(done.stdout)
    except ValueError:
        return []
    members = []
    lharc = listing.get("lsarFormatName") == "LZH"
    for entry in listing.get("lsarContents", []):
        name = entry.get("XADFileName", "")
        if entry.get("XADIsDirectory") or entry.get("XADIsLink") or "/" in name:
            continue
        if not PLAIN_NAME.fullmatch(name) or entry.get("XADIsEncrypted"):
            continue
        version = entry.get("RARCompressionVersion")
        method = entry.get("XADCompressionName", "?")
        if version is not None:
            label = f"RAR {version / 10:.1f}" + (", solid" if entry.get("RARSolidIndex") else "")
        elif "LHAHeaderLevel" in entry:
            label = f"level {entry['LHAHeaderLevel']} {method}"
        else:
            label = method
        size = entry.get("XADFileSize", 0)
        compressed = entry.get("XADCompressedSize", size) != size
        further_first = version is not None and (
            (compressed and version < 29) or bool(entry.get("RARSolidIndex")))
        members.append((name, size, label, further_first, entry.get("XADIndex", -1), lharc))
    return members


def clear(directory):
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            os.unlink(path)


def extract(line, archive, member, scratch):
    """What one line leaves for the member, as tenvo finds it: a regular file of the member's
    name in any case at the top of the scratch folder, or None."""
    clear(scratch)
    subprocess.run(["/bin/sh", "-c", f"{line} {shlex.quote(archive)} {member}"], cwd=scratch,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
    for name in os.listdir(scratch):
        path = os.path.join(scratch, name)
        if name.upper() == member.upper() and os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                return f.read()
    return None


def unar_reference(archive, count, directory):
    """unar's files for the archive, and the indexes of the members it unpacked without an
    error: when the whole run fails, each member is unpacked alone, so that one member unar
    cannot read (damaged, or a method it gets wrong) does not leave the others unchecked."""
    def unpack(target, *which):
        return subprocess.run(["unar", "-q", "-f", "-D", "-o", target, archive, *which],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=120).returncode
    if unpack(directory) == 0:
        return {i: directory for i in range(count)}
    good = {}
    for i in range(count):
        target = f"{directory}-{i}"
        if unpack(target, "-i", str(i)) == 0:
            good[i] = target
    return good


def check_archive(archive, family, first, further, root, decoder):
    """Every top member of one archive: (label, verdict, member) per member, the verdict
    right, wrong, or None when unar cannot unpack the member either; and the same for every
    member the decoders claim."""
    work = tempfile.mkdtemp(prefix="m-", dir=root)
    scratch = os.path.join(work, "scratch")
    os.makedirs(scratch)
    members = members_of(archive)
    count = max((m[4] for m in members), default=-1) + 1
    unpacked = unar_reference(archive, count, os.path.join(work, "unar"))
    results = []
    for name, size, label, further_first, index, lharc in members:
        # An LHarc archive taken for ARC or PAK goes to the LHA lines, as its directory says.
        key = FAMILIES["LHA" if lharc and family in ("ARC", "PAK") else family]
        expected = None
        if index in unpacked:
            path = os.path.join(unpacked[index], name)
            if os.path.isfile(path) and os.path.getsize(path) == size:
                with open(path, "rb") as f:
                    expected = f.read()
        lines = [first.get(key, "")] + further.get(key, [])
        if family == "RAR" and further_first:
            lines = lines[1:] + lines[:1]
        got = None
        for line in lines:
            if not line:
                continue
            left = extract(line, archive, name, scratch)
            if left is not None and len(left) == size:
                got = left
                break
        verdict = None if expected is None else got == expected
        results.append((label, verdict, name))
    decoded = check_decoded(decoder, archive, unar_reference(
        archive, max((e.get("XADIndex", -1) for e in lsar_listing(archive).get(
            "lsarContents", [])), default=-1) + 1, os.path.join(work, "unar-all")))
    shutil.rmtree(work, ignore_errors=True)
    return results, decoded


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tenvo", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--real", required=True, help="the real archives' folder")
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--jobs", type=int, default=8)
    args = parser.parse_args()
    args.tenvo, args.config = os.path.abspath(args.tenvo), os.path.abspath(args.config)
    args.decoder = os.path.abspath(args.decoder)
    for tool in ("unar", "lsar", "7zz"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed (Debian packages unar and 7zip)")

    failures = []
    with tempfile.TemporaryDirectory(prefix="tenvo-correct-") as root:
        paths = samples(args.fixtures, args.real, root)
        area = os.path.join(root, "area")
        os.makedirs(area)
        source = {}
        for i, path in enumerate(paths):
            name = f"S{i:04d}"
            shutil.copyfile(path, os.path.join(area, name))
            source[name] = path
        unar_cfg = os.path.join(root, "unar.cfg")
        reference_config(unar_cfg)
        kinds, expected = run_tenvo(args.tenvo, unar_cfg, area, os.path.join(root, "w-unar"))
        # unar is asked for the members at the top, as the names are given: the shipped lines
        # are compared with descriptions in folders left out, which only a directory read in
        # process can find.
        top_only = os.path.join(root, "top-only.cfg")
        with open(args.config, "rb") as f:
            shipped = f.read()
        with open(top_only, "wb") as f:
            f.write(shipped.replace(b"\r\nDescriptionsInFolders=yes\r\n",
                                    b"\r\nDescriptionsInFolders=no\r\n"))
        _, got = run_tenvo(args.tenvo, top_only, area, os.path.join(root, "w-cfg"))

        table = collections.defaultdict(lambda: [0, 0, 0])  # archives, with a description, right
        for name, path in source.items():
            family = kinds.get(name)
            if family not in FAMILIES:
                continue
            row = table[family]
            row[0] += 1
            want = expected.get(name, b"")
            described = NO_DESCRIPTION not in want.split(b"\r\n", 1)[0]
            row[1] += described
            if got.get(name) == want:
                row[2] += 1
            else:
                failures.append(f"{path}: listed {got.get(name)!r}, unar gives {want!r}")
        print("Descriptions, the listing against unar's:")
        print(f"  {'family':6} {'archives':>8} {'with one':>8} {'right':>6}")
        for family in FAMILIES:
            if family in table:
                a, d, r = table[family]
                print(f"  {family:6} {a:8} {d:8} {r:6}")

        first, further = config_lines(args.config)
        jobs = [(source[n], kinds[n]) for n in source if kinds.get(n) in FAMILIES]
        members = collections.defaultdict(lambda: [0, 0, 0])  # members, right, no reference
        decoded = collections.defaultdict(lambda: [0, 0, 0])
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(check_archive, p, f, first, further, root, args.decoder):
                       (p, f) for p, f in jobs}
            for future in concurrent.futures.as_completed(futures):
                path, family = futures[future]
                by_lines, by_decoder = future.result()
                for label, verdict, member in by_decoder:
                    row = decoded[label]
                    row[0] += 1
                    row[1] += verdict is True
                    row[2] += verdict is None
                    if verdict is False:
                        failures.append(f"{path}: member {member} ({label}) as decoded in "
                                        "process is not unar's bytes")
                for label, verdict, member in by_lines:
                    row = members[(family, label)]
                    row[0] += 1
                    row[1] += verdict is True
                    row[2] += verdict is None
                    if verdict is False:
                        failures.append(f"{path}: member {member} ({family} {label}) is not "
                                        "unar's bytes")
        print("Members at the top of each archive, the lines against unar's bytes:")
        print(f"  {'family':6} {'version or method':28} {'members':>7} {'right':>6} "
              f"{'unar cannot':>11}")
        for (family, label), (n, r, none) in sorted(members.items()):
            print(f"  {family:6} {label:28} {n:7} {r:6} {none:11}")

        print("Members the decoders claim, decoded in process against unar's bytes:")
        print(f"  {'method':28} {'members':>7} {'right':>6} {'unar cannot':>11}")
        for label, (n, r, none) in sorted(decoded.items()):
            print(f"  {label:28} {n:7} {r:6} {none:11}")

    for failure in sorted(failures):
        print("WRONG:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
