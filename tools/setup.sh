#!/usr/bin/env bash
# Fresh machine to first sound: installs the dependencies, builds the release
# configuration, installs the VST3 bundle and the product files the way an
# installer would, and renders the demo phrase through the installed bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
bash tools/build.sh release

bundle_name="Norvik Orvo.vst3"
built="build/NorvikOrvo_artefacts/Release/VST3/$bundle_name"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/$bundle_name.new"
cp -r "$built" "$vst3_dir/$bundle_name.new"
rm -rf "$vst3_dir/$bundle_name"
mv "$vst3_dir/$bundle_name.new" "$vst3_dir/$bundle_name"
echo "installed $vst3_dir/$bundle_name"

# Settings files, translation file and folders of the product, and the sample
# databases synthesised into the sample folder (skipped when already there).
build/tools/orvo-setup --resources resources

mkdir -p out
build/tools/orvo-host render --bundle "$vst3_dir/$bundle_name" \
    --midi resources/midi/phrase.mid --out out/phrase.wav \
    --rate 48000 --block 512 --tempo 120 --timesig 4/4 --wait 60
