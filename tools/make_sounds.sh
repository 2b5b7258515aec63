#!/usr/bin/env bash
# Synthesizes the game's sound effects and looping background tune with sox and
# encodes them to mono MP3 with lame, into assets/.
#   tools/make_sounds.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
# -R keeps sox's random sources (pluck, dither) fixed, so a rerun gives the same files.
sx() { sox -R -V1 "$@"; }
raw=(-r "$rate" -c 1 -e floating-point -b 32)

# Frequency in Hz of a note name such as C5, A#4 or Bb3.
hz() {
  awk -v n="$1" 'BEGIN {
    split("C C# D D# E F F# G G# A A# B", names, " ")
    for (i = 1; i <= 12; i++) idx[names[i]] = i - 1
    idx["Db"] = 1; idx["Eb"] = 3; idx["Gb"] = 6; idx["Ab"] = 8; idx["Bb"] = 10
    name = substr(n, 1, length(n) - 1); oct = substr(n, length(n))
    printf "%.3f", 440 * 2 ^ ((idx[name] + 12 * (oct + 1) - 69) / 12)
  }'
}
calc() { awk "BEGIN { printf \"%.4f\", $* }"; }

# One tone that dies away steadily: sox's "l" fade falls about 100 dB over its
# length, so a fade of 100 / DB_PER_S seconds gives that decay rate; the tone is
# then cut to LENGTH with a short fade so it ends at zero.
#   tone OUT TYPE FREQ LENGTH DB_PER_S [more sox effects...]
tone() {
  local out=$1 type=$2 f=$3 len=$4 rate_db=$5
  shift 5
  local span
  span=$(calc "100 / $rate_db")
  span=$(calc "($span > $len ? $span : $len)")
  sx -n "${raw[@]}" "$out" synth "$span" "$type" "$f" fade t 0.003 fade l 0 "$span" "$span" \
    trim 0 "$len" fade t 0 "$len" 0.012 "$@"
}

# A soft bell: fundamental with two quieter partials that fade faster.
#   bell OUT FREQ LENGTH DB_PER_S
bell() {
  tone "$work/p1.wav" sine "$2" "$3" "$4"
  tone "$work/p2.wav" sine "$(calc "$2 * 2.0")" "$3" "$(calc "$4 * 1.8")"
  tone "$work/p3.wav" sine "$(calc "$2 * 3.01")" "$3" "$(calc "$4 * 3")"
  sx -m -v 1 "$work/p1.wav" -v 0.3 "$work/p2.wav" -v 0.1 "$work/p3.wav" "$1"
}

# Normalizes a float WAV to the given peak and writes a mono MP3.
#   encode IN.wav OUT.mp3 PEAK_DB KBPS
encode() {
  sx "$1" -r "$rate" -c 1 -b 16 "$work/enc.wav" gain -n "$3"
  lame --quiet --noreplaygain -m m -b "$4" "$work/enc.wav" "$2"
}

# --- effects -------------------------------------------------------------

# button: a soft, round pop that drops in pitch.
tone "$work/pop1.wav" sine 760/240 0.13 230
tone "$work/pop2.wav" triangle 380/150 0.13 300
sx -m -v 1 "$work/pop1.wav" -v 0.3 "$work/pop2.wav" "$work/se_button.wav" lowpass 2500
encode "$work/se_button.wav" "$out/se_button.mp3" -3 96

# click: a light, high tick with a short bell ring.
bell "$work/click_bell.wav" 2093 0.28 120
sx -n "${raw[@]}" "$work/tick.wav" synth 0.006 whitenoise fade t 0 0.006 0.005 highpass 3000 pad 0 0.274
sx -m -v 0.8 "$work/click_bell.wav" -v 0.2 "$work/tick.wav" "$work/se_click.wav"
encode "$work/se_click.wav" "$out/se_click.mp3" -4 96

# ok: two bright chime notes a fifth apart, rising.
bell "$work/ok1.wav" "$(hz C6)" 0.36 60
bell "$work/ok2.wav" "$(hz G6)" 0.4 70
sx "$work/ok1.wav" "$work/ok1p.wav" pad 0 0.14
sx "$work/ok2.wav" "$work/ok2p.wav" pad 0.12 0.02
sx -m -v 0.8 "$work/ok1p.wav" -v 1 "$work/ok2p.wav" "$work/se_ok.wav" reverb 20 50 40 trim 0 0.52 fade t 0 0.52 0.05
encode "$work/se_ok.wav" "$out/se_ok.mp3" -3 96

# cancel: a low, falling, muffled buzz with a gentle wobble.
sx -n "${raw[@]}" "$work/can1.wav" synth 0.42 square 233/147 fade q 0.01 0.42 0.3 lowpass 700 lowpass 900
sx -n "${raw[@]}" "$work/can2.wav" synth 0.42 sine 233/147 fade q 0.01 0.42 0.3
sx -m -v 0.6 "$work/can1.wav" -v 1 "$work/can2.wav" "$work/se_cancel.wav" tremolo 14 30
encode "$work/se_cancel.wav" "$out/se_cancel.mp3" -4 96

