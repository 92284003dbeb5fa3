"""The host <-> plug-in protocol as the tests know it: read from the one header
that the host, the plug-in and the test tools compile."""
from halvexa import PROTOCOL


def test_the_tests_read_every_protocol_value_from_the_shared_header():
    """The test side takes the protocol from the header the programs compile;
    a renamed or reshaped entry there must show here, not as a silent default."""
    expected = {"CMD_BUTTON_DOWN", "CMD_CLOSE", "CMD_SET_DRIVER", "CMD_GET_DRIVER_PATH", "CMD_SET_CHANNEL",
                "CMD_SET_VOLUME", "CMD_GET_STATE", "TVTPLAY_GET_DURATION", "TVTPLAY_SEEK", "TVTPLAY_GET_POSITION", "SharedBlockSize",
                "DriverPathCapacity", "TuningSpaceOffset", "ChannelOffset", "MESSAGE_NAME", "TVTPLAY_MESSAGE_NAME",
                "SHARED_BLOCK_NAME"}
    assert expected <= PROTOCOL.keys()
    assert len({PROTOCOL[k] for k in expected if k.startswith("CMD_")}) == 7
