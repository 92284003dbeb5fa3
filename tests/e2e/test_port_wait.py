"""The tests' own wait for Quorvane's port. A connect() to a port nobody
listens on can be given that very port as its own (Linux takes a client's
port from 32768-60999) and connect to itself; Quorvane, starting meanwhile,
then finds its port in use. So the wait connects only once the port listens."""
import socket

from quorvane import Quorvane
from winehelp import listening


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def test_listening_tells_a_listening_port_from_a_bound_one():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
        assert not listening(port)  # bound only, as a client's own port is
        sock.listen()
        assert listening(port)
    assert not listening(port)


def test_asking_whether_quorvane_answers_makes_no_connection_to_a_port_nobody_serves(monkeypatch, tmp_path):
    tries = []
    connect = socket.socket.connect
    monkeypatch.setattr(socket.socket, "connect", lambda sock, address: tries.append(address) or connect(sock, address))
    host = Quorvane(None, tmp_path, free_port(), None)
    assert not host.answers()
    assert tries == []
