"""The browser remote's programme guide (番組表) in headless Chromium as a
phone, served by Quorvane.exe under Wine with our EpgDataCap3.dll and an EPG
folder that make-epg wrote: 40 terrestrial channels with a day of
programmes each. It opens at now, the programme on air tunes its channel
through the TVTest stand-in, a later one shows its details. The time the page
takes to draw the 40 channels and 24 hours is written to the artefacts
(guide-timing.json) beside the screenshots."""
import datetime
import json

import pytest

from browser import ARTEFACTS, phone, require_browser  # noqa: F401 (phone: a fixture)
from quorvane import Quorvane, Site, crlf_cp932, require_built
from winehelp import WIN64_BIN, wait_until, windows_path

PORT = 45133
CHANNELS = 40
MAKE_EPG = WIN64_BIN / "make-epg.exe"
EPG_DLL = WIN64_BIN / "EpgDataCap3.dll"
LENGTHS = (30, 60, 45, 90, 15, 120)
PLAIN = ("--driver=BonDriver_T.dll",)


def channel_name(c):
    return ("山﨑テレビ", "髙島チャンネル")[c] if c < 2 else f"テレビ{c}"


def programme(c, k):
    """Title, short text and extended items of channel c's k-th programme (k 0 is on air)."""
    title = f"{channel_name(c)} 第{k}回"
    text = f"第{k}回のあらすじ（Ⅱ）"
    items = [("番組内容", f"山﨑と髙橋の物語、第{k}回。"), ("出演者", "山﨑涼子 ㈱劇団")]
    return title, text, items


def plan_lines(now):
    lines = []
    for c in range(CHANNELS):
        onid = 32736 + c
        start = now - datetime.timedelta(minutes=10 + c % 7)
        events = []
        k = 0
        while start < now + datetime.timedelta(hours=26):
            minutes = LENGTHS[(c + k) % len(LENGTHS)]
            events.append((k, start, minutes))
            start += datetime.timedelta(minutes=minutes)
            k += 1
        for first in range(0, len(events), 6):
            lines.append(f"section 0x50 onid={onid} tsid={onid} sid={1000 + c} number={first // 6}")
            for k, begin, minutes in events[first:first + 6]:
                title, text, items = programme(c, k)
                lines.append(f"event {k + 1} {begin:%Y-%m-%dT%H:%M:%S} {minutes * 60} {title}")
                lines.append(f"text {text}")
                lines.extend(f"item {d} | {t}" for d, t in items)
    return lines


@pytest.fixture(scope="module")
def site(tmp_path_factory, wine):
    require_built()
    require_browser()
    site = Site(tmp_path_factory.mktemp("pc"))
    channels = "".join(f"{channel_name(c)},0,{c},{c + 1},,{1000 + c},{32736 + c},{32736 + c},1\n"
                       for c in range(CHANNELS))
    (site.drivers / "BonDriver_T.ch2").write_bytes(crlf_cp932(";#SPACE(0,UHF)\n" + channels))
    site.epg = site.root / "EPG"
    site.epg.mkdir()
    plan = site.root / "guide.plan.txt"
    plan.write_text("\n".join(plan_lines(datetime.datetime.now().replace(second=0, microsecond=0))) + "\n",
                    encoding="utf-8")
    code, out = wine.run(MAKE_EPG, windows_path(plan), windows_path(site.epg / "guide.dat"))
    assert code == 0, out
    return site


@pytest.fixture(scope="module")
def host(wine, site):
    settings = site.settings(PORT, EpgDataCap3=windows_path(EPG_DLL), EPGData=windows_path(site.epg))
    with Quorvane(wine, site.root / "quorvane", PORT, settings) as quorvane:
        yield quorvane


# Long tasks (50 ms or more) from the start, and when the guide's blocks are drawn.
WATCH = """
window.qvLongTasks = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.qvLongTasks.push(Math.round(e.duration));
}).observe({ type: 'longtask', buffered: true });
"""


def open_guide(phone):
    phone.open(f"http://127.0.0.1:{PORT}/")
    phone.wait_for("#guide-open")
    start = phone.js("window.qvLongTasks = []; return performance.now()")
    phone.tap(phone.find("#guide-open"))
    phone.wait_for(".guide-prog", timeout=30)
    drawn = phone.js("return performance.now()")
    return drawn - start


