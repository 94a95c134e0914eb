#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package as Debian's own tools see it, built from this tree by dpkg-buildpackage.

Usage:
  check_package.py build WORK            build the source and binary packages twice, in
                                         WORK/first and in WORK/second/... (another path, a
                                         little later), without the build's own tests
  check_package.py reproducible WORK     the two builds' .debs are byte for byte the same
  check_package.py lintian WORK          lintian -I -E --pedantic finds nothing in the source
                                         or the binary packages (overrides only with a reason)
  check_package.py contents WORK         the fields, the files and hardening-check of the .deb
  check_package.py piuparts WORK CACHE   piuparts installs, removes and purges it on bookworm
  check_package.py build-depends WORK CACHE
                                         a clean bookworm with only build-essential and the
                                         Build-Depends (nocheck) builds the source package into
                                         the same .debs, byte for byte
  check_package.py clean-install WORK CACHE PROBE
                                         a clean bookworm gets the .deb with its Depends only;
                                         there PROBE finds every caption of the window fitting,
                                         and the installed game starts, opens its help, plays a
                                         paced draw with sound (no ALSA errors) and exits on an
                                         X display
  check_package.py autopkgtest WORK CACHE
                                         debian/tests against the .deb in a clean bookworm

The bookworm chroots come from one minbase tarball made with debootstrap from the Debian
mirror this machine's apt uses; it is kept in CACHE and made again when missing. Where no
mirror answers, or without root, those checks are skipped (exit status 77) with a line saying
why.
"""

import contextlib
import ctypes
import fcntl
import glob
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import urllib.request

import process_guard

REPO = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent
SKIP = 77
SUITE = "bookworm"
PROGRAMS = ["usr/games/zelvora", "usr/games/zelvora-help"]


class CheckError(Exception):
    pass


def run(argv, check=True, **kwargs):
    res = subprocess.run(
        argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs
    )
    if check and res.returncode != 0:
        raise CheckError(f"{' '.join(map(str, argv))} failed ({res.returncode}):\n{res.stdout}")
    return res


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


# --- the two builds ---------------------------------------------------------------------------

SECOND_PLACE = "second/built/somewhere/else"


def build_dirs(work):
    return [work / "first", work / SECOND_PLACE]


def debs(folder):
    found = sorted(pathlib.Path(folder).glob("*.deb"))
    if not found:
        raise CheckError(f"no .deb in {folder}: run `check_package.py build` first")
    return found


def main_deb(work):
    return next(d for d in debs(work / "first") if d.name.startswith("zelvora_"))


def build(work):
    remove_chroot(work)
    jobs = max(1, min(4, len(os.sched_getaffinity(0))))
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={jobs}")
    env["DEB_BUILD_PROFILES"] = "nocheck"
    for folder in build_dirs(work):
        start = time.monotonic()
        run([REPO / "packaging" / "build-package", folder], env=env)
        print(f"built in {folder} in {time.monotonic() - start:.0f} s")
        # Two times as well as two places: the second build starts a second after the first.
        time.sleep(1.1)
    for deb in debs(work / "first"):
        print(deb.name)


def ar_members(path):
    """The members of an ar archive (a .deb) by name: (header, data)."""
    blob = path.read_bytes()
    if not blob.startswith(b"!<arch>\n"):
        raise CheckError(f"{path} is no ar archive")
    members, at = {}, 8
    while at + 60 <= len(blob):
        header = blob[at : at + 60]
        name = header[:16].decode().strip().rstrip("/")
        size = int(header[48:58].decode())
        members[name] = (header, blob[at + 60 : at + 60 + size])
        at += 60 + size + (size & 1)
    return members


def tar_entries(blob, name):
    """(path, kind, mode, owner, time, digest) of each entry of a compressed tar member."""
    if name.endswith(".zst"):
        blob = subprocess.run(["zstd", "-dc"], input=blob, stdout=subprocess.PIPE).stdout
    entries = []
    with tarfile.open(fileobj=io.BytesIO(blob), mode="r:*") as tar:
        for info in tar:
            data = tar.extractfile(info).read() if info.isfile() else b""
            entries.append(
                (
                    info.name,
                    info.type,
                    oct(info.mode),
                    f"{info.uname}:{info.gname}",
                    info.mtime,
                    hashlib.sha256(data).hexdigest()[:16],
                )
            )
    return entries


def explain_difference(a, b):
    """Where two .debs differ, as far as a look into their members can tell."""
    lines = []
    ma, mb = ar_members(a), ar_members(b)
    for name in sorted(set(ma) | set(mb)):
        if name not in ma or name not in mb:
            lines.append(f"  member {name} is in one package only")
        elif ma[name] != mb[name]:
            if ma[name][0] != mb[name][0]:
                lines.append(f"  member {name}: ar headers differ (time, owner or size)")
            if name.startswith(("control.tar", "data.tar")):
                ea, eb = tar_entries(ma[name][1], name), tar_entries(mb[name][1], name)
                for x, y in zip(ea, eb):
                    if x != y:
                        lines.append(f"  {name}: {x} != {y}")
                if len(ea) != len(eb):
                    lines.append(f"  {name}: {len(ea)} entries != {len(eb)}")
                if ea == eb:
                    lines.append(f"  {name}: same entries, different compressed bytes")
    return "\n".join(lines[:40]) or "  (no member differs: the ar framing does)"


def reproducible(work):
    first, second = build_dirs(work)
    names = [d.name for d in debs(first)]
    other = [d.name for d in debs(second)]
    if names != other:
        raise CheckError(f"the builds made different packages: {names} and {other}")
    faults = []
    for name in names:
        a, b = first / name, second / name
        if a.read_bytes() == b.read_bytes():
            print(f"identical: {name} ({a.stat().st_size} bytes)")
        else:
            faults.append(
                f"{name} differs between {first} and {second}:\n{explain_difference(a, b)}"
            )
    if faults:
        raise CheckError("\n".join(faults))


# --- Debian's checks on the packages ----------------------------------------------------------


def lintian(work):
    changes = sorted((work / "first").glob("*.changes"))
    if len(changes) != 1:
        raise CheckError(f"expected one .changes in {work / 'first'}, found {changes}")
    res = run(
        [
            "lintian",
            "-I",
            "-E",
            "--pedantic",
            "--fail-on",
            "error,warning,info,pedantic,experimental",
            "--tag-display-limit",
            "0",
            changes[0],
        ],
        check=False,
    )
    report = "\n".join(
        line for line in res.stdout.splitlines() if "running with root privileges" not in line
    )
    if res.returncode != 0 or report.strip():
        raise CheckError(f"lintian reports on {changes[0].name}:\n{report}")
    print(f"lintian -I -E --pedantic: nothing to report on {changes[0].name} and its packages")


def field(deb, name):
    return run(["dpkg-deb", "--field", deb, name]).stdout.strip()


def alternatives(depends):
    return [[alt.split("(")[0].strip() for alt in item.split("|")] for item in depends.split(",")]


def contents(work):
    sys.path.insert(0, str(HERE))
    from check_install import layout_problems

    deb = main_deb(work)
    problems = []
    for name, wanted in (("Package", "zelvora"), ("Section", "games"), ("Priority", "optional")):
        if field(deb, name) != wanted:
            problems.append(f"{name} is {field(deb, name)!r}, not {wanted!r}")
    version = run(["dpkg-parsechangelog", "-l", REPO / "debian/changelog", "-S", "Version"]).stdout
    if field(deb, "Version") != version.strip():
        problems.append(f"the package is {field(deb, 'Version')}, debian/changelog {version}")
    depends = alternatives(field(deb, "Depends"))
    # The layout's font, and nothing that another dependency brings anyway.
    if not any("fonts-liberation2" in item and "fonts-liberation" in item for item in depends):
        problems.append(f"Depends lacks fonts-liberation2 | fonts-liberation: {depends}")
    # Without canberra's PulseAudio backend every sound prints ALSA's errors.
    for needed in ("libqt6widgets6", "libcanberra0", "libcanberra-pulse"):
        if [needed] not in depends:
            problems.append(f"Depends lacks {needed}: {depends}")
    for redundant in ("sound-theme-freedesktop", "qt6-qpa-plugins"):
        if any(redundant in item for item in depends):
            problems.append(f"Depends names {redundant}, which it does not need")
    with tempfile.TemporaryDirectory(prefix="zelvora-deb-") as tmp:
        root = pathlib.Path(tmp)
        run(["dpkg-deb", "-x", deb, root])
        problems += layout_problems(root / "usr", "/usr")
        for program in PROGRAMS:
            # Control-flow protection cannot be had on bookworm: its C library's start files
            # carry no IBT/SHSTK marking, so the linker marks no program; the rest must hold.
            res = run(["hardening-check", "--nocfprotection", root / program], check=False)
            print(res.stdout.rstrip())
            if res.returncode != 0:
                problems.append(f"hardening-check finds {program} not fully hardened")
    dbgsym = [d for d in debs(work / "first") if d.name.startswith("zelvora-dbgsym_")]
    if not dbgsym:
        problems.append("no zelvora-dbgsym package: the debug information went nowhere")
    if problems:
        raise CheckError("the package is wrong:\n  " + "\n  ".join(problems))
    print(f"{deb.name}: fields, files and hardening as they should be")


# --- clean bookworm chroots -------------------------------------------------------------------


def apt_mirrors():
    """The Debian archive URIs of apt's sources that carry bookworm main (not security)."""
    uris = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")) + ["/etc/apt/sources.list"]:
        try:
            text = pathlib.Path(path).read_text()
        except OSError:
            continue
        if path.endswith(".sources"):
            for stanza in re.split(r"\n\s*\n", text):
                fields = dict(
                    (m.group(1).lower(), m.group(2).split())
                    for m in re.finditer(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M)
                )
                if SUITE in fields.get("suites", []) and "main" in fields.get("components", []):
                    uris += fields.get("uris", [])
        else:
            for line in text.splitlines():
                m = re.match(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line.strip())
                if m and m.group(2) == SUITE and "main" in m.group(3).split():
                    uris.append(m.group(1))
    return [u.rstrip("/") for u in uris]


