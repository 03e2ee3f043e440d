#!/usr/bin/env python3
"""Tests of the layering check: small trees of their own, and the project's tree with one
include line added (run by ctest with --source and --manifest of the build)."""

import argparse
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

PROJECT = {}


class Tree:
    """A source tree in a temporary folder and the manifest the build would write for it."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.targets = {}

    def close(self):
        self._dir.cleanup()

    def target(self, name, kind, folder, links=(), files=None):
        t = check_layers.Target(name, kind, folder)
        t.links = list(links)
        for rel, includes in (files or {}).items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("#pragma once\n")
                for inc in includes:
                    f.write(f'#include "{inc}"\n')
                f.write("#include <QString>\n#include \"generated_version.h\"\n")
            t.sources.append(rel)
        self.targets[name] = t
        return t

    def check(self, extra=None):
        return check_layers.check(self.root, self.targets, extra)


def small_tree():
    # base <- mid <- top, a test of top and a program of mid
    tree = Tree()
    tree.target("base", "STATIC_LIBRARY", "base", [], {"base/a.h": [], "base/a.cpp": ["base/a.h"]})
    tree.target("mid", "STATIC_LIBRARY", "mid", ["base"], {"mid/m.h": ["base/a.h"], "mid/m.cpp": ["mid/m.h"]})
    tree.target("top", "STATIC_LIBRARY", "top", ["mid", "base"], {"top/t.h": ["mid/m.h"], "top/t.cpp": ["base/a.h"]})
    tree.target("top_tests", "EXECUTABLE", "top", ["top"], {"top/t_test.cpp": ["top/t.h", "base/a.h"]})
    tree.target("prog", "EXECUTABLE", "prog", ["mid"], {"prog/main.cpp": ["mid/m.h", "base/a.h"]})
    return tree


class SmallTrees(unittest.TestCase):
    def setUp(self):
        self.tree = small_tree()

    def tearDown(self):
        self.tree.close()

    def test_a_layered_tree_passes(self):
        self.assertEqual(self.tree.check(), [])

    def test_faults(self):
        cases = [
            # name, change, expected fault texts
            ("include that closes a cycle", lambda t: t.targets["base"].sources.append(write(t, "base/b.cpp", ["top/t.h"])),
             ['base/b.cpp:2: includes "top/t.h" of library top, which target base does not link',
              "libraries form a cycle: base -> top -> base"]),
            ("include of a library not linked", lambda t: t.targets["mid"].sources.append(write(t, "mid/n.cpp", ["top/t.h"])),
             ['mid/n.cpp:2: includes "top/t.h" of library top, which target mid does not link',
              "libraries form a cycle: mid -> top -> mid"]),
            ("library reaching a library only through another", lambda t: t.targets["top"].links.remove("base"),
             ['top/t.cpp:2: includes "base/a.h" of library base, which target top does not link']),
            ("program including what it does not link at all",
             lambda t: t.targets["prog"].sources.append(write(t, "prog/x.cpp", ["top/t.h"])),
             ['prog/x.cpp:2: includes "top/t.h" of library top, which target prog does not link']),
            ("cycle of declared links", lambda t: t.targets["base"].links.append("mid"),
             ["libraries form a cycle: base -> mid -> base"]),
            ("header claimed by two libraries", lambda t: t.targets["top"].sources.append("mid/m.h"),
             ["mid/m.h: belongs to several libraries (mid, top)"]),
            ("variants of one library built from the same sources",
             lambda t: t.target("base_variant", "SHARED_LIBRARY", "base").sources.extend(t.targets["base"].sources),
             []),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                tree = small_tree()
                try:
                    change(tree)
                    self.assertEqual(tree.check(), expected)
                finally:
                    tree.close()

    def test_a_program_compiling_a_librarys_sources_takes_its_headers(self):
        # as a fuzz target does with the code under test
        t = self.tree
        t.target("fuzz_top", "EXECUTABLE", "top", ["base"], {"top/t_fuzz.cpp": ["top/t.h"]})
        self.assertEqual(t.check(), ['top/t_fuzz.cpp:2: includes "top/t.h" of library top, which target fuzz_top does not link'])
        t.targets["fuzz_top"].sources.append("top/t.cpp")
        self.assertEqual(t.check(), [])

    def test_a_header_no_target_lists_belongs_to_its_folder(self):
        os.makedirs(os.path.join(self.tree.root, "top"), exist_ok=True)
        with open(os.path.join(self.tree.root, "top", "loose.h"), "w") as f:
            f.write("#pragma once\n")
        self.assertEqual(self.tree.check({"mid/m.cpp": ["top/loose.h"]})[0],
                         'mid/m.cpp: includes "top/loose.h" of library top, which target mid does not link')

    def test_a_nested_library_folder_is_its_own_library(self):
        # framework/ui beside framework: its headers belong to it, not to the outer folder
        t = self.tree
        t.target("top_ui", "STATIC_LIBRARY", "top/ui", ["top", "mid"], {"top/ui/w.h": ["top/t.h", "mid/m.h"]})
        self.assertEqual(t.check(), [])
        self.assertEqual(t.check({"top/t.cpp": ["top/ui/w.h"]}),
                         ['top/t.cpp: includes "top/ui/w.h" of library top_ui, which target top does not link',
                          "libraries form a cycle: top -> top_ui -> top"])

    def test_every_include_form_that_reaches_the_tree_is_read(self):
        # mid does not link top: each spelling of an include of top/t.h is the same fault
        cases = [
            ("quoted from the root", '#include "top/t.h"', "top/t.h"),
            ("bracketed from the root", "#include <top/t.h>", "top/t.h"),
            ("quoted relative", '#include "../top/t.h"', "../top/t.h"),
            ("quoted relative through a folder", '#include "../base/../top/t.h"', "../base/../top/t.h"),
            ("spaces inside", '  #  include   <top/t.h>', "top/t.h"),
        ]
        for name, line, written in cases:
            with self.subTest(name):
                tree = small_tree()
                try:
                    write_lines(tree, "mid/n.cpp", [line])
                    tree.targets["mid"].sources.append("mid/n.cpp")
                    self.assertEqual(tree.check()[0],
                                     f'mid/n.cpp:2: includes "{written}" of library top, which target mid does not link')
                finally:
                    tree.close()

    def test_includes_that_name_no_file_of_the_tree_are_left_alone(self):
        for line in ["#include <QString>", "#include <../top/t.h>", '#include "../../top/t.h"', '#include "t.h"']:
            with self.subTest(line):
                tree = small_tree()
                try:
                    write_lines(tree, "mid/n.cpp", [line])
                    tree.targets["mid"].sources.append("mid/n.cpp")
                    self.assertEqual(tree.check(), [])
                finally:
                    tree.close()

    def test_a_quoted_name_is_found_beside_the_including_file_first(self):
        # "t.h" inside top/ is top's own header; the same line in mid/ names no file
        t = self.tree
        t.targets["top"].sources.append(write_lines(t, "top/u.cpp", ['#include "t.h"']))
        self.assertEqual(t.check(), [])
        t.targets["mid"].sources.append(write_lines(t, "mid/x.cpp", ['#include "m.h"', '#include "../top/t.h"']))
        self.assertEqual(t.check(), ['mid/x.cpp:3: includes "../top/t.h" of library top, which target mid does not link',
                                     "libraries form a cycle: mid -> top -> mid"])


def write_lines(tree, rel, lines):
    path = os.path.join(tree.root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("// test\n")
        for line in lines:
            f.write(line + "\n")
    return rel


def write(tree, rel, includes):
    path = os.path.join(tree.root, rel)
    with open(path, "w", encoding="utf-8") as f:
        f.write("// test\n")
        for inc in includes:
            f.write(f'#include "{inc}"\n')
    return rel


class ProjectTree(unittest.TestCase):
    def setUp(self):
        if not PROJECT:
            self.skipTest("needs --source and --manifest")
        self.targets = check_layers.read_manifest(PROJECT["manifest"])

    def check(self, extra=None):
        return check_layers.check(PROJECT["source"], self.targets, extra)

    def test_the_tree_passes(self):
        self.assertEqual(self.check(), [])

    def test_an_include_that_closes_a_cycle_fails(self):
        faults = self.check({"common/strutils.h": ["core/dm.h"]})
        self.assertIn('common/strutils.h: includes "core/dm.h" of library core, which target common does not link', faults)
        self.assertTrue(any(f.startswith("libraries form a cycle: common -> core") for f in faults), faults)

    def test_framework_reaching_into_core_fails(self):
        self.assertEqual(self.check({"framework/sib_sql_list.cpp": ["core/log_thread.h"]}),
                         ['framework/sib_sql_list.cpp: includes "core/log_thread.h" of library core, which target framework does not link',
                          "libraries form a cycle: core -> framework -> core"])

    def test_an_include_of_a_library_not_linked_fails(self):
        self.assertEqual(self.check({"adapter/cs_log.cpp": ["db/database.h"]}),
                         ['adapter/cs_log.cpp: includes "db/database.h" of library db, which target adapter does not link'])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source")
    parser.add_argument("--manifest")
    args, rest = parser.parse_known_args()
    if args.source and args.manifest:
        PROJECT.update(source=args.source, manifest=args.manifest)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
