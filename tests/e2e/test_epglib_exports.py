"""Both builds of our EpgDataCap3.dll export the EPG library's five entry
points under their plain names (32-bit stdcall names would otherwise carry
"@n"), and nothing else; and they need nothing but Windows' own DLLs."""
import os
import re
import subprocess

import pytest

from winehelp import WIN32_BIN, WIN64_BIN

ENTRY_POINTS = ["AddTSPacketEP", "GetEpgInfoListEP", "GetServiceListEpgDBEP", "InitializeEP", "UnInitializeEP"]
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
BUILDS = [(WIN32_BIN, "pei-i386"), (WIN64_BIN, "pei-x86-64")]


def objdump(folder):
    library = folder / "EpgDataCap3.dll"
    if not library.exists():
        pytest.fail(f"not built: {library} (run scripts/build)")
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(library)], capture_output=True, text=True,
                          timeout=60, check=True, env={**os.environ, "LC_ALL": "C"}).stdout  # untranslated


@pytest.mark.parametrize("folder, file_format", BUILDS)
def test_library_exports_the_five_entry_points_by_plain_name(folder, file_format):
    out = objdump(folder)
    assert re.search(r"file format (\S+)", out).group(1) == file_format
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    assert sorted(re.findall(r"\]\s+(\S+)", table)) == ENTRY_POINTS


@pytest.mark.parametrize("folder, file_format", BUILDS)
def test_library_imports_only_system_dlls(folder, file_format):
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump(folder))}
    assert imports and imports <= SYSTEM_DLLS
