"""The browser remote in Debian's headless Chromium as a phone (360 x 740,
touch), served by Quorvane.exe under Wine, with the TVTest stand-in and the
real plug-in Halvexa as the viewer. What reached the viewer is read from the
stand-in's journal. Screenshots are kept in build/e2e-results/browser."""
import base64
import http.server
import json
import shutil
import threading
import urllib.request

import pytest

from browser import LANDSCAPE, OTHER_SITE, PORTRAIT, REBOUND_NAME, phone, require_browser  # noqa: F401 (phone: a fixture)
from halvexa import CMD_BUTTON_DOWN, CMD_SET_VOLUME, PROTOCOL
from layouts import Caption, Layout, Picture, decode_stream, fixture_layout, png, png_size
from quorvane import CHANNEL_NUMBERS, DEFAULT_LAYOUT, ROWS
from winehelp import wait_until, windows_path

PORT = 45131
T = "BonDriver_T.dll"
PLAIN = ("--driver=" + T, "--duration=3600000", "--position=600000")
PAGE_BUDGET = 100 * 1024
STATE_READS = {PROTOCOL["CMD_GET_STATE"]}


@pytest.fixture(scope="module", autouse=True)
def browser_installed():
    """Before the module's host (with the default layout it ships with) starts."""
    require_browser()


@pytest.fixture
def fixture_file(host):
    """The host serves the fixture layout (it reads remocon.dat for every request), then
    its default again."""
    dat = host.folder / "remocon.dat"
    dat.write_bytes(fixture_layout().file())
    try:
        yield fixture_layout()
    finally:
        shutil.copy2(DEFAULT_LAYOUT, dat)


def url(path="/", name="127.0.0.1"):
    return f"http://{name}:{PORT}{path}"


def open_remote(phone, size=PORTRAIT):
    phone.open(url())
    phone.orient(size)
    phone.wait_for("#remote .key")
    return phone


def key(phone, command):
    return phone.find(f'#remote .key[data-command="{command}"]')


def viewer_messages(standin, since):
    """What the host asked the viewer to do; the page's state reads (every few seconds) change nothing
    and are left out."""
    return [(e["wparam"], e["lparam"]) for e in standin.events("registered_message", since)
            if e["name"] == "Halvexa" and e["wparam"] not in STATE_READS]


# --- the stream decoder, on streams built here ----------------------------------------------------

DECODE = """
const [data, done] = arguments;
import('/web/stream.js').then((stream) => {
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  try {
    const layout = stream.decodeLayout(bytes.buffer);
    layout.buttons = layout.buttons.map((b) => (b.png ? { ...b, png: Array.from(b.png) } : b));
    done({ layout });
  } catch (error) {
    done({ error: error instanceof stream.StreamError ? 'StreamError' : String(error), message: error.message });
  }
});
"""


def decode_in_page(phone, data):
    return phone.js_async(DECODE, base64.b64encode(data).decode("ascii"))


def test_the_decoder_reads_every_field_of_the_stream(phone, host):
    phone.open(url())
    picture = png(3, 2)
    layout = Layout(columns=5, button_height=12.5, h_spacing=1.25, v_spacing=2.0, fixed_rows=3,
                    back_color=0x00112233, back_color2=0x00445566,
                    buttons=[Caption("地デジ", 36, 40), Picture(picture, 33), Caption("", 0, 100), Caption("abc", 5)])
    decoded = decode_in_page(phone, layout.stream() + b"trailing bytes are ignored")["layout"]
    assert decoded == {
        "columns": 5, "count": 4, "buttonHeight": 12.5, "hSpacing": 1.25, "vSpacing": 2.0, "fixedRows": 3,
        "backColor": 0x00112233, "backColor2": 0x00445566,
        "buttons": [
            {"kind": "caption", "text": "地デジ", "size": 40, "command": 36},
            {"kind": "picture", "png": list(picture), "command": 33},
            {"kind": "caption", "text": " ", "size": 100, "command": 0},  # an empty caption travels as " "
            {"kind": "caption", "text": "abc", "size": 40, "command": 5},
        ]}


