"""Stands in for the maker's flashing program: records its arguments and the size of the controller
simulator's log, waits a second, records the size again and ends. Nothing may reach the controller
while a flashing program runs, so both sizes must be equal. Python standard library only."""

import json
import os
import sys
import time

record, log = sys.argv[1], sys.argv[2]
before = os.path.getsize(log)
time.sleep(1.0)
after = os.path.getsize(log)
with open(record + '.part', 'w', encoding='utf-8') as f:
    json.dump({'arguments': sys.argv[1:], 'before': before, 'after': after}, f)
os.rename(record + '.part', record)
