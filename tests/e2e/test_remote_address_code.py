"""Where a user at the PC finds the browser remote: the settings window's
status line and QR code, and the code in the tray menu. Every code is read
back from a screenshot with zbarimg, as a phone's camera would read it, and
the address it holds is one the server answers to as its own.

The address is the host's own choice: the computer's name, resolved to its
first IPv4 address, or the name itself when it does not resolve. Each case
runs Quorvane as a PC with that name and hosts file would: Wine in a UTS and
mount namespace of its own, with the name set and /etc/hosts and the name
service switch replaced (files only, so no name leaves the machine)."""
import socket
import subprocess
import urllib.request

import pytest

from quorvane import Quorvane, Site, port_taken, require_built, screenshot, wintool
from winehelp import REPO_ROOT, WineError, wait_until

ARTEFACTS = REPO_ROOT / "build" / "e2e-results"
WM_SYSCOMMAND, SC_MINIMIZE, WM_CANCELMODE = 0x0112, 0xF020, 0x001F
WM_TRAY_ICON, WM_RBUTTONUP = 0x8001, 0x0205
LONG_NAME = "quorvane-living-room-pc-with-a-name-as-long-as-dns-allows-12345"  # 63 characters
STATUS_PLACE = (317, 208)

# case: (computer name, its address in the hosts file, port); None: this machine's own
CASES = {
    "lan-address": ("quorvane-pc", "192.168.1.23", 45000),
    "long-host-name": (LONG_NAME, None, 45132),
    "own-name-other-port": (None, None, 50123),
}


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    require_built()
    return Site(tmp_path_factory.mktemp("pc"))


def as_computer(folder, name, address):
    """A wrapper that runs Wine as the computer `name`, which resolves to
    `address` (or to nothing) through the hosts file alone."""
    hosts, nsswitch = folder / "hosts", folder / "nsswitch.conf"
    hosts.write_text("127.0.0.1 localhost\n" + (f"{address} {name}\n" if address else ""))
    nsswitch.write_text("hosts: files\n")
    script = 'hostname "$1" && mount --bind "$2" /etc/hosts && mount --bind "$3" /etc/nsswitch.conf ' \
             '&& shift 3 && exec "$@"'
    return ["unshare", "--uts", "--mount", "sh", "-c", script, "computer", name, str(hosts), str(nsswitch)]


def own_address():
    """What the host makes of this machine's name: its first IPv4 address, else the name."""
    try:
        return socket.gethostbyname(socket.gethostname())
    except OSError:
        return socket.gethostname()


def namespaces_allowed():
    return subprocess.run(["unshare", "--uts", "--mount", "true"], capture_output=True).returncode == 0


def read_codes(png):
    """The texts of every QR code zbarimg finds in the picture."""
    done = subprocess.run(["zbarimg", "--raw", "-q", "--nodbus", "-Sdisable", "-Sqrcode.enable", str(png)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode in (0, 4), done.stderr  # 4: no code found
    return done.stdout.splitlines()


def codes_on_screen(wine, png, expected, window="Quorvane"):
    """The codes read from a screenshot of the window (or the screen), taken
    again for a few seconds while they differ from `expected`: the window
    may still be painting what the status line already says."""
    codes = []

    def as_expected():
        nonlocal codes
        codes = read_codes(screenshot(wine, png, window=window))
        return codes == expected
    try:
        wait_until(as_expected, 15, f"the screen to show the codes {expected}", interval=0.5)
    except WineError:
        pass  # the assertion shows what was read
    return codes


def page_for(port, authority):
    """The browser remote's page as a phone asks for it at the decoded
    address (sent to loopback, the address in the Host header)."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}/", headers={"Host": authority})
    with urllib.request.urlopen(request, timeout=30) as reply:
        return reply.status, reply.read().decode("utf-8")


def status_line(host):
    return next(c for c in host.controls()["children"] if (c["x"], c["y"]) == STATUS_PLACE)["text"]


def tray_menu_codes(wine, host, png, expected):
    """Opens the tray icon's menu as a right click does, reads the codes on
    the screen and closes the menu again."""
    wintool(wine, "post", f"--hwnd={host.hwnd}", f"--msg={WM_TRAY_ICON}", f"--lparam={WM_RBUTTONUP}")

    def menu():
        menus = wintool(wine, "windows", "--class=#32768", "--placement")["windows"]
        return next((m for m in menus if m["visible"] and m["pid"] == host.pid), None)
    try:
        wait_until(menu, 20, "the tray menu")
        return codes_on_screen(wine, png, expected, window="root")
    finally:
        def closed():
            try:
                wintool(wine, "post", f"--hwnd={host.hwnd}", f"--msg={WM_CANCELMODE}")
            except WineError:
                pass  # asked again on the next round
            return menu() is None
        wait_until(closed, 30, "the tray menu to close", interval=0.5)


@pytest.mark.parametrize("case", CASES)
def test_the_window_and_the_tray_show_the_address_as_status_line_and_code(wine, site, tmp_path, case):
    name, address, port = CASES[case]
    if port_taken(port):
        pytest.skip(f"port {port} is held by another program")
    wrapper = ()
    if name is None:
        expected = f"http://{own_address()}:{port}/"
    else:
        if not namespaces_allowed():
            pytest.skip("unshare --uts --mount is not allowed here (it needs root)")
        wrapper = as_computer(tmp_path, name, address)
        expected = f"http://{address or name}:{port}/"
    host = Quorvane(wine, tmp_path / "quorvane", port, site.settings(port), wrapper=wrapper)
    with host:
        assert status_line(host) == "待受中 " + expected
        assert codes_on_screen(wine, ARTEFACTS / f"browser-remote-{case}.png", [expected]) == [expected]
        # The code holds an address that this server serves the remote at.
        status, page = page_for(port, expected.removeprefix("http://").rstrip("/"))
        assert status == 200 and "<html" in page.lower()

        # With the window hidden, the tray menu is the only place the code shows.
        wintool(wine, "post", f"--hwnd={host.hwnd}", f"--msg={WM_SYSCOMMAND}", f"--wparam={SC_MINIMIZE}")
        wait_until(lambda: not host.window()["visible"], 10, "the window to hide")
        assert tray_menu_codes(wine, host, ARTEFACTS / f"tray-menu-{case}.png", [expected]) == [expected]


def test_stopped_servers_say_why_and_show_no_code(wine, site, tmp_path):
    port = 45133
    with Quorvane(wine, tmp_path / "quorvane", port, site.settings(port)) as host:
        assert status_line(host).startswith("待受中 http://")
        host.stop_servers()
        assert status_line(host) == "停止中: Stopで止めました"
        assert codes_on_screen(wine, ARTEFACTS / "browser-remote-stopped.png", []) == []
        wintool(wine, "post", f"--hwnd={host.hwnd}", f"--msg={WM_SYSCOMMAND}", f"--wparam={SC_MINIMIZE}")
        wait_until(lambda: not host.window()["visible"], 10, "the window to hide")
        assert tray_menu_codes(wine, host, ARTEFACTS / "tray-menu-stopped.png", []) == []