def test_the_decoder_reads_the_example_record_and_an_empty_layout(phone, host):
    phone.open(url())
    head = Layout().stream()[:32]
    assert head[8:12] == bytes.fromhex("41480000")  # 12.5
    record = bytes.fromhex("00000000 00000003 616263 00000028 00000005")
    count1 = head[:4] + (1).to_bytes(4, "big") + head[8:]
    assert decode_in_page(phone, count1 + record)["layout"]["buttons"] == [
        {"kind": "caption", "text": "abc", "size": 40, "command": 5}]
    assert decode_in_page(phone, head)["layout"]["buttons"] == []


def with_count(stream, count):
    return stream[:4] + count.to_bytes(4, "big", signed=True) + stream[8:]


@pytest.mark.parametrize("damage, says", [
    (lambda s: s[:31], "先頭の途中で終わっています"),
    (lambda s: s[:-1], "ボタン2のコマンドの途中で終わっています"),
    (lambda s: with_count(s, 3), "ボタン3の途中で終わっています"),
    (lambda s: with_count(s, 100000), "ボタン100000個は入りません"),
    (lambda s: with_count(s, -1), "ボタン-1個は入りません"),
    (lambda s: s[:32] + (7).to_bytes(4, "big") + s[36:], "ボタン1の種類 7 は知らない種類です"),
    (lambda s: s[:36] + (-5).to_bytes(4, "big", signed=True) + s[40:], "ボタン1の文字の長さが-5です"),
    (lambda s: s[:36] + (1 << 30).to_bytes(4, "big") + s[40:], "ボタン1の文字の途中で終わっています"),
])
def test_the_decoder_refuses_damaged_streams_with_a_clear_text(phone, host, damage, says):
    phone.open(url())
    stream = Layout(buttons=[Caption("電源", 34), Caption("1", 0)]).stream()
    answer = decode_in_page(phone, damage(stream))
    assert answer["error"] == "StreamError"
    assert says in answer["message"]


HELPERS = """
const done = arguments[arguments.length - 1];
Promise.all(['/web/files.js', '/web/channels.js', '/web/sliders.js', '/web/grid.js'].map((m) => import(m)))
  .then(([files, channels, sliders, grid]) => done({
    files: arguments[0].map(files.parseFileEntry),
    programmes: arguments[1].map(channels.programmeLine),
    times: arguments[2].map(sliders.formatTime),
    colours: arguments[3].map(grid.cssColor),
  }));
"""


def test_the_page_reads_rows_times_and_colours_as_the_host_writes_them(phone, host):
    phone.open(url())
    read = phone.js_async(HELPERS,
                          ["D:\\TS", "\\:nas\\rec", "/..", "/ドラマ", "第1話.ts", "/"],
                          [{"start": "21:00", "end": "22:00", "title": "ニュース"}, {"title": "映画"}, None, {}],
                          [0, 59999, 60000, 3599999, 3600000, 36000000, -1, None],
                          [0x00FF8040, 0, 0x00FFFFFF])
    assert read["files"] == [
        {"kind": "folder", "label": "D:\\TS"}, {"kind": "folder", "label": "\\\\nas\\rec"},
        {"kind": "up", "label": "上のフォルダへ"}, {"kind": "folder", "label": "ドラマ"},
        {"kind": "file", "label": "第1話.ts"}, {"kind": "folder", "label": ""}]
    assert read["programmes"] == ["21:00 ニュース", "映画", None, None]
    assert read["times"] == ["0:00", "0:59", "1:00", "59:59", "1:00:00", "10:00:00", "--:--", "--:--"]
    assert read["colours"] == ["rgb(64, 128, 255)", "rgb(0, 0, 0)", "rgb(255, 255, 255)"]


# --- the page as the phone loads it ----------------------------------------------------------------

def test_first_load_is_small_and_reads_the_layout_once(phone, host):
    open_remote(phone)
    entries = phone.js("""
        return [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]
          .map((e) => ({ name: new URL(e.name).pathname, size: e.transferSize, type: e.initiatorType }));""")
    page = [e for e in entries if e["name"] == "/" or e["name"].startswith("/web/")]
    layout = [e for e in entries if e["name"] == "/GetRemoconData"]
    total = sum(e["size"] for e in page)
    print(f"first load: {len(page)} files, {total} bytes with headers")
    assert {"/", "/web/main.js", "/web/remote.css", "/web/stream.js"} <= {e["name"] for e in page}
    assert all(e["size"] > 0 for e in page)
    assert total < PAGE_BUDGET
    assert len(layout) == 1
    assert not phone.console_errors()


