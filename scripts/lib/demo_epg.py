#!/usr/bin/env python3
"""make-epg's plan for the demo: for every channel of the given channel files
(UTF-8, as kept in demo/drivers), present/following and a schedule from a
little before the current local time to a day ahead, with short texts and
extended descriptions, so each channel lists the programme on air and the
next one and the browser remote's guide has a day to show.
    demo_epg.py CHANNEL_FILE... > PLAN"""
import datetime
import sys

# Title, short text, extended items (description | text). Names with the
# additional kanji (髙, 﨑) and symbols (Ⅱ, ①, ㈱, ㈪, ½) show that they decode.
PROGRAMMES = [
    ("[字]ニュース７", "きょうの主なニュースと天気", [("番組内容", "国内外のニュースを詳しく伝えます。")]),
    ("[新]ドラマ１０「港の灯」第Ⅱ部", "山﨑と髙橋、十年ぶりの再会",
     [("番組内容", "港町の小さな食堂を舞台に、幼なじみの二人が再び向き合う。第Ⅱ部の始まり。"),
      ("出演者", "山﨑涼子、髙橋健一、森田㈱社長役・大野昭")]),
    ("ｱﾆﾒ ねこの日曜日[再]", "ミケ、はじめてのおつかい", [("番組内容", "ねこのミケが町で大冒険。")]),
    ("天気・交通情報[天][交]", "", []),
    ("[SS]プロ野球 巨人×阪神", "東京ドームから生中継",
     [("番組内容", "先発は髙田と山﨑。①回から⑨回まで完全中継。"), ("解説", "髙木豊")]),
    ("クローズアップ現代[字][デ]", "½の暮らし 住まいを半分にした人々",
     [("番組内容", "住まいを½にして見えてきたものとは。"), ("キャスター", "桑子真帆")]),
    ("映画「七人の侍」[字][解]", "黒澤明監督の不朽の名作",
     [("番組内容", "戦国時代、野武士に狙われた村を七人の侍が守る。"),
      ("出演者", "三船敏郎、志村喬、木村功"), ("制作", "1954年 日本")]),
    ("きょうの料理", "冬の煮物 ㈪〜㈮のおかず", [("番組内容", "月曜から金曜まで使える作り置きのおかずを紹介。")]),
    ("BS世界のドキュメンタリー[二]", "北極の夏", [("番組内容", "氷の消えゆく北極で暮らす人々を追う。")]),
    ("ショップ特集[生]", "㈱テレビショップ 冬の逸品", [("番組内容", "№１の人気商品を紹介。お電話は℡で。")]),
    ("囲碁 NHK杯[終]", "決勝 髙尾紳路×井山裕太", [("番組内容", "決勝戦。解説は山﨑吉彦九段。")]),
    ("音楽の時間 Vol.12", "ピアノ協奏曲第①番", [("曲目", "チャイコフスキー：ピアノ協奏曲第1番"), ("演奏", "髙木綾子（ピアノ）")]),
]
MINUTES = (30, 60, 45, 90, 15, 120, 55, 5)
EVENTS_A_SECTION = 6


def channels(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\r\n").split(",")
                if line.startswith(";") or len(fields) < 8:
                    continue
                yield int(fields[5]), int(fields[6]), int(fields[7])


def schedule(n, now):
    """The channel's events from before now to a day and two hours ahead."""
    start = now - datetime.timedelta(minutes=5 + 7 * n % 40)
    end = now + datetime.timedelta(hours=26)
    events = []
    while start < end:
        k = len(events)
        minutes = MINUTES[(n + k) % len(MINUTES)]
        events.append((k + 1, start, minutes, PROGRAMMES[(n * 5 + k) % len(PROGRAMMES)]))
        start += datetime.timedelta(minutes=minutes)
    return events


def main(paths):
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    out = []
    for n, (sid, onid, tsid) in enumerate(channels(paths)):
        events = schedule(n, now)
        pf = "section 0x4E onid={} tsid={} sid={} number={}"
        for number, event in enumerate(events[:2]):
            out.append(pf.format(onid, tsid, sid, number))
            out.extend(event_lines(*event))
        for number in range(0, len(events), EVENTS_A_SECTION):
            out.append(f"section 0x50 onid={onid} tsid={tsid} sid={sid} number={number // EVENTS_A_SECTION}")
            for event in events[number:number + EVENTS_A_SECTION]:
                out.extend(event_lines(*event))
    print("\n".join(out))


def event_lines(event_id, start, minutes, programme):
    title, text, items = programme
    lines = [f"event {event_id} {start:%Y-%m-%dT%H:%M:%S} {minutes * 60} {title}"]
    if text:
        lines.append(f"text {text}")
    lines.extend(f"item {description} | {item}" for description, item in items)
    return lines


if __name__ == "__main__":
    main(sys.argv[1:])
