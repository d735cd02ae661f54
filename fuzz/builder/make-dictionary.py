#!/usr/bin/env python3
"""Writes the libFuzzer dictionary of the UI-builder fuzz target: every element tag and attribute
name that the UI library's sources register or read, as the text pieces a description is made of.

usage: make-dictionary.py <uilib source folder> <dictionary file>

Tags come from the registrations (RegisterComponent/RegisterAction/RegisterShared with a literal,
and the kTag... constants they use); attribute names from the kXxxAttribute constants and from the
literals handed to the attribute readers. The fuzz target checks at start that every tag the
registry holds is in the dictionary, so a widget whose tag this script misses fails the fuzz run.
"""
import pathlib
import re
import sys

NAME = r'"([A-Za-z0-9_][A-Za-z0-9_.:-]{0,63})"'
TAG_PATTERNS = [
    re.compile(r'Register(?:Component|Action|Shared|Variant)\(\s*' + NAME),
    re.compile(r'\bk\w*Tag\w*\s*=\s*' + NAME),
    re.compile(r'\bk\w*(?:Node|Section|Element)\w*\s*=\s*' + NAME),
]
ATTRIBUTE_PATTERNS = [
    re.compile(r'\bk\w*Attribute\w*\s*=\s*' + NAME),
    re.compile(r'first_attribute\(\s*' + NAME),
    re.compile(r'\bGetAttribute\(\s*' + NAME),
    re.compile(r'RequiredAttribute\(\s*\w+\s*,\s*' + NAME),
    re.compile(r'RequiredValue\(\s*\w+\s*,\s*' + NAME),
    # The attribute readers that factories define for themselves.
    re.compile(r'\b(?:text|required|optional|attribute|integer|boolean|number|readFloat|readIndex|colour|'
               r'evaluate|position|flag|value)\(\s*' + NAME),
    re.compile(r'\{\s*' + NAME + r'\s*,\s*&\w+::Set'),
]
# Texts of the description's structure that no registration names.
STRUCTURE = ['rootnode', 'components', 'actions', 'constants', 'double', 'string', 'predefined-styles',
             'predefined-style', 'sharedcomponents', 'resolutions', 'resolution', 'lookandfeel',
             'array', 'group', 'replace', 'item', 'xmlfile_component', 'multiple_params', 'connect',
             'multi_connect', 'src', 'dest']


def main():
    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    tags, attributes = set(STRUCTURE), set()
    for path in sorted(source.rglob('*')):
        if path.suffix not in ('.cpp', '.h') or 'tests' in path.parts:
            continue
        text = path.read_text(encoding='utf-8', errors='replace')
        for pattern in TAG_PATTERNS:
            tags.update(pattern.findall(text))
        # Tags registered in a loop over a list of literals.
        for names in re.findall(r'for \(const char\* tag : \{([^}]*)\}', text):
            tags.update(re.findall(NAME, names))
        for pattern in ATTRIBUTE_PATTERNS:
            attributes.update(pattern.findall(text))
    lines = ['# Element tags and attribute names of the UI library, written by make-dictionary.py.']
    for tag in sorted(tags):
        lines.append('"<%s "' % tag)
        lines.append('"</%s>"' % tag)
    for attribute in sorted(attributes):
        lines.append('" %s=\\""' % attribute)
    # Values at the number readers' edges.
    for number in ['nan', 'inf', '-inf', '1e300', '-1', '0', '1', '2147483648', '0x7fffffff', 'PW', 'PH', 'FILL']:
        lines.append('"\\"%s\\""' % number)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text('\n'.join(lines) + '\n', encoding='utf-8')


if __name__ == '__main__':
    main()