# kick: a soft plucked string over a short low thump.
sx -n "${raw[@]}" "$work/pluck.wav" synth 0.3 pluck "$(hz E4)" fade t 0.002 0.3 0.28 lowpass 2500
tone "$work/thump.wav" sine 160/60 0.3 200
sx -m -v 0.7 "$work/pluck.wav" -v 0.8 "$work/thump.wav" "$work/se_kick.wav"
encode "$work/se_kick.wav" "$out/se_kick.mp3" -4 96

# --- background tune -----------------------------------------------------
# Sixteen bars of a pentatonic melody over pad chords and a soft bass. The score
# is rendered twice in a row and the second pass is cut out, so the ringing of the
# last notes and the reverb tail already sound under the first beat: the loop
# point has no gap and no jump.

beat=0.6
bars=16
loop=$(calc "$beat * 4 * $bars")

chords=(C Am F G  C Am F G  F G Em Am  F G C G)
declare -A chord_notes=(
  [C]="C4 E4 G4" [Am]="A3 C4 E4" [F]="F3 A3 C4" [G]="G3 B3 D4" [Em]="E3 G3 B3"
)
declare -A chord_bass=([C]=C3 [Am]=A2 [F]=F2 [G]=G2 [Em]=E2)

melody="E5:1 G5:1 A5:1 G5:1  E5:2 C5:1 D5:1  C5:1 A4:1 C5:1 D5:1  D5:3 -:1
        E5:1 G5:1 C6:1 A5:1  G5:2 E5:1 G5:1  A5:1 G5:1 E5:1 D5:1  D5:2 -:2
        A4:1 C5:1 D5:1 E5:1  D5:2 G4:2       E5:1 G5:1 E5:1 D5:1  C5:2 A4:1 C5:1
        A4:1 C5:1 D5:1 E5:1  G5:2 A5:1 G5:1  E5:2 D5:1 C5:1       D5:3 -:1"

mix_args=()
place() {  # place FILE START_SECONDS VOLUME: queue a part for the final mix
  local n=${#mix_args[@]}
  sx "$1" "$work/placed_$n.wav" pad "$2" 0
  mix_args+=(-v "$3" "$work/placed_$n.wav")
}

# Rendered notes are cached by name and length, and each is placed twice.
declare -A made=()
render_note() {  # render_note NOTE BEATS -> file name on stdout
  local key="mel_$1_$2" f len
  if [ -z "${made[$key]:-}" ]; then
    f=$(hz "$1"); len=$(calc "$2 * $beat + 0.9")
    tone "$work/a.wav" sine "$f" "$len" 30
    tone "$work/b.wav" triangle "$(calc "$f * 2")" "$len" 60
    sx -m -v 1 "$work/a.wav" -v 0.12 "$work/b.wav" "$work/$key.wav"
    made[$key]=1
  fi
  echo "$work/$key.wav"
}

for pass in 0 1; do
  base=$(calc "$pass * $loop")
  t=0
  for item in $melody; do
    note=${item%%:*}; beats=${item##*:}
    if [ "$note" != "-" ]; then
      place "$(render_note "$note" "$beats")" "$(calc "$base + $t")" 0.55
    fi
    t=$(calc "$t + $beats * $beat")
  done
  for ((bar = 0; bar < bars; bar++)); do
    c=${chords[$bar]}
    start=$(calc "$base + $bar * 4 * $beat")
    pad="$work/pad_$c.wav"
    if [ ! -f "$pad" ]; then
      len=$(calc "4 * $beat + 1.2")
      parts=()
      for n in ${chord_notes[$c]}; do
        sx -n "${raw[@]}" "$work/pad_${c}_${n}.wav" synth "$len" triangle "$(hz "$n")" fade h 0.6 "$len" 1.4 lowpass 900
        parts+=(-v 1 "$work/pad_${c}_${n}.wav")
      done
      sx -m "${parts[@]}" "$pad" tremolo 0.4 20
    fi
    place "$pad" "$start" 0.16
    bass="$work/bass_$c.wav"
    if [ ! -f "$bass" ]; then
      len=$(calc "2 * $beat + 0.3")
      sx -n "${raw[@]}" "$bass" synth "$len" sine "$(hz "${chord_bass[$c]}")" fade q 0.02 "$len" "$(calc "$len - 0.1")"
    fi
    place "$bass" "$start" 0.3
    place "$bass" "$(calc "$start + 2 * $beat")" 0.22
  done
done

sx -m "${mix_args[@]}" "$work/score.wav" reverb 45 50 70 trim "$loop" "$loop" fade t 0.004 "$loop" 0.004
encode "$work/score.wav" "$out/bgm_bk.mp3" -6 80

for f in se_button se_click se_ok se_cancel se_kick bgm_bk; do
  printf '%-10s %6s s %7s bytes\n' "$f" "$(soxi -D "$out/$f.mp3" | awk '{ printf "%.2f", $1 }')" "$(stat -c %s "$out/$f.mp3")"
done
