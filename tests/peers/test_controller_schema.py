"""Pins the element table and the layout rules: every address and offset at 1220300, the image-size
table, and the addresses that move with the firmware version. The simulator's replies rest on these."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import controller_schema as schema  # noqa: E402

ROOT_CHILDREN = ['config', 'calib', 'display', 'diagn', 'controller', 'simul', 'debug', 'drivePetrol',
                 'driveGas', 'driveRpm', 'diagn2', 'passport', 'algorithm', 'raw']

# element, firmware version, address, offset
PLACES = [
    ('calib.autoCalib.k', 1220300, '2.5.13', 592),
    ('calib.autoCalib.k', 1100000, '2.5.13', 488),
    ('calib.autoCalib.k', 10803, '2.4.13', 254),
    ('calib.autoCalib.k', 10900, '2.4.13', 254),
    ('calib.autoCalib.k', 11001, '2.3.13', 70),
    ('calib.autoCalib.k', 1099999, '2.3.13', 70),
    ('controller.softwareVer', 0, '5.3.0', 485),
    ('controller.softwareVer', 10900, '5.3.0', 485),
    ('controller.softwareVer', 11001, '5.3.0', 101),
    ('controller.softwareVer', 1100000, '5.3.0', 572),
    ('controller.softwareVer', 1220300, '5.3.0', 702),
    ('controller.sciBaudrate', 1101332, '5.19.0', 834),
    ('controller.sciBaudrate', 1101335, '5.19.0', None),
    ('controller.sciBaudrate', 1101336, '5.22.0', 860),
    ('controller.sciBaudrate', 1101338, '5.22.0', None),
    ('controller.sciBaudrate', 1101339, '5.23.0', 863),
    ('controller.dummy', 1101331, '5.19.0', None),
    ('controller.descString', 1101336, '5.21.0', None),
    ('diagn2.events.events10', 1101346, '11.9.13', 4228),
    ('config.injector.injCharacteristic', 1100043, '1.8.11', 44),
    ('config.injector.injCharacteristic', 1220300, '1.8.12', 49),
    ('calib.coeffs', 0, '2.2.0', 55),
    ('controller.passwd', 0, '5.9.0', 521),
    ('drivePetrol', 0, '8.0.0', 693),
    ('driveRpm', 0, '10.0.0', 993),
    ('config.engine.pipeLen', 1101400, '1.1.6', None),
    ('config.engine.sensorEmulation', 1101401, '1.1.6', None),
    ('config.engine.injType', 1101400, '1.1.7', None),
    ('config.engine.injType', 1101401, '1.1.7', None),
    # With pipeDiam, pipeLen and sensorEmulation absent, these sit two places lower than at 1220300.
    ('config.engine.dummy', 10803, '1.1.6', 6),
    ('config.engine.pdMax', 10900, '1.1.6', None),
    ('config.engine.pgNom', 10900, '1.1.7', None),
    ('calib.changeOver.overlappingTime', 10900, '2.1.13', None),
    ('calib.changeOver.petToGasDelay', 10900, '2.1.10', None),
    ('calib.changeOver.pressOffTab', 1100043, '2.1.10', None),
    ('calib.changeOver.petToGasDelay', 1100043, '2.1.11', None),
    ('calib.changeOver.overlappingPhaseTime', 1100100, '2.1.16', None),
    ('calib.injOffset', 11000, '2.3.0', None),
    ('calib.autoCalib', 11000, '2.4.0', None),
    ('calib.advanced', 1101341, '2.6.0', None),
    ('display.map', 1100000, '3.8.0', None),
    ('display.statusOld', 10900, '3.16.0', None),
    ('display.statusOld', 1100000, '3.17.0', None),
    ('display.ezPhase', 10900, '3.17.0', None),
    ('display.ezPhase', 1100000, '3.18.0', None),
    ('display.ezPhase', 1101336, '3.21.0', None),
    ('display.ezPhase', 1101337, '3.22.0', None),
    ('display.rawGasInjTime', 1101336, '3.4.0', None),
    ('diagn.obsEvents', 11000, '4.1.0', None),
    ('diagn.events', 1100000, '4.1.0', None),
    ('simul.rpm', 1100035, '6.2.0', None),
    ('simul.rpm', 1100036, '6.3.0', None),
    ('simul.rpm', 1100049, '6.5.0', None),
    ('diagn2.injStack', 10901, '11.1.0', None),
    ('diagn2.dummy', 1100034, '11.3.0', None),
    ('diagn2.injStack', 1100035, '11.3.0', None),
]

# element, firmware version, bytes (None: absent)
SIZES = [
    ('calib', 11000, 223), ('calib', 1100000, 444),
    ('calib.changeOver', 1100000, 19), ('calib.autoCalib', 1100000, 25),
    ('calib.changeOver', 10900, 18), ('calib.autoCalib', 10900, 23),
    ('display', 10900, 21), ('display', 11000, 21), ('display', 1100000, 22), ('display', 1101336, 25),
    ('display', 1101337, 27), ('display', 1220300, 29),
    ('diagn2', 10900, None), ('diagn2', 10901, 86), ('diagn2', 1100034, 86), ('diagn2', 1100035, 118),
    ('diagn2', 1100901, 114), ('diagn2', 1101000, 118), ('diagn2', 1101346, 3122),
    ('diagn2.events', 1101346, 3004),
    ('simul', 11000, 18), ('simul', 1100000, 14), ('simul', 1100036, 21), ('simul', 1100049, 23),
    ('debug', 1101299, 24), ('debug', 1101300, 54), ('debug', 1101336, 55),
    ('algorithm', 1099999, None), ('algorithm', 1100000, 34), ('algorithm', 1101337, 50),
    ('raw', 1101400, None), ('passport', 1099999, None),
    ('config.injector.impedance', 11000, 1), ('config.injector.impedance', 11001, None),
    ('config.gasLevelSensor.fuelTank', 1210008, None), ('config.gasLevelSensor.fuelTank', 1210009, 1),
]


class TableTest(unittest.TestCase):
    def setUp(self):
        self.root = schema.load_tree()
        self.elements = list(schema.walk(self.root))

    def test_shape(self):
        self.assertEqual([c.name for c in self.root.children], ROOT_CHILDREN)
        leaves = [e for e in self.elements if e.is_leaf]
        containers = [e for e in self.elements if not e.is_leaf]
        self.assertEqual((len(containers), len(leaves)), (23, 218))
        self.assertEqual(len({c.type for c in containers}), 23)
        self.assertEqual(sum(1 for e in leaves if e.dims), 42)
        self.assertEqual(max(len(e.children) for e in containers), 26)
        self.assertEqual(max(e.path.count('.') for e in self.elements), 2)
        for e in leaves:
            self.assertEqual(e.size, e.ref_bytes, e.path)

    def test_every_address_and_offset_at_1220300(self):
        layout = schema.Layout(1220300, self.root)
        for e in self.elements:
            with self.subTest(e.path):
                placed = layout.find(e.path)
                self.assertEqual(placed.dotted_address if placed else '-', e.ref_address)
                self.assertEqual(str(placed.offset) if placed else '-', e.ref_offset)
                if placed and not e.is_leaf:
                    self.assertEqual(placed.size, e.ref_bytes)

    def test_image_size_table(self):
        rows = schema.load_image_sizes()
        self.assertEqual(len(rows), 24)
        bounds = [v for v, _, _ in rows[1:]] + [schema.VERSION_MAX + 1]
        for (version, size, leaves), next_version in zip(rows, bounds):
            for v in (version, next_version - 1):       # each row holds up to the next one
                with self.subTest(version=v):
                    layout = schema.Layout(v, self.root)
                    self.assertEqual((layout.size, len(layout.leaves)), (size, leaves))

    def test_the_size_table_has_a_row_at_every_change(self):
        changes = {0}
        for e in self.elements:
            for lo, hi in e.ranges:
                changes.add(lo)
                if hi < schema.VERSION_MAX:
                    changes.add(hi + 1)
        self.assertEqual(sorted(changes), [v for v, _, _ in schema.load_image_sizes()])

    def test_fresh_tree_has_every_element(self):
        layout = schema.Layout(None, self.root)
        self.assertEqual((layout.size, len(layout.leaves)), (5091, 218))


class LayoutTest(unittest.TestCase):
    def setUp(self):
        self.root = schema.load_tree()
        self.layouts = {}

    def layout(self, version):
        if version not in self.layouts:
            self.layouts[version] = schema.Layout(version, self.root)
        return self.layouts[version]

    def test_places_that_move_with_the_version(self):
        for name, version, address, offset in PLACES:
            with self.subTest(name=name, version=version):
                placed = self.layout(version).find(name)
                self.assertIsNotNone(placed)
                self.assertEqual(placed.dotted_address, address)
                if offset is not None:
                    self.assertEqual(placed.offset, offset)
                self.assertIs(self.layout(version).at(placed.address), placed)

    def test_sizes_and_presence(self):
        for name, version, size in SIZES:
            with self.subTest(name=name, version=version):
                placed = self.layout(version).find(name)
                self.assertEqual(placed.size if placed else None, size)

    def test_fixed_addresses_hold_at_every_version(self):
        fixed = ['id', 'hardwareVer', 'softwareVer', 'protocolVer', 'bootloaderVer', 'dateTime', 'serialNo',
                 'date', 'passwd', 'passwdCmp', 'randPasswdRequest', 'ecuStartupCnt', 'ecuUptime',
                 'eepromMemSet', 'command', 'control', 'buzzer', 'about']
        for version, _, _ in schema.load_image_sizes():
            layout = self.layout(version)
            for i, name in enumerate(ROOT_CHILDREN[:10], 1):
                self.assertEqual(layout.find(name).address, bytes([i, 0, 0]))
            for i, name in enumerate(fixed, 1):
                self.assertEqual(layout.find('controller.' + name).address, bytes([5, i, 0]))

    def test_layout_is_contiguous_and_addresses_unique(self):
        for version in (0, 10900, 11001, 1101339, 1220300, None):
            layout = self.layout(version)
            offset = 0
            for leaf in layout.leaves:
                self.assertEqual(leaf.offset, offset)
                offset += leaf.size
            self.assertEqual(offset, layout.size)
            self.assertEqual(len(layout.by_address), len(layout.placed))

    def test_byte_order_swaps_numbers_and_keeps_byte_fields(self):
        layout = self.layout(1220300)
        auto = layout.find('calib.autoCalib')
        data = bytes(range(auto.size))
        swapped = schema.swap_byte_order(layout, auto, data)
        self.assertEqual(swapped[:5], bytes([0, 2, 1, 4, 3]))        # step (u8), petAvg1, petAvg2 (u16)
        self.assertEqual(schema.swap_byte_order(layout, auto, swapped), data)
        controller = layout.find('controller')
        swapped = schema.swap_byte_order(layout, controller, bytes(range(controller.size)))
        self.assertEqual(swapped[2:6], bytes([5, 4, 3, 2]))          # softwareVer (u32)
        self.assertEqual(swapped[38:46], bytes(range(38, 46)))        # passwd (bytes)

    def test_requests(self):
        self.assertEqual(schema.request('read', 1, b'\x05\x03\x00'), bytes.fromhex('1202050300'))
        self.assertEqual(schema.request('write', 1, b'\x01\x02\x00', b'\x05'), bytes.fromhex('100201020005'))
        k = self.layout(1220300).find('calib.autoCalib.k')
        self.assertEqual(schema.encode_numbers(k.element, [1234], little_endian=False), b'\x04\xd2')
        self.assertEqual(schema.request('read', 0, k.address), bytes.fromhex('120002050D'))


if __name__ == '__main__':
    unittest.main()
