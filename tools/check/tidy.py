#!/usr/bin/env python3
"""clang-tidy over the project's own translation units, in parallel, every finding an error.

A file that passed is remembered under a hash of its preprocessed text (comments kept, for NOLINT), its compile
command, the checks and the clang-tidy version, so an unchanged file is not analysed again: a second run costs
one preprocessor pass per file. Findings are never remembered; a failing file is analysed on every run."""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def preprocess_command(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg == "-c":
            out += ["-E", "-C"]
        else:
            out.append(arg)
    return out + ["-o", "-"]


def fingerprint(entry, salt):
    digest = hashlib.sha256(salt)
    digest.update(entry["command"].encode() if "command" in entry else " ".join(entry["arguments"]).encode())
    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"], capture_output=True)
    if result.returncode != 0:
        return None  # clang-tidy reports the error itself
    digest.update(result.stdout)
    return digest.hexdigest()


def check(entry, build, cache, salt):
    key = fingerprint(entry, salt)
    stamp = os.path.join(cache, key) if key else None
    if stamp and os.path.exists(stamp):
        return entry["file"], True, ""
    result = subprocess.run(["clang-tidy", "-p", build, "--quiet", "--warnings-as-errors=*", entry["file"]],
                            capture_output=True, text=True)
    text = "\n".join(line for line in (result.stdout + result.stderr).splitlines()
                     if not re.fullmatch(r"\d+ warnings? (and \d+ errors? )?generated\.", line.strip()))
    if result.returncode == 0 and stamp:
        open(stamp, "w").close()
    return entry["file"], result.returncode == 0, text


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    default_cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "zentio-tidy")
    parser.add_argument("--cache", default=os.environ.get("ZENTIO_TIDY_CACHE", default_cache))
    args = parser.parse_args()

    root = os.path.realpath(args.root)
    ours = re.compile(re.escape(root) + r"/(src|server|tools|shell|tests|bench)/")
    with open(os.path.join(args.build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if ours.match(os.path.realpath(e["file"]))]
    os.makedirs(args.cache, exist_ok=True)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        salt = version + f.read()

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name, ok, text in pool.map(lambda e: check(e, args.build, args.cache, salt), entries):
            if not ok:
                failed.append(name)
                print(text, flush=True)
    print(f"clang-tidy: {len(entries)} files, {len(failed)} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
