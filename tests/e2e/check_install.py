#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what `cmake --install` lays out, to a prefix and with DESTDIR.

The programs go to games/ and find their data in share/zelvora beside it; the documentation
is what a Debian package needs: the copyright file, the changelog and section 6 manual pages,
compressed with gzip -9n.

Usage:
  check_install.py stage BUILD_DIR PREFIX       install BUILD_DIR into PREFIX (emptied first)
  check_install.py layout PREFIX                check the files under PREFIX
  check_install.py destdir BUILD_DIR WORK_DIR   install with DESTDIR and check that layout
  check_install.py gamesdir WORK_DIR GAMESDIR   configure and build the programs and their data
                                                with another games directory into WORK_DIR/build
                                                and install them into WORK_DIR/prefix
"""

import gzip
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys

from process_guard import spawn

REPO = pathlib.Path(__file__).resolve().parents[2]
EXECUTABLES = ["games/zelvora", "games/zelvora-help"]
COMPRESSED = [
    "share/doc/zelvora/changelog.Debian.gz",
    "share/man/man6/zelvora.6.gz",
    "share/man/man6/zelvora-help.6.gz",
]
DATA = COMPRESSED + [
    "share/doc/zelvora/copyright",
    "share/zelvora/K-Ching.wav",
    "share/zelvora/Zelvora.hlp",
    "share/zelvora/Payout.hlp",
    "share/zelvora/NumberChances.png",
    "share/applications/zelvora.desktop",
    "share/metainfo/io.github.zelvora.Zelvora.metainfo.xml",
    "share/icons/hicolor/scalable/apps/zelvora.svg",
]
PNG_ICONS = {
    f"share/icons/hicolor/{size}x{size}/apps/zelvora.png": size for size in (16, 32, 48, 64, 128)
}


def run(argv, env=None):
    """The exit status and output of a step that ends with this check, however it ends."""
    proc = spawn(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = proc.communicate()[0]
    return proc.returncode, output


def install(build_dir, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = str(destdir)
    code, output = run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)], env)
    if code != 0:
        sys.exit(f"cmake --install failed:\n{output}")


def png_size(path):
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def png_time_chunks(path):
    """The chunks that would carry the time of the build: tIME, and ImageMagick's date: text."""
    blob, found, at = path.read_bytes(), [], 8
    while at + 8 <= len(blob):
        (length,) = struct.unpack(">I", blob[at : at + 4])
        kind, data = blob[at + 4 : at + 8], blob[at + 8 : at + 8 + length]
        if kind == b"tIME" or (kind in (b"tEXt", b"zTXt", b"iTXt") and data.startswith(b"date:")):
            found.append(kind.decode() + (" " + data.split(b"\0")[0].decode() if data else ""))
        at += 12 + length
    return found


def layout_problems(root, prefix):
    problems = []
    for rel in EXECUTABLES:
        path = root / rel
        if not path.is_file() or not os.access(path, os.X_OK):
            problems.append(f"{rel}: missing or not executable")
    for rel in DATA:
        path = root / rel
        if not path.is_file() or path.stat().st_size == 0:
            problems.append(f"{rel}: missing or empty")
    for rel, size in PNG_ICONS.items():
        path = root / rel
        if not path.is_file():
            problems.append(f"{rel}: missing")
        elif png_size(path) != (size, size):
            problems.append(f"{rel}: not a {size}x{size} PNG ({png_size(path)})")
        elif png_time_chunks(path):
            problems.append(f"{rel}: carries the time it was made: {png_time_chunks(path)}")
    wav = root / "share/zelvora/K-Ching.wav"
    if wav.is_file() and wav.read_bytes()[:4] != b"RIFF":
        problems.append("share/zelvora/K-Ching.wav: not a RIFF wave file")
    for rel in COMPRESSED:
        path = root / rel
        if path.is_file():
            problems += gzip_problems(rel, path.read_bytes())
    copyright_file = root / "share/doc/zelvora/copyright"
    if copyright_file.is_file():
        problems += licence_problems(
            copyright_file.read_text(),
            (root / "share/metainfo/io.github.zelvora.Zelvora.metainfo.xml"),
        )
    # The entry names the game by its installed path (the games directory is not on every
    # PATH), under the prefix and not DESTDIR or the build tree.
    desktop = root / "share/applications/zelvora.desktop"
    exec_line = f"Exec={prefix}/games/zelvora"
    if desktop.is_file() and exec_line not in desktop.read_text().splitlines():
        problems.append(f"the desktop entry does not say {exec_line}")
    return problems


