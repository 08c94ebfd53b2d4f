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
touch -d '1995-03-14 12:00:00' FILE_ID.DIZ DESC.SDI file_id.diz README.TXT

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
done

# A hostile archive: FILE_ID.DIZ is a symbolic link to a file outside the extraction folder.
mkdir linked
cp DESC.SDI linked/
ln -s ../secret.txt linked/FILE_ID.DIZ
(cd linked && rm -f "$here/link.zip" && zip -q -X --symlinks "$here/link.zip" FILE_ID.DIZ DESC.SDI)
chmod 644 "$here"/*.zip "$here"/*.arj "$here"/*.lzh "$here"/*.arc