def test_the_page_is_served_with_its_guards(host):
    with urllib.request.urlopen(url(), timeout=30) as reply:
        assert reply.status == 200
        assert reply.headers["Content-Type"] == "text/html; charset=utf-8"
        assert "frame-ancestors 'none'" in reply.headers["Content-Security-Policy"]
        assert reply.read().decode("utf-8").startswith("<!doctype html>")
    assert host.get("/web/nothing.js")[0] == 404


# --- the layout drawn as the stream says -----------------------------------------------------------

MEASURE = """
const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
const panel = (id) => ({ ...box(document.getElementById(id)), back: getComputedStyle(document.getElementById(id)).backgroundColor });
return {
  keys: [...document.querySelectorAll('#remote .key')].map((k) => {
    const caption = k.querySelector('.caption');
    const img = k.querySelector('img');
    return { ...box(k), command: Number(k.dataset.command), fixed: Boolean(k.closest('#panel-fixed')),
             label: k.getAttribute('aria-label'), text: caption && caption.textContent,
             font: caption && parseFloat(getComputedStyle(caption).fontSize),
             picture: img && { w: img.naturalWidth, h: img.naturalHeight, loaded: img.complete, shown: box(img) } };
  }),
  fixed: panel('panel-fixed'), rest: panel('panel-rest'),
  sliders: [...document.querySelectorAll('#remote .slider-row')].map(box),
  pageWidth: document.documentElement.scrollWidth, viewWidth: innerWidth,
};"""


def rgb(colour):
    """0x00BBGGRR as the browser writes it."""
    return f"rgb({colour & 0xff}, {(colour >> 8) & 0xff}, {(colour >> 16) & 0xff})"


def assert_drawn_as(phone, stream):
    head, buttons = decode_stream(stream)
    drawn = phone.js(MEASURE)
    keys, width = drawn["keys"], drawn["fixed"]["w"]
    columns = head["columns"]
    assert [k["command"] for k in keys] == [b.command for b in buttons]
    assert [k["fixed"] for k in keys] == [i < head["fixed_rows"] * columns for i in range(len(buttons))]
    assert drawn["fixed"]["back"] == rgb(head["back_color"])
    assert drawn["rest"]["back"] == rgb(head["back_color2"])
    assert drawn["pageWidth"] <= drawn["viewWidth"]  # nothing to zoom or scroll sideways
    height = max(44, width * head["button_height"] / 100)
    for i, (k, b) in enumerate(zip(keys, buttons)):
        where = f"button {i} ({b})"
        assert k["h"] == pytest.approx(height, abs=1), where
        assert k["w"] >= 44 and k["h"] >= 44, where
        assert k["w"] == pytest.approx(width / columns - width * head["h_spacing"] / 100, abs=1.5), where
        if isinstance(b, Picture):
            assert k["picture"]["loaded"] and (k["picture"]["w"], k["picture"]["h"]) == png_size(b.png), where
            assert k["picture"]["shown"]["h"] == pytest.approx(height - 2, abs=1.5), where
            assert k["label"], where  # read out by its command's name
        else:
            assert k["text"] == b.text, where
            assert k["font"] == pytest.approx(height * b.size / 100, abs=1), where
    # Row by row, column by column, a gap of vSpacing between rows.
    for grid in (True, False):
        row_keys = [k for k in keys if k["fixed"] == grid]
        for i, k in enumerate(row_keys):
            assert k["x"] == pytest.approx(row_keys[i % columns]["x"], abs=0.5)
            if i >= columns:
                pitch = height + width * head["v_spacing"] / 100
                assert k["y"] - row_keys[i - columns]["y"] == pytest.approx(pitch, abs=1)
    # The two sliders lie between the fixed rows and the others.
    fixed_bottom = max(k["y"] + k["h"] for k in keys if k["fixed"])
    assert all(s["y"] >= fixed_bottom for s in drawn["sliders"])
    rest_top = min((k["y"] for k in keys if not k["fixed"]), default=None)
    if rest_top is not None and drawn["rest"]["x"] == drawn["fixed"]["x"]:  # portrait: one above the other
        assert all(s["y"] + s["h"] <= rest_top for s in drawn["sliders"])
    return drawn


