"""The controller's element table and the memory layout it gives for one firmware version.

The table (controller_elements.tsv) lists every container and variable in tree order. For a firmware
version a leaf is present when the version lies in one of its ranges, a container when any child is.
The memory image is the present leaves one after another in tree order, with no gaps and no alignment;
an element's path is its 1-based positions among *present* siblings, and its three-byte protocol
address is the first three entries of that path, padded with 0. So an absent element shifts neither
the offsets nor the positions of the elements after it.

Standard library only: the C++ fixtures run this under a bare python3.
"""

import os
from dataclasses import dataclass, field

TABLE_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'controller_elements.tsv')
SIZES_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'controller_image_sizes.tsv')

VERSION_MAX = 0xFFFFFFFF

# value type -> (bytes per number, signed)
TYPES = {
    'uint8': (1, False),
    'int8': (1, True),
    'uint16': (2, False),
    'int16': (2, True),
    'uint32': (4, False),
}

# Dialect number -> (version byte, controller stores numbers little-endian). Dialect 1 uses 0x02,
# not 0x01: the controller family skipped that value.
DIALECTS = {0: (0x00, True), 1: (0x02, False)}


@dataclass
class Element:
    name: str
    path: str                      # dotted full name; '' for the root
    kind: str                      # 'root', 'container' or 'leaf'
    type: str = ''                 # leaf value type, or the container's class
    dims: tuple = ()               # () scalar, (N,) or (N, M)
    ranges: list = field(default_factory=list)   # [(lo, hi)], inclusive; empty = every version
    children: list = field(default_factory=list)
    ref_bytes: int = 0             # the table's Bytes column
    ref_address: str = '-'         # the table's address at 1220300
    ref_offset: str = '-'          # the table's offset at 1220300

    @property
    def is_leaf(self):
        return self.kind == 'leaf'

    @property
    def item_size(self):
        return TYPES[self.type][0]

    @property
    def count(self):
        n = 1
        for d in self.dims:
            n *= d
        return n

    @property
    def size(self):
        """Bytes in the image when present (leaves only)."""
        return self.item_size * self.count

    def in_version(self, version):
        if not self.ranges:
            return True
        return any(lo <= version <= hi for lo, hi in self.ranges)


def _parse_ranges(text):
    if text == '':
        return []
    ranges = []
    for part in text.split(','):
        lo, hi = part.split('..')
        lo, hi = int(lo), int(hi)
        if not 0 <= lo <= hi <= VERSION_MAX:
            raise ValueError('bad version range %r' % part)
        ranges.append((lo, hi))
    return ranges


def _parse_dims(text):
    if text == '-':
        return ()
    return tuple(int(d) for d in text.split('x'))


def _table_rows(path):
    header = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                continue
            if len(cells) != len(header):
                raise ValueError('%s: %d cells in %r' % (path, len(cells), line))
            yield dict(zip(header, cells))


def load_tree(path=TABLE_PATH):
    """Builds the element tree from the table; returns the root (kind 'root')."""
    root = Element(name='', path='', kind='root', type='cDevKL790s')
    by_path = {'': root}
    for row in _table_rows(path):
        full = row['path']
        parent_path, _, name = full.rpartition('.')
        parent = by_path.get(parent_path)
        if parent is None or parent.is_leaf or full in by_path:
            raise ValueError('element %r out of tree order' % full)
        kind = row['kind']
        if kind == 'leaf':
            if row['type'] not in TYPES:
                raise ValueError('%s: unknown type %r' % (full, row['type']))
            ranges = _parse_ranges(row['versions'])
        elif kind == 'container':
            ranges = []
        else:
            raise ValueError('%s: unknown kind %r' % (full, kind))
        el = Element(name=name, path=full, kind=kind, type=row['type'], dims=_parse_dims(row['dims']),
                     ranges=ranges, ref_bytes=int(row['bytes']), ref_address=row['addr_1220300'],
                     ref_offset=row['offset_1220300'])
        parent.children.append(el)
        by_path[full] = el
    return root


def load_image_sizes(path=SIZES_PATH):
    return [(int(r['from_version']), int(r['image_bytes']), int(r['present_leaves']))
            for r in _table_rows(path)]


