"""The browser remote tells the truth: in Debian's headless Chromium as a phone
(portrait and landscape, light and dark), against Quorvane.exe under Wine
with recording stand-ins for the power programs and the TVTest stand-in that
Quorvane itself starts on "power on". The page shows what TVTest is doing
(/web/api/state), says when TVTest is closed or the PC does not answer, marks
what needs TVTest, answers every tap with a ✓ or a reason, asks before the
PC is shut down, and fits captions as the layout editor does. Screenshots are
kept in build/e2e-results/browser (state-*.png)."""
import json
import os
import signal
import time
from pathlib import Path

import pytest

from browser import LANDSCAPE, PORTRAIT, Phone, require_browser
from layouts import Caption, Layout, fixture_layout
from quorvane import DEFAULT_LAYOUT, ROWS
from test_power import SHUTDOWN, PowerPC
from winehelp import wait_until

PORT = 45133
TALL_LANDSCAPE = (915, 412)
SIX_COLUMNS = Layout(columns=6, fixed_rows=2, buttons=[
    Caption("タイマー", 35), Caption("電源", 34), Caption("ファイル", 39), Caption("地デジ", 36), Caption("BS", 37),
    Caption("CS", 38)] + [Caption(str(n), n - 1, 45) for n in range(1, 13)] + [
    Caption("字幕切替", 20), Caption("番組表を見る", 21)])


def state_layout():
    layout = fixture_layout()
    layout.power_off_action = SHUTDOWN
    return layout


@pytest.fixture(scope="module")
def pc(wine, tmp_path_factory):
    require_browser()
    with PowerPC(wine, tmp_path_factory.mktemp("state"), PORT, power_off=SHUTDOWN, timer=0) as pc:
        pc.host.folder.joinpath("remocon.dat").write_bytes(state_layout().file())
        yield pc


@pytest.fixture(scope="module")
def phone(pc):
    with Phone() as phone:
        yield phone


@pytest.fixture
def layout(pc):
    """Serves another layout for one test (the host reads remocon.dat for every request)."""
    dat = pc.host.folder / "remocon.dat"

    def use(data):
        dat.write_bytes(data)
    yield use
    dat.write_bytes(state_layout().file())


def url(path="/"):
    return f"http://127.0.0.1:{PORT}{path}"


def state(pc):
    return json.loads(pc.host.text("/web/api/state"))


def viewer_on(pc):
    """TVTest started as the user would, by "power on"; returns its stand-in."""
    if state(pc)["viewer"]:
        return pc.tvtest
    since = pc.tvtest.mark()
    assert pc.host.get("/ButtonDown?button=33") == (200, "OK")
    pc.launched(since)
    wait_until(lambda: state(pc)["viewer"], 20, "the state to show the viewer")
    return pc.tvtest


def viewer_off(pc):
    if pc.tvtest.running():
        pc.forget_viewer()
    wait_until(lambda: not state(pc)["viewer"], 20, "the state to show no viewer")