def served_stream():
    with urllib.request.urlopen(url("/GetRemoconData"), timeout=60) as reply:
        assert reply.status == 200
        return reply.read()


@pytest.mark.parametrize("size", [PORTRAIT, LANDSCAPE], ids=["portrait", "landscape"])
def test_the_default_layout_is_drawn_as_the_stream_says(phone, host, size):
    stream = served_stream()
    open_remote(phone, size)
    drawn = assert_drawn_as(phone, stream)
    if size == LANDSCAPE:
        assert drawn["rest"]["x"] > drawn["fixed"]["x"]  # side by side
    phone.screenshot(f"default-{'portrait' if size == PORTRAIT else 'landscape'}")


def test_a_layout_of_our_own_is_drawn_as_the_stream_says(phone, host, fixture_file):
    stream = served_stream()
    assert decode_stream(stream)[0]["count"] == len(fixture_file.buttons)
    open_remote(phone)
    assert_drawn_as(phone, stream)


# --- taps, lists, sliders ------------------------------------------------------------------------------

def test_a_tap_presses_the_button_of_its_command(phone, host, viewers, fixture_file):
    standin = viewers.use(PLAIN)
    open_remote(phone)
    for command in (0, 11, 31):
        since = standin.mark()
        phone.tap(key(phone, command))
        # The press is journaled while the message is handled, the message once it has been.
        wait_until(lambda: viewer_messages(standin, since), 10, f"button {command} to reach the viewer")
        assert viewer_messages(standin, since) == [(CMD_BUTTON_DOWN, command)]
        assert [e["index"] for e in standin.events("button_down", since)] == [command]


def list_rows(phone):
    return [row.find_element("css selector", ".label").text for row in phone.find_all("#list .row")]


def channel_set(standin, since):
    return [(e["space"], e["channel"]) for e in standin.events("set_channel", since)]


def test_a_channel_list_opens_and_a_tap_selects_its_row(phone, host, viewers):
    standin = viewers.use(PLAIN)
    open_remote(phone)
    phone.tap(key(phone, 37))  # BS
    phone.wait_for("#list .row")
    assert phone.text_of("#list-title") == "BS"
    assert list_rows(phone) == ROWS[1]
    since = standin.mark()
    phone.tap(phone.find_all("#list .row")[2])
    standin.wait_for("set_channel", since, timeout=15)
    assert channel_set(standin, since) == [(0, CHANNEL_NUMBERS[1][2])]
    wait_until(lambda: phone.find_all("#list .row[aria-current]"), 10, "the chosen row to be marked")
    phone.screenshot("channels-bs-portrait")
    phone.driver.back()  # the phone's back gesture leaves the list
    phone.wait_for("#remote .key")


# Programmes as an EPG would add them to the host's channels, one with markup in its title.
PROGRAMMES = [[{"start": "21:00", "end": "22:00", "title": "ニュースウオッチ９"},
               {"start": "22:00", "end": "22:30", "title": "クローズアップ現代"}],
              [{"start": "21:00", "end": "21:30", "title": "<b>太字</b><img src=x>"}, None],
              [None, None],
              [None, {"start": "21:54", "end": "23:10", "title": "報道ステーション"}]]
WITH_PROGRAMMES = """
const programmes = %s;
const realFetch = window.fetch.bind(window);
window.fetch = async (url, options) => {
  const reply = await realFetch(url, options);
  if (!String(url).startsWith('/web/api/channels')) return reply;
  const body = await reply.json();
  body.channels.forEach((channel, i) => { [channel.programme, channel.next] = programmes[i] || [null, null]; });
  return new Response(JSON.stringify(body), { headers: { 'Content-Type': 'application/json' } });
};"""


