"""The phone's HTTP commands against Quorvane.exe under Wine, with the TVTest
stand-in and the real plug-in Halvexa as the viewer (or no viewer at all).
One Quorvane serves the whole module; the stand-in is restarted only when a
test needs other stand-in options. What reached the viewer is read from the
stand-in's journal."""
import os
import re
import signal
import socket
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from halvexa import CMD_BUTTON_DOWN, CMD_SET_VOLUME, MESSAGE_NAME, TVTPLAY_MESSAGE_NAME
from quorvane import CHANNEL_NUMBERS, Quorvane, ROWS, serving, Site, viewer_slots
from winehelp import wait_until, windows_path

PORT = 45101
T, S, S2, PIPE = "BonDriver_T.dll", "BonDriver_S.dll", "BonDriver_S2.dll", "BonDriver_pipe.dll"
PLAIN = ("--driver=" + T, "--duration=3600000", "--position=600000")


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    return Site(tmp_path_factory.mktemp("pc"))


@pytest.fixture(scope="module")
def host(wine, site):
    yield from serving(wine, site, PORT)


@pytest.fixture(scope="module")
def viewers(wine, host, site, tmp_path_factory):
    yield from viewer_slots(wine, host, site, tmp_path_factory.mktemp("viewers"))


# --- buttons, volume, paths, TvtPlay's numbers ----------------------------------------------------

def viewer_messages(standin, since):
    """The "Halvexa" messages that reached the viewer since the mark: (code, lParam)."""
    return [(e["wparam"], e["lparam"]) for e in standin.events("registered_message", since) if e["name"] == MESSAGE_NAME]


def tvtplay_messages(standin, since):
    return [(e["code"], e["lparam"]) for e in standin.events("tvtplay", since)]


@pytest.mark.parametrize("query, reply, sent", [
    ("?button=5", "OK", [(CMD_BUTTON_DOWN, 5)]),
    ("?button=0", "OK", [(CMD_BUTTON_DOWN, 0)]),
    ("?button=31", "OK", [(CMD_BUTTON_DOWN, 31)]),
    ("?BUTTON=7", "OK", [(CMD_BUTTON_DOWN, 7)]),          # parameter names ignore letter case
    ("?button=8&button=9", "OK", [(CMD_BUTTON_DOWN, 8)]),  # the first occurrence counts
    ("?button=36", "OK", []),                              # terrestrial, BS, CS, file: nothing to do
    ("?button=39", "OK", []),
    ("?button=40", "ERROR", []),
    ("?button=-1", "ERROR", []),
    ("", "ERROR", []),
    ("?button=five", "ERROR", []),
])
def test_button_down_with_a_viewer(viewers, host, query, reply, sent):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.get("/ButtonDown" + query) == (200, reply)
    assert viewer_messages(standin, since) == sent
    pressed = [e["index"] for e in standin.events("button_down", since)]
    assert pressed == [lparam for _, lparam in sent]


def test_button_five_presses_the_controllers_sixth_button(viewers, host):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.text("/ButtonDown?button=5") == "OK"
    press = standin.events("button_down", since)[0]
    assert (press["controller"], press["button"], press["result"]) == ("Halvexa", "ボタン6", 1)


@pytest.mark.parametrize("volume", ["30", "0", "100", "250"])  # passed on unchanged; TVTest judges it
def test_set_volume_passes_the_value_to_the_viewer(viewers, host, volume):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.text(f"/SetVolume?volume={volume}") == "OK"
    assert viewer_messages(standin, since) == [(CMD_SET_VOLUME, int(volume))]


@pytest.mark.parametrize("path", ["/getfilelist", "/GETCHANNELLIST?space=0", "/buttondown?button=5", "/exit",
                                  "/index.html", "/web", "/Nothing", "/ButtonDown/", "/GetDuration.txt"])
def test_unknown_and_wrongly_cased_paths_answer_error(viewers, host, path):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.get(path) == (200, "ERROR")
    assert viewer_messages(standin, since) == [] and tvtplay_messages(standin, since) == []