def gzip_problems(rel, blob):
    """gzip -9n: maximum compression, and neither a file name nor a time stamp in the header."""
    if blob[:2] != b"\x1f\x8b":
        return [f"{rel}: not gzip-compressed"]
    problems = []
    flags, mtime, extra = blob[3], struct.unpack("<I", blob[4:8])[0], blob[8]
    if flags & 0x08:
        problems.append(f"{rel}: carries a file name (not gzip -n)")
    if mtime != 0:
        problems.append(f"{rel}: carries a time stamp (not gzip -n)")
    if extra != 2:
        problems.append(f"{rel}: not compressed with -9")
    try:
        gzip.decompress(blob)
    except OSError as exc:
        problems.append(f"{rel}: does not decompress: {exc}")
    return problems


def words(text):
    return " ".join(text.split())


def licence_problems(copyright_text, metainfo):
    """The copyright file and the metainfo claim the licence of the tree's LICENSE file."""
    licence = (REPO / "LICENSE").read_text()
    if not licence.startswith("MIT License"):
        return ["LICENSE is no longer the MIT licence: update the copyright file and metainfo"]
    problems = []
    grant = licence[licence.index("Permission is hereby granted") :]
    # DEP-5 indents the licence text and writes its blank lines as " .".
    body = re.sub(r"^ \.$", "", copyright_text, flags=re.M)
    if "License: Expat" not in copyright_text or words(grant) not in words(body):
        problems.append("the copyright file does not carry LICENSE's MIT (Expat) terms")
    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
    if f"Copyright: {holder}" not in copyright_text:
        problems.append(f"the copyright file does not name {holder!r}")
    if metainfo.is_file() and "<project_license>MIT</project_license>" not in metainfo.read_text():
        problems.append("the metainfo does not claim MIT, the licence of LICENSE")
    return problems


def check_layout(root, prefix):
    problems = layout_problems(root, prefix)
    if problems:
        listing = "\n".join(str(p.relative_to(root)) for p in sorted(root.rglob("*")))
        sys.exit(
            "install layout under %s is wrong:\n  %s\ninstalled:\n%s"
            % (root, "\n  ".join(problems), listing)
        )


def other_gamesdir(work, gamesdir):
    """The programs find their data however far from it the games directory is moved.

    Only the programs and what they install are built: no tests, no benchmarks."""
    build, prefix = work / "build", work / "prefix"
    shutil.rmtree(prefix, ignore_errors=True)
    jobs = str(max(1, (os.cpu_count() or 2) // 2))
    for step in (
        [
            "cmake",
            "-S",
            str(REPO),
            "-B",
            str(build),
            "-G",
            "Ninja",
            "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
            f"-DZELVORA_INSTALL_GAMESDIR={gamesdir}",
            "-DZELVORA_BUILD_TESTS=OFF",
            "-DZELVORA_BUILD_BENCH=OFF",
        ],
        ["cmake", "--build", str(build), "-j", jobs],
    ):
        code, output = run(step)
        if code != 0:
            sys.exit(f"{' '.join(step)} failed:\n{output[-4000:]}")
    install(build, prefix)
    programs = prefix / gamesdir
    for name in ("zelvora", "zelvora-help"):
        if not os.access(programs / name, os.X_OK):
            sys.exit(f"{programs / name} was not installed")
    for name in ("Zelvora.hlp", "Payout.hlp", "K-Ching.wav"):
        if not (prefix / "share/zelvora" / name).is_file():
            sys.exit(f"share/zelvora/{name} was not installed")
        if (programs / name).exists():
            sys.exit(f"{name} lies beside the programs, so finding it proves nothing")
    entry = (prefix / "share/applications/zelvora.desktop").read_text().splitlines()
    if f"Exec={prefix}/{gamesdir}/zelvora" not in entry:
        sys.exit(f"the desktop entry does not start {prefix}/{gamesdir}/zelvora")


def main(argv):
    if len(argv) == 4 and argv[1] == "stage":
        prefix = pathlib.Path(argv[3])
        shutil.rmtree(prefix, ignore_errors=True)
        install(argv[2], prefix)
    elif len(argv) == 3 and argv[1] == "layout":
        check_layout(pathlib.Path(argv[2]), argv[2])
    elif len(argv) == 4 and argv[1] == "destdir":
        work = pathlib.Path(argv[3])
        shutil.rmtree(work, ignore_errors=True)
        prefix = "/opt/zelvora-destdir-check"
        install(argv[2], prefix, destdir=work)
        check_layout(work / prefix.lstrip("/"), prefix)
        if pathlib.Path(prefix).exists():
            sys.exit(f"DESTDIR was ignored: {prefix} exists outside it")
        shutil.rmtree(work, ignore_errors=True)
    elif len(argv) == 4 and argv[1] == "gamesdir":
        other_gamesdir(pathlib.Path(argv[2]), argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print("installed" if argv[1] == "stage" else "install layout ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