def test_programme_texts_are_shown_as_text_and_the_tap_selects_the_row(phone, host, viewers):
    standin = viewers.use(PLAIN)
    script = phone.before_each_page(WITH_PROGRAMMES % json.dumps(PROGRAMMES))
    try:
        open_remote(phone)
        phone.tap(key(phone, 36))  # terrestrial
        phone.wait_for("#list .row")
        rows = phone.js("""return [...document.querySelectorAll('#list .row')].map(
            (r) => [...r.querySelectorAll('.label, .line')].map((s) => s.textContent));""")
        assert rows == [[ROWS[0][0], "21:00 ニュースウオッチ９", "22:00 クローズアップ現代"],
                        [ROWS[0][1], "21:00 <b>太字</b><img src=x>"],
                        [ROWS[0][2]],
                        [ROWS[0][3], "21:54 報道ステーション"]]
        assert phone.find_all("#list img, #list b") == []
        phone.screenshot("channels-programmes-portrait")
        since = standin.mark()
        phone.tap(phone.find_all("#list .row")[3])
        standin.wait_for("set_channel", since, timeout=15)
        assert channel_set(standin, since) == [(0, CHANNEL_NUMBERS[0][3])]
    finally:
        phone.forget_script(script)


def test_browsing_into_a_folder_and_playing_a_file(phone, host, viewers, site):
    standin = viewers.use(PLAIN)
    host.text("/GetFileList?dir=-2")  # another phone may have left the browsing anywhere
    open_remote(phone)
    phone.tap(key(phone, 39))
    phone.wait_for("#list .row")
    assert phone.text_of("#list-title") == "ファイル"
    assert list_rows(phone) == [windows_path(site.ts)]
    phone.tap(phone.find_all("#list .row")[0])
    wait_until(lambda: list_rows(phone)[:1] == ["上のフォルダへ"], 10, "the TS folder's listing")
    assert list_rows(phone) == ["上のフォルダへ", "ドラマ", "2026-12-01 ニュース7.ts", "2026-12-02 クローズアップ現代.ts"]
    phone.screenshot("files-portrait")
    phone.tap(phone.find_all("#list .row")[1])
    wait_until(lambda: list_rows(phone) == ["上のフォルダへ", "第1話.ts"], 10, "the sub-folder's listing")
    since = standin.mark()
    phone.tap(phone.find_all("#list .row")[1])
    event = standin.wait_for("dropfiles", since, timeout=15)
    assert event
    assert [e["name"].rsplit("\\", 1)[-1] for e in standin.events("set_driver", since)] == ["BonDriver_pipe.dll"]
    phone.tap(phone.find_all("#list .row")[0])  # and back up
    wait_until(lambda: list_rows(phone)[1:2] == ["ドラマ"], 10, "the TS folder again")


def test_the_volume_slider_sends_where_it_is_let_go(phone, host, viewers):
    standin = viewers.use(PLAIN)
    open_remote(phone)
    slider = phone.find("#volume")
    since = standin.mark()
    phone.drag(slider, 0.5, 0.2)
    value = int(slider.get_attribute("value"))
    assert 10 <= value <= 30
    wait_until(lambda: viewer_messages(standin, since)[-1:] == [(CMD_SET_VOLUME, value)], 10,
               "the last volume to reach the viewer")
    assert all(code == CMD_SET_VOLUME for code, _ in viewer_messages(standin, since))


def test_the_position_slider_shows_the_time_and_seeks(phone, host, viewers):
    standin = viewers.use(PLAIN)
    open_remote(phone)
    wait_until(lambda: phone.text_of("#position-time") == "10:00 / 1:00:00", 10, "the position as time")
    slider = phone.find("#position")
    assert slider.get_attribute("value") == "167"
    since = standin.mark()
    phone.drag(slider, 0.2, 0.75)
    seek = standin.wait_for("tvtplay", since, timeout=10, where=lambda e: e["code"] == 1)
    per_mille = seek["lparam"] // 3600
    assert 700 <= per_mille <= 800 and seek["lparam"] == per_mille * 3600


def test_without_a_viewer_the_position_reads_unknown(phone, host, viewers):
    viewers.use(None)
    open_remote(phone)
    wait_until(lambda: phone.text_of("#position-time") == "--:-- / --:--", 10, "the unknown position")
    assert phone.find("#position").get_attribute("disabled") is not None


# --- errors shown readably ------------------------------------------------------------------------------

def test_an_error_reply_is_shown_readably(phone, host, viewers, fixture_file):
    standin = viewers.use(PLAIN)
    open_remote(phone)
    since = standin.mark()
    phone.tap(key(phone, 45))  # a command the host does not know
    phone.wait_for("#notice.error")
    text = phone.text_of("#notice-text")
    assert text.startswith("コマンド45：") and len(text) > len("コマンド45：")
    assert not phone.find("#notice-detail").is_displayed()
    phone.tap(phone.find("#notice-more"))  # the host's own words, on demand
    assert phone.wait_for("#notice-detail").text.startswith("400")
    phone.screenshot("error-portrait")
    assert viewer_messages(standin, since) == []