@pytest.mark.parametrize("method, path, reply", [
    ("POST", "/ButtonDown?button=5", "OK"),
    ("HEAD", "/ButtonDown?button=5", ""),                   # pressed; the reply has no body
    ("GET", "/ButtonDown?button=%35", "OK"),                # the query is percent-decoded
    ("GET", "/%42utton%44own?%62utton=5", "OK"),            # and the path
    ("GET", "/ButtonDown?button=5&x=%E3%83%9C", "OK"),
])
def test_every_method_and_percent_encoding_reach_the_button(viewers, host, method, path, reply):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.get(path, method=method) == (200, reply)
    assert viewer_messages(standin, since) == [(CMD_BUTTON_DOWN, 5)]


def test_exit_answers_ok_and_changes_nothing(viewers, host):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.get("/Exit") == (200, "OK")
    assert host.answers()
    assert standin.running() and standin.events("registered_message", since) == []


def test_duration_and_position_come_from_tvtplay(viewers, host):
    viewers.use(PLAIN)
    assert host.get("/GetDuration") == (200, "3600000")
    assert host.get("/GetPosition") == (200, "600000")


# --- channel lists and channel selection ----------------------------------------------------------

@pytest.mark.parametrize("space", [0, 1, 2])
def test_channel_lists(host, space):
    assert host.text(f"/GetChannelList?space={space}").split("\f") == ROWS[space]


@pytest.mark.parametrize("query", ["?space=3", "?space=-1"])
def test_channel_list_of_no_kind_answers_error_and_empties_the_map(host, query):
    assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
    assert host.get("/GetChannelList" + query) == (200, "ERROR")
    status, _ = host.get("/SelectUHF?channel=0")
    assert status == 500


def test_channel_list_without_space_lists_terrestrial(host):
    assert host.text("/GetChannelList").split("\f") == ROWS[0]


def channel_steps(standin, since):
    """What the selection asked of TVTest: ("driver", file, result) and ("channel", space, channel, result)."""
    steps = []
    for e in standin.events(since=since):
        if e["event"] == "set_driver":
            steps.append(("driver", e["name"].rsplit("\\", 1)[-1], e["result"]))
        elif e["event"] == "set_channel":
            steps.append(("channel", e["space"], e["channel"], e["result"]))
    return steps


def select_from(viewers, host, site, refuse, current, listed, path, row):
    """Puts TVTest on driver `current`, lists kind `listed`, selects row `row` with `path`:
    (reply, the steps TVTest saw, seconds the reply took)."""
    standin = viewers.use(PLAIN + tuple(refuse))
    assert standin.send(3, None, f"--string={site.driver(current)}")["result"] == 1
    assert host.text(f"/GetChannelList?space={listed}").split("\f") == ROWS[listed]
    since = standin.mark()
    started = time.monotonic()
    reply = host.get(f"{path}?channel={row}")
    took = time.monotonic() - started
    assert [e["event"] for e in standin.events(since=since)][:1] == ["get_driver_path"]
    return reply, channel_steps(standin, since), took


def assert_selection(viewers, host, site, refuse, current, listed, path, row, steps):
    reply, seen, took = select_from(viewers, host, site, refuse, current, listed, path, row)
    assert reply == (200, "OK")
    assert seen == steps
    # Half a second for TVTest to settle before each channel request.
    assert took >= 0.45 * sum(1 for s in steps if s[0] == "channel")


@pytest.mark.parametrize("current, listed, path, row, steps", [
    # The current driver serves the space: no switch.
    (T, 0, "/SelectUHF", 2, [("channel", 0, 3, 1)]),
    (S, 2, "/SelectCS", 1, [("channel", 1, 1, 1)]),
    (S, 1, "/SelectBS", 5, [("channel", 0, 6, 1)]),
    # It does not: the first driver of the space is switched in.
    (T, 1, "/SelectBS", 1, [("driver", S, 1), ("channel", 0, 2, 1)]),
    (S, 0, "/SelectUHF", 3, [("driver", T, 1), ("channel", 0, 4, 1)]),
])
def test_select_channel(viewers, host, site, current, listed, path, row, steps):
    assert_selection(viewers, host, site, (), current, listed, path, row, steps)


