"""Halvexa's life in TVTest: initialised but not enabled, enabled and disabled
in turn, absent, and closing TVTest. Each test has a stand-in of its own."""
from halvexa import ALL_CODES, CMD_CLOSE, CMD_GET_DRIVER_PATH, driver_path, handled
from winehelp import StandIn


def test_not_enabled_then_enable_disable_enable_then_close(wine, standin_folder):
    """Initialised but not enabled nothing answers; each enabling installs
    the callback and maps the block anew, each disabling releases both; code 2
    closes TVTest. Whether the block exists tells who holds it: nothing else in
    the Wine session may have it open while this test runs (Quorvane creates it)."""
    with StandIn(wine, standin_folder, options=["--no-enable", "--driver=BonDriver_T.dll"]) as standin:
        assert standin.events("plugin_initialize")[0]["result"] is True
        assert standin.events("plugin_enable") == [] and standin.events("set_window_message_callback") == []
        assert wine.send("--probe")["block_exists"] is False  # the plug-in has not made it
        for code in ALL_CODES:
            since = standin.mark()
            answer = standin.send(code, 1, "--fill=90")
            assert (answer["result"], answer["block_untouched"]) == (0, True), code
            assert handled(standin, since, code)["handled_by"] is None

        path = driver_path(standin, "BonDriver_T.dll")
        for round_ in range(2):
            since = standin.mark()
            assert standin.control("enable") == 1
            assert standin.wait_for("set_window_message_callback", since)["installed"] is True
            assert wine.send("--probe")["block_exists"] is True  # held by the plug-in alone
            assert standin.send(CMD_GET_DRIVER_PATH)["string"] == path

            since = standin.mark()
            assert standin.control("disable") == 1
            assert standin.wait_for("set_window_message_callback", since)["installed"] is False
            assert wine.send("--probe")["block_exists"] is False
            assert standin.send(CMD_GET_DRIVER_PATH, None, "--fill=90")["block_untouched"] is True

        assert standin.control("enable") == 1
        callbacks = [e["installed"] for e in standin.events("set_window_message_callback")]
        assert callbacks == [True, False, True, False, True]

        since = standin.mark()
        assert standin.send(CMD_CLOSE)["result"] == 1
        assert standin.wait_for("close", since)["result"] == 1
        assert standin.wait_exit() == 0
        assert standin.events("exit", since)
        assert standin.events("plugin_finalize", since)[0]["result"] is True


def test_tvtest_without_the_plugin_answers_every_code_0(wine, standin_folder):
    with StandIn(wine, standin_folder, plugins=(), options=["--driver=BonDriver_T.dll"]) as standin:
        assert standin.events("plugin_load") == []
        for code in ALL_CODES:
            since = standin.mark()
            answer = standin.send(code, 1, "--fill=90")
            assert (answer["result"], answer["block_untouched"]) == (0, True), code
            assert handled(standin, since, code)["handled_by"] is None


def test_refused_controller_fails_initialisation_with_a_log_line(wine, standin_folder):
    with StandIn(wine, standin_folder, options=["--refuse-controller"]) as standin:
        assert standin.events("register_controller")[0]["result"] == 0
        assert [e["text"] for e in standin.events("log")] == ["コントローラを登録できません。"]
        assert standin.events("plugin_initialize")[0]["result"] is False
        assert standin.events("set_event_callback") == [] and standin.events("plugin_enable") == []
        assert standin.send(CMD_GET_DRIVER_PATH)["result"] == 0
