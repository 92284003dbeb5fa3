"""Sums the results of every test layer into one line "N passed, N failed".

Each folder holds the JUnit XML of one layer: GoogleTest's files (one per
test program) with CTest's own report (ctest.junit), or pytest's report.
A test program that failed without a failing test case (it crashed, or a
sanitizer ended it) counts as one failure.
"""
import pathlib
import sys
import xml.etree.ElementTree as ET


def case_counts(path):
    passed = failed = skipped = 0
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.find("skipped") is not None or case.get("status") == "notrun" or case.get("result") == "skipped":
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def ctest_failures(path):
    if not path.exists():
        return []
    return [c.get("name") for c in ET.parse(path).getroot().iter("testcase")
            if c.get("status") == "fail" or c.find("failure") is not None]


def main(folders):
    passed = failed = skipped = 0
    for folder in map(pathlib.Path, folders):
        if not folder.is_dir():
            continue
        seen_failure = set()
        for xml in sorted(folder.glob("*.xml")):
            p, f, s = case_counts(xml)
            passed, failed, skipped = passed + p, failed + f, skipped + s
            if f:
                seen_failure.add(xml.stem)
        for program in ctest_failures(folder / "ctest.junit"):
            if program not in seen_failure:
                print(f"{folder}: {program} failed outside its test cases", file=sys.stderr)
                failed += 1
    line = f"{passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
