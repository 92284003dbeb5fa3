"""The release packages as a user downloads them: what each zip holds, that
every binary has the package's bitness, needs nothing beyond Windows' own
DLLs and carries the version, and that the x64 zip, installed as its readme
says, works: Quorvane in a folder of its own, the plug-in in TVTest's
Plugins folder, and a button pressed from the phone."""
import re
import subprocess
import sys
import zipfile
from pathlib import Path

import pefile
import pytest

from quorvane import Quorvane, Site
from winehelp import StandIn, windows_path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts" / "lib"))
import package  # noqa: E402

VERSION = package.project_version()
BINARIES = ["Quorvane.exe", "suspend.exe", "imglib.dll", "EpgDataCap3.dll", "Plugins/Halvexa.tvtp"]
EXPECTED = sorted(BINARIES + ["remocon.dat", "readme-ja.txt", "readme-en.txt", "LICENSE.txt"])
MACHINE = {"x64": (0x8664, 0x20B), "x86": (0x14C, 0x10B)}  # machine, optional-header magic (PE32+ / PE32)
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "ws2_32.dll", "iphlpapi.dll", "msvcrt.dll",
               "powrprof.dll", "shlwapi.dll", "uuid.dll", "version.dll", "winmm.dll", "uxtheme.dll",
               "dwmapi.dll", "msimg32.dll", "bcrypt.dll", "crypt32.dll", "ntdll.dll"}
PORT = 45271


@pytest.fixture(scope="module")
def packages(tmp_path_factory):
    out = tmp_path_factory.mktemp("dist")
    subprocess.run([sys.executable, str(ROOT / "scripts" / "lib" / "package.py"), "--out", str(out)], check=True)
    return {arch: out / f"Quorvane-{VERSION}-{arch}.zip" for arch in MACHINE}


def members(path):
    with zipfile.ZipFile(path) as z:
        return {name: z.read(name) for name in z.namelist() if not name.endswith("/")}


@pytest.mark.parametrize("arch", MACHINE)
def test_each_zip_holds_one_folder_with_the_program_the_plugin_and_the_readmes(packages, arch):
    folder = f"Quorvane-{VERSION}-{arch}/"
    files = members(packages[arch])
    assert all(name.startswith(folder) for name in files)
    assert sorted(name[len(folder):] for name in files) == EXPECTED


@pytest.mark.parametrize("arch", MACHINE)
def test_every_binary_has_the_bitness_of_its_package_and_imports_only_windows_dlls(packages, arch):
    folder = f"Quorvane-{VERSION}-{arch}/"
    files = members(packages[arch])
    for name in BINARIES:
        pe = pefile.PE(data=files[folder + name])
        assert (pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic) == MACHINE[arch], name
        imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
        assert imports <= SYSTEM_DLLS, (name, imports - SYSTEM_DLLS)


@pytest.mark.parametrize("arch", MACHINE)
def test_every_binary_carries_the_product_and_the_project_version(packages, arch):
    folder = f"Quorvane-{VERSION}-{arch}/"
    files = members(packages[arch])
    major, minor, patch = (int(p) for p in VERSION.split("."))
    for name in BINARIES:
        pe = pefile.PE(data=files[folder + name])
        fixed = pe.VS_FIXEDFILEINFO[0]
        assert (fixed.FileVersionMS, fixed.FileVersionLS) == ((major << 16) | minor, patch << 16), name
        strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
                   for table in info.StringTable for k, v in table.entries.items()}
        assert strings["ProductName"] == "Quorvane", name
        assert strings["FileVersion"] == VERSION, name
        assert strings["OriginalFilename"] == Path(name).name, name
        assert strings["FileDescription"] and "Copyright" in strings["LegalCopyright"], name


def test_the_readmes_open_in_notepad_and_name_the_version_and_the_ports(packages):
    files = members(packages["x64"])
    folder = f"Quorvane-{VERSION}-x64/"
    for name in ("readme-ja.txt", "readme-en.txt", "LICENSE.txt"):
        data = files[folder + name]
        assert data.startswith(b"\xef\xbb\xbf"), name            # UTF-8 with its byte-order mark
        assert b"\n" not in data.replace(b"\r\n", b""), name      # CRLF only
    ja = files[folder + "readme-ja.txt"][3:].decode("utf-8")
    assert f"Quorvane {VERSION} (x64版)" in ja
    for text in ("TCP 45000", "UDP 56765", "Plugins", "/tvtpipe /tvtplay", "EpgDataCap3.dll", "アンインストール"):
        assert text in ja, text
    assert "@" not in re.sub(r"[\w.-]+@[\w.-]+", "", ja)          # every placeholder filled


# What a new user asks first, and the words each readme answers it with (Japanese, English).
FIRST_QUESTIONS = {
    "ending Quorvane closes TVTest": ("Quorvane を終了すると TVTest も終了します", "Ending Quorvane also closes TVTest"),
    "... also when uninstalling": ("TVTest も一緒に終了します", "This also closes\r\n     TVTest"),
    "where the EPG files come from": ("EpgDataCap_Bon.exe と EpgTimerSrv.exe", "EpgDataCap_Bon.exe and\r\n  EpgTimerSrv.exe"),
    "an EPG folder lists only channels with data": ("空のフォルダー", "an empty folder"),
    "where BonDriver_Pipe.dll goes": ("BonDriver_Pipe.dll は TVTest の BonDriver フォルダー",
                                      "BonDriver_Pipe.dll goes into TVTest's BonDriver folder"),
    "what TvtPlay adds": ("TvtPlay が加えるもの", "What TvtPlay adds"),
    "the file list needs a TS folder": ("ファイル一覧 (「ファイル」) は空のままです", "file list (\"ファイル\") stays empty"),
    "the firewall's question": ("「アクセスを許可する」", '"Allow access"'),
    "opening the browser remote": ("QR コードを読み取るとリモコンが", "point the phone's camera at the code"),
}


def test_the_readmes_answer_what_new_users_ask_first(packages):
    files = members(packages["x64"])
    folder = f"Quorvane-{VERSION}-x64/"
    ja, en = (files[folder + name][3:].decode("utf-8") for name in ("readme-ja.txt", "readme-en.txt"))
    for question, (ja_words, en_words) in FIRST_QUESTIONS.items():
        assert ja_words in ja, question
        assert en_words in en, question


@pytest.fixture
def installed(packages, tmp_path):
    """The x64 zip unpacked as the readme says: the program in a folder of its
    own, Halvexa.tvtp copied into TVTest's Plugins folder."""
    with zipfile.ZipFile(packages["x64"]) as z:
        z.extractall(tmp_path / "unpacked")
    return tmp_path / "unpacked" / f"Quorvane-{VERSION}-x64"


class InstalledQuorvane(Quorvane):
    def lay_out(self):  # the folder is the unpacked package; only the settings are the user's
        self.ini.write_bytes(self.settings.encode("cp932"))
        return self


def test_the_installed_x64_package_presses_a_button_in_tvtest(wine, installed, tmp_path):
    site = Site(tmp_path / "site")
    standin = StandIn(wine, tmp_path / "TVTest", plugins=[installed / "Plugins" / "Halvexa.tvtp"],
                      options=[f"--drivers-dir={windows_path(site.drivers)}"]).start()
    try:
        with InstalledQuorvane(wine, installed, PORT, site.settings(PORT)) as host:
            since = standin.mark()
            assert host.get("/ButtonDown?button=5") == (200, "OK")
            press = standin.wait_for("button_down", since)
            assert (press["controller"], press["button"], press["result"]) == ("Halvexa", "ボタン6", 1)
    finally:
        standin.stop()
