"""Quorvane's two servers as a phone on the network meets them: discovery on
the first free UDP port from 56765 (the first two taken here by this module),
the port-in-use message of a second copy, and Stop and Start in the settings
window. One Quorvane serves the module.

Discovery ports are the machine's: another Quorvane running beside the tests
(a demo, say) may hold some. The tests therefore expect the first port that
is free when the host starts, and judge other ports' replies by the HTTP port
they announce.

No check waits a fixed time for something not to happen: a port nobody has
bound cannot answer, and the responder handles datagrams one after another,
so a probe answered after some datagram proves that datagram handled."""
import fcntl
import os
import re
import socket
import struct
import threading
import time
from pathlib import Path

import pytest

from quorvane import FIRST_DISCOVERY_PORT, probe, Quorvane, ROWS
from winehelp import wait_until

PORT = 45102
LAST_DISCOVERY_PORT = FIRST_DISCOVERY_PORT + 4
SIOCGIFADDR = 0x8915
REPLY = re.compile(r"QuorvaneServer<>(?P<host>[^<>]*)<>(?P<port>\d+)<>(?P<mac>(?:[0-9A-F]{2}:){5}[0-9A-F]{2})")
PORT_EDIT = (12, 392)


def port_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        try:
            sock.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


HELD = set()  # the discovery ports that this module holds itself


@pytest.fixture(scope="module", autouse=True)
def discovery_port():
    """Holds the first two discovery ports, as another program would; the port
    the host should answer on then is the next free one (56767 on a quiet machine).
    Held before the module's host starts."""
    held = []
    try:
        for port in (FIRST_DISCOVERY_PORT, FIRST_DISCOVERY_PORT + 1):
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                sock.bind(("127.0.0.1", port))
                held.append(sock)
                HELD.add(port)
            except OSError:  # taken already
                sock.close()
        free = [p for p in range(FIRST_DISCOVERY_PORT + 2, LAST_DISCOVERY_PORT + 1) if port_free(p)]
        if not free:
            pytest.skip("every discovery port is held by other programs")
        yield free[0]
    finally:
        for sock in held:
            sock.close()
        HELD.clear()


def announcing(port):
    """The discovery ports whose replies announce this HTTP port. Only bound
    ports are asked (the time-out then only bounds a foreign program that
    holds one and never answers)."""
    bound = [p for p in range(FIRST_DISCOVERY_PORT, LAST_DISCOVERY_PORT + 1) if p not in HELD and not port_free(p)]
    replies = [probe(p) for p in bound]
    return [sender[1] for reply in replies if reply for text, sender in [reply] if f"<>{port}<>" in text]


def assert_nothing_waiting(sock):
    """Nothing has arrived on the socket (asked without waiting)."""
    sock.setblocking(False)
    with pytest.raises(BlockingIOError):
        sock.recvfrom(512)


def expected_mac():
    """The MAC of the adapter that holds the host name's first address, as Linux knows it;
    zeros for a loopback address."""
    address = socket.gethostbyname(socket.gethostname())
    for name in os.listdir("/sys/class/net"):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
            try:
                info = fcntl.ioctl(sock.fileno(), SIOCGIFADDR, struct.pack("256s", name.encode()[:15]))
            except OSError:
                continue
        if socket.inet_ntoa(info[20:24]) == address:
            return Path(f"/sys/class/net/{name}/address").read_text().strip().upper()
    return "00:00:00:00:00:00"


def assert_reply(answer, port, responder):
    assert answer is not None, f"no reply; port {port} is announced from {announcing(port)}"
    text, sender = answer
    match = REPLY.fullmatch(text)
    assert match, text
    assert match["host"].lower() == socket.gethostname().lower()
    assert int(match["port"]) == port
    assert match["mac"] == expected_mac()
    assert sender == ("127.0.0.1", responder)


def test_discovery_answers_each_phone_at_its_own_port_from_the_first_free_port(host, discovery_port):
    phones = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
    try:
        for phone in phones:
            phone.bind(("127.0.0.1", 0))
        for phone in phones:  # both ask before either reads: each reply goes to its own asker
            phone.sendto(b"QuorvaneScan", ("127.0.0.1", discovery_port))
        for phone in phones:
            phone.settimeout(5)
            data, sender = phone.recvfrom(512)
            assert_reply((data.decode("ascii"), sender), PORT, discovery_port)
        # One reply per probe: a second one would have been sent before the answer to a later probe.
        assert_reply(probe(discovery_port), PORT, discovery_port)
        for phone in phones:
            assert_nothing_waiting(phone)
    finally:
        for phone in phones:
            phone.close()