def walk(element):
    """Every element below `element`, in tree order."""
    for child in element.children:
        yield child
        yield from walk(child)


@dataclass
class Placed:
    """A present element at one firmware version."""
    element: Element
    offset: int
    size: int
    path: tuple                    # 1-based positions among present siblings

    @property
    def address(self):
        """The three-byte protocol address: the first three path entries (low byte each), padded with 0."""
        a = [p & 0xFF for p in self.path[:3]]
        return bytes(a + [0] * (3 - len(a)))

    @property
    def dotted_address(self):
        return '.'.join(str(b) for b in self.address)

    @property
    def name(self):
        return self.element.path


class Layout:
    """The present elements of the tree at one firmware version.

    version None lays out every element, as a freshly built tree does before a version is set.
    """

    def __init__(self, version, root=None):
        self.version = version
        self.root = root if root is not None else load_tree()
        self.placed = []                           # tree order
        self.by_name = {}
        self.by_address = {}
        self.size = self._place(self.root, 0, ())

    def _present(self, element):
        if element.is_leaf:
            return self.version is None or element.in_version(self.version)
        return any(self._present(c) for c in element.children)

    def _place(self, element, offset, path):
        """Places the present children of `element` from `offset`; returns the bytes they take."""
        start = offset
        position = 0
        for child in element.children:
            if not self._present(child):
                continue
            position += 1
            entry = Placed(child, offset, 0, path + (position,))
            self.placed.append(entry)
            self.by_name[child.path] = entry
            if child.is_leaf:
                entry.size = child.size
            else:
                entry.size = self._place(child, offset, entry.path)
            self.by_address.setdefault(entry.address, entry)
            offset += entry.size
        return offset - start

    @property
    def leaves(self):
        return [p for p in self.placed if p.element.is_leaf]

    def find(self, name):
        return self.by_name.get(name)

    def at(self, address):
        return self.by_address.get(bytes(address))

    def leaves_in(self, placed):
        """The present leaves inside a placed element (itself when it is a leaf)."""
        end = placed.offset + placed.size
        return [p for p in self.leaves if placed.offset <= p.offset < end]


def swap_byte_order(layout, placed, data):
    """Converts an element's bytes between the two byte orders (numbers reversed, byte fields kept).

    `data` holds exactly the element's bytes; returns the converted copy.
    """
    out = bytearray(data)
    for leaf in layout.leaves_in(placed):
        width = leaf.element.item_size
        if width == 1:
            continue
        base = leaf.offset - placed.offset
        for i in range(leaf.element.count):
            p = base + i * width
            out[p:p + width] = out[p:p + width][::-1]
    return bytes(out)


def encode_numbers(element, values, little_endian):
    """The image bytes of a leaf holding `values` (a list of up to count numbers, the rest 0)."""
    width, signed = TYPES[element.type]
    if len(values) > element.count:
        raise ValueError('%s holds %d values, %d given' % (element.path, element.count, len(values)))
    values = list(values) + [0] * (element.count - len(values))
    order = 'little' if little_endian else 'big'
    return b''.join(int(v).to_bytes(width, order, signed=signed) for v in values)


def decode_numbers(element, data, little_endian):
    width, signed = TYPES[element.type]
    order = 'little' if little_endian else 'big'
    return [int.from_bytes(data[i:i + width], order, signed=signed) for i in range(0, len(data), width)]


def request(kind, dialect, address, data=b''):
    """A memory-access request payload: write (0x10) or read (0x12) in a dialect."""
    code = {'write': 0x10, 'read': 0x12}[kind]
    return bytes([code, DIALECTS[dialect][0]]) + bytes(address) + bytes(data)


if __name__ == '__main__':
    import argparse
    ap = argparse.ArgumentParser(description='Print the controller memory layout for a firmware version.')
    ap.add_argument('version', type=int, nargs='?', help='firmware version (omitted: every element present)')
    args = ap.parse_args()
    lay = Layout(args.version)
    for p in lay.placed:
        print('%-42s %-9s %6d %5d' % (p.name, p.dotted_address, p.offset, p.size))
    print('image bytes %d, present leaves %d' % (lay.size, len(lay.leaves)))
