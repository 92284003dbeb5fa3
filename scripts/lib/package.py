#!/usr/bin/env python3
"""Lays out and zips the release packages from the win64 and win32 builds.

    package.py [--out DIR]      (default: dist/)

Each zip holds one folder of the program's files, Plugins/Halvexa.tvtp of the
same bitness, the readmes (UTF-8 with a byte-order mark and CRLF line ends, so
every Notepad since Windows 7 shows the Japanese text) and the licence."""
import argparse
import re
import sys
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ARCHES = {"x64": "win64", "x86": "win32"}
PROGRAM_FILES = ["Quorvane.exe", "suspend.exe", "imglib.dll", "EpgDataCap3.dll", "remocon.dat"]
PLUGIN = "Halvexa.tvtp"
READMES = ["readme-ja.txt", "readme-en.txt"]


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(Quorvane VERSION (\d+\.\d+\.\d+)", text)
    if not match:
        raise SystemExit("package: no project version in CMakeLists.txt")
    return match.group(1)


def windows_text(text):
    """UTF-8 with BOM and CRLF: what Notepad opens correctly on every supported Windows."""
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def package_members(arch, version):
    """(name in the zip, bytes) for one package; fails naming every missing file."""
    bin_dir = ROOT / "build" / ARCHES[arch] / "bin"
    missing = [str(bin_dir / f) for f in PROGRAM_FILES + [PLUGIN] if not (bin_dir / f).is_file()]
    if missing:
        raise SystemExit("package: not built: " + ", ".join(missing) + " (run scripts/build win64 win32)")
    members = [(name, (bin_dir / name).read_bytes()) for name in PROGRAM_FILES]
    members.append(("Plugins/" + PLUGIN, (bin_dir / PLUGIN).read_bytes()))
    for readme in READMES:
        text = (ROOT / "packaging" / readme).read_text(encoding="utf-8")
        members.append((readme, windows_text(text.replace("@VERSION@", version).replace("@ARCH@", arch))))
    members.append(("LICENSE.txt", windows_text((ROOT / "LICENSE").read_text(encoding="utf-8"))))
    return members


def write_zip(path, folder, members):
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_suffix(".zip.tmp")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in members:
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS attributes: what Explorer expects
            z.writestr(info, data)
    tmp.replace(path)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the x64 and x86 release zips.")
    parser.add_argument("--out", default=str(ROOT / "dist"))
    args = parser.parse_args(argv)
    version = project_version()
    for arch in ARCHES:
        folder = f"Quorvane-{version}-{arch}"
        path = Path(args.out) / f"{folder}.zip"
        write_zip(path, folder, package_members(arch, version))
        print(f"package: {path} ({path.stat().st_size} bytes)")


if __name__ == "__main__":
    main(sys.argv[1:])