def test_a_layout_the_host_cannot_read_is_a_message_and_a_retry(phone, host):
    dat = host.folder / "remocon.dat"
    kept = dat.read_bytes()
    dat.write_bytes(kept[:40])  # shorter than its header
    try:
        phone.open(url())
        status = phone.wait_for("#status.error")
        assert status.find_element("css selector", "#status-text").text == (
            "リモコンの配置を読めませんでした。PCがエラーを返しました。")
        phone.tap(phone.find("#status-more summary"))
        detail = phone.wait_for("#status-detail").text
        assert detail.startswith("500") and ":\\" not in detail  # no folder of the PC
        assert phone.find("#remote").is_displayed() is False
    finally:
        dat.write_bytes(kept)
    phone.tap(phone.find("#status-retry"))
    phone.wait_for("#remote .key")
    assert not phone.find("#status").is_displayed()


# --- screenshots --------------------------------------------------------------------------------------

@pytest.mark.parametrize("size, name", [(PORTRAIT, "remote-portrait"), (LANDSCAPE, "remote-landscape")])
def test_screenshots_of_the_remote(phone, host, viewers, size, name):
    viewers.use(PLAIN)
    open_remote(phone, size)
    wait_until(lambda: phone.text_of("#position-time") == "10:00 / 1:00:00", 10, "the position")
    assert phone.screenshot(name).stat().st_size > 0


# --- requests from other sites and rebound names ----------------------------------------------------

class OtherSite:
    """A page of another site (a name that resolves to loopback), or of another web server on
    this PC, that tries to press a button of the remote through the phone's browser."""

    PAGE = """<!doctype html><title>other site</title>
<script>
fetch('http://127.0.0.1:%(port)d/ButtonDown?button=4', { mode: 'no-cors' }).catch(() => {});
fetch('http://127.0.0.1:%(port)d/ButtonDown?button=5', { method: 'POST', mode: 'no-cors' }).catch(() => {});
const img = new Image(); img.src = 'http://127.0.0.1:%(port)d/ButtonDown?button=6';
</script>
<a id="link" href="http://127.0.0.1:%(port)d/ButtonDown?button=7">a link to the remote</a>"""

    def __init__(self, name):
        page = (self.PAGE % {"port": PORT}).encode("utf-8")

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://{name}:{self.server.server_address[1]}/"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# The browser marks the requests of the page on another port of 127.0.0.1 as "same-site" and sends
# its picture and link without an Origin.
@pytest.mark.parametrize("name", [OTHER_SITE, "127.0.0.1"], ids=["another-site", "another-port"])
def test_another_site_cannot_press_buttons_through_the_browser(phone, host, viewers, name):
    standin = viewers.use(PLAIN)
    other = OtherSite(name)
    try:
        since = standin.mark()
        phone.open(other.url)
        phone.tap(phone.find("#link"))  # a link followed from there
        wait_until(lambda: "Forbidden" in phone.find("body").text, 10, "the refusal of the link")
        host.text("/ButtonDown?button=8")  # the phone app's request, after them all
        wait_until(lambda: (CMD_BUTTON_DOWN, 8) in viewer_messages(standin, since), 10, "the app's press")
        assert viewer_messages(standin, since) == [(CMD_BUTTON_DOWN, 8)]
    finally:
        other.close()


def test_a_rebound_name_is_refused(phone, host, viewers):
    standin = viewers.use(PLAIN)
    since = standin.mark()
    phone.open(url("/", REBOUND_NAME))
    assert "Forbidden: unknown host name" in phone.find("body").text
    phone.open(url("/ButtonDown?button=9", REBOUND_NAME))
    assert "Forbidden" in phone.find("body").text
    host.text("/ButtonDown?button=10")
    wait_until(lambda: (CMD_BUTTON_DOWN, 10) in viewer_messages(standin, since), 10, "the app's press")
    assert viewer_messages(standin, since) == [(CMD_BUTTON_DOWN, 10)]
