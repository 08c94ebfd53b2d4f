#!/bin/sh
# Remakes the archives of the sample file area (../../../sample) with Debian's own archivers:
#   apt-get install zip arj arc jlha-utils
set -eu
sample=$(cd "$(dirname "$0")/../../../sample" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

pack() {  # pack ARCHIVE FILE... (the archiver follows from the extension)
  archive=$sample/$1
  shift
  rm -f "$archive"
  case $archive in
    *.ZIP) zip -q -X "$archive" "$@" ;;
    *.ARJ) arj a -y "$archive" "$@" > /dev/null ;;
    *.LZH) jlha a "$archive" "$@" > /dev/null ;;
    *.ARC) arc a "$archive" "$@" > /dev/null ;;
  esac
  chmod 644 "$archive"
  touch -d "$stamp" "$archive"
}

mkdir dizview && cd dizview
printf 'DIZVIEW v2.1 - FILE_ID.DIZ viewer for sysops\r\n' > FILE_ID.DIZ
printf 'Shows the description of every archive in\r\n' >> FILE_ID.DIZ
printf 'a file area, one page at a time.\r\n' >> FILE_ID.DIZ
printf 'DIZVIEW shows FILE_ID.DIZ files.\r\n' > DIZVIEW.DOC
touch -d '1995-03-14 10:00' FILE_ID.DIZ DIZVIEW.DOC
stamp='1995-03-14 10:00'
pack DIZVIEW.ZIP FILE_ID.DIZ DIZVIEW.DOC
cd ..

mkdir doorkit && cd doorkit
printf '  DOORKIT 1.3  \r\n\r\n' > FILE_ID.DIZ
printf 'Door programming kit for BBS software:\r\n' >> FILE_ID.DIZ
printf 'drop files, ANSI output, time limits.\r\n' >> FILE_ID.DIZ
printf 'DOORKIT reference.\r\n' > DOORKIT.TXT
touch -d '1994-11-02 18:30' FILE_ID.DIZ DOORKIT.TXT
stamp='1994-11-02 18:30'
pack DOORKIT.ARJ FILE_ID.DIZ DOORKIT.TXT
cd ..

mkdir qwkmail && cd qwkmail
printf 'QWKMAIL 0.9 - offline mail reader\r\n' > FILE_ID.DIZ
printf 'Reads and answers QWK packets.\r\n' >> FILE_ID.DIZ
printf 'QWKMAIL manual.\r\n' > QWKMAIL.DOC
touch -d '1996-06-21 09:15' FILE_ID.DIZ QWKMAIL.DOC
stamp='1996-06-21 09:15'
pack QWKMAIL.LZH FILE_ID.DIZ QWKMAIL.DOC
cd ..

mkdir oldgame && cd oldgame
printf 'SPACEADV.BAS - a text adventure in BASIC, described by DESC.SDI\r\n' > DESC.SDI
printf '10 PRINT "SPACE"\r\n' > SPACEADV.BAS
touch -d '1989-07-04 20:00' DESC.SDI SPACEADV.BAS
stamp='1989-07-04 20:00'
pack OLDGAME.ARC DESC.SDI SPACEADV.BAS
