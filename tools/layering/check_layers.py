#!/usr/bin/env python3
"""The layering check of the build (see cmake/Layering.cmake).

Reads the targets the build declares (their sources and the project libraries they link) and
the include lines of those sources, and fails when
  - a source includes a header of a library that its target does not link: a library must link
    every library it includes itself; a program or a test may also reach a library through the
    libraries it links, or take one whose sources it compiles itself;
  - the libraries form a cycle, through their declared links or through their include lines.
A header belongs to the library whose sources list it, or else to the library of the deepest
folder that holds it. Both include forms are read, "..." (beside the including file first, then from the root) and
<...> (from the root). Includes that name no file of the source tree (system and generated
headers) are not looked at.
"""

import argparse
import os
import re
import sys

LIBRARY_KINDS = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
# Both forms: "..." and <...> (the source root is on the include path, so <core/dm.h> reaches
# the tree as well).
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


class Target:
    def __init__(self, name, kind, folder):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.sources = []
        self.links = []

    @property
    def is_library(self):
        return self.kind in LIBRARY_KINDS


def read_manifest(path):
    targets = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line:
                continue
            parts = line.split("\t")
            if parts[0] == "target" and len(parts) == 4:
                current = Target(parts[1], parts[2], parts[3])
                targets[current.name] = current
            elif parts[0] in ("source", "link") and len(parts) == 2 and current:
                lst = current.sources if parts[0] == "source" else current.links
                if parts[1] not in lst:
                    lst.append(parts[1])
            else:
                raise ValueError(f"{path}:{number}: unreadable line {line!r}")
    return targets


def includes_of(root, rel, extra):
    found = []
    try:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    found.append((number, m.group(1) if m.group(1) is not None else m.group(2), m.group(1) is not None))
    except OSError:
        pass
    for inc in extra.get(rel, []):
        found.append((0, inc, True))
    return found


def resolve(root, rel, inc, quoted):
    """The tree's file an include line names, as a path from the root, or None when it names
    no file of the tree: a quoted name is looked up beside the including file first, as the
    compiler does, then from the root; a bracketed one from the root only."""
    bases = [os.path.dirname(rel), ""] if quoted else [""]
    for base in bases:
        path = os.path.normpath(os.path.join(base, inc))
        if path == ".." or path.startswith("../") or os.path.isabs(path):
            continue
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def closure(targets, name):
    seen = set()
    todo = list(targets[name].links)
    while todo:
        n = todo.pop()
        if n in seen or n not in targets:
            continue
        seen.add(n)
        todo.extend(targets[n].links)
    return seen


def cycles(nodes, edges):
    """The strongly connected parts of more than one node (or with a loop), each as a path."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        # Iterative Tarjan: the graph is small, but a deep chain must not hit the recursion limit.
        work = [(v, iter(sorted(edges.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    part.append(w)
                    if w == node:
                        break
                if len(part) > 1 or node in edges.get(node, ()):
                    result.append(sorted(part))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return result


def cycle_path(part, edges):
    """The shortest closed walk from the cycle's first library back to it, for the message."""
    members = set(part)
    start = part[0]
    previous = {}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for w in sorted(edges.get(node, ())):
                if w not in members:
                    continue
                if w == start:
                    path = [start, node]
                    while path[-1] != start:
                        path.append(previous[path[-1]])
                    return path[::-1]
                if w not in previous:
                    previous[w] = node
                    following.append(w)
        frontier = following
    return part


def check(root, targets, extra_includes=None):
    """The list of faults; empty when the tree keeps its layers."""
    extra = extra_includes or {}
    faults = []
    libraries = {n for n, t in targets.items() if t.is_library}

    owners = {}
    for name in sorted(libraries):
        for rel in targets[name].sources:
            owners.setdefault(rel, []).append(name)
    # Variants of one library (the same sources built with other definitions, in one folder
    # and with the same links) are one library to the check.
    def variant_key(n):
        return (targets[n].folder, tuple(sorted(targets[n].links)), tuple(sorted(targets[n].sources)))

    for rel, names in sorted(owners.items()):
        variants = {variant_key(n) for n in names}
        if len(names) > 1 and len(variants) > 1:
            faults.append(f"{rel}: belongs to several libraries ({', '.join(names)})")
    folders = sorted(((targets[n].folder, n) for n in libraries), key=lambda p: -len(p[0]))

    def owner_of(rel):
        if rel in owners:
            return owners[rel][0]
        for folder, name in folders:
            if folder in ("", ".") or rel.startswith(folder + "/"):
                return name
        return None

    edges = {n: {l for l in targets[n].links if l in libraries} for n in libraries}
    for name in sorted(targets):
        t = targets[name]
        if t.is_library:
            allowed = set(t.links)
        else:
            # A program that compiles a library's sources into itself (a fuzz target) takes
            # their headers along.
            allowed = closure(targets, name) | {owners[s][0] for s in t.sources if s in owners}
        for rel in t.sources:
            for number, inc, quoted in includes_of(root, rel, extra):
                path = resolve(root, rel, inc, quoted)
                if path is None:
                    continue
                lib = owner_of(path)
                if lib is None or lib == name or variant_key(lib) == variant_key(name):
                    continue
                where = f"{rel}:{number}" if number else rel
                if lib not in allowed:
                    faults.append(f'{where}: includes "{inc}" of library {lib}, which target {name} does not link')
                if t.is_library:
                    edges[name].add(lib)

    for part in cycles(libraries, edges):
        faults.append("libraries form a cycle: " + " -> ".join(cycle_path(part, edges)))
    return faults


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--source", required=True, help="the source tree")
    p.add_argument("--manifest", required=True, help="the targets file the build wrote")
    args = p.parse_args(argv)
    faults = check(args.source, read_manifest(args.manifest))
    for f in faults:
        print(f)
    if faults:
        print(f"layering check: {len(faults)} fault(s)")
        return 1
    print(f"layering check: {len(read_manifest(args.manifest))} targets keep their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
