#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config ccache clang \
    juce-modules-source fst-dev libstk-dev libboost-math-dev \
    libfftw3-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev \
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev \
    libgl-dev libpng-dev libjpeg-dev zlib1g-dev \
    xvfb xauth fonts-liberation fonts-dejavu-core fonts-droid-fallback \
    xdotool \
    imagemagick \
    jackd2 \
    x11-apps \
    fonts-dejavu-extra \
    libgl1-mesa-dri \
    fluidsynth \
    fluid-soundfont-gm \
    libxtst-dev \
    > /dev/null