def answering_mirror():
    tried = apt_mirrors()
    for uri in tried:
        try:
            with urllib.request.urlopen(f"{uri}/dists/{SUITE}/Release", timeout=15) as reply:
                if reply.status == 200:
                    return uri
        except OSError:
            continue
    skip(f"no Debian mirror answers for {SUITE} (tried: {', '.join(tried) or 'none in apt'})")


def needs_root(what):
    if os.geteuid() != 0:
        skip(f"{what} needs root (chroot, mounts)")


def base_tarball(cache, mirror):
    """The minbase bookworm tarball, made once per mirror; concurrent runs wait for the first."""
    cache.mkdir(parents=True, exist_ok=True)
    host = re.sub(r"[^A-Za-z0-9.]+", "-", mirror.split("://")[-1]).strip("-")
    tarball = cache / f"{SUITE}-minbase-{host}.tgz"
    with open(cache / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if tarball.is_file():
            return tarball
        start = time.monotonic()
        with tempfile.TemporaryDirectory(prefix="debootstrap-", dir=cache) as tmp:
            root = pathlib.Path(tmp) / "root"
            run(["debootstrap", "--variant=minbase", SUITE, root, mirror])
            (root / "etc/apt/sources.list").write_text(f"deb {mirror} {SUITE} main\n")
            partial = cache / (tarball.name + ".part")
            run(["tar", "-C", root, "--numeric-owner", "-czf", partial, "."])
            partial.rename(tarball)
        print(f"made {tarball} in {time.monotonic() - start:.0f} s")
        return tarball


@contextlib.contextmanager
def clean_chroot(work, cache, name):
    """A fresh bookworm from the cached tarball, with /proc, /dev, /dev/shm and /sys; apt keeps
    what it fetched in CACHE, one folder per check, so that a second run fetches nothing."""
    mirror = answering_mirror()
    tarball = base_tarball(cache, mirror)
    private_mounts()
    root = work / name
    remove_chroot(root)
    root.mkdir(parents=True)
    run(["tar", "-C", root, "--numeric-owner", "-xzf", tarball])
    shutil.copy("/etc/resolv.conf", root / "etc/resolv.conf")
    archives = cache / f"archives-{name}"
    (archives / "partial").mkdir(parents=True, exist_ok=True)
    # One run at a time keeps a check's download folder (two test trees may run at once).
    lock = open(cache / f"archives-{name}.lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    mounts = [
        (["-t", "proc", "proc"], "proc"),
        (["--bind", "/dev"], "dev"),
        (["--bind", "/dev/pts"], "dev/pts"),
        (["-t", "tmpfs", "tmpfs"], "dev/shm"),
        (["--rbind", "/sys"], "sys"),
        (["--bind", str(archives)], "var/cache/apt/archives"),
    ]
    try:
        for how, where in mounts:
            (root / where).mkdir(parents=True, exist_ok=True)
            run(["mount", *how, root / where])
        yield root
    finally:
        remove_chroot(root)
        lock.close()


def private_mounts():
    """From here on this process and its children mount in a namespace of their own: when they
    end, however they end (a test's timeout kills), their mounts go with them, and no one
    deleting the build tree outside can reach through a bind mount into the host's /dev."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(0x00020000) != 0:  # CLONE_NEWNS
        raise CheckError(f"unshare(CLONE_NEWNS): {os.strerror(ctypes.get_errno())}")
    # Inside a chroot "/" is no mount of its own and cannot be made private; the mounts are
    # then only as safe as the unmounting at the end.
    if run(["mount", "--make-rprivate", "/"], check=False).returncode != 0:
        print("note: / is no mount point here (a chroot?): the checks' mounts are not private")


def mounts_under(root):
    points = []
    for line in pathlib.Path("/proc/self/mounts").read_text().splitlines():
        point = line.split()[1].replace("\\040", " ")
        if point == str(root) or point.startswith(str(root) + "/"):
            points.append(point)
    return points


def remove_chroot(root):
    """Unmounts whatever is mounted under root, deepest first, and only then deletes it: a
    delete that reached into a bind-mounted /dev or cache would delete the host's."""
    for point in sorted(mounts_under(root), key=len, reverse=True):
        subprocess.run(["umount", "-l", point])
    left = mounts_under(root)
    if left:
        raise CheckError(f"cannot unmount {left}: {root} is left in place")
    if root.exists():
        run(["rm", "-rf", "--one-file-system", root])


def in_chroot(root, argv, **kwargs):
    env = {
        "PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
        "DEBIAN_FRONTEND": "noninteractive",
        "LANG": "C.UTF-8",
        "HOME": "/root",
    }
    return run(["chroot", root, *argv], env=env, **kwargs)


def apt_install(root, *what):
    in_chroot(root, ["apt-get", "-q", "update"])
    in_chroot(root, ["apt-get", "-q", "-y", "--no-install-recommends", "install", *what])


def piuparts(work, cache):
    needs_root("piuparts")
    mirror = answering_mirror()
    tarball = base_tarball(cache, mirror)
    deb = main_deb(work)
    log = work / "piuparts.log"
    res = run(
        [
            "piuparts",
            "--distribution",
            SUITE,
            "--mirror",
            f"{mirror} main",
            "--basetgz",
            tarball,
            "--log-file",
            log,
            "--warn-on-debsums-errors",
            deb,
        ],
        check=False,
    )
    if res.returncode != 0:
        raise CheckError(f"piuparts fails {deb.name}:\n{res.stdout[-6000:]}")
    print(f"piuparts: {deb.name} installs, removes and purges cleanly on {SUITE} (log: {log})")


def clean_install(work, cache, probe):
    needs_root("the clean install")
    deb = main_deb(work)
    with clean_chroot(work, cache, "clean-install") as root:
        shutil.copy(deb, root / "tmp" / deb.name)
        apt_install(root, f"/tmp/{deb.name}")
        shutil.copy(probe, root / "tmp/caption_probe")
        (root / "run/probe").mkdir(mode=0o700)
        installed = in_chroot(root, ["dpkg-query", "-W", "-f", "${Package}\\n"]).stdout.split()
        print(
            f"{len(installed)} packages in the chroot, fonts: "
            f"{' '.join(p for p in installed if p.startswith('fonts-'))}"
        )

        def captions():
            return in_chroot(
                root,
                [
                    "env",
                    "QT_QPA_PLATFORM=offscreen",
                    "XDG_RUNTIME_DIR=/run/probe",
                    "/tmp/caption_probe",
                ],
                check=False,
            )

        res = captions()
        print(res.stdout.rstrip())
        if res.returncode != 0:
            raise CheckError("with only the package's Depends, captions do not fit (above)")
        play = run(
            [
                sys.executable,
                HERE / "installed_game.py",
                root / "usr/games",
                work / "artifacts",
                "--chroot",
                root,
                "--paced",
            ],
            check=False,
        )
        print(play.stdout.rstrip())
        if play.returncode != 0:
            raise CheckError("the installed game failed in the clean chroot (above)")
        # Without the font the same judgement must see the clipping: else it proves nothing.
        fonts = [p for p in installed if p in ("fonts-liberation2", "fonts-liberation")]
        in_chroot(root, ["dpkg", "--purge", "--force-depends", *fonts])
        res = captions()
        if res.returncode != 1:
            raise CheckError(
                "without Liberation Sans the probe still finds every caption fitting, so it "
                f"cannot tell whether the Depends bring the font:\n{res.stdout}"
            )
        clipped = [line for line in res.stdout.splitlines() if line.startswith("CLIPPED")]
        print(f"without {' and '.join(fonts)}, as the probe must see it:\n" + "\n".join(clipped))


def build_depends(work, cache):
    """The source package builds in a clean bookworm holding only build-essential and its
    Build-Depends (nocheck profile), and gives the very .debs that the host built."""
    needs_root("the build in a clean chroot")
    first = work / "first"
    sources = [p for p in first.iterdir() if p.name.endswith((".dsc", ".tar.xz"))]
    dsc = [p for p in sources if p.suffix == ".dsc"]
    if len(dsc) != 1:
        raise CheckError(f"expected one .dsc in {first}, found {dsc}")
    with clean_chroot(work, cache, "build-depends") as root:
        place = root / "build"
        place.mkdir()
        for path in sources:
            shutil.copy(path, place / path.name)
        apt_install(root, "build-essential", "dpkg-dev")
        jobs = max(1, min(4, len(os.sched_getaffinity(0))))
        script = (
            f"cd /build && dpkg-source -x {dsc[0].name} zelvora && cd zelvora && "
            "apt-get -q -y --no-install-recommends build-dep -P nocheck . && "
            f"DEB_BUILD_OPTIONS='nocheck parallel={jobs}' dpkg-buildpackage -us -uc -b -Pnocheck"
        )
        res = in_chroot(root, ["sh", "-c", script], check=False)
        if res.returncode != 0:
            raise CheckError(f"the build with only the Build-Depends fails:\n{res.stdout[-6000:]}")
        faults = []
        for deb in debs(first):
            built = place / deb.name
            if not built.is_file():
                faults.append(f"the clean build made no {deb.name}")
            elif built.read_bytes() != deb.read_bytes():
                faults.append(f"{deb.name} differs:\n{explain_difference(deb, built)}")
            else:
                print(f"identical to the host's: {deb.name}")
        if faults:
            raise CheckError("\n".join(faults))


def autopkgtest(work, cache):
    needs_root("autopkgtest in a chroot")
    first = work / "first"
    dsc = sorted(first.glob("*.dsc"))
    if len(dsc) != 1:
        raise CheckError(f"expected one .dsc in {first}, found {dsc}")
    out = work / "autopkgtest"
    shutil.rmtree(out, ignore_errors=True)
    with clean_chroot(work, cache, "autopkgtest-testbed") as root:
        res = run(
            ["autopkgtest", "--output-dir", out, main_deb(work), dsc[0], "--", "chroot", root],
            check=False,
        )
    print(res.stdout[-4000:].rstrip())
    # 0: all passed; 2: some skipped, none failed; 8: no tests (which is a fault here).
    if res.returncode not in (0, 2):
        raise CheckError(f"autopkgtest ended with {res.returncode} (its output: {out})")


def main(argv):
    commands = {
        "build": (build, 1),
        "reproducible": (reproducible, 1),
        "lintian": (lintian, 1),
        "contents": (contents, 1),
        "piuparts": (piuparts, 2),
        "build-depends": (build_depends, 2),
        "clean-install": (clean_install, 3),
        "autopkgtest": (autopkgtest, 2),
    }
    if len(argv) < 3 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    command, _ = commands[argv[1]]
    args = [pathlib.Path(a).absolute() for a in argv[2:]]
    # Every program the check starts, and whatever they start (a build's compilers, a chroot's
    # installs), carries the test's mark: none outlives a check that is killed.
    os.environ[process_guard.MARK] = process_guard.token()
    try:
        command(*args)
    except CheckError as exc:
        print(f"check_package.py {argv[1]}: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