def test_select_bs_uses_the_map_of_the_last_list_whatever_its_kind(viewers, host, site):
    """Row 3 of the terrestrial list is row 3 for /SelectBS too: BS position 3 tunes channel 4."""
    reply, seen, _ = select_from(viewers, host, site, (), T, 0, "/SelectBS", 3)
    assert reply == (200, "OK")
    assert seen == [("driver", S, 1), ("channel", 0, CHANNEL_NUMBERS[1][3], 1)]


@pytest.mark.parametrize("listed, path, row", [
    (2, "/SelectBS", 3),    # the CS list has 2 rows, the BS catalogue 6: the map decides
    (0, "/SelectUHF", 4),
    (0, "/SelectUHF", -1),
])
def test_select_outside_the_last_list_fails_and_sends_nothing(viewers, host, site, listed, path, row):
    standin = viewers.use(PLAIN)
    assert host.text(f"/GetChannelList?space={listed}").split("\f") == ROWS[listed]
    since = standin.mark()
    status, body = host.get(f"{path}?channel={row}")
    assert status == 500 and body
    assert viewer_messages(standin, since) == []


def test_select_beyond_the_catalogue_of_the_kind_fails(viewers, host, site):
    """Row 3 of the terrestrial list is no CS channel (CS has 2)."""
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={site.driver(S)}")["result"] == 1
    assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
    since = standin.mark()
    status, body = host.get("/SelectCS?channel=3")
    assert status == 500 and body
    assert [e for e in standin.events("set_channel", since)] == []


# --- files ----------------------------------------------------------------------------------------

def enter_ts_folder(host, site):
    assert host.text("/GetFileList?dir=-2") == windows_path(site.ts)
    listing = host.text("/GetFileList?dir=0").split("\f")
    assert listing == ["/..", "/ドラマ", "2026-12-01 ニュース7.ts", "2026-12-02 クローズアップ現代.ts"]
    return listing


def drop_steps(standin, since):
    steps = []
    for e in standin.events(since=since):
        if e["event"] == "set_driver":
            steps.append(("driver", e["name"], e["result"]))
        elif e["event"] == "set_channel":
            steps.append(("channel", e["space"], e["channel"]))
        elif e["event"] == "dropfiles":
            steps.append(("drop",))
    return steps


@pytest.mark.parametrize("current, steps", [
    (T, [("driver", PIPE, 1), ("channel", 0, 0), ("drop",)]),
    (PIPE, [("drop",)]),                                            # already on the pipe driver
    ("bondriver_pipe.dll", [("driver", PIPE, 1), ("channel", 0, 0), ("drop",)]),  # the name is compared exactly
])
def test_select_file_switches_to_the_pipe_driver_and_drops_the_file(viewers, host, site, current, steps):
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={current}")["result"] == 1
    enter_ts_folder(host, site)
    since = standin.mark()
    assert host.get("/SelectFile?index=2") == (200, "OK")
    standin.barrier()  # the drop, posted before the reply, is journaled by now, and a second one would be
    assert drop_steps(standin, since) == steps


def test_browsing_into_a_sub_folder_and_back_and_playing_there(viewers, host, site):
    standin = viewers.use(PLAIN)
    listing = enter_ts_folder(host, site)
    assert host.text(f"/GetFileList?dir={listing.index('/ドラマ')}").split("\f") == ["/..", "第1話.ts"]
    assert host.text("/GetFileList?dir=1").split("\f") == ["/..", "第1話.ts"]  # a file: the same listing
    assert host.text("/GetFileList").split("\f") == ["/..", "第1話.ts"]       # re-read
    since = standin.mark()
    assert host.get("/SelectFile?index=1") == (200, "OK")
    standin.wait_for("dropfiles", since, timeout=10)
    assert host.text("/GetFileList?dir=0").split("\f") == listing              # up
    assert host.text("/GetFileList?dir=0") == windows_path(site.ts)            # up to the top


