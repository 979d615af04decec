#!/usr/bin/env python3
"""Checks the layers of the program sources: each folder includes only the
folders its layer may use, each outside library is included only in the
folders that own it, and no module (a header with its source) is part of an
include cycle. Prints one line per fault and exits 1 when there is one.

  layer_check.py [ROOT]              check the tree at ROOT
  layer_check.py --self-test [ROOT]  plant wrong includes in a copy of the
                                     tree and require the check to find each
"""
import os
import re
import shutil
import sys
import tempfile

MACHINE = {"machine"}
BELOW_HARNESS = MACHINE | {"audio", "picture", "capture"}
BELOW_HOSTS = BELOW_HARNESS | {"harness"}

# What each folder may include besides itself.
ALLOWED = {
    "machine": set(),
    "settings": set(),
    "audio": MACHINE,
    "picture": MACHINE,
    "capture": MACHINE | {"audio", "picture"},
    "harness": BELOW_HARNESS,
    "hosts/window": BELOW_HOSTS,
    "hosts/web": BELOW_HOSTS,
    "hosts/node": BELOW_HOSTS,
    "draw": MACHINE | {"audio", "settings"},
    "form": MACHINE | {"audio", "settings", "draw"},
    "reader": MACHINE | {"audio", "settings", "draw", "form"},
    "promo": MACHINE | {"audio", "settings"},
    "tools": MACHINE | {"draw"},
    # the Windows edition's own start-up (the console, binary files), linked into each .exe
    "windows": set(),
}
# A program's main.cpp starts it through the harness.
MAIN_ALLOWED = {"reader": {"harness"}, "promo": {"harness"}}

# Outside libraries and the folders that may include them.
FOREIGN = [
    (re.compile(r"^(SDL[^/]*\.h|SDL2/|X11/|xcb/)"), {"hosts/window"}, "SDL, X11 or xcb"),
    (re.compile(r"^(adplug/|binio\.h|binstr\.h|binfile\.h|binwrap\.h)"), {"audio", "hosts/web"}, "AdPlug or libbinio"),
    (re.compile(r"^lib(avcodec|avformat|avutil|swscale|swresample)/"), {"capture"}, "FFmpeg"),
    (re.compile(r"^emscripten"), {"hosts/web"}, "Emscripten"),
    (re.compile(r"^(windows|io)\.h$"), {"machine", "windows"}, "the Windows API"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def folder_of(path):
    """The layer a source path belongs to: "hosts/web" or the top folder."""
    parts = path.split("/")
    if parts[0] == "hosts" and len(parts) > 2:
        return "hosts/" + parts[1]
    return parts[0]


def strongly_connected(graph):
    """Tarjan's algorithm; returns the components with more than one node."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def sources(root):
    for top in sorted({f.split("/")[0] for f in ALLOWED}):
        for base, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith((".h", ".cpp", ".c")):
                    yield os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")


def check(root):
    faults, modules = [], {}
    for path in sources(root):
        folder = folder_of(path)
        if folder not in ALLOWED:
            faults.append(f"{path}: in no known layer")
            continue
        allowed = ALLOWED[folder] | {folder}
        if os.path.basename(path) == "main.cpp":
            allowed = allowed | MAIN_ALLOWED.get(folder, set())
        module = os.path.splitext(path)[0]
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for kind, included in INCLUDE.findall(text):
            for pattern, owners, name in FOREIGN:
                if pattern.search(included) and folder not in owners:
                    faults.append(f"{path}: includes {name} <{included}> outside {', '.join(sorted(owners))}")
            if kind != '"' or "/" not in included:
                continue
            target_folder = folder_of(included)
            if target_folder not in ALLOWED:
                continue  # a generated or test header outside the layers
            if target_folder not in allowed:
                faults.append(f'{path}: includes "{included}": {folder}/ may not use {target_folder}/')
            target = os.path.splitext(os.path.normpath(included))[0]
            if target != module:
                modules.setdefault(module, set()).add(target)
    for cycle in strongly_connected(modules):
        faults.append("include cycle: " + " -> ".join(cycle))
    return faults


# Wrong includes the check must find, each planted alone in a copy of the
# tree: (file, line added, words the fault must contain).
PLANTED = [
    ("machine/services.cpp", '#include "draw/buffers.h"', "machine/ may not use draw/"),
    ("machine/services.cpp", '#include "harness/options.h"', "machine/ may not use harness/"),
    ("audio/music.cpp", '#include "capture/recorder.h"', "audio/ may not use capture/"),
    ("form/dialogs.cpp", '#include "promo/state.h"', "form/ may not use promo/"),
    ("draw/text.cpp", '#include "form/form_state.h"', "draw/ may not use form/"),
    ("promo/run_promo.cpp", '#include "harness/run.h"', "promo/ may not use harness/"),
    ("hosts/web/web_host.cpp", '#include "hosts/window/display.h"', "hosts/web/ may not use hosts/window/"),
    ("harness/run.cpp", '#include "hosts/window/display.h"', "harness/ may not use hosts/window/"),
    ("harness/options.cpp", "#include <SDL.h>", "SDL"),
    ("reader/compose.cpp", "#include <adplug/hsc.h>", "AdPlug"),
    ("harness/run.cpp", "#include <libavcodec/avcodec.h>", "FFmpeg"),
    ("machine/pc_keys.cpp", "#include <emscripten.h>", "Emscripten"),
    ("harness/run.cpp", "#include <windows.h>", "the Windows API"),
    ("windows/startup.cpp", '#include "machine/program.h"', "windows/ may not use machine/"),
    ("machine/display.h", '#include "machine/services.h"', "include cycle"),
]


def self_test(root):
    if check(root):
        print("the tree itself fails the check; the planted faults prove nothing")
        return 1
    missed = 0
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "tree")
        for top in sorted({f.split("/")[0] for f in ALLOWED}):
            shutil.copytree(os.path.join(root, top), os.path.join(copy, top),
                            ignore=shutil.ignore_patterns("content"))
        for path, line, words in PLANTED:
            target = os.path.join(copy, path)
            with open(target, encoding="utf-8") as f:
                original = f.read()
            with open(target, "w", encoding="utf-8") as f:
                f.write(line + "\n" + original)
            faults = check(copy)
            with open(target, "w", encoding="utf-8") as f:
                f.write(original)
            if not any(words in fault for fault in faults):
                print(f"not found: {line} in {path} (expected a fault with {words!r}; got {faults})")
                missed += 1
    print(f"{len(PLANTED) - missed} of {len(PLANTED)} planted wrong includes found")
    return 1 if missed else 0


def main(argv):
    args = [a for a in argv[1:] if a != "--self-test"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if "--self-test" in argv:
        return self_test(root)
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
