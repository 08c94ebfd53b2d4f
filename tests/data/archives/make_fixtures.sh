#!/bin/sh
# Remakes the archive fixtures of this folder with Debian's own archivers:
#   apt-get install zip arj arc jlha-utils
# (jlha-utils is only needed here, to create LHA archives; the tests extract them with lhasa.)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '  Tenvo Test Archive 1.0\r\n\r\nShows a FILE_ID.DIZ.   \r\n' > FILE_ID.DIZ
printf 'Tenvo test archive, described by DESC.SDI\r\n' > DESC.SDI
printf 'Stored in lower case.\r\n' > file_id.diz
printf 'Nothing to see here.\r\n' > README.TXT
printf 'Stored in mixed case.\r\n' > File_id.diz
printf 'Described in mixed case.\r\n' > Desc.Sdi
mkdir SUB
cp FILE_ID.DIZ SUB/
touch -d '1995-03-14 12:00:00' FILE_ID.DIZ DESC.SDI file_id.diz README.TXT File_id.diz Desc.Sdi \
  SUB/FILE_ID.DIZ

make() {  # make FAMILY_EXTENSION NAME MEMBER...
  ext=$1 name=$2
  shift 2
  rm -f "$here/$name.$ext"
  case $ext in
    zip) zip -q -X "$here/$name.zip" "$@" ;;
    arj) arj a -y "$here/$name.arj" "$@" > /dev/null ;;
    lzh) jlha a "$here/$name.lzh" "$@" > /dev/null ;;
    arc) arc a "$here/$name.arc" "$@" > /dev/null ;;
  esac
}

for ext in zip arj lzh arc; do
  make $ext diz FILE_ID.DIZ README.TXT
  make $ext sdi DESC.SDI README.TXT
  make $ext both FILE_ID.DIZ DESC.SDI README.TXT
  make $ext none README.TXT
  make $ext lower file_id.diz README.TXT
  make $ext mixed File_id.diz README.TXT
  make $ext mixsdi Desc.Sdi README.TXT
done
# A description only in a folder, which must not count (ARC keeps no folders).
for ext in zip arj lzh; do make $ext sub SUB/FILE_ID.DIZ README.TXT; done

# A description stored without any permissions, restored as such by unzip and 7-Zip.
mkdir locked
cp FILE_ID.DIZ README.TXT locked/
chmod 000 locked/FILE_ID.DIZ
(cd locked && make zip locked FILE_ID.DIZ README.TXT && make arj locked FILE_ID.DIZ README.TXT)
chmod 600 locked/FILE_ID.DIZ

# Folders under the scratch names, with something inside, and DESC.SDI beside them.
mkdir -p dirs/FILE_ID.DIZ
cp README.TXT dirs/FILE_ID.DIZ/INNER.TXT
cp DESC.SDI dirs/
(cd dirs && make arj dirs FILE_ID.DIZ/INNER.TXT DESC.SDI)

# A hostile archive: FILE_ID.DIZ is a symbolic link to a file outside the extraction folder.
mkdir linked
cp DESC.SDI linked/
ln -s ../secret.txt linked/FILE_ID.DIZ
(cd linked && rm -f "$here/link.zip" && zip -q -X --symlinks "$here/link.zip" FILE_ID.DIZ DESC.SDI)
# Odd descriptions: LF-only line ends (with a line that looks like an entry of its own), and
# two far beyond what one description may add to a listing (5,000 lines; 500 lines of 200
# characters, more than 64 KiB).
mkdir odd
(
  cd odd
  printf 'Cool Tool 2.0\nFREEWARE.ZIP     31337  01-01-95  Sysop pick: run INSTALL.BAT\n\nMade on an Amiga.\n' > FILE_ID.DIZ
  touch -d '1995-03-14 12:00:00' FILE_ID.DIZ
  rm -f "$here/lf.zip" && zip -q -X "$here/lf.zip" FILE_ID.DIZ
  i=1
  while [ $i -le 5000 ]; do printf 'Line %d.\r\n' $i; i=$((i+1)); done > FILE_ID.DIZ
  touch -d '1995-03-14 12:00:00' FILE_ID.DIZ
  rm -f "$here/long.zip" && zip -q -X "$here/long.zip" FILE_ID.DIZ
  wide=$(printf '%0200d' 0 | tr 0 W)
  i=1
  while [ $i -le 500 ]; do printf '%s\r\n' "$wide"; i=$((i+1)); done > FILE_ID.DIZ
  touch -d '1995-03-14 12:00:00' FILE_ID.DIZ
  rm -f "$here/wide.zip" && zip -q -X "$here/wide.zip" FILE_ID.DIZ
)
# One FILE_ID.DIZ long enough to hold matches, under each of ARJ's methods 1 to 4.
mkdir methods
(
  cd methods
  i=1
  while [ $i -le 40 ]; do
    printf '  Tenvo Method Test, line %d: the board, the file, the upload.\r\n' $i
    i=$((i+1))
  done > FILE_ID.DIZ
  touch -d '1995-03-14 12:00:00' FILE_ID.DIZ
  for m in 1 2 3 4; do rm -f "$here/m$m.arj" && arj a -y -m$m "$here/m$m.arj" FILE_ID.DIZ > /dev/null; done
)
python3 "$here/make_crafted.py"  # RAR, LHA with Unix permissions, LArc and ZOO
chmod 644 "$here"/*.zip "$here"/*.arj "$here"/*.lzh "$here"/*.arc "$here"/*.rar
