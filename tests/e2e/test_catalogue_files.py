"""The phone's channel list and file browser over files a user's PC really
holds: a channel file with a stray Shift-JIS lead byte, and a TS folder with
symbolic links (Wine shows a Unix link inside the folder to Windows programs
as a link, and resolves it to its target). Quorvane.exe and the TVTest
stand-in run under Wine; what reached the viewer is read from the stand-in's
journal."""
import pytest

from quorvane import Site
from winehelp import windows_path

PORT = 45131
T, PIPE = "BonDriver_T.dll", "BonDriver_pipe.dll"
PLAIN = ("--driver=" + T, "--duration=3600000", "--position=600000")

# LF line ends, a line that ends in a lone lead byte, a name that ends in
# one before its comma. Converted as a whole (as it once was under Windows)
# the first swallows the line break and the second the comma.
STRAY_CH2 = (b";#SPACE(0,UHF)\n"
             b"Stray\x82\n"
             b"Ch2,0,14,1,,1024,32736,32736,1\n"
             b"B\x82,0,15,2,,1032,32737,32737,1\n"
             b"Ch4,0,16,3,,1040,32738,32738,1\n")


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    site = Site(tmp_path_factory.mktemp("pc"))
    (site.drivers / "BonDriver_T.ch2").write_bytes(STRAY_CH2)
    sibling = site.root / "Sibling"
    sibling.mkdir()
    (sibling / "secret.ts").write_bytes(b"G" * 188)
    (site.ts / "to-root").symlink_to("/")
    (site.ts / "to-sibling").symlink_to("../Sibling")
    (site.ts / "to-drama").symlink_to("ドラマ")
    (site.ts / "secret-link.ts").symlink_to("../Sibling/secret.ts")
    # Names Windows would not write: trailing blanks and dots, a backslash.
    for name in (".. ", "...", "a\\..\\.."):
        (site.ts / name).mkdir()
    return site


def barrier(host, standin, since):
    """A command the stand-in journals: everything the host did before it has reached the viewer."""
    assert host.get("/ButtonDown?button=5") == (200, "OK")
    standin.wait_for("button_down", since, timeout=10)


# --- the channel file with a stray lead byte --------------------------------------------------------

def test_a_stray_lead_byte_merges_no_lines(host):
    rows = host.text("/GetChannelList?space=0").split("\f")
    assert len(rows) == 3, rows
    assert rows[0] == "Ch2"
    assert rows[1].startswith("B") and len(rows[1]) <= 2, rows[1]
    assert rows[2] == "Ch4"


@pytest.mark.parametrize("row, channel", [(0, 1), (1, 2), (2, 3)])
def test_each_row_tunes_its_own_line(viewers, host, site, row, channel):
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={site.driver(T)}")["result"] == 1
    host.text("/GetChannelList?space=0")
    since = standin.mark()
    assert host.get(f"/SelectUHF?channel={row}") == (200, "OK")
    tuned = [(e["space"], e["channel"]) for e in standin.events("set_channel", since)]
    assert tuned == [(0, channel)]


# --- links in the TS folder -------------------------------------------------------------------------

def enter_ts(host, site):
    assert host.text("/GetFileList?dir=-2") == windows_path(site.ts)
    return host.text("/GetFileList?dir=0").split("\f")


def assert_not_played(host, standin, index):
    """The phone picks a file that leads out of the allowed folders: an error, and nothing reaches the viewer."""
    since = standin.mark()
    status, body = host.get(f"/SelectFile?index={index}")
    assert status == 500 and "outside the allowed folders" in body
    barrier(host, standin, since)
    assert standin.events("dropfiles", since) == []


def test_links_that_lead_out_are_not_listed(host, site):
    listing = enter_ts(host, site)
    assert "/to-drama" in listing and "/ドラマ" in listing
    assert "/to-root" not in listing and "/to-sibling" not in listing
    # Wine shows a link to a file without the link attribute that Windows gives it, so the
    # listing cannot tell it from a file; playing it is refused below.
    assert listing[0] == "/.." and "2026-12-01 ニュース7.ts" in listing


def test_a_link_inside_is_browsed_and_played(viewers, host, site):
    standin = viewers.use(PLAIN)
    listing = enter_ts(host, site)
    assert host.text(f"/GetFileList?dir={listing.index('/to-drama')}").split("\f") == ["/..", "第1話.ts"]
    since = standin.mark()
    assert host.get("/SelectFile?index=1") == (200, "OK")
    standin.wait_for("dropfiles", since, timeout=10)


def test_a_file_link_that_leads_out_is_not_played(viewers, host, site):
    standin = viewers.use(PLAIN)
    listing = enter_ts(host, site)
    if "secret-link.ts" not in listing:
        pytest.skip("this Wine marks links to files: the listing already leaves it out")
    assert_not_played(host, standin, listing.index("secret-link.ts"))


# Linux replaces an entry with a link out while Quorvane runs, after the phone
# has listed the folder: what the phone then picks is checked where it leads.

def test_a_folder_that_became_a_link_outside_leads_back_to_the_top(host, site):
    later = site.ts / "later"
    later.mkdir()
    try:
        listing = enter_ts(host, site)
        later.rmdir()
        later.symlink_to("../Sibling")
        assert host.text(f"/GetFileList?dir={listing.index('/later')}").split("\f") == [windows_path(site.ts)]
    finally:
        if later.is_symlink():
            later.unlink()
        elif later.exists():
            later.rmdir()


def test_a_file_that_became_a_link_outside_is_not_played(viewers, host, site):
    standin = viewers.use(PLAIN)
    later = site.ts / "later.ts"
    later.write_bytes(b"G" * 188)
    try:
        listing = enter_ts(host, site)
        later.unlink()
        later.symlink_to("../Sibling/secret.ts")
        assert_not_played(host, standin, listing.index("later.ts"))
    finally:
        later.unlink(missing_ok=True)


@pytest.mark.parametrize("name", [".. ", "...", "a\\..\\.."])
def test_names_that_windows_reads_differently_lead_nowhere_outside(host, site, name):
    listing = enter_ts(host, site)
    if "/" + name not in listing:
        return  # not shown at all: nothing to enter
    inside = host.text(f"/GetFileList?dir={listing.index('/' + name)}").split("\f")
    outside = {"/drivers", "/quorvane", "/Sibling", "/bin", "/etc", "/tmp", "/usr"}
    assert not outside & set(inside), inside


@pytest.mark.parametrize("query", ["?dir=..", "?dir=%2e%2e", "?dir=..%5c..", "?dir=Z:%5c", "?dir=%5c%5cnas%5crec"])
def test_text_in_place_of_an_index_rereads_the_folder(host, site, query):
    listing = enter_ts(host, site)
    assert host.text("/GetFileList" + query).split("\f") == listing