def open_remote(phone, size=PORTRAIT, scheme="dark"):
    phone.open(url())
    phone.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                 {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
    phone.orient(size)
    phone.wait_for("#remote .key")
    wait_until(lambda: phone.find("#now-channel").text != "読み込み中…", 10, "the first state")
    return phone


def key(phone, command):
    return phone.find(f'#remote .key[data-command="{command}"]')


def shot(phone, name):
    path = phone.screenshot(f"state-{name}")
    assert path.stat().st_size > 0
    return path


def unavailable(phone):
    return phone.js("return [...document.querySelectorAll('#remote .key.unavailable')]"
                    ".map((k) => Number(k.dataset.command)).sort((a, b) => a - b)")


def sizes_and_schemes():
    return pytest.mark.parametrize("size, scheme", [(PORTRAIT, "dark"), (LANDSCAPE, "light")],
                                   ids=["portrait-dark", "landscape-light"])


# --- the rules the page shares with the editor, and its error texts -------------------------------------

# The table of the editor's unit test (FittedCaptionSize): both must agree on what fits.
CAPTION_CASES = [(18, 40, 53, 18), (18, 49, 53, 18), (18, 72, 53, 12), (18, 50, 53, 17), (18, 200, 53, 9),
                 (17, 200, 53, 9), (18, 72, 3, 9), (0, 72, 53, 0), (60, 2000000000, 2000000000, 59)]


def test_the_page_fits_captions_by_the_editors_rule(phone, pc):
    phone.open(url())
    fitted = phone.js_async("""const [cases, done] = arguments;
        import('/web/captionfit.js').then((m) => done(cases.map(([s, w, b]) => m.fittedCaptionSize(s, w, b))));""",
                            [c[:3] for c in CAPTION_CASES])
    assert fitted == [c[3] for c in CAPTION_CASES]


def test_details_never_show_a_folder_of_the_pc(phone, pc):
    phone.open(url())
    cleaned = phone.js_async("""const [texts, done] = arguments;
        import('/web/api.js').then((m) => done(texts.map(m.withoutPaths)));""",
                             ["cannot open C:\\Users\\taro\\TVTest\\TVTest.exe (5)", "\\\\nas\\rec\\a.ts missing",
                              "D:/TS/x.ts", "503 no viewer", "x" * 300])
    assert cleaned[:4] == ["cannot open … (5)", "… missing", "…", "503 no viewer"]
    assert len(cleaned[4]) == 161 and cleaned[4].endswith("…")


@pytest.mark.parametrize("start, end, now, progress", [
    ("21:00", "21:54", "21:27", 0.5), ("21:00", "21:54", "20:50", 0), ("21:00", "21:54", "22:10", 1),
    ("23:30", "00:30", "00:00", 0.5),  # across midnight
    ("21:00", "21:00", "09:00", 0.5),  # a whole day
    ("21:00", "", "21:10", None), ("9時", "10:00", "09:30", None),
])
def test_the_programme_bar_runs_from_start_to_end(phone, pc, start, end, now, progress):
    phone.open(url())
    hours, minutes = map(int, now.split(":"))
    got = phone.js_async("""const [programme, h, m, done] = arguments;
        import('/web/nowplaying.js').then((n) => done(n.programmeProgress(programme, new Date(2026, 11, 17, h, m))));""",
                         {"start": start, "end": end, "title": "x"}, hours, minutes)
    assert got == (None if progress is None else pytest.approx(progress, abs=0.01))


# --- TVTest closed ----------------------------------------------------------------------------------------

@sizes_and_schemes()
def test_without_tvtest_the_page_says_so_and_power_on_starts_it(phone, pc, size, scheme):
    viewer_off(pc)
    open_remote(phone, size, scheme)
    banner = phone.wait_for("#banner")
    assert "TVTestが起動していません" in banner.text
    assert unavailable(phone) == [c for c in range(32) if c in {b.command for b in state_layout().buttons}]
    assert "unavailable" not in key(phone, 34).get_attribute("class")  # the power key shuts the PC down now
    assert phone.find("#volume").get_attribute("disabled") is not None
    shot(phone, f"no-tvtest-{scheme}-{'portrait' if size == PORTRAIT else 'landscape'}")

    since = pc.tvtest.mark()
    phone.tap(key(phone, 4))  # a key that needs TVTest: the host says why it did nothing
    phone.wait_for("#notice.error")
    assert phone.text_of("#notice-text") == "ボタン5：TVTestが起動していません"
    assert "failed" in key(phone, 4).get_attribute("class")

    phone.tap(phone.find("#banner-power"))
    pc.launched(since)
    wait_until(lambda: not phone.find("#banner").is_displayed(), 15, "the banner to go")
    wait_until(lambda: unavailable(phone) == [], 5, "the keys to be available")
    shot(phone, f"tvtest-started-{scheme}-{'portrait' if size == PORTRAIT else 'landscape'}")


def test_tvtest_closed_while_the_page_is_open(phone, pc):
    viewer_on(pc)
    open_remote(phone)
    assert not phone.find("#banner").is_displayed()
    pc.tvtest.stop()
    wait_until(lambda: phone.find("#banner").is_displayed(), 10, "the banner after TVTest closed")
    assert "TVTest 停止中" == phone.text_of("#now-channel")
    assert 0 in unavailable(phone)
    shot(phone, "tvtest-closed-while-open")
    viewer_off(pc)


# --- taps that tell the truth -------------------------------------------------------------------------------

def test_a_tap_looks_pressed_then_shows_a_tick(phone, pc):
    standin = viewer_on(pc)
    open_remote(phone)
    since = standin.mark()
    phone.js("""const k = arguments[0]; window.seen = [];
        new MutationObserver(() => window.seen.push(k.className)).observe(k, { attributes: true });""", key(phone, 2))
    phone.tap(key(phone, 2))
    standin.wait_for("button_down", since)
    wait_until(lambda: "ok" in phone.js("return window.seen.join(' ')"), 5, "the ✓ on the key")
    seen = phone.js("return window.seen")
    assert "sending" in seen[0]  # pressed at once, before the answer
    assert not phone.find_all("#notice.error")


def list_rows(phone):
    return phone.find_all("#list .row")


def test_the_list_marks_the_channel_on_air_and_three_fast_taps_choose_once(phone, pc):
    standin = viewer_on(pc)
    open_remote(phone)
    phone.tap(key(phone, 36))
    phone.wait_for("#list .row")
    since = standin.mark()
    phone.js("const row = arguments[0]; row.click(); row.click(); row.click();", list_rows(phone)[2])
    assert all(row.get_attribute("disabled") for row in list_rows(phone))  # held while the choice is pending
    phone.wait_for("#notice.done")
    assert phone.text_of("#notice-text") == f"✓ {ROWS[0][2]} を選びました。"
    standin.barrier()
    assert len(standin.events("set_channel", since)) == 1
    assert not any(row.get_attribute("disabled") for row in list_rows(phone))

    phone.driver.back()
    wait_until(lambda: phone.text_of("#now-channel") == ROWS[0][2], 10, "the strip to name the channel")
    phone.tap(key(phone, 36))
    phone.wait_for("#list .row")
    current = phone.find_all("#list .row[aria-current]")
    assert [r.find_element("css selector", ".label").text for r in current] == [ROWS[0][2]]
    assert phone.js("const r = arguments[0].getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight;",
                    current[0])
    shot(phone, "list-current")
    phone.driver.back()


def test_a_list_that_cannot_be_read_offers_details_and_a_retry(phone, pc):
    viewer_on(pc)
    script = phone.before_each_page("""
        const realFetch = window.fetch.bind(window);
        let failures = 1;
        window.fetch = (url, options) => (String(url).startsWith('/web/api/channels') && failures-- > 0
          ? Promise.resolve(new Response(JSON.stringify({ error: 'チャンネル一覧を作れませんでした',
              detail: 'cannot read C:\\\\TV\\\\BonDriver_T.ch2' }), { status: 500 }))
          : realFetch(url, options));""")
    try:
        open_remote(phone)
        phone.tap(key(phone, 37))
        message = phone.wait_for("#list .message.error")
        assert message.find_element("css selector", "p").text == "チャンネル一覧を読めませんでした。チャンネル一覧を作れませんでした"
        phone.tap(message.find_element("css selector", "summary"))
        assert message.find_element("css selector", ".detail").text == "500 cannot read …"
        shot(phone, "list-retry")
        phone.tap(message.find_element("css selector", ".retry"))
        wait_until(lambda: [r.find_element("css selector", ".label").text for r in list_rows(phone)] == ROWS[1], 10,
                   "the list after the retry")
    finally:
        phone.forget_script(script)
        phone.driver.back()


def test_a_file_played_without_tvtest_is_a_failure_not_ok(phone, pc):
    viewer_off(pc)
    pc.host.text("/GetFileList?dir=-2")  # browsing back at the top
    open_remote(phone)
    phone.tap(key(phone, 39))
    phone.wait_for("#list .row")
    phone.tap(list_rows(phone)[0])  # the TS folder
    wait_until(lambda: any("file" in r.get_attribute("class") for r in list_rows(phone)), 10, "the files")
    phone.tap(next(r for r in list_rows(phone) if "file" in r.get_attribute("class")))
    phone.wait_for("#notice.error")
    assert phone.text_of("#notice-text") == "再生できませんでした。TVTestが起動していません。"
    phone.driver.back()


# --- the power key --------------------------------------------------------------------------------------------

def test_the_power_key_asks_before_it_shuts_the_pc_down(phone, pc):
    viewer_off(pc)
    open_remote(phone)
    runs = len(pc.runs())
    phone.tap(key(phone, 34))
    dialog = phone.wait_for("#confirm")
    assert phone.text_of("#confirm-text") == "PCをシャットダウンします。よろしいですか？"
    assert phone.text_of("#confirm-yes") == "シャットダウン"
    shot(phone, "confirm-shutdown")
    phone.tap(phone.find("#confirm-no"))
    wait_until(lambda: not dialog.is_displayed(), 5, "the question to close")
    time.sleep(2)
    assert len(pc.runs()) == runs  # cancelled: nothing ran

    phone.tap(key(phone, 34))
    phone.wait_for("#confirm")
    phone.tap(phone.find("#confirm-yes"))
    run = pc.wait_runs(runs + 1)[-1]
    assert run["program"] == "shutdown.exe"
    wait_until(lambda: "ok" in key(phone, 34).get_attribute("class") or phone.find_all("#notice.error") == [], 5,
               "the answer")


def test_closing_tvtest_with_the_power_key_needs_no_question(phone, pc):
    viewer_on(pc)
    open_remote(phone)
    runs = len(pc.runs())
    phone.tap(key(phone, 34))
    wait_until(lambda: phone.find("#banner").is_displayed(), 15, "TVTest closed")
    assert not phone.find("#confirm").is_displayed()
    assert len(pc.runs()) == runs
    viewer_off(pc)


# --- the state shown ----------------------------------------------------------------------------------------

@pytest.mark.parametrize("size, scheme", [(PORTRAIT, "light"), (PORTRAIT, "dark"), (LANDSCAPE, "dark"),
                                          (TALL_LANDSCAPE, "light")])
def test_the_strip_shows_volume_timer_and_the_sliders_stay_on_screen(phone, pc, layout, size, scheme):
    layout(DEFAULT_LAYOUT.read_bytes())  # the layout users get, with four fixed rows
    viewer_on(pc)
    assert json.loads(pc.host.text("/web/api/select?kind=0&position=3")) == {"ok": True}
    open_remote(phone, size, scheme)
    assert phone.text_of("#now-channel") == ROWS[0][3]
    now = state(pc)
    wait_until(lambda: phone.find("#volume").get_attribute("value") == str(now["volume"]), 10,
               "the slider at TVTest's volume")
    assert phone.text_of("#now-volume") == f"音量 {now['volume']}"
    view = phone.js("""return { h: innerHeight, w: innerWidth, sliders: [...document.querySelectorAll('.slider-row')]
        .map((s) => s.getBoundingClientRect().bottom), width: document.documentElement.scrollWidth };""")
    assert all(bottom <= view["h"] for bottom in view["sliders"]), view  # both sliders without scrolling
    assert view["width"] <= view["w"]
    name = f"{scheme}-{size[0]}x{size[1]}"
    shot(phone, f"strip-{name}")


def test_the_volume_follows_the_pc(phone, pc):
    standin = viewer_on(pc)
    open_remote(phone)
    assert standin.control("volume 23") == 1  # turned at the PC
    wait_until(lambda: phone.find("#volume").get_attribute("value") == "23", 8, "the slider to follow")
    assert phone.text_of("#now-volume") == "音量 23"
    assert standin.control("mute 1") == 1
    wait_until(lambda: phone.text_of("#now-volume") == "消音", 8, "the strip to say muted")
    shot(phone, "volume-from-pc-muted")
    standin.control("mute 0")


def test_the_sleep_timer_shows_on_the_phone(phone, pc):
    viewer_on(pc)
    open_remote(phone)
    phone.tap(key(phone, 35))
    wait_until(lambda: phone.find("#now-timer").is_displayed(), 10, "the timer in the strip")
    minutes = state(pc)["timerMinutes"]
    assert phone.text_of("#now-timer") == f"タイマー あと{minutes}分"
    shot(phone, "timer-running")
    phone.tap(key(phone, 34))  # the power key closes TVTest and cancels the timer, without a question
    wait_until(lambda: not phone.find("#now-timer").is_displayed(), 15, "the timer to go")
    assert not phone.find("#confirm").is_displayed()
    viewer_off(pc)


# --- captions ------------------------------------------------------------------------------------------------

def test_captions_of_six_columns_shrink_before_they_are_cut(phone, pc, layout):
    layout(SIX_COLUMNS.file())
    open_remote(phone)
    captions = phone.js("""return Object.fromEntries([...document.querySelectorAll('.key .caption')].map((c) =>
        [c.textContent, { font: parseFloat(getComputedStyle(c).fontSize), cut: c.scrollWidth > c.clientWidth,
                          nominal: parseFloat(getComputedStyle(c.parentElement).height) * 0.4 }]));""")
    for text in ("タイマー", "ファイル", "地デジ", "字幕切替"):
        assert not captions[text]["cut"], text
        assert captions[text]["nominal"] / 2 <= captions[text]["font"] < captions[text]["nominal"] - 1, text
    assert captions["電源"]["font"] == pytest.approx(captions["電源"]["nominal"], abs=0.5)
    assert captions["番組表を見る"]["cut"]  # too long even at half its size
    shot(phone, "captions-six-columns")


# --- a PC that stops answering --------------------------------------------------------------------------------

def host_process(host):
    """The Linux process that runs Quorvane.exe under Wine: in the session the test started, so
    never another one's."""
    session = host.proc.pid  # started in a session of its own
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
            in_session = int(stat.rsplit(")", 1)[1].split()[3]) == session
            if in_session and b"Quorvane.exe" in (entry / "cmdline").read_bytes():
                return int(entry.name)
        except (OSError, ValueError, IndexError):
            pass
    raise AssertionError("no process of this test runs Quorvane.exe")


def test_a_stalled_pc_shows_waiting_then_not_answering(phone, pc):
    viewer_on(pc)
    open_remote(phone)
    pid = host_process(pc.host)
    os.kill(pid, signal.SIGSTOP)
    try:
        phone.tap(key(phone, 5))
        wait_until(lambda: "waiting" in key(phone, 5).get_attribute("class"), 3, "the key to wait")
        assert phone.find("#waiting").is_displayed()
        shot(phone, "stalled-waiting")
        problem = wait_until(lambda: phone.find("#now-problem").is_displayed() and phone.find("#now-problem"), 10,
                             "the page to say the PC does not answer")
        assert problem.text.startswith("PCが応答しません。")
        shot(phone, "stalled-not-answering")
        # What the power key would do is unknown now: it asks, whatever it did before.
        phone.tap(key(phone, 34))
        phone.wait_for("#confirm", timeout=10)
        assert phone.text_of("#confirm-text").startswith("PCの状態がわかりません。")
        phone.tap(phone.find("#confirm-no"))
    finally:
        os.kill(pid, signal.SIGCONT)
    wait_until(lambda: not phone.find("#now-problem").is_displayed(), 15, "the page to recover")
    wait_until(lambda: not phone.find("#waiting").is_displayed(), 25, "the key's answer")
