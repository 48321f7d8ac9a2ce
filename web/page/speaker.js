// The PC's speaker: the program's beep, an 800 Hz square wave of a fifth of a second.
import { state } from "./state.js";

let audio = null;
let beepEnds = 0;

export function beep() {
  state.beeps++;
  try {
    if (!audio) audio = new AudioContext();
    if (audio.state === "suspended") audio.resume();
    const now = audio.currentTime;
    // A beep asked for while one sounds lengthens it by at most one more, as the speaker would.
    if (beepEnds - now > 0.1) return;
    const start = Math.max(now, beepEnds);
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 800;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(0.08, start + 0.002);
    gain.gain.setValueAtTime(0.08, start + 0.198);
    gain.gain.linearRampToValueAtTime(0, start + 0.2);
    tone.connect(gain).connect(audio.destination);
    tone.start(start);
    tone.stop(start + 0.2);
    beepEnds = start + 0.2;
  } catch {
    // A page without sound plays none.
  }
}

// A key lets the page make sound: a browser holds it back until the person does something.
export function resumeSound() {
  if (audio && audio.state === "suspended") audio.resume();
}