def test_select_file_outside_the_listing_fails_after_the_switch(viewers, host, site):
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={T}")["result"] == 1
    enter_ts_folder(host, site)
    since = standin.mark()
    status, body = host.get("/SelectFile?index=4")
    assert status == 500 and body
    standin.barrier()  # a drop posted before the reply would be journaled by now
    assert drop_steps(standin, since) == [("driver", PIPE, 1), ("channel", 0, 0)]


# --- several phones at once -----------------------------------------------------------------------

def test_concurrent_selections_do_not_interleave_their_viewer_sequences(viewers, host, site):
    """Six phones select at once, terrestrial and BS in turn, so that each
    selection switches drivers. Each sequence (read the driver, maybe switch,
    tune) must reach TVTest whole: another phone's write into the shared block
    between them would tune the wrong channel or switch to a garbled driver."""
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={site.driver(T)}")["result"] == 1
    assert host.text("/GetChannelList?space=0").split("\f") == ROWS[0]
    since = standin.mark()
    requests = [f"/Select{'BS' if i % 2 == 0 else 'UHF'}?channel={i // 2}" for i in range(6)]
    with ThreadPoolExecutor(len(requests)) as pool:
        replies = list(pool.map(host.get, requests))
    assert replies == [(200, "OK")] * len(requests)

    tuned = {T: {(0, CHANNEL_NUMBERS[0][r]) for r in range(3)}, S: {(0, CHANNEL_NUMBERS[1][r]) for r in range(3)}}
    sequences, current = [], None
    for e in standin.events(since=since):
        if e["event"] == "get_driver_path":
            assert current is None, f"a sequence began inside another: {sequences}"
            current = []
        elif e["event"] in ("set_driver", "set_channel"):
            assert current is not None, e
            if e["event"] == "set_driver":
                assert e["name"] in (site.driver(T), site.driver(S)) and e["result"] == 1, e
            else:
                driver = e["driver"].rsplit("\\", 1)[-1]
                assert (e["space"], e["channel"]) in tuned[driver], e
                sequences.append(current + [driver])
                current = None
            if current is not None:
                current.append(e["event"])
    assert current is None and len(sequences) == len(requests)



def outcome(request):
    """A request's reply, or the error that ended its connection."""
    try:
        return request.result(timeout=60)
    except OSError as error:
        return type(error).__name__


# What the phone hears of a selection that a Stop cut short.
STOPPED_OUTCOMES = ((200, "OK"), "ConnectionResetError", "RemoteDisconnected", "URLError")


def select_bs_under_way(pool, viewers, host, site):
    """A phone's selection of a BS channel, sent through the pool and waited for until TVTest has
    been asked to switch to the BS driver; the stand-in and the request."""
    standin = viewers.use(PLAIN)
    assert standin.send(3, None, f"--string={site.driver(T)}")["result"] == 1
    assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]
    since = standin.mark()
    request = pool.submit(host.get, "/SelectBS?channel=1")
    standin.wait_for("set_driver", since)
    return standin, request


def test_stop_while_a_selection_waits_for_tvtest(viewers, host, site):
    """Stop pressed while a phone's selection is in its half-second wait: the
    phone hears OK or loses its connection, and the servers start again."""
    with ThreadPoolExecutor(1) as pool:
        _, request = select_bs_under_way(pool, viewers, host, site)
        host.stop_servers()
        assert outcome(request) in STOPPED_OUTCOMES
    assert not host.answers()
    host.start_servers()
    assert host.get("/GetDuration") == (200, "3600000")
    assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]


# Wine, like Windows, calls a window hung when its thread has not looked at its messages for this long:
# other programs then get no answer from it (wintool reads no control).
HUNG_AFTER_S = 5


