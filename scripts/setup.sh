#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: only
# missing packages are installed, and the package lists are fetched at most once.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libbenchmark-dev
  zlib1g-dev
  libicu-dev
  clang-14 libclang-rt-14-dev
  # the style check of the tree and the names check of changed sources (scripts/format.sh, scripts/naming.sh)
  clang-format clang-tidy-14 git
  locales
  libfreetype-dev libfontconfig-dev unzip
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libopenjp2-7-dev libopenjp2-tools
  libcairo2-dev libdeflate-dev
  qt6-base-dev libpugixml-dev
  # the ePub writer's archives, and the checker the book tests run when it is there
  libzip-dev epubcheck
  libpdfbox2-java fonts-liberation2 fonts-urw-base35 fonts-droid-fallback fonts-wine
  poppler-data
  # colour management of images with ICC profiles; the profiles the tests
  # convert with: grey and RGB ones, and CMYK ones in libgs-common
  liblcms2-dev icc-profiles-free libgs-common
  libreoffice-writer-nogui
  # opens every DOCX of the corpus in the package tests, as a reader other than the office program
  python3-docx
  # reference programs of the corpus image comparisons and speed comparisons
  jbig2dec poppler-utils mupdf-tools
  # reads the EPS page outputs back in tests and in the corpus output check
  ghostscript
  # the JPEG decoder that bench/output_snapshot.py compares pictures with
  libjpeg-turbo-progs
  # the virtual display the clipboard tests run under
  xvfb xauth
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale tests switch to a German locale to prove number routines ignore it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
fi

# The document engine writes its runs in Tahoma. The font with Tahoma's family
# name and metrics lies in a folder fontconfig does not scan; our configuration
# adds that font alone, for our programs and for LibreOffice's conversions.
FONT_CONF_SRC="$(dirname "${BASH_SOURCE[0]}")/fontconfig/60-docovia-tahoma.conf"
FONT_CONF_DST=/etc/fonts/conf.d/60-docovia-tahoma.conf
if ! cmp -s "$FONT_CONF_SRC" "$FONT_CONF_DST"; then
  echo "setup: installing $FONT_CONF_DST"
  $SUDO install -m 644 "$FONT_CONF_SRC" "$FONT_CONF_DST"
  $SUDO fc-cache -f >/dev/null
fi
if ! fc-match -f '%{family}' Tahoma | grep -q '^Tahoma'; then
  echo "setup: fontconfig does not find Tahoma" >&2
  exit 1
fi
