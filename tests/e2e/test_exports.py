"""Both builds of Halvexa.tvtp export TVTest's four entry points under their
plain names (32-bit stdcall names would otherwise carry "@n"), and nothing else."""
import os
import re
import subprocess

import pytest

from winehelp import WIN32_BIN, WIN64_BIN

ENTRY_POINTS = ["TVTFinalize", "TVTGetPluginInfo", "TVTGetVersion", "TVTInitialize"]


def pe_exports(path):
    """(file format, exported names) as objdump reads the PE file."""
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(path)], capture_output=True, text=True,
                         timeout=60, check=True, env={**os.environ, "LC_ALL": "C"}).stdout
    fmt = re.search(r"file format (\S+)", out).group(1)
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return fmt, sorted(re.findall(r"\]\s+(\S+)", table))


@pytest.mark.parametrize("folder, file_format", [(WIN32_BIN, "pei-i386"), (WIN64_BIN, "pei-x86-64")])
def test_plugin_exports_the_four_entry_points_by_plain_name(folder, file_format):
    plugin = folder / "Halvexa.tvtp"
    if not plugin.exists():
        pytest.fail(f"not built: {plugin} (run scripts/build)")
    assert pe_exports(plugin) == (file_format, ENTRY_POINTS)
