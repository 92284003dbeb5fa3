#!/usr/bin/env python3
"""make-epg's plan for the demo: for every channel of the given channel files
(UTF-8, as kept in demo/drivers), present/following and a schedule of the
next hours, placed around the current local time, so each channel lists the
programme on air and the next one.
    demo_epg.py CHANNEL_FILE... > PLAN"""
import datetime
import sys

TITLES = [
    "[字]ニュース７", "[新]ドラマ１０「港の灯」", "ｱﾆﾒ ねこの日曜日[再]", "天気・交通情報[天][交]",
    "[SS]プロ野球 巨人×阪神", "クローズアップ現代[字][デ]", "映画「七人の侍」[字][解]", "きょうの料理",
    "BS世界のドキュメンタリー[二]", "ショップ特集[生]", "囲碁 NHK杯[終]", "音楽の時間 Vol.12",
]


def channels(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\r\n").split(",")
                if line.startswith(";") or len(fields) < 8:
                    continue
                yield int(fields[5]), int(fields[6]), int(fields[7])


def main(paths):
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    out = []
    for n, (sid, onid, tsid) in enumerate(channels(paths)):
        start = now - datetime.timedelta(minutes=5 + 7 * n % 40)
        events = []
        for k in range(6):
            minutes = (30, 60, 45, 90)[(n + k) % 4]
            events.append((k + 1, start, minutes, TITLES[(n * 5 + k) % len(TITLES)]))
            start += datetime.timedelta(minutes=minutes)
        pf = "section 0x4E onid={} tsid={} sid={} number={}"
        for number, event in enumerate(events[:2]):
            out.append(pf.format(onid, tsid, sid, number))
            out.append(event_line(*event))
        out.append(f"section 0x50 onid={onid} tsid={tsid} sid={sid}")
        out.extend(event_line(*event) for event in events)
    print("\n".join(out))


def event_line(event_id, start, minutes, title):
    return f"event {event_id} {start:%Y-%m-%dT%H:%M:%S} {minutes * 60} {title}"


if __name__ == "__main__":
    main(sys.argv[1:])
