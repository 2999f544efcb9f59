#!/usr/bin/env python3
"""Checks the build graph against the layers of the code; run by ctest.

Configures the source tree into a scratch folder with every target on (tests,
benchmark drivers, fuzz targets), reads CMake's own view of it (the graph of
links from `cmake --graphviz`, each target's files from the file API) and the
`#include "..."` lines of those files, and fails on:

  - a link or an include that runs up a layer (LAYERS below), or a library of
    ours that LAYERS does not place;
  - an include of a header whose target the including target does not link
    itself (each target names the targets whose headers it includes);
  - a library linking one of ours with the wrong reach: PUBLIC or INTERFACE
    when only its .cpp files include the other's headers, PRIVATE when its
    headers do, or at all when it includes none of them;
  - libmpv or Qt Widgets reaching a library of logic, or a test program that
    runs without a QApplication; Qt Widgets reaching the player (FORBIDDEN).

A header belongs to the target that lists it, else to the target that lists
the .cpp of the same name beside it. A header no target owns is local to its
folder: only targets with sources in that folder may include it, and what it
includes counts as theirs.

Usage: check-layers.py --source DIR --work DIR [--cmake CMAKE] [--generator G]
       [--print-graph]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

# Our libraries from the bottom up; a library links and includes only those
# of lower layers.
LAYERS = [
    # Compile settings.
    ["loom_options"],
    # Interfaces without code: the prompts, the player device.
    ["platform_prompts", "platform_media_device"],
    # Helpers with no other of our libraries below them.
    ["platform_process", "converter_rules", "cliploom_join", "platform_dvd"],
    # What the converter front reads from a source (it knows the front's rules).
    ["converter_probe", "converter_picture"],
    # The helpers of both programs (they read the process runner's codes), the
    # front's disc reader (it reads through the disc library) and its runs
    # over the cores (they probe the source).
    ["common", "converter_disc", "converter_segmented"],
    # The platform's implementations.
    ["platform_system", "platform_media"],
    # The programs' logic, and the widgets the windows are made of.
    ["cliploom_core", "discloom_core", "platform_ui"],
    # The windows.
    ["cliploom_windows", "discloom_windows"],
    # Test helpers and the two test mains.
    ["test_support", "test_main_core", "test_main_gui"],
]

MPV, WIDGETS = "PkgConfig::MPV", "Qt6::Widgets"
NAMES = {MPV: "libmpv", WIDGETS: "Qt Widgets"}
# What a library must not reach, not even through another library: the
# logic reaches neither the player nor a widget, the player no widget.
FORBIDDEN = {
    **{name: (MPV, WIDGETS) for name in (
        "platform_prompts", "platform_media_device", "common", "platform_process",
        "platform_system", "converter_rules", "converter_probe", "cliploom_join",
        "platform_dvd", "converter_disc", "converter_picture", "converter_segmented",
        "cliploom_core", "discloom_core", "test_support",
        "test_main_core")},
    "platform_media": (WIDGETS,),
}
# Programs linking this run without a QApplication: held as the logic is.
LOGIC_ONLY_MAIN = "test_main_core"

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
HEADER_SUFFIXES = (".h", ".hpp")


def configure(args):
    work = Path(args.work)
    if work.exists():
        shutil.rmtree(work)
    query = work / ".cmake" / "api" / "v1" / "query"
    query.mkdir(parents=True)
    (query / "codemodel-v2").touch()
    command = [args.cmake, "-S", args.source, "-B", str(work), "-G", args.generator,
               "-DLOOM_TESTS=ON", "-DLOOM_BENCH=ON", "-DLOOM_FUZZ=ON",
               f"--graphviz={work / 'graph.dot'}"]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit(f"configuring the scratch tree failed:\n{done.stdout}")
    return work


def read_graph(dot):
    """Nodes as name -> shape, edges as (from, to, PUBLIC|PRIVATE|INTERFACE)."""
    names, shapes, edges = {}, {}, []
    node = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?')
    style_reach = {None: "PUBLIC", "dotted": "PRIVATE", "dashed": "INTERFACE"}
    for line in dot.read_text().splitlines():
        if m := node.match(line):
            names[m[1]] = m[2]
            shapes[m[2]] = m[3]
        elif m := edge.match(line):
            edges.append((names[m[1]], names[m[2]], style_reach[m[3]]))
    # Edges to programs are build order (add_dependencies, and AUTOMOC and
    # AUTORCC's tools), not links.
    edges = [e for e in edges if shapes[e[1]] != "egg"]
    return shapes, edges


def read_targets(work, source):
    """Our targets as name -> {type, files}; files relative to the source tree."""
    reply = work / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text())
    codemodel = next(r for r in index["reply"].values() if r.get("kind") == "codemodel")
    model = json.loads((reply / codemodel["jsonFile"]).read_text())
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        target = json.loads((reply / entry["jsonFile"]).read_text())
        files = [s["path"] for s in target.get("sources", []) if not s.get("isGenerated")]
        files = [f for f in files if not os.path.isabs(f) and (Path(source) / f).is_file()]
        targets[target["name"]] = {"type": target["type"], "files": files}
    return targets


def owners_of_headers(targets, source):
    owner = {}
    for name, target in targets.items():
        for f in target["files"]:
            if f.endswith(HEADER_SUFFIXES):
                owner[f] = name
    for name, target in targets.items():
        for f in target["files"]:
            stem, suffix = os.path.splitext(f)
            if suffix in (".cpp", ".cc") and (Path(source) / (stem + ".h")).is_file():
                owner.setdefault(stem + ".h", name)
    return owner


def includes_of(path, source):
    text = (Path(source) / path).read_text(errors="replace")
    found = []
    for name in INCLUDE.findall(text):
        if (Path(source) / name).is_file():
            found.append(name)
        elif (Path(source) / Path(path).parent / name).is_file():
            found.append(os.path.normpath(str(Path(path).parent / name)))
    return found


def print_graph(shapes, edges, targets):
    ours = sorted(n for n in targets if n in shapes)
    by_source = defaultdict(list)
    for a, b, reach in edges:
        by_source[a].append((reach, b))
    kinds = {"egg": "executable", "octagon": "static", "pentagon": "interface",
             "hexagon": "object"}
    for name in ours:
        links = ", ".join(f"{reach} {b}" for reach, b in sorted(by_source[name], key=lambda e: (
            ["PUBLIC", "INTERFACE", "PRIVATE"].index(e[0]), e[1])))
        print(f"{name} ({kinds.get(shapes[name], shapes[name])}): {links or '-'}")


def check(shapes, edges, targets, source):
    problems = []
    layer = {name: i for i, names in enumerate(LAYERS) for name in names}
    libraries = {n for n, t in targets.items() if t["type"].endswith("_LIBRARY")}
    for name in sorted(libraries - set(layer)):
        problems.append(f"{name}: a library that LAYERS does not place")

    links = defaultdict(dict)
    for a, b, reach in edges:
        links[a][b] = reach
    for a in sorted(links):
        for b, reach in sorted(links[a].items()):
            if a in layer and b in layer and layer[b] >= layer[a]:
                problems.append(f"{a} (layer {layer[a]}) links {b} (layer {layer[b]}): "
                                "a link up or across a layer")

    owner = owners_of_headers(targets, source)
    folders = defaultdict(set)
    for name, target in targets.items():
        for f in target["files"]:
            folders[name].add(str(Path(f).parent))

    for name in sorted(targets):
        target = targets[name]
        # Every file of the target with its includes; a header the target
        # owns counts as its face (what it shows to those who link it).
        faces, seen = {}, set()
        pending = [(f, f.endswith(HEADER_SUFFIXES)) for f in target["files"]]
        pending += [(h, True) for h, o in owner.items() if o == name and h not in target["files"]]
        used = defaultdict(set)  # other target -> {"face", "body"}
        while pending:
            f, face = pending.pop()
            if (f, face) in seen:
                continue
            seen.add((f, face))
            for inc in includes_of(f, source):
                other = owner.get(inc)
                if other is None:
                    if str(Path(inc).parent) not in folders[name]:
                        problems.append(f"{name}: {f} includes {inc}, which no target owns and "
                                        "which lies outside the target's folders")
                    else:
                        pending.append((inc, face))
                    continue
                if other == name:
                    continue
                used[other].add("face" if face else "body")
                if name in layer and other in layer and layer[other] >= layer[name]:
                    problems.append(f"{name} (layer {layer[name]}): {f} includes {inc} of "
                                    f"{other} (layer {layer[other]}): an include up or across "
                                    "a layer")
                elif other not in links[name]:
                    problems.append(f"{name}: {f} includes {inc} of {other}, which {name} "
                                    "does not link itself")
        if name not in libraries or target["type"] == "OBJECT_LIBRARY":
            continue
        for other, reach in sorted(links[name].items()):
            if other not in targets or other == "loom_options" or other not in libraries:
                continue
            wanted = ("PUBLIC" if "face" in used[other]
                      else "PRIVATE" if "body" in used[other] else None)
            if wanted is None:
                problems.append(f"{name} links {other} but includes none of its headers")
            elif target["type"] == "INTERFACE_LIBRARY":
                continue
            elif wanted == "PRIVATE" and reach != "PRIVATE":
                problems.append(f"{name} links {other} {reach}, but only its .cpp files include "
                                f"{other}'s headers: PRIVATE")
            elif wanted == "PUBLIC" and reach == "PRIVATE":
                problems.append(f"{name} links {other} PRIVATE, but its headers include "
                                f"{other}'s: PUBLIC")

    def reach_of(start):
        found, pending = set(), [start]
        while pending:
            n = pending.pop()
            for b in links[n]:
                if b not in found:
                    found.add(b)
                    pending.append(b)
        return found

    forbidden = dict(FORBIDDEN)
    for name in links:
        if LOGIC_ONLY_MAIN in links[name]:
            forbidden[name] = (MPV, WIDGETS)
    for name in sorted(set(forbidden) & set(targets)):
        reached = reach_of(name)
        for lib in forbidden[name]:
            if lib in reached:
                problems.append(f"{name} reaches {NAMES[lib]} ({lib}): only what constructs "
                                "a widget or a player may link it")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator", default="Ninja")
    parser.add_argument("--print-graph", action="store_true")
    args = parser.parse_args()
    args.source = os.path.abspath(args.source)

    work = configure(args)
    shapes, edges = read_graph(work / "graph.dot")
    targets = read_targets(work, args.source)
    if args.print_graph:
        print_graph(shapes, edges, targets)
        return 0
    problems = check(shapes, edges, targets, args.source)
    for p in problems:
        print(p)
    print(f"layer check: {len(targets)} targets, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