def lane_blocks(phone, column):
    return phone.find_all(f".guide-lane:nth-child({column + 1}) .guide-prog")


def test_the_guide_opens_at_now_with_every_channel_and_a_day(phone, host):
    script = phone.before_each_page(WATCH)
    try:
        took_ms = open_guide(phone)
    finally:
        phone.forget_script(script)
    heads = [h.get_attribute("textContent") for h in phone.find_all(".guide-head")]
    assert heads == [channel_name(c) for c in range(CHANNELS)]
    # The line at now is in sight below the channel names, and so is what is on air.
    scroller = phone.find("#guide-scroll").rect
    line = phone.find("#guide-now").rect
    assert scroller["y"] + 30 < line["y"] < scroller["y"] + scroller["height"] / 2
    on_air = phone.find_all(".guide-prog.on-air")
    assert len(on_air) == CHANNELS
    assert on_air[0].text.splitlines()[1] == f"{channel_name(0)} 第0回"
    # The blocks of a lane follow each other, each as tall as its programme lasts (3 px a minute).
    blocks = lane_blocks(phone, 3)
    tops = [b.rect["y"] for b in blocks]
    assert tops == sorted(tops)
    second = blocks[1]
    assert second.rect["height"] == pytest.approx(LENGTHS[(3 + 1) % len(LENGTHS)] * 3, abs=1)
    # 24 hours ahead: the last programme of each lane begins before the end of the window.
    assert len(blocks) >= 24 * 60 // max(LENGTHS)
    phone.screenshot("guide-portrait")
    long_tasks = phone.js("return window.qvLongTasks")
    scroll_ms = phone.js_async("""
      const done = arguments[0];
      const scroller = document.getElementById('guide-scroll');
      const t0 = performance.now();
      let step = 0;
      const next = () => {
        scroller.scrollBy(300, 900);
        if (++step < 20) requestAnimationFrame(next); else done(performance.now() - t0);
      };
      requestAnimationFrame(next);""")
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    (ARTEFACTS / "guide-timing.json").write_text(json.dumps({
        "channels": CHANNELS, "hours": 24, "blocks": len(phone.find_all(".guide-prog")),
        "tap_to_drawn_ms": round(took_ms), "long_tasks_ms": long_tasks,
        "twenty_scroll_frames_ms": round(scroll_ms)}, indent=1))


def channel_set(standin, since):
    return [(e["space"], e["channel"]) for e in standin.events("set_channel", since)]


def test_the_programme_on_air_tunes_its_channel_and_shows_its_details(phone, host, viewers):
    standin = viewers.use(PLAIN)
    open_guide(phone)
    since = standin.mark()
    phone.tap(lane_blocks(phone, 1)[0])
    standin.wait_for("set_channel", since, timeout=15)
    assert channel_set(standin, since) == [(0, 1)]
    dialog = phone.wait_for("#guide-detail[open]")
    title, text, items = programme(1, 0)
    assert dialog.find_element("css selector", ".detail-title").text == title
    assert dialog.find_element("css selector", ".detail-state").text != ""
    phone.screenshot("guide-on-air-chosen")
    phone.tap(dialog.find_element("css selector", ".detail-close"))
    wait_until(lambda: not phone.find_all("#guide-detail[open]"), 10, "the details to close")


def test_a_later_programme_shows_its_details_and_tunes_nothing(phone, host, viewers):
    standin = viewers.use(PLAIN)
    open_guide(phone)
    since = standin.mark()
    phone.tap(lane_blocks(phone, 0)[3])
    dialog = phone.wait_for("#guide-detail[open]")
    title, text, items = programme(0, 3)
    assert dialog.find_element("css selector", ".detail-title").text == title
    assert dialog.find_element("css selector", ".detail-text").text == text
    assert dialog.find_element("css selector", ".detail-extended").text == "\n".join(
        line for item in items for line in item)
    assert dialog.find_element("css selector", ".detail-state").text == ""
    assert channel_name(0) in dialog.find_element("css selector", ".detail-time").text
    phone.screenshot("guide-details")
    phone.tap(dialog.find_element("css selector", ".detail-close"))
    assert channel_set(standin, since) == []
    # The phone's back gesture leaves the guide for the remote.
    phone.driver.back()
    phone.wait_for("#remote .key")
