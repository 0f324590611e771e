#!/usr/bin/env python3
"""The tests that scripts/test runs again after a failed CTest pass.

    failed_tests.py BUILD LAST_TEST_LOG FAILED_LIST

BUILD is the build tree, LAST_TEST_LOG the pass's Testing/Temporary/
LastTest.log and FAILED_LIST its LastTestsFailed.log ("number:name" lines).
A failed test that is a shard of a test program (NAME.whole.N) stands for
the GoogleTest tests that failed in it, read from its output: those that
reported a failure, the one it was running when it crashed or hung, and, in
that case, the tests of the shard it never came to (GTEST_TOTAL_SHARDS and
GTEST_SHARD_INDEX of the shard with --gtest_list_tests). Each of them is
the CTest test of its own that tests/CMakeLists.txt registers (label
"case"). A shard whose output names no test, and every other failed test,
stands for itself.

Prints one line a test to run again: its CTest number, its name, "failed"
(it failed in the pass) or "not run" (its shard ended before it), and the
name to look for in the pass's output (the GoogleTest name within the
shard's, or the CTest name), separated by tabs.
"""
import json
import os
import re
import subprocess
import sys

RUN = re.compile(r"^\[ RUN      \] (\S+)")
DONE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+?)(,| \(|$)")


def shard_outputs(log_path):
    """Each test's output lines in LastTest.log, by test name."""
    outputs = {}
    current = None
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            m = re.match(r'^"(.*)" start time:', line)
            if m:
                current = m.group(1)
                outputs[current] = []
                continue
            if current is not None and line.startswith('"%s" end time:' % current):
                current = None
                continue
            if current is not None:
                outputs[current].append(line)
    return outputs


def gtest_results(lines):
    """(failed tests, the test left running or None, every test started)."""
    failed, started = [], []
    running = None
    for line in lines:
        m = RUN.match(line)
        if m:
            running = m.group(1)
            started.append(running)
            continue
        m = DONE.match(line)
        if m and m.group(2) == running:
            if m.group(1) == "FAILED" and running not in failed:
                failed.append(running)
            running = None
    return failed, running, started


def shard_tests(command, directory, total, index):
    """The GoogleTest names a shard runs: --gtest_list_tests lists every
    test, and GoogleTest gives the i-th test that is not disabled to shard
    i % total."""
    out = subprocess.run(command + ["--gtest_list_tests"], cwd=directory, capture_output=True,
                         text=True, timeout=120).stdout
    names, suite = [], None
    for line in out.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        elif suite:
            test = line.split("#")[0].strip()
            if not suite.startswith("DISABLED_") and not test.startswith("DISABLED_"):
                names.append(suite + test)
    return [n for i, n in enumerate(names) if i % total == index]


def main():
    build, log_path, failed_path = sys.argv[1:4]
    info = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                                     text=True, check=True).stdout)
    tests = info["tests"]
    number = {t["name"]: i + 1 for i, t in enumerate(tests)}
    by_name = {t["name"]: t for t in tests}
    # (program, GoogleTest name) -> the CTest test that runs that test alone.
    case = {}
    for t in tests:
        command = t.get("command") or []
        for arg in command[1:]:
            if arg.startswith("--gtest_filter="):
                case[(os.path.basename(command[0]), arg[len("--gtest_filter="):])] = t["name"]
    outputs = shard_outputs(log_path)
    again = []

    def add(name, why, output_name=None):
        if name in number and all(name != a[1] for a in again):
            again.append((number[name], name, why, output_name or name))

    with open(failed_path, encoding="utf-8") as failed_list:
        failed_names = [line.rstrip("\n").split(":", 1)[1] for line in failed_list if ":" in line]
    unfinished = []
    for name in failed_names:
        shard = re.match(r"^(.*)\.whole\.[0-9]+$", name)
        if not shard or name not in by_name:
            add(name, "failed")
            continue
        t = by_name[name]
        program = os.path.basename(t["command"][0])
        failed, running, started = gtest_results(outputs.get(name, []))
        if running:
            failed.append(running)
        names = [case.get((program, f)) for f in failed]
        if not failed or None in names:
            add(name, "failed")
            continue
        for n, f in zip(names, failed):
            add(n, "failed", f)
        if running:
            unfinished.append((t, program, started))
    # The tests that a crashed or hung shard never came to, once every
    # failed test is listed.
    for t, program, started in unfinished:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        env = dict(item.partition("=")[::2] for item in props.get("ENVIRONMENT", []))
        for g in shard_tests(t["command"], props.get("WORKING_DIRECTORY", build), int(env["GTEST_TOTAL_SHARDS"]),
                             int(env["GTEST_SHARD_INDEX"])):
            if g not in started and (program, g) in case:
                add(case[(program, g)], "not run", g)
    for entry in again:
        print("%d\t%s\t%s\t%s" % entry)


if __name__ == "__main__":
    main()
