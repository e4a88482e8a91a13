#!/usr/bin/env python3
"""Computes the cloud saved game blob of a profile, independently of the game's own code.

Reads a profile description (ints, floats, strings as the profile store holds them, and the
cipher settings) and the three tables the save walks (Achievement, Maps, Characters), builds the
blob's JSON text as the save collects it, enciphers it with the `openssl` command-line tool
(AES-256-CBC, PKCS #7 padding) and prints the JSON text and its Base64 blob as a JSON object.

    tools/cloud_blob_reference.py tests/game/profile/data/cloud > tests/game/profile/data/cloud/expected.json

Only the Python standard library and the `openssl` program are used.
"""
import csv
import hashlib
import json
import os
import subprocess
import sys

RELIC_TERMS = ["Relic_Hat_Name", "Relic_Armor_Name", "Relic_Glove_Name", "Relic_Mushroom_Name",
               "Relic_Liquor_Name", "Relic_RedCrown_Name", "Relic_Ribbon_Name", "Relic_Bandage_Name",
               "Relic_Shoes_Name", "Relic_Book_Name", "Relic_Scissors_Name", "Relic_Necklace_Name",
               "Relic_Cloak_Name"]
WEAPON_NAMES = ["Bomb", "Circle Lightning", "Dagger", "Eyes", "Fire Boomerang", "Lightning", "Music Note",
                "Reflecting Spear", "Scythe", "Sickle", "Tornado", "Whip", "Wooden Cross", "XCross"]
UPGRADES = ["Deal", "Armor", "MaxHP", "Regeneration", "CoolDown", "ProjectileArea", "ProjectileSpeed",
            "ProjectileDuration", "ProjectileAmount", "Speed", "ItemArea", "EXP", "Money", "Reroll", "Skip", "Luck"]


def column(path, name):
    with open(path, newline="", encoding="utf-8") as f:
        return [row[name] for row in csv.DictReader(f) if row.get(name)]


def derive_key(password, salt):
    base = hashlib.sha1(password.encode("utf-8") + salt.encode("ascii")).digest()
    block0 = hashlib.sha1(base).digest()
    block1 = hashlib.sha1(b"1" + base).digest()
    return (block0 + block1)[:32]


def main(folder):
    with open(os.path.join(folder, "profile.json"), encoding="utf-8") as f:
        profile = json.load(f)
    ints, floats = profile["ints"], profile["floats"]
    tables = os.path.join(folder, "data")

    keys = ["Achievement_" + k for k in column(os.path.join(tables, "Achievement.csv"), "Android Key")]
    keys += ["MAP_UNLOCK" + c for c in column(os.path.join(tables, "Maps.csv"), "Code")]
    keys += ["CHAR_UNLOCK" + c for c in column(os.path.join(tables, "Characters.csv"), "Code")]
    keys += ["TotalGold", "TotalKilled", "Gold"]
    collected = {}
    for k in keys:
        if ints.get(k, 0) != 0:
            collected[k] = ints[k]
    collected["TotalHealed"] = int(floats.get("TotalHealed", 0.0))  # int() truncates toward zero
    later = ["Upgrade_" + u for u in UPGRADES]
    later += ["RELIC_UNLOCK" + r for r in RELIC_TERMS]
    later += ["WEAPON_UNLOCK" + w for w in WEAPON_NAMES]
    later += ["WEAPON_UNLOCK" + w + "Ult" for w in WEAPON_NAMES]
    for k in later:
        if ints.get(k, 0) != 0:
            collected[k] = ints[k]
    text = json.dumps(collected, separators=(",", ":"), ensure_ascii=True)

    cipher = profile["cipher"]
    key = derive_key(cipher["password"], cipher["salt"])
    iv = cipher["vector"].encode("ascii")
    out = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-nosalt", "-base64", "-A",
                          "-K", key.hex(), "-iv", iv.hex()],
                         input=text.encode("ascii"), capture_output=True, check=True)
    blob = out.stdout.decode("ascii").strip()
    print(json.dumps({"json": text, "blob": blob, "key": key.hex()}, indent=2))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join("tests", "game", "profile", "data", "cloud"))
