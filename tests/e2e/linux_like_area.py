"""A file area as a Linux board has it, for the listing style tests.

Lower-case names, some longer than DOS allows, and descriptions as uploads bring them: first
lines that begin with "-", "=", a digit, a bracket or blanks, lines of up to 45 characters,
ASCII and block art, one description of twelve lines, a "|" in the text and at the start of a
line, a file without a description; dated today next to dates from 1980 to 2107.
"""

import os
import time
import zipfile

# Name on disk, description file name inside the archive (None: a plain file), its lines,
# and the file's date. Names longer than 12 characters hold 8 lines together, so that
# whatever the directory's order the first ten lines of a listing hold a shorter one.
TODAY = time.localtime()[:3]
BLOCKS = "\xb0\xb1\xb2\xdb"
AREA = [
    ("inkutil-1.53.zip", "FILE_ID.DIZ",
     ["----------> InkUtil 1.53 <----------",
      "Ink saver for dot matrix and inkjet printers."], TODAY),
    ("starfield-screen-saver-v2.zip", "FILE_ID.DIZ",
     ["      Starfield Screen Saver v2",
      "   a flight through the stars, for DOS 3.3+"], TODAY),
    ("qwk_offline_reader.zip", "FILE_ID.DIZ",
     ["QWK offline mail reader for DOS and OS/2",
      "---------------------------------------------"], TODAY),
    ("hdd-rescue.zip", "FILE_ID.DIZ",
     ["1st aid for hard disks: partition rescue",
      "Rebuilds a lost partition table and boot sec"], TODAY),
    ("2all100.zip", "FILE_ID.DIZ",
     ["2all v1.00 - message base converter for BBSes",
      "Converts between JAM, Squish and Hudson base",
      "in either direction; keeps replies linked."], TODAY),
    ("termin30.zip", "FILE_ID.DIZ",
     ["=== TERMINUS 3.0 === the terminal program ===",
      "ZMODEM, YMODEM-G and Kermit file transfers,",
      "ANSI music, RIP graphics, a dialing directory",
      "============================================="], TODAY),
    ("bytewav3.zip", "FILE_ID.DIZ",
     ["  ____        _      __        __",
      " | __ ) _   _| |_ ___\\ \\      / /_ ___   __",
      " |  _ \\| | | | __/ _ \\\\ \\ /\\ / / _` \\ \\ / /",
      " | |_) | |_| | ||  __/ \\ V  V / (_| |\\ V /",
      " |____/ \\__, |\\__\\___|  \\_/\\_/ \\__,_| \\_/",
      "        |___/  offline mail reader v3.00",
      "Reads QWK and ByteWave packets; replies offl",
      "ine with tag lines, an address book, a twit",
      "filter and any archiver the sysop likes.",
      "Registration key unlocks 1000 message areas.",
      "Runs under DOS, OS/2 and Windows 95 boxes.",
      "[BBS-SOFT] Distribution Network release 26"], TODAY),
    ("games87.zip", "FILE_ID.DIZ",
     [BLOCKS * 11 + "\xdb",
      "\xdb\xdb  CLASSIC DOS GAMES COLLECTION 1987 \xdb\xdb",
      BLOCKS * 11 + "\xdb",
      "Twelve shareware games from 1987, all tested",
      "under DOS 3.3 and later, with a menu program."], (1987, 6, 1)),
    ("kraken4.zip", "FILE_ID.DIZ",
     ["Door game: Legend of the Red Kraken v4.00 (R)",
      "Fight the kraken, sail the seven seas, trade",
      "in every port, marry, raise children and play",
      "the daily tournament against everyone else on",
      "the board.  Includes an editor for the sysop,",
      "score bulletins, ANSI and ASCII screens, and",
      "InterBBS play across leagues of up to 255 BBS",
      "with full source for the IGM interface, so",
      "other games can hook in.  Runs with DOOR.SYS,",
      "DORINFO1.DEF and CHAIN.TXT drop files, FOSSIL",
      "or direct COM port access, locked baud rates.",
      "Registered copies get three extra quests."], TODAY),
    ("hotweek.zip", "FILE_ID.DIZ", ["-=> Hot new door of the week: SpaceTrader <=-"], TODAY),
    ("zipper24.zip", "FILE_ID.DIZ",
     ["ZIPPER 2.4 - the archiver the whole BBS uses",
      "Compress, extract, list and test archives."], (1993, 2, 1)),
    ("arkive.exe", "FILE_ID.DIZ",
     ["ARKIVE 2.41 archiver, self-extracting build",
      "(multi-volume, with the ARKIVE-SECURE option)"], (1993, 7, 27)),
    ("dos1980.zip", "FILE_ID.DIZ",
     ["Utilities from the first year of the PC XT",
      "clock, calendar, disk labels and a pager."], (1980, 1, 1)),
    ("y2kfix.zip", "FILE_ID.DIZ",
     ["Y2K fix for BIOS clocks that fall to 1980",
      "Sets the century right at every boot."], (1999, 12, 31)),
    ("mill2000.zip", "FILE_ID.DIZ", ["Millennium countdown in ANSI, for 01-01-2000"],
     (2000, 1, 1)),
    ("news2005.zip", "FILE_ID.DIZ", ["BBS news of the year 2005", "all twelve issues"],
     (2005, 8, 1)),
    ("scanrep.zip", "FILE_ID.DIZ",
     ["(Scan report) virus scanner front end v2.1",
      "Writes a report for every uploaded archive."], (2019, 5, 5)),
    ("doorkit.zip", "FILE_ID.DIZ",
     ["DOORKIT 1.3 - door programming kit for C", "Menus | doors | bulletins"], (2020, 2, 29)),
    ("pipes.zip", "FILE_ID.DIZ",
     ["PIPES 2.0 - menu bar kit", "| menu | files | doors |"], (2069, 12, 31)),
    ("future.zip", "FILE_ID.DIZ", ["Time capsule for the BBS scene of the 2070s"], (2070, 1, 1)),
    ("lastday.zip", "FILE_ID.DIZ",
     ["The last day that a DOS date can hold:", "the 31st of December 2107."], (2107, 12, 31)),
    ("readme.txt", None, None, TODAY),
]


def set_date(path, ymd):
    stamp = time.mktime((ymd[0], ymd[1], ymd[2], 12, 0, 0, 0, 0, -1))
    os.utime(path, (stamp, stamp))


def make_area(area, table=AREA):
    os.makedirs(area)
    for name, member, lines, ymd in table:
        path = os.path.join(area, name)
        if member is None:
            with open(path, "wb") as f:
                f.write(b"Nothing to see here.\r\n")
        else:
            with zipfile.ZipFile(path, "w") as z:
                stamp = (1995, 3, 14, 10, 0, 0)
                z.writestr(zipfile.ZipInfo(member, stamp),
                           "".join(l + "\r\n" for l in lines).encode("latin-1"))
                z.writestr(zipfile.ZipInfo("READ.ME", stamp), b"Read me.\r\n")
        set_date(path, ymd)
