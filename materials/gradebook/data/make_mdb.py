#!/usr/bin/env python3
"""make_mdb.py SCRIPT DATABASE: a new material database from the script,
written beside the target and renamed over it."""
import os
import sqlite3
import sys

script, target = sys.argv[1], sys.argv[2]
os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
temp = target + ".tmp"
if os.path.exists(temp):
    os.remove(temp)
db = sqlite3.connect(temp)
with open(script) as f:
    db.executescript(f.read())
db.commit()
db.close()
os.replace(temp, target)
