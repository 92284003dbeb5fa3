"""The notification area shows Quorvane's own icon. The test runs Quorvane in
a Wine desktop with a taskbar, which changes the screen size Wine reports to
the programs of the session; the module's name keeps it last in the run."""
import re
import subprocess

from quorvane import Quorvane, Site, require_built
from winehelp import REPO_ROOT, kill_group, wait_until

ARTEFACTS = REPO_ROOT / "build" / "e2e-results"
PORT = 45197

# The program's own icon, as tools/make-icon draws it: a deep blue tile with a
# teal picture on the remote's screen; Wine's default icon has neither.
ICON_COLOURS = [(0x1E, 0x5E, 0xC8), (0x3C, 0xD0, 0xC0)]


def holds_icon_colours(png, box):
    """Whether the part `box` (x, y, width, height) of the screenshot shows both colours of the icon."""
    x, y, w, h = box
    out = subprocess.run(["convert", str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, timeout=30, check=True).stdout
    pixels = re.findall(r"srgba?\((\d+),(\d+),(\d+)", out)
    return all(any(all(abs(int(c) - e) <= 40 for c, e in zip(p, colour)) for p in pixels) for colour in ICON_COLOURS)


def test_the_tray_shows_the_programs_own_icon(wine, tmp_path):
    """In a Wine desktop with a taskbar, the notification area shows Quorvane's
    icon, not Wine's default one (the picture is kept as an artefact)."""
    require_built()
    site = Site(tmp_path / "pc")
    host = Quorvane(wine, tmp_path / "quorvane", PORT, site.settings(PORT, Minimize=1)).lay_out()
    desktop = wine.spawn("explorer", "/desktop=quorvane-tray,800x600", host.folder / "Quorvane.exe",
                         log_path=tmp_path / "desktop.log", cwd=host.folder)
    shot = ARTEFACTS / "tray-icon.png"
    try:
        # The notification area sits at the right end of the taskbar, the bottom row of the desktop.
        def tray_shows_icon():
            subprocess.run(["import", "-window", "root", str(shot)], env={**wine.env, "LC_ALL": "C.UTF-8"},
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30, check=True)
            return holds_icon_colours(shot, (740, 576, 60, 24))
        shot.parent.mkdir(parents=True, exist_ok=True)
        wait_until(tray_shows_icon, 60, "Quorvane's tray icon")
    finally:
        kill_group(desktop)
