"""Both builds of Halvexa.tvtp export TVTest's four entry points, and both
builds of our EpgDataCap3.dll the EPG library's five, under their plain
names (32-bit stdcall names would otherwise carry "@n"), and nothing else;
and they need nothing beside them but Windows' own DLLs."""
import os
import re
import subprocess

import pytest

from winehelp import WIN32_BIN, WIN64_BIN

# file, its entry points, the DLLs it may import
LIBRARIES = [
    ("Halvexa.tvtp", ["TVTFinalize", "TVTGetPluginInfo", "TVTGetVersion", "TVTInitialize"],
     {"kernel32.dll", "user32.dll", "msvcrt.dll"}),
    ("EpgDataCap3.dll", ["AddTSPacketEP", "GetEpgInfoListEP", "GetServiceListEpgDBEP", "InitializeEP",
                         "UnInitializeEP"], {"kernel32.dll", "msvcrt.dll"}),
]
BUILDS = [(WIN32_BIN, "pei-i386"), (WIN64_BIN, "pei-x86-64")]
CASES = [(folder / name, file_format, entry_points, system_dlls)
         for name, entry_points, system_dlls in LIBRARIES for folder, file_format in BUILDS]


def objdump(library):
    if not library.exists():
        pytest.fail(f"not built: {library} (run scripts/build)")
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(library)], capture_output=True, text=True,
                          timeout=60, check=True, env={**os.environ, "LC_ALL": "C"}).stdout  # untranslated


@pytest.mark.parametrize("library, file_format, entry_points, system_dlls", CASES)
def test_library_exports_its_entry_points_by_plain_name(library, file_format, entry_points, system_dlls):
    out = objdump(library)
    assert re.search(r"file format (\S+)", out).group(1) == file_format
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    assert sorted(re.findall(r"\]\s+(\S+)", table)) == entry_points


@pytest.mark.parametrize("library, file_format, entry_points, system_dlls", CASES)
def test_library_imports_only_system_dlls(library, file_format, entry_points, system_dlls):
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump(library))}
    assert imports and imports <= system_dlls