def test_the_window_answers_while_stop_waits_for_a_slow_tvtest(viewers, host, site):
    """Stop pressed while TVTest takes its time over a phone's channel switch (a real tuner can
    take seconds to open): the stop waits for the selection, and meanwhile the window answers,
    both buttons off; then the servers stop and start again."""
    with ThreadPoolExecutor(1) as pool:
        standin, request = select_bs_under_way(pool, viewers, host, site)
        os.killpg(standin.proc.pid, signal.SIGSTOP)  # TVTest busy with the switch
        try:
            host.click("Stop")
            time.sleep(HUNG_AFTER_S + 1)
            assert (host.control("Start")["enabled"], host.control("Stop")["enabled"]) == (False, False)
        finally:
            os.killpg(standin.proc.pid, signal.SIGCONT)
        wait_until(lambda: host.control("Start")["enabled"], 30, "the servers to stop")
        assert outcome(request) in STOPPED_OUTCOMES
    assert not host.answers()
    host.start_servers()
    assert host.get("/GetDuration") == (200, "3600000")


def raw_exchange(port, data, timeout=10):
    """Sends raw bytes on a fresh connection and reads until the server closes it or goes quiet."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as conn:
        conn.sendall(data)
        conn.settimeout(2)
        received = b""
        try:
            while chunk := conn.recv(65536):
                received += chunk
        except (socket.timeout, ConnectionResetError):
            pass
        return received


# The phone addresses the PC by its IP address; a Host that names another machine is refused.
KEEP_ALIVE_PAIR = (b"GET /ButtonDown?button=36 HTTP/1.1\r\nHost: 192.168.1.5\r\n\r\n"
                   b"GET /GetChannelList?space=2 HTTP/1.1\r\nHost: 192.168.1.5\r\nConnection: close\r\n\r\n")


@pytest.mark.parametrize("data, expected", [
    (b"GARBAGE\r\n\r\n", [b"400"]),
    (b"GET /Exit HTTP/1.1\r\nHost: 192.168.1.5\r\nX-Long: " + b"a" * 17000 + b"\r\n\r\n", [b"400", b"431", None]),
    (b"GET /Exit HTTP/1.1\r\nHost: 192.168.1.5\r\n", [None]),  # never finished: nothing, then the phone gives up
    (b"\x00\xff" * 64 + b"\r\n\r\n", [b"400"]),
    (KEEP_ALIVE_PAIR, [b"200", b"200"]),               # two requests on one connection, both answered
])
def test_malformed_and_pipelined_requests(host, data, expected):
    received = raw_exchange(host.port, data)
    statuses = re.findall(rb"HTTP/1\.[01] (\d{3}) ", received)  # a reply may follow a body at once
    if expected == [None]:
        assert statuses == []
    elif None in expected:
        assert len(statuses) <= 1 and (not statuses or statuses[0] in expected), received[:200]
    else:
        assert statuses == expected, received[:200]
    if data == KEEP_ALIVE_PAIR:
        assert received.endswith("\f".join(ROWS[2]).encode("utf-8"))
    assert host.answers()  # the server serves on


# --- TVTest started otherwise: other TvtPlay answers, refusing drivers, hidden, closed ------------

@pytest.mark.parametrize("duration, position, target", [
    (3600000, 500, 1800000),
    (3600000, 0, 0),
    (3600000, 1, 3600),
    (2147483647, 1000, 2147483647),  # the product needs 64 bits
    (2147483647, 999, 2145336163),   # truncated toward zero
    (2147483647, 1, 2147483),
])
def test_seek_sends_the_per_mille_of_the_duration(viewers, host, duration, position, target):
    standin = viewers.use(PLAIN if duration == 3600000 else ("--driver=" + T, f"--duration={duration}"))
    since = standin.mark()
    assert host.get(f"/Seek?position={position}") == (200, "OK")
    assert tvtplay_messages(standin, since) == [(0, 0), (1, target)]


def test_seek_without_a_duration_sends_no_target(viewers, host):
    standin = viewers.use(("--driver=" + T, "--duration=0"))
    since = standin.mark()
    assert host.get("/Seek?position=500") == (200, "OK")
    assert tvtplay_messages(standin, since) == [(0, 0)]


def test_without_tvtplay_duration_and_position_are_0_and_seek_does_nothing(viewers, host):
    standin = viewers.use(("--driver=" + T, "--no-tvtplay"))
    since = standin.mark()
    assert host.get("/GetDuration") == (200, "0")
    assert host.get("/GetPosition") == (200, "0")
    assert host.get("/Seek?position=500") == (200, "OK")
    tvtplay = [(e["wparam"], e["lparam"]) for e in standin.events("registered_message", since)
               if e["name"] == TVTPLAY_MESSAGE_NAME]
    assert tvtplay == [(0, 0), (3, 0), (0, 0)]  # asked, unanswered; no seek follows


@pytest.mark.parametrize("refuse, current, listed, path, row, steps", [
    # A driver that refuses the switch is passed over; the next one tunes with its own space number.
    (("--refuse-driver=" + S,), T, 1, "/SelectBS", 1, [("driver", S, 0), ("driver", S2, 1), ("channel", 1, 2, 1)]),
    # A driver that cannot tune is switched away from.
    (("--refuse-channel=" + S,), T, 1, "/SelectBS", 1,
     [("driver", S, 1), ("channel", 0, 2, 0), ("driver", S2, 1), ("channel", 1, 2, 1)]),
    (("--refuse-channel=" + S,), S, 2, "/SelectCS", 0,
     [("channel", 1, 0, 0), ("driver", S, 1), ("channel", 1, 0, 0), ("driver", S2, 1), ("channel", 0, 0, 1)]),
    # Every driver refuses: each was tried once, the phone still hears OK.
    (("--refuse-driver=" + S + "," + S2,), T, 1, "/SelectBS", 1, [("driver", S, 0), ("driver", S2, 0)]),
])
def test_select_channel_with_refusals(viewers, host, site, refuse, current, listed, path, row, steps):
    assert_selection(viewers, host, site, refuse, current, listed, path, row, steps)


def test_select_file_stops_when_the_pipe_driver_is_refused(viewers, host, site):
    standin = viewers.use(("--driver=" + T, "--refuse-driver=" + PIPE))
    enter_ts_folder(host, site)
    since = standin.mark()
    assert host.get("/SelectFile?index=2") == (200, "OK")
    standin.barrier()  # a drop would have been posted before the reply, and so journaled by now
    assert drop_steps(standin, since) == [("driver", PIPE, 0)]


def test_hidden_tvtest_is_no_viewer(viewers, host):
    standin = viewers.use(PLAIN + ("--hidden",))
    since = standin.mark()
    assert host.get("/GetDuration") == (200, "ERROR")
    assert host.get("/ButtonDown?button=5") == (200, "OK")
    assert standin.events("registered_message", since) == []


def test_power_off_button_closes_tvtest(viewers, host):
    """With a viewer, button 34 asks the main window to close it (the plug-in closes TVTest)."""
    standin = viewers.use(PLAIN)
    since = standin.mark()
    assert host.get("/ButtonDown?button=34") == (200, "OK")
    assert standin.wait_for("close", since)["result"] == 1
    assert standin.wait_exit() == 0
    viewers.stop()


# --- without a viewer -----------------------------------------------------------------------------

@pytest.mark.parametrize("path, reply", [
    ("/ButtonDown?button=5", "OK"),
    ("/ButtonDown?button=36", "OK"),
    ("/ButtonDown?button=40", "ERROR"),
    ("/ButtonDown", "ERROR"),
    ("/GetDuration", "ERROR"),
    ("/GetPosition", "ERROR"),
    ("/SetVolume?volume=30", "OK"),
    ("/Seek?position=500", "OK"),
    ("/SelectFile?index=1", "OK"),
    ("/SelectFile?index=99", "OK"),  # no viewer: the index is not even looked at
])
def test_without_a_viewer(viewers, host, path, reply):
    viewers.use(None)
    assert host.get(path) == (200, reply)


def test_select_channel_without_a_viewer_answers_ok(viewers, host):
    viewers.use(None)
    assert host.text("/GetChannelList?space=1").split("\f") == ROWS[1]
    assert host.get("/SelectBS?channel=2") == (200, "OK")


def test_a_viewer_started_later_is_found_by_the_next_request(viewers, host):
    viewers.use(None)
    assert host.get("/GetDuration") == (200, "ERROR")
    viewers.use(PLAIN)
    assert host.get("/GetDuration") == (200, "3600000")
