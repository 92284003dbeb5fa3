"""Writes the JUnit XML of one test case that a script ran, for summarize.py:
    junit_case.py NAME EXIT_CODE LOG_FILE >result.xml
Exit code 0 passes; any other fails, with the log's end as the failure text."""
import sys
import xml.etree.ElementTree as ET


def main(name, code, log_path):
    suite = ET.Element("testsuite", name=name, tests="1", failures="0" if code == "0" else "1")
    case = ET.SubElement(suite, "testcase", classname="scripts", name=name)
    if code != "0":
        with open(log_path, encoding="utf-8", errors="replace") as log:
            tail = log.read()[-4000:]
        ET.SubElement(case, "failure", message=f"exit code {code}").text = tail
    ET.ElementTree(suite).write(sys.stdout, encoding="unicode")
    print()


if __name__ == "__main__":
    main(*sys.argv[1:])
