#!/usr/bin/env python3
"""Checks the include graph of the program sources: no cycle between modules
(a header with its source) nor between folders, and SDL or AdPlug included
only by the machine. Prints the folder graph; exits 1 with one line per
fault."""
import os
import re
import sys

FOLDERS = ["machine", "draw", "form", "reader", "promo", "settings", "tools"]
FOREIGN = re.compile(r"#include\s*<(SDL[^>]*|adplug/[^>]*|binio[^>]*)>")
LOCAL = re.compile(r'#include\s*"([^"]+)"')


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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    modules, folders, faults = {}, {}, []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                module = os.path.splitext(path)[0]
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                if FOREIGN.search(text) and folder != "machine":
                    faults.append(f"{path}: includes SDL or AdPlug outside machine/")
                for included in LOCAL.findall(text):
                    target = os.path.splitext(os.path.normpath(included))[0]
                    if target != module:
                        modules.setdefault(module, set()).add(target)
                    other = target.split("/")[0]
                    if other != folder and other in FOLDERS:
                        folders.setdefault(folder, set()).add(other)
    for cycle in strongly_connected(modules):
        faults.append("module cycle: " + " -> ".join(cycle))
    for cycle in strongly_connected(folders):
        faults.append("folder cycle: " + " -> ".join(cycle))
    for folder in sorted(folders):
        print(f"{folder} -> {', '.join(sorted(folders[folder]))}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
