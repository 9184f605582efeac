#!/usr/bin/env python3
"""Fails when a source of a project library includes a header of a library
that it may not use.

Reads the list that cmake/PennaroLayers.cmake writes at configure time: for
every library its sources, its include directories and the libraries it may
use. An include is resolved as the compiler would (the including file's
directory first, then the include directories in order); the header found
belongs to the library that lists it among its sources, or, when none does,
to the one library whose sources share its directory.
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')


def read_libraries(path):
    libraries = {}
    current = None
    with open(path, encoding='utf-8') as listing:
        for line in listing:
            key, _, value = line.rstrip('\n').partition(' ')
            if key == 'library':
                current = {'name': value, 'may_use': set(), 'sources': [], 'include_dirs': []}
                libraries[value] = current
            elif key == 'may_use':
                current['may_use'].add(value)
            elif key == 'source':
                current['sources'].append(os.path.normpath(value))
            elif key == 'include_dirs':
                current['include_dirs'] = [os.path.normpath(d) for d in value.split('|') if d]
    return libraries


def owners_of_files(libraries):
    owners = defaultdict(set)
    dir_owners = defaultdict(set)
    for name, lib in libraries.items():
        for source in lib['sources']:
            owners[source].add(name)
            dir_owners[os.path.dirname(source)].add(name)
    return owners, dir_owners


def owner_of(header, owners, dir_owners):
    if header in owners:
        return owners[header]
    in_dir = dir_owners.get(os.path.dirname(header), set())
    return in_dir if len(in_dir) == 1 else set()


def resolve(include, source, include_dirs, root):
    for base in [os.path.dirname(source)] + include_dirs:
        if not base.startswith(root):
            continue
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def check_library(lib, owners, dir_owners, root):
    problems = []
    allowed = lib['may_use'] | {lib['name']}
    for source in lib['sources']:
        if not source.endswith(SOURCE_SUFFIXES) or not os.path.isfile(source):
            continue
        with open(source, encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(match.group(1), source, lib['include_dirs'], root)
                if not header:
                    continue
                found = owner_of(header, owners, dir_owners)
                if found and not (found & allowed):
                    problems.append('%s:%d: includes "%s", a header of %s' % (
                        os.path.relpath(source, root), number, match.group(1),
                        ' and '.join(sorted(found))))
    return problems


def main():
    listing, root = sys.argv[1], os.path.normpath(sys.argv[2])
    libraries = read_libraries(listing)
    owners, dir_owners = owners_of_files(libraries)
    failed = 0
    for name in libraries:
        lib = libraries[name]
        problems = check_library(lib, owners, dir_owners, root)
        for problem in problems:
            print(problem)
        if problems:
            failed += 1
            may_use = ', '.join(sorted(lib['may_use'])) or 'no other project library'
            print('  %s may use only: %s. Give %s a seam (a function or an interface) that '
                  'the application manager fills at start-up, or change the table in '
                  'cmake/PennaroLayers.cmake if it is wrong.' % (name, may_use, name))
    checked = sum(len(lib['sources']) for lib in libraries.values())
    print('layering_includes: %d libraries, %d sources, %d with forbidden includes'
          % (len(libraries), checked, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
