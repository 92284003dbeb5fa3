#!/usr/bin/env python3
"""The phone's "/ButtonDown" round trip through Quorvane.exe, the TVTest
stand-in and the plug-in Halvexa under Wine, on loopback; with
--path=/web/api/state the browser remote's state request instead (the
plug-in's state command, the driver path and the catalogue match).

  1. Latency and throughput with wrk: 1 connection, then 32 (keep-alive).
  2. 10,000 requests more, one phone after another on fresh connections,
     sampling Quorvane's resident memory and thread count (Linux's view of the
     Wine process) and its Windows handle count (wintool) every 1,000.

Run through scripts/bench-host, which builds what it needs first. Prints a
Markdown report; --json adds the raw numbers.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO_ROOT / "tests" / "e2e"))

from quorvane import Quorvane, Site, wintool  # noqa: E402
from winehelp import StandIn, WineSession, windows_path  # noqa: E402

PORT = 45110
BUTTON_PATH = "/ButtonDown?button=5"
PATH = BUTTON_PATH


def answered(status, body):
    """The request did what it is measured for."""
    if PATH == BUTTON_PATH:
        return (status, body) == (200, b"OK")
    return status == 200 and (not PATH.startswith("/web/api/state") or json.loads(body)["viewer"] is True)


def wrk(connections, seconds):
    """wrk's latency percentiles (ms) and requests per second."""
    threads = min(connections, 4)
    out = subprocess.run(["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s", "--latency",
                          f"http://127.0.0.1:{PORT}{PATH}"], capture_output=True, text=True, timeout=seconds + 60,
                         env={**os.environ, "LC_ALL": "C"}).stdout

    def ms(text):
        value, unit = re.fullmatch(r"([\d.]+)(us|ms|s)", text).groups()
        return float(value) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
    latency = {p: ms(v) for p, v in re.findall(r"^\s+(50|75|90|99)%\s+(\S+)$", out, re.M)}
    total = int(re.search(r"(\d+) requests in", out).group(1))
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)|Socket errors: (.*)", out)
    return {"connections": connections, "seconds": seconds, "requests": total,
            "per_second": float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)),
            "median_ms": latency["50"], "p90_ms": latency["90"], "p99_ms": latency["99"],
            "errors": errors.group(0) if errors else None}


def sample(linux_pid, session, windows_pid):
    status = Path(f"/proc/{linux_pid}/status").read_text()
    field = lambda name: int(re.search(rf"^{name}:\s+(\d+)", status, re.M).group(1))
    return {"rss_kib": field("VmRSS"), "threads": field("Threads"),
            "handles": wintool(session, "handles", f"--pid={windows_pid}").get("handles")}


def steady_run(host, total, every):
    """`total` requests on fresh connections, as phones send them; samples every `every`."""
    samples = [{"requests": 0, **sample(host.proc.pid, host.session, host.pid)}]
    latencies = []
    for done in range(1, total + 1):
        started = time.perf_counter()
        conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=30)
        conn.request("GET", PATH)
        reply = conn.getresponse()
        body = reply.read()
        conn.close()
        latencies.append((time.perf_counter() - started) * 1000)
        if not answered(reply.status, body):
            raise RuntimeError(f"request {done}: {reply.status} {body!r}")
        if done % every == 0:
            samples.append({"requests": done, **sample(host.proc.pid, host.session, host.pid)})
    latencies.sort()
    fresh = {"requests": total, "median_ms": latencies[len(latencies) // 2],
             "p99_ms": latencies[min(len(latencies) - 1, len(latencies) * 99 // 100)]}
    return samples, fresh


def report(runs, fresh, samples, standin_presses):
    lines = [f"Request: {PATH}", "", f"Machine: {os.cpu_count()} CPUs (nproc {os.cpu_count()}), "
             f"{subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}, "
             f"load average at the end {Path('/proc/loadavg').read_text().split()[0]}", "",
             "| connections | requests | requests/s | median ms | p90 ms | p99 ms |",
             "|---|---|---|---|---|---|"]
    for r in runs:
        lines.append(f"| {r['connections']} | {r['requests']} | {r['per_second']:.0f} | {r['median_ms']:.2f} | "
                     f"{r['p90_ms']:.2f} | {r['p99_ms']:.2f} |")
    lines += ["", f"One connection per request (Python client, sequential): median {fresh['median_ms']:.2f} ms, "
              f"p99 {fresh['p99_ms']:.2f} ms over {fresh['requests']} requests"]
    lines += ["", "| requests (steady run) | VmRSS KiB | threads | Windows handles |", "|---|---|---|---|"]
    for s in samples:
        lines.append(f"| {s['requests']} | {s['rss_kib']} | {s['threads']} | {s['handles']} |")
    lines += ["", f"Button presses the stand-in journaled: {standin_presses}"]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=int, default=10, help="length of each wrk run")
    parser.add_argument("--requests", type=int, default=10000, help="requests of the steady run")
    parser.add_argument("--path", default=BUTTON_PATH, help="the request measured (default: %(default)s)")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    global PATH
    PATH = args.path

    root = Path(tempfile.mkdtemp(prefix="bench-host-"))
    session = WineSession().start()
    standin = host = None
    try:
        site = Site(root / "pc")
        standin = StandIn(session, root / "tvtest", options=[f"--drivers-dir={windows_path(site.drivers)}",
                                                             "--driver=BonDriver_T.dll"]).start()
        host = Quorvane(session, root / "quorvane", PORT, site.settings(PORT)).lay_out().start()
        # A tuned channel, so that the state request matches it against the catalogue.
        if host.get("/web/api/select?kind=0&position=3")[0] != 200:
            raise RuntimeError("the channel could not be selected")
        status, body = host.get(PATH)
        if not answered(status, body.encode()) or (PATH == BUTTON_PATH and not standin.events("button_down")):
            raise RuntimeError(f"{PATH} did not reach the stand-in: {status} {body}")
        steady_run(host, 1000, 1000)  # warm-up: first connections, first threads, caches
        runs = [wrk(1, args.seconds), wrk(32, args.seconds)]
        time.sleep(2)  # wrk's 32 connection threads end after it has gone
        samples, fresh = steady_run(host, args.requests, max(1, args.requests // 10))
        presses = len(standin.events("button_down"))
        print(report(runs, fresh, samples, presses))
        if args.json:
            print(json.dumps({"wrk": runs, "fresh_connections": fresh, "steady": samples}, indent=1))
    finally:
        if host is not None:
            host.close()
        if standin is not None:
            standin.stop()
        session.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