def test_only_one_discovery_port_answers(host, discovery_port):
    assert_reply(probe(discovery_port), PORT, discovery_port)
    assert announcing(PORT) == [discovery_port]


@pytest.mark.parametrize("payload", [
    b"QuorvaneScan\n", b"QuorvaneScan\r\n", b"quorvanescan", b"QUORVANESCAN", b"QuorvaneScan\0",
    b" QuorvaneScan", b"QuorvaneSca", b"QuorvaneScam", b"", b"QuorvaneServer",
])
def test_discovery_ignores_other_datagrams(host, discovery_port, payload):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as other:
        other.sendto(payload, ("127.0.0.1", discovery_port))
        # Answered after the datagram was handled: a reply to it would be here already.
        assert_reply(probe(discovery_port), PORT, discovery_port)
        assert_nothing_waiting(other)


def test_a_flood_of_other_datagrams_never_keeps_the_probes_waiting(host, discovery_port):
    """A program on the network sends junk to the discovery port without pause
    (about 2000 datagrams a second) while a phone probes 13 times: each probe
    is answered."""
    # Short datagrams: the socket's receive buffer holds a few hundred, so
    # that a probe is never dropped by the kernel before the host can read it.
    junk = [b"", b"QuorvaneScan\n", b"quorvanescan", b"QuorvaneServer", b"x" * 64]
    started, stop = threading.Event(), threading.Event()

    def flood():
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
            while not stop.is_set():
                for i in range(20):
                    sock.sendto(junk[i % len(junk)], ("127.0.0.1", discovery_port))
                started.set()
                time.sleep(0.01)

    flooder = threading.Thread(target=flood)
    flooder.start()
    try:
        started.wait(10)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as phone:
            answered = sum(probe(discovery_port, client=phone, timeout=5) is not None for _ in range(13))
    finally:
        stop.set()
        flooder.join()
    assert answered == 13


def test_second_copy_on_the_same_port_says_so_and_stays_stopped(wine, host, site, discovery_port, tmp_path):
    second = Quorvane(wine, tmp_path / "second", PORT, site.settings(PORT)).lay_out()
    try:
        second.start(serving=False)
        assert second.message_box() == f"Port{PORT}は使用中です"
        wait_until(lambda: second.window()["visible"], 10, "the second copy's window")  # shown: it did not start
        assert (second.control("Start")["enabled"], second.control("Stop")["enabled"]) == (True, False)
        # No discovery either: only the first copy announces the port.
        assert announcing(PORT) == [discovery_port]
        assert host.text("/GetChannelList?space=2").split("\f") == ROWS[2]
        assert second.close() == 0
    finally:
        second.kill()
    assert host.answers()


def test_a_port_held_by_another_program_gives_the_same_message(wine, site, tmp_path):
    other_port = PORT + 2  # used by no other module
    with socket.socket() as holder:
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # a port just used by a test stays usable
        holder.bind(("127.0.0.1", other_port))
        holder.listen()
        host = Quorvane(wine, tmp_path / "quorvane", other_port, site.settings(other_port)).lay_out()
        try:
            host.start(serving=False)
            assert host.message_box() == f"Port{other_port}は使用中です"
            wait_until(lambda: host.window()["visible"], 10, "the window")
            assert host.control("Start")["enabled"] is True
            assert announcing(other_port) == []
            assert host.close() == 0
        finally:
            host.kill()


def test_stop_and_start_from_the_settings_window(host, discovery_port):
    assert (host.control("Start")["enabled"], host.control("Stop")["enabled"]) == (False, True)
    host.stop_servers()
    assert not host.answers()
    assert announcing(PORT) == []
    host.start_servers()
    assert host.answers()
    assert_reply(probe(discovery_port), PORT, discovery_port)


def test_a_new_port_takes_effect_at_the_next_start_and_discovery_announces_it(host, discovery_port):
    new_port = PORT + 100
    host.stop_servers()
    host.type_into(PORT_EDIT, str(new_port))
    try:
        host.port = new_port
        host.start_servers()
        assert host.answers()
        assert_reply(probe(discovery_port), new_port, discovery_port)
    finally:
        host.stop_servers()
        host.type_into(PORT_EDIT, str(PORT))
        host.port = PORT
        host.start_servers()
    assert_reply(probe(discovery_port), PORT, discovery_port)
