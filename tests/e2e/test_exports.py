"""Both builds of Halvexa.tvtp export TVTest's four entry points under their
plain names (32-bit stdcall names would otherwise carry "@n"), and nothing
else; and they need nothing beside them but Windows' own DLLs."""
import os
import re
import subprocess

import pytest

from winehelp import WIN32_BIN, WIN64_BIN

ENTRY_POINTS = ["TVTFinalize", "TVTGetPluginInfo", "TVTGetVersion", "TVTInitialize"]
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}
BUILDS = [(WIN32_BIN, "pei-i386"), (WIN64_BIN, "pei-x86-64")]


def objdump(folder):
    plugin = folder / "Halvexa.tvtp"
    if not plugin.exists():
        pytest.fail(f"not built: {plugin} (run scripts/build)")
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(plugin)], capture_output=True, text=True,
                          timeout=60, check=True, env={**os.environ, "LC_ALL": "C"}).stdout  # untranslated


@pytest.mark.parametrize("folder, file_format", BUILDS)
def test_plugin_exports_the_four_entry_points_by_plain_name(folder, file_format):
    out = objdump(folder)
    assert re.search(r"file format (\S+)", out).group(1) == file_format
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    assert sorted(re.findall(r"\]\s+(\S+)", table)) == ENTRY_POINTS


@pytest.mark.parametrize("folder, file_format", BUILDS)
def test_plugin_imports_only_system_dlls(folder, file_format):
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump(folder))}
    assert imports and imports <= SYSTEM_DLLS


def test_the_tests_read_every_protocol_value_from_the_shared_header():
    """The test side takes the protocol from the header the programs compile;
    a renamed or reshaped entry there must show here, not as a silent default."""
    from halvexa import PROTOCOL
    expected = {"CMD_BUTTON_DOWN", "CMD_CLOSE", "CMD_SET_DRIVER", "CMD_GET_DRIVER_PATH", "CMD_SET_CHANNEL",
                "CMD_SET_VOLUME", "TVTPLAY_GET_DURATION", "TVTPLAY_SEEK", "TVTPLAY_GET_POSITION", "SharedBlockSize",
                "DriverPathCapacity", "TuningSpaceOffset", "ChannelOffset", "MESSAGE_NAME", "TVTPLAY_MESSAGE_NAME",
                "SHARED_BLOCK_NAME"}
    assert expected <= PROTOCOL.keys()
    assert len({PROTOCOL[k] for k in expected if k.startswith("CMD_")}) == 6
